// The frame a layout's stored outer size was measured around: a 4-pixel
// sizing border on each side and a 19-pixel title bar, which leave a
// 635 x 326 client area for controls that reach 625 x 323. The window
// takes its client area from the outer size less this frame wherever the
// window system's frame is thinner; the page draws the client area alone.
#pragma once

#include <QSize>

inline constexpr QSize kLayoutFrame(8, 27);
