// The main flow's own decisions: direct or two-stage upgrade, and the path
// that tells the device where to fetch its image.
#include <gtest/gtest.h>

#include <cstring>

#include "MainFlow.h"
#include "ProductMatch.h"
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

// The device's product name against the carried image's: a mismatch is only
// told when both are known.
TEST(ProductCheck, DeviceAgainstTheImagesProduct) {
  const struct {
    const char* device;
    const char* image;
    bool match;
  } cases[] = {
      {"QB5", "QB5", true},
      {"QB4", "QB5", false},
      {"KIV-800", "QB5", false},
      {"kiv800", "KIV-800", true},  // case, "-" and blanks aside
      {" KIV 800 ", "KIV-800", true},
      {"KIV-8000", "KIV-800", false},    // no prefix matching
      {"KIV-350", "KIV-340/350", true},  // a bare number takes the first part's letters
      {"KIV-340", "KIV-340/350", true},
      {"KIV-345", "KIV-340/350", false},
      {"KIV-61", "KIV-63/KIV-61", true},
      {"KIV-62", "KIV-63/KIV-61", false},
      {"KIV-1700", "KIV1700", true},
      {"QB5", "ODM-Product", true},  // an image of no known product
      {"", "QB5", true},             // a device that names none
      {"-", "QB5", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProductsMatch(c.device, c.image), c.match) << c.device << " / " << c.image;
  }
}

// The confirm window is handed the image's product and whether it differs.
TEST(Confirmation, CarriesTheProductWarning) {
  UpgraderTestScope upgrader;
  UpgradeContext& context = Context();
  std::strcpy(context.imageProductName, "QB5");
  std::strcpy(context.targetVersion, "5.2.1");
  std::strcpy(context.identity.productName, "KIV-800");
  UpgradeConfirmation confirmation = MakeConfirmation();
  EXPECT_EQ(confirmation.imageProductName, "QB5");
  EXPECT_TRUE(confirmation.productMismatch);
  EXPECT_STREQ(confirmation.device.productName, "KIV-800");
  std::strcpy(context.identity.productName, "QB5");
  EXPECT_FALSE(MakeConfirmation().productMismatch);
}

TEST(UpgradeRequest, NamesThePcAddressPortAndFile) {
  UpgraderTestScope upgrader;
  Context().localAddress = 0xC0A80114;
  Context().tftpFileName.Set("/kiv4d2.bi1");
  EXPECT_EQ(UpgradeRequestPath(69), "/admin/upgrade?tftp://192.168.1.20:69/kiv4d2.bi1");
  EXPECT_EQ(UpgradeRequestPath(65535), "/admin/upgrade?tftp://192.168.1.20:65535/kiv4d2.bi1");
}

}  // namespace
