// The scrolling view a form's client area lives in. The content scrolls with
// the scroll bars and the wheel, and to follow the focus; keys never scroll
// it: a key the focused control does not use (Down or PageDown in an edit
// box, PageDown on a button) does nothing.
#pragma once

#include <QScrollArea>

class TScrollBox : public QScrollArea {
  Q_OBJECT

 public:
  explicit TScrollBox(QWidget* parent);

  // Scrolls as little as needed to show the whole of `control`, a widget in
  // the content; what does not fit shows from its top-left corner.
  void ShowControl(const QWidget* control);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Moves the focus only: the form scrolls to the control that gets it.
  bool focusNextPrevChild(bool next) override;
};
