// The floating-point setting the whole run computes with.
#pragma once

#include <cstdint>

// The x87 control word of the run: 64-bit significand, round to nearest,
// every fault masked. The number core finds its faults by testing the
// exception flags, so no fault may ever trap (a trap would fire inside Qt or
// the C library just as well).
inline constexpr std::uint16_t kRunControlWord = 0x037F;

// Loads kRunControlWord and clears the x87 and SSE exception flags, so the
// next command starts from a clean unit. Called at start and before every
// error report.
void InitFloatingPoint() noexcept;
