// The packets of KivUpgrade's TFTP server, read and built without sockets.
// Every 16-bit number is big-endian.
//
//   RRQ   1, file name, 0, mode, 0, then option/value pairs each followed by 0
//   DATA  3, block number, 0 to 512 data bytes
//   ACK   4, block number (anything after it is not read)
//   OACK  6, then option/value pairs each followed by 0
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kTftpPacketCapacity = 1024;  // longer datagrams are discarded
constexpr uint32_t kTftpBlockSize = 512;
constexpr size_t kTftpFileNameCapacity = 128;  // the name and its zero byte

enum class TftpOpcode : uint16_t {
  None = 0,  // a datagram too short to hold an opcode
  ReadRequest = 1,
  WriteRequest = 2,
  Data = 3,
  Ack = 4,
  Error = 5,
  OptionAck = 6,
};

// What a read request asked for, as far as the server heeds it. Every
// accepted request is answered with the same OACK; whether the request
// carried any option decides how a client that does not acknowledge it is
// served (TftpTransfer.h).
struct TftpOptions {
  bool requested = false;  // anything after the mode
  // Never negotiated: every block has 512 bytes.
  uint32_t blockSize = kTftpBlockSize;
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
// in (not its source). The mode is not examined. Traces what it refuses.
bool ParseReadRequest(const unsigned char* datagram, int length, const char* expectedName,
                      TftpReadRequest& request);

// Build one packet at the start of packet (kTftpPacketCapacity bytes) and
// return its length. The OACK always grants "tsize" (the image size) and
// "timeout" ("5"), whatever the request asked for.
size_t BuildOack(unsigned char* packet, uint32_t imageSize);
size_t BuildDataPacket(unsigned char* packet, uint32_t blockNumber, const unsigned char* data,
                       uint32_t size);
