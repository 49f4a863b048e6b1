// A layout's colour as a window drawn with `palette` shows it: a fixed
// colour as it is, a system colour as the palette's role for it.
#pragma once

#include <QColor>
#include <QPalette>

struct LayoutColor;

QColor ColorOf(const LayoutColor& color, const QPalette& palette);
