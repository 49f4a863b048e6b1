/*
 * Fits layout sizes and font families to the current screen in whole pixels. Scaling goes through
 * MulDiv, so edges and fonts round alike, while ResolveFamily compares candidates by their
 * measured line height.
 */
#include "ui/controls/screen_scale.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <cstdlib>

int TextHeightOf(const QFont& font) { return QFontMetrics(font).height(); }

int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  // Both sides are doubled so that half of an odd c is not lost: 5 * 1 / 2 gives (10 + 2) / 4 = 3,
  // and -5 gives -3. c must not be zero.
  const long long magnitude = (std::llabs(product) * 2 + std::llabs(c)) /
                              (2 * std::llabs(static_cast<long long>(c)));
  return static_cast<int>(((product < 0) != (c < 0)) ? -magnitude : magnitude);
}

QString ResolveFamily(const QString& face, int pixel_height, int text_height) {
  // Asked at the size measured below, so that one font engine serves both.
  QFont asked(face);
  if (pixel_height > 0) asked.setPixelSize(pixel_height);
  QString chosen = QFontInfo(asked).family();
  if (text_height <= 0 || pixel_height <= 0) return chosen;
  const auto measures = [&](const QString& family) {
    QFont font(family);
    font.setPixelSize(pixel_height);
    return TextHeightOf(font) == text_height;
  };
  if (measures(chosen)) return chosen;
  // The usual stand-ins for a Windows sans serif face.
  const QStringList families = QFontDatabase::families();
  // A family that is not installed is skipped, since Qt would measure a substitute in its place.
  for (const QString& candidate :
       {QFontInfo(QFont(QStringLiteral("sans-serif"))).family(),
        QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")})
    if (families.contains(candidate) && measures(candidate)) return candidate;
  return chosen;
}

int WindowFontPixels(int pixels, int screen_ppi, int stored_ppi) {
  return screen_ppi == stored_ppi ? pixels
                                  : MulDiv(pixels, screen_ppi, stored_ppi);
}

int ScreenScale::Edge(int v) const {
  return Scaled() ? MulDiv(v, measured, stored) : v;
}

int ScreenScale::FontPixels(int pixels) const {
  if (!Scaled()) return pixels;
  // Rounding to whole points shows in the result: 13 px at 96 ppi is 10 points, 12 after scaling
  // by 15 / 13, then 16 px, where Edge gives 15.
  const int points = MulDiv(pixels, 72, screen_ppi);
  return MulDiv(MulDiv(points, measured, stored), screen_ppi, 72);
}
