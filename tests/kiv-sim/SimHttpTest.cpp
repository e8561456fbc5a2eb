// The running simulator over HTTP: pages, settings uploads, the request log,
// bad input and the HTTP fault modes. Addresses 127.0.3.1 to 127.0.3.29.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "MakeAddress.h"
#include "RunProgram.h"
#include "SimRunner.h"
#include "SocketExchange.h"
#include "TemporaryFolder.h"

namespace {

using std::chrono::milliseconds;

// Sends a minimal HTTP/1.1 GET with a Host header and returns the raw reply, headers included.
std::string Get(const SimRunner& sim, const std::string& path) {
  return Exchange(sim.Address(), sim.Port(), "GET " + path + " HTTP/1.1\r\nHost: " + sim.Address() + "\r\n\r\n")
      .received;
}

// Returns everything after the first blank line; end + 4 skips the CRLFCRLF itself, and a reply
// without one gives an empty body.
std::string Body(const std::string& reply) {
  size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

TEST(SimServing, AnswersTheUpgradersRequestAndLogsItByteForByte) {
  SimRunner sim({"--listen", "127.0.3.1:0", "--identity-version", "5.0.9b", "--identity-serial", "SN 42"});
  const std::string request = "GET /admin/advanced HTTP/1.1\r\nHost: 127.0.3.1\r\n\r\n";
  ExchangeResult result = Exchange(sim.Address(), sim.Port(), request);
  ASSERT_TRUE(result.connected);
  // A reply with no timeout means the simulator closed the connection itself after answering.
  EXPECT_FALSE(result.timedOut) << "the device closes after its reply";
  EXPECT_EQ(StatusLine(result.received), "HTTP/1.1 200 OK");
  std::string body = Body(result.received);
  // The identity options show up in the built-in page as label and value cells.
  EXPECT_NE(body.find("Software Version:</td><td>5.0.9b</td>"), std::string::npos);
  EXPECT_NE(body.find("Serial Number:</td><td>SN 42</td>"), std::string::npos);
  EXPECT_NE(body.find("<body>"), std::string::npos);
  // The Content-Length header must equal the byte count of the body that was actually sent.
  EXPECT_NE(result.received.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
  // The log holds exactly one record, and it matches the request bytes as they were sent.
  EXPECT_EQ(sim.HttpRequests(), std::vector<std::string>{request});
}

// Runs once per kind: each kind takes uploads only on its own path and answers 404 on the other
// kind's path.
TEST(SimServing, PostedSettingsShowOnTheNextPage) {
  struct Case {
    const char* kind;
    const char* uploadPath;
    const char* otherPath;
  } cases[] = {{"kiv800", "/admin/avarnel.kiv", "/admin/halvorn.pbp"},
               {"qb4", "/admin/halvorn.pbp", "/admin/avarnel.kiv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SimRunner sim({"--listen", "127.0.3.2:0", "--kind", c.kind});
    // The manager posts as HTTP/1.0 with a length and no content type.
    const std::string body = "P47=pbx.local%3A5070&P3=Back+Office&P57=8&P34=";
    // An empty "Content-Type:" makes curl drop that header, and -w prints only the status code, so
    // the output is exactly "200".
    ProgramResult post = RunProgram({"curl", "-s", "--http1.0", "-H", "Content-Type:", "--data-binary", body, "-o",
                                     "/dev/null", "-w", "%{http_code}", sim.Url(c.uploadPath)});
    EXPECT_EQ(post.output, "200");
    std::string page = Body(Get(sim, "/admin/advanced"));
    // The posted %3A is decoded to ':' and '+' to a space before the values reach the page.
    EXPECT_NE(page.find("NAME=\"P47\" SIZE=40 VALUE=\"pbx.local:5070\""), std::string::npos);
    EXPECT_NE(page.find("NAME=\"P3\" SIZE=30 VALUE=\"Back Office\""), std::string::npos);
    // P57=8 selects the option whose VALUE is 8.
    EXPECT_NE(page.find("<OPTION VALUE=\"8\" SELECTED>PCMA</OPTION>"), std::string::npos);
    std::vector<std::string> requests = sim.HttpRequests();
    // Two records: the POST and the GET of the page. The later 405 and 404 requests come after
    // this check.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), std::string("POST ") + c.uploadPath + " HTTP/1.0");
    // The logged request ends with the body exactly as posted.
    EXPECT_EQ(requests[0].substr(requests[0].size() - body.size()), body);
    EXPECT_EQ(StatusLine(Get(sim, c.uploadPath)), "HTTP/1.1 405 Method Not Allowed") << "GET of the upload path";
    // A POST to the other kind's upload path is treated as unknown, not as a wrong method.
    EXPECT_EQ(StatusLine(Exchange(sim.Address(), sim.Port(),
                                  std::string("POST ") + c.otherPath + " HTTP/1.0\r\nContent-Length: 3\r\n\r\nP3=")
                             .received),
              "HTTP/1.1 404 Not Found");
    // Only the known paths are served, so even "/" is 404.
    EXPECT_EQ(StatusLine(Get(sim, "/")), "HTTP/1.1 404 Not Found");
  }
}

TEST(SimServing, PageFileReplacesTheBuiltInPage) {
  TemporaryFolder folder("kiv-sim-page");
  const std::string path =
      folder.Write("page.html", "<html><body bgcolor=white><form><INPUT NAME=\"x\" VALUE=\"1\"></form></body></html>");
  SimRunner sim({"--listen", "127.0.3.3:0", "--page", path, "--kind", "qb4"});
  // The page file is served byte for byte in place of the built-in page.
  EXPECT_EQ(Body(Get(sim, "/admin/advanced")),
            "<html><body bgcolor=white><form><INPUT NAME=\"x\" VALUE=\"1\"></form></body></html>");
  // Uploads edit the page from the file as well: x=2 replaces the input's VALUE.
  Exchange(sim.Address(), sim.Port(), "POST /admin/halvorn.pbp HTTP/1.0\r\nContent-Length: 3\r\n\r\nx=2");
  EXPECT_NE(Body(Get(sim, "/admin/advanced")).find("<INPUT NAME=\"x\" VALUE=\"2\">"), std::string::npos);
}

TEST(SimServing, BinaryBodiesAreLoggedExactly) {
  SimRunner sim({"--listen", "127.0.3.4:0"});
  // The explicit length keeps the NUL and the bytes after it, which a plain literal would cut off.
  std::string body("a=\0\xff\r\n\x01z", 9);
  std::string request = "POST /admin/avarnel.kiv HTTP/1.0\r\nContent-Length: 9\r\n\r\n" + body;
  EXPECT_EQ(StatusLine(Exchange(sim.Address(), sim.Port(), request).received), "HTTP/1.1 200 OK");
  // The log record equals the request including the non-text body bytes.
  EXPECT_EQ(sim.HttpRequests(), std::vector<std::string>{request});
}

TEST(SimRobustness, BadInputGets400OrAClosedConnection) {
  // The short read timeout lets the "silence" and "head never ends" cases close well within the
  // 3000 ms each exchange waits.
  SimRunner sim({"--listen", "127.0.3.5:0", "--read-timeout", "0.3"});
  struct Case {
    const char* name;
    std::string bytes;
    std::string status;  // empty: closed without a reply
  } cases[] = {
      {"garbage", std::string("\x00\xff\x13garbage\r\n\r\n", 14), "HTTP/1.1 400 Bad Request"},
      {"two-part request line", "GET /admin/advanced\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"unknown version", "GET /admin/advanced HTTP/9.9\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"oversized head", "GET /" + std::string(40000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"bad length", "POST /admin/avarnel.kiv HTTP/1.0\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"huge length", "POST /admin/avarnel.kiv HTTP/1.0\r\nContent-Length: 99999999999\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"short body", "POST /admin/avarnel.kiv HTTP/1.0\r\nContent-Length: 10\r\n\r\nP3=", "HTTP/1.1 400 Bad Request"},
      {"chunked", "POST /admin/avarnel.kiv HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       "HTTP/1.1 501 Not Implemented"},
      {"silence", "", ""},
      {"head never ends", "GET /admin/advanced HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 400 Bad Request"},
  };
  for (const Case& c : cases) {
    // Every case gets a fresh connection on the same simulator, so a case that broke the server
    // would also fail the checks after the loop.
    ExchangeResult result = Exchange(sim.Address(), sim.Port(), c.bytes, milliseconds(3000));
    EXPECT_TRUE(result.connected) << c.name;
    EXPECT_FALSE(result.timedOut) << c.name << ": the device must not hold the connection";
    EXPECT_EQ(StatusLine(result.received), c.status) << c.name;
  }
  // The simulator survives all the bad input above and still serves pages.
  EXPECT_TRUE(sim.Running());
  EXPECT_EQ(StatusLine(Get(sim, "/admin/advanced")), "HTTP/1.1 200 OK");
  // None of the bad or incomplete requests was logged; only the final GET was.
  EXPECT_TRUE(sim.HttpRequests().size() == 1) << "only the last request was complete";
}

TEST(SimRobustness, AHangingClientDoesNotBlockOthers) {
  // The 5 s read timeout is longer than the 2 s the second client waits, so a 200 here shows the
  // half-sent request did not block other connections.
  SimRunner sim({"--listen", "127.0.3.6:0", "--read-timeout", "5"});
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = MakeAddress(sim.Address(), sim.Port());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Only part of a request line is sent, so the server keeps waiting on this connection.
  send(fd, "GET /adm", 8, 0);
  ExchangeResult other =
      Exchange(sim.Address(), sim.Port(), "GET /admin/advanced HTTP/1.1\r\n\r\n", milliseconds(2000));
  // The socket is closed only after the other exchange, so it stays open the whole time.
  close(fd);
  EXPECT_EQ(StatusLine(other.received), "HTTP/1.1 200 OK");
}

TEST(SimFaults, EachModeMisbehavesAsAsked) {
  struct Case {
    const char* fault;
    bool timedOut;
    std::string status;
    // Text the reply must contain. It is empty where there is nothing to check, and find("")
    // returns 0, which always passes.
    std::string header;
  } cases[] = {
      {"close", false, "", ""},
      {"hang", true, "", ""},
      {"status:503", false, "HTTP/1.1 503 Service Unavailable", ""},
      {"status:299", false, "HTTP/1.1 299 Status 299", ""},
      {"redirect:http://127.0.3.7/admin/login", false, "HTTP/1.1 302 Found",
       "\r\nLocation: http://127.0.3.7/admin/login\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    SimRunner sim({"--listen", "127.0.3.7:0", "--fault", c.fault});
    // The hang case uses a short wait, since it has to run out before the test can go on.
    milliseconds patience(c.timedOut ? 500 : 3000);
    ExchangeResult result = Exchange(sim.Address(), sim.Port(), "GET /admin/advanced HTTP/1.1\r\n\r\n", patience);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.timedOut, c.timedOut);
    EXPECT_EQ(StatusLine(result.received), c.status);
    EXPECT_NE(result.received.find(c.header), std::string::npos);
    // Each case uses a fresh simulator, so exactly one record is expected.
    EXPECT_EQ(sim.HttpRequests().size(), 1u) << "a faulted request is still logged";
  }
}

// The fault applies only to paths starting with /admin/adv. The first match is skipped and the
// next two get 500. The upgrade request doesn't match, so it neither counts nor is faulted, and it
// gets an ordinary 400.
TEST(SimFaults, SkipCountAndPathLimitWhichRequestsAreFaulted) {
  SimRunner sim({"--listen", "127.0.3.8:0", "--fault", "status:500", "--fault-path", "/admin/adv", "--fault-skip", "1",
                 "--fault-count", "2"});
  std::vector<std::string> statuses;
  for (const char* path :
       {"/admin/advanced", "/admin/upgrade?x", "/admin/advanced", "/admin/advanced", "/admin/advanced"})
    statuses.push_back(StatusLine(Get(sim, path)).substr(9, 3));
  EXPECT_EQ(statuses, (std::vector<std::string>{"200", "400", "500", "500", "200"}));
}

TEST(SimCommandLine, HelpNamesEveryOptionAndBadOptionsFail) {
  ProgramResult help = RunProgram({SimRunner::DefaultExecutable(), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Each option must appear in the help text after two spaces of indent and followed by a space,
  // so a name that is only a prefix of another option does not count.
  for (const char* option : {"--listen",
                             "--kind",
                             "--page",
                             "--identity-product",
                             "--identity-mac",
                             "--identity-version",
                             "--identity-hardware",
                             "--identity-serial",
                             "--log",
                             "--read-timeout",
                             "--reply-delay",
                             "--digest",
                             "--realm",
                             "--qop",
                             "--algorithm",
                             "--opaque",
                             "--nonce",
                             "--md5-sess-key",
                             "--reboot-seconds",
                             "--report-version",
                             "--save-image",
                             "--tftp-fault",
                             "--tftp-timeout",
                             "--tftp-retries",
                             "--fault",
                             "--fault-path",
                             "--fault-skip",
                             "--fault-count",
                             "--fault-acts",
                             "--help"})
    EXPECT_NE(help.output.find(std::string("  ") + option + " "), std::string::npos) << option;
  // Every rejected command line must exit with status 2, which the test keeps apart from the 0 of
  // --help.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--listen", "localhost:80"},
                                       {"--kind", "kiv900"},
                                       {"--fault", "explode"},
                                       {"--tftp-fault", "late-ack:soon"},
                                       {"--digest", "nopassword"},
                                       {"--realm", "a\"b"},
                                       {"--bogus", "1"},
                                       {"--listen"},
                                       {"--reply-delay", "soon"}}) {
    // After the executable is put in front, bad[1] is the faulty option, which names the case in
    // the failure message.
    bad.insert(bad.begin(), SimRunner::DefaultExecutable());
    EXPECT_EQ(RunProgram(bad).exitCode, 2) << bad[1];
  }
}

}  // namespace
