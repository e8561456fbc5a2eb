#include "TftpPackets.h"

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
  end = static_cast<int>(static_cast<const unsigned char*>(zero) - datagram) + 1;
  return reinterpret_cast<const char*>(datagram + offset);
}

void PutOpcode(unsigned char* packet, TftpOpcode opcode) {
  packet[0] = 0;
  packet[1] = static_cast<unsigned char>(opcode);
}

}  // namespace

TftpOpcode OpcodeOf(const unsigned char* datagram, int length) {
  return length >= 2 ? static_cast<TftpOpcode>((datagram[0] << 8) | datagram[1])
                     : TftpOpcode::None;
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

bool ParseReadRequest(const unsigned char* datagram, int length, const char* expectedName,
                      TftpReadRequest& request) {
  switch (OpcodeOf(datagram, length)) {
    case TftpOpcode::ReadRequest: break;
    case TftpOpcode::WriteRequest: Trace("TFTP Rx WRQ?\n"); return false;
    case TftpOpcode::Data: Trace("TFTP Rx Data?\n"); return false;
    case TftpOpcode::Ack: Trace("TFTP Rx ACK?\n"); return false;
    case TftpOpcode::Error: Trace("TFTP Rx Error?\n"); return false;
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
  request.options = TftpOptions{};
  request.options.requested = hasMode && modeEnd < length;
  return true;
}

size_t BuildOack(unsigned char* packet, uint32_t imageSize) {
  PutOpcode(packet, TftpOpcode::OptionAck);
  size_t length = 2;
  auto append = [&](const char* text) {
    size_t n = strlen(text) + 1;  // with its zero byte
    memcpy(packet + length, text, n);
    length += n;
  };
  char size[16];
  snprintf(size, sizeof size, "%u", imageSize);
  append("tsize");
  append(size);
  append("timeout");
  append("5");
  return length;
}

size_t BuildDataPacket(unsigned char* packet, uint32_t blockNumber, const unsigned char* data,
                       uint32_t size) {
  PutOpcode(packet, TftpOpcode::Data);
  packet[2] = static_cast<unsigned char>((blockNumber >> 8) & 0xff);
  packet[3] = static_cast<unsigned char>(blockNumber & 0xff);
  if (size > 0) memcpy(packet + 4, data, size);
  return 4 + size;
}
