#include "ui/controls/timage.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

#include "calc/errors.h"
#include "ui/controls/jpeg_reader.h"

TImage::TImage(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setScaledContents(false);
  setMargin(0);
  setIndent(0);
  // See-through outside the picture.
  setAutoFillBackground(false);
  setFocusPolicy(Qt::NoFocus);
}

QString TImage::DoubleSizeName(const QString& resource) {
  const QFileInfo info(resource);
  const QString folder = info.path();
  return (folder == QLatin1String(".") ? QString()
                                       : folder + QLatin1Char('/')) +
         info.completeBaseName() + QStringLiteral("@2x.png");
}

QImage TImage::ReadPicture(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception("Cannot read the picture " + resource.toStdString() + ": " +
                    file.errorString().toStdString());
  try {
    return ReadJpeg(file.readAll());
  } catch (const Exception& e) {
    throw Exception("Cannot read the picture " + resource.toStdString() + ": " +
                    e.what());
  }
}

void TImage::SetPicture(const QString& resource) {
  const QImage image = ReadPicture(resource);
  picture_ = resource;
  // One picture pixel to one pixel of the window, whatever the screen. Kept
  // in its own format (8-bit grey): widened to 32 bits it would hold four
  // times the memory for the same pixels.
  setPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
  double_size_ = QPixmap();
  double_size_read_ = false;
}

QPixmap TImage::PictureFor(qreal device_pixel_ratio) const {
  if (device_pixel_ratio <= 1.0 || picture_.isEmpty()) return pixmap();
  if (!double_size_read_) {
    double_size_read_ = true;
    const QImage twice(DoubleSizeName(picture_));
    if (!twice.isNull() && twice.size() == pixmap().size() * 2) {
      double_size_ = QPixmap::fromImage(twice);
      double_size_.setDevicePixelRatio(2.0);
    }
  }
  return double_size_.isNull() ? pixmap() : double_size_;
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
  const qreal ratio = devicePixelRatioF();
  const QPixmap picture = PictureFor(ratio);
  if (picture.isNull()) return;
  QPainter painter(this);
  // At 2 the variant's pixels fall on the screen's one to one; at other
  // ratios it is resampled down (1.25, 1.5) or up (3), smoothly.
  const bool one_to_one = ratio == 1.0 || ratio == 2.0;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, !one_to_one);
  if (!one_to_one) {
    painter.drawPixmap(QPointF(0, 0), picture);
    return;
  }
  // Qt's raster engine blends a tall picture in a format it has no direct
  // path for (8-bit grey) on its thread pool, which starts two threads, and
  // their stacks and memory arenas, for one paint. Drawn one to one in bands
  // of kBandRows rows it stays on this thread, with the same pixels.
  const qreal picture_ratio = picture.devicePixelRatio();
  for (int y = 0; y < picture.height(); y += kBandRows) {
    const int rows = std::min(kBandRows, picture.height() - y);
    painter.drawPixmap(QPointF(0, y / picture_ratio), picture,
                       QRectF(0, y, picture.width(), rows));
  }
}
