// An independent reading of the decimal text grammar, written from its
// description rather than from the parser, so the fuzzer can tell which
// texts must be accepted, which must be refused, and what number a text
// writes.
#pragma once

#include <cstddef>
#include <string_view>

namespace fuzz {

struct DecimalText {
  bool well_formed = false;  // the grammar takes the whole text
  bool negative = false;
  bool any_digit = false;
  // Digits from the first non-zero one to the last, separator skipped: the
  // length of the whole number the digits are gathered into.
  long significant = 0;
  long fraction_digits = 0;
  long exponent = 0;  // as read, signed
  long scale = 0;     // exponent - fraction_digits
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline DecimalText ReadDecimalText(std::string_view s, char separator) {
  DecimalText t;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto digits = [&](bool fraction) {
    while (i < n && IsDigit(s[i])) {
      t.any_digit = true;
      if (t.significant > 0 || s[i] != '0') ++t.significant;
      if (fraction) ++t.fraction_digits;
      ++i;
    }
  };
  while (i < n && s[i] == ' ') ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) t.negative = s[i++] == '-';
  const std::size_t number_start = i;
  digits(false);
  if (i < n && s[i] == separator) {
    ++i;
    digits(true);
  }
  if (i == number_start) return t;  // no digit and no separator
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool negative_exponent = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
      negative_exponent = s[i++] == '-';
    // A further digit is read only while the exponent is below 500, so
    // 5000 and beyond leave a digit behind.
    while (i < n && IsDigit(s[i]) && t.exponent < 500)
      t.exponent = t.exponent * 10 + (s[i++] - '0');
    if (negative_exponent) t.exponent = -t.exponent;
  }
  while (i < n && s[i] == ' ') ++i;
  t.well_formed = i == n;
  t.scale = t.exponent - t.fraction_digits;
  return t;
}

}  // namespace fuzz
