/*
 * Serves the simulated device over IPv4 TCP, one request per connection. Open binds the listener
 * and must precede Run, whose loop accepts connections and starts a detached thread running Serve
 * for each; activeConnections_ counts those threads up to a cap. Serve reads the request within
 * limits and a deadline, lets SimDevice::Handle choose a reply, a close or a hang, then may run a
 * TFTP upgrade. A successful upgrade sets rebootPending_ and writes to the wake pipe, so Run
 * leaves poll and closes the listener for the reboot time before reopening on the same port.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// Head limit 16 KiB, body limit 1 MiB, at most 128 connection threads at once.
constexpr size_t kMaxHead = 16 * 1024;
constexpr size_t kMaxBody = 1024 * 1024;
constexpr int kMaxConnections = 128;

using Clock = std::chrono::steady_clock;

std::string PeerText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// Clamps a passed deadline to 0 so poll returns at once instead of getting a negative, unlimited
// wait.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Appends what arrives before the deadline; false on time-out, close or error.
bool ReceiveSome(int fd, std::string& into, Clock::time_point deadline) {
  // One poll and one recv of up to 8192 bytes per call; an interrupted poll also counts as
  // failure.
  pollfd waiting{fd, POLLIN, 0};
  if (poll(&waiting, 1, RemainingMs(deadline)) <= 0) return false;
  char buffer[8192];
  ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return false;
  into.append(buffer, static_cast<size_t>(got));
  return true;
}

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of SIGPIPE; on error the rest is
    // dropped silently.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Sends FIN and waits briefly for the client to close, so that unread bytes
// of the client do not turn the close into a reset that eats the reply.
void CloseGracefully(int fd) {
  shutdown(fd, SHUT_WR);
  std::string discard;
  auto deadline = Clock::now() + std::chrono::seconds(1);
  while (ReceiveSome(fd, discard, deadline) && discard.size() < kMaxBody) discard.clear();
  close(fd);
}

// Holds the connection without answering until the client gives up.
void HoldUntilClientCloses(int fd) {
  std::string discard;
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    // A one-second poll lets an interrupted wait retry; there is no deadline, only the client's
    // close or an error ends the hold.
    int ready = poll(&waiting, 1, 1000);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      char buffer[4096];
      if (recv(fd, buffer, sizeof buffer, 0) <= 0) break;
    }
  }
  close(fd);
}

}  // namespace

HttpServer::HttpServer(const SimOptions& options, SimDevice& device, SimLog& log)
    : options_(options), device_(device), log_(log), address_(options.listenAddress), port_(options.listenPort) {
  // Non-blocking ends so the drain loop in Run stops once the pipe is empty and WakeAcceptLoop
  // never blocks.
  if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create pipe");
}

HttpServer::~HttpServer() {
  CloseListener();
  close(wakePipe_[0]);
  close(wakePipe_[1]);
}

void HttpServer::Open() { OpenListener(); }

void HttpServer::OpenListener() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  int yes = 1;
  // Lets Reboot bind the port again while earlier connections linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  inet_pton(AF_INET, address_.c_str(), &address.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
    std::string error = std::strerror(errno);
    close(fd);
    throw std::runtime_error("cannot listen on " + address_ + ":" + std::to_string(port_) + ": " + error);
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // With port 0 the kernel picks one; storing it makes every reopen after a reboot use that same
  // port.
  port_ = ntohs(address.sin_port);
  listenFd_ = fd;
}

void HttpServer::CloseListener() {
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

void HttpServer::WakeAcceptLoop() {
  char byte = 1;
  // The write result is ignored: a full pipe already holds a pending wake.
  [[maybe_unused]] ssize_t n = write(wakePipe_[1], &byte, 1);
}

void HttpServer::Reboot(double seconds) {
  // A closed listening socket makes the kernel refuse connections, as a
  // device that is restarting does.
  CloseListener();
  log_.Event("reboot begin");
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  // Up to 101 attempts 50 ms apart; after that the error leaves Reboot and Run.
  for (int attempt = 0;; ++attempt) {
    try {
      OpenListener();
      break;
    } catch (const std::runtime_error& error) {
      if (attempt >= 100) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  log_.Event("reboot end");
}

void HttpServer::Run() {
  for (;;) {
    // Checked before every poll; Run does nothing else during the reboot, so no connection is
    // accepted.
    if (rebootPending_.exchange(false)) Reboot(options_.rebootSeconds);
    pollfd waiting[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    // The one-second timeout also lets a pending reboot be noticed without a wake byte.
    if (poll(waiting, 2, 1000) <= 0) continue;
    if (waiting[1].revents != 0) {
      char drain[64];
      while (read(wakePipe_[0], drain, sizeof drain) > 0) {
      }
    }
    if ((waiting[0].revents & POLLIN) == 0) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors, say: give the open connections time to end.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // Above the cap the connection is closed with no reply.
    if (activeConnections_.load() >= kMaxConnections) {
      close(fd);
      continue;
    }
    // Counted before the thread starts; Serve decrements on each of its exit paths.
    ++activeConnections_;
    std::thread(&HttpServer::Serve, this, fd, PeerText(peer)).detach();
  }
}

// Reads one request within the read time-out. On bad input it answers (or
// just closes) itself, logs what came, and returns none.
std::optional<HttpRequest> HttpServer::ReadRequest(int fd, const std::string& peer) {
  // One deadline for the whole head and body, not per receive.
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(options_.readTimeoutSeconds));
  std::string received;
  // Status 0 means close without replying, used when the client sent nothing before failing.
  auto refuse = [&](int status) -> std::optional<HttpRequest> {
    log_.Record("HTTP-BAD", peer, received);
    if (status != 0) {
      std::string reply = BuildReply(status, {{"Content-Type", "text/html"}}, ReasonPhrase(status) + "\r\n");
      SendAll(fd, reply);
      log_.Record("HTTP-REPLY", peer, reply);
    }
    CloseGracefully(fd);
    return std::nullopt;
  };

  std::optional<size_t> headEnd;
  while (!(headEnd = FindHeadEnd(received))) {
    if (received.size() > kMaxHead) return refuse(400);
    if (!ReceiveSome(fd, received, deadline)) return refuse(received.empty() ? 0 : 400);
  }
  // The loop can overshoot kMaxHead by one read, so the head length is checked again.
  if (*headEnd > kMaxHead) return refuse(400);
  auto request = ParseRequestHead(received.substr(0, *headEnd));
  if (!request) return refuse(400);
  // Bodies are read only by Content-Length, so any Transfer-Encoding gets 501.
  if (request->Header("Transfer-Encoding")) return refuse(501);
  auto length = ContentLength(*request);
  if (!length) return refuse(400);
  if (*length > kMaxBody) return refuse(413);
  auto expect = request->Header("Expect");
  // 100 Continue is sent only while the announced body has not fully arrived.
  if (expect && *expect == "100-continue" && received.size() - *headEnd < *length)
    SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
  while (received.size() - *headEnd < *length)
    if (!ReceiveSome(fd, received, deadline)) return refuse(400);
  // Bytes beyond the announced body are not part of the request.
  received.resize(*headEnd + *length);
  request->body = received.substr(*headEnd);
  log_.Record("HTTP-REQUEST", peer, received);
  return request;
}

void HttpServer::Serve(int fd, std::string peer) {
  std::optional<HttpRequest> request = ReadRequest(fd, peer);
  if (!request) {
    --activeConnections_;
    return;
  }
  // The optional delay comes before Handle, so the device state is read after the wait.
  if (options_.replyDelaySeconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(options_.replyDelaySeconds));
  DeviceAction action = device_.Handle(*request);
  switch (action.kind) {
    case DeviceAction::Kind::Reply:
      SendAll(fd, action.reply);
      log_.Record("HTTP-REPLY", peer, action.reply);
      CloseGracefully(fd);
      break;
    case DeviceAction::Kind::Close:
      close(fd);
      break;
    case DeviceAction::Kind::Hang:
      HoldUntilClientCloses(fd);
      break;
  }
  // Released before the upgrade, so a long TFTP transfer does not hold a connection slot.
  --activeConnections_;
  if (action.upgradeFrom) RunUpgrade(*action.upgradeFrom);
}

// Runs on the connection thread after the reply is sent and the socket closed; the fetch goes out
// from the listen address, and only an upgrade that FinishUpgrade accepts causes a reboot.
void HttpServer::RunUpgrade(TftpSource source) {
  log_.Event("upgrade begin tftp://" + source.host + ":" + std::to_string(source.port) + source.file);
  TftpFetchSettings settings;
  settings.localAddress = address_;
  settings.fault = options_.tftpFault;
  settings.lateAckMs = options_.tftpLateAckMs;
  settings.timeoutSeconds = options_.tftpTimeoutSeconds;
  settings.retries = options_.tftpRetries;
  TftpFetchResult result = TftpFetch(source, settings, log_);
  if (device_.FinishUpgrade(result)) {
    rebootPending_ = true;
    WakeAcceptLoop();
  }
}
