// Runs KivUpgrade's flow, with the product's clock, ports and bounds, against
// the device address given, answering the windows as a user in a hurry would:
// Continue, the address, Upgrade. Prints every message box, every window
// opened and each failed connection with the seconds since the start, and
// the flow's end. The flow stops at the confirm window (Cancel): what is
// timed here ends before the firmware would be sent.
//
// usage: no-answer-flow DEVICE_ADDRESS
#include <chrono>
#include <cstdio>
#include <string>

#include "DialogLogic.h"
#include "MainFlow.h"
#include "Platform.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

const auto kStart = std::chrono::steady_clock::now();

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

void Print(const std::string& line) {
  std::printf("%.3f %s\n", Seconds(), line.c_str());
  std::fflush(stdout);
}

class HurriedUi final : public UpgradeUi {
 public:
  explicit HurriedUi(std::string deviceAddress) : deviceAddress_(std::move(deviceAddress)) {}

  int WarningDialog() override { return 1; }
  int AddressDialog() override {
    Print("address|" + deviceAddress_);
    return AcceptDeviceAddress(deviceAddress_, -1) ? 1 : 0;
  }
  int PasswordDialog() override {
    Print("password");
    UserAbort();
  }
  int ConfirmDialog() override {
    Print("confirm");
    return 0;
  }
  void SuccessDialog() override { Print("success"); }
  void ShowUpgradeError(const std::string& text) override { Print("error|" + text); }
  void OpenProgress(Progress window, const std::string& title, int) override {
    Print("open " + std::to_string(static_cast<int>(window)) + "|" + title);
  }
  void SetProgressRange(Progress, int) override {}
  void SetProgressPosition(Progress, int) override {}
  void SetProgressTitle(Progress, const std::string&) override {}
  void CloseProgress(Progress) override {}

 private:
  std::string deviceAddress_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: no-answer-flow DEVICE_ADDRESS\n");
    return 2;
  }
  static HurriedUi ui(argv[1]);
  SetUi(&ui);
  SetTraceSink([](const std::string& line) {
    if (line.rfind("HTTP", 0) == 0) Print("trace|" + line.substr(0, line.find('\n')));
  });
  SetEndProcessHook([] { Print("process ended"); });
  RunUpgrader();
  Print("flow returned");
  return 0;
}
