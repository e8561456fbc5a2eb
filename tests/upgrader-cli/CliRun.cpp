/*
 * Starts the program under test as a child process with empty stdin, sending its stdout and stderr
 * to files in a temporary folder that the run owns. It then reads those files back and parses
 * stdout line by line as JSON events. Wait records the elapsed seconds since construction, but
 * only when the child ends within the bound. The free functions let main() re-run the test binary
 * inside a user and network namespace. An environment variable marks the re-run so that it happens
 * once.
 */
#include "CliRun.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "ChildProcess.h"

namespace {

// Only the presence of this variable is tested, never its value.
constexpr const char* kNamespaceVariable = "KIV_CLI_TEST_IN_NETNS";

double NowSeconds() {
  using namespace std::chrono;
  // Uses steady_clock so that the measured durations do not move when the wall clock is set.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

namespace {

// The paths come from folder_, which is declared before process_ in CliRun and so already exists
// when the child is launched.
ChildProcess::Options CliOptions(const TemporaryFolder& folder, std::map<std::string, std::string> env) {
  ChildProcess::Options options;
  options.input = std::string();  // nothing to read
  options.outputFile = (folder / "stdout").string();
  options.errorFile = (folder / "stderr").string();
  options.environment = std::move(env);
  return options;
}

std::vector<std::string> WithProgram(std::vector<std::string> args) {
  args.insert(args.begin(), KIV_UPGRADE_PROGRAM);
  return args;
}

}  // namespace

// startSeconds_ is declared before process_, so the start time is taken before the child is
// launched.
CliRun::CliRun(std::vector<std::string> args, std::map<std::string, std::string> env)
    : startSeconds_(NowSeconds()),
      process_(std::make_unique<ChildProcess>(WithProgram(std::move(args)), CliOptions(folder_, std::move(env)))) {}

CliRun::~CliRun() = default;

pid_t CliRun::Pid() const { return process_->Pid(); }

int CliRun::Wait(int timeoutSeconds) {
  const ChildProcess::Ending ending = process_->Wait(std::chrono::seconds(timeoutSeconds));
  // On a timeout seconds_ keeps its previous value, which is 0 for a fresh run.
  if (!ending.ended) return -1;
  seconds_ = NowSeconds() - startSeconds_;
  return ending.exitCode;
}

std::string CliRun::Stdout() const { return ReadFile((folder_ / "stdout").string()); }
std::string CliRun::Stderr() const { return ReadFile((folder_ / "stderr").string()); }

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
    // value() yields "" for an event without an "event" field, so such events never match a
    // non-empty kind.
    if (event.value("event", "") == kind) events.push_back(event);
  }
  return events;
}

bool InPrivateNetwork() { return std::getenv(kNamespaceVariable) != nullptr; }

void ReexecInPrivateNetwork(int argc, char** argv) {
  // Runs a trial unshare first, so that hosts which forbid unprivileged namespaces fall through
  // and continue in the current network.
  if (InPrivateNetwork() || std::system("unshare -rn true >/dev/null 2>&1") != 0) return;
  setenv(kNamespaceVariable, "1", 1);
  std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>("-rn"), const_cast<char*>("sh"),
                             const_cast<char*>("-c"), const_cast<char*>("ip link set lo up && exec \"$0\" \"$@\"")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("unshare", args.data());
  // execvp returns only when it fails; removing the marker keeps InPrivateNetwork() false in this
  // process.
  unsetenv(kNamespaceVariable);
}
