// What the address and password windows do with what the user typed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform.h"
#include "TftpFileNamePattern.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"
#include "UserEntries.h"

namespace {

TEST(ParseDottedAddress, AcceptsAndRefuses) {
  const struct {
    const char* text;
    uint32_t address;  // 0: refused
  } cases[] = {
      {"192.168.0.10", 0xC0A8000A},
      {"10*1*0*13", 0x0A01000D},  // the address control's other separator
      {"1..2.3.4", 0x01020304},   // empty pieces are dropped
      {".1.2.3.4.", 0x01020304},
      {"001.002.003.004", 0x01020304},
      {"255.255.255.255", 0xFFFFFFFF},
      {"0.0.0.1", 0x00000001},
      {"0.0.0.0", 0},
      {"1.2.3", 0},
      {"1.2.3.4.5", 0},
      {"256.1.1.1", 0},
      {"1.2.3.a", 0},
      {"123456", 0},            // 6 characters
      {"0001.0002.003.04", 0},  // 16 characters, four good pieces
      {"", 0},
      {"1.2.3.4 ", 0},
      {"1,2,3,4", 0},
      {"1.2.3.-4", 0},
      {"1.2.3.0400", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDottedAddress(c.text), c.address) << '"' << c.text << '"';
  }
}

// The PC has two listed addresses, and the chosen one starts as entry 0.
class AddressWindowRules : public ::testing::Test {
 protected:
  void SetUp() override {
    UpgradeContext& c = Context();
    c.localAddresses[0] = 0x0A000105;
    c.localAddresses[1] = 0xC0A80114;
    c.localAddress = 0x0A000105;
  }
  UpgraderTestScope upgrader_;
};

// The list index picks which PC address the device is told to fetch from, and -1 keeps the current
// one. The stage picks the name's last digit: Target gives 1, Transition gives 0.
TEST_F(AddressWindowRules, AcceptedAddressSetsDeviceFileNameAndPcAddress) {
  const struct {
    UpgradeStage stage;
    int localIndex;
    uint32_t localAddress;
    char stageDigit;
  } cases[] = {
      {UpgradeStage::Target, 1, 0xC0A80114, '1'},
      {UpgradeStage::Transition, 0, 0x0A000105, '0'},
      {UpgradeStage::Target, -1, 0x0A000105, '1'},  // empty list
  };
  SeedRandom(2708534849u);  // the first number drawn is 0
  for (const auto& c : cases) {
    Context().SetStage(c.stage);
    Context().localAddress = 0x0A000105;
    // The typed text is stored as typed, separators included, while the number is parsed to
    // 10.1.0.13.
    ASSERT_TRUE(AcceptDeviceAddress("10*1*0*13", c.localIndex));
    EXPECT_EQ(Context().deviceAddress, 0x0A01000Du);
    EXPECT_STREQ(Context().deviceAddressText, "10*1*0*13");
    EXPECT_EQ(Context().localAddress, c.localAddress);
    EXPECT_TRUE(IsTftpFileName(Context().tftpFileName.Get(), c.stageDigit)) << Context().tftpFileName.Get();
  }
}

// Every number from 0 to 32767 makes a name; the tests' pattern of the names
// takes each of them and nothing else.
TEST(TftpFileName, WholeRangeOfNumbers) {
  // Names are "/kiv" plus the drawn number in lowercase hex without leading zeros, then ".bi" and
  // the stage digit. For example, 1234 gives "/kiv4d2.bi1" and 32767 gives "/kiv7fff.bi1".
  const struct {
    uint32_t seed;
    const char* name;
  } drawn[] = {{2708534849u, "/kiv0.bi1"}, {1831532097u, "/kiv4d2.bi1"}, {4028364353u, "/kiv7fff.bi1"}};
  for (const auto& d : drawn) {
    SeedRandom(d.seed);
    EXPECT_EQ(MakeTftpFileName(1), d.name);
    EXPECT_TRUE(IsTftpFileName(d.name, '1')) << d.name;
  }
  // Refused here: leading zeros, numbers above 0x7fff, no number, uppercase hex, the wrong stage
  // digit, trailing text, and a missing leading slash.
  for (const char* name : {"/kiv00.bi1", "/kiv07.bi1", "/kiv8000.bi1", "/kiv10000.bi1", "/kiv.bi1", "/kiv4D2.bi1",
                           "/kiv4d2.bi0", "/kiv4d2.bi1x", "kiv4d2.bi1"}) {
    EXPECT_FALSE(IsTftpFileName(name, '1')) << name;
  }
}

// A refused entry leaves the device address at 0, with the PC address and the previous name
// untouched.
TEST_F(AddressWindowRules, RefusedAddressKeepsFileNameAndPcAddress) {
  Context().tftpFileName.Set("/kiv1.bi1");
  EXPECT_FALSE(AcceptDeviceAddress("256.1.1.1", 1));
  EXPECT_EQ(Context().deviceAddress, 0u);
  EXPECT_EQ(Context().localAddress, 0x0A000105u);
  EXPECT_EQ(Context().tftpFileName.Get(), "/kiv1.bi1");
}

// The stored address text is cut to 31 characters and the 40-digit entry is still refused. User
// name and password are each cut to 126 characters.
TEST_F(AddressWindowRules, LongEntriesAreCut) {
  EXPECT_FALSE(AcceptDeviceAddress(std::string(40, '1'), 0));
  EXPECT_EQ(std::strlen(Context().deviceAddressText), 31u);

  StorePasswordEntry(std::string(200, 'u'), std::string(200, 'p'));
  EXPECT_EQ(std::string(Context().auth.userName), std::string(126, 'u'));
  EXPECT_EQ(std::string(Context().auth.password), std::string(126, 'p'));
}

}  // namespace
