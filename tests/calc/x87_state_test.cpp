// The number core computes in integers: whatever setting and flags the
// caller left in the x87 unit (and in SSE), the conversions and the command
// give the same results and leave that state exactly as they found it. A
// floating-point instruction slipping into the core would show here.
#include <gtest/gtest.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <string>

#include "calc/breaking_load.h"
#include "calc/errors.h"
#include "calc/format_decimal.h"
#include "calc/parse_decimal.h"
#include "test_support.h"
#include "tests/x87_state.h"

namespace {

#if defined(__SSE__)
unsigned Mxcsr() { return _mm_getcsr(); }
void SetMxcsr(unsigned value) { _mm_setcsr(value); }
#else
// A processor without SSE (i386's baseline) has no MXCSR to disturb.
unsigned Mxcsr() { return 0; }
void SetMxcsr(unsigned) {}
#endif

// Puts the x87 into an unusual state for the length of a test, and gives
// it back afterwards.
class CallerState : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_cw_ = x87::ControlWord();
    saved_mxcsr_ = Mxcsr();
  }
  void TearDown() override {
    x87::ClearFlags();
    x87::LoadControlWord(saved_cw_);
    SetMxcsr(saved_mxcsr_);
  }
  void Enter(std::uint16_t cw, std::uint16_t flags) {
    x87::ClearFlags();
    x87::LoadControlWord(cw);
    if (flags != 0) x87::SetFlags(flags);
  }
  std::uint16_t Flags() { return x87::StatusWord() & x87::kStatusFlagBits; }

  std::uint16_t saved_cw_ = 0;
  unsigned saved_mxcsr_ = 0;
  SeparatorScope comma_{','};
};

struct Setting {
  const char* name;
  std::uint16_t cw;
  std::uint16_t flags;
};

// 53-bit precision rounding towards zero; 24-bit rounding up; the program's
// own setting with a stale flag; overflow and invalid unmasked (no flag may
// be pending then).
const Setting kSettings[] = {
    {"double-precision-truncating", 0x0E7F, 0},
    {"single-precision-upwards", 0x087F, x87::kInexact},
    {"default-with-stale-flags", x87::kRunControlWord,
     x87::kUnderflow | x87::kInexact},
    {"overflow-and-invalid-unmasked", 0x0376, 0},
};

TEST_F(CallerState, ConversionsIgnoreAndKeepTheCallersSetting) {
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.name);
    Enter(s.cw, s.flags);
    const freijo::Extended parsed = ParseDecimal("1,90");
    const std::uint16_t cw_after_parse = x87::ControlWord();
    const std::uint16_t flags_after_parse = Flags();
    std::string formatted =
        FormatDecimal("0.00", freijo::detail::FromLongDouble(2.675));
    const std::uint16_t cw_after_format = x87::ControlWord();
    const std::uint16_t flags_after_format = Flags();
    std::string load = CalculateBreakingLoad("63,00", "1,90", "1,90", "975,00");
    const std::uint16_t cw_after_load = x87::ControlWord();
    const std::uint16_t flags_after_load = Flags();
    bool refused = false;
    try {
      ParseDecimal("1E4999");  // overflows the scaling, in integers
    } catch (const EConvertError&) {
      refused = true;
    }
    const std::uint16_t cw_after_refusal = x87::ControlWord();
    const std::uint16_t flags_after_refusal = Flags();
    x87::ClearFlags();
    x87::LoadControlWord(saved_cw_);

    EXPECT_EQ(BitsText(parsed), BitsText(1.9L));
    EXPECT_EQ(formatted, "2,67");
    EXPECT_EQ(load, "70,77 kgf");
    EXPECT_TRUE(refused);
    EXPECT_EQ(cw_after_parse, s.cw);
    EXPECT_EQ(cw_after_format, s.cw);
    EXPECT_EQ(cw_after_load, s.cw);
    EXPECT_EQ(cw_after_refusal, s.cw);
    EXPECT_EQ(flags_after_parse, s.flags);
    EXPECT_EQ(flags_after_format, s.flags);
    EXPECT_EQ(flags_after_load, s.flags);
    EXPECT_EQ(flags_after_refusal, s.flags);
  }
}

TEST_F(CallerState, FailedCommandsLeaveTheCallersFlagsAndNoSseChange) {
  // SSE flags left by other code (Qt's double arithmetic, say) are neither
  // acted on nor cleared.
  SetMxcsr(saved_mxcsr_ | 0x3F);
  const unsigned mxcsr = Mxcsr();
  Enter(x87::kRunControlWord, 0);
  EXPECT_THROW(CalculateBreakingLoad("0", "1,90", "1,90", "975,00"),
               EZeroDivide);
  EXPECT_EQ(Flags(), 0);
  EXPECT_THROW(CalculateBreakingLoad("1E400", "1,90", "1,90", "975,00"),
               EOverflow);
  EXPECT_EQ(Flags(), 0);
  EXPECT_EQ(CalculateBreakingLoad("63,00", "1,90", "1,90", "975,00"),
            "70,77 kgf");
  EXPECT_EQ(Mxcsr(), mxcsr);
}

}  // namespace
