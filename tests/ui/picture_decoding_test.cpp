// The window's picture, decoded without Qt's JPEG plugin: the same pixels
// as Qt's reader (libjpeg) gives, for the picture itself and for grey JPEGs
// made to stress the inverse transform and the clamping; other kinds of
// JPEG are left to Qt's reader.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>

#include <functional>

#include "tests/ui/ui_test_main.h"
#include "ui/baseline_jpeg.h"
#include "ui/timage.h"

namespace {

// Encodes in memory with Qt's own JPEG writer, so no test needs a sample file. A Grayscale8 image
// becomes a one-component JPEG and an RGB32 one a colour JPEG.
QByteArray Encode(const QImage& image, int quality, bool optimized,
                  bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  // Optimized writing fits the Huffman tables to the image, so a decoder that assumed the standard
  // tables would fail on these rows.
  writer.setOptimizedWrite(optimized);
  writer.setProgressiveScanWrite(progressive);
  // A failed write ends the test program, so callers never get an incomplete JPEG to compare.
  if (!writer.write(image))
    qFatal("cannot encode a JPEG: %s", qPrintable(writer.errorString()));
  return bytes;
}

// Empty when both are the same size and the same grey levels.
QString Difference(const QImage& ours, const QImage& qts) {
  // Sizes come first because the loops below index both images by the bounds of `ours`.
  if (ours.size() != qts.size())
    return QStringLiteral("%1x%2, Qt's %3x%4")
        .arg(ours.width())
        .arg(ours.height())
        .arg(qts.width())
        .arg(qts.height());
  // One byte a pixel on both sides, whatever format each reader returned, so a scan line can be
  // indexed by x.
  const QImage a = ours.convertToFormat(QImage::Format_Grayscale8);
  const QImage b = qts.convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.constScanLine(y)[x] != b.constScanLine(y)[x])
        return QStringLiteral("pixel %1,%2 is %3, Qt's %4")
            .arg(x)
            .arg(y)
            .arg(a.constScanLine(y)[x])
            .arg(b.constScanLine(y)[x]);
  return {};
}

// `level` must stay within 0 to 255, as the cast would wrap anything else.
QImage Grey(int width, int height, const std::function<int(int, int)>& level) {
  QImage image(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.scanLine(y)[x] = static_cast<uchar>(level(x, y));
  return image;
}

}  // namespace

class PictureDecodingTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowsPictureAsQtDecodesIt() {
    QFile file(QStringLiteral(":/rig.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();
    const QImage ours = DecodeBaselineGreyJpeg(jpeg);
    // A null image means the decoder declined the file; checked first, it isn't reported as a mere
    // size difference.
    QVERIFY2(!ours.isNull(), "the picture was left to Qt's reader");
    QCOMPARE(ours.format(), QImage::Format_Grayscale8);
    const QImage qts = QImage::fromData(jpeg, "jpeg");
    QCOMPARE(Difference(ours, qts), QString());
    QCOMPARE(ours.dotsPerMeterX(), qts.dotsPerMeterX());
    QCOMPARE(ours.dotsPerMeterY(), qts.dotsPerMeterY());
    // And what the control holds is that.
    QCOMPARE(Difference(TImage::ReadPicture(QStringLiteral(":/rig.jpg")), qts),
             QString());
  }

  void greyJpegsAsQtDecodesThem_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("optimized");
    // The fixed seed gives the same noise on every run, so a failing pixel can be reproduced.
    QRandomGenerator random(22);
    // 37 by 29 is no multiple of 8: the JPEG holds 5 by 4 blocks, 40 by 32 pixels, and the surplus
    // must be cropped.
    const QImage noise =
        Grey(37, 29, [&](int, int) { return int(random.bounded(256)); });
    // Black and white in a checkerboard of single pixels: the largest
    // coefficients there are, and an inverse transform that overshoots
    // both ends of the range.
    const QImage checker =
        Grey(64, 16, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
    // The level wraps, from 255 at x = 51 to 4 at x = 52 in the top row, which puts sharp edges
    // among smooth slopes. The ninth row needs a second row of blocks for a single line of pixels.
    const QImage ramp =
        Grey(203, 9, [](int x, int y) { return (x * 5 + y * 17) % 256; });
    const QImage flat = Grey(8, 8, [](int, int) { return 131; });
    // From the coarsest quantisation to the finest, with both kinds of Huffman table: 30 rows with
    // the three images.
    for (int quality : {1, 30, 75, 90, 100}) {
      for (bool optimized : {false, true}) {
        const QByteArray q =
            QByteArray::number(quality) + (optimized ? " optimized" : "");
        QTest::newRow("noise " + q) << noise << quality << optimized;
        QTest::newRow("checker " + q) << checker << quality << optimized;
        QTest::newRow("ramp " + q) << ramp << quality << optimized;
      }
    }
    QTest::newRow("one flat block") << flat << 90 << false;
    QTest::newRow("one pixel")
        << Grey(1, 1, [](int, int) { return 7; }) << 50 << false;
  }
  void greyJpegsAsQtDecodesThem() {
    QFETCH(QImage, image);
    QFETCH(int, quality);
    QFETCH(bool, optimized);
    const QByteArray jpeg = Encode(image, quality, optimized);
    const QImage ours = DecodeBaselineGreyJpeg(jpeg);
    QVERIFY2(!ours.isNull(), "not decoded");
    QCOMPARE(Difference(ours, QImage::fromData(jpeg, "jpeg")), QString());
  }

  void otherJpegsAreLeftToQt_data() {
    QTest::addColumn<QByteArray>("jpeg");
    // Holds each level from 0 to 255 once, 255 at x = 15, y = 15.
    const QImage grey = Grey(16, 16, [](int x, int y) { return x * 16 + y; });
    QImage colour(16, 16, QImage::Format_RGB32);
    colour.fill(qRgb(200, 30, 60));
    QTest::newRow("colour") << Encode(colour, 90, false);
    QTest::newRow("progressive") << Encode(grey, 90, false, true);
    // The first 100 bytes end among the header segments, before any pixel data.
    QTest::newRow("cut before the scan") << Encode(grey, 90, false).left(100);
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("empty") << QByteArray();
  }
  void otherJpegsAreLeftToQt() {
    QFETCH(QByteArray, jpeg);
    // The decoder has to answer with a null image, not a partial one, for input it does not take.
    QVERIFY(DecodeBaselineGreyJpeg(jpeg).isNull());
  }

  void aColourPictureStillShows() {
    // What the decoder leaves goes to Qt's reader, which still reads it.
    QImage colour(10, 6, QImage::Format_RGB32);
    colour.fill(qRgb(0, 0, 255));
    QTemporaryFile file;
    // Opening creates the file and settles its name, which ReadPicture needs below.
    QVERIFY(file.open());
    file.write(Encode(colour, 95, false));
    // Closing flushes the bytes to disk before they are read back by name; the file itself lasts
    // as long as `file`.
    file.close();
    const QImage read = TImage::ReadPicture(file.fileName());
    QCOMPARE(read.size(), QSize(10, 6));
    // JPEG is lossy, so blue need not be exactly 255. Had the picture been read as grey, blue
    // would be about 29 (0.114 * 255).
    QVERIFY(qBlue(read.pixel(5, 3)) > 200);
  }
};

FREIJO_UI_TEST_MAIN(PictureDecodingTest)
#include "picture_decoding_test.moc"
