// The entry routine from start to exit status, each run with an application
// object of its own.
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>

#include "tests/ui/box_watcher.h"
#include "ui/controls/tform.h"
#include "ui/shell/application.h"
#include "ui/shell/entry_routine.h"
#include "ui/shell/error_box.h"
#include "ui/shell/exit_status.h"
#include "ui/shell/form_builder.h"
#include "ui/shell/tform1.h"

namespace {

// Every wait for the child program.
constexpr int kWait = 30000;

// A form whose layout resource does not exist: its constructor throws, as
// any fault in building a window does.
class TMissingForm : public TForm {
  Q_OBJECT
 public:
  explicit TMissingForm(QObject* owner) : TForm(owner) {
    FormBuilder::Load(*this, 96);
  }
};

// Notes every window that is shown while it watches.
class ShowWatcher : public QObject {
 public:
  QStringList shown;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow())
      shown.append(QString::fromLatin1(object->metaObject()->className()));
    return false;
  }
};

char program_name[] = "entry_routine_test";

// What a run left behind, seen from outside the routine.
struct Outcome {
  bool loop_ended = false;          // the main loop returned (aboutToQuit)
  bool visible_at_end = false;      // the window still showed when it did
  bool last_window_closed = false;  // the loop ended because the window closed
  bool form_destroyed = false;
  bool form_before_application = false;  // the window went first
  bool application_gone = false;         // no application object afterwards
  bool form1_cleared = false;
};

// Runs the routine, watching the application the factory is given and the
// window it makes.
Outcome Run(const MainFormFactory& factory) {
  Outcome outcome;
  int argc = 1;
  char* argv[] = {program_name, nullptr};
  RunEntryRoutine(argc, argv, [&](TApplication& application) -> TForm1* {
    TForm1* form = factory(application);
    QObject::connect(&application, &QGuiApplication::lastWindowClosed,
                     [&] { outcome.last_window_closed = true; });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [&, form] {
      outcome.loop_ended = true;
      outcome.visible_at_end = form && form->isVisible();
    });
    if (form)
      QObject::connect(form, &QObject::destroyed, [&] {
        outcome.form_destroyed = true;
        outcome.form_before_application =
            QCoreApplication::instance() != nullptr;
      });
    return form;
  });
  outcome.application_gone = QCoreApplication::instance() == nullptr;
  outcome.form1_cleared = Form1 == nullptr;
  return outcome;
}

// The program as a child process runs this instead of the tests (see main):
// the real path from KeepExitStatusZero to the process's end. It says
// "ready" on its standard output once the window shows, or the error box
// when FREIJO_ENTRY_CHILD is "box", and then waits to be closed or signalled.
int RunAsProgram(int argc, char** argv, const QByteArray& mode) {
  KeepExitStatusZero();
  return RunEntryRoutine(argc, argv, [mode](TApplication& application) {
    auto* form = new TForm1(&application);
    auto* poll = new QTimer(form);
    QObject::connect(poll, &QTimer::timeout, form, [form, poll, mode] {
      const bool box_up =
          qobject_cast<ErrorBox*>(QApplication::activeModalWidget()) != nullptr;
      if (!form->isVisible() || (mode == "box") != box_up) return;
      poll->stop();
      std::fputs("ready\n", stdout);
      std::fflush(stdout);
      if (mode == "close") form->close();
    });
    poll->start(5);
    if (mode == "box") {
      QTimer::singleShot(0, form, [form] {
        form->Edit1->setText(QStringLiteral("0"));
        form->Button1->click();
      });
    }
    return form;
  });
}

}  // namespace

class EntryRoutineTest : public QObject {
  Q_OBJECT

 private slots:
  void constructorFailureShowsOneBoxAndEnds() {
    QList<SeenBox> boxes;
    QStringList shown;
    bool form1_empty_during_box = false;
    const Outcome outcome = Run([&](TApplication& application) -> TForm1* {
      auto* shows = new ShowWatcher;
      shows->setParent(&application);
      application.installEventFilter(shows);
      auto* watcher = new BoxWatcher(
          [&](ErrorBox*) { form1_empty_during_box = Form1 == nullptr; },
          &application);
      QObject::connect(&application, &QObject::destroyed, [&, watcher, shows] {
        boxes = watcher->boxes;
        shown = shows->shown;
      });
      new TMissingForm(&application);
      return nullptr;
    });
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Resource TMISSINGFORM not found."));
    QCOMPARE(boxes[0].caption, QStringLiteral("entry_routine_test"));
    QVERIFY2(boxes[0].visible_windows.isEmpty(),
             "a window showed besides the box");
    QCOMPARE(shown, QStringList{QStringLiteral("ErrorBox")});
    QVERIFY(form1_empty_during_box);
    // No loop ran for a window that was never made.
    QVERIFY(!outcome.loop_ended);
    QVERIFY(outcome.application_gone);
    QVERIFY(outcome.form1_cleared);
  }

  void closingTheMainWindowEndsTheLoop() {
    bool was_visible = false;
    const Outcome outcome = Run([&](TApplication& application) {
      auto* form = new TForm1(&application);
      QTimer::singleShot(0, form, [&, form] {
        was_visible = form->isVisible() && Form1 == form &&
                      Application()->MainForm() == form;
        form->close();
      });
      return form;
    });
    QVERIFY(was_visible);
    QVERIFY(outcome.last_window_closed);
    QVERIFY(outcome.loop_ended);
    QVERIFY(!outcome.visible_at_end);
    QVERIFY(outcome.form_destroyed);
    QVERIFY(outcome.form_before_application);
    QVERIFY(outcome.application_gone);
    QVERIFY(outcome.form1_cleared);
  }

  // A termination signal ends the loop itself (and an error box's on the
  // way): the window is not closed first, but destroyed as after a close.
  void terminationSignalEndsTheLoop_data() {
    QTest::addColumn<bool>("box_up");
    QTest::newRow("from the loop") << false;
    QTest::newRow("while an error box is up") << true;
  }
  void terminationSignalEndsTheLoop() {
    QFETCH(bool, box_up);
    bool box_up_at_signal = false;
    const Outcome outcome = Run([&](TApplication& application) {
      auto* form = new TForm1(&application);
      QTimer::singleShot(0, form, [form, box_up, &box_up_at_signal] {
        if (!box_up) {
          std::raise(SIGTERM);
          return;
        }
        // The box's own loop: the signal arrives while it runs.
        auto* poll = new QTimer(form);
        QObject::connect(poll, &QTimer::timeout, [poll, &box_up_at_signal] {
          if (!qobject_cast<ErrorBox*>(QApplication::activeModalWidget()))
            return;
          poll->stop();
          box_up_at_signal = true;
          std::raise(SIGTERM);
        });
        poll->start(5);
        form->Edit1->setText(QStringLiteral("0"));
        form->Button1->click();
      });
      return form;
    });
    QCOMPARE(box_up_at_signal, box_up);
    QVERIFY(outcome.loop_ended);
    QVERIFY2(outcome.visible_at_end,
             "the window was closed rather than the loop ended");
    QVERIFY(!outcome.last_window_closed);
    QVERIFY(outcome.form_destroyed);
    QVERIFY(outcome.form_before_application);
    QVERIFY(outcome.application_gone);
    QVERIFY(outcome.form1_cleared);
  }

  // The exit status the process returns, through the program's own path,
  // for a close and for a termination signal from outside.
  // With "-platform offscreen" Qt's option alone chooses the platform: no
  // display and no QT_QPA_PLATFORM in the environment.
  void processEndsWithZero_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("signal");
    QTest::addColumn<QStringList>("arguments");
    // What the standard error must hold: Qt's warnings while the
    // application object is made are passed on once it is there.
    QTest::addColumn<QByteArray>("warned");
    const QStringList offscreen{QStringLiteral("-platform"),
                                QStringLiteral("offscreen")};
    QTest::newRow("window closed")
        << QByteArray("close") << false << QStringList() << QByteArray();
    QTest::newRow("SIGTERM")
        << QByteArray("window") << true << QStringList() << QByteArray();
    QTest::newRow("SIGTERM while an error box is up")
        << QByteArray("box") << true << QStringList() << QByteArray();
    QTest::newRow("window closed, -platform offscreen")
        << QByteArray("close") << false << offscreen << QByteArray();
    QTest::newRow("window closed, Qt warned of -style")
        << QByteArray("close") << false
        << (offscreen + QStringList{QStringLiteral("-style"),
                                    QStringLiteral("no-such-style")})
        << QByteArray("'no-such-style'");
  }
  void processEndsWithZero() {
    // qemu-user cannot start a process the way QProcess asks (a cross
    // build's tests); the build machine's own run holds this.
    if (qEnvironmentVariableIsSet("FREIJO_TEST_EMULATOR"))
      QSKIP("no child processes under the emulator");
    QFETCH(QByteArray, mode);
    QFETCH(bool, signal);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, warned);
    int argc = 1;
    char* argv[] = {program_name, nullptr};
    QCoreApplication application(argc, argv);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FREIJO_ENTRY_CHILD"),
                       QString::fromLatin1(mode));
    if (!arguments.isEmpty()) {
      for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral("/proc/self/exe"), arguments);
    QVERIFY(child.waitForStarted(kWait));
    QDeadlineTimer deadline(kWait);
    while (!child.canReadLine() && !deadline.hasExpired() &&
           child.state() == QProcess::Running)
      child.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    if (signal) ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    QVERIFY2(child.waitForFinished(kWait), "the program did not end");
    const QByteArray errors = child.readAllStandardError();
    std::fputs(errors.constData(), stderr);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    if (!warned.isEmpty())
      QVERIFY2(errors.contains(warned), errors.constData());
  }
};

int main(int argc, char** argv) {
  const QByteArray child_mode = qgetenv("FREIJO_ENTRY_CHILD");
  if (!child_mode.isEmpty()) return RunAsProgram(argc, argv, child_mode);
  EntryRoutineTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "entry_routine_test.moc"
