// Whole upgrades of the two-stage build (a transition image besides the
// target image) against kiv-sim.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "SimRunner.h"
#include "TftpFileNamePattern.h"
#include "UpgradeHarness.h"

namespace {

// Pulls the image name out of an upgrade request line: the capture starts right after ":6969" and
// runs through the name pattern from TftpFileNamePattern.h plus a stage digit 0 or 1, and it must
// be followed by the blank before the HTTP version. A line with no such match gives "", so a
// mismatch shows up as an unequal name rather than an exception.
std::string FileNameOf(const std::string& upgradeRequestLine) {
  std::smatch m;
  if (!std::regex_search(upgradeRequestLine, m, std::regex(":6969(" + kTftpFileNameStem + "[01]) "))) {
    return "";
  }
  return m[1];
}

// The device's version decides: older than the transition image, or marked
// "(NT", takes two stages; as recent or newer is upgraded directly, with the
// file name still ending in .bi0.
TEST(TwoStageUpgrade, DeviceVersionDecidesTheStages) {
  // Each case pairs the version the sim reports as its identity with whether the flow is expected
  // to take the transition stage first.
  struct Case {
    const char* deviceVersion;
    bool twoStages;
  } cases[] = {{"2.0.13", true}, {"3.1.7", false}, {"5.0.0(NT)", true}};
  int caseNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceVersion);
    const std::string device = "127.0.7." + std::to_string(60 + 2 * caseNumber);
    const std::string pc = "127.0.7." + std::to_string(61 + 2 * caseNumber);
    ++caseNumber;
    // The 0.2 second reboot keeps the simulated restart between the two stages short.
    SimRunner sim({"--listen", device + ":0", "--reboot-seconds", "0.2", "--identity-version", c.deviceVersion});
    // 6969 is the first TFTP port the PC listens on. The empty script takes the defaults:
    // Continue, the device's own address, and Upgrade.
    const UpgradeOutcome outcome = RunUpgrade({device, sim.Port(), pc, 6969}, {});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.Text();
    EXPECT_TRUE(outcome.Has("success|5.2.1")) << outcome.Text();
    EXPECT_EQ(outcome.Count("error|"), 0) << outcome.Text();

    const std::vector<std::string> forms = outcome.Lines("form|");
    ASSERT_EQ(forms.size(), 1u) << outcome.Text();
    // "form|304|" and "form|103|" are both 9 characters long, so what follows is the file name
    // written when the confirm window opened.
    const std::string firstName = forms[0].substr(9);
    EXPECT_EQ(forms[0].substr(0, 9), c.twoStages ? "form|304|" : "form|103|");
    // For a direct upgrade the transition version is empty, so the line ends in "5.2.1|".
    EXPECT_TRUE(outcome.Has(std::string("confirm shows|") + c.deviceVersion + "|5.2.1|" + (c.twoStages ? "3.1.7" : "")))
        << outcome.Text();
    // The first stage's name ends in digit 0 even when that stage is the direct upgrade to the
    // target.
    EXPECT_TRUE(IsTftpFileName(firstName, '0')) << firstName;

    std::vector<std::string> upgradeRequests;
    // Only GET upgrade commands that point at this PC's TFTP port count. The rfind at position 0
    // is a prefix test.
    for (const std::string& r : sim.HttpRequests()) {
      const std::string line = RequestLine(r);
      if (line.rfind("GET /admin/upgrade?tftp://" + pc + ":6969/", 0) == 0) {
        upgradeRequests.push_back(line);
      }
    }
    std::vector<std::string> versionsReceived;
    for (const std::string& e : sim.Events()) {
      std::smatch m;
      // The sim logs each image it accepted, and the captured version shows which image each stage
      // delivered.
      if (std::regex_search(e, m, std::regex("^upgrade received [0-9]+ bytes, version (.*)$"))) {
        versionsReceived.push_back(m[1]);
      }
    }
    // Two stages: the first request carries the name shown at confirmation, and the second carries
    // a fresh name ending in 1. The device receives 3.1.7 and then 5.2.1, and a download wait is
    // opened for each.
    if (c.twoStages) {
      ASSERT_EQ(upgradeRequests.size(), 2u);
      EXPECT_EQ(FileNameOf(upgradeRequests[0]), firstName);
      EXPECT_TRUE(IsTftpFileName(FileNameOf(upgradeRequests[1]), '1')) << upgradeRequests[1];
      EXPECT_EQ(versionsReceived, (std::vector<std::string>{"3.1.7", "5.2.1"}));
      EXPECT_EQ(outcome.Count("open DownloadWait|"), 2);
      EXPECT_TRUE(outcome.Has("title UploadProgress|Updating Transition Firmware to KIV@" + device));
    } else {
      // Direct: one request, one image and one download wait.
      ASSERT_EQ(upgradeRequests.size(), 1u);
      EXPECT_EQ(FileNameOf(upgradeRequests[0]), firstName);
      EXPECT_EQ(versionsReceived, (std::vector<std::string>{"5.2.1"}));
      EXPECT_EQ(outcome.Count("open DownloadWait|"), 1);
    }
  }
}

// The wait for the second read request starts with the second upgrade
// request: a device that refuses it is reported after the bound of a refusal,
// although the first stage's wait began long before.
TEST(TwoStageUpgrade, RefusedSecondRequestIsReported) {
  const std::string device = "127.0.7.70", pc = "127.0.7.71";
  // With one upgrade request skipped, the first command goes through and the second is answered
  // 403, as the single received image checked below shows.
  SimRunner sim({"--listen", device + ":0", "--reboot-seconds", "0.2", "--identity-version", "2.0.13", "--fault-path",
                 "/admin/upgrade", "--fault-skip", "1", "--fault", "status:403"});
  UpgradeTarget target{device, sim.Port(), pc, 6969};
  // The refusal bound of 1000 ms is measured from the second command's answer, not from the 5000
  // ms wait that began in the first stage.
  target.fetchWaitMs = 5000;
  target.fetchWaitAfterRefusalMs = 1000;
  const UpgradeOutcome outcome = RunUpgrade(target, {});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.Text();
  // The refusal is shown as the only error, and the process still exits with 0.
  EXPECT_EQ(outcome.Lines("error|"),
            std::vector<std::string>{"error|Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 403 Forbidden)"})
      << outcome.Text();
  EXPECT_EQ(outcome.Count("success|"), 0);
  // Both stages opened their download wait, so the failure came from the second stage.
  EXPECT_EQ(outcome.Count("open DownloadWait|"), 2);
  std::vector<std::string> received;
  for (const std::string& e : sim.Events()) {
    if (e.rfind("upgrade received", 0) == 0) received.push_back(e);
  }
  // Only the transition image reached the device.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_NE(received[0].find("version 3.1.7"), std::string::npos) << received[0];
}

}  // namespace
