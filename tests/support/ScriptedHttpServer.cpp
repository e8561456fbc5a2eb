/*
 * Runs a tiny HTTP responder on a background thread, one connection at a time. The constructor
 * binds and listens, reads back the address and port it got, and only then starts Serve. Serve
 * accepts a connection and hands it to Answer. Answer reads the request head, logs the request and
 * the peer port under mutex_, sends whatever the responder returns and half-closes. Requests and
 * PeerPorts copy those logs under the same mutex, so a test can read them while the thread still
 * runs.
 */
#include "ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "MakeAddress.h"

ScriptedHttpServer::ScriptedHttpServer(const char* address, Responder responder) : responder_(std::move(responder)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Asking for port 0 lets bind pick any free port; getsockname below learns which one.
  sockaddr_in local = MakeAddress(address, 0);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      listen(listener_, 16) != 0) {
    throw std::runtime_error(std::string("cannot listen on ") + address);
  }
  socklen_t size = sizeof local;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &size);
  // Both values are stored in host order.
  address_ = ntohl(local.sin_addr.s_addr);
  port_ = ntohs(local.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  // Serve sees stop_ within one 20 ms poll, but an Answer in progress finishes first (its read can
  // last up to 5 s). Joining before close keeps the thread from polling a closed descriptor.
  stop_ = true;
  thread_.join();
  close(listener_);
}

std::vector<std::string> ScriptedHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<uint16_t> ScriptedHttpServer::PeerPorts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peerPorts_;
}

void ScriptedHttpServer::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The short timeout is what lets the loop notice stop_; a timeout or a poll error just loops
    // again.
    if (poll(&p, 1, 20) <= 0) continue;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Connections are answered one after another, and a second client waits in the listen backlog
    // of 16.
    Answer(fd, ntohs(peer.sin_port));
    close(fd);
  }
}

void ScriptedHttpServer::Answer(int fd, uint16_t peerPort) {
  std::string request;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Reading stops at the first blank line, at 64 KiB, after 5 s, or when the peer closes or fails.
  // Body bytes are kept only if they arrived in the same pieces as the head.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char piece[4096];
    ssize_t n = recv(fd, piece, sizeof piece, 0);
    if (n <= 0) break;
    request.append(piece, static_cast<size_t>(n));
  }
  int index;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The index is taken under the same lock as the push, so the first request gets 0 and no two
    // requests share an index.
    index = static_cast<int>(requests_.size());
    requests_.push_back(request);
    peerPorts_.push_back(peerPort);
  }
  // The responder runs outside the lock, so it may call Requests() itself.
  std::string reply = responder_(request, index);
  size_t sent = 0;
  while (sent < reply.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; partial sends loop
    // until the whole reply is out.
    ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the client stopped reading
    sent += static_cast<size_t>(n);
  }
  // Half-closing tells the client the reply has ended; Serve closes the descriptor afterwards.
  shutdown(fd, SHUT_WR);
}

// For example, ChallengeReply("abc", ", qop=\"auth\"") yields a header ending in nonce="abc",
// qop="auth", followed by an empty body.
std::string ChallengeReply(const std::string& nonce, const std::string& extra) {
  return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"KIV\", nonce=\"" + nonce + "\"" + extra +
         "\r\nContent-Length: 0\r\n\r\n";
}
