#include "calc/breaking_load.h"

#include "calc/format_decimal.h"
#include "calc/parse_decimal.h"
#include "calc/system_fault.h"
#include "calc/x87_state.h"

namespace {

// Stored as single-precision constants; both are exact.
constexpr float kFour = 4.0f;
constexpr float kSix = 6.0f;

[[noreturn]] void RaiseFault(std::uint32_t status_code) {
  SystemFaultToError(status_code)->Raise();
  __builtin_unreachable();
}

// Throws the fault among `wanted` that the command's own steps raised.
void CheckFaults(const x87::ComputingScope& scope, std::uint16_t wanted) {
  const std::uint16_t raised = scope.Raised() & wanted;
  if (raised == 0) return;
  if (raised & x87::kInvalid) RaiseFault(STATUS_FLOAT_INVALID_OPERATION);
  if (raised & x87::kZeroDivide) RaiseFault(STATUS_FLOAT_DIVIDE_BY_ZERO);
  RaiseFault(STATUS_FLOAT_OVERFLOW);
}

// Parses one field and narrows it to binary64; a number beyond binary64
// stops the command here, before the next field is read.
double ReadInput(const x87::ComputingScope& scope, std::string_view text) {
  double value = static_cast<double>(ParseDecimal(text));
  x87::Settle(value);
  CheckFaults(scope, x87::kOverflow);
  return value;
}

}  // namespace

std::string CalculateBreakingLoad(std::string_view span, std::string_view width,
                                  std::string_view height,
                                  std::string_view stress) {
  x87::ComputingScope scope;

  const double L = ReadInput(scope, span);
  const double b = ReadInput(scope, width);
  const double h = ReadInput(scope, height);
  const double sigma = ReadInput(scope, stress);

  long double numerator = static_cast<long double>(b) * h;
  numerator = numerator * h;
  numerator = numerator * sigma;
  numerator = numerator * kFour;
  const long double denominator = kSix * static_cast<long double>(L);
  long double quotient = numerator / denominator;
  x87::Settle(quotient);
  CheckFaults(scope, x87::kInvalid | x87::kZeroDivide);

  double load = static_cast<double>(quotient);
  x87::Settle(load);
  CheckFaults(scope, x87::kOverflow);

  std::string text = FormatDecimal("0.00", static_cast<long double>(load));
  text += " kgf";
  return text;
}
