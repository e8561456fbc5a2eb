#include "UpgraderTestScope.h"

#include <cstring>
#include <memory>

#include "DeviceRequester.h"
#include "Platform.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

void ResetProcessState(UpgradeUi* ui) {
  // The context holds locks and an atomic, so it is made anew in its place
  // rather than assigned; every reference to it stays valid.
  UpgradeContext& context = Context();
  std::destroy_at(&context);
  std::construct_at(&context);
  std::memset(ReplyBuffer(), 0, kReplyBufferSize);
  SeedRandom(1);
  SetUi(ui);
  SetClock(nullptr);
  SetDeviceRequester(nullptr);
  SetTraceSink(nullptr);
  SetEndProcessHook(nullptr);
}

}  // namespace

UpgraderTestScope::UpgraderTestScope(UpgradeUi* ui) { ResetProcessState(ui); }

UpgraderTestScope::~UpgraderTestScope() { ResetProcessState(nullptr); }
