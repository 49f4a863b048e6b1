/*
 * Checks how numeric system fault codes become exception objects, and how the exception classes
 * derive from one another. A table pairs each floating-point code with its expected class and
 * message; the object made from the code is examined directly, then raised and examined again in
 * the handler. A code outside the table must give the general external error.
 */
#include "calc/errors.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "calc/system_fault.h"

namespace {

struct Fault {
  std::uint32_t code;
  const std::type_info* type;
  const char* message;
};

// Several codes may share a class and message: three rows give EInvalidOp and two give EUnderflow.
const Fault kFaults[] = {
    {0xC000008E, &typeid(EZeroDivide), "Floating point division by zero"},
    {0xC0000090, &typeid(EInvalidOp), "Invalid floating point operation"},
    {0xC000008F, &typeid(EInvalidOp), "Invalid floating point operation"},
    {0xC0000092, &typeid(EInvalidOp), "Invalid floating point operation"},
    {0xC0000091, &typeid(EOverflow), "Floating point overflow"},
    {0xC0000093, &typeid(EUnderflow), "Floating point underflow"},
    {0xC000008D, &typeid(EUnderflow), "Floating point underflow"},
};

TEST(SystemFaultToError, MakesTheClassAndMessageOfEachFault) {
  for (const Fault& f : kFaults) {
    // Names the row in a failure, with the code in decimal: 0xC000008E shows as 3221225614.
    SCOPED_TRACE(f.code);
    const std::unique_ptr<EExternal> error = SystemFaultToError(f.code);
    // An ASSERT, since the lines below dereference the pointer; a null ends the whole test.
    ASSERT_NE(error, nullptr);
    const EExternal& made = *error;
    EXPECT_EQ(typeid(made), *f.type);
    EXPECT_STREQ(error->what(), f.message);
    EXPECT_NE(dynamic_cast<EMathError*>(error.get()), nullptr);
    // Raised, it is caught as its own class, not a sliced base.
    try {
      error->Raise();
    } catch (const Exception& caught) {
      EXPECT_EQ(typeid(caught), *f.type);
      EXPECT_STREQ(caught.what(), f.message);
    }
  }
}

// The exact class is compared, so a math error would fail here although it is an external error
// too.
TEST(SystemFaultToError, OtherCodesGiveAPlainExternalError) {
  const std::unique_ptr<EExternal> error = SystemFaultToError(0xC0000005);
  ASSERT_NE(error, nullptr);
  const EExternal& made = *error;
  EXPECT_EQ(typeid(made), typeid(EExternal));
  EXPECT_STREQ(error->what(), "External exception C0000005");
}

TEST(Errors, Hierarchy) {
  // The inner parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_TRUE((std::is_base_of_v<std::exception, Exception>));
  EXPECT_TRUE((std::is_base_of_v<Exception, EAbort>));
  EXPECT_TRUE((std::is_base_of_v<Exception, EConvertError>));
  EXPECT_TRUE((std::is_base_of_v<Exception, EExternal>));
  EXPECT_TRUE((std::is_base_of_v<EExternal, EMathError>));
  for (bool derived : {std::is_base_of_v<EMathError, EInvalidOp>,
                       std::is_base_of_v<EMathError, EZeroDivide>,
                       std::is_base_of_v<EMathError, EOverflow>,
                       std::is_base_of_v<EMathError, EUnderflow>})
    EXPECT_TRUE(derived);
  EXPECT_FALSE((std::is_base_of_v<EExternal, EConvertError>));
  EXPECT_FALSE((std::is_base_of_v<EMathError, EAbort>));
  EXPECT_STREQ(EConvertError("x").what(), "x");
}

}  // namespace
