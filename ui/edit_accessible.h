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

// Makes Qt build the interface above for every TEdit. Idempotent.
void InstallEditAccessible();

// Tells assistive technology that `edit` has the focus now, ahead of the
// selection its focus-in event is about to make: a screen reader then reads
// the box once, with its selection, instead of reading the selection of a
// box it has not been told about yet and then the box again.
void AnnounceFocusAhead(QWidget* edit);
