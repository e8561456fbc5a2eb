/*
 * Test helpers that talk raw TCP to a server. Exchange connects, writes the whole request, then
 * gathers every reply byte until the peer closes, an error occurs or one overall deadline passes.
 * ConnectionRefused checks whether a port actively rejects a connection. StatusLine cuts a reply
 * down to its first line.
 */
#include "SocketExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "MakeAddress.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, floored at 0. Once time is up, poll returns at once; a
// negative value would make it block with no limit.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ExchangeResult Exchange(const std::string& host, uint16_t port, const std::string& bytes,
                        std::chrono::milliseconds timeout) {
  ExchangeResult result;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = MakeAddress(host, port);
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
  // The time-out covers the whole read phase, not each wait: with 5 s and a reply chunk every 2 s,
  // the third poll gets only about 1 s.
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
  sockaddr_in address = MakeAddress(host, port);
  bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
  close(fd);
  return refused;
}

// With no CRLF, find returns npos and substr keeps the whole reply.
std::string StatusLine(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }
