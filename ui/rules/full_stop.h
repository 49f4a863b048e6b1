// The full stop an error's message gets in the error box: one is appended
// when the message is not empty and its last byte, unsigned, sorts after
// the full stop itself (0x2E), so a message ending in a letter, a digit or
// a closing bracket gets one and one ending in "." or " " does not.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kFullStop = '.';

std::string WithFullStop(std::string_view message);
