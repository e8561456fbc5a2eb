// The end of a stage on a clock that moves only when slept on: the reboot
// wait, the verification requests and what the user is shown afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "Clock.h"
#include "FinishStage.h"
#include "ScriptedDeviceRequester.h"
#include "ScriptedUi.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"
#include "VirtualClock.h"

namespace {

using UpgradeUi::Progress::UploadProgress;

constexpr uint32_t kLocal = 0x7f000605;   // 127.0.6.5
constexpr uint32_t kDevice = 0x7f000609;  // 127.0.6.9

// One outcome of the suite: the stage, whether the image is the phone's, and whether the transfer
// completed. Replies are the device's scripted answers in order, and expectedRequests is how many
// of them FinishStage must ask for.
struct StageCase {
  const char* name;
  UpgradeStage stage;
  bool phone;
  bool completed;
  std::deque<ScriptedReply> replies;
  size_t expectedRequests;
  std::vector<std::string> shownAfterWait;  // every window event after the wait
  const char* versionBeforeUpgrade = "";    // read from the device before the upgrade
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

class FinishStageCases : public ::testing::TestWithParam<StageCase> {
 protected:
  // Fills the shared context afresh for each case. The version from before the upgrade goes where
  // the scripted requester writes a reported version, and a reply without a version leaves it
  // there. That is how ReplyWithoutVersionProvesNothing finds "5.2.1" still set and must still
  // report a mismatch.
  void SetUp() override {
    UpgradeContext& context = Context();
    context.phoneImage = GetParam().phone;
    context.SetStage(GetParam().stage);
    context.devicePort = 8080;
    snprintf(context.identity.softwareVersion, sizeof context.identity.softwareVersion, "%s",
             GetParam().versionBeforeUpgrade);
    snprintf(context.deviceAddressText, sizeof context.deviceAddressText, "127.0.6.9");
    snprintf(context.targetVersion, sizeof context.targetVersion, "5.2.1");
    snprintf(context.transitionVersion, sizeof context.transitionVersion, "3.1.7");
    // The script is loaded before the requester is installed, so no request can reach an empty
    // script.
    device.Script(GetParam().replies);
    SetDeviceRequester(&device);
  }
  ScriptedUi ui;
  ScriptedDeviceRequester device;
  // Declared after ui so that ui exists when its address is taken and outlives the scope on
  // destruction.
  UpgraderTestScope upgrader{&ui};
};

TEST_P(FinishStageCases, WaitsForTheRebootThenVerifies) {
  const StageCase& c = GetParam();
  // The clock starts at 5000 ms and moves only when slept on, so Sleeps() counts the wait's ticks
  // exactly.
  const VirtualClock& clock = upgrader.UseClock<VirtualClock>(5000);
  // Opened with a range of 3 so the test can see FinishStage re-range the same window to the
  // wait's length.
  ui.OpenProgress(UploadProgress, "Uploading Firmware To KIV", 3);

  FinishStage(kLocal, kDevice, c.completed);

  // The full reboot wait comes first, whatever the outcome.
  EXPECT_EQ(clock.Sleeps(), static_cast<int>(kRebootWaitTicks));
  EXPECT_EQ(ui.Range(UploadProgress), static_cast<int>(kRebootWaitTicks));
  EXPECT_EQ(ui.LastPosition(UploadProgress), static_cast<int>(kRebootWaitTicks));
  const std::vector<std::string> events = ui.Events();
  const std::string word = c.stage == UpgradeStage::Target ? "Target" : "Transition";
  ASSERT_GE(events.size(), 3u);
  // events[0] is the opening from the test itself; the title and close that follow come from the
  // wait.
  EXPECT_EQ(events[1], "title UploadProgress|Updating " + word + " Firmware to KIV@127.0.6.9");
  EXPECT_EQ(events[2], "close UploadProgress");
  // Everything after the close must match exactly, so an extra message also fails.
  EXPECT_EQ(std::vector<std::string>(events.begin() + 3, events.end()), c.shownAfterWait);

  const std::vector<RecordedRequest> requests = device.Recorded();
  ASSERT_EQ(requests.size(), c.expectedRequests);
  for (const RecordedRequest& r : requests) {
    EXPECT_EQ(r.localAddress, kLocal);
    EXPECT_EQ(r.firstLocalPort, 23456);
    EXPECT_EQ(r.deviceAddress, kDevice);
    EXPECT_EQ(r.devicePort, 8080);
    EXPECT_EQ(r.path, "/admin/advanced");
    EXPECT_EQ(r.reply, ReplyBuffer());
    EXPECT_EQ(r.capacity, 131071);
    // No request may come before the wait is over. Starting at 5000, inside the tick that began at
    // 4992, the wait ends at (156 + 937) × 32 = 34976. The bound 5000 + 937 × 32 − 32 = 34952
    // allows for whole ticks counted from the one already under way.
    EXPECT_GE(r.clockMs, 5000 + kRebootWaitTicks * kRebootTickMs - kRebootTickMs);
  }
}

const char* kIncomplete = "error|Upgrade Failed: Firmware Upload Incomplete";
const char* kMismatch = "error|Upgrade Failed: Version not matching";

// Each test is named after its case. A transfer that did not complete makes no request, even with
// a reply scripted. Answers of 0 count as no answer, so ThirdAnswerIsUsed stops at its third reply
// and never takes the fourth. An empty script makes every request unanswered, which gives the ten
// attempts.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FinishStageCases,
    ::testing::Values(
        StageCase{
            "FailedTransferMakesNoRequest", UpgradeStage::Target, false, false, {{100, "5.2.1"}}, 0, {kIncomplete}},
        StageCase{"ThirdAnswerIsUsed",
                  UpgradeStage::Target,
                  false,
                  true,
                  {{0, ""}, {0, ""}, {100, "5.2.1"}, {100, "0.0.0"}},
                  3,
                  {"success|5.2.1"}},
        StageCase{
            "VersionFollowedByBlankDoesNotMatch", UpgradeStage::Target, false, true, {{100, "5.2.1 "}}, 1, {kMismatch}},
        StageCase{"CaseMatters", UpgradeStage::Target, false, true, {{100, "5.2.1A"}}, 1, {kMismatch}},
        StageCase{"PhoneSucceedsWithAnyVersionAndShowsTheReportedOne",
                  UpgradeStage::Target,
                  true,
                  true,
                  {{100, "9.9.9(x)"}},
                  1,
                  {"success|9.9.9(x)"}},
        StageCase{"PhoneFailedTransferStillFails", UpgradeStage::Target, true, false, {}, 0, {kIncomplete}},
        StageCase{"NoAnswerToTenAttemptsIsReported",
                  UpgradeStage::Target,
                  false,
                  true,
                  {},
                  10,
                  {"error|Upgrade Failed: No Response From KIV"}},
        StageCase{"TransitionNoAnswerIsReported",
                  UpgradeStage::Transition,
                  false,
                  true,
                  {},
                  10,
                  {"error|Upgrade Failed: No Response From KIV"}},
        StageCase{"TransitionMatchShowsNothing", UpgradeStage::Transition, false, true, {{100, "3.1.7"}}, 1, {}},
        StageCase{"TransitionComparesTheTransitionVersion",
                  UpgradeStage::Transition,
                  false,
                  true,
                  {{100, "5.2.1"}},
                  1,
                  {kMismatch}},
        // a device already at the target version answers without one after the reboot
        StageCase{"ReplyWithoutVersionProvesNothing",
                  UpgradeStage::Target,
                  false,
                  true,
                  {{100, std::nullopt}},
                  1,
                  {kMismatch},
                  "5.2.1"},
        StageCase{"PhoneReplyWithoutVersionShowsNone",
                  UpgradeStage::Target,
                  true,
                  true,
                  {{100, std::nullopt}},
                  1,
                  {"success|"},
                  "5.2.1"}),
    [](const ::testing::TestParamInfo<StageCase>& info) { return info.param.name; });

// The wait counts 32 ms ticks of a 32-bit millisecond clock: ticks wrap at
// 2^27, and a wait across the wrap still lasts 937 ticks.
TEST(RebootWait, LastsNineHundredThirtySevenTicksAcrossTheClockWrap) {
  ScriptedUi ui;
  UpgraderTestScope upgrader(&ui);
  // Two starts far from the wrap, and three within 320 ms of it, which is ten ticks before the top
  // of the 32-bit clock.
  for (uint32_t start : {0u, 1000u, 0xFFFFFFFFu - 320, 0xFFFFFFFFu - 5, 0xFFFFFFFFu}) {
    // Each start gets its own clock, so Sleeps() counts only this wait.
    const VirtualClock& clock = upgrader.UseClock<VirtualClock>(start);
    RebootWait();
    EXPECT_EQ(clock.Sleeps(), static_cast<int>(kRebootWaitTicks)) << start;
    EXPECT_EQ(ui.LastPosition(UploadProgress), static_cast<int>(kRebootWaitTicks)) << start;
  }
}

// A window that moves its own bar is told the ticks elapsed at any time; the
// wait still lasts 937 ticks and ends with the bar at 937, but sleeps at most
// a second at a time instead of once a tick.
TEST(RebootWait, WindowThatMovesItsBarLetsTheWaitSleepLonger) {
  ScriptedUi ui;
  // The window animates its bar itself, so the wait need not wake once a tick to move it.
  ui.animate = true;
  UpgraderTestScope upgrader(&ui);
  const VirtualClock& clock = upgrader.UseClock<VirtualClock>(5000);  // tick 156 began at 4992
  RebootWait();
  // 5000 lies in tick 156 (156 × 32 = 4992), so the wait ends on the boundary 1093 × 32 = 34976
  // ms.
  EXPECT_EQ(GetClock().NowMs(), (156u + kRebootWaitTicks) * kRebootTickMs);
  // The 29976 ms from 5000 to 34976, in sleeps of at most a second, need at least 30; the bound
  // leaves room for one more.
  EXPECT_LE(clock.Sleeps(), 31);
  EXPECT_EQ(ui.LastPosition(UploadProgress), static_cast<int>(kRebootWaitTicks));
  // The tick length is handed to the window once, not on every tick.
  EXPECT_EQ(ui.CountEvents("animate UploadProgress|32"), 1);
  const std::function<int(uint32_t)> positionAt = ui.Animation(UploadProgress);
  ASSERT_TRUE(positionAt);
  // The bar counts whole ticks from 4992, capped at 937. 5023 is 31 ms in and gives 0, 5024 gives
  // 1, and 2000 ticks in still gives 937.
  const struct {
    uint32_t nowMs;
    int position;
  } cases[] = {
      {5000, 0}, {5023, 0}, {5024, 1}, {4992 + 32 * 500, 500}, {4992 + 32 * 937, 937}, {4992 + 32 * 2000, 937}};
  for (const auto& c : cases) EXPECT_EQ(positionAt(c.nowMs), c.position) << c.nowMs;
}

}  // namespace
