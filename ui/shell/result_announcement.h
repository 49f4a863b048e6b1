// Says a computed result to assistive technology, without changing what
// the window shows: a screen reader speaks it while the focus stays where it
// is (on the button that was pressed).
#pragma once

#include <QString>
#include <QWidget>

// Announces `message` from `focused`, the control the user pressed: as
// Qt's announcement event where Qt has one (6.8 and later); on earlier
// releases as a notification shown beside the window, an accessible object
// of no widget, which screen readers speak as it appears (their bridge sends
// a changed name or description without its new text).
void AnnounceResult(QWidget* focused, const QString& message);
