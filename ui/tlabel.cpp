#include "ui/tlabel.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

#include "calc/errors.h"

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
  target->setAccessibleName(text());
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) AdjustSize();
}

void TLabel::AdjustSize() {
  // Until the layout is read the stored size stands; from then on the
  // caption decides.
  if (loaded_) resize(CaptionSize());
}
