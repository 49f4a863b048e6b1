// A single-line edit box: its height follows its font, its whole text is
// selected when it gets the focus other than by a left click, and it takes
// text of any length.
#pragma once

#include <QLineEdit>
#include <QString>

#include "ui/controls/tcontrol.h"

class TEdit : public QLineEdit, public TControl {
  Q_OBJECT
  Q_PROPERTY(QString Text READ text WRITE setText)

 public:
  Q_INVOKABLE explicit TEdit(QWidget* parent);

  bool IsWindowed() const override { return true; }
  void Loaded() override;

  // The font's full line height, as the layout measures it, plus 8
  // thin-border heights (1 px each).
  int HeightForFont() const;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Takes the font for the screen's device pixel ratio first: the text is
  // laid out by the widget's font, and the window may have moved to a
  // screen of another ratio since the last paint.
  void paintEvent(QPaintEvent* event) override;

 private:
  void AdjustHeight();

  bool loaded_ = false;
  // The focus left only because the window (or a pop-up) took it away; it
  // comes back without selecting anything anew.
  bool away_with_window_ = false;
};
