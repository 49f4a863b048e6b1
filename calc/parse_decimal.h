// Text to 80-bit extended value.
//
// Grammar, on bytes: spaces*, [+|-], digits* [decimal separator digits*]
// ([E|e] [+|-] digits*)?, spaces*, end; at least one digit or the separator
// before the exponent. Only the space (0x20) is a blank; any other byte
// (tab, line break, non-ASCII UTF-8) refuses the text. There is no grouping
// of thousands.
//
// Rounding: the digits are accumulated into one extended value digit by
// digit (x10, then +digit, each rounded to nearest, ties to even), then the
// value is scaled by 10^(exponent - fraction digits) with the power-of-ten
// tables (small factor, then middle, then large; each step rounded). Up to
// 19 significant digits and a scale within +-27 this gives the nearest
// extended value. The exponent's digits are read only while its magnitude is
// below 500, so 0..4999 is read whole and a larger one is refused. A scale of
// -5120 or below gives zero. A '-' sign gives -0 for a zero value.
//
// Underflow gives a denormal or zero silently. Overflow (the accumulator or
// the scaled value becoming infinite) refuses the text.
//
// Arithmetic: in integers (calc/extended.h), whatever the processor; no
// floating-point environment is read or changed.
#pragma once

#include <string>
#include <string_view>

#include "calc/extended.h"

// The non-throwing reading, with the separator given: true and `value` set,
// or false for a refused text (`value` then unchanged). Never allocates,
// never throws.
bool TryParseDecimal(std::string_view text, char decimal_separator,
                     freijo::Extended& value);

// The message a refused text is reported with: "'<text>' is not a valid
// floating point value", quoting the text whole. Throws only
// std::bad_alloc.
std::string NotAFloatMessage(std::string_view text);

// The throwing reading the window uses: reads DecimalSeparator once, at
// entry, and throws EConvertError with NotAFloatMessage for a refused text.
// Does not allocate unless it refuses the text.
freijo::Extended ParseDecimal(std::string_view text);
