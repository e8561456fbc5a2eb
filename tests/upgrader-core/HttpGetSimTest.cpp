// The HTTP client against the simulated device, whose Digest check is real.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "HostOrderAddress.h"
#include "HttpClient.h"
#include "Platform.h"
#include "ScriptedUi.h"
#include "SimRunner.h"
#include "TemporaryFolder.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"
#include "UserEntries.h"

namespace {

// Fixture that gives each test a scripted UI and an upgrader scope. Every request goes through
// Get, which leaves the reply in the shared ReplyBuffer, so each test reads the status line from
// there after the call.
class SimHttpGetTest : public ::testing::Test {
 protected:
  // Returns what HttpGet returns: a positive byte count when a reply was stored, or -1 when the
  // device challenged and no matching password was stored yet, as the Digest tests below show.
  int Get(const SimRunner& sim, const char* path) {
    // The context records the simulator's port before each request, and the same value is passed
    // to HttpGet as the device port.
    Context().devicePort = sim.Port();
    // The first address and port 23456 are fixed for the fixture; the second pair comes from the
    // running simulator. The stored reply is capped at kReplyCapacity.
    return HttpGet(HostOrderAddress("127.0.5.30"), 23456, HostOrderAddress(sim.Address()), Context().devicePort, path,
                   ReplyBuffer(), kReplyCapacity);
  }

  ScriptedUi ui_;
  UpgraderTestScope upgrader_{&ui_};
};

// Without --digest the simulator answers the first request at once, and parsing its page fills the
// context's identity fields.
TEST_F(SimHttpGetTest, DeviceWithoutPassword) {
  SimRunner sim({"--listen", "127.0.5.31:0", "--kind", "kiv800"});
  int received = Get(sim, "/admin/advanced");
  EXPECT_GT(received, 0);
  // The count equals strlen of the buffer, so the reply is stored zero-terminated with no zero
  // byte before its end.
  EXPECT_EQ(received, static_cast<int>(std::strlen(ReplyBuffer())));
  EXPECT_EQ(std::strncmp(ReplyBuffer(), "HTTP/1.1 200", 12), 0);
  ASSERT_TRUE(sim.WaitForHttpRequests(1, std::chrono::seconds(5)));
  // The request holds only a Host header with the bare address, without the port, and no
  // Authorization.
  EXPECT_EQ(sim.HttpRequests().at(0), "GET /admin/advanced HTTP/1.1\r\nHost: 127.0.5.31\r\n\r\n");
  EXPECT_STRNE(Context().identity.softwareVersion, "");
  EXPECT_STRNE(Context().identity.macAddress, "");
  EXPECT_STRNE(Context().identity.productName, "");

  // another status is data too
  EXPECT_GT(Get(sim, "/no/such/page"), 0);
  // A 404 still counts as a received reply: Get returns a byte count, not -1.
  EXPECT_EQ(std::strncmp(ReplyBuffer(), "HTTP/1.1 404", 12), 0);
}

// One pair of values for the simulator's --qop and --algorithm options, passed as written.
struct Mode {
  const char* qop;
  const char* algorithm;
};

// MD5-sess without a qop cannot be answered by any client (no cnonce is sent).
const Mode kModes[] = {
    {"none", "none"},         {"none", "MD5"},
    {"auth", "none"},         {"auth", "MD5"},
    {"auth", "MD5-sess"},     {"auth-int", "none"},
    {"auth-int", "MD5"},      {"auth-int", "MD5-sess"},
    {"auth,auth-int", "MD5"}, {"auth,auth-int", "MD5-sess"},
};

// Each mode runs with and without an opaque value. The first request is challenged, then a
// password is stored and two requests must succeed, so the second one reuses the state kept from
// the first.
TEST_F(SimHttpGetTest, EveryDigestModeIsAccepted) {
  for (const Mode& mode : kModes) {
    for (const char* opaque : {"none", "5ccc069c403ebaf9f0171e9517f40e41"}) {
      SCOPED_TRACE(std::string("qop ") + mode.qop + ", algorithm " + mode.algorithm + ", opaque " + opaque);
      // Clears any nonce or count left by the previous simulator so that each run starts from a
      // fresh challenge.
      Context().auth = AuthState{};
      SimRunner sim({"--listen", "127.0.5.32:0", "--digest", "admin:Circle Of Life", "--realm", "KIV Administrator",
                     "--qop", mode.qop, "--algorithm", mode.algorithm, "--opaque", opaque, "--nonce", "fixed"});
      // No password is stored yet, so the 401 leaves Get at -1.
      EXPECT_EQ(Get(sim, "/admin/advanced"), -1);
      StorePasswordEntry("admin", "Circle Of Life");
      EXPECT_GT(Get(sim, "/admin/advanced"), 0);
      EXPECT_EQ(std::strncmp(ReplyBuffer(), "HTTP/1.1 200", 12), 0) << ReplyBuffer();
      // With --nonce fixed, the second request answers the same kept challenge again without a new
      // 401.
      EXPECT_GT(Get(sim, "/admin/advanced"), 0);
      EXPECT_EQ(std::strncmp(ReplyBuffer(), "HTTP/1.1 200", 12), 0) << ReplyBuffer();
    }
  }
}

TEST_F(SimHttpGetTest, NonceCountRunsOnWithTheSameNonce) {
  SimRunner sim({"--listen", "127.0.5.33:0", "--digest", "admin:pw", "--qop", "auth", "--nonce", "fixed"});
  ASSERT_EQ(Get(sim, "/admin/advanced"), -1);
  // The nonce is taken from the challenge the client stored, so the later requests can be searched
  // for it.
  const std::string nonce = Context().auth.nonce;
  StorePasswordEntry("admin", "pw");
  ASSERT_GT(Get(sim, "/admin/advanced"), 0);
  ASSERT_GT(Get(sim, "/admin/advanced"), 0);
  ASSERT_TRUE(sim.WaitForHttpRequests(3, std::chrono::seconds(5)));
  std::vector<std::string> requests = sim.HttpRequests();
  // The first request has no Authorization header because no challenge has been seen yet.
  EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_NE(requests[i].find("nonce=\"" + nonce + "\""), std::string::npos) << requests[i];
    // The search string includes the surrounding commas, so it matches only the whole nc field.
    // The count goes 1 then 2 under one nonce.
    EXPECT_NE(requests[i].find(i == 1 ? ",nc=000000001," : ",nc=000000002,"), std::string::npos) << requests[i];
  }
}

// With --nonce fresh, every challenge carries a new nonce.
TEST_F(SimHttpGetTest, WrongPasswordIsChallengedAgain) {
  SimRunner sim({"--listen", "127.0.5.34:0", "--digest", "admin:right", "--nonce", "fresh"});
  ASSERT_EQ(Get(sim, "/admin/advanced"), -1);
  StorePasswordEntry("admin", "wrong");
  // The wrong password draws another 401, so Get again returns -1.
  EXPECT_EQ(Get(sim, "/admin/advanced"), -1);
  EXPECT_EQ(Context().auth.nonceCount, 0u);  // a fresh nonce restarts the count
}

TEST_F(SimHttpGetTest, LongPageFillsTheBuffer) {
  TemporaryFolder folder("kiv-u1");
  // The page is over 200,000 bytes, longer than the reply buffer. Its serial-number cells come
  // first, so they fall inside the part that is kept.
  const std::string pagePath = folder.Write(
      "page.html", "<html><body><td>Serial Number:</td><td>FM42</td>" + std::string(200000, 'x') + "</body></html>");
  SimRunner sim({"--listen", "127.0.5.35:0", "--page", pagePath});
  // A longer reply makes Get return exactly kReplyCapacity, and the rest is dropped.
  EXPECT_EQ(Get(sim, "/admin/advanced"), kReplyCapacity);
  EXPECT_EQ(std::strlen(ReplyBuffer()), static_cast<size_t>(kReplyCapacity));
  // Identity parsing still works on the truncated reply.
  EXPECT_STREQ(Context().identity.serialNumber, "FM42");
}

}  // namespace
