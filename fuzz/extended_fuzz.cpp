// The integer arithmetic of calc/extended.h against the x87 unit on
// operands the fuzzer picks: every operation, result bits and raised flags.
//
// Input: byte 0 says how b relates to a (bits 0-1: 0 as given; 1 b's
// exponent a little below a's, for sums that cancel or round at a tie;
// 2 b's exponent such that a * b and a / b land near the smallest normal;
// 3 near the largest finite value); bytes 1 to 10 are a and 11 to 20 are b
// (significand, then sign and exponent, little-endian). Shorter inputs are
// padded with zeros.
//
// Property: for a op b (add, subtract, multiply, divide), the comparison of
// a and b, and for a alone rounding to an integral value, narrowing to
// binary64 and rounding to int64, and for the first eight bytes of a read
// as a binary64 and as an int64 the widening to extended, the integer
// arithmetic gives the bits and flags the x87 gives under 0x037F.
#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/extended.h"
#include "fuzz_support.h"
#include "tests/calc/x87_witness.h"

namespace {

using freijo::Extended;
using freijo::detail::Faults;

Extended Read(const std::uint8_t* p) {
  Extended x;
  std::memcpy(&x.significand, p, 8);
  x.sign_exponent = static_cast<std::uint16_t>(p[8] | (p[9] << 8));
  return x;
}

std::string Show(Extended x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

std::string Hex(std::uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX",
                static_cast<unsigned long long>(bits));
  return text;
}

// Stops the run when the two outcomes differ; the texts are made only then.
template <class Value, class Shown>
void Check(const char* operation, Extended a, Extended b, Value mine,
           unsigned mine_flags, Value x87, unsigned x87_flags, Shown show) {
  if (mine == x87 && mine_flags == x87_flags) return;
  char flags[40];
  std::snprintf(flags, sizeof flags, " flags %02X / x87 flags %02X", mine_flags,
                x87_flags);
  fuzz::Fail("the integer arithmetic gives the x87's bits and flags",
             std::string(operation) + " on a = " + Show(a) + ", b = " +
                 Show(b) + ": " + show(mine) + ", x87 " + show(x87) + flags);
}

std::uint16_t WithField(Extended x, int field) {
  return static_cast<std::uint16_t>(
      (x.sign_exponent & 0x8000u) |
      static_cast<unsigned>(std::clamp(field, 0, 0x7FFF)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::uint8_t bytes[21] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  const Extended a = Read(bytes + 1);
  Extended b = Read(bytes + 11);
  const int fa = a.ExponentField();
  const int offset =
      b.ExponentField() & 0x7F;  // the low bits of b's field steer
  const unsigned relation = bytes[0] & 3u;
  if (relation == 1) {
    b.sign_exponent = WithField(b, fa - offset);
  } else if (relation >= 2) {
    // The biased exponent field a product or quotient should land on, and
    // b's field for it (bit 2: for the quotient, else for the product).
    const int target = relation == 2 ? offset - 64 : 0x7FFE + offset - 64;
    b.sign_exponent = WithField(
        b, (bytes[0] & 4) ? fa - target + 16383 : target - fa + 16383);
  }
  x87_witness::EnterComputingMode();

  struct {
    const char* name;
    x87_witness::Operation witness;
    Extended (*portable)(Extended, Extended, Faults&);
  } const operations[] = {
      {"add", x87_witness::Operation::kAdd, freijo::detail::Add},
      {"subtract", x87_witness::Operation::kSubtract, freijo::detail::Subtract},
      {"multiply", x87_witness::Operation::kMultiply, freijo::detail::Multiply},
      {"divide", x87_witness::Operation::kDivide, freijo::detail::Divide},
  };
  for (const auto& operation : operations) {
    Faults faults = 0;
    const Extended mine = operation.portable(a, b, faults);
    const x87_witness::Outcome x87 =
        x87_witness::Binary(operation.witness, a, b);
    Check(operation.name, a, b, mine, faults, x87.value, x87.flags, Show);
  }
  {
    Faults faults = 0;
    const std::partial_ordering order = freijo::detail::Compare(a, b, faults);
    const int mine = x87_witness::OrderCode(order);
    const auto x87 = x87_witness::Compare(a, b);
    Check("compare", a, b, mine, faults, x87.order, x87.flags,
          [](int o) { return std::to_string(o); });
  }
  {
    Faults faults = 0;
    const Extended mine = freijo::detail::RoundToIntegral(a, faults);
    const auto x87 = x87_witness::RoundToIntegral(a);
    Check("round to integral", a, b, mine, faults, x87.value, x87.flags, Show);
  }
  {
    Faults faults = 0;
    const auto mine =
        std::bit_cast<std::uint64_t>(freijo::detail::ToDouble(a, faults));
    const auto x87 = x87_witness::ToDouble(a);
    Check("to binary64", a, b, mine, faults, x87.bits, x87.flags, Hex);
  }
  {
    Faults faults = 0;
    const std::int64_t mine = freijo::detail::ToInt64(a, faults);
    const auto x87 = x87_witness::ToInt64(a);
    Check("to int64", a, b, mine, faults, x87.value, x87.flags,
          [](std::int64_t v) { return std::to_string(v); });
  }
  {
    Faults faults = 0;
    const Extended mine = freijo::detail::FromDouble(
        std::bit_cast<double>(a.significand), faults);
    const auto x87 = x87_witness::FromDouble(a.significand);
    Check("from binary64", a, b, mine, faults, x87.value, x87.flags, Show);
  }
  {
    const auto n = static_cast<std::int64_t>(a.significand);
    const auto x87 = x87_witness::FromInt64(n);
    Check("from int64", a, b, freijo::detail::FromInt64(n), 0u, x87.value,
          x87.flags, Show);
  }
  return 0;
}
