#include "TftpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "Clock.h"
#include "FinishStage.h"
#include "Platform.h"
#include "SendGate.h"
#include "TftpTransfer.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

constexpr int kNothingWaiting = -1;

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

// Reads one waiting datagram into buffer. Returns its length (more than the
// buffer holds when it was too long; it is then discarded), or kNothingWaiting.
int ReceiveDatagram(int socket, unsigned char* buffer, uint32_t& fromAddress, uint16_t& fromPort) {
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  ssize_t n = recvfrom(socket, buffer, kTftpPacketCapacity, MSG_DONTWAIT | MSG_TRUNC,
                       reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n < 0) return kNothingWaiting;
  fromAddress = ntohl(from.sin_addr.s_addr);
  fromPort = ntohs(from.sin_port);
  return n > kTftpPacketCapacity ? kTftpPacketCapacity + 1 : static_cast<int>(n);
}

// One datagram; the send result is not examined.
void SendPacket(int socket, const unsigned char* packet, size_t length, uint32_t address, uint16_t port) {
  sockaddr_in to = MakeAddress(address, port);
  SendPermit permit;
  (void)sendto(socket, packet, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

[[noreturn]] void ShowFailureAndEnd(const char* text) {
  Ui().ShowUpgradeError(text);
  EndProcess();
}

// Another host on the network may guess the file name; only the device the
// user named is served.
bool IsFromDeviceAddress(uint32_t address, uint16_t port) {
  if (address == Context().deviceAddress) return true;
  Trace("TFTP datagram from %u.%u.%u.%u:%u ignored: not the device\n", address >> 24, (address >> 16) & 255,
        (address >> 8) & 255, address & 255, static_cast<unsigned>(port));
  return false;
}

// A transfer and what it needs to reach the device: made when a read request
// is accepted, freed when the transfer has ended. The packet buffer serves
// both directions: it holds the largest block, and reads no datagram longer
// than kTftpPacketCapacity.
struct TransferSession {
  TransferSession(const TftpListener& listener, const TftpReadRequest& request, const unsigned char* image,
                  uint32_t imageSize)
      : transfer(image, imageSize, request.fileName, request.options,
                 BlockSizeCapToward(request.address, request.port)),
        socket(listener.socket),
        deviceAddress(request.address),
        devicePort(request.port) {
    title.reserve(kProgressTitleCapacity);
  }

  TftpTransfer transfer;
  int socket;
  uint32_t deviceAddress;
  uint16_t devicePort;
  unsigned char packet[kTftpLargestPacket];
  std::string title;  // reused for every progress title, so no block allocates
};

void SendCurrentPacket(TransferSession& session) {
  const size_t length = session.transfer.BuildCurrentPacket(session.packet);
  SendPacket(session.socket, session.packet, length, session.deviceAddress, session.devicePort);
}

void ReportProgress(TransferSession& session) {
  const TftpTransfer& transfer = session.transfer;
  ReportUploadProgress(session.title, transfer.Position().block, transfer.BytesAcknowledged(), transfer.ImageSize());
}

// Waits for what happens next: a datagram, classified, or the end of the
// resend interval that began at intervalStartMs.
TransferEvent AwaitEvent(TransferSession& session, uint32_t intervalStartMs) {
  for (;;) {
    const uint32_t waitedMs = GetClock().NowMs() - intervalStartMs;
    if (waitedMs >= kTftpResendAfterMs) return TransferEvent::TimeOut;
    if (!GetClock().WaitReadable(session.socket, kTftpResendAfterMs - waitedMs)) continue;
    uint32_t fromAddress = 0;
    uint16_t fromPort = 0;
    const int length = ReceiveDatagram(session.socket, session.packet, fromAddress, fromPort);
    if (length == kNothingWaiting) continue;
    const bool fromDevice = fromAddress == session.deviceAddress && fromPort == session.devicePort;
    if (!fromDevice && length <= kTftpPacketCapacity) {
      Trace("Unknown source request in session: %x:%u", fromAddress, fromPort);
    }
    return session.transfer.Classify(session.packet, length, fromDevice);
  }
}

// Carries out one action of the transfer; true when the transfer has ended.
bool CarryOut(TransferSession& session, TransferEvent event, TransferAction action, uint32_t& intervalStartMs) {
  const TftpTransfer& transfer = session.transfer;
  switch (action) {
    case TransferAction::Wait:
      return false;
    case TransferAction::SendNextBlock:
      if (event == TransferEvent::RepeatedRequest) {
        Trace("Read request repeated; client ignores the option ack\n");
      } else if (event == TransferEvent::TimeOut) {
        Trace("No ack of option ack; plain transfer\n");
      }
      intervalStartMs = GetClock().NowMs();
      ReportProgress(session);
      SendCurrentPacket(session);
      Trace("Send block %d (%d)\n", static_cast<int>(transfer.Position().block),
            static_cast<int>(transfer.CurrentBlockSize()));
      return false;
    case TransferAction::Resend:
      intervalStartMs = GetClock().NowMs();
      if (transfer.Position().block == 0) {
        Trace("ReSend option ack\n");
      } else {
        Trace("ReSend block %d\n", static_cast<int>(transfer.Position().block));
      }
      SendCurrentPacket(session);
      return false;
    case TransferAction::Complete:
      ReportProgress(session);
      Trace("All blocks ack'd\n");
      return true;
    case TransferAction::Fail:
      Trace("Timeout for ack; upgrade failed\n");
      return true;
  }
  return true;
}

}  // namespace

uint32_t BlockSizeCapToward(uint32_t address, uint16_t port) {
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return kTftpBlockSizeCeiling;
  // Connecting a UDP socket sends nothing; it picks the route, whose MTU the
  // system then tells.
  const sockaddr_in to = MakeAddress(address, port);
  int mtu = 0;
  socklen_t length = sizeof mtu;
  const bool known = connect(probe, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                     getsockopt(probe, IPPROTO_IP, IP_MTU, &mtu, &length) == 0;
  close(probe);
  return known ? BlockSizeCapForMtu(mtu) : kTftpBlockSizeCeiling;
}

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
  OpenDownloadWait(listener.port);
  SetNonBlocking(listener.socket);
  TftpReadRequest request;
  bool accepted = AwaitReadRequest(listener, request, waitLimitMs);
  Ui().CloseProgress(UpgradeUi::Progress::DownloadWait);
  if (!accepted) {
    const std::string failure = Context().fetchWait.Failure();
    if (!failure.empty()) ShowFailureAndEnd(failure.c_str());
    return false;
  }
  RunTftpTransfer(listener, request);
  return true;
}

bool AwaitReadRequest(TftpListener& listener, TftpReadRequest& request, int waitLimitMs) {
  const uint32_t start = GetClock().NowMs();
  // The bar moves one step per millisecond waited, round to 0 after 999: on
  // its own when the window moves it, else at every wake-up of this thread.
  const bool animated = Ui().AnimateProgress(
      UpgradeUi::Progress::DownloadWait,
      [start](uint32_t now) { return static_cast<int>((now - start) % kDownloadWaitRange); }, 1);
  const uint32_t step = animated ? kListenerLookMs : kListenerWaitStepMs;
  for (;;) {
    StopHereIfSendGateClosed();
    if (!Context().fetchWait.Failure().empty()) return false;
    uint32_t timeout = step;
    if (waitLimitMs >= 0) {
      const uint32_t waited = GetClock().NowMs() - start;
      timeout = waited >= static_cast<uint32_t>(waitLimitMs) ? 0 : std::min(step, waitLimitMs - waited);
    }
    if (!GetClock().WaitReadable(listener.socket, timeout)) {
      const uint32_t now = GetClock().NowMs();
      if (!animated) {
        Ui().SetProgressPosition(UpgradeUi::Progress::DownloadWait,
                                 static_cast<int>((now - start) % kDownloadWaitRange));
      }
      if (waitLimitMs >= 0 && now - start >= static_cast<uint32_t>(waitLimitMs)) return false;
      continue;
    }
    uint32_t fromAddress = 0;
    uint16_t fromPort = 0;
    int length = ReceiveDatagram(listener.socket, listener.receiveBuffer, fromAddress, fromPort);
    if (length == kNothingWaiting || length > kTftpPacketCapacity || !IsFromDeviceAddress(fromAddress, fromPort)) {
      continue;
    }
    if (ParseReadRequest(listener.receiveBuffer, length, Context().tftpFileName.Get().c_str(), request)) {
      request.address = fromAddress;
      request.port = fromPort;
      return true;
    }
  }
}

void RunTftpTransfer(const TftpListener& listener, const TftpReadRequest& request) {
  const UpgradeContext& context = Context();
  const CarriedImage& image = context.Stage() == UpgradeStage::Target ? context.targetImage : context.transitionImage;
  const bool completed = ServeImage(listener, request, image.data, image.size);
  // Verified at the address the user named, which is the one the request
  // came from.
  FinishStage(listener.localAddress, Context().deviceAddress, completed);
}

bool ServeImage(const TftpListener& listener, const TftpReadRequest& request, const unsigned char* image,
                uint32_t imageSize) {
  std::unique_ptr<TransferSession> session(new (std::nothrow) TransferSession(listener, request, image, imageSize));
  if (!session) ShowFailureAndEnd("Upgrade Failed: Can't malloc for TFTP session");
  const TftpTransfer& transfer = session->transfer;
  const TftpNegotiation& negotiation = transfer.Negotiation();
  const uint32_t blockCount = transfer.Position().blockCount;
  Trace("++++size %d, %d, %d\n", static_cast<int>(imageSize), static_cast<int>(imageSize % negotiation.blockSize),
        static_cast<int>(blockCount));
  if (negotiation.blockSizeGranted && !negotiation.refused) {
    Trace("Block size %u (%u asked)\n", negotiation.blockSize, request.options.blockSize);
  }
  OpenUploadProgress(blockCount);
  SetNonBlocking(session->socket);
  SendCurrentPacket(*session);
  if (transfer.Position().state == TransferState::OptionsRefused) {
    Trace("Block size %u refused: %u blocks\n", negotiation.blockSize, blockCount);
    return false;
  }
  uint32_t intervalStartMs = GetClock().NowMs();
  for (;;) {
    const TransferEvent event = AwaitEvent(*session, intervalStartMs);
    const TransferAction action = session->transfer.Handle(event);
    if (CarryOut(*session, event, action, intervalStartMs)) {
      return transfer.Position().state == TransferState::Done;
    }
  }
}
