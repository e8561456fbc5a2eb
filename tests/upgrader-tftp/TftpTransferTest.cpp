// The transfer without sockets or clocks: the packets it builds, what each
// datagram means to it, and the rules by which it sends, resends and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TftpFixture.h"
#include "TftpTransfer.h"

// Found by gtest next to the type, which lives in the global namespace.
void PrintTo(const TransferPosition& p, std::ostream* os) {
  *os << "{state " << static_cast<int>(p.state) << ", block " << p.block << " of "
      << p.blockCount << ", " << p.silentIntervals << " silent}";
}

namespace {

using S = TransferState;
using E = TransferEvent;
using A = TransferAction;

TransferPosition At(TransferState state, uint32_t block, uint32_t silentIntervals,
                    uint32_t blockCount = 3) {
  TransferPosition position;
  position.state = state;
  position.block = block;
  position.blockCount = blockCount;
  position.silentIntervals = silentIntervals;
  return position;
}

TEST(TftpPackets, OackAndDataAreByteExact) {
  unsigned char packet[kTftpPacketCapacity];

  struct OackCase { uint32_t size; size_t length; };
  for (OackCase c : {OackCase{0, 20}, OackCase{1000, 23}, OackCase{123456, 25},
                     OackCase{4294967295u, 29}}) {
    const size_t length = BuildOack(packet, c.size);
    EXPECT_EQ(std::vector<uint8_t>(packet, packet + length), Oack(c.size)) << c.size;
    EXPECT_EQ(length, c.length) << c.size;
  }

  const std::vector<uint8_t> image = RandomImage(512, 7);
  struct DataCase { uint32_t block; uint32_t size; uint8_t high, low; };
  for (DataCase c : {DataCase{1, 512, 0, 1}, DataCase{258, 17, 1, 2}, DataCase{65535, 0, 255, 255}}) {
    ASSERT_EQ(BuildDataPacket(packet, c.block, image.data(), c.size), 4 + c.size);
    EXPECT_EQ(packet[0], 0);
    EXPECT_EQ(packet[1], 3);
    EXPECT_EQ(packet[2], c.high);
    EXPECT_EQ(packet[3], c.low);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + c.size, packet + 4));
  }
}

// What a datagram means to a transfer; the state decides what follows.
TEST(TftpTransferDatagrams, OnlyTheDevicesAckOfTheBlockLastSentIsAnAck) {
  const std::vector<uint8_t> plainRequest = ReadRequest("/kiv4d2.bi1", {});
  struct Case {
    const char* what;
    uint32_t block;
    std::vector<uint8_t> datagram;
    int length;  // -1: the datagram's own
    bool fromDevice;
    TransferEvent expected;
  };
  const Case cases[] = {
      {"expected ACK", 7, Ack(7), -1, true, E::Ack},
      {"ACK 0 of the OACK", 0, Ack(0), -1, true, E::Ack},
      {"earlier ACK", 7, Ack(6), -1, true, E::OtherAck},
      {"later ACK", 7, Ack(9), -1, true, E::OtherAck},
      {"ACK beyond 16 bits does not wrap", 65536, Ack(0), -1, true, E::OtherAck},
      {"expected ACK from another host or port", 7, Ack(7), -1, false, E::Ignored},
      {"ACK cut short", 7, {0, 4, 0}, -1, true, E::Ignored},
      {"ACK longer than a packet", 7, Ack(7), 1025, true, E::Ignored},
      {"ERROR", 7, {0, 5, 0, 0, 0}, -1, true, E::Ignored},
      {"DATA", 7, {0, 3, 0, 7}, -1, true, E::Ignored},
      {"plain request repeated", 0, plainRequest, -1, true, E::RepeatedRequest},
      {"request with options repeated", 3, ReadRequest("/kiv4d2.bi1"), -1, true,
       E::RepeatedRequest},
      {"request without its zero byte", 0, {0, 1, '/', 'k'}, -1, true, E::Ignored},
      {"request for another name", 0, ReadRequest("/kiv4d2.bi0", {}), -1, true, E::Ignored},
      {"request from a stranger", 0, plainRequest, -1, false, E::Ignored},
  };
  for (const Case& c : cases) {
    const TransferPosition position = At(c.block == 0 ? S::AwaitingOptionAck : S::AwaitingDataAck,
                                         c.block, 0, 70000);
    std::vector<uint8_t> datagram = c.datagram;
    datagram.resize(std::max<size_t>(datagram.size(), 1025));
    const int length = c.length < 0 ? static_cast<int>(c.datagram.size()) : c.length;
    EXPECT_EQ(ClassifyDatagram(position, "/kiv4d2.bi1", datagram.data(), length, c.fromDevice),
              c.expected)
        << c.what;
  }
}

// Every rule of the transfer, for an image of three blocks.
TEST(TftpTransferSteps, SendResendAndEndRules) {
  struct Case {
    const char* what;
    TransferPosition from;
    TransferEvent event;
    TransferPosition next;
    TransferAction action;
  };
  const Case cases[] = {
      {"ACK 0 starts the data", At(S::AwaitingOptionAck, 0, 4), E::Ack,
       At(S::AwaitingDataAck, 1, 0), A::SendNextBlock},
      {"a plain client's ACK 0 starts it too", At(S::AwaitingPlainStart, 0, 0), E::Ack,
       At(S::AwaitingDataAck, 1, 0), A::SendNextBlock},
      {"a plain client that repeats its request is served", At(S::AwaitingPlainStart, 0, 3),
       E::RepeatedRequest, At(S::AwaitingDataAck, 1, 0), A::SendNextBlock},
      {"a plain client silent for an interval is served; the interval counts",
       At(S::AwaitingPlainStart, 0, 0), E::TimeOut, At(S::AwaitingDataAck, 1, 1),
       A::SendNextBlock},
      {"a client with options that repeats its request waits for the OACK again",
       At(S::AwaitingOptionAck, 0, 0), E::RepeatedRequest, At(S::AwaitingOptionAck, 0, 0),
       A::Wait},
      {"the OACK is sent again after an interval", At(S::AwaitingOptionAck, 0, 0), E::TimeOut,
       At(S::AwaitingOptionAck, 0, 1), A::Resend},
      {"the 30th interval without ACK 0 fails", At(S::AwaitingOptionAck, 0, 29), E::TimeOut,
       At(S::Failed, 0, 30), A::Fail},
      {"a plain client's 30th silent interval fails", At(S::AwaitingPlainStart, 0, 29),
       E::TimeOut, At(S::Failed, 0, 30), A::Fail},
      {"the ACK of the block in flight sends the next", At(S::AwaitingDataAck, 2, 5), E::Ack,
       At(S::AwaitingDataAck, 3, 0), A::SendNextBlock},
      {"the ACK of the last block completes", At(S::AwaitingDataAck, 3, 0), E::Ack,
       At(S::Done, 4, 0), A::Complete},
      {"a block is sent again after an interval", At(S::AwaitingDataAck, 2, 28), E::TimeOut,
       At(S::AwaitingDataAck, 2, 29), A::Resend},
      {"the 30th interval without its ACK fails", At(S::AwaitingDataAck, 2, 29), E::TimeOut,
       At(S::Failed, 2, 30), A::Fail},
      {"a late ACK neither sends nor counts", At(S::AwaitingDataAck, 2, 5), E::OtherAck,
       At(S::AwaitingDataAck, 2, 5), A::Wait},
      {"an ignored datagram changes nothing", At(S::AwaitingDataAck, 2, 5), E::Ignored,
       At(S::AwaitingDataAck, 2, 5), A::Wait},
      {"a repeated request during the data is ignored", At(S::AwaitingDataAck, 1, 0),
       E::RepeatedRequest, At(S::AwaitingDataAck, 1, 0), A::Wait},
      {"an ACK of another block leaves the OACK outstanding", At(S::AwaitingOptionAck, 0, 2),
       E::OtherAck, At(S::AwaitingOptionAck, 0, 2), A::Wait},
      {"nothing follows the end", At(S::Done, 4, 0), E::Ack, At(S::Done, 4, 0), A::Wait},
      {"nor a failure", At(S::Failed, 2, 30), E::TimeOut, At(S::Failed, 2, 30), A::Wait},
      {"an empty image is one empty block", At(S::AwaitingPlainStart, 0, 0, 1), E::TimeOut,
       At(S::AwaitingDataAck, 1, 1, 1), A::SendNextBlock},
      {"whose ACK completes", At(S::AwaitingDataAck, 1, 0, 1), E::Ack, At(S::Done, 2, 0, 1),
       A::Complete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TransferStep step = Step(c.from, c.event);
    EXPECT_EQ(step.next, c.next);
    EXPECT_EQ(step.action, c.action);
  }
}

// The resends, counted over whole runs of silence.
TEST(TftpTransferSteps, ThirtySilentIntervalsEndTheTransfer) {
  struct Case {
    TransferState start;
    int resends;          // before the failure
    int startedOnSilence;  // a plain client is served from block 1 on its silence
  } cases[] = {{S::AwaitingOptionAck, 29, 0}, {S::AwaitingPlainStart, 28, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.start));
    TransferPosition position = At(c.start, 0, 0);
    int resends = 0, started = 0, intervals = 0;
    for (; intervals < 100 && position.state != S::Failed; ++intervals) {
      const TransferStep step = Step(position, E::TimeOut);
      resends += step.action == A::Resend;
      started += step.action == A::SendNextBlock;
      position = step.next;
    }
    EXPECT_EQ(intervals, 30);
    EXPECT_EQ(resends, c.resends);
    EXPECT_EQ(started, c.startedOnSilence);
  }
}

// A whole transfer of 1000 bytes: the OACK, then 512 and 488 bytes.
TEST(TftpTransferSteps, ServesTheImageBlockByBlock) {
  const std::vector<uint8_t> image = RandomImage(1000, 12);
  TftpOptions options;
  options.requested = true;
  TftpTransfer transfer(image.data(), 1000, "/kiv4d2.bi1", options);
  unsigned char packet[kTftpPacketCapacity];
  EXPECT_EQ(transfer.Position(), At(S::AwaitingOptionAck, 0, 0, 2));
  size_t length = transfer.BuildCurrentPacket(packet);
  EXPECT_EQ(std::vector<uint8_t>(packet, packet + length), Oack(1000));

  struct Expected {
    uint32_t block, bytesAcknowledged, dataBytes;
    TransferAction action;
  } steps[] = {{1, 0, 512, A::SendNextBlock}, {2, 512, 488, A::SendNextBlock},
               {3, 1000, 0, A::Complete}};
  for (const Expected& e : steps) {
    SCOPED_TRACE(e.block);
    const std::vector<uint8_t> ack = Ack(static_cast<uint16_t>(e.block - 1));
    ASSERT_EQ(transfer.Handle(transfer.Classify(ack.data(), 4, true)), e.action);
    EXPECT_EQ(transfer.Position().block, e.block);
    EXPECT_EQ(transfer.BytesAcknowledged(), e.bytesAcknowledged);
    if (e.action != A::SendNextBlock) continue;
    length = transfer.BuildCurrentPacket(packet);
    ASSERT_EQ(length, 4 + e.dataBytes);
    EXPECT_EQ(BlockOf(std::vector<uint8_t>(packet, packet + length)), static_cast<int>(e.block));
    EXPECT_TRUE(std::equal(packet + 4, packet + length, image.begin() + (e.block - 1) * 512));
  }
  EXPECT_EQ(transfer.Position().state, S::Done);
}

}  // namespace
