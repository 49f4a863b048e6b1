// The error box on a real window system (Wayland or X11; the other tests use
// the offscreen platform): the program's own entry routine shows the main
// window, a span of 0 and a click on the button bring up the box, and while
// it is up the main window takes no input and the box stays the main
// window's transient child, which keeps it above that window on the desktop;
// after OK the main window takes input again.
//
// Clicks and keys go in through Qt's window-system interface, as the platform
// plugin hands a user's over (a headless compositor has no input devices to
// drive), so Qt's blocking of the windows under a modal one applies to them.
//
// Runs on the platform QT_QPA_PLATFORM names and skips, saying why, when Qt
// cannot reach that window system. With FREIJO_TEST_PAUSE_DIR set, it stops
// twice for a check that looks at the screen (tests/e2e/wayland_check.py,
// tests/e2e/xcheck.py): while the box is up, it draws the box's contents
// into DIR/box-content.png, makes DIR/box.up, which holds the box's outer
// width and height (title bar and border included) and the left and top
// offset of its contents in it, in device pixels, and goes on once
// DIR/box.done is there; once the box is gone and before the main window
// takes input again, gone.up and gone.done.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

#include "ui/shell/application.h"
#include "ui/shell/entry_routine.h"
#include "ui/shell/error_box.h"
#include "ui/shell/tform1.h"

namespace {

// Every wait for a state of the window system, and for the script's
// pictures (which it takes with waits of its own of 20 s).
constexpr int kWait = 20000;
constexpr int kPictureWait = 30000;

char program_name[] = "modal_box_test";

// Platforms without a window system behind them.
bool IsWindowSystem(const QString& platform) {
  return platform != QLatin1String("offscreen") &&
         platform != QLatin1String("minimal");
}

// Someone listens on the Unix socket `path` ("@name": in the abstract
// namespace).
bool Listening(const QByteArray& path) {
  sockaddr_un address{};
  const auto size = static_cast<std::size_t>(path.size());
  if (size == 0 || size >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), size);
  if (path.startsWith('@')) address.sun_path[0] = '\0';
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + size);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool reached =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return reached;
}

// Where the Wayland client library would find its compositor.
bool WaylandReachable() {
  if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) return true;
  QByteArray name = qgetenv("WAYLAND_DISPLAY");
  if (name.isEmpty()) name = "wayland-0";
  if (name.startsWith('/')) return Listening(name);
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && Listening(runtime + '/' + name);
}

// Whether DISPLAY names a local X server that listens; a display on another
// host is left to Qt to reach.
bool XReachable() {
  QByteArray display = qgetenv("DISPLAY");
  if (display.startsWith("unix:")) display = display.mid(4);
  if (!display.startsWith(':')) return !display.isEmpty();
  const QByteArray number = display.mid(1).split('.').front();
  return Listening("/tmp/.X11-unix/X" + number) ||
         Listening("@/tmp/.X11-unix/X" + number);
}

// Whether the window system QT_QPA_PLATFORM asks for (the first it names;
// with none, X or Wayland) is there to reach. Asked before the application
// object exists: a platform plugin that finds no server may leave behind what
// it started (Qt 6.8's Wayland plugin leaks its platform services then).
bool WindowSystemReachable(const QByteArray& asked) {
  const QByteArray first = asked.split(';').front().trimmed();
  if (first.isEmpty()) return WaylandReachable() || XReachable();
  if (first.startsWith("wayland")) return WaylandReachable();
  if (first.startsWith("xcb")) return XReachable();
  return IsWindowSystem(QString::fromLatin1(first));
}

// A press and release of the left button at the centre of `control`, handed
// to the window system interface as arriving at the window `window`.
void Click(QWindow* window, QWidget* control) {
  const QPoint centre =
      control->mapTo(control->window(), control->rect().center());
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
}

// Ctrl+A, then `text` a key at a time, to the window `window`: what the
// user types over a field's text.
void TypeOver(QWindow* window, const QString& text) {
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

// What a failed wait for a window to show says about it: whether Qt made
// it a native window, shows it and has seen it exposed, and where.
QByteArray WindowState(QWidget& widget) {
  QWindow* const handle = widget.windowHandle();
  if (!handle) return "no native window";
  return QStringLiteral(
             "platform %1, window 0x%2 visible %3 exposed %4 "
             "active %5 at %6,%7 %8x%9")
      .arg(QGuiApplication::platformName())
      .arg(handle->winId(), 0, 16)
      .arg(handle->isVisible())
      .arg(handle->isExposed())
      .arg(handle->isActive())
      .arg(handle->x())
      .arg(handle->y())
      .arg(handle->width())
      .arg(handle->height())
      .toUtf8();
}

// Error boxes on the screen, however they came.
int ErrorBoxesShown() {
  int shown = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<ErrorBox*>(window) && window->isVisible()) ++shown;
  return shown;
}

// Runs `act` from the loop of each error box that shows, once for each box,
// modal or not: a box that input should never have brought up is dealt with
// too, rather than left waiting for an OK nobody clicks.
class BoxLookout : public QObject {
 public:
  explicit BoxLookout(std::function<void(ErrorBox&)> act)
      : act_(std::move(act)) {
    connect(&timer_, &QTimer::timeout, this, &BoxLookout::Look);
    timer_.start(10);
  }
  int seen = 0;

 private:
  void Look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<ErrorBox*>(window);
      if (!box || !box->isVisible() || box->property(kSeen).toBool()) continue;
      box->setProperty(kSeen, true);
      ++seen;
      act_(*box);
      return;
    }
  }
  static constexpr const char* kSeen = "modal_box_test_seen";
  std::function<void(ErrorBox&)> act_;
  QTimer timer_;
};

// Where the script that takes pictures waits, or nothing.
QString PauseDir() { return qEnvironmentVariable("FREIJO_TEST_PAUSE_DIR"); }

// Holds still while the script takes its picture of `moment`; `note` is
// what the script is told then.
void PauseForPicture(const char* moment, const QByteArray& note = {}) {
  const QString dir = PauseDir();
  if (dir.isEmpty()) return;
  const QString up = QDir(dir).filePath(QLatin1String(moment) + ".up");
  const QString done = QDir(dir).filePath(QLatin1String(moment) + ".done");
  QFile marker(up + ".part");
  QVERIFY2(marker.open(QIODevice::WriteOnly) &&
               marker.write(note) == note.size() && marker.flush(),
           qPrintable(up));
  marker.close();
  // Renamed into place: the script never reads half a note.
  QVERIFY2(QFile::rename(up + ".part", up), qPrintable(up));
  QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(done),
                            qPrintable("no " + done + " from the script"),
                            kPictureWait);
}

}  // namespace

class ModalBoxTest : public QObject {
  Q_OBJECT

 private:
  // Types `span` over the text of Edit1, which a click gives the focus.
  // A user types into the active window. Under X the window manager gives
  // the main window its activation (again, after the box) when it gets to
  // it, and the field with the focus then selects its text, so typing waits
  // for that. The tests' headless weston has no seat and activates nothing.
  static void EnterSpan(TForm1& form, const QString& span) {
    QWindow* const window = form.windowHandle();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
      QVERIFY2(QTest::qWaitForWindowActive(window, kWait), WindowState(form));
    Click(window, form.Edit1);
    QCOMPARE(form.focusWidget(), form.Edit1);
    TypeOver(window, span);
    QCOMPARE(form.Edit1->text(), span);
  }

  // While the box is up: what the user does to the main window does nothing,
  // then OK closes the box.
  static void WhileUp(TForm1& form, ErrorBox& box, const QSignalSpy& clicks) {
    // Whatever fails, the box goes, so that the click that brought it up
    // returns and the window can be closed.
    auto close = qScopeGuard([&box] {
      if (box.isVisible()) box.reject();
    });
    QWindow* const window = form.windowHandle();
    QVERIFY2(QTest::qWaitForWindowExposed(&box, kWait), WindowState(box));
    QCOMPARE(box.windowTitle(), Application()->Title());
    QCOMPARE(box.Text(), QStringLiteral("Floating point division by zero."));
    QCOMPARE(QApplication::activeModalWidget(), &box);
    QVERIFY(box.windowHandle());
    // The desktop keeps a transient window above its parent.
    QCOMPARE(box.windowHandle()->transientParent(), window);
    if (!PauseDir().isEmpty()) {
      // What the script looks for in its picture of the output.
      const QString drawn = QDir(PauseDir()).filePath("box-content.png");
      QVERIFY2(box.grab().save(drawn), qPrintable(drawn));
    }
    const qreal ratio = box.devicePixelRatio();
    const auto device = [ratio](int length) {
      return QByteArray::number(qRound(length * ratio));
    };
    const QSize outer = box.windowHandle()->frameGeometry().size();
    const QMargins frame = box.windowHandle()->frameMargins();
    PauseForPicture(
        "box", device(outer.width()) + ' ' + device(outer.height()) + ' ' +
                   device(frame.left()) + ' ' + device(frame.top()) + '\n');
    if (QTest::currentTestFailed()) return;

    BoxLookout more([](ErrorBox& other) { other.reject(); });
    QWidget* const focus = form.focusWidget();
    // A click on the button and one on a field.
    Click(window, form.Button1);
    Click(window, form.Edit2);
    QCOMPARE(form.focusWidget(), focus);
    // Keys to the button, had it the focus (Space and Return press it)...
    form.Button1->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Return);
    // ...and to a field, had it the focus.
    form.Edit1->setFocus(Qt::OtherFocusReason);
    TypeOver(window, QStringLiteral("9"));
    QTest::keyClick(window, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    QCOMPARE(more.seen, 0);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(form.Edit1->text(), QStringLiteral("0"));
    QCOMPARE(form.Edit2->text(), QStringLiteral("1,90"));
    QCOMPARE(form.Edit5->text(), QString());
    QCOMPARE(ErrorBoxesShown(), 1);
    QCOMPARE(QApplication::activeModalWidget(), &box);

    // OK, clicked as the main window's button was.
    QVERIFY(box.OkButton());
    Click(box.windowHandle(), box.OkButton());
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), kWait);
  }

  // The whole session, run from the application's loop.
  static void Drive(TForm1& form) {
    QVERIFY2(QTest::qWaitForWindowExposed(&form, kWait), WindowState(form));
    QWindow* const window = form.windowHandle();

    // The same way in works before the box.
    EnterSpan(form, QStringLiteral("0"));
    if (QTest::currentTestFailed()) return;

    QSignalSpy clicks(form.Button1, &QAbstractButton::clicked);
    BoxLookout boxes(
        [&form, &clicks](ErrorBox& box) { WhileUp(form, box, clicks); });
    Click(window, form.Button1);  // returns once the box is closed
    QCOMPARE(boxes.seen, 1);
    if (QTest::currentTestFailed()) return;

    // The box is gone, and the main window takes clicks and keys again.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(ErrorBoxesShown(), 0);
    QCOMPARE(form.Edit5->text(), QString());
    PauseForPicture("gone");
    EnterSpan(form, QStringLiteral("63,00"));
    Click(window, form.Button1);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(form.Edit5->text(), QStringLiteral("70,77 kgf"));
    QCOMPARE(boxes.seen, 1);
  }

 private slots:
  void boxBlocksAndStaysOverTheMainWindow() {
    // A window system Qt cannot reach leaves it the offscreen platform, and
    // the test a skip.
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    if (!WindowSystemReachable(asked))
      QSKIP(qPrintable(
          QStringLiteral("no window system to show the box on: nothing "
                         "listens where QT_QPA_PLATFORM='%1' would connect "
                         "(no compositor or X server running?)")
              .arg(QString::fromLocal8Bit(asked))));
    if (!asked.isEmpty() && !asked.contains("offscreen"))
      qputenv("QT_QPA_PLATFORM", asked + ";offscreen");
    auto restore = qScopeGuard([&asked] {
      if (asked.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
      else
        qputenv("QT_QPA_PLATFORM", asked);
    });

    // Qt's Wayland input method works through the seat's text input, on
    // every key and click in a field; a headless weston has no seat, and
    // there it crashes. The compose input method (Qt's own under X) stands
    // in, unless one is chosen.
    const bool im_chosen = qEnvironmentVariableIsSet("QT_IM_MODULE");
    if (!im_chosen) qputenv("QT_IM_MODULE", "compose");
    auto restore_im = qScopeGuard([im_chosen] {
      if (!im_chosen) qunsetenv("QT_IM_MODULE");
    });

    QString platform;
    bool driven = false;
    bool closed_with_the_window = false;
    bool form_destroyed = false;
    int argc = 1;
    char* argv[] = {program_name, nullptr};
    RunEntryRoutine(argc, argv, [&](TApplication& application) -> TForm1* {
      platform = QGuiApplication::platformName();
      if (!IsWindowSystem(platform)) return nullptr;
      auto* form = new TForm1(&application);
      // The loop ends because the window closed, once the box is gone.
      QObject::connect(&application, &QGuiApplication::lastWindowClosed,
                       [&] { closed_with_the_window = true; });
      QObject::connect(form, &QObject::destroyed,
                       [&] { form_destroyed = true; });
      QTimer::singleShot(0, form, [form, &driven] {
        auto close = qScopeGuard([form] { form->close(); });
        Drive(*form);
        driven = true;
      });
      return form;
    });
    if (!IsWindowSystem(platform))
      QSKIP(qPrintable(
          QStringLiteral("no window system to show the box on: Qt runs on "
                         "'%1', QT_QPA_PLATFORM asked for '%2' (no "
                         "compositor or X server reachable?)")
              .arg(platform, QString::fromLocal8Bit(asked))));
    QVERIFY(driven);
    QVERIFY(closed_with_the_window);
    QVERIFY(form_destroyed);
    // Torn down, or on Wayland left to the process's end.
    QCOMPARE(ApplicationLeftInPlace(),
             platform.startsWith(QLatin1String("wayland")));
    QCOMPARE(QCoreApplication::instance() == nullptr,
             !ApplicationLeftInPlace());
  }
};

// As the program's own main ends: where the application object was left in
// place, the process ends without tearing it down.
int main(int argc, char** argv) {
  ModalBoxTest test;
  return EndProcess(QTest::qExec(&test, argc, argv));
}
#include "modal_box_test.moc"
