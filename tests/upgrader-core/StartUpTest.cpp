// Start-up: the product named by the image, version numbers, the carried
// images and the PC's addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CarriedFirmware.h"
#include "StartUp.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"

namespace {

// The header is zero-initialized and only the identifier's bytes are copied in. The rest stays
// zero, so a shorter identifier ends with a zero, and the empty one leaves the header all zero.
ImageHeader HeaderStartingWith(const std::string& identifier) {
  ImageHeader header{};
  std::memcpy(header.bytes, identifier.data(), identifier.size());
  return header;
}

struct ProductCase {
  const char* identifier;
  const char* name;
  bool phone;
};

// Matching ignores case and compares prefixes, and longer rows come before shorter ones. For
// example, "kiv1700T" hits the 8-character row, while "kiv1700x" falls to the 7-character one. No
// match gives ODM-Product and no phone image.
TEST(IdentifyProduct, EveryRowAndThePrefixRows) {
  const ProductCase cases[] = {
      {"kiv0800", "KIV-800", false},
      {"KIV0350xyz", "KIV-340/350", false},
      {"kiv0365", "KIV-365", false},
      {"kiv0377", "KIV-377", false},
      {"mIrDaN3", "KIV-63/KIV-61", true},
      {"MIRD455", "KIV-45", true},
      {"rmirdaw", "KIV-64/KIV-62", true},
      {"mIrDaN8", "KIV-88", true},
      {"MiRdAn8", "KIV-88", true},  // before the shorter "mirdan" row
      {"mirdan", "KIV-29", true},
      {"MIRDANq", "KIV-29", true},
      {"kiv0530", "KIV-530", false},
      {"kiv0535", "KIV-535", false},
      {"kiv0835", "KIV-835", false},
      {"KiV1700t", "KIV1700", false},
      {"kiv1700T", "KIV1700", false},
      {"kiv1700x", "KIV-1700", false},  // the 7-character row after the 8-character one
      {"kiv1700", "KIV-1700", false},
      {"HaLvOrN", "QB4", false},
      {"halvorn", "QB4", false},
      {"HnTqW5Rx", "QB5", false},
      {"HNTQW5RX", "QB5", false},
      {"HnTqW5R", "ODM-Product", false},  // one byte short of the 8 compared
      {"kiv080", "ODM-Product", false},
      {"", "ODM-Product", false},
  };
  UpgraderTestScope upgrader;
  for (const ProductCase& c : cases) {
    SCOPED_TRACE(c.identifier);
    // Setting the flag to true first means a false result proves IdentifyProduct cleared it.
    Context().phoneImage = true;  // a match or no match both decide the flag
    IdentifyProduct(HeaderStartingWith(c.identifier));
    EXPECT_STREQ(Context().imageProductName, c.name);
    EXPECT_EQ(Context().phoneImage, c.phone);
  }
}

// Digit groups combine as (a × 100 + b) × 100 + c. "2.0" has two groups and gives 2 × 100 + 0 =
// 200. The "0x10" case shows a group read with a 0x prefix counts 16.
TEST(VersionNumber, Examples) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"5.1.6", (5 * 100 + 1) * 100 + 6},
      {"5.1.6(xx)", (5 * 100 + 1) * 100 + 6},
      {"3.1.22", (3 * 100 + 1) * 100 + 22},
      {"2.0", 200},
      {"", 0},
      {"V5.1.6", 501},
      {"3.08.1", 3 * 100 * 100},
      {"0x10.1.2", (16 * 100 + 1) * 100 + 2},
      {" 5. 1.6", (5 * 100 + 1) * 100 + 6},
      // a sign is no digit: the group is empty and the sign is passed over
      {"+5.1.6", 5 * 100 + 1},
      {"-1.0.0", 1 * 100 + 0},
      {"5.-1.6", (5 * 100 + 0) * 100 + 1},
      // a group beyond 32 bits counts as 4294967295, which is -1 in the sum
      {"4294967295.0.0", -1 * 100 * 100},
      {"4294967296.0.0", -1 * 100 * 100},
      {"99999999999999999999999.1.2", (-1 * 100 + 1) * 100 + 2},
      {"0xFFFFFFFFF.0.0", -1 * 100 * 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VersionNumber(c.text), c.value);
  }
  // "5.1" gives 501 and "5.0.0" gives 50000, so a two-group version ranks below this three-group
  // one.
  EXPECT_LT(VersionNumber("5.1"), VersionNumber("5.0.0"));
  EXPECT_LT(VersionNumber("3.1.7"), VersionNumber("5.2.1"));
}

TEST(LoadCarriedFirmware, OneStageNeverLooksAtTheTransitionImage) {
  // Each array's literal fills its start and the remaining bytes are zero. 128 of the 130 bytes
  // form the header.
  static const unsigned char target[130] = "kiv0800";
  static const unsigned char transition[130] = "HaLvOrN";
  unsigned char copy[130];
  std::memcpy(copy, target, sizeof copy);
  // The version text is written at byte 92 of the header, where the loaded version is read from.
  std::strcpy(reinterpret_cast<char*>(copy) + 92, "5.1.6");
  UpgraderTestScope upgrader;
  LoadCarriedFirmware({{copy, 130}, {transition, 130}, UpgradeStage::Target});
  EXPECT_EQ(Context().Stage(), UpgradeStage::Target);
  // The context points at the caller's array rather than holding its own copy.
  EXPECT_EQ(Context().targetImage.data, copy);
  EXPECT_EQ(Context().targetImage.size, 130u);
  EXPECT_EQ(std::memcmp(Context().targetHeader.bytes, copy, 128), 0);
  EXPECT_STREQ(Context().targetVersion, "5.1.6");
  // In the Target stage the transition image given in the call is never looked at: no pointer and
  // no version are kept.
  EXPECT_EQ(Context().transitionImage.data, nullptr);
  EXPECT_STREQ(Context().transitionVersion, "");
  // The product name comes from identifying the target header: "kiv0800" gives KIV-800.
  EXPECT_STREQ(Context().imageProductName, "KIV-800");
}

TEST(LoadCarriedFirmware, VersionTextIsCutTo35Characters) {
  // From byte 92 to the end of the 128-byte header there are 36 bytes, yet the version kept holds
  // only 35 of them.
  unsigned char image[128];
  std::memset(image, 'v', sizeof image);  // no terminating zero inside the header
  UpgraderTestScope upgrader;
  // The image is exactly one header long, and the transition image is empty.
  LoadCarriedFirmware({{image, 128}, {}, UpgradeStage::Target});
  EXPECT_EQ(std::string(Context().targetVersion), std::string(35, 'v'));
}

}  // namespace
