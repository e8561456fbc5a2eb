// Many devices at once: a process per device, -j at a time, each serving TFTP
// from its own port; the summary and the fleet's exit status.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "FleetUpgrade.h"
#include "SimRunner.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Skips rather than fails when main() could not move the tests into a namespace of their own.
#define REQUIRE_PRIVATE_NETWORK() \
  if (!InPrivateNetwork()) GTEST_SKIP() << "cannot make a network namespace (unshare -rn)"

std::string FleetAddress(int n) { return "127.0.1." + std::to_string(n); }

// Yields an empty string when popen fails or nothing answers within curl's five-second limit.
std::string PageOf(const std::string& address) {
  const std::string command = "curl -s --max-time 5 http://" + address + "/admin/advanced";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string page;
  char buffer[4096];
  size_t n = 0;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) page.append(buffer, n);
  return page;
}

// The TFTP port the device was told to fetch from ("upgrade begin tftp://a:PORT/...").
int FetchPort(const SimRunner& sim) {
  for (const std::string& event : sim.Events()) {
    int port = 0;
    // sscanf returns 1 only when the fixed prefix matches and a port number follows; the first
    // such event wins, and -1 means none named a port.
    if (std::sscanf(event.c_str(), "upgrade begin tftp://127.0.0.1:%d/", &port) == 1) return port;
  }
  return -1;
}

size_t CountRecords(const SimRunner& sim, const std::string& kind) {
  size_t n = 0;
  for (const SimLogRecord& record : sim.LogRecords()) n += record.kind == kind ? 1 : 0;
  return n;
}

json Summary(const CliRun& run) {
  const std::vector<json> summaries = run.EventsOf("summary");
  // Gives a null value unless exactly one summary event was emitted.
  return summaries.size() == 1 ? summaries[0] : json();
}

TEST(KivUpgradeFleet, UpgradesEightDevicesAtOnceEachFromItsOwnTftpPort) {
  REQUIRE_PRIVATE_NETWORK();
  std::vector<std::unique_ptr<SimRunner>> sims;
  // Starts with a comment line, and puts a blank line and an indented address before device 4, so
  // the list parser must skip comments and blanks and trim leading space.
  std::string list = "# site A\n";
  for (int n = 1; n <= 8; ++n) {
    sims.push_back(std::make_unique<SimRunner>(
        std::vector<std::string>{"--listen", FleetAddress(n) + ":80", "--reboot-seconds", "1"}));
    list += (n == 4 ? "\n  " : "") + FleetAddress(n) + "\n";
  }
  const std::string file = testing::TempDir() + "/devices";
  std::ofstream(file) << list;

  // With -j 8, all eight upgrades may run at once.
  CliRun run({"--devices", file, "-j", "8", "--local", "127.0.0.1", "--yes", "--json"});
  ASSERT_EQ(run.Wait(120), 0) << run.Stderr();

  std::set<int> ports;
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(FleetAddress(n));
    EXPECT_NE(PageOf(FleetAddress(n)).find("Software Version:</td><td>5.2.1</td>"), std::string::npos);
    ports.insert(FetchPort(*sims[n - 1]));
  }
  // Eight concurrent upgrades used eight distinct TFTP ports, 69 through 76.
  EXPECT_EQ(ports, (std::set<int>{69, 70, 71, 72, 73, 74, 75, 76}));

  const json summary = Summary(run);
  EXPECT_EQ(summary["upgraded"], 8);
  EXPECT_EQ(summary["failed"], 0);
  EXPECT_EQ(summary["exitStatus"], 0);
  ASSERT_EQ(summary["devices"].size(), 8u);
  for (int n = 1; n <= 8; ++n) {
    // The summary lists the devices in the order of the file, not in the order they finished.
    EXPECT_EQ(summary["devices"][n - 1]["device"], FleetAddress(n));
    EXPECT_EQ(summary["devices"][n - 1]["version"], "5.2.1");
  }
  EXPECT_EQ(run.EventsOf("result").size(), 8u);
  EXPECT_NE(run.Stderr().find("summary: 8 upgraded, 0 failed\n"), std::string::npos) << run.Stderr();
}

TEST(KivUpgradeFleet, FailedDevicesMakeTheExitStatusAndTheSummary) {
  REQUIRE_PRIVATE_NETWORK();
  // No simulator is started, so nothing answers at either address and both devices fail the same
  // way, giving exit status 3.
  CliRun run({"--device", FleetAddress(1), "--device", FleetAddress(2), "-j", "2", "--local", "127.0.0.1", "--yes"});
  ASSERT_EQ(run.Wait(60), 3) << run.Stderr();
  const std::string err = run.Stderr();
  EXPECT_NE(err.find("summary: 0 upgraded, 2 failed\n"
                     "  127.0.1.1  no-answer  Upgrade Failed: No Response From KIV\n"
                     "  127.0.1.2  no-answer  Upgrade Failed: No Response From KIV\n"),
            std::string::npos)
      << err;
  // The second device was actually contacted, not skipped after the first failure.
  EXPECT_NE(err.find("127.0.1.2: connecting\n"), std::string::npos) << err;
  // Without --json, nothing goes to stdout.
  EXPECT_EQ(run.Stdout(), "");  // no --json
}

// SIGINT to kiv-upgrade alone: it is passed on, each transfer stops, devices
// not yet started are not started.
TEST(KivUpgradeFleet, SigintCancelsEveryRunningUpgradeAndStartsNoOther) {
  REQUIRE_PRIVATE_NETWORK();
  std::vector<std::unique_ptr<SimRunner>> sims;
  for (int n = 1; n <= 2; ++n) {
    sims.push_back(std::make_unique<SimRunner>(
        std::vector<std::string>{"--listen", FleetAddress(n) + ":80", "--tftp-fault", "late-ack:20"}));
  }
  CliRun run({"--device", FleetAddress(1), "--device", FleetAddress(2), "--device", FleetAddress(3), "-j", "2",
              "--local", "127.0.0.1", "--yes", "--json"});
  bool bothInTransfer = false;
  // Polls at most 500 times every 20 ms, about ten seconds, until each simulator has logged at
  // least 20 received TFTP records.
  for (int i = 0; i < 500 && !bothInTransfer; ++i) {
    bothInTransfer = CountRecords(*sims[0], "TFTP-RECEIVED") >= 20 && CountRecords(*sims[1], "TFTP-RECEIVED") >= 20;
    if (!bothInTransfer) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(bothInTransfer) << run.Stderr();
  kill(run.Pid(), SIGINT);
  // 5 is the exit status of a cancelled run.
  ASSERT_EQ(run.Wait(10), 5) << run.Stderr();
  std::vector<size_t> received;
  for (const auto& sim : sims) received.push_back(CountRecords(*sim, "TFTP-RECEIVED"));
  // The counts are taken as soon as kiv-upgrade has ended and must not grow over the next 1.5 s,
  // so no transfer outlived the process.
  std::this_thread::sleep_for(1500ms);
  for (size_t i = 0; i < sims.size(); ++i) EXPECT_EQ(CountRecords(*sims[i], "TFTP-RECEIVED"), received[i]);

  const json devices = Summary(run)["devices"];
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0]["message"], "Upgrade Failed: User Abort (Interrupt)");
  EXPECT_EQ(devices[1]["message"], "Upgrade Failed: User Abort (Interrupt)");
  // The third device would only have started after a slot of -j 2 freed up.
  EXPECT_EQ(devices[2]["message"], "not started");
  for (const json& device : devices) EXPECT_EQ(device["status"], "cancelled");
}

TEST(KivUpgradeFleet, ExitStatusIsTheSharedFailureOrOne) {
  struct Case {
    std::vector<int> statuses;
    int expected;
  };
  // Traced cases: all zero gives 0; {0,7,0} gives 7 because only one failure appears; {3,0,3}
  // gives 3 because the failures agree; {3,7} and {0,4,6,4} give 1 because the failures differ.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 0}, {{0, 7, 0}, 7}, {{3, 0, 3}, 3}, {{3, 7}, 1}, {{5, 5, 5}, 5}, {{0, 4, 6, 4}, 1},
  };
  for (const Case& c : cases) {
    json results = json::array();
    for (int status : c.statuses) results.push_back({{"exitStatus", status}});
    // The dump and parse round trip converts the array to nlohmann::ordered_json, the type
    // FleetExitStatus takes.
    EXPECT_EQ(FleetExitStatus(nlohmann::ordered_json::parse(results.dump())), c.expected) << results;
  }
}

}  // namespace
