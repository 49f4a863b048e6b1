// The entry routine from start to exit status, each run with an application
// object of its own.
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

#include "box_watcher.h"
#include "ui/application.h"
#include "ui/entry_routine.h"
#include "ui/form_loader.h"
#include "ui/tform.h"
#include "ui/tform1.h"

namespace {

// A form whose layout resource does not exist: its constructor throws, as
// any fault in building a window does.
class TMissingForm : public TForm {
  Q_OBJECT
 public:
  explicit TMissingForm(QObject* owner) : TForm(owner) {
    FormLoader::Load(*this, 96);
  }
};

// Notes every window that is shown while it watches.
class ShowWatcher : public QObject {
 public:
  QStringList shown;

 protected:
  // Installed on the application object, so it sees the events sent to the program's windows and
  // widgets. Returning false lets each event go on to its receiver.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow())
      shown.append(QString::fromLatin1(object->metaObject()->className()));
    return false;
  }
};

// A writable array, since argv holds plain char pointers. The error box's caption is compared with
// the same text.
char program_name[] = "entry_routine_test";

int Run(const MainFormFactory& factory) {
  int argc = 1;
  char* argv[] = {program_name, nullptr};
  return RunEntryRoutine(argc, argv, factory);
}

}  // namespace

class EntryRoutineTest : public QObject {
  Q_OBJECT

 private slots:
  void constructorFailureShowsOneBoxAndEndsWithZero() {
    // These live outside the factory because the application's children are gone when Run returns;
    // what they saw has to be copied out before that.
    QList<SeenBox> boxes;
    QStringList shown;
    bool form1_empty_during_box = false;
    const int status = Run([&](TApplication& application) -> TForm1* {
      auto* shows = new ShowWatcher;
      shows->setParent(&application);
      application.installEventFilter(shows);
      auto* watcher = new BoxWatcher(
          [&](ErrorBox*) { form1_empty_during_box = Form1 == nullptr; },
          &application);
      // QObject emits destroyed before it deletes its children, so both watchers can still be read
      // here. Their pointers are captured by value: they are locals of the factory, which has
      // ended by then.
      QObject::connect(&application, &QObject::destroyed, [&, watcher, shows] {
        boxes = watcher->boxes;
        shown = shows->shown;
      });
      new TMissingForm(&application);
      return nullptr;
    });
    QCOMPARE(status, 0);
    QCOMPARE(boxes.size(), 1);
    // The resource name is the class name in capitals: TMissingForm gives TMISSINGFORM.
    QCOMPARE(boxes[0].text, QStringLiteral("Resource TMISSINGFORM not found."));
    QCOMPARE(boxes[0].caption, QStringLiteral("entry_routine_test"));
    QVERIFY2(boxes[0].visible_windows.isEmpty(), "a window showed besides the box");
    QCOMPARE(shown, QStringList{QStringLiteral("ErrorBox")});
    QVERIFY(form1_empty_during_box);
    QCOMPARE(Form1, nullptr);
  }

  void closingTheMainWindowEndsWithZero() {
    bool was_visible = false;
    const int status = Run([&](TApplication& application) {
      auto* form = new TForm1(&application);
      // Fires once an event loop turns, after the factory has handed the form over, so Form1 and
      // MainForm() are looked at while the program runs.
      QTimer::singleShot(0, form, [&, form] {
        was_visible = form->isVisible() && Form1 == form &&
                      Application()->MainForm() == form;
        form->close();
      });
      return form;
    });
    QCOMPARE(status, 0);
    QVERIFY(was_visible);
    QCOMPARE(Form1, nullptr);
  }

  void terminationSignalEndsWithZero_data() {
    QTest::addColumn<bool>("box_up");
    QTest::newRow("from the loop") << false;
    QTest::newRow("while an error box is up") << true;
  }
  // The default action of SIGTERM kills the process, so reaching the status comparison already
  // shows that the signal was handled.
  void terminationSignalEndsWithZero() {
    QFETCH(bool, box_up);
    const int status = Run([&](TApplication& application) {
      auto* form = new TForm1(&application);
      QTimer::singleShot(0, form, [form, box_up] {
        if (box_up) {
          // Set before the click, because click() comes back only after the box has closed; the
          // timer has to fire inside the box's loop.
          QTimer::singleShot(50, [] { std::raise(SIGTERM); });
          form->Edit1->setText(QStringLiteral("0"));
          form->Button1->click();  // the box's own loop ends too
        } else {
          std::raise(SIGTERM);
        }
      });
      return form;
    });
    QCOMPARE(status, 0);
    QCOMPARE(Form1, nullptr);
  }
};

// Qt allows one application object at a time and each Run makes its own, so the test's main
// function must not create one.
QTEST_APPLESS_MAIN(EntryRoutineTest)
#include "entry_routine_test.moc"
