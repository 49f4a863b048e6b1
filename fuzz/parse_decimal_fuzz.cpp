// ParseDecimal on any bytes, with either decimal separator and any caller
// floating-point state.
//
// Input: byte 0 bit 0 picks the separator (0: comma, 1: full stop); byte 1
// is the caller's precision/rounding setting and byte 2 its raised flags
// (see EnterCallerState); the rest is the text.
//
// Properties:
//  - a refusal is an EConvertError whose message quotes the text whole;
//  - texts the grammar takes and whose value fits are accepted, texts it
//    does not take (or whose digits alone exceed the extended range) are
//    refused;
//  - an accepted value is finite and carries the text's sign, also on zero;
//  - up to 19 significant digits with a scale within +-27 the value is
//    bit for bit glibc strtold's for the same text with a full stop, and
//    otherwise it is within the rounding the digit-by-digit reading allows
//    (or zero, for a scale of -5120 or below);
//  - the caller's control word, x87 flags and SSE mode are kept.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/errors.h"
#include "calc/number_separators.h"
#include "calc/parse_decimal.h"
#include "decimal_grammar.h"
#include "fuzz_support.h"
#include "tests/extended_long_double.h"

namespace {

using freijo::detail::BitsText;

std::string Show(long double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg [%s]", x, BitsText(x).c_str());
  return text;
}

// The text as strtold reads it: the separator becomes a full stop. Only
// called on accepted texts, which hold no other separator and no NUL.
long double Strtold(std::string_view text, char separator) {
  std::string c(text);
  for (char& ch : c)
    if (ch == separator) ch = '.';
  return std::strtold(c.c_str(), nullptr);
}

// Units of 2^-64: the rounding one extended operation may add.
constexpr long double kUnit = 0x1p-64L;

void CheckAccepted(std::string_view text, char separator,
                   const fuzz::DecimalText& t, long double value,
                   const std::string& input) {
  if (!t.well_formed)
    fuzz::Fail("only texts the grammar takes are accepted",
               input + " gave " + Show(value));
  if (!std::isfinite(value))
    fuzz::Fail("an accepted value is finite", input + " gave " + Show(value));
  if (std::signbit(value) != t.negative)
    fuzz::Fail("the value carries the text's sign",
               input + " gave " + Show(value));
  if (t.significant == 0) {
    if (value != 0)
      fuzz::Fail("a text without a non-zero digit gives zero",
                 input + " gave " + Show(value));
    if (!t.any_digit) return;  // a lone separator: nothing for strtold
  }
  if (t.scale <= -5120) {
    // Past the tables' reach the scaling gives zero, whatever the digits.
    if (value != 0)
      fuzz::Fail("a scale of -5120 or below gives zero",
                 input + " gave " + Show(value));
    return;
  }
  const long double expected = Strtold(text, separator);
  if (t.significant <= 19 && t.scale >= -27 && t.scale <= 27) {
    if (BitsText(value) != BitsText(expected))
      fuzz::Fail("up to 19 digits and scale +-27 give strtold's value",
                 input + "\n  ParseDecimal: " + Show(value) +
                     "\n  strtold:      " + Show(expected));
    return;
  }
  if (std::isinf(expected)) {
    // Only the top of the range can round down into it.
    if (std::fabs(value) < 1.18e4932L)
      fuzz::Fail("a value strtold finds beyond the range is near the top",
                 input + " gave " + Show(value));
    return;
  }
  if (std::fabs(expected) < 0x1p-16382L) return;  // denormal: absolute error
  // Each digit past the 19th may round twice (x10, +digit); scaling takes at
  // most three rounded table entries and three rounded steps.
  const long double bound =
      (2.0L * static_cast<long double>(t.significant) + 16.0L) * kUnit;
  const long double error = std::fabs((value - expected) / expected);
  if (!(error <= bound))
    fuzz::Fail("a long text is within the reading's rounding of its value",
               input + "\n  ParseDecimal: " + Show(value) +
                   "\n  strtold:      " + Show(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 3) return -1;
  const char separator = fuzz::UseSeparatorFrom(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data + 3),
                              size - 3);
  const std::string input = std::string("separator '") + separator +
                            "', text '" + fuzz::Escaped(text) + "'";
  const fuzz::DecimalText t = fuzz::ReadDecimalText(text, separator);
  const bool fits = t.significant == 0 ||
                    (t.significant <= 4932 && t.significant + t.scale <= 4932);
  const bool must_accept = t.well_formed && fits;

  const fuzz::CallerState before = fuzz::EnterCallerState(data[1], data[2]);
  long double value;
  try {
    value = fuzz::ParseAsLongDouble(text);
  } catch (const EConvertError& e) {
    fuzz::ExpectStateKept(before, "ParseDecimal refusing", input);
    const std::string expected =
        "'" + std::string(text) + "' is not a valid floating point value";
    if (e.Message() != expected)
      fuzz::Fail("a refusal quotes the text whole",
                 input + "\n  message: '" + fuzz::Escaped(e.Message()) + "'");
    if (must_accept)
      fuzz::Fail("a well-formed text whose value fits is accepted", input);
    return 0;
  } catch (const std::exception& e) {
    fuzz::Fail("ParseDecimal throws nothing but EConvertError",
               input + "\n  threw: " + fuzz::Escaped(e.what()));
  }
  fuzz::ExpectStateKept(before, "ParseDecimal", input);
  const bool must_refuse =
      t.significant > 4933 ||
      (t.significant > 0 && t.significant - 1 + t.scale >= 4933);
  if (must_refuse)
    fuzz::Fail("a number beyond the extended range is refused",
               input + " gave " + Show(value));
  CheckAccepted(text, separator, t, value, input);
  return 0;
}
