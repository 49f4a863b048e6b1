#include "calc/parse_decimal.h"

#include <cstdint>
#include <string>

#include "calc/decimal_digits.h"
#include "calc/digit_accumulator.h"
#include "calc/exact_scale.h"
#include "calc/extended.h"
#include "calc/scale_pow10.h"

namespace freijo::detail {
namespace {

// The exponent's digits are read only while its magnitude is below this, so
// 0..4999 is read whole and anything larger leaves a digit behind.
constexpr int kExponentReadLimit = 500;

// Where the number itself starts: past the leading spaces and the sign.
struct Lead {
  const char* number;
  bool negative;
};

Lead ReadLead(const char* p, const char* end) {
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  return {p, negative};
}

// True when only spaces are left from p on.
bool OnlySpacesLeft(const char* p, const char* end) {
  while (p != end && *p == ' ') ++p;
  return p == end;
}

Extended Signed(Extended x, bool negative) { return negative ? Negate(x) : x; }

// Reads the number from `p` (past the lead) with `separator` as the
// decimal separator, by the whole grammar. Returns false when the text is
// refused.
bool ReadNumber(const char* p, const char* end, bool negative, char separator,
                Extended& result) {
  DigitAccumulator accumulator;
  const char* const whole_start = p;
  p = accumulator.ReadDigits(p, end);
  bool stepped = p != whole_start;

  std::int64_t fraction_digits = 0;
  if (p != end && *p == separator) {
    ++p;
    stepped = true;
    const char* const fraction_start = p;
    p = accumulator.ReadDigits(p, end);
    fraction_digits = p - fraction_start;
  }

  if (!stepped) return false;

  int exponent = 0;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    while (p != end && IsDigit(*p) && exponent < kExponentReadLimit) {
      exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    if (exponent_negative) exponent = -exponent;
  }

  if (!OnlySpacesLeft(p, end)) return false;

  const std::int64_t scale = exponent - fraction_digits;

  if (accumulator.IsWhole()) {
    const std::uint64_t whole = accumulator.Whole();
    if (whole == 0) {
      result = Signed(kPositiveZero, negative);
      return true;
    }
    if (scale >= -kMaxExactScale && scale <= kMaxExactScale) {
      result = ToExtended(NearestScaledInteger(whole, static_cast<int>(scale)),
                          negative);
      return true;
    }
  }

  Extended value = accumulator.IsWhole() ? FromUint64(accumulator.Whole())
                                         : accumulator.Value();
  Faults faults = 0;
  if (scale < -kMaxScaleMagnitude) {
    // Past the tables' reach the value is zero, but an accumulator that
    // overflowed has refused the text already.
    if (IsInfinity(value)) return false;
    value = kPositiveZero;
  } else if (scale != 0) {
    value = ScaleByPow10(value, static_cast<int>(scale), faults);
  }
  if (IsInfinity(value)) return false;
  result = Signed(value, negative);
  return true;
}

// The common shape, read in one tight pass: spaces, a sign, at most 19
// digits with or without the separator among them, spaces, and no
// exponent. Up to 19 digits the accumulator is an exact integer, and the
// scale (minus the fraction digits) is within the integer shortcut's range,
// so the value is the one ReadNumber gives. Returns false, having decided
// nothing, for any other text; ReadNumber then reads it from the same place.
// The digit c stands for, or a value above 9 for any other byte.
unsigned DigitValue(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'};
}

bool ReadShortNumber(const char* p, const char* end, bool negative,
                     char separator, Extended& result) {
  // Each run of digits stops at the 19 digits' budget as well as at the
  // end, so that the whole number never leaves 64 bits; a digit left after
  // the budget is spent is not a space, and hands the text over.
  std::uint64_t whole = 0;
  const char* const start = p;
  const char* limit = end - p > kMaxExactScale ? p + kMaxExactScale : end;
  for (unsigned digit; p != limit && (digit = DigitValue(*p)) <= 9; ++p)
    whole = whole * 10 + digit;
  int digits = static_cast<int>(p - start);
  int fraction_digits = 0;
  const bool separator_seen =
      p != end && *p == separator && !IsDigit(separator);
  if (separator_seen) {
    const char* const fraction_start = ++p;
    const int budget = kMaxExactScale - digits;
    limit = end - p > budget ? p + budget : end;
    for (unsigned digit; p != limit && (digit = DigitValue(*p)) <= 9; ++p)
      whole = whole * 10 + digit;
    fraction_digits = static_cast<int>(p - fraction_start);
    digits += fraction_digits;
  }
  if (digits == 0 && !separator_seen) return false;
  if (!OnlySpacesLeft(p, end)) return false;
  result =
      whole == 0
          ? Signed(kPositiveZero, negative)
          : ToExtended(NearestScaledInteger(whole, -fraction_digits), negative);
  return true;
}

}  // namespace
}  // namespace freijo::detail

bool TryParseDecimal(std::string_view text, char decimal_separator,
                     freijo::Extended& value) {
  using namespace freijo::detail;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const Lead lead = ReadLead(begin, end);
  return ReadShortNumber(lead.number, end, lead.negative, decimal_separator,
                         value) ||
         ReadNumber(lead.number, end, lead.negative, decimal_separator, value);
}

std::string NotAFloatMessage(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 40);
  message += '\'';
  message += text;
  message += "' is not a valid floating point value";
  return message;
}
