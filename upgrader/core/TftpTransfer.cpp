/*
 * Implements the transfer as pure functions: ClassifyDatagram turns a datagram into an event, Step
 * maps position and event to the next position and action, and TftpTransfer holds the position and
 * builds each packet from it with the block size Negotiate fixed at construction.
 */
#include "TftpTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kBlockSizeRefusal = "Block size too small: more than 65535 blocks";

bool IsAwaiting(TransferState state) {
  return state == TransferState::AwaitingOptionAck || state == TransferState::AwaitingPlainStart ||
         state == TransferState::AwaitingDataAck;
}

// This is one more than the whole blocks that fit, so the last block is short or even empty: 1024
// bytes at 512 give 3 blocks, the third empty.
uint32_t BlockCount(uint32_t imageSize, uint32_t blockSize) { return imageSize / blockSize + 1; }

// The packet last sent has been acknowledged (or, for a plain client, taken
// as such): on to the next block, or done after the last.
TransferStep Advance(TransferPosition next) {
  ++next.block;
  // Done leaves block at blockCount + 1.
  if (next.block > next.blockCount) {
    next.state = TransferState::Done;
    return {next, TransferAction::Complete};
  }
  next.state = TransferState::AwaitingDataAck;
  return {next, TransferAction::SendNextBlock};
}

}  // namespace

TransferStep Step(const TransferPosition& position, TransferEvent event) {
  // Done, Failed and OptionsRefused are final: every event there yields Wait.
  if (!IsAwaiting(position.state)) return {position, TransferAction::Wait};
  TransferPosition next = position;
  switch (event) {
    case TransferEvent::RepeatedRequest:
      // In any other state a repeated request is only waited on.
      if (position.state != TransferState::AwaitingPlainStart) break;
      [[fallthrough]];
    case TransferEvent::Ack:
      next.silentIntervals = 0;
      return Advance(next);
    case TransferEvent::TimeOut:
      if (++next.silentIntervals >= kTftpRetryLimit) {
        next.state = TransferState::Failed;
        return {next, TransferAction::Fail};
      }
      if (position.state == TransferState::AwaitingPlainStart) return Advance(next);
      return {next, TransferAction::Resend};
    case TransferEvent::OtherAck:
    case TransferEvent::Ignored:
      break;
  }
  return {position, TransferAction::Wait};
}

TftpNegotiation Negotiate(const TftpOptions& options, uint32_t imageSize, uint32_t blockSizeCap) {
  TftpNegotiation negotiation;
  // Zero means no blksize was asked for: 512-byte blocks, and none named in the OACK.
  if (options.blockSize == 0) return negotiation;
  negotiation.blockSize = std::min(options.blockSize, blockSizeCap);
  negotiation.blockSizeGranted = true;
  // Blocks are counted at the capped size: 8-byte blocks for 524,280 bytes make 65,536 blocks, one
  // too many.
  negotiation.refused = BlockCount(imageSize, negotiation.blockSize) > kTftpLargestBlockCount;
  return negotiation;
}

TransferEvent ClassifyDatagram(const TransferPosition& position, const char* fileName, const unsigned char* datagram,
                               int length, bool fromDevice) {
  // Bad lengths are dropped before the parsers read the buffer.
  if (!fromDevice || length < 0 || length > kTftpPacketCapacity) return TransferEvent::Ignored;
  const int32_t acknowledged = AcknowledgedBlock(datagram, length);
  if (acknowledged >= 0) {
    // Only the block last sent counts as Ack, so ACK 0 counts only while the OACK is outstanding.
    return static_cast<uint32_t>(acknowledged) == position.block ? TransferEvent::Ack : TransferEvent::OtherAck;
  }
  const char* name = RequestedName(datagram, length);
  if (name && strcmp(name, fileName) == 0) return TransferEvent::RepeatedRequest;
  return TransferEvent::Ignored;
}

TftpTransfer::TftpTransfer(const unsigned char* image, uint32_t imageSize, const char* fileName,
                           const TftpOptions& options, uint32_t blockSizeCap)
    : image_(image), imageSize_(imageSize), negotiation_(Negotiate(options, imageSize, blockSizeCap)) {
  snprintf(fileName_, sizeof fileName_, "%s", fileName);
  if (negotiation_.refused) {
    position_.state = TransferState::OptionsRefused;
  } else {
    position_.state = options.requested ? TransferState::AwaitingOptionAck : TransferState::AwaitingPlainStart;
  }
  position_.blockCount = BlockCount(imageSize, negotiation_.blockSize);
}

TransferAction TftpTransfer::Handle(TransferEvent event) {
  const TransferStep step = Step(position_, event);
  position_ = step.next;
  return step.action;
}

size_t TftpTransfer::BuildCurrentPacket(unsigned char* packet) const {
  if (position_.state == TransferState::OptionsRefused) {
    return BuildErrorPacket(packet, kTftpErrorOptionRefused, kBlockSizeRefusal);
  }
  if (position_.block == 0) {
    return BuildOack(packet, imageSize_,
                     negotiation_.blockSizeGranted ? std::optional(negotiation_.blockSize) : std::nullopt);
  }
  // DATA 3 of 512-byte blocks starts at byte 1024.
  const uint32_t offset = (position_.block - 1) * negotiation_.blockSize;
  return BuildDataPacket(packet, position_.block, image_ + offset, CurrentBlockSize());
}

uint32_t TftpTransfer::BytesAcknowledged() const {
  if (position_.block == 0) return 0;
  // The product is taken in 64 bits so it cannot wrap; after Complete it overshoots, and the clamp
  // reports the image size: 1000 bytes at 512 reach 1024, reported as 1000.
  const uint64_t sent = uint64_t{position_.block - 1} * negotiation_.blockSize;
  return static_cast<uint32_t>(std::min<uint64_t>(sent, imageSize_));
}

uint32_t TftpTransfer::CurrentBlockSize() const {
  if (position_.block == 0) return 0;
  // The remainder is 0 when the image size is a multiple of the block size, giving the empty DATA
  // that ends the transfer.
  return position_.block == position_.blockCount ? imageSize_ % negotiation_.blockSize : negotiation_.blockSize;
}
