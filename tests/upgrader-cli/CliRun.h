// Runs kiv-upgrade for a test: the program of this build, its stdout and
// stderr captured in files, its end awaited within a bound (then it is killed
// by PID), and its JSON events parsed.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TemporaryFolder.h"

class ChildProcess;

class CliRun {
 public:
  // Starts kiv-upgrade with args; env entries are added to the environment.
  // stdin is /dev/null.
  explicit CliRun(std::vector<std::string> args, std::map<std::string, std::string> env = {});
  ~CliRun();
  CliRun(const CliRun&) = delete;
  CliRun& operator=(const CliRun&) = delete;

  // The exit status, or -1 when the program did not end within the bound (it
  // is then killed) or ended by a signal.
  int Wait(int timeoutSeconds);
  pid_t Pid() const;                           // -1 once it has ended
  double Seconds() const { return seconds_; }  // from start to end

  std::string Stdout() const;
  std::string Stderr() const;
  std::vector<nlohmann::json> Events() const;  // stdout, one object per line
  // The events of one kind, in order.
  std::vector<nlohmann::json> EventsOf(const std::string& kind) const;

 private:
  TemporaryFolder folder_{"kiv-upgrade-test"};  // its stdout and stderr
  double startSeconds_ = 0;
  double seconds_ = 0;
  std::unique_ptr<ChildProcess> process_;  // ends before its folder goes
};

// The environment of a test that must run in a network namespace of its own:
// main() re-runs the test program under `unshare -rn` and sets this.
bool InPrivateNetwork();
// For main(): re-executes argv in a private network namespace with loopback up
// (returns only when that is impossible).
void ReexecInPrivateNetwork(int argc, char** argv);
