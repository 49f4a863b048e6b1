/*
 * Invokes a form's handler, passing the binding's parent control as sender.
 */
#include "ui/event_binding.h"

EventBinding::EventBinding(QObject* control, QObject* form, QMetaMethod handler)
    : QObject(control), form_(form), handler_(handler) {}

void EventBinding::Fire() {
  if (!form_) return;
  QObject* sender = parent();
  // Direct: the handler has finished when Fire returns.
  handler_.invoke(form_.data(), Qt::DirectConnection, Q_ARG(QObject*, sender));
}
