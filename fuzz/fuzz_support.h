// What the fuzz targets share: the floating-point state a caller may leave
// behind, the check that a call hands it back untouched, and how a broken
// property stops the run (abort, so libFuzzer keeps the input as a crash).
#pragma once

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/format_decimal.h"
#include "calc/number_separators.h"
#include "calc/parse_decimal.h"
#include "tests/extended_long_double.h"
#include "tests/x87_state.h"

namespace fuzz {

// Bit 0 of the input's first byte picks the decimal separator for the run
// (0: comma, 1: full stop); the thousands separator is the other one.
inline char UseSeparatorFrom(std::uint8_t selector) {
  const char separator = (selector & 1) ? '.' : ',';
  DecimalSeparator = separator;
  ThousandSeparator = separator == ',' ? '.' : ',';
  return separator;
}

// A printable form of a byte string, cut in the middle when long so that a
// megabyte of digits does not drown the report.
inline std::string Escaped(std::string_view bytes) {
  constexpr std::size_t kShown = 160;
  std::string out;
  auto put = [&out](char byte) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  };
  if (bytes.size() <= 2 * kShown) {
    for (char c : bytes) put(c);
  } else {
    for (char c : bytes.substr(0, kShown)) put(c);
    out += "...(" + std::to_string(bytes.size() - 2 * kShown) + " bytes)...";
    for (char c : bytes.substr(bytes.size() - kShown)) put(c);
  }
  return out;
}

// The conversions as the oracles see them, through long double (the x87
// format here): the throwing interface, its errors included.
inline long double ParseAsLongDouble(std::string_view text) {
  return freijo::detail::ToLongDouble(ParseDecimal(text));
}
inline std::string FormatLongDouble(std::string_view pattern,
                                    long double value) {
  return FormatDecimal(pattern, freijo::detail::FromLongDouble(value));
}

[[noreturn]] inline void Fail(const char* property, const std::string& detail) {
  std::fprintf(stderr, "\n==== property broken: %s\n%s\n", property,
               detail.c_str());
  std::fflush(stderr);
  std::abort();
}

// The one setting the oracles compute with: the program's own, no flags
// raised.
inline void OracleState() { x87::EnterRunSetting(); }

// MXCSR without its sticky flags: the SSE rounding, masks, FZ and DAZ.
inline std::uint32_t SseMode() { return _mm_getcsr() & 0xFFC0u; }

struct CallerState {
  std::uint16_t control_word;
  std::uint16_t flags;
  std::uint32_t sse_mode;
};

inline bool operator==(const CallerState& a, const CallerState& b) {
  return a.control_word == b.control_word && a.flags == b.flags &&
         a.sse_mode == b.sse_mode;
}

inline CallerState CurrentState() {
  return {x87::ControlWord(),
          static_cast<std::uint16_t>(x87::StatusWord() & x87::kStatusFlagBits),
          SseMode()};
}

inline std::string Describe(const CallerState& s) {
  char text[80];
  std::snprintf(text, sizeof text, "cw=%04X flags=%02X mxcsr-mode=%04X",
                s.control_word, s.flags, s.sse_mode);
  return text;
}

// Leaves the unit as some earlier code might have: any precision (even the
// reserved setting), any rounding, either infinity control, and any of the
// six exception flags and the stack-fault bit raised. Faults stay masked: an
// unmasked one would trap inside the fuzzer's own arithmetic, and the
// program never unmasks them either. The error-summary bit is left alone,
// since with it set the next waiting instruction would trap.
inline CallerState EnterCallerState(std::uint8_t mode, std::uint8_t flags) {
  const auto cw = static_cast<std::uint16_t>(
      0x0040 | x87::kAllMasks | ((mode & 0x3u) << 8) |
      (((mode >> 2) & 0x3u) << 10) | (((mode >> 4) & 0x1u) << 12));
  x87::LoadControlWord(cw);
  x87::SetFlags(flags & 0x7Fu);
  return CurrentState();
}

// Checks that the call left the state as it found it, then switches to the
// oracle's setting.
inline void ExpectStateKept(const CallerState& before, const char* call,
                            const std::string& input) {
  const CallerState after = CurrentState();
  if (!(after == before))
    Fail("the caller's floating-point state is kept",
         std::string(call) + " on " + input + "\n  before: " +
             Describe(before) + "\n  after:  " + Describe(after));
  OracleState();
}

}  // namespace fuzz
