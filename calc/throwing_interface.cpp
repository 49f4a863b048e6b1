// The throwing interface the window uses: each entry reads the process-wide
// decimal separator, runs the non-throwing path and raises, as an error
// object of calc/errors.h, what that path reports.
#include <string>
#include <utility>

#include "calc/breaking_load.h"
#include "calc/errors.h"
#include "calc/format_decimal.h"
#include "calc/number_separators.h"
#include "calc/parse_decimal.h"

namespace {

// The raising, out of the callers' way: they stay as light as the calls
// they wrap.
[[noreturn, gnu::noinline, gnu::cold]] void RaiseNotAFloat(
    std::string_view text) {
  throw EConvertError(NotAFloatMessage(text));
}

[[noreturn, gnu::noinline, gnu::cold]] void RaisePatternError(
    std::string& message) {
  throw EConvertError(std::move(message));
}

[[noreturn, gnu::noinline, gnu::cold]] void RaiseCommandError(
    BreakingLoadOutcome& outcome) {
  switch (outcome.error) {
    case CalcError::kConvertError:
      throw EConvertError(std::move(outcome.text));
    case CalcError::kInvalidOp:
      throw EInvalidOp(std::move(outcome.text));
    case CalcError::kZeroDivide:
      throw EZeroDivide(std::move(outcome.text));
    case CalcError::kOverflow:
    case CalcError::kNone:
      break;
  }
  throw EOverflow(std::move(outcome.text));
}

}  // namespace

freijo::Extended ParseDecimal(std::string_view text) {
  freijo::Extended value;
  if (!TryParseDecimal(text, DecimalSeparator, value)) RaiseNotAFloat(text);
  return value;
}

std::string FormatDecimal(std::string_view pattern, freijo::Extended value) {
  DecimalText written = TryFormatDecimal(pattern, value, DecimalSeparator);
  if (!written.ok) RaisePatternError(written.text);
  return std::move(written.text);
}

std::string CalculateBreakingLoad(std::string_view span, std::string_view width,
                                  std::string_view height,
                                  std::string_view stress) {
  BreakingLoadOutcome outcome =
      TryCalculateBreakingLoad(span, width, height, stress, DecimalSeparator);
  if (outcome.error != CalcError::kNone) RaiseCommandError(outcome);
  return std::move(outcome.text);
}
