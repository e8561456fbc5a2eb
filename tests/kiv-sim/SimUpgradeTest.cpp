// The upgrade command: the simulator's TFTP client against tftpd-hpa and
// against a scripted server, the reboot, the reported version, and the TFTP
// fault modes. Addresses 127.0.3.50 to 127.0.3.69.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "FreePort.h"
#include "MakeAddress.h"
#include "SimRunner.h"
#include "SocketExchange.h"
#include "TemporaryFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Fills the image with a repeating byte pattern, puts a fixed 8-byte start on it and writes the
// version with a NUL at offset 92, where ImageVersion reads it. The size must be at least 93 plus
// the version length.
std::string MakeImage(size_t size, const std::string& version) {
  std::string image(size, '\0');
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<char>((i * 131 + 7) % 251);
  image.replace(0, 8, "HnTqW5Rx");
  image.replace(92, version.size() + 1, version + '\0');
  return image;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Page(const SimRunner& sim) {
  return Exchange(sim.Address(), sim.Port(), "GET /admin/advanced HTTP/1.1\r\n\r\n").received;
}

std::string UpgradeReply(const SimRunner& sim, const std::string& server, const std::string& file) {
  return StatusLine(
      Exchange(sim.Address(), sim.Port(),
               "GET /admin/upgrade?tftp://" + server + "/" + file + " HTTP/1.1\r\nHost: " + sim.Address() + "\r\n\r\n")
          .received);
}

// Reads a big-endian 16-bit value, such as a TFTP opcode or block number, starting at byte `at`.
uint16_t Number(const std::string& packet, size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(packet[at]) << 8) |
                               static_cast<unsigned char>(packet[at + 1]));
}

// Builds a TFTP packet: two-byte opcode, two-byte block number, then the payload.
std::string Packet(uint16_t opcode, uint16_t number, const std::string& payload = {}) {
  return std::string{static_cast<char>(opcode >> 8), static_cast<char>(opcode), static_cast<char>(number >> 8),
                     static_cast<char>(number)} +
         payload;
}

// tftpd-hpa in the foreground on a loopback address, stopped by PID.
class TftpdHpa {
 public:
  // The constructor polls every 10 ms, up to 1000 times (10 s), until the port can no longer be
  // bound.
  TftpdHpa(const std::string& address, const std::string& folder)
      : address_(address),
        port_(FreePort(address, SOCK_DGRAM)),
        server_({"/usr/sbin/in.tftpd", "-L", "-a", address + ":" + std::to_string(port_), "-s", folder}) {
    // Ready once the port is taken; a busy machine may take seconds to start it.
    for (int i = 0; i < 1000 && !FreeUdpPortTaken(address); ++i) std::this_thread::sleep_for(milliseconds(10));
  }
  bool Ready() const { return FreeUdpPortTaken(address_); }
  ~TftpdHpa() { server_.Stop(seconds(2)); }
  uint16_t Port() const { return port_; }

 private:
  // The port counts as taken when binding to it fails. The probe socket is closed either way.
  bool FreeUdpPortTaken(const std::string& address) const {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local = MakeAddress(address, port_);
    bool taken = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0;
    close(fd);
    return taken;
  }

  std::string address_;
  uint16_t port_;
  ChildProcess server_;
};

TEST(SimUpgrade, FetchesTheImageFromTftpdHpaThenRebootsWithItsVersion) {
  if (access("/usr/sbin/in.tftpd", X_OK) != 0)
    GTEST_SKIP() << "tftpd-hpa is not installed (scripts/install-deps installs it)";
  if (geteuid() != 0) GTEST_SKIP() << "tftpd-hpa needs root to change into its folder (CI runs as root)";
  TemporaryFolder served("kiv-sim-tftp");
  const std::filesystem::path& folder = served.Path();
  // Opened to all users so the server can still read the folder after dropping root.
  chmod(folder.c_str(), 0755);  // the server drops its privileges
  struct Case {
    size_t size;
    const char* version;
  } cases[] = {{1500, "6.0.2"}, {1024, "6.1.0-rc1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string image = MakeImage(c.size, c.version);
    std::string name = "kiv" + std::to_string(c.size) + ".bin";
    std::ofstream(folder / name, std::ios::binary) << image;
    chmod((folder / name).c_str(), 0644);
    std::string saved = (folder / ("saved-" + name)).string();
    TftpdHpa tftpd("127.0.3.50", folder.string());
    ASSERT_TRUE(tftpd.Ready()) << "tftpd-hpa did not take its port within 10 s";
    // A one-second reboot is long enough to check that connections are refused during it.
    SimRunner sim({"--listen", "127.0.3.51:0", "--reboot-seconds", "1", "--save-image", saved});

    EXPECT_EQ(UpgradeReply(sim, "127.0.3.50:" + std::to_string(tftpd.Port()), name), "HTTP/1.1 200 OK");
    ASSERT_TRUE(sim.WaitForEvent("reboot begin", seconds(10)));
    // Checked between the reboot's begin and end events, while the device is down.
    EXPECT_TRUE(ConnectionRefused(sim.Address(), sim.Port())) << "a rebooting device refuses connections";
    ASSERT_TRUE(sim.WaitForEvent("reboot end", seconds(5)));
    EXPECT_NE(Page(sim).find(std::string("Software Version:</td><td>") + c.version + "</td>"), std::string::npos);
    EXPECT_EQ(ReadFile(saved), image);

    std::vector<TftpPacket> packets = sim.TftpPackets();
    ASSERT_FALSE(packets.empty());
    EXPECT_TRUE(packets[0].sentBySim);
    // The first packet is the read request: opcode 1, the file name with a leading '/', mode
    // "octet" and the options tsize 0 and timeout 5.
    EXPECT_EQ(packets[0].bytes, std::string("\0\1/", 3) + name +
                                    std::string("\0octet\0tsize\0"
                                                "0\0timeout\0"
                                                "5\0",
                                                25));
    EXPECT_EQ(packets[0].peer, "127.0.3.50:" + std::to_string(tftpd.Port()));
    size_t acks = 0;
    // Opcode 4 is an ACK; only packets the simulator sent are counted.
    for (const TftpPacket& p : packets) acks += p.sentBySim && Number(p.bytes, 0) == 4;
    // For 1500 bytes: 2 + 2 = 4, meaning ACK 0 then blocks of 512, 512 and 476. For 1024: also 4,
    // because a size that is a multiple of 512 ends with an empty third block.
    EXPECT_EQ(acks, c.size / 512 + 2) << "ACK 0 for the option acknowledgement, then one per block";
  }
}

// A TFTP server of the test's own that serves one image and notes when each
// packet came.
class ScriptedTftpServer {
 public:
  // Binding to port 0 gets a free port, which getsockname reports. Run starts on its own thread
  // right away.
  ScriptedTftpServer(const std::string& address, std::string image, bool sendOack)
      : image_(std::move(image)), sendOack_(sendOack) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local = MakeAddress(address, 0);
    bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    thread_ = std::thread(&ScriptedTftpServer::Run, this);
  }
  ~ScriptedTftpServer() {
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  uint16_t Port() const { return port_; }
  // Must be called before arrivals, firstSent or completed are read, since the thread writes them.
  void Join() { thread_.join(); }

  struct Arrival {
    Clock::time_point when;
    std::string bytes;
  };
  std::vector<Arrival> arrivals;
  std::map<uint16_t, Clock::time_point> firstSent;  // block -> first send of it (0: OACK)
  bool completed = false;

 private:
  // Waits for ACK number, resending the packet up to twice.
  bool AwaitAck(uint16_t number, const std::string& packet) {
    // Three sends in all, each followed by a 600 ms wait. Unrelated packets are still recorded but
    // don't end the wait.
    for (int attempt = 0; attempt < 3; ++attempt) {
      // Only the first send sets the time, so the ACK delay is measured from the original send.
      if (attempt == 0) firstSent[number] = Clock::now();
      Send(packet);
      auto deadline = Clock::now() + milliseconds(600);
      std::string got;
      while (Receive(got, deadline))
        if (got.size() >= 4 && Number(got, 0) == 4 && Number(got, 2) == number) return true;
    }
    return false;
  }

  // Returns false once the deadline has passed or poll times out. Each packet is recorded in
  // arrivals with its time of arrival.
  bool Receive(std::string& packet, Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd waiting{fd_, POLLIN, 0};
    if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[2048];
    socklen_t length = sizeof peer_;
    // peer_ is overwritten with each sender, so Send always answers the last one heard from.
    ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer_), &length);
    if (n < 0) return false;
    packet.assign(buffer, static_cast<size_t>(n));
    arrivals.push_back({Clock::now(), packet});
    return true;
  }

  void Send(const std::string& packet) {
    sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&peer_), sizeof peer_);
  }

  void Run() {
    std::string request;
    // Gives up unless the first packet within 5 s is a read request (opcode 1).
    if (!Receive(request, Clock::now() + seconds(5)) || Number(request, 0) != 1) return;
    // The OACK reports the real image size as tsize and accepts a timeout of 5; the explicit
    // lengths keep the NULs.
    std::string oack = std::string("\0\6tsize\0", 8) + std::to_string(image_.size()) +
                       std::string(
                           "\0timeout\0"
                           "5\0",
                           11);
    if (sendOack_ && !AwaitAck(0, oack)) return;
    for (uint16_t block = 1;; ++block) {
      // Block n starts at byte (n-1)*512. For the 700-byte image, block 1 has 512 bytes and block
      // 2 has 188, which ends the transfer.
      std::string data = image_.substr(std::min<size_t>(image_.size(), (block - 1u) * 512u), 512);
      if (!AwaitAck(block, Packet(3, block, data))) return;
      if (data.size() < 512) break;
    }
    completed = true;
    // Keeps receiving for 300 ms so duplicate or late ACKs still get recorded.
    std::string late;
    while (Receive(late, Clock::now() + milliseconds(300))) {
    }
  }

  std::string image_;
  bool sendOack_;
  int fd_ = -1;
  uint16_t port_ = 0;
  sockaddr_in peer_{};
  std::thread thread_;
};

TEST(SimUpgrade, TftpFaultModesAndReportedVersion) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool oack;
    bool completes;
    int acksPerBlock;
    int minAckDelayMs;
    std::string version;
    // The expected status line; it is empty for the case where the connection is closed without an
    // answer.
    std::string reply = "HTTP/1.1 200 OK";
  } cases[] = {
      {"plain data", {}, false, true, 1, 0, "7.0.1"},
      {"double ack", {"--tftp-fault", "double-ack"}, true, true, 2, 0, "7.0.1"},
      {"late ack", {"--tftp-fault", "late-ack:150"}, true, true, 1, 150, "7.0.1"},
      {"reported version", {"--report-version", "7.0.1x"}, true, true, 1, 0, "7.0.1x"},
      {"no ack", {"--tftp-fault", "no-ack"}, true, false, 0, 0, "5.1.6"},
      {"command closed unanswered but carried out",
       {"--fault", "close", "--fault-path", "/admin/upgrade", "--fault-acts"},
       true,
       true,
       1,
       0,
       "7.0.1",
       ""},
  };
  const std::string image = MakeImage(700, "7.0.1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTftpServer server("127.0.3.52", image, c.oack);
    std::vector<std::string> args = {"--listen",       "127.0.3.53:0", "--reboot-seconds", "0.2",
                                     "--tftp-timeout", "0.3",          "--tftp-retries",   "2"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SimRunner sim(args);
    EXPECT_EQ(UpgradeReply(sim, "127.0.3.52:" + std::to_string(server.Port()), "img.bin"), c.reply);
    // Waits for the server thread before reading what it recorded.
    server.Join();
    EXPECT_EQ(server.completed, c.completes);
    // A finished download ends in a reboot; a failed one logs "upgrade failed" instead.
    ASSERT_TRUE(sim.WaitForEvent(c.completes ? "reboot end" : "upgrade failed", seconds(10)));
    EXPECT_NE(Page(sim).find("Software Version:</td><td>" + c.version + "</td>"), std::string::npos);

    std::map<uint16_t, int> acks;
    std::map<uint16_t, Clock::time_point> firstAck;
    for (const auto& arrival : server.arrivals) {
      // Only 4-byte ACK packets are counted; the read request and anything else are skipped.
      if (arrival.bytes.size() != 4 || Number(arrival.bytes, 0) != 4) continue;
      uint16_t number = Number(arrival.bytes, 2);
      if (acks[number]++ == 0) firstAck[number] = arrival.when;
    }
    // For 700 bytes the ACKs are 1 and 2, plus ACK 0 when an OACK was sent.
    std::vector<uint16_t> expectedBlocks = c.oack ? std::vector<uint16_t>{0, 1, 2} : std::vector<uint16_t>{1, 2};
    if (!c.completes) expectedBlocks.clear();
    EXPECT_EQ(acks.size(), expectedBlocks.size());
    for (uint16_t block : expectedBlocks) {
      EXPECT_EQ(acks[block], c.acksPerBlock) << "block " << block;
      // Measured from the first send of each block to its first ACK.
      auto delay = std::chrono::duration_cast<milliseconds>(firstAck[block] - server.firstSent[block]).count();
      EXPECT_GE(delay, c.minAckDelayMs) << "block " << block;
    }
  }
}

TEST(SimUpgrade, AFailedDownloadLeavesTheDeviceUp) {
  SimRunner sim(
      {"--listen", "127.0.3.54:0", "--reboot-seconds", "0.2", "--tftp-timeout", "0.1", "--tftp-retries", "2"});
  // Nobody serves TFTP on this port.
  EXPECT_EQ(UpgradeReply(sim, "127.0.3.55:" + std::to_string(FreePort("127.0.3.55", SOCK_DGRAM)), "img.bin"),
            "HTTP/1.1 200 OK");
  ASSERT_TRUE(sim.WaitForEvent("upgrade failed", seconds(5)));
  // After a failed download the device must not start a reboot.
  EXPECT_FALSE(sim.WaitForEvent("reboot begin", milliseconds(300)));
  EXPECT_NE(Page(sim).find("Software Version:</td><td>5.1.6</td>"), std::string::npos);
  size_t requests = 0;
  for (const TftpPacket& p : sim.TftpPackets()) requests += p.sentBySim && Number(p.bytes, 0) == 1;
  // With --tftp-retries 2, the simulator sends the read request once and then twice more.
  EXPECT_EQ(requests, 3u) << "the read request and two resends";
}

}  // namespace
