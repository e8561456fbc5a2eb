/*
 * Reads TFTP datagrams and builds the server's replies as plain bytes. Every read goes through
 * TextAt, which is bounded by the datagram length, so a datagram that lacks a terminator is never
 * read past its end. ParseReadRequest reads the name, then the mode, then the options, and each
 * text starts at the end offset of the one before. The builders write big-endian numbers into the
 * caller's buffer and return the packet length.
 */
#include "TftpPackets.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform.h"

namespace {

// The zero-terminated text starting at offset, or nullptr when the datagram
// ends before its terminator. end receives the offset after the terminator.
const char* TextAt(const unsigned char* datagram, int length, int offset, int& end) {
  if (offset >= length) return nullptr;
  const void* zero = memchr(datagram + offset, 0, static_cast<size_t>(length - offset));
  if (!zero) return nullptr;
  // Example: for the datagram 0,1,"a.bin",0,"octet",0 with offset 2, the zero is at index 7, so
  // end is 8, where the mode begins.
  end = static_cast<int>(static_cast<const unsigned char*>(zero) - datagram) + 1;
  return reinterpret_cast<const char*>(datagram + offset);
}

void PutOpcode(unsigned char* packet, TftpOpcode opcode) {
  // Every opcode is below 256, so the high byte is always 0.
  packet[0] = 0;
  packet[1] = static_cast<unsigned char>(opcode);
}

void PutNumber(unsigned char* packet, uint32_t number) {
  // Only the low 16 bits are written, so block 65536 goes out as 0.
  packet[0] = static_cast<unsigned char>((number >> 8) & 0xff);
  packet[1] = static_cast<unsigned char>(number & 0xff);
}

// Appends text and its zero byte at length.
void AppendText(unsigned char* packet, size_t& length, const char* text) {
  const size_t n = strlen(text) + 1;
  memcpy(packet + length, text, n);
  length += n;
}

// The block size a "blksize" value asks for: 0 unless it is all digits and at
// least the smallest block; a number beyond the range asks for its largest.
uint32_t BlockSizeValue(const char* text) {
  if (*text == '\0') return 0;
  uint32_t value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = std::min(value * 10 + static_cast<uint32_t>(*c - '0'), kTftpLargestBlockSize + 1);
  }
  if (value < kTftpSmallestBlockSize) return 0;
  return std::min(value, kTftpLargestBlockSize);
}

// The options from offset on: name/value pairs, each text followed by its
// zero; a last text without its zero or without a value is no option.
TftpOptions ReadOptions(const unsigned char* datagram, int length, int offset) {
  TftpOptions options;
  // Any byte after the mode counts as a request for options, even if it does not form a whole
  // option.
  options.requested = offset < length;
  int nameEnd = 0, valueEnd = 0;
  while (const char* name = TextAt(datagram, length, offset, nameEnd)) {
    const char* value = TextAt(datagram, length, nameEnd, valueEnd);
    if (!value) break;
    // When "blksize" is repeated, the last value is the one kept.
    if (strcasecmp(name, "blksize") == 0) {
      options.blockSize = BlockSizeValue(value);
      if (options.blockSize == 0) Trace("TFTP blksize %.16s ignored\n", value);
    }
    offset = valueEnd;
  }
  return options;
}

}  // namespace

TftpOpcode OpcodeOf(const unsigned char* datagram, int length) {
  return length >= 2 ? static_cast<TftpOpcode>((datagram[0] << 8) | datagram[1]) : TftpOpcode::None;
}

const char* RequestedName(const unsigned char* datagram, int length) {
  if (OpcodeOf(datagram, length) != TftpOpcode::ReadRequest) return nullptr;
  int end = 0;
  return TextAt(datagram, length, 2, end);
}

int32_t AcknowledgedBlock(const unsigned char* datagram, int length) {
  if (length < 4 || OpcodeOf(datagram, length) != TftpOpcode::Ack) return -1;
  return (datagram[2] << 8) | datagram[3];
}

bool ParseReadRequest(const unsigned char* datagram, int length, const char* expectedName, TftpReadRequest& request) {
  switch (OpcodeOf(datagram, length)) {
    case TftpOpcode::ReadRequest:
      break;
    case TftpOpcode::WriteRequest:
      Trace("TFTP Rx WRQ?\n");
      return false;
    case TftpOpcode::Data:
      Trace("TFTP Rx Data?\n");
      return false;
    case TftpOpcode::Ack:
      Trace("TFTP Rx ACK?\n");
      return false;
    case TftpOpcode::Error:
      Trace("TFTP Rx Error?\n");
      return false;
    default:
      return false;
  }
  int end = 0;
  const char* name = TextAt(datagram, length, 2, end);
  // With a terminator, end - 3 is the name's length. Without one, the trace shows every byte after
  // the opcode.
  const int shown = name ? end - 3 : length - 2;
  Trace("%s %.*s\n", expectedName, shown, reinterpret_cast<const char*>(datagram + 2));
  // A name that does not fit fileName with its zero is refused, so the copy below is never cut
  // short.
  if (!name || strcmp(name, expectedName) != 0 || strlen(name) >= sizeof request.fileName) {
    Trace("+++ Bad TFTP RRQ filename %.*s\n", shown, reinterpret_cast<const char*>(datagram + 2));
    return false;
  }
  // The mode follows the name; anything after the mode is an option.
  int modeEnd = 0;
  // When the mode lacks its zero, the options stay empty and requested stays false.
  const bool hasMode = TextAt(datagram, length, end, modeEnd) != nullptr;
  snprintf(request.fileName, sizeof request.fileName, "%s", name);
  request.options = hasMode ? ReadOptions(datagram, length, modeEnd) : TftpOptions{};
  return true;
}

size_t BuildOack(unsigned char* packet, uint32_t imageSize, std::optional<uint32_t> blockSize) {
  PutOpcode(packet, TftpOpcode::OptionAck);
  size_t length = 2;
  char number[16];
  snprintf(number, sizeof number, "%u", imageSize);
  AppendText(packet, length, "tsize");
  AppendText(packet, length, number);
  AppendText(packet, length, "timeout");
  AppendText(packet, length, "5");
  if (blockSize) {
    snprintf(number, sizeof number, "%u", *blockSize);
    AppendText(packet, length, "blksize");
    AppendText(packet, length, number);
  }
  return length;
}

size_t BuildDataPacket(unsigned char* packet, uint32_t blockNumber, const unsigned char* data, uint32_t size) {
  PutOpcode(packet, TftpOpcode::Data);
  PutNumber(packet + 2, blockNumber);
  // A size of 0 gives a 4-byte DATA packet, which ends a file whose size is a multiple of the
  // block size.
  if (size > 0) memcpy(packet + 4, data, size);
  return 4 + size;
}

uint32_t BlockSizeCapForMtu(int mtu) {
  constexpr int kHeaders = 20 + 8 + 4;  // IP, UDP, TFTP
  const int fits = mtu - kHeaders;
  // Examples: an MTU of 1500 leaves 1468, which is the ceiling. An MTU of 576 leaves 544. An MTU
  // of 500 leaves 468, which is raised to 512. Loopback's 65536 is held to 1468.
  if (fits <= static_cast<int>(kTftpBlockSize)) return kTftpBlockSize;
  return std::min(static_cast<uint32_t>(fits), kTftpBlockSizeCeiling);
}

size_t BuildErrorPacket(unsigned char* packet, uint16_t code, const char* message) {
  PutOpcode(packet, TftpOpcode::Error);
  PutNumber(packet + 2, code);
  size_t length = 4;
  AppendText(packet, length, message);
  return length;
}
