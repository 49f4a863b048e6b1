#include "ui/application.h"

#include <QAbstractButton>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <unistd.h>

#include <clocale>
#include <cstddef>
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
  try {
    if (event->type() == QEvent::LocaleChange && receiver == this) {
      // The user's regional settings may have changed: take them again from
      // the environment; the next calculation uses the new separators.
      std::setlocale(LC_ALL, "");
      ReadNumberSeparators();
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportError(receiver, std::current_exception());
    return false;
  }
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
  QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.setLayoutDirection(Qt::LeftToRight);
  // Application-modal: while it is up, Qt keeps mouse and keyboard away from
  // every other window of the application.
  box.setWindowModality(Qt::ApplicationModal);

  QScreen* screen = active ? active->screen() : primaryScreen();
  if (screen) {
    box.setScreen(screen);
    box.adjustSize();
    box.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, box.size(),
                                 screen->availableGeometry())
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
