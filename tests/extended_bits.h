// Extended values written as their bit patterns, for test reports: the
// sign and exponent, then the significand, "SSSS:MMMMMMMMMMMMMMMM" in
// upper-case hex, which tells -0 from +0 and one NaN from another.
#pragma once

#include <cstddef>
#include <string>

#include "calc/extended.h"

namespace freijo::detail {

inline std::string BitsText(Extended bits) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(4 + 1 + 16, ':');
  for (int i = 0; i < 4; ++i)
    text[static_cast<std::size_t>(i)] =
        kHex[(bits.sign_exponent >> (12 - 4 * i)) & 0xF];
  for (int i = 0; i < 16; ++i)
    text[5 + static_cast<std::size_t>(i)] =
        kHex[(bits.significand >> (60 - 4 * i)) & 0xF];
  return text;
}

}  // namespace freijo::detail
