#include "ui/shell/error_box.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTextDocument>
#include <QtMath>
#include <utility>

#include "ui/look/designed_palette.h"

namespace {

bool NeedsScrollingView(const QString& text) {
  return text.size() > ErrorBox::kInlineCharacters ||
         text.count(QLatin1Char('\n')) >= ErrorBox::kInlineLines;
}

// The message in lines of `width` characters, never splitting a surrogate
// pair. Short blocks let the view lay out only what is in sight; one block
// of a megabyte would be laid out whole, for a second or more.
QString InLines(const QString& text, qsizetype width) {
  QString lines;
  lines.reserve(text.size() + text.size() / width + 1);
  qsizetype column = 0;
  for (auto c : text) {
    if (c == QLatin1Char('\n')) {
      column = 0;
    } else if (column >= width && !c.isLowSurrogate()) {
      lines += QLatin1Char('\n');
      column = 0;
    }
    lines += c;
    ++column;
  }
  return lines;
}

// Assistive technology announces the box as an alert, as it does Qt's
// own message boxes.
QAccessibleInterface* AlertAccessible(const QString& class_name,
                                      QObject* object) {
  if (class_name == QLatin1String("ErrorBox") && object &&
      object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object),
                                 QAccessible::AlertMessage);
  return nullptr;
}

// The box's icons (the stop sign, the OK button's), one of each kind for
// every box. The style makes a new icon each time it is asked, and Qt's
// pixmap cache keeps what an icon has drawn under keys of that icon's own,
// long after its box is gone: with new icons per box, memory grew by a few
// kB with every box shown (the stop sign's scaled copy alone by 9 kB under
// Qt 6.8). Let go with the application, while Qt is still there.
enum class SharedIcon { kStop, kOk, kCount };

const QIcon& Shared(SharedIcon which, const QIcon& made) {
  static QIcon shared[static_cast<int>(SharedIcon::kCount)];
  static const bool released = [] {
    qAddPostRoutine([] {
      for (QIcon& icon : shared) icon = QIcon();
    });
    return true;
  }();
  (void)released;
  QIcon& slot = shared[static_cast<int>(which)];
  if (slot.isNull() && !made.isNull()) slot = made;
  return slot;
}

// The grid's cells, as Qt's message box has them: the icon spans the text
// and the rows below it, a fixed indent stands between icon and text, and
// the buttons take the whole last row.
constexpr int kTextRow = 0;
constexpr int kButtonRow = 2;

}  // namespace

ErrorBox::ErrorBox(const QString& caption, QString text, bool stop_icon,
                   QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      text_(std::move(text)) {
  static const bool accessible_installed = [] {
    QAccessible::installFactory(AlertAccessible);
    return true;
  }();
  (void)accessible_installed;

  setWindowTitle(caption);
  // The window's light palette, whatever the desktop's: the box belongs to
  // the window and looks like it.
  setPalette(DesignedPalette());
  setLayoutDirection(Qt::LeftToRight);
  // Application-modal: while it is up, Qt keeps mouse and keyboard away
  // from every other window of the application.
  setWindowModality(Qt::ApplicationModal);

  auto* grid = new QGridLayout(this);
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  if (stop_icon) {
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Icon"));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int size =
        style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(Shared(SharedIcon::kStop,
                           style()->standardIcon(QStyle::SP_MessageBoxCritical,
                                                 nullptr, this))
                        .pixmap(QSize(size, size), devicePixelRatio()));
    grid->addWidget(icon, kTextRow, 0, 2, 1, Qt::AlignTop);
    grid->addItem(new QSpacerItem(7, 1, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  kTextRow, 1, 2, 1);
    text_column_ = 2;
  } else {
    grid->addItem(
        new QSpacerItem(15, 1, QSizePolicy::Fixed, QSizePolicy::Fixed),
        kTextRow, 0, 2, 1);
  }

  if (!NeedsScrollingView(text_)) {
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Message"));
    label_->setTextFormat(Qt::PlainText);
    label_->setTextInteractionFlags(Qt::TextInteractionFlags(style()->styleHint(
        QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
    label_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    label_->setText(text_);
    grid->addWidget(label_, kTextRow, text_column_);
  }
  // Otherwise the scrolling view takes the cell once the screen is known
  // (PlaceOn): its size follows the screen's.

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setCenterButtons(
      style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
  grid->addWidget(buttons, kButtonRow, 0, 1, text_column_ + 1);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setIcon(Shared(SharedIcon::kOk, ok_->icon()));
  // Enter presses OK, Escape and the close box close the box as OK does.
  if (auto* push = qobject_cast<QPushButton*>(ok_)) push->setDefault(true);
  ok_->setFocus();
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

ErrorBox::~ErrorBox() {
  // The box draws with the window's palette, set on it and so copied for
  // each of its parts under keys of their own; the style keys the pictures
  // it caches for buttons and frames by those keys, so every box would
  // leave a set of them in Qt's pixmap cache, up to the cache's limit of
  // megabytes. The window's own are drawn again on its next paint.
  QPixmapCache::clear();
}

int ErrorBox::MinimumLayoutWidth() {
  layout()->activate();
  return layout()->totalMinimumSize().width();
}

void ErrorBox::ShowInScrollingView(const QRect& area) {
  if (label_) {
    layout()->removeWidget(label_);
    delete label_;
    label_ = nullptr;
  }
  auto* view = new QPlainTextEdit(this);
  view->setObjectName(QStringLiteral("MessageView"));
  view->setReadOnly(true);
  // A fixed-pitch font, so the lines the text is cut into fill the view
  // evenly.
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view->setWordWrapMode(QTextOption::WrapAnywhere);
  view->setFrameShape(QFrame::NoFrame);
  view->viewport()->setAutoFillBackground(false);
  view->setFixedSize(qMin(560, area.width() * 2 / 3),
                     qMin(280, area.height() / 2));
  view->setFocusPolicy(Qt::ClickFocus);
  const qreal advance =
      qMax(qreal(1),
           QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('0')));
  // The width the text gets: the view less its scroll bar, the document's
  // margins and the caret; one character spare for rounding.
  const int usable =
      view->width() - view->frameWidth() * 2 -
      view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) -
      2 * qCeil(view->document()->documentMargin()) - 2;
  const QString lines = InLines(text_, qMax(16, qFloor(usable / advance) - 1));
  view->setPlainText(lines);
  // A message of a few lines gets a view of a few lines.
  const int needed = static_cast<int>(lines.count(QLatin1Char('\n')) + 1) *
                         QFontMetrics(view->font()).lineSpacing() +
                     2 * qCeil(view->document()->documentMargin()) +
                     view->frameWidth() * 2 + 2;
  if (needed < view->height()) view->setFixedHeight(needed);
  view->setAccessibleName(text_.left(200));
  static_cast<QGridLayout*>(layout())->addWidget(view, kTextRow, text_column_);
  view_ = view;
}

void ErrorBox::PlaceOn(const QRect& area) {
  if (!label_ && !view_) ShowInScrollingView(area);
  // The widths Qt's message box keeps to: a soft limit it wraps the text
  // at, a hard one nothing may pass.
  const int screen_width = area.width();
  const int hard_limit =
      screen_width <= 1024 ? screen_width : qMin(screen_width - 480, 1000);
  const int soft_limit = qMin(screen_width / 2, 500);
  int width = 0;
  if (label_) {
    label_->setWordWrap(false);
    width = MinimumLayoutWidth();
    if (width > soft_limit) {
      label_->setWordWrap(true);
      width = qMax(soft_limit, MinimumLayoutWidth());
      // A line with nowhere to break it: only the view shows it whole.
      if (width > hard_limit) ShowInScrollingView(area);
    }
  }
  if (!label_) width = MinimumLayoutWidth();
  const QFontMetrics title_metrics(QApplication::font("QMdiSubWindowTitleBar"));
  width = qMax(width, qMin(title_metrics.horizontalAdvance(windowTitle()) + 50,
                           hard_limit));

  layout()->activate();
  const int height = layout()->hasHeightForWidth()
                         ? layout()->totalHeightForWidth(width)
                         : layout()->totalMinimumSize().height();
  setFixedSize(width, height);
  move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), area)
           .topLeft());
}

void ErrorBox::showEvent(QShowEvent* event) {
  if (!label_ && !view_)
    PlaceOn(screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
  QDialog::showEvent(event);
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}
