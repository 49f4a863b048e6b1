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

#include "calc/extended.h"

namespace freijo {

class DigitAccumulator {
 public:
  // Reads the run of digits at p into the accumulator; returns its end.
  const char* ReadDigits(const char* p, const char* end) {
    while (!extended_ && p != end && IsDigit(*p)) {
      const auto digit = static_cast<unsigned>(*p - '0');
      if (whole_ < kWholeLimit || (whole_ == kWholeLimit && digit <= kLastDigitLimit)) {
        whole_ = whole_ * 10 + digit;
        ++p;
      } else {
        const Extended x = FromUint64(whole_);
        significand_ = x.significand;
        exponent_ = static_cast<int>(x.ExponentField()) - kExtendedBias;
        extended_ = true;
      }
    }
    for (; p != end && IsDigit(*p); ++p) TimesTenPlus(static_cast<unsigned>(*p - '0'));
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
    return {significand_, static_cast<std::uint16_t>(exponent_ + kExtendedBias)};
  }

 private:
  __extension__ typedef unsigned __int128 u128;

  static constexpr bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

  // whole * 10 + digit stays below 2^64 while whole < kWholeLimit, or equals
  // it with a digit up to 5.
  static constexpr std::uint64_t kWholeLimit = std::numeric_limits<std::uint64_t>::max() / 10;
  static constexpr unsigned kLastDigitLimit = std::numeric_limits<std::uint64_t>::max() % 10;

  // Keeps the top 64 bits of `v` (which has `dropped` more), rounded to
  // nearest even; the exponent grows by what was dropped.
  void Keep(u128 v, int dropped) {
    if (dropped == 0) {
      significand_ = static_cast<std::uint64_t>(v);
      return;
    }
    const u128 rest = v & ((u128{1} << dropped) - 1);
    const u128 half = u128{1} << (dropped - 1);
    auto kept = static_cast<std::uint64_t>(v >> dropped);
    if (rest > half || (rest == half && (kept & 1))) {
      ++kept;
      if (kept == 0) {
        kept = kIntegerBit;
        ++dropped;
      }
    }
    significand_ = kept;
    exponent_ += dropped;
  }

  void TimesTenPlus(unsigned digit) {
    if (infinite_) return;
    // Times ten: the product of a 64-bit significand with its top bit set
    // and 10 has 67 or 68 bits.
    const u128 product = u128{significand_} * 10;
    Keep(product, (product >> 67) != 0 ? 4 : 3);
    if (exponent_ > kExtendedBias) {
      infinite_ = true;
      return;
    }
    // Plus the digit: the value is significand * 2^k, an integer. Once the
    // unit in the last place passes 2^61 a digit is below half of it.
    const int k = exponent_ - 63;
    if (digit == 0 || k > 60) return;
    const u128 sum = (u128{significand_} << k) + digit;
    const int dropped = (sum >> (64 + k)) != 0 ? k + 1 : k;
    exponent_ = 63;
    Keep(sum, dropped);
  }

  std::uint64_t whole_ = 0;
  std::uint64_t significand_ = 0;
  int exponent_ = 0;  // value = significand * 2^(exponent - 63)
  bool extended_ = false;
  bool infinite_ = false;
};

}  // namespace freijo
