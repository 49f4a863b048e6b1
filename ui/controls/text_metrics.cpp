#include "ui/controls/text_metrics.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

void UseHintedTrueTypeAdvances() {
  // Liberation Serif's hinting rounds each glyph's advance the way the
  // layout's face was rounded on the screen the layout was made on ("kgf/cm"
  // then ends where the exponent begins); without it the advances are the
  // design widths, and lines of text come out up to 4 % wider or narrower.
  if (!qEnvironmentVariableIsSet("FREETYPE_PROPERTIES"))
    qputenv("FREETYPE_PROPERTIES", "truetype:interpreter-version=35");
}

namespace {

// Vertical hinting leaves the advances at their design widths.
QFont WithDesignAdvances(QFont font) {
  font.setHintingPreference(QFont::PreferVerticalHinting);
  font.setKerning(false);
  return font;
}

}  // namespace

QFont WithLayoutMetrics(QFont font) {
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  return font;
}

int TextMetricHeight(const QFont& font) {
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.fontTable("OS/2");
  // usWinAscent and usWinDescent, big-endian, at bytes 74 and 76 of every
  // version of the table.
  constexpr qsizetype kWinAscentAt = 74;
  const qreal units = raw.isValid() ? raw.unitsPerEm() : 0;
  if (os2.size() < kWinAscentAt + 4 || units <= 0)
    return QFontMetrics(font).height();
  const auto* bytes = reinterpret_cast<const uchar*>(os2.constData());
  const qreal ascent = qFromBigEndian<quint16>(bytes + kWinAscentAt);
  const qreal descent = qFromBigEndian<quint16>(bytes + kWinAscentAt + 2);
  const qreal scale = raw.pixelSize() / units;
  return static_cast<int>(std::ceil(ascent * scale) +
                          std::ceil(descent * scale));
}

QFont ForDevicePixelRatio(const QFont& font, qreal device_pixel_ratio) {
  // Above one device pixel per pixel Qt draws each glyph from its unhinted
  // outline at the device's size, while full hinting would still place it
  // by its whole-pixel advance at the window's size: a 15 px "e" advances
  // 8 px hinted for 6.7 px of design, and "em" reads "e m".
  return device_pixel_ratio > 1 ? WithDesignAdvances(font)
                                : WithLayoutMetrics(font);
}

qreal DevicePixelRatioOf(const QPainter& painter) {
  // The widget's own ratio is its screen's, even while it is rendered into
  // an image of another.
  const QPaintEngine* engine = painter.paintEngine();
  return engine && engine->paintDevice()
             ? engine->paintDevice()->devicePixelRatioF()
             : 1.0;
}

void DrawEvenlySpacedLine(QPainter& painter, const QFont& layout_font,
                          const QPointF& origin, const QString& text) {
  const QFont design = WithDesignAdvances(layout_font);
  QTextLayout layout(text, design);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    return;
  }
  line.setPosition(QPointF(0, 0));
  layout.endLayout();

  QList<QGlyphRun> runs = line.glyphRuns();
  // Each glyph's rank from the left, whatever run (face) it is in; marks
  // drawn over a letter share its place and its rank.
  std::vector<qreal> starts;
  for (const QGlyphRun& run : runs)
    for (const QPointF& position : run.positions())
      starts.push_back(position.x());
  if (starts.empty()) return;
  std::ranges::sort(starts);
  const qreal hinted =
      QFontMetricsF(WithLayoutMetrics(layout_font)).horizontalAdvance(text);
  const qreal designed = QFontMetricsF(design).horizontalAdvance(text);
  const qreal share = (hinted - designed) / static_cast<qreal>(starts.size());

  // The runs' positions are on the line's baseline, from its left end.
  const QPointF baseline_origin(origin.x(), origin.y() - line.ascent());
  for (QGlyphRun& run : runs) {
    QList<QPointF> positions = run.positions();
    for (QPointF& position : positions) {
      const auto rank =
          std::ranges::lower_bound(starts, position.x()) - starts.begin();
      position.rx() += share * static_cast<qreal>(rank);
    }
    run.setPositions(positions);
    painter.drawGlyphRun(baseline_origin, run);
  }
}
