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

using freijo::Extended;

// a / b, rounded to binary64: how near a value lies to a reference.
double Ratio(Extended a, Extended b) {
  freijo::detail::Faults faults = 0;
  return freijo::detail::ToDouble(freijo::detail::Divide(a, b, faults), faults);
}

struct Accepted {
  const char* text;
  Extended expected;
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
  EXPECT_EQ(BitsText(ParseDecimal(c.text)), BitsText(c.expected));
}

// Each text's nearest extended value, as its bits (the x87's own reading of
// the decimal, and the exact model's).
INSTANTIATE_TEST_SUITE_P(
    Values, ParseWithComma,
    ::testing::Values(
        Accepted{"63,00", Bits(0x4004, 0xFC00000000000000u)},
        Accepted{"1,90", Bits(0x3FFF, 0xF333333333333333u)},
        Accepted{"975,00", Bits(0x4008, 0xF3C0000000000000u)},
        Accepted{" 12 ", Bits(0x4002, 0xC000000000000000u)},
        Accepted{"   12   ", Bits(0x4002, 0xC000000000000000u)},
        Accepted{"5,", Bits(0x4001, 0xA000000000000000u)},
        Accepted{",5", Bits(0x3FFE, 0x8000000000000000u)},
        Accepted{",", Bits(0x0000, 0x0000000000000000u)},
        Accepted{"-,", Bits(0x8000, 0x0000000000000000u)},
        Accepted{"-0", Bits(0x8000, 0x0000000000000000u)},
        Accepted{"+5", Bits(0x4001, 0xA000000000000000u)},
        Accepted{"-63", Bits(0xC004, 0xFC00000000000000u)},
        Accepted{"1,5E3", Bits(0x4009, 0xBB80000000000000u)},
        Accepted{"1,5e3", Bits(0x4009, 0xBB80000000000000u)},
        Accepted{"1,9e-2", Bits(0x3FF9, 0x9BA5E353F7CED917u)},
        Accepted{"1E", Bits(0x3FFF, 0x8000000000000000u)},
        Accepted{"1E+", Bits(0x3FFF, 0x8000000000000000u)},
        Accepted{"1e-", Bits(0x3FFF, 0x8000000000000000u)},
        Accepted{",E5", Bits(0x0000, 0x0000000000000000u)},
        Accepted{"1E0000000003", Bits(0x4008, 0xFA00000000000000u)},
        Accepted{"1E-4999", Bits(0x0000, 0x0000000000000000u)},
        Accepted{"0E4999", Bits(0x0000, 0x0000000000000000u)},
        Accepted{"-1E-4999", Bits(0x8000, 0x0000000000000000u)},
        Accepted{"007,50", Bits(0x4001, 0xF000000000000000u)},
        Accepted{"0,1", Bits(0x3FFB, 0xCCCCCCCCCCCCCCCDu)},
        Accepted{"123456789,0123456789", Bits(0x4019, 0xEB79A2A06522C3E4u)},
        // 2^64 and 2^64 + 1: the first value that needs rounding is a tie,
        // which goes to even.
        Accepted{"18446744073709551616", Bits(0x403F, 0x8000000000000000u)},
        Accepted{"18446744073709551617", Bits(0x403F, 0x8000000000000000u)},
        Accepted{"18446744073709551615", Bits(0x403E, 0xFFFFFFFFFFFFFFFFu)},
        Accepted{"1E27", Bits(0x4058, 0xCECB8F27F4200F3Au)},
        Accepted{"1E-27", Bits(0x3FA5, 0x9E74D1B791E07E48u)},
        // Smallest extended denormal and a value below half of it.
        Accepted{"3,6452E-4951", Bits(0x0000, 0x0000000000000001u)},
        Accepted{"1E-4952", Bits(0x0000, 0x0000000000000000u)}));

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
        // Digits past the largest extended value at a scale past the
        // tables' reach (-5150): the overflow refuses it, not a zero.
        Refused{"," + std::string(5150, '9')},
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
  const Extended ten_to_4932 = Bits(0x7FFE, 0xD72CB2A95C7EF6CDu);  // 1e4932
  for (const char* text : {"1E4932", "1,18E4932", "1E400"}) {
    const Extended value = ParseDecimal(text);
    EXPECT_FALSE(freijo::detail::IsInfinity(value) ||
                 freijo::detail::IsNaN(value))
        << text;
  }
  EXPECT_NEAR(Ratio(ParseDecimal("1,18E4932"), ten_to_4932), 1.18, 1e-15);
  EXPECT_NEAR(Ratio(ParseDecimal("1" + std::string(4932, '0')), ten_to_4932),
              1.0, 1e-15);
}

TEST(ParseDecimal, ManyFractionDigitsScaleBelowTheNormalRange) {
  SeparatorScope comma(',');
  const std::string ones = "," + std::string(300, '1');
  const Extended tiny = ParseDecimal(ones + "E-4819");
  ASSERT_GT(tiny.ExponentField(), 0);
  ASSERT_FALSE(tiny.Negative());
  // 1.1111111111111111111e-4820
  EXPECT_NEAR(Ratio(tiny, Bits(0x0173, 0xAFE59728E54A4B74u)), 1.0, 1e-12);
  // Scale -5130: past the tables' reach, the value is zero.
  EXPECT_EQ(BitsText(ParseDecimal(ones + "E-4830")), BitsText(Bits(0, 0)));
  EXPECT_EQ(BitsText(ParseDecimal("-" + ones + "E-4830")),
            BitsText(Bits(0x8000, 0)));
}

TEST(ParseDecimal, ScaleOf5119IsAppliedAnd5120GivesZero) {
  SeparatorScope comma(',');
  // The accumulator holds 10^320 in both texts; only the count of fraction
  // digits differs.
  const std::string at_5119 =
      "1" + std::string(200, '0') + "," + std::string(120, '0') + "E-4999";
  const std::string at_5120 =
      "1" + std::string(199, '0') + "," + std::string(121, '0') + "E-4999";
  const Extended kept = ParseDecimal(at_5119);
  EXPECT_GT(kept.ExponentField(), 0);
  EXPECT_NEAR(Ratio(kept, Bits(0x01B9, 0x8617645DB44028BEu)), 1.0,
              1e-15);  // 1e-4799
  EXPECT_EQ(BitsText(ParseDecimal(at_5120)), BitsText(Bits(0, 0)));
}

TEST(ParseDecimal, DenormalResultsStayDenormal) {
  SeparatorScope comma(',');
  const Extended value = ParseDecimal("1E-4940");
  EXPECT_EQ(value.ExponentField(), 0);
  EXPECT_NE(value.significand, 0u);
  EXPECT_LT(value.significand, freijo::detail::kIntegerBit);
  // 1e-4940, itself a denormal: 0x663278E62 * 2^-16445.
  EXPECT_NEAR(static_cast<double>(value.significand) /
                  static_cast<double>(0x663278E62u),
              1.0, 1e-8);
}

TEST(ParseDecimal, AHundredThousandDigits) {
  SeparatorScope comma(',');
  const std::string leading_zeros = std::string(100000, '0') + "1,5";
  EXPECT_EQ(BitsText(ParseDecimal(leading_zeros)),
            BitsText(Bits(0x3FFF, 0xC000000000000000u)));
  const std::string small = "," + std::string(99999, '0') + "1";
  EXPECT_EQ(BitsText(ParseDecimal(small)), BitsText(Bits(0, 0)));
}

TEST(ParseDecimal, FullStopSeparator) {
  SeparatorScope full_stop('.', ',');
  EXPECT_EQ(BitsText(ParseDecimal("1.90")),
            BitsText(Bits(0x3FFF, 0xF333333333333333u)));
  EXPECT_EQ(BitsText(ParseDecimal("63.00")),
            BitsText(Bits(0x4004, 0xFC00000000000000u)));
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
    Extended expected;
  } cases[] = {
      {' ', "1 5", Bits(0x3FFF, 0xC000000000000000u)},
      {' ', "12 ", Bits(0x4002, 0xC000000000000000u)},
      {' ', " 7 ", Bits(0x4001, 0xE000000000000000u)},
      {' ', "1 5" + std::string(20, '0'), Bits(0x3FFF, 0xC000000000000000u)},
      {'E', "1E5", Bits(0x3FFF, 0xC000000000000000u)},
      {'E', "1E5e1", Bits(0x4002, 0xF000000000000000u)},
      {'-', "5-25", Bits(0x4001, 0xA800000000000000u)},
      {'-', "-5-5", Bits(0xC001, 0xB000000000000000u)},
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

#if FREIJO_LONG_DOUBLE_ADAPTER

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
    std::string with_comma = mantissa;
    std::string with_point = mantissa;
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
    with_comma.insert(0, sign);
    if (random() % 4 == 0) with_comma += ' ';
    with_point.insert(0, sign);
    const long double expected =
        AsExtended(std::strtold(with_point.c_str(), nullptr));
    ASSERT_EQ(BitsText(ParseDecimal(with_comma)), BitsText(expected))
        << "'" << with_comma << "'";
  }
}

#endif  // FREIJO_LONG_DOUBLE_ADAPTER

}  // namespace
