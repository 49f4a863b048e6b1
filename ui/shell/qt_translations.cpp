#include "ui/shell/qt_translations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <algorithm>

bool InstallQtTranslations(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  // Every text of Qt's that this program can show (the widgets', the boxes'
  // buttons, the JSON reader's) is in "qtbase_<language>". The catalogue
  // "qt_<language>" would also open those of modules it never uses. The
  // locale's UI languages are tried in order (pt_BR, then pt).
  if (!translator->load(QLocale::system(), QStringLiteral("qtbase"),
                        QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

namespace {

// Qt lays the application out right to left when the catalogue it finds
// says so; a language written that way gets its catalogue at once, so that
// the window does not turn round at the first menu.
bool MayBeRightToLeft() {
  const QStringList languages = QLocale::system().uiLanguages();
  return std::ranges::any_of(languages, [](const QString& language) {
    return QLocale(language).textDirection() == Qt::RightToLeft;
  });
}

}  // namespace

QtTranslationsOnDemand::QtTranslationsOnDemand(QCoreApplication& application)
    : application_(application) {
  QAccessible::installActivationObserver(this);
  // A screen reader already listening asks for the actions' names at once.
  if (QAccessible::isActive() || MayBeRightToLeft()) Need();
}

QtTranslationsOnDemand::~QtTranslationsOnDemand() {
  QAccessible::removeActivationObserver(this);
}

void QtTranslationsOnDemand::Need() {
  if (needed_) return;
  needed_ = true;
  InstallQtTranslations(application_);
}

bool QtTranslationsOnDemand::ShowsQtTexts(const QEvent& event) {
  switch (event.type()) {
    case QEvent::ContextMenu:  // the edit boxes' menu, by mouse or by key
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
    // A box comes only from a command, and a command only after the user
    // has pressed something: the first press reads the catalogue, so the
    // first box does not wait for it.
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
      return true;
    default:
      return false;
  }
}

void QtTranslationsOnDemand::accessibilityActiveChanged(bool active) {
  if (active) Need();
}
