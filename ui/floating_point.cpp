#include "ui/floating_point.h"

#include <cfenv>

void InitFloatingPoint() noexcept {
#if defined(__i386__) || defined(__x86_64__)
  const std::uint16_t cw = kRunControlWord;
  // fnclex first: loading a control word that unmasks a pending flag would
  // otherwise arm it.
  asm volatile("fnclex\n\tfldcw %0" : : "m"(cw) : "memory");
#endif
  std::feclearexcept(FE_ALL_EXCEPT);
}
