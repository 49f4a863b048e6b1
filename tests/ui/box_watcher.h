// Sees the error boxes as the user would: a timer looks for the modal box
// while it is up, notes what it shows, lets the test act while it is up, and
// presses OK. The production path (ErrorBox::exec) runs unchanged.
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "ui/shell/error_box.h"

struct SeenBox {
  QString caption;
  QString text;
  bool stop_icon = false;  // the style's critical-error icon is shown
  int button_count = 0;
  bool has_ok = false;
  Qt::WindowModality modality = Qt::NonModal;
  QAccessible::Role role =
      QAccessible::NoRole;          // as assistive technology hears it
  QList<QWidget*> visible_windows;  // other top-level windows showing
};

class BoxWatcher : public QObject {
 public:
  explicit BoxWatcher(std::function<void(ErrorBox*)> while_up = {},
                      QObject* parent = nullptr)
      : QObject(parent), while_up_(std::move(while_up)) {
    connect(&timer_, &QTimer::timeout, this, &BoxWatcher::Poll);
    timer_.start(5);
  }

  QList<SeenBox> boxes;

 private:
  static bool ShowsStopIcon(ErrorBox* box) {
    const auto shows_stop = [box](const QLabel* label) {
      const QPixmap shown = label->pixmap();
      if (!label->isVisible() || shown.isNull()) return false;
      const QPixmap stop =
          box->style()
              ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, box)
              .pixmap(shown.deviceIndependentSize().toSize(),
                      shown.devicePixelRatio());
      return shown.toImage() == stop.toImage();
    };
    return std::ranges::any_of(box->findChildren<QLabel*>(), shows_stop);
  }

  void Poll() {
    auto* box = qobject_cast<ErrorBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == last_) return;
    last_ = box;
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->Text();
    seen.stop_icon = ShowsStopIcon(box);
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
      if (button->isVisible()) ++seen.button_count;
    seen.has_ok = box->OkButton() != nullptr && box->OkButton()->isVisible();
    seen.modality = box->windowModality();
    if (QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(box))
      seen.role = accessible->role();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != box && window->isVisible())
        seen.visible_windows.append(window);
    boxes.append(seen);
    if (while_up_) while_up_(box);
    if (QAbstractButton* ok = box->OkButton()) ok->click();
  }

  std::function<void(ErrorBox*)> while_up_;
  QTimer timer_;
  QPointer<ErrorBox> last_;
};
