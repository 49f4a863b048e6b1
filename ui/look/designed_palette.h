// The light palette the window's colours were chosen against. The layout
// mixes fixed colours (blue and red titles, a black heading) with the
// system's colours (the face, the fields' background, the window text);
// the fixed ones read well only on a light face. So a window whose layout
// names fixed colours takes its system colours from this palette, not from
// the desktop's, and looks the same on a light, dark or high-contrast
// desktop, as it was designed.
#pragma once

#include <QPalette>

// Every role of every colour group set: a desktop's palette changes none.
QPalette DesignedPalette();
