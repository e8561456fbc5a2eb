#include "CliRun.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr const char* kNamespaceVariable = "KIV_CLI_TEST_IN_NETNS";

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

CliRun::CliRun(std::vector<std::string> args, std::map<std::string, std::string> env) {
  char pattern[] = "/tmp/kiv-upgrade-test-XXXXXX";
  folder_ = mkdtemp(pattern);
  const std::string out = folder_ + "/stdout";
  const std::string err = folder_ + "/stderr";
  args.insert(args.begin(), KIV_UPGRADE_PROGRAM);
  startSeconds_ = NowSeconds();
  pid_ = fork();
  if (pid_ == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

CliRun::~CliRun() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

int CliRun::Wait(int timeoutSeconds) {
  if (pid_ <= 0) return -1;
  const double deadline = NowSeconds() + timeoutSeconds;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (NowSeconds() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  seconds_ = NowSeconds() - startSeconds_;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CliRun::Stdout() const { return ReadFile(folder_ + "/stdout"); }
std::string CliRun::Stderr() const { return ReadFile(folder_ + "/stderr"); }

std::vector<nlohmann::json> CliRun::Events() const {
  std::vector<nlohmann::json> events;
  std::istringstream lines(Stdout());
  std::string line;
  while (std::getline(lines, line)) events.push_back(nlohmann::json::parse(line));
  return events;
}

std::vector<nlohmann::json> CliRun::EventsOf(const std::string& kind) const {
  std::vector<nlohmann::json> events;
  for (const nlohmann::json& event : Events()) {
    if (event.value("event", "") == kind) events.push_back(event);
  }
  return events;
}

bool InPrivateNetwork() { return std::getenv(kNamespaceVariable) != nullptr; }

void ReexecInPrivateNetwork(int argc, char** argv) {
  if (InPrivateNetwork() || std::system("unshare -rn true >/dev/null 2>&1") != 0) return;
  setenv(kNamespaceVariable, "1", 1);
  std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>("-rn"),
                             const_cast<char*>("sh"), const_cast<char*>("-c"),
                             const_cast<char*>("ip link set lo up && exec \"$0\" \"$@\"")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("unshare", args.data());
  unsetenv(kNamespaceVariable);
}
