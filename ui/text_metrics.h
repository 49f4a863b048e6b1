// How the program measures and draws text: as the layout's sizes were
// measured, each glyph advancing by the whole pixels the face's own TrueType
// hinting gives it at that size, with no kerning between glyphs.
#pragma once

#include <QFont>

// Makes FreeType run the faces' TrueType instructions in their classic
// form, which also hints the advance widths; its newer default leaves the
// widths as scaled from the design. Only before the first font is loaded
// (before the application object), and only when the user has not chosen
// FreeType's settings already (FREETYPE_PROPERTIES).
void UseHintedTrueTypeAdvances();

// `font` measured and drawn with full hinting and without kerning.
QFont WithLayoutMetrics(QFont font);
