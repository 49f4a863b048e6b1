// Says a computed result to assistive technology, without changing what
// the window shows: a screen reader speaks it while the focus stays where it
// is (on the button that was pressed).
#pragma once

#include <QString>
#include <QWidget>

// Announces `message` from `focused`, the control the user pressed, where
// Qt can send announcements (6.8 and later). Earlier releases have no such
// event, and their bridge sends a changed name or description without its
// new text, which screen readers cannot speak: there it does nothing.
void AnnounceResult(QWidget* focused, const QString& message);
