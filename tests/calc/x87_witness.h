// The x87 unit itself, as the witness the integer arithmetic of
// calc/extended.h is held against: each operation on bit patterns, run on the
// unit under the control word 0x037F (every fault masked, 64-bit precision,
// round to nearest) from clear flags, giving the result's bits and the
// exception flags the operation raised. x86 and x86-64 only.
#pragma once

#if !defined(__x86_64__) && !defined(__i386__)
#error "the x87 witness needs an x87 unit"
#endif

#include <compare>
#include <cstdint>
#include <cstring>

#include "calc/extended.h"

namespace x87_witness {

inline constexpr std::uint16_t kControlWord = 0x037F;
inline constexpr unsigned kFlagBits = 0x3F;

struct Outcome {
  freijo::Extended value;
  unsigned flags = 0;
};

// The 10 bytes the unit loads and stores, padded.
struct alignas(16) Image {
  unsigned char bytes[16] = {};
};

inline Image ToImage(freijo::Extended x) {
  Image image;
  std::memcpy(image.bytes, &x.significand, 8);
  std::memcpy(image.bytes + 8, &x.sign_exponent, 2);
  return image;
}

inline freijo::Extended FromImage(const Image& image) {
  freijo::Extended x;
  std::memcpy(&x.significand, image.bytes, 8);
  std::memcpy(&x.sign_exponent, image.bytes + 8, 2);
  return x;
}

inline void EnterComputingMode() {
  const std::uint16_t cw = kControlWord;
  asm volatile("fninit\n\tfldcw %0" : : "m"(cw) : "memory");
}

enum class Operation { kAdd, kSubtract, kMultiply, kDivide };

// a op b with a in st(0) and b in st(1); the forms with st(0) as
// destination are the ones AT&T syntax spells without surprise.
inline Outcome Binary(Operation op, freijo::Extended a, freijo::Extended b) {
  const Image ia = ToImage(a);
  const Image ib = ToImage(b);
  Image result;
  std::uint16_t status = 0;
  switch (op) {
    case Operation::kAdd:
      asm volatile(
          "fnclex\n\tfldt %3\n\tfldt %2\n\tfadd %%st(1), %%st\n\t"
          "fstpt %0\n\tfstp %%st(0)\n\tfnstsw %1"
          : "=m"(result), "=a"(status)
          : "m"(ia), "m"(ib)
          : "memory");
      break;
    case Operation::kSubtract:
      asm volatile(
          "fnclex\n\tfldt %3\n\tfldt %2\n\tfsub %%st(1), %%st\n\t"
          "fstpt %0\n\tfstp %%st(0)\n\tfnstsw %1"
          : "=m"(result), "=a"(status)
          : "m"(ia), "m"(ib)
          : "memory");
      break;
    case Operation::kMultiply:
      asm volatile(
          "fnclex\n\tfldt %3\n\tfldt %2\n\tfmul %%st(1), %%st\n\t"
          "fstpt %0\n\tfstp %%st(0)\n\tfnstsw %1"
          : "=m"(result), "=a"(status)
          : "m"(ia), "m"(ib)
          : "memory");
      break;
    case Operation::kDivide:
      asm volatile(
          "fnclex\n\tfldt %3\n\tfldt %2\n\tfdiv %%st(1), %%st\n\t"
          "fstpt %0\n\tfstp %%st(0)\n\tfnstsw %1"
          : "=m"(result), "=a"(status)
          : "m"(ia), "m"(ib)
          : "memory");
      break;
  }
  return {FromImage(result), status & kFlagBits};
}

inline Outcome RoundToIntegral(freijo::Extended x) {
  const Image ix = ToImage(x);
  Image result;
  std::uint16_t status = 0;
  asm volatile("fnclex\n\tfldt %2\n\tfrndint\n\tfstpt %0\n\tfnstsw %1"
               : "=m"(result), "=a"(status)
               : "m"(ix)
               : "memory");
  return {FromImage(result), status & kFlagBits};
}

struct DoubleOutcome {
  std::uint64_t bits;
  unsigned flags;
};

inline DoubleOutcome ToDouble(freijo::Extended x) {
  const Image ix = ToImage(x);
  std::uint64_t result;
  std::uint16_t status = 0;
  asm volatile("fnclex\n\tfldt %2\n\tfstpl %0\n\tfnstsw %1"
               : "=m"(result), "=a"(status)
               : "m"(ix)
               : "memory");
  return {result, status & kFlagBits};
}

inline Outcome FromDouble(std::uint64_t bits) {
  Image result;
  std::uint16_t status = 0;
  asm volatile("fnclex\n\tfldl %2\n\tfstpt %0\n\tfnstsw %1"
               : "=m"(result), "=a"(status)
               : "m"(bits)
               : "memory");
  return {FromImage(result), status & kFlagBits};
}

struct IntegerOutcome {
  std::int64_t value;
  unsigned flags;
};

inline IntegerOutcome ToInt64(freijo::Extended x) {
  const Image ix = ToImage(x);
  std::int64_t result;
  std::uint16_t status = 0;
  asm volatile("fnclex\n\tfldt %2\n\tfistpll %0\n\tfnstsw %1"
               : "=m"(result), "=a"(status)
               : "m"(ix)
               : "memory");
  return {result, status & kFlagBits};
}

inline Outcome FromInt64(std::int64_t value) {
  Image result;
  std::uint16_t status = 0;
  asm volatile("fnclex\n\tfildll %2\n\tfstpt %0\n\tfnstsw %1"
               : "=m"(result), "=a"(status)
               : "m"(value)
               : "memory");
  return {FromImage(result), status & kFlagBits};
}

// fucompp of a (st(0)) with b (st(1)): the condition bits C3, C2, C0 say
// equal, unordered or less.
struct CompareOutcome {
  int order;  // -1 less, 0 equal, 1 greater, 2 unordered
  unsigned flags;
};

inline CompareOutcome Compare(freijo::Extended a, freijo::Extended b) {
  const Image ia = ToImage(a);
  const Image ib = ToImage(b);
  std::uint16_t status = 0;
  asm volatile("fnclex\n\tfldt %2\n\tfldt %1\n\tfucompp\n\tfnstsw %0"
               : "=a"(status)
               : "m"(ia), "m"(ib)
               : "memory");
  const bool c0 = status & 0x0100;
  const bool c2 = status & 0x0400;
  const bool c3 = status & 0x4000;
  int order = 1;
  if (c0 && c2 && c3)
    order = 2;
  else if (c3)
    order = 0;
  else if (c0)
    order = -1;
  return {order, status & kFlagBits};
}

// An ordering of the integer arithmetic's comparison in CompareOutcome's
// numbers, to be held against the unit's.
inline int OrderCode(std::partial_ordering order) {
  if (order == std::partial_ordering::unordered) return 2;
  if (std::is_lt(order)) return -1;
  if (std::is_gt(order)) return 1;
  return 0;
}

}  // namespace x87_witness
