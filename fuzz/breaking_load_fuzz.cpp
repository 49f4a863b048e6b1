// CalculateBreakingLoad on four arbitrary texts, with either decimal
// separator and any caller floating-point state.
//
// Input: byte 0 bit 0 picks the separator (0: comma, 1: full stop); byte 1
// is the caller's precision/rounding setting and byte 2 its raised flags
// (see EnterCallerState); the rest holds span, width and height as
// FuzzedDataProvider's random-length strings (a backslash followed by any
// other byte ends one, two backslashes stand for one) and the stress as the
// remaining bytes.
//
// Properties:
//  - the outcome is the one the command's steps give when each is done on
//    its own: the texts read in order, each narrowed to binary64 before the
//    next is read, and the first failure reported: an EConvertError quoting
//    that text whole, EOverflow for an input or a quotient beyond binary64,
//    EZeroDivide for a zero span, EInvalidOp for zero over zero; otherwise
//    FormatDecimal("0.00", P) followed by " kgf";
//  - flags the caller left raised never turn into an error;
//  - the caller's control word, x87 flags and SSE mode are kept, after a
//    result and after an error.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "calc/breaking_load.h"
#include "calc/errors.h"
#include "calc/format_decimal.h"
#include "calc/number_separators.h"
#include "calc/parse_decimal.h"
#include "fuzz_support.h"

namespace {

struct Outcome {
  std::string error_class;  // empty for a result
  std::string text;         // the result, or the error's message
};

std::string Describe(const Outcome& o) {
  return (o.error_class.empty() ? std::string("result") : o.error_class) +
         " '" + fuzz::Escaped(o.text) + "'";
}

// The command's steps one by one, with the unit in the program's computing
// setting and faults found by looking at each value.
Outcome Expected(const std::string (&texts)[4]) {
  double inputs[4];
  for (int i = 0; i < 4; ++i) {
    long double read;
    try {
      read = fuzz::ParseAsLongDouble(texts[i]);
    } catch (const EConvertError& e) {
      return {"EConvertError", e.Message()};
    }
    inputs[i] = static_cast<double>(read);
    if (std::isinf(inputs[i])) return {"EOverflow", "Floating point overflow"};
  }
  const double span = inputs[0];
  const double width = inputs[1];
  const double height = inputs[2];
  const double stress = inputs[3];
  const long double numerator =
      static_cast<long double>(width) * height * height * stress * 4.0f;
  const long double denominator = 6.0f * static_cast<long double>(span);
  if (denominator == 0) {
    if (numerator == 0)
      return {"EInvalidOp", "Invalid floating point operation"};
    return {"EZeroDivide", "Floating point division by zero"};
  }
  const auto load = static_cast<double>(numerator / denominator);
  if (std::isinf(load)) return {"EOverflow", "Floating point overflow"};
  return {"", fuzz::FormatLongDouble("0.00", load) + " kgf"};
}

std::string ClassName(const Exception& e) {
  if (typeid(e) == typeid(EConvertError)) return "EConvertError";
  if (typeid(e) == typeid(EOverflow)) return "EOverflow";
  if (typeid(e) == typeid(EZeroDivide)) return "EZeroDivide";
  if (typeid(e) == typeid(EInvalidOp)) return "EInvalidOp";
  if (typeid(e) == typeid(EUnderflow)) return "EUnderflow";
  return std::string("other: ") + typeid(e).name();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 3) return -1;
  const char separator = fuzz::UseSeparatorFrom(data[0]);
  FuzzedDataProvider provider(data + 3, size - 3);
  std::string texts[4];
  for (int i = 0; i < 3; ++i) texts[i] = provider.ConsumeRandomLengthString();
  texts[3] = provider.ConsumeRemainingBytesAsString();
  std::string context = std::string("separator '") + separator + "'";
  for (const std::string& t : texts) context += ", '" + fuzz::Escaped(t) + "'";

  const fuzz::CallerState before = fuzz::EnterCallerState(data[1], data[2]);
  Outcome got;
  try {
    got.text = CalculateBreakingLoad(texts[0], texts[1], texts[2], texts[3]);
  } catch (const Exception& e) {
    fuzz::ExpectStateKept(before, "CalculateBreakingLoad failing", context);
    got = {ClassName(e), e.Message()};
  } catch (const std::exception& e) {
    fuzz::Fail("CalculateBreakingLoad throws only the program's errors",
               context + "\n  threw: " + fuzz::Escaped(e.what()));
  }
  if (got.error_class.empty())
    fuzz::ExpectStateKept(before, "CalculateBreakingLoad", context);

  const Outcome expected = Expected(texts);
  if (got.error_class != expected.error_class || got.text != expected.text)
    fuzz::Fail("the command's outcome is its steps' outcome",
               context + "\n  got:      " + Describe(got) +
                   "\n  expected: " + Describe(expected) +
                   "\n  caller: " + fuzz::Describe(before));
  return 0;
}
