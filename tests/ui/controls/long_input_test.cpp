// Long and strange texts pasted into the fields of the real main window: a
// megabyte of digits, bytes beyond ASCII, a lone separator, tabs, line
// breaks and a NUL. Each is read as the decimal grammar says, a refusal's box
// quotes the field's text whole and still fits the screen with its OK button
// on it, and no input costs the other fields their texts.
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include "tests/ui/box_watcher.h"
#include "tests/ui/shown_main_window.h"
#include "tests/ui/ui_test_main.h"
#include "ui/shell/application.h"
#include "ui/shell/tform1.h"

namespace {

const QString kStart[4] = {"63,00", "1,90", "1,90", "975,00"};

QString Refusal(const QString& text) {
  return "'" + text + "' is not a valid floating point value.";
}

// What the box showed while it was up, beyond its text.
struct BoxFit {
  QRect frame;
  QRect screen;
  QRect ok;  // the OK button, in screen coordinates
  bool ok_visible = false;
  QString shown;  // how the message is put before the user; empty if whole
};

// Whether every character of the box's message can be seen: in a label
// that is as large as its text needs, alone or inside a scroll area, or in
// a text view that wraps or scrolls. A label narrower than its one unbroken
// line shows only the start of a long text.
QString HowTheMessageIsShown(ErrorBox* box) {
  const QString& message = box->Text();
  for (QLabel* label : box->findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text() != message) continue;
    const bool fits =
        label->wordWrap()
            ? label->heightForWidth(label->width()) <= label->height() &&
                  label->sizeHint().width() <= label->width()
            : label->sizeHint().width() <= label->width() &&
                  label->sizeHint().height() <= label->height();
    if (!fits)
      return QString("a label %1x%2 that needs %3x%4")
          .arg(label->width())
          .arg(label->height())
          .arg(label->sizeHint().width())
          .arg(label->sizeHint().height());
    return {};
  }
  for (QTextEdit* view : box->findChildren<QTextEdit*>())
    if (view->isVisible() && view->toPlainText() == message) return {};
  // A long message is shown cut into lines: the same characters, in order,
  // with line breaks between.
  const auto unbroken = [](QString text) {
    return text.remove(QLatin1Char('\n'));
  };
  for (QPlainTextEdit* view : box->findChildren<QPlainTextEdit*>())
    if (view->isVisible() && unbroken(view->toPlainText()) == unbroken(message))
      return {};
  return QStringLiteral("no label or text view holds the whole message");
}

}  // namespace

class LongInputTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;

  TEdit* Field(int index) {
    TEdit* fields[] = {form_->Edit1, form_->Edit2, form_->Edit3, form_->Edit4};
    return fields[index];
  }

  // Puts `text` into field `index` as the user would: on the clipboard,
  // then Ctrl+A and Ctrl+V in the focused box.
  void Paste(int index, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    TEdit* field = Field(index);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  }

  // Presses the button and returns the one box shown, if any.
  QList<SeenBox> Calculate(BoxFit* fit = nullptr) {
    BoxWatcher watcher([fit](ErrorBox* box) {
      if (!fit) return;
      fit->frame = box->frameGeometry();
      fit->screen = box->screen()->availableGeometry();
      if (QAbstractButton* ok = box->OkButton()) {
        fit->ok_visible = ok->isVisible();
        fit->ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
      }
      fit->shown = HowTheMessageIsShown(box);
    });
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    return watcher.boxes;
  }

 private slots:
  void init() {
    form_ = ShownMainWindow();
    QVERIFY(form_);
    form_->Edit5->setText(QStringLiteral("previous"));
  }

  void cleanup() {
    Form1 = nullptr;
    form_.reset();
  }

  // A megabyte of digits ending in a letter, in each field in turn: the
  // whole text reaches the box, the box stays on the screen with its OK
  // button reachable, and every field keeps its text.
  void megabytePaste_data() {
    QTest::addColumn<int>("field");
    for (int i = 0; i < 4; ++i)
      QTest::newRow(qPrintable(QString("Edit%1").arg(i + 1))) << i;
  }
  void megabytePaste() {
    QFETCH(int, field);
    const QString text = QString(1 << 20, QLatin1Char('9')) + "x";
    Paste(field, text);
    QCOMPARE(Field(field)->text().size(), text.size());

    BoxFit fit;
    const QList<SeenBox> boxes = Calculate(&fit);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text.size(), Refusal(text).size());
    QVERIFY(boxes[0].text == Refusal(text));
    QVERIFY2(fit.screen.contains(fit.frame),
             qPrintable(QString("box %1x%2 at %3,%4 on a %5x%6 screen")
                            .arg(fit.frame.width())
                            .arg(fit.frame.height())
                            .arg(fit.frame.x())
                            .arg(fit.frame.y())
                            .arg(fit.screen.width())
                            .arg(fit.screen.height())));
    QVERIFY(fit.ok_visible);
    QVERIFY(fit.screen.contains(fit.ok));
    QVERIFY2(fit.shown.isEmpty(),
             qPrintable("the message is not all there to read: " + fit.shown));

    for (int i = 0; i < 4; ++i)
      QVERIFY(Field(i)->text() == (i == field ? text : kStart[i]));
    QCOMPARE(form_->Edit5->text(), QStringLiteral("previous"));
  }

  // Strange texts in the span: each is refused as a whole (the grammar's
  // only blank is the space) or read as the number it writes.
  void strangeSpan_data() {
    QTest::addColumn<QString>("span");
    QTest::addColumn<QString>("result");  // empty: refused
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("６３") << "";
    QTest::newRow("accented letters") << QString::fromUtf8("63,00 çã") << "";
    QTest::newRow("euro sign") << QString::fromUtf8("63€") << "";
    QTest::newRow("no-break space") << QString::fromUtf8("63\u00A0") << "";
    QTest::newRow("tab before") << "\t63,00"
                                << "";
    QTest::newRow("tab after") << "63,00\t"
                               << "";
    QTest::newRow("line break") << "63,00\n1,90"
                                << "";
    QTest::newRow("carriage return") << "63,00\r\n"
                                     << "";
    QTest::newRow("full stop") << "63.00"
                               << "";
    // One unbroken line wider than any box may be: still all there to read.
    QTest::newRow("300 digits and a letter")
        << QString(300, QLatin1Char('1')) + "x"
        << "";
    QTest::newRow("spaces around") << "  63,00  "
                                   << "70,77 kgf";
    QTest::newRow("lone separator") << ","
                                    << "";  // zero span: a fault box
  }
  void strangeSpan() {
    QFETCH(QString, span);
    QFETCH(QString, result);
    Paste(0, span);
    const QString held = Field(0)->text();
    BoxFit fit;
    const QList<SeenBox> boxes = Calculate(&fit);
    if (!result.isEmpty()) {
      QCOMPARE(boxes.size(), 0);
      QCOMPARE(form_->Edit5->text(), result);
    } else {
      QCOMPARE(boxes.size(), 1);
      if (span == ",")
        QCOMPARE(boxes[0].text,
                 QStringLiteral("Floating point division by zero."));
      else
        QCOMPARE(boxes[0].text, Refusal(held));
      QVERIFY2(
          fit.shown.isEmpty(),
          qPrintable("the message is not all there to read: " + fit.shown));
      QCOMPARE(form_->Edit5->text(), QStringLiteral("previous"));
    }
    QCOMPARE(Field(0)->text(), held);
    for (int i = 1; i < 4; ++i) QCOMPARE(Field(i)->text(), kStart[i]);
  }

  // A lone separator reads as zero: as the stress it gives a zero load.
  void loneSeparatorStress() {
    Paste(3, QStringLiteral(","));
    QCOMPARE(Calculate().size(), 0);
    QCOMPARE(form_->Edit5->text(), QStringLiteral("0,00 kgf"));
  }

  // A NUL inside a text is one more character that is not a number: the
  // box quotes the text past it.
  void nulInsideTheText() {
    const QString text = QString("12") + QChar(0) + "34";
    Field(1)->setText(text);
    const QList<SeenBox> boxes = Calculate();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, Refusal(text));
    QCOMPARE(Field(1)->text(), text);
  }
};

FREIJO_UI_TEST_MAIN(LongInputTest)
#include "long_input_test.moc"
