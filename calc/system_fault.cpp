/*
 * Maps a floating-point status code to a newly made error object that the caller owns, with
 * several codes sharing one class and message, and puts an unrecognised code into the text of a
 * plain EExternal.
 */
#include "calc/system_fault.h"

#include <string>

#include "calc/fault_messages.h"

std::unique_ptr<EExternal> SystemFaultToError(std::uint32_t status_code) {
  switch (status_code) {
    case STATUS_FLOAT_DIVIDE_BY_ZERO:
      return std::make_unique<EZeroDivide>(
          std::string(freijo::kZeroDivideMessage));
    case STATUS_FLOAT_INVALID_OPERATION:
    case STATUS_FLOAT_INEXACT_RESULT:
    case STATUS_FLOAT_STACK_CHECK:
      return std::make_unique<EInvalidOp>(
          std::string(freijo::kInvalidOpMessage));
    case STATUS_FLOAT_OVERFLOW:
      return std::make_unique<EOverflow>(std::string(freijo::kOverflowMessage));
    case STATUS_FLOAT_UNDERFLOW:
    case STATUS_FLOAT_DENORMAL_OPERAND:
      return std::make_unique<EUnderflow>(
          std::string(freijo::kUnderflowMessage));
    default: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string text = "External exception ";
      // Takes four bits at a time from the top, so the code always fills eight digits: 5 gives
      // "00000005".
      for (int shift = 28; shift >= 0; shift -= 4)
        text += kHex[(status_code >> shift) & 0xF];
      return std::make_unique<EExternal>(std::move(text));
    }
  }
}
