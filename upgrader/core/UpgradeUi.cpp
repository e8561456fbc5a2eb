/*
 * Keeps the front end in an atomic pointer; Ui() dereferences whatever SetUi stored, so SetUi must
 * run before the first Ui() call.
 */
#include "UpgradeUi.h"

#include <atomic>

#include "Platform.h"
#include "SendGate.h"

namespace {
std::atomic<UpgradeUi*> currentUi{nullptr};
}

UpgradeUi& Ui() { return *currentUi.load(); }
void SetUi(UpgradeUi* ui) { currentUi.store(ui); }

void UserAbort() {
  CloseSendGate();
  Ui().ShowUpgradeError("Upgrade Failed: User Abort");
  EndProcess();
}
