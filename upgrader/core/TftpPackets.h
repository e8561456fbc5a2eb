// The packets of KivUpgrade's TFTP server, read and built without sockets.
// Every 16-bit number is big-endian.
//
//   RRQ    1, file name, 0, mode, 0, then option/value pairs each followed by 0
//   DATA   3, block number, 0 to block-size data bytes (512 unless negotiated)
//   ACK    4, block number (anything after it is not read)
//   ERROR  5, error code, message, 0
//   OACK   6, then option/value pairs each followed by 0
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

constexpr int kTftpPacketCapacity = 1024;      // longer datagrams are discarded
constexpr uint32_t kTftpBlockSize = 512;       // the block size unless "blksize" is granted
constexpr size_t kTftpFileNameCapacity = 128;  // the name and its zero byte

// The range of "blksize" values a client may ask for.
constexpr uint32_t kTftpSmallestBlockSize = 8;
constexpr uint32_t kTftpLargestBlockSize = 65464;
// The largest block ever sent: one DATA packet fills an Ethernet frame of
// 1500 bytes (20 of IP header, 8 of UDP, 4 of TFTP).
constexpr uint32_t kTftpBlockSizeCeiling = 1468;
constexpr int kTftpLargestPacket = 4 + kTftpBlockSizeCeiling;

// The ERROR code for a request whose options the server refuses.
constexpr uint16_t kTftpErrorOptionRefused = 8;

enum class TftpOpcode : uint16_t {
  None = 0,  // a datagram too short to hold an opcode
  ReadRequest = 1,
  WriteRequest = 2,
  Data = 3,
  Ack = 4,
  Error = 5,
  OptionAck = 6,
};

// What a read request asked for, as far as the server heeds it. Whether the
// request carried any option decides how a client that does not acknowledge
// the OACK is served; the block size, how the image is cut (TftpTransfer.h).
struct TftpOptions {
  bool requested = false;  // anything after the mode
  // The "blksize" asked for, from kTftpSmallestBlockSize to
  // kTftpLargestBlockSize (a larger number stands for the largest); 0 when the
  // request named none, or a value that is not a number of at least 8.
  uint32_t blockSize = 0;
};

// What the listener accepted: the source of the request, its name and options.
struct TftpReadRequest {
  uint32_t address = 0;  // host order
  uint16_t port = 0;
  char fileName[kTftpFileNameCapacity] = {};
  TftpOptions options;
};

TftpOpcode OpcodeOf(const unsigned char* datagram, int length);

// The name a read request asks for: the zero-terminated text from byte 2, or
// nullptr when the datagram is not a read request or ends before the zero.
const char* RequestedName(const unsigned char* datagram, int length);

// The block number an ACK acknowledges, or -1 when the datagram is not an ACK
// of at least four bytes.
int32_t AcknowledgedBlock(const unsigned char* datagram, int length);

// What the listener makes of one datagram: true when it is a read request for
// expectedName (exact, case-sensitive), with request's name and options filled
// in (not its source). The mode is not examined, nor any option but
// "blksize" (its name in any case). Traces what it refuses or ignores.
bool ParseReadRequest(const unsigned char* datagram, int length, const char* expectedName, TftpReadRequest& request);

// Build one packet at the start of packet (kTftpLargestPacket bytes) and
// return its length. The OACK always grants "tsize" (the image size) and
// "timeout" ("5"), whatever the request asked for, and "blksize" last when
// blockSize is given.
size_t BuildOack(unsigned char* packet, uint32_t imageSize, std::optional<uint32_t> blockSize = std::nullopt);
size_t BuildDataPacket(unsigned char* packet, uint32_t blockNumber, const unsigned char* data, uint32_t size);
// message: at most 200 characters.
size_t BuildErrorPacket(unsigned char* packet, uint16_t code, const char* message);

// The largest block for a path whose first link carries IP packets of mtu
// bytes: what fills one such packet, from 512 up to kTftpBlockSizeCeiling.
// The device's link beyond it is taken for Ethernet whatever the first link
// allows (loopback allows 65,536 bytes).
uint32_t BlockSizeCapForMtu(int mtu);
