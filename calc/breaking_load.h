// The calculate command: the load at which a batten breaks in a three-point
// bending test, P = (b*h*h*sigma*4) / (6*L).
//
// Takes the texts of the span L (cm), the width b and height h (cm) and the
// tensile strength sigma (kgf/cm^2), and gives the text of the result
// field: the load written with the pattern "0.00" and " kgf" after it, e.g.
// "70,77 kgf" for the start texts with a comma as decimal separator.
//
// Order and precision: each text is parsed (TryParseDecimal) and narrowed to
// binary64 before the next is parsed; the product is formed left to right in
// extended precision with 4 and 6 as single-precision constants; the quotient
// is rounded to binary64 and widened back for formatting.
//
// Errors (the first one met stops the command):
//   kConvertError  a text that is not a number (only the first is reported)
//   kOverflow      an input beyond binary64, or a quotient beyond binary64
//   kZeroDivide    L == 0 with a non-zero numerator
//   kInvalidOp     L == 0 with a zero numerator
// Too-small values become denormals or zero silently. There is no check of
// range or sign.
//
// Arithmetic: the extended steps in integers (calc/extended.h); faults are
// the conditions those steps report, so no floating-point environment is
// read or changed, and flags left by other code are never acted on.
#pragma once

#include <string>
#include <string_view>

enum class CalcError : unsigned char {
  kNone,
  kConvertError,
  kInvalidOp,
  kZeroDivide,
  kOverflow
};

struct BreakingLoadOutcome {
  CalcError error = CalcError::kNone;
  // The result field's text ("70,77 kgf"), or the error's message as the
  // exception carries it (no full stop added).
  std::string text;
};

// Never throws (but std::bad_alloc); reads no global state: the separator
// is given.
BreakingLoadOutcome TryCalculateBreakingLoad(std::string_view span,
                                             std::string_view width,
                                             std::string_view height,
                                             std::string_view stress,
                                             char decimal_separator);

// The throwing command the window's button runs: reads DecimalSeparator
// and throws EConvertError, EInvalidOp, EZeroDivide or EOverflow (see
// calc/errors.h) with the message above.
std::string CalculateBreakingLoad(std::string_view span, std::string_view width,
                                  std::string_view height,
                                  std::string_view stress);
