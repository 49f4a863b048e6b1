// Every table entry against the power of ten computed here with exact big
// integers and rounded to the extended format, ties to even.
#include "calc/pow10_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "calc/extended.h"

namespace {

using namespace freijo::detail;
using freijo::Extended;

// Little-endian base-2^32 natural number; just enough for 10^k.
class BigNatural {
 public:
  explicit BigNatural(std::uint32_t v) : limbs_{v} {}

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  int BitLength() const {
    const std::uint32_t top = limbs_.back();
    return 32 * static_cast<int>(limbs_.size() - 1) + (32 - __builtin_clz(top));
  }

  bool Bit(int i) const {
    return i >= 0 && (limbs_[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1;
  }

  bool AnyBitBelow(int i) const {
    for (int j = 0; j < i; ++j)
      if (Bit(j)) return true;
    return false;
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// Nearest extended value, ties to even, built from its significand bits.
Extended NearestExtended(const BigNatural& n) {
  const int length = n.BitLength();
  const int dropped = length > 64 ? length - 64 : 0;
  std::uint64_t significand = 0;
  for (int i = length - 1; i >= dropped; --i)
    significand = (significand << 1) | (n.Bit(i) ? 1 : 0);
  int exponent = length - 1;  // of the top bit
  if (dropped > 0) {
    const bool half = n.Bit(dropped - 1);
    const bool sticky = n.AnyBitBelow(dropped - 1);
    if (half && (sticky || (significand & 1))) {
      ++significand;
      if (significand == 0) {  // the carry out of the top bit
        significand = kIntegerBit;
        ++exponent;
      }
    }
  }
  significand <<= 64 - std::min(length, 64);
  return {significand, static_cast<std::uint16_t>(exponent + kExponentBias)};
}

Extended ExactPower(int k) {
  BigNatural n(1);
  for (int i = 0; i < k; ++i) n.MultiplyBy(10);
  return NearestExtended(n);
}

TEST(Pow10Tables, EveryEntryIsTheNearestExtendedValue) {
  for (int a = 0; a < 32; ++a)
    EXPECT_EQ(kPow10Small[a], ExactPower(a)) << "1e" << a;
  for (int b = 1; b <= 15; ++b)
    EXPECT_EQ(kPow10Middle[b - 1], ExactPower(32 * b)) << "1e" << 32 * b;
  for (int c = 1; c <= 9; ++c)
    EXPECT_EQ(kPow10Large[c - 1], ExactPower(512 * c)) << "1e" << 512 * c;
}

TEST(Pow10Tables, EntriesUpTo1e27AreExactIntegers) {
  // Multiplying by ten stays exact up to 10^27 (5^27 has 63 bits).
  Extended power = FromUint64(1);
  const Extended ten = FromUint64(10);
  for (int a = 0; a <= 27; ++a) {
    EXPECT_EQ(kPow10Small[a], power) << a;
    Faults faults = 0;
    power = Multiply(power, ten, faults);
    if (a < 27) {
      EXPECT_EQ(faults & kInexact, 0u) << a + 1;
    }
  }
}

}  // namespace
