#include "calc/format_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "calc/errors.h"
#include "calc/parse_decimal.h"
#include "test_support.h"

namespace {

using freijo::Extended;

// A binary64 value widened to the extended format, exactly.
Extended Widened(double value) {
  freijo::detail::Faults faults = 0;
  return freijo::detail::FromDouble(value, faults);
}

// The nearest extended value to a decimal (with the comma), as ParseDecimal
// reads it.
Extended Nearest(std::string_view text) {
  SeparatorScope comma(',');
  return ParseDecimal(text);
}

struct Row {
  double value;
  const char* with_comma;
  const char* why;
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << r.with_comma << " (" << r.why << ")";
}

// Each value is the binary64 number nearest the decimal written.
const Row kRows[] = {
    {70.76746031746032, "70,77", "the start texts' load"},
    {0.0, "0,00", "zero"},
    {-0.0, "0,00", "negative zero: no minus"},
    {0.5, "0,50", ""},
    {0.125, "0,13", "a tie at the second decimal goes away from zero"},
    {-0.125, "-0,13", ""},
    {0.005, "0,01", "stored value lies just above 0.005"},
    {0.001, "0,00", ""},
    {-0.004, "0,00", "rounds to zero: no minus"},
    {-0.005, "-0,01", ""},
    {2.675, "2,67", "stored value lies just below 2.675"},
    {0.994999, "0,99", ""},
    {0.995, "0,99", "18 digits 994999999999999996"},
    {99.995, "100,00", "the carry adds an integer digit"},
    {1234567.891, "1234567,89", "no grouping"},
    {999999999999999.875, "999999999999999,88", "tie within 18 digits"},
    {1000000000000000.125, "1000000000000000,12", "18th digit: tie to even"},
    {999999999999999872.0, "999999999999999872,00", "largest below 10^18"},
    {1e18, "1E18", "exponent form"},
    {1.5e20, "1,5E20", ""},
    {-1e20, "-1E20", ""},
    {1.7976931348623157e308, "1,79769313486232E308", "15 significant digits"},
    {4.9e-324, "0,00", "smallest binary64 denormal"},
    {std::numeric_limits<double>::infinity(), "INF", ""},
    {-std::numeric_limits<double>::infinity(), "-INF", ""},
    {std::numeric_limits<double>::quiet_NaN(), "NAN", ""},
    {-std::numeric_limits<double>::quiet_NaN(), "NAN", "NaN, either sign"},
};

class FormatRow : public ::testing::TestWithParam<Row> {};

TEST_P(FormatRow, WithCommaAndWithFullStop) {
  const Row& row = GetParam();
  {
    SeparatorScope comma(',');
    EXPECT_EQ(FormatDecimal("0.00", Widened(row.value)), row.with_comma);
  }
  {
    SeparatorScope full_stop('.', ',');
    std::string expected = row.with_comma;
    for (char& c : expected)
      if (c == ',') c = '.';
    EXPECT_EQ(FormatDecimal("0.00", Widened(row.value)), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FormatRow, ::testing::ValuesIn(kRows));

TEST(FormatDecimal, ExtendedOperandsOutsideTheBinary64Set) {
  SeparatorScope comma(',');
  struct Case {
    Extended value;
    const char* expected = nullptr;
  } cases[] = {
      {Bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu), "1,18973149535723E4932"},  // largest
      {Bits(0x0001, 0x8000000000000000u), "0,00"},  // smallest normal
      {Bits(0x0000, 0x0000000000000001u), "0,00"},  // smallest denormal
      {Bits(0x0000, 0x8000000000000001u), "0,00"},  // pseudo-denormal
      {Bits(0x3FFF, 0x4000000000000000u), "NAN"},   // unnormal
      {Bits(0x3FFF, 0), "NAN"},                     // pseudo-zero
      {Bits(0x7FFF, 0), "NAN"},                     // pseudo-infinity
      {Bits(0xFFFF, 0xC000000000000000u), "NAN"},   // negative quiet NaN
      // 10^18 - 1/2: a tie that rounds up to 10^18
      {Bits(0x403A, 0xDE0B6B3A763FFFF8u), "1E18"},
      {Nearest("999999999999999999,4"), "999999999999999999,00"},
      {Nearest("-9,999999999999999E22"), "-1E23"},
      {Bits(0x4041, 0xD629D3F025E6CD87u),
       "1,23456789012346E20"},  // 123456789012345678901
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDecimal("0.00", c.value), c.expected) << BitsText(c.value);
  }
}

// Either side of each place where the rounding changes the text, and of
// each place where the conversion changes its way of computing (the
// multiplier 10^19 or 10^20, 10^27 or 10^28; zero decided before any
// scaling; the 18th digit at or past the last decimal). The expected texts
// come from the exact model in tests/model.
TEST(FormatDecimal, EitherSideOfRoundingBoundaries) {
  SeparatorScope comma(',');
  struct Case {
    const char* pattern;
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    const char* expected;
  } cases[] = {
      // Below 0.125 the scaling is by 10^19: rounded, divided by 10, rounded
      // again, so the change lies near 0.12499999999999999945.
      {"0.00", 0x3FFB, 0xFFFFFFFFFFFFFFAFu, "0,12"},
      {"0.00", 0x3FFB, 0xFFFFFFFFFFFFFFB0u, "0,13"},
      {"0.00", 0x3FFB, 0xFFFFFFFFFFFFFFFFu, "0,13"},
      {"0.00", 0x3FFC, 0x8000000000000000u, "0,13"},  // 0.125
      // Near 0.005 at 18 digits: the cut falls on the first digit.
      {"0.00", 0x3FF7, 0xA3D70A3D70A3D6FEu, "0,00"},
      {"0.00", 0x3FF7, 0xA3D70A3D70A3D6FFu, "0,01"},
      {"0.00", 0xBFF7, 0xA3D70A3D70A3D6FEu, "0,00"},
      {"0.00", 0xBFF7, 0xA3D70A3D70A3D6FFu, "-0,01"},
      // 2^-6: scaled by 10^20 below it, by 10^19 from it on.
      {"0.00", 0x3FF8, 0xFFFFFFFFFFFFFFFFu, "0,02"},
      {"0.00", 0x3FF9, 0x8000000000000000u, "0,02"},
      // 2^-9: below it zero is certain before any scaling.
      {"0.00", 0x3FF5, 0xFFFFFFFFFFFFFFFFu, "0,00"},
      {"0.00", 0xBFF6, 0x8000000000000000u, "0,00"},
      // The carry adds an integer digit.
      {"0.00", 0x4002, 0x9FEB851EB851EB7Eu, "9,99"},
      {"0.00", 0x4002, 0x9FEB851EB851EB7Fu, "10,00"},
      {"0.00", 0x4030, 0xE35FA9319FFFFFA6u, "999999999999999,99"},
      {"0.00", 0x4030, 0xE35FA9319FFFFFA7u, "1000000000000000,00"},
      // Below 10^16 the 18 digits end at the second decimal; once they
      // reach 10^18 the exponent grows and the 18th digit is a unit.
      {"0.00", 0x4034, 0x8E1BC9BF03FFFFFAu, "9999999999999999,99"},
      {"0.00", 0x4034, 0x8E1BC9BF03FFFFFBu, "10000000000000000,00"},
      {"0.00", 0x4034, 0xFFFFFFFFFFFFFFFFu, "18014398509481984,00"},
      // 2^-33 with 18 decimals: scaled by 10^28 below it, 10^27 from it on.
      {"0.000000000000000000", 0x3FDD, 0xFFFFFFFFFFFFFFFEu,
       "0,000000000116415322"},
      {"0.000000000000000000", 0x3FDE, 0x8000000000000000u,
       "0,000000000116415322"},
      // Just below 1 with 18 decimals: every digit a decimal, until the 18
      // digits round up to 10^18.
      {"0.000000000000000000", 0x3FFE, 0xFFFFFFFFFFFFFFF6u,
       "0,999999999999999999"},
      {"0.000000000000000000", 0x3FFE, 0xFFFFFFFFFFFFFFF7u,
       "1,000000000000000000"},
      {"0.000000000000000000", 0x3FFF, 0x8000000000000000u,
       "1,000000000000000000"},
      // No decimals, and one.
      {"0", 0x3FFD, 0xFFFFFFFFFFFFFFECu, "0"},
      {"0", 0x3FFD, 0xFFFFFFFFFFFFFFEDu, "1"},
      {"000", 0x4000, 0xA000000000000000u, "003"},  // 2.5
      {"0.0", 0x3FFA, 0xCCCCCCCCCCCCCCBDu, "0,0"},
      {"0.0", 0x3FFA, 0xCCCCCCCCCCCCCCBEu, "0,1"},
  };
  for (const Case& c : cases) {
    const Extended value = Bits(c.sign_exponent, c.significand);
    EXPECT_EQ(FormatDecimal(c.pattern, value), c.expected)
        << c.pattern << " " << BitsText(value);
  }
}

#if FREIJO_LONG_DOUBLE_ADAPTER
// Where long double is wider than the extended format, a long double
// reaches FormatDecimal rounded to 64 significant bits, nearest even (the
// adapter the glibc comparisons go through): a value just off a tie becomes
// the tie, and the largest binary128 value rounds past the extended range
// to infinity.
Extended X(long double value) { return freijo::detail::FromLongDouble(value); }

TEST(FormatDecimal, LongDoublesArriveRoundedTo64Bits) {
  SeparatorScope comma(',');
  if constexpr (freijo::detail::kLongDoubleIsExtended) {
    EXPECT_EQ(FormatDecimal("0.00", X(std::numeric_limits<long double>::max())),
              "1,18973149535723E4932");
  } else {
    EXPECT_EQ(FormatDecimal("0.00", X(std::numeric_limits<long double>::max())),
              "INF");
    // 10^18 - 1/2 - 2^-6 lies a quarter of the 64-bit grid's step (2^-4)
    // below the tie at 18 digits; rounded to 64 bits it is the tie itself,
    // which goes up to 10^18. Taken whole it would give 999...999,00.
    const long double below_tie = 1e18L - 0.5L - 0x1p-6L;
    EXPECT_EQ(FormatDecimal("0.00", X(below_tie)), "1E18");
  }
}

#endif  // FREIJO_LONG_DOUBLE_ADAPTER

TEST(FormatDecimal, PatternErrors) {
  SeparatorScope comma(',');
  try {
    FormatDecimal(std::string(225, '0'), Widened(1.0));
    FAIL() << "a 225-byte pattern was accepted";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Format string too long");
  }
  // 224 bytes is still a pattern.
  EXPECT_EQ(FormatDecimal(std::string(224, '0'), Widened(7.0)),
            std::string(223, '0') + "7");
  for (const char* pattern :
       {"", "#,##0.00", "0.", ".00", "0,00", "x", "0.0000000000000000000"})
    EXPECT_THROW(FormatDecimal(pattern, Widened(1.0)), EConvertError)
        << pattern;
}

// The non-throwing writing: the separator it is given, and the refusals
// with the messages the exceptions carry.
TEST(TryFormatDecimal, SeparatorGivenAndRefusals) {
  SeparatorScope comma(',');
  const DecimalText written = TryFormatDecimal("0.000", Nearest("2,0005"), '.');
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(written.text, "2.001");
  const DecimalText long_pattern =
      TryFormatDecimal(std::string(225, '0'), Widened(1.0), '.');
  EXPECT_FALSE(long_pattern.ok);
  EXPECT_EQ(long_pattern.text, "Format string too long");
  const DecimalText bad = TryFormatDecimal("#,##0.00", Widened(1.0), '.');
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.text,
            "Format pattern '#,##0.00' is not supported: use digit places '0' "
            "with an optional '.'");
  try {
    FormatDecimal("#,##0.00", Widened(1.0));
    FAIL() << "accepted";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), bad.text);
  }
}

TEST(FormatDecimal, OtherDigitPlaceCounts) {
  SeparatorScope comma(',');
  EXPECT_EQ(FormatDecimal("0", Widened(70.5)), "71");
  EXPECT_EQ(FormatDecimal("000", Widened(7.0)), "007");
  EXPECT_EQ(FormatDecimal("0.0", Nearest("-0,04")), "0,0");
  EXPECT_EQ(FormatDecimal("0.000", Nearest("2,0005")), "2,001");
  EXPECT_EQ(FormatDecimal("00.0000", Nearest("3,14159265")), "03,1416");
}

// Formatting and reading back lands within half a unit of the last place.
TEST(FormatDecimal, ReadsBackWithinHalfACent) {
  SeparatorScope comma(',');
  std::mt19937_64 random(70);
  for (int i = 0; i < 100000; ++i) {
    const double magnitude =
        std::ldexp(1.0, static_cast<int>(random() % 120) - 60);
    const double value = magnitude *
                         (static_cast<double>(random() % 1000000) / 1e6) *
                         (random() % 2 ? 1 : -1);
    if (std::fabs(value) >= 1e18) continue;
    const Extended back = ParseDecimal(FormatDecimal("0.00", Widened(value)));
    freijo::detail::Faults faults = 0;
    const double error = freijo::detail::ToDouble(
        freijo::detail::Subtract(back, Widened(value), faults), faults);
    ASSERT_LE(std::fabs(error), 0.005 + std::fabs(value) * 1e-17) << value;
  }
}

}  // namespace
