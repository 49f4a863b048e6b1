// The layout reader on documents: the records a good one gives, and each
// fault of a bad one reported at its place. Qt Core only: no widget is made.
#include <QFile>
#include <QTest>

#include "ui/layout/layout_document.h"

namespace {

// The window's keys without the outer braces, which Layout adds, so that "controls" can be joined
// on as one more key of the same object.
const char kWindow[] =
    R"("object": "Form9", "class": "TTestForm",
       "properties": {"Left": 10, "Top": 20, "Width": 300, "Height": 200,
         "Caption": "Test", "Color": "clBtnFace", "PixelsPerInch": 96,
         "TextHeight": 13,
         "Font": {"Name": "MS Sans Serif", "Height": 11, "Charset": "DEFAULT_CHARSET"}})";
// FocusControl names Edit2, which comes later in the list, so the good layout also covers a
// reference forward. Any layout that holds this label needs an Edit2 as well, or it gets a second
// fault.
const char kLabel1[] =
    R"({"object": "Label1", "class": "TLabel", "properties": {"Left": 8, "Top": 8,
        "Width": 168, "Height": 17, "Caption": "Largura do sarrafo em cm", "FocusControl": "Edit2",
        "Font": {"Name": "Times New Roman", "Height": 15, "Style": ["fsBold"],
                 "Color": "clRed", "Charset": "ANSI_CHARSET"}}})";
// Edit1 stands before Edit2 but has the later TabOrder, so document order and tab order differ.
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
const char kImage1[] =
    R"({"object": "Image1", "class": "TImage", "properties": {"Left": 200, "Top": 8,
        "Width": 50, "Height": 60, "Picture": ":/rig.jpg", "AccessibleName": "rig"}})";

// The pieces are joined as raw JSON text and not checked, which lets a row put in something that
// is no object, such as 7.
QByteArray Layout(const QByteArray& window, const QList<QByteArray>& controls) {
  return "{" + window + ", \"controls\": [" + controls.join(",") + "]}";
}

// The order fixes the indexes in the expected faults: Label1 is controls[0], Edit1 [1], Edit2 [2],
// Button1 [3] and Image1 [4].
QByteArray GoodLayout() {
  return Layout(kWindow, {kLabel1, kEdit1, kEdit2, kButton1, kImage1});
}

// The good layout with one text replaced.
QByteArray Misspelt(const char* from, const char* to) {
  // Only the first match is replaced, so the text searched for must be long enough to hit the
  // intended control first. A text that is not found ends the run at once, which shows up rows
  // left behind when the good layout changes.
  QByteArray layout = GoodLayout();
  const qsizetype at = layout.indexOf(from);
  if (at < 0) qFatal("no %s in the good layout", from);
  return layout.replace(at, static_cast<qsizetype>(qstrlen(from)), to);
}

// As texts, a failed comparison can print the faults themselves; their order is kept.
QStringList Texts(const QList<LayoutFault>& faults) {
  QStringList texts;
  for (const LayoutFault& fault : faults) texts << fault.Text();
  return texts;
}

}  // namespace

Q_DECLARE_METATYPE(QList<LayoutFault>)

class LayoutDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void goodDocumentGivesItsRecords() {
    const LayoutReading reading = ReadLayoutDocument(GoodLayout());
    // Comparing the texts, rather than asking Ok(), names the unexpected faults when this fails.
    QCOMPARE(Texts(reading.faults), QStringList());
    const LayoutDocument& document = reading.document;
    const WindowRecord& window = document.window;
    QCOMPARE(window.name, QStringLiteral("Form9"));
    QCOMPARE(window.form_class, QStringLiteral("TTestForm"));
    QCOMPARE(window.caption, QStringLiteral("Test"));
    // The four are checked to be set before the next line dereferences them; a failed QVERIFY
    // leaves the test.
    QVERIFY(window.left && window.top && window.width && window.height);
    QCOMPARE(QRect(*window.left, *window.top, *window.width, *window.height),
             QRect(10, 20, 300, 200));
    QVERIFY(window.color);
    QCOMPARE(window.color->name, QStringLiteral("clBtnFace"));
    // clBtnFace is marked as a system colour, while clRed further down is not and carries its
    // fixed value 0xFF0000.
    QVERIFY(window.color->system);
    QCOMPARE(window.pixels_per_inch, 96);
    QCOMPARE(window.text_height, 13);
    QCOMPARE(window.font.face, QStringLiteral("MS Sans Serif"));
    QCOMPARE(window.font.height, 11);
    QVERIFY(!window.font.bold);
    // No colour named: the window's text colour.
    QCOMPARE(window.font.color.name, QStringLiteral("clWindowText"));

    QCOMPARE(document.controls.size(), std::size_t(5));
    const ControlRecord& label = document.controls[0];
    QCOMPARE(label.name, QStringLiteral("Label1"));
    QCOMPARE(label.kind, ControlKind::kLabel);
    // The same text opens the messages of faults found in this control.
    QCOMPARE(label.place, QStringLiteral("controls[0] (Label1)"));
    QCOMPARE(label.bounds, QRect(8, 8, 168, 17));
    QCOMPARE(label.caption, QStringLiteral("Largura do sarrafo em cm"));
    QCOMPARE(label.focus_control, QStringLiteral("Edit2"));
    // Values that the layout does not give stay unset instead of becoming 0 or an empty text.
    QVERIFY(!label.tab_order && !label.text);
    QVERIFY(label.font);
    QCOMPARE(label.font->face, QStringLiteral("Times New Roman"));
    QCOMPARE(label.font->height, 15);
    QVERIFY(label.font->bold && !label.font->italic);
    QCOMPARE(label.font->color,
             (LayoutColor{QStringLiteral("clRed"), false, 0xFF0000}));
    QCOMPARE(label.font->charset, QStringLiteral("ANSI_CHARSET"));
    QVERIFY(!label.IsWindowed());

    const ControlRecord& edit = *document.Control(QStringLiteral("Edit1"));
    QCOMPARE(edit.kind, ControlKind::kEdit);
    QCOMPARE(edit.text, QStringLiteral("a"));
    QCOMPARE(edit.tab_order, 1);
    // Edit1 has no Font of its own, and the record says so rather than copying the window's font.
    QVERIFY(!edit.font);
    QVERIFY(edit.IsWindowed());

    const ControlRecord& button = *document.Control(QStringLiteral("Button1"));
    QCOMPARE(button.caption, QStringLiteral("Go"));
    QCOMPARE(button.events,
             (std::vector<EventRecord>{
                 {QStringLiteral("OnClick"), QStringLiteral("Button1Click")}}));

    const ControlRecord& image = *document.Control(QStringLiteral("Image1"));
    QCOMPARE(image.kind, ControlKind::kImage);
    QCOMPARE(image.picture, QStringLiteral(":/rig.jpg"));
    QCOMPARE(image.accessible_name, QStringLiteral("rig"));
    // An unknown name gives a null pointer, so callers have to check before they dereference.
    QCOMPARE(document.Control(QStringLiteral("Edit9")), nullptr);
  }

  // The program's own layout reads without a fault, with the window and the
  // 21 controls in the layout's order.
  void theProgramsLayoutReads() {
    QFile file(QStringLiteral(FREIJO_LAYOUT_FILE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const LayoutReading reading = ReadLayoutDocument(file.readAll());
    QCOMPARE(Texts(reading.faults), QStringList());
    QCOMPARE(reading.document.window.form_class, QStringLiteral("TForm1"));
    QStringList names;
    for (const ControlRecord& control : reading.document.controls)
      names << control.name;
    // Image1 stands between Label13 and Label14, so a reader that grouped the controls by kind
    // would fail here.
    QCOMPARE(names,
             (QStringList{"Label1",  "Label2",  "Label3",  "Label4", "Label5",
                          "Label6",  "Label7",  "Label8",  "Label9", "Label10",
                          "Label11", "Label12", "Label13", "Image1", "Label14",
                          "Edit1",   "Edit2",   "Edit3",   "Edit4",  "Edit5",
                          "Button1"}));
  }

  void faultsAtTheirPlaces_data() {
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QStringList>("faults");
    // Taking a QStringList parameter lets each row write its faults as a plain braced list.
    const auto row = [](const char* name, const QByteArray& layout,
                        const QStringList& faults) {
      QTest::newRow(name) << layout << faults;
    };
    // One fault only: once the kind is unknown, the label's properties are not reported as unknown
    // too.
    row("unknown kind", Misspelt("\"TLabel\"", "\"TLable\""),
        {"controls[0] (Label1).class: unknown control kind TLable"});
    row("unknown property",
        Misspelt(R"("Caption": "Largura do sarrafo em cm")",
                 R"("Captoin": "L")"),
        {"controls[0] (Label1).properties.Captoin: unknown property of "
         "TLabel"});
    // QWidget has a property named enabled, yet the reader must refuse it: only the layout's own
    // property names count.
    row("Qt's own property", Misspelt(R"("Text": "a")", "\"enabled\": 0"),
        {"controls[1] (Edit1).properties.enabled: unknown property of TEdit"});
    // Caption is good on a label or a button, so this shows that properties are checked against
    // the control's kind.
    row("property of another kind",
        Misspelt(R"("Text": "a")", R"("Caption": "a")"),
        {"controls[1] (Edit1).properties.Caption: unknown property of TEdit"});
    row("unknown window property",
        Misspelt(R"("Caption": "Test")", R"("Title": "Test")"),
        {"properties.Title: unknown property of the window"});
    // PixelsPerInch is repeated with its old value to keep the comma before it legal JSON, which
    // leaves the absent Font as the only fault.
    row("window without a font",
        Misspelt(
            R"("Font": {"Name": "MS Sans Serif", "Height": 11, "Charset": "DEFAULT_CHARSET"})",
            R"("PixelsPerInch": 96)"),
        {"properties: the window has no Font"});
    // The second use is the one reported, with the index of the first. Edit2 is kept because
    // Label1's FocusControl refers to it.
    row("name used twice", Layout(kWindow, {kLabel1, kEdit1, kEdit1, kEdit2}),
        {"controls[2] (Edit1).object: name used twice (first at controls[1])"});
    // Without a usable name the place is the bare index, controls[3], with no name in brackets.
    row("name missing", Misspelt(R"("object": "Button1")", R"("object": "")"),
        {"controls[3].object: must not be empty"});
    row("name not a text", Misspelt(R"("object": "Button1")", "\"object\": 2"),
        {"controls[3].object: must be a text"});
    // A key like OnDblClick is reported as a missing event, not as an unknown property.
    row("unknown event", Misspelt("\"OnClick\"", "\"OnDblClick\""),
        {"controls[3] (Button1).properties.OnDblClick: TButton has no event "
         "OnDblClick"});
    row("event on a kind without events",
        Misspelt(R"("Text": "a")", R"("OnClick": "Button1Click")"),
        {"controls[1] (Edit1).properties.OnClick: TEdit has no event OnClick"});
    row("unknown focus control",
        Misspelt(R"("FocusControl": "Edit2")", R"("FocusControl": "Edit9")"),
        {"controls[0] (Label1).properties.FocusControl: no control named "
         "Edit9"});
    row("unknown colour", Misspelt("\"clRed\"", "\"clRedd\""),
        {"controls[0] (Label1).properties.Font.Color: unknown colour clRedd"});
    row("unknown window colour", Misspelt("\"clBtnFace\"", "\"clBtnFase\""),
        {"properties.Color: unknown colour clBtnFase"});
    // The index counts within the Style list: fsBold at 0 is accepted and fsBlink at 1 is
    // reported.
    row("unknown font style",
        Misspelt("[\"fsBold\"]", R"(["fsBold", "fsBlink"])"),
        {"controls[0] (Label1).properties.Font.Style[1]: unknown font style "
         "fsBlink"});
    row("style not a list", Misspelt("[\"fsBold\"]", "\"fsBold\""),
        {"controls[0] (Label1).properties.Font.Style: must be a list"});
    // An unknown font key is named in the message and the place stops at Font, whereas an unknown
    // property is part of the place itself.
    row("unknown font key", Misspelt("\"Style\"", "\"Styles\""),
        {"controls[0] (Label1).properties.Font: unknown key Styles"});
    row("unknown character set",
        Misspelt("\"ANSI_CHARSET\"", "\"OEM_CHARSET\""),
        {"controls[0] (Label1).properties.Font.Charset: unknown character set "
         "OEM_CHARSET"});
    // An absent height gets the same message as one of the wrong type.
    row("font without a height", Misspelt("\"Height\": 15, ", ""),
        {"controls[0] (Label1).properties.Font.Height: must be a whole "
         "number"});
    row("font of no height", Misspelt("\"Height\": 15, ", "\"Height\": 0, "),
        {"controls[0] (Label1).properties.Font.Height: must be positive"});
    row("font of no face", Misspelt("\"Times New Roman\"", "\"\""),
        {"controls[0] (Label1).properties.Font.Name: must not be empty"});
    // 3 is a whole number that no other control uses, so the only thing wrong is that a label has
    // a TabOrder at all.
    row("tab order on a label",
        Misspelt(R"("Caption": "Largura do sarrafo em cm")", "\"TabOrder\": 3"),
        {"controls[0] (Label1).properties.TabOrder: a TLabel takes no focus "
         "and has no TabOrder"});
    // Top is part of the search because Label1 also has Left 8 and comes first; only Edit1 has
    // Left 8 with Top 40.
    row("not a whole number",
        Misspelt(R"("Left": 8, "Top": 40)", R"("Left": "8px", "Top": 40)"),
        {"controls[1] (Edit1).properties.Left: must be a whole number"});
    // 8.5 is refused, not rounded.
    row("fraction",
        Misspelt(R"("Left": 8, "Top": 40)", R"("Left": 8.5, "Top": 40)"),
        {"controls[1] (Edit1).properties.Left: must be a whole number"});
    row("negative size", Misspelt("\"Width\": 80", "\"Width\": -80"),
        {"controls[3] (Button1).properties.Width: must not be negative"});
    row("text not a text", Misspelt(R"("Text": "a")", "\"Text\": 1"),
        {"controls[1] (Edit1).properties.Text: must be a text"});
    // The misspelt key brings two faults: it is unknown itself, and the list it should have named
    // is absent.
    row("unknown key", Misspelt("\"controls\"", "\"control\""),
        {"unknown key control", "controls: must be a list"});
    // Both edits share the class text, so the search runs on to Left 60, which only Edit2 has. The
    // added Left sits beside "properties" instead of inside it.
    row("unknown key of a control",
        Misspelt(R"("class": "TEdit", "properties": {"Left": 60)",
                 R"("class": "TEdit", "Left": 1, "properties": {"Left": 60)"),
        {"controls[2] (Edit2): unknown key Left"});
    row("control not an object", Layout(kWindow, {kLabel1, "7", kEdit2}),
        {"controls[1]: must be an object"});
    // The text is 11 bytes long, so the fault lies at its very end. The expected message goes
    // through the same translation lookup as Qt's own, so it holds under an installed translation
    // too.
    row("not JSON", QByteArray("{\"object\": "),
        {"byte 11: " + QCoreApplication::translate("QJsonParseError",
                                                   "unterminated object")});
    // Valid JSON, but a list: the reader stops there and does not go on to report the absent keys.
    row("not an object", QByteArray("[]"), {"not a layout object"});
    // Reading goes on past a fault: each is reported, in the document's
    // order, and a faulty control's name still counts as a control's.
    QByteArray several = Misspelt("\"fsBold\"", "\"fsBlink\"");
    // QByteArray's replace changes every match, but each text searched for here occurs once in the
    // good layout.
    several.replace(R"("Text": "a")", R"("Text": "a", "Colour": "clRed")");
    several.replace("\"Width\": 80", R"("Width": "80")");
    // Label1's FocusControl names this control. If its name were dropped along with the unknown
    // class, a fifth fault would appear.
    several.replace(R"("object": "Edit2", "class": "TEdit")",
                    R"("object": "Edit2", "class": "TEditBox")");
    row("several faults", several,
        {"controls[0] (Label1).properties.Font.Style[0]: unknown font style "
         "fsBlink",
         "controls[1] (Edit1).properties.Colour: unknown property of TEdit",
         "controls[2] (Edit2).class: unknown control kind TEditBox",
         "controls[3] (Button1).properties.Width: must be a whole number"});
  }
  void faultsAtTheirPlaces() {
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, faults);
    const LayoutReading reading = ReadLayoutDocument(layout);
    // The whole list is compared, so an extra fault or another order fails as much as an absent
    // one.
    QCOMPARE(Texts(reading.faults), faults);
    QVERIFY(!reading.Ok());
    // No half-read records are handed on.
    QVERIFY(reading.document.controls.empty());
  }
};

QTEST_GUILESS_MAIN(LayoutDocumentTest)
#include "layout_document_test.moc"
