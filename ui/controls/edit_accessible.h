// What assistive technology reads of a single-line edit box. Qt's own
// interface for line edits gives every offset an empty attribute run that
// ends where it starts, and Orca, reading a line run by run, then stops one
// character short of the box's text ("63,0" for "63,00"). This one gives one
// run over the whole text.
//
// It also keeps, while the box has no focus, the selection the box had when
// it lost it: the box drops its selection as the focus leaves (a box without
// focus shows none), and a screen reader told of that change while it still
// speaks the box would read "unselected" on every Tab.
#pragma once

#include <QWidget>

// Makes Qt build the interface above for every TEdit, and hold back the
// changes EditEntry names. Idempotent.
void InstallEditAccessible();

// While one lives, the box `edit` is taking the focus: the selection and
// caret changes its focus-in makes (the whole text selected, by Tab) are
// not sent to assistive technology. They would reach a screen reader
// before the focus itself, which Qt reports only after the focus-in event,
// and it would read the selection of a box it has not been told about, and
// then the box again. The focus report that follows gives the box with its
// selection, once.
class EditEntry {
 public:
  explicit EditEntry(QWidget* edit);
  ~EditEntry();
  EditEntry(const EditEntry&) = delete;
  EditEntry& operator=(const EditEntry&) = delete;

 private:
  QWidget* before_;
};
