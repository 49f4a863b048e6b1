#include "ui/shell/result_announcement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt 6.4 has no announcement event. What a screen reader speaks of its own
// accord there is a notification coming into view: the message is one, an
// accessible object of no widget (nothing is drawn) with the notification
// role, under the window of the control it is said from.
class Notice : public QObject {
 public:
  QString message;
  QPointer<QWidget> from;
};

class NoticeAccessible : public QAccessibleObject {
 public:
  explicit NoticeAccessible(Notice* notice) : QAccessibleObject(notice) {}

  QAccessibleInterface* parent() const override {
    const Notice* notice = Of();
    return notice->from
               ? QAccessible::queryAccessibleInterface(notice->from->window())
               : nullptr;
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override {
    return -1;
  }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override {
    return nullptr;
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? Of()->message : QString();
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = false;
    return s;
  }

 private:
  const Notice* Of() const { return static_cast<const Notice*>(object()); }
};

Notice* the_notice = nullptr;

QAccessibleInterface* NoticeAccessibleFor(const QString& /*class_name*/,
                                          QObject* object) {
  if (object && object == the_notice) return new NoticeAccessible(the_notice);
  return nullptr;
}
#endif

}  // namespace

void AnnounceResult(QWidget* focused, const QString& message) {
  if (!focused || !QAccessible::isActive()) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent announcement(focused, message);
  QAccessible::updateAccessibility(&announcement);
#else
  // One notice, kept for the application's life: a screen reader may ask
  // about it some time after it was shown.
  static Notice* notice = [] {
    QAccessible::installFactory(NoticeAccessibleFor);
    auto* made = new Notice;
    the_notice = made;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, made,
                     &QObject::deleteLater);
    return made;
  }();
  notice->message = message;
  notice->from = focused;
  QAccessibleEvent shown(notice, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
#endif
}
