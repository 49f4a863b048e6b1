#include "ui/shell/exit_status.h"

#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler g_previous_handler = nullptr;

void EndWithZero(int status, void* /*unused*/) {
  if (status == 0) return;
  std::fflush(nullptr);
  _exit(0);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context,
                 const QString& message) {
  if (g_previous_handler != nullptr) {
    g_previous_handler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n",
                 qPrintable(qFormatLogMessage(type, context, message)));
  }
  // Qt's wayland platform says so right before it ends the process; the
  // connection is gone by then and nothing more can be drawn or saved.
  if (type == QtWarningMsg &&
      (message.startsWith(QLatin1String("The Wayland connection broke")) ||
       message.startsWith(QLatin1String(
           "The Wayland connection experienced a fatal error")))) {
    std::fflush(nullptr);
    _exit(0);
  }
}

}  // namespace

void KeepExitStatusZero() {
  // glibc's on_exit hands the handler the status given to exit(); atexit
  // would not tell a failure from a normal end.
  on_exit(EndWithZero, nullptr);
  g_previous_handler = qInstallMessageHandler(OnQtMessage);
}
