#include "ui/shell/floating_point.h"

#include <cfenv>

void InitFloatingPoint() noexcept {
  // The C library's default environment: on x86 the x87 control word
  // 0x037F and the SSE default, every flag clear; elsewhere the unit's own
  // default. The number core does not depend on it either way.
  std::fesetenv(FE_DFL_ENV);
}
