#include "ui/tform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "ui/screen_scale.h"
#include "ui/tscroll_box.h"

TForm::TForm(QObject* /*owner*/) : QWidget(nullptr) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  scroll_ = new TScrollBox(this);
  scroll_->setObjectName(QStringLiteral("ScrollBox"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setFocusPolicy(Qt::NoFocus);
  // The client area grows with the window and never shrinks below what the
  // controls occupy: below that, scroll bars.
  scroll_->setWidgetResizable(true);
  client_ = new QWidget;
  client_->setObjectName(QStringLiteral("ClientArea"));
  client_->setAutoFillBackground(true);
  scroll_->setWidget(client_);
  layout->addWidget(scroll_);

  // A control that gets the focus outside the visible part is scrolled in,
  // the whole of it.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) {
            if (now && client_->isAncestorOf(now)) scroll_->ShowControl(now);
          });
}

TForm::~TForm() = default;

QScrollArea* TForm::ScrollBox() const { return scroll_; }

// The frame around the stored outer size: a 4-pixel sizing border on each
// side and a 19-pixel title bar, which leave a 635 x 326 client area for
// controls that reach 625 x 323.
const QSize TForm::kLayoutFrame(8, 27);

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
      if (fitting_outer_size_ && isVisible()) FitOuterSize();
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
