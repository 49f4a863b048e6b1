// Floating-point faults as error objects.
//
// A fault is named by its system status code. SystemFaultToError makes the
// error object the user is shown for it, with the message of its class
// (calc/fault_messages.h):
//
//   0xC000008E  division by zero   EZeroDivide
//   0xC0000090  invalid operation  EInvalidOp
//   0xC000008F  inexact result     EInvalidOp
//   0xC0000092  stack check        EInvalidOp
//   0xC0000091  overflow           EOverflow
//   0xC0000093  underflow          EUnderflow
//   0xC000008D  denormal operand   EUnderflow
//
// Any other code gives a plain EExternal naming the code in hex. Every
// object made here is an EExternal. Allocates the object; throws only
// std::bad_alloc.
#pragma once

#include <cstdint>
#include <memory>

#include "calc/errors.h"

// Kept: the faults' status codes by their system names, for the table above.
inline constexpr std::uint32_t STATUS_FLOAT_DENORMAL_OPERAND = 0xC000008D;
inline constexpr std::uint32_t STATUS_FLOAT_DIVIDE_BY_ZERO = 0xC000008E;
inline constexpr std::uint32_t STATUS_FLOAT_INEXACT_RESULT = 0xC000008F;
inline constexpr std::uint32_t STATUS_FLOAT_INVALID_OPERATION = 0xC0000090;
inline constexpr std::uint32_t STATUS_FLOAT_OVERFLOW = 0xC0000091;
inline constexpr std::uint32_t STATUS_FLOAT_STACK_CHECK = 0xC0000092;
inline constexpr std::uint32_t STATUS_FLOAT_UNDERFLOW = 0xC0000093;

// Kept: the integer arithmetic raises no system fault; only tests call it.
std::unique_ptr<EExternal> SystemFaultToError(std::uint32_t status_code);
