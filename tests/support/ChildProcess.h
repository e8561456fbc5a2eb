// A process a test starts: a program with its arguments (never through a
// shell), or a function run in a copy of the test process. It is signalled
// only by its own PID, every wait on it is bounded, and it is killed and
// reaped at the latest when the object ends, also when the test fails.
//
//   ChildProcess server({"/usr/sbin/lighttpd", "-D", "-f", config}, {.logFile = log});
//   ...
//   server.Stop(std::chrono::seconds(2));  // SIGTERM, then SIGKILL
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// How a ChildProcess runs.
struct ChildProcessOptions {
  std::optional<std::string> input;                // what its standard input holds (else it is inherited)
  bool captureOutput = false;                      // its standard output comes to ReadOutput...()
  bool quiet = false;                              // its standard error (and uncaptured output) goes nowhere
  std::string outputFile;                          // its standard output is appended to this file
  std::string errorFile;                           // its standard error is appended to this file
  std::string workingFolder;                       // where it runs (else where the test runs)
  std::map<std::string, std::string> environment;  // added to the test's

  static ChildProcessOptions CapturingOutput() {
    ChildProcessOptions options;
    options.captureOutput = true;
    return options;
  }
};

class ChildProcess {
 public:
  using Options = ChildProcessOptions;

  // How the process ended.
  struct Ending {
    bool ended = false;  // false: it did not end in time and was killed
    int exitCode = -1;   // -1 unless it exited by itself
    int signal = 0;      // the signal that ended it, 0 when none did
  };

  // Starts argv[0] (looked up on PATH when the name has no slash). Throws
  // std::runtime_error when it cannot fork; a program that cannot be run
  // exits with 127.
  explicit ChildProcess(const std::vector<std::string>& argv, const Options& options = {});
  // Runs body in a copy of this process; what body returns is its exit code.
  explicit ChildProcess(const std::function<int()>& body, const Options& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // False once it has ended (it is then reaped and its PID never signalled again).
  bool Running();

  // What it wrote (captured) up to the end of its output or the time limit.
  std::string ReadOutput(std::chrono::milliseconds limit);
  // The next line it writes, without the newline; throws std::runtime_error
  // when its output ends or the time limit passes first.
  std::string ReadOutputLine(std::chrono::milliseconds limit);

  // Waits for it to end, reading its output meanwhile; when it has not ended
  // within the limit, kills it by its PID.
  Ending Wait(std::chrono::milliseconds limit);
  // Asks it to end (SIGTERM); kills it when it has not within grace.
  Ending Stop(std::chrono::milliseconds grace);
  void Kill();

 private:
  void Start(const std::function<void()>& exec, const Options& options);
  bool ReadSome(std::chrono::steady_clock::time_point deadline);
  bool Reap(int flags);

  pid_t pid_ = -1;
  Ending ending_;  // once reaped
  int output_ = -1;
  std::string unread_;
};
