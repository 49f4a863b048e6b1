// How the program measures and draws text: as the layout's sizes were
// measured, each glyph advancing by the whole pixels the face's own TrueType
// hinting gives it at that size, with no kerning between glyphs. On screens
// with more than one device pixel per pixel the glyphs keep their design
// shapes, and the lines keep their widths with the spacing spread evenly.
#pragma once

#include <QFont>

class QPainter;
class QPointF;
class QString;

// Makes FreeType run the faces' TrueType instructions in their classic
// form, which also hints the advance widths; its newer default leaves the
// widths as scaled from the design. Only before the first font is loaded
// (before the application object), and only when the user has not chosen
// FreeType's settings already (FREETYPE_PROPERTIES).
void UseHintedTrueTypeAdvances();

// `font` measured and drawn with full hinting and without kerning.
QFont WithLayoutMetrics(QFont font);

// The full height of a line of text in `font`, as a system's text metrics
// report it: the face's Windows ascent and descent (its OS/2 table, which
// Liberation Serif keeps from the face it stands in for), each scaled to the
// pixel size and rounded up. Qt rounds them to the nearest instead, a pixel
// short at some sizes (21 for a 19 px Liberation Serif Bold, not 22). A face
// without those figures gets Qt's height.
int TextMetricHeight(const QFont& font);

// `font` as it draws where a pixel is `device_pixel_ratio` device pixels: at
// 1 the layout's metrics themselves; above 1 hinted vertically only, so that
// the glyphs advance by their design widths, as Qt draws them there.
QFont ForDevicePixelRatio(const QFont& font, qreal device_pixel_ratio);

// Device pixels per pixel of whatever `painter` paints on: the window's
// backing store, or an image the widget is rendered into.
qreal DevicePixelRatioOf(const QPainter& painter);

// Draws one line of `text` in `layout_font` on a device of more than one
// device pixel per pixel, the left end of its baseline at `origin`: the
// glyphs in their design shapes at their design advances, each moved on by
// an equal share of what the layout's hinted width of the line differs from
// the design width, so the line spans the same pixels as at 1 (a box sized
// to it at 1 still fits it) and its letters stay evenly spaced.
void DrawEvenlySpacedLine(QPainter& painter, const QFont& layout_font,
                          const QPointF& origin, const QString& text);
