// A single-line edit box: its height follows its font, its whole text is
// selected when it gets the focus other than by a left click, and it takes
// text of any length.
#pragma once

#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWindow>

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
  // Shown, the box follows the screen its window is on.
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void AdjustHeight();
  // The text is laid out by the widget's own font: it takes the font for
  // its screen's device pixel ratio when it is shown and whenever the
  // window moves to another screen or the ratio changes.
  void FollowScreen();
  // While the window is inactive the selection is drawn as plain text, so
  // it is not seen; it is kept, and shows again when the window returns.
  void HideSelectionWhileInactive();

  QPointer<QWindow> followed_window_;
  QMetaObject::Connection screen_changed_;

  bool loaded_ = false;
  // The focus left only because the window (or a pop-up) took it away; it
  // comes back without selecting anything anew.
  bool away_with_window_ = false;
};
