// curl --digest against the simulator in every challenge mode.
// Addresses 127.0.3.30 to 127.0.3.49.
#include <gtest/gtest.h>

#include <regex>

#include "RunProgram.h"
#include "SimRunner.h"
#include "SocketExchange.h"

namespace {

// One challenge setup for the simulator; each text is passed as the matching command-line value,
// and "none" means the challenge leaves that parameter out, as the has() checks below expect.
struct Mode {
  const char* qop;
  const char* algorithm;
  const char* opaque;
  const char* nonce;
};

std::string ModeName(const Mode& m) {
  return std::string("qop=") + m.qop + " algorithm=" + m.algorithm + " opaque=" + m.opaque + " nonce=" + m.nonce;
}

// The output is only the HTTP status code, because the body goes to /dev/null and -w prints
// %{http_code}; --max-time limits a hanging exchange to ten seconds.
ProgramResult CurlDigest(const SimRunner& sim, const std::string& credentials, const std::string& path) {
  return RunProgram({"curl", "-s", "--max-time", "10", "--digest", "-u", credentials, "-o", "/dev/null", "-w",
                     "%{http_code}", sim.Url(path)});
}

// Scans the simulator's log for the first reply that carries a WWW-Authenticate header and returns
// just that header, up to its CRLF; the result is empty when no such reply was logged.
std::string FirstChallenge(const SimRunner& sim) {
  for (const SimLogRecord& record : sim.LogRecords()) {
    size_t at = record.bytes.find("WWW-Authenticate: ");
    if (record.kind == "HTTP-REPLY" && at != std::string::npos)
      return record.bytes.substr(at, record.bytes.find("\r\n", at) - at);
  }
  return {};
}

TEST(SimDigestWithCurl, EveryModeAcceptsTheRightPasswordOnly) {
  // The table pairs each qop with several algorithms; qop none with MD5-sess is left to a later
  // test, because no answer can succeed there.
  const Mode modes[] = {
      {"none", "none", "none", "fixed"},
      {"none", "MD5", "opq1", "fresh"},
      {"auth", "none", "opq2", "fixed"},
      {"auth", "MD5", "none", "fresh"},
      {"auth", "MD5-sess", "opq3", "fresh"},
      {"auth-int", "none", "none", "fresh"},
      {"auth-int", "MD5", "opq4", "fixed"},
      {"auth-int", "MD5-sess", "none", "fixed"},
      {"auth,auth-int", "none", "opq5", "fresh"},
      {"auth,auth-int", "MD5", "none", "fixed"},
      {"auth,auth-int", "MD5-sess", "opq6", "fresh"},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(ModeName(m));
    // Each mode gets a new simulator on port 0, so each mode starts with its own log and its own
    // chosen port.
    SimRunner sim({"--listen", "127.0.3.30:0", "--digest", "admin:s3cr et", "--realm", "KIV Admin", "--qop", m.qop,
                   "--algorithm", m.algorithm, "--opaque", m.opaque, "--nonce", m.nonce, "--md5-sess-key", "hex"});
    EXPECT_EQ(CurlDigest(sim, "admin:s3cr et", "/admin/advanced").output, "200");
    // The password and then the user name differ from the right credentials by the case of one
    // letter, so both must be compared case-sensitively to give 401.
    EXPECT_EQ(CurlDigest(sim, "admin:s3cr eT", "/admin/advanced").output, "401");
    EXPECT_EQ(CurlDigest(sim, "Admin:s3cr et", "/admin/advanced").output, "401");

    std::string challenge = FirstChallenge(sim);
    EXPECT_NE(challenge.find("WWW-Authenticate: Digest realm=\"KIV Admin\", nonce=\""), std::string::npos) << challenge;
    auto has = [&](const std::string& part) { return challenge.find(part) != std::string::npos; };
    // A parameter set to "none" must be missing entirely; the plain "qop=" and "algorithm=" checks
    // also fail when such a parameter appears with some other value.
    EXPECT_EQ(has(std::string("qop=\"") + m.qop + "\""), std::string(m.qop) != "none");
    EXPECT_EQ(has(std::string("algorithm=\"") + m.algorithm + "\""), std::string(m.algorithm) != "none");
    EXPECT_EQ(has(std::string("opaque=\"") + m.opaque + "\""), std::string(m.opaque) != "none");
    EXPECT_EQ(has("qop="), std::string(m.qop) != "none");
    EXPECT_EQ(has("algorithm="), std::string(m.algorithm) != "none");
  }
}

// MD5-sess puts the client's cnonce into the key, and a client sends cnonce
// only with a qop: without one no answer can be checked. curl does not even
// try, and the device keeps refusing.
TEST(SimDigestWithCurl, SessionAlgorithmWithoutQopCannotSucceed) {
  SimRunner sim({"--listen", "127.0.3.33:0", "--digest", "admin:pw", "--qop", "none", "--algorithm", "MD5-sess"});
  EXPECT_EQ(CurlDigest(sim, "admin:pw", "/admin/advanced").output, "401");
  for (const std::string& request : sim.HttpRequests())
    EXPECT_EQ(request.find("\r\nAuthorization:"), std::string::npos);
}

TEST(SimDigestWithCurl, NoncePolicyDecidesWhetherChallengesRepeat) {
  for (const char* policy : {"fixed", "fresh"}) {
    SimRunner sim({"--listen", "127.0.3.31:0", "--digest", "admin:x", "--nonce", policy});
    // Three bare requests without credentials each draw a 401 whose nonce is captured; "fixed"
    // must repeat one nonce, and "fresh" must give three different ones, with all three pairs
    // compared.
    std::regex nonce("nonce=\"([^\"]+)\"");
    std::vector<std::string> nonces;
    for (int i = 0; i < 3; ++i) {
      std::string reply = Exchange(sim.Address(), sim.Port(), "GET /admin/advanced HTTP/1.1\r\n\r\n").received;
      EXPECT_EQ(StatusLine(reply), "HTTP/1.1 401 Unauthorized");
      std::smatch match;
      ASSERT_TRUE(std::regex_search(reply, match, nonce)) << reply;
      nonces.push_back(match[1]);
    }
    bool allSame = nonces[0] == nonces[1] && nonces[1] == nonces[2];
    bool allDifferent = nonces[0] != nonces[1] && nonces[1] != nonces[2] && nonces[0] != nonces[2];
    EXPECT_TRUE(std::string(policy) == "fixed" ? allSame : allDifferent) << policy;
  }
}

TEST(SimDigestWithCurl, ProtectsUploadsAndUpgradesToo) {
  SimRunner sim({"--listen", "127.0.3.32:0", "--digest", "admin:pw"});
  // Posts a setting with the right password and then reads the page back, expecting field P3 to
  // show the new value.
  ProgramResult post = RunProgram({"curl", "-s", "--max-time", "10", "--digest", "-u", "admin:pw", "--data-binary",
                                   "P3=Lobby", "-o", "/dev/null", "-w", "%{http_code}", sim.Url("/admin/avarnel.kiv")});
  EXPECT_EQ(post.output, "200");
  ProgramResult page =
      RunProgram({"curl", "-s", "--max-time", "10", "--digest", "-u", "admin:pw", sim.Url("/admin/advanced")});
  EXPECT_NE(page.output.find("NAME=\"P3\" SIZE=30 VALUE=\"Lobby\""), std::string::npos);
  // Upgrade and upload requests sent without credentials must both be refused with 401, so these
  // raw socket exchanges carry no Authorization line.
  EXPECT_EQ(
      StatusLine(
          Exchange(sim.Address(), sim.Port(), "GET /admin/upgrade?tftp://127.0.3.32:69/f HTTP/1.1\r\n\r\n").received),
      "HTTP/1.1 401 Unauthorized");
  // Content-Length 7 matches the seven bytes of P3=Hall, so the request is complete and the 401
  // comes from the missing credentials rather than from a short body.
  EXPECT_EQ(StatusLine(Exchange(sim.Address(), sim.Port(),
                                "POST /admin/avarnel.kiv HTTP/1.0\r\nContent-Length: 7\r\n\r\nP3=Hall")
                           .received),
            "HTTP/1.1 401 Unauthorized");
}

}  // namespace
