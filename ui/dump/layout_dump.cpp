// Prints what the web edition's page is made from, as the desktop program
// reads and rules it, so that the page's build restates none of it:
//
//   layout_dump LAYOUT
//
// writes one JSON object to standard output:
//   "layout"       the window's and the controls' records as the layout
//                  reader reads them, in the layout's own names ("object",
//                  "class", "properties": Left, Top, Width, Height, Font
//                  {Name, Height, Style, Color}, Caption...); every control
//                  has its four edges, every font its colour, and each
//                  control says beside its properties whether it is
//                  "windowed" (takes the focus, drawn above the rest); the
//                  window says beside its own the "colour" its face is
//                  drawn in, "#rrggbb", stored or not
//   "frame"        the frame around the stored outer size: Width, Height
//   "colours"      every colour name as the designed window draws it,
//                  "#rrggbb"
//   "title"        the application's title, the error boxes' caption
//   "outcomes"     the calculate command's kinds of outcome in the order of
//                  their numbers: name, error class
//   "calculate"    the fields the calculate command reads, "inputs" in
//                  their order, and the one it writes, "result"
//   "full_stop"    the character a message gets at its end in the error box
//   "no_full_stop_after"  the characters a message may end in and get none,
//                  as the box's own rule decides for every character
// A layout with faults prints each to standard error and exits with 1.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdio>

#include "calc/calc_error_names.h"
#include "ui/layout/layout_document.h"
#include "ui/look/designed_palette.h"
#include "ui/look/layout_colour.h"
#include "ui/rules/calculate_fields.h"
#include "ui/rules/full_stop.h"
#include "ui/rules/layout_frame.h"
#include "ui/rules/program_title.h"

namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonObject Font(const FontRecord& font) {
  QJsonArray styles;
  for (const auto& [on, name] : {std::pair{font.bold, "fsBold"},
                                 {font.italic, "fsItalic"},
                                 {font.underline, "fsUnderline"},
                                 {font.strike_out, "fsStrikeOut"}})
    if (on) styles.append(QLatin1String(name));
  QJsonObject object{{"Name", font.face},
                     {"Height", font.height},
                     {"Style", styles},
                     {"Color", font.color.name}};
  if (!font.charset.isEmpty()) object.insert("Charset", font.charset);
  return object;
}

QJsonObject Window(const WindowRecord& window) {
  QJsonObject p{{"Font", Font(window.font)},
                {"PixelsPerInch", window.pixels_per_inch}};
  if (window.caption) p.insert("Caption", *window.caption);
  if (window.left) p.insert("Left", *window.left);
  if (window.top) p.insert("Top", *window.top);
  if (window.width) p.insert("Width", *window.width);
  if (window.height) p.insert("Height", *window.height);
  if (window.color) p.insert("Color", window.color->name);
  if (window.text_height) p.insert("TextHeight", window.text_height);
  return p;
}

QJsonObject Control(const ControlRecord& control) {
  QJsonObject p{{"Left", control.bounds.left()},
                {"Top", control.bounds.top()},
                {"Width", control.bounds.width()},
                {"Height", control.bounds.height()}};
  if (control.font) p.insert("Font", Font(*control.font));
  const std::pair<const char*, const std::optional<QString>*> texts[] = {
      {"Caption", &control.caption},
      {"Text", &control.text},
      {"Picture", &control.picture},
      {"AccessibleName", &control.accessible_name},
      {"FocusControl", &control.focus_control}};
  for (const auto& [key, value] : texts)
    if (*value) p.insert(QLatin1String(key), **value);
  if (control.tab_order) p.insert("TabOrder", *control.tab_order);
  for (const EventRecord& event : control.events)
    p.insert(event.event, event.handler);
  return {{"object", control.name},
          {"class", KindName(control.kind)},
          {"windowed", control.IsWindowed()},
          {"properties", p}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: layout_dump LAYOUT\n", stderr);
    return 2;
  }
  QFile file(QFile::decodeName(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "layout_dump: %s: %s\n", argv[1],
                 file.errorString().toLocal8Bit().constData());
    return 1;
  }
  const LayoutReading reading = ReadLayoutDocument(file.readAll());
  if (!reading.Ok()) {
    for (const LayoutFault& fault : reading.faults)
      std::fprintf(stderr, "layout_dump: %s: %s\n", argv[1],
                   fault.Text().toLocal8Bit().constData());
    return 1;
  }
  const LayoutDocument& document = reading.document;

  QJsonArray controls;
  for (const ControlRecord& control : document.controls)
    controls.append(Control(control));
  // The page keeps the designed look whatever the reader's theme, as the
  // window does for a layout of fixed colours. A window that stores no
  // colour keeps its palette's.
  const QPalette palette = DesignedPalette();
  const QColor face = document.window.color
                          ? ColorOf(*document.window.color, palette)
                          : palette.color(QPalette::Window);
  const QJsonObject layout{{"object", document.window.name},
                           {"class", document.window.form_class},
                           {"properties", Window(document.window)},
                           {"colour", face.name()},
                           {"controls", controls}};

  QJsonObject colours;
  for (const LayoutColor& color : LayoutColors())
    colours.insert(color.name, ColorOf(color, palette).name());

  QJsonArray outcomes;
  for (const CalcErrorName& entry : kCalcErrorNames)
    outcomes.append(QJsonObject{{"name", Utf8(entry.name)},
                                {"class", Utf8(entry.error_class)}});

  QJsonArray inputs;
  for (const char* field : kCalculateInputs)
    inputs.append(QLatin1String(field));

  // Every character (as UTF-8, a message's last) the box's rule gives no
  // full stop to.
  QString no_full_stop_after;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const QString character = QString::fromUcs4(&code, 1);
    const QByteArray text = character.toUtf8();
    if (WithFullStop(std::string_view(text.constData(),
                                      static_cast<size_t>(text.size()))) ==
        std::string_view(text.constData(), static_cast<size_t>(text.size())))
      no_full_stop_after += character;
  }

  const QJsonObject facts{
      {"layout", layout},
      {"frame", QJsonObject{{"Width", kLayoutFrame.width()},
                            {"Height", kLayoutFrame.height()}}},
      {"colours", colours},
      {"title", TitleFromExecutablePath(FREIJO_EXECUTABLE_NAME)},
      {"outcomes", outcomes},
      {"calculate", QJsonObject{{"inputs", inputs},
                                {"result", QLatin1String(kCalculateResult)}}},
      {"full_stop", QString(QLatin1Char(kFullStop))},
      {"no_full_stop_after", no_full_stop_after}};
  const QByteArray json = QJsonDocument(facts).toJson(QJsonDocument::Indented);
  std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
