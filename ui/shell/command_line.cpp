/*
 * Sorts a run into one that ends in the terminal and one that goes on to open the window. A parser
 * is filled with the help and version options and Qt's own names, so that whatever it still
 * rejects, or leaves over as a positional argument, is a wrong use. The two name tables feed both
 * the parser and the long help text. A separate scan of argv reads a single Qt option without the
 * parser.
 */
#include "ui/shell/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Qt's options, as QGuiApplication and QApplication take them: Qt reads
// them when the application object is made and removes them from argv.
// Here they are only let through.
constexpr const char* kQtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet",
    "qmljsdebugger"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount"};

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

int WrongUse(const QString& what) {
  // Both places are filled in one pass, so a "%1" typed by the user inside the message is printed
  // as it stands.
  Print(stderr,
        QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
            .arg(QLatin1String(CommandName()), what));
  return kExitUsage;
}

}  // namespace

const char* CommandName() { return FREIJO_EXECUTABLE_NAME; }

std::optional<int> AnswerCommandLine(int argc, char** argv) {
  // The usual start names nothing, and pays for no parser.
  if (argc <= 1) return std::nullopt;

  QCommandLineParser parser;
  // Qt's options are single-dash words (-platform); so are -h and -v here.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Escolha do Freijó: the breaking load of a freijó batten in a "
      "three-point bending test.\n"
      "Opens the program's window. Qt's own options, such as -platform NAME "
      "or -display DISPLAY, choose where it is shown."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  for (const char* name : kQtOptionsWithValue) {
    // The value name makes the parser take the next argument as the value: without it, "xcb" in
    // "-platform xcb" would count as positional and be refused.
    QCommandLineOption option(QLatin1String(name), QString(),
                              QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kQtFlags) {
    QCommandLineOption option{QLatin1String(name)};
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  QStringList arguments;
  arguments.reserve(argc);
  for (int i = 0; i < argc; ++i)
    arguments.append(QString::fromLocal8Bit(argv[i]));
  // Unlike process(), parse() neither prints nor exits, so the exit status stays with the caller.
  // It expects the program's name as the first entry, hence the copy from index 0.
  if (!parser.parse(arguments)) return WrongUse(parser.errorText());
  if (!parser.positionalArguments().isEmpty())
    return WrongUse(QStringLiteral("unexpected argument '%1'.")
                        .arg(parser.positionalArguments().constFirst()));
  const bool help_all = parser.isSet(QStringLiteral("help-all"));
  if (parser.isSet(help) || help_all) {
    // The usage line names the program as it was started.
    int core_argc = 1;
    // Qt keeps a reference to core_argc, so it is declared first and outlives this object. A count
    // of 1 hides the options from it, and it is gone on return.
    QCoreApplication core(core_argc, argv);
    QString text = parser.helpText();
    if (help_all) {
      text += QStringLiteral("\nQt's options, passed on to Qt:\n");
      for (const char* name : kQtOptionsWithValue)
        text += QStringLiteral("  -%1 VALUE\n").arg(QLatin1String(name));
      for (const char* name : kQtFlags)
        text += QStringLiteral("  -%1\n").arg(QLatin1String(name));
    }
    Print(stdout, text);
    return 0;
  }
  if (parser.isSet(version)) {
    Print(stdout, QStringLiteral("%1 %2\n").arg(QLatin1String(CommandName()),
                                                QLatin1String(FREIJO_VERSION)));
    return 0;
  }
  return std::nullopt;
}

QByteArray QtOptionValue(int argc, const char* const* argv,
                         QByteArrayView name) {
  QByteArray value;
  // The last argument is never tried as a name, since no value could follow it. A match also steps
  // over its value: "-platform -display :0" gives "-display" for platform, and "-platform a
  // --platform b" gives "b". The form "-platform=a" does not match.
  for (int i = 1; i + 1 < argc; ++i) {
    QByteArrayView argument(argv[i]);
    if (argument.startsWith("--")) argument = argument.sliced(1);
    if (argument.startsWith('-') && argument.sliced(1) == name)
      value = argv[++i];
  }
  return value;
}
