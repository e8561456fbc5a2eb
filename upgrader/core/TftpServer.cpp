#include "TftpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "Clock.h"
#include "FinishStage.h"
#include "Platform.h"
#include "SendGate.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

enum Opcode : int { kRrq = 1, kWrq = 2, kData = 3, kAck = 4, kError = 5, kOack = 6 };

constexpr int kNothingWaiting = -1;
constexpr int kOversized = -2;

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

int BoundPort(int socket) {
  sockaddr_in sa{};
  socklen_t length = sizeof sa;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &length) != 0) return -1;
  return ntohs(sa.sin_port);
}

void SetNonBlocking(int socket) {
  int flags = fcntl(socket, F_GETFL, 0);
  if (flags >= 0) fcntl(socket, F_SETFL, flags | O_NONBLOCK);
}

// Reads one waiting datagram. Returns its length, kNothingWaiting, or
// kOversized for a datagram longer than the buffer (which is then discarded).
int ReceiveDatagram(int socket, unsigned char* buffer, uint32_t& fromAddress,
                    uint16_t& fromPort) {
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  ssize_t n = recvfrom(socket, buffer, kTftpPacketCapacity, MSG_DONTWAIT | MSG_TRUNC,
                       reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n < 0) return kNothingWaiting;
  fromAddress = ntohl(from.sin_addr.s_addr);
  fromPort = ntohs(from.sin_port);
  if (n > kTftpPacketCapacity) return kOversized;
  return static_cast<int>(n);
}

void SendPacket(int socket, const unsigned char* packet, size_t length, uint32_t address,
                uint16_t port) {
  sockaddr_in to = MakeAddress(address, port);
  SendPermit permit;
  (void)sendto(socket, packet, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

int OpcodeOf(const unsigned char* packet, int length) {
  return length >= 2 ? (packet[0] << 8) | packet[1] : 0;
}

// The zero-terminated text starting at offset, or nullptr when the datagram
// ends before its terminator. end receives the offset after the terminator.
const char* TextAt(const unsigned char* packet, int length, int offset, int& end) {
  if (offset >= length) return nullptr;
  const void* zero = memchr(packet + offset, 0, static_cast<size_t>(length - offset));
  if (!zero) return nullptr;
  end = static_cast<int>(static_cast<const unsigned char*>(zero) - packet) + 1;
  return reinterpret_cast<const char*>(packet + offset);
}

// Idle time without the expected acknowledgement, measured on the clock, which
// also runs every wait on the socket.
class IdleTimer {
 public:
  void Restart() { mark_ = GetClock().NowMs(); }
  uint32_t IdleMs() const { return GetClock().NowMs() - mark_; }
  // How long the next wait may last: to the resend.
  uint32_t NextWaitMs() const {
    const uint32_t idle = IdleMs();
    return idle < kTftpResendAfterMs ? kTftpResendAfterMs - idle : 0;
  }
  bool Expired() const { return IdleMs() >= kTftpResendAfterMs; }

 private:
  uint32_t mark_ = 0;
};

bool IsFromDevice(const TftpTransfer& transfer, uint32_t address, uint16_t port) {
  return address == transfer.deviceAddress && port == transfer.devicePort;
}

// A client that asked for no option and repeats its read request while the OACK
// is outstanding has not understood the OACK (RFC 1350 clients ignore it); it
// is served without options at once.
bool IsRepeatedPlainRequest(const TftpTransfer& transfer, int length) {
  if (transfer.block != 0 || transfer.requestHasOptions) return false;
  if (OpcodeOf(transfer.packet, length) != kRrq) return false;
  int end = 0;
  const char* name = TextAt(transfer.packet, length, 2, end);
  return name && strcmp(name, transfer.fileName) == 0;
}

void SendCurrentBlock(TftpTransfer& transfer) {
  SendDataBlock(transfer.socket, transfer.packet, transfer.dataPosition,
                transfer.currentBlockSize, transfer.block, transfer.deviceAddress,
                transfer.devicePort);
}

// The expected acknowledgement (or its stand-in) arrived: report it and send
// the next block. True when every block has been acknowledged.
bool AdvanceBlock(TftpTransfer& transfer) {
  ++transfer.block;
  transfer.bytesAcknowledged += transfer.currentBlockSize;
  ReportUploadProgress(transfer.title, transfer.block, transfer.bytesAcknowledged,
                       transfer.imageSize);
  if (transfer.block > transfer.blockCount) {
    Trace("All blocks ack'd\n");
    return true;
  }
  transfer.currentBlockSize =
      transfer.block == transfer.blockCount ? transfer.lastBlockSize : kTftpBlockSize;
  transfer.dataPosition =
      transfer.block == 1 ? transfer.image : transfer.dataPosition + kTftpBlockSize;
  SendCurrentBlock(transfer);
  Trace("Send block %d (%d)\n", static_cast<int>(transfer.block),
        static_cast<int>(transfer.currentBlockSize));
  return false;
}

void ResendLastPacket(TftpTransfer& transfer) {
  if (transfer.block == 0) {
    Trace("ReSend option ack\n");
    SendOack(transfer.socket, transfer.packet, transfer.deviceAddress, transfer.devicePort,
             transfer.imageSize);
  } else {
    Trace("ReSend block %d\n", static_cast<int>(transfer.block));
    SendCurrentBlock(transfer);
  }
}

[[noreturn]] void ShowFailureAndEnd(const char* text) {
  Ui().ShowUpgradeError(text);
  EndProcess();
}

// Another host on the network may guess the file name; only the device the
// user named is served.
bool IsFromDeviceAddress(uint32_t address, uint16_t port) {
  if (address == Context().deviceAddress) return true;
  Trace("TFTP datagram from %u.%u.%u.%u:%u ignored: not the device\n", address >> 24,
        (address >> 16) & 255, (address >> 8) & 255, address & 255, static_cast<unsigned>(port));
  return false;
}

}  // namespace

const char* OpenTftpListener(TftpListener& listener, uint32_t localAddress, uint16_t firstPort) {
  int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return "Upgrade Failed: Can't create TFTP listener socket";
  bool onlyRefusedForPermission = true;
  int bound = -1;
  for (int attempt = 0; attempt < kListenerPortTries && bound < 0; ++attempt) {
    int port = firstPort + attempt;
    if (port > 65535) break;
    sockaddr_in sa = MakeAddress(localAddress, static_cast<uint16_t>(port));
    if (bind(socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
      bound = port;
    } else if (errno != EACCES) {
      onlyRefusedForPermission = false;
    }
  }
  // An unprivileged user may not bind ports below 1024 at all; the device is
  // told the port in the upgrade path, so a system-chosen one serves as well.
  if (bound < 0 && onlyRefusedForPermission) {
    sockaddr_in sa = MakeAddress(localAddress, 0);
    if (bind(socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) bound = 0;
  }
  if (bound >= 0) bound = BoundPort(socket);
  if (bound < 0) {
    close(socket);
    return "Upgrade Failed: Can't bind TFTP listener socket";
  }
  listener.localAddress = localAddress;
  listener.port = static_cast<uint16_t>(bound);
  listener.socket = socket;
  return nullptr;
}

uint16_t StartTftpListener(uint32_t localAddress) {
  std::unique_ptr<TftpListener> listener(new (std::nothrow) TftpListener);
  if (!listener) ShowFailureAndEnd("Upgrade Failed: Can't malloc for TFTP listener");
  if (const char* failure = OpenTftpListener(*listener, localAddress, Context().firstTftpPort)) {
    ShowFailureAndEnd(failure);
  }
  uint16_t port = listener->port;
  // The listener lives until it ends the process.
  std::thread(ListenForRequest, listener.release()).detach();
  return port;
}

void ListenForRequest(TftpListener* listener) {
  for (;;) {
    RunListenerStage(*listener);
    if (Context().Stage() == UpgradeStage::Target) {
      close(listener->socket);
      EndProcess();
    }
    // The transition stage has ended, whatever its outcome; the main flow now
    // sends the request for the target image, and the wait for the device's
    // read request starts again when it has.
    Context().fetchWait.Reset();
    Context().SetStage(UpgradeStage::Target);
  }
}

bool RunListenerStage(TftpListener& listener, int waitLimitMs) {
  OpenDownloadWait();
  SetNonBlocking(listener.socket);
  TftpReadRequest request;
  bool accepted = AwaitReadRequest(listener, request, waitLimitMs);
  Ui().CloseProgress(UpgradeUi::Progress::DownloadWait);
  if (!accepted) {
    const std::string failure = Context().fetchWait.Failure();
    if (!failure.empty()) ShowFailureAndEnd(failure.c_str());
    return false;
  }
  RunTftpTransfer(listener.socket, listener.localAddress, listener.port, request.address,
                  request.port, request.fileName, request.hasOptions);
  return true;
}

bool AwaitReadRequest(TftpListener& listener, TftpReadRequest& request, int waitLimitMs) {
  const uint32_t start = GetClock().NowMs();
  uint32_t mark = start;
  uint32_t waitCounter = 0;
  for (;;) {
    StopHereIfSendGateClosed();
    if (!Context().fetchWait.Failure().empty()) return false;
    if (!GetClock().WaitReadable(listener.socket, kTftpIdleWaitMs)) {
      // The bar moves one step per millisecond waited, round to 0 after 999.
      uint32_t now = GetClock().NowMs();
      waitCounter = (waitCounter + (now - mark)) % kDownloadWaitRange;
      mark = now;
      Ui().SetProgressPosition(UpgradeUi::Progress::DownloadWait, static_cast<int>(waitCounter));
      if (waitLimitMs >= 0 && now - start >= static_cast<uint32_t>(waitLimitMs)) return false;
      continue;
    }
    uint32_t fromAddress = 0;
    uint16_t fromPort = 0;
    int length = ReceiveDatagram(listener.socket, listener.receiveBuffer, fromAddress, fromPort);
    if (length < 0 || !IsFromDeviceAddress(fromAddress, fromPort)) continue;
    if (ParseReadRequest(listener.receiveBuffer, length, Context().tftpFileName.Get().c_str(),
                         request)) {
      request.address = fromAddress;
      request.port = fromPort;
      return true;
    }
  }
}

void RunTftpTransfer(int socket, uint32_t localAddress, uint16_t localPort,
                     uint32_t deviceAddress, uint16_t devicePort, const char* fileName,
                     bool requestHasOptions) {
  std::unique_ptr<TftpTransfer> transfer(new (std::nothrow) TftpTransfer);
  if (!transfer) ShowFailureAndEnd("Upgrade Failed: Can't malloc for TFTP session");
  snprintf(transfer->fileName, sizeof transfer->fileName, "%s", fileName);
  transfer->socket = socket;
  transfer->localAddress = localAddress;
  transfer->localPort = localPort;
  transfer->deviceAddress = deviceAddress;
  transfer->devicePort = devicePort;
  transfer->requestHasOptions = requestHasOptions;
  const UpgradeContext& context = Context();
  const CarriedImage& image = context.Stage() == UpgradeStage::Target ? context.targetImage
                                                                       : context.transitionImage;
  PrepareTransfer(*transfer, image.data, image.size);
  bool completed = ServeImage(*transfer);
  // Verified at the address the user named, which is the one the request
  // came from.
  FinishStage(transfer->localAddress, Context().deviceAddress, completed);
}

void PrepareTransfer(TftpTransfer& transfer, const unsigned char* image, uint32_t imageSize) {
  transfer.image = image;
  transfer.imageSize = imageSize;
  transfer.blockCount = imageSize / kTftpBlockSize + 1;
  transfer.lastBlockSize = imageSize % kTftpBlockSize;
  transfer.block = 0;
  transfer.bytesAcknowledged = 0;
  transfer.currentBlockSize = 0;
  transfer.dataPosition = nullptr;
  transfer.title.reserve(160);
  Trace("++++size %d, %d, %d\n", static_cast<int>(transfer.imageSize),
        static_cast<int>(transfer.lastBlockSize), static_cast<int>(transfer.blockCount));
  OpenUploadProgress(transfer.blockCount);
}

// One block in flight. Block numbers never wrap: the build refuses an image
// of 65,535 blocks of 512 bytes or more (its last block number would not fit
// in 16 bits).
bool ServeImage(TftpTransfer& transfer) {
  SetNonBlocking(transfer.socket);
  SendOack(transfer.socket, transfer.packet, transfer.deviceAddress, transfer.devicePort,
           transfer.imageSize);
  IdleTimer idle;
  idle.Restart();
  uint32_t retries = 0;
  for (;;) {
    const uint32_t waitMs = idle.NextWaitMs();
    if (waitMs > 0 && GetClock().WaitReadable(transfer.socket, waitMs)) {
      uint32_t fromAddress = 0;
      uint16_t fromPort = 0;
      int length = ReceiveDatagram(transfer.socket, transfer.packet, fromAddress, fromPort);
      if (length == kNothingWaiting) continue;
      switch (ClassifyTransferDatagram(transfer, length, fromAddress, fromPort)) {
        case TransferDatagram::Idle:
          break;
        case TransferDatagram::Duplicate:
          // Neither a resend nor an idle poll: a late copy must not double the
          // traffic.
          continue;
        case TransferDatagram::RepeatedPlainRequest:
          Trace("Read request repeated; client ignores the option ack\n");
          [[fallthrough]];
        case TransferDatagram::Expected:
          retries = 0;
          idle.Restart();
          if (AdvanceBlock(transfer)) return true;
          continue;
      }
    }
    if (!idle.Expired()) continue;
    if (++retries >= kTftpRetryLimit) {
      Trace("Timeout for ack; upgrade failed\n");
      return false;
    }
    idle.Restart();
    if (transfer.block == 0 && !transfer.requestHasOptions) {
      // A client that asked for no option owes no ACK 0 (RFC 2347): it may be
      // waiting for block 1, and hears nothing new from more OACKs.
      Trace("No ack of option ack; plain transfer\n");
      if (AdvanceBlock(transfer)) return true;
      continue;
    }
    ResendLastPacket(transfer);
  }
}

void SendOack(int socket, unsigned char* packet, uint32_t deviceAddress, uint16_t devicePort,
              uint32_t imageSize) {
  packet[0] = 0;
  packet[1] = kOack;
  int length = 2;
  auto append = [&](const char* text) {
    size_t n = strlen(text) + 1;  // with its zero byte
    memcpy(packet + length, text, n);
    length += static_cast<int>(n);
  };
  char size[16];
  snprintf(size, sizeof size, "%u", imageSize);
  append("tsize");
  append(size);
  append("timeout");
  append("5");
  SendPacket(socket, packet, static_cast<size_t>(length), deviceAddress, devicePort);
}

void SendDataBlock(int socket, unsigned char* packet, const unsigned char* data, uint32_t size,
                   uint32_t blockNumber, uint32_t deviceAddress, uint16_t devicePort) {
  packet[0] = 0;
  packet[1] = kData;
  packet[2] = static_cast<unsigned char>((blockNumber >> 8) & 0xff);
  packet[3] = static_cast<unsigned char>(blockNumber & 0xff);
  if (size > 0) memcpy(packet + 4, data, size);
  SendPacket(socket, packet, 4 + size, deviceAddress, devicePort);
}

TransferDatagram ClassifyTransferDatagram(const TftpTransfer& transfer, int length,
                                          uint32_t fromAddress, uint16_t fromPort) {
  if (length < 0 || length > kTftpPacketCapacity) return TransferDatagram::Idle;
  if (!IsFromDevice(transfer, fromAddress, fromPort)) {
    Trace("Unknown source request in session: %x:%u", fromAddress, fromPort);
    return TransferDatagram::Idle;
  }
  if (OpcodeOf(transfer.packet, length) == kAck && length >= 4) {
    uint32_t acknowledged = (transfer.packet[2] << 8) | transfer.packet[3];
    // Compared with the whole block number, so numbers never wrap.
    return acknowledged == transfer.block ? TransferDatagram::Expected
                                          : TransferDatagram::Duplicate;
  }
  if (IsRepeatedPlainRequest(transfer, length)) return TransferDatagram::RepeatedPlainRequest;
  return TransferDatagram::Idle;
}

bool ParseReadRequest(const unsigned char* datagram, int length, const char* expectedName,
                      TftpReadRequest& request) {
  switch (OpcodeOf(datagram, length)) {
    case kRrq: break;
    case kWrq: Trace("TFTP Rx WRQ?\n"); return false;
    case kData: Trace("TFTP Rx Data?\n"); return false;
    case kAck: Trace("TFTP Rx ACK?\n"); return false;
    case kError: Trace("TFTP Rx Error?\n"); return false;
    default: return false;
  }
  int end = 0;
  const char* name = TextAt(datagram, length, 2, end);
  const int shown = name ? end - 3 : length - 2;
  Trace("%s %.*s\n", expectedName, shown, reinterpret_cast<const char*>(datagram + 2));
  if (!name || strcmp(name, expectedName) != 0 || strlen(name) >= sizeof request.fileName) {
    Trace("+++ Bad TFTP RRQ filename %.*s\n", shown, reinterpret_cast<const char*>(datagram + 2));
    return false;
  }
  // The mode follows the name; anything after the mode is an option.
  int modeEnd = 0;
  const bool hasMode = TextAt(datagram, length, end, modeEnd) != nullptr;
  snprintf(request.fileName, sizeof request.fileName, "%s", name);
  request.hasOptions = hasMode && modeEnd < length;
  return true;
}
