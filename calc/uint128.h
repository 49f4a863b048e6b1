// The one 128-bit unsigned integer of the number core: the exact products,
// sums and quotients the extended arithmetic rounds from.
//
// Uint128 is the compiler's own unsigned __int128 where there is one (GCC
// and Clang on 64-bit targets), wrapped so that both spellings read the
// same, and PortableUint128, two 64-bit halves, everywhere else (32-bit
// targets such as i386 and armhf). FREIJO_PORTABLE_UINT128 forces the
// portable one, so that it is built and tested on every machine. Both give
// the same values for every operation; the tests hold them to each other.
//
// Arithmetic is modulo 2^128 as for any unsigned type; shifts take 0..127.
// Besides the operators: Product (64 x 64 -> 128 bits), DivideBy64 (128 by
// 64 bits, when the quotient fits in 64) and CountLeadingZeros. Values
// only: nothing here depends on how the processor lays the halves out in
// memory. Pure; no allocation; never throws.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace freijo::detail {

class PortableUint128 {
 public:
  constexpr PortableUint128() = default;
  constexpr PortableUint128(std::uint64_t low)
      : low_(low) {}  // NOLINT: widening, as for built-ins
  constexpr PortableUint128(std::uint64_t high, std::uint64_t low)
      : high_(high), low_(low) {}

  constexpr std::uint64_t High() const { return high_; }
  constexpr std::uint64_t Low() const { return low_; }

  friend constexpr bool operator==(PortableUint128, PortableUint128) = default;
  // The high half first, as the members are declared.
  // clang-tidy 14 takes the 0 in a defaulted <=> for a null pointer.
  // NOLINTBEGIN(modernize-use-nullptr)
  friend constexpr std::strong_ordering operator<=>(PortableUint128,
                                                    PortableUint128) = default;
  // NOLINTEND(modernize-use-nullptr)

  friend constexpr PortableUint128 operator<<(PortableUint128 v, int n) {
    if (n == 0) return v;
    // n is below 128; the analyzer loses the callers' bounds on it (14
    // names the finding UndefinedBinaryOperatorResult, 19 BitwiseShift).
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult,clang-analyzer-core.BitwiseShift)
    if (n >= 64) return {v.low_ << (n - 64), 0};
    return {(v.high_ << n) | (v.low_ >> (64 - n)), v.low_ << n};
  }
  friend constexpr PortableUint128 operator>>(PortableUint128 v, int n) {
    if (n == 0) return v;
    if (n >= 64) return {0, v.high_ >> (n - 64)};
    return {v.high_ >> n, (v.low_ >> n) | (v.high_ << (64 - n))};
  }
  friend constexpr PortableUint128 operator&(PortableUint128 a,
                                             PortableUint128 b) {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }
  friend constexpr PortableUint128 operator|(PortableUint128 a,
                                             PortableUint128 b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }
  friend constexpr PortableUint128 operator+(PortableUint128 a,
                                             PortableUint128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr PortableUint128 operator-(PortableUint128 a,
                                             PortableUint128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  constexpr PortableUint128& operator<<=(int n) { return *this = *this << n; }
  constexpr PortableUint128& operator>>=(int n) { return *this = *this >> n; }

  // a * b, exactly: four 32 x 32-bit partial products.
  static constexpr PortableUint128 Product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
    const std::uint64_t a0 = a & kLow32;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & kLow32;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0;
    const std::uint64_t p01 = a0 * b1;
    const std::uint64_t p10 = a1 * b0;
    const std::uint64_t p11 = a1 * b1;
    // The middle column: at most three 32-bit parts, so no overflow.
    const std::uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
            (middle << 32) | (p00 & kLow32)};
  }

  // n / d and its remainder, for High() < d (so the quotient fits in 64
  // bits): schoolbook division in two 32-bit quotient digits over the
  // normalised divisor, each digit estimated from the top divisor half and
  // corrected at most twice (Knuth's algorithm D, as in Hacker's Delight's
  // divlu).
  static constexpr std::uint64_t DivideBy64(PortableUint128 n, std::uint64_t d,
                                            std::uint64_t& remainder) {
    constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
    const int s = std::countl_zero(d);
    d <<= s;
    const std::uint64_t top =
        s == 0 ? n.high_ : (n.high_ << s) | (n.low_ >> (64 - s));
    const std::uint64_t rest = n.low_ << s;
    const std::uint64_t d1 = d >> 32;
    const std::uint64_t d0 = d & (kBase - 1);
    const std::uint64_t r1 = rest >> 32;
    const std::uint64_t r0 = rest & (kBase - 1);

    std::uint64_t q1 = top / d1;
    std::uint64_t estimate = top - q1 * d1;
    while (q1 >= kBase || q1 * d0 > ((estimate << 32) | r1)) {
      --q1;
      estimate += d1;
      if (estimate >= kBase) break;
    }
    const std::uint64_t middle =
        (top << 32) + r1 - q1 * d;  // modulo 2^64: the true value fits

    std::uint64_t q0 = middle / d1;
    estimate = middle - q0 * d1;
    while (q0 >= kBase || q0 * d0 > ((estimate << 32) | r0)) {
      --q0;
      estimate += d1;
      if (estimate >= kBase) break;
    }
    remainder = ((middle << 32) + r0 - q0 * d) >> s;
    return (q1 << 32) | q0;
  }

 private:
  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

constexpr int CountLeadingZeros(PortableUint128 v) {
  return v.High() != 0 ? std::countl_zero(v.High())
                       : 64 + std::countl_zero(v.Low());
}

#if defined(__SIZEOF_INT128__)

// The compiler's type, behind the same interface.
class NativeUint128 {
  __extension__ using Value = unsigned __int128;

 public:
  constexpr NativeUint128() = default;
  constexpr NativeUint128(std::uint64_t low)
      : value_(low) {}  // NOLINT: widening, as for built-ins
  constexpr NativeUint128(std::uint64_t high, std::uint64_t low)
      : value_((Value{high} << 64) | low) {}

  constexpr std::uint64_t High() const {
    return static_cast<std::uint64_t>(value_ >> 64);
  }
  constexpr std::uint64_t Low() const {
    return static_cast<std::uint64_t>(value_);
  }

  friend constexpr bool operator==(NativeUint128, NativeUint128) = default;
  friend constexpr std::strong_ordering operator<=>(NativeUint128 a,
                                                    NativeUint128 b) {
    return a.value_ <=> b.value_;
  }

  friend constexpr NativeUint128 operator<<(NativeUint128 v, int n) {
    return Of(v.value_ << n);
  }
  friend constexpr NativeUint128 operator>>(NativeUint128 v, int n) {
    return Of(v.value_ >> n);
  }
  friend constexpr NativeUint128 operator&(NativeUint128 a, NativeUint128 b) {
    return Of(a.value_ & b.value_);
  }
  friend constexpr NativeUint128 operator|(NativeUint128 a, NativeUint128 b) {
    return Of(a.value_ | b.value_);
  }
  friend constexpr NativeUint128 operator+(NativeUint128 a, NativeUint128 b) {
    return Of(a.value_ + b.value_);
  }
  friend constexpr NativeUint128 operator-(NativeUint128 a, NativeUint128 b) {
    return Of(a.value_ - b.value_);
  }
  constexpr NativeUint128& operator<<=(int n) {
    value_ <<= n;
    return *this;
  }
  constexpr NativeUint128& operator>>=(int n) {
    value_ >>= n;
    return *this;
  }

  static constexpr NativeUint128 Product(std::uint64_t a, std::uint64_t b) {
    return Of(Value{a} * b);
  }
  static constexpr std::uint64_t DivideBy64(NativeUint128 n, std::uint64_t d,
                                            std::uint64_t& remainder) {
    remainder = static_cast<std::uint64_t>(n.value_ % d);
    return static_cast<std::uint64_t>(n.value_ / d);
  }

 private:
  static constexpr NativeUint128 Of(Value value) {
    NativeUint128 v;
    v.value_ = value;
    return v;
  }

  Value value_ = 0;
};

constexpr int CountLeadingZeros(NativeUint128 v) {
  return v.High() != 0 ? std::countl_zero(v.High())
                       : 64 + std::countl_zero(v.Low());
}

#endif

#if defined(__SIZEOF_INT128__) && !defined(FREIJO_PORTABLE_UINT128)
using Uint128 = NativeUint128;
#else
using Uint128 = PortableUint128;
#endif

}  // namespace freijo::detail
