// The accumulator decimal digits are read into: for each digit, times ten,
// then plus the digit, each step rounded to the extended format (64-bit
// significand, nearest even), as Multiply and Add of calc/extended.h give
// them.
//
// While the running value stays below 2^64 both steps are exact, so it is
// kept as a plain integer. From the first digit that would leave that range
// on, it is an extended value whose two steps are done here in a few
// integer operations: the value is then an integer of at least 2^63 with a
// unit in the last place of 2^k, so times ten needs one rounding of a
// 68-bit product and plus a digit below 10 one rounding of a sum. A value
// past the largest finite extended value is an infinity and stays one (so
// 5000 nines give infinity, as the x87 gives it).
//
// No allocation, no floating-point instruction; never throws.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "calc/decimal_digits.h"
#include "calc/extended.h"
#include "calc/extended_rounding.h"
#include "calc/uint128.h"

namespace freijo::detail {

class DigitAccumulator {
 public:
  // Reads the run of digits at p into the accumulator; returns its end.
  const char* ReadDigits(const char* p, const char* end) {
    if (!extended_) {
      std::uint64_t whole = whole_;
      for (; p != end && IsDigit(*p); ++p) {
        const auto digit = static_cast<unsigned>(*p - '0');
        if (whole > kWholeLimit ||
            (whole == kWholeLimit && digit > kLastDigitLimit)) {
          const Extended x = FromUint64(whole);
          significand_ = x.significand;
          exponent_ = x.ExponentField() - kExponentBias;
          extended_ = true;
          break;
        }
        whole = whole * 10 + digit;
      }
      whole_ = whole;
      if (!extended_) return p;
    }
    // The state in locals, so it stays in registers across the run.
    Steps steps{significand_, exponent_, infinite_};
    for (; p != end && IsDigit(*p); ++p)
      steps.TimesTenPlus(static_cast<unsigned>(*p - '0'));
    significand_ = steps.significand;
    exponent_ = steps.exponent;
    infinite_ = steps.infinite;
    return p;
  }

  // True while the value is the exact integer Whole(); afterwards Value()
  // holds it.
  bool IsWhole() const { return !extended_; }
  std::uint64_t Whole() const { return whole_; }

  // The value once it has left the integers: positive, finite or
  // +infinity.
  Extended Value() const {
    if (infinite_) return kPositiveInfinity;
    return {significand_,
            static_cast<std::uint16_t>(exponent_ + kExponentBias)};
  }

 private:
  // whole * 10 + digit stays below 2^64 while whole < kWholeLimit, or equals
  // it with a digit up to 5.
  static constexpr std::uint64_t kWholeLimit =
      std::numeric_limits<std::uint64_t>::max() / 10;
  static constexpr unsigned kLastDigitLimit =
      std::numeric_limits<std::uint64_t>::max() % 10;

  // The extended value's two steps, on a copy of the state.
  struct Steps {
    std::uint64_t significand;
    int exponent;  // value = significand * 2^(exponent - 63)
    bool infinite;

    // Rounds the integer high:low, which has `dropped` bits more than 64
    // (1 to 63), to its top 64 bits, nearest even; the exponent grows by what
    // was dropped.
    void Keep(std::uint64_t high, std::uint64_t low, int dropped) {
      // The analyzer does not see that `dropped` is 1 to 63 here.
      // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
      significand = (high << (64 - dropped)) | (low >> dropped);
      exponent += dropped;
      RoundSignificand(significand, exponent, low << (64 - dropped));
    }

    void TimesTenPlus(unsigned digit) {
      if (infinite) return;
      // Times ten: the product of a 64-bit significand with its top bit set
      // and 10 has 67 or 68 bits.
      const Uint128 product = Uint128::Product(significand, 10);
      const std::uint64_t high = product.High();
      Keep(high, product.Low(), high >= 8 ? 4 : 3);
      if (exponent > kExponentBias) {
        infinite = true;
        return;
      }
      // Plus the digit: the value is significand * 2^k, an integer (k >= 0
      // from the first step on). From k = 5 on a digit is below half a unit
      // in the last place and changes nothing.
      const int k = exponent - 63;
      if (digit == 0 || k > 4) return;
      const Uint128 sum = (Uint128{significand} << k) + Uint128{digit};
      const int dropped = (sum >> (64 + k)) != 0 ? k + 1 : k;
      if (dropped == 0) {
        significand = sum.Low();
        return;
      }
      exponent = 63;
      Keep(sum.High(), sum.Low(), dropped);
    }
  };

  std::uint64_t whole_ = 0;
  std::uint64_t significand_ = 0;
  int exponent_ = 0;  // value = significand * 2^(exponent - 63)
  bool extended_ = false;
  bool infinite_ = false;
};

}  // namespace freijo::detail
