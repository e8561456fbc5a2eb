// The main flow's own decisions: direct or two-stage upgrade, and the path
// that tells the device where to fetch its image.
#include <gtest/gtest.h>

#include <cstring>

#include "MainFlow.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"

namespace {

TEST(TwoStageDecision, DeviceVersionAgainstTheTransitionImage) {
  UpgraderTestScope upgrader;
  const struct {
    UpgradeStage start;
    const char* deviceVersion;
    UpgradeStage result;
  } cases[] = {
      {UpgradeStage::Transition, "2.0.13", UpgradeStage::Transition},  // older
      {UpgradeStage::Transition, "3.1.7", UpgradeStage::Target},       // equal: direct
      {UpgradeStage::Transition, "3.1.8", UpgradeStage::Target},
      {UpgradeStage::Transition, "3.1", UpgradeStage::Transition},  // two groups rank lower
      {UpgradeStage::Transition, "5.0.0(NT)", UpgradeStage::Transition},
      {UpgradeStage::Transition, "x(NT", UpgradeStage::Transition},
      {UpgradeStage::Transition, "5.0.0(nt)", UpgradeStage::Target},  // "(NT" is case-sensitive
      {UpgradeStage::Target, "1.0.0", UpgradeStage::Target},          // one-stage build
  };
  for (const auto& c : cases) {
    UpgradeContext& context = Context();
    context.SetStage(c.start);
    std::strcpy(context.transitionVersion, "3.1.7");
    std::strcpy(context.identity.softwareVersion, c.deviceVersion);
    DecideUpgradeStages();
    EXPECT_EQ(context.Stage(), c.result) << c.deviceVersion;
  }
}

TEST(UpgradeRequest, NamesThePcAddressPortAndFile) {
  UpgraderTestScope upgrader;
  Context().localAddress = 0xC0A80114;
  Context().tftpFileName.Set("/kiv4d2.bi1");
  EXPECT_EQ(UpgradeRequestPath(69), "/admin/upgrade?tftp://192.168.1.20:69/kiv4d2.bi1");
  EXPECT_EQ(UpgradeRequestPath(65535), "/admin/upgrade?tftp://192.168.1.20:65535/kiv4d2.bi1");
}

}  // namespace
