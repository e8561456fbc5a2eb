#include "DeviceRequest.h"

#include <atomic>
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

constexpr int kPassesPerBarStep = 10;
constexpr int kBarMax = 100;

// The moving bar of the wait window; runs on across the attempts of one call.
struct WaitBar {
  int passes = 0;
  int position = 0;

  void Pass() {
    if (++passes < kPassesPerBarStep) return;
    Ui().SetProgressPosition(UpgradeUi::Progress::Wait, position);
    if (++position > kBarMax) position = 0;
    passes = 0;
  }
};

// One attempt: HttpGet on a worker while the wait window shows. The window's
// Cancel ends the process from the window's side; the worker is then left to
// the end of the process.
int RunAttempt(WaitBar& bar, uint32_t localAddress, uint16_t firstLocalPort,
               uint32_t deviceAddress, uint16_t devicePort, const char* path, char* reply,
               int capacity) {
  Ui().OpenProgress(UpgradeUi::Progress::Wait,
                    std::string("Connecting with KIV@") + Context().deviceAddressText, kBarMax);
  std::atomic<bool> finished{false};
  int result = 0;
  const char* fatalError = nullptr;
  std::thread worker([&] {
    DeferFatalErrorsOnThisThread();
    try {
      result = HttpGet(localAddress, firstLocalPort, deviceAddress, devicePort, path, reply,
                       capacity);
    } catch (const FatalUpgradeError& error) {
      fatalError = error.text;
    }
    finished.store(true);
  });
  while (!finished.load()) {
    GetClock().SleepMs(1);
    bar.Pass();
  }
  worker.join();
  if (fatalError) {
    Ui().ShowUpgradeError(fatalError);
    EndProcess();
  }
  Ui().CloseProgress(UpgradeUi::Progress::Wait);
  return result;
}

}  // namespace

int RunDeviceRequest(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress,
                     uint16_t devicePort, const char* path, char* reply, int capacity) {
  WaitBar bar;
  bool resendUsed = false;
  for (;;) {
    int result = RunAttempt(bar, localAddress, firstLocalPort, deviceAddress, devicePort, path,
                            reply, capacity);
    if (result >= 0) return result;
    const AuthState& auth = Context().auth;
    // A refused request whose challenge brought a fresh nonce is sent once more
    // with the same password before the user is asked again.
    if (auth.password[0] != '\0' && auth.nonceCount == 0 && !resendUsed) {
      resendUsed = true;
      continue;
    }
    // A password already given and challenged again has been refused.
    const std::optional<PasswordEntry> entry =
        Ui().PasswordDialog(PasswordPrompt{auth.password[0] != '\0'});
    if (!entry) UserAbort();
    StorePasswordEntry(entry->userName, entry->password);
    resendUsed = false;
  }
}
