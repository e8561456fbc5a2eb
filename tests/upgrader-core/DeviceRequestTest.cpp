// The request worker: the wait window around each attempt and the password loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "Clock.h"
#include "DeviceRequest.h"
#include "HostOrderAddress.h"
#include "MakeAddress.h"
#include "Platform.h"
#include "ScriptedHttpServer.h"
#include "ScriptedUi.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"

namespace {

const char kOkPage[] = "HTTP/1.1 200 OK\r\n\r\n<td>Software Version:</td><td>5.1.6</td>";
using Progress = UpgradeUi::Progress;

bool Authorized(const std::string& request) { return request.find("Authorization: Digest") != std::string::npos; }

class RunDeviceRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { std::strcpy(Context().deviceAddressText, "127.0.5.10"); }

  int Run(const ScriptedHttpServer& server) {
    return RunDeviceRequest(0, 23456, server.Address(), server.Port(), "/admin/advanced", ReplyBuffer(),
                            kReplyCapacity);
  }

  // The password windows shown, in order ("password|refused|<user>" after a refusal).
  std::vector<std::string> PasswordEvents() const {
    std::vector<std::string> shown;
    for (const std::string& event : ui_.Events()) {
      if (event.rfind("password|", 0) == 0) shown.push_back(event);
    }
    return shown;
  }

  ScriptedUi ui_;
  UpgraderTestScope upgrader_{&ui_};
};

TEST_F(RunDeviceRequestTest, DeviceWithoutPasswordNeedsOneAttempt) {
  ScriptedHttpServer server("127.0.5.10", [](const std::string&, int) { return kOkPage; });
  EXPECT_EQ(Run(server), static_cast<int>(std::strlen(kOkPage)));
  EXPECT_EQ(ui_.Events(), (std::vector<std::string>{"open Wait|Connecting with KIV@127.0.5.10|100", "close Wait"}));
  EXPECT_FALSE(ui_.IsOpen(Progress::Wait));
}

TEST_F(RunDeviceRequestTest, UnreachableDeviceGivesZero) {
  int port;
  {
    ScriptedHttpServer closed("127.0.5.10", [](const std::string&, int) { return ""; });
    port = closed.Port();
  }
  ScriptedHttpServer server("127.0.5.10", [](const std::string&, int) { return ""; });
  EXPECT_EQ(
      RunDeviceRequest(0, 23456, server.Address(), static_cast<uint16_t>(port), "/", ReplyBuffer(), kReplyCapacity), 0);
  EXPECT_EQ(ui_.CountEvents("password|"), 0);
}

TEST_F(RunDeviceRequestTest, ChallengeAsksForThePasswordThenSucceeds) {
  ScriptedHttpServer server("127.0.5.10", [](const std::string& request, int) {
    return Authorized(request) ? std::string(kOkPage) : ChallengeReply("n1", ", qop=\"auth\"");
  });
  ui_.passwordEntries.push_back({"admin", "pw"});
  EXPECT_EQ(Run(server), static_cast<int>(std::strlen(kOkPage)));
  EXPECT_EQ(ui_.CountEvents("password|"), 1);
  EXPECT_EQ(ui_.CountEvents("open Wait|"), 2);
  EXPECT_EQ(ui_.CountEvents("close Wait"), 2);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(RunDeviceRequestTest, RefusalWithTheSameNonceAsksAgainEveryTime) {
  // the device refuses the first two passwords, always with the same nonce
  ScriptedHttpServer server("127.0.5.10", [](const std::string&, int index) {
    return index < 3 ? ChallengeReply("same", ", qop=\"auth\"") : std::string(kOkPage);
  });
  ui_.passwordEntries = {{"admin", "wrong1"}, {"admin", "wrong2"}, {"admin", "right"}};
  EXPECT_GT(Run(server), 0);
  EXPECT_EQ(PasswordEvents(),
            (std::vector<std::string>{"password|admin", "password|refused|admin", "password|refused|admin"}));
  EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(RunDeviceRequestTest, RefusalWithAFreshNonceIsResentOnceSilently) {
  ScriptedHttpServer server("127.0.5.10", [](const std::string&, int index) {
    return index < 3 ? ChallengeReply("fresh" + std::to_string(index), ", qop=\"auth\"") : std::string(kOkPage);
  });
  ui_.passwordEntries = {{"admin", "pw1"}, {"admin", "pw2"}};
  EXPECT_GT(Run(server), 0);
  // request 0: no password; 1: first password, refused with a new nonce;
  // 2: the silent resend, refused again; 3: after the second password entry
  EXPECT_EQ(PasswordEvents(), (std::vector<std::string>{"password|admin", "password|refused|admin"}));
  std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_FALSE(Authorized(requests[0]));
  for (int i = 1; i < 4; ++i) {
    EXPECT_NE(requests[i].find(",nc=000000001,"), std::string::npos) << requests[i];
  }
}

TEST_F(RunDeviceRequestTest, PasswordAlreadyKnownIsUsedWithoutAsking) {
  // a later request of the run (the upgrade command) after a password was set
  ScriptedHttpServer server("127.0.5.10", [](const std::string& request, int) {
    return Authorized(request) ? std::string(kOkPage) : ChallengeReply("n1");
  });
  ui_.passwordEntries.push_back({"admin", "pw"});
  ASSERT_GT(Run(server), 0);
  EXPECT_GT(Run(server), 0);
  EXPECT_EQ(ui_.CountEvents("password|"), 1);
  EXPECT_EQ(server.Requests().size(), 3u);
}

// Waits as long as on the real clock, counting them; the time is the real
// one, or one that stands still.
class WaitCountingClock final : public Clock {
 public:
  explicit WaitCountingClock(std::optional<uint32_t> stillAtMs = std::nullopt) : stillAtMs_(stillAtMs) {}
  uint32_t NowMs() override {
    if (stillAtMs_) return *stillAtMs_;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  void SleepMs(uint32_t ms) override {
    ++waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  bool WaitReadable(int fd, uint32_t ms) override {
    ++waits;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(ms)) > 0;
  }
  std::atomic<int> waits{0};

 private:
  const std::optional<uint32_t> stillAtMs_;
};

// The bar moves a step per ten milliseconds waited, while the calling thread
// sleeps until the worker ends and wakes only to move the bar.
TEST_F(RunDeviceRequestTest, BarMovesWhileTheDeviceIsSlow) {
  const WaitCountingClock& clock = upgrader_.UseClock<WaitCountingClock>();
  ScriptedHttpServer server("127.0.5.10", [](const std::string&, int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return std::string(kOkPage);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_GT(Run(server), 0);
  const auto elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ui_.LastPosition(Progress::Wait), 2);
  EXPECT_LE(ui_.LastPosition(Progress::Wait), elapsedMs / 10);
  EXPECT_GE(clock.waits.load(), 2);
  EXPECT_LE(clock.waits.load(), elapsedMs / 50 + 2) << "a wake-up per 50 ms at most";
}

// A window that moves its own bar is told where the bar stands at any time
// (a step per 10 ms, the first after 10 ms, round to 0 after 100), and the
// calling thread then wakes only when the worker ends.
TEST_F(RunDeviceRequestTest, WindowThatMovesItsBarLetsTheCallerSleep) {
  const WaitCountingClock& clock = upgrader_.UseClock<WaitCountingClock>(1000u);  // standing still
  ui_.animate = true;
  ScriptedHttpServer server("127.0.5.10", [](const std::string&, int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return std::string(kOkPage);
  });
  EXPECT_GT(Run(server), 0);
  EXPECT_LE(clock.waits.load(), 2);
  EXPECT_EQ(ui_.CountEvents("animate Wait|10"), 1);
  const std::function<int(uint32_t)> positionAt = ui_.Animation(Progress::Wait);
  ASSERT_TRUE(positionAt);
  const struct {
    uint32_t nowMs;
    int position;
  } cases[] = {{1000, -1}, {1009, -1}, {1010, 0}, {1025, 1}, {1999, 98}, {2010, 100}, {2020, 0}, {3030, 0}};
  for (const auto& c : cases) EXPECT_EQ(positionAt(c.nowMs), c.position) << c.nowMs;
}

// Records on which thread the error box was asked for.
class ThreadCheckingUi : public ScriptedUi {
 public:
  std::thread::id expected = std::this_thread::get_id();
  void ShowUpgradeError(const std::string& text) override {
    ScriptedUi::ShowUpgradeError(text + (std::this_thread::get_id() == expected ? " (calling thread)" : " (worker)"));
  }
};

TEST(RunDeviceRequestDeathTest, FailureOnTheWorkerIsShownByTheCallingThread) {
  const uint32_t local = HostOrderAddress("127.0.5.6");
  std::vector<int> holders;  // every local port the request may use is taken
  for (int i = 0; i < 101; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = MakeAddress(local, static_cast<uint16_t>(23456 + i));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      for (int h : holders) close(h);
      GTEST_SKIP() << "port " << 23456 + i << " on 127.0.5.6 is taken by another test";
    }
    holders.push_back(fd);
  }
  ThreadCheckingUi ui;
  UpgraderTestScope upgrader(&ui);
  SetEndProcessHook([&ui] {
    for (const std::string& e : ui.Events()) fprintf(stderr, "%s\n", e.c_str());
  });
  EXPECT_EXIT(RunDeviceRequest(local, 23456, local, 80, "/", ReplyBuffer(), kReplyCapacity),
              ::testing::ExitedWithCode(0),
              "open Wait\\|Connecting with KIV@[^\n]*\n"
              "error\\|Upgrade Failed: Can't bind HTTP socket \\(calling thread\\)");
  for (int h : holders) close(h);
}

}  // namespace
