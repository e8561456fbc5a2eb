// One read request served, as a state machine without sockets or clocks.
//
// The socket loop (TftpServer.cpp) turns what happens into events: every
// datagram through ClassifyDatagram(), and a resend interval that passed
// without the expected acknowledgement into TimeOut. Step() decides what
// follows; the loop carries out the action (build and send a packet, report
// the progress, end the transfer).
//
// The image goes out in blocks with one block in flight, answering from the
// listening port. Every request is answered first with the OACK, also a
// request without options, unless its options are refused (below):
//
//   state               event             next state        action
//   AwaitingOptionAck   Ack (of 0)        AwaitingDataAck   SendNextBlock (1)
//                       TimeOut           unchanged         Resend (the OACK)
//   AwaitingPlainStart  Ack (of 0)        AwaitingDataAck   SendNextBlock (1)
//                       RepeatedRequest   AwaitingDataAck   SendNextBlock (1)
//                       TimeOut           AwaitingDataAck   SendNextBlock (1)
//   AwaitingDataAck     Ack               AwaitingDataAck   SendNextBlock
//                       Ack of the last   Done              Complete
//                       TimeOut           unchanged         Resend (the block)
//   any of these three  the 30th TimeOut  Failed            Fail
//   OptionsRefused      any               unchanged         Wait
//   any state           anything else     unchanged         Wait
//
// A client that asked for no option owes no ACK 0 (RFC 2347); plain RFC 1350
// clients ignore the OACK, so one that repeats its request or stays silent for
// a resend interval is served from block 1 on. OtherAck (a late copy or a
// stray) never causes a send, so a delayed packet cannot double the traffic.
// Moving on at an acknowledgement or a repeated request resets the count of
// silent intervals; starting a plain client on its silence does not.
//
// Blocks have 512 bytes unless the request asks for another size with
// "blksize" (Negotiate()): the size asked for is granted up to the cap the
// server passes in, and named in the OACK. A request without "blksize" gets
// the OACK and the blocks it always got. A size too small for the image
// (more than 65,535 blocks: block numbers have 16 bits and never wrap) is
// refused with ERROR 8 instead of the OACK, and the transfer has failed.
// Leaving the option out of the OACK would be allowed, but a client that then
// keeps the size it asked for (BusyBox's does) would store a garbled image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TftpPackets.h"

constexpr uint32_t kTftpResendAfterMs = 100;  // a resend interval
constexpr uint32_t kTftpRetryLimit = 30;      // the transfer fails at the 30th silent interval
constexpr uint32_t kTftpLargestBlockCount = 65535;

enum class TransferState {
  AwaitingOptionAck,   // the OACK sent to a client that asked for options
  AwaitingPlainStart,  // the OACK sent to a client that asked for none
  AwaitingDataAck,     // DATA `block` sent
  Done,                // every block acknowledged
  Failed,              // no expected acknowledgement for kTftpRetryLimit intervals
  OptionsRefused,      // ERROR 8 sent instead of the OACK; the transfer has failed
};

enum class TransferEvent {
  Ack,              // the device acknowledged the packet last sent (ACK 0: the OACK)
  OtherAck,         // the device acknowledged any other block
  RepeatedRequest,  // the device asked for the file again
  Ignored,          // from another address or port, too long, or any other packet
  TimeOut,          // a resend interval passed without Ack
};

enum class TransferAction {
  Wait,           // nothing to send; the resend interval runs on
  SendNextBlock,  // report the acknowledged bytes, send DATA `block`, restart the interval
  Resend,         // send the packet last sent again, restart the interval
  Complete,       // report the acknowledged bytes; the transfer has succeeded
  Fail,           // the transfer has failed
};

// Where a transfer stands.
struct TransferPosition {
  TransferState state = TransferState::AwaitingOptionAck;
  uint32_t block = 0;       // DATA block last sent; 0 while the OACK is outstanding
  uint32_t blockCount = 1;  // image size / block size + 1: the last block is always short
  uint32_t silentIntervals = 0;

  bool operator==(const TransferPosition&) const = default;
};

struct TransferStep {
  TransferPosition next;
  TransferAction action;
};

// The rules of the table above.
TransferStep Step(const TransferPosition& position, TransferEvent event);

// How a read request is answered.
struct TftpNegotiation {
  uint32_t blockSize = kTftpBlockSize;  // the size of every block but the last
  bool blockSizeGranted = false;        // the OACK names "blksize"
  bool refused = false;                 // ERROR 8 instead of the OACK

  bool operator==(const TftpNegotiation&) const = default;
};

// The answer to a request's options for an image of imageSize bytes: the
// block size asked for, at most blockSizeCap; refused when the image would
// then need more than kTftpLargestBlockCount blocks.
TftpNegotiation Negotiate(const TftpOptions& options, uint32_t imageSize, uint32_t blockSizeCap);

// What one datagram means at that position. fromDevice: it came from the
// address and port of the accepted request; fileName: the name it asked for.
// Block numbers are compared whole, so they never wrap.
TransferEvent ClassifyDatagram(const TransferPosition& position, const char* fileName, const unsigned char* datagram,
                               int length, bool fromDevice);

// A transfer of one image: its position and what follows from it (the bytes
// of each block, the packet to send).
class TftpTransfer {
 public:
  // The build refuses images of 65,535 blocks of 512 bytes or more, so the
  // last block number of a transfer without "blksize" fits in 16 bits.
  TftpTransfer(const unsigned char* image, uint32_t imageSize, const char* fileName, const TftpOptions& options,
               uint32_t blockSizeCap);

  TransferEvent Classify(const unsigned char* datagram, int length, bool fromDevice) const {
    return ClassifyDatagram(position_, fileName_, datagram, length, fromDevice);
  }
  // Moves to the next position; the action is the caller's to carry out.
  TransferAction Handle(TransferEvent event);

  // The packet last sent, built into packet (kTftpLargestPacket bytes): the
  // ERROR when the options were refused, the OACK while it is outstanding,
  // else DATA `block`. Returns its length.
  size_t BuildCurrentPacket(unsigned char* packet) const;

  const TransferPosition& Position() const { return position_; }
  const TftpNegotiation& Negotiation() const { return negotiation_; }
  uint32_t ImageSize() const { return imageSize_; }
  // The sum of the sizes of the DATA blocks acknowledged so far.
  uint32_t BytesAcknowledged() const;
  // The size of DATA `block`: the last block holds the rest of the image.
  uint32_t CurrentBlockSize() const;

 private:
  const unsigned char* image_;
  uint32_t imageSize_;
  TftpNegotiation negotiation_;
  char fileName_[kTftpFileNameCapacity] = {};
  TransferPosition position_;
};
