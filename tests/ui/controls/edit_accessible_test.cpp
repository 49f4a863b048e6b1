// What assistive technology reads of the edit boxes: their text as one
// attribute run, and their selection, kept while they have no focus. (The
// order of what it is told as a box is entered needs the platform's bridge:
// tests/e2e/screen_reader_check.py holds it, through Orca.)
#include <QAccessible>
#include <QTest>

#include <memory>

#include "tests/ui/shown_main_window.h"
#include "tests/ui/ui_test_main.h"
#include "ui/shell/application.h"
#include "ui/shell/tform1.h"

namespace {

QAccessibleTextInterface* TextOf(QWidget* widget) {
  QAccessibleInterface* accessible =
      QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->textInterface() : nullptr;
}

std::pair<int, int> SelectionOf(QWidget* widget) {
  int start = -1;
  int end = -1;
  QAccessibleTextInterface* text = TextOf(widget);
  if (!text || text->selectionCount() != 1) return {0, 0};
  text->selection(0, &start, &end);
  return {start, end};
}

}  // namespace

class EditAccessibleTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm1> form_;

 private slots:
  void init() {
    form_ = ShownMainWindow();
    QVERIFY(form_);
    QCOMPARE(QApplication::focusWidget(), form_->Edit1);
  }

  void cleanup() {
    Form1 = nullptr;
    form_.reset();
  }

  // One run from the first character to the end, at every offset: Orca
  // reads a line run by run, and runs that end where they start cost it
  // the line's last character.
  void attributesSpanTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("start text") << QStringLiteral("63,00");
    QTest::newRow("one character") << QStringLiteral("7");
    QTest::newRow("result") << QStringLiteral("70,77 kgf");
  }
  void attributesSpanTheText() {
    QFETCH(QString, text);
    form_->Edit2->setText(text);
    QAccessibleTextInterface* accessible = TextOf(form_->Edit2);
    QVERIFY(accessible);
    QCOMPARE(accessible->characterCount(), text.size());
    QCOMPARE(accessible->text(0, -1), text);
    for (int offset = 0; offset < text.size(); ++offset) {
      int start = -1;
      int end = -1;
      accessible->attributes(offset, &start, &end);
      QVERIFY2(start == 0 && end == text.size(),
               qPrintable(QStringLiteral("offset %1: run %2-%3")
                              .arg(offset)
                              .arg(start)
                              .arg(end)));
    }
  }

  void selectionAsTheBoxHasItAndKeptAfterLeaving() {
    QTest::keyClick(form_->Edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Edit2);
    QCOMPARE(SelectionOf(form_->Edit2), std::make_pair(0, 4));
    // Typing replaces the selection; the interface follows the box.
    QTest::keyClicks(form_->Edit2, QStringLiteral("2,5"));
    QCOMPARE(form_->Edit2->text(), QStringLiteral("2,5"));
    QCOMPARE(SelectionOf(form_->Edit2), std::make_pair(0, 0));
    QTest::keyClick(form_->Edit2, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(SelectionOf(form_->Edit2), std::make_pair(0, 3));
    // The box drops its selection as the focus leaves; what assistive
    // technology is told stays as it was.
    QTest::keyClick(form_->Edit2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Edit3);
    QVERIFY(!form_->Edit2->hasSelectedText());
    QCOMPARE(SelectionOf(form_->Edit2), std::make_pair(0, 3));
  }
};

FREIJO_UI_TEST_MAIN(EditAccessibleTest)
#include "edit_accessible_test.moc"
