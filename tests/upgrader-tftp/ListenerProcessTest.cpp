// The listener thread as the product runs it: started by StartTftpListener in
// a child process, serving one or two stages to the test's client, running the
// end of each stage and ending the process itself. The child's windows are
// recorded in a file that the test reads after the child has ended.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "ChildProcess.h"
#include "ScriptedDeviceRequester.h"
#include "ScriptedUi.h"
#include "SkipSleepClock.h"
#include "TemporaryFolder.h"
#include "TftpFixture.h"
#include "TftpServer.h"
#include "TftpTestPeer.h"

namespace {

const uint32_t kServerAddress = Loopback(50);
const uint32_t kDeviceAddress = Loopback(51);
const std::vector<uint8_t> kTargetImage = RandomImage(3000, 21);
const std::vector<uint8_t> kTransitionImage = RandomImage(2000, 22);

// The upgrader's side, in the child. Never returns.
// cancelIn: the window in which the user presses Cancel as it opens, if any.
[[noreturn]] void RunListenerChild(const std::string& eventFile, bool twoStage, uint16_t firstPort, int portPipe,
                                   const UpgradeUi::Progress* cancelIn) {
  auto* ui = new ScriptedUi;  // lives until the process ends
  ui->SetEventFile(eventFile);
  if (cancelIn) ui->CancelProgressAt(*cancelIn, 1);
  SetUi(ui);
  static SkipSleepClock clock;
  SetClock(&clock);
  UpgradeContext& context = Context();
  context.targetImage = {kTargetImage.data(), static_cast<uint32_t>(kTargetImage.size())};
  context.transitionImage = {kTransitionImage.data(), static_cast<uint32_t>(kTransitionImage.size())};
  context.SetStage(twoStage ? UpgradeStage::Transition : UpgradeStage::Target);
  context.tftpFileName.Set(twoStage ? "/kiv4d2.bi0" : "/kiv4d2.bi1");
  snprintf(context.deviceAddressText, sizeof context.deviceAddressText, "127.0.6.9");
  snprintf(context.targetVersion, sizeof context.targetVersion, "5.2.1");
  snprintf(context.transitionVersion, sizeof context.transitionVersion, "3.1.7");
  context.firstTftpPort = firstPort;
  context.deviceAddress = kDeviceAddress;
  static ScriptedDeviceRequester device;
  if (twoStage)
    device.Script({{100, "3.1.7"}, {100, "5.2.1"}});
  else
    device.Script({{100, "5.2.1"}});
  SetDeviceRequester(&device);

  uint16_t port = StartTftpListener(kServerAddress);
  (void)!write(portPipe, &port, sizeof port);
  // What the main flow does in a two-stage upgrade: a fresh name once the
  // listener has moved on to the target stage.
  for (int i = 0; i < 15000; ++i) {
    if (twoStage && context.Stage() == UpgradeStage::Target) {
      context.tftpFileName.Set("/kiv7fff.bi1");
      twoStage = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  _exit(9);  // the listener should have ended the process long before
}

// The waiting window as it opens, told the port served.
std::string OpenDownloadWaitEvent(uint16_t port) {
  return "open DownloadWait|Waiting For Firmware Download Request From KIV|1000|port " + std::to_string(port);
}

std::vector<std::string> StageEvents(const std::string& word, uint32_t size, uint16_t port) {
  const uint32_t blocks = size / 512 + 1;
  std::vector<std::string> events = {OpenDownloadWaitEvent(port), "close DownloadWait",
                                     "open UploadProgress|Uploading Firmware To KIV|" + std::to_string(blocks)};
  for (uint32_t block = 1; block <= blocks + 1; ++block) {
    uint32_t acknowledged = std::min(size, (block - 1) * 512);
    events.push_back("title UploadProgress|Uploading " + word + " Firmware to KIV@127.0.6.9 " +
                     std::to_string(acknowledged) + "/" + std::to_string(size) + " Bytes");
  }
  events.push_back("title UploadProgress|Updating " + word + " Firmware to KIV@127.0.6.9");
  events.push_back("close UploadProgress");
  return events;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ListenerProcess : public ::testing::Test {
 protected:
  // Starts the child and returns the port it reports, 0 when it did not.
  uint16_t StartChild(bool twoStage, uint16_t firstPort, const UpgradeUi::Progress* cancelIn = nullptr) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 0;
    child_ = std::make_unique<ChildProcess>([&]() -> int {
      close(pipeFds[0]);
      RunListenerChild(eventFile_, twoStage, firstPort, pipeFds[1], cancelIn);
    });
    close(pipeFds[1]);
    uint16_t port = 0;
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 5000) == 1 && read(pipeFds[0], &port, sizeof port) != sizeof port) {
      port = 0;
    }
    close(pipeFds[0]);
    return port;
  }

  TemporaryFolder folder_{"upgrader-tftp-events"};
  const std::string eventFile_ = (folder_ / "events").string();
  std::unique_ptr<ChildProcess> child_;
};

TEST_F(ListenerProcess, ServesTheTargetStageFromTheFirstFreePortThenEndsTheProcess) {
  const uint16_t first = geteuid() == 0 ? 69 : 47269;
  UdpSocket taken69(kServerAddress, first), taken70(kServerAddress, first + 1);
  const uint16_t port = StartChild(false, first);
  ASSERT_GT(child_->Pid(), 0);
  EXPECT_EQ(port, first + 2);

  UdpSocket client(kDeviceAddress);
  FetchOutcome outcome = Fetch(client, kServerAddress, port, "/kiv4d2.bi1");
  const ChildProcess::Ending ending = child_->Wait(std::chrono::seconds(10));
  ASSERT_TRUE(outcome.completed);
  EXPECT_TRUE(outcome.data == kTargetImage);
  ASSERT_TRUE(ending.ended) << "the listener did not end the process";
  ASSERT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.exitCode, 0);

  // The waiting window names the port actually served, not the first one tried.
  std::vector<std::string> expected = StageEvents("Target", 3000, first + 2);
  expected.push_back("success|5.2.1");
  EXPECT_EQ(ReadLines(eventFile_), expected);
}

TEST_F(ListenerProcess, TwoStagesServeTheTransitionImageThenTheTargetImage) {
  const uint16_t port = StartChild(true, 47369);
  ASSERT_GT(child_->Pid(), 0);
  ASSERT_NE(port, 0);

  UdpSocket client(kDeviceAddress);
  FetchOutcome transition = Fetch(client, kServerAddress, port, "/kiv4d2.bi0");
  // The second request is refused until the listener waits again with the
  // new name; the client keeps asking.
  FetchOutcome target = Fetch(client, kServerAddress, port, "/kiv7fff.bi1");
  const ChildProcess::Ending ending = child_->Wait(std::chrono::seconds(10));
  ASSERT_TRUE(transition.completed);
  EXPECT_TRUE(transition.data == kTransitionImage);
  ASSERT_TRUE(target.completed);
  EXPECT_TRUE(target.data == kTargetImage);
  ASSERT_TRUE(ending.ended);
  ASSERT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.exitCode, 0);

  std::vector<std::string> expected = StageEvents("Transition", 2000, port);
  for (const std::string& e : StageEvents("Target", 3000, port)) expected.push_back(e);
  expected.push_back("success|5.2.1");
  EXPECT_EQ(ReadLines(eventFile_), expected);
}

// Cancel in either window ends the process with "Upgrade Failed: User Abort";
// the device is sent nothing more, not even an ERROR packet.
TEST_F(ListenerProcess, CancelEndsTheProcessAndSendsTheDeviceNothing) {
  using Window = UpgradeUi::Progress;
  struct Case {
    Window window;
    std::vector<std::string> events;  // after the waiting window's opening
  };
  const Case cases[] = {
      {Window::DownloadWait, {"close DownloadWait", "error|Upgrade Failed: User Abort"}},
      {Window::UploadProgress,
       {"close DownloadWait", "open UploadProgress|Uploading Firmware To KIV|6", "close UploadProgress",
        "error|Upgrade Failed: User Abort"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ScriptedUi::Name(c.window));
    truncate(eventFile_.c_str(), 0);
    UdpSocket client(kDeviceAddress);
    const uint16_t port = StartChild(false, 47469, &c.window);
    ASSERT_GT(child_->Pid(), 0);
    if (port != 0) {
      // Cancelled while waiting, the child may be gone before it names a port.
      client.SendTo(ReadRequest("/kiv4d2.bi1"), kServerAddress, port);
    }
    const ChildProcess::Ending ending = child_->Wait(std::chrono::seconds(10));
    ASSERT_TRUE(ending.ended);
    ASSERT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.exitCode, 0);
    std::vector<uint8_t> packet;
    EXPECT_FALSE(client.Receive(packet, 50)) << "sent " << OpcodeOf(packet);
    // Cancelled while waiting, the child may end before it reports its port,
    // which is then the first one tried.
    std::vector<std::string> expected{OpenDownloadWaitEvent(port != 0 ? port : 47469)};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(ReadLines(eventFile_), expected);
  }
}

}  // namespace
