// Makes a form's window from its layout's records
// (ui/layout/layout_document.h).
//
// The records are first held against the form's class: the layout must be
// for that class, every control must fill a field of its name that can hold
// its kind, every field must be filled, and every bound handler must exist
// (a method of the form taking the sender, QObject*). A layout that names
// fixed colours is drawn with the light palette they were chosen against
// (ui/look/designed_palette.h), its system colours taken from it; one of system
// colours alone follows the desktop's palette. Then the controls are
// created in the layout's order with their kind's defaults and given the
// stored properties, and the window adapts to the screen's text size
// (ui/controls/screen_scale.h). Finally each control settles what follows from
// its font (labels take the size of their captions, edit boxes their heights),
// windowed controls are put above graphic ones, the tab order is set and the
// events are bound.
//
// A fault of the layout throws Exception naming the layout's class, each
// fault's place in the document and what is wrong: a misspelt layout fails
// at start, never silently.
#pragma once

#include <QByteArray>

struct LayoutDocument;
class TForm;

class FormBuilder {
 public:
  // Builds `form` from the layout resource named after its class in
  // capitals (":/TFORM1" for TForm1), as on a screen with `screen_ppi`
  // logical pixels per inch. Throws Exception for a missing or bad layout.
  static void Load(TForm& form, int screen_ppi);

  // The same from the layout document `layout`.
  static void Load(TForm& form, const QByteArray& layout, int screen_ppi);

  // The same from a layout already read.
  static void Build(TForm& form, const LayoutDocument& document,
                    int screen_ppi);
};
