// Qt's own texts (the edit boxes' menu, the buttons of a message box) in the
// user's language.
#pragma once

#include <QAccessible>

class QCoreApplication;
class QEvent;

// Installs Qt's translation catalogue for the user's locale (LC_ALL,
// LC_MESSAGES or LANG) from Qt's translations folder, when there is one.
// Returns whether a catalogue was installed.
bool InstallQtTranslations(QCoreApplication& application);

// Installs the catalogue the first time one of Qt's texts can appear: a
// context menu, a message box, a screen reader asking for the controls'
// actions, and already at the user's first press of a key or a mouse
// button, which precedes any box. The main window itself shows none of
// Qt's texts, so a start neither reads nor maps the catalogue.
class QtTranslationsOnDemand : private QAccessible::ActivationObserver {
 public:
  explicit QtTranslationsOnDemand(QCoreApplication& application);
  ~QtTranslationsOnDemand() override;
  QtTranslationsOnDemand(const QtTranslationsOnDemand&) = delete;
  QtTranslationsOnDemand& operator=(const QtTranslationsOnDemand&) = delete;

  // Installs the catalogue now, once; later calls do nothing.
  void Need();
  // Calls Need() before an event that may show Qt's texts is delivered.
  void Before(const QEvent& event) {
    if (!needed_ && ShowsQtTexts(event)) Need();
  }
  bool Needed() const { return needed_; }

 private:
  static bool ShowsQtTexts(const QEvent& event);
  void accessibilityActiveChanged(bool active) override;

  QCoreApplication& application_;
  bool needed_ = false;
};
