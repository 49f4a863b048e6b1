// From the start of the process to its end around the main window.
#pragma once

#include <functional>

class TApplication;
class TForm1;

// Makes the main window; the program's own makes a TForm1 owned by the
// application. May throw.
using MainFormFactory = std::function<TForm1*(TApplication&)>;

// Sets the floating-point unit, reads the regional number separators,
// creates the application object, makes the main window with
// `make_main_form` and stores it in Form1, shows it and runs the loop until
// it is closed (or the session ends); then destroys the window and the
// application object. A failure to make the window shows one error box and
// ends without ever showing it. Returns 0 in every case.
int RunEntryRoutine(int& argc, char** argv,
                    const MainFormFactory& make_main_form);
