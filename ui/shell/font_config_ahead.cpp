#include "ui/shell/font_config_ahead.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace {

std::thread StartReader() {
  try {
    // FcInit loads the default configuration once per process and keeps it
    // as the current one; later calls, Qt's among them, return at once.
    return std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to spare: Qt reads the configuration itself, as without
    // this.
    return {};
  }
}

}  // namespace

FontConfigAhead::FontConfigAhead() : reader_(StartReader()) {}

FontConfigAhead::~FontConfigAhead() { Wait(); }

void FontConfigAhead::Wait() {
  if (reader_.joinable()) reader_.join();
}
