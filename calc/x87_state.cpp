#include "calc/x87_state.h"

namespace x87 {

namespace {
// The 28-byte protected-mode environment that fnstenv/fldenv use.
struct Environment {
  std::uint16_t control;
  std::uint16_t unused0;
  std::uint16_t status;
  std::uint16_t unused1;
  std::uint32_t rest[5];
};
static_assert(sizeof(Environment) == 28);
}  // namespace

void SetFlags(std::uint16_t flags) {
  Environment env;
  // fnstenv masks every fault as a side effect; fldenv puts the stored
  // control word back.
  asm volatile("fnstenv %0" : "=m"(env) : : "memory");
  env.status = static_cast<std::uint16_t>((env.status & ~kStatusFlagBits) |
                                          (flags & kStatusFlagBits));
  asm volatile("fldenv %0" : : "m"(env) : "memory");
}

}  // namespace x87
