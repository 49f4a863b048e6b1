// The application object: title (ui/rules/program_title.h), icon, the main
// window, and the catching and reporting of every error that escapes the
// handling of an event (its message given a full stop, ui/rules/full_stop.h).
#pragma once

#include <QApplication>
#include <QByteArrayView>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <string>
#include <string_view>

#include "ui/shell/qt_translations.h"

// Flags and result of ApplicationMessageBox, as the error box uses them.
// Kept: MB_OK is 0, so it only names the one button the flags ask for.
inline constexpr unsigned MB_OK = 0x00000000;
inline constexpr unsigned MB_ICONSTOP = 0x00000010;
// Kept: the box's only answer; no caller reads it.
inline constexpr int IDOK = 1;

class TApplication : public QApplication {
  Q_OBJECT

 public:
  // argc must outlive the object (QApplication keeps a reference to it).
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  const QString& Title() const { return title_; }

  // The main window, as the entry routine made it; the entry routine owns it.
  // Error boxes belong to it when no window of ours is active.
  void SetMainForm(QWidget* form);
  QWidget* MainForm() const { return main_form_; }

  // Every event is delivered inside a catch; an error that escapes its
  // handling goes to ReportError and the loop goes on. A LocaleChange sent to
  // the application first re-reads the user's regional number settings.
  bool notify(QObject* receiver, QEvent* event) override;

  // For our code that Qt calls back (a bound event handler): takes the
  // exception in flight, so that it never unwinds through Qt's own frames,
  // and reports it once the handling of the event that led here has ended,
  // or at once when no event is being handled. The first error of an event
  // is the one reported.
  void HandleException(QObject* sender) noexcept;

  // Reports `error` (caught while `sender` handled an event; the sender is
  // not used for the report): ends any mouse grab and pressed button, shows
  // nothing for EAbort, ShowError for everything else. Never throws.
  void ReportError(QObject* sender, const std::exception_ptr& error) noexcept;

  // The one way an error reaches the user: an error box with its message
  // (the full stop rule applied; "Unknown error" for an object that is no
  // std::exception), captioned with the title, on a freshly initialised
  // floating-point unit. EAbort is shown like any other error here. Never
  // throws.
  void ShowError(std::exception_ptr error) noexcept;

  // A box owned by the application: application-modal (no other window of
  // the application takes mouse or keyboard while it is up), on the active
  // window's screen; the active window is activated again when it closes.
  // Returns the identifier of the button pressed (IDOK).
  int ApplicationMessageBox(const QString& text, const QString& caption,
                            unsigned flags);

 private:
  static void CancelMode();

  void ReportPending();

  QString title_;
  QPointer<QWidget> main_form_;
  int notify_depth_ = 0;
  std::exception_ptr pending_error_;
  QPointer<QObject> pending_sender_;
  // Last: making it may already deliver events (asking whether a screen
  // reader listens starts the accessibility bridge and its D-Bus thread),
  // and notify() reads every member above.
  QtTranslationsOnDemand qt_translations_;
};

// The application object, or nullptr when there is none.
inline TApplication* Application() {
  return qobject_cast<TApplication*>(QCoreApplication::instance());
}
