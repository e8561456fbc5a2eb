#include "TftpTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool IsAwaiting(TransferState state) {
  return state != TransferState::Done && state != TransferState::Failed;
}

// The packet last sent has been acknowledged (or, for a plain client, taken
// as such): on to the next block, or done after the last.
TransferStep Advance(TransferPosition next) {
  ++next.block;
  if (next.block > next.blockCount) {
    next.state = TransferState::Done;
    return {next, TransferAction::Complete};
  }
  next.state = TransferState::AwaitingDataAck;
  return {next, TransferAction::SendNextBlock};
}

}  // namespace

TransferStep Step(const TransferPosition& position, TransferEvent event) {
  if (!IsAwaiting(position.state)) return {position, TransferAction::Wait};
  TransferPosition next = position;
  switch (event) {
    case TransferEvent::RepeatedRequest:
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

TransferEvent ClassifyDatagram(const TransferPosition& position, const char* fileName,
                               const unsigned char* datagram, int length, bool fromDevice) {
  if (!fromDevice || length < 0 || length > kTftpPacketCapacity) return TransferEvent::Ignored;
  const int32_t acknowledged = AcknowledgedBlock(datagram, length);
  if (acknowledged >= 0) {
    return static_cast<uint32_t>(acknowledged) == position.block ? TransferEvent::Ack
                                                                 : TransferEvent::OtherAck;
  }
  const char* name = RequestedName(datagram, length);
  if (name && strcmp(name, fileName) == 0) return TransferEvent::RepeatedRequest;
  return TransferEvent::Ignored;
}

TftpTransfer::TftpTransfer(const unsigned char* image, uint32_t imageSize, const char* fileName,
                           const TftpOptions& options)
    : image_(image), imageSize_(imageSize), options_(options) {
  snprintf(fileName_, sizeof fileName_, "%s", fileName);
  position_.state = options.requested ? TransferState::AwaitingOptionAck
                                      : TransferState::AwaitingPlainStart;
  position_.blockCount = imageSize / options.blockSize + 1;
}

TransferAction TftpTransfer::Handle(TransferEvent event) {
  const TransferStep step = Step(position_, event);
  position_ = step.next;
  return step.action;
}

size_t TftpTransfer::BuildCurrentPacket(unsigned char* packet) const {
  if (position_.block == 0) return BuildOack(packet, imageSize_);
  const uint32_t offset = (position_.block - 1) * options_.blockSize;
  return BuildDataPacket(packet, position_.block, image_ + offset, CurrentBlockSize());
}

uint32_t TftpTransfer::BytesAcknowledged() const {
  if (position_.block == 0) return 0;
  return std::min((position_.block - 1) * options_.blockSize, imageSize_);
}

uint32_t TftpTransfer::CurrentBlockSize() const {
  if (position_.block == 0) return 0;
  return position_.block == position_.blockCount ? imageSize_ % options_.blockSize
                                                  : options_.blockSize;
}
