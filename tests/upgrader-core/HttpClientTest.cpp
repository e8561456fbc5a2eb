// The HTTP exchange against a scripted device on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DialogLogic.h"
#include "HttpClient.h"
#include "Platform.h"
#include "ScriptedHttpServer.h"
#include "ScriptedUi.h"
#include "UpgradeContext.h"

namespace {

constexpr uint16_t kFirstLocalPort = 23456;
const char kOkPage[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body><table>"
    "<tr><td>Product Name:</td><td>KIV-800</td></tr>"
    "<tr><td>Software Version:</td><td>5.1.6</td></tr></table></body></html>";

uint32_t Loopback(const char* text) {
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return ntohl(a.s_addr);
}

class HttpGetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Context().auth = AuthState{};
    Context().identity = DeviceIdentity{};
    SetUi(&ui_);
    SetTraceSink([this](const std::string& line) { trace_.push_back(line); });
  }
  void TearDown() override {
    SetTraceSink(nullptr);
    SetUi(nullptr);
  }

  int Get(const ScriptedHttpServer& server, const char* path, uint32_t local = 0) {
    return HttpGet(local, kFirstLocalPort, server.Address(), server.Port(), path, ReplyBuffer(),
                   kReplyCapacity);
  }

  ScriptedUi ui_;
  std::vector<std::string> trace_;
};

TEST_F(HttpGetTest, DeviceWithoutPasswordGetsTheThreeLineRequest) {
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int) { return kOkPage; });
  EXPECT_EQ(Get(server, "/admin/advanced"), static_cast<int>(std::strlen(kOkPage)));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET /admin/advanced HTTP/1.1\r\nHost: 127.0.5.1\r\n\r\n");
  EXPECT_STREQ(ReplyBuffer(), kOkPage);
  EXPECT_STREQ(Context().identity.productName, "KIV-800");
  EXPECT_STREQ(Context().identity.softwareVersion, "5.1.6");
}

TEST_F(HttpGetTest, ChallengeReturnsMinusOneAndLeavesTheIdentity) {
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int) {
    return ChallengeReply("n1", ", qop=\"auth\"") + "<td>MAC Address:</td><td>00:0E:08:00:00:01";
  });
  EXPECT_EQ(Get(server, "/admin/advanced"), -1);
  EXPECT_STREQ(Context().auth.nonce, "n1");
  EXPECT_STREQ(Context().auth.qop, "auth");
  EXPECT_STREQ(Context().identity.macAddress, "");
}

TEST_F(HttpGetTest, AuthorizedRequestsCountOnWithTheSameNonce) {
  ScriptedHttpServer server("127.0.5.1", [](const std::string& request, int) {
    if (request.find("Authorization:") == std::string::npos)
      return ChallengeReply("n1", ", algorithm=\"MD5\", qop=\"auth\", opaque=\"op\"");
    return std::string(kOkPage);
  });
  ASSERT_EQ(Get(server, "/admin/advanced"), -1);
  StorePasswordEntry("admin", "S3cret-Pw");
  EXPECT_GT(Get(server, "/admin/advanced"), 0);
  EXPECT_GT(Get(server, "/admin/upgrade?tftp://127.0.5.1:69/kiv4d2.bi1"), 0);
  std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  const std::string cnonce = Context().auth.cnonce;
  EXPECT_NE(requests[1].find("Authorization: Digest username=\"admin\",realm=\"KIV\",nonce=\"n1\","
                             "uri=\"/admin/advanced\",algorithm=\"MD5\",response=\""),
            std::string::npos)
      << requests[1];
  EXPECT_NE(requests[1].find("\",opaque=\"op\",qop=auth,nc=000000001,cnonce=\"" + cnonce +
                             "\"\r\n\r\n"),
            std::string::npos)
      << requests[1];
  EXPECT_NE(requests[2].find("uri=\"/admin/upgrade?tftp://127.0.5.1:69/kiv4d2.bi1\""),
            std::string::npos);
  EXPECT_NE(requests[2].find(",nc=000000002,"), std::string::npos) << requests[2];
  for (const std::string& line : trace_) EXPECT_EQ(line.find("S3cret-Pw"), std::string::npos);
}

TEST_F(HttpGetTest, EveryOtherReplyIsDataAndRefreshesTheIdentity) {
  const struct {
    const char* name;
    std::string reply;
  } cases[] = {
      {"NotFound", "HTTP/1.1 404 Not Found\r\n\r\n<td>MAC Address:</td><td>00:0E:08:AA:BB:CC"},
      {"Http10Challenge",
       "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n\r\n"
       "<td>MAC Address:</td><td>00:0E:08:AA:BB:CC"},
      {"ChallengeWithoutNonce",
       "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\"\r\n\r\n"
       "<td>MAC Address:</td><td>00:0E:08:AA:BB:CC"},
      {"NoStatusLine", "<td>MAC Address:</td><td>00:0E:08:AA:BB:CC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Context().identity = DeviceIdentity{};
    Context().auth = AuthState{};
    ScriptedHttpServer server("127.0.5.1", [&c](const std::string&, int) { return c.reply; });
    EXPECT_EQ(Get(server, "/admin/advanced"), static_cast<int>(c.reply.size()));
    EXPECT_STREQ(Context().identity.macAddress, "00:0E:08:AA:BB:CC");
    EXPECT_STREQ(Context().auth.nonce, "");
  }
}

TEST_F(HttpGetTest, LongRepliesFillTheBufferAndStop) {
  for (size_t size : {size_t{kReplyCapacity}, size_t{kReplyCapacity} + 1, size_t{400000}}) {
    SCOPED_TRACE(size);
    std::string reply = "HTTP/1.1 200 OK\r\n\r\n";
    reply.resize(size, 'b');
    ScriptedHttpServer server("127.0.5.1", [&reply](const std::string&, int) { return reply; });
    EXPECT_EQ(Get(server, "/admin/advanced"), kReplyCapacity);
    EXPECT_EQ(ReplyBuffer()[kReplyCapacity], '\0');
    EXPECT_EQ(std::string(ReplyBuffer()), reply.substr(0, kReplyCapacity));
  }
}

TEST_F(HttpGetTest, CapacityIsTheCallersLimit) {
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int) { return kOkPage; });
  auto buffer = std::make_unique<char[]>(32);
  std::memset(buffer.get(), '#', 32);
  EXPECT_EQ(HttpGet(0, kFirstLocalPort, server.Address(), server.Port(), "/", buffer.get(), 20),
            20);
  EXPECT_EQ(std::string(buffer.get()), std::string(kOkPage, 20));
  EXPECT_EQ(buffer[21], '#');
}

TEST_F(HttpGetTest, ReplyLeftFromAnEarlierExchangeIsNotReadAgain) {
  // a challenge from before must not turn an empty answer into another challenge
  std::strcpy(ReplyBuffer(), ChallengeReply("old").c_str());
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int) { return std::string(); });
  EXPECT_EQ(Get(server, "/admin/advanced"), 0);
  EXPECT_STREQ(Context().auth.nonce, "");
}

TEST_F(HttpGetTest, LeavesFromTheNamedAddressAndTheFirstFreePort) {
  ScriptedHttpServer server("127.0.5.2", [](const std::string&, int) { return kOkPage; });
  // another socket holds the first port on that address
  int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(Loopback("127.0.5.3"));
  uint16_t first = 0;
  for (uint16_t port = kFirstLocalPort; port < kFirstLocalPort + 50 && first == 0; ++port) {
    local.sin_port = htons(port);
    if (bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) first = port;
  }
  ASSERT_NE(first, 0);
  EXPECT_GT(HttpGet(Loopback("127.0.5.3"), first, server.Address(), server.Port(), "/",
                    ReplyBuffer(), kReplyCapacity),
            0);
  close(holder);
  ASSERT_EQ(server.PeerPorts().size(), 1u);
  EXPECT_GT(server.PeerPorts()[0], first);
  EXPECT_LE(server.PeerPorts()[0], first + 100);
}

TEST_F(HttpGetTest, RefusedConnectionIsTriedTenTimesThenZero) {
  // a port that was just free: nothing listens there
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(Loopback("127.0.5.4"));
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t size = sizeof a;
  getsockname(probe, reinterpret_cast<sockaddr*>(&a), &size);
  close(probe);
  std::strcpy(ReplyBuffer(), "stale");
  EXPECT_EQ(HttpGet(0, kFirstLocalPort, Loopback("127.0.5.4"), ntohs(a.sin_port), "/",
                    ReplyBuffer(), kReplyCapacity),
            0);
  int attempts = 0;
  for (const std::string& line : trace_) attempts += line.rfind("HTTP connect failed", 0) == 0;
  EXPECT_EQ(attempts, 10);
  EXPECT_EQ(ui_.CountEvents("error|"), 0);
}

TEST(HttpGetDeathTest, NoFreeLocalPortEndsTheUpgrade) {
  ScriptedUi ui;
  SetUi(&ui);
  SetEndProcessHook([&ui] {
    for (const std::string& e : ui.Events()) fprintf(stderr, "%s\n", e.c_str());
  });
  std::vector<int> holders;
  auto cleanup = [&holders] {
    for (int fd : holders) close(fd);
  };
  const uint32_t local = Loopback("127.0.5.5");
  for (int i = 0; i < 101; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(local);
    a.sin_port = htons(static_cast<uint16_t>(kFirstLocalPort + i));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      cleanup();
      GTEST_SKIP() << "port " << kFirstLocalPort + i << " on 127.0.5.5 is taken by another test";
    }
    holders.push_back(fd);
  }
  EXPECT_EXIT(HttpGet(local, kFirstLocalPort, Loopback("127.0.5.1"), 80, "/", ReplyBuffer(),
                      kReplyCapacity),
              ::testing::ExitedWithCode(0), "error\\|Upgrade Failed: Can't bind HTTP socket");
  cleanup();
  SetEndProcessHook(nullptr);
  SetUi(nullptr);
}

}  // namespace
