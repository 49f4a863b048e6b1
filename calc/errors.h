// The error classes of the program.
//
// Errors travel as exceptions that carry one message text, shown to the user
// as it is (the application shell adds a closing full stop where one is
// missing). The hierarchy:
//
//   Exception
//     EAbort            the silent error: reporting shows nothing
//     EConvertError     a text that is not a number, or a bad format pattern
//     EExternal         made from a system fault
//       EMathError      base of the floating-point faults
//         EInvalidOp, EZeroDivide, EOverflow, EUnderflow
//
// Every class can re-throw a copy of itself by its dynamic type (Raise), so
// an error object made at run time (SystemFaultToError) can be thrown
// without slicing.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

  // Throws a copy of this object as its most derived class.
  // Kept for SystemFaultToError's objects; the program throws by class.
  [[noreturn]] virtual void Raise() const { throw *this; }

 private:
  std::string message_;
};

// Name and Base are class names, which cannot take parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define FREIJO_ERROR_CLASS(Name, Base)                        \
  class Name : public Base {                                  \
   public:                                                    \
    using Base::Base;                                         \
    [[noreturn]] void Raise() const override { throw *this; } \
  }
// NOLINTEND(bugprone-macro-parentheses)

FREIJO_ERROR_CLASS(EAbort, Exception);
FREIJO_ERROR_CLASS(EConvertError, Exception);
FREIJO_ERROR_CLASS(EExternal, Exception);
FREIJO_ERROR_CLASS(EMathError, EExternal);
FREIJO_ERROR_CLASS(EInvalidOp, EMathError);
FREIJO_ERROR_CLASS(EZeroDivide, EMathError);
FREIJO_ERROR_CLASS(EOverflow, EMathError);
// Kept: the command never reports underflow; only SystemFaultToError makes one.
FREIJO_ERROR_CLASS(EUnderflow, EMathError);

#undef FREIJO_ERROR_CLASS
