// The window's picture on screen: drawn one to one on the GUI thread, with
// the pixels of the picture drawn whole. Qt's raster engine would otherwise
// hand the blend of a tall 8-bit grey picture to its thread pool, two more
// threads for one paint. Run at Qt's device pixel ratio 1 and, once more
// (QT_SCALE_FACTOR=2), at 2, where the twice-size variant is drawn.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "tests/ui/ui_test_main.h"
#include "ui/controls/timage.h"

namespace {

int ThreadsOfThisProcess() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                              .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                              .size());
}

// Empty when both hold the same pixels.
QString Difference(const QImage& shot, const QImage& expected) {
  if (shot.size() != expected.size())
    return QStringLiteral("%1x%2, expected %3x%4")
        .arg(shot.width())
        .arg(shot.height())
        .arg(expected.width())
        .arg(expected.height());
  const QImage a = shot.convertToFormat(QImage::Format_RGB32);
  const QImage b = expected.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("pixel %1,%2 is #%3, expected #%4")
            .arg(x)
            .arg(y)
            .arg(a.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
            .arg(b.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
  return {};
}

}  // namespace

class PictureDrawingTest : public QObject {
  Q_OBJECT

 private slots:
  void drawnOnThisThreadAsDrawnWhole() {
    const QColor background(0x12, 0x80, 0x40);
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(260, 280);
    auto* image = new TImage(&window);
    image->SetPicture(QStringLiteral(":/rig.jpg"));
    // Larger than the picture, so its edges meet the background.
    image->setGeometry(7, 9, 240, 260);
    const qreal ratio = window.devicePixelRatioF();
    const QPixmap picture = image->PictureFor(ratio);
    QVERIFY(picture.height() > 2 * TImage::kBandRows);
    if (ratio == 2.0) QCOMPARE(picture.devicePixelRatio(), 2.0);

    const int threads = ThreadsOfThisProcess();
    const QImage shot = window.grab().toImage();
    QCOMPARE(ThreadsOfThisProcess(), threads);

    QImage expected(shot.size(), QImage::Format_RGB32);
    expected.setDevicePixelRatio(shot.devicePixelRatio());
    expected.fill(background);
    {
      QPainter painter(&expected);
      painter.drawPixmap(QPointF(7, 9), picture);
    }
    QCOMPARE(Difference(shot, expected), QString());
  }
};

FREIJO_UI_TEST_MAIN(PictureDrawingTest)
#include "picture_drawing_test.moc"
