#include "ui/entry_routine.h"

#include <QByteArray>

#include <memory>

#include "calc/number_separators.h"
#include "ui/application.h"
#include "ui/floating_point.h"
#include "ui/termination_signals.h"
#include "ui/text_metrics.h"
#include "ui/tform1.h"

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

  auto application = std::make_unique<TApplication>(argc, argv);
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
        application->exec();
      }
    } catch (...) {
      application->ShowError(std::current_exception());
    }
  }
  Form1 = nullptr;
  main_form.reset();
  application.reset();
  return 0;
}
