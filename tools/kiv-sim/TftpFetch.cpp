/*
 * Downloads one file from a TFTP server over UDP in octet mode and logs each datagram sent and
 * received. TftpFetch binds a socket and hands it to Transfer, whose Run loop sends the read
 * request, waits for packets with a poll time-out and resends the last packet on silence. The loop
 * stops on the last block, a server error, too many silent rounds or an overall time limit. The
 * configured TFTP fault changes how acknowledgements are sent. ParseUpgradeTarget separately turns
 * the upgrade command's URL into the server, port and file to fetch.
 */
#include "TftpFetch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Opcodes as numbered by TFTP: read request, data, acknowledgement, error and option
// acknowledgement.
constexpr uint16_t kRrq = 1, kData = 3, kAck = 4, kError = 5, kOack = 6;
// Each data block carries 512 bytes; a shorter one marks the end.
constexpr size_t kBlockSize = 512;

// Owns the descriptor and closes it on every return path of TftpFetch.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string PeerText(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// Big-endian 16-bit read; the caller must make sure offset + 1 lies inside the packet.
uint16_t Read16(const std::string& packet, size_t offset) {
  return static_cast<uint16_t>((static_cast<unsigned char>(packet[offset]) << 8) |
                               static_cast<unsigned char>(packet[offset + 1]));
}

std::string Packet16(uint16_t opcode, uint16_t value) {
  return {static_cast<char>(opcode >> 8), static_cast<char>(opcode & 0xff), static_cast<char>(value >> 8),
          static_cast<char>(value & 0xff)};
}

std::string ReadRequest(const std::string& file) {
  // Keeps only the two opcode bytes, then appends the zero-terminated file name, mode and the
  // tsize and timeout options; a server that supports options may answer with OACK instead of the
  // first data block.
  std::string packet = Packet16(kRrq, 0).substr(0, 2);
  packet += file + '\0' + "octet" + '\0' + "tsize" + '\0' + "0" + '\0' + "timeout" + '\0' + "5" + '\0';
  return packet;
}

class Transfer {
 public:
  Transfer(const TftpSource& source, const TftpFetchSettings& settings, SimLog& log, int fd)
      : source_(source), settings_(settings), log_(log), fd_(fd) {
    server_.sin_family = AF_INET;
    server_.sin_port = htons(source.port);
    inet_pton(AF_INET, source.host.c_str(), &server_.sin_addr);
  }

  TftpFetchResult Run() {
    Send(ReadRequest(source_.file), server_);
    // last_ starts as the read request, so a silent server gets it again until it answers.
    last_ = ReadRequest(source_.file);
    int silentRounds = 0;
    // Bounds the whole transfer, since packets from unknown senders do not count as silence and
    // could otherwise keep the loop going.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (!result_.ok && result_.error.empty()) {
      if (std::chrono::steady_clock::now() > deadline) {
        result_.error = "transfer took too long";
        break;
      }
      std::string packet;
      sockaddr_in from{};
      if (!Receive(packet, from)) {
        // With retries 5, the first five silent waits each resend last_ and the sixth ends the
        // download with "timed out"; with retries 0 the first silence ends it.
        if (++silentRounds > settings_.retries) {
          result_.error = "timed out";
          break;
        }
        // A device that never acknowledges does not resend its ACKs either.
        if (settings_.fault != TftpFaultKind::NoAck || !tidKnown_) Send(last_, tidKnown_ ? peer_ : server_);
        continue;
      }
      // Only a packet that moved the transfer on resets the silence count; an ignored packet
      // neither resets nor advances it.
      if (Handle(packet, from)) silentRounds = 0;
    }
    return std::move(result_);
  }

 private:
  bool Receive(std::string& packet, sockaddr_in& from) {
    pollfd waiting{fd_, POLLIN, 0};
    // Seconds become milliseconds for poll: 1.0 waits 1000 ms. A time-out and a poll error both
    // count as silence.
    if (poll(&waiting, 1, static_cast<int>(settings_.timeoutSeconds * 1000)) <= 0) return false;
    char buffer[65536];
    socklen_t length = sizeof from;
    ssize_t got = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) return false;
    packet.assign(buffer, static_cast<size_t>(got));
    log_.Record("TFTP-RECEIVED", PeerText(from), packet);
    return true;
  }

  // True when the packet moved the transfer on.
  bool Handle(const std::string& packet, const sockaddr_in& from) {
    // Packets must come from the server's address; once data or an OACK has fixed the server's
    // port, other ports are ignored.
    if (from.sin_addr.s_addr != server_.sin_addr.s_addr || packet.size() < 2) return false;
    if (tidKnown_ && from.sin_port != peer_.sin_port) return false;
    uint16_t opcode = Read16(packet, 0);
    if (opcode == kError) {
      // The message starts after opcode and error code and runs to the first zero byte; setting
      // the error ends the loop.
      result_.error = "server error: " + (packet.size() > 4 ? std::string(packet.c_str() + 4) : std::string());
      return true;
    }
    // An OACK is honoured only before any data; acknowledging block 0 tells the server to start
    // sending block 1.
    if (opcode == kOack && block_ == 0 && !dataSeen_) {
      LockPeer(from);
      Acknowledge(0);
      return true;
    }
    if (opcode != kData || packet.size() < 4) return false;
    uint16_t number = Read16(packet, 2);
    // Block numbers are 16-bit on the wire while block_ is wider, so the comparison wraps: after
    // block 65535 the next expected number is 0.
    if (number == static_cast<uint16_t>(block_ + 1)) {
      LockPeer(from);
      dataSeen_ = true;
      ++block_;
      result_.data.append(packet, 4, std::string::npos);
      // The size limit is checked before acknowledging, so the block that crosses it gets no ACK
      // and the transfer ends with an error.
      if (result_.data.size() > settings_.maxSize) {
        result_.error = "image larger than " + std::to_string(settings_.maxSize) + " bytes";
        return true;
      }
      Acknowledge(number);
      // A 1024-byte file arrives as two full blocks and a third with no data; that empty block
      // sets ok and ends the loop.
      if (packet.size() - 4 < kBlockSize) result_.ok = true;
      return true;
    }
    // A resent block we already have: the server missed our ACK.
    if (dataSeen_ && number == static_cast<uint16_t>(block_)) Acknowledge(number);
    return false;
  }

  void LockPeer(const sockaddr_in& from) {
    // The first answer fixes the server's transfer port; later packets must come from it.
    if (tidKnown_) return;
    peer_ = from;
    tidKnown_ = true;
  }

  void Acknowledge(uint16_t number) {
    // Under no-ack nothing is sent and last_ keeps the read request, which Run stops resending
    // once the port is known.
    if (settings_.fault == TftpFaultKind::NoAck) return;
    last_ = Packet16(kAck, number);
    switch (settings_.fault) {
      case TftpFaultKind::NoAck:
        return;
      case TftpFaultKind::LateAck:
        // The sleep holds up the whole transfer; no packet is read during it.
        std::this_thread::sleep_for(std::chrono::milliseconds(settings_.lateAckMs));
        Send(last_, peer_);
        return;
      case TftpFaultKind::DoubleAck:
        Send(last_, peer_);
        Send(last_, peer_);
        return;
      case TftpFaultKind::None:
        Send(last_, peer_);
        return;
    }
  }

  void Send(const std::string& packet, const sockaddr_in& to) {
    log_.Record("TFTP-SENT", PeerText(to), packet);
    sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  const TftpSource& source_;
  const TftpFetchSettings& settings_;
  SimLog& log_;
  int fd_;
  sockaddr_in server_{};
  sockaddr_in peer_{};
  bool tidKnown_ = false;
  bool dataSeen_ = false;
  uint32_t block_ = 0;
  std::string last_;
  TftpFetchResult result_;
};

bool ParseDottedQuad(const std::string& text) {
  in_addr address{};
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

}  // namespace

std::optional<TftpSource> ParseUpgradeTarget(const std::string& target) {
  const std::string prefix = "/admin/upgrade?tftp://";
  if (target.rfind(prefix, 0) != 0) return std::nullopt;
  std::string rest = target.substr(prefix.size());
  size_t slash = rest.find('/');
  if (slash == std::string::npos || slash + 1 >= rest.size()) return std::nullopt;
  std::string server = rest.substr(0, slash);
  TftpSource source;
  source.file = rest.substr(slash);  // the device asks for the path as written, "/" included
  size_t colon = server.find(':');
  source.host = server.substr(0, colon);
  if (!ParseDottedQuad(source.host)) return std::nullopt;
  if (colon != std::string::npos) {
    std::string port = server.substr(colon + 1);
    // At most five digits keeps stoul from throwing; the range test then refuses 0 and values
    // above 65535 such as 99999.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    unsigned long value = std::stoul(port);
    if (value == 0 || value > 65535) return std::nullopt;
    source.port = static_cast<uint16_t>(value);
  }
  // The name goes into the read request as a zero-terminated string, so an embedded zero byte
  // would cut it short; names over 255 bytes are refused too.
  if (source.file.size() > 255 || source.file.find('\0') != std::string::npos) return std::nullopt;
  return source;
}

TftpFetchResult TftpFetch(const TftpSource& source, const TftpFetchSettings& settings, SimLog& log) {
  Socket socket(::socket(AF_INET, SOCK_DGRAM, 0));
  if (socket.fd() < 0) return {false, {}, "cannot create UDP socket"};
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // An unparsable or empty local address falls back to any interface; the port stays 0, so the
  // system picks one.
  if (inet_pton(AF_INET, settings.localAddress.c_str(), &local.sin_addr) != 1)
    local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(socket.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
    return {false, {}, "cannot bind UDP socket"};
  Transfer transfer(source, settings, log, socket.fd());
  return transfer.Run();
}
