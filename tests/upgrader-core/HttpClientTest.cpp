// The HTTP exchange against a scripted device on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Clock.h"
#include "HostOrderAddress.h"
#include "HttpClient.h"
#include "MakeAddress.h"
#include "ManualClock.h"
#include "Platform.h"
#include "ScriptedHttpServer.h"
#include "ScriptedUi.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"
#include "UserEntries.h"

namespace {

// Start of the search for a free local source port that HttpGet binds before connecting.
constexpr uint16_t kFirstLocalPort = 23456;
// A 200 reply whose table rows carry the product name and software version that HttpGet reads into
// Context().identity.
const char kOkPage[] =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body><table>"
    "<tr><td>Product Name:</td><td>KIV-800</td></tr>"
    "<tr><td>Software Version:</td><td>5.1.6</td></tr></table></body></html>";

// upgrader_ is declared after ui_, so it is built after and destroyed before the UI it is given.
// Traces are collected in trace_ for the whole test.
class HttpGetTest : public ::testing::Test {
 protected:
  // Keeping every trace line lets tests count connection attempts and check that a password never
  // appears.
  void SetUp() override {
    SetTraceSink([this](const std::string& line) { trace_.push_back(line); });
  }

  // Reads into the shared reply buffer with its full capacity. The result is the number of reply
  // bytes, or -1 when the reply was a challenge.
  int Get(const ScriptedHttpServer& server, const char* path, uint32_t local = 0) {
    return HttpGet(local, kFirstLocalPort, server.Address(), server.Port(), path, ReplyBuffer(), kReplyCapacity);
  }

  ScriptedUi ui_;
  std::vector<std::string> trace_;
  UpgraderTestScope upgrader_{&ui_};
};

// With no challenge stored, the request is only the request line, Host and the empty line. The
// return equals the reply's length, and the reply is kept whole.
TEST_F(HttpGetTest, DeviceWithoutPasswordGetsTheThreeLineRequest) {
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int) { return kOkPage; });
  EXPECT_EQ(Get(server, "/admin/advanced"), static_cast<int>(std::strlen(kOkPage)));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET /admin/advanced HTTP/1.1\r\nHost: 127.0.5.1\r\n\r\n");
  EXPECT_STREQ(ReplyBuffer(), kOkPage);
  EXPECT_STREQ(Context().identity.productName, "KIV-800");
  EXPECT_STREQ(Context().identity.softwareVersion, "5.1.6");
}

// The body carries a MAC row that a challenge must not let HttpGet read, so the identity stays
// empty while nonce and qop are stored.
TEST_F(HttpGetTest, ChallengeReturnsMinusOneAndLeavesTheIdentity) {
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int) {
    return ChallengeReply("n1", ", qop=\"auth\"") + "<td>MAC Address:</td><td>00:0E:08:00:00:01";
  });
  EXPECT_EQ(Get(server, "/admin/advanced"), -1);
  EXPECT_STREQ(Context().auth.nonce, "n1");
  EXPECT_STREQ(Context().auth.qop, "auth");
  EXPECT_STREQ(Context().identity.macAddress, "");
}

// The first request draws the challenge. Once a password is stored, each later request carries an
// Authorization line with the same nonce, and nc counts 1 and then 2.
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
  // HttpGet generates the cnonce, so the expected text takes it from the state.
  const std::string cnonce = Context().auth.cnonce;
  EXPECT_NE(requests[1].find("Authorization: Digest username=\"admin\",realm=\"KIV\",nonce=\"n1\","
                             "uri=\"/admin/advanced\",algorithm=\"MD5\",response=\""),
            std::string::npos)
      << requests[1];
  EXPECT_NE(requests[1].find("\",opaque=\"op\",qop=auth,nc=000000001,cnonce=\"" + cnonce + "\"\r\n\r\n"),
            std::string::npos)
      << requests[1];
  EXPECT_NE(requests[2].find("uri=\"/admin/upgrade?tftp://127.0.5.1:69/kiv4d2.bi1\""), std::string::npos);
  EXPECT_NE(requests[2].find(",nc=000000002,"), std::string::npos) << requests[2];
  for (const std::string& line : trace_) EXPECT_EQ(line.find("S3cret-Pw"), std::string::npos);
}

// A 404, an HTTP/1.0 challenge, a 401 without a nonce and text without a status line all count as
// data. The full length comes back, the MAC row is read, and no nonce is stored.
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
    // The upgrader state lives for the whole fixture, so identity and auth are reset for each row.
    Context().identity = DeviceIdentity{};
    Context().auth = AuthState{};
    ScriptedHttpServer server("127.0.5.1", [&c](const std::string&, int) { return c.reply; });
    EXPECT_EQ(Get(server, "/admin/advanced"), static_cast<int>(c.reply.size()));
    EXPECT_STREQ(Context().identity.macAddress, "00:0E:08:AA:BB:CC");
    EXPECT_STREQ(Context().auth.nonce, "");
  }
}

// Sizes equal to, one over and far past kReplyCapacity all return kReplyCapacity with a zero byte
// at that index, so the buffer must hold kReplyCapacity + 1 bytes. The text beyond the capacity
// does not appear.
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

// The capacity argument, not kReplyCapacity, bounds the copy. 20 bytes and a zero at index 20 land
// in the 32-byte buffer, and index 21 keeps its '#'.
TEST_F(HttpGetTest, CapacityIsTheCallersLimit) {
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int) { return kOkPage; });
  auto buffer = std::make_unique<char[]>(32);
  std::memset(buffer.get(), '#', 32);
  EXPECT_EQ(HttpGet(0, kFirstLocalPort, server.Address(), server.Port(), "/", buffer.get(), 20), 20);
  EXPECT_EQ(std::string(buffer.get()), std::string(kOkPage, 20));
  EXPECT_EQ(buffer[21], '#');
}

TEST_F(HttpGetTest, ReplyLeftFromAnEarlierExchangeIsNotReadAgain) {
  // a challenge from before must not turn an empty answer into another challenge
  std::strcpy(ReplyBuffer(), ChallengeReply("old").c_str());
  // An empty reply returns 0 and stores no nonce, so classification looks only at the bytes of
  // this exchange.
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int) { return std::string(); });
  EXPECT_EQ(Get(server, "/admin/advanced"), 0);
  EXPECT_STREQ(Context().auth.nonce, "");
}

TEST_F(HttpGetTest, LeavesFromTheNamedAddressAndTheFirstFreePort) {
  ScriptedHttpServer server("127.0.5.2", [](const std::string&, int) { return kOkPage; });
  // another socket holds the first port on that address
  int holder = socket(AF_INET, SOCK_STREAM, 0);
  // first stays 0 when none of the 50 ports from kFirstLocalPort binds, which stops the test at
  // the ASSERT.
  uint16_t first = 0;
  for (uint16_t port = kFirstLocalPort; port < kFirstLocalPort + 50 && first == 0; ++port) {
    sockaddr_in local = MakeAddress("127.0.5.3", port);
    if (bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) first = port;
  }
  ASSERT_NE(first, 0);
  EXPECT_GT(HttpGet(HostOrderAddress("127.0.5.3"), first, server.Address(), server.Port(), "/", ReplyBuffer(),
                    kReplyCapacity),
            0);
  close(holder);
  ASSERT_EQ(server.PeerPorts().size(), 1u);
  EXPECT_GT(server.PeerPorts()[0], first);
  EXPECT_LE(server.PeerPorts()[0], first + 100);
}

TEST_F(HttpGetTest, RefusedConnectionIsTriedTenTimesThenZero) {
  // a port that was just free: nothing listens there
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets the system choose a port, and getsockname reads it back before the socket is
  // closed.
  sockaddr_in a = MakeAddress("127.0.5.4", 0);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t size = sizeof a;
  getsockname(probe, reinterpret_cast<sockaddr*>(&a), &size);
  close(probe);
  std::strcpy(ReplyBuffer(), "stale");
  // A refusal comes back at once; the attempts are spaced on the clock so that
  // a device still booting gets time to start its web server.
  // (The HTTP exchange waits on its own bounds, not on the clock.)
  const ManualClock& clock = upgrader_.UseClock<ManualClock>(7000);
  const int received =
      HttpGet(0, kFirstLocalPort, HostOrderAddress("127.0.5.4"), ntohs(a.sin_port), "/", ReplyBuffer(), kReplyCapacity);
  EXPECT_EQ(received, 0);
  int attempts = 0;
  // rfind from position 0 matches only a line that begins with the failure text.
  for (const std::string& line : trace_) attempts += line.rfind("HTTP connect failed", 0) == 0;
  EXPECT_EQ(attempts, 10);
  EXPECT_EQ(clock.sleeps, std::vector<uint32_t>(9, 1000)) << "a second between attempts";
  // Ten refused connections end with 0 and no error event for the UI.
  EXPECT_EQ(ui_.CountEvents("error|"), 0);
}

TEST(HttpGetDeathTest, NoFreeLocalPortEndsTheUpgrade) {
  ScriptedUi ui;
  UpgraderTestScope upgrader(&ui);
  SetEndProcessHook([&ui] {
    for (const std::string& e : ui.Events()) fprintf(stderr, "%s\n", e.c_str());
  });
  std::vector<int> holders;
  auto cleanup = [&holders] {
    for (int fd : holders) close(fd);
  };
  const uint32_t local = HostOrderAddress("127.0.5.5");
  for (int i = 0; i < 101; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = MakeAddress(local, static_cast<uint16_t>(kFirstLocalPort + i));
    // If another test holds one of these ports they cannot all be made busy, so the sockets held
    // so far are closed and the test is skipped.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      cleanup();
      GTEST_SKIP() << "port " << kFirstLocalPort + i << " on 127.0.5.5 is taken by another test";
    }
    holders.push_back(fd);
  }
  // EXPECT_EXIT runs the call in a child process. The regex escapes the '|' that separates the
  // event kind from its text.
  EXPECT_EXIT(HttpGet(local, kFirstLocalPort, HostOrderAddress("127.0.5.1"), 80, "/", ReplyBuffer(), kReplyCapacity),
              ::testing::ExitedWithCode(0), "error\\|Upgrade Failed: Can't bind HTTP socket");
  cleanup();
}

// The values of a challenge are copied into the next request's Authorization
// line: one that would carry a line break there is not taken.
TEST_F(HttpGetTest, ChallengeValueCannotAddALineToTheNextRequest) {
  // index counts the requests served before this one. The second reply's nonce has no closing
  // quote before its line break.
  ScriptedHttpServer server("127.0.5.1", [](const std::string&, int index) {
    if (index == 0) return ChallengeReply("n1", ", qop=\"auth\"");
    if (index == 1) {
      return std::string(
          "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"KIV\", "
          "nonce=\"n2\r\nX-Injected: yes\r\nContent-Length: 0\r\n\r\n");
    }
    return std::string(kOkPage);
  });
  ASSERT_EQ(Get(server, "/admin/advanced"), -1);
  StorePasswordEntry("admin", "pw");
  EXPECT_GT(Get(server, "/admin/advanced"), 0);  // no usable challenge: the reply is data
  EXPECT_GT(Get(server, "/admin/advanced"), 0);
  // The third request still uses n1, and its nc is 2, after the 1 of the second request: the
  // rejected challenge left the stored nonce and its count in place.
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].find("X-Injected"), std::string::npos) << requests[2];
  EXPECT_NE(requests[2].find(",nonce=\"n1\","), std::string::npos) << requests[2];
  EXPECT_NE(requests[2].find(",nc=000000002,"), std::string::npos) << requests[2];
  // request line, Host, Authorization and the empty line
  size_t lines = 0;
  // Counts CRLF pairs; exactly four means the challenge value added no line to the request.
  for (size_t at = requests[2].find("\r\n"); at != std::string::npos; at = requests[2].find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 4u) << requests[2];
}

// One HttpGet in a child process, which the test ends by PID when it has not
// returned within limitMs, so that a hanging exchange fails the test instead
// of holding it. The result and the trace come back on its standard output.
struct ChildExchange {
  // returned becomes true only when the child's result line was read; otherwise result keeps -2.
  bool returned = false;
  int result = -2;
  std::vector<std::string> trace;
  long long elapsedMs = 0;
};

// The child sends each trace line to its standard output and writes "result N" last. The parent
// reads that output for up to limitMs, kills the child, and splits the text at newlines, taking
// the result line apart from the trace lines.
ChildExchange HttpGetInChild(uint32_t device, uint16_t port, const HttpTimeouts& timeouts, int limitMs) {
  ChildExchange exchange;
  const auto start = std::chrono::steady_clock::now();
  ChildProcess child(
      [&] {
        // write goes straight to the descriptor, so no line waits in a stdio buffer that killing
        // the child would lose.
        SetTraceSink([](const std::string& line) { (void)!write(STDOUT_FILENO, line.data(), line.size()); });
        Context().httpTimeouts = timeouts;
        const int result = HttpGet(0, kFirstLocalPort, device, port, "/admin/advanced", ReplyBuffer(), kReplyCapacity);
        const std::string last = "result " + std::to_string(result) + "\n";
        (void)!write(STDOUT_FILENO, last.data(), last.size());
        return 0;
      },
      ChildProcess::Options::CapturingOutput());
  const std::string text = child.ReadOutput(std::chrono::milliseconds(limitMs));
  child.Kill();  // still there only when it did not return in time
  // Covers the whole run including the kill; it is reported only when the child did not return.
  exchange.elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  size_t lineStart = 0;
  // Text after the last newline is not looked at, so a result line cut short by the kill counts as
  // no return.
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', lineStart)) {
    const std::string line = text.substr(lineStart, end - lineStart);
    lineStart = end + 1;
    if (line.rfind("result ", 0) == 0) {
      exchange.returned = true;
      exchange.result = std::stoi(line.substr(7));
    } else {
      exchange.trace.push_back(line);
    }
  }
  return exchange;
}

int CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  int count = 0;
  // rfind from position 0 is true only for a line that starts with prefix.
  for (const std::string& line : lines) count += line.rfind(prefix, 0) == 0;
  return count;
}

// A device that takes no connection: its listening queue is full, so the
// system drops the SYNs and a connection attempt waits as for a device that
// is switched off.
TEST(HttpGetBounds, SilentDeviceCostsTenBoundedAttempts) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = MakeAddress("127.0.5.20", 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  // The filler's connection takes the single place in the queue, so the connection attempts from
  // HttpGet get no answer.
  const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // connectMs 200 bounds each attempt, so ten attempts fit well within the child's 20000 ms limit.
  HttpTimeouts timeouts;
  timeouts.connectMs = 200;
  const ChildExchange exchange =
      HttpGetInChild(HostOrderAddress("127.0.5.20"), ntohs(address.sin_port), timeouts, 20000);
  close(filler);
  close(listener);
  ASSERT_TRUE(exchange.returned) << "still connecting after " << exchange.elapsedMs << " ms";
  EXPECT_EQ(exchange.result, 0);
  // Each of the ten attempts ends in a timed-out connect, and no request is sent.
  EXPECT_EQ(CountLinesStartingWith(exchange.trace, "HTTP connect failed: Connection timed out"), 10);
  EXPECT_EQ(CountLinesStartingWith(exchange.trace, "HTTP GET"), 0);  // nothing was sent
}

// A device that accepts the connection and then plays its part of a reply:
// pieces of text, each after a pause, then it either closes or holds the
// connection open until the test ends.
class PacedDevice {
 public:
  struct Piece {
    // Milliseconds to wait before this piece's text is sent.
    int pauseMs;
    std::string text;
  };
  // The port is read back and the serving thread started inside the constructor, so Port() is
  // ready as soon as the device exists.
  PacedDevice(const char* address, std::vector<Piece> pieces, bool closeAtEnd)
      : pieces_(std::move(pieces)), closeAtEnd_(closeAtEnd) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = MakeAddress(address, 0);
    bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    listen(listener_, 4);
    socklen_t size = sizeof local;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &size);
    port_ = ntohs(local.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // stop_ cuts the accept wait and every pause short, so the join ends within about one 10 ms
  // step.
  ~PacedDevice() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  uint16_t Port() const { return port_; }

 private:
  // Waits up to ms, or less when the test ends.
  bool Pause(int ms) {
    // Waits in 10 ms steps, so a pause is rounded up to a multiple of 10 ms; false means the
    // device was stopped.
    for (int waited = 0; waited < ms && !stop_; waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !stop_;
  }
  void Serve() {
    int fd = -1;
    // 3000 polls of 10 ms make the 30 s. Only the first connection accepted is served.
    for (int i = 0; i < 3000 && !stop_ && fd < 0; ++i) {  // up to 30 s for the connection
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 10) > 0) fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (fd < 0) return;
    for (const Piece& piece : pieces_) {
      if (!Pause(piece.pauseMs)) break;
      (void)!send(fd, piece.text.data(), piece.text.size(), MSG_NOSIGNAL);
    }
    // Holding the connection open means the client's own bounds, not a close, have to end the
    // exchange.
    if (!closeAtEnd_) Pause(60000);
    close(fd);
  }

  std::vector<Piece> pieces_;
  bool closeAtEnd_;
  int listener_ = -1;
  uint16_t port_ = 0;
  // Atomic because the destructor sets it on the test thread while Serve reads it on its own
  // thread.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// No byte for the silence bound, or a reply that takes longer than its bound
// as a whole, is no answer, whatever part of a reply came before. A reply
// whose pieces each come within the silence bound and that ends in time is
// an answer.
TEST(HttpGetBounds, StallingDeviceIsNoAnswer) {
  using Piece = PacedDevice::Piece;
  std::vector<Piece> drip;
  // 40 single bytes 200 ms apart: each gap is within the 800 ms silence bound, but the whole takes
  // 8000 ms, past the 2500 ms reply bound.
  for (int i = 0; i < 40; ++i) drip.push_back({200, "H"});
  const std::string page = kOkPage;
  const struct {
    const char* name;
    std::vector<Piece> pieces;
    bool closeAtEnd;
    int result;
    std::string trace;  // the start of the line that tells how the reply ended
  } cases[] = {
      {"SilentAfterAccepting", {}, false, 0, "HTTP reply stalled after 0 bytes"},
      {"InterimReplyThenNothing",
       {{0, "HTTP/1.1 100 Continue\r\n\r\n"}},
       false,
       0,
       "HTTP reply stalled after 25 bytes"},
      {"PartOfTheReplyThenNothing", {{0, page.substr(0, 60)}}, false, 0, "HTTP reply stalled after 60 bytes"},
      {"DripWithinTheSilenceBound", drip, false, 0, "HTTP reply too slow after"},
      {"SteadyReplyInPieces",
       {{0, page.substr(0, 30)}, {250, page.substr(30, 30)}, {250, page.substr(60)}},
       true,
       static_cast<int>(page.size()),
       "HTTP reply " + std::to_string(page.size()) + " bytes"},
  };
  // With these bounds, the steady reply's two 250 ms pauses stay within both limits. The 25 bytes
  // of the 100 Continue reply are read but give no answer once silence follows.
  HttpTimeouts timeouts;
  timeouts.connectMs = 2000;
  timeouts.silenceMs = 800;
  timeouts.replyMs = 2500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each row; its destructor at the end of the iteration stops the thread and
    // closes the listener.
    PacedDevice device("127.0.5.21", c.pieces, c.closeAtEnd);
    const ChildExchange exchange = HttpGetInChild(HostOrderAddress("127.0.5.21"), device.Port(), timeouts, 20000);
    ASSERT_TRUE(exchange.returned) << "still reading after " << exchange.elapsedMs << " ms";
    EXPECT_EQ(exchange.result, c.result);
    // Exactly one trace line must start with the row's text telling how the reply ended.
    EXPECT_EQ(CountLinesStartingWith(exchange.trace, c.trace), 1) << ::testing::PrintToString(exchange.trace);
  }
}

}  // namespace
