// The layout loader on small layouts: what a good one builds, and that every
// misspelling fails loudly, naming what is wrong.
#include <QSignalSpy>
#include <QTest>

#include <string>

#include "calc/errors.h"
#include "ui/application.h"
#include "ui/form_loader.h"
#include "ui/tbutton.h"
#include "ui/tedit.h"
#include "ui/tform.h"
#include "ui/timage.h"
#include "ui/tlabel.h"
#include "ui_test_main.h"

namespace {

// A form that fills itself from the layout bytes it is given. The Q_PROPERTY lines publish each
// control pointer under its own name in the meta-object, and Q_INVOKABLE does the same for the
// handlers, so a layout can refer to both by text. A field added here needs its property line, and
// a control of that name in the good layout, since a field left without a control is itself an
// error.
class TTestForm : public TForm {
  Q_OBJECT
  Q_PROPERTY(TLabel* Label1 MEMBER Label1)
  Q_PROPERTY(TEdit* Edit1 MEMBER Edit1)
  Q_PROPERTY(TEdit* Edit2 MEMBER Edit2)
  Q_PROPERTY(TButton* Button1 MEMBER Button1)

 public:
  // Loading belongs in this body and not in a base class: by now the fields hold their null
  // defaults, and metaObject() already answers for TTestForm. A bad layout throws from here, so
  // the object never comes into being. The default of 96 ppi equals the layout's PixelsPerInch,
  // which keeps sizes unscaled.
  TTestForm(const QByteArray& layout, int screen_ppi = 96) : TForm(nullptr) {
    FormLoader::Load(*this, layout, screen_ppi);
  }
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TButton* Button1 = nullptr;
  QList<QObject*> senders;

  Q_INVOKABLE void Button1Click(QObject* Sender) { senders.append(Sender); }
  // Has a name that can be found but takes an int where a handler takes a QObject*, for the row
  // about a handler of the wrong shape.
  Q_INVOKABLE void Wrong(int) {}
};

// The members of the outer object without its braces; Layout() adds those together with the
// control list.
const char kWindow[] =
    R"("object": "Form9", "class": "TTestForm",
       "properties": {"Left": 10, "Top": 20, "Width": 300, "Height": 200,
         "Caption": "Test", "Color": "clBtnFace", "PixelsPerInch": 96,
         "TextHeight": 13,
         "Font": {"Name": "MS Sans Serif", "Height": 11, "Charset": "DEFAULT_CHARSET"}})";
// FocusControl names Edit2, which comes later in the list, so the link can be made only once the
// later controls are known.
const char kLabel1[] =
    R"({"object": "Label1", "class": "TLabel", "properties": {"Left": 8, "Top": 8,
        "Width": 168, "Height": 17, "Caption": "Largura do sarrafo em cm", "FocusControl": "Edit2",
        "Font": {"Name": "Times New Roman", "Height": 15, "Style": ["fsBold"],
                 "Color": "clRed", "Charset": "ANSI_CHARSET"}}})";
// TabOrder runs against the list order: Edit1 comes first in the layout but has 1, while Edit2 has
// 0. That lets the focus test tell the two orders apart.
const char kEdit1[] =
    R"({"object": "Edit1", "class": "TEdit", "properties": {"Left": 8, "Top": 40,
        "Width": 41, "Height": 23, "Text": "a", "TabOrder": 1}})";
const char kEdit2[] =
    R"({"object": "Edit2", "class": "TEdit", "properties": {"Left": 60, "Top": 40,
        "Width": 41, "Height": 23, "Text": "b", "TabOrder": 0}})";
const char kButton1[] =
    R"({"object": "Button1", "class": "TButton", "properties": {"Left": 120,
        "Top": 150, "Width": 80, "Height": 25, "Caption": "Go", "TabOrder": 2,
        "OnClick": "Button1Click"}})";

QByteArray Layout(const QByteArray& window, const QList<QByteArray>& controls) {
  return "{" + window + ", \"controls\": [" + controls.join(",") + "]}";
}

QByteArray GoodLayout() {
  return Layout(kWindow, {kLabel1, kEdit1, kEdit2, kButton1});
}

// The good layout with one text replaced.
QByteArray Misspelt(const char* from, const char* to) {
  QByteArray layout = GoodLayout();
  // Takes the first match, so the text must be long enough to reach the control that is meant.
  // "Left": 8 alone would hit Label1; with "Top": 40 after it, it hits Edit1.
  const qsizetype at = layout.indexOf(from);
  Q_ASSERT(at >= 0);
  return layout.replace(at, static_cast<qsizetype>(qstrlen(from)), to);
}

}  // namespace

class FormLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  void goodLayoutBuildsTheForm() {
    TTestForm form(GoodLayout());
    QCOMPARE(form.objectName(), QStringLiteral("Form9"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Test"));
    QCOMPARE(QRect(form.Left(), form.Top(), form.Width(), form.Height()),
             QRect(10, 20, 300, 200));
    // QVERIFY leaves the test on failure, so the dereferences below are reached only with the four
    // pointers set.
    QVERIFY(form.Label1 && form.Edit1 && form.Edit2 && form.Button1);
    QCOMPARE(form.Label1->objectName(), QStringLiteral("Label1"));
    // Controls are children of the client area, not of the form itself.
    QCOMPARE(form.Label1->parentWidget(), form.ClientArea());
    QCOMPARE(form.Label1->Caption(), QStringLiteral("Largura do sarrafo em cm"));
    // The layout stores 168x17 (the main window's Label9), the caption's
    // size in Times New Roman; here the label takes its caption's size in
    // that face's metric twin, which may differ by 2 px across and 1 px down.
    QVERIFY2(qAbs(form.Label1->width() - 168) <= 2 && qAbs(form.Label1->height() - 17) <= 1,
             qPrintable(QStringLiteral("Label1 is %1x%2, stored 168x17")
                            .arg(form.Label1->width()).arg(form.Label1->height())));
    QCOMPARE(form.Label1->font().pixelSize(), 15);
    QVERIFY(form.Label1->font().bold());
    QCOMPARE(form.Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(form.Label1->buddy(), form.Edit2);
    // The layout gives Edit2 no accessible name; it comes from the caption of the label whose
    // FocusControl points at it.
    QCOMPARE(form.Edit2->accessibleName(), QStringLiteral("Largura do sarrafo em cm"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("a"));
    // The window's 11 px face: a 13 px line, and 8 border pixels.
    QCOMPARE(form.Edit1->size(), QSize(41, 21));
    QCOMPARE(form.Button1->geometry(), QRect(120, 150, 80, 25));
    // By TabOrder, not by the layout's order.
    QCOMPARE(form.Edit2->nextInFocusChain(), form.Edit1);
    QCOMPARE(form.Edit1->nextInFocusChain(), form.Button1);
    // What the controls occupy.
    QCOMPARE(form.ClientArea()->minimumSize(), QSize(200, 175));
    // The click is bound by name, with the button as sender.
    form.Button1->click();
    QCOMPARE(form.senders, QList<QObject*>{form.Button1});
  }

  // A label follows its caption after loading: twice the text, twice the
  // width; two lines, twice the height.
  void labelFollowsItsCaption() {
    TTestForm form(GoodLayout());
    // The size after loading is the yardstick, so the checks below hold for whatever font the
    // machine supplies.
    const QSize one = form.Label1->size();
    form.Label1->SetCaption(QStringLiteral("Largura do sarrafo em cmLargura do sarrafo em cm"));
    QVERIFY2(qAbs(form.Label1->width() - 2 * one.width()) <= 1,
             qPrintable(QStringLiteral("%1 px for twice %2").arg(form.Label1->width()).arg(one.width())));
    QCOMPARE(form.Label1->height(), one.height());
    form.Label1->SetCaption(QStringLiteral("Largura do sarrafo em cm\nLargura do sarrafo em cm"));
    // Exact this time: each line is the original caption, so the width is unchanged and only the
    // height doubles.
    QCOMPARE(form.Label1->size(), QSize(one.width(), 2 * one.height()));
    QCOMPARE(form.Label1->pos(), QPoint(8, 8));
  }

  void badLayoutFailsLoudly_data() {
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown kind") << Misspelt("\"TLabel\"", "\"TLable\"")
        << "Layout of TTestForm: unknown control kind TLable of Label1";
    QTest::newRow("unknown property") << Misspelt("\"Caption\": \"Largura do sarrafo em cm\"", "\"Captoin\": \"Largura\"")
        << "Layout of TTestForm: unknown property Captoin of Label1 (TLabel)";
    // QWidget really has a property called enabled, so a loader that passed unknown names on to Qt
    // would accept this row.
    QTest::newRow("Qt's own property") << Misspelt("\"Text\": \"a\"", "\"enabled\": 0")
        << "Layout of TTestForm: unknown property enabled of Edit1 (TEdit)";
    QTest::newRow("property of another kind") << Misspelt("\"Text\": \"a\"", "\"Caption\": \"a\"")
        << "Layout of TTestForm: unknown property Caption of Edit1 (TEdit)";
    QTest::newRow("unknown window property") << Misspelt("\"Caption\": \"Test\"", "\"Title\": \"Test\"")
        << "Layout of TTestForm: unknown property Title of Form9 (TForm)";
    // Two things are now wrong, as Edit3 has no field and the field Edit1 has no control. The
    // exception carries one message, and the unknown name is the one expected.
    QTest::newRow("field the form lacks") << Misspelt("\"object\": \"Edit1\"", "\"object\": \"Edit3\"")
        << "Layout of TTestForm: TTestForm has no field named Edit3";
    QTest::newRow("field of another kind") << Misspelt("\"Edit1\", \"class\": \"TEdit\"", "\"Edit1\", \"class\": \"TButton\"")
        << "Layout of TTestForm: field Edit1 of TTestForm cannot hold a TButton";
    // The layout is well formed in itself here; what fails is the form's Button1 pointer, which
    // nothing fills.
    QTest::newRow("field left empty") << Layout(kWindow, {kLabel1, kEdit1, kEdit2})
        << "Layout of TTestForm: no control for the field Button1";
    QTest::newRow("name used twice") << Layout(kWindow, {kLabel1, kEdit1, kEdit1, kEdit2, kButton1})
        << "Layout of TTestForm: control name Edit1 missing or used twice";
    QTest::newRow("unknown handler") << Misspelt("\"Button1Click\"", "\"Button1Clik\"")
        << "Layout of TTestForm: TTestForm has no handler Button1Clik(QObject*) for OnClick of Button1";
    QTest::newRow("handler of the wrong shape") << Misspelt("\"Button1Click\"", "\"Wrong\"")
        << "Layout of TTestForm: TTestForm has no handler Wrong(QObject*) for OnClick of Button1";
    QTest::newRow("unknown event") << Misspelt("\"OnClick\"", "\"OnDblClick\"")
        << "Layout of TTestForm: TButton has no event OnDblClick (Button1)";
    // This message begins with the label and lacks the "Layout of TTestForm:" prefix that the
    // other rows have.
    QTest::newRow("unknown focus control") << Misspelt("\"FocusControl\": \"Edit2\"", "\"FocusControl\": \"Edit9\"")
        << "Label Label1: no control named Edit9";
    QTest::newRow("unknown colour") << Misspelt("\"clRed\"", "\"clRedd\"")
        << "Layout of TTestForm: unknown colour clRedd";
    QTest::newRow("unknown font style") << Misspelt("\"fsBold\"", "\"fsBolder\"")
        << "Layout of TTestForm: unknown font style fsBolder in Label1";
    QTest::newRow("unknown font key") << Misspelt("\"Style\"", "\"Styles\"")
        << "Layout of TTestForm: unknown key Styles in Font of Label1";
    QTest::newRow("unknown character set") << Misspelt("\"ANSI_CHARSET\"", "\"OEM_CHARSET\"")
        << "Layout of TTestForm: unknown character set OEM_CHARSET in Label1";
    // The caption gives way to TabOrder, and the missing caption is not what gets reported.
    QTest::newRow("tab order on a label") << Misspelt("\"Caption\": \"Largura do sarrafo em cm\"", "\"TabOrder\": 3")
        << "Layout of TTestForm: Label1 takes no focus and has no TabOrder";
    QTest::newRow("not a whole number") << Misspelt("\"Left\": 8, \"Top\": 40", "\"Left\": \"8px\", \"Top\": 40")
        << "Layout of TTestForm: Left of Edit1 must be a whole number";
    QTest::newRow("another class's layout") << Misspelt("\"TTestForm\"", "\"TForm1\"")
        << "Layout of TTestForm: the layout describes TForm1";
    // Renaming the key also takes the control list away, yet the message expected is the one about
    // the unknown key.
    QTest::newRow("unknown key") << Misspelt("\"controls\"", "\"control\"")
        << "Layout of TTestForm: unknown key control in the window";
    // The parser's own words, in the user's language as Qt's texts are.
    QTest::newRow("not JSON") << QByteArray("{\"object\": ")
        << "Layout of TTestForm: " +
               QCoreApplication::translate("QJsonParseError", "unterminated object") +
               " at byte 11";
  }
  void badLayoutFailsLoudly() {
    QFETCH(QByteArray, layout);
    QFETCH(QString, message);
    try {
      // The constructor does the loading, so the exception is due on this line; getting past it
      // means that the layout was accepted.
      TTestForm form(layout);
      QFAIL("the layout was accepted");
    } catch (const Exception& error) {
      // The whole text is compared, so a change of wording in the loader has to be made in the
      // rows above as well.
      QCOMPARE(QString::fromStdString(error.Message()), message);
    }
  }

  // The result is a * b / c rounded to the nearest whole number, with halves going away from zero.
  // 625 * 16 / 13 is 769.23 and gives 769; 5 / 2 is 2.5 and gives 3; -5 / 2 and 5 / -2 both give
  // -3.
  void mulDiv_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("result");
    QTest::newRow("image left at 16/13") << 416 << 16 << 13 << 512;
    QTest::newRow("image right at 16/13") << 625 << 16 << 13 << 769;
    QTest::newRow("unchanged") << 643 << 13 << 13 << 643;
    QTest::newRow("half goes up") << 5 << 1 << 2 << 3;
    QTest::newRow("half goes down when negative") << -5 << 1 << 2 << -3;
    QTest::newRow("below half") << 7 << 1 << 3 << 2;
    QTest::newRow("negative divisor") << 5 << 1 << -2 << -3;
    QTest::newRow("24 px is 18 pt") << 24 << 72 << 96 << 18;
    QTest::newRow("11 px is 8 pt") << 11 << 72 << 96 << 8;
    // The product, 6000000000, does not fit in 32 bits although the result does, so the
    // multiplication needs a wider type than int.
    QTest::newRow("large product") << 2000000000 << 3 << 4 << 1500000000;
  }
  void mulDiv() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, result);
    QCOMPARE(FormLoader::MulDiv(a, b, c), result);
  }

  void windowFaceMeasuresTheStoredHeight() {
    // On Debian "MS Sans Serif" comes out as DejaVu Sans, whose 11 px line
    // is 13 px: the layout's TextHeight, so nothing is scaled at 96 ppi.
    const QString family = FormLoader::ResolveFamily(QStringLiteral("MS Sans Serif"), 11, 13);
    QFont font(family);
    font.setPixelSize(11);
    QCOMPARE(TForm::TextHeightOf(font), 13);
    TTestForm form(GoodLayout());
    QCOMPARE(form.ScreenTextHeight(), 13);
    // The stored position comes back unchanged, which shows that a measured height of 13 against a
    // TextHeight of 13 means no scaling.
    QCOMPARE(form.Edit1->geometry().topLeft(), QPoint(8, 40));
  }
};

// The .moc include has to stay below the classes: they are declared in this source file with
// Q_OBJECT, and the generated code needs their full definitions.
FREIJO_UI_TEST_MAIN(FormLoaderTest)
#include "form_loader_test.moc"
