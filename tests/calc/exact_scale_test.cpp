// The integer shortcuts give the bits the extended steps they stand for
// give (the steps themselves are held against the x87 unit elsewhere).
#include "calc/exact_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "calc/decimal_form.h"
#include "calc/extended.h"
#include "calc/pow10_tables.h"
#include "test_support.h"

namespace {

using namespace freijo::detail;

// The step itself: one multiplication or division by an exact power of ten.
Extended Stepwise(std::uint64_t integer, int n) {
  const Extended x = FromUint64(integer);
  Faults faults = 0;
  return n >= 0 ? Multiply(x, kPow10Small[n], faults) : Divide(x, kPow10Small[-n], faults);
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

TEST(NearestScaledInteger, MatchesOneRoundedExtendedOperation) {
  std::mt19937_64 random(19);
  for (int round = 0; round < 400000; ++round) {
    const std::uint64_t integer = RandomInteger(random);
    const int n = static_cast<int>(random() % 39) - 19;
    const Extended exact = ToExtended(NearestScaledInteger(integer, n), false);
    ASSERT_EQ(BitsText(exact), BitsText(Stepwise(integer, n)))
        << integer << "e" << n;
  }
}

TEST(NearestScaledInteger, TiesGoToEven) {
  // Odd significands times 5^n land exactly half-way between two extended
  // values for many n; the rounded step says which way each goes.
  for (std::uint64_t integer : {0x8000000000000001u, 0x8000000000000003u,
                                0xFFFFFFFFFFFFFFFFu, 0xCCCCCCCCCCCCCCCDu,
                                0x3333333333333333u}) {
    for (int n = 1; n <= 19; ++n) {
      EXPECT_EQ(BitsText(ToExtended(NearestScaledInteger(integer, n), false)),
                BitsText(Stepwise(integer, n)))
          << integer << "e" << n;
    }
  }
}

// The neighbours of a positive normal value on the extended grid.
Extended Next(Extended x) {
  if (++x.significand == 0) {
    x.significand = kIntegerBit;
    ++x.sign_exponent;
  }
  return x;
}
Extended Previous(Extended x) {
  if (x.significand == kIntegerBit) {
    x.significand = ~std::uint64_t{0};
    --x.sign_exponent;
  } else {
    --x.significand;
  }
  return x;
}

void ExpectSameForm(Extended value, int precision, int decimals) {
  const DecimalForm a = ToDecimalForm(value, precision, decimals);
  const DecimalForm b = ToDecimalFormStepwise(value, precision, decimals);
  ASSERT_EQ(std::string(a.digits), std::string(b.digits)) << BitsText(value);
  ASSERT_EQ(a.exponent, b.exponent) << BitsText(value);
  ASSERT_EQ(a.negative, b.negative) << BitsText(value);
  ASSERT_EQ(a.length, b.length) << BitsText(value);
}

TEST(ToDecimalForm, IntegerShortcutMatchesTheSteps) {
  std::mt19937_64 random(18);
  for (int round = 0; round < 300000; ++round) {
    // Binary exponents around the shortcut's range (about 10^-2 .. 10^18)
    // and beyond it; binary64-widened and full 64-bit significands.
    const int p = static_cast<int>(random() % 90) - 15;
    std::uint64_t significand = random() | 0x8000000000000000u;
    if (random() % 2) significand &= ~std::uint64_t{0x7FF};
    const Extended value{significand, static_cast<std::uint16_t>(16383 + p)};
    ExpectSameForm(value, 18, 2);
    ExpectSameForm(value, 15, kUnlimitedDecimals);
  }
}

TEST(ToDecimalForm, IntegerShortcutMatchesOnDecimalBoundaries) {
  // Values next to powers of ten and to halves at the second decimal, where
  // the estimate, the division by 10 and the ties all come into play.
  Faults faults = 0;
  const Extended one = FromUint64(1);
  const Extended half = Divide(one, FromUint64(2), faults);
  const Extended eighth = Divide(one, FromUint64(8), faults);
  const Extended point_995 = Divide(FromUint64(995), FromUint64(1000), faults);
  for (int k = -3; k <= 19; ++k) {
    const Extended power = k >= 0 ? kPow10Small[k] : Divide(one, kPow10Small[-k], faults);
    for (const Extended& factor : {one, half, eighth, point_995}) {
      Extended v = Multiply(power, factor, faults);
      for (int step = 0; step < 40; ++step) v = Previous(v);
      for (int step = 0; step < 80; ++step, v = Next(v)) {
        ExpectSameForm(v, 18, 2);
        ExpectSameForm(FromDouble(ToDouble(v, faults), faults), 18, 2);
      }
    }
  }
}

}  // namespace
