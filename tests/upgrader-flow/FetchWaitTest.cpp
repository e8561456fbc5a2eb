// The listener's bounded wait for the device's read request: which bound the
// device's answer to the upgrade command sets, and what is shown when it has
// run out.
#include <gtest/gtest.h>

#include <string>

#include "Clock.h"
#include "FetchWait.h"
#include "ManualClock.h"
#include "Platform.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"

namespace {

class FetchWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Context().fetchWaitMs = 5000;
    Context().fetchWaitAfterRefusalMs = 1000;
  }
  UpgraderTestScope upgrader_;
  ManualClock& clock = upgrader_.UseClock<ManualClock>();
  FetchWait wait;
};

TEST_F(FetchWaitTest, TheDevicesAnswerSetsTheBoundAndTheMessage) {
  const char* kNoRequest = "Upgrade Failed: No Firmware Download Request From KIV";
  const struct {
    std::string reply;
    uint32_t bound;
    std::string shown;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 5000, kNoRequest},
      {"HTTP/1.0 204 No Content\r\n\r\n", 5000, kNoRequest},
      {"HTTP/1.1 200\r\n\r\n", 5000, kNoRequest},  // no reason phrase
      {"", 5000, kNoRequest},                      // no answer at all
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", 1000,
       "Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 500 Internal Server Error)"},
      {"HTTP/1.1 302 Found\nLocation: /login\n\n", 1000, "Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 302 Found)"},
      {"HTTP/1.1 2000 OK\r\n", 1000, "Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 2000 OK)"},
      // The device's bytes reach the message box only as printable ASCII, at
      // most 80 of them.
      {"HTTP/1.1 500 \x01"
       "Bad\x85\tX\r\n",
       1000, "Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 500 ?Bad??X)"},
      {"HTTP/1.1 500 " + std::string(100, 'y'), 1000,
       "Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 500 " + std::string(67, 'y') + ")"},
      {"\r\nHTTP/1.1 200 OK\r\n", 1000, "Upgrade Failed: KIV Refused Upgrade (no status line)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // Across the wrap of the 32-bit millisecond clock.
    clock.now = 0xFFFFFF00u;
    wait.Start(c.reply.c_str());
    clock.now += c.bound - 1;
    EXPECT_EQ(wait.Failure(), "");
    clock.now += 1;
    EXPECT_EQ(wait.Failure(), c.shown);
  }
}

TEST_F(FetchWaitTest, RunsOutOnlyOnceStartedAndNotAfterAReset) {
  clock.now = 100;
  EXPECT_EQ(wait.Failure(), "");
  clock.now += 600000;
  EXPECT_EQ(wait.Failure(), "") << "not started: the upgrade request has not returned";

  wait.Start("HTTP/1.1 503 Service Unavailable\r\n\r\n");
  clock.now += 1000;
  EXPECT_EQ(wait.Failure(), "Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 503 Service Unavailable)");
  wait.Reset();
  EXPECT_EQ(wait.Failure(), "");
  clock.now += 600000;
  EXPECT_EQ(wait.Failure(), "");

  // The next stage's answer counts, not the last one's.
  wait.Start("HTTP/1.1 200 OK\r\n\r\n");
  clock.now += 4999;
  EXPECT_EQ(wait.Failure(), "");
  clock.now += 1;
  EXPECT_EQ(wait.Failure(), "Upgrade Failed: No Firmware Download Request From KIV");
}

}  // namespace
