// A line of text on the window: sizes itself to its caption, paints its
// whole rectangle in the window's colour, draws from the top-left corner.
#pragma once

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>

class QPainter;

#include "ui/controls/tcontrol.h"

class TLabel : public QLabel, public TControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  // The name of the control this label captions: that control is then known
  // to assistive technology by the label's text.
  Q_PROPERTY(QString FocusControl READ FocusControl WRITE SetFocusControl)

 public:
  Q_INVOKABLE explicit TLabel(QWidget* parent);

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);
  QString FocusControl() const { return focus_control_; }
  void SetFocusControl(const QString& name) { focus_control_ = name; }

  bool IsWindowed() const override { return false; }
  void Loaded() override;

  // The size of the caption in the label's font: the widest line, and one
  // font height per line.
  QSize CaptionSize() const;

 protected:
  void changeEvent(QEvent* event) override;
  // Above one device pixel per pixel, draws each line evenly spaced across
  // the width it measures (QLabel's own drawing is kept at 1).
  void paintEvent(QPaintEvent* event) override;

 private:
  void AdjustSize();
  // Above one device pixel per pixel: the caption's lines from the top-left
  // corner, `raise` pixels higher than the layout's baseline.
  void DrawCaption(QPainter& painter, qreal raise) const;
  // How far the caption must go up at `ratio` for its ink to end within
  // the label, in whole device pixels, never further than its ink has room
  // above.
  qreal RaiseToFit(qreal ratio) const;

  QString focus_control_;
  bool loaded_ = false;
  // RaiseToFit's last answer and what it depends on.
  mutable qreal raised_ratio_ = 0;
  mutable QString raised_text_;
  mutable QFont raised_font_;
  mutable QSize raised_size_;
  mutable qreal raise_ = 0;
};
