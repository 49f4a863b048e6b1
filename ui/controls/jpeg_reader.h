// A JPEG decoded by libjpeg through its own interface. Qt's reader would
// decode the same pixels with the same library, but on its way loads Qt's
// JPEG plugin and reads the metadata of every image plugin installed.
#pragma once

#include <QByteArrayView>
#include <QImage>

// The picture in `jpeg`: 8-bit grey (Format_Grayscale8) when it has one
// component, 24-bit colour (Format_RGB888) when it has three, with
// libjpeg's default (accurate integer) inverse transform. Throws Exception
// carrying libjpeg's message when `jpeg` is damaged, not a JPEG, or of a
// kind libjpeg does not turn into grey or RGB (CMYK, 12-bit samples).
QImage ReadJpeg(QByteArrayView jpeg);
