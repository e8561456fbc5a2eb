// KivUpgrade's whole flow with windows that answer by themselves, on the
// product's clock, ports (80 and 69) and bounds: warning "Continue", the
// device's address, "Upgrade". Prints every window event and every trace line
// of the HTTP exchanges as "<seconds> <event>", the seconds counted from the
// "Upgrade" click (before it, from the start), and ends with the process.
// MeasureDeviceWaits.sh runs it against devices that do not answer or never
// fetch their image.
//
//   upgrade-flow-probe DEVICE_ADDRESS PC_ADDRESS
#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "MainFlow.h"
#include "Platform.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

class ProbeUi final : public UpgradeUi {
 public:
  ProbeUi(std::string device, uint32_t pc) : device_(std::move(device)), pc_(pc) {}

  int WarningDialog(const std::string&) override {
    // The PC's one address, whatever its host name resolves to.
    Context().localAddresses[0] = pc_;
    Context().localAddresses[1] = 0;
    return 1;
  }
  int AddressDialog(const AddressPrompt&, const std::function<bool(const AddressEntry&)>& accept) override {
    return accept({device_, 0}) ? 1 : 0;
  }
  using UpgradeUi::PasswordDialog;
  std::optional<PasswordEntry> PasswordDialog() override {
    Print("password window: cancelled");
    UserAbort();
  }
  int ConfirmDialog(const UpgradeConfirmation&) override {
    upgradeClicked_ = std::chrono::steady_clock::now();
    Print("upgrade clicked");
    return 1;
  }
  void SuccessDialog(const std::string&, const std::string&) override { Print("success"); }
  void ShowUpgradeError(const std::string& text) override { Print("error " + text); }
  void OpenProgress(Progress window, const std::string& title, int) override {
    Print("open " + std::to_string(static_cast<int>(window)) + " " + title);
  }
  void SetProgressRange(Progress, int) override {}
  void SetProgressPosition(Progress, int) override {}
  void SetProgressTitle(Progress, const std::string&) override {}
  void CloseProgress(Progress window) override { Print("close " + std::to_string(static_cast<int>(window))); }

  void Print(const std::string& event) {
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - upgradeClicked_;
    std::printf("%.3f %s\n", since.count(), event.c_str());
    std::fflush(stdout);
  }

 private:
  std::string device_;
  uint32_t pc_;
  std::chrono::steady_clock::time_point upgradeClicked_ = std::chrono::steady_clock::now();
};

}  // namespace

int main(int argc, char** argv) {
  in_addr pc{};
  if (argc != 3 || inet_pton(AF_INET, argv[2], &pc) != 1) {
    std::fprintf(stderr, "usage: %s DEVICE_ADDRESS PC_ADDRESS\n", argv[0]);
    return 2;
  }
  static ProbeUi ui(argv[1], ntohl(pc.s_addr));
  SetUi(&ui);
  SetTraceSink([](const std::string& line) {
    if (line.rfind("HTTP", 0) == 0) ui.Print("trace " + line.substr(0, line.find('\n')));
  });
  RunUpgrader();
  EndProcess();
}
