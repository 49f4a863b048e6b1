#include "calc/format_decimal.h"

#include <cassert>
#include <string>
#include <utility>

#include "calc/decimal_form.h"
#include "calc/digit_pairs.h"
#include "calc/extended.h"

namespace freijo::detail {
namespace {

// Also the ceiling for integer_places, since each place takes one pattern byte. kMaxResult is
// built on it, so raising it grows the stack buffers.
constexpr std::size_t kMaxPatternLength = 224;
constexpr int kFixedPrecision = 18;
constexpr int kExponentPrecision = 15;
// Magnitudes whose 18-digit decimal exponent passes this (10^18 and more)
// are written in the exponent form.
constexpr int kMaxFixedExponent = 18;

struct Pattern {
  int integer_places = 0;
  int decimals = 0;
};

// "0.00", the program's own: the writing below is compiled once more for
// it, with its places as constants.
struct ProgramPattern {
  static constexpr int integer_places = 1;
  static constexpr int decimals = 2;
};

// Accepts "0", "00.000" and the like: digit places that are always written,
// with an optional decimal point.
bool ParsePattern(std::string_view text, Pattern& pattern) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '0') ++i;
  pattern.integer_places = static_cast<int>(i);
  pattern.decimals = 0;
  if (pattern.integer_places == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != '.') return false;
  const std::size_t point = i++;
  while (i < text.size() && text[i] == '0') ++i;
  // For "00.000" the point is at 2 and i ends at 6, giving 6 - 2 - 1 = 3 decimals.
  pattern.decimals = static_cast<int>(i - point - 1);
  // "0." is refused for having no decimals, "0.0x" because i stops before the end.
  return i == text.size() && pattern.decimals > 0 &&
         pattern.decimals <= kDecimalFormDigits;
}

// Longest result: a 224-place pattern, a sign, 18 digits, the separator;
// and the longest text written after it.
constexpr std::size_t kMaxResult =
    kMaxPatternLength + 2 * std::size_t{kDecimalFormDigits} + 8;
constexpr std::size_t kMaxSuffix = 16;

// The buffer is left as it is: only what lies before end_ is ever read.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
class Writer {
 public:
  void Put(char c) { *end_++ = c; }
  void Put(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) *end_++ = text[i];
  }
  void PutInteger(int value) {
    if (value < 0) {
      Put('-');
      value = -value;
    }
    char digits[8];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) Put(digits[--n]);
  }
  std::string Text() const {
    return {buffer_, static_cast<std::size_t>(end_ - buffer_)};
  }

 private:
  char buffer_[kMaxResult + kMaxSuffix];
  char* end_ = buffer_;
};

void WriteExponentForm(Writer& out, Extended value, char separator) {
  // Converted afresh from the value at 15 digits, not cut from the 18-digit form the caller
  // already has.
  const DecimalForm form =
      ToDecimalForm(value, kExponentPrecision, kUnlimitedDecimals);
  // Tested before the sign is put, so a NaN never gets a minus; infinity is tested after it and
  // can.
  if (form.exponent == kNaNExponent) {
    out.Put("NAN", 3);
    return;
  }
  if (form.negative) out.Put('-');
  if (form.exponent == kInfinityExponent) {
    out.Put("INF", 3);
    return;
  }
  out.Put(form.digits[0]);
  if (form.length > 1) {
    out.Put(separator);
    out.Put(form.digits + 1, form.length - 1u);
  }
  out.Put('E');
  // The form means 0.d1d2... x 10^exponent, but the text has one digit before the separator:
  // digits 15 with exponent 21 give 1.5E20.
  out.PutInteger(form.exponent - 1);
}

void WriteFixedForm(Writer& out, const DecimalForm& form,
                    const Pattern& pattern, char separator) {
  if (form.negative) out.Put('-');
  // A positive exponent is the count of digits before the separator. Zero and values below 1 have
  // none, and the pattern's places supply their leading zeros.
  const int integer_digits =
      form.length == 0 || form.exponent < 1 ? 0 : form.exponent;
  for (int i = integer_digits; i < pattern.integer_places; ++i) out.Put('0');
  for (int i = 0; i < integer_digits; ++i)
    out.Put(i < form.length ? form.digits[i] : '0');
  if (pattern.decimals == 0) return;
  out.Put(separator);
  for (int j = 0; j < pattern.decimals; ++j) {
    // For 0.05 (digit 5, exponent -1) the indexes are -1 and 0, giving '0' then '5'. Indexes
    // outside the digits stand for zeros.
    const int index = form.exponent + j;
    out.Put(index >= 0 && index < form.length ? form.digits[index] : '0');
  }
}

// The fixed form from the whole number of last-place units, written from
// its end: the suffix, the decimals, the separator, the integer part with zeros
// before it up to the pattern's places, the sign.
template <typename Places>
std::string FixedText(const FixedDecimal& fixed, const Places& pattern,
                      char separator, std::string_view suffix) {
  char buffer[kMaxResult + kMaxSuffix];
  char* const end = buffer + sizeof buffer;
  char* p = end - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i) p[i] = suffix[i];
  std::uint64_t whole = fixed.units;
  if (pattern.decimals > 0) {
    int left = pattern.decimals;
    for (; left >= 2; left -= 2, whole /= 100) {
      p -= 2;
      WritePair(static_cast<std::uint32_t>(whole % 100), p);
    }
    if (left == 1) {
      *--p = static_cast<char>('0' + whole % 10);
      whole /= 10;
    }
    *--p = separator;
  }
  const char* const integer_end = p;
  for (; whole >= 100; whole /= 100) {
    p -= 2;
    WritePair(static_cast<std::uint32_t>(whole % 100), p);
  }
  if (whole >= 10) {
    p -= 2;
    WritePair(static_cast<std::uint32_t>(whole), p);
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  while (integer_end - p < pattern.integer_places) *--p = '0';
  if (fixed.negative) *--p = '-';
  return {p, static_cast<std::size_t>(end - p)};
}

// Everything ToFixedDecimal does not reach: through the decimal form.
std::string TextThroughDecimalForm(Extended value, const Pattern& pattern,
                                   char separator, std::string_view suffix) {
  Writer out;
  const DecimalForm form =
      ToDecimalForm(value, kFixedPrecision, pattern.decimals);
  // An exponent of 18 means 18 integer digits and stays fixed; 19 is the first that does not.
  if (form.exponent == kInfinityExponent || form.exponent == kNaNExponent ||
      form.exponent > kMaxFixedExponent) {
    WriteExponentForm(out, value, separator);
  } else {
    WriteFixedForm(out, form, pattern, separator);
  }
  out.Put(suffix.data(), suffix.size());
  return out.Text();
}

template <typename Places>
std::string Format(const Places& pattern, Extended value, char separator,
                   std::string_view suffix = {}) {
  FixedDecimal fixed;
  if (ToFixedDecimal(value, pattern.decimals, fixed))
    return FixedText(fixed, pattern, separator, suffix);
  // The places become a run-time Pattern here, so this route is not a template and is shared by
  // both pattern types.
  return TextThroughDecimalForm(
      value, Pattern{pattern.integer_places, pattern.decimals}, separator,
      suffix);
}

}  // namespace
}  // namespace freijo::detail

DecimalText TryFormatDecimal(std::string_view pattern_text,
                             freijo::Extended value, char decimal_separator) {
  using namespace freijo::detail;
  if (pattern_text == "0.00")
    return {true, Format(ProgramPattern{}, value, decimal_separator)};
  // Must precede ParsePattern: it bounds the place counts that the buffers are sized for.
  if (pattern_text.size() > kMaxPatternLength)
    return {false, "Format string too long"};
  Pattern pattern;
  if (!ParsePattern(pattern_text, pattern)) {
    std::string message = "Format pattern '";
    message += pattern_text;
    message += "' is not supported: use digit places '0' with an optional '.'";
    return {false, std::move(message)};
  }
  return {true, Format(pattern, value, decimal_separator)};
}

std::string freijo::detail::FormatWithProgramPattern(freijo::Extended value,
                                                     char decimal_separator,
                                                     std::string_view suffix) {
  // Both routes reserve just kMaxSuffix bytes for the suffix, so callers must keep to this limit.
  assert(suffix.size() <= kMaxSuffix);
  return Format(ProgramPattern{}, value, decimal_separator, suffix);
}
