#include "ui/tedit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>

#include "ui/edit_accessible.h"
#include "ui/text_metrics.h"

#include <climits>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  InstallEditAccessible();
  // No limit of the box's own (Qt's default is 32767 characters).
  setMaxLength(INT_MAX);
  setFocusPolicy(Qt::StrongFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setEchoMode(QLineEdit::Normal);
  setFrame(true);
}

int TEdit::HeightForFont() const {
  return QFontMetrics(WithLayoutMetrics(font())).height() + 8;
}

void TEdit::Loaded() {
  loaded_ = true;
  AdjustHeight();
}

void TEdit::focusInEvent(QFocusEvent* event) {
  const bool by_left_click = event->reason() == Qt::MouseFocusReason &&
                             (QGuiApplication::mouseButtons() & Qt::LeftButton);
  const bool returning =
      away_with_window_ && (event->reason() == Qt::ActiveWindowFocusReason ||
                            event->reason() == Qt::PopupFocusReason);
  away_with_window_ = false;
  const EditEntry entry(this);
  QLineEdit::focusInEvent(event);
  // A left click puts the caret where it landed (the press does that);
  // every other way in selects the whole text, so typing replaces it.
  if (!by_left_click && !returning) selectAll();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  away_with_window_ = event->reason() == Qt::ActiveWindowFocusReason ||
                      event->reason() == Qt::PopupFocusReason;
  QLineEdit::focusOutEvent(event);
}

void TEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) AdjustHeight();
}

void TEdit::paintEvent(QPaintEvent* event) {
  const QFont for_screen = ForDevicePixelRatio(font(), devicePixelRatioF());
  if (for_screen != font()) setFont(for_screen);
  QLineEdit::paintEvent(event);
}

void TEdit::AdjustHeight() {
  if (loaded_) resize(width(), HeightForFont());
}
