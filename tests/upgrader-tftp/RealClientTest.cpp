// Real TFTP clients fetch the image from our server on loopback, byte-exact,
// with the blocks of 512 bytes and with the block size they ask for.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "ProgramInstalled.h"
#include "RunProgram.h"
#include "TemporaryFolder.h"
#include "TftpFixture.h"

namespace {

constexpr std::chrono::seconds kClientLimit{20};  // for one client's whole fetch

// A command line in which {host}, {port}, {name} and {out} stand for the
// server's address and port, the requested name and the output file.
struct ClientCase {
  const char* name;
  std::vector<std::string> command;
};

void PrintTo(const ClientCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> CommandLine(const ClientCase& c, const std::string& host, const std::string& port,
                                     const std::string& name, const std::string& out) {
  const std::pair<std::string, std::string> fields[] = {
      {"{host}", host}, {"{port}", port}, {"{name}", name}, {"{out}", out}};
  std::vector<std::string> argv = c.command;
  for (std::string& argument : argv) {
    for (const auto& [field, value] : fields) {
      const size_t at = argument.find(field);
      if (at != std::string::npos) argument.replace(at, field.size(), value);
    }
  }
  return argv;
}

// curl drops the URL's first "/"; the second keeps the name's own.
const char* const kCurlUrl = "tftp://{host}:{port}/{name}";

const ClientCase kClients[] = {
    // curl asks for 512-byte blocks unless told otherwise.
    {"Curl", {"curl", "-s", "-S", "-o", "{out}", kCurlUrl}},
    {"CurlWithoutOptions", {"curl", "-s", "-S", "--tftp-no-options", "-o", "{out}", kCurlUrl}},
    {"CurlBlockSize1428", {"curl", "-s", "-S", "--tftp-blksize", "1428", "-o", "{out}", kCurlUrl}},
    // Granted one Ethernet frame's worth: 1468.
    {"CurlBlockSize65464", {"curl", "-s", "-S", "--tftp-blksize", "65464", "-o", "{out}", kCurlUrl}},
    // tftp-hpa asks for no option (it has none to ask) and ignores the OACK;
    // it is served from block 1 after the server's resend interval.
    {"TftpHpa", {"tftp", "{host}", "{port}", "-m", "binary", "-c", "get", "{name}", "{out}"}},
    {"Atftp", {"atftp", "--get", "-r", "{name}", "-l", "{out}", "{host}", "{port}"}},
    {"AtftpBlockSize1428",
     {"atftp", "--option", "tsize 0", "--option", "blksize 1428", "--option", "timeout 5", "--get", "-r", "{name}",
      "-l", "{out}", "{host}", "{port}"}},
    {"BusyBox", {"busybox", "tftp", "-g", "-r", "{name}", "-l", "{out}", "{host}", "{port}"}},
    {"BusyBoxBlockSize1024",
     {"busybox", "tftp", "-b", "1024", "-g", "-r", "{name}", "-l", "{out}", "{host}", "{port}"}},
    {"BusyBoxBlockSize65464",
     {"busybox", "tftp", "-b", "65464", "-g", "-r", "{name}", "-l", "{out}", "{host}", "{port}"}},
};

class RealClient : public TftpFixture, public ::testing::WithParamInterface<ClientCase> {
 protected:
  // The clients send from the address the system picks for loopback.
  void ListenForTheClient() { Listen(60, 0x7f000001); }

  // Runs the client against the listener into a fresh file; returns its exit
  // code and what it stored.
  int Fetch(const ClientCase& c, std::vector<uint8_t>& fetched) {
    TemporaryFolder folder("upgrader-tftp-fetch");
    const std::string out = (folder / "fetched").string();
    const int exitCode =
        RunProgram(CommandLine(c, "127.0.6.60", std::to_string(listener_.port), kName, out), kClientLimit).exitCode;
    std::ifstream file(out, std::ios::binary);
    fetched.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return exitCode;
  }
};

TEST_P(RealClient, FetchesTheImageByteExact) {
  const ClientCase& c = GetParam();
  if (!ProgramInstalled(c.command[0])) GTEST_SKIP() << c.command[0] << " is not installed";
  // Not a multiple of 512, 1024 or 1428, more than one block's counter byte.
  const std::vector<uint8_t> image = RandomImage(300 * 1024 + 123, 31);
  ListenForTheClient();
  auto served = ServeInBackground(image, 20000);
  std::vector<uint8_t> fetched;
  const int exitCode = Fetch(c, fetched);
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(fetched.size(), image.size());
  EXPECT_TRUE(fetched == image);
}

INSTANTIATE_TEST_SUITE_P(Clients, RealClient, ::testing::ValuesIn(kClients),
                         [](const ::testing::TestParamInfo<ClientCase>& info) { return info.param.name; });

// 64-byte blocks (BusyBox takes nothing much smaller) cannot number an image
// of 65,535 x 64 bytes: BusyBox is refused, says so in its exit code and
// stores nothing.
TEST_F(TftpFixture, BusyBoxAskingForBlocksTooSmallStoresNothing) {
  const ClientCase busybox{"BusyBoxBlockSize64",
                           {"busybox", "tftp", "-b", "64", "-g", "-r", "{name}", "-l", "{out}", "{host}", "{port}"}};
  if (!ProgramInstalled("busybox")) GTEST_SKIP() << "busybox is not installed";
  const std::vector<uint8_t> image = RandomImage(65535 * 64, 32);
  Listen(61, 0x7f000001);
  auto served = ServeInBackground(image, 20000);
  TemporaryFolder folder("upgrader-tftp-fetch");
  const std::string out = (folder / "fetched").string();
  const int exitCode =
      RunProgram(CommandLine(busybox, "127.0.6.61", std::to_string(listener_.port), kName, out), kClientLimit).exitCode;
  struct stat stored {};
  const bool exists = stat(out.c_str(), &stored) == 0;
  EXPECT_EQ(served.get(), ServeOutcome::Failed);
  EXPECT_NE(exitCode, 0);
  EXPECT_TRUE(!exists || stored.st_size == 0) << stored.st_size << " bytes stored";
}

}  // namespace
