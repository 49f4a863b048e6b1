// Builds a form from its layout description.
//
// The layout is a JSON document:
//
//   { "object": "Form1", "class": "TForm1",
//     "properties": { ...the window's... },
//     "controls": [ { "object": "Label1", "class": "TLabel",
//                     "properties": { ... } }, ... ] }
//
// The window's properties are those the form kind declares (Caption, Left,
// Top, Width, Height, Color, PixelsPerInch, TextHeight) and Font. Every
// control has Left, Top, Width, Height and Font; windowed controls also
// TabOrder; and each kind its own (Caption, Text, Picture, FocusControl...).
// "On<Event>": "<handler>" binds an event the kind names to a handler of the
// form taking the sender (QObject*). A font is
//   { "Name": face, "Height": character height in pixels (without internal
//     leading), "Style": ["fsBold", ...], "Color": colour, "Charset": ... }
// and a colour one of the names cl<Name> (clBlue, clBtnFace, ...).
//
// The controls are created in the layout's order with their kind's defaults
// and given the stored properties; each fills the form's field of the same
// name. Then the window adapts to the screen's text size: when the height
// of "0" in the window's font differs from the stored TextHeight, every
// control's edges and font sizes are scaled by measured / stored (halves
// away from zero); the window's outer size and the picture's pixels are not.
// Finally each control settles what follows from its font (labels take the
// size of their captions, edit boxes their heights), windowed controls are
// put above graphic ones, and the tab order is set.
//
// Anything the loader does not know (a kind, a property, a field, a handler,
// a colour, a font style) throws Exception naming it: a misspelt layout
// fails at start, never silently.
#pragma once

#include <QByteArray>
#include <QString>

class TForm;

class FormLoader {
 public:
  // Builds `form` from the layout resource named after its class in
  // capitals (":/TFORM1" for TForm1), as on a screen with `screen_ppi`
  // logical pixels per inch. Throws Exception for a missing or bad layout.
  static void Load(TForm& form, int screen_ppi);

  // The same from the layout `layout`.
  static void Load(TForm& form, const QByteArray& layout, int screen_ppi);

  // a * b / c rounded to the nearest integer, halves away from zero.
  static int MulDiv(int a, int b, int c);

  // The family drawn for a face that may not exist here. For the window's
  // own face, `text_height` > 0 asks for a family whose "0" measures that
  // many pixels at `pixel_height` when one of the usual substitutes does;
  // otherwise (or when none does) fontconfig's choice for the face.
  static QString ResolveFamily(const QString& face, int pixel_height = 0,
                               int text_height = 0);
};
