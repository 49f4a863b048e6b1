// The main window's fields the calculate command works with: the four it
// reads, in the order it passes them on (span, batten width, batten
// height, tensile stress), and the one its result replaces. The window's
// handler reads them by these names, and the layout dump hands them to the
// web edition's page.
#pragma once

#include <array>

inline constexpr std::array<const char*, 4> kCalculateInputs{"Edit1", "Edit2",
                                                             "Edit3", "Edit4"};
inline constexpr const char* kCalculateResult = "Edit5";
