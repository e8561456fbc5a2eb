/*
 * Runs programs for the tests with a bound on time. RunProgram forks, feeds the child's standard
 * input through a pipe and discards its output, then hands the PID to WaitForChild. WaitForChild
 * polls without blocking until the deadline, then kills the child. HaveProgram asks the shell
 * whether the name resolves.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

int WaitForChild(pid_t child, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // Polls every 2 ms, so a child that ends early is seen within a few milliseconds rather than
    // at the deadline.
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(child, SIGKILL);
  // Reaps the killed child so it does not linger as a zombie.
  waitpid(child, &status, 0);
  return -1;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& input, int timeoutMs) {
  int in[2];
  if (pipe(in) != 0) return -1;
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    dup2(in[0], 0);
    close(in[0]);
    close(in[1]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when exec fails; 127 is the shell's code for a command not found.
    _exit(127);
  }
  close(in[0]);
  (void)!write(in[1], input.data(), input.size());
  // Closing the write end gives the child end-of-file once it has read the input.
  close(in[1]);
  int status = WaitForChild(child, timeoutMs);
  // Both a timeout and a death by signal come back as -1.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool HaveProgram(const std::string& name) {
  std::string command = "command -v " + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}
