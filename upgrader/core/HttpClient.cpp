#include "HttpClient.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "DeviceIdentity.h"
#include "Digest.h"
#include "Platform.h"
#include "SendGate.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

constexpr int kPortsToTry = 101;
constexpr int kConnectAttempts = 10;

thread_local bool fatalErrorsDeferred = false;

[[noreturn]] void FailUpgrade(const char* text) {
  if (fatalErrorsDeferred) throw FatalUpgradeError{text};
  Ui().ShowUpgradeError(text);
  EndProcess();
}

sockaddr_in MakeAddress(uint32_t address, uint32_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_addr.s_addr = htonl(address);
  result.sin_port = htons(static_cast<uint16_t>(port));
  return result;
}

bool BindFirstFreePort(int fd, uint32_t localAddress, uint16_t firstLocalPort) {
  for (int i = 0; i < kPortsToTry; ++i) {
    uint32_t port = uint32_t{firstLocalPort} + static_cast<uint32_t>(i);
    if (port > 65535) return false;
    sockaddr_in local = MakeAddress(localAddress, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) return true;
  }
  return false;
}

// Request line, Host line, the Authorization line once a password is known,
// and the empty line. Static like every buffer of an exchange.
int ComposeRequest(uint32_t deviceAddress, const char* path, char* request, size_t capacity) {
  int length = std::snprintf(request, capacity, "GET %s HTTP/1.1\r\nHost: %u.%u.%u.%u\r\n", path,
                             deviceAddress >> 24, (deviceAddress >> 16) & 255,
                             (deviceAddress >> 8) & 255, deviceAddress & 255);
  if (length < 0) return 0;
  size_t used = static_cast<size_t>(length) < capacity ? static_cast<size_t>(length) : capacity - 1;
  AuthState& auth = Context().auth;
  if (auth.password[0] != '\0') {
    ++auth.nonceCount;
    std::snprintf(auth.digestUri, sizeof auth.digestUri, "%s", path);
    used += static_cast<size_t>(BuildAuthorization(auth, request + used, capacity - used));
  }
  if (used + 2 < capacity) {
    std::memcpy(request + used, "\r\n", 3);
    used += 2;
  }
  return static_cast<int>(used);
}

// Nothing leaves once the user has cancelled (SendGate.h).
ssize_t SendThroughGate(int fd, const char* data, size_t length) {
  SendPermit permit;
  return send(fd, data, length, MSG_NOSIGNAL);
}

// Reads until the device closes, the socket fails or the capacity is used up.
int ReadReply(int fd, char* reply, int capacity) {
  int received = 0;
  while (received < capacity) {
    ssize_t n = recv(fd, reply + received, static_cast<size_t>(capacity - received), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received += static_cast<int>(n);
    reply[received] = '\0';
  }
  return received;
}

}  // namespace

void DeferFatalErrorsOnThisThread() { fatalErrorsDeferred = true; }

int OpenDeviceConnection(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress,
                         uint16_t devicePort) {
  StopHereIfSendGateClosed();  // cancelled: no new connection
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) FailUpgrade("Upgrade Failed: Can't open HTTP socket");
  if (!BindFirstFreePort(fd, localAddress, firstLocalPort)) {
    close(fd);
    FailUpgrade("Upgrade Failed: Can't bind HTTP socket");
  }
  sockaddr_in device = MakeAddress(deviceAddress, devicePort);
  while (connect(fd, reinterpret_cast<sockaddr*>(&device), sizeof device) != 0) {
    if (errno == EINTR) continue;
    Trace("HTTP connect failed: %s\n", std::strerror(errno));
    close(fd);
    return -1;
  }
  return fd;
}

int HttpGet(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress,
            uint16_t devicePort, const char* path, char* reply, int capacity) {
  if (capacity < 0) capacity = 0;
  // An exchange that receives nothing must not leave the previous reply
  // behind to be classified again.
  reply[0] = '\0';
  int fd = -1;
  for (int attempt = 0; attempt < kConnectAttempts && fd < 0; ++attempt) {
    fd = OpenDeviceConnection(localAddress, firstLocalPort, deviceAddress, devicePort);
  }
  if (fd < 0) return 0;

  static char request[2048];
  int length = ComposeRequest(deviceAddress, path, request, sizeof request);
  Trace("HTTP GET %s (%d bytes)\n", path, length);
  if (SendThroughGate(fd, request, static_cast<size_t>(length)) < 0) {
    Trace("HTTP send failed: %s\n", std::strerror(errno));
  }
  int received = ReadReply(fd, reply, capacity);
  int replyClass = ClassifyReply(reply, Context().auth);
  Trace("HTTP reply %d bytes, class %d\n", received, replyClass);
  close(fd);
  if (replyClass == kReplyChallenge) return -1;
  if (received > 0) ReadDeviceIdentity(reply);
  return received;
}
