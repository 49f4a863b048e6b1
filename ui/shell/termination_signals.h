// Ends the loop cleanly when the session ends or the process is asked to
// stop (SIGTERM, SIGHUP, SIGINT): the window and the application object are
// then destroyed as after a close, and the exit status stays 0.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; the previous ones are back after destruction.
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 private:
  void OnSignal();

  QSocketNotifier* notifier_ = nullptr;
};
