// The core's one rounding decision, round to nearest with ties to even:
// the bits kept, the bits dropped below them left-aligned in 64 (the top one
// is worth half a unit of the last kept bit) and a sticky flag for anything
// non-zero further down. Every rounding of the core asks it (see
// calc/extended_rounding.h).
#pragma once

#include <cstdint>

namespace freijo::detail {

inline constexpr std::uint64_t kHalfUnit = std::uint64_t{1} << 63;

// Does `kept` go up by one?
constexpr bool RoundsUp(std::uint64_t kept, std::uint64_t dropped,
                        bool sticky = false) {
  return dropped > kHalfUnit ||
         (dropped == kHalfUnit && (sticky || (kept & 1) != 0));
}

}  // namespace freijo::detail
