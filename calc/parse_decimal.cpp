#include "calc/parse_decimal.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "calc/errors.h"
#include "calc/number_separators.h"
#include "calc/scale_pow10.h"
#include "calc/x87_state.h"

namespace {

// The digit values as extended constants, so that adding one is a single
// rounded x87 addition.
constexpr long double kDigitValue[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

constexpr bool IsDigit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// The exponent's digits are read only while its magnitude is below this, so
// 0..4999 is read whole and anything larger leaves a digit behind.
constexpr int kExponentReadLimit = 500;

// Gathers every digit into one accumulator: x10 then +digit, each step
// rounded to the extended format. While the running value stays below 2^64
// both steps are exact, so it is kept as an integer until the next step
// would leave that range; from there on the x87 does the rounding.
class DigitAccumulator {
 public:
  void Add(unsigned digit) {
    if (!extended_) {
      if (whole_ <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        whole_ = whole_ * 10 + digit;
        return;
      }
      value_ = static_cast<long double>(whole_);
      extended_ = true;
    }
    value_ = value_ * 10.0L;
    value_ = value_ + kDigitValue[digit];
  }

  long double Value() const {
    return extended_ ? value_ : static_cast<long double>(whole_);
  }

 private:
  std::uint64_t whole_ = 0;
  long double value_ = 0;
  bool extended_ = false;
};

// Reads `text` with `separator` as the decimal separator. Returns false when
// the text is refused; runs inside the caller's computing scope.
bool Convert(std::string_view text, char separator, long double& result) {
  const char* p = text.data();
  const char* const end = p + text.size();

  while (p != end && *p == ' ') ++p;

  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }

  DigitAccumulator accumulator;
  bool stepped = false;
  while (p != end && IsDigit(*p)) {
    accumulator.Add(static_cast<unsigned>(*p - '0'));
    ++p;
    stepped = true;
  }

  std::int64_t fraction_digits = 0;
  if (p != end && *p == separator) {
    ++p;
    stepped = true;
    while (p != end && IsDigit(*p)) {
      accumulator.Add(static_cast<unsigned>(*p - '0'));
      ++p;
      ++fraction_digits;
    }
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

  while (p != end && *p == ' ') ++p;
  if (p != end) return false;

  long double value = accumulator.Value();
  bool overflowed = std::isinf(value);

  const std::int64_t scale = exponent - fraction_digits;
  if (scale < -kMaxScaleMagnitude) {
    value = 0;
  } else if (scale != 0) {
    value = ScaleByPow10(value, static_cast<int>(scale));
    overflowed = overflowed || std::isinf(value);
  }

  if (negative) value = -value;
  if (overflowed) return false;

  result = value;
  return true;
}

}  // namespace

long double ParseDecimal(std::string_view text) {
  const char separator = DecimalSeparator;
  long double result = 0;
  bool accepted;
  {
    x87::ComputingScope scope;
    accepted = Convert(text, separator, result);
    x87::Settle(result);
    scope.Restore();
  }
  if (!accepted) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw EConvertError(std::move(message));
  }
  return result;
}
