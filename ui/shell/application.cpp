#include "ui/shell/application.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QScreen>

#include <unistd.h>

#include <clocale>
#include <cstddef>
#include <utility>
#include <vector>

#include "calc/errors.h"
#include "calc/number_separators.h"
#include "ui/rules/full_stop.h"
#include "ui/rules/program_title.h"
#include "ui/shell/error_box.h"
#include "ui/shell/floating_point.h"
#include "ui/shell/qt_translations.h"

namespace {

// The running executable's full path, as the kernel names it.
QByteArray ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return QCoreApplication::applicationFilePath().toLocal8Bit();
    if (static_cast<std::size_t>(n) < buffer.size()) return {buffer.data(), n};
    buffer.resize(buffer.size() * 2);
  }
}

// The same 16-colour picture as the .ico, and the one drawn at twice the
// size for screens with more than one device pixel per pixel. Both are
// carried as raw pixels (red, green, blue, alpha; the side follows from the
// length), so no image plugin or decoder is loaded for them.
QIcon MainIcon() {
  QIcon icon;
  for (const QString& file : {QStringLiteral(":/MAINICON.rgba"),
                              QStringLiteral(":/MAINICON@2x.rgba")}) {
    const QResource resource(file);
    const qint64 length = resource.size();
    int side = 0;
    while (qint64{side + 1} * (side + 1) * 4 <= length) ++side;
    if (side == 0 || qint64{side} * side * 4 != length ||
        resource.compressionAlgorithm() != QResource::NoCompression)
      continue;
    // The image only borrows the resource's bytes; the pixmap is a copy.
    const QImage image(resource.data(), side, side, qsizetype{side} * 4,
                       QImage::Format_RGBA8888);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(TitleFromExecutablePath(ExecutablePath())),
      qt_translations_(*this) {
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

TApplication::~TApplication() = default;

void TApplication::SetMainForm(QWidget* form) {
  main_form_ = form;
  // The main window stands for the application on the desktop: a taskbar
  // (or the window iconified) shows the application title and icon, while
  // its title bar keeps the caption.
  if (form) form->setWindowIconText(title_);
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
    // The edit boxes' menu is Qt's: in the user's language, as every text
    // of the window is.
    qt_translations_.Before(*event);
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
                               const std::exception_ptr& error) noexcept {
  // A floating-point fault may have left the unit in any state; the next
  // command has to start from a clean one, and so does the box's own code.
  InitFloatingPoint();
  try {
    CancelMode();
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return;  // the silent error
  } catch (...) {
    ShowError(error);
  }
}

void TApplication::ShowError(std::exception_ptr error) noexcept {
  InitFloatingPoint();
  try {
    std::string text;
    try {
      std::rethrow_exception(std::move(error));
    } catch (const Exception& e) {
      // Our own errors carry their message whole, NUL bytes of a pasted
      // text included; what() would stop at the first one.
      text = WithFullStop(e.Message());
    } catch (const std::exception& e) {
      text = WithFullStop(e.what());
    } catch (...) {
      text = WithFullStop("Unknown error");
    }
    ApplicationMessageBox(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
        title_, MB_OK | MB_ICONSTOP);
  } catch (...) {  // NOLINT(bugprone-empty-catch)
    // Nothing may leave the report: not even a failure to show the box.
  }
}

int TApplication::ApplicationMessageBox(const QString& text,
                                        const QString& caption,
                                        unsigned flags) {
  // The box's buttons are Qt's.
  qt_translations_.Need();
  const QPointer<QWidget> active = activeWindow();
  // Owned by a window of ours, the box is a transient dialog: the desktop
  // gives it no taskbar entry of its own.
  QWidget* owner = active ? active.data() : main_form_.data();
  ErrorBox box(caption, text, (flags & MB_ICONSTOP) == MB_ICONSTOP, owner);
  QScreen* screen = active ? active->screen() : primaryScreen();
  if (screen) box.setScreen(screen);
  box.PlaceOn(screen ? screen->availableGeometry() : QRect(0, 0, 800, 600));
  box.exec();
  if (active) active->activateWindow();
  return IDOK;
}

void TApplication::CancelMode() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const auto widgets = allWidgets();
  for (QWidget* widget : widgets)
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      if (button->isDown()) button->setDown(false);
}
