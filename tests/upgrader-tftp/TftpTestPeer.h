// The other end of the TFTP server in tests: a lock-step read client that
// records every packet, a lossy relay, and a sender of junk datagrams. All on
// loopback, every wait bounded.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

uint32_t Loopback(int lastByte);  // 127.0.6.<lastByte>, host order

class UdpSocket {
 public:
  UdpSocket(uint32_t address, uint16_t port = 0);  // throws when the bind fails
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  uint16_t Port() const { return port_; }
  uint32_t Address() const { return address_; }
  int Fd() const { return fd_; }
  void SendTo(const std::vector<uint8_t>& bytes, uint32_t address, uint16_t port) const;
  // Waits up to timeoutMs; empty optional-like result: returns false on time-out.
  bool Receive(std::vector<uint8_t>& bytes, int timeoutMs, uint32_t* fromAddress = nullptr,
               uint16_t* fromPort = nullptr) const;

 private:
  int fd_ = -1;
  uint32_t address_ = 0;
  uint16_t port_ = 0;
};

std::vector<uint8_t> ReadRequest(const std::string& name,
                                 const std::vector<std::string>& options = {"tsize", "0", "timeout", "5"});
std::vector<uint8_t> Ack(uint16_t block);
int OpcodeOf(const std::vector<uint8_t>& packet);
int BlockOf(const std::vector<uint8_t>& packet);
// What the server must send, byte for byte; blockSize: the "blksize" it grants.
std::vector<uint8_t> Oack(uint32_t imageSize, std::optional<uint32_t> blockSize = std::nullopt);

struct FetchOutcome {
  bool completed = false;
  std::vector<uint8_t> data;
  std::vector<uint8_t> oack;        // the first OACK seen
  std::vector<int> dataBlocks;      // block number of every new DATA packet, in order
  std::vector<size_t> dataLengths;  // its length including the 4-byte header
  std::vector<uint8_t> error;       // the ERROR that ended the fetch, if one did
  int oacksReceived = 0;
  int packetsFromOtherPorts = 0;
};

struct FetchSettings {
  int retransmitMs = 50;  // the client sends its last packet again after this
  int totalLimitMs = 20000;
  std::vector<std::string> options = {"tsize", "0", "timeout", "5"};  // of the read request
  size_t blockSize = 512;                                             // a shorter DATA block is the last
};

// Lock-step fetch of name from server:port through the given socket; ACKs the
// OACK with ACK 0 and every DATA block, re-ACKs duplicates. An ERROR from the
// server ends it.
FetchOutcome Fetch(const UdpSocket& client, uint32_t server, uint16_t port, const std::string& name,
                   FetchSettings settings = {});

// Forwards datagrams between one client and the server, dropping a share of
// them in each direction with a seeded generator. The client talks to the
// relay's front socket; the server sees the relay's back socket.
class LossyRelay {
 public:
  LossyRelay(uint32_t frontAddress, uint32_t backAddress, uint32_t server, uint16_t serverPort, double dropShare,
             uint32_t seed);
  ~LossyRelay();
  uint16_t FrontPort() const { return front_.Port(); }
  int Dropped() const { return dropped_.load(); }
  int Forwarded() const { return forwarded_.load(); }

 private:
  void Run();
  UdpSocket front_, back_;
  uint32_t server_;
  uint16_t serverPort_;
  double dropShare_;
  std::mt19937 random_;
  std::atomic<bool> stop_{false};
  std::atomic<int> dropped_{0}, forwarded_{0};
  std::thread thread_;
};

// Sends junk at the server from several sources until stopped (or a bound on
// count and time is reached), and counts every datagram that comes back.
class JunkSender {
 public:
  JunkSender(std::vector<uint32_t> sources, uint32_t server, uint16_t port, std::string servedName, uint32_t seed);
  ~JunkSender();
  void Stop();
  int Sent() const { return sent_.load(); }
  int Answers() const { return answers_.load(); }

 private:
  void Run();
  std::vector<uint8_t> NextJunk();
  std::vector<std::unique_ptr<UdpSocket>> sockets_;
  uint32_t server_;
  uint16_t port_;
  std::string servedName_;
  std::mt19937 random_;
  std::atomic<bool> stop_{false};
  std::atomic<int> sent_{0}, answers_{0};
  std::thread thread_;
};
