// A decoder for the one kind of JPEG the window's picture is: baseline,
// Huffman-coded, one grey component. Qt decodes JPEG through an image
// plugin and libjpeg, which together add more than half a megabyte to the
// memory of every start for a 7 kB picture; this decoder gives the very
// pixels libjpeg gives (its accurate integer inverse DCT, its clamping).
#pragma once

#include <QByteArrayView>
#include <QImage>

// The picture as 8-bit grey, or a null image when `jpeg` is not a baseline
// one-component JPEG this decoder reads (progressive, colour, restart
// intervals, 12-bit) or is damaged; the caller then asks Qt's reader.
QImage DecodeBaselineGreyJpeg(QByteArrayView jpeg);
