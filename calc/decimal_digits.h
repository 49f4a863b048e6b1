// Decimal digits and the integer powers of ten, as the conversions read and
// scale them. Pure; no allocation; never throws.
#pragma once

#include <cstdint>

namespace freijo::detail {

// The digit `c` stands for, or a value above 9 for any other byte.
constexpr unsigned DigitValue(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'};
}

// '0'..'9' only: no other byte, whatever the locale.
constexpr bool IsDigit(char c) { return DigitValue(c) <= 9; }

// 10^n for n = 0..19, every power that fits in 64 bits.
inline constexpr int kMaxIntegerPow10 = 19;
inline constexpr auto kIntegerPow10 = [] {
  struct Table {
    std::uint64_t entry[kMaxIntegerPow10 + 1];
    constexpr std::uint64_t operator[](int n) const { return entry[n]; }
  } table{};
  table.entry[0] = 1;
  for (int n = 1; n <= kMaxIntegerPow10; ++n)
    table.entry[n] = table.entry[n - 1] * 10;
  return table;
}();
static_assert(kIntegerPow10[19] == 10000000000000000000u);

}  // namespace freijo::detail
