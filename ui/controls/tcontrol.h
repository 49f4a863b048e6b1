// What the layout loader needs of every kind of control beyond its widget.
#pragma once

class TControl {
 public:
  virtual ~TControl() = default;

  // Windowed controls (edit boxes, buttons) take the focus and are always
  // drawn above the graphic ones (labels, pictures) of the same window.
  virtual bool IsWindowed() const = 0;

  // Runs once the whole layout is read and scaled: whatever follows from the
  // other controls or from the final font (a label's size, an edit box's
  // height) is settled here. May throw Exception for a bad layout.
  virtual void Loaded() = 0;
};
