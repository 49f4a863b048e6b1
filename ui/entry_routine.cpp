#include "ui/entry_routine.h"

#include <QByteArray>

#include <memory>
#include <stdexcept>

#include "calc/number_separators.h"
#include "ui/application.h"
#include "ui/floating_point.h"
#include "ui/termination_signals.h"
#include "ui/text_metrics.h"
#include "ui/tform1.h"

int RunEntryRoutine(int& argc, char** argv, const MainFormFactory& make_main_form) {
  InitFloatingPoint();
  // Before the application object and the window: no text is read or
  // written before the separators are known.
  ReadNumberSeparators();
  // The window adapts to the screen's text size by itself (the layout's
  // scaling); Qt's own scaling on top would grow it a second time.
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  UseHintedTrueTypeAdvances();

  auto application = std::make_unique<TApplication>(argc, argv);
  // Qt's start-up may have used the unit; the run starts from its setting.
  InitFloatingPoint();
  {
    TerminationSignals termination(application.get());
    try {
      Form1 = nullptr;
      Form1 = make_main_form(*application);
      if (Form1) {
        application->SetMainForm(Form1);
        // Linux launchers give no show command: the window opens as its
        // layout says, and whatever state the window manager applies stands.
        Form1->show();
        application->exec();
      }
    } catch (const std::exception& error) {
      InitFloatingPoint();
      try {
        application->ShowError(error);
      } catch (...) {
      }
    } catch (...) {
      InitFloatingPoint();
      try {
        application->ShowError(std::runtime_error("Unknown error"));
      } catch (...) {
      }
    }
  }
  delete Form1;
  Form1 = nullptr;
  application.reset();
  return 0;
}
