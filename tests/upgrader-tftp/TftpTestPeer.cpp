/*
 * Implements the client side of TFTP tests on loopback UDP: a socket wrapper, builders and readers
 * of TFTP packets, a lock-step read client, a relay that drops datagrams, and a sender of junk.
 * Fetch drives one socket from the calling thread, resending its last packet on silence until a
 * short DATA block, an ERROR or its overall deadline. LossyRelay and JunkSender each start a
 * worker thread in their constructor and stop it by setting an atomic flag and joining. Every wait
 * goes through a bounded poll, and each worker also has a fixed deadline of its own.
 */
#include "TftpTestPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "MakeAddress.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Clamps at zero because poll treats a negative timeout as an infinite wait, so a passed deadline
// must become a zero wait.
int MsLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// TFTP strings end in a zero byte; a text holding its own zero byte would end the string early on
// the wire.
void AppendText(std::vector<uint8_t>& packet, const std::string& text) {
  for (char c : text) packet.push_back(static_cast<uint8_t>(c));
  packet.push_back(0);
}

}  // namespace

// lastByte is ORed in without a mask, so it must stay within 0..255; Loopback(5) is 0x7F000605.
uint32_t Loopback(int lastByte) { return (127u << 24) | (6u << 8) | static_cast<uint32_t>(lastByte); }

// With port 0 the kernel picks a free port, which getsockname reads back into port_. On a failed
// bind the descriptor is closed here because the destructor does not run after a throwing
// constructor.
UdpSocket::UdpSocket(uint32_t address, uint16_t port) : address_(address) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("socket");
  sockaddr_in sa = MakeAddress(address, port);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    close(fd_);
    throw std::runtime_error("bind " + std::to_string(port));
  }
  socklen_t length = sizeof sa;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &length);
  port_ = ntohs(sa.sin_port);
}

UdpSocket::~UdpSocket() { close(fd_); }

// The sendto result is discarded, so a failed send looks to the peer like a lost datagram.
void UdpSocket::SendTo(const std::vector<uint8_t>& bytes, uint32_t address, uint16_t port) const {
  sockaddr_in to = MakeAddress(address, port);
  (void)sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// Polls first, then reads without blocking; bytes and the out-parameters are left untouched when
// it returns false on time-out or on a read error.
bool UdpSocket::Receive(std::vector<uint8_t>& bytes, int timeoutMs, uint32_t* fromAddress, uint16_t* fromPort) const {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  // 65536 bytes holds any UDP payload. The buffer is per thread because the test thread and the
  // workers call this at the same time.
  thread_local uint8_t buffer[65536];
  sockaddr_in from{};
  socklen_t length = sizeof from;
  ssize_t n = recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) return false;
  bytes.assign(buffer, buffer + n);
  // Converted to host order so callers can compare against values from Loopback.
  if (fromAddress) *fromAddress = ntohl(from.sin_addr.s_addr);
  if (fromPort) *fromPort = ntohs(from.sin_port);
  return true;
}

// Opcode 1, the name, mode "octet", then every option string in order, so options are flattened
// name/value pairs.
std::vector<uint8_t> ReadRequest(const std::string& name, const std::vector<std::string>& options) {
  std::vector<uint8_t> packet{0, 1};
  AppendText(packet, name);
  AppendText(packet, "octet");
  for (const std::string& option : options) AppendText(packet, option);
  return packet;
}

// Opcode 4 and the block big-endian: Ack(258) is {0, 4, 1, 2}.
std::vector<uint8_t> Ack(uint16_t block) {
  return {0, 4, static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block & 0xff)};
}

// Big-endian opcode, or -1 when fewer than two bytes arrived.
int OpcodeOf(const std::vector<uint8_t>& packet) { return packet.size() >= 2 ? (packet[0] << 8) | packet[1] : -1; }

int BlockOf(const std::vector<uint8_t>& packet) { return packet.size() >= 4 ? (packet[2] << 8) | packet[3] : -1; }

// Opcode 6 with tsize and timeout 5 always, then blksize only when given; the order matters
// because tests compare bytes.
std::vector<uint8_t> Oack(uint32_t imageSize, std::optional<uint32_t> blockSize) {
  std::vector<uint8_t> packet{0, 6};
  AppendText(packet, "tsize");
  AppendText(packet, std::to_string(imageSize));
  AppendText(packet, "timeout");
  AppendText(packet, "5");
  if (blockSize) {
    AppendText(packet, "blksize");
    AppendText(packet, std::to_string(*blockSize));
  }
  return packet;
}

FetchOutcome Fetch(const UdpSocket& client, uint32_t server, uint16_t port, const std::string& name,
                   FetchSettings settings) {
  FetchOutcome outcome;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(settings.totalLimitMs);
  // last is whatever was sent most recently (the request, ACK 0 or the newest ACK), and it is what
  // silence resends.
  std::vector<uint8_t> last = ReadRequest(name, settings.options);
  client.SendTo(last, server, port);
  int expected = 1;
  std::vector<uint8_t> packet;
  while (MsLeft(deadline) > 0) {
    uint32_t from = 0;
    uint16_t fromPort = 0;
    // Waits no longer than the resend interval or the time left, whichever is shorter, and resends
    // last after each silent wait.
    if (!client.Receive(packet, std::min(settings.retransmitMs, MsLeft(deadline)), &from, &fromPort)) {
      client.SendTo(last, server, port);
      continue;
    }
    // Only datagrams from exactly server:port take part; the rest are counted and dropped.
    if (from != server || fromPort != port) {
      ++outcome.packetsFromOtherPorts;
      continue;
    }
    // Every OACK is counted but only the first is kept, and ACK 0 answers it only while block 1
    // has not yet arrived.
    if (OpcodeOf(packet) == 6) {
      ++outcome.oacksReceived;
      if (outcome.oack.empty()) outcome.oack = packet;
      if (expected == 1) {
        last = Ack(0);
        client.SendTo(last, server, port);
      }
    } else if (OpcodeOf(packet) == 3 && BlockOf(packet) == expected) {
      outcome.dataBlocks.push_back(BlockOf(packet));
      outcome.dataLengths.push_back(packet.size());
      // The payload after the 4-byte header is appended.
      outcome.data.insert(outcome.data.end(), packet.begin() + 4, packet.end());
      last = Ack(static_cast<uint16_t>(expected));
      client.SendTo(last, server, port);
      ++expected;
      // The end is judged by settings.blockSize, not by the OACK, so the caller must pass the
      // granted size: at 512, a 492-byte packet carries 488 bytes and completes the fetch.
      if (packet.size() < 4 + settings.blockSize) {
        outcome.completed = true;
        return outcome;
      }
    } else if (OpcodeOf(packet) == 3) {
      client.SendTo(Ack(static_cast<uint16_t>(BlockOf(packet))), server, port);
    } else if (OpcodeOf(packet) == 5) {
      outcome.error = packet;
      return outcome;
    }
  }
  // Reached only when the deadline passes, with completed still false.
  return outcome;
}

// thread_ is declared last, so every other member is initialized before Run starts.
LossyRelay::LossyRelay(uint32_t frontAddress, uint32_t backAddress, uint32_t server, uint16_t serverPort,
                       double dropShare, uint32_t seed)
    : front_(frontAddress),
      back_(backAddress),
      server_(server),
      serverPort_(serverPort),
      dropShare_(dropShare),
      random_(seed),
      thread_([this] { Run(); }) {}

// Run sees stop_ within one 5 ms poll, so the join is short.
LossyRelay::~LossyRelay() {
  stop_ = true;
  thread_.join();
}

// The client's address is whatever sent the latest datagram to the front socket. Server replies
// are dropped until a client is known. Both directions draw from one seeded generator, so the
// drops depend on the seed and the order of arrival.
void LossyRelay::Run() {
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  uint32_t clientAddress = 0;
  uint16_t clientPort = 0;
  std::vector<uint8_t> packet;
  const auto deadline = SteadyClock::now() + std::chrono::seconds(60);
  while (!stop_ && MsLeft(deadline) > 0) {
    pollfd p[2] = {{front_.Fd(), POLLIN, 0}, {back_.Fd(), POLLIN, 0}};
    // A 5 ms poll keeps stop_ and the 60-second limit checked often.
    if (poll(p, 2, 5) <= 0) continue;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    if ((p[0].revents & POLLIN) && front_.Receive(packet, 0, &from, &fromPort)) {
      clientAddress = from;
      clientPort = fromPort;
      // The draw lies in [0, 1), so a share of 0 never drops and a share of 1 always drops.
      if (chance(random_) < dropShare_)
        ++dropped_;
      else {
        back_.SendTo(packet, server_, serverPort_);
        ++forwarded_;
      }
    }
    if ((p[1].revents & POLLIN) && back_.Receive(packet, 0, &from, &fromPort) && clientPort) {
      if (chance(random_) < dropShare_)
        ++dropped_;
      else {
        front_.SendTo(packet, clientAddress, clientPort);
        ++forwarded_;
      }
    }
  }
}

// Every socket is bound, each to an ephemeral port, before the thread starts; a failed bind throws
// before any thread exists.
JunkSender::JunkSender(std::vector<uint32_t> sources, uint32_t server, uint16_t port, std::string servedName,
                       uint32_t seed)
    : server_(server), port_(port), servedName_(std::move(servedName)), random_(seed) {
  for (uint32_t source : sources) sockets_.push_back(std::make_unique<UdpSocket>(source));
  thread_ = std::thread([this] { Run(); });
}

JunkSender::~JunkSender() { Stop(); }

// joinable makes a second Stop, or the destructor after Stop, a no-op.
void JunkSender::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Each of the eight kinds is equally likely.
std::vector<uint8_t> JunkSender::NextJunk() {
  std::uniform_int_distribution<int> kind(0, 7), byte(0, 255), length(0, 600);
  std::vector<uint8_t> packet;
  switch (kind(random_)) {
    case 0:  // random bytes of random length, also empty and one byte
      packet.resize(static_cast<size_t>(length(random_)));
      for (uint8_t& b : packet) b = static_cast<uint8_t>(byte(random_));
      return packet;
    case 1:  // longer than any packet the server reads
      return std::vector<uint8_t>(1500, 0x04);
    case 2:  // the served name, from a stranger
      return ReadRequest(servedName_);
    case 3:  // a name that is nearly right
      return ReadRequest(servedName_ + "x");
    case 4: {  // write request for the served name
      std::vector<uint8_t> wrq = ReadRequest(servedName_);
      // Opcode byte 2 turns the read request into a write request.
      wrq[1] = 2;
      return wrq;
    }
    case 5:  // ACKs of any block
      return Ack(static_cast<uint16_t>(byte(random_) | (byte(random_) << 8)));
    case 6:  // DATA, ERROR, OACK and unknown opcodes
      // Opcode 3 through 12.
      packet = {0, static_cast<uint8_t>(3 + byte(random_) % 10), 0, 1, 'x', 0};
      return packet;
    default:  // a read request without terminator
      packet = ReadRequest(servedName_, {});
      // Keeps the opcode and the name but drops the name's zero byte and everything after it.
      packet.resize(2 + servedName_.size());
      return packet;
  }
}

// Cycles through the sockets round-robin and drains every answer after each send. It pauses every
// 16 sends, stops at 200000 sends or 30 seconds, and then waits 20 ms to collect answers that
// arrive late.
void JunkSender::Run() {
  const auto deadline = SteadyClock::now() + std::chrono::seconds(30);
  std::vector<uint8_t> answer;
  size_t next = 0;
  while (!stop_ && sent_ < 200000 && MsLeft(deadline) > 0) {
    const UdpSocket& socket = *sockets_[next++ % sockets_.size()];
    socket.SendTo(NextJunk(), server_, port_);
    ++sent_;
    for (const auto& s : sockets_) {
      while (s->Receive(answer, 0)) ++answers_;
    }
    if (sent_ % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (const auto& s : sockets_) {
    while (s->Receive(answer, 0)) ++answers_;
  }
}
