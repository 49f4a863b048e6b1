// What the program reads from its command line: --help and --version,
// answered in the terminal without a display, and Qt's own options, which
// are left for Qt. Anything else is a wrong use.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Exit statuses of a run that ends before the window.
inline constexpr int kExitNoDisplay = 1;
inline constexpr int kExitUsage = 2;

// The name the program is started by, for its messages ("freijo").
const char* CommandName();

// Reads the command line before anything of Qt's is made. Returns the exit
// status when the program ends here: 0 once the help or the version is
// printed on the standard output, kExitUsage once a wrong option or an
// argument was reported on the standard error. Returns nothing when the
// window is to open, with argv untouched for Qt.
std::optional<int> AnswerCommandLine(int argc, char** argv);

// The value given to Qt's option `name` ("-name VALUE" or "--name VALUE";
// the last one counts), or an empty text.
QByteArray QtOptionValue(int argc, const char* const* argv,
                         QByteArrayView name);
