// Qt's own texts (the edit boxes' menu, the buttons of a message box) in the
// user's language.
#pragma once

class QCoreApplication;

// Installs Qt's translation catalogue for the user's locale (LC_ALL,
// LC_MESSAGES or LANG) from Qt's translations folder, when there is one.
// Returns whether a catalogue was installed.
bool InstallQtTranslations(QCoreApplication& application);
