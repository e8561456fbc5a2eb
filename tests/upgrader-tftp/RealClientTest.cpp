// Real TFTP clients fetch the image from our server on loopback, byte-exact.
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "ChildProcess.h"
#include "TftpFixture.h"

namespace {

struct ClientCase {
  const char* name;
  const char* program;
  // Command line for server address text, port, requested name, output file.
  std::vector<std::string> (*arguments)(const std::string&, const std::string&,
                                        const std::string&, const std::string&);
  // Standard input for clients that read their commands from it.
  std::string (*input)(const std::string& name, const std::string& out);
};

void PrintTo(const ClientCase& c, std::ostream* os) { *os << c.name; }

std::string NoInput(const std::string&, const std::string&) { return ""; }

const ClientCase kClients[] = {
    {"Curl", "curl",
     [](const std::string& host, const std::string& port, const std::string& name,
        const std::string& out) {
       // curl drops the URL's first "/"; the second keeps the name's own.
       return std::vector<std::string>{"curl", "-s", "-S", "-o", out,
                                       "tftp://" + host + ":" + port + "/" + name};
     },
     NoInput},
    // tftp-hpa asks for no option and ignores the OACK; it is served from
    // block 1 after the server's resend interval.
    {"TftpHpa", "tftp",
     [](const std::string& host, const std::string& port, const std::string& name,
        const std::string& out) {
       return std::vector<std::string>{"tftp", host, port, "-m", "binary", "-c", "get", name, out};
     },
     NoInput},
    {"Atftp", "atftp",
     [](const std::string& host, const std::string& port, const std::string& name,
        const std::string& out) {
       return std::vector<std::string>{"atftp", "--get", "-r", name, "-l", out, host, port};
     },
     NoInput},
    // Options the server does not grant (a larger block) leave 512-byte blocks.
    {"AtftpAskingForOptions", "atftp",
     [](const std::string& host, const std::string& port, const std::string& name,
        const std::string& out) {
       return std::vector<std::string>{"atftp", "--option", "tsize 0", "--option",
                                       "blksize 1428", "--option", "timeout 5", "--get",
                                       "-r", name, "-l", out, host, port};
     },
     NoInput},
    {"BusyBox", "busybox",
     [](const std::string& host, const std::string& port, const std::string& name,
        const std::string& out) {
       return std::vector<std::string>{"busybox", "tftp", "-g", "-r", name, "-l", out, host, port};
     },
     NoInput},
    {"BusyBoxBlockSize1024", "busybox",
     [](const std::string& host, const std::string& port, const std::string& name,
        const std::string& out) {
       return std::vector<std::string>{"busybox", "tftp", "-b", "1024", "-g", "-r", name,
                                       "-l", out, host, port};
     },
     NoInput},
};

class RealClient : public TftpFixture, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(RealClient, FetchesTheImageByteExact) {
  const ClientCase& c = GetParam();
  if (!HaveProgram(c.program)) GTEST_SKIP() << c.program << " is not installed";
  // Not a multiple of 512, more than one block's counter byte.
  const std::vector<uint8_t> image = RandomImage(300 * 1024 + 123, 31);
  // The clients send from the address the system picks for loopback.
  Listen(60, 0x7f000001);
  auto served = ServeInBackground(image, 20000);

  char pattern[] = "/tmp/upgrader-tftp-fetch-XXXXXX";
  int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string out = pattern;
  const std::string host = "127.0.6.60";
  const std::string port = std::to_string(listener_.port);
  int exitCode = RunProgram(c.arguments(host, port, kName, out), c.input(kName, out), 20000);

  std::ifstream file(out, std::ios::binary);
  std::vector<uint8_t> fetched((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
  unlink(out.c_str());
  EXPECT_EQ(served.get(), ServeOutcome::Completed);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(fetched.size(), image.size());
  EXPECT_TRUE(fetched == image);
}

INSTANTIATE_TEST_SUITE_P(Clients, RealClient, ::testing::ValuesIn(kClients),
                         [](const ::testing::TestParamInfo<ClientCase>& info) {
                           return info.param.name;
                         });

}  // namespace
