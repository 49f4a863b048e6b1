// The calculate command's kinds of outcome (calc/breaking_load.h) by name:
// each with its number, its name in the code and the error class
// (calc/errors.h) the throwing path raises for it. The web edition's page
// takes its table of outcomes from here when the site is built.
#pragma once

#include <string_view>

#include "calc/breaking_load.h"

struct CalcErrorName {
  CalcError kind;
  std::string_view name;
  std::string_view error_class;  // empty for kNone
};

// In the order of their numbers.
inline constexpr CalcErrorName kCalcErrorNames[] = {
    {CalcError::kNone, "kNone", ""},
    {CalcError::kConvertError, "kConvertError", "EConvertError"},
    {CalcError::kInvalidOp, "kInvalidOp", "EInvalidOp"},
    {CalcError::kZeroDivide, "kZeroDivide", "EZeroDivide"},
    {CalcError::kOverflow, "kOverflow", "EOverflow"},
};

static_assert(
    [] {
      int number = 0;
      for (const CalcErrorName& entry : kCalcErrorNames)
        if (static_cast<int>(entry.kind) != number++) return false;
      return true;
    }(),
    "kCalcErrorNames is in the order of the kinds' numbers");
