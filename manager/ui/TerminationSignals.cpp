#include "TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace {

constexpr int kCaught[] = {SIGTERM, SIGINT, SIGHUP};

// Written once before the handlers are installed, read by them only.
volatile sig_atomic_t wakeFd = -1;

void OnSignal(int signalNumber) {
  // Only async-signal-safe calls here: write(2), and errno kept as it was.
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  const ssize_t written = ::write(wakeFd, &byte, 1);
  static_cast<void>(written);  // a full pipe already holds a wake-up
  errno = savedErrno;
}

void CloseNext(QPointer<QWidget> window, int patience) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) modal = QApplication::activePopupWidget();
  if (modal && patience > 0) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    // The modal window's own event loop ends first; the rest follows from
    // the loop beneath it.
    QTimer::singleShot(0, qApp, [window, patience] { CloseNext(window, patience - 1); });
    return;
  }
  if (window) window->close();
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (wakeFd >= 0) throw std::logic_error("TerminationSignals already installed");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("Cannot create a pipe for signals");
  readEnd_ = FileDescriptor(ends[0]);
  writeEnd_ = FileDescriptor(ends[1]);
  wakeFd = writeEnd_.Get();
  notifier_ = new QSocketNotifier(readEnd_.Get(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadPipe(); });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : kCaught) ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  for (int signalNumber : kCaught) ::signal(signalNumber, SIG_DFL);
  wakeFd = -1;
  delete notifier_;  // before the pipe's ends close
}

void TerminationSignals::ReadPipe() {
  unsigned char bytes[16];
  ssize_t got;
  while ((got = ::read(readEnd_.Get(), bytes, sizeof bytes)) > 0) {
    received_ = true;
    for (ssize_t i = 0; i < got; ++i) emit Arrived(bytes[i]);
  }
}

void CloseWindowAndItsDialogs(QWidget* window) {
  // A modal window that refuses to go does not hold the close for ever.
  constexpr int kPatience = 20;
  CloseNext(window, kPatience);
}
