// The floating-point setting the whole run computes with.
#pragma once

// Loads the number core's run setting (x87::kRunControlWord: 64-bit
// significand, round to nearest, every fault masked) and clears the x87 and
// SSE exception flags, so the next command starts from a clean unit. Called
// at start and before every error report.
void InitFloatingPoint() noexcept;
