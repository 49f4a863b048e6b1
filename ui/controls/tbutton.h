// A push button: a left click, or Space or Enter while it has the focus,
// clicks it; the arrow keys move the focus along the tab order; it looks like
// the default button only while it has the focus, and is never the window's
// default or cancel button.
#pragma once

#include <QPushButton>
#include <QString>

#include "ui/controls/tcontrol.h"

class TButton : public QPushButton, public TControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ text WRITE setText)
  // The event the layout binds to a handler of the form, and its signal.
  Q_CLASSINFO("OnClick", "clicked()")

 public:
  Q_INVOKABLE explicit TButton(QWidget* parent);

  bool IsWindowed() const override { return true; }
  void Loaded() override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Above one device pixel per pixel the caption is drawn with its design
  // advances, as its glyphs are drawn there.
  void paintEvent(QPaintEvent* event) override;
};
