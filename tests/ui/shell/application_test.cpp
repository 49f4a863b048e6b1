// The application shell: title, full stop, the error box for every error
// that escapes an event's handling, the floating-point reset, settings
// changes.
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "calc/errors.h"
#include "calc/number_separators.h"
#include "tests/ui/box_watcher.h"
#if defined(__x86_64__) || defined(__i386__)
#include "tests/x87_state.h"
// Set in the same branch that includes the x87 helpers, so the one test that calls them is
// compiled exactly where they exist.
#define FREIJO_TEST_X87 1
#endif
#include "tests/ui/ui_test_main.h"
#include "ui/rules/full_stop.h"
#include "ui/rules/program_title.h"
#include "ui/shell/application.h"
#include "ui/shell/tform1.h"

namespace {

// A window with one button whose click runs `handler`.
class ClickWindow : public QWidget {
 public:
  // The handler is copied into the connected lambda, so the caller's function object need not
  // outlive this constructor. The button and the layout are children of the window and are deleted
  // with it.
  explicit ClickWindow(const std::function<void()>& handler) {
    button = new QPushButton(QStringLiteral("Go"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(button);
    // As a handler bound from a layout runs: an error is handed to the
    // application rather than thrown through Qt's signal emission.
    QObject::connect(button, &QPushButton::clicked, this, [this, handler] {
      // Counted before the handler runs, because a handler that throws never comes back here. The
      // count lets a test tell a click that raised no box from a click that never arrived.
      ++clicks;
      try {
        handler();
      } catch (...) {
        // Only the sender is passed, so the error itself can be reached only as the exception
        // being handled. The call therefore has to stay inside the catch block.
        Application()->HandleException(button);
      }
    });
    setWindowTitle(QStringLiteral("click window"));
  }
  QPushButton* button;
  int clicks = 0;
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row is an executable path and the title it must give. The last path component is cut at
  // its first dot, then what follows the first character is lower-cased: /usr/bin/BEAM.CALC gives
  // BEAM.CALC, then BEAM, then Beam.
  void title_data() {
    // Paths are wrapped in QByteArray by hand, since Qt Test stores a bare string literal in a row
    // as a QString. That suits the title column but not this one.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("cut at the first dot")
        << QByteArray("/usr/bin/BEAM.CALC") << "Beam";
    QTest::newRow("lower-cased after the first")
        << QByteArray("/opt/loadCalc") << "loadcalc";
    QTest::newRow("the program")
        << QByteArray("/usr/local/bin/freijo") << "freijo";
    QTest::newRow("first keeps its case")
        << QByteArray("/x/FREIJO") << "Freijo";
    // The directory has to go before the cut at the dot; cutting first would leave /a.
    QTest::newRow("dots in the directory")
        << QByteArray("/a.b/c.d/Prog") << "Prog";
    QTest::newRow("no directory") << QByteArray("Name.x.y") << "Name";
    // The first letter is two bytes in UTF-8, so the path has to be decoded before the first
    // character is set apart and the rest lower-cased.
    QTest::newRow("non-ASCII first letter")
        << QByteArray("/opt/\xc3\x89LAN.bin") << QString::fromUtf8("Élan");
    QTest::newRow("non-ASCII later") << QByteArray("/opt/Viga\xc3\x87\xc3\x83O")
                                     << QString::fromUtf8("Vigação");
    // Nothing stands before the first dot, so the title is empty rather than hidden.
    QTest::newRow("starts with a dot") << QByteArray("/home/u/.hidden") << "";
    QTest::newRow("empty") << QByteArray("") << "";
  }
  void title() {
    QFETCH(QByteArray, path);
    QFETCH(QString, title);
    QCOMPARE(TitleFromExecutablePath(path), title);
  }

  void titleOfThisProgram() {
    // The test program's own name gives the title, as freijo gives "freijo".
    QCOMPARE(Application()->Title(), QStringLiteral("application_test"));
    QCOMPARE(QCoreApplication::applicationName(), Application()->Title());
    QCOMPARE(QGuiApplication::applicationDisplayName(), Application()->Title());
    // Unlike the two names above, this one does not follow the executable: it stays freijo
    // although the program running here is application_test.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("freijo"));
    QVERIFY2(!QApplication::windowIcon().isNull(), "MAINICON missing");
  }

  // The last byte of the message decides. In these rows 0x2F and above gets a full stop, while
  // 0x2E and below, and an empty message, are left as they are. The slash and full stop rows hold
  // the two sides of that limit.
  void fullStop_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("letter") << QByteArray("Floating point overflow")
                            << QByteArray("Floating point overflow.");
    QTest::newRow("digit") << QByteArray("code 5") << QByteArray("code 5.");
    QTest::newRow("slash 0x2F") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("colon") << QByteArray("see:") << QByteArray("see:.");
    // The last byte is 0xB3, which is 179 unsigned but -77 as a signed char. Compared as signed it
    // would fall below the limit and lose its full stop, so this row holds the comparison to
    // unsigned bytes.
    QTest::newRow("byte above 0x7F")
        << QByteArray("freij\xc3\xb3") << QByteArray("freij\xc3\xb3.");
    QTest::newRow("full stop 0x2E")
        << QByteArray("Done.") << QByteArray("Done.");
    QTest::newRow("exclamation") << QByteArray("Stop!") << QByteArray("Stop!");
    QTest::newRow("comma") << QByteArray("a,") << QByteArray("a,");
    QTest::newRow("hyphen 0x2D") << QByteArray("a-") << QByteArray("a-");
    QTest::newRow("plus 0x2B") << QByteArray("a+") << QByteArray("a+");
    QTest::newRow("parenthesis") << QByteArray("(x)") << QByteArray("(x)");
    QTest::newRow("apostrophe") << QByteArray("'abc'") << QByteArray("'abc'");
    QTest::newRow("quotation mark")
        << QByteArray("say \"x\"") << QByteArray("say \"x\"");
    QTest::newRow("space") << QByteArray("ends ") << QByteArray("ends ");
    QTest::newRow("control char") << QByteArray("tab\t") << QByteArray("tab\t");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
  }
  void fullStop() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(WithFullStop(message.toStdString())),
             shown);
  }

  void errorBoxFromClickHandler_data() {
    // The column holds std::function, so each lambda is wrapped explicitly: a row stores a value
    // under its own type, and a bare lambda would not match the column.
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<QString>("text");
    QTest::newRow("EConvertError") << std::function<void()>([] {
      throw EConvertError("'abc' is not a valid floating point value");
    }) << "'abc' is not a valid floating point value.";
    QTest::newRow("EZeroDivide") << std::function<void()>([] {
      throw EZeroDivide("Floating point division by zero");
    }) << "Floating point division by zero.";
    QTest::newRow("message ending in a full stop")
        << std::function<void()>([] { throw Exception("Already ends."); })
        << "Already ends.";
    QTest::newRow("std::runtime_error") << std::function<void()>([] {
      throw std::runtime_error("library failure");
    }) << "library failure.";
    // An int carries no message to show, so the box falls back to a fixed text.
    QTest::newRow("not an exception class")
        << std::function<void()>([] { throw 42; }) << "Unknown error.";
  }
  void errorBoxFromClickHandler() {
    QFETCH(std::function<void()>, raise);
    QFETCH(QString, text);
    ClickWindow window(raise);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BoxWatcher watcher;
    // Twice: the loop goes on after the first report, and the next click
    // is reported the same way.
    for (int round = 1; round <= 2; ++round) {
      QTest::mouseClick(window.button, Qt::LeftButton);
      QCOMPARE(window.clicks, round);
      QCOMPARE(watcher.boxes.size(), round);
      // The reference points into the watcher's list, which grows with the next box, so it is
      // taken afresh in each round.
      const SeenBox& box = watcher.boxes.last();
      QCOMPARE(box.caption, Application()->Title());
      QCOMPARE(box.text, text);
      QVERIFY2(box.stop_icon, "no stop icon");
      QCOMPARE(box.button_count, 1);
      QVERIFY(box.has_ok);
      QCOMPARE(box.modality, Qt::ApplicationModal);
      QCOMPARE(box.role, QAccessible::AlertMessage);
      QVERIFY2(!window.button->isDown(), "the button stays pressed");
    }
  }

  // Enter and Escape close the box as OK does, a long message's box too.
  void keysCloseTheBox_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("length");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 10;
    QTest::newRow("keypad Enter")
        << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 10;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 10;
    QTest::newRow("Return, long message")
        << int(Qt::Key_Return) << int(Qt::NoModifier) << 5000;
    QTest::newRow("Escape, long message")
        << int(Qt::Key_Escape) << int(Qt::NoModifier) << 5000;
  }
  void keysCloseTheBox() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, length);
    // The message is one unbroken run of the letter e. At 5000 characters it offers no space at
    // which a line could be wrapped.
    ClickWindow window(
        [length] { throw Exception(std::string(std::size_t(length), 'e')); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A failed check inside the callback returns from the callback only, and the test goes on.
    // This flag is set on the callback's last line, so the test can see that each step before it
    // was passed.
    bool closed_by_key = false;
    BoxWatcher watcher([&](ErrorBox* box) {
      QVERIFY(QTest::qWaitForWindowActive(box));
      // The key goes to whichever widget has the focus, and focus may come later than activation.
      // Without this wait the key could go to no widget, or to one outside the box.
      QTRY_VERIFY_WITH_TIMEOUT(box->isAncestorOf(QApplication::focusWidget()),
                               20000);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                      Qt::KeyboardModifiers(modifiers));
      // Return presses the default button as an animated click, which lands
      // a moment later: wait for the box to go rather than look at once.
      QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 20000);
      closed_by_key = true;
    });
    QTest::mouseClick(window.button, Qt::LeftButton);
    QCOMPARE(watcher.boxes.size(), 1);
    QVERIFY2(closed_by_key, "the box stayed up");
  }

  // EAbort ends the handler without a report. The count of 2 shows that both clicks reached the
  // handler, so the empty list of boxes is not due to a click that was lost.
  void abortIsSilent() {
    ClickWindow window([] { throw EAbort("Operation aborted"); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BoxWatcher watcher;
    QTest::mouseClick(window.button, Qt::LeftButton);
    QTest::mouseClick(window.button, Qt::LeftButton);
    QCOMPARE(window.clicks, 2);
    QVERIFY(watcher.boxes.isEmpty());
  }

  void mouseGrabEndsWithTheReport() {
    // The handler needs the window that is still being constructed around it. It captures this
    // pointer by reference, and the pointer is set after construction and before the click that
    // reads it.
    ClickWindow* window_ptr = nullptr;
    ClickWindow window([&window_ptr] {
      window_ptr->grabMouse();
      throw EAbort("");
    });
    window_ptr = &window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.button, Qt::LeftButton);
    QCOMPARE(window.clicks, 1);
    // The handler never releases the grab itself, so it has to end on the error's way through
    // HandleException, even for an abort that shows no box.
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
  }

  void boxBlocksTheWindowsAndReturnsToTheActiveOne() {
    ClickWindow window([] { throw Exception("Blocked"); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Starts at a value no count can have, so a callback that never ran cannot pass for a blocked
    // click.
    int clicks_while_up = -1;
    BoxWatcher watcher([&](ErrorBox* box) {
      // Through the window system, as a user's click or key would come.
      const QPoint centre =
          window.button->mapTo(&window, window.button->rect().center());
      QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
      window.button->setFocus();
      QTest::keyClick(window.windowHandle(), Qt::Key_Space);
      clicks_while_up = window.clicks;
      QCOMPARE(box->screen(), window.screen());
    });
    QTest::mouseClick(window.button, Qt::LeftButton);
    QCOMPARE(watcher.boxes.size(), 1);
    // The 1 is the click that raised the box, counted before its handler threw. Had the mouse
    // click or the space key got through to the button, the count would be higher.
    QCOMPARE(clicks_while_up, 1);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::activeWindow(), &window);
  }

#ifdef FREIJO_TEST_X87
  // Where there is an x87 unit, the run's setting is put back before the
  // box is shown; elsewhere the program has no such setting to restore.
  void floatingPointResetBeforeTheReport() {
    // The handler leaves the unit as a fault would: another control word,
    // raised flags.
    ClickWindow window([] {
      // The bits of 0x0E72: precision field 10 is 53-bit, rounding field 11 is toward zero.
      // Invalid operation, zero divide and overflow are unmasked, but the precision exception
      // stays masked, so the inexact sum below raises its flag without stopping the program.
      const std::uint16_t odd = 0x0E72;  // 53-bit, toward zero, faults on
      x87::LoadControlWord(odd);
      // Volatile, so the value is read at run time and the sum cannot be worked out by the
      // compiler beforehand.
      volatile long double zero = 0.0L;
      x87::ClearFlags();
      long double one = 1.0L;
      one = one / 3.0L + zero;  // inexact: precision flag
      (void)one;
      throw EZeroDivide("Floating point division by zero");
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    std::uint16_t cw_during = 0;
    // Starts with its bits set, so the comparison with zero fails if the callback never ran.
    std::uint16_t flags_during = 0xFFFF;
    BoxWatcher watcher([&](ErrorBox*) {
      // Read while the box is up. Reading after the click would not show whether the reset came
      // before the box or after it.
      cw_during = x87::ControlWord();
      flags_during = x87::StatusWord() & x87::kAllFlags;
    });
    QTest::mouseClick(window.button, Qt::LeftButton);
    QCOMPARE(watcher.boxes.size(), 1);
    QCOMPARE(cw_during, x87::kRunControlWord);
    QCOMPARE(flags_during, std::uint16_t{0});
  }
#endif

  // A zero in Edit1 makes the calculation divide by zero: one box, and no result in Edit5. The
  // second click must then give the right figure with the count of boxes still 1, so the fault
  // left nothing behind in the floating-point state or the form.
  void nextCalculationAfterAFaultIsNormal() {
    TForm1 form(Application());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    BoxWatcher watcher;
    form.Edit1->setText(QStringLiteral("0"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(watcher.boxes.size(), 1);
    QCOMPARE(watcher.boxes[0].text,
             QStringLiteral("Floating point division by zero."));
    QCOMPARE(form.Edit5->text(), QString());
    form.Edit1->setText(QStringLiteral("63,00"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.Edit5->text(), QStringLiteral("70,77 kgf"));
    QCOMPARE(watcher.boxes.size(), 1);
  }

  void localeChangeRereadsTheSeparators() {
    TForm1 form(Application());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QByteArray saved = qgetenv("LC_ALL");
    // A failed QCOMPARE returns from the test at once. The guard then puts the variable back and
    // sends the notification too, since the variable alone does not change the separator that
    // later tests rely on.
    auto restore = qScopeGuard([&] {
      qputenv("LC_ALL", saved);
      QEvent change(QEvent::LocaleChange);
      QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    });
    qputenv("LC_ALL", "en_US.UTF-8");
    // Until the notification, the old separator stands.
    QCOMPARE(DecimalSeparator, ',');
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(DecimalSeparator, '.');
    // With the point as separator the result is the same amount as the test above gets with the
    // comma, 70,77, and it is written with the point as well.
    form.Edit1->setText(QStringLiteral("63.00"));
    form.Edit2->setText(QStringLiteral("1.90"));
    form.Edit3->setText(QStringLiteral("1.90"));
    form.Edit4->setText(QStringLiteral("975.00"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(form.Edit5->text(), QStringLiteral("70.77 kgf"));

    // From here the test restores the locale itself, because the way back to the comma is also
    // checked. The guard would otherwise do it a second time.
    restore.dismiss();
    qputenv("LC_ALL", saved);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(DecimalSeparator, ',');
  }
};

FREIJO_UI_TEST_MAIN(ApplicationTest)
#include "application_test.moc"
