// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C, a closed terminal)
// become a Qt signal on the GUI thread, so that the program can end the way
// its close box ends it and write what the user changed. The handler only
// writes the signal's number into a pipe; a socket notifier reads it in the
// event loop.
#pragma once

#include <QObject>

#include "FileDescriptor.h"

class QSocketNotifier;

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  // Catches the three signals from now on; only one may live at a time.
  explicit TerminationSignals(QObject* parent = nullptr);
  // Gives the signals back their default action.
  ~TerminationSignals() override;

  // Whether one of them has arrived (and been seen by the event loop).
  bool Received() const { return received_; }

 signals:
  void Arrived(int signalNumber);

 private:
  void ReadPipe();

  FileDescriptor readEnd_;
  FileDescriptor writeEnd_;
  QSocketNotifier* notifier_ = nullptr;
  bool received_ = false;
};

// Ends the modal window that is open, if any, as its Cancel would (one after
// the other when they are nested), then closes window as its close box does.
// window may be null: then only the modal windows are ended.
void CloseWindowAndItsDialogs(QWidget* window);
