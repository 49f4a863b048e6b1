/*
 * Maps a layout's colour to a QColor, asking the palette only for system colours.
 */
#include "ui/look/layout_colour.h"

#include "ui/layout/layout_document.h"

QColor ColorOf(const LayoutColor& color, const QPalette& palette) {
  if (!color.system) return {QRgb(0xFF000000u | color.rgb)};
  if (color.name == QLatin1String("clBtnFace"))
    return palette.color(QPalette::Button);
  if (color.name == QLatin1String("clWindow"))
    return palette.color(QPalette::Base);
  if (color.name == QLatin1String("clBtnText"))
    return palette.color(QPalette::ButtonText);
  // clWindowText ends here, as does a system name not tested above.
  return palette.color(QPalette::WindowText);
}
