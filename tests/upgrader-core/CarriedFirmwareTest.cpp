// StartUp with the firmware library the test executable links (one-stage or
// two-stage sample images; the expected values come from the build).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CarriedFirmware.h"
#include "StartUp.h"
#include "UpgradeContext.h"

namespace {

TEST(StartUp, FillsTheStateFromTheCarriedImage) {
  // Leaves stale auth state behind first, so the test shows that StartUp clears the password and
  // nonce count.
  std::strcpy(Context().auth.password, "left over");
  Context().auth.nonceCount = 9;
  StartUp();
  const UpgradeContext& context = Context();
  EXPECT_EQ(context.auth.nonceCount, 0u);
  EXPECT_STREQ(context.auth.password, "");

  const CarriedFirmware& firmware = GetCarriedFirmware();
  EXPECT_EQ(context.Stage(), firmware.startStage);
  // Pointer equality: the context refers to the carried image's bytes themselves.
  EXPECT_EQ(context.targetImage.data, firmware.target.data);
  EXPECT_EQ(context.targetImage.size, firmware.target.size);
  // The header holds the image's first 128 bytes.
  EXPECT_EQ(std::memcmp(context.targetHeader.bytes, firmware.target.data, 128), 0);
  // A transition image is present exactly when the start stage is Transition.
  EXPECT_EQ(firmware.startStage == UpgradeStage::Transition, firmware.transition.size > 0);
#if KIV_EXPECTED_SAMPLE
  EXPECT_EQ(std::memcmp(context.targetHeader.bytes, "HnTqW5Rx", 8), 0);
  EXPECT_STREQ(context.targetVersion, KIV_EXPECTED_TARGET_VERSION);
  EXPECT_STREQ(context.imageProductName, "QB5");
  EXPECT_FALSE(context.phoneImage);
  EXPECT_STREQ(context.transitionVersion, KIV_EXPECTED_TRANSITION_VERSION);
#endif
  if (firmware.startStage == UpgradeStage::Transition) {
    EXPECT_EQ(context.transitionImage.size, firmware.transition.size);
    EXPECT_EQ(std::memcmp(context.transitionHeader.bytes, firmware.transition.data, 128), 0);
  }

  // the PC's addresses: no gap before the end of the list, no repeats, and
  // loopback addresses (which no device can reach) behind all others
  bool seenEnd = false, seenLoopback = false;
  // Eight slots; a zero entry marks the end of the list.
  for (int i = 0; i < 8; ++i) {
    uint32_t a = context.localAddresses[i];
    if (a == 0) {
      seenEnd = true;
      continue;
    }
    EXPECT_FALSE(seenEnd) << "entry " << i << " after the end of the list";
    bool loopback = (a >> 24) == 127;
    EXPECT_FALSE(seenLoopback && !loopback) << "entry " << i << " after a loopback address";
    seenLoopback = seenLoopback || loopback;
    for (int j = 0; j < i; ++j) EXPECT_NE(context.localAddresses[j], a);
  }
  // The chosen local address is the list's first entry, which is non-loopback whenever the PC has
  // any such address.
  EXPECT_EQ(context.localAddress, context.localAddresses[0]);
}

}  // namespace

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// An unopenable file gives an empty vector.
std::vector<unsigned char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CarriedFirmware, HoldsTheConfiguredFilesByteForByte) {
  const CarriedFirmware& firmware = GetCarriedFirmware();
  std::vector<unsigned char> target = ReadFile(KIV_EXPECTED_TARGET_FILE);
  ASSERT_EQ(firmware.target.size, target.size());
  EXPECT_EQ(std::memcmp(firmware.target.data, target.data(), target.size()), 0);
  std::vector<unsigned char> transition = ReadFile(KIV_EXPECTED_TRANSITION_FILE);
  ASSERT_EQ(firmware.transition.size, transition.size());
  // An empty transition file stands for no transition image, so only its size is compared.
  if (!transition.empty()) {
    EXPECT_EQ(std::memcmp(firmware.transition.data, transition.data(), transition.size()), 0);
  }
}

}  // namespace
