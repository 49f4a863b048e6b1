#include "calc/parse_decimal.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "calc/errors.h"
#include "calc/exact_scale.h"
#include "calc/number_separators.h"
#include "calc/scale_pow10.h"
#include "calc/x87_state.h"

namespace freijo::detail {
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

// whole * 10 + digit stays below 2^64 while whole < kWholeLimit, or equals
// it with a digit up to 5.
constexpr std::uint64_t kWholeLimit = std::numeric_limits<std::uint64_t>::max() / 10;
constexpr unsigned kLastDigitLimit = std::numeric_limits<std::uint64_t>::max() % 10;

// Gathers every digit into one accumulator: x10 then +digit, each step
// rounded to the extended format. While the running value stays below 2^64
// both steps are exact, so it is kept as an integer until the next step
// would leave that range; from there on the x87 does the rounding, under
// the computing setting, which is entered at that moment.
class DigitAccumulator {
 public:
  explicit DigitAccumulator(std::optional<x87::ComputingScope>& scope) : scope_(scope) {}

  // Reads the run of digits at p into the accumulator; returns the end of
  // the run.
  [[gnu::always_inline]] const char* ReadDigits(const char* p, const char* end) {
    while (!extended_ && p != end && IsDigit(*p)) {
      const unsigned digit = static_cast<unsigned>(*p - '0');
      if (whole_ < kWholeLimit || (whole_ == kWholeLimit && digit <= kLastDigitLimit)) {
        whole_ = whole_ * 10 + digit;
        ++p;
      } else {
        SwitchToExtended();
      }
    }
    if (extended_) {
      // A local, so the value stays in an x87 register across the loop.
      long double value = value_;
      for (; p != end && IsDigit(*p); ++p) {
        value = value * 10.0L;
        value = value + kDigitValue[*p - '0'];
      }
      value_ = value;
    }
    return p;
  }

  bool Extended() const { return extended_; }
  std::uint64_t Whole() const { return whole_; }
  long double Value() const { return value_; }

 private:
  void SwitchToExtended() {
    if (!scope_) scope_.emplace();
    value_ = static_cast<long double>(whole_);
    x87::Settle(value_);
    extended_ = true;
  }

  std::optional<x87::ComputingScope>& scope_;
  std::uint64_t whole_ = 0;
  long double value_;  // set when the accumulation leaves the integers
  bool extended_ = false;
};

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

// Reads the number from `p` (past the lead) with `separator` as the
// decimal separator, by the whole grammar. Returns false when the text is
// refused. The x87 is used, under its own scope, only where an integer
// shortcut cannot give the same bits.
bool ReadNumber(const char* p, const char* end, bool negative, char separator,
                long double& result) {
  std::optional<x87::ComputingScope> scope;
  DigitAccumulator accumulator(scope);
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

  if (!accumulator.Extended()) {
    const std::uint64_t whole = accumulator.Whole();
    if (whole == 0) {
      result = negative ? -0.0L : 0.0L;
      return true;
    }
    if (scale >= -kMaxExactScale && scale <= kMaxExactScale) {
      result = ToLongDouble(NearestScaledInteger(whole, static_cast<int>(scale)), negative);
      return true;
    }
  }

  if (!scope) scope.emplace();
  long double value = accumulator.Extended()
                          ? accumulator.Value()
                          : static_cast<long double>(accumulator.Whole());
  x87::Settle(value);
  bool overflowed = std::isinf(value);

  if (scale < -kMaxScaleMagnitude) {
    value = 0;
  } else if (scale != 0) {
    value = ScaleByPow10(value, static_cast<int>(scale));
    overflowed = overflowed || std::isinf(value);
  }

  if (negative) value = -value;
  x87::Settle(value);
  if (overflowed) return false;
  result = value;
  return true;
}

// The common shape, read in one tight pass: spaces, a sign, at most 19
// digits with or without the separator among them, spaces, and no
// exponent. Up to 19 digits the accumulator is an exact integer, and the
// scale (minus the fraction digits) is within the integer shortcut's range,
// so the value is the one ReadNumber gives. Returns false, having decided
// nothing, for any other text; ReadNumber then reads it from the same place.
bool ReadShortNumber(const char* p, const char* end, bool negative,
                     char separator, long double& result) {
  std::uint64_t whole = 0;
  int digits = 0, fraction_digits = 0;
  bool separator_seen = false;
  for (; p != end; ++p) {
    const char c = *p;
    if (IsDigit(c)) {
      if (++digits > kMaxExactScale) return false;
      whole = whole * 10 + static_cast<unsigned>(c - '0');
      fraction_digits += separator_seen;
    } else if (c == separator && !separator_seen) {
      separator_seen = true;
    } else {
      break;
    }
  }
  if (digits == 0 && !separator_seen) return false;
  if (!OnlySpacesLeft(p, end)) return false;
  result = whole == 0 ? (negative ? -0.0L : 0.0L)
                      : ToLongDouble(NearestScaledInteger(whole, -fraction_digits), negative);
  return true;
}

}  // namespace
}  // namespace freijo::detail

long double ParseDecimal(std::string_view text) {
  using namespace freijo::detail;
  const char separator = DecimalSeparator;
  long double result = 0;
  const char* const end = text.data() + text.size();
  const Lead lead = ReadLead(text.data(), end);
  if (ReadShortNumber(lead.number, end, lead.negative, separator, result))
    return result;
  const bool accepted =
      ReadNumber(lead.number, end, lead.negative, separator, result);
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
