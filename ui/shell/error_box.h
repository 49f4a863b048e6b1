// The box every error is shown in: the message, captioned with the
// application title, the stop icon and one OK button, modal for the whole
// application. It looks as Qt's own message box does; a message too long
// for that (a pasted megabyte quoted in a refusal, say) is shown whole in a
// read-only scrolling view that keeps the box on the screen.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

class ErrorBox : public QDialog {
  Q_OBJECT

 public:
  // `owner` (may be null) is the window the box belongs to: the desktop
  // then gives the box no taskbar entry of its own.
  ErrorBox(const QString& caption, QString text, bool stop_icon,
           QWidget* owner);

  // Leaves nothing of its drawing behind (see the definition).
  ~ErrorBox() override;

  // The message, whole, however it is put before the user.
  const QString& Text() const { return text_; }
  QAbstractButton* OkButton() const { return ok_; }

  // Sizes the box for its message on a screen whose free area is `area`
  // and centres it there. A box shown without it is placed on its own
  // screen as it shows.
  void PlaceOn(const QRect& area);

  // Up to these sizes the message is shown as a label, wrapped to the
  // screen; beyond, in the scrolling view.
  static constexpr qsizetype kInlineCharacters = 2000;
  static constexpr qsizetype kInlineLines = 25;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowInScrollingView(const QRect& area);
  int MinimumLayoutWidth();

  QString text_;
  int text_column_ = 1;
  QLabel* label_ = nullptr;  // the message, while it fits a label
  QWidget* view_ = nullptr;  // the scrolling view, once it holds it
  QAbstractButton* ok_ = nullptr;
};
