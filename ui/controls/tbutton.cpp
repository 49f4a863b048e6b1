#include "ui/controls/tbutton.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/controls/text_metrics.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAutoDefault(false);
  setDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Handled here alone: QPushButton would click a default-looking
        // button on its own as well.
        click();
        return;
      case Qt::Key_Left:
      case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
      case Qt::Key_Right:
      case Qt::Key_Down:
        focusNextPrevChild(true);
        return;
      default:
        break;
    }
  }
  QPushButton::keyPressEvent(event);
}

void TButton::focusInEvent(QFocusEvent* event) {
  // The heavier frame shows where Enter goes.
  setDefault(true);
  QPushButton::focusInEvent(event);
}

void TButton::focusOutEvent(QFocusEvent* event) {
  // The window going inactive (an error box, another application) leaves
  // the focus where it was, and with it the look.
  if (event->reason() != Qt::ActiveWindowFocusReason &&
      event->reason() != Qt::PopupFocusReason)
    setDefault(false);
  QPushButton::focusOutEvent(event);
}

void TButton::paintEvent(QPaintEvent* event) {
  QStylePainter painter(this);
  const qreal ratio = DevicePixelRatioOf(painter);
  if (ratio <= 1) {
    painter.end();
    QPushButton::paintEvent(event);
    return;
  }
  // As QPushButton paints itself, with the caption's font for this device.
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.setFont(ForDevicePixelRatio(font(), ratio));
  painter.drawControl(QStyle::CE_PushButton, option);
}
