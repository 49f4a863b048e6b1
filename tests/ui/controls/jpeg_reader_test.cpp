// The JPEG reader: libjpeg's pixels for grey and colour pictures, the same
// as Qt's reader (which decodes with the same library) gives, and an
// Exception with libjpeg's reason for what it cannot read.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>

#include "calc/errors.h"
#include "tests/ui/ui_test_main.h"
#include "ui/controls/jpeg_reader.h"
#include "ui/controls/timage.h"

namespace {

// Encodes through an in-memory buffer, so the bytes are whole once the writer succeeds. A failure
// ends the process, and no test row is ever built from a half-written picture.
QByteArray Encode(const QImage& image, int quality, bool progressive) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(image))
    qFatal("cannot encode a JPEG: %s", qPrintable(writer.errorString()));
  return bytes;
}

// Empty when both are the same size and the same colours.
QString Difference(const QImage& ours, const QImage& qts) {
  // The sizes come first because the loops below use one pair of bounds for both images.
  if (ours.size() != qts.size())
    return QStringLiteral("%1x%2, Qt's %3x%4")
        .arg(ours.width())
        .arg(ours.height())
        .arg(qts.width())
        .arg(qts.height());
  // pixel() gives a QRgb whatever the storage format, so an 8-bit grey image can be compared with
  // an RGB one. The format itself therefore needs its own check in the tests.
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x)
      if (ours.pixel(x, y) != qts.pixel(x, y))
        return QStringLiteral("pixel %1,%2 is #%3, Qt's #%4")
            .arg(x)
            .arg(y)
            .arg(ours.pixel(x, y), 8, 16, QLatin1Char('0'))
            .arg(qts.pixel(x, y), 8, 16, QLatin1Char('0'));
  return {};
}

// The fixed seed gives the same picture on every run, so a failing row can be repeated.
QImage Noise(int width, int height, QImage::Format format) {
  QRandomGenerator random(22);
  QImage image(width, height, format);
  // The OR makes each random value opaque: 0x00123456 becomes 0xFF123456.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, random.generate() | 0xFF000000u);
  return image;
}

QByteArray Resource(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    qFatal("no resource %s", qPrintable(name));
  return file.readAll();
}

}  // namespace

class JpegReaderTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowsPictureIsGreyAsQtReadsIt() {
    const QByteArray jpeg = Resource(QStringLiteral(":/rig.jpg"));
    const QImage ours = ReadJpeg(jpeg);
    QCOMPARE(ours.format(), QImage::Format_Grayscale8);
    QCOMPARE(ours.size(), QSize(205, 229));
    QCOMPARE(Difference(ours, QImage::fromData(jpeg, "jpeg")), QString());
    // And what the control holds is that.
    QCOMPARE(TImage::ReadPicture(QStringLiteral(":/rig.jpg")), ours);
  }

  void picturesAsQtReadsThem_data() {
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QImage::Format>("format");
    // JPEG codes blocks of 8x8 samples, and neither size is a multiple of 8 (37 = 4 * 8 + 5, 19 =
    // 2 * 8 + 3), so the partly filled blocks at the right and bottom edges are read too.
    const QImage grey = Noise(37, 29, QImage::Format_Grayscale8);
    const QImage colour = Noise(19, 23, QImage::Format_RGB32);
    // Three qualities, two scan layouts and two pictures make 12 rows, named like "grey 75
    // progressive".
    for (const int quality : {1, 75, 100}) {
      for (const bool progressive : {false, true}) {
        const QByteArray q = QByteArray::number(quality) +
                             (progressive ? " progressive" : " baseline");
        QTest::newRow("grey " + q)
            << Encode(grey, quality, progressive) << QImage::Format_Grayscale8;
        QTest::newRow("colour " + q)
            << Encode(colour, quality, progressive) << QImage::Format_RGB888;
      }
    }
    QTest::newRow("one pixel")
        << Encode(Noise(1, 1, QImage::Format_Grayscale8), 50, false)
        << QImage::Format_Grayscale8;
  }
  void picturesAsQtReadsThem() {
    QFETCH(QByteArray, jpeg);
    QFETCH(QImage::Format, format);
    const QImage ours = ReadJpeg(jpeg);
    QCOMPARE(ours.format(), format);
    QCOMPARE(Difference(ours, QImage::fromData(jpeg, "jpeg")), QString());
  }

  void whatItCannotReadThrows_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = Resource(QStringLiteral(":/rig.jpg"));
    QTest::newRow("empty") << QByteArray();
    // The length is given because the literal holds NULs: without it the array would end after the
    // 8 signature bytes.
    QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0", 12);
    QTest::newRow("the start marker only") << jpeg.left(2);
    QTest::newRow("cut inside the headers") << jpeg.left(100);
    QByteArray twelveBit = jpeg;
    // FF C0 marks a baseline frame header. Two marker bytes and two length bytes precede the
    // precision, hence the offset of 4 below.
    const qsizetype frame = twelveBit.indexOf("\xFF\xC0");
    // If the marker were absent, indexOf would give -1 and the write below would land on byte 3.
    // QVERIFY returns first, without adding the row.
    QVERIFY(frame > 0);
    twelveBit[frame + 4] = 12;  // the precision, which this libjpeg lacks
    QTest::newRow("12-bit") << twelveBit;
  }
  void whatItCannotReadThrows() {
    QFETCH(QByteArray, bytes);
    try {
      const QImage image = ReadJpeg(bytes);
      QFAIL(qPrintable(QStringLiteral("read as %1x%2")
                           .arg(image.width())
                           .arg(image.height())));
    } catch (const Exception& e) {
      // libjpeg's reason follows ours.
      const QString message = QString::fromUtf8(e.what());
      // The prefix has 21 characters, so a size above 25 asks for at least five more of reason.
      QVERIFY2(message.startsWith(QLatin1String("not a readable JPEG: ")) &&
                   message.size() > 25,
               qPrintable(message));
    }
  }

  void theControlNamesAPictureItCannotRead() {
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("not a picture");
    // Closing flushes the text to disk before the picture is opened by name; the file itself lasts
    // until `file` is destroyed.
    file.close();
    try {
      TImage::ReadPicture(file.fileName());
      QFAIL("read");
    } catch (const Exception& e) {
      QVERIFY2(QString::fromUtf8(e.what()).startsWith(
                   "Cannot read the picture " + file.fileName() + ": "),
               e.what());
    }
    // For a resource that does not exist, only the exception's type is held, not its message.
    QVERIFY_THROWS_EXCEPTION(Exception,
                             TImage::ReadPicture(QStringLiteral(":/none.jpg")));
  }
};

FREIJO_UI_TEST_MAIN(JpegReaderTest)
#include "jpeg_reader_test.moc"
