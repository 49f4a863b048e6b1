// The window's text on screens of more than one device pixel per pixel:
// letters evenly spaced, lines as wide as at one, and at one the text drawn
// exactly as Qt's own label draws it. Each label is rendered into images of
// 1, 1.25, 1.5, 2 and 3 device pixels per pixel; registered a second time
// at Qt's scale factor 2, where the edit boxes' screen is at 2 too.
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/ui/ui_test_main.h"
#include "ui/controls/tedit.h"
#include "ui/controls/tlabel.h"
#include "ui/shell/application.h"
#include "ui/shell/tform1.h"

namespace {

const char* const kLabels[] = {
    "Label1", "Label2", "Label3",  "Label4",  "Label5",  "Label6",  "Label7",
    "Label8", "Label9", "Label10", "Label11", "Label12", "Label13", "Label14"};
const double kRatios[] = {1.25, 1.5, 2, 3};

QImage Rendered(QWidget& widget, double ratio) {
  QImage image((QSizeF(widget.size()) * ratio).toSize(),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::magenta);  // shows through wherever nothing was painted
  widget.render(&image);
  return image;
}

// How far each pixel is from the background, 0 to 1.
double Ink(QRgb pixel, QRgb background) {
  return (std::abs(qRed(pixel) - qRed(background)) +
          std::abs(qGreen(pixel) - qGreen(background)) +
          std::abs(qBlue(pixel) - qBlue(background))) /
         765.0;
}

// Where the ink lies across the image: for each hundredth from 1 to 99 of
// the ink, the column (device pixels, interpolated) left of which it lies.
std::vector<double> InkQuantiles(const QImage& image, QRgb background) {
  std::vector<double> columns(static_cast<std::size_t>(image.width()), 0.0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      columns[static_cast<std::size_t>(x)] +=
          Ink(image.pixel(x, y), background);
  double total = 0;
  for (double c : columns) total += c;
  std::vector<double> quantiles;
  double below = 0;
  std::size_t x = 0;
  for (int q = 1; q <= 99; ++q) {
    const double wanted = total * q / 100.0;
    while (x < columns.size() && below + columns[x] < wanted)
      below += columns[x++];
    const double within = x < columns.size() && columns[x] > 0
                              ? (wanted - below) / columns[x]
                              : 0;
    quantiles.push_back(static_cast<double>(x) + within);
  }
  return quantiles;
}

// How many rows of the image hold ink.
int InkRows(const QImage& image, QRgb background) {
  int rows = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Ink(image.pixel(x, y), background) > 0.1) {
        ++rows;
        break;
      }
  return rows;
}

// The last ink column, in device pixels.
int InkEnd(const QImage& image, QRgb background) {
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = 0; y < image.height(); ++y)
      if (Ink(image.pixel(x, y), background) > 0.25) return x;
  return -1;
}

}  // namespace

class TextDensityTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;

  TLabel* Label(const QString& name) const {
    return form_->ClientArea()->findChild<TLabel*>(name,
                                                   Qt::FindDirectChildrenOnly);
  }
  QRgb Background() const { return form_->Color().rgb(); }

  // The label's caption as Qt draws it in `font` at `ratio`, from the same
  // baseline, in an image with room all round.
  QImage DrawnWithRoom(const QFont& font, const TLabel& label,
                       double ratio) const {
    const int room = 10;
    QImage image(
        (QSizeF(label.size() + QSize(label.width() / 10 + room, 2 * room)) *
         ratio)
            .toSize(),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(form_->Color());
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(label.palette().color(label.foregroundRole()));
    painter.drawText(QPointF(0, room + QFontMetricsF(label.font()).ascent()),
                     label.text());
    return image;
  }

 private slots:
  void initTestCase() {
    form_ = std::make_unique<TForm1>(Application());
    Form1 = form_.get();
    // The window's faces are a dependency of the program (fonts-liberation).
    QCOMPARE(QFontInfo(form_->Label3->font()).family(),
             QStringLiteral("Liberation Serif"));
  }
  void cleanupTestCase() {
    Form1 = nullptr;
    form_.reset();
  }

  void labels_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : kLabels)
      QTest::newRow(name) << QString::fromLatin1(name);
  }

  // At one device pixel per pixel the window is held pixel for pixel: a
  // label draws exactly what Qt's own label draws with its font and colour.
  void atOneAsQtDraws_data() { labels_data(); }
  void atOneAsQtDraws() {
    QFETCH(QString, name);
    TLabel* label = Label(name);
    QVERIFY(label);
    QLabel plain(label->text());
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.setTextFormat(Qt::PlainText);
    plain.setAlignment(label->alignment());
    plain.setMargin(0);
    plain.setIndent(0);
    plain.setAutoFillBackground(true);
    plain.setBackgroundRole(label->backgroundRole());
    plain.setForegroundRole(label->foregroundRole());
    plain.resize(label->size());
    QCOMPARE(Rendered(*label, 1), Rendered(plain, 1));
  }

  void aboveOne_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("ratio");
    for (const char* name : kLabels)
      for (double ratio : kRatios)
        QTest::addRow("%s at %g", name, ratio)
            << QString::fromLatin1(name) << ratio;
  }

  // Above one, every letter keeps its place in the design's own spacing,
  // but for a spacing that changes evenly along the line (what makes the
  // line as wide as at one): the ink's offsets from the same caption drawn
  // with design advances follow a straight line across it, within a device
  // pixel and half a pixel. Fully hinted advances, which Qt's glyphs
  // drawn in their design shapes do not follow there, put letters up to
  // 3 device pixels off at 2 ("e m", "Dis tancia").
  void aboveOneEvenlySpaced_data() { aboveOne_data(); }
  void aboveOneEvenlySpaced() {
    QFETCH(QString, name);
    QFETCH(double, ratio);
    TLabel* label = Label(name);
    QVERIFY(label);
    QFont design = label->font();
    design.setHintingPreference(QFont::PreferVerticalHinting);
    const QImage reference = DrawnWithRoom(design, *label, ratio);
    const QImage drawn = Rendered(*label, ratio);
    const std::vector<double> at = InkQuantiles(reference, Background());
    const std::vector<double> moved = InkQuantiles(drawn, Background());
    // The straight line through the offsets, by least squares.
    const auto n = static_cast<double>(at.size());
    double sx = 0;
    double sy = 0;
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
      const double x = at[i];
      const double y = moved[i] - at[i];
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    double worst = 0;
    for (std::size_t i = 0; i < at.size(); ++i)
      worst = std::max(worst,
                       std::abs(moved[i] - at[i] - (offset + slope * at[i])));
    const double allowed = 1.0 + ratio / 2.0;
    QVERIFY2(worst <= allowed,
             qPrintable(
                 QStringLiteral(
                     "ink up to %1 device px off an even spacing (allowed %2)")
                     .arg(worst, 0, 'f', 2)
                     .arg(allowed, 0, 'f', 2)));
  }

  // Above one the caption ends where it ends at one, so it still fits the
  // label's box and "kgf/cm" still meets its exponent: within a pixel.
  void aboveOneSameWidth_data() { aboveOne_data(); }
  void aboveOneSameWidth() {
    QFETCH(QString, name);
    QFETCH(double, ratio);
    TLabel* label = Label(name);
    QVERIFY(label);
    const int at_one = InkEnd(Rendered(*label, 1), Background());
    const int above = InkEnd(Rendered(*label, ratio), Background());
    QVERIFY(at_one >= 0 && above >= 0);
    const double shift = (above + 1) / ratio - (at_one + 1);
    QVERIFY2(
        std::abs(shift) <= 1.0,
        qPrintable(QStringLiteral("the ink ends at %1 px at 1, at %2 px at %3")
                       .arg(at_one + 1)
                       .arg((above + 1) / ratio, 0, 'f', 2)
                       .arg(ratio)));
  }

  // Above one nothing of the caption is cut off at the label's edges: it
  // has as many rows of ink as Qt draws of it in design outlines with room
  // all round (descenders reach below the hinted descent there: a 15 px
  // "g" 3.24 px down in a label 3 px deep below the baseline).
  void aboveOneNothingCut_data() { aboveOne_data(); }
  void aboveOneNothingCut() {
    QFETCH(QString, name);
    QFETCH(double, ratio);
    TLabel* label = Label(name);
    QVERIFY(label);
    QFont design = label->font();
    design.setHintingPreference(QFont::PreferVerticalHinting);
    const QImage reference = DrawnWithRoom(design, *label, ratio);
    const int rows = InkRows(Rendered(*label, ratio), Background());
    const int uncut = InkRows(reference, Background());
    QVERIFY2(rows >= uncut,
             qPrintable(
                 QStringLiteral("%1 rows of ink of %2").arg(rows).arg(uncut)));
  }

  // The edit boxes lay their text out with their own font: shown on a
  // screen above one it advances by design widths, and the box keeps the
  // height its font gives at one, 23 for the 13 px boxes and 30 for Edit5.
  // Painting changes nothing of the widget: a box given the other font by
  // hand keeps it through a paint.
  void editBoxesFollowTheScreen() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    const TEdit* const edits[] = {form_->Edit1, form_->Edit2, form_->Edit3,
                                  form_->Edit4, form_->Edit5};
    const int heights[] = {23, 23, 23, 23, 30};
    const bool above_one = form_->devicePixelRatioF() > 1;
    const QFont::HintingPreference wanted =
        above_one ? QFont::PreferVerticalHinting : QFont::PreferFullHinting;
    for (std::size_t i = 0; i < 5; ++i) {
      QCOMPARE(edits[i]->font().hintingPreference(), wanted);
      QCOMPARE(edits[i]->height(), heights[i]);
    }
    TEdit* const edit = form_->Edit2;
    QFont other = edit->font();
    other.setHintingPreference(above_one ? QFont::PreferFullHinting
                                         : QFont::PreferVerticalHinting);
    edit->setFont(other);
    edit->repaint();
    (void)edit->grab();
    QCOMPARE(edit->font().hintingPreference(), other.hintingPreference());
    form_->hide();
  }
};

FREIJO_UI_TEST_MAIN(TextDensityTest)
#include "text_density_test.moc"
