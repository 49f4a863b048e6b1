#include "ui/shell/event_binding.h"

#include "ui/shell/application.h"

EventBinding::EventBinding(QObject* control, QObject* form, QMetaMethod handler)
    : QObject(control), form_(form), handler_(handler) {}

void EventBinding::Fire() {
  if (!form_) return;
  QObject* sender = parent();
  // Called through the form's own meta-call (moc code of ours) rather than
  // QMetaMethod::invoke, so an error from the handler meets no frame of
  // Qt's, which is built without exceptions, before it is caught here; it
  // is then handed to the application and reported once the event that
  // delivered the click has been handled.
  auto* application = Application();
  void* arguments[] = {nullptr, static_cast<void*>(&sender)};
  try {
    form_->qt_metacall(QMetaObject::InvokeMetaMethod, handler_.methodIndex(),
                       arguments);
  } catch (...) {
    if (application == nullptr) throw;
    application->HandleException(sender);
  }
}
