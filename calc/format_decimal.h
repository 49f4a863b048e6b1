// Extended value to text under a pattern.
//
// Supported patterns: one or more '0' (integer digit places, always
// written), optionally followed by '.' and one or more '0' (decimal places,
// at most 18). The program uses "0.00". The '.' of the pattern is written as
// DecimalSeparator (read once, at entry); no thousands separator is written.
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
// Errors: a pattern over 224 bytes throws EConvertError "Format string too
// long"; any other unsupported pattern throws EConvertError naming it. No
// floating-point fault for any value.
//
// Arithmetic: 64-bit significand, round to nearest, in integers (see
// calc/extended.h); a long double with more than 64 significant bits
// (binary128) is first rounded to 64 bits, nearest even. No floating-point
// environment is read or changed. The only allocation is the returned
// text.
#pragma once

#include <string>
#include <string_view>

std::string FormatDecimal(std::string_view pattern, long double value);
