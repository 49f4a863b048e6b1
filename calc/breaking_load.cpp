#include "calc/breaking_load.h"

#include "calc/extended.h"
#include "calc/fault_messages.h"
#include "calc/format_decimal.h"
#include "calc/parse_decimal.h"

namespace freijo::detail {
namespace {

// Stored as single-precision constants; both are exact.
constexpr float kFour = 4.0f;
constexpr float kSix = 6.0f;

// The outcomes that stop the command, out of line: they are the rare case.
[[gnu::noinline, gnu::cold]] BreakingLoadOutcome NotAFloat(
    std::string_view text) {
  return {CalcError::kConvertError, NotAFloatMessage(text)};
}

// The first fault among `raised`, the invalid operation first.
[[gnu::noinline, gnu::cold]] BreakingLoadOutcome Fault(Faults raised) {
  if (raised & kInvalid)
    return {CalcError::kInvalidOp, std::string(kInvalidOpMessage)};
  if (raised & kZeroDivide)
    return {CalcError::kZeroDivide, std::string(kZeroDivideMessage)};
  return {CalcError::kOverflow, std::string(kOverflowMessage)};
}

Extended Widened(double value, Faults& faults) {
  return FromDouble(value, faults);
}

// The two constants widened once: exact, and without a fault.
Extended WidenedConstant(float value) {
  Faults none = 0;
  return Widened(value, none);
}
const Extended kFourWidened = WidenedConstant(kFour);
const Extended kSixWidened = WidenedConstant(kSix);

}  // namespace
}  // namespace freijo::detail

BreakingLoadOutcome TryCalculateBreakingLoad(std::string_view span,
                                             std::string_view width,
                                             std::string_view height,
                                             std::string_view stress,
                                             char decimal_separator) {
  using namespace freijo::detail;
  // Each field is parsed and narrowed to binary64 before the next is read:
  // a text that is not a number, or a number beyond binary64, stops the
  // command there.
  const std::string_view texts[4] = {span, width, height, stress};
  double inputs[4];
  for (int i = 0; i < 4; ++i) {
    freijo::Extended parsed;
    if (!TryParseDecimal(texts[i], decimal_separator, parsed))
      return NotAFloat(texts[i]);
    Faults faults = 0;
    inputs[i] = ToDouble(parsed, faults);
    if (faults & kOverflow) return Fault(kOverflow);
  }
  const double L = inputs[0];
  const double b = inputs[1];
  const double h = inputs[2];
  const double sigma = inputs[3];

  Faults faults = 0;
  freijo::Extended numerator =
      Multiply(Widened(b, faults), Widened(h, faults), faults);
  numerator = Multiply(numerator, Widened(h, faults), faults);
  numerator = Multiply(numerator, Widened(sigma, faults), faults);
  numerator = Multiply(numerator, kFourWidened, faults);
  const freijo::Extended denominator =
      Multiply(kSixWidened, Widened(L, faults), faults);
  const freijo::Extended quotient = Divide(numerator, denominator, faults);
  if (faults & (kInvalid | kZeroDivide))
    return Fault(faults & (kInvalid | kZeroDivide));

  const double load = ToDouble(quotient, faults);
  if (faults & kOverflow) return Fault(kOverflow);

  return {CalcError::kNone,
          FormatWithProgramPattern(Widened(load, faults), decimal_separator,
                                   " kgf")};
}
