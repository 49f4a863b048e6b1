// The accumulator's integer steps give what Multiply and Add give, digit by
// digit, for every length of digit run.
#include "calc/digit_accumulator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "calc/extended.h"

namespace {

using freijo::Extended;

std::string Show(Extended x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

// The rule itself: from +0, times ten then plus the digit, each rounded.
Extended Stepwise(const std::string& digits) {
  Extended value = freijo::detail::kPositiveZero;
  const Extended ten = freijo::detail::FromUint64(10);
  freijo::detail::Faults faults = 0;
  for (char c : digits) {
    value = freijo::detail::Multiply(value, ten, faults);
    value = freijo::detail::Add(
        value, freijo::detail::FromUint64(static_cast<unsigned>(c - '0')),
        faults);
  }
  return value;
}

Extended Accumulated(const std::string& digits, int split) {
  freijo::detail::DigitAccumulator accumulator;
  // Read in two runs, as whole and fraction digits are.
  const char* p = digits.data();
  const char* const end = p + digits.size();
  EXPECT_EQ(accumulator.ReadDigits(p, p + split), p + split);
  EXPECT_EQ(accumulator.ReadDigits(p + split, end), end);
  if (accumulator.IsWhole())
    return freijo::detail::FromUint64(accumulator.Whole());
  return accumulator.Value();
}

// Digit strings that hit the places where the steps round: random digits,
// long runs of 9 (carries into the exponent, infinity at the end of the
// range), runs of 0 after a head, and strings near 2^64.
std::string DigitString(std::mt19937_64& random) {
  const auto length =
      static_cast<std::size_t>(1 + random() % (random() % 8 == 0 ? 5100 : 60));
  std::string s;
  switch (random() % 5) {
    case 0:
      s.assign(length, '9');
      break;
    case 1:
      s = std::to_string(random());
      s.append(length, '0');
      break;
    case 2:
      s = "1844674407370955161";
      s += static_cast<char>('0' + random() % 10);
      for (std::size_t i = 0; i < length % 8; ++i)
        s += static_cast<char>('0' + random() % 10);
      break;
    default:
      for (std::size_t i = 0; i < length; ++i)
        s += static_cast<char>('0' + random() % 10);
      break;
  }
  return s;
}

TEST(DigitAccumulator, GivesTheStepwiseRoundedValue) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    const std::string digits = DigitString(random);
    const int split = static_cast<int>(random() % (digits.size() + 1));
    ASSERT_EQ(Show(Accumulated(digits, split)), Show(Stepwise(digits)))
        << digits.size() << " digits: " << digits.substr(0, 80);
  }
}

TEST(DigitAccumulator, NamedStrings) {
  const struct {
    std::string digits;
    Extended value;
  } kCases[] = {
      {"18446744073709551615",
       {0xFFFFFFFFFFFFFFFFu, 16383 + 63}},  // 2^64 - 1, exact
      {"18446744073709551616", {0x8000000000000000u, 16383 + 64}},  // 2^64
      {"18446744073709551617",
       {0x8000000000000000u, 16383 + 64}},  // 2^64 + 1: tie to even
      {"18446744073709551619",
       {0x8000000000000002u, 16383 + 64}},  // 2^64 + 3: tie to even
      {std::string(4933, '9'), freijo::detail::kPositiveInfinity},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Show(Accumulated(c.digits, 0)), Show(c.value))
        << c.digits.substr(0, 40);
    EXPECT_EQ(Show(Stepwise(c.digits)), Show(c.value))
        << c.digits.substr(0, 40);
  }
}

}  // namespace
