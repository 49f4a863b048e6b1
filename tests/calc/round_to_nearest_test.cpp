// The rounding rules on the rows either side of each tie and on it, and
// ToDouble's rounding and packing, which no x87 witness checks on the
// other architectures: expected results as bit patterns.
#include "calc/round_to_nearest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "calc/extended.h"
#include "test_support.h"

namespace {

using namespace freijo::detail;

constexpr std::uint64_t kBelowHalf = kHalfUnit - 1;
constexpr std::uint64_t kAboveHalf = kHalfUnit + 1;

TEST(RoundsUp, TiesGoToEvenAndAnythingBelowBreaksThem) {
  struct Row {
    std::uint64_t kept, dropped;
    bool sticky, up;
  };
  const Row rows[] = {
      {0x2, 0, false, false},
      {0x2, 0, true, false},
      {0x2, kBelowHalf, true, false},
      {0x3, kBelowHalf, true, false},
      {0x2, kHalfUnit, false, false},
      {0x3, kHalfUnit, false, true},
      {0x2, kHalfUnit, true, true},
      {0x2, kAboveHalf, false, true},
      {0x0, ~std::uint64_t{0}, false, true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(RoundsUp(row.kept, row.dropped, row.sticky), row.up)
        << std::hex << row.kept << " " << row.dropped << " " << row.sticky;
}

// RoundSignificand at both precisions it is used with: the tie either way
// and the carry out of the top bit.
template <int Precision>
void CheckRoundSignificand() {
  // The fields in the order the rows read, not the tightest packing.
  struct Row {  // NOLINT(clang-analyzer-optin.performance.Padding)
    std::uint64_t significand, dropped;
    bool sticky;
    std::uint64_t expected;
    int carry;
  };
  constexpr std::uint64_t kTop = std::uint64_t{1} << (Precision - 1);
  constexpr std::uint64_t kAllOnes = kTop | (kTop - 1);
  const Row rows[] = {
      {kTop, kBelowHalf, false, kTop, 0},
      {kTop, kHalfUnit, false, kTop, 0},
      {kTop, kHalfUnit, true, kTop | 1, 0},
      {kTop, kAboveHalf, false, kTop | 1, 0},
      {kTop | 1, kBelowHalf, true, kTop | 1, 0},
      {kTop | 1, kHalfUnit, false, kTop | 2, 0},
      {kAllOnes, kBelowHalf, true, kAllOnes, 0},
      {kAllOnes, kHalfUnit, false, kTop, 1},
      {kAllOnes, kAboveHalf, false, kTop, 1},
  };
  for (const Row& row : rows) {
    std::uint64_t significand = row.significand;
    int exponent = 7;
    RoundSignificand<Precision>(significand, exponent, row.dropped, row.sticky);
    EXPECT_EQ(significand, row.expected)
        << Precision << " bits: " << std::hex << row.significand << " "
        << row.dropped << " " << row.sticky;
    EXPECT_EQ(exponent, 7 + row.carry) << std::hex << row.significand;
  }
}

TEST(RoundSignificand, TiesToEvenWithTheCarryIntoTheExponent) {
  CheckRoundSignificand<64>();
  CheckRoundSignificand<53>();
}

TEST(NearestQuotient, TiesGoToTheEvenQuotient) {
  struct Row {
    std::uint64_t value, divisor, expected;
  };
  const Row rows[] = {
      {0, 10, 0},
      {4, 10, 0},
      {5, 10, 0},
      {6, 10, 1},
      {14, 10, 1},
      {15, 10, 2},
      {16, 10, 2},
      {24, 10, 2},
      {25, 10, 2},
      {26, 10, 3},
      // Where the decimal form divides by ten: the 19-digit values.
      {0x0DE0B6B3A7640004u, 10, 0x016345785D8A0000u},  // 10^18 + 4
      {0x0DE0B6B3A7640005u, 10, 0x016345785D8A0000u},  // 10^18 + 5
      {0x0DE0B6B3A7640006u, 10, 0x016345785D8A0001u},
      {0x0DE0B6B3A764000Fu, 10, 0x016345785D8A0002u},  // 10^18 + 15
      {0xFFFFFFFFFFFFFFFFu, 10, 0x199999999999999Au},  // ...161.5, up
      {1, 2, 0},
      {3, 2, 2},
      {10, 7, 1},
      {11, 7, 2},
      {9, 1, 9},
  };
  for (const Row& row : rows)
    EXPECT_EQ(NearestQuotient(row.value, row.divisor), row.expected)
        << row.value << " / " << row.divisor;
}

TEST(RoundsHalfAway, HalfAndAboveGoUp) {
  struct Row {
    std::uint64_t remainder, divisor;
    bool up;
  };
  const Row rows[] = {
      {0, 10, false},
      {4, 10, false},
      {5, 10, true},
      {6, 10, true},
      {9, 10, true},
      {49, 100, false},
      {50, 100, true},
      {0x06F05B59D3B1FFFFu, 0x0DE0B6B3A7640000u, false},  // 5 * 10^17 - 1
      {0x06F05B59D3B20000u, 0x0DE0B6B3A7640000u, true},   // 5 * 10^17
      {1, 3, false},
      {2, 3, true},
      {3, 7, false},
      {4, 7, true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(RoundsHalfAway(row.remainder, row.divisor), row.up)
        << row.remainder << " of " << row.divisor;
}

// ToDouble on both of its paths: the inline one for results that stay
// normal, and the full rounding beyond (overflow, denormals).
TEST(ToDouble, RoundsToEvenAndPacksAroundEachTie) {
  struct Row {
    freijo::Extended x{};
    std::uint64_t expected = 0;
    bool inexact = false;
  };
  const Row rows[] = {
      // 1 and the 53-bit ties just above it.
      {Bits(0x3FFF, 0x8000000000000000u), 0x3FF0000000000000u, false},
      {Bits(0x3FFF, 0x80000000000003FFu), 0x3FF0000000000000u, true},
      {Bits(0x3FFF, 0x8000000000000400u), 0x3FF0000000000000u, true},
      {Bits(0x3FFF, 0x8000000000000401u), 0x3FF0000000000001u, true},
      {Bits(0x3FFF, 0x8000000000000C00u), 0x3FF0000000000002u, true},
      {Bits(0xBFFF, 0x8000000000000C00u), 0xBFF0000000000002u, true},
      // The carry into the next binade, and just short of it.
      {Bits(0x3FFF, 0xFFFFFFFFFFFFFBFFu), 0x3FFFFFFFFFFFFFFFu, true},
      {Bits(0x3FFF, 0xFFFFFFFFFFFFFC00u), 0x4000000000000000u, true},
      // The inline path's ends: 2^1022's binade carrying to 2^1023, and
      // 2^-1022.
      {Bits(0x43FD, 0xFFFFFFFFFFFFFC00u), 0x7FE0000000000000u, true},
      {Bits(0x3C01, 0x8000000000000400u), 0x0010000000000000u, true},
      {Bits(0xBC01, 0x8000000000000C00u), 0x8010000000000002u, true},
      // Beyond it: the largest finite value, overflow, denormal ties.
      {Bits(0x43FE, 0xFFFFFFFFFFFFFBFFu), 0x7FEFFFFFFFFFFFFFu, true},
      {Bits(0x43FE, 0xFFFFFFFFFFFFFC00u), 0x7FF0000000000000u, true},
      {Bits(0x3C00, 0x8000000000000000u), 0x0008000000000000u, false},
      {Bits(0x3C00, 0x8000000000000800u), 0x0008000000000000u, true},
      {Bits(0x3C00, 0x8000000000001800u), 0x0008000000000002u, true},
      {Bits(0x3C00, 0xFFFFFFFFFFFFF800u), 0x0010000000000000u, true},
  };
  for (const Row& row : rows) {
    Faults faults = 0;
    const double d = ToDouble(row.x, faults);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d), row.expected) << BitsText(row.x);
    EXPECT_EQ((faults & kInexact) != 0, row.inexact) << BitsText(row.x);
  }
}

}  // namespace
