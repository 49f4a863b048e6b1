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
using freijo::Extended;

// The step itself: one multiplication or division by an exact power of ten
// (the small table's entries are exact up to 10^27).
Extended Stepwise(std::uint64_t integer, int n) {
  const Extended x = FromUint64(integer);
  Faults faults = 0;
  return n >= 0 ? Multiply(x, kPow10Small[n], faults)
                : Divide(x, kPow10Small[-n], faults);
}

std::uint64_t RandomInteger(std::mt19937_64& random) {
  // Every bit length, and runs of ones and zeros that sit next to ties.
  const int bits = 1 + static_cast<int>(random() % 64);
  std::uint64_t v = random() >> (64 - bits);
  switch (random() % 4) {
    case 0:
      v |= std::uint64_t{1} << (bits - 1);
      break;
    case 1:
      v = (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1);
      break;
    case 2:
      v = (std::uint64_t{1} << (bits - 1)) | 1;
      break;
    default:
      break;
  }
  return v == 0 ? 1 : v;
}

TEST(NearestScaledInteger, MatchesOneRoundedExtendedOperation) {
  std::mt19937_64 random(19);
  for (int round = 0; round < 400000; ++round) {
    const std::uint64_t integer = RandomInteger(random);
    const int n = static_cast<int>(random() % 47) - 19;  // -19..27
    const Extended exact = ToExtended(NearestScaledInteger(integer, n), false);
    ASSERT_EQ(BitsText(exact), BitsText(Stepwise(integer, n)))
        << integer << "e" << n;
  }
}

TEST(NearestScaledInteger, TiesGoToEven) {
  // Odd significands times 5^n land exactly half-way between two extended
  // values for many n; the rounded step says which way each goes.
  for (std::uint64_t integer :
       {0x8000000000000001u, 0x8000000000000003u, 0xFFFFFFFFFFFFFFFFu,
        0xCCCCCCCCCCCCCCCDu, 0x3333333333333333u}) {
    for (int n = 1; n <= kMaxExactUpScale; ++n) {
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

// The whole number of last-place units a decimal form of the fixed form
// stands for: its digits followed by zeros up to the last decimal.
std::uint64_t UnitsOf(const DecimalForm& form, int decimals) {
  std::uint64_t units = 0;
  for (int i = 0; i < form.length; ++i)
    units = units * 10 + static_cast<unsigned>(form.digits[i] - '0');
  for (int i = form.length; i < form.exponent + decimals; ++i) units *= 10;
  return units;
}

// ToFixedDecimal against every step in the extended arithmetic; returns
// whether it answered.
bool ExpectSameFixed(Extended value, int decimals) {
  FixedDecimal fixed;
  const bool answered = ToFixedDecimal(value, decimals, fixed);
  if (!answered) return false;
  const DecimalForm form = ToDecimalFormStepwise(value, 18, decimals);
  EXPECT_NE(form.exponent, kInfinityExponent) << BitsText(value);
  EXPECT_NE(form.exponent, kNaNExponent) << BitsText(value);
  EXPECT_LE(form.exponent + decimals, 18) << BitsText(value);
  EXPECT_EQ(fixed.units, UnitsOf(form, decimals))
      << BitsText(value) << " " << decimals;
  EXPECT_EQ(fixed.negative, form.negative)
      << BitsText(value) << " " << decimals;
  return true;
}

TEST(ToDecimalForm, IntegerShortcutMatchesTheSteps) {
  std::mt19937_64 random(18);
  for (int round = 0; round < 300000; ++round) {
    // Binary exponents around the shortcut's range (scales 10^0 .. 10^27:
    // about 10^-9 .. 10^18) and beyond it on both sides; binary64-widened
    // and full 64-bit significands; every number of decimals.
    const int p = static_cast<int>(random() % 130) - 55;
    std::uint64_t significand = random() | 0x8000000000000000u;
    if (random() % 2) significand &= ~std::uint64_t{0x7FF};
    const Extended value{significand, static_cast<std::uint16_t>(16383 + p)};
    ExpectSameForm(value, 18, 2);
    ExpectSameForm(value, 15, kUnlimitedDecimals);
    const int decimals = static_cast<int>(random() % 19);
    ExpectSameForm(value, 18, decimals);
    // Between about 10^-9 and 10^15 the fixed form with up to 2 decimals
    // is always answered in integers.
    const bool answered = ExpectSameFixed(value, decimals);
    const bool answered_two = ExpectSameFixed(value, 2);
    if (p >= -29 && p <= 49) {
      EXPECT_TRUE(answered_two) << BitsText(value);
      if (decimals <= 2) {
        EXPECT_TRUE(answered) << BitsText(value);
      }
    }
    if (HasFailure()) return;
  }
}

TEST(ToDecimalForm, IntegerShortcutMatchesOnDecimalBoundaries) {
  // Values next to powers of ten and to halves at the second decimal, where
  // the estimate, the division by 10, the ties and the cut all come into
  // play, with the decimals at which the cut meets them.
  Faults faults = 0;
  const Extended one = FromUint64(1);
  const Extended half = Divide(one, FromUint64(2), faults);
  const Extended eighth = Divide(one, FromUint64(8), faults);
  const Extended point_995 = Divide(FromUint64(995), FromUint64(1000), faults);
  for (int k = -10; k <= 19; ++k) {
    const Extended power =
        k >= 0 ? kPow10Small[k] : Divide(one, kPow10Small[-k], faults);
    for (const Extended& factor : {one, half, eighth, point_995}) {
      Extended v = Multiply(power, factor, faults);
      for (int step = 0; step < 40; ++step) v = Previous(v);
      for (int step = 0; step < 80; ++step, v = Next(v)) {
        const Extended narrowed = FromDouble(ToDouble(v, faults), faults);
        for (int decimals : {0, 1, 2, 9, 18}) {
          ExpectSameForm(v, 18, decimals);
          ExpectSameForm(narrowed, 18, decimals);
          ExpectSameFixed(v, decimals);
          ExpectSameFixed(narrowed, decimals);
        }
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
