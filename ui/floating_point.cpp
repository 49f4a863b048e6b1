/*
 * Loads the run's floating-point setting, then clears exception flags left by earlier arithmetic.
 */
#include "ui/floating_point.h"

#include <cfenv>

#include "calc/x87_state.h"

void InitFloatingPoint() noexcept {
  x87::EnterRunSetting();
  std::feclearexcept(FE_ALL_EXCEPT);
}
