#include "calc/parse_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "calc/errors.h"
#include "calc/extended.h"
#include "calc/scale_pow10.h"
#include "test_support.h"

namespace {

// The reading as a long double, for the comparisons made in it.
long double Parsed(std::string_view text) {
  return freijo::detail::ToLongDouble(ParseDecimal(text));
}

struct Accepted {
  const char* text;
  long double expected;
};

std::ostream& operator<<(std::ostream& os, const Accepted& c) {
  return os << "'" << c.text << "'";
}

class ParseWithComma : public ::testing::TestWithParam<Accepted> {
 protected:
  SeparatorScope separator_{','};
};

TEST_P(ParseWithComma, GivesTheExpectedValueBitForBit) {
  const Accepted& c = GetParam();
  EXPECT_EQ(BitsText(ParseDecimal(c.text)), BitsText(AsExtended(c.expected)));
}

// Decimal literals below are rounded by the compiler to the nearest extended
// value (to the nearest binary128 value and then to 64 bits where long
// double is binary128), which is what these texts must give.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseWithComma,
    ::testing::Values(
        Accepted{"63,00", 63.0L}, Accepted{"1,90", 1.9L},
        Accepted{"975,00", 975.0L}, Accepted{" 12 ", 12.0L},
        Accepted{"   12   ", 12.0L}, Accepted{"5,", 5.0L}, Accepted{",5", 0.5L},
        Accepted{",", 0.0L}, Accepted{"-,", -0.0L}, Accepted{"-0", -0.0L},
        Accepted{"+5", 5.0L}, Accepted{"-63", -63.0L},
        Accepted{"1,5E3", 1500.0L}, Accepted{"1,5e3", 1500.0L},
        Accepted{"1,9e-2", 0.019L}, Accepted{"1E", 1.0L}, Accepted{"1E+", 1.0L},
        Accepted{"1e-", 1.0L}, Accepted{",E5", 0.0L},
        Accepted{"1E0000000003", 1000.0L}, Accepted{"1E-4999", 0.0L},
        Accepted{"0E4999", 0.0L}, Accepted{"-1E-4999", -0.0L},
        Accepted{"007,50", 7.5L}, Accepted{"0,1", 0.1L},
        Accepted{"123456789,0123456789", 123456789.0123456789L},
        // 2^64 and 2^64 + 1: the first value that needs rounding is a tie,
        // which goes to even.
        Accepted{"18446744073709551616", 0x1p64L},
        Accepted{"18446744073709551617", 0x1p64L},
        Accepted{"18446744073709551615", 0xFFFFFFFFFFFFFFFFp0L},
        Accepted{"1E27", 1e27L}, Accepted{"1E-27", 1e-27L},
        // Smallest extended denormal and a value below half of it.
        Accepted{"3,6452E-4951", 0x1p-16445L}, Accepted{"1E-4952", 0.0L}));

struct Refused {
  std::string text;
};

std::ostream& operator<<(std::ostream& os, const Refused& c) {
  return os << "'" << c.text.substr(0, 40) << (c.text.size() > 40 ? "…'" : "'");
}

class RefuseWithComma : public ::testing::TestWithParam<Refused> {
 protected:
  SeparatorScope separator_{','};
};

TEST_P(RefuseWithComma, ThrowsEConvertErrorQuotingTheWholeText) {
  const std::string& text = GetParam().text;
  try {
    ParseDecimal(text);
    FAIL() << "accepted";
  } catch (const EConvertError& e) {
    // Message(), not what(): a text may hold a NUL byte.
    EXPECT_EQ(e.Message(),
              "'" + text + "' is not a valid floating point value");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefuseWithComma,
    ::testing::Values(
        Refused{"1.90"}, Refused{"1.000,00"}, Refused{"1 000"}, Refused{"   "},
        Refused{""}, Refused{"\t12"}, Refused{"12\t"}, Refused{"12\n"},
        Refused{"+"}, Refused{"-"}, Refused{"--5"}, Refused{"+-5"},
        Refused{"- 5"}, Refused{"E5"}, Refused{"e"}, Refused{"1,19E4932"},
        Refused{"1E4999"}, Refused{"1E5000"}, Refused{"1E-5000"},
        Refused{"0E5000"}, Refused{"1E00005000"}, Refused{"1,,5"},
        Refused{"1,5,"}, Refused{"1e5e5"}, Refused{"1E 5"}, Refused{"1 E5"},
        Refused{"0x10"}, Refused{"inf"}, Refused{"nan"}, Refused{"12\xC2\xA0"},
        Refused{"\xEF\xBC\x91\xEF\xBC\x92"}, Refused{"1\xC2\xB2"},
        Refused{std::string("12\0", 3)}, Refused{std::string(4933, '9')},
        Refused{"," + std::string(5000, '9')},
        Refused{"1" + std::string(99999, '0')}));

// The non-throwing reading takes the separator it is given, leaves the
// value alone when it refuses, and its message is the exception's.
TEST(TryParseDecimal, SeparatorGivenValueKeptOnRefusalAndTheMessage) {
  SeparatorScope comma(',');
  freijo::Extended value{0x1234, 0x5678};
  ASSERT_TRUE(TryParseDecimal("1.90", '.', value));
  EXPECT_EQ(BitsText(value), BitsText(ParseDecimal("1,90")));
  const freijo::Extended before = value;
  EXPECT_FALSE(TryParseDecimal("1,90", '.', value));
  EXPECT_EQ(value, before);
  EXPECT_FALSE(TryParseDecimal("1E5000", ',', value));
  EXPECT_EQ(value, before);
  EXPECT_EQ(NotAFloatMessage(std::string("a\0b", 3)),
            std::string("'a\0b' is not a valid floating point value", 41));
}

TEST(ParseDecimal, LargeMagnitudesNearTheTopOfTheExtendedRange) {
  SeparatorScope comma(',');
  for (const char* text : {"1E4932", "1,18E4932", "1E400"}) {
    const long double value = Parsed(text);
    EXPECT_TRUE(std::isfinite(value)) << text;
  }
  EXPECT_NEAR(static_cast<double>(Parsed("1,18E4932") / 1e4932L), 1.18, 1e-15);
  const std::string ten_to_4932 = "1" + std::string(4932, '0');
  const long double value = Parsed(ten_to_4932);
  EXPECT_NEAR(static_cast<double>(value / 1e4932L), 1.0, 1e-15);
}

TEST(ParseDecimal, ManyFractionDigitsScaleBelowTheNormalRange) {
  SeparatorScope comma(',');
  const std::string ones = "," + std::string(300, '1');
  const long double tiny = Parsed(ones + "E-4819");
  ASSERT_GT(tiny, 0.0L);
  EXPECT_NEAR(static_cast<double>(tiny / 1.1111111111111111111e-4820L), 1.0,
              1e-12);
  // Scale -5130: past the tables' reach, the value is zero.
  EXPECT_EQ(BitsText(ParseDecimal(ones + "E-4830")), BitsText(0.0L));
  EXPECT_EQ(BitsText(ParseDecimal("-" + ones + "E-4830")), BitsText(-0.0L));
}

TEST(ParseDecimal, ScaleOf5119IsAppliedAnd5120GivesZero) {
  SeparatorScope comma(',');
  // The accumulator holds 10^320 in both texts; only the count of fraction
  // digits differs.
  const std::string at_5119 =
      "1" + std::string(200, '0') + "," + std::string(120, '0') + "E-4999";
  const std::string at_5120 =
      "1" + std::string(199, '0') + "," + std::string(121, '0') + "E-4999";
  const long double kept = Parsed(at_5119);
  EXPECT_GT(kept, 0.0L);
  EXPECT_NEAR(static_cast<double>(kept / 1e-4799L), 1.0, 1e-15);
  EXPECT_EQ(BitsText(ParseDecimal(at_5120)), BitsText(0.0L));
}

TEST(ParseDecimal, DenormalResultsStayDenormal) {
  SeparatorScope comma(',');
  const long double value = Parsed("1E-4940");
  EXPECT_EQ(std::fpclassify(value), FP_SUBNORMAL);
  EXPECT_NEAR(static_cast<double>(value / 1e-4940L), 1.0, 1e-8);
}

TEST(ParseDecimal, AHundredThousandDigits) {
  SeparatorScope comma(',');
  const std::string leading_zeros = std::string(100000, '0') + "1,5";
  EXPECT_EQ(BitsText(ParseDecimal(leading_zeros)), BitsText(1.5L));
  const std::string small = "," + std::string(99999, '0') + "1";
  EXPECT_EQ(BitsText(ParseDecimal(small)), BitsText(0.0L));
}

TEST(ParseDecimal, FullStopSeparator) {
  SeparatorScope full_stop('.', ',');
  EXPECT_EQ(BitsText(ParseDecimal("1.90")), BitsText(AsExtended(1.9L)));
  EXPECT_EQ(BitsText(ParseDecimal("63.00")), BitsText(63.0L));
  try {
    ParseDecimal("63,00");
    FAIL() << "63,00 accepted with a full stop as separator";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'63,00' is not a valid floating point value");
  }
}

// A separator is taken where the grammar looks for it, after the whole
// digits, even one that is also a blank or an exponent letter; the short
// texts and the long ones must agree on that.
TEST(ParseDecimal, UnusualSeparatorsFollowTheGrammar) {
  struct Case {
    char separator;
    std::string text;
    long double expected;
  } cases[] = {
      {' ', "1 5", 1.5L},   {' ', "12 ", 12.0L},
      {' ', " 7 ", 7.0L},   {' ', "1 5" + std::string(20, '0'), 1.5L},
      {'E', "1E5", 1.5L},   {'E', "1E5e1", 15.0L},
      {'-', "5-25", 5.25L}, {'-', "-5-5", -5.5L},
  };
  for (const Case& c : cases) {
    SeparatorScope separator(c.separator);
    EXPECT_EQ(BitsText(ParseDecimal(c.text)), BitsText(c.expected))
        << "'" << c.text << "'";
  }
}

// Beyond 19 significant digits each step rounds; the integer shortcut the
// accumulation takes below 2^64 must not change a bit of that. The
// reference here is the accumulation done step by step in the extended
// arithmetic, then the division by the power of ten the separator's place
// gives.
TEST(ParseDecimal, LongDigitStringsMatchPlainExtendedAccumulation) {
  using namespace freijo::detail;
  using freijo::Extended;
  SeparatorScope comma(',');
  std::mt19937_64 random(20261215);
  const Extended ten = FromUint64(10);
  for (int round = 0; round < 20000; ++round) {
    const int length = 17 + static_cast<int>(random() % 12);
    std::string text;
    Extended reference = kPositiveZero;
    Faults faults = 0;
    for (int i = 0; i < length; ++i) {
      const auto digit =
          static_cast<unsigned>(i == 0 ? 1 + random() % 9 : random() % 10);
      text += static_cast<char>('0' + digit);
      reference = Multiply(reference, ten, faults);
      reference = Add(reference, FromUint64(digit), faults);
    }
    const int fraction =
        static_cast<int>(random() % static_cast<unsigned>(length + 1));
    if (fraction > 0) {
      text.insert(static_cast<std::size_t>(length - fraction), ",");
      reference = ScaleByPow10(reference, -fraction, faults);
    }
    ASSERT_EQ(BitsText(ParseDecimal(text)), BitsText(reference)) << text;
  }
}

// Up to 19 significant digits and a scale within +-27 the result is the
// nearest extended value, which glibc's strtold also gives (where long
// double is binary128: strtold's value rounded to 64 bits). So it is with
// 20 digits below 2^64, which the accumulation still holds exactly: texts
// of 19 and 20 digits, with and without an exponent, meet the one-pass
// reading's limit from both sides.
TEST(ParseDecimal, ShortTextsAreCorrectlyRoundedAsStrtoldSays) {
  SeparatorScope comma(',');
  std::mt19937_64 random(4932);
  for (int round = 0; round < 50000; ++round) {
    const int digits = 1 + static_cast<int>(random() % 20);
    std::string mantissa;
    do {
      mantissa.clear();
      for (int i = 0; i < digits; ++i)
        mantissa += static_cast<char>('0' + random() % 10);
    } while (digits == 20 && mantissa >= "18446744073709551616");
    const int fraction =
        static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    std::string with_comma = mantissa, with_point = mantissa;
    if (fraction > 0) {
      const auto point = static_cast<std::size_t>(digits - fraction);
      with_comma.insert(point, ",");
      with_point.insert(point, ".");
    }
    if (random() % 2) {
      // The scale is drawn over the whole range the claim covers, and the
      // exponent written is whatever gives it with these fraction digits.
      const int scale = static_cast<int>(random() % 55) - 27;
      const std::string suffix = "E" + std::to_string(scale + fraction);
      with_comma += suffix;
      with_point += suffix;
    }
    const char* const signs[] = {"", "-", "+", "  ", " -"};
    const std::string sign = signs[random() % 5];
    with_comma = sign + with_comma + (random() % 4 == 0 ? " " : "");
    with_point = sign + with_point;
    const long double expected =
        AsExtended(std::strtold(with_point.c_str(), nullptr));
    ASSERT_EQ(BitsText(ParseDecimal(with_comma)), BitsText(expected))
        << "'" << with_comma << "'";
  }
}

}  // namespace
