// The integer arithmetic of calc/extended.h against the x87 unit: every
// operation, result bits and raised flags, on random operands of every
// encoding and on operands built to hit the hard places of the rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "calc/extended.h"
#include "x87_witness.h"

namespace {

using freijo::Extended;
using freijo::detail::Faults;
using Random = std::mt19937_64;

// The text is a fixed four hex digits, a colon and sixteen more, so two values give the same text
// exactly when their encodings match bit for bit. NaN payloads and signs of zero therefore count
// when tests compare these texts.
std::string Show(Extended x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

std::string ShowFlags(unsigned flags) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", flags);
  return text;
}

// The significand is taken as it stands, integer bit included, so unnormals, pseudo-denormals and
// pseudo-infinities can be built as easily as valid values. The field must stay below 0x8000, or
// it would run into the sign bit.
Extended Make(bool negative, unsigned field, std::uint64_t significand) {
  return {significand,
          static_cast<std::uint16_t>(field | (negative ? 0x8000u : 0u))};
}

// Significands that sit next to ties and carries: random, sparse (few high
// bits, so products and sums land on halves), all ones, runs, odd/even ends.
std::uint64_t Significand(Random& random) {
  // Every case leaves the integer bit set. Normal needs that to give a normal number, and callers
  // that want a denormal shift the result right by 1 to 63, which clears the top bit but can never
  // give zero.
  switch (random() % 8) {
    case 0:
      return ~std::uint64_t{0};
    case 1:
      return freijo::detail::kIntegerBit | (random() >> (1 + random() % 63));
    case 2:
      return freijo::detail::kIntegerBit | (random() & 0xF000000000000000u);
    case 3:
      return freijo::detail::kIntegerBit | 1;
    case 4:
      // The shift is at most 63, so at least the integer bit survives: 0 gives all ones, 63 gives
      // a power of two.
      return ~std::uint64_t{0} << (random() % 64);
    case 5:
      return freijo::detail::kIntegerBit | (random() & 0xFFFFFFFF00000000u) |
             (random() % 4);
    default:
      return freijo::detail::kIntegerBit | random();
  }
}

Extended Normal(Random& random, int exponent) {
  // The clamp keeps the biased field within 1..0x7FFE, so the result is never a denormal, an
  // infinity or a NaN. Callers may ask for exponents past either end and get the nearest one
  // allowed.
  exponent = std::clamp(exponent, -16382, 16383);
  // C++ leaves the order in which arguments are evaluated open, so sign and significand may draw
  // from the generator in either order. The same seed can give other operands under another
  // compiler; a failure is best reproduced from the operands it prints.
  return Make(random() & 1,
              static_cast<unsigned>(exponent + freijo::detail::kExponentBias),
              Significand(random));
}

// Any encoding, weighted towards the finite ones.
Extended AnyOperand(Random& random) {
  const bool negative = random() & 1;
  switch (random() % 16) {
    case 0:
      return Make(negative, 0, 0);
    case 1:
      return Make(negative, 0,
                  Significand(random) >> (1 + random() % 63));  // denormal
    case 2:
      return Make(negative, 0, Significand(random));  // pseudo-denormal
    case 3:
      return Make(negative, 0x7FFF, freijo::detail::kIntegerBit);
    case 4:
      // Shifting by two clears bits 63 and 62 of the random word, so the constants alone decide
      // the integer and quiet bits.
      return Make(negative, 0x7FFF,
                  freijo::detail::kIntegerBit | freijo::detail::kQuietBit |
                      (random() >> 2));
    case 5:
      // The 1 keeps the fraction from being zero, which would make this an infinity and not a
      // signalling NaN.
      return Make(
          negative, 0x7FFF,
          freijo::detail::kIntegerBit | ((random() >> 2) | 1));  // signalling
    case 6:
      // The shift clears the integer bit while the field is at least 1, which is what makes the
      // encoding invalid.
      return Make(negative, 1 + static_cast<unsigned>(random() % 0x7FFF),
                  random() >> 1);  // unnormal, pseudo-NaN, pseudo-infinity
    case 7:
      // Exponents run from -16392 to -16253. The clamp in Normal gathers the lowest eleven on
      // -16382, so the smallest normal exponent comes up more often than its neighbours.
      return Normal(random, static_cast<int>(random() % 140) - 16382 - 10);
    case 8:
      return Normal(random, 16383 - static_cast<int>(random() % 70));
    default:
      return Normal(random, static_cast<int>(random() % 32767) - 16382);
  }
}

// Operand pairs by kind of hard case, for the binary operations.
struct Pair {
  Extended a, b;
};

using PairMaker = std::function<Pair(Random&, int)>;

int Exponent(Extended x) {
  // This is the plain unbiased field. Field 0 would give -16383, although denormals scale as field
  // 1 does, so the callers pass values made by Normal.
  return x.ExponentField() - freijo::detail::kExponentBias;
}

// The number given to make is an index into kBinaryOperations. Makers test it with op < 2 for add
// and subtract and op >= 2 for multiply and divide, so the order of that table must not change
// without them.
struct PairKind {
  const char* name;
  PairMaker make;  // int: which operation (0 add, 1 sub, 2 mul, 3 div)
};

// For each operation, b chosen so that the result's exponent is `target`.
Extended PartnerFor(Random& random, int op, Extended a, int target) {
  // A product's exponent is the sum of the operands' exponents, or one more; a quotient's is the
  // difference, or one less. With ea = -5000 and target -16390, a product needs a partner at
  // -11390 and a quotient one at 11390. A partner outside the normal range is clamped by Normal,
  // and the result then lies away from the target.
  const int ea = Exponent(a);
  switch (op) {
    case 2:
      return Normal(random, target - ea);
    case 3:
      return Normal(random, ea - target);
    default:
      return Normal(random, ea - static_cast<int>(random() % 140));
  }
}

const PairKind kPairKinds[] = {
    {"any encodings",
     [](Random& r, int) {
       return Pair{AnyOperand(r), AnyOperand(r)};
     }},
    {"close exponents (ties and cancellation)",
     [](Random& r, int) {
       const Extended a = Normal(r, static_cast<int>(r() % 200) - 100);
       // Up to 69 places apart: b moves from full overlap with a, where signs can cancel, to lying
       // wholly below a's 64 bits, where it affects just the rounding.
       return Pair{a, Normal(r, Exponent(a) - static_cast<int>(r() % 70))};
     }},
    {"carry into the exponent",
     [](Random& r, int op) {
       // Ones down to bit 0, 1 or 2: a small push upwards ripples through the whole significand
       // and moves the exponent.
       const Extended a = Make(r() & 1, 16383 + static_cast<unsigned>(r() % 64),
                               ~std::uint64_t{0} << (r() % 3));
       if (op >= 2)
         return Pair{
             // The second operand is 1 plus at most seven units in its last place, so the result
             // stays within a few units of a.
             a, Make(false, 16383, freijo::detail::kIntegerBit | (r() % 8))};
       // The unit in the last place of a lies 63 places below its leading bit. A partner 64 fields
       // lower is thus worth between half a unit and a whole one, and one 65 or 66 lower less than
       // half. With equal signs, adding it either carries a up to the next power of two or leaves
       // it alone.
       return Pair{a, Make(a.Negative(),
                           static_cast<unsigned>(a.ExponentField() - 64) -
                               static_cast<unsigned>(r() % 3),
                           Significand(r))};
     }},
    {"results near and below the smallest normal",
     [](Random& r, int op) {
       const Extended a = Normal(r, static_cast<int>(r() % 20000) - 10000);
       // Targets run from -16380 down to -16449, past the smallest denormal, 2^-16445, so results
       // also reach the point where they round to zero.
       const int target = -16382 - static_cast<int>(r() % 70) + 2;
       if (op < 2) {
         // Both fields lie in 1..4 with opposite signs, so addition cancels and can drop into the
         // denormals, while subtraction adds the magnitudes.
         const Extended s = Normal(r, -16382 + static_cast<int>(r() % 4));
         return Pair{s, Make(!s.Negative(), static_cast<unsigned>(r() % 4) + 1,
                             Significand(r))};
       }
       return Pair{a, PartnerFor(r, op, a, target)};
     }},
    {"carry up to the smallest normal (tininess after rounding)",
     [](Random& r, int op) {
       // A significand of all ones just below 2^-16382 times (1 + j ulp),
       // or over (2 - j ulp): whether it carries decides the underflow flag.
       const std::uint64_t j = r() % 4;
       const Extended a = Make(r() & 1, static_cast<unsigned>(r() % 3),
                               ~std::uint64_t{0} - (r() % 2));
       if (op == 3)
         return Pair{Make(a.Negative(), 1 + static_cast<unsigned>(r() % 2),
                          a.significand),
                     Make(r() & 1, 16383 + static_cast<unsigned>(r() % 2),
                          ~std::uint64_t{0} - j)};
       // Take a as all ones and b with field 16382. With j = 0 the product is 2^-16382 times (1 -
       // 2^-64): it fits 64 bits below the smallest normal, so it is tiny, yet on the denormal
       // grid it is a tie that rounds up to the smallest normal. With j = 1 the product already
       // exceeds 2^-16382 and is not tiny.
       if (op == 2)
         return Pair{Make(a.Negative(), 1, a.significand),
                     Make(r() & 1, 16382 + static_cast<unsigned>(r() % 2),
                          freijo::detail::kIntegerBit + j)};
       // Adding at most three of the smallest denormal units to a significand of nearly all ones
       // carries or just fails to. With field 0, a is a pseudo-denormal here.
       return Pair{a, Make(r() & 1, 0, j)};
     }},
    {"results near the largest finite value",
     [](Random& r, int op) {
       if (op < 2) {
         const Extended a = Make(
             r() & 1, 0x7FFE - static_cast<unsigned>(r() % 2), Significand(r));
         // With a at the largest finite value, a partner 64 fields lower is at least half a unit
         // in its last place. The tie goes to even, which is upwards from all ones, so the sum
         // overflows; one field lower still it stays finite.
         return Pair{a, Make(a.Negative(),
                             static_cast<unsigned>(a.ExponentField()) -
                                 static_cast<unsigned>(r() % 66),
                             Significand(r))};
       }
       const Extended a = Normal(r, static_cast<int>(r() % 20000) - 4000);
       // Targets are 16381 to 16384, the last being one beyond the largest exponent, so finite and
       // overflowing results both occur.
       return Pair{a,
                   PartnerFor(r, op, a, 16383 - 2 + static_cast<int>(r() % 4))};
     }},
    {"exponent fields that add up to the edges of the normal range",
     [](Random& r, int) {
       // Fields whose sum less the bias is 0..2 or 0x7FFB..0x7FFE: the
       // product just leaves or just stays in the normal range, with
       // significands that round up and carry. And an infinity, NaN,
       // pseudo-denormal or unnormal whose partner brings that sum into the
       // range.
       const bool negative = r() & 1;
       if (r() % 4 == 0) {
         switch (r() % 3) {
           case 0:
             // The field 0x7FFF plus 1..100 less the bias gives 16385..16484, which looks like an
             // ordinary product. A multiplication that judged by the sum alone would miss the
             // infinity or NaN.
             return Pair{
                 Make(negative, 0x7FFF,
                      freijo::detail::kIntegerBit | (r() % 2 ? r() >> 2 : 0)),
                 Make(r() & 1, 1 + static_cast<unsigned>(r() % 100),
                      Significand(r))};
           case 1:
             // Field 0 plus 16384..16483 less the bias gives 1..100, again inside the normal range
             // although one operand has field 0.
             return Pair{
                 Make(r() & 1, 16383 + 1 + static_cast<unsigned>(r() % 100),
                      Significand(r)),
                 Make(negative, 0, Significand(r))};  // pseudo-denormal
           default:
             // Here the fields are ordinary and so is their sum; just the missing integer bit
             // shows that the first operand is invalid.
             return Pair{
                 Make(negative, 16383 + static_cast<unsigned>(r() % 100),
                      r() >> 1),
                 Make(r() & 1, 16383 - static_cast<unsigned>(r() % 100),
                      Significand(r))};
         }
       }
       const bool low = r() & 1;
       const unsigned sum = low ? static_cast<unsigned>(r() % 3)
                                : 0x7FFBu + static_cast<unsigned>(r() % 4);
       // The range of fa is chosen so that fb is a normal field too. In the low case fb lies in
       // 1..16384, for instance fa = 16382 and sum = 0 give fb = 1; in the high case it lies in
       // 0x3FFC..0x7FFD.
       const unsigned fa = low ? 1 + static_cast<unsigned>(r() % 16382)
                               : 0x4000u + static_cast<unsigned>(r() % 0x3FFF);
       const unsigned fb = 16383 + sum - fa;
       return Pair{Make(negative, fa, Significand(r)),
                   Make(r() & 1, fb, Significand(r))};
     }},
    {"denormal and pseudo-denormal operands",
     [](Random& r, int) {
       const bool pseudo = r() & 1;
       const std::uint64_t s =
           pseudo ? Significand(r) : (Significand(r) >> (1 + r() % 63));
       const Extended a = Make(r() & 1, 0, s);
       Extended b;
       switch (r() % 4) {
         case 0:
           b = Make(r() & 1, 0, Significand(r) >> (r() % 64));
           break;  // any field-0
         case 1:
           b = Make(r() & 1, 1, Significand(r));
           break;  // smallest normals
         case 2:
           b = Normal(r, static_cast<int>(r() % 200));
           break;
         default:
           b = AnyOperand(r);
           break;
       }
       // Either order, because subtraction and division are not symmetric and the special operand
       // must be noticed on both sides.
       return (r() & 1) ? Pair{a, b} : Pair{b, a};
     }},
    {"two NaNs",
     [](Random& r, int) {
       // A signalling NaN gets its lowest bit set so that an empty payload cannot turn it into an
       // infinity. A quiet one needs no such help, as its quiet bit already makes the fraction
       // nonzero.
       auto nan = [&r](std::uint64_t payload) {
         const bool quiet = r() & 1;
         return Make(r() & 1, 0x7FFF,
                     freijo::detail::kIntegerBit |
                         (quiet ? freijo::detail::kQuietBit : 0) | payload |
                         (quiet ? 0 : 1));
       };
       const std::uint64_t payload = (r() >> 2) & ~freijo::detail::kQuietBit;
       // The x87 compares significands to choose which of two NaNs to return. Sharing the payload
       // in a quarter of the pairs reaches the case where the significands are equal and that
       // comparison settles nothing, which independent payloads would practically never do.
       return Pair{
           nan(payload),
           nan((r() & 3) == 0 ? payload
                              : (r() >> 2) & ~freijo::detail::kQuietBit)};
     }},
};

constexpr int kCasesPerKind = 200000;
// Each loop stops after this many mismatches, so a broken operation gives a readable report and
// not one line per case.
constexpr int kMaxReported = 12;

struct BinaryOperation {
  const char* name;
  x87_witness::Operation witness;
  Extended (*portable)(Extended, Extended, Faults&);
};

// The position in this table is the op number handed to the pair makers.
const BinaryOperation kBinaryOperations[] = {
    {"add", x87_witness::Operation::kAdd, freijo::detail::Add},
    {"subtract", x87_witness::Operation::kSubtract, freijo::detail::Subtract},
    {"multiply", x87_witness::Operation::kMultiply, freijo::detail::Multiply},
    {"divide", x87_witness::Operation::kDivide, freijo::detail::Divide},
};

// Googletest runs TearDown even after a fatal failure, so the mode is entered again before
// whatever test comes next.
class ExtendedAgainstX87 : public ::testing::Test {
 protected:
  void SetUp() override { x87_witness::EnterComputingMode(); }
  void TearDown() override { x87_witness::EnterComputingMode(); }
};

TEST_F(ExtendedAgainstX87, BinaryOperations) {
  long long cases = 0;
  // Indexed by flag bit, in the order of the x87 status word: invalid, denormal, zero divide,
  // overflow, underflow, inexact. The counts are printed, not asserted; a zero there means that
  // the operand makers no longer reach that flag.
  long long raised[6] =
      {};  // how often the x87 raised each flag: the cases reach them
  for (int op = 0; op < 4; ++op) {
    const BinaryOperation& operation = kBinaryOperations[op];
    for (const PairKind& kind : kPairKinds) {
      // Each operation and kind has its own seed, so a failure in one, which ends its loop early,
      // does not shift the operands of the others. The seeds stay distinct for up to 37 kinds. A
      // kind added at the end leaves existing seeds alone; one inserted earlier renumbers those
      // after it.
      Random random(1000 + static_cast<unsigned>(op) * 37 +
                    static_cast<unsigned>(&kind - kPairKinds));
      int reported = 0;
      for (int i = 0; i < kCasesPerKind && reported < kMaxReported; ++i) {
        const Pair pair = kind.make(random, op);
        // Flags are compared for one operation at a time, so each case starts from none.
        Faults faults = 0;
        const Extended mine = operation.portable(pair.a, pair.b, faults);
        const x87_witness::Outcome x87 =
            x87_witness::Binary(operation.witness, pair.a, pair.b);
        ++cases;
        for (int bit = 0; bit < 6; ++bit) raised[bit] += (x87.flags >> bit) & 1;
        if (mine != x87.value || faults != x87.flags) {
          ++reported;
          ADD_FAILURE() << operation.name << " (" << kind.name << ") "
                        << Show(pair.a) << ", " << Show(pair.b) << ": "
                        << Show(mine) << " flags " << ShowFlags(faults)
                        << ", x87 " << Show(x87.value) << " flags "
                        << ShowFlags(x87.flags);
        }
      }
    }
  }
  std::printf(
      "binary operations: %lld cases against the x87; raised invalid %lld, "
      "denormal %lld, "
      "zero divide %lld, overflow %lld, underflow %lld, inexact %lld\n",
      cases, raised[0], raised[1], raised[2], raised[3], raised[4], raised[5]);
}

// Unary operand makers: any encoding, and values around the integer and
// binary64 boundaries.
Extended UnaryOperand(Random& random) {
  switch (random() % 6) {
    case 0:
      return AnyOperand(random);
    case 1:
      // Exponents -3 to 66 go from fractions below a half, through values with both integer and
      // fraction bits, to those past the range of int64, which ends at exponent 62 apart from
      // -2^63 itself.
      return Normal(random,
                    static_cast<int>(random() % 70) - 3);  // integers, halves
    case 2:
      // Down to -1081, below the smallest binary64 denormal, 2^-1074, so some of these round to
      // zero.
      return Normal(random, -1022 - static_cast<int>(
                                        random() % 60));  // binary64 denormals
    case 3:
      // Exponents 1022 to 1024. At 1023 a significand of all ones overflows only through rounding;
      // at 1024 the value is too large from the start.
      return Normal(random, 1023 + static_cast<int>(random() % 3) -
                                1);  // binary64 overflow
    case 4: {
      // On a binary64 rounding boundary: a 53-bit value plus half an ulp,
      // give or take one.
      const std::uint64_t s =
          (Significand(random) & ~std::uint64_t{0x7FF}) | 0x400;
      const std::uint64_t nudged = s + (random() % 3) - 1;
      const int e = static_cast<int>(random() % 2200) - 1100;
      return Make(random() & 1,
                  static_cast<unsigned>(e + freijo::detail::kExponentBias),
                  nudged | freijo::detail::kIntegerBit);
    }
    default: {
      // Halves of integers: n + 1/2 and neighbours.
      const int e = static_cast<int>(random() % 63);
      // The value is the significand times 2^(e - 63), so the low 63 - e bits are the fraction.
      // The mask clears them and bit 62 - e stands for one half. With e = 2 the top three bits
      // hold an integer from 4 to 7 and bit 60 adds the half, giving 4.5 to 7.5.
      const std::uint64_t s = freijo::detail::kIntegerBit |
                              (random() & (~std::uint64_t{0} << (63 - e)));
      const std::uint64_t half = e < 63 ? (std::uint64_t{1} << (62 - e)) : 0;
      // The random last bit puts the value just above the tie. With e = 62 that bit is the half
      // itself and changes nothing.
      return Make(random() & 1,
                  static_cast<unsigned>(e + freijo::detail::kExponentBias),
                  s | half | (random() % 2));
    }
  }
}

TEST_F(ExtendedAgainstX87, UnaryOperationsAndConversions) {
  Random random(77);
  long long cases = 0;
  int reported = 0;
  for (int i = 0; i < 1000000 && reported < kMaxReported; ++i) {
    const Extended x = UnaryOperand(random);
    {
      Faults faults = 0;
      const Extended mine = freijo::detail::RoundToIntegral(x, faults);
      const auto x87 = x87_witness::RoundToIntegral(x);
      if (mine != x87.value || faults != x87.flags) {
        ++reported;
        ADD_FAILURE() << "round to integral " << Show(x) << ": " << Show(mine)
                      << " flags " << ShowFlags(faults) << ", x87 "
                      << Show(x87.value) << " flags " << ShowFlags(x87.flags);
      }
    }
    {
      Faults faults = 0;
      // Compared as bits, since as doubles a NaN would differ from itself and the two zeros would
      // be equal.
      const auto mine =
          std::bit_cast<std::uint64_t>(freijo::detail::ToDouble(x, faults));
      const auto x87 = x87_witness::ToDouble(x);
      if (mine != x87.bits || faults != x87.flags) {
        ++reported;
        ADD_FAILURE() << "to binary64 " << Show(x) << ": " << std::hex << mine
                      << " flags " << ShowFlags(faults) << ", x87 " << x87.bits
                      << " flags " << ShowFlags(x87.flags);
      }
    }
    {
      Faults faults = 0;
      const std::int64_t mine = freijo::detail::ToInt64(x, faults);
      const auto x87 = x87_witness::ToInt64(x);
      if (mine != x87.value || faults != x87.flags) {
        ++reported;
        ADD_FAILURE() << "to int64 " << Show(x) << ": " << mine << " flags "
                      << ShowFlags(faults) << ", x87 " << x87.value << " flags "
                      << ShowFlags(x87.flags);
      }
    }
    {
      // Every binary64 encoding class: the top bits of a random word.
      std::uint64_t bits = random();
      // A random word has an exponent field of all zeros or all ones only about once in a
      // thousand, so two of the four cases force them.
      switch (random() % 4) {
        case 0:
          bits &= 0x800FFFFFFFFFFFFFu;
          break;  // zero or denormal
        case 1:
          bits |= 0x7FF0000000000000u;
          break;  // infinity or NaN
        default:
          break;
      }
      Faults faults = 0;
      const Extended mine =
          freijo::detail::FromDouble(std::bit_cast<double>(bits), faults);
      const auto x87 = x87_witness::FromDouble(bits);
      if (mine != x87.value || faults != x87.flags) {
        ++reported;
        ADD_FAILURE() << "from binary64 " << std::hex << bits << ": "
                      << Show(mine) << " flags " << ShowFlags(faults)
                      << ", x87 " << Show(x87.value) << " flags "
                      << ShowFlags(x87.flags);
      }
    }
    {
      // The shift by 0 to 63 spreads the values over every bit length, where plain random words
      // would nearly all be huge.
      const auto value = static_cast<std::int64_t>(random() >> (random() % 64));
      const std::int64_t n = (random() & 1) ? -value : value;
      const auto x87 = x87_witness::FromInt64(n);
      EXPECT_EQ(Show(freijo::detail::FromInt64(n)), Show(x87.value)) << n;
      // Any int64 magnitude fits the 64-bit significand, so this conversion is exact and there is
      // no flag to raise.
      EXPECT_EQ(x87.flags, 0u);
    }
    cases += 5;
  }
  std::printf("unary operations and conversions: %lld cases against the x87\n",
              cases);
}

TEST_F(ExtendedAgainstX87, Comparison) {
  Random random(91);
  int reported = 0;
  for (int i = 0; i < 500000 && reported < kMaxReported; ++i) {
    Pair pair{AnyOperand(random), AnyOperand(random)};
    // Independent operands are hardly ever equal, so equality is forced here. The negation on the
    // next step overrides it in one case of eight and gives pairs that differ in sign alone, among
    // them the two zeros.
    if (random() % 4 == 0) pair.b = pair.a;
    if (random() % 8 == 0) pair.b = freijo::detail::Negate(pair.a);
    Faults faults = 0;
    const std::partial_ordering mine =
        freijo::detail::Compare(pair.a, pair.b, faults);
    // The ordering is turned into the witness's integer code so that less, equal, greater and
    // unordered can be compared and printed alike.
    const int order = x87_witness::OrderCode(mine);
    const auto x87 = x87_witness::Compare(pair.a, pair.b);
    if (order != x87.order || faults != x87.flags) {
      ++reported;
      ADD_FAILURE() << "compare " << Show(pair.a) << ", " << Show(pair.b)
                    << ": " << order << " flags " << ShowFlags(faults)
                    << ", x87 " << x87.order << " flags "
                    << ShowFlags(x87.flags);
    }
  }
}

// Named boundaries, each checked in both operand orders where the
// operation allows it.
TEST_F(ExtendedAgainstX87, NamedBoundaries) {
  const Extended max_finite = Make(false, 0x7FFE, ~std::uint64_t{0});
  const Extended min_normal = Make(false, 1, freijo::detail::kIntegerBit);
  const Extended max_denormal = Make(false, 0, ~freijo::detail::kIntegerBit);
  const Extended min_denormal = Make(false, 0, 1);
  // Field 0 with the integer bit set has the same value as field 1 with this significand, but it
  // is a different encoding.
  const Extended pseudo_denormal =
      Make(false, 0, freijo::detail::kIntegerBit | 5);
  const Extended one = freijo::detail::FromInt64(1);
  const Extended two = freijo::detail::FromInt64(2);
  const Extended half = Make(false, 16382, freijo::detail::kIntegerBit);
  // This is 2^-64, half the distance from 1 to the next value. Added to one it is a tie that stays
  // at 1, whose significand is even; added to odd_one it is a tie that rounds up to 1 + 2^-62.
  const Extended half_ulp_of_one =
      Make(false, 16383 - 64, freijo::detail::kIntegerBit);
  const Extended odd_one = Make(false, 16383, freijo::detail::kIntegerBit | 1);
  const Extended values[] = {max_finite,
                             min_normal,
                             max_denormal,
                             min_denormal,
                             pseudo_denormal,
                             one,
                             two,
                             half,
                             half_ulp_of_one,
                             odd_one,
                             freijo::detail::kPositiveZero,
                             freijo::detail::kNegativeZero,
                             freijo::detail::kPositiveInfinity,
                             freijo::detail::kIndefinite,
                             freijo::detail::Negate(max_finite),
                             freijo::detail::Negate(min_denormal),
                             freijo::detail::Negate(pseudo_denormal)};
  // The full square of the seventeen values is run for each operation, 1156 cases in all, so every
  // pair comes in both orders and every value also meets itself.
  for (const BinaryOperation& operation : kBinaryOperations) {
    for (const Extended a : values) {
      for (const Extended b : values) {
        Faults faults = 0;
        const Extended mine = operation.portable(a, b, faults);
        const auto x87 = x87_witness::Binary(operation.witness, a, b);
        EXPECT_EQ(Show(mine), Show(x87.value))
            << operation.name << " " << Show(a) << ", " << Show(b);
        EXPECT_EQ(ShowFlags(faults), ShowFlags(x87.flags))
            << operation.name << " " << Show(a) << ", " << Show(b);
      }
    }
  }
}

}  // namespace
