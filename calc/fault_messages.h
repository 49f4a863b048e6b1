// The messages the floating-point faults are reported with, shared by the
// command's non-throwing path and the error objects made from system faults
// (calc/system_fault.h).
#pragma once

#include <string_view>

namespace freijo {

inline constexpr std::string_view kInvalidOpMessage =
    "Invalid floating point operation";
inline constexpr std::string_view kZeroDivideMessage =
    "Floating point division by zero";
inline constexpr std::string_view kOverflowMessage = "Floating point overflow";
inline constexpr std::string_view kUnderflowMessage =
    "Floating point underflow";

}  // namespace freijo
