// The main window as the user meets it: its controls where the layout puts
// them, focus and keys, the picture under the button, resizing, scaling, and
// the calculate command wired to its fields.
#include <QAccessible>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontInfo>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "tests/ui/box_watcher.h"
#include "tests/ui/edit_menu_texts.h"
#include "tests/ui/shown_main_window.h"
#include "tests/ui/ui_test_main.h"
#include "ui/layout/layout_document.h"
#include "ui/look/designed_palette.h"
#include "ui/shell/application.h"
#include "ui/shell/tform1.h"

namespace {

QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName() : QStringLiteral("(nothing)");
}

QWidget* Control(TForm1& form, const QString& name) {
  return form.ClientArea()->findChild<QWidget*>(name,
                                                Qt::FindDirectChildrenOnly);
}

// The program's layout, as its reader gives it.
const LayoutDocument& Layout() {
  static const LayoutDocument document = [] {
    QFile file(QStringLiteral(":/TFORM1"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("no layout resource");
    LayoutReading reading = ReadLayoutDocument(file.readAll());
    if (!reading.Ok()) qFatal("%s", qPrintable(reading.faults.first().Text()));
    return reading.document;
  }();
  return document;
}

// What a colour the layout names is: a fixed colour is itself; a system
// colour is the light palette's the fixed ones were chosen against.
QColor ExpectedColour(const LayoutColor& colour) {
  if (!colour.system) return {QRgb(0xFF000000u | colour.rgb)};
  const QPalette palette = DesignedPalette();
  if (colour.name == QLatin1String("clWindowText"))
    return palette.color(QPalette::WindowText);
  if (colour.name == QLatin1String("clBtnText"))
    return palette.color(QPalette::ButtonText);
  if (colour.name == QLatin1String("clWindow"))
    return palette.color(QPalette::Base);
  return palette.color(QPalette::Button);
}

}  // namespace

Q_DECLARE_METATYPE(FontRecord)

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;

  bool ShowForm() {
    form_ = ShownMainWindow();
    return form_ != nullptr;
  }

 private slots:
  void init() { QVERIFY(ShowForm()); }

  void cleanup() {
    Form1 = nullptr;
    form_.reset();
  }

  void firstShow() {
    QCOMPARE(form_->windowTitle(), QString::fromUtf8("Escolha do Freijó"));
    QCOMPARE(FocusName(), QStringLiteral("Edit1"));
    QCOMPARE(form_->Edit1->selectedText(), QStringLiteral("63,00"));
    QCOMPARE(form_->Edit1->text(), QStringLiteral("63,00"));
    QCOMPARE(form_->Edit2->text(), QStringLiteral("1,90"));
    QCOMPARE(form_->Edit3->text(), QStringLiteral("1,90"));
    QCOMPARE(form_->Edit4->text(), QStringLiteral("975,00"));
    QCOMPARE(form_->Edit5->text(), QString());
    QCOMPARE(form_->frameGeometry(), QRect(192, 109, 643, 353));
    QCOMPARE(form_->Button1->isDefault(), false);
  }

  void tabOrder_data() {
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("reached");
    QTest::newRow("Tab") << false << QStringList{"Edit2", "Edit3",   "Edit4",
                                                 "Edit5", "Button1", "Edit1"};
    QTest::newRow("Shift+Tab")
        << true
        << QStringList{"Button1", "Edit5", "Edit4", "Edit3", "Edit2", "Edit1"};
  }
  void tabOrder() {
    QFETCH(bool, backwards);
    QFETCH(QStringList, reached);
    for (int i = 0; i < reached.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                      backwards ? Qt::ShiftModifier : Qt::NoModifier);
      QVERIFY2(FocusName() == reached[i],
               qPrintable(QStringLiteral("press %1: focus on %2, expected %3")
                              .arg(i + 1)
                              .arg(FocusName(), reached[i])));
      if (auto* edit = qobject_cast<TEdit*>(QApplication::focusWidget()))
        QVERIFY2(edit->selectedText() == edit->text(),
                 qPrintable(edit->objectName() +
                            QStringLiteral(": not all selected")));
    }
  }

  void arrowsOnTheButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("reached");
    QTest::newRow("Left") << int(Qt::Key_Left) << "Edit5";
    QTest::newRow("Up") << int(Qt::Key_Up) << "Edit5";
    QTest::newRow("Right") << int(Qt::Key_Right) << "Edit1";
    QTest::newRow("Down") << int(Qt::Key_Down) << "Edit1";
  }
  void arrowsOnTheButton() {
    QFETCH(int, key);
    QFETCH(QString, reached);
    form_->Button1->setFocus(Qt::TabFocusReason);
    QVERIFY(form_->Button1->isDefault());
    QTest::keyClick(form_->Button1, Qt::Key(key));
    QCOMPARE(FocusName(), reached);
    auto* edit = qobject_cast<TEdit*>(QApplication::focusWidget());
    QVERIFY(edit);
    QCOMPARE(edit->selectedText(), edit->text());
    QVERIFY2(!form_->Button1->isDefault(),
             "the default look stays after the focus left");
  }

  void keys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");
    const int none = Qt::NoModifier;
    QTest::newRow("Enter in Edit1")
        << "Edit1" << int(Qt::Key_Return) << none << 0;
    QTest::newRow("keypad Enter in Edit4")
        << "Edit4" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0;
    QTest::newRow("Enter in Edit5")
        << "Edit5" << int(Qt::Key_Return) << none << 0;
    QTest::newRow("Escape in Edit2")
        << "Edit2" << int(Qt::Key_Escape) << none << 0;
    QTest::newRow("Ctrl+Tab in Edit1")
        << "Edit1" << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Alt+Tab in Edit3")
        << "Edit3" << int(Qt::Key_Tab) << int(Qt::AltModifier) << 0;
    QTest::newRow("Enter on Button1")
        << "Button1" << int(Qt::Key_Return) << none << 1;
    QTest::newRow("keypad Enter on Button1")
        << "Button1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Space on Button1")
        << "Button1" << int(Qt::Key_Space) << none << 1;
    QTest::newRow("Escape on Button1")
        << "Button1" << int(Qt::Key_Escape) << none << 0;
  }
  void keys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);
    QSignalSpy spy(form_->Button1, &QPushButton::clicked);
    // Reached with Tab, as the user would.
    while (FocusName() != focus)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                    Qt::KeyboardModifiers(modifiers));
    QCOMPARE(spy.count(), clicks);
    QCOMPARE(form_->Edit5->text(),
             clicks ? QStringLiteral("70,77 kgf") : QString());
    QVERIFY2(form_->isVisible(), "the key closed the window");
    QCOMPARE(FocusName(), focus);
  }

  void typedResultIsReplaced() {
    form_->Edit5->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form_->Edit5, QStringLiteral("999 kgf"));
    QCOMPARE(form_->Edit5->text(), QStringLiteral("999 kgf"));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(form_->Edit5->text(), QStringLiteral("70,77 kgf"));
  }

  void clickPlacesTheCaretTabSelects() {
    // Click near the right end of Edit2's text: caret there, nothing selected.
    const QPoint at(form_->Edit2->width() - 4, form_->Edit2->height() / 2);
    QTest::mouseClick(form_->Edit2, Qt::LeftButton, {}, at);
    QCOMPARE(FocusName(), QStringLiteral("Edit2"));
    QVERIFY2(!form_->Edit2->hasSelectedText(), "a click selected text");
    QCOMPARE(form_->Edit2->cursorPosition(), form_->Edit2->text().size());
    // Tab away and back with Shift+Tab: everything selected.
    QTest::keyClick(form_->Edit2, Qt::Key_Tab);
    QTest::keyClick(form_->Edit3, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(FocusName(), QStringLiteral("Edit2"));
    QCOMPARE(form_->Edit2->selectedText(), QStringLiteral("1,90"));
  }

  void returningToTheWindowSelectsNothingAnew() {
    QTest::mouseClick(form_->Edit2, Qt::LeftButton, {}, QPoint(3, 5));
    QVERIFY(!form_->Edit2->hasSelectedText());
    QWidget other;
    other.setWindowTitle(QStringLiteral("another application"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(FocusName(), QStringLiteral("Edit2"));
    QVERIFY2(!form_->Edit2->hasSelectedText(),
             "re-activation selected the text");
  }

  // While another window is active the selection is not seen; it is still
  // there, and shows again when the window returns, selecting nothing anew.
  void selectionHiddenWhileInactive() {
    QTest::keyClick(form_->Edit1, Qt::Key_Tab);
    QCOMPARE(FocusName(), QStringLiteral("Edit2"));
    QCOMPARE(form_->Edit2->selectedText(), QStringLiteral("1,90"));
    const QColor highlight =
        form_->Edit2->palette().color(QPalette::Active, QPalette::Highlight);
    const auto highlighted = [&] {
      const QImage box = form_->Edit2->grab().toImage();
      int pixels = 0;
      for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
          if (QColor(box.pixel(x, y)) == highlight) ++pixels;
      return pixels;
    };
    const int shown = highlighted();
    QVERIFY2(shown > 50, qPrintable(QStringLiteral("%1 highlighted pixels "
                                                   "while active")
                                        .arg(shown)));
    QWidget other;
    other.setWindowTitle(QStringLiteral("another application"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(!form_->isActiveWindow());
    QCOMPARE(form_->Edit2->selectedText(), QStringLiteral("1,90"));
    QCOMPARE(highlighted(), 0);
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(FocusName(), QStringLiteral("Edit2"));
    QCOMPARE(form_->Edit2->selectedText(), QStringLiteral("1,90"));
    QCOMPARE(highlighted(), shown);
  }

  // The first shrink below what the controls occupy makes the scrolling
  // view; the view starts at the top-left corner whatever control has the
  // focus, and the focus stays where it was.
  void shrinkMovesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Edit4, 500x200") << "Edit4" << QSize(500, 200);
    QTest::newRow("Button1, 300x150") << "Button1" << QSize(300, 150);
    QTest::newRow("Edit5, 180x90") << "Edit5" << QSize(180, 90);
  }
  void shrinkMovesNothing() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QWidget* control = Control(*form_, name);
    if (qobject_cast<TEdit*>(control))
      QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, 5));
    else
      control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(FocusName(), name);
    const QPoint at = control->mapTo(form_.get(), QPoint(0, 0));
    QCOMPARE(form_->ScrollBox(), nullptr);
    form_->resize(size);
    QTRY_VERIFY(form_->ScrollBox() != nullptr);
    QScrollArea* scroll = form_->ScrollBox();
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QCOMPARE(FocusName(), name);
    QCOMPARE(QPoint(scroll->horizontalScrollBar()->value(),
                    scroll->verticalScrollBar()->value()),
             QPoint(0, 0));
    QCOMPARE(control->mapTo(form_.get(), QPoint(0, 0)), at);
  }

  void buttonCoversTheTopOfThePicture() {
    const QRect button = form_->Button1->geometry();
    const QRect image = form_->Image1->geometry();
    // Rows 0..24 of the picture, columns 29..179, lie under the button.
    QCOMPARE(button.intersected(image),
             QRect(image.left() + 29, image.top(), 151, 25));
    const QImage picture = form_->Image1->pixmap().toImage();
    const QImage window = form_->ClientArea()->grab().toImage();
    // The picture's "CARGA" lettering (rows 3..9) is there to be hidden...
    int dark_in_picture = 0;
    int dark_on_screen = 0;
    for (int y = 3; y <= 9; ++y)
      for (int x = 29; x <= 179; ++x) {
        if (qGray(picture.pixel(x, y)) < 100) ++dark_in_picture;
        const QRgb shown = window.pixel(image.left() + x, image.top() + y);
        if (shown != picture.pixel(x, y) && qGray(picture.pixel(x, y)) < 100)
          ++dark_on_screen;
      }
    QVERIFY2(dark_in_picture > 20, "the picture has no lettering at the top");
    // ...and the window shows the button there, not the picture.
    QCOMPARE(dark_on_screen, dark_in_picture);
    const QImage face =
        form_->Button1->grab().toImage().convertToFormat(window.format());
    // Inside its rounded edge (where the picture may shine through the
    // corners) the button is drawn exactly as it draws itself.
    const QRect inside =
        QRect(QPoint(0, 0), button.size()).adjusted(2, 2, -2, -2);
    int differing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        if (window.pixel(button.topLeft() + QPoint(x, y)) != face.pixel(x, y))
          ++differing;
    QCOMPARE(differing, 0);
    // Below the button the picture shows as it is: the arrow comes out of
    // the button's lower edge.
    for (int y = 25; y < 40; ++y)
      for (int x = 90; x <= 115; ++x)
        QCOMPARE(window.pixel(image.left() + x, image.top() + y),
                 picture.pixel(x, y));
  }

  void pictureAtNaturalSizeWithBackgroundStrips() {
    QCOMPARE(form_->Image1->pixmap().size(), QSize(205, 229));
    QCOMPARE(form_->Image1->size(), QSize(209, 233));
    const QImage window = form_->ClientArea()->grab().toImage();
    const QRect image = form_->Image1->geometry();
    const QColor background = form_->Color();
    for (const QPoint& strip :
         {QPoint(206, 100), QPoint(208, 0), QPoint(100, 230), QPoint(208, 232)})
      QCOMPARE(QColor(window.pixel(image.topLeft() + strip)), background);
    // Elsewhere the picture shows pixel for pixel.
    const QImage picture = form_->Image1->pixmap().toImage();
    for (int y = 120; y < 130; ++y)
      for (int x = 0; x < 205; ++x)
        QCOMPARE(window.pixel(image.left() + x, image.top() + y),
                 picture.pixel(x, y));
  }

  void narrowWindowScrolls() {
    QList<QRect> before;
    const QList<QWidget*> controls =
        form_->ClientArea()->findChildren<QWidget*>(QString(),
                                                    Qt::FindDirectChildrenOnly);
    QCOMPARE(controls.size(), 21);
    for (QWidget* control : controls) before.append(control->geometry());
    // No scrolling view while the window holds what the controls occupy.
    QCOMPARE(form_->ScrollBox(), nullptr);
    QCOMPARE(form_->ClientArea()->parentWidget(), form_.get());
    // Made when the window gets narrower, the view leaves the focused edit
    // box its focus, its selection and its cursor.
    form_->Edit2->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(FocusName(), QStringLiteral("Edit2"));
    form_->Edit2->setSelection(3, -2);
    form_->resize(400, form_->height());
    QTRY_VERIFY(form_->ScrollBox() != nullptr);
    QScrollArea* scroll = form_->ScrollBox();
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
    QCOMPARE(FocusName(), QStringLiteral("Edit2"));
    QCOMPARE(form_->Edit2->selectionStart(), 1);
    QCOMPARE(form_->Edit2->selectedText(), form_->Edit2->text().mid(1, 2));
    QCOMPARE(form_->Edit2->cursorPosition(), 1);
    // Wider again, the view stays and its scroll bars go.
    form_->resize(700, 400);
    QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    form_->resize(400, form_->height());
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
    for (int i = 0; i < controls.size(); ++i)
      QVERIFY2(controls[i]->geometry() == before[i],
               qPrintable(controls[i]->objectName() +
                          QStringLiteral(" moved or shrank")));
    // Tabbing to the button, right of the view, scrolls it in.
    while (FocusName() != QStringLiteral("Button1"))
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(scroll->horizontalScrollBar()->value() > 0);
    const QRect shown(-form_->ClientArea()->pos(), scroll->viewport()->size());
    QVERIFY2(shown.contains(form_->Button1->geometry()),
             "Button1 not scrolled into view");
    // A larger window shows more background, no scroll bars.
    form_->resize(800, 500);
    QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
  }

  // A small window; the focus moves by a key to a control outside the view.
  void focusShowsTheWholeControl_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QPoint>("scrolledTo");  // where the view starts
    QTest::newRow("Shift+Tab to Edit1")
        << "Edit2" << true << "Edit1" << QPoint(10000, 10000);
    QTest::newRow("Tab to Edit4")
        << "Edit3" << false << "Edit4" << QPoint(10000, 10000);
    QTest::newRow("Tab to Button1")
        << "Edit5" << false << "Button1" << QPoint(0, 10000);
    QTest::newRow("Tab back to Edit1")
        << "Button1" << false << "Edit1" << QPoint(10000, 10000);
  }
  void focusShowsTheWholeControl() {
    QFETCH(QString, from);
    QFETCH(bool, backwards);
    QFETCH(QString, to);
    QFETCH(QPoint, scrolledTo);
    form_->resize(180, 90);
    QTRY_VERIFY(form_->ScrollBox() != nullptr);
    QScrollArea* scroll = form_->ScrollBox();
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    Control(*form_, from)->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(FocusName(), from);
    scroll->horizontalScrollBar()->setValue(scrolledTo.x());
    scroll->verticalScrollBar()->setValue(scrolledTo.y());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(FocusName(), to);
    const QRect shown(-form_->ClientArea()->pos(), scroll->viewport()->size());
    QVERIFY2(
        shown.contains(Control(*form_, to)->geometry()),
        qPrintable(
            QStringLiteral(
                "%1 at (%2,%3) %4x%5 not wholly in the view at (%6,%7) %8x%9")
                .arg(to)
                .arg(Control(*form_, to)->x())
                .arg(Control(*form_, to)->y())
                .arg(Control(*form_, to)->width())
                .arg(Control(*form_, to)->height())
                .arg(shown.x())
                .arg(shown.y())
                .arg(shown.width())
                .arg(shown.height())));
  }

  // Keys the focused control does not use leave the view where it is.
  void keysNeverScrollTheForm_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("Down in Edit1") << "Edit1" << int(Qt::Key_Down);
    QTest::newRow("PageDown in Edit1") << "Edit1" << int(Qt::Key_PageDown);
    QTest::newRow("PageUp in Edit4") << "Edit4" << int(Qt::Key_PageUp);
    QTest::newRow("Up in Edit4") << "Edit4" << int(Qt::Key_Up);
    QTest::newRow("PageDown on Button1") << "Button1" << int(Qt::Key_PageDown);
  }
  void keysNeverScrollTheForm() {
    QFETCH(QString, name);
    QFETCH(int, key);
    form_->resize(300, 150);
    QTRY_VERIFY(form_->ScrollBox() != nullptr);
    QScrollArea* scroll = form_->ScrollBox();
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QWidget* control = Control(*form_, name);
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(FocusName(), name);
    const QPoint before(scroll->horizontalScrollBar()->value(),
                        scroll->verticalScrollBar()->value());
    QTest::keyClick(control, Qt::Key(key));
    QCOMPARE(FocusName(), name);
    QCOMPARE(QPoint(scroll->horizontalScrollBar()->value(),
                    scroll->verticalScrollBar()->value()),
             before);
  }

  // Measured with the faces' hinted whole-pixel advances and no kerning, the
  // labels take the widths the layout stores. Label2 is our own byline,
  // measured nowhere else; Label1 (24 px) stays 5 px short: Liberation
  // Serif's hinting at that size gives some of its letters narrower advances
  // than the layout's face did.
  void labelsTakeTheStoredWidths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("tolerance");
    for (const ControlRecord& control : Layout().controls) {
      if (control.kind != ControlKind::kLabel ||
          control.name == QLatin1String("Label2"))
        continue;
      const int tolerance = control.name == QLatin1String("Label1") ? 5 : 1;
      QTest::newRow(qPrintable(control.name))
          << control.name << control.bounds.width() << tolerance;
    }
  }
  void labelsTakeTheStoredWidths() {
    QFETCH(QString, name);
    QFETCH(int, stored);
    QFETCH(int, tolerance);
    // The window's faces are a dependency of the program (fonts-liberation).
    QCOMPARE(QFontInfo(form_->Label3->font()).family(),
             QStringLiteral("Liberation Serif"));
    const int width = Control(*form_, name)->width();
    QVERIFY2(qAbs(width - stored) <= tolerance,
             qPrintable(QStringLiteral("%1 is %2 wide, stored %3")
                            .arg(name)
                            .arg(width)
                            .arg(stored)));
  }

  void unitReadsAsOne() {
    // "kgf/cm" ends where the exponent begins: kgf/cm².
    const int gap =
        form_->Label4->x() - (form_->Label3->x() + form_->Label3->width());
    QVERIFY2(gap >= 0 && gap <= 2,
             qPrintable(QStringLiteral("gap of %1 px").arg(gap)));
  }

  void editMenuInTheUsersLanguage() {
    // The tests run under pt_BR.UTF-8. The menu is asked for as the right
    // button asks (Qt's catalogue comes in with the first one); the edit
    // box pops it up and returns.
    const QStringList texts = EditMenuTexts(form_->Edit1);
    QVERIFY2(!texts.isEmpty(), "no menu popped up");
    QCOMPARE(texts, kPortugueseEditMenu);
  }

  void sharpPictureForHighDensity_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("1") << qreal(1) << QSize(205, 229);
    QTest::newRow("1.25") << qreal(1.25) << QSize(410, 458);
    QTest::newRow("2") << qreal(2) << QSize(410, 458);
    QTest::newRow("3") << qreal(3) << QSize(410, 458);
  }
  void sharpPictureForHighDensity() {
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    const QPixmap picture = form_->Image1->PictureFor(ratio);
    QCOMPARE(picture.size(), pixels);
    // Always the picture's natural size in the window's pixels.
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(205, 229));
  }

  void storedGeometryAtTextHeight13_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("stored");
    QCOMPARE(Layout().controls.size(), std::size_t(21));
    for (const ControlRecord& control : Layout().controls)
      QTest::newRow(qPrintable(control.name)) << control.name << control.bounds;
  }
  void storedGeometryAtTextHeight13() {
    QFETCH(QString, name);
    QFETCH(QRect, stored);
    QCOMPARE(form_->ScreenTextHeight(), 13);
    QWidget* control = Control(*form_, name);
    QVERIFY(control);
    QCOMPARE(control->pos(), stored.topLeft());
    // Labels take the size of their captions and edit boxes the height of
    // their fonts; with the substitute fonts a label may come out up to 25
    // px wider or narrower and 2 px taller or shorter than it measured where
    // the layout was made. The edit boxes come out at their stored heights,
    // 23 and 30, and everything else keeps its stored size.
    int width_slack = 0;
    int height_slack = 0;
    if (qobject_cast<TLabel*>(control)) width_slack = 25, height_slack = 2;
    if (qobject_cast<TEdit*>(control)) height_slack = 0;
    QVERIFY2(qAbs(control->width() - stored.width()) <= width_slack &&
                 qAbs(control->height() - stored.height()) <= height_slack,
             qPrintable(QStringLiteral("%1 is %2x%3, stored %4x%5")
                            .arg(name)
                            .arg(control->width())
                            .arg(control->height())
                            .arg(stored.width())
                            .arg(stored.height())));
  }

  void fontsAndColours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<FontRecord>("font");
    for (const ControlRecord& control : Layout().controls)
      if (control.font)
        QTest::newRow(qPrintable(control.name))
            << control.name << *control.font;
  }
  void fontsAndColours() {
    QFETCH(QString, name);
    QFETCH(FontRecord, font);
    QWidget* control = Control(*form_, name);
    QVERIFY(control);
    QCOMPARE(control->font().pixelSize(), font.height);
    QCOMPARE(control->font().bold(), font.bold);
    QCOMPARE(control->font().italic(), font.italic);
    const QString family = QFontInfo(control->font()).family();
    // Times New Roman's metric twin; the window's own face for MS Sans Serif.
    if (font.face == QLatin1String("Times New Roman"))
      QCOMPARE(family, QStringLiteral("Liberation Serif"));
    else if (font.face == Layout().window.font.face)
      QCOMPARE(family, QFontInfo(form_->font()).family());
    else
      QFAIL(qPrintable(
          QStringLiteral("%1: no face expected for %2").arg(name, font.face)));
    QCOMPARE(control->palette().color(control->foregroundRole()),
             ExpectedColour(font.color));
  }

  void labelsPaintTheWindowColour() {
    const QImage window = form_->ClientArea()->grab().toImage();
    const QColor background = form_->Color();
    QCOMPARE(background, DesignedPalette().color(QPalette::Button));
    // The last pixel column of a label lies past its text's ink.
    for (TLabel* label : {form_->Label1, form_->Label2, form_->Label13}) {
      QCOMPARE(label->autoFillBackground(), true);
      const QPoint corner = label->geometry().bottomRight();
      QCOMPARE(QColor(window.pixel(corner)), background);
    }
  }

  void scaledForTextHeight16() {
    // A screen whose pixels per inch make the window's "0" 16 px high.
    std::unique_ptr<TForm1> scaled;
    for (int ppi = 97; ppi <= 240 && !scaled; ++ppi) {
      auto candidate = std::make_unique<TForm1>(nullptr, ppi);
      if (candidate->ScreenTextHeight() == 16) scaled = std::move(candidate);
    }
    if (!scaled) QSKIP("no screen density gives a 16 px \"0\" with this font");
    QCOMPARE(scaled->Image1->geometry().left(), 512);
    QCOMPARE(scaled->Image1->geometry().left() + scaled->Image1->width(), 769);
    QCOMPARE(scaled->Image1->width(), 257);
    QCOMPARE(scaled->Image1->pixmap().size(), QSize(205, 229));
    // 445 -> 548, right edge 596 -> 734 (733.5, half away from zero)
    QCOMPARE(scaled->Button1->geometry(), QRect(548, 79, 186, 31));
    // 24 px is 18 pt; 18 x 16 / 13 = 22 pt at the screen's density.
    QVERIFY(scaled->Label1->font().pixelSize() > 24);
    // Label1 (stored 577x26) and Edit5's height (stored 30) grow with their
    // fonts, by about 16/13: within the slack the unscaled window allows,
    // scaled the same way.
    const auto near = [](int actual, int stored, int slack) {
      return qAbs(actual - stored * 16 / 13) <= slack * 16 / 13 + 1;
    };
    QVERIFY2(near(scaled->Label1->width(), 577, 25) &&
                 near(scaled->Label1->height(), 26, 3),
             qPrintable(QStringLiteral("Label1 is %1x%2")
                            .arg(scaled->Label1->width())
                            .arg(scaled->Label1->height())));
    QVERIFY2(
        near(scaled->Edit5->height(), 30, 1),
        qPrintable(
            QStringLiteral("Edit5 is %1 high").arg(scaled->Edit5->height())));
    scaled->show();
    QVERIFY(QTest::qWaitForWindowExposed(scaled.get()));
    QCOMPARE(scaled->frameGeometry().size(), QSize(643, 353));
    QTRY_VERIFY(scaled->ScrollBox() != nullptr);
    QTRY_VERIFY(scaled->ScrollBox()->horizontalScrollBar()->isVisible());
    QVERIFY(scaled->ScrollBox()->verticalScrollBar()->isVisible());
  }

  void accessibleNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("Edit1") << "Edit1"
                           << QString::fromUtf8("Distância entre apoios em cm");
    QTest::newRow("Edit2") << "Edit2"
                           << QString::fromUtf8("Largura do sarrafo em cm");
    QTest::newRow("Edit3") << "Edit3"
                           << QString::fromUtf8("Altura do sarrafo em cm");
    QTest::newRow("Edit4") << "Edit4"
                           << QString::fromUtf8("Tensão de tração do sarrafo");
    QTest::newRow("Edit5") << "Edit5" << QString::fromUtf8("Carga de ruptura");
    QTest::newRow("Button1")
        << "Button1" << QString::fromUtf8("Calcular a Carga");
  }
  void accessibleNames() {
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(Control(*form_, name));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), spoken);
  }

  void pictureIsDescribed() {
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(form_->Image1);
    QVERIFY(accessible);
    QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
  }

  // The wiring only: the four fields are read, the result is written, an
  // error leaves Edit5 alone. The numbers themselves are the calculation's
  // own tests' business.
  void calculation_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("result");  // empty: an error box
    QTest::addColumn<QString>("box");
    QTest::newRow("start texts")
        << QStringList{"63,00", "1,90", "1,90", "975,00"} << "70,77 kgf"
        << "";
    QTest::newRow("span 0") << QStringList{"0", "1,90", "1,90", "975,00"} << ""
                            << "Floating point division by zero.";
  }
  void calculation() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, result);
    QFETCH(QString, box);
    TEdit* edits[] = {form_->Edit1, form_->Edit2, form_->Edit3, form_->Edit4};
    for (int i = 0; i < 4; ++i) edits[i]->setText(inputs[i]);
    form_->Edit5->setText(QStringLiteral("previous"));
    BoxWatcher watcher;
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    if (box.isEmpty()) {
      QCOMPARE(watcher.boxes.size(), 0);
      QCOMPARE(form_->Edit5->text(), result);
      return;
    }
    QCOMPARE(watcher.boxes.size(), 1);
    QCOMPARE(watcher.boxes[0].text, box);
    QCOMPARE(watcher.boxes[0].caption, Application()->Title());
    QVERIFY(watcher.boxes[0].stop_icon);
    QCOMPARE(form_->Edit5->text(), QStringLiteral("previous"));
    // The window is usable again, and the unit clean for the next command.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    const QStringList start{"63,00", "1,90", "1,90", "975,00"};
    for (int i = 0; i < 4; ++i) edits[i]->setText(start[i]);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(form_->Edit5->text(), QStringLiteral("70,77 kgf"));
  }

  void longTextIsNotCut() {
    const QString text(40000, QLatin1Char('1'));
    form_->Edit1->setText(text);
    QCOMPARE(form_->Edit1->text().size(), text.size());
  }
};

FREIJO_UI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
