// A picture at its natural size at the control's top-left corner, clipped
// to the control; where it does not reach, the window's background shows.
#pragma once

#include <QLabel>
#include <QString>

#include "ui/tcontrol.h"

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

  bool IsWindowed() const override { return false; }
  void Loaded() override {}

 private:
  QString picture_;
};
