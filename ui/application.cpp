#include "ui/application.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QtMath>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <utility>
#include <stdexcept>
#include <vector>

#include "calc/errors.h"
#include "calc/number_separators.h"
#include "ui/floating_point.h"

namespace {

// The running executable's full path, as the kernel names it.
QByteArray ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return QCoreApplication::applicationFilePath().toLocal8Bit();
    if (static_cast<std::size_t>(n) < buffer.size())
      return QByteArray(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// The same 16-colour picture as the .ico, read as PNG: the ICO reader would
// load two more image plugins at every start for nothing.
QIcon MainIcon() { return QIcon(QStringLiteral(":/MAINICON.png")); }

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(TitleFromExecutablePath(ExecutablePath())) {
  // The resources live in a static library: make sure they are registered.
  Q_INIT_RESOURCE(freijo);
  // What the desktop shows for the program. The display name is left to
  // follow the application name: set on its own, Qt would append it to
  // every window title, and the main window's title bar reads its caption.
  setApplicationName(title_);
  setDesktopFileName(QStringLiteral("freijo"));
  setWindowIcon(MainIcon());
  // The main window closing ends the loop; an error box closing never does.
  setQuitOnLastWindowClosed(true);
}

TApplication::~TApplication() { delete main_form_.data(); }

QString TApplication::TitleFromExecutablePath(QByteArrayView path) {
  QByteArray name = path.toByteArray();
  const qsizetype slash = name.lastIndexOf('/');
  if (slash >= 0) name = name.mid(slash + 1);
  const qsizetype dot = name.indexOf('.');
  if (dot >= 0) name.truncate(dot);
  const QString title = QFile::decodeName(name);
  if (title.isEmpty()) return title;
  const qsizetype first = title.at(0).isHighSurrogate() ? 2 : 1;
  return title.left(first) + title.mid(first).toLower();
}

std::string TApplication::WithFullStop(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E)
    text += '.';
  return text;
}

void TApplication::SetMainForm(QWidget* form) {
  if (!main_form_) main_form_ = form;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  ++notify_depth_;
  try {
    if (event->type() == QEvent::LocaleChange && receiver == this) {
      // The user's regional settings may have changed: take them again from
      // the environment; the next calculation uses the new separators.
      std::setlocale(LC_ALL, "");
      ReadNumberSeparators();
    }
    handled = QApplication::notify(receiver, event);
  } catch (...) {
    // Only reached when code of ours threw straight through Qt; bound
    // handlers hand their errors over with HandleException instead.
    if (!pending_error_) {
      pending_error_ = std::current_exception();
      pending_sender_ = receiver;
    }
  }
  --notify_depth_;
  ReportPending();
  return handled;
}

void TApplication::HandleException(QObject* sender) noexcept {
  if (!pending_error_) {
    pending_error_ = std::current_exception();
    pending_sender_ = sender;
  }
  if (notify_depth_ == 0) ReportPending();
}

void TApplication::ReportPending() {
  if (!pending_error_) return;
  // Taken first: the box runs a nested loop whose events may fail too.
  const std::exception_ptr error = std::exchange(pending_error_, nullptr);
  QObject* const sender = pending_sender_.data();
  pending_sender_ = nullptr;
  ReportError(sender, error);
}

void TApplication::ReportError(QObject* /*sender*/,
                               std::exception_ptr error) noexcept {
  // A floating-point fault may have left the unit in any state; the next
  // command has to start from a clean one, and so does the box's own code.
  InitFloatingPoint();
  try {
    CancelMode();
    try {
      std::rethrow_exception(error);
    } catch (const EAbort&) {
      // The silent error.
    } catch (const std::exception& e) {
      ShowError(e);
    } catch (...) {
      ShowError(std::runtime_error("Unknown error"));
    }
  } catch (...) {
    // Nothing may leave the report: not even a failure to show the box.
  }
}

void TApplication::ShowError(const std::exception& error) {
  // Our own errors carry their message whole, NUL bytes of a pasted text
  // included; what() would stop at the first one.
  const auto* own = dynamic_cast<const Exception*>(&error);
  const std::string_view message =
      own != nullptr ? std::string_view(own->Message()) : std::string_view(error.what());
  const std::string text = WithFullStop(message);
  ApplicationMessageBox(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                        title_, MB_OK | MB_ICONSTOP);
}

namespace {

// Up to these sizes the box shows its text as usual, wrapped to the
// screen; a longer text (a pasted megabyte quoted in a refusal, say) would
// take seconds to lay out and make a box larger than the screen, so it is
// shown in a view that wraps anywhere and scrolls.
constexpr qsizetype kInlineCharacters = 2000;
constexpr qsizetype kInlineLines = 25;

bool NeedsScrollingView(const QString& text) {
  return text.size() > kInlineCharacters || text.count(QLatin1Char('\n')) >= kInlineLines;
}

// The message in lines of `width` characters, never splitting a surrogate
// pair. Short blocks let the view lay out only what is in sight; one block
// of a megabyte would be laid out whole, for a second or more.
QString InLines(const QString& text, qsizetype width) {
  QString lines;
  lines.reserve(text.size() + text.size() / width + 1);
  qsizetype column = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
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

// Puts the message into a read-only view in place of the box's own label;
// the box keeps the text (QMessageBox::text) all the same. A fixed-pitch
// font, so the lines the text is cut into fill the view evenly.
void ShowInScrollingView(QMessageBox& box, const QString& text, const QRect& area) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (label == nullptr || grid == nullptr) return;
  const int index = grid->indexOf(label);
  if (index < 0) return;
  int row = 0, column = 0, row_span = 1, column_span = 1;
  grid->getItemPosition(index, &row, &column, &row_span, &column_span);

  auto* view = new QPlainTextEdit(&box);
  view->setObjectName(QStringLiteral("freijo_msgbox_text"));
  view->setReadOnly(true);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view->setWordWrapMode(QTextOption::WrapAnywhere);
  view->setFrameShape(QFrame::NoFrame);
  view->viewport()->setAutoFillBackground(false);
  view->setFixedSize(qMin(560, area.width() * 2 / 3), qMin(280, area.height() / 2));
  view->setFocusPolicy(Qt::ClickFocus);
  const qreal advance =
      qMax(qreal(1), QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('0')));
  // The width the text gets: the view less its scroll bar, the document's
  // margins and the caret; one character spare for rounding.
  const int usable = view->width() - view->frameWidth() * 2 -
                     view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view) -
                     2 * qCeil(view->document()->documentMargin()) - 2;
  view->setPlainText(InLines(text, qMax(16, qFloor(usable / advance) - 1)));
  view->setAccessibleName(text.left(200));
  grid->addWidget(view, row, column, row_span, column_span);
}

}  // namespace

int TApplication::ApplicationMessageBox(const QString& text,
                                        const QString& caption,
                                        unsigned flags) {
  const QPointer<QWidget> active = activeWindow();
  // Owned by a window of ours, the box is a transient dialog: the desktop
  // gives it no taskbar entry of its own.
  QWidget* owner = active ? active.data() : main_form_.data();
  const QMessageBox::Icon icon = (flags & MB_ICONSTOP) == MB_ICONSTOP
                                     ? QMessageBox::Critical
                                     : QMessageBox::NoIcon;
  QMessageBox box(icon, caption, QString(), QMessageBox::Ok, owner);
  // The style gives each new OK button an icon of its own, and Qt's pixmap
  // cache keeps what an icon painted under keys made from that icon, long
  // after its box is gone: memory grew by a few kB with every box. The
  // first box's icon serves them all.
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
    if (ok_button_icon_.isNull()) ok_button_icon_ = ok->icon();
    ok->setIcon(ok_button_icon_);
  }
  box.setTextFormat(Qt::PlainText);
  box.setLayoutDirection(Qt::LeftToRight);
  // Application-modal: while it is up, Qt keeps mouse and keyboard away from
  // every other window of the application.
  box.setWindowModality(Qt::ApplicationModal);

  QScreen* screen = active ? active->screen() : primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const bool scrolling = NeedsScrollingView(text);
  if (scrolling) {
    // Hidden before it gets its text, so it never measures it.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->hide();
  }
  box.setText(text);
  if (scrolling) ShowInScrollingView(box, text, area);

  if (screen) {
    box.setScreen(screen);
    box.adjustSize();
    box.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, box.size(), area)
                 .topLeft());
  }
  box.exec();
  if (active) {
    active->activateWindow();
  }
  return IDOK;
}

void TApplication::CancelMode() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const auto widgets = allWidgets();
  for (QWidget* widget : widgets)
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      if (button->isDown()) button->setDown(false);
}
