// The window and the error box on light, dark and high-contrast desktops:
// drawn offscreen under each desktop palette, every text must stand out
// from its background by at least 3:1, the result by 4.5:1 (WCAG's
// contrast ratio of relative luminances), and the window must look the
// same as on a light desktop, since its fixed colours were chosen there.
#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>

#include "tests/ui/ui_test_main.h"
#include "ui/shell/application.h"
#include "ui/shell/error_box.h"
#include "ui/shell/tform1.h"

namespace {

double Luminance(QRgb rgb) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
         0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text's pixels against its background within `area` of `image`: the
// background is the commonest colour of the area's edge, which the text
// does not fill, the text its ink, the pixel that differs most from it.
struct TextContrast {
  QRgb background = 0;
  QRgb ink = 0;
  double ratio = 1;
  int ink_pixels = 0;  // pixels at least half as far from the background
};

TextContrast Measure(const QImage& image, const QRect& area) {
  const QRect inside = area.intersected(image.rect());
  QHash<QRgb, int> edge;
  QHash<QRgb, int> all;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
      ++all[pixel];
      if (y == inside.top() || y == inside.bottom() || x == inside.left() ||
          x == inside.right())
        ++edge[pixel];
    }
  TextContrast measured;
  int most = 0;
  for (auto it = edge.cbegin(); it != edge.cend(); ++it)
    if (it.value() > most) most = it.value(), measured.background = it.key();
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    const double ratio = Contrast(it.key(), measured.background);
    if (ratio > measured.ratio) measured.ratio = ratio, measured.ink = it.key();
  }
  for (auto it = all.cbegin(); it != all.cend(); ++it)
    if (Contrast(it.key(), measured.background) >= 1 + (measured.ratio - 1) / 2)
      measured.ink_pixels += it.value();
  return measured;
}

QString Hex(QRgb rgb) { return QColor(rgb).name(); }

// Palettes as desktops deliver them to Qt.
QPalette Uniform(const QHash<QPalette::ColorRole, QRgb>& colours) {
  QPalette palette;
  for (auto it = colours.cbegin(); it != colours.cend(); ++it)
    palette.setColor(it.key(), QColor(it.value()));
  return palette;
}

// GNOME's dark style through Qt's GTK platform theme (GTK_THEME=Adwaita:dark).
QPalette AdwaitaDark() {
  return Uniform({{QPalette::Window, 0x323232},
                  {QPalette::WindowText, 0xF0F0F0},
                  {QPalette::Base, 0x242424},
                  {QPalette::AlternateBase, 0x2B2B2B},
                  {QPalette::Text, 0xF0F0F0},
                  {QPalette::Button, 0x323232},
                  {QPalette::ButtonText, 0xF0F0F0},
                  {QPalette::BrightText, 0x4B4B4B},
                  {QPalette::Light, 0x4B4B4B},
                  {QPalette::Midlight, 0x2A2A2A},
                  {QPalette::Mid, 0x262626},
                  {QPalette::Dark, 0x212121},
                  {QPalette::Shadow, 0x191919},
                  {QPalette::Highlight, 0x308CC6},
                  {QPalette::HighlightedText, 0xF0F0F0}});
}

// The dark palette applications commonly give Qt's Fusion style.
QPalette FusionDark() {
  return Uniform({{QPalette::Window, 0x353535},
                  {QPalette::WindowText, 0xFFFFFF},
                  {QPalette::Base, 0x191919},
                  {QPalette::AlternateBase, 0x353535},
                  {QPalette::Text, 0xFFFFFF},
                  {QPalette::Button, 0x353535},
                  {QPalette::ButtonText, 0xFFFFFF},
                  {QPalette::BrightText, 0xFF0000},
                  {QPalette::Highlight, 0x2A82DA},
                  {QPalette::HighlightedText, 0x000000},
                  {QPalette::Light, 0x505050},
                  {QPalette::Dark, 0x232323},
                  {QPalette::Mid, 0x2C2C2C},
                  {QPalette::Shadow, 0x141414}});
}

// A high-contrast desktop: white on black.
QPalette HighContrast() {
  return Uniform({{QPalette::Window, 0x000000},
                  {QPalette::WindowText, 0xFFFFFF},
                  {QPalette::Base, 0x000000},
                  {QPalette::Text, 0xFFFFFF},
                  {QPalette::Button, 0x000000},
                  {QPalette::ButtonText, 0xFFFFFF},
                  {QPalette::Highlight, 0xFFFF00},
                  {QPalette::HighlightedText, 0x000000},
                  {QPalette::Light, 0xFFFFFF},
                  {QPalette::Dark, 0xFFFFFF},
                  {QPalette::Mid, 0xFFFFFF},
                  {QPalette::Shadow, 0xFFFFFF}});
}

}  // namespace

class ThemeContrastTest : public QObject {
  Q_OBJECT

  QPalette light_;
  QImage light_window_;
  QImage light_box_;
  QImage light_scrolled_;

  // Each text of the window with the area it is drawn in: a label's whole
  // rectangle, a field's or the button's inside its frame.
  static QList<QPair<QString, QRect>> TextAreas(const TForm1& form) {
    QList<QPair<QString, QRect>> areas;
    for (QObject* child : form.ClientArea()->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (!widget) continue;
      if (auto* label = qobject_cast<TLabel*>(widget))
        areas.append({label->objectName(), label->geometry()});
      else if (qobject_cast<TEdit*>(widget))
        areas.append(
            {widget->objectName(), widget->geometry().adjusted(3, 3, -3, -3)});
      else if (qobject_cast<TButton*>(widget))
        areas.append(
            {widget->objectName(), widget->geometry().adjusted(4, 4, -4, -4)});
    }
    return areas;
  }

 private slots:
  void initTestCase() {
    light_ = QApplication::palette();
    // The fields' caret stays shown: every drawing of the window is the same.
    QApplication::setCursorFlashTime(0);
  }
  void cleanupTestCase() { QApplication::setPalette(light_); }

  void readableOnEveryDesktop_data() {
    QTest::addColumn<QPalette>("desktop");
    // The light one first: the others are compared with it.
    QTest::newRow("light") << QApplication::palette();
    QTest::newRow("GTK Adwaita dark") << AdwaitaDark();
    QTest::newRow("Fusion dark") << FusionDark();
    QTest::newRow("high contrast") << HighContrast();
  }
  void readableOnEveryDesktop() {
    QFETCH(QPalette, desktop);
    QApplication::setPalette(desktop);
    auto restore = qScopeGuard([this] { QApplication::setPalette(light_); });

    auto form = std::make_unique<TForm1>(Application());
    Form1 = form.get();
    auto clear = qScopeGuard([] { Form1 = nullptr; });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->Button1->click();
    QCOMPARE(form->Edit5->text(), QStringLiteral("70,77 kgf"));
    form->Edit1->deselect();
    const QImage window = form->ClientArea()->grab().toImage();

    QStringList unreadable;
    for (const auto& [name, area] : TextAreas(*form)) {
      const TextContrast measured = Measure(window, area);
      const double least = name == QLatin1String("Edit5") ? 4.5 : 3.0;
      qInfo("%-8s %-8s on %s: %5.2f:1", qPrintable(name),
            qPrintable(Hex(measured.ink)), qPrintable(Hex(measured.background)),
            measured.ratio);
      if (measured.ink_pixels < 10)
        unreadable << name + QStringLiteral(": no text found");
      else if (measured.ratio < least)
        unreadable << QStringLiteral("%1: %2 on %3 stands at %4:1, below %5:1")
                          .arg(name, Hex(measured.ink),
                               Hex(measured.background))
                          .arg(measured.ratio, 0, 'f', 2)
                          .arg(least);
    }
    QVERIFY2(unreadable.isEmpty(),
             qPrintable(unreadable.join(QStringLiteral("; "))));

    // The error box, over the window.
    ErrorBox box(QStringLiteral("freijo"), QStringLiteral("Divisão por zero."),
                 true, form.get());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage box_image = box.grab().toImage();
    // Where a control is in the box's picture: it may sit in a container
    // of the box's (the OK button does in its button box).
    const auto in_box = [&box](const QWidget* widget) {
      return QRect(widget->mapTo(&box, QPoint(0, 0)), widget->size());
    };
    QList<QPair<QString, QRect>> box_areas;
    for (QLabel* label : box.findChildren<QLabel*>())
      if (!label->text().isEmpty())
        box_areas.append({QStringLiteral("message"), in_box(label)});
    QAbstractButton* ok = box.OkButton();
    QVERIFY(ok);
    // The caption only, right of the button's icon when it has one.
    const int icon = ok->icon().isNull() ? 0 : ok->iconSize().width() + 4;
    box_areas.append(
        {QStringLiteral("OK"), in_box(ok).adjusted(4 + icon, 4, -4, -4)});
    QCOMPARE(box_areas.size(), 2);
    for (const auto& [name, area] : box_areas) {
      const TextContrast measured = Measure(box_image, area);
      qInfo("box %-7s %-8s on %s: %5.2f:1", qPrintable(name),
            qPrintable(Hex(measured.ink)), qPrintable(Hex(measured.background)),
            measured.ratio);
      QVERIFY2(measured.ink_pixels >= 10,
               qPrintable(name + QStringLiteral(": no text found")));
      QVERIFY2(measured.ratio >= 3.0,
               qPrintable(QStringLiteral("box %1: %2:1")
                              .arg(name)
                              .arg(measured.ratio, 0, 'f', 2)));
    }
    box.close();

    // The scrolling view is made only when the window gets smaller than its
    // controls; it and its scroll bars take the designed palette all the
    // same.
    form->resize(300, 150);
    QTRY_VERIFY(form->ScrollBox() != nullptr);
    QTRY_VERIFY(form->ScrollBox()->verticalScrollBar()->isVisible());
    const QImage scrolled = form->grab().toImage();

    // As designed: the same pixels as on the light desktop.
    if (light_window_.isNull()) {
      light_window_ = window;
      light_box_ = box_image;
      light_scrolled_ = scrolled;
      return;
    }
    QVERIFY2(window == light_window_,
             "the window is drawn otherwise than on a light desktop");
    QVERIFY2(box_image == light_box_,
             "the error box is drawn otherwise than on a light desktop");
    QVERIFY2(scrolled == light_scrolled_,
             "the scrolling view is drawn otherwise than on a light desktop");
  }
};

FREIJO_UI_TEST_MAIN(ThemeContrastTest)
#include "theme_contrast_test.moc"
