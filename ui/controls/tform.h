// The window kind every form of the program derives from: a top-level window
// whose client area scrolls when it is smaller than what the controls
// occupy. A form's class adds the fields its layout fills by name and the
// handlers it binds by name, and builds itself with FormBuilder.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QScrollArea;
class TScrollBox;

class TForm : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)
  // The window's outer rectangle, frame and title bar included.
  Q_PROPERTY(int Left READ Left WRITE SetLeft)
  Q_PROPERTY(int Top READ Top WRITE SetTop)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  // The screen the layout was made on: its pixels per inch, and the height
  // of the text "0" in the window's font there.
  Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
  Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)

 public:
  ~TForm() override;

  int Left() const { return outer_.left(); }
  int Top() const { return outer_.top(); }
  int Width() const { return outer_.width(); }
  int Height() const { return outer_.height(); }
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  int PixelsPerInch() const { return pixels_per_inch_; }
  void SetPixelsPerInch(int ppi) { pixels_per_inch_ = ppi; }
  int TextHeight() const { return text_height_; }
  void SetTextHeight(int height) { text_height_ = height; }

  // The height of "0" in the window's font as measured on this screen; the
  // stored TextHeight is what it was on the screen the layout was made on.
  int ScreenTextHeight() const;

  // The client area the controls live on: the window's whole client area,
  // or inside a scrolling view once the window has been smaller than what
  // the controls occupy. ScrollBox() is that view, null until then.
  QWidget* ClientArea() const { return client_; }
  QScrollArea* ScrollBox() const;

  // The logical pixels per inch of the screen a new window opens on.
  static int ScreenPixelsPerInch();

 protected:
  // `owner` is the application object the form is made for. A top-level
  // window has no parent object: whoever makes a form deletes it (the
  // entry routine, for the main window).
  explicit TForm(QObject* owner);

  bool event(QEvent* event) override;

 private:
  void PlaceWindow();
  void FitOuterSize();
  void FitClientArea();

  QMetaObject::Connection follow_focus_;
  TScrollBox* scroll_ = nullptr;
  QWidget* client_ = nullptr;
  QRect outer_;
  QColor color_;
  int pixels_per_inch_ = 96;
  int text_height_ = 0;
  // The stored outer size still waits for the frame the window system gives.
  bool fitting_outer_size_ = true;
  // The focus is being given back after the scrolling view was made: the
  // control has not moved, so the view stays where it is.
  bool giving_focus_back_ = false;
};
