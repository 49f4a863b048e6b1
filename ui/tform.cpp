#include "ui/tform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

TForm::TForm(QObject* /*owner*/) : QWidget(nullptr) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  scroll_ = new QScrollArea(this);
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

  // A control that gets the focus outside the visible part is scrolled in.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) {
            if (now && client_->isAncestorOf(now))
              scroll_->ensureWidgetVisible(now, 0, 0);
          });
}

TForm::~TForm() = default;

int TForm::TextHeightOf(const QFont& font) { return QFontMetrics(font).height(); }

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
  resize(outer_.size() - extra);
  move(outer_.topLeft());
}
