// The integer shortcuts give the bits the x87 steps they stand for give.
#include "calc/exact_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "calc/decimal_form.h"
#include "calc/pow10_tables.h"
#include "test_support.h"

namespace {

using namespace freijo::detail;

// The x87 step: one multiplication or division by an exact power of ten.
long double OnX87(std::uint64_t integer, int n) {
  const long double x = static_cast<long double>(integer);
  return n >= 0 ? x * kPow10Small[n] : x / kPow10Small[-n];
}

std::uint64_t RandomInteger(std::mt19937_64& random) {
  // Every bit length, and runs of ones and zeros that sit next to ties.
  const int bits = 1 + static_cast<int>(random() % 64);
  std::uint64_t v = random() >> (64 - bits);
  switch (random() % 4) {
    case 0: v |= std::uint64_t{1} << (bits - 1); break;
    case 1: v = (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1); break;
    case 2: v = (std::uint64_t{1} << (bits - 1)) | 1; break;
    default: break;
  }
  return v == 0 ? 1 : v;
}

TEST(NearestScaledInteger, MatchesOneRoundedX87Operation) {
  std::mt19937_64 random(19);
  for (int round = 0; round < 400000; ++round) {
    const std::uint64_t integer = RandomInteger(random);
    const int n = static_cast<int>(random() % 39) - 19;
    const long double exact = ToLongDouble(NearestScaledInteger(integer, n), false);
    ASSERT_EQ(BitsText(exact), BitsText(OnX87(integer, n)))
        << integer << "e" << n;
  }
}

TEST(NearestScaledInteger, TiesGoToEven) {
  // Odd significands times 5^n land exactly half-way between two extended
  // values for many n; the x87 says which way each goes.
  for (std::uint64_t integer : {0x8000000000000001u, 0x8000000000000003u,
                                0xFFFFFFFFFFFFFFFFu, 0xCCCCCCCCCCCCCCCDu,
                                0x3333333333333333u}) {
    for (int n = 1; n <= 19; ++n) {
      EXPECT_EQ(BitsText(ToLongDouble(NearestScaledInteger(integer, n), false)),
                BitsText(OnX87(integer, n)))
          << integer << "e" << n;
    }
  }
}

void ExpectSameForm(long double value, int precision, int decimals) {
  const DecimalForm a = ToDecimalForm(value, precision, decimals);
  const DecimalForm b = ToDecimalFormOnX87(value, precision, decimals);
  ASSERT_EQ(std::string(a.digits), std::string(b.digits)) << BitsText(value);
  ASSERT_EQ(a.exponent, b.exponent) << BitsText(value);
  ASSERT_EQ(a.negative, b.negative) << BitsText(value);
  ASSERT_EQ(a.length, b.length) << BitsText(value);
}

TEST(ToDecimalForm, IntegerShortcutMatchesTheX87Steps) {
  std::mt19937_64 random(18);
  for (int round = 0; round < 300000; ++round) {
    // Binary exponents around the shortcut's range (about 10^-2 .. 10^18)
    // and beyond it; binary64-widened and full 64-bit significands.
    const int p = static_cast<int>(random() % 90) - 15;
    std::uint64_t significand = random() | 0x8000000000000000u;
    if (random() % 2) significand &= ~std::uint64_t{0x7FF};
    const long double value = FromBits(static_cast<std::uint16_t>(16383 + p), significand);
    ExpectSameForm(value, 18, 2);
    ExpectSameForm(value, 15, kUnlimitedDecimals);
  }
}

TEST(ToDecimalForm, IntegerShortcutMatchesOnDecimalBoundaries) {
  // Values next to powers of ten and to halves at the second decimal, where
  // the estimate, the division by 10 and the ties all come into play.
  for (int k = -3; k <= 19; ++k) {
    const long double power = std::pow(10.0L, k);
    for (long double base : {power, power * 0.5L, power * 0.125L, power * 0.995L}) {
      long double v = base;
      for (int step = 0; step < 40; ++step) v = std::nextafter(v, 0.0L);
      for (int step = 0; step < 80; ++step, v = std::nextafter(v, INFINITY)) {
        ExpectSameForm(v, 18, 2);
        ExpectSameForm(static_cast<long double>(static_cast<double>(v)), 18, 2);
      }
    }
  }
}

}  // namespace
