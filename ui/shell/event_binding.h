// One event of a control bound by name to a handler of its form: when the
// control's signal fires, the handler is called with the control as sender.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QPointer>

class EventBinding : public QObject {
  Q_OBJECT

 public:
  // Lives as long as `control` (its parent). `handler` is a method of `form`
  // taking one QObject* (the sender).
  EventBinding(QObject* control, QObject* form, QMetaMethod handler);

 public slots:
  // An error from the handler goes to the application's report.
  void Fire();

 private:
  QPointer<QObject> form_;
  QMetaMethod handler_;
};
