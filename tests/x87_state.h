// The x87 unit's control word and exception flags, for the tests and fuzz
// targets that check that the program leaves the unit as it found it, or
// that the start-up setting is in force. x86 only. The number core itself
// never touches the unit: its arithmetic is integer code.
#pragma once

#if !defined(__x86_64__) && !defined(__i386__)
#error "x87_state.h needs an x87 unit"
#endif

#include <cfenv>
#include <cstdint>

namespace x87 {

// Exception flags, as in the status word (and in <cfenv> on x86): the two
// a caller may leave raised that the tests set, and all six.
inline constexpr std::uint16_t kUnderflow = FE_UNDERFLOW;  // 0x10
inline constexpr std::uint16_t kInexact = FE_INEXACT;      // 0x20
inline constexpr std::uint16_t kAllFlags = 0x3F;
// Flags plus stack fault and the error summary bit.
inline constexpr std::uint16_t kStatusFlagBits = 0xFF;

// Control word: the six fault masks.
inline constexpr std::uint16_t kAllMasks = 0x003F;

// The setting the whole program runs with: every fault masked, 64-bit
// significand, round to nearest (the C library's default environment).
inline constexpr std::uint16_t kRunControlWord = 0x037F;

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

// Sets the status word's flag bits (kStatusFlagBits) to exactly `flags`,
// through a whole environment store and load.
inline void SetFlags(std::uint16_t flags) {
  // The 28-byte protected-mode environment that fnstenv/fldenv use.
  struct Environment {
    std::uint16_t control;
    std::uint16_t unused0;
    std::uint16_t status;
    std::uint16_t unused1;
    std::uint32_t rest[5];
  } env{};
  static_assert(sizeof(Environment) == 28);
  // fnstenv masks every fault as a side effect; fldenv puts the stored
  // control word back.
  asm volatile("fnstenv %0" : "=m"(env) : : "memory");
  env.status = static_cast<std::uint16_t>((env.status & ~kStatusFlagBits) |
                                          (flags & kStatusFlagBits));
  asm volatile("fldenv %0" : : "m"(env) : "memory");
}

}  // namespace x87
