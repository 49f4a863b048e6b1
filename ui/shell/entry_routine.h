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
//
// On Wayland the application object is left in place once the window is
// gone (ApplicationLeftInPlace): Qt's Wayland teardown can wait for ever
// (entry_routine.cpp says why), and the process is about to end anyway.
int RunEntryRoutine(int& argc, char** argv,
                    const MainFormFactory& make_main_form);

// Whether the last RunEntryRoutine left its application object in place.
bool ApplicationLeftInPlace();

// The end of main(): returns `status` where the application object went
// the ordinary way; where it was left in place, flushes the standard
// streams and ends the process with `status` at once, running no exit
// handler and no destructor of Qt's.
int EndProcess(int status);
