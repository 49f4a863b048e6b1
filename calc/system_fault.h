// Floating-point faults as error objects.
//
// A fault is named by its system status code. SystemFaultToError makes the
// error object the user is shown for it:
//
//   0xC000008E division by zero     EZeroDivide "Floating point division by
//   zero" 0xC0000090 invalid operation    EInvalidOp  "Invalid floating point
//   operation" 0xC000008F inexact result       EInvalidOp  "Invalid floating
//   point operation" 0xC0000092 stack check          EInvalidOp  "Invalid
//   floating point operation" 0xC0000091 overflow             EOverflow
//   "Floating point overflow" 0xC0000093 underflow            EUnderflow
//   "Floating point underflow" 0xC000008D denormal operand     EUnderflow
//   "Floating point underflow"
//
// Any other code gives a plain EExternal naming the code in hex. Every
// object made here is an EExternal. Allocates the object; throws only
// std::bad_alloc.
#pragma once

#include <cstdint>
#include <memory>

#include "calc/errors.h"

inline constexpr std::uint32_t STATUS_FLOAT_DENORMAL_OPERAND = 0xC000008D;
inline constexpr std::uint32_t STATUS_FLOAT_DIVIDE_BY_ZERO = 0xC000008E;
inline constexpr std::uint32_t STATUS_FLOAT_INEXACT_RESULT = 0xC000008F;
inline constexpr std::uint32_t STATUS_FLOAT_INVALID_OPERATION = 0xC0000090;
inline constexpr std::uint32_t STATUS_FLOAT_OVERFLOW = 0xC0000091;
inline constexpr std::uint32_t STATUS_FLOAT_STACK_CHECK = 0xC0000092;
inline constexpr std::uint32_t STATUS_FLOAT_UNDERFLOW = 0xC0000093;

std::unique_ptr<EExternal> SystemFaultToError(std::uint32_t status_code);
