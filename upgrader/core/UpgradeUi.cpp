#include "UpgradeUi.h"

#include <atomic>

#include "Platform.h"

namespace {
std::atomic<UpgradeUi*> currentUi{nullptr};
}

UpgradeUi& Ui() { return *currentUi.load(); }
void SetUi(UpgradeUi* ui) { currentUi.store(ui); }

void UserAbort() {
  Ui().ShowUpgradeError("Upgrade Failed: User Abort");
  EndProcess();
}
