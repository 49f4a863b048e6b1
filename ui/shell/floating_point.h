// The floating-point setting the whole run computes with.
#pragma once

// Puts the floating-point unit into the C library's default setting (on
// x86: the x87 control word 0x037F, 64-bit significand, round to nearest,
// every fault masked) with every exception flag clear, so that code which
// uses the unit starts each command from a clean state; no fault can trap.
// The number core computes in integers and needs no setting of its own.
// Called at start and before every error report.
void InitFloatingPoint() noexcept;
