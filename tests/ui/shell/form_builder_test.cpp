// The form builder on records: what a good set builds, and that records a
// form's class cannot take fail loudly, naming each fault's place.
#include <QFontInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string>

#include "calc/errors.h"
#include "tests/ui/ui_test_main.h"
#include "ui/controls/screen_scale.h"
#include "ui/controls/tbutton.h"
#include "ui/controls/tedit.h"
#include "ui/controls/tform.h"
#include "ui/controls/timage.h"
#include "ui/controls/tlabel.h"
#include "ui/layout/layout_document.h"
#include "ui/look/designed_palette.h"
#include "ui/shell/application.h"
#include "ui/shell/form_builder.h"

namespace {

// The form the records are built into. The fields are declared as properties so that they can be
// found by name and type through the meta-object; a field without such a declaration would be
// unknown to the builder. The names must match those in GoodRecords.
class TTestForm : public TForm {
  Q_OBJECT
  Q_PROPERTY(TLabel* Label1 MEMBER Label1)
  Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)
  Q_PROPERTY(TEdit* Edit2 MEMBER Edit2)
  Q_PROPERTY(TButton* Button1 MEMBER Button1)

 public:
  // Building happens in the constructor body, after the fields' null initialisers have run, so
  // these cannot wipe what the builder stores. If the builder throws, no form comes into being,
  // and MessageOf can read the error.
  explicit TTestForm(const LayoutDocument& records, int screen_ppi = 96)
      : TForm(nullptr) {
    FormBuilder::Build(*this, records, screen_ppi);
  }
  // Starts from the layout's text instead of finished records, so faults found while reading the
  // document come out of this constructor too.
  explicit TTestForm(const QByteArray& layout) : TForm(nullptr) {
    FormBuilder::Load(*this, layout, 96);
  }
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TButton* Button1 = nullptr;
  // One entry for each call of the handler, so a test sees both how often it ran and with which
  // sender.
  QList<QObject*> senders;

  // Q_INVOKABLE puts the method in the meta-object, which lets an event be bound to it by the name
  // in the records.
  Q_INVOKABLE void Button1Click(QObject* Sender) { senders.append(Sender); }
  // Invokable as well, but it takes an int. A handler is looked up with its parameter, as
  // Wrong(QObject*), so the name alone must not be enough to bind it.
  Q_INVOKABLE void Wrong(int /*unused*/) {}
};

// The records of a small window, as the reader gives them.
LayoutDocument GoodRecords() {
  // Made anew on each call, so a test may damage its copy without touching another's.
  LayoutDocument document;
  WindowRecord& window = document.window;
  window.name = QStringLiteral("Form9");
  window.form_class = QStringLiteral("TTestForm");
  window.caption = QStringLiteral("Test");
  window.left = 10;
  window.top = 20;
  window.width = 300;
  window.height = 200;
  window.color = LayoutColor{QStringLiteral("clBtnFace"), true, 0};
  window.pixels_per_inch = 96;
  window.text_height = 13;
  window.font.face = QStringLiteral("MS Sans Serif");
  window.font.height = 11;
  window.font.color = LayoutColor{QStringLiteral("clWindowText"), true, 0};

  ControlRecord label;
  label.name = QStringLiteral("Label1");
  label.kind = ControlKind::kLabel;
  label.place = QStringLiteral("controls[0] (Label1)");
  label.bounds = QRect(8, 8, 168, 17);
  label.caption = QStringLiteral("Largura do sarrafo em cm");
  // Edit2 comes after the label in the list of controls, so this link can be made only once the
  // later control exists.
  label.focus_control = QStringLiteral("Edit2");
  FontRecord serif;
  serif.face = QStringLiteral("Times New Roman");
  serif.height = 15;
  serif.bold = true;
  // The only fixed colour in the set, given by its value 0xFF0000; the others are system colours,
  // marked true. This one entry decides which palette the form takes in
  // systemColoursOnADarkDesktop.
  serif.color = LayoutColor{QStringLiteral("clRed"), false, 0xFF0000};
  label.font = serif;

  const auto edit = [](const char* name, int index, QRect bounds,
                       const char* text, int tab) {
    ControlRecord record;
    record.name = QString::fromLatin1(name);
    record.kind = ControlKind::kEdit;
    // The place is plain text made from the index and the name, for instance controls[1] (Edit1).
    // It does not follow later changes, so a test that renames a record has to set the place too,
    // and the index must agree with the position in the list below.
    record.place =
        QStringLiteral("controls[%1] (%2)").arg(index).arg(record.name);
    record.bounds = bounds;
    record.text = QString::fromLatin1(text);
    record.tab_order = tab;
    return record;
  };

  ControlRecord button;
  button.name = QStringLiteral("Button1");
  button.kind = ControlKind::kButton;
  button.place = QStringLiteral("controls[3] (Button1)");
  // Reaches furthest right and down of the four controls: 120 + 80 = 200 and 150 + 25 = 175, the
  // minimum size the client area must have.
  button.bounds = QRect(120, 150, 80, 25);
  button.caption = QStringLiteral("Go");
  button.tab_order = 2;
  button.events = {{QStringLiteral("OnClick"), QStringLiteral("Button1Click")}};

  // Edit1 stands before Edit2 here but has tab order 1 against 0. The two orders differ on purpose
  // of the focus chain test, which could not tell them apart otherwise.
  document.controls = {label, edit("Edit1", 1, QRect(8, 40, 41, 23), "a", 1),
                       edit("Edit2", 2, QRect(60, 40, 41, 23), "b", 0), button};
  return document;
}

// The reference points into the document's own list, so a change through it alters that document.
// It must not be kept across a change to the list itself.
ControlRecord& Record(LayoutDocument& document, const char* name) {
  for (ControlRecord& control : document.controls)
    if (control.name == QLatin1String(name)) return control;
  // A name that is not there is a mistake in the test, so the run stops; there is no record to
  // return.
  qFatal("no record %s", name);
}

// Gives the message of the error that building raised. Only Exception and classes derived from it
// are caught; another type passes through to the caller. The text for a build that succeeds
// matches none of the expected messages, so such a build fails the comparison.
QString MessageOf(const std::function<void()>& build) {
  try {
    build();
  } catch (const Exception& error) {
    return QString::fromStdString(error.Message());
  }
  return QStringLiteral("(built)");
}

}  // namespace

// Lets a test data column hold a LayoutDocument. The macro specialises a Qt template, so it has to
// stand at global scope, outside the namespace above, and before the column is declared.
Q_DECLARE_METATYPE(LayoutDocument)

class FormBuilderTest : public QObject {
  Q_OBJECT

 private slots:
  void goodRecordsBuildTheForm() {
    TTestForm form(GoodRecords());
    QCOMPARE(form.objectName(), QStringLiteral("Form9"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Test"));
    QCOMPARE(QRect(form.Left(), form.Top(), form.Width(), form.Height()),
             QRect(10, 20, 300, 200));
    QVERIFY(form.Label1 && form.Edit1 && form.Edit2 && form.Button1);
    QCOMPARE(form.Label1->objectName(), QStringLiteral("Label1"));
    QCOMPARE(form.Label1->parentWidget(), form.ClientArea());
    QCOMPARE(form.Label1->Caption(),
             QStringLiteral("Largura do sarrafo em cm"));
    // The layout stores 168x17 (the main window's Label9), the caption's
    // size in Times New Roman; here the label takes its caption's size in
    // that face's metric twin, which may differ by 2 px across and 1 px down.
    QVERIFY2(qAbs(form.Label1->width() - 168) <= 2 &&
                 qAbs(form.Label1->height() - 17) <= 1,
             qPrintable(QStringLiteral("Label1 is %1x%2, stored 168x17")
                            .arg(form.Label1->width())
                            .arg(form.Label1->height())));
    QCOMPARE(form.Label1->font().pixelSize(), 15);
    QVERIFY(form.Label1->font().bold());
    QCOMPARE(form.Label1->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    // The label's focus control becomes its buddy, and the edit it names takes the label's caption
    // as its accessible name.
    QCOMPARE(form.Label1->buddy(), form.Edit2);
    QCOMPARE(form.Edit2->accessibleName(),
             QStringLiteral("Largura do sarrafo em cm"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("a"));
    // The window's 11 px face, DejaVu Sans (fontconfig's choice for MS Sans
    // Serif): its Windows ascent and descent, 10.2 and 2.6 px, make a 14 px
    // line, and 8 border pixels.
    QCOMPARE(QFontInfo(form.Edit1->font()).family(),
             QStringLiteral("DejaVu Sans"));
    // The height follows the font, not the record: 14 + 8 = 22 where the record says 23. The width
    // stays at the stored 41.
    QCOMPARE(form.Edit1->size(), QSize(41, 22));
    QCOMPARE(form.Button1->geometry(), QRect(120, 150, 80, 25));
    // By TabOrder, not by the layout's order.
    QCOMPARE(form.Edit2->nextInFocusChain(), form.Edit1);
    QCOMPARE(form.Edit1->nextInFocusChain(), form.Button1);
    // What the controls occupy.
    QCOMPARE(form.ClientArea()->minimumSize(), QSize(200, 175));
    // The click is bound by name, with the button as sender.
    form.Button1->click();
    // Exact equality with a list of one also shows that the click was bound once, not twice.
    QCOMPARE(form.senders, QList<QObject*>{form.Button1});
  }

  // A layout that names a fixed colour keeps the light palette its colours
  // were chosen against, whatever the desktop's; one of system colours alone
  // follows the desktop.
  void systemColoursOnADarkDesktop() {
    const QPalette light = QApplication::palette();
    // The palette belongs to the whole application, so it is put back even when a failed
    // comparison leaves the test early.
    auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::Button, QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
    // Set before either form is built, so both start out on a dark desktop and differ only in
    // their records.
    QApplication::setPalette(dark);

    TTestForm fixed(GoodRecords());  // Label1 is red
    QCOMPARE(fixed.Color(), DesignedPalette().color(QPalette::Button));
    QCOMPARE(fixed.Edit1->palette().color(QPalette::Base),
             DesignedPalette().color(QPalette::Base));
    QCOMPARE(fixed.Edit1->palette().color(QPalette::Text),
             DesignedPalette().color(QPalette::Text));
    QCOMPARE(fixed.Button1->palette().color(QPalette::ButtonText),
             DesignedPalette().color(QPalette::ButtonText));
    // A desktop that changes its palette while the window is up changes
    // nothing either.
    QPalette darker = dark;
    darker.setColor(QPalette::Base, Qt::black);
    QApplication::setPalette(darker);
    QCOMPARE(fixed.Edit1->palette().color(QPalette::Base),
             DesignedPalette().color(QPalette::Base));
    QApplication::setPalette(dark);

    LayoutDocument records = GoodRecords();
    ControlRecord& label = Record(records, "Label1");
    QVERIFY(label.font);
    // With the red gone the records name system colours alone, so this second form has to take the
    // dark palette.
    label.font->color = LayoutColor{QStringLiteral("clWindowText"), true, 0};
    TTestForm following(records);
    QCOMPARE(following.Color(), dark.color(QPalette::Button));
    QCOMPARE(following.Label1->palette().color(QPalette::WindowText),
             dark.color(QPalette::WindowText));
    QCOMPARE(following.Edit1->palette().color(QPalette::Base),
             dark.color(QPalette::Base));
  }

  // A label follows its caption after loading: twice the text, twice the
  // width; two lines, twice the height.
  void labelFollowsItsCaption() {
    TTestForm form(GoodRecords());
    const QSize one = form.Label1->size();
    form.Label1->SetCaption(
        QStringLiteral("Largura do sarrafo em cmLargura do sarrafo em cm"));
    // One pixel of difference is allowed, since the width of the doubled text need not be exactly
    // twice a width in whole pixels.
    QVERIFY2(qAbs(form.Label1->width() - 2 * one.width()) <= 1,
             qPrintable(QStringLiteral("%1 px for twice %2")
                            .arg(form.Label1->width())
                            .arg(one.width())));
    QCOMPARE(form.Label1->height(), one.height());
    form.Label1->SetCaption(
        QStringLiteral("Largura do sarrafo em cm\nLargura do sarrafo em cm"));
    QCOMPARE(form.Label1->size(), QSize(one.width(), 2 * one.height()));
    // The label grows to the right and downwards; its top left corner stays where the record put
    // it.
    QCOMPARE(form.Label1->pos(), QPoint(8, 8));
  }

  // What the records ask of the form's class, each fault at its place in
  // the document; nothing is built before all are known.
  void recordsTheClassCannotTake_data() {
    QTest::addColumn<LayoutDocument>("records");
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("Layout of TTestForm: ");
    // Each row stores a copy of the records, so the same variable can be reset and damaged again
    // for the next row.
    LayoutDocument records = GoodRecords();
    // One renamed record makes two faults: Edit3 has no field, and the field Edit1 is left without
    // a control. Both must come in one message, one to a line.
    Record(records, "Edit1").place = QStringLiteral("controls[1] (Edit3)");
    Record(records, "Edit1").name = QStringLiteral("Edit3");
    QTest::newRow("field the form lacks")
        << records
        << prefix +
               "controls[1] (Edit3).object: TTestForm has no field named "
               "Edit3\n"
               "controls: no control for the field Edit1";
    records = GoodRecords();
    Record(records, "Edit1").kind = ControlKind::kButton;
    QTest::newRow("field of another kind")
        << records
        << prefix +
               "controls[1] (Edit1).class: the field Edit1 of TTestForm cannot "
               "hold a TButton";
    records = GoodRecords();
    // Takes off the last record, which is Button1.
    records.controls.pop_back();
    QTest::newRow("field left empty")
        << records << prefix + "controls: no control for the field Button1";
    records = GoodRecords();
    Record(records, "Button1").events[0].handler =
        QStringLiteral("Button1Clik");
    QTest::newRow("unknown handler")
        << records
        << prefix +
               "controls[3] (Button1).properties.OnClick: TTestForm has no "
               "handler Button1Clik(QObject*)";
    records = GoodRecords();
    Record(records, "Button1").events[0].handler = QStringLiteral("Wrong");
    QTest::newRow("handler of the wrong shape")
        << records
        << prefix +
               "controls[3] (Button1).properties.OnClick: TTestForm has no "
               "handler Wrong(QObject*)";
    records = GoodRecords();
    records.window.form_class = QStringLiteral("TForm1");
    QTest::newRow("another class's layout")
        << records << prefix + "class: the layout describes TForm1";
  }
  void recordsTheClassCannotTake() {
    QFETCH(LayoutDocument, records);
    QFETCH(QString, message);
    // The whole text is compared, so a missing fault, an extra one or another order fails the
    // test.
    QCOMPARE(MessageOf([&] { TTestForm form(records); }), message);
  }

  // A document's faults reach the user in one message, each at its place.
  void documentFaultsFailTheBuild() {
    // Two faults of the document itself, in the font style and in the control's class. Edit1,
    // Edit2 and Button1 have no control here either, yet the expected message does not mention
    // them: the document's faults are reported before the fields are matched.
    const QByteArray layout = R"({"object": "Form9", "class": "TTestForm",
        "properties": {"Font": {"Name": "MS Sans Serif", "Height": 11, "Style": ["fsBlink"]}},
        "controls": [{"object": "Label1", "class": "TLable", "properties": {}}]})";
    QCOMPARE(MessageOf([&] { TTestForm form(layout); }),
             QStringLiteral(
                 "Layout of TTestForm: properties.Font.Style[0]: unknown font "
                 "style fsBlink\n"
                 "controls[0] (Label1).class: unknown control kind TLable"));
  }

  void mulDiv_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("result");
    // 416 * 16 = 6656, and 6656 / 13 is exactly 512. The next row does not come out even: 10000 /
    // 13 is 769.23, rounded to 769.
    QTest::newRow("image left at 16/13") << 416 << 16 << 13 << 512;
    QTest::newRow("image right at 16/13") << 625 << 16 << 13 << 769;
    QTest::newRow("unchanged") << 643 << 13 << 13 << 643;
    // A quotient of 2.5 becomes 3, and -2.5 becomes -3: halves go away from zero, whichever
    // operand carries the sign. Plain integer division would give 2 and -2.
    QTest::newRow("half goes up") << 5 << 1 << 2 << 3;
    QTest::newRow("half goes down when negative") << -5 << 1 << 2 << -3;
    QTest::newRow("below half") << 7 << 1 << 3 << 2;
    QTest::newRow("negative divisor") << 5 << 1 << -2 << -3;
    QTest::newRow("24 px is 18 pt") << 24 << 72 << 96 << 18;
    QTest::newRow("11 px is 8 pt") << 11 << 72 << 96 << 8;
    // The product is 6000000000, beyond a 32-bit int although the result fits, so it has to be
    // formed in a wider type before the division.
    QTest::newRow("large product") << 2000000000 << 3 << 4 << 1500000000;
  }
  void mulDiv() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, result);
    QCOMPARE(MulDiv(a, b, c), result);
  }

  void windowFaceMeasuresTheStoredHeight() {
    // On Debian "MS Sans Serif" comes out as DejaVu Sans, whose 11 px line
    // is 13 px: the layout's TextHeight, so nothing is scaled at 96 ppi.
    const QString family =
        ResolveFamily(QStringLiteral("MS Sans Serif"), 11, 13);
    QFont font(family);
    // Set in pixels rather than points, so the screen's resolution has no part in the measured
    // height.
    font.setPixelSize(11);
    QCOMPARE(TextHeightOf(font), 13);
    TTestForm form(GoodRecords());
    // Equal to the text height in the records, so the ratio is 13/13 and Edit1 stays at the stored
    // (8, 40).
    QCOMPARE(form.ScreenTextHeight(), 13);
    QCOMPARE(form.Edit1->geometry().topLeft(), QPoint(8, 40));
  }
};

// The moc output is included below because the classes with Q_OBJECT are defined in this source
// file and not in a header.
FREIJO_UI_TEST_MAIN(FormBuilderTest)
#include "form_builder_test.moc"
