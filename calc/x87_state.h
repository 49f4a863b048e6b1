// The x87 unit's control word and exception flags, read and set cheaply.
//
// The program's long double arithmetic runs on the x87 unit. Its faults are
// never unmasked (a trap would fire inside Qt and libc too); they are found
// by testing the exception flags after the steps where they can arise.
// Only the x87 state is touched here: SSE flags belong to other code.
#pragma once

#include <cfenv>
#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format");
static_assert(std::numeric_limits<long double>::max_exponent == 16384);

namespace x87 {

// Exception flags, as in the status word (and in <cfenv> on x86).
inline constexpr std::uint16_t kInvalid = FE_INVALID;        // 0x01
inline constexpr std::uint16_t kDenormal = 0x02;
inline constexpr std::uint16_t kZeroDivide = FE_DIVBYZERO;   // 0x04
inline constexpr std::uint16_t kOverflow = FE_OVERFLOW;      // 0x08
inline constexpr std::uint16_t kUnderflow = FE_UNDERFLOW;    // 0x10
inline constexpr std::uint16_t kInexact = FE_INEXACT;        // 0x20
inline constexpr std::uint16_t kAllFlags = 0x3F;
// Flags plus stack fault and the error summary bit.
inline constexpr std::uint16_t kStatusFlagBits = 0xFF;

// Control word fields.
inline constexpr std::uint16_t kAllMasks = 0x003F;
inline constexpr std::uint16_t kPrecisionMask = 0x0300;
inline constexpr std::uint16_t kPrecision64 = 0x0300;
inline constexpr std::uint16_t kRoundingMask = 0x0C00;
inline constexpr std::uint16_t kRoundNearest = 0x0000;

// Faults masked, 64-bit significand, round to nearest; other bits as given.
constexpr std::uint16_t ComputingControlWord(std::uint16_t cw) {
  return static_cast<std::uint16_t>(
      (cw & ~(kPrecisionMask | kRoundingMask)) | kPrecision64 |
      kRoundNearest | kAllMasks);
}

// The setting the whole program runs with: every fault masked, 64-bit
// significand, round to nearest. Faults are found by testing the flags, so
// none may ever trap (a trap would fire inside Qt or the C library too).
inline constexpr std::uint16_t kRunControlWord = 0x037F;
static_assert(ComputingControlWord(kRunControlWord) == kRunControlWord);

inline std::uint16_t ControlWord() {
  std::uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
  return cw;
}

inline void LoadControlWord(std::uint16_t cw) {
  asm volatile("fldcw %0" : : "m"(cw) : "memory");
}

inline std::uint16_t StatusWord() {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
  return sw;
}

inline void ClearFlags() { asm volatile("fnclex" : : : "memory"); }

// A clean unit in the program's own setting: no flag raised, and
// kRunControlWord.
inline void EnterRunSetting() {
  ClearFlags();
  LoadControlWord(kRunControlWord);
}

// Sets the status word's flag bits (kStatusFlagBits) to exactly `flags`.
// Slow (a whole environment store and load); for the rare caller that had
// flags raised already.
void SetFlags(std::uint16_t flags);

// Makes sure `value` is computed (and, for a double, narrowed by a store)
// before the next statement that reads the status word.
template <class T>
inline void Settle(T& value) {
  asm volatile("" : "+m"(value));
}

// For the length of a scope: faults masked, 64-bit significand and round to
// nearest, starting from clear flags. On leaving, the caller's control word
// and flags are back. Cheap when the caller already runs with that setting
// and had no flags raised: two stores of the state and one compare.
class ComputingScope {
 public:
  ComputingScope() noexcept
      : caller_cw_(ControlWord()),
        caller_flags_(StatusWord() & kStatusFlagBits) {
    if (ComputingControlWord(caller_cw_) != caller_cw_)
      LoadControlWord(ComputingControlWord(caller_cw_));
    if (caller_flags_ != 0) ClearFlags();
  }
  ComputingScope(const ComputingScope&) = delete;
  ComputingScope& operator=(const ComputingScope&) = delete;
  ~ComputingScope() { Restore(); }

  // Exception flags raised since the scope began.
  std::uint16_t Raised() const noexcept { return StatusWord() & kAllFlags; }

  void Restore() noexcept {
    if (restored_) return;
    restored_ = true;
    if ((StatusWord() & kStatusFlagBits) != caller_flags_) {
      if (caller_flags_ == 0)
        ClearFlags();
      else
        SetFlags(caller_flags_);
    }
    if (ComputingControlWord(caller_cw_) != caller_cw_)
      LoadControlWord(caller_cw_);
  }

 private:
  std::uint16_t caller_cw_;
  std::uint16_t caller_flags_;
  bool restored_ = false;
};

}  // namespace x87
