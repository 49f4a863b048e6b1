// How the layout's sizes and faces map to this screen: the layout was made
// on a screen of known pixels per inch where "0" in the window's font
// measured a known height; here both may differ.
#pragma once

#include <QString>

class QFont;

// The height of the text "0" in `font`: the font's full line height.
int TextHeightOf(const QFont& font);

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

// The family drawn for a face that may not exist here. For the window's own
// face, `text_height` > 0 asks for a family whose "0" measures that many
// pixels at `pixel_height` when one of the usual substitutes does;
// otherwise (or when none does) fontconfig's choice for the face.
QString ResolveFamily(const QString& face, int pixel_height = 0,
                      int text_height = 0);

// The window font's pixel height on a screen of `screen_ppi`, for a font
// stored as `pixels` on one of `stored_ppi`.
int WindowFontPixels(int pixels, int screen_ppi, int stored_ppi);

// From the layout's screen to this one, once the window's font is measured
// here: when "0" measures other than the stored height, every edge and every
// font is scaled by measured / stored; the window's outer size is not.
struct ScreenScale {
  int screen_ppi = 96;
  int stored = 0;    // the height of "0" the layout was made with
  int measured = 0;  // the same here

  bool Scaled() const { return stored > 0 && measured != stored; }
  // An edge (left, top, right or bottom), scaled.
  int Edge(int v) const;
  // A control's font of `pixels` character height, scaled as a point size,
  // the way the font is known to the user.
  int FontPixels(int pixels) const;
};
