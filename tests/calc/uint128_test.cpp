// The portable 128-bit integer against the compiler's own, operation by
// operation, on values that reach every carry, borrow and shift boundary;
// and, on any processor, the identities division and multiplication keep.
#include "calc/uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using freijo::detail::PortableUint128;
using Random = std::mt19937_64;

// Halves with runs of ones and zeros, so that sums carry and differences
// borrow across the middle.
std::uint64_t AnyHalf(Random& random) {
  // Five of the six cases give patterned halves, since evenly random ones would seldom be all
  // zeros or all ones. Each shift count stays in 0..63, because shifting a 64-bit value by 64 is
  // undefined; a count of 60 in case 2 gives 0xF000000000000000.
  switch (random() % 6) {
    case 0:
      return 0;
    case 1:
      return ~std::uint64_t{0};
    case 2:
      return ~std::uint64_t{0} << (random() % 64);
    case 3:
      return ~std::uint64_t{0} >> (random() % 64);
    case 4:
      return std::uint64_t{1} << (random() % 64);
    default:
      return random();
  }
}

// Works backwards from a known quotient and remainder, so it needs no second 128-bit type to
// compare with.
TEST(PortableUint128, DivisionUndoesMultiplicationPlusARemainder) {
  Random random(128);
  for (int i = 0; i < 200000; ++i) {
    // Setting the lowest bit keeps d from being zero, both for the % below and for the division.
    const std::uint64_t d = AnyHalf(random) | 1;
    const std::uint64_t q = AnyHalf(random);
    const std::uint64_t r = AnyHalf(random) % d;
    // With r < d, n is at most 2^64 * d - 1: the sum cannot overflow 128 bits, and the quotient
    // fits in 64.
    const PortableUint128 n =
        PortableUint128::Product(q, d) + PortableUint128{r};
    std::uint64_t remainder = 0;
    ASSERT_EQ(PortableUint128::DivideBy64(n, d, remainder), q)
        << q << " * " << d << " + " << r;
    ASSERT_EQ(remainder, r);
  }
}

TEST(PortableUint128, ShiftsAndCounts) {
  const PortableUint128 one{1};
  for (int n = 0; n < 128; ++n) {
    const PortableUint128 bit = one << n;
    EXPECT_EQ(bit >> n, one) << n;
    EXPECT_EQ(CountLeadingZeros(bit), 127 - n) << n;
    // The condition also keeps the 64-bit shift count within 0..63. At n = 64 the bit has just
    // crossed over: High() is 1, Low() is 0 and 63 zeros lead.
    EXPECT_EQ(bit.High(), n >= 64 ? std::uint64_t{1} << (n - 64) : 0) << n;
    EXPECT_EQ(bit.Low(), n < 64 ? std::uint64_t{1} << n : 0) << n;
  }
  EXPECT_LT(PortableUint128(0, ~std::uint64_t{0}), PortableUint128(1, 0));
  // The carry out of a full low half must reach the high one, and the subtraction below must
  // borrow it back.
  EXPECT_EQ(PortableUint128(0, ~std::uint64_t{0}) + PortableUint128{1},
            PortableUint128(1, 0));
  EXPECT_EQ(PortableUint128(1, 0) - PortableUint128{1},
            PortableUint128(0, ~std::uint64_t{0}));
}

#if defined(__SIZEOF_INT128__)

using freijo::detail::NativeUint128;

// A failed ASSERT returns from this helper only, so the caller's loop goes on; `what` names the
// operation in the report.
void ExpectSame(PortableUint128 p, NativeUint128 n, const char* what) {
  ASSERT_EQ(p.High(), n.High()) << what;
  ASSERT_EQ(p.Low(), n.Low()) << what;
}

TEST(PortableUint128, EveryOperationAsTheCompilersOwn) {
  Random random(1128);
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t ah = AnyHalf(random);
    const std::uint64_t al = AnyHalf(random);
    const std::uint64_t bh = AnyHalf(random);
    const std::uint64_t bl = AnyHalf(random);
    const PortableUint128 pa{ah, al};
    const PortableUint128 pb{bh, bl};
    const NativeUint128 na{ah, al};
    const NativeUint128 nb{bh, bl};
    const int shift = static_cast<int>(random() % 128);
    // Sums past 2^128 and differences below zero occur here too, and must wrap alike in both
    // types.
    ExpectSame(pa + pb, na + nb, "+");
    ExpectSame(pa - pb, na - nb, "-");
    ExpectSame(pa & pb, na & nb, "&");
    ExpectSame(pa | pb, na | nb, "|");
    ExpectSame(pa << shift, na << shift, "<<");
    ExpectSame(pa >> shift, na >> shift, ">>");
    ASSERT_EQ(pa == pb, na == nb);
    ASSERT_EQ(pa < pb, na < nb);
    ASSERT_EQ(pa > pb, na > nb);
    // Both halves are zero about once in 36 draws, so the count for zero is compared as well.
    ASSERT_EQ(CountLeadingZeros(pa), CountLeadingZeros(na));
    ExpectSame(PortableUint128::Product(al, bl), NativeUint128::Product(al, bl),
               "*");
    // A dividend whose quotient fits in 64 bits: its high half below d.
    const std::uint64_t d = AnyHalf(random) | 1;
    // For d = 3 and ah = 5 the high half becomes 2; for d = 1 it becomes 0 and the quotient is al
    // itself.
    const std::uint64_t high = ah % d;
    std::uint64_t pr = 0;
    std::uint64_t nr = 0;
    ASSERT_EQ(PortableUint128::DivideBy64({high, al}, d, pr),
              NativeUint128::DivideBy64({high, al}, d, nr))
        << high << ":" << al << " / " << d;
    ASSERT_EQ(pr, nr);
  }
}

#endif

}  // namespace
