/*
 * Turns a JSON layout into the live controls of a form, looking up kinds, fields, properties,
 * signals and handlers by name through Qt's meta-objects. Load works in two phases. The first
 * parses the document, writes the window's properties and creates the controls, collecting their
 * bounds, fonts and event bindings in ReadControls. The second fits the window's font to the
 * screen, derives a ScreenScale from it, then places, settles, stacks, orders and binds the
 * controls. A LayoutError handed from step to step turns the first fault of the layout into an
 * Exception, which ends the load at that point.
 */
#include "ui/form_loader.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QFontInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaClassInfo>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPalette>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "ui/event_binding.h"
#include "ui/tbutton.h"
#include "ui/tcontrol.h"
#include "ui/tedit.h"
#include "ui/tform.h"
#include "ui/timage.h"
#include "ui/tlabel.h"
#include "ui/text_metrics.h"

namespace {

// The kinds of control a layout may name.
const QMetaObject* KindNamed(const QString& name) {
  // A new kind must be added here, and needs an invokable constructor taking a QWidget*, because
  // CreateControl makes the object from this meta-object alone.
  static const QMetaObject* const kinds[] = {
      &TLabel::staticMetaObject, &TEdit::staticMetaObject,
      &TButton::staticMetaObject, &TImage::staticMetaObject};
  for (const QMetaObject* kind : kinds)
    if (name == QLatin1String(kind->className())) return kind;
  // Null tells the caller that the name is unknown; CreateControl reports it together with the
  // control's name.
  return nullptr;
}

std::string Str(const QString& s) { return s.toStdString(); }

// Holds the class name that starts each message, so the helpers below need only say what is wrong
// and where.
class LayoutError {
 public:
  explicit LayoutError(const QString& form_class)
      : prefix_("Layout of " + Str(form_class) + ": ") {}
  // Never returns, so a check that calls it needs no else branch, and ColorNamed may end with it
  // instead of a return.
  [[noreturn]] void Fail(const std::string& what) const {
    throw Exception(prefix_ + what);
  }

 private:
  std::string prefix_;
};

// Gives the colour itself, not a reference to the palette: a system colour is fixed at the moment
// of loading. Names are compared exactly, including case, and an unknown one ends the load.
QColor ColorNamed(const QString& name, const LayoutError& error) {
  const QPalette palette = QGuiApplication::palette();
  // The system's colours come from the desktop's palette.
  if (name == QLatin1String("clBtnFace")) return palette.color(QPalette::Button);
  if (name == QLatin1String("clWindow")) return palette.color(QPalette::Base);
  if (name == QLatin1String("clWindowText"))
    return palette.color(QPalette::WindowText);
  if (name == QLatin1String("clBtnText"))
    return palette.color(QPalette::ButtonText);
  static const struct {
    const char* name;
    QRgb rgb;
  } fixed[] = {
      {"clBlack", qRgb(0, 0, 0)},       {"clMaroon", qRgb(128, 0, 0)},
      {"clGreen", qRgb(0, 128, 0)},     {"clOlive", qRgb(128, 128, 0)},
      {"clNavy", qRgb(0, 0, 128)},      {"clPurple", qRgb(128, 0, 128)},
      {"clTeal", qRgb(0, 128, 128)},    {"clGray", qRgb(128, 128, 128)},
      {"clSilver", qRgb(192, 192, 192)}, {"clRed", qRgb(255, 0, 0)},
      {"clLime", qRgb(0, 255, 0)},      {"clYellow", qRgb(255, 255, 0)},
      {"clBlue", qRgb(0, 0, 255)},      {"clFuchsia", qRgb(255, 0, 255)},
      {"clAqua", qRgb(0, 255, 255)},    {"clWhite", qRgb(255, 255, 255)},
  };
  for (const auto& entry : fixed)
    if (name == QLatin1String(entry.name)) return QColor(entry.rgb);
  error.Fail("unknown colour " + Str(name));
}

// A key missing from its object arrives as an undefined value, which is no number, so a required
// number that is absent is refused here too.
int IntegerOf(const QJsonValue& value, const std::string& what,
              const LayoutError& error) {
  const double d = value.toDouble(std::numeric_limits<double>::quiet_NaN());
  // 12 and 12.0 pass, 12.5 does not. The range is tested before the cast below, since converting a
  // double that does not fit an int is undefined behaviour.
  if (!value.isDouble() || std::floor(d) != d ||
      std::abs(d) > std::numeric_limits<int>::max())
    error.Fail(what + " must be a whole number");
  return static_cast<int>(d);
}

// As with IntegerOf, a missing key fails here, which is what makes "object", "class" and the
// font's "Name" obligatory.
QString StringOf(const QJsonValue& value, const std::string& what,
                 const LayoutError& error) {
  if (!value.isString()) error.Fail(what + " must be a text");
  return value.toString();
}

QJsonObject ObjectOf(const QJsonValue& value, const std::string& what,
                     const LayoutError& error) {
  if (!value.isObject()) error.Fail(what + " must be an object");
  return value.toObject();
}

// Catches misspelt keys, which a lookup by name would pass over in silence. It does not demand
// that the listed keys be present; the typed readers do that.
void OnlyKeys(const QJsonObject& object, std::initializer_list<const char*> keys,
              const std::string& where, const LayoutError& error) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) {
      return it.key() == QLatin1String(k);
    });
    if (!known) error.Fail("unknown key " + Str(it.key()) + " in " + where);
  }
}

// A font as the layout states it, before it is matched to a family or scaled to the screen.
struct FontProperties {
  QString face;
  int height = 0;  // character height in pixels
  bool bold = false, italic = false, underline = false, strike_out = false;
  QColor color;
};

// Name and Height are required; Style, Color and Charset may be left out. Without a Color the text
// takes the desktop's window text colour.
FontProperties FontOf(const QJsonValue& value, const std::string& where,
                const LayoutError& error) {
  const QJsonObject object = ObjectOf(value, "Font of " + where, error);
  OnlyKeys(object, {"Name", "Height", "Style", "Color", "Charset"},
           "Font of " + where, error);
  FontProperties font;
  font.face = StringOf(object.value(QLatin1String("Name")),
                       "Font.Name of " + where, error);
  font.height = IntegerOf(object.value(QLatin1String("Height")),
                          "Font.Height of " + where, error);
  // The height later goes to setPixelSize, which accepts only positive sizes, so zero and negative
  // heights stop here.
  if (font.face.isEmpty() || font.height <= 0)
    error.Fail("Font of " + where + " needs a Name and a positive Height");
  const QJsonValue style = object.value(QLatin1String("Style"));
  if (!style.isUndefined()) {
    if (!style.isArray()) error.Fail("Font.Style of " + where + " must be a list");
    for (const QJsonValue& item : style.toArray()) {
      // Styles add up, in any order and with repeats allowed; a list of fsBold and fsItalic sets
      // both flags, an empty list none.
      const QString s = StringOf(item, "Font.Style of " + where, error);
      if (s == QLatin1String("fsBold")) font.bold = true;
      else if (s == QLatin1String("fsItalic")) font.italic = true;
      else if (s == QLatin1String("fsUnderline")) font.underline = true;
      else if (s == QLatin1String("fsStrikeOut")) font.strike_out = true;
      else error.Fail("unknown font style " + Str(s) + " in " + where);
    }
  }
  const QJsonValue color = object.value(QLatin1String("Color"));
  font.color = color.isUndefined()
                   ? ColorNamed(QStringLiteral("clWindowText"), error)
                   : ColorNamed(StringOf(color, "Font.Color of " + where, error),
                                error);
  // The character set a Windows font was asked in; text here is Unicode, so
  // only known names are accepted and none changes anything.
  const QJsonValue charset = object.value(QLatin1String("Charset"));
  if (!charset.isUndefined()) {
    const QString c = StringOf(charset, "Font.Charset of " + where, error);
    if (c != QLatin1String("ANSI_CHARSET") && c != QLatin1String("DEFAULT_CHARSET"))
      error.Fail("unknown character set " + Str(c) + " in " + where);
  }
  return font;
}

QFont MakeFont(const QString& family, int pixel_height, const FontProperties& font_properties) {
  QFont font(family);
  // The family has already been resolved, so it is given as the only entry of the list.
  font.setFamilies({family});
  // Qt's pixel size is the em height: the character height without the
  // internal leading, which is what the layout stores.
  font.setPixelSize(pixel_height);
  font.setBold(font_properties.bold);
  font.setItalic(font_properties.italic);
  font.setUnderline(font_properties.underline);
  font.setStrikeOut(font_properties.strike_out);
  // Measured as the layout's stored sizes were.
  return WithLayoutMetrics(font);
}

// Writes a property the object's own kind declares (not one inherited from
// Qt's widget classes), converting the layout's value to its type.
void WriteProperty(QObject& object, const QMetaObject& declaring_kind,
                   const QString& name, const QJsonValue& value,
                   const std::string& where, const LayoutError& error) {
  const QMetaObject* meta = object.metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  // The range holds just the properties that declaring_kind itself declares. An unknown name gives
  // -1 and falls below it. For the window this also shuts out the control fields of the derived
  // form class, whose indices start at TForm's propertyCount.
  if (index < declaring_kind.propertyOffset() ||
      index >= declaring_kind.propertyCount())
    error.Fail("unknown property " + Str(name) + " of " + where + " (" +
               declaring_kind.className() + ")");
  const QMetaProperty property = meta->property(index);
  const std::string what = Str(name) + " of " + where;
  QVariant variant;
  // The property's declared type decides how the JSON value is read, so a number given for a text
  // property is an error and is not converted. A property of a further type needs a case of its
  // own here.
  switch (property.metaType().id()) {
    case QMetaType::Int:
      variant = IntegerOf(value, what, error);
      break;
    case QMetaType::QString:
      variant = StringOf(value, what, error);
      break;
    case QMetaType::QColor:
      variant = ColorNamed(StringOf(value, what, error), error);
      break;
    default:
      error.Fail(what + " cannot be stored in a layout");
  }
  if (!property.write(&object, variant)) error.Fail("cannot set " + what);
}

// One created control with what must wait for the screen. widget and control point to the same
// object through two of its base classes; neither pointer owns it. bounds and font stay in the
// layout's units until PlaceControls scales them.
struct LoadedControl {
  QWidget* widget;
  TControl* control;
  QRect bounds;
  bool has_font = false;
  FontProperties font;
  // The largest int stands for "no TabOrder given" and sorts such controls behind the numbered
  // ones.
  int tab_order = std::numeric_limits<int>::max();
};

// The fields a form class adds: properties holding a control, declared
// below the form kind.
QMetaProperty FieldNamed(const QObject& form, const QString& name) {
  const QMetaObject* meta = form.metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  // Covers both a name not found (-1) and a property that belongs to TForm or its bases, such as a
  // widget's own "font". The invalid property returned tells the caller there is no such field.
  if (index < TForm::staticMetaObject.propertyCount()) return {};
  const QMetaProperty property = meta->property(index);
  if (!(property.metaType().flags() & QMetaType::PointerToQObject)) return {};
  return property;
}

QMetaMethod HandlerNamed(const QObject& form, const QString& name) {
  const QMetaObject* meta = form.metaObject();
  // The scan starts with the methods of the base classes and the first match wins. Methods of the
  // same name with other parameters are passed over, because EventBinding hands over exactly one
  // QObject*.
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (QString::fromLatin1(method.name()) == name &&
        method.parameterCount() == 1 &&
        method.parameterMetaType(0) == QMetaType::fromType<QObject*>())
      return method;
  }
  return {};
}


// An event still given by names. CreateControl has checked that the kind knows the event; the
// handler is looked up only in BindEvents.
struct Binding {
  QObject* control;
  QString event;
  QString handler;
};

// Everything the controls' descriptions give, once each control is made.
struct ReadControls {
  std::vector<LoadedControl> controls;
  // Serves two checks: a name used twice in CreateControl, and a field left without a control in
  // RequireEveryField.
  QSet<QString> names;
  std::vector<Binding> bindings;
};

// The face each layout font name is drawn with here, looked up once.
using FontFamilies = QHash<QString, QString>;

// How the layout's positions and font sizes map to this screen.
struct ScreenScale {
  int screen_ppi = 96;
  int stored = 0;    // the height of "0" the layout was made with
  int measured = 0;  // the same here
  // False when the form gives no text height (stored is 0), so the layout is then used unscaled
  // and Apply never divides by zero.
  bool Scaled() const { return stored > 0 && measured != stored; }
  // With stored 13 and measured 16, 100 becomes 1600 / 13 = 123.08, rounded to 123.
  int Apply(int v) const { return Scaled() ? FormLoader::MulDiv(v, measured, stored) : v; }
};

// The document, whose class must be the form's; names the form.
QJsonObject ReadDocument(TForm& form, const QByteArray& layout, const QString& form_class,
                         const LayoutError& error) {
  QJsonParseError parse_error;
  const QJsonDocument document = QJsonDocument::fromJson(layout, &parse_error);
  // Empty input is a parse error as well and is reported here, with its byte offset.
  if (parse_error.error != QJsonParseError::NoError)
    error.Fail(Str(parse_error.errorString()) + " at byte " +
               std::to_string(parse_error.offset));
  if (!document.isObject()) error.Fail("not a layout object");
  const QJsonObject root = document.object();
  OnlyKeys(root, {"object", "class", "properties", "controls"}, "the window",
           error);
  const QString layout_class =
      StringOf(root.value(QLatin1String("class")), "class", error);
  if (layout_class != form_class)
    error.Fail("the layout describes " + Str(layout_class));
  // Must come before ReadWindow, which takes the window's name for its messages from objectName().
  form.setObjectName(StringOf(root.value(QLatin1String("object")), "object", error));
  return root;
}

// The window's own properties; returns its font, which is applied
// once the screen is measured.
FontProperties ReadWindow(TForm& form, const QJsonObject& root, const LayoutError& error) {
  const std::string where = Str(form.objectName());
  std::optional<FontProperties> window_font;
  const QJsonObject properties =
      ObjectOf(root.value(QLatin1String("properties")), "properties", error);
  // QJsonObject hands out its keys in sorted order, not in the order of the document, so no
  // property may rely on another having been written before it because the layout lists it first.
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    if (it.key() == QLatin1String("Font"))
      window_font = FontOf(it.value(), where, error);
    else
      WriteProperty(form, TForm::staticMetaObject, it.key(), it.value(), where, error);
  }
  if (!window_font) error.Fail("the window has no Font");
  return *window_font;
}

// One control: made with its kind's defaults, put in the form's field of
// its name, given its stored properties. Its place and font wait for the
// screen, its event bindings for the whole form.
void CreateControl(TForm& form, const QJsonObject& description, ReadControls& read,
                   const LayoutError& error) {
  const QString form_class = QString::fromLatin1(form.metaObject()->className());
  OnlyKeys(description, {"object", "class", "properties"}, "a control", error);
  const QString name =
      StringOf(description.value(QLatin1String("object")), "object", error);
  const std::string where = Str(name);
  const QString kind_name = StringOf(description.value(QLatin1String("class")),
                                     "class of " + where, error);
  const QMetaObject* kind = KindNamed(kind_name);
  if (!kind)
    error.Fail("unknown control kind " + Str(kind_name) + " of " + where);
  // Tested before anything is created: two controls of one name would write the same field, and
  // the second would displace the first.
  if (name.isEmpty() || read.names.contains(name))
    error.Fail("control name " + where + " missing or used twice");
  read.names.insert(name);

  const QMetaProperty field = FieldNamed(form, name);
  if (!field.isValid())
    error.Fail(Str(form_class) + " has no field named " + where);
  // A field declared with a base class accepts each kind derived from it: a QWidget* field can
  // take a TLabel, a TEdit* field cannot.
  if (!kind->inherits(field.metaType().metaObject()))
    error.Fail("field " + where + " of " + Str(form_class) + " cannot hold a " +
               Str(kind_name));

  // newInstance gives null when the kind has no matching invokable constructor; both casts below
  // then give null too, and deleting null does nothing.
  QObject* object = kind->newInstance(Q_ARG(QWidget*, form.ClientArea()));
  auto* widget = qobject_cast<QWidget*>(object);
  auto* control = dynamic_cast<TControl*>(object);
  if (!widget || !control) {
    delete object;
    error.Fail("cannot create " + where);
  }
  widget->setObjectName(name);
  // The pointer travels as a QObject*, and Qt converts it to the field's own pointer type on
  // writing. The type check above has made sure that this conversion can succeed.
  if (!field.write(&form, QVariant::fromValue(object)))
    error.Fail("cannot fill the field " + where);

  LoadedControl loaded{widget, control, QRect(), false, FontProperties(),
                       std::numeric_limits<int>::max()};
  const QJsonObject properties =
      ObjectOf(description.value(QLatin1String("properties")),
               "properties of " + where, error);
  // An edge or size the layout leaves out counts as 0.
  int left = 0, top = 0, width = 0, height = 0;
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    const QString& key = it.key();
    const std::string what = Str(key) + " of " + where;
    if (key == QLatin1String("Left")) left = IntegerOf(it.value(), what, error);
    else if (key == QLatin1String("Top")) top = IntegerOf(it.value(), what, error);
    else if (key == QLatin1String("Width")) width = IntegerOf(it.value(), what, error);
    else if (key == QLatin1String("Height")) height = IntegerOf(it.value(), what, error);
    else if (key == QLatin1String("Font")) {
      loaded.has_font = true;
      loaded.font = FontOf(it.value(), where, error);
    } else if (key == QLatin1String("TabOrder")) {
      // Only windowed controls enter the tab chain in SetTabOrder, so a TabOrder on a graphic one
      // would have no effect; it is refused instead.
      if (!control->IsWindowed())
        error.Fail(where + " takes no focus and has no TabOrder");
      loaded.tab_order = IntegerOf(it.value(), what, error);
    } else if (key.startsWith(QLatin1String("On"))) {
      // Each key starting with "On" is taken as an event and never reaches WriteProperty. The kind
      // lists its events as class infos, with the event as the name and the signal's signature as
      // the value.
      if (kind->indexOfClassInfo(key.toLatin1().constData()) < 0)
        error.Fail(Str(kind_name) + " has no event " + Str(key) + " (" + where + ")");
      read.bindings.push_back({object, key, StringOf(it.value(), what, error)});
    } else {
      WriteProperty(*object, *kind, key, it.value(), where, error);
    }
  }
  // Checked after the loop, since Width and Height arrive as separate keys.
  if (width < 0 || height < 0) error.Fail(where + " has a negative size");
  loaded.bounds = QRect(left, top, width, height);
  read.controls.push_back(loaded);
}

// The controls, in the layout's order.
ReadControls CreateControls(TForm& form, const QJsonObject& root, const LayoutError& error) {
  ReadControls read;
  const QJsonValue control_list = root.value(QLatin1String("controls"));
  if (!control_list.isArray()) error.Fail("controls must be a list");
  for (const QJsonValue& entry : control_list.toArray())
    CreateControl(form, ObjectOf(entry, "a control", error), read, error);
  return read;
}

// Every field of the form must have been filled.
void RequireEveryField(const TForm& form, const QSet<QString>& names,
                       const LayoutError& error) {
  const QMetaObject* form_meta = form.metaObject();
  // Starts behind TForm's own properties, so only what the form class adds is looked at;
  // properties that are not pointers to QObjects are no fields. Together with the duplicate check
  // in CreateControl this gives each field exactly one control.
  for (int i = TForm::staticMetaObject.propertyCount();
       i < form_meta->propertyCount(); ++i) {
    const QMetaProperty property = form_meta->property(i);
    if ((property.metaType().flags() & QMetaType::PointerToQObject) &&
        !names.contains(QString::fromLatin1(property.name())))
      error.Fail("no control for the field " + std::string(property.name()));
  }
}

// The window's font on this screen, and from it the scale. The
// window's face is matched so that its "0" measures the stored height on
// the screen the layout was made for; a screen of other pixels per inch
// then gets a proportionally taller font.
ScreenScale AdaptWindowFont(TForm& form, const FontProperties& window_font, int screen_ppi,
                            FontFamilies& families) {
  // Reads PixelsPerInch and TextHeight back from the form, so ReadWindow must have stored the
  // window's properties first. Without a positive value the layout counts as made at 96 pixels per
  // inch.
  const int stored_ppi = form.PixelsPerInch() > 0 ? form.PixelsPerInch() : 96;
  families.insert(window_font.face, FormLoader::ResolveFamily(window_font.face,
                                                             window_font.height,
                                                             form.TextHeight()));
  // A height of 11 stored at 96 pixels per inch becomes 11 * 144 / 96 = 16.5, rounded to 17, on a
  // screen with 144.
  const int window_pixels = screen_ppi == stored_ppi
                                ? window_font.height
                                : FormLoader::MulDiv(window_font.height, screen_ppi, stored_ppi);
  form.setFont(MakeFont(families.value(window_font.face), window_pixels, window_font));
  ScreenScale scale;
  scale.screen_ppi = screen_ppi;
  scale.stored = form.TextHeight();
  scale.measured = form.ScreenTextHeight();
  return scale;
}

// The family fontconfig draws a control's face with, asked in the
// control's own style: asked in the regular style, Qt would open that
// style's font file, which nothing on the window is drawn with.
QString FamilyInStyle(const FontProperties& font_properties) {
  QFont probe(font_properties.face);
  probe.setBold(font_properties.bold);
  probe.setItalic(font_properties.italic);
  // QFontInfo tells the family of the font that was matched, while the QFont itself would only
  // repeat the name asked for.
  return QFontInfo(probe).family();
}

// Each control's edges and font, scaled when the screen's text
// size differs from the layout's; the window's outer size is not.
void PlaceControls(std::vector<LoadedControl>& controls, const ScreenScale& scale,
                   FontFamilies& families) {
  for (LoadedControl& loaded : controls) {
    const QRect& b = loaded.bounds;
    // Edges are scaled, not sizes, so controls that touch in the layout still touch on the screen.
    // At 16/13, left 10 and width 75 give edges 12 and 105, a width of 93; the width scaled alone
    // would be 92. The right edge is left plus width because QRect::right() is one less.
    const int left = scale.Apply(b.left()), top = scale.Apply(b.top());
    const int right = scale.Apply(b.left() + b.width());
    const int bottom = scale.Apply(b.top() + b.height());
    loaded.widget->setGeometry(left, top, right - left, bottom - top);
    if (!loaded.has_font) continue;
    const FontProperties& font_properties = loaded.font;
    // A face already in the table is not asked for again. The window's face thus keeps the family
    // AdaptWindowFont chose by measuring, and for other faces the first control that names one
    // decides the family for those after it.
    if (!families.contains(font_properties.face))
      families.insert(font_properties.face, FamilyInStyle(font_properties));
    int pixels = font_properties.height;
    if (scale.Scaled()) {
      // Scaled as a point size, the way the font is known to the user.
      const int points = FormLoader::MulDiv(font_properties.height, 72, scale.screen_ppi);
      // Each step rounds, so the result can differ from scaling the pixels directly. At 96 pixels
      // per inch and a scale of 16/13, height 11 is 8 points, these become 10 points, and 10
      // points are 13 pixels; 11 * 16 / 13 would round to 14.
      pixels = FormLoader::MulDiv(FormLoader::MulDiv(points, scale.measured, scale.stored),
                                  scale.screen_ppi, 72);
    }
    loaded.widget->setFont(
        MakeFont(families.value(font_properties.face), pixels, font_properties));
    QPalette palette = loaded.widget->palette();
    palette.setColor(loaded.widget->foregroundRole(), font_properties.color);
    loaded.widget->setPalette(palette);
  }
}

// What follows from the final fonts and the other controls (a
// label's size, an edit box's height, a label's focus control).
void SettleControls(const std::vector<LoadedControl>& controls) {
  // Runs only after each control has its final font and geometry, because one control may look at
  // another as it settles.
  for (const LoadedControl& loaded : controls) loaded.control->Loaded();
}

// Windowed controls above graphic ones; each group keeps the
// layout's order.
void StackWindowedAboveGraphic(const std::vector<LoadedControl>& controls) {
  // lower() puts a widget at the very bottom, so going backwards leaves the first one lowest.
  // Labels A and B with an edit box E, stored as A, E, B, end up from the bottom as A, B, E.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    if (!it->control->IsWindowed()) it->widget->lower();
}

// The tab order, by TabOrder, then by the layout's order.
void SetTabOrder(const std::vector<LoadedControl>& controls) {
  std::vector<const LoadedControl*> tab_stops;
  for (const LoadedControl& loaded : controls)
    if (loaded.control->IsWindowed()) tab_stops.push_back(&loaded);
  // The sort has to be stable: equal numbers, and the controls without one, then keep the layout's
  // order. The pointers stay valid because the vector of controls is not changed meanwhile.
  std::stable_sort(tab_stops.begin(), tab_stops.end(),
                   [](const LoadedControl* a, const LoadedControl* b) {
                     return a->tab_order < b->tab_order;
                   });
  // Qt takes the order as pairs, each linking a widget behind the one before it, so the pairs must
  // run from first to last. With fewer than two stops nothing is set.
  for (std::size_t i = 1; i < tab_stops.size(); ++i)
    QWidget::setTabOrder(tab_stops[i - 1]->widget, tab_stops[i]->widget);
}

// What the controls occupy; below it the client area scrolls.
void SetScrollExtent(TForm& form, const std::vector<LoadedControl>& controls) {
  QRect extent(0, 0, 0, 0);
  // bottomRight() is the last pixel inside, and a QRect made from two points includes both. A
  // control at (10, 20) of size 30 x 40 ends at (39, 59) and gives an extent of 40 x 60. This
  // needs the settled sizes, so it follows SettleControls.
  for (const LoadedControl& loaded : controls)
    extent = extent.united(QRect(QPoint(0, 0), loaded.widget->geometry().bottomRight()));
  form.ClientArea()->setMinimumSize(extent.size());
}

// Each "On<Event>" to the form's handler of that name.
void BindEvents(TForm& form, const std::vector<Binding>& bindings, const LayoutError& error) {
  const std::string form_class = form.metaObject()->className();
  for (const Binding& binding : bindings) {
    const QMetaMethod handler = HandlerNamed(form, binding.handler);
    if (!handler.isValid())
      error.Fail(form_class + " has no handler " + Str(binding.handler) +
                 "(QObject*) for " + Str(binding.event) + " of " +
                 Str(binding.control->objectName()));
    const QMetaObject* kind = binding.control->metaObject();
    // The class info's value is written by hand in the kind; normalizing removes spacing and the
    // like, since indexOfSignal compares the signature literally.
    const QByteArray signature = QMetaObject::normalizedSignature(
        kind->classInfo(kind->indexOfClassInfo(binding.event.toLatin1().constData()))
            .value());
    const QMetaMethod signal = kind->method(kind->indexOfSignal(signature.constData()));
    // The binding becomes a child of the control and is deleted with it, so nothing here keeps the
    // pointer.
    auto* event_binding = new EventBinding(binding.control, &form, handler);
    const QMetaMethod fire = event_binding->metaObject()->method(
        event_binding->metaObject()->indexOfSlot("Fire()"));
    // A signature that names no signal gives an invalid method, which is tested before connecting.
    // Fire() takes no arguments, so signals with any arguments can be connected to it.
    if (!signal.isValid() || !QObject::connect(binding.control, signal, event_binding, fire))
      error.Fail("cannot bind " + Str(binding.event) + " of " +
                 Str(binding.control->objectName()));
  }
}

}  // namespace

// a * b / c, rounded to the nearest whole number with halves away from zero: 5 * 3 / 2 gives 8 and
// -5 * 3 / 2 gives -8. c must not be zero, and the result must fit an int.
int FormLoader::MulDiv(int a, int b, int c) {
  // Widened before multiplying, so the product of two ints cannot overflow.
  const long long product = static_cast<long long>(a) * b;
  // Adding half the divisor before the division does the rounding; both sides are doubled so that
  // an odd c needs no fraction. For 15 / 2 this is (30 + 2) / 4 = 8. The sign is put back
  // afterwards, as integer division would cut towards zero.
  const long long magnitude = (std::llabs(product) * 2 + std::llabs(c)) /
                              (2 * std::llabs(static_cast<long long>(c)));
  return static_cast<int>(((product < 0) != (c < 0)) ? -magnitude : magnitude);
}

QString FormLoader::ResolveFamily(const QString& face, int pixel_height,
                                  int text_height) {
  const QString chosen = QFontInfo(QFont(face)).family();
  // Without a stored text height there is nothing to match against, so Qt's own choice stands.
  if (text_height <= 0 || pixel_height <= 0) return chosen;
  const auto measures = [&](const QString& family) {
    QFont font(family);
    font.setPixelSize(pixel_height);
    return TForm::TextHeightOf(font) == text_height;
  };
  if (measures(chosen)) return chosen;
  // The usual stand-ins for a Windows sans serif face.
  const QStringList families = QFontDatabase::families();
  // Only installed families are tried, since Qt would silently draw an absent one with another
  // face. If none measures right, the first choice is kept and the difference in text height is
  // made up by ScreenScale.
  for (const QString& candidate :
       {QFontInfo(QFont(QStringLiteral("sans-serif"))).family(),
        QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")})
    if (families.contains(candidate) && measures(candidate)) return candidate;
  return chosen;
}

void FormLoader::Load(TForm& form, int screen_ppi) {
  const QString resource =
      QStringLiteral(":/") + QString::fromLatin1(form.metaObject()->className()).toUpper();
  QFile file(resource);
  // mid(2) drops the leading ":/" so that the message gives the bare resource name.
  if (!file.open(QIODevice::ReadOnly))
    throw Exception("Resource " + resource.mid(2).toStdString() + " not found");
  Load(form, file.readAll(), screen_ppi);
}

void FormLoader::Load(TForm& form, const QByteArray& layout, int screen_ppi) {
  const QString form_class = QString::fromLatin1(form.metaObject()->className());
  const LayoutError error(form_class);

  const QJsonObject root = ReadDocument(form, layout, form_class, error);
  const FontProperties window_font = ReadWindow(form, root, error);
  ReadControls read = CreateControls(form, root, error);
  // Can only run once the controls are created, as the names come from them.
  RequireEveryField(form, read.names, error);

  // Lives for one load only, so a later load asks for the families afresh.
  FontFamilies families;
  const ScreenScale scale = AdaptWindowFont(form, window_font, screen_ppi, families);
  PlaceControls(read.controls, scale, families);
  SettleControls(read.controls);

  StackWindowedAboveGraphic(read.controls);
  SetTabOrder(read.controls);
  SetScrollExtent(form, read.controls);
  // Comes last, so signals the controls emit while they are being filled and placed do not reach
  // the form's handlers.
  BindEvents(form, read.bindings, error);
}
