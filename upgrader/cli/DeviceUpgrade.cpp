#include "DeviceUpgrade.h"

#include <pthread.h>
#include <signal.h>

#include <cstring>
#include <thread>

#include "ConsoleUpgradeUi.h"
#include "MainFlow.h"
#include "Platform.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

sigset_t CancelSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The signals are taken by one thread of their own, so that cancelling runs
// as ordinary code (locks, the send gate) rather than in a handler.
void CancelOnSignal(ConsoleUpgradeUi& ui) {
  const sigset_t set = CancelSignals();
  int signal = 0;
  if (sigwait(&set, &signal) != 0) return;
  ui.Cancel(strsignal(signal));
  UserAbort();
}

}  // namespace

void RunDeviceUpgrade(const UpgradeOptions& options, const DeviceRun& run) {
  const sigset_t set = CancelSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);  // every thread made from here on inherits it
  signal(SIGPIPE, SIG_IGN);                   // a closed stdout must not kill the upgrade

  Context().firstTftpPort = run.firstTftpPort;
  // Lives until the process ends, which the flow may do from any thread.
  static ConsoleUpgradeUi ui(options, run.device, run.bar, run.resultFd);
  SetUi(&ui);
  SetEndProcessHook([] { ui.Finish(); });
  std::thread(CancelOnSignal, std::ref(ui)).detach();
  RunUpgrader();
  EndProcess();
}
