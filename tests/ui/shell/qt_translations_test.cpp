// Qt's catalogue is read when one of Qt's texts can first appear, not at the
// start: yet the first edit menu and the first error box are already in the
// user's language, and the first box has its icon. CTest runs each of the
// "first" cases in a process of its own (a catalogue, once in, stays in).
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "tests/ui/box_watcher.h"
#include "tests/ui/edit_menu_texts.h"
#include "tests/ui/ui_test_main.h"
#include "ui/shell/qt_translations.h"

namespace {

bool CatalogueInstalled() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_pt_BR.qm"));
}

// Whether Qt's texts are in Portuguese now.
bool QtSpeaksPortuguese() {
  return QCoreApplication::translate("QLineEdit", "&Undo") ==
         QStringLiteral("&Desfazer");
}

}  // namespace

class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!CatalogueInstalled()) QSKIP("qt6-translations-l10n is not installed");
    // Nothing has asked for Qt's texts yet in this process.
    QVERIFY2(!QtSpeaksPortuguese(), "the catalogue was read at the start");
  }

  void firstEditMenuInPortuguese() {
    QLineEdit edit(QStringLiteral("63,00"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // The first menu brings Qt's catalogue in.
    const QStringList texts = EditMenuTexts(&edit);
    QVERIFY2(!texts.isEmpty(), "no menu popped up");
    QCOMPARE(texts, kPortugueseEditMenu);
  }

  void firstErrorBoxHasItsIconAndPortuguese() {
    QString ok_text;
    BoxWatcher watcher([&ok_text](ErrorBox* box) {
      if (box->OkButton()) ok_text = box->OkButton()->text();
    });
    Application()->ApplicationMessageBox(QStringLiteral("Divisão por zero."),
                                         Application()->Title(),
                                         MB_OK | MB_ICONSTOP);
    QCOMPARE(watcher.boxes.size(), 1);
    QVERIFY2(watcher.boxes.first().stop_icon, "the first box has no stop icon");
    QVERIFY2(QtSpeaksPortuguese(), "the box did not bring Qt's catalogue in");
    QCOMPARE(ok_text, QCoreApplication::translate("QPlatformTheme", "OK"));
  }

  // Which events bring the catalogue in: those that can show Qt's texts,
  // and the presses that come before any box.
  void eventsThatNeedTheCatalogue_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("needs");
    QTest::newRow("context menu") << int(QEvent::ContextMenu) << true;
    QTest::newRow("tool tip") << int(QEvent::ToolTip) << true;
    QTest::newRow("what's this") << int(QEvent::WhatsThis) << true;
    QTest::newRow("paint") << int(QEvent::Paint) << false;
    QTest::newRow("key") << int(QEvent::KeyPress) << true;
    QTest::newRow("click") << int(QEvent::MouseButtonPress) << true;
    QTest::newRow("key up") << int(QEvent::KeyRelease) << false;
    QTest::newRow("mouse move") << int(QEvent::MouseMove) << false;
    QTest::newRow("show") << int(QEvent::Show) << false;
  }
  void eventsThatNeedTheCatalogue() {
    QFETCH(int, type);
    QFETCH(bool, needs);
    QtTranslationsOnDemand on_demand(*QCoreApplication::instance());
    QVERIFY(!on_demand.Needed());
    const QEvent event(static_cast<QEvent::Type>(type));
    on_demand.Before(event);
    QCOMPARE(on_demand.Needed(), needs);
  }
};

FREIJO_UI_TEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
