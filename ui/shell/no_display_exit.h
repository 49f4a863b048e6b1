// A start where no display can be reached ends with one line and exit
// status 1, in place of Qt's fatal message and its abort.
#pragma once

// While it lives, which is while the application object is made: when Qt
// cannot start its platform (no display named, or none reached where one
// is named), the process ends at once with kExitNoDisplay
// (ui/shell/command_line.h) after one line on the standard error that says
// where a display was looked for and how to start the program. Without this, Qt
// prints its own message and aborts: status 134 and a core dump.
//
// Qt's failure is taken as it happens, so the decision is Qt's own for
// every way of naming a display (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM,
// -platform, -display). What Qt logs while the object lives is held and
// passed on, in order, when it goes; when Qt gives up, the held messages
// are dropped (they say the same at more length). Where the user asked for
// Qt's diagnostics (QT_DEBUG_PLUGINS, QT_LOGGING_RULES) or for its warnings
// to be fatal (QT_FATAL_WARNINGS, QT_FATAL_CRITICALS), nothing is held:
// Qt's messages, its fatal one included, go out as they come, and the one
// line follows.
//
// One at a time; made and destroyed on the thread that makes the
// application object, before its argv is read by Qt.
class NoDisplayExit {
 public:
  NoDisplayExit(int argc, const char* const* argv);
  ~NoDisplayExit();
  NoDisplayExit(const NoDisplayExit&) = delete;
  NoDisplayExit& operator=(const NoDisplayExit&) = delete;
};
