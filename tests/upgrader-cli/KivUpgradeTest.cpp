// kiv-upgrade against kiv-sim, each test in a network namespace of its own so
// that the device listens on port 80 and TFTP is served from port 69, as in
// the field. The reboot wait is the product's (30 s).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "SimRunner.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kDevice = "127.0.0.2";
constexpr int kUpgradeBoundSeconds = 90;  // 30 s of reboot wait and some

#define REQUIRE_PRIVATE_NETWORK() \
  if (!InPrivateNetwork()) GTEST_SKIP() << "cannot make a network namespace (unshare -rn)"

// A simulated device listening on port 80 of address and rebooting in one second, with any extra
// simulator options appended.
std::vector<std::string> SimArgs(const std::string& address, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--listen", address + ":80", "--reboot-seconds", "1"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// --yes skips the confirmation and --json sends the events to stdout; extra options are appended.
std::vector<std::string> UpgradeArgs(const std::string& device, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--device", device, "--local", "127.0.0.1", "--yes", "--json"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Writes under the gtest temporary directory; reusing a name overwrites the earlier file.
std::string WriteTempFile(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path) << text;
  return path;
}

// Stage names in the order they were emitted.
std::vector<std::string> Stages(const CliRun& run) {
  std::vector<std::string> stages;
  for (const json& event : run.EventsOf("stage")) stages.push_back(event["stage"]);
  return stages;
}

// A null value unless exactly one result event was emitted.
json Result(const CliRun& run) {
  const std::vector<json> results = run.EventsOf("result");
  return results.size() == 1 ? results[0] : json();
}

// Same as the fleet test's helper; each lives in its own translation unit's anonymous namespace,
// so the two do not clash.
size_t CountRecords(const SimRunner& sim, const std::string& kind) {
  size_t n = 0;
  for (const SimLogRecord& record : sim.LogRecords()) n += record.kind == kind ? 1 : 0;
  return n;
}

TEST(KivUpgrade, UpgradesADeviceAndReportsEveryStepInJson) {
  REQUIRE_PRIVATE_NETWORK();
  // The identity options set the version and serial that the page reports before the upgrade.
  SimRunner sim(SimArgs(kDevice, {"--identity-version", "5.1.6", "--identity-serial", "SN-1"}));
  CliRun run(UpgradeArgs(kDevice));
  ASSERT_EQ(run.Wait(kUpgradeBoundSeconds), 0) << run.Stderr();

  // No transition stage appears, since the identity event reports a single-stage upgrade.
  EXPECT_EQ(Stages(run), (std::vector<std::string>{"connecting", "fetch-wait", "upload", "reboot-wait", "verify"}));
  const std::vector<json> identity = run.EventsOf("identity");
  ASSERT_EQ(identity.size(), 1u);
  EXPECT_EQ(identity[0]["device"], "127.0.0.2");
  EXPECT_EQ(identity[0]["product"], "KIV-800");
  EXPECT_EQ(identity[0]["softwareVersion"], "5.1.6");
  EXPECT_EQ(identity[0]["serialNumber"], "SN-1");
  EXPECT_EQ(identity[0]["targetVersion"], "5.2.1");
  EXPECT_EQ(identity[0]["twoStages"], false);

  const std::vector<json> upload = run.EventsOf("upload");
  ASSERT_FALSE(upload.empty());
  // The last upload event reports the whole 393216-byte image as sent.
  EXPECT_EQ(upload.back()["bytesSent"], 393216);
  EXPECT_EQ(upload.back()["bytesTotal"], 393216);
  const std::vector<json> reboot = run.EventsOf("reboot-wait");
  ASSERT_FALSE(reboot.empty());
  EXPECT_EQ(reboot.front()["secondsElapsed"], 0);
  // The simulator reboots in one second, yet the wait runs from 0 to 29 of 30 seconds, so the
  // product's fixed wait is kept.
  EXPECT_EQ(reboot.back()["secondsElapsed"], 29);
  EXPECT_EQ(reboot.back()["secondsTotal"], 30);
  EXPECT_EQ(Result(run), json::parse(R"({"event":"result","device":"127.0.0.2","status":"upgraded",
                                         "exitStatus":0,"version":"5.2.1","message":""})"));
  // The result is always the last event on stdout.
  EXPECT_EQ(run.Events().back()["event"], "result");

  const std::vector<std::string> events = sim.Events();
  // The simulator's own log confirms that it received the full image and its version.
  EXPECT_NE(std::find(events.begin(), events.end(), "upgrade received 393216 bytes, version 5.2.1"), events.end());
  EXPECT_NE(run.Stderr().find("127.0.0.2: upgraded, the device reports version 5.2.1\n"), std::string::npos)
      << run.Stderr();
}

// The password from a file and from the environment, both devices at once.
TEST(KivUpgrade, AnswersDigestWithThePasswordFromAFileOrTheEnvironment) {
  REQUIRE_PRIVATE_NETWORK();
  // --digest makes the simulator demand digest authentication for user keeper; the nonce and qop
  // options shape its challenge.
  const std::vector<std::string> digest = {"--digest", "keeper:s3cret-pw", "--nonce", "fresh", "--qop", "auth"};
  SimRunner fileSim(SimArgs("127.0.0.2", digest));
  SimRunner envSim(SimArgs("127.0.0.3", digest));
  const std::string file = WriteTempFile("password", "s3cret-pw\n");
  CliRun fromFile(UpgradeArgs("127.0.0.2", {"--user", "keeper", "--password-file", file}));
  // The env map adds KIV_PW only to this child's environment.
  CliRun fromEnv(UpgradeArgs("127.0.0.3", {"--user", "keeper", "--password-env", "KIV_PW"}), {{"KIV_PW", "s3cret-pw"}});
  // Both runs proceed concurrently; they are only awaited one after the other.
  for (CliRun* run : {&fromFile, &fromEnv}) {
    ASSERT_EQ(run->Wait(kUpgradeBoundSeconds), 0) << run->Stderr();
    EXPECT_EQ(Result(*run)["version"], "5.2.1");
    // The password appears in neither output stream.
    EXPECT_EQ((run->Stdout() + run->Stderr()).find("s3cret"), std::string::npos);
  }
  for (SimRunner* sim : {&fileSim, &envSim}) {
    const std::vector<std::string> requests = sim->HttpRequests();
    ASSERT_FALSE(requests.empty());
    // The last request, the one that succeeded, carries a digest for user keeper.
    EXPECT_NE(requests.back().find("Authorization: Digest username=\"keeper\""), std::string::npos) << requests.back();
  }
}

// A refused or missing password ends the upgrade at once: the device is asked
// a bounded number of times and the image is never requested.
TEST(KivUpgrade, EndsWithPasswordRefusedWhenTheDeviceRefusesIt) {
  REQUIRE_PRIVATE_NETWORK();
  struct Case {
    std::string nonce;
    std::vector<std::string> extraArgs;
    std::string message;
    // The first without credentials, then the password; a fresh nonce in the
    // refusal earns it one resend.
    size_t requests;
  };
  const std::string wrong = WriteTempFile("wrong", "not-the-password\n");
  // Request counts traced: with a fixed nonce, the first request goes without credentials and one
  // goes with the wrong password, giving 2. A fresh nonce earns one silent resend, giving 3.
  // Without a password option, only the first request is sent, giving 1.
  const std::vector<Case> cases = {
      {"fixed", {"--password-file", wrong}, "the device refused the password", 2},
      {"fresh", {"--password-file", wrong}, "the device refused the password", 3},
      {"fixed", {}, "the device asks for a password: give it with --password-file or --password-env", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + ", nonce " + c.nonce);
    SimRunner sim(SimArgs(kDevice, {"--digest", "admin:right", "--nonce", c.nonce}));
    CliRun run(UpgradeArgs(kDevice, c.extraArgs));
    // 4 is the exit status of a refused or missing password.
    ASSERT_EQ(run.Wait(30), 4) << run.Stderr();
    EXPECT_EQ(Result(run)["status"], "password-refused");
    EXPECT_EQ(Result(run)["message"], c.message);
    EXPECT_EQ(sim.HttpRequests().size(), c.requests);
    // The run never gets past connecting, so the image is never requested.
    EXPECT_EQ(Stages(run), std::vector<std::string>{"connecting"});
  }
}

TEST(KivUpgrade, EndsWithNoAnswerWhenNothingListens) {
  REQUIRE_PRIVATE_NETWORK();
  CliRun run(UpgradeArgs("127.0.0.9"));
  ASSERT_EQ(run.Wait(60), 3) << run.Stderr();
  EXPECT_EQ(Result(run)["status"], "no-answer");
  EXPECT_EQ(Result(run)["message"], "Upgrade Failed: No Response From KIV");
  EXPECT_TRUE(run.EventsOf("identity").empty());
}

TEST(KivUpgrade, EndsWithWrongVersionWhenTheDeviceReportsAnother) {
  REQUIRE_PRIVATE_NETWORK();
  // The device reports 5.2.0-rc after the upgrade, which differs from the target 5.2.1, so the run
  // exits with 7.
  SimRunner sim(SimArgs(kDevice, {"--report-version", "5.2.0-rc"}));
  CliRun run(UpgradeArgs(kDevice));
  ASSERT_EQ(run.Wait(kUpgradeBoundSeconds), 7) << run.Stderr();
  EXPECT_EQ(Result(run), json::parse(R"({"event":"result","device":"127.0.0.2",
      "status":"wrong-version","exitStatus":7,"version":"5.2.0-rc",
      "message":"Upgrade Failed: Version not matching"})"));
}

TEST(KivUpgrade, EndsWithNeverFetchedWhenTheDeviceRefusesTheUpgrade) {
  REQUIRE_PRIVATE_NETWORK();
  // The simulator answers the upgrade command with 503, so exit status 8 follows and no image
  // datagram is ever sent.
  SimRunner sim(SimArgs(kDevice, {"--fault", "status:503", "--fault-path", "/admin/upgrade"}));
  CliRun run(UpgradeArgs(kDevice));
  ASSERT_EQ(run.Wait(60), 8) << run.Stderr();
  EXPECT_EQ(Result(run)["status"], "never-fetched");
  EXPECT_EQ(Result(run)["message"], "Upgrade Failed: KIV Refused Upgrade (HTTP/1.1 503 Service Unavailable)");
  EXPECT_EQ(CountRecords(sim, "TFTP-SENT"), 0u);
}

// Ctrl-C in the middle of the transfer: the upgrade ends as cancelled and not
// one more datagram or request reaches the device.
TEST(KivUpgrade, SigintInTheTransferStopsEverySend) {
  REQUIRE_PRIVATE_NETWORK();
  SimRunner sim(SimArgs(kDevice, {"--tftp-fault", "late-ack:20"}));
  CliRun run(UpgradeArgs(kDevice));
  bool midTransfer = false;
  for (int i = 0; i < 500 && !midTransfer; ++i) {
    // Waits for at least 50 received records, so the signal arrives in the middle of the transfer.
    midTransfer = CountRecords(sim, "TFTP-RECEIVED") >= 50;
    if (!midTransfer) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(midTransfer) << run.Stderr();
  kill(run.Pid(), SIGINT);
  ASSERT_EQ(run.Wait(10), 5) << run.Stderr();
  const size_t received = CountRecords(sim, "TFTP-RECEIVED");
  const size_t requests = CountRecords(sim, "HTTP-REQUEST");
  // Neither the TFTP nor the HTTP counts may grow in the 1.5 s after the process has ended.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(CountRecords(sim, "TFTP-RECEIVED"), received);
  EXPECT_EQ(CountRecords(sim, "HTTP-REQUEST"), requests);
  EXPECT_LT(received, 768u);  // 393,216 bytes are 769 blocks of 512
  EXPECT_EQ(Result(run)["status"], "cancelled");
  EXPECT_EQ(Result(run)["message"], "Upgrade Failed: User Abort (Interrupt)");
}

// What is refused before anything is sent.
TEST(KivUpgrade, RefusesABadCommandLineBeforeSendingAnything) {
  REQUIRE_PRIVATE_NETWORK();
  // The simulator runs only to record any contact, which must not happen (checked after the loop).
  SimRunner sim(SimArgs(kDevice));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--device", kDevice}, "kiv-upgrade: no terminal to confirm on: give --yes to upgrade without asking\n"},
      {{"--device", "127.0.0.256", "--yes"}, "kiv-upgrade: the device is not an IPv4 address: 127.0.0.256\n"},
      {{"--device", kDevice, "--device", "127.0.0.02", "--yes"},
       "kiv-upgrade: the device 127.0.0.02 is listed twice\n"},
      {{"--device", kDevice, "--device", "127.0.0.3"}, "kiv-upgrade: several devices are upgraded only with --yes\n"},
      {{"--device", kDevice, "--yes", "--password-env", "KIV_UNSET_VARIABLE"},
       "kiv-upgrade: the environment variable KIV_UNSET_VARIABLE is not set\n"},
      {{"--device", kDevice, "--yes", "--password-file", "/nonexistent/pw"},
       "kiv-upgrade: cannot read /nonexistent/pw\n"},
      {{"--yes"}, "kiv-upgrade: no device given (--device or --devices)\n"},
  };
  for (const Case& c : cases) {
    CliRun run(c.args);
    EXPECT_EQ(run.Wait(10), 2) << c.message;
    EXPECT_EQ(run.Stderr(), c.message);
    EXPECT_EQ(run.Stdout(), "");
  }
  // Not one record means that no case reached the device.
  EXPECT_TRUE(sim.LogRecords().empty());
}

}  // namespace

namespace {

TEST(KivUpgrade, EndsWithTransferFailedWhenTheDeviceStopsAcknowledging) {
  REQUIRE_PRIVATE_NETWORK();
  // The simulator stops acknowledging TFTP, so the run exits with 6.
  SimRunner sim(SimArgs(kDevice, {"--tftp-fault", "no-ack"}));
  CliRun run(UpgradeArgs(kDevice));
  ASSERT_EQ(run.Wait(kUpgradeBoundSeconds), 6) << run.Stderr();
  EXPECT_EQ(Result(run)["status"], "transfer-failed");
  EXPECT_EQ(Result(run)["message"], "Upgrade Failed: Firmware Upload Incomplete");
}

// On a terminal the device is shown and the user asked; "n" sends nothing more.
TEST(KivUpgrade, AsksOnATerminalAndStopsAtNo) {
  REQUIRE_PRIVATE_NETWORK();
  SimRunner sim(SimArgs(kDevice, {"--identity-version", "5.1.6"}));
  // script runs kiv-upgrade in a pseudo-terminal so that it sees a terminal to ask on, and printf
  // feeds it "n". The typescript goes to /dev/null, and the terminal output comes back through the
  // pipe.
  const std::string command = std::string("printf 'n\\n' | script -qec '") + KIV_UPGRADE_PROGRAM +
                              " --device 127.0.0.2 --local 127.0.0.1' /dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
  // release() keeps unique_ptr from calling pclose a second time, and lets the exit status be read
  // here.
  const int status = pclose(pipe.release());
  ASSERT_TRUE(WIFEXITED(status)) << output;
  // Declining gives the same exit status, 5, as an interrupt.
  EXPECT_EQ(WEXITSTATUS(status), 5) << output;
  EXPECT_NE(output.find("127.0.0.2: KIV-800, MAC 00:0E:08:3A:11:C5"), std::string::npos) << output;
  EXPECT_NE(output.find("Upgrade KIV@127.0.0.2 from 5.1.6 to 5.2.1? [y/N] "), std::string::npos) << output;
  EXPECT_NE(output.find("Upgrade Failed: User Abort (not confirmed) (exit status 5)"), std::string::npos) << output;
  const std::vector<std::string> requests = sim.HttpRequests();
  // Only the identity page was requested; after "n", no upgrade request follows.
  ASSERT_EQ(requests.size(), 1u);
  // rfind at position 0 is a prefix test; any HTTP/1.x minor version passes.
  EXPECT_EQ(requests[0].rfind("GET /admin/advanced HTTP/1.", 0), 0u) << requests[0];
}

}  // namespace
