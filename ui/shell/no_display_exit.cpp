#include "ui/shell/no_display_exit.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/shell/command_line.h"

namespace {

struct HeldMessage {
  QtMsgType type;
  QByteArray file;
  QByteArray function;
  QByteArray category;
  int line;
  QString text;
};

struct Guard {
  bool active = false;
  QtMessageHandler previous = nullptr;
  std::thread::id thread;
  QByteArray line;  // what is printed when Qt gives up
  bool diagnostics = false;
  std::mutex mutex;  // other threads may log while the object is made
  std::vector<HeldMessage> held;
};

// Never freed: a thread may still be in OnQtMessage as the object goes.
Guard g_guard;

void PassOn(QtMessageHandler previous, QtMsgType type,
            const QMessageLogContext& context, const QString& text) {
  if (previous != nullptr)
    previous(type, context, text);
  else
    std::fprintf(stderr, "%s\n",
                 qPrintable(qFormatLogMessage(type, context, text)));
}

void PassOnHeld(Guard& guard) {
  for (const HeldMessage& message : guard.held) {
    const QMessageLogContext context(
        message.file.isNull() ? nullptr : message.file.constData(),
        message.line,
        message.function.isNull() ? nullptr : message.function.constData(),
        message.category.isNull() ? nullptr : message.category.constData());
    PassOn(guard.previous, message.type, context, message.text);
  }
  guard.held.clear();
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context,
                 const QString& text) {
  Guard& guard = g_guard;
  const std::lock_guard lock(guard.mutex);
  if (!guard.active) {
    PassOn(guard.previous, type, context, text);
    return;
  }
  // Qt gives up on its platform with a fatal message on the thread that
  // makes the application object, and aborts once the handler returns.
  if (type == QtFatalMsg && std::this_thread::get_id() == guard.thread) {
    if (guard.diagnostics) PassOn(guard.previous, type, context, text);
    std::fputs(guard.line.constData(), stderr);
    std::fflush(nullptr);
    _exit(kExitNoDisplay);
  }
  // Asked for, Qt's diagnostics go out as they come; so does a message
  // that Qt is about to make fatal.
  if (guard.diagnostics) {
    PassOn(guard.previous, type, context, text);
    return;
  }
  guard.held.push_back({type, QByteArray(context.file),
                        QByteArray(context.function),
                        QByteArray(context.category), context.line, text});
}

// `name="value"`, or `name unset`.
QByteArray Named(const char* name, const QByteArray& value) {
  if (value.isEmpty()) return QByteArray(name) + " unset";
  return QByteArray(name) + "=\"" + value + '"';
}

QByteArray NoDisplayLine(int argc, const char* const* argv) {
  QByteArrayList looked;
  const QByteArray platform_option = QtOptionValue(argc, argv, "platform");
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform_option.isEmpty())
    looked.append("-platform \"" + platform_option + '"');
  else if (!platform.isEmpty())
    looked.append(Named("QT_QPA_PLATFORM", platform));
  const QByteArray display_option = QtOptionValue(argc, argv, "display");
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland_display = qgetenv("WAYLAND_DISPLAY");
  if (!display_option.isEmpty())
    looked.append("-display \"" + display_option + '"');
  else
    looked.append(Named("DISPLAY", display));
  looked.append(Named("WAYLAND_DISPLAY", wayland_display));
  const bool nothing_named = platform_option.isEmpty() && platform.isEmpty() &&
                             display_option.isEmpty() && display.isEmpty() &&
                             wayland_display.isEmpty();
  const QByteArray where =
      nothing_named ? QByteArray("neither DISPLAY nor WAYLAND_DISPLAY is set")
                    : "looked with " + looked.join(", ");
  return QByteArray(CommandName()) + ": no display to show the window on (" +
         where +
         "); start it in a desktop session, or name a display with "
         "-display DISPLAY or -platform NAME\n";
}

}  // namespace

NoDisplayExit::NoDisplayExit(int argc, const char* const* argv) {
  const std::lock_guard lock(g_guard.mutex);
  g_guard.thread = std::this_thread::get_id();
  g_guard.line = NoDisplayLine(argc, argv);
  g_guard.diagnostics = qEnvironmentVariableIsSet("QT_DEBUG_PLUGINS") ||
                        qEnvironmentVariableIsSet("QT_LOGGING_RULES") ||
                        qEnvironmentVariableIsSet("QT_FATAL_WARNINGS") ||
                        qEnvironmentVariableIsSet("QT_FATAL_CRITICALS");
  g_guard.active = true;
  g_guard.previous = qInstallMessageHandler(OnQtMessage);
}

NoDisplayExit::~NoDisplayExit() {
  const std::lock_guard lock(g_guard.mutex);
  qInstallMessageHandler(g_guard.previous);
  g_guard.active = false;
  PassOnHeld(g_guard);
}
