/*
 * Sends an accessibility announcement for a result when Qt is 6.8 or later, a widget is given and
 * accessibility is active.
 */
#include "ui/result_announcement.h"

#include <QAccessible>
#include <QtGlobal>

void AnnounceResult(QWidget* focused, const QString& message) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  if (!focused || !QAccessible::isActive()) return;
  QAccessibleAnnouncementEvent announcement(focused, message);
  QAccessible::updateAccessibility(&announcement);
#else
  (void)focused;
  (void)message;
#endif
}
