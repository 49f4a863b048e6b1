// Reads a window's layout description into plain records, checking every
// key and value against what the control kinds take. Nothing here makes a
// widget: the form builder makes the window from the records.
//
// The layout is a JSON document:
//
//   { "object": "Form1", "class": "TForm1",
//     "properties": { ...the window's... },
//     "controls": [ { "object": "Label1", "class": "TLabel",
//                     "properties": { ... } }, ... ] }
//
// The window's properties are Caption, Left, Top, Width, Height (its outer
// rectangle), Color, PixelsPerInch and TextHeight (the screen the layout was
// made on) and Font, which it must have. Every control may have Left, Top,
// Width, Height and Font; windowed controls (edit boxes, buttons) TabOrder;
// and each kind its own (Caption, Text, Picture, FocusControl...).
// "On<Event>": "<handler>" binds an event the kind has to a handler of the
// form. A font is
//   { "Name": face, "Height": character height in pixels (without internal
//     leading), "Style": ["fsBold", ...], "Color": colour, "Charset": ... }
// and a colour one of the names cl<Name> (clBlue, clBtnFace, ...).
//
// Every fault is reported with its place in the document, as a path of keys
// and list indexes with the control's name beside its index:
//   controls[3] (Label4).properties.Font.Style: unknown font style fsBlink
#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

struct LayoutFault {
  QString place;  // empty for the document as a whole
  QString message;

  // "place: message", or the message alone.
  QString Text() const;
  bool operator==(const LayoutFault&) const = default;
};

// A colour as the layout names it: one of the system's colours, which the
// builder resolves, or a fixed one.
struct LayoutColor {
  QString name;  // "clBlue", "clBtnFace"...
  bool system = false;
  unsigned rgb = 0;  // 0xRRGGBB, for a fixed colour

  bool operator==(const LayoutColor&) const = default;
};

// Every colour a layout can name: the system's first, then the fixed ones.
QList<LayoutColor> LayoutColors();

struct FontRecord {
  QString face;
  int height = 0;  // character height in pixels
  bool bold = false, italic = false, underline = false, strike_out = false;
  LayoutColor color;  // clWindowText when the layout names none
  QString charset;    // ANSI_CHARSET, DEFAULT_CHARSET or empty

  bool operator==(const FontRecord&) const = default;
};

struct WindowRecord {
  QString name;        // "object": the form's object name
  QString form_class;  // "class": the form class the layout is for
  std::optional<QString> caption;
  // Each outer edge the layout stores; the others stay as they were.
  std::optional<int> left, top, width, height;
  std::optional<LayoutColor> color;
  int pixels_per_inch = 96;
  int text_height = 0;  // 0: not stored, nothing is scaled
  FontRecord font;
};

enum class ControlKind { kLabel, kEdit, kButton, kImage };

struct EventRecord {
  QString event;    // "OnClick"
  QString handler;  // "Button1Click"

  bool operator==(const EventRecord&) const = default;
};

struct ControlRecord {
  QString name;
  ControlKind kind = ControlKind::kLabel;
  QString place;  // "controls[3] (Label4)", for the builder's own reports
  QRect bounds;   // left, top, width, height at the stored screen
  std::optional<FontRecord> font;
  std::optional<QString> caption;          // labels and buttons
  std::optional<QString> text;             // edit boxes
  std::optional<QString> picture;          // pictures: a resource path
  std::optional<QString> accessible_name;  // pictures
  std::optional<QString> focus_control;    // labels: the control captioned
  std::optional<int> tab_order;            // windowed controls
  std::vector<EventRecord> events;

  // Edit boxes and buttons take the focus and are drawn above the rest.
  bool IsWindowed() const {
    return kind == ControlKind::kEdit || kind == ControlKind::kButton;
  }
};

struct LayoutDocument {
  WindowRecord window;
  std::vector<ControlRecord> controls;

  // The control of that name, or nullptr.
  const ControlRecord* Control(const QString& name) const;
};

// The kind's name as layouts write it ("TLabel"...).
QString KindName(ControlKind kind);

// The result of reading: the records when there is no fault.
struct LayoutReading {
  LayoutDocument document;
  QList<LayoutFault> faults;  // in the document's order

  bool Ok() const { return faults.isEmpty(); }
};

// Reads `layout`, going on past each fault to report every one it can.
LayoutReading ReadLayoutDocument(const QByteArray& layout);
