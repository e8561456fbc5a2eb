// Any datagram, at the listener and during a transfer in any state: the server
// must read only inside the datagram and accept nothing but the one request
// and the one expected acknowledgement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "TftpServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The first four bytes set the transfer's state; the rest is the datagram.
  const uint32_t block = (data[0] << 8) | data[1];
  const bool requestHasOptions = data[2] & 1;
  const bool fromDevice = data[2] & 2;
  const char* expected = (data[3] & 1) ? "/kiv4d2.bi1" : "/k";
  const unsigned char* datagram = data + 4;
  const int length = static_cast<int>(size - 4);
  if (length > kTftpPacketCapacity) return 0;

  // An exact copy in a buffer of the datagram's own size, so any read past its
  // end is caught.
  unsigned char* copy = static_cast<unsigned char*>(malloc(length ? length : 1));
  memcpy(copy, datagram, length);
  TftpReadRequest request;
  if (ParseReadRequest(copy, length, expected, request)) {
    if (strcmp(request.fileName, expected) != 0 || copy[0] != 0 || copy[1] != 1) abort();
  }
  free(copy);

  static TftpTransfer transfer;
  transfer.block = block;
  transfer.requestHasOptions = requestHasOptions;
  snprintf(transfer.fileName, sizeof transfer.fileName, "%s", expected);
  transfer.deviceAddress = 0x7f000609;
  transfer.devicePort = 4000;
  memset(transfer.packet, 0xAA, sizeof transfer.packet);
  memcpy(transfer.packet, datagram, length);
  const TransferDatagram kind = ClassifyTransferDatagram(
      transfer, length, fromDevice ? 0x7f000609 : 0x7f00060a, 4000);
  if (!fromDevice && kind != TransferDatagram::Idle) abort();
  if (kind == TransferDatagram::Expected &&
      (length < 4 || datagram[1] != 4 || static_cast<uint32_t>((datagram[2] << 8) | datagram[3]) != block)) {
    abort();
  }
  if (kind == TransferDatagram::RepeatedPlainRequest && (block != 0 || requestHasOptions)) abort();
  return 0;
}
