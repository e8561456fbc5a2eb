/*
 * Upgrades many devices by giving each one a child process of its own, at most options.jobs at a
 * time, and collects each child's result object through a pipe. Fleet::Run starts children up to
 * the limit, waits with sigwaitinfo for SIGINT, SIGTERM, SIGHUP or SIGCHLD, reaps ended children
 * and repeats. RunFleet must block these signals first, so they queue for sigwaitinfo. Results are
 * kept in device order, and devices never started are reported as cancelled. FleetExitStatus folds
 * them into one status, and PrintSummary writes the totals.
 */
#include "FleetUpgrade.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceUpgrade.h"
#include "ExitStatus.h"

namespace {

struct RunningChild {
  pid_t pid = -1;
  size_t device = 0;  // index into options.devices
  // Always the lowest free index, so an ended child's port is reused; port = kFirstTftpPort +
  // slot.
  int slot = 0;       // decides the TFTP port
  int resultFd = -1;  // read end of the child's result pipe
};

sigset_t ParentSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGCHLD);
  return set;
}

nlohmann::ordered_json ResultObject(const std::string& device, ExitStatus status, const std::string& message) {
  return {{"event", "result"}, {"device", device},  {"status", StatusName(status)}, {"exitStatus", ExitCode(status)},
          {"version", ""},     {"message", message}};
}

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return text;
    }
  }
}

// The child's result line, or what its end tells when it wrote none.
nlohmann::ordered_json ChildResult(const std::string& device, int resultFd, int waitStatus) {
  const std::string text = ReadToEnd(resultFd);
  // Parsing without exceptions turns bad or empty text into a discarded value rather than a throw.
  const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!parsed.is_discarded() && parsed.is_object()) return parsed;
  // Without a result line, a death by signal is named; any other end is a generic failure. Both
  // count as Failed.
  if (WIFSIGNALED(waitStatus)) {
    return ResultObject(device, ExitStatus::Failed, std::string("ended by signal: ") + strsignal(WTERMSIG(waitStatus)));
  }
  return ResultObject(device, ExitStatus::Failed, "ended without a result");
}

class Fleet {
 public:
  explicit Fleet(const UpgradeOptions& options) : options_(options), results_(options.devices.size()) {}

  nlohmann::ordered_json Run() {
    size_t next = 0;
    for (;;) {
      // After a cancel nothing more starts; otherwise children start until jobs are running.
      while (!cancelled_ && next < options_.devices.size() && running_.size() < static_cast<size_t>(options_.jobs)) {
        Start(next++);
      }
      // The loop ends once nothing runs, when every device has been started and reaped, or after a
      // cancel.
      if (running_.empty()) break;
      WaitForSignal();
      // One SIGCHLD can stand for several ended children, so ReapEnded checks every running child.
      ReapEnded();
    }
    // next is the first device never started. Only a cancel leaves any.
    for (size_t i = next; i < options_.devices.size(); ++i) {
      results_[i] = ResultObject(options_.devices[i], ExitStatus::Cancelled, "not started");
    }
    return nlohmann::ordered_json(results_);
  }

 private:
  int FreeSlot() const {
    // With slots 0 and 2 taken this returns 1.
    for (int slot = 0;; ++slot) {
      bool taken = false;
      for (const RunningChild& child : running_) taken = taken || child.slot == slot;
      if (!taken) return slot;
    }
  }

  void Start(size_t device) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      // A failed start records the device as Failed, and Run goes on with the next device.
      results_[device] = ResultObject(options_.devices[device], ExitStatus::Failed, "cannot make a pipe");
      return;
    }
    const int slot = FreeSlot();
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      sigset_t chld;
      sigemptyset(&chld);
      sigaddset(&chld, SIGCHLD);
      // The child inherits the parent's blocked set. SIGCHLD is unblocked again, while SIGINT,
      // SIGTERM and SIGHUP stay blocked for RunDeviceUpgrade's sigwait thread.
      pthread_sigmask(SIG_UNBLOCK, &chld, nullptr);
      // No bar, since the children share one stderr.
      DeviceRun run{options_.devices[device], static_cast<uint16_t>(kFirstTftpPort + slot), false, fds[1]};
      // Never returns, so the child never reaches the parent's code below.
      RunDeviceUpgrade(options_, run);
    }
    // The parent closes its write end so that ReadToEnd sees end of file once the child exits.
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      results_[device] = ResultObject(options_.devices[device], ExitStatus::Failed, "cannot start a process");
      return;
    }
    running_.push_back({pid, device, slot, fds[0]});
  }

  void WaitForSignal() {
    const sigset_t set = ParentSignals();
    siginfo_t info{};
    // An error or SIGCHLD just leads on to reaping.
    if (sigwaitinfo(&set, &info) < 0 || info.si_signo == SIGCHLD) return;
    // The terminal's Ctrl-C reaches the children too; a signal sent to this
    // process alone is passed on, so that they stop sending as well.
    cancelled_ = true;
    for (const RunningChild& child : running_) kill(child.pid, SIGINT);
  }

  void ReapEnded() {
    for (auto it = running_.begin(); it != running_.end();) {
      int status = 0;
      // With WNOHANG a still running child gives 0 and is kept.
      if (waitpid(it->pid, &status, WNOHANG) != it->pid) {
        ++it;
        continue;
      }
      results_[it->device] = ChildResult(options_.devices[it->device], it->resultFd, status);
      close(it->resultFd);
      it = running_.erase(it);
    }
  }

  const UpgradeOptions& options_;
  std::vector<nlohmann::ordered_json> results_;  // in the order of options.devices
  std::vector<RunningChild> running_;
  bool cancelled_ = false;
};

void PrintSummary(const UpgradeOptions& options, const nlohmann::ordered_json& results, int exitStatus) {
  int upgraded = 0;
  std::string lines;
  for (const nlohmann::ordered_json& result : results) {
    // A result without exitStatus counts as failed (default 1).
    const bool ok = result.value("exitStatus", 1) == 0;
    upgraded += ok ? 1 : 0;
    lines += "  " + result.value("device", std::string()) + "  " + result.value("status", std::string()) + "  " +
             (ok ? result.value("version", std::string()) : result.value("message", std::string())) + "\n";
  }
  const int failed = static_cast<int>(results.size()) - upgraded;
  const std::string text =
      "summary: " + std::to_string(upgraded) + " upgraded, " + std::to_string(failed) + " failed\n" + lines;
  // If the write to stderr fails, the JSON summary is skipped as well.
  if (write(STDERR_FILENO, text.data(), text.size()) < 0) return;
  if (options.json) {
    const nlohmann::ordered_json summary = {{"event", "summary"},
                                            {"upgraded", upgraded},
                                            {"failed", failed},
                                            {"exitStatus", exitStatus},
                                            {"devices", results}};
    const std::string line = summary.dump() + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) return;
  }
}

}  // namespace

// Statuses 0,3,3 give 3. Statuses 0,3,4 give 1. All 0, or no results, give 0.
int FleetExitStatus(const nlohmann::ordered_json& results) {
  int shared = 0;
  for (const nlohmann::ordered_json& result : results) {
    const int status = result.value("exitStatus", 1);
    if (status == 0) continue;
    if (shared != 0 && shared != status) return ExitCode(ExitStatus::Failed);
    shared = status;
  }
  return shared;
}

int RunFleet(const UpgradeOptions& options) {
  const sigset_t set = ParentSignals();
  // Blocked before any fork, so children inherit the mask and no signal arrives between
  // sigwaitinfo calls unqueued.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const nlohmann::ordered_json results = Fleet(options).Run();
  const int exitStatus = FleetExitStatus(results);
  PrintSummary(options, results, exitStatus);
  return exitStatus;
}
