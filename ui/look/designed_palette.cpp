/*
 * Builds a light palette from a table of constants, so the roles listed do not depend on the
 * desktop's theme. Each row gives one role its colour in the three groups, and the loop copies the
 * rows into a default-constructed QPalette.
 */
#include "ui/look/designed_palette.h"

#include <QColor>

QPalette DesignedPalette() {
  // Qt's own light palette (Fusion's), which the window was drawn with on
  // a desktop without a theme of its own: active, disabled, inactive.
  static const struct {
    QPalette::ColorRole role;
    // QRgb is 0xAARRGGBB. Since the three fields share one type, a row with two of them swapped
    // would compile unnoticed.
    QRgb active, disabled, inactive;
  } kColours[] = {
      {QPalette::WindowText, 0xFF000000, 0xFFBEBEBE, 0xFF000000},
      {QPalette::Button, 0xFFEFEFEF, 0xFFEFEFEF, 0xFFEFEFEF},
      {QPalette::Light, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {QPalette::Midlight, 0xFFCACACA, 0xFFCACACA, 0xFFCACACA},
      {QPalette::Dark, 0xFF9F9F9F, 0xFFBEBEBE, 0xFF9F9F9F},
      {QPalette::Mid, 0xFFB8B8B8, 0xFFB8B8B8, 0xFFB8B8B8},
      {QPalette::Text, 0xFF000000, 0xFFBEBEBE, 0xFF000000},
      {QPalette::BrightText, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {QPalette::ButtonText, 0xFF000000, 0xFFBEBEBE, 0xFF000000},
      {QPalette::Base, 0xFFFFFFFF, 0xFFEFEFEF, 0xFFFFFFFF},
      {QPalette::Window, 0xFFEFEFEF, 0xFFEFEFEF, 0xFFEFEFEF},
      {QPalette::Shadow, 0xFF767676, 0xFFB1B1B1, 0xFF767676},
      {QPalette::Highlight, 0xFF308CC6, 0xFF919191, 0xFF308CC6},
      {QPalette::HighlightedText, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {QPalette::Link, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF},
      {QPalette::LinkVisited, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF},
      {QPalette::AlternateBase, 0xFFF7F7F7, 0xFFF7F7F7, 0xFFF7F7F7},
      {QPalette::ToolTipBase, 0xFFFFFFDC, 0xFFFFFFDC, 0xFFFFFFDC},
      {QPalette::ToolTipText, 0xFF000000, 0xFF000000, 0xFF000000},
      {QPalette::PlaceholderText, 0x80000000, 0x80000000, 0x80000000},
  };
  // Starts from Qt's default palette, so a role left out of the table keeps whatever colour that
  // has.
  QPalette palette;
  for (const auto& entry : kColours) {
    // fromRgba keeps the alpha byte, which QColor's QRgb constructor ignores: PlaceholderText,
    // 0x80000000, stays black at 128 of 255.
    palette.setColor(QPalette::Active, entry.role,
                     QColor::fromRgba(entry.active));
    palette.setColor(QPalette::Disabled, entry.role,
                     QColor::fromRgba(entry.disabled));
    palette.setColor(QPalette::Inactive, entry.role,
                     QColor::fromRgba(entry.inactive));
  }
  return palette;
}
