/*
 * Shows a plain-text caption and keeps the label the size of that caption. The stored size stands
 * until Loaded runs; after that, a new caption or font resizes the label. Loaded also ties the
 * label to a sibling control, so that sibling must exist by then. Painting is left to QLabel up to
 * a device pixel ratio of 1 and done line by line above it, with the line height CaptionSize uses.
 */
#include "ui/tlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QPointF>
#include <QStringList>

#include <algorithm>

#include "calc/errors.h"
#include "ui/text_metrics.h"

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
  setMargin(0);
  setIndent(0);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  AdjustSize();
}

// The widest line gives the width. Splitting keeps empty parts, so an empty caption still counts
// as one line: width 0, one line high.
QSize TLabel::CaptionSize() const {
  const QFontMetrics metrics(font());
  const QStringList lines = text().split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines)
    width = std::max(width,
                     metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs, line)
                         .width());
  return {width, static_cast<int>(lines.size()) * metrics.height()};
}

void TLabel::Loaded() {
  loaded_ = true;
  AdjustSize();
  if (focus_control_.isEmpty()) return;
  QWidget* target = parentWidget()
                        ? parentWidget()->findChild<QWidget*>(
                              focus_control_, Qt::FindDirectChildrenOnly)
                        : nullptr;
  if (!target)
    throw Exception("Label " + objectName().toStdString() +
                    ": no control named " + focus_control_.toStdString());
  setBuddy(target);
  // Copied once: a later SetCaption does not change this name.
  target->setAccessibleName(text());
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) AdjustSize();
}

void TLabel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (DevicePixelRatioOf(painter) <= 1) {
    // Only one painter may be active on a widget, and QLabel opens its own.
    painter.end();
    QLabel::paintEvent(event);
    return;
  }
  // The background is filled already (autoFillBackground); the caption is
  // drawn from the top-left corner, one measured line height per line, in
  // the colour QLabel would take for the widget's state.
  const QPalette::ColorGroup group = !isEnabled()      ? QPalette::Disabled
                                     : isActiveWindow() ? QPalette::Active
                                                        : QPalette::Inactive;
  painter.setPen(palette().color(group, foregroundRole()));
  const QFontMetrics metrics(font());
  const qreal ascent = QFontMetricsF(font()).ascent();
  const QStringList lines = text().split(QLatin1Char('\n'));
  // Each y is a baseline: with height 15 and ascent 12, the lines sit at 12, 27 and 42.
  for (qsizetype i = 0; i < lines.size(); ++i)
    DrawEvenlySpacedLine(painter, font(),
                         QPointF(0, static_cast<qreal>(i * metrics.height()) + ascent), lines.at(i));
}

void TLabel::AdjustSize() {
  // Until the layout is read the stored size stands; from then on the
  // caption decides.
  if (loaded_) resize(CaptionSize());
}
