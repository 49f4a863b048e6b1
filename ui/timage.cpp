/*
 * Shows a picture resource unscaled, aligned to the control's top-left corner.
 */
#include "ui/timage.h"

#include <QImageReader>
#include <QPixmap>

#include "calc/errors.h"

TImage::TImage(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setScaledContents(false);
  setMargin(0);
  setIndent(0);
  // See-through outside the picture.
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const QString& resource) {
  QImageReader reader(resource);
  const QImage image = reader.read();
  // Checked before anything is stored, so a failed read leaves the former picture and its name.
  if (image.isNull())
    throw Exception("Cannot read the picture " + resource.toStdString() +
                    ": " + reader.errorString().toStdString());
  picture_ = resource;
  QPixmap pixmap = QPixmap::fromImage(image);
  // Drawn pixel for pixel whatever the screen's scale.
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  // At a ratio of 2, an image 200 pixels wide takes 100 logical units.
  setPixmap(pixmap);
}
