// Extended value to text under a pattern.
//
// Supported patterns: one or more '0' (integer digit places, always
// written), optionally followed by '.' and one or more '0' (decimal places,
// at most 18). The program uses "0.00". The '.' of the pattern is written as
// the decimal separator; no thousands separator is written.
//
// Rounding: the value is first brought to 18 significant digits (ties to
// even), then rounded half away from zero at the last decimal place. A value
// that rounds to zero, and -0, are written without a minus sign. A magnitude
// of 10^18 or more (at 18 digits) is written in the exponent form with 15
// significant digits: "1,5E20", "-1E20", "1,79769313486232E308". An
// infinity gives "INF" or "-INF"; a NaN, or an operand the x87 treats as
// invalid (unnormal, pseudo-zero, pseudo-infinity), gives "NAN". Extended
// denormals and pseudo-denormals count as zero.
//
// Errors: a pattern over 224 bytes is refused with "Format string too
// long"; any other unsupported pattern with a message naming it. No
// floating-point fault for any value.
//
// Arithmetic: 64-bit significand, round to nearest, in integers (see
// calc/extended.h). No floating-point environment is read or changed. The
// only allocation is the text.
#pragma once

#include <string>
#include <string_view>

#include "calc/extended.h"

// What the non-throwing writing gives: the text, or, for a refused
// pattern, ok false and the error's message.
struct DecimalText {
  bool ok = true;
  std::string text;
};

// The non-throwing writing, with the separator given. Throws only
// std::bad_alloc.
DecimalText TryFormatDecimal(std::string_view pattern, freijo::Extended value,
                             char decimal_separator);

// The throwing writing the window uses: reads DecimalSeparator once, at
// entry, and throws EConvertError with the message for a refused pattern.
std::string FormatDecimal(std::string_view pattern, freijo::Extended value);

namespace freijo::detail {

// The calculate command's writing: the pattern "0.00" and then `suffix` (at
// most 16 bytes), in one text.
std::string FormatWithProgramPattern(freijo::Extended value,
                                     char decimal_separator,
                                     std::string_view suffix);

}  // namespace freijo::detail
