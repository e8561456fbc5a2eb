/*
 * Test helpers for driving the simulator and other programs from outside: raw TCP request and
 * reply exchanges, a refused-connection check, running a child program with its standard output
 * captured under a time-out, asking the kernel for a free UDP port, and cutting a status line from
 * a reply. Exchange and RunProgram both read through poll against one overall deadline from
 * RemainingMs. A silent peer or child therefore ends the wait as a time-out rather than a hang.
 */
#include "TestProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Address(const std::string& host, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // No name lookup happens here: host must be a dotted IPv4 literal such as a loopback address.
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  return address;
}

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ExchangeResult Exchange(const std::string& host, uint16_t port, const std::string& bytes,
                        std::chrono::milliseconds timeout) {
  ExchangeResult result;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Address(host, port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return result;
  }
  result.connected = true;
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  auto deadline = Clock::now() + timeout;
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, RemainingMs(deadline));
    if (ready == 0) {
      result.timedOut = true;
      break;
    }
    if (ready < 0) break;
    char buffer[8192];
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    result.received.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return result;
}

bool ConnectionRefused(const std::string& host, uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Address(host, port);
  bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
  close(fd);
  return refused;
}

ProgramResult RunProgram(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  ProgramResult result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  // execvp wants mutable char pointers, so argv points into this copy, which must stay alive until
  // the exec.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // In the child only stdout goes into the pipe; stderr goes to /dev/null so diagnostics never
    // mix into the captured output.
    dup2(out[1], STDOUT_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed; _exit ends the child without running the test process's
    // exit handlers or flushing its inherited streams.
    _exit(127);
  }
  // The parent drops its write end, so read reports end of file once the child's stdout is closed
  // instead of waiting on the parent's own copy.
  close(out[1]);
  auto deadline = Clock::now() + timeout;
  bool timedOut = false;
  for (;;) {
    pollfd waiting{out[0], POLLIN, 0};
    int ready = poll(&waiting, 1, RemainingMs(deadline));
    if (ready == 0) {
      timedOut = true;
      break;
    }
    if (ready < 0) break;
    char buffer[8192];
    ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    result.output.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  // A child still running at the deadline is killed first, so waitpid cannot block; exitCode is
  // then -1, as it also is for a child ended by a signal.
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

uint16_t FreeUdpPort(const std::string& host) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Address(host, 0);
  // Port 0 lets the kernel pick a free port, which getsockname reads back. The socket is closed
  // before returning, so the port is only known free at that moment.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

std::string StatusLine(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }
