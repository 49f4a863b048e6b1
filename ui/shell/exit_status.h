// The process ends with exit status 0, also when its display goes away.
#pragma once

// Qt ends the process itself when the connection to the display breaks (the
// X server or the Wayland compositor ending, as at the end of a session):
// with exit(1) on X11, with _exit(1) on Wayland, which runs no exit handler.
// The program has nothing to report through its status, so:
//  - every exit() with a non-zero status ends the process with status 0
//    (an on_exit handler that runs after every exit handler registered
//    later, flushes the standard streams and ends the process);
//  - Qt's Wayland warning that the connection broke, which comes just before
//    its _exit(1), is printed and then ends the process with status 0.
// Call it once, first thing in main(). Not for test programs, whose
// failures are their status.
void KeepExitStatusZero();
