#include "calc/breaking_load.h"

#include "calc/extended.h"
#include "calc/extended_long_double.h"
#include "calc/format_decimal.h"
#include "calc/parse_decimal.h"
#include "calc/system_fault.h"

namespace freijo::detail {
namespace {

// Stored as single-precision constants; both are exact.
constexpr float kFour = 4.0f;
constexpr float kSix = 6.0f;

[[noreturn]] void RaiseFault(std::uint32_t status_code) {
  SystemFaultToError(status_code)->Raise();
  __builtin_unreachable();
}

// Throws the fault among `wanted` that the command's own steps raised.
void CheckFaults(Faults raised, Faults wanted) {
  raised &= wanted;
  if (raised == 0) return;
  if (raised & kInvalid) RaiseFault(STATUS_FLOAT_INVALID_OPERATION);
  if (raised & kZeroDivide) RaiseFault(STATUS_FLOAT_DIVIDE_BY_ZERO);
  RaiseFault(STATUS_FLOAT_OVERFLOW);
}

// Parses one field and narrows it to binary64; a number beyond binary64
// stops the command here, before the next field is read.
double ReadInput(std::string_view text) {
  Faults faults = 0;
  const double value = ToDouble(FromLongDouble(ParseDecimal(text)), faults);
  CheckFaults(faults, kOverflow);
  return value;
}

Extended Widened(double value, Faults& faults) { return FromDouble(value, faults); }

}  // namespace
}  // namespace freijo::detail

std::string CalculateBreakingLoad(std::string_view span, std::string_view width,
                                  std::string_view height,
                                  std::string_view stress) {
  using namespace freijo::detail;
  const double L = ReadInput(span);
  const double b = ReadInput(width);
  const double h = ReadInput(height);
  const double sigma = ReadInput(stress);

  Faults faults = 0;
  Extended numerator = Multiply(Widened(b, faults), Widened(h, faults), faults);
  numerator = Multiply(numerator, Widened(h, faults), faults);
  numerator = Multiply(numerator, Widened(sigma, faults), faults);
  numerator = Multiply(numerator, Widened(kFour, faults), faults);
  const Extended denominator = Multiply(Widened(kSix, faults), Widened(L, faults), faults);
  const Extended quotient = Divide(numerator, denominator, faults);
  CheckFaults(faults, kInvalid | kZeroDivide);

  const double load = ToDouble(quotient, faults);
  CheckFaults(faults, kOverflow);

  std::string text = FormatDecimal("0.00", ToLongDouble(Widened(load, faults)));
  text += " kgf";
  return text;
}
