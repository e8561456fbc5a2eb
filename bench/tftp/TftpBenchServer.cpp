// Serves one image file with the upgrader's TFTP server, transfer after
// transfer, without windows and without the end of a stage (no reboot wait, no
// verification), until killed.
//
//   tftp-bench-server ADDRESS PORT IMAGE NAME CLIENT
//
// Serves read requests from the address CLIENT only, as the upgrader serves
// only the device. Prints the bound port on a line of its own once it listens.
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Platform.h"
#include "TftpServer.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

class SilentUi final : public UpgradeUi {
 public:
  int WarningDialog(const std::string&) override { return 1; }
  int AddressDialog(const AddressPrompt&, const std::function<bool(const AddressEntry&)>&) override { return 1; }
  std::optional<PasswordEntry> PasswordDialog() override { return std::nullopt; }
  int ConfirmDialog(const UpgradeConfirmation&) override { return 1; }
  void SuccessDialog(const std::string&, const std::string&) override {}
  void ShowUpgradeError(const std::string& text) override { fprintf(stderr, "%s\n", text.c_str()); }
  void OpenProgress(Progress, const std::string&, int) override {}
  void SetProgressRange(Progress, int) override {}
  void SetProgressPosition(Progress, int) override {}
  void SetProgressTitle(Progress, const std::string&) override {}
  void CloseProgress(Progress) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: %s ADDRESS PORT IMAGE NAME CLIENT\n", argv[0]);
    return 2;
  }
  in_addr address{}, client{};
  if (inet_pton(AF_INET, argv[1], &address) != 1 || inet_pton(AF_INET, argv[5], &client) != 1) {
    return 2;
  }
  std::ifstream file(argv[3], std::ios::binary);
  std::vector<unsigned char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  static SilentUi ui;
  SetUi(&ui);
  UpgradeContext& context = Context();
  context.targetImage = {image.data(), static_cast<uint32_t>(image.size())};
  context.SetStage(UpgradeStage::Target);
  context.tftpFileName.Set(argv[4]);
  context.deviceAddress = ntohl(client.s_addr);

  // TFTP_BENCH_RESENDS=1 reports the resends of each transfer on stderr.
  static int resends = 0;
  const bool countResends = getenv("TFTP_BENCH_RESENDS") != nullptr;
  if (countResends) {
    SetTraceSink([](const std::string& line) { resends += line.rfind("ReSend", 0) == 0; });
  }

  TftpListener listener;
  if (const char* failure = OpenTftpListener(listener, ntohl(address.s_addr), static_cast<uint16_t>(atoi(argv[2])))) {
    fprintf(stderr, "%s\n", failure);
    return 1;
  }
  printf("%u\n", listener.port);
  fflush(stdout);
  for (;;) {
    TftpReadRequest request;
    if (!AwaitReadRequest(listener, request)) continue;
    if (!ServeImage(listener, request, context.targetImage.data, context.targetImage.size)) {
      fprintf(stderr, "transfer failed\n");
    }
    if (countResends) fprintf(stderr, "resends: %d\n", resends);
    resends = 0;
  }
}
