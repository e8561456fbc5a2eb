// Any datagram, at the listener and during a transfer in any state: the server
// must read only inside the datagram, accept nothing but the one request and
// the one expected acknowledgement, and move a transfer by the rules of Step().
// A request's options must give a block size in range, granted only up to the
// cap and only when the blocks can be numbered, and packets that fit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "TftpPackets.h"
#include "TftpTransfer.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

// The blocks of a transfer of imageSize bytes are counted in 16 bits.
bool Numbered(uint32_t imageSize, uint32_t blockSize) { return imageSize / blockSize + 1 <= kTftpLargestBlockCount; }

// The answer to a read request's options, and the first packets of its
// transfer, each built in a buffer of the largest packet's size.
void CheckOptions(const TftpOptions& options, uint32_t imageSize, uint32_t blockSizeCap) {
  Require(options.blockSize == 0 ||
          (options.blockSize >= kTftpSmallestBlockSize && options.blockSize <= kTftpLargestBlockSize));
  const TftpNegotiation n = Negotiate(options, imageSize, blockSizeCap);
  if (!n.blockSizeGranted) {
    Require(options.blockSize == 0 && n.blockSize == kTftpBlockSize && !n.refused);
    return;
  }
  Require(n.blockSize <= options.blockSize && n.blockSize <= blockSizeCap);
  Require(n.refused != Numbered(imageSize, n.blockSize));
  if (imageSize > 65536) return;  // the transfer's packets only for images cheap to make

  unsigned char* image = static_cast<unsigned char*>(malloc(imageSize ? imageSize : 1));
  memset(image, 0x5a, imageSize);
  unsigned char* packet = static_cast<unsigned char*>(malloc(kTftpLargestPacket));
  TftpTransfer transfer(image, imageSize, "/kiv4d2.bi1", options, blockSizeCap);
  Require(transfer.Position().state == (n.refused ? TransferState::OptionsRefused : TransferState::AwaitingOptionAck));
  Require(transfer.BuildCurrentPacket(packet) <= static_cast<size_t>(kTftpLargestPacket));
  for (int block = 1; block <= 4 && transfer.Handle(TransferEvent::Ack) == TransferAction::SendNextBlock; ++block) {
    Require(transfer.CurrentBlockSize() <= n.blockSize);
    Require(transfer.BuildCurrentPacket(packet) == 4 + transfer.CurrentBlockSize());
  }
  free(packet);
  free(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  // The first six bytes choose a position a transfer can reach, the next
  // three an image size, the tenth the MTU of the link toward the client; the
  // rest is the datagram.
  TransferPosition position;
  position.state = static_cast<TransferState>(data[0] % 6);
  const uint32_t number = (data[1] << 8) | data[2];
  position.blockCount = ((data[3] << 8) | data[4]) % 65535 + 1;
  position.silentIntervals = (data[5] & 31) % kTftpRetryLimit;
  switch (position.state) {
    case TransferState::AwaitingOptionAck:
    case TransferState::AwaitingPlainStart:
      position.block = 0;
      break;
    case TransferState::AwaitingDataAck:
      position.block = number % position.blockCount + 1;
      break;
    case TransferState::Done:
      position.block = position.blockCount + 1;
      break;
    case TransferState::Failed:
      position.block = number % (position.blockCount + 1);
      position.silentIntervals = kTftpRetryLimit;
      break;
    case TransferState::OptionsRefused:
      position.block = 0;
      break;
  }
  const bool fromDevice = data[5] & 64;
  const char* expected = (data[5] & 128) ? "/kiv4d2.bi1" : "/k";
  const uint32_t imageSize = (data[6] << 16) | (data[7] << 8) | data[8];
  const uint32_t blockSizeCap = BlockSizeCapForMtu(500 + data[9] * 4);
  const unsigned char* datagram = data + 10;
  const int length = static_cast<int>(size - 10);
  if (length > kTftpPacketCapacity) return 0;

  // An exact copy in a buffer of the datagram's own size, so any read past its
  // end is caught.
  unsigned char* copy = static_cast<unsigned char*>(malloc(length ? length : 1));
  memcpy(copy, datagram, length);
  TftpReadRequest request;
  if (ParseReadRequest(copy, length, expected, request)) {
    Require(strcmp(request.fileName, expected) == 0 && copy[0] == 0 && copy[1] == 1);
    CheckOptions(request.options, imageSize, blockSizeCap);
  }

  const TransferEvent event = ClassifyDatagram(position, expected, copy, length, fromDevice);
  free(copy);
  if (!fromDevice) Require(event == TransferEvent::Ignored);
  if (event == TransferEvent::Ack) {
    Require(length >= 4 && datagram[1] == 4 &&
            static_cast<uint32_t>((datagram[2] << 8) | datagram[3]) == position.block);
  }
  if (event == TransferEvent::RepeatedRequest) Require(datagram[1] == 1);

  // What the datagram, or a time-out instead of it, does to the transfer.
  for (TransferEvent happened : {event, TransferEvent::TimeOut}) {
    const TransferStep step = Step(position, happened);
    const TransferPosition& next = step.next;
    const bool awaiting = position.state == TransferState::AwaitingOptionAck ||
                          position.state == TransferState::AwaitingPlainStart ||
                          position.state == TransferState::AwaitingDataAck;
    if (step.action == TransferAction::Wait) {
      Require(next == position);
      continue;
    }
    Require(awaiting);
    Require(next.blockCount == position.blockCount);
    Require(next.block == position.block || next.block == position.block + 1);
    switch (step.action) {
      case TransferAction::SendNextBlock:
        Require(next.state == TransferState::AwaitingDataAck && next.block <= next.blockCount);
        break;
      case TransferAction::Complete:
        Require(happened == TransferEvent::Ack && next.state == TransferState::Done &&
                next.block == position.blockCount + 1);
        break;
      case TransferAction::Resend:
        Require(happened == TransferEvent::TimeOut && next.block == position.block &&
                next.silentIntervals == position.silentIntervals + 1);
        break;
      case TransferAction::Fail:
        Require(happened == TransferEvent::TimeOut && next.state == TransferState::Failed &&
                next.silentIntervals >= kTftpRetryLimit);
        break;
      case TransferAction::Wait:
        break;
    }
  }
  return 0;
}
