#include "ui/shell/entry_routine.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "calc/number_separators.h"
#include "ui/controls/text_metrics.h"
#include "ui/shell/application.h"
#include "ui/shell/floating_point.h"
#include "ui/shell/font_config_ahead.h"
#include "ui/shell/no_display_exit.h"
#include "ui/shell/termination_signals.h"
#include "ui/shell/tform1.h"

namespace {

// The application object of a run that left it in place, or null.
TApplication* left_in_place = nullptr;

// Qt's Wayland platform reads the connection from two threads of its own,
// which share libwayland's reading: each asks to read, and a read goes ahead
// once every thread that asked has come to it. When the platform is torn
// down, the first thread may be told to stop just after the main thread
// asked to read on its behalf; it stops without giving that request back,
// and the second thread, whose next read then waits for it, waits for ever
// inside the teardown (seen with Qt 6.8 on a loaded machine: the window
// gone, the process still there). Nothing outside Qt can close that gap, so
// on Wayland the platform is not torn down: the process ends with the
// application object in place, and the compositor frees what the connection
// held when the socket closes.
bool TeardownMayHang() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

bool ApplicationLeftInPlace() { return left_in_place != nullptr; }

int EndProcess(int status) {
  if (left_in_place == nullptr) return status;
  std::fflush(nullptr);
  std::_Exit(status);
}

int RunEntryRoutine(int& argc, char** argv,
                    const MainFormFactory& make_main_form) {
  InitFloatingPoint();
  // Before the application object and the window: no text is read or
  // written before the separators are known.
  ReadNumberSeparators();
  // The window adapts to the screen's text size by itself (the layout's
  // scaling); Qt's own scaling on top would grow it a second time.
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  UseHintedTrueTypeAdvances();

  // The fonts' configuration is read on another processor while Qt starts
  // and connects to the display; the window's fonts come after both.
  FontConfigAhead font_config;
  std::unique_ptr<TApplication> application;
  {
    // Qt connects to the display here; where it reaches none the process
    // ends with one line and status 1.
    const NoDisplayExit no_display(argc, argv);
    application = std::make_unique<TApplication>(argc, argv);
  }
  font_config.Wait();
  // Qt's start-up may have used the unit; the run starts from its setting.
  InitFloatingPoint();
  // The one owner of the main window. It goes before the application
  // object; Form1 names it while it is there.
  std::unique_ptr<TForm1> main_form;
  {
    TerminationSignals termination(application.get());
    try {
      main_form.reset(make_main_form(*application));
      Form1 = main_form.get();
      if (main_form) {
        application->SetMainForm(main_form.get());
        // Linux launchers give no show command: the window opens as its
        // layout says, and whatever state the window manager applies stands.
        main_form->show();
        TApplication::exec();
      }
    } catch (...) {
      application->ShowError(std::current_exception());
    }
  }
  Form1 = nullptr;
  main_form.reset();
  if (TeardownMayHang())
    left_in_place = application.release();
  else
    application.reset();
  return 0;
}
