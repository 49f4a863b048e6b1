// A picture at its natural size at the control's top-left corner, clipped
// to the control; where it does not reach, the window's background shows.
// The size is in the window's (logical) pixels: on a screen that shows
// several device pixels for each, the picture is drawn from a variant made
// at twice its size when there is one ("rig@2x.png" beside "rig.jpg").
#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include "ui/controls/tcontrol.h"

class TImage : public QLabel, public TControl {
  Q_OBJECT
  // The picture's resource (a JPEG).
  Q_PROPERTY(QString Picture READ Picture WRITE SetPicture)
  // What a screen reader says for the picture.
  Q_PROPERTY(QString AccessibleName READ accessibleName WRITE setAccessibleName)

 public:
  Q_INVOKABLE explicit TImage(QWidget* parent);

  QString Picture() const { return picture_; }
  // Throws Exception when the resource is missing or does not decode.
  void SetPicture(const QString& resource);

  // The picture in `resource`; throws Exception when it is missing or does
  // not decode.
  static QImage ReadPicture(const QString& resource);
  // The twice-size variant's resource name for `resource`.
  static QString DoubleSizeName(const QString& resource);
  // The picture drawn at the given device pixel ratio.
  QPixmap PictureFor(qreal device_pixel_ratio) const;

  // The most device pixel rows drawn at once (see paintEvent).
  static constexpr int kBandRows = 64;

  bool IsWindowed() const override { return false; }
  void Loaded() override {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString picture_;
  // Read on the first paint at a ratio above 1: on other screens it would
  // only hold memory.
  mutable QPixmap double_size_;
  mutable bool double_size_read_ = false;
};
