// Sees the error boxes as the user would: a timer looks for the modal box
// while it is up, notes what it shows, lets the test act while it is up, and
// presses OK. The production path (QMessageBox::exec) runs unchanged.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int button_count = 0;
  bool has_ok = false;
  Qt::WindowModality modality = Qt::NonModal;
  QList<QWidget*> visible_windows;  // other top-level windows showing
};

class BoxWatcher : public QObject {
 public:
  explicit BoxWatcher(std::function<void(QMessageBox*)> while_up = {},
                      QObject* parent = nullptr)
      : QObject(parent), while_up_(std::move(while_up)) {
    connect(&timer_, &QTimer::timeout, this, &BoxWatcher::Poll);
    timer_.start(5);
  }

  QList<SeenBox> boxes;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == last_) return;
    last_ = box;
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.button_count = static_cast<int>(box->buttons().size());
    seen.has_ok = box->button(QMessageBox::Ok) != nullptr;
    seen.modality = box->windowModality();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != box && window->isVisible())
        seen.visible_windows.append(window);
    boxes.append(seen);
    if (while_up_) while_up_(box);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
  }

  std::function<void(QMessageBox*)> while_up_;
  QTimer timer_;
  QPointer<QMessageBox> last_;
};
