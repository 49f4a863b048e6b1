#include "ui/controls/tform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>

#include <cmath>

#include "ui/controls/screen_scale.h"
#include "ui/controls/tscroll_box.h"
#include "ui/rules/layout_frame.h"

TForm::TForm(QObject* /*owner*/) : QWidget(nullptr) {
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setAutoFillBackground(true);

  // A control that gets the focus outside the visible part is scrolled in,
  // the whole of it.
  follow_focus_ = connect(
      qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && scroll_ && !giving_focus_back_ && client_->isAncestorOf(now))
          scroll_->ShowControl(now);
      });
}

// The controls going away move the focus; by then this is no longer a
// form, so it stops following the focus first.
TForm::~TForm() { disconnect(follow_focus_); }

QScrollArea* TForm::ScrollBox() const { return scroll_; }

void TForm::FitClientArea() {
  if (scroll_) {
    scroll_->setGeometry(rect());
    return;
  }
  // While the window holds what the controls occupy, the client area is
  // the window's; the scrolling view is made the first time it does not
  // (most windows never need it, and it costs as much memory as the edit
  // boxes).
  const QSize least = client_->minimumSize();
  if (width() >= least.width() && height() >= least.height()) {
    client_->setGeometry(rect());
    return;
  }
  // Moving the client area into the view takes the focus from the control
  // that has it, and an edit box its selection: both are given back.
  QWidget* focus = QApplication::focusWidget();
  if (focus && !client_->isAncestorOf(focus)) focus = nullptr;
  auto* edit = qobject_cast<QLineEdit*>(focus);
  const int selection_start = edit ? edit->selectionStart() : -1;
  const int selection_length = edit ? int(edit->selectedText().size()) : 0;
  const int cursor = edit ? edit->cursorPosition() : 0;

  // A resize moves nothing: neither the focus leaving nor its return
  // scrolls the new view.
  const QScopedValueRollback quiet(giving_focus_back_, true);
  scroll_ = new TScrollBox(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setFocusPolicy(Qt::NoFocus);
  // The client area grows with the window and never shrinks below what the
  // controls occupy: below that, scroll bars.
  scroll_->setWidgetResizable(true);
  scroll_->setWidget(client_);
  scroll_->setGeometry(rect());
  scroll_->show();

  if (focus) {
    focus->setFocus(Qt::OtherFocusReason);
    if (edit && selection_start >= 0) {
      // The cursor stays at the end of the selection it was at.
      if (cursor == selection_start)
        edit->setSelection(selection_start + selection_length,
                           -selection_length);
      else
        edit->setSelection(selection_start, selection_length);
    } else if (edit) {
      edit->setCursorPosition(cursor);
    }
  }
}

int TForm::ScreenTextHeight() const { return TextHeightOf(font()); }

int TForm::ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch()))
                : 96;
}

void TForm::SetLeft(int left) {
  outer_.moveLeft(left);
  PlaceWindow();
}

void TForm::SetTop(int top) {
  outer_.moveTop(top);
  PlaceWindow();
}

void TForm::SetWidth(int width) {
  outer_.setWidth(width);
  PlaceWindow();
}

void TForm::SetHeight(int height) {
  outer_.setHeight(height);
  PlaceWindow();
}

void TForm::SetColor(const QColor& color) {
  color_ = color;
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window, color);
  client_->setPalette(palette);
}

void TForm::PlaceWindow() {
  // A window's position is that of its frame; its size is the client's,
  // so until the frame is known the client takes the whole outer size.
  move(outer_.topLeft());
  resize(outer_.size());
  fitting_outer_size_ = true;
}

bool TForm::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      if (event->type() != QEvent::Move) FitClientArea();
      if (fitting_outer_size_ && isVisible()) FitOuterSize();
      break;
    case QEvent::LayoutRequest:
      // What the controls occupy may have changed.
      FitClientArea();
      break;
    default:
      break;
  }
  return handled;
}

void TForm::FitOuterSize() {
  // The frame is known once the window system has put one around the
  // window; only then can the outer size be the stored one. Without any
  // frame (no window manager) the client already has the whole size.
  const QSize extra = frameGeometry().size() - size();
  if (extra.width() <= 0 && extra.height() <= 0) return;
  fitting_outer_size_ = false;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  // The stored size was measured around a thin frame. A thicker one (Qt's
  // own title bar on Wayland) must not take the room the controls were
  // given: the client area is at least the stored size less that frame.
  resize((outer_.size() - extra).expandedTo(outer_.size() - kLayoutFrame));
  move(outer_.topLeft());
}
