#include "ui/text_metrics.h"

#include <QByteArray>
#include <QtGlobal>

void UseHintedTrueTypeAdvances() {
  // Liberation Serif's hinting rounds each glyph's advance the way the
  // layout's face was rounded on the screen the layout was made on ("kgf/cm"
  // then ends where the exponent begins); without it the advances are the
  // design widths, and lines of text come out up to 4 % wider or narrower.
  if (!qEnvironmentVariableIsSet("FREETYPE_PROPERTIES"))
    qputenv("FREETYPE_PROPERTIES", "truetype:interpreter-version=35");
}

QFont WithLayoutMetrics(QFont font) {
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  return font;
}
