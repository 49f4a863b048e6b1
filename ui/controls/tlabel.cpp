#include "ui/controls/tlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPointF>
#include <QStringList>

#include <algorithm>

#include "calc/errors.h"
#include "ui/controls/text_metrics.h"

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

QSize TLabel::CaptionSize() const {
  const QFontMetrics metrics(font());
  const QStringList lines = text().split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines)
    width = std::max(
        width,
        metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs, line).width());
  return {width, static_cast<int>(lines.size()) * TextMetricHeight(font())};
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
  target->setAccessibleName(text());
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) AdjustSize();
}

void TLabel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const qreal ratio = DevicePixelRatioOf(painter);
  if (ratio <= 1) {
    painter.end();
    QLabel::paintEvent(event);
    return;
  }
  // The background is filled already (autoFillBackground); the caption is
  // drawn in the colour QLabel would take for the widget's state.
  QPalette::ColorGroup group = QPalette::Inactive;
  if (!isEnabled())
    group = QPalette::Disabled;
  else if (isActiveWindow())
    group = QPalette::Active;
  painter.setPen(palette().color(group, foregroundRole()));
  DrawCaption(painter, RaiseToFit(ratio));
}

void TLabel::DrawCaption(QPainter& painter, qreal raise) const {
  const int line_height = TextMetricHeight(font());
  const qreal ascent = QFontMetricsF(font()).ascent() - raise;
  const QStringList lines = text().split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i)
    DrawEvenlySpacedLine(
        painter, font(),
        QPointF(0, static_cast<qreal>(i * line_height) + ascent), lines.at(i));
}

qreal TLabel::RaiseToFit(qreal ratio) const {
  if (ratio == raised_ratio_ && text() == raised_text_ &&
      font() == raised_font_ && size() == raised_size_)
    return raise_;
  // The label is as high as its hinted lines, but the glyphs' design
  // outlines reach further down (a 15 px "g" 3.24 px below the baseline
  // for a hinted descent of 3): drawn alone with room below, the caption
  // shows how many rows of device pixels its ink would lose.
  const QSize rows = (QSizeF(size()) * ratio).toSize();
  QImage probe(rows.width(), rows.height() * 2,
               QImage::Format_ARGB32_Premultiplied);
  probe.setDevicePixelRatio(ratio);
  probe.fill(Qt::transparent);
  {
    QPainter painter(&probe);
    painter.setPen(Qt::black);
    DrawCaption(painter, 0);
  }
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < probe.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
    if (std::any_of(line, line + probe.width(),
                    [](QRgb pixel) { return qAlpha(pixel) != 0; })) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  const int up =
      bottom < rows.height() ? 0 : std::min(bottom + 1 - rows.height(), top);
  raised_ratio_ = ratio;
  raised_text_ = text();
  raised_font_ = font();
  raised_size_ = size();
  raise_ = std::max(0, up) / ratio;
  return raise_;
}

void TLabel::AdjustSize() {
  // Until the layout is read the stored size stands; from then on the
  // caption decides.
  if (loaded_) resize(CaptionSize());
}
