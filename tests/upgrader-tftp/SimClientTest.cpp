// The simulated device fetches the image from our server, also when it
// acknowledges late, twice, or never.
#include <chrono>
#include <fstream>
#include <iterator>

#include "ProgramInstalled.h"
#include "RunProgram.h"
#include "ScaledClock.h"
#include "SimRunner.h"
#include "TemporaryFolder.h"
#include "TftpFixture.h"

namespace {

struct SimCase {
  const char* name;
  std::vector<std::string> fault;
  uint32_t clockFactor;  // the server's clock speed (time-outs run faster)
  ServeOutcome outcome;
  int dataPackets;  // DATA datagrams the device receives; -1: not checked
  int oacks;        // OACK datagrams the device receives; -1: not checked
};

void PrintTo(const SimCase& c, std::ostream* os) { *os << c.name; }

int CountReceived(const SimRunner& sim, int opcode) {
  int count = 0;
  for (const TftpPacket& p : sim.TftpPackets()) {
    count += !p.sentBySim && p.bytes.size() >= 2 && p.bytes[0] == 0 && p.bytes[1] == opcode;
  }
  return count;
}

class SimClient : public TftpFixture, public ::testing::WithParamInterface<SimCase> {};

TEST_P(SimClient, FetchesFromOurServer) {
  const SimCase& c = GetParam();
  if (!ProgramInstalled("curl")) GTEST_SKIP() << "curl is not installed";
  upgrader.UseClock<ScaledClock>(c.clockFactor);
  const std::vector<uint8_t> image = RandomImage(1500, 41);  // blocks of 512, 512 and 476 bytes
  Listen(70, Loopback(71));
  auto served = ServeInBackground(image, 20000 * static_cast<int>(c.clockFactor));

  TemporaryFolder folder("upgrader-tftp-sim");
  const std::string saved = (folder / "saved-image").string();
  std::vector<std::string> args = {
      "--listen", "127.0.6.71:0", "--save-image", saved, "--reboot-seconds", "0", "--tftp-retries", "50"};
  args.insert(args.end(), c.fault.begin(), c.fault.end());
  SimRunner sim(args);
  const std::string command = "/admin/upgrade?tftp://127.0.6.70:" + std::to_string(listener_.port) + "/kiv4d2.bi1";
  EXPECT_EQ(RunProgram({"curl", "-s", "-o", "/dev/null", "--noproxy", "*", sim.Url(command)}, std::chrono::seconds(10))
                .exitCode,
            0);

  EXPECT_EQ(served.get(), c.outcome);
  if (c.outcome == ServeOutcome::Completed) {
    ASSERT_TRUE(sim.WaitForEvent("upgrade received", std::chrono::seconds(10)));
    std::ifstream file(saved, std::ios::binary);
    std::vector<uint8_t> received((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(received == image);
  }
  if (c.dataPackets >= 0) {
    EXPECT_EQ(CountReceived(sim, 3), c.dataPackets);
  }
  if (c.oacks >= 0) {
    EXPECT_EQ(CountReceived(sim, 6), c.oacks);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimClient,
    ::testing::Values(SimCase{"Plain", {}, 1, ServeOutcome::Completed, 3, 1},
                      // Every ACK twice: the copies are ignored, nothing is sent twice.
                      SimCase{"DoubleAck", {"--tftp-fault", "double-ack"}, 1, ServeOutcome::Completed, 3, 1},
                      // ACKs 150 ms late: blocks are resent after 100 ms; the late and
                      // repeated ACKs must not derail the transfer.
                      SimCase{"LateAck", {"--tftp-fault", "late-ack:150"}, 1, ServeOutcome::Completed, -1, -1},
                      // No ACK at all: the OACK 30 times, then the transfer fails.
                      SimCase{"NoAck", {"--tftp-fault", "no-ack"}, 20, ServeOutcome::Failed, 0, 30}),
    [](const ::testing::TestParamInfo<SimCase>& info) { return info.param.name; });

}  // namespace
