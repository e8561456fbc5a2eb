// The Digest client against real web servers started on loopback: lighttpd
// (mod_auth, htdigest backend) and CivetWeb, whose challenge names no
// algorithm, so the empty algorithm="" is answered for real.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Digest.h"
#include "FreePort.h"
#include "HostOrderAddress.h"
#include "HttpClient.h"
#include "MakeAddress.h"
#include "ScriptedUi.h"
#include "TemporaryFolder.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"
#include "UserEntries.h"

namespace {

// Must equal the realm written into the htdigest line and the realm given to each server.
// Otherwise the stored H(A1) would not match.
const char kRealm[] = "KIV Administrator";
const char kPage[] =
    "<html><body><table><tr><td>Product Name:</td><td>KIV-800</td></tr>"
    "<tr><td>Software Version:</td><td>5.1.6</td></tr></table></body></html>\n";

// Opens a TCP connection and closes it at once. It returns true only if connect succeeded, and
// Start uses it to see that the server is listening. If the socket fails to open, connect fails
// too, so the result is false.
bool Accepts(const char* address, uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = MakeAddress(address, port);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Used to skip a test when the server program is absent or cannot be run.
bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Splits the text at its first two colons. For example, "admin:KIV Administrator:Circle Of Life"
// gives user "admin", realm "KIV Administrator" and password "Circle Of Life". Any later colons
// stay in the password. Text without a colon makes the second substr throw std::out_of_range.
std::string Md5Hex(const std::string& text) {
  // H(A1) of the htdigest file is the session key with no MD5-sess
  DigestHex out;
  const std::string user = text.substr(0, text.find(':'));
  std::string rest = text.substr(user.size() + 1);
  const std::string realm = rest.substr(0, rest.find(':'));
  const std::string password = rest.substr(realm.size() + 1);
  // The nonce and cnonce are empty, as plain MD5 needs neither.
  DigestSessionKey("MD5", user.c_str(), realm.c_str(), password.c_str(), "", "", out);
  return out;
}

// One server process of the test, in its own temporary folder; stopped by PID.
class PeerServer {
 public:
  // Lays out www/admin/advanced holding kPage, and an htdigest file with a single line for admin.
  // Both server tests serve from this layout.
  PeerServer() {
    mkdir(Path("www").c_str(), 0755);
    mkdir(Path("www/admin").c_str(), 0755);
    Write("www/admin/advanced", kPage);
    // htdigest line: user:realm:MD5(user:realm:password); checked against
    // python3 -c "import hashlib;print(hashlib.md5(b'admin:KIV Administrator:Circle Of Life').hexdigest())"
    Write("htdigest",
          std::string("admin:") + kRealm + ":" + Md5Hex(std::string("admin:") + kRealm + ":Circle Of Life") + "\n");
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const { folder_.Write(name, text); }
  // Reads server.log whole. The child's standard output and error both go there, and the lighttpd
  // config points its error log there too.
  std::string Log() const {
    std::ifstream in(Path("server.log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Launches the child in the temporary folder, then polls every 50 ms. It returns true once a TCP
  // connection is accepted, and false if the process exits or after 200 polls.
  bool Start(const std::vector<std::string>& argv, const char* address, uint16_t port) {
    ChildProcess::Options options;
    options.outputFile = Path("server.log");
    options.errorFile = Path("server.log");
    options.workingFolder = folder_.Path().string();
    process_ = std::make_unique<ChildProcess>(argv, options);
    for (int i = 0; i < 200; ++i) {  // up to 10 s
      if (Accepts(address, port)) return true;
      // Checking Running after a failed connect lets a server that quits on a bad config fail at
      // once instead of after the whole 10 s.
      if (!process_->Running()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void Stop() {
    // Does nothing if Start was never called; otherwise the child gets 2 s to stop.
    if (process_) process_->Stop(std::chrono::seconds(2));
  }

 private:
  // Declared before process_, so it is destroyed after it: members are destroyed in reverse order,
  // and the server is gone before its folder is removed.
  TemporaryFolder folder_{"kiv-u1-peer"};
  std::unique_ptr<ChildProcess> process_;  // ends before its folder goes
};

class RealPeerTest : public ::testing::Test {
 protected:
  int Get(const char* address, uint16_t port, const char* path) {
    return HttpGet(HostOrderAddress("127.0.5.50"), 23456, HostOrderAddress(address), port, path, ReplyBuffer(),
                   kReplyCapacity);
  }

  // The whole conversation: challenge, password, two authorized requests
  // with the same nonce (nc 000000001 and 000000002).
  void ExpectDigestConversation(const char* address, uint16_t port) {
    // With no password stored, the server's 401 makes Get return -1, and the realm from the
    // challenge is kept in the context.
    ASSERT_EQ(Get(address, port, "/admin/advanced"), -1) << ReplyBuffer();
    EXPECT_STREQ(Context().auth.realm, kRealm);
    StorePasswordEntry("admin", "Circle Of Life");
    for (uint32_t count : {1u, 2u}) {
      SCOPED_TRACE(count);
      EXPECT_GT(Get(address, port, "/admin/advanced"), 0);
      // The nonce count kept in the context must read 1, then 2, showing the same nonce was reused
      // without a new challenge.
      EXPECT_EQ(Context().auth.nonceCount, count);
      EXPECT_EQ(std::strncmp(ReplyBuffer(), "HTTP/1.1 200", 12), 0) << ReplyBuffer();
      EXPECT_STREQ(Context().identity.softwareVersion, "5.1.6");
      // Clearing the identity after each round makes the next round's version check prove that the
      // page was parsed again.
      Context().identity = DeviceIdentity{};
    }
    // a wrong password is refused
    StorePasswordEntry("admin", "not it");
    // The stored wrong password draws a 401, so Get returns -1 again.
    EXPECT_EQ(Get(address, port, "/admin/advanced"), -1) << ReplyBuffer();
  }

  ScriptedUi ui_;
  UpgraderTestScope upgrader_{&ui_};
};

TEST_F(RealPeerTest, Lighttpd) {
  const std::string program = "/usr/sbin/lighttpd";
  if (!Executable(program)) GTEST_SKIP() << "lighttpd is not installed";
  const char* address = "127.0.5.51";
  // FreePort supplies a port on this address, which is written into the server's config and polled
  // by Start.
  const uint16_t port = FreePort(address, SOCK_STREAM);
  PeerServer server;
  // Serves the www folder on the chosen address and port and loads the auth modules. It checks
  // requests under /admin/ with Digest against the htdigest file in kRealm. The empty mimetype key
  // assigns text/html to the extensionless page.
  server.Write("lighttpd.conf", "server.document-root = \"" + server.Path("www") +
                                    "\"\n"
                                    "server.bind = \"" +
                                    address +
                                    "\"\n"
                                    "server.port = " +
                                    std::to_string(port) +
                                    "\n"
                                    "server.errorlog = \"" +
                                    server.Path("server.log") +
                                    "\"\n"
                                    "server.modules = ( \"mod_auth\", \"mod_authn_file\" )\n"
                                    // the client reads until the server closes
                                    "server.max-keep-alive-requests = 0\n"
                                    "mimetype.assign = ( \"\" => \"text/html\" )\n"
                                    "auth.backend = \"htdigest\"\n"
                                    "auth.backend.htdigest.userfile = \"" +
                                    server.Path("htdigest") +
                                    "\"\n"
                                    "auth.require = ( \"/admin/\" => ( \"method\" => \"digest\", \"realm\" => \"" +
                                    kRealm + "\", \"require\" => \"valid-user\" ) )\n");
  // The server log is shown if the server never accepted a connection.
  ASSERT_TRUE(server.Start({program, "-D", "-f", server.Path("lighttpd.conf")}, address, port)) << server.Log();
  ExpectDigestConversation(address, port);
  // lighttpd writes algorithm=MD5 without quotes, which the device protocol
  // does not read: its empty algorithm="" is accepted as MD5
  EXPECT_STREQ(Context().auth.algorithm, "");
  server.Stop();
  // The log is added only on failure, after Stop, so it holds everything the server wrote.
  if (HasFailure()) ADD_FAILURE() << server.Log();
}

TEST_F(RealPeerTest, CivetWeb) {
  const std::string program = "/usr/bin/civetweb";
  if (!Executable(program)) GTEST_SKIP() << "civetweb is not installed";
  const char* address = "127.0.5.52";
  const uint16_t port = FreePort(address, SOCK_STREAM);
  PeerServer server;
  // CivetWeb gets the same htdigest file, with kRealm as its authentication domain. Keep-alive is
  // off so that each reply ends with the connection closing, which the client waits for.
  ASSERT_TRUE(server.Start({program, "-document_root", server.Path("www"), "-listening_ports",
                            std::string(address) + ":" + std::to_string(port), "-global_auth_file",
                            server.Path("htdigest"), "-authentication_domain", kRealm, "-enable_keep_alive", "no"},
                           address, port))
      << server.Log();
  ExpectDigestConversation(address, port);
  EXPECT_STREQ(Context().auth.algorithm, "");  // CivetWeb names none
  server.Stop();
  // The log is added after Stop, and only if some check failed.
  if (HasFailure()) ADD_FAILURE() << server.Log();
}

}  // namespace
