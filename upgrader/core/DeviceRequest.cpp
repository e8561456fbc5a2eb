#include "DeviceRequest.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <thread>

#include "Clock.h"
#include "HttpClient.h"
#include "Platform.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"
#include "UserEntries.h"

namespace {

// The bar moves one step per ten passes of a millisecond. Unless the window
// moves it on its own, the calling thread wakes for it every kBarTimerMs, and
// the bar then takes the steps of the time that has passed.
constexpr uint32_t kPassesPerBarStep = 10;
constexpr uint32_t kBarTimerMs = 50;
constexpr int kBarMax = 100;
// When the window moves the bar, the worker's end wakes the calling thread;
// without a descriptor to wait on, it looks this often.
constexpr uint32_t kLongestWaitMs = 1000;

// The moving bar of the wait window; runs on across the attempts of one call.
struct WaitBar {
  uint32_t passes = 0;
  int position = 0;

  // Each step shows the position, then moves it on (after 100 back to 0):
  // the position shown after ms more, or -1 before the first step.
  int ShownAfter(uint32_t ms) const {
    const uint32_t steps = (passes + ms) / kPassesPerBarStep;
    if (steps == 0) return -1;
    return static_cast<int>((position + steps - 1) % (kBarMax + 1));
  }

  // ms more have passed waiting: as many passes.
  void Waited(uint32_t ms) {
    const int shown = ShownAfter(ms);
    passes = (passes + ms) % kPassesPerBarStep;
    if (shown < 0) return;
    Ui().SetProgressPosition(UpgradeUi::Progress::Wait, shown);
    position = (shown + 1) % (kBarMax + 1);
  }
};

// Readable once the worker has ended: the calling thread sleeps until then,
// waking only for the bar. Without the descriptor (none left) the calling
// thread notices the end at the next look at the bar.
class WorkerEnd {
 public:
  WorkerEnd() : fd_(eventfd(0, EFD_CLOEXEC)) {}
  ~WorkerEnd() {
    if (fd_ >= 0) close(fd_);
  }
  WorkerEnd(const WorkerEnd&) = delete;
  WorkerEnd& operator=(const WorkerEnd&) = delete;

  void Signal() {
    const uint64_t one = 1;
    while (fd_ >= 0 && write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Waits on the clock until the worker has ended, the bar moving meanwhile:
// on its own when the window moves it, else at every wake-up of this thread.
void AwaitWorkerEnd(WaitBar& bar, const WorkerEnd& end, const std::atomic<bool>& finished) {
  uint32_t mark = GetClock().NowMs();
  const WaitBar from = bar;
  const bool animated = Ui().AnimateProgress(
      UpgradeUi::Progress::Wait, [from, mark](uint32_t now) { return from.ShownAfter(now - mark); }, kPassesPerBarStep);
  const uint32_t timeout = animated && end.Fd() >= 0 ? kLongestWaitMs : kBarTimerMs;
  while (!finished.load()) {
    GetClock().WaitReadable(end.Fd(), timeout);
    if (animated) continue;
    const uint32_t now = GetClock().NowMs();
    bar.Waited(now - mark);
    mark = now;
  }
  if (animated) bar.Waited(GetClock().NowMs() - mark);
}

// One attempt: HttpGet on a worker while the wait window shows. The window's
// Cancel ends the process from the window's side; the worker is then left to
// the end of the process.
int RunAttempt(WaitBar& bar, uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress,
               uint16_t devicePort, const char* path, char* reply, int capacity) {
  Ui().OpenProgress(UpgradeUi::Progress::Wait, std::string("Connecting with KIV@") + Context().deviceAddressText,
                    kBarMax);
  WorkerEnd end;
  std::atomic<bool> finished{false};
  int result = 0;
  const char* fatalError = nullptr;
  std::thread worker([&] {
    DeferFatalErrorsOnThisThread();
    try {
      result = HttpGet(localAddress, firstLocalPort, deviceAddress, devicePort, path, reply, capacity);
    } catch (const FatalUpgradeError& error) {
      fatalError = error.text;
    }
    finished.store(true);
    end.Signal();
  });
  AwaitWorkerEnd(bar, end, finished);
  worker.join();
  if (fatalError) {
    Ui().ShowUpgradeError(fatalError);
    EndProcess();
  }
  Ui().CloseProgress(UpgradeUi::Progress::Wait);
  return result;
}

}  // namespace

int RunDeviceRequest(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress, uint16_t devicePort,
                     const char* path, char* reply, int capacity) {
  WaitBar bar;
  bool resendUsed = false;
  for (;;) {
    int result = RunAttempt(bar, localAddress, firstLocalPort, deviceAddress, devicePort, path, reply, capacity);
    if (result >= 0) return result;
    const AuthState& auth = Context().auth;
    // A refused request whose challenge brought a fresh nonce is sent once more
    // with the same password before the user is asked again.
    if (auth.password[0] != '\0' && auth.nonceCount == 0 && !resendUsed) {
      resendUsed = true;
      continue;
    }
    // A password already given and challenged again has been refused.
    const std::optional<PasswordEntry> entry = Ui().PasswordDialog(PasswordPrompt{auth.password[0] != '\0'});
    if (!entry) UserAbort();
    StorePasswordEntry(entry->userName, entry->password);
    resendUsed = false;
  }
}
