#include "ui/shell/form_builder.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPalette>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "calc/errors.h"
#include "ui/controls/screen_scale.h"
#include "ui/controls/tbutton.h"
#include "ui/controls/tcontrol.h"
#include "ui/controls/tedit.h"
#include "ui/controls/text_metrics.h"
#include "ui/controls/tform.h"
#include "ui/controls/timage.h"
#include "ui/controls/tlabel.h"
#include "ui/layout/layout_document.h"
#include "ui/look/designed_palette.h"
#include "ui/look/layout_colour.h"
#include "ui/shell/event_binding.h"

namespace {

const QMetaObject& MetaObjectOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
      return TLabel::staticMetaObject;
    case ControlKind::kEdit:
      return TEdit::staticMetaObject;
    case ControlKind::kButton:
      return TButton::staticMetaObject;
    case ControlKind::kImage:
      break;
  }
  return TImage::staticMetaObject;
}

[[noreturn]] void Fail(const TForm& form, const QList<LayoutFault>& faults) {
  QStringList lines;
  for (const LayoutFault& fault : faults) lines << fault.Text();
  throw Exception("Layout of " + std::string(form.metaObject()->className()) +
                  ": " + lines.join(QLatin1Char('\n')).toStdString());
}

// Whether the layout names a fixed colour anywhere: then its colours were
// chosen together, against a light face, and the window keeps that face.
bool NamesFixedColours(const LayoutDocument& document) {
  const auto fixed = [](const std::optional<LayoutColor>& color) {
    return color && !color->system;
  };
  if (fixed(document.window.color) || !document.window.font.color.system)
    return true;
  return std::ranges::any_of(
      document.controls, [](const ControlRecord& control) {
        return control.font && !control.font->color.system;
      });
}

QFont MakeFont(const QString& family, int pixel_height,
               const FontRecord& record) {
  QFont font(family);
  font.setFamilies({family});
  // Qt's pixel size is the em height: the character height without the
  // internal leading, which is what the layout stores.
  font.setPixelSize(pixel_height);
  font.setBold(record.bold);
  font.setItalic(record.italic);
  font.setUnderline(record.underline);
  font.setStrikeOut(record.strike_out);
  // Measured as the layout's stored sizes were.
  return WithLayoutMetrics(font);
}

// The fields a form class adds: properties holding a control, declared
// below the form kind.
QMetaProperty FieldNamed(const QObject& form, const QString& name) {
  const QMetaObject* meta = form.metaObject();
  const int index = meta->indexOfProperty(name.toLatin1().constData());
  if (index < TForm::staticMetaObject.propertyCount()) return {};
  const QMetaProperty property = meta->property(index);
  if (!(property.metaType().flags() & QMetaType::PointerToQObject)) return {};
  return property;
}

QMetaMethod HandlerNamed(const QObject& form, const QString& name) {
  const QMetaObject* meta = form.metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (QString::fromLatin1(method.name()) == name &&
        method.parameterCount() == 1 &&
        method.parameterMetaType(0) == QMetaType::fromType<QObject*>())
      return method;
  }
  return {};
}

// What the records ask of the form's class: the class itself, a field for
// each control that can hold its kind, a control for each field, and each
// bound handler.
QList<LayoutFault> FaultsAgainstClass(const TForm& form,
                                      const LayoutDocument& document) {
  QList<LayoutFault> faults;
  const QString form_class =
      QString::fromLatin1(form.metaObject()->className());
  if (document.window.form_class != form_class)
    faults.append(
        {QStringLiteral("class"),
         QStringLiteral("the layout describes ") + document.window.form_class});
  QSet<QString> names;
  for (const ControlRecord& control : document.controls) {
    names.insert(control.name);
    const QMetaProperty field = FieldNamed(form, control.name);
    if (!field.isValid())
      faults.append({control.place + QStringLiteral(".object"),
                     QStringLiteral("%1 has no field named %2")
                         .arg(form_class, control.name)});
    else if (!MetaObjectOf(control.kind)
                  .inherits(field.metaType().metaObject()))
      faults.append(
          {control.place + QStringLiteral(".class"),
           QStringLiteral("the field %1 of %2 cannot hold a %3")
               .arg(control.name, form_class, KindName(control.kind))});
    for (const EventRecord& event : control.events)
      if (!HandlerNamed(form, event.handler).isValid())
        faults.append(
            {control.place + QStringLiteral(".properties.") + event.event,
             QStringLiteral("%1 has no handler %2(QObject*)")
                 .arg(form_class, event.handler)});
  }
  const QMetaObject* form_meta = form.metaObject();
  for (int i = TForm::staticMetaObject.propertyCount();
       i < form_meta->propertyCount(); ++i) {
    const QMetaProperty property = form_meta->property(i);
    if ((property.metaType().flags() & QMetaType::PointerToQObject) &&
        !names.contains(QString::fromLatin1(property.name())))
      faults.append({QStringLiteral("controls"),
                     QStringLiteral("no control for the field ") +
                         QLatin1String(property.name())});
  }
  return faults;
}

struct BuiltControl {
  const ControlRecord* record;
  QWidget* widget;
  TControl* control;
};

// One control, made with its kind's defaults and put in the form's field of
// its name. Its texts wait for its font (PlaceControl): set before it, they
// would be shaped in a face nothing on the window is drawn with.
BuiltControl CreateControl(TForm& form, const ControlRecord& record) {
  QWidget* parent = form.ClientArea();
  QWidget* widget = nullptr;
  TControl* control = nullptr;
  switch (record.kind) {
    case ControlKind::kLabel: {
      auto* label = new TLabel(parent);
      widget = label;
      control = label;
      break;
    }
    case ControlKind::kEdit: {
      auto* edit = new TEdit(parent);
      widget = edit;
      control = edit;
      break;
    }
    case ControlKind::kButton: {
      auto* button = new TButton(parent);
      widget = button;
      control = button;
      break;
    }
    case ControlKind::kImage: {
      auto* image = new TImage(parent);
      widget = image;
      control = image;
      if (record.accessible_name)
        image->setAccessibleName(*record.accessible_name);
      break;
    }
  }
  widget->setObjectName(record.name);
  FieldNamed(form, record.name)
      .write(&form, QVariant::fromValue(static_cast<QObject*>(widget)));
  return {&record, widget, control};
}

// A control's stored texts and picture.
void SetContents(const BuiltControl& built) {
  const ControlRecord& record = *built.record;
  switch (record.kind) {
    case ControlKind::kLabel: {
      auto* label = static_cast<TLabel*>(built.widget);
      if (record.caption) label->SetCaption(*record.caption);
      if (record.focus_control) label->SetFocusControl(*record.focus_control);
      break;
    }
    case ControlKind::kEdit:
      if (record.text) static_cast<TEdit*>(built.widget)->setText(*record.text);
      break;
    case ControlKind::kButton:
      if (record.caption)
        static_cast<TButton*>(built.widget)->setText(*record.caption);
      break;
    case ControlKind::kImage:
      if (record.picture)
        static_cast<TImage*>(built.widget)->SetPicture(*record.picture);
      break;
  }
}

// The window's own properties.
void SetWindowProperties(TForm& form, const WindowRecord& window,
                         const QPalette& palette) {
  form.setObjectName(window.name);
  if (window.caption) form.setWindowTitle(*window.caption);
  if (window.left) form.SetLeft(*window.left);
  if (window.top) form.SetTop(*window.top);
  if (window.width) form.SetWidth(*window.width);
  if (window.height) form.SetHeight(*window.height);
  if (window.color) form.SetColor(ColorOf(*window.color, palette));
  form.SetPixelsPerInch(window.pixels_per_inch);
  form.SetTextHeight(window.text_height);
}

// The face each layout font name is drawn with here, looked up once.
using FontFamilies = QHash<QString, QString>;

// The window's font on this screen, and from it the scale. The window's
// face is matched so that its "0" measures the stored height on the screen
// the layout was made for; a screen of other pixels per inch then gets a
// proportionally taller font.
ScreenScale AdaptWindowFont(TForm& form, const FontRecord& window_font,
                            int screen_ppi, FontFamilies& families) {
  families.insert(
      window_font.face,
      ResolveFamily(window_font.face, window_font.height, form.TextHeight()));
  const int pixels =
      WindowFontPixels(window_font.height, screen_ppi, form.PixelsPerInch());
  form.setFont(MakeFont(families.value(window_font.face), pixels, window_font));
  return {screen_ppi, form.TextHeight(), form.ScreenTextHeight()};
}

// The family fontconfig draws a control's face with, asked in the
// control's own style and pixel size: asked in the regular style, Qt would
// open that style's font file, and at another size it would load a font
// engine, which nothing on the window is drawn with.
QString FamilyInStyle(const FontRecord& font, int pixels) {
  QFont probe(font.face);
  probe.setPixelSize(pixels);
  probe.setBold(font.bold);
  probe.setItalic(font.italic);
  return QFontInfo(probe).family();
}

// A control's font and text colour, then its texts, then its edges, scaled
// when the screen's text size differs from the layout's.
void PlaceControl(const BuiltControl& built, const ScreenScale& scale,
                  FontFamilies& families, const QPalette& window_palette) {
  if (built.record->font) {
    const FontRecord& font = *built.record->font;
    const int pixels = scale.FontPixels(font.height);
    if (!families.contains(font.face))
      families.insert(font.face, FamilyInStyle(font, pixels));
    built.widget->setFont(MakeFont(families.value(font.face), pixels, font));
    QPalette palette = built.widget->palette();
    palette.setColor(built.widget->foregroundRole(),
                     ColorOf(font.color, window_palette));
    built.widget->setPalette(palette);
  }
  SetContents(built);
  const QRect& b = built.record->bounds;
  const int left = scale.Edge(b.left());
  const int top = scale.Edge(b.top());
  const int right = scale.Edge(b.left() + b.width());
  const int bottom = scale.Edge(b.top() + b.height());
  built.widget->setGeometry(left, top, right - left, bottom - top);
}

// Windowed controls above graphic ones; each group keeps the layout's
// order.
void StackWindowedAboveGraphic(const std::vector<BuiltControl>& controls) {
  // Not a range for over std::views::reverse: clang 14 cannot compile that
  // with libstdc++ 12's ranges.
  // NOLINTNEXTLINE(modernize-loop-convert)
  for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    if (!it->control->IsWindowed()) it->widget->lower();
}

// The tab order, by TabOrder, then by the layout's order.
void SetTabOrder(const std::vector<BuiltControl>& controls) {
  std::vector<const BuiltControl*> tab_stops;
  for (const BuiltControl& built : controls)
    if (built.control->IsWindowed()) tab_stops.push_back(&built);
  const auto order = [](const BuiltControl* c) {
    return c->record->tab_order.value_or(std::numeric_limits<int>::max());
  };
  std::ranges::stable_sort(tab_stops, std::ranges::less(), order);
  for (std::size_t i = 1; i < tab_stops.size(); ++i)
    QWidget::setTabOrder(tab_stops[i - 1]->widget, tab_stops[i]->widget);
}

// What the controls occupy; below it the client area scrolls.
void SetScrollExtent(TForm& form, const std::vector<BuiltControl>& controls) {
  QRect extent(0, 0, 0, 0);
  for (const BuiltControl& built : controls)
    extent = extent.united(
        QRect(QPoint(0, 0), built.widget->geometry().bottomRight()));
  form.ClientArea()->setMinimumSize(extent.size());
}

// Each "On<Event>" to the form's handler of that name, through the signal
// the kind names for the event.
void BindEvents(TForm& form, const std::vector<BuiltControl>& controls) {
  for (const BuiltControl& built : controls) {
    for (const EventRecord& event : built.record->events) {
      const QMetaMethod handler = HandlerNamed(form, event.handler);
      const QMetaObject* kind = built.widget->metaObject();
      const int info =
          kind->indexOfClassInfo(event.event.toLatin1().constData());
      const QByteArray signature = QMetaObject::normalizedSignature(
          info < 0 ? "" : kind->classInfo(info).value());
      const QMetaMethod signal =
          kind->method(kind->indexOfSignal(signature.constData()));
      auto* binding = new EventBinding(built.widget, &form, handler);
      const QMetaMethod fire = binding->metaObject()->method(
          binding->metaObject()->indexOfSlot("Fire()"));
      if (!signal.isValid() ||
          !QObject::connect(built.widget, signal, binding, fire))
        Fail(form, {{built.record->place + QStringLiteral(".properties.") +
                         event.event,
                     QStringLiteral("cannot bind the event")}});
    }
  }
}

}  // namespace

void FormBuilder::Load(TForm& form, int screen_ppi) {
  const QString resource =
      QStringLiteral(":/") +
      QString::fromLatin1(form.metaObject()->className()).toUpper();
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception("Resource " + resource.mid(2).toStdString() + " not found");
  Load(form, file.readAll(), screen_ppi);
}

void FormBuilder::Load(TForm& form, const QByteArray& layout, int screen_ppi) {
  const LayoutReading reading = ReadLayoutDocument(layout);
  if (!reading.Ok()) Fail(form, reading.faults);
  Build(form, reading.document, screen_ppi);
}

void FormBuilder::Build(TForm& form, const LayoutDocument& document,
                        int screen_ppi) {
  const QList<LayoutFault> faults = FaultsAgainstClass(form, document);
  if (!faults.isEmpty()) Fail(form, faults);

  // A layout of fixed colours keeps the light palette they were chosen
  // against; one of system colours alone follows the desktop.
  QPalette palette = QGuiApplication::palette();
  if (NamesFixedColours(document)) {
    palette = DesignedPalette();
    form.setPalette(palette);
  }
  SetWindowProperties(form, document.window, palette);
  // The window's font first: the controls are made in it, and an edit box
  // lays out its text as it is made.
  FontFamilies families;
  const ScreenScale scale =
      AdaptWindowFont(form, document.window.font, screen_ppi, families);
  std::vector<BuiltControl> controls;
  controls.reserve(document.controls.size());
  for (const ControlRecord& record : document.controls) {
    controls.push_back(CreateControl(form, record));
    PlaceControl(controls.back(), scale, families, palette);
  }
  // What follows from the final fonts and the other controls (a label's
  // size, an edit box's height, a label's focus control).
  for (const BuiltControl& built : controls) built.control->Loaded();

  StackWindowedAboveGraphic(controls);
  SetTabOrder(controls);
  SetScrollExtent(form, controls);
  BindEvents(form, controls);
}
