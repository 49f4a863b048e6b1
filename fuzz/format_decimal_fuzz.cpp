// FormatDecimal on any 80-bit pattern (pseudo-denormals, unnormals,
// pseudo-infinities and NaNs included) and on any pattern text, with either
// decimal separator and any caller floating-point state.
//
// Input: byte 0 bit 0 picks the separator (0: comma, 1: full stop) and bit 1
// whether the pattern is "0.00" (0) or the text after the value (1); byte 1
// is the caller's precision/rounding setting and byte 2 its raised flags
// (see EnterCallerState); bytes 3 to 12 are the value as stored in memory
// (significand, then sign and exponent, little-endian); the rest, up to 300
// bytes, is the pattern text.
//
// Properties, for "0.00":
//  - nothing is thrown and the text is at most 22 bytes;
//  - exponent field zero (zero, denormal, pseudo-denormal) gives "0,00";
//    an infinity "INF" or "-INF"; a NaN or an operand the unit refuses
//    (unnormal, pseudo-zero, pseudo-infinity) "NAN";
//  - below 10^18 the fixed form: digits without leading zeros, the
//    separator, two decimals, a minus only when a digit is not zero;
//    from there on the exponent form with at most 15 significant digits;
//  - read back with ParseDecimal, the text is within 0.005 of the value,
//    plus the 18th significant digit's rounding (a relative 1e-17), below
//    10^18; and within 1e-14 relative above.
// For other patterns: one over 224 bytes is refused with "Format string too
// long"; "0", "00.000" and the like (at most 18 decimals) are written with at
// least as many integer digits and exactly as many decimals as they ask for,
// within half a unit of the last decimal; anything else is an
// EConvertError that names the pattern.
// For every call: the caller's control word, x87 flags and SSE mode are
// kept.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/errors.h"
#include "calc/format_decimal.h"
#include "calc/number_separators.h"
#include "calc/parse_decimal.h"
#include "fuzz_support.h"
#include "tests/extended_long_double.h"

namespace {

enum class Kind { kZero, kFinite, kInfinity, kNaN };

struct Value {
  long double x = 0;
  bool negative = false;
  Kind kind = Kind::kZero;
  std::string bits;
};

Value Decode(const std::uint8_t* p) {
  using namespace freijo::detail;
  using freijo::Extended;
  Value v;
  std::memset(&v.x, 0, sizeof v.x);
  std::memcpy(&v.x, p, 10);
  const Extended bits = BitsOf(v.x);
  v.negative = bits.Negative();
  if (bits.ExponentField() == 0)
    v.kind = Kind::kZero;
  else if (bits.ExponentField() == kExponentField)
    v.kind = bits.significand == kIntegerBit ? Kind::kInfinity : Kind::kNaN;
  else
    v.kind = (bits.significand & kIntegerBit) != 0 ? Kind::kFinite : Kind::kNaN;
  v.bits = BitsText(v.x);
  return v;
}

bool AllDigits(std::string_view s) {
  return !s.empty() &&
         std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

bool HasNonZeroDigit(std::string_view s) {
  return std::ranges::any_of(s, [](char c) { return c >= '1' && c <= '9'; });
}

struct Pattern {
  bool supported = false;
  int integer_places = 0;
  int decimals = 0;
};

// "0", "00.000" and the like, with at most 18 decimals.
Pattern ReadPattern(std::string_view p) {
  Pattern r;
  std::size_t i = 0;
  while (i < p.size() && p[i] == '0') ++i;
  r.integer_places = static_cast<int>(i);
  if (i == 0) return r;
  if (i < p.size()) {
    if (p[i] != '.') return r;
    const std::size_t point = i++;
    while (i < p.size() && p[i] == '0') ++i;
    r.decimals = static_cast<int>(i - point - 1);
    if (i != p.size() || r.decimals == 0 || r.decimals > 18) return r;
  }
  r.supported = true;
  return r;
}

// "[-]D[<sep>DDD]E<n>": at most 15 significant digits, no trailing zeros in
// the fraction, an exponent of at least 18 without sign or leading zeros.
bool IsExponentForm(std::string_view s, char separator) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  const std::size_t e = s.find('E');
  if (e == std::string_view::npos) return false;
  std::string_view mantissa = s.substr(0, e);
  std::string_view exponent = s.substr(e + 1);
  if (!AllDigits(exponent) || exponent[0] == '0' || exponent.size() > 4 ||
      std::stoi(std::string(exponent)) < 18)
    return false;
  if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return false;
  if (mantissa.size() == 1) return true;
  if (mantissa[1] != separator) return false;
  const std::string_view fraction = mantissa.substr(2);
  return AllDigits(fraction) && fraction.size() <= 14 && fraction.back() != '0';
}

long double ReadBack(const std::string& text, const std::string& context) {
  try {
    return fuzz::ParseAsLongDouble(text);
  } catch (const Exception& e) {
    fuzz::Fail("the text reads back",
               context + "\n  refused: '" + fuzz::Escaped(e.Message()) + "'");
  }
}

void CheckCloseTo(long double x, long double y, long double slack,
                  const char* property, const std::string& context) {
  if (!(std::fabs(y - x) <= slack)) fuzz::Fail(property, context);
}

// The first decimal at a time: error bounds for a value below 10^18 read
// back from a text with `decimals` decimals (half a unit of the last one,
// plus the rounding to 18 significant digits that comes first).
long double FixedSlack(long double x, int decimals) {
  return 0.5L * std::pow(10.0L, -decimals) + std::fabs(x) * 1e-17L;
}

void CheckSpecial(const Value& v, const std::string& text,
                  const std::string& context) {
  std::string expected;
  if (v.kind == Kind::kInfinity) expected = v.negative ? "-INF" : "INF";
  if (v.kind == Kind::kNaN) expected = "NAN";
  if (text != expected)
    fuzz::Fail("infinities and NaNs are written as INF, -INF, NAN", context);
}

void CheckDefaultPattern(const Value& v, const std::string& text,
                         char separator, const std::string& context) {
  if (text.size() > 22) fuzz::Fail("\"0.00\" gives at most 22 bytes", context);
  if (v.kind == Kind::kInfinity || v.kind == Kind::kNaN) {
    CheckSpecial(v, text, context);
    return;
  }
  if (v.kind == Kind::kZero) {
    if (text != std::string("0") + separator + "00")
      fuzz::Fail("zero and denormals are written as 0,00", context);
    return;
  }
  const long double x = v.x;
  const long double magnitude = std::fabs(x);
  if (magnitude < 999999999999999999.0L) {
    // Fixed form.
    std::string_view s = text;
    const bool minus = !s.empty() && s[0] == '-';
    if (minus) s.remove_prefix(1);
    const std::size_t sep = s.find(separator);
    const bool shaped = sep != std::string_view::npos &&
                        AllDigits(s.substr(0, sep)) && sep <= 18 &&
                        (sep == 1 || s[0] != '0') && s.size() == sep + 3 &&
                        AllDigits(s.substr(sep + 1));
    if (!shaped)
      fuzz::Fail("below 10^18 \"0.00\" gives the fixed form", context);
    if (minus != (v.negative && HasNonZeroDigit(s)))
      fuzz::Fail("a minus sign only for a negative value not written as zero",
                 context);
  } else if (magnitude >= 1e18L) {
    if (!IsExponentForm(text, separator) || (text[0] == '-') != v.negative)
      fuzz::Fail("from 10^18 on \"0.00\" gives the exponent form", context);
  }
  if (magnitude < 1e18L) {
    const long double y = ReadBack(text, context);
    CheckCloseTo(x, y, FixedSlack(x, 2),
                 "below 10^18 the text reads back within 0.005", context);
    return;
  }
  // Fifteen significant digits; the read-back may overflow only when the
  // rounding went up past the largest extended value.
  try {
    const long double y = fuzz::ParseAsLongDouble(text);
    CheckCloseTo(x, y, magnitude * 1e-14L,
                 "the exponent form reads back within 15 digits", context);
  } catch (const EConvertError&) {
    if (magnitude < 1.18973149535723e4932L)
      fuzz::Fail("the exponent form reads back", context);
  }
}

void CheckOtherPattern(const Value& v, std::string_view pattern,
                       const std::string& text, char separator,
                       const Pattern& p, const std::string& context) {
  if (v.kind == Kind::kInfinity || v.kind == Kind::kNaN) {
    CheckSpecial(v, text, context);
    return;
  }
  const long double x = v.kind == Kind::kZero ? 0.0L : v.x;
  const long double magnitude = std::fabs(x);
  if (magnitude < 999999999999999999.0L) {
    std::string_view s = text;
    const bool minus = !s.empty() && s[0] == '-';
    if (minus) s.remove_prefix(1);
    if (minus != (v.negative && v.kind == Kind::kFinite && HasNonZeroDigit(s)))
      fuzz::Fail("a minus sign only for a negative value not written as zero",
                 context + "\n  pattern: '" + fuzz::Escaped(pattern) + "'");
    const std::size_t sep = p.decimals > 0 ? s.find(separator) : s.size();
    const bool shaped =
        sep != std::string_view::npos && AllDigits(s.substr(0, sep)) &&
        sep >= static_cast<std::size_t>(p.integer_places) &&
        (p.decimals == 0
             ? sep == s.size()
             : s.size() == sep + 1 + static_cast<std::size_t>(p.decimals) &&
                   AllDigits(s.substr(sep + 1)));
    if (!shaped)
      fuzz::Fail("a digit-places pattern is written as it asks",
                 context + "\n  pattern: '" + fuzz::Escaped(pattern) + "'");
  }
  if (magnitude < 1e18L) {
    const long double y = ReadBack(text, context);
    CheckCloseTo(x, y, FixedSlack(x, p.decimals),
                 "a digit-places pattern reads back within half a unit of "
                 "its last decimal",
                 context + "\n  pattern: '" + fuzz::Escaped(pattern) + "'");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 13 || size > 13 + 300) return -1;
  const char separator = fuzz::UseSeparatorFrom(data[0]);
  const bool default_pattern = !(data[0] & 2);
  const Value v = Decode(data + 3);
  const std::string_view pattern =
      default_pattern
          ? std::string_view("0.00")
          : std::string_view(reinterpret_cast<const char*>(data + 13),
                             size - 13);
  const Pattern p = ReadPattern(pattern);
  std::string context = std::string("separator '") + separator + "', value " +
                        v.bits + ", pattern '" + fuzz::Escaped(pattern) + "'";

  const long double x = v.x;
  const fuzz::CallerState before = fuzz::EnterCallerState(data[1], data[2]);
  std::string text;
  try {
    text = fuzz::FormatLongDouble(pattern, x);
  } catch (const EConvertError& e) {
    fuzz::ExpectStateKept(before, "FormatDecimal refusing", context);
    const std::string& message = e.Message();
    context += "\n  refused: '" + fuzz::Escaped(message) + "'";
    if (pattern.size() > 224) {
      if (message != "Format string too long")
        fuzz::Fail("a pattern over 224 bytes is too long", context);
    } else if (p.supported) {
      fuzz::Fail("a digit-places pattern is written", context);
    } else if (message.find(pattern) == std::string::npos) {
      fuzz::Fail("an unsupported pattern is refused by name", context);
    }
    return 0;
  } catch (const std::exception& e) {
    fuzz::Fail("FormatDecimal throws nothing but EConvertError",
               context + "\n  threw: " + fuzz::Escaped(e.what()));
  }
  fuzz::ExpectStateKept(before, "FormatDecimal", context);
  context += "\n  gave '" + fuzz::Escaped(text) + "'";
  if (pattern.size() > 224)
    fuzz::Fail("a pattern over 224 bytes is refused", context);
  if (!p.supported) fuzz::Fail("an unsupported pattern is refused", context);
  if (default_pattern)
    CheckDefaultPattern(v, text, separator, context);
  else
    CheckOtherPattern(v, pattern, text, separator, p, context);
  return 0;
}
