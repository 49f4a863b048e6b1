#include "ui/controls/tedit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QShowEvent>
#include <QtGlobal>

#include "ui/controls/edit_accessible.h"
#include "ui/controls/text_metrics.h"

#include <climits>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  InstallEditAccessible();
  // No limit of the box's own (Qt's default is 32767 characters).
  setMaxLength(INT_MAX);
  setFocusPolicy(Qt::StrongFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setEchoMode(QLineEdit::Normal);
  setFrame(true);
  HideSelectionWhileInactive();
}

int TEdit::HeightForFont() const {
  return TextMetricHeight(WithLayoutMetrics(font())) + 8;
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
  if (event->type() == QEvent::PaletteChange) HideSelectionWhileInactive();
}

void TEdit::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  QWindow* const handle = window()->windowHandle();
  if (handle != followed_window_) {
    disconnect(screen_changed_);
    followed_window_ = handle;
    if (handle)
      screen_changed_ =
          connect(handle, &QWindow::screenChanged, this, &TEdit::FollowScreen);
  }
  FollowScreen();
}

bool TEdit::event(QEvent* event) {
  const bool handled = QLineEdit::event(event);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  // The ratio may change on the same screen (a new scale for it).
  if (event->type() == QEvent::DevicePixelRatioChange) FollowScreen();
#endif
  return handled;
}

void TEdit::FollowScreen() {
  const QFont for_screen = ForDevicePixelRatio(font(), devicePixelRatioF());
  if (for_screen != font()) setFont(for_screen);
}

void TEdit::HideSelectionWhileInactive() {
  // Qt keeps the selection when the window loses the focus and draws it in
  // the palette's inactive colours.
  QPalette colours = palette();
  const QColor base = colours.color(QPalette::Inactive, QPalette::Base);
  const QColor text = colours.color(QPalette::Inactive, QPalette::Text);
  if (colours.color(QPalette::Inactive, QPalette::Highlight) == base &&
      colours.color(QPalette::Inactive, QPalette::HighlightedText) == text)
    return;
  colours.setColor(QPalette::Inactive, QPalette::Highlight, base);
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
  setPalette(colours);
}

void TEdit::AdjustHeight() {
  if (loaded_) resize(width(), HeightForFont());
}
