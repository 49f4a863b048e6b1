/*
 * Appends a full stop by comparing bytes unsigned, so a message ending in a UTF-8 "é" gets one.
 */
#include "ui/rules/full_stop.h"

std::string WithFullStop(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) >
                           static_cast<unsigned char>(kFullStop))
    text += kFullStop;
  return text;
}
