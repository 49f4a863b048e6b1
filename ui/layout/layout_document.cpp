/*
 * Turns layout JSON into records, and once the text parses to an object it reads on past faults to
 * collect them. ReadLayoutDocument drives a Reader, whose typed readers check one value, note a
 * fault with its place and return an empty optional. The window comes first, then the controls in
 * list order, sharing one table of names, and the FocusControl links last, since they need that
 * table complete. The faults list alone decides success: fallback values such as 0 may sit in
 * records along the way, and a document with a fault is emptied before it is returned.
 */
#include "ui/layout/layout_document.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

QString LayoutFault::Text() const {
  return place.isEmpty() ? message : place + QStringLiteral(": ") + message;
}

const ControlRecord* LayoutDocument::Control(const QString& name) const {
  for (const ControlRecord& control : controls)
    if (control.name == name) return &control;
  return nullptr;
}

QString KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
      return QStringLiteral("TLabel");
    case ControlKind::kEdit:
      return QStringLiteral("TEdit");
    case ControlKind::kButton:
      return QStringLiteral("TButton");
    case ControlKind::kImage:
      return QStringLiteral("TImage");
  }
  return {};
}

namespace {

// What each kind takes beyond the place, the size and the font: its text
// properties and the events it can bind.
struct KindProperties {
  ControlKind kind = ControlKind::kLabel;
  // These lists only refer to their arrays, which last as long as the kKinds entry they
  // initialise; a copy of an entry shares them and must not outlive it.
  std::initializer_list<const char*> texts;
  std::initializer_list<const char*> events;
};

// A text property added to a row also needs a branch in Reader::Control: without one the key is
// accepted and its value dropped. An event needs only the row, provided its name begins with On.
const KindProperties kKinds[] = {
    {ControlKind::kLabel, {"Caption", "FocusControl"}, {}},
    {ControlKind::kEdit, {"Text"}, {}},
    {ControlKind::kButton, {"Caption"}, {"OnClick"}},
    {ControlKind::kImage, {"Picture", "AccessibleName"}, {}},
};

const KindProperties* KindNamed(const QString& name) {
  for (const KindProperties& entry : kKinds)
    if (name == KindName(entry.kind)) return &entry;
  return nullptr;
}

bool Among(const QString& name, std::initializer_list<const char*> names) {
  return std::ranges::any_of(
      names, [&](const char* n) { return name == QLatin1String(n); });
}

// The system's colours, which the builder resolves, and the fixed ones.
const char* const kSystemColors[] = {"clBtnFace", "clWindow", "clWindowText",
                                     "clBtnText"};
const struct {
  const char* name;
  unsigned rgb;
} kFixedColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x800000},  {"clGreen", 0x008000},
    {"clOlive", 0x808000}, {"clNavy", 0x000080},    {"clPurple", 0x800080},
    {"clTeal", 0x008080},  {"clGray", 0x808080},    {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},   {"clLime", 0x00FF00},    {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},
};

// One of kSystemColors: the builder gives it its value.
LayoutColor SystemColor(const QString& name) { return {name, true, 0}; }

// Names match exactly, so clblue is unknown. For a system colour rgb stays 0 and means nothing;
// the system flag tells the two apart, since clBlack is 0 as well.
std::optional<LayoutColor> ColorNamed(const QString& name) {
  for (const char* system : kSystemColors)
    if (name == QLatin1String(system)) return SystemColor(name);
  for (const auto& entry : kFixedColors)
    if (name == QLatin1String(entry.name))
      return LayoutColor{name, false, entry.rgb};
  return std::nullopt;
}

// Reads one document, noting each fault where it is and going on with
// what can still be read.
class Reader {
 public:
  explicit Reader(QList<LayoutFault>& faults) : faults_(faults) {}

  void Fault(const QString& place, const QString& message) {
    faults_.append({place, message});
  }

  static QString At(const QString& place, const QString& key) {
    return place.isEmpty() ? key : place + QLatin1Char('.') + key;
  }

  // A missing key arrives as an undefined value and is refused like a wrong type, so callers must
  // test for presence first where a key is optional.
  std::optional<int> Integer(const QJsonValue& value, const QString& place) {
    const double d = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    // 12 and 12.0 pass, 12.5 fails the floor test. The limit is symmetric, so -2147483648 is
    // refused though an int could hold it; for values outside int the cast below would be
    // undefined behaviour.
    if (!value.isDouble() || std::floor(d) != d ||
        std::abs(d) > std::numeric_limits<int>::max()) {
      Fault(place, QStringLiteral("must be a whole number"));
      return std::nullopt;
    }
    return static_cast<int>(d);
  }

  std::optional<QString> Text(const QJsonValue& value, const QString& place) {
    if (!value.isString()) {
      Fault(place, QStringLiteral("must be a text"));
      return std::nullopt;
    }
    return value.toString();
  }

  std::optional<QJsonObject> Object(const QJsonValue& value,
                                    const QString& place) {
    if (!value.isObject()) {
      Fault(place, QStringLiteral("must be an object"));
      return std::nullopt;
    }
    return value.toObject();
  }

  std::optional<LayoutColor> Color(const QJsonValue& value,
                                   const QString& place) {
    const std::optional<QString> name = Text(value, place);
    if (!name) return std::nullopt;
    std::optional<LayoutColor> color = ColorNamed(*name);
    if (!color) Fault(place, QStringLiteral("unknown colour ") + *name);
    return color;
  }

  // Reports only keys beyond the list; a required key that is absent is caught when its value is
  // read. The fault's place is the object, with the key in the message.
  void OnlyKeys(const QJsonObject& object,
                std::initializer_list<const char*> keys, const QString& place) {
    for (auto it = object.begin(); it != object.end(); ++it)
      if (!Among(it.key(), keys))
        Fault(place, QStringLiteral("unknown key ") + it.key());
  }

  // All or nothing: one fault inside yields no font, but reading goes on to the end so that the
  // others are reported too. Name and Height are required; Style, Color and Charset are optional.
  std::optional<FontRecord> Font(const QJsonValue& value,
                                 const QString& place) {
    const std::optional<QJsonObject> object = Object(value, place);
    if (!object) return std::nullopt;
    // The list is shared by the whole document, so success is judged by whether it grew here: with
    // 2 faults on entry and 3 at the end, the font is dropped.
    const qsizetype faults_before = faults_.size();
    OnlyKeys(*object, {"Name", "Height", "Style", "Color", "Charset"}, place);
    FontRecord font;
    const QString name_place = At(place, QStringLiteral("Name"));
    if (const std::optional<QString> face =
            Text(object->value(QLatin1String("Name")), name_place)) {
      if (face->isEmpty())
        Fault(name_place, QStringLiteral("must not be empty"));
      font.face = *face;
    }
    const QString height_place = At(place, QStringLiteral("Height"));
    if (const std::optional<int> height =
            Integer(object->value(QLatin1String("Height")), height_place)) {
      if (*height <= 0) Fault(height_place, QStringLiteral("must be positive"));
      font.height = *height;
    }
    const QJsonValue style = object->value(QLatin1String("Style"));
    const QString style_place = At(place, QStringLiteral("Style"));
    // A missing Style is allowed: toArray gives an empty list for an undefined value, so the loop
    // does not run and the flags stay false.
    if (!style.isUndefined() && !style.isArray()) {
      Fault(style_place, QStringLiteral("must be a list"));
    } else {
      const QJsonArray styles = style.toArray();
      for (qsizetype i = 0; i < styles.size(); ++i) {
        const QString item_place = style_place + QStringLiteral("[%1]").arg(i);
        const std::optional<QString> s = Text(styles.at(i), item_place);
        if (!s) continue;
        if (*s == QLatin1String("fsBold"))
          font.bold = true;
        else if (*s == QLatin1String("fsItalic"))
          font.italic = true;
        else if (*s == QLatin1String("fsUnderline"))
          font.underline = true;
        else if (*s == QLatin1String("fsStrikeOut"))
          font.strike_out = true;
        else
          Fault(item_place, QStringLiteral("unknown font style ") + *s);
      }
    }
    const QJsonValue color = object->value(QLatin1String("Color"));
    // Without this the record would keep LayoutColor's defaults, which read as a fixed colour of
    // rgb 0, black.
    if (color.isUndefined()) {
      font.color = SystemColor(QStringLiteral("clWindowText"));
    } else if (const std::optional<LayoutColor> c =
                   Color(color, At(place, QStringLiteral("Color")))) {
      font.color = *c;
    }
    // The character set a Windows font was asked in; text here is Unicode,
    // so only known names are accepted and none changes anything.
    const QJsonValue charset = object->value(QLatin1String("Charset"));
    if (!charset.isUndefined()) {
      const QString charset_place = At(place, QStringLiteral("Charset"));
      if (const std::optional<QString> c = Text(charset, charset_place)) {
        if (*c != QLatin1String("ANSI_CHARSET") &&
            *c != QLatin1String("DEFAULT_CHARSET"))
          Fault(charset_place, QStringLiteral("unknown character set ") + *c);
        font.charset = *c;
      }
    }
    if (faults_.size() != faults_before) return std::nullopt;
    return font;
  }

  // Fills the record in place, so keys the layout leaves out keep WindowRecord's defaults: 96 for
  // pixels_per_inch, 0 for text_height, empty optionals for the edges, caption and colour.
  void Window(const QJsonObject& root, WindowRecord& window) {
    const QString place = QStringLiteral("properties");
    const std::optional<QJsonObject> properties =
        Object(root.value(QLatin1String("properties")), place);
    if (!properties) return;
    bool has_font = false;
    for (auto it = properties->begin(); it != properties->end(); ++it) {
      const QString& key = it.key();
      const QString at = At(place, key);
      if (key == QLatin1String("Font")) {
        // Set before the font is read: a Font that is present but faulty reports its own faults
        // and not a missing one as well.
        has_font = true;
        if (std::optional<FontRecord> font = Font(it.value(), at))
          window.font = *font;
      } else if (key == QLatin1String("Caption")) {
        window.caption = Text(it.value(), at);
      } else if (key == QLatin1String("Color")) {
        window.color = Color(it.value(), at);
      } else if (key == QLatin1String("Left")) {
        window.left = Integer(it.value(), at);
      } else if (key == QLatin1String("Top")) {
        window.top = Integer(it.value(), at);
      } else if (key == QLatin1String("Width")) {
        window.width = Integer(it.value(), at);
      } else if (key == QLatin1String("Height")) {
        window.height = Integer(it.value(), at);
      } else if (key == QLatin1String("PixelsPerInch")) {
        const std::optional<int> ppi = Integer(it.value(), at);
        // A failed read leaves ppi empty and passes both branches, so it adds no second fault and
        // the default stays.
        if (ppi && *ppi <= 0)
          Fault(at, QStringLiteral("must be positive"));
        else if (ppi)
          window.pixels_per_inch = *ppi;
      } else if (key == QLatin1String("TextHeight")) {
        const std::optional<int> height = Integer(it.value(), at);
        if (height && *height < 0)
          Fault(at, QStringLiteral("must not be negative"));
        else if (height)
          window.text_height = *height;
      } else {
        Fault(at, QStringLiteral("unknown property of the window"));
      }
    }
    if (!has_font) Fault(place, QStringLiteral("the window has no Font"));
  }

  // Checks the name, class and properties before giving up, so one entry can report faults in all
  // three. The record returned may hold fallback values where a property was faulty;
  // ReadLayoutDocument then discards it with the document.
  std::optional<ControlRecord> Control(const QJsonObject& description,
                                       const QString& index_place,
                                       QHash<QString, QString>& names) {
    // Until the name is known the place is the list entry alone.
    QString place = index_place;
    const std::optional<QString> name =
        Text(description.value(QLatin1String("object")),
             At(place, QStringLiteral("object")));
    // Later faults read as controls[3] (Label4), so the name has to be settled before the other
    // checks. A missing or empty name leaves controls[3].
    if (name && !name->isEmpty())
      place += QStringLiteral(" (") + *name + QLatin1Char(')');
    OnlyKeys(description, {"object", "class", "properties"}, place);
    if (name && name->isEmpty())
      Fault(At(place, QStringLiteral("object")),
            QStringLiteral("must not be empty"));
    if (name && !name->isEmpty()) {
      // The first holder keeps its entry: with Label1 at indexes 0, 2 and 5, both later faults
      // point to controls[0]. The name is entered before class and properties are checked, so a
      // FocusControl naming a control with other faults does not add a misleading one.
      const auto first = names.constFind(*name);
      if (first != names.constEnd())
        Fault(At(place, QStringLiteral("object")),
              QStringLiteral("name used twice (first at %1)").arg(*first));
      else
        names.insert(*name, index_place);
    }
    const QString class_place = At(place, QStringLiteral("class"));
    const std::optional<QString> kind_name =
        Text(description.value(QLatin1String("class")), class_place);
    const KindProperties* kind = kind_name ? KindNamed(*kind_name) : nullptr;
    if (kind_name && !kind)
      Fault(class_place, QStringLiteral("unknown control kind ") + *kind_name);

    const QString properties_place = At(place, QStringLiteral("properties"));
    const std::optional<QJsonObject> properties = Object(
        description.value(QLatin1String("properties")), properties_place);
    // Whatever is missing was reported above. An empty name gets past this test, having a value,
    // so its properties are checked as well.
    if (!name || !kind || !properties) return std::nullopt;

    ControlRecord control;
    control.name = *name;
    // Set before the loop, because IsWindowed depends on it when TabOrder is checked.
    control.kind = kind->kind;
    control.place = place;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    for (auto it = properties->begin(); it != properties->end(); ++it) {
      const QString& key = it.key();
      const QString at = At(properties_place, key);
      if (key == QLatin1String("Left")) {
        left = Integer(it.value(), at).value_or(0);
      } else if (key == QLatin1String("Top")) {
        top = Integer(it.value(), at).value_or(0);
      } else if (key == QLatin1String("Width") ||
                 key == QLatin1String("Height")) {
        // A failed read counts as 0, which does not also trip the negative check; the fault it
        // noted already rules the document out.
        const int size = Integer(it.value(), at).value_or(0);
        if (size < 0) Fault(at, QStringLiteral("must not be negative"));
        (key == QLatin1String("Width") ? width : height) = size;
      } else if (key == QLatin1String("Font")) {
        control.font = Font(it.value(), at);
      } else if (key == QLatin1String("TabOrder")) {
        if (!control.IsWindowed())
          Fault(at, QStringLiteral("a %1 takes no focus and has no TabOrder")
                        .arg(*kind_name));
        else
          control.tab_order = Integer(it.value(), at);
      } else if (key.startsWith(QLatin1String("On"))) {
        // A key beginning with On is taken as an event before the text properties are tried, so
        // OnClick on a TLabel reports a missing event, not an unknown property.
        if (!Among(key, kind->events)) {
          Fault(at, QStringLiteral("%1 has no event %2").arg(*kind_name, key));
        } else if (const std::optional<QString> handler =
                       Text(it.value(), at)) {
          control.events.push_back({key, *handler});
        }
      } else if (Among(key, kind->texts)) {
        const std::optional<QString> text = Text(it.value(), at);
        if (key == QLatin1String("Caption"))
          control.caption = text;
        else if (key == QLatin1String("Text"))
          control.text = text;
        else if (key == QLatin1String("Picture"))
          control.picture = text;
        else if (key == QLatin1String("AccessibleName"))
          control.accessible_name = text;
        else if (key == QLatin1String("FocusControl"))
          control.focus_control = text;
      } else {
        Fault(at, QStringLiteral("unknown property of %1").arg(*kind_name));
      }
    }
    // Edges absent from the layout count as 0. QRect takes a size here, so Left 8 and Width 100
    // give a right() of 107.
    control.bounds = QRect(left, top, width, height);
    return control;
  }

  // A label's FocusControl names a control of the same window.
  void FocusControls(const LayoutDocument& document,
                     const QHash<QString, QString>& names) {
    // An empty FocusControl is a fault too, since empty names are not entered in the table.
    for (const ControlRecord& control : document.controls)
      if (control.focus_control && !names.contains(*control.focus_control))
        Fault(control.place + QStringLiteral(".properties.FocusControl"),
              QStringLiteral("no control named ") + *control.focus_control);
  }

 private:
  QList<LayoutFault>& faults_;
};

}  // namespace

// Builds its entries as ColorNamed does, so each one compares equal to the colour read from a
// layout that names it.
QList<LayoutColor> LayoutColors() {
  QList<LayoutColor> colors;
  for (const char* system : kSystemColors)
    colors.append(SystemColor(QLatin1String(system)));
  for (const auto& entry : kFixedColors)
    colors.append({QLatin1String(entry.name), false, entry.rgb});
  return colors;
}

LayoutReading ReadLayoutDocument(const QByteArray& layout) {
  LayoutReading reading;
  Reader reader(reading.faults);
  QJsonParseError parse_error;
  const QJsonDocument json = QJsonDocument::fromJson(layout, &parse_error);
  // Text that is not JSON gives this one fault and nothing else, placed by byte offset because
  // there are no keys to name yet.
  if (parse_error.error != QJsonParseError::NoError) {
    reader.Fault(QStringLiteral("byte %1").arg(parse_error.offset),
                 parse_error.errorString());
    return reading;
  }
  if (!json.isObject()) {
    reader.Fault(QString(), QStringLiteral("not a layout object"));
    return reading;
  }
  const QJsonObject root = json.object();
  reader.OnlyKeys(root, {"object", "class", "properties", "controls"},
                  QString());
  LayoutDocument& document = reading.document;
  document.window.name =
      reader.Text(root.value(QLatin1String("object")), QStringLiteral("object"))
          .value_or(QString());
  document.window.form_class =
      reader.Text(root.value(QLatin1String("class")), QStringLiteral("class"))
          .value_or(QString());
  reader.Window(root, document.window);

  const QJsonValue controls = root.value(QLatin1String("controls"));
  if (!controls.isArray()) {
    reader.Fault(QStringLiteral("controls"), QStringLiteral("must be a list"));
  } else {
    QHash<QString, QString> names;  // each name and the place it first stands
    const QJsonArray list = controls.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
      const QString place = QStringLiteral("controls[%1]").arg(i);
      if (const std::optional<QJsonObject> description =
              reader.Object(list.at(i), place))
        if (std::optional<ControlRecord> control =
                reader.Control(*description, place, names))
          document.controls.push_back(std::move(*control));
    }
    // Runs after the loop because a label may name a control that stands later in the list, such
    // as a caption placed before its edit box.
    reader.FocusControls(document, names);
  }
  // One fault is enough to return an empty document, so a caller that skips Ok() sees no half-read
  // records or fallback zeros.
  if (!reading.Ok()) reading.document = LayoutDocument();
  return reading;
}
