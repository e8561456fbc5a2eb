// The TFTP server against a lock-step client of the test: blocks, time-outs,
// what the listener ignores, and the choice of port.
#include <arpa/inet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>

#include "ChildProcess.h"
#include "ScaledClock.h"
#include "SkipSleepClock.h"
#include "TftpFixture.h"
#include "VirtualClock.h"

namespace {

using Clock_ = std::chrono::steady_clock;
using UpgradeUi::Progress::UploadProgress;

std::string LastEventStartingWith(const ScriptedUi& ui, const std::string& prefix) {
  std::string found;
  for (const std::string& e : ui.Events()) {
    if (e.rfind(prefix, 0) == 0) found = e;
  }
  return found;
}

std::string FirstEventStartingWith(const ScriptedUi& ui, const std::string& prefix) {
  for (const std::string& e : ui.Events()) {
    if (e.rfind(prefix, 0) == 0) return e;
  }
  return "";
}

// Image sizes around the block boundaries, up to the largest image whose block
// count still fits in 16 bits; the device's request, and requests that ask for
// a block size.
struct LayoutCase {
  uint32_t size;
  UpgradeStage stage;
  std::vector<size_t> lastLengths;  // lengths of the final DATA packets, header included
  uint32_t blocks;
  uint32_t asked = 0;    // the "blksize" of the request; 0: the device's request
  uint32_t granted = 0;  // the "blksize" of the OACK
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.size << " bytes, blksize " << c.asked; }

class TftpLayout : public TftpFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TftpLayout, ServesEveryBlockAndReportsProgress) {
  const LayoutCase& c = GetParam();
  Context().SetStage(c.stage);
  const std::vector<uint8_t> image = RandomImage(c.size, c.size + 1);
  Listen(10, Loopback(11));
  auto served = ServeInBackground(image);
  UdpSocket client(Loopback(11));
  FetchSettings settings;
  if (c.asked != 0) {
    settings.options.insert(settings.options.end(), {"blksize", std::to_string(c.asked)});
    settings.blockSize = c.granted;
  }
  FetchOutcome outcome = Fetch(client, listener_.localAddress, listener_.port, kName, settings);

  ASSERT_EQ(served.get(), ServeOutcome::Completed);
  ASSERT_TRUE(outcome.completed);
  EXPECT_TRUE(outcome.data == image);
  EXPECT_EQ(outcome.oack, c.asked ? Oack(c.size, c.granted) : Oack(c.size));
  ASSERT_EQ(outcome.dataBlocks.size(), c.blocks);
  EXPECT_EQ(outcome.dataBlocks.back(), static_cast<int>(c.blocks));
  ASSERT_GE(outcome.dataLengths.size(), c.lastLengths.size());
  EXPECT_TRUE(std::equal(c.lastLengths.rbegin(), c.lastLengths.rend(), outcome.dataLengths.rbegin()));

  const std::string word = c.stage == UpgradeStage::Target ? "Target" : "Transition";
  const std::string size = std::to_string(c.size);
  EXPECT_EQ(FirstEventStartingWith(ui, "open UploadProgress"),
            "open UploadProgress|Uploading Firmware To KIV|" + std::to_string(c.blocks & 0xffff));
  EXPECT_EQ(FirstEventStartingWith(ui, "title UploadProgress"),
            "title UploadProgress|Uploading " + word + " Firmware to KIV@127.0.6.9 0/" + size + " Bytes");
  EXPECT_EQ(LastEventStartingWith(ui, "title UploadProgress"),
            "title UploadProgress|Uploading " + word + " Firmware to KIV@127.0.6.9 " + size + "/" + size + " Bytes");
  EXPECT_EQ(ui.LastPosition(UploadProgress), static_cast<int>(c.blocks + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TftpLayout,
    ::testing::Values(LayoutCase{0, UpgradeStage::Target, {4}, 1},
                      LayoutCase{1000, UpgradeStage::Target, {516, 492}, 2},
                      LayoutCase{1024, UpgradeStage::Transition, {516, 516, 4}, 3},
                      // The largest image the build accepts: block 65535 holds 511 bytes.
                      LayoutCase{33553919, UpgradeStage::Target, {516, 516, 515}, 65535},
                      LayoutCase{3 * 1428, UpgradeStage::Target, {1432, 1432, 1432, 4}, 4, 1428, 1428},
                      // More than one Ethernet frame holds: the frame's worth.
                      LayoutCase{100000, UpgradeStage::Transition, {1472, 1472, 180}, 69, 65464, 1468},
                      LayoutCase{1000, UpgradeStage::Target, {12, 12, 4}, 126, 8, 8}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      const std::string asked = info.param.asked ? "Blksize" + std::to_string(info.param.asked) : "";
      return "Bytes" + std::to_string(info.param.size) + asked;
    });

// A block size too small for the image is refused with ERROR 8, the one
// packet sent; the transfer has failed.
TEST_F(TftpFixture, BlockSizeTooSmallToNumberTheBlocksIsRefused) {
  const std::vector<uint8_t> image = RandomImage(65535 * 8, 13);
  Listen(50, Loopback(51));
  auto served = ServeInBackground(image);
  UdpSocket client(Loopback(51));
  client.SendTo(ReadRequest(kName, {"tsize", "0", "blksize", "8"}), listener_.localAddress, listener_.port);
  std::vector<uint8_t> packet;
  ASSERT_TRUE(client.Receive(packet, 2000));
  const std::string refusal = "Block size too small: more than 65535 blocks";
  std::vector<uint8_t> expected{0, 5, 0, 8};
  expected.insert(expected.end(), refusal.begin(), refusal.end());
  expected.push_back(0);
  EXPECT_EQ(packet, expected);
  EXPECT_EQ(served.get(), ServeOutcome::Failed);
  client.SendTo(Ack(0), listener_.localAddress, listener_.port);
  EXPECT_FALSE(client.Receive(packet, 50)) << "opcode " << OpcodeOf(packet);
}

TEST_F(TftpFixture, RequestWithoutOptionsStillGetsTheOackAndWaitsForAckZero) {
  // Only waits that time out count: the resend interval lasts 100 ms or more.
  upgrader.UseClock<VirtualClock>();
  const std::vector<uint8_t> image = RandomImage(1000, 3);
  Listen(12, Loopback(13));
  auto served = ServeInBackground(image, -1);
  UdpSocket client(Loopback(13));
  client.SendTo(ReadRequest(kName, {}), listener_.localAddress, listener_.port);

  std::vector<uint8_t> packet;
  uint16_t fromPort = 0;
  ASSERT_TRUE(client.Receive(packet, 2000, nullptr, &fromPort));
  EXPECT_EQ(packet, Oack(1000));
  EXPECT_EQ(fromPort, listener_.port) << "answers come from the listening port";
  const auto oackSeen = Clock_::now();
  if (client.Receive(packet, 50)) {
    // Only a machine too busy to run this test on time gets here: then the
    // resend interval (at least 100 ms) must have passed.
    EXPECT_GE(Clock_::now() - oackSeen, std::chrono::milliseconds(100)) << "DATA before ACK 0";
    return;
  }

  client.SendTo(Ack(0), listener_.localAddress, listener_.port);
  ASSERT_TRUE(client.Receive(packet, 2000));
  EXPECT_EQ(OpcodeOf(packet), 3);
  EXPECT_EQ(BlockOf(packet), 1);
  client.SendTo(Ack(1), listener_.localAddress, listener_.port);
  ASSERT_TRUE(client.Receive(packet, 2000));
  EXPECT_EQ(packet.size(), 4u + 488);
  client.SendTo(Ack(2), listener_.localAddress, listener_.port);
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
}

// A plain RFC 1350 client ignores the OACK it did not ask for: it is served
// from block 1 once it repeats its request, or when the resend interval passes
// without ACK 0. The OACK is not sent again.
TEST_F(TftpFixture, PlainClientIgnoringTheOackIsServedWithoutOptions) {
  for (bool repeatsRequest : {true, false}) {
    SCOPED_TRACE(repeatsRequest ? "repeats its request" : "stays silent");
    const std::vector<uint8_t> image = RandomImage(700, 4);
    Listen(14, Loopback(15));
    auto served = ServeInBackground(image, 200000);
    UdpSocket client(Loopback(15));
    const std::vector<uint8_t> request = ReadRequest(kName, {});
    client.SendTo(request, listener_.localAddress, listener_.port);
    std::vector<uint8_t> packet;
    ASSERT_TRUE(client.Receive(packet, 2000));
    ASSERT_EQ(OpcodeOf(packet), 6);
    if (repeatsRequest) client.SendTo(request, listener_.localAddress, listener_.port);
    ASSERT_TRUE(client.Receive(packet, 2000));
    EXPECT_EQ(OpcodeOf(packet), 3);
    EXPECT_EQ(BlockOf(packet), 1);
    EXPECT_EQ(packet.size(), 516u);
    client.SendTo(Ack(1), listener_.localAddress, listener_.port);
    do {  // a slow machine may have let block 1 be sent again meanwhile
      ASSERT_TRUE(client.Receive(packet, 2000));
    } while (BlockOf(packet) == 1);
    EXPECT_EQ(packet.size(), 4u + 188);
    client.SendTo(Ack(2), listener_.localAddress, listener_.port);
    EXPECT_EQ(served.get(), ServeOutcome::Completed);
    close(listener_.socket);
  }
}

// A client that asked for options and repeats its request has seen nothing:
// it gets the OACK again on time, not DATA.
TEST_F(TftpFixture, RepeatedRequestWithOptionsDoesNotSkipTheOack) {
  upgrader.UseClock<ScaledClock>(20);
  const std::vector<uint8_t> image = RandomImage(700, 4);
  Listen(16, Loopback(17));
  auto served = ServeInBackground(image, 200000);
  UdpSocket client(Loopback(17));
  client.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  client.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  std::vector<uint8_t> packet;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(client.Receive(packet, 2000));
    EXPECT_EQ(OpcodeOf(packet), 6);
  }
  client.SendTo(Ack(0), listener_.localAddress, listener_.port);
  // Drain resent OACKs; then the first DATA block.
  do {
    ASSERT_TRUE(client.Receive(packet, 2000));
  } while (OpcodeOf(packet) == 6);
  EXPECT_EQ(BlockOf(packet), 1);
  client.SendTo(Ack(1), listener_.localAddress, listener_.port);
  do {
    ASSERT_TRUE(client.Receive(packet, 2000));
  } while (BlockOf(packet) == 1);
  client.SendTo(Ack(2), listener_.localAddress, listener_.port);
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
}

TEST_F(TftpFixture, OackIsSentThirtyTimesWithoutAckZeroThenTheTransferFails) {
  upgrader.UseClock<ScaledClock>(50);  // 100 ms of the clock pass in 2 ms
  const std::vector<uint8_t> image = RandomImage(1000, 5);
  Listen(18, Loopback(19));
  auto served = ServeInBackground(image, 500000);
  UdpSocket client(Loopback(19));
  client.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  int oacks = 0, others = 0;
  std::vector<uint8_t> packet;
  while (client.Receive(packet, 300)) {
    if (packet == Oack(1000))
      ++oacks;
    else
      ++others;
  }
  EXPECT_EQ(served.get(), ServeOutcome::Failed);
  EXPECT_EQ(oacks, 30);
  EXPECT_EQ(others, 0);
}

TEST_F(TftpFixture, DataBlockIsResentAfterTheIdleIntervalWithTheSameContent) {
  upgrader.UseClock<ScaledClock>(50);
  const std::vector<uint8_t> image = RandomImage(1500, 6);
  Listen(20, Loopback(21));
  auto served = ServeInBackground(image, 500000);
  UdpSocket client(Loopback(21));
  client.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  std::vector<uint8_t> packet, first;
  ASSERT_TRUE(client.Receive(packet, 2000));
  client.SendTo(Ack(0), listener_.localAddress, listener_.port);
  do {  // the OACK may have been sent again before ACK 0 arrived
    ASSERT_TRUE(client.Receive(first, 2000));
  } while (OpcodeOf(first) == 6);
  client.SendTo(Ack(1), listener_.localAddress, listener_.port);
  do {  // block 1 may have been sent again before ACK 1 arrived
    ASSERT_TRUE(client.Receive(first, 2000));
  } while (BlockOf(first) == 1);
  ASSERT_EQ(BlockOf(first), 2);
  ASSERT_TRUE(client.Receive(packet, 2000)) << "resent";
  EXPECT_EQ(packet, first);
  client.SendTo(Ack(2), listener_.localAddress, listener_.port);
  do {
    ASSERT_TRUE(client.Receive(packet, 2000));
  } while (BlockOf(packet) == 2);
  EXPECT_EQ(packet.size(), 4u + 1500 - 1024);
  client.SendTo(Ack(3), listener_.localAddress, listener_.port);
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
}

// On a clock that moves only while the socket is silent, a burst of duplicate
// ACKs must bring nothing nearer to a resend.
TEST_F(TftpFixture, LateDuplicateAckNeitherResendsNorCountsAsIdle) {
  upgrader.UseClock<VirtualClock>();
  const std::vector<uint8_t> image = RandomImage(1000, 8);
  Listen(22, Loopback(23));
  auto served = ServeInBackground(image, -1);
  UdpSocket client(Loopback(23));
  client.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  std::vector<uint8_t> packet;
  ASSERT_TRUE(client.Receive(packet, 2000));
  client.SendTo(Ack(0), listener_.localAddress, listener_.port);
  ASSERT_TRUE(client.Receive(packet, 2000));
  client.SendTo(Ack(1), listener_.localAddress, listener_.port);
  ASSERT_TRUE(client.Receive(packet, 2000));
  ASSERT_EQ(BlockOf(packet), 2);
  const auto blockTwoSeen = Clock_::now();
  for (int i = 0; i < 300; ++i) client.SendTo(Ack(1), listener_.localAddress, listener_.port);
  if (client.Receive(packet, 40)) {
    // Sent at once, it answers the duplicates; only the resend interval (at
    // least 100 ms here) may bring block 2 again.
    EXPECT_GE(Clock_::now() - blockTwoSeen, std::chrono::milliseconds(100)) << "a duplicate ACK caused a send";
  }
  client.SendTo(Ack(2), listener_.localAddress, listener_.port);
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
}

// Everything the listener must pass over without an answer; the right request
// after them is then served.
TEST_F(TftpFixture, ListenerIgnoresEverythingButTheOneReadRequest) {
  const std::vector<uint8_t> image = RandomImage(100, 9);
  Listen(24, Loopback(25));
  int traced = 0;
  SetTraceSink([&](const std::string&) { ++traced; });
  auto served = ServeInBackground(image);
  UdpSocket client(Loopback(25));
  std::vector<uint8_t> wrq = ReadRequest(kName);
  wrq[1] = 2;
  std::vector<uint8_t> unterminated = ReadRequest(kName);
  unterminated.resize(2 + strlen(kName));  // the name without its zero byte
  const std::vector<std::vector<uint8_t>> ignored = {
      ReadRequest("/KIV4D2.bi1"),  // differs only in case
      ReadRequest("/kiv4d2.bi1x"),
      ReadRequest("kiv4d2.bi1"),
      unterminated,
      wrq,
      {0, 3, 0, 1, 'x'},
      Ack(0),
      {0, 5, 0, 1, 'e', 0},
      {0, 6, 't', 0},
      {0, 0},
      {0, 9, 1, 2},
      {1},
      {},
      std::vector<uint8_t>(1500, 1),
  };
  std::vector<uint8_t> packet;
  for (const auto& datagram : ignored) {
    client.SendTo(datagram, listener_.localAddress, listener_.port);
  }
  EXPECT_FALSE(client.Receive(packet, 50));
  FetchOutcome outcome = Fetch(client, listener_.localAddress, listener_.port, kName);
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
  EXPECT_TRUE(outcome.completed);
  EXPECT_TRUE(outcome.data == image);
  EXPECT_GT(traced, 0);
}

TEST_F(TftpFixture, SecondReadRequestDuringTransferIsIgnored) {
  const std::vector<uint8_t> image = RandomImage(5000, 10);
  Listen(26, Loopback(27));
  auto served = ServeInBackground(image);
  UdpSocket device(Loopback(27)), other(Loopback(28)), sameHost(Loopback(27));
  device.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  std::vector<uint8_t> packet;
  ASSERT_TRUE(device.Receive(packet, 2000));
  ASSERT_EQ(OpcodeOf(packet), 6);
  other.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  sameHost.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  sameHost.SendTo(Ack(0), listener_.localAddress, listener_.port);
  if (device.Receive(packet, 30)) {
    EXPECT_EQ(OpcodeOf(packet), 6) << "an ACK from another port moved the transfer";
  }

  device.SendTo(Ack(0), listener_.localAddress, listener_.port);
  int expected = 1;
  while (device.Receive(packet, 2000)) {
    // On a slow machine earlier packets may come again; they are skipped.
    if (OpcodeOf(packet) == 6 || BlockOf(packet) < expected) continue;
    ASSERT_EQ(OpcodeOf(packet), 3);
    ASSERT_EQ(BlockOf(packet), expected);
    device.SendTo(Ack(static_cast<uint16_t>(expected)), listener_.localAddress, listener_.port);
    if (packet.size() < 516) break;
    ++expected;
  }
  EXPECT_EQ(expected, 10);
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
  EXPECT_FALSE(other.Receive(packet, 0));
  EXPECT_FALSE(sameHost.Receive(packet, 0));
}

// Another host that guessed the file name asks first: it is ignored (and
// traced), the device itself is served, and the version is checked at the
// device's address.
TEST_F(TftpFixture, ReadRequestFromAnotherHostIsIgnored) {
  upgrader.UseClock<SkipSleepClock>();  // the reboot wait passes at once
  const std::vector<uint8_t> image = RandomImage(1300, 12);
  Context().targetImage = {image.data(), static_cast<uint32_t>(image.size())};
  scriptedDevice.Script({{100, "5.2.1"}});
  std::vector<std::string> traces;
  std::mutex tracesMutex;
  SetTraceSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(tracesMutex);
    traces.push_back(line);
  });
  Listen(44, Loopback(45));
  auto stage = std::async(std::launch::async, [this] { return RunListenerStage(listener_, 10000); });
  UdpSocket intruder(Loopback(46)), device(Loopback(45));
  intruder.SendTo(ReadRequest(kName), listener_.localAddress, listener_.port);
  std::vector<uint8_t> packet;
  EXPECT_FALSE(intruder.Receive(packet, 100)) << "the intruder got opcode " << OpcodeOf(packet);

  FetchOutcome outcome = Fetch(device, listener_.localAddress, listener_.port, kName);
  ASSERT_TRUE(stage.get());
  EXPECT_TRUE(outcome.completed);
  EXPECT_TRUE(outcome.data == image);
  EXPECT_FALSE(intruder.Receive(packet, 0));
  const std::vector<RecordedRequest> requests = scriptedDevice.Recorded();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].deviceAddress, Loopback(45));
  EXPECT_EQ(ui.CountEvents("success|5.2.1"), 1);
  std::lock_guard<std::mutex> lock(tracesMutex);
  const std::string expected =
      "TFTP datagram from 127.0.6.46:" + std::to_string(intruder.Port()) + " ignored: not the device\n";
  EXPECT_NE(std::find(traces.begin(), traces.end(), expected), traces.end());
}

// 10% of the datagrams lost in each direction while strangers flood the port
// with junk: the image still arrives byte-exact and no stranger gets a byte.
TEST_F(TftpFixture, CompletesThroughLossAndJunk) {
  upgrader.UseClock<ScaledClock>(10);  // the server resends after 10 ms
  const std::vector<uint8_t> image = RandomImage(120 * 1024 + 77, 11);
  Listen(30, Loopback(32));
  auto served = ServeInBackground(image, 100000);
  LossyRelay relay(Loopback(31), Loopback(32), listener_.localAddress, listener_.port, 0.10, 1234);
  UdpSocket client(Loopback(36));
  // Strangers start once the transfer is under way: before it, a read request
  // for the right name from the device's own address (a source of the junk
  // too) is a real request.
  std::vector<uint8_t> packet;
  bool started = false;
  for (int i = 0; i < 100 && !started; ++i) {
    client.SendTo(ReadRequest(kName), Loopback(31), relay.FrontPort());
    started = client.Receive(packet, 20) && OpcodeOf(packet) == 6;
  }
  ASSERT_TRUE(started);
  auto junk =
      std::make_unique<JunkSender>(std::vector<uint32_t>{Loopback(33), Loopback(34), Loopback(32), Loopback(36)},
                                   listener_.localAddress, listener_.port, kName, 99);
  FetchOutcome outcome = Fetch(client, Loopback(31), relay.FrontPort(), kName, FetchSettings{15, 30000});
  junk->Stop();
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
  ASSERT_TRUE(outcome.completed);
  EXPECT_TRUE(outcome.data == image);
  EXPECT_GT(relay.Dropped(), 20);
  EXPECT_GT(junk->Sent(), 1000);
  EXPECT_EQ(junk->Answers(), 0);
}

// Ports of the range taken by other programs are passed over; when every one is
// taken the listener reports that it cannot bind.
TEST(TftpListenerPorts, TakesTheFirstFreePortOfTheRange) {
  const uint32_t address = Loopback(40);
  // As root the product's own range is free on this loopback address; else
  // a range of the dynamic ports stands for it.
  const uint16_t first = geteuid() == 0 ? 69 : 47069;
  UdpSocket taken69(address, first), taken70(address, first + 1);
  TftpListener listener;
  ASSERT_EQ(OpenTftpListener(listener, address, first), nullptr);
  EXPECT_EQ(listener.port, first + 2);
  EXPECT_EQ(listener.localAddress, address);
  close(listener.socket);
}

TEST(TftpListenerPorts, ReportsTheBindFailureWhenAllHundredPortsAreTaken) {
  const uint32_t address = Loopback(41);
  std::vector<std::unique_ptr<UdpSocket>> taken;
  uint16_t first = 0;
  // Find a run of 100 free ports in the dynamic range and take them all.
  for (uint16_t base = 41000; base < 60000 && taken.size() < 100; base += 100) {
    taken.clear();
    first = base;
    try {
      for (int i = 0; i < 100; ++i) taken.push_back(std::make_unique<UdpSocket>(address, base + i));
    } catch (const std::exception&) {
      continue;
    }
  }
  ASSERT_EQ(taken.size(), 100u);
  TftpListener listener;
  const char* failure = OpenTftpListener(listener, address, first);
  ASSERT_NE(failure, nullptr);
  EXPECT_STREQ(failure, "Upgrade Failed: Can't bind TFTP listener socket");
}

// An unprivileged user is refused every port below 1024; the listener then
// takes a port the system chooses.
TEST(TftpListenerPorts, FallsBackToASystemChosenPortWhenRefusedForPermission) {
  std::ifstream sysctl("/proc/sys/net/ipv4/ip_unprivileged_port_start");
  int unprivilegedStart = 0;
  if (!(sysctl >> unprivilegedStart) || unprivilegedStart <= 168) {
    GTEST_SKIP() << "ports below 169 are not privileged here";
  }
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ChildProcess child([&] {
    close(pipeFds[0]);
    if (geteuid() == 0 && setuid(65534) != 0) return 3;
    TftpListener listener;
    const char* failure = OpenTftpListener(listener, Loopback(42), 69);
    int port = failure ? -1 : listener.port;
    (void)!write(pipeFds[1], &port, sizeof port);
    return 0;
  });
  close(pipeFds[1]);
  int port = 0;
  ssize_t n = read(pipeFds[0], &port, sizeof port);
  close(pipeFds[0]);
  child.Wait(std::chrono::seconds(5));
  ASSERT_EQ(n, static_cast<ssize_t>(sizeof port));
  EXPECT_GE(port, unprivilegedStart);
}

// Brings the loopback interface of this process's network namespace up with
// packets of at most mtu bytes.
bool RaiseLoopback(int mtu) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
  request.ifr_mtu = mtu;
  bool raised = ioctl(fd, SIOCSIFMTU, &request) == 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP;
  raised = raised && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return raised;
}

// Loopback's 65,536 bytes do not lift the cap above one Ethernet frame; a
// smaller link lowers it. The smaller link is the loopback of a network
// namespace that a child process makes for itself (it goes with the child).
TEST(TftpBlockSizeCap, IsWhatOneDatagramHoldsTowardTheClientUpToAnEthernetFrame) {
  EXPECT_EQ(BlockSizeCapToward(Loopback(52), 4000), 1468u);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ChildProcess child([&] {
    close(pipeFds[0]);
    uint32_t cap = 0;
    if (unshare(CLONE_NEWNET) == 0 && RaiseLoopback(1200)) {
      cap = BlockSizeCapToward(Loopback(52), 4000);
    }
    (void)!write(pipeFds[1], &cap, sizeof cap);
    return 0;
  });
  close(pipeFds[1]);
  uint32_t cap = 0;
  const ssize_t n = read(pipeFds[0], &cap, sizeof cap);
  close(pipeFds[0]);
  EXPECT_TRUE(child.Wait(std::chrono::seconds(5)).ended);
  ASSERT_EQ(n, static_cast<ssize_t>(sizeof cap));
  if (cap == 0) GTEST_SKIP() << "no network namespace of its own here (needs root)";
  EXPECT_EQ(cap, 1200u - 32);
}

}  // namespace
