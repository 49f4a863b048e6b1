/*
 * Checks the breaking-load calculation from four input texts to a result text or an error. One
 * table drives two parameterised suites: the first calls the throwing function and compares
 * exception class and message, the second calls the non-throwing one and compares an error code
 * and the same text. Each fixture sets the global decimal separator before its test body runs,
 * comma for the first and full stop for the second. Separate tests cover other separator settings
 * and a good calculation after failed ones.
 */
#include "calc/breaking_load.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "calc/errors.h"
#include "test_support.h"

namespace {

struct Command {
  const char* span;
  const char* width;
  const char* height;
  const char* stress;
  const char* result;  // the text for the result field, or the error message
  const std::type_info* error;  // nullptr on success
};

// GoogleTest finds this by argument-dependent lookup and prints the four inputs when a row fails,
// instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const Command& c) {
  return os << c.span << " " << c.width << " " << c.height << " " << c.stress;
}

// The results fit 2 * width * height^2 * stress / (3 * span): the first row gives 2 * 1.9 * 3.61 *
// 975 / 189 = 70.77. A zero span therefore divides by zero, unless the numerator is zero too,
// since 0 / 0 is an invalid operation. Where two fields are bad, the earlier one's message is
// expected.
const Command kCommands[] = {
    {"63,00", "1,90", "1,90", "975,00", "70,77 kgf", nullptr},
    {"63,00", "1,90", "1,90", "1120", "81,29 kgf", nullptr},
    {"63,00", "1,90", "1,90", "1400", "101,61 kgf", nullptr},
    {"0", "1,90", "1,90", "975,00", "Floating point division by zero",
     &typeid(EZeroDivide)},
    {"-0", "1,90", "1,90", "975,00", "Floating point division by zero",
     &typeid(EZeroDivide)},
    {"0", "0", "1,90", "975,00", "Invalid floating point operation",
     &typeid(EInvalidOp)},
    {"0", "1,90", "1,90", "0", "Invalid floating point operation",
     &typeid(EInvalidOp)},
    {"63,00", "0", "1,90", "975,00", "0,00 kgf", nullptr},
    {"63,00", "-0", "1,90", "975,00", "0,00 kgf", nullptr},
    {"-63", "1,90", "1,90", "975,00", "-70,77 kgf", nullptr},
    {"abc", "xyz", "1,90", "975,00",
     "'abc' is not a valid floating point value", &typeid(EConvertError)},
    {"63,00", " 1.90 ", "x", "975,00",
     "' 1.90 ' is not a valid floating point value", &typeid(EConvertError)},
    {"63,00", "1,90", "1,90", "", "'' is not a valid floating point value",
     &typeid(EConvertError)},
    // An input beyond binary64 stops the command before the next field is
    // examined: the bad text after it is never reported.
    {"1E400", "xyz", "1,90", "975,00", "Floating point overflow",
     &typeid(EOverflow)},
    {"63,00", "1E400", "xyz", "975,00", "Floating point overflow",
     &typeid(EOverflow)},
    {"63,00", "1,90", "-1E309", "xyz", "Floating point overflow",
     &typeid(EOverflow)},
    {"63,00", "1,90", "1,90", "1E400", "Floating point overflow",
     &typeid(EOverflow)},
    {"63", "1E10", "1E10", "1E300", "Floating point overflow",
     &typeid(EOverflow)},
    // Too small for binary64: a denormal or zero, no fault.
    {"63,00", "1E-400", "1,90", "975,00", "0,00 kgf", nullptr},
    {"1E-320", "1,90", "1,90", "975,00", "Floating point overflow",
     &typeid(EOverflow)},
    {"1E300", "1E-300", "1E-10", "1E-10", "0,00 kgf", nullptr},
};

class CalculateCommand : public ::testing::TestWithParam<Command> {
 protected:
  SeparatorScope comma_{','};
};

TEST_P(CalculateCommand, ResultOrError) {
  const Command& c = GetParam();
  if (c.error == nullptr) {
    EXPECT_EQ(CalculateBreakingLoad(c.span, c.width, c.height, c.stress),
              c.result);
    return;
  }
  // EXPECT_THROW needs the class at compile time, but here it comes from the row. Caught by
  // reference, typeid gives the thrown object's own class, so a class derived from the expected
  // one fails as well.
  try {
    const std::string text =
        CalculateBreakingLoad(c.span, c.width, c.height, c.stress);
    FAIL() << "gave " << text;
  } catch (const Exception& e) {
    EXPECT_EQ(typeid(e), *c.error) << typeid(e).name();
    EXPECT_STREQ(e.what(), c.result);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CalculateCommand,
                         ::testing::ValuesIn(kCommands));

// Null means success and has to be tested before the dereferences. Whatever matches no branch
// becomes kOverflow, so a table row with a further class needs its own branch here.
CalcError ErrorFor(const std::type_info* error) {
  if (error == nullptr) return CalcError::kNone;
  if (*error == typeid(EConvertError)) return CalcError::kConvertError;
  if (*error == typeid(EInvalidOp)) return CalcError::kInvalidOp;
  if (*error == typeid(EZeroDivide)) return CalcError::kZeroDivide;
  return CalcError::kOverflow;
}

// The non-throwing path gives the same result texts and messages, with the
// error as a code, and reads the separator it is given, not the global one.
class TryCalculateCommand : public ::testing::TestWithParam<Command> {
 protected:
  // The opposite of the comma passed to the call: if the global were read, \"1,90\" would be
  // refused and the good rows would fail.
  SeparatorScope full_stop_{'.', ','};
};

TEST_P(TryCalculateCommand, ResultOrErrorCode) {
  const Command& c = GetParam();
  const BreakingLoadOutcome outcome =
      TryCalculateBreakingLoad(c.span, c.width, c.height, c.stress, ',');
  EXPECT_EQ(outcome.error, ErrorFor(c.error));
  EXPECT_EQ(outcome.text, c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, TryCalculateCommand,
                         ::testing::ValuesIn(kCommands));

TEST(CalculateBreakingLoad, FullStopSeparatorReadsAndWritesFullStops) {
  SeparatorScope full_stop('.', ',');
  EXPECT_EQ(CalculateBreakingLoad("63.00", "1.90", "1.90", "975.00"),
            "70.77 kgf");
  EXPECT_THROW(CalculateBreakingLoad("63,00", "1,90", "1,90", "975,00"),
               EConvertError);
}

TEST(TryCalculateBreakingLoad, FullStopGivenWhileTheGlobalIsAComma) {
  SeparatorScope comma(',');
  EXPECT_EQ(
      TryCalculateBreakingLoad("63.00", "1.90", "1.90", "975.00", '.').text,
      "70.77 kgf");
  const BreakingLoadOutcome refused =
      TryCalculateBreakingLoad("63,00", "1,90", "1,90", "975,00", '.');
  EXPECT_EQ(refused.error, CalcError::kConvertError);
  EXPECT_EQ(refused.text, "'63,00' is not a valid floating point value");
}

// Two different faults come first, one from a zero divisor and one from a product near 1E330. The
// ordinary command after them must still give its usual result, which state left by either could
// spoil.
TEST(CalculateBreakingLoad, AFaultDoesNotLeakIntoTheNextCommand) {
  SeparatorScope comma(',');
  EXPECT_THROW(CalculateBreakingLoad("0", "1,90", "1,90", "975,00"),
               EZeroDivide);
  EXPECT_THROW(CalculateBreakingLoad("63", "1E10", "1E10", "1E300"), EOverflow);
  EXPECT_EQ(CalculateBreakingLoad("63,00", "1,90", "1,90", "975,00"),
            "70,77 kgf");
}

}  // namespace
