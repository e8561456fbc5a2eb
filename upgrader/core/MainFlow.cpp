/*
 * Runs the upgrade on the main thread: start-up, the warning, address and confirmation dialogs, a
 * first request that reads the device's identity, and the choice of stages. Then it starts the
 * TFTP listener and sends the upgrade command for each stage. State passes through Context(): the
 * listener thread moves the stage to Target after the transition image, and this thread waits for
 * that before it names the next file and sends the second command.
 */
#include "MainFlow.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "DeviceRequester.h"
#include "Platform.h"
#include "ProductMatch.h"
#include "StartUp.h"
#include "TftpServer.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"
#include "UserEntries.h"

namespace {

int RequestDevice(const char* path) {
  UpgradeContext& context = Context();
  return GetDeviceRequester().Request(context.localAddress, kFirstLocalHttpPort, context.deviceAddress,
                                      context.devicePort, path, ReplyBuffer(), kReplyCapacity);
}

// Nothing is left to do here and nothing wakes this thread.
[[noreturn]] void IdleUntilTheListenerEndsTheProcess() {
  // pause returns after each caught signal, so the loop goes back to sleep.
  for (;;) pause();
}

AddressPrompt MakeAddressPrompt() {
  const UpgradeContext& context = Context();
  AddressPrompt prompt;
  prompt.productName = context.imageProductName;
  prompt.phone = context.phoneImage;
  prompt.targetVersion = context.targetVersion;
  for (uint32_t address : context.localAddresses) {
    // The list ends at its first zero entry.
    if (address == 0) break;
    prompt.localAddresses.push_back(DottedAddress(address));
  }
  return prompt;
}

bool AcceptAddressEntry(const AddressEntry& entry) {
  if (!AcceptDeviceAddress(entry.deviceAddress, entry.localAddressIndex)) return false;
  // A negative index with typed text makes that text the local address.
  if (entry.localAddressIndex < 0 && !entry.localAddress.empty()) {
    Context().localAddress = ParseDottedAddress(entry.localAddress);
  }
  return true;
}

}  // namespace

UpgradeConfirmation MakeConfirmation() {
  const UpgradeContext& context = Context();
  UpgradeConfirmation confirmation;
  confirmation.device = context.identity;
  confirmation.targetVersion = context.targetVersion;
  confirmation.twoStages = context.Stage() == UpgradeStage::Transition;
  if (confirmation.twoStages) confirmation.transitionVersion = context.transitionVersion;
  confirmation.imageProductName = context.imageProductName;
  confirmation.productMismatch = !ProductsMatch(context.identity.productName, context.imageProductName);
  return confirmation;
}

std::string UpgradeRequestPath(uint16_t port) {
  const uint32_t a = Context().localAddress;
  char path[256];
  std::snprintf(path, sizeof path, "/admin/upgrade?tftp://%u.%u.%u.%u:%u%s", a >> 24, (a >> 16) & 255, (a >> 8) & 255,
                a & 255, static_cast<unsigned>(port), Context().tftpFileName.Get().c_str());
  return path;
}

void SendUpgradeRequest(uint16_t port) {
  const std::string path = UpgradeRequestPath(port);
  const int received = RequestDevice(path.c_str());
  // No answer or a challenge (0 or -1) passes an empty reply, which counts as no refusal, so the
  // ordinary wait applies.
  Context().fetchWait.Start(received > 0 ? ReplyBuffer() : "");
}

void DecideUpgradeStages() {
  UpgradeContext& context = Context();
  if (context.Stage() != UpgradeStage::Transition) return;
  const char* deviceVersion = context.identity.softwareVersion;
  // A version holding "(NT" keeps both stages whatever its number. Otherwise, a device already at
  // or past the transition version only takes the target image.
  if (std::strstr(deviceVersion, "(NT") != nullptr) return;
  if (VersionNumber(deviceVersion) >= VersionNumber(context.transitionVersion)) {
    context.SetStage(UpgradeStage::Target);
  }
}

int RunUpgrader() {
  StartUp();
  if (Ui().WarningDialog(Context().imageProductName) != 1) return 0;
  if (Ui().AddressDialog(MakeAddressPrompt(), AcceptAddressEntry) != 1) return 0;
  if (RequestDevice("/admin/advanced") <= 0) {
    Ui().ShowUpgradeError("Upgrade Failed: No Response From KIV");
    return 0;
  }
  DecideUpgradeStages();
  if (Ui().ConfirmDialog(MakeConfirmation()) != 1) {
    Ui().ShowUpgradeError("Upgrade Failed: User Abort");
    return 0;
  }
  UpgradeContext& context = Context();
  // This is read before the listener starts, since the listener advances the stage.
  const bool twoStages = context.Stage() == UpgradeStage::Transition;
  // The listener must be up first, because its port goes into the command.
  const uint16_t port = StartTftpListener(context.localAddress);
  SendUpgradeRequest(port);
  if (twoStages) {
    // The listener moves to the Target stage once the transition image is in.
    context.AwaitStage(UpgradeStage::Target);
    context.tftpFileName.Set(MakeTftpFileName(static_cast<int>(UpgradeStage::Target)));
    SendUpgradeRequest(port);
  }
  IdleUntilTheListenerEndsTheProcess();
}
