// Whole one-stage upgrades of the default build against kiv-sim.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "MakeAddress.h"
#include "SimRunner.h"
#include "TftpFileNamePattern.h"
#include "UpgradeHarness.h"

namespace {

using Progress = UpgradeUi::Progress;

// Each case has its own pair of loopback addresses: the device and the PC.
struct Hosts {
  std::string device, pc;
};
Hosts HostsFor(int caseNumber) {
  return {"127.0.7." + std::to_string(10 + 2 * caseNumber), "127.0.7." + std::to_string(11 + 2 * caseNumber)};
}

std::vector<std::string> SimArgs(const Hosts& hosts, std::vector<std::string> more) {
  std::vector<std::string> args = {"--listen", hosts.device + ":0", "--reboot-seconds", "0.2"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

UpgradeTarget TargetOf(const SimRunner& sim, const Hosts& hosts) { return {hosts.device, sim.Port(), hosts.pc, 6969}; }

std::vector<std::string> RequestLines(const SimRunner& sim) {
  std::vector<std::string> lines;
  for (const std::string& r : sim.HttpRequests()) lines.push_back(RequestLine(r));
  return lines;
}

int CountReplies(const SimRunner& sim, const std::string& statusLine) {
  int count = 0;
  for (const SimLogRecord& r : sim.LogRecords()) {
    count += r.kind == "HTTP-REPLY" && r.bytes.rfind(statusLine, 0) == 0;
  }
  return count;
}

// Every run ends by itself with exit code 0.
void ExpectEndedWithZero(const UpgradeOutcome& outcome) {
  EXPECT_TRUE(outcome.exited) << outcome.Text();
  EXPECT_EQ(outcome.exitCode, 0) << outcome.Text();
}

TEST(OneStageUpgrade, DeviceWithoutPassword) {
  const Hosts hosts = HostsFor(0);
  SimRunner sim(SimArgs(hosts, {}));
  UpgradeScript script;
  script.addressEntries = {"256.1.1.1", hosts.device};
  const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), script);
  ExpectEndedWithZero(outcome);

  EXPECT_TRUE(outcome.Has("address shows|QB5|adapter|5.2.1|" + hosts.pc)) << outcome.Text();
  EXPECT_TRUE(outcome.Has("address|Invalid IP Address|256.1.1.1")) << outcome.Text();
  EXPECT_TRUE(outcome.Has("success|5.2.1")) << outcome.Text();
  EXPECT_EQ(outcome.Count("password|"), 0);
  EXPECT_EQ(outcome.Count("error|"), 0) << outcome.Text();
  EXPECT_FALSE(outcome.Has("flow returned"));
  EXPECT_EQ(outcome.events.back(), "process ended");
  EXPECT_TRUE(outcome.Has("open Wait|Connecting with KIV@" + hosts.device + "|100"));
  EXPECT_TRUE(outcome.Has("title UploadProgress|Updating Target Firmware to KIV@" + hosts.device));

  const std::vector<std::string> forms = outcome.Lines("form|");
  ASSERT_EQ(forms.size(), 1u) << outcome.Text();
  std::smatch name;
  ASSERT_TRUE(std::regex_match(forms[0], name, std::regex("form\\|103\\|(" + kTftpFileNameStem + "1)"))) << forms[0];

  const std::vector<std::string> requests = RequestLines(sim);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], "GET /admin/advanced HTTP/1.1");
  EXPECT_EQ(requests[1], "GET /admin/upgrade?tftp://" + hosts.pc + ":6969" + name[1].str() + " HTTP/1.1");
  EXPECT_EQ(requests[2], "GET /admin/advanced HTTP/1.1");
  bool received = false;
  for (const std::string& e : sim.Events()) received |= e.find("version 5.2.1") != std::string::npos;
  EXPECT_TRUE(received);
}

TEST(OneStageUpgrade, ProtectedDeviceAsksOnceAndAuthorizesEveryLaterRequest) {
  const Hosts hosts = HostsFor(1);
  SimRunner sim(SimArgs(hosts, {"--digest", "admin:secret"}));
  UpgradeScript script;
  script.passwordEntries = {{"admin", "secret"}};
  const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), script);
  ExpectEndedWithZero(outcome);
  EXPECT_EQ(outcome.Count("password|"), 1) << outcome.Text();
  EXPECT_TRUE(outcome.Has("success|5.2.1")) << outcome.Text();

  const std::vector<std::string> requests = sim.HttpRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_FALSE(HasAuthorization(requests[0]));
  for (size_t i = 1; i < requests.size(); ++i) {
    EXPECT_TRUE(HasAuthorization(requests[i])) << RequestLine(requests[i]);
  }
  EXPECT_EQ(RequestLine(requests[2]).rfind("GET /admin/upgrade?tftp://", 0), 0u);
  EXPECT_EQ(CountReplies(sim, "HTTP/1.1 401"), 1);
  // The password reaches the device only inside the Digest response.
  for (const std::string& r : requests) EXPECT_EQ(r.find("secret"), std::string::npos);
}

// A refused password: with the same nonce the window comes back at once;
// with a fresh nonce the request is sent once more before it comes back.
TEST(OneStageUpgrade, RefusedPasswordAsksAgain) {
  struct Case {
    const char* nonce;
    std::deque<std::pair<std::string, std::string>> passwords;
    int pageRequestsBeforeConfirm;
  } cases[] = {
      {"fixed", {{"admin", "wrong"}, {"admin", "wrong2"}, {"admin", "secret"}}, 4},
      {"fresh", {{"admin", "wrong"}, {"admin", "secret"}}, 4},
  };
  int caseNumber = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nonce);
    const Hosts hosts = HostsFor(caseNumber++);
    SimRunner sim(SimArgs(hosts, {"--digest", "admin:secret", "--nonce", c.nonce}));
    UpgradeScript script;
    script.passwordEntries = c.passwords;
    const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), script);
    ExpectEndedWithZero(outcome);
    EXPECT_EQ(outcome.Count("password|"), static_cast<int>(c.passwords.size())) << outcome.Text();
    EXPECT_TRUE(outcome.Has("success|5.2.1")) << outcome.Text();
    const std::vector<std::string> lines = RequestLines(sim);
    int pageRequests = 0;
    for (const std::string& line : lines) {
      if (line.rfind("GET /admin/upgrade", 0) == 0) break;
      ++pageRequests;
    }
    EXPECT_EQ(pageRequests, c.pageRequestsBeforeConfirm);
  }
}

// The first TFTP port is taken: the listener takes the next one, and the
// upgrade request names it.
TEST(OneStageUpgrade, BusyTftpPortMovesToTheNextOne) {
  const Hosts hosts = HostsFor(14);
  int busy = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(busy, 0);
  sockaddr_in address = MakeAddress(hosts.pc, 6969);
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  SimRunner sim(SimArgs(hosts, {}));
  const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), {});
  close(busy);
  ExpectEndedWithZero(outcome);
  EXPECT_TRUE(outcome.Has("success|5.2.1")) << outcome.Text();
  const std::vector<std::string> requests = RequestLines(sim);
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[1].rfind("GET /admin/upgrade?tftp://" + hosts.pc + ":6970/kiv", 0), 0u) << requests[1];
}

TEST(OneStageUpgrade, NoAnswerToTheFirstRequest) {
  const Hosts hosts = HostsFor(4);
  SimRunner sim(SimArgs(hosts, {"--fault", "close"}));
  const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), {});
  ExpectEndedWithZero(outcome);
  EXPECT_TRUE(outcome.Has("error|Upgrade Failed: No Response From KIV")) << outcome.Text();
  EXPECT_TRUE(outcome.Has("flow returned"));
  EXPECT_EQ(outcome.Count("confirm|"), 0);
  EXPECT_EQ(sim.HttpRequests().size(), 1u);
}

// A device that accepts the connection and never answers is no answer once
// nothing has come for the silence bound.
TEST(OneStageUpgrade, StalledDeviceIsNoResponse) {
  const Hosts hosts = HostsFor(22);
  SimRunner sim(SimArgs(hosts, {"--fault", "hang"}));
  UpgradeTarget target = TargetOf(sim, hosts);
  target.httpTimeouts.silenceMs = 500;
  const UpgradeOutcome outcome = RunUpgrade(target, {});
  ExpectEndedWithZero(outcome);
  EXPECT_TRUE(outcome.Has("error|Upgrade Failed: No Response From KIV")) << outcome.Text();
  EXPECT_TRUE(outcome.Has("flow returned"));
  EXPECT_EQ(sim.HttpRequests().size(), 1u);
}

// The device was at the target version already, and after the reboot it
// answers with a page that shows no version: nothing proves the upgrade.
TEST(OneStageUpgrade, VersionReadBeforeTheUpgradeProvesNothing) {
  const Hosts hosts = HostsFor(23);
  SimRunner sim(SimArgs(hosts, {"--identity-version", "5.2.1", "--fault", "status:503", "--fault-path",
                                "/admin/advanced", "--fault-skip", "1"}));
  const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), {});
  ExpectEndedWithZero(outcome);
  EXPECT_TRUE(outcome.Has("error|Upgrade Failed: Version not matching")) << outcome.Text();
  EXPECT_EQ(outcome.Count("success|"), 0) << outcome.Text();
  EXPECT_EQ(CountReplies(sim, "HTTP/1.1 503"), 1);
}

TEST(OneStageUpgrade, DeviceReportingAnotherVersionFails) {
  const Hosts hosts = HostsFor(5);
  SimRunner sim(SimArgs(hosts, {"--report-version", "5.2.1 "}));
  const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), {});
  ExpectEndedWithZero(outcome);
  EXPECT_TRUE(outcome.Has("error|Upgrade Failed: Version not matching")) << outcome.Text();
  EXPECT_EQ(outcome.Count("success|"), 0);
  EXPECT_EQ(outcome.events.back(), "process ended");
}

// The device's TFTP packets as the sim logged them: what it received from
// the upgrader, in order.
std::vector<std::string> ReceivedByTheSim(const SimRunner& sim) {
  std::vector<std::string> received;
  for (const TftpPacket& p : sim.TftpPackets()) {
    if (!p.sentBySim) received.push_back(p.bytes);
  }
  return received;
}

int DataBlockOf(const std::string& packet) {
  if (packet.size() < 4 || packet[0] != 0 || packet[1] != 3) return -1;
  return (static_cast<unsigned char>(packet[2]) << 8) | static_cast<unsigned char>(packet[3]);
}

// Cancel pressed from another thread at a chosen moment: from then on nothing
// leaves the upgrader, although the message stays open for a while (the user
// reads it) before the process ends.
TEST(OneStageUpgrade, NothingIsSentAfterCancel) {
  struct Case {
    const char* name;
    std::string title, titleAfterAddress;  // Cancel is pressed when this title shows
    int errorBoxMs;                        // longer than what would follow without the stop
    int lastBlockReceived;                 // the last DATA block the device gets
    bool imageReceived;
  };
  // The sample image has 393,216 bytes: blocks 1 to 768 of 512 bytes and an
  // empty block 769. The title with 2048 bytes is shown once ACK 4 has come,
  // before block 5 is sent; the reboot wait lasts about a second here.
  const Case cases[] = {
      {"in the middle of the transfer", "title UploadProgress|Uploading Target Firmware to KIV@", " 2048/393216 Bytes",
       1500, 4, false},
      {"during the reboot wait", "title UploadProgress|Updating Target Firmware to KIV@", "", 3000, 769, true},
  };
  int caseNumber = 15;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Hosts hosts = HostsFor(caseNumber++);
    SimRunner sim(SimArgs(hosts, {}));
    UpgradeScript script;
    const std::string title = c.title + hosts.device + c.titleAfterAddress;
    script.cancelOn = title;
    script.errorBoxMs = c.errorBoxMs;
    const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), script);
    ExpectEndedWithZero(outcome);

    // Nothing shown after the press but the message. The upgrade command's
    // wait window may still close meanwhile: the transfer can reach the press
    // before the flow thread has seen that command's answer end.
    const auto press = std::find(outcome.events.begin(), outcome.events.end(), "cancel");
    ASSERT_NE(press, outcome.events.end()) << outcome.Text();
    EXPECT_NE(std::find(outcome.events.begin(), press, title), press) << outcome.Text();
    std::vector<std::string> afterPress(press + 1, outcome.events.end());
    std::erase(afterPress, "close Wait");
    EXPECT_EQ(afterPress, (std::vector<std::string>{"error|Upgrade Failed: User Abort", "process ended"}))
        << outcome.Text();

    // The device's log: the page and upgrade requests, then the blocks up to
    // the press and nothing after them (no block, no verification request).
    const std::vector<std::string> requests = RequestLines(sim);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("GET /admin/upgrade?tftp://", 0), 0u);
    const std::vector<std::string> received = ReceivedByTheSim(sim);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(DataBlockOf(received.back()), c.lastBlockReceived);
    int highest = 0;
    for (const std::string& packet : received) highest = std::max(highest, DataBlockOf(packet));
    EXPECT_EQ(highest, c.lastBlockReceived);
    bool imageReceived = false;
    for (const std::string& e : sim.Events()) imageReceived |= e.rfind("upgrade received", 0) == 0;
    EXPECT_EQ(imageReceived, c.imageReceived);
  }
}

// A device that never fetches its image, whatever it answered to the upgrade
// command, is reported after a bounded wait; one that fetches is served even
// when it answered with an error.
TEST(OneStageUpgrade, DeviceThatNeverFetchesIsReported) {
  struct Case {
    const char* name;
    std::vector<std::string> fault;
    uint32_t fetchWaitMs, fetchWaitAfterRefusalMs;  // the bound not meant is too long to reach
    const char* shown;
  };
  const Case cases[] = {
      {"refused",
       {"--fault", "status:500"},
       60000,
       1000,
       "error|Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 500 Internal Server Error)"},
      {"accepted",
       {"--fault", "status:200"},
       1000,
       60000,
       "error|Upgrade Failed: No Firmware Download Request From KIV"},
      {"no answer", {"--fault", "close"}, 1000, 60000, "error|Upgrade Failed: No Firmware Download Request From KIV"},
      {"refused but fetches", {"--fault", "status:503", "--fault-acts"}, 60000, 8000, "success|5.2.1"},
  };
  int caseNumber = 17;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Hosts hosts = HostsFor(caseNumber++);
    std::vector<std::string> args = {"--fault-path", "/admin/upgrade"};
    args.insert(args.end(), c.fault.begin(), c.fault.end());
    SimRunner sim(SimArgs(hosts, args));
    UpgradeTarget target = TargetOf(sim, hosts);
    target.fetchWaitMs = c.fetchWaitMs;
    target.fetchWaitAfterRefusalMs = c.fetchWaitAfterRefusalMs;
    const UpgradeOutcome outcome = RunUpgrade(target, {});
    ExpectEndedWithZero(outcome);
    const std::vector<std::string> shown = outcome.Lines(c.shown[0] == 'e' ? "error|" : "success|");
    EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << outcome.Text();
    EXPECT_EQ(outcome.events.back(), "process ended") << outcome.Text();
    if (c.shown[0] == 'e') {
      // The waiting window closes before the message; the device got nothing.
      ASSERT_GE(outcome.events.size(), 3u);
      EXPECT_EQ(outcome.events[outcome.events.size() - 3], "close DownloadWait") << outcome.Text();
      EXPECT_TRUE(ReceivedByTheSim(sim).empty());
    }
  }
}

// Cancel at every window: the run ends with exit code 0, with the message the
// window calls for, and nothing more reaches the device.
TEST(OneStageUpgrade, CancelAtEachWindow) {
  struct Case {
    const char* name;
    UpgradeScript script;
    bool protectedDevice;
    const char* error;      // nullptr: no message
    bool flowReturns;       // else the process is ended from inside
    size_t requestsAtMost;  // what the device may have seen
  };
  auto cancelAt = [](Progress window, int occurrence) {
    UpgradeScript s;
    s.cancelAt = {{window, occurrence}};
    return s;
  };
  UpgradeScript warning, address, confirm, password;
  warning.warningAnswers = {0};
  address.addressEntries = {""};
  confirm.confirmAnswers = {0};
  const char* abort = "error|Upgrade Failed: User Abort";
  const Case cases[] = {
      {"warning", warning, false, nullptr, true, 0},
      {"address", address, false, nullptr, true, 0},
      {"password", password, true, abort, false, 1},
      {"confirm", confirm, false, abort, true, 1},
      {"page request", cancelAt(Progress::Wait, 1), false, abort, false, 1},
      {"download wait", cancelAt(Progress::DownloadWait, 1), false, abort, false, 2},
      {"upload", cancelAt(Progress::UploadProgress, 1), false, abort, false, 2},
      {"verification", cancelAt(Progress::Wait, 3), false, abort, false, 3},
  };
  int caseNumber = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Hosts hosts = HostsFor(caseNumber++);
    std::vector<std::string> extra;
    if (c.protectedDevice) extra = {"--digest", "admin:secret"};
    SimRunner sim(SimArgs(hosts, extra));
    const UpgradeOutcome outcome = RunUpgrade(TargetOf(sim, hosts), c.script);
    ExpectEndedWithZero(outcome);
    EXPECT_EQ(outcome.Count("error|"), c.error ? 1 : 0) << outcome.Text();
    if (c.error) {
      EXPECT_TRUE(outcome.Has(c.error)) << outcome.Text();
    }
    EXPECT_EQ(outcome.Has("flow returned"), c.flowReturns) << outcome.Text();
    EXPECT_EQ(outcome.Count("success|"), 0);
    EXPECT_LE(sim.HttpRequests().size(), c.requestsAtMost);
  }
}

}  // namespace
