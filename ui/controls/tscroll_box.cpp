#include "ui/controls/tscroll_box.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {}

void TScrollBox::ShowControl(const QWidget* control) {
  QWidget* content = widget();
  if (!content || !content->isAncestorOf(control)) return;
  // QScrollArea::ensureWidgetVisible shows an edit box's caret only, not
  // the box: the rectangle is worked out here.
  const QRect rect(control->mapTo(content, QPoint(0, 0)), control->size());
  const QSize visible = viewport()->size();
  const auto follow = [](QScrollBar* bar, int start, int length, int extent) {
    // Far enough to show the end, then back to the start if the control is
    // larger than the view: its start is what stays in sight.
    const int showing_end = std::max(bar->value(), start + length - extent);
    bar->setValue(std::min(showing_end, start));
  };
  follow(horizontalScrollBar(), rect.left(), rect.width(), visible.width());
  follow(verticalScrollBar(), rect.top(), rect.height(), visible.height());
}

void TScrollBox::keyPressEvent(QKeyEvent* event) { event->ignore(); }

bool TScrollBox::focusNextPrevChild(bool next) {
  // Past QScrollArea's own, which would scroll to the control as well.
  // NOLINTNEXTLINE(bugprone-parent-virtual-call)
  return QWidget::focusNextPrevChild(next);
}
