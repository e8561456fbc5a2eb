/*
 * Starts a test's child with fork, then either execvp of a program or a call to a function.
 * Standard input comes from an in-memory file, and standard output can be put on a pipe that the
 * parent reads. ReadSome is the only place that output is polled and added to unread_; ReadOutput,
 * ReadOutputLine and Wait all drain through it up to a deadline. Reap and Kill each clear pid_
 * once the child is collected, so later signals and waits do nothing. The destructor kills any
 * child still running and closes the pipe.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Gives poll the milliseconds left, clamped at 0, because a negative timeout would make poll wait
// without end.
int MsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A file in memory that holds the bytes, read from its start: the child's
// standard input, with no pipe that the test could block on.
int InputFile(const std::string& bytes) {
  const int fd = memfd_create("child-input", 0);
  if (fd < 0) return -1;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // Rewinds, because the child shares this file offset after dup2 and must read from the first
  // byte.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Appends what the child writes to fd to the file.
void AppendTo(const std::string& file, int fd) {
  const int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // The stream is replaced only when the file opened; otherwise the child keeps the inherited one.
  if (opened >= 0) dup2(opened, fd);
}

// In the child, after fork: its standard files, folder and environment as the
// options say.
void SetUpChild(const ChildProcess::Options& options, int input, int output) {
  if (input >= 0) dup2(input, STDIN_FILENO);
  if (options.quiet) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
  }
  // Applied after quiet, so a named file still receives its stream.
  if (!options.outputFile.empty()) AppendTo(options.outputFile, STDOUT_FILENO);
  if (!options.errorFile.empty()) AppendTo(options.errorFile, STDERR_FILENO);
  // Applied last, so a capture pipe wins over both quiet and outputFile for standard output.
  if (output >= 0) dup2(output, STDOUT_FILENO);
  for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
  // A folder that cannot be entered ends the child with 127, the same code as a program that
  // cannot be run.
  if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options) {
  if (argv.empty()) throw std::runtime_error("no program to run");
  // execvp takes non-const char*, so the arguments are copied into strings whose buffers can be
  // pointed at; they live until Start returns.
  std::vector<std::string> copy = argv;
  std::vector<char*> pointers;
  for (std::string& argument : copy) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  // A successful execvp never returns; if it fails, Start's _exit(127) follows.
  Start([&pointers] { execvp(pointers[0], pointers.data()); }, options);
}

ChildProcess::ChildProcess(const std::function<int()>& body, const Options& options) {
  // _exit keeps the copy of the test process from running atexit handlers and static destructors.
  Start([&body] { _exit(body()); }, options);
}

ChildProcess::~ChildProcess() {
  Kill();
  if (output_ >= 0) close(output_);
}

void ChildProcess::Start(const std::function<void()>& exec, const Options& options) {
  const int input = options.input ? InputFile(*options.input) : -1;
  int pipeFds[2] = {-1, -1};
  // O_CLOEXEC keeps both pipe ends out of an exec'd program; the dup2 onto standard output makes a
  // descriptor without that flag.
  if (options.captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
    if (input >= 0) close(input);
    throw std::runtime_error("cannot make a pipe for a child process");
  }
  fflush(nullptr);  // what the test has buffered is written once, not twice
  pid_ = fork();
  if (pid_ == 0) {
    SetUpChild(options, input, pipeFds[1]);
    exec();
    _exit(127);
  }
  if (input >= 0) close(input);
  // The parent closes its write end, so the pipe reports end of file once the child side closes
  // its copies.
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  output_ = pipeFds[0];
  // The descriptors are already closed when a failed fork throws, and pid_ stays negative, so the
  // destructor signals nothing.
  if (pid_ < 0) throw std::runtime_error("cannot start a child process");
}

bool ChildProcess::Reap(int flags) {
  if (pid_ <= 0) return false;
  int status = 0;
  // With WNOHANG, a child still running gives 0 here, and so false.
  if (waitpid(pid_, &status, flags) != pid_) return false;
  pid_ = -1;  // reaped: the number may be reused and must not be signalled
  ending_.ended = true;
  if (WIFEXITED(status)) ending_.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending_.signal = WTERMSIG(status);
  return true;
}

bool ChildProcess::Running() { return pid_ > 0 && !Reap(WNOHANG); }

bool ChildProcess::ReadSome(SteadyClock::time_point deadline) {
  if (output_ < 0) return false;
  pollfd waiting{output_, POLLIN, 0};
  const int ready = poll(&waiting, 1, MsLeft(deadline));
  // On a timeout the pipe stays open for later reads.
  if (ready == 0) return false;
  char buffer[8192];
  // A poll error, end of file (0) or a read error closes the pipe for good; after that every call
  // returns false at once.
  const ssize_t got = ready > 0 ? read(output_, buffer, sizeof buffer) : -1;
  if (got <= 0) {
    close(output_);
    output_ = -1;
    return false;
  }
  unread_.append(buffer, static_cast<size_t>(got));
  return true;
}

std::string ChildProcess::ReadOutput(std::chrono::milliseconds limit) {
  const auto deadline = SteadyClock::now() + limit;
  while (ReadSome(deadline)) {
  }
  // Hands over everything buffered, including what ReadOutputLine left, and empties the buffer.
  return std::exchange(unread_, {});
}

std::string ChildProcess::ReadOutputLine(std::chrono::milliseconds limit) {
  const auto deadline = SteadyClock::now() + limit;
  while (unread_.find('\n') == std::string::npos) {
    if (!ReadSome(deadline)) {
      throw std::runtime_error(output_ < 0 ? "the child's output ended before a whole line: " + unread_
                                           : "the child wrote no whole line in time: " + unread_);
    }
  }
  const size_t end = unread_.find('\n');
  std::string line = unread_.substr(0, end);
  // Bytes after the newline stay buffered for the next call.
  unread_.erase(0, end + 1);
  return line;
}

ChildProcess::Ending ChildProcess::Wait(std::chrono::milliseconds limit) {
  const auto deadline = SteadyClock::now() + limit;
  // Its output is read meanwhile, so that a full pipe does not hold it.
  while (ReadSome(deadline)) {
  }
  // Once reading stops, the child is polled every 2 ms until it is reaped or the same deadline
  // passes.
  while (pid_ > 0 && !Reap(WNOHANG)) {
    if (SteadyClock::now() >= deadline) {
      Kill();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ending_;
}

ChildProcess::Ending ChildProcess::Stop(std::chrono::milliseconds grace) {
  // Wait then gives it the grace period and kills it if it is still running.
  if (pid_ > 0) kill(pid_, SIGTERM);
  return Wait(grace);
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this unbounded wait ends when the child dies.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  // This point is reached only for a child not yet reaped: not ended, no exit code, signal
  // SIGKILL.
  ending_ = {false, -1, SIGKILL};
}
