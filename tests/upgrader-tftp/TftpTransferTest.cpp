// The transfer without sockets or clocks: the packets it builds, the options
// it reads and grants, what each datagram means to it, and the rules by which
// it sends, resends and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TftpFixture.h"
#include "TftpTransfer.h"

// Found by gtest next to the type, which lives in the global namespace.
void PrintTo(const TransferPosition& p, std::ostream* os) {
  *os << "{state " << static_cast<int>(p.state) << ", block " << p.block << " of " << p.blockCount << ", "
      << p.silentIntervals << " silent}";
}

namespace {

using S = TransferState;
using E = TransferEvent;
using A = TransferAction;

// blockCount defaults to 3, the image size of the step-rule table.
TransferPosition At(TransferState state, uint32_t block, uint32_t silentIntervals, uint32_t blockCount = 3) {
  TransferPosition position;
  position.state = state;
  position.block = block;
  position.blockCount = blockCount;
  position.silentIntervals = silentIntervals;
  return position;
}

// Takes an explicit length so the embedded zero bytes of a literal are kept.
std::vector<uint8_t> Bytes(const char* text, size_t length) { return std::vector<uint8_t>(text, text + length); }

TEST(TftpPackets, OackAndDataAreByteExact) {
  unsigned char packet[kTftpLargestPacket];

  struct OackCase {
    uint32_t size;
    size_t length;
  };
  // The length is 2 for the opcode, 6 for "tsize", the digits plus their zero byte, then 8 for
  // "timeout" and 2 for "5": size 0 gives 20, and 4294967295 gives 2+6+11+8+2 = 29.
  for (OackCase c : {OackCase{0, 20}, OackCase{1000, 23}, OackCase{123456, 25}, OackCase{4294967295u, 29}}) {
    const size_t length = BuildOack(packet, c.size);
    EXPECT_EQ(std::vector<uint8_t>(packet, packet + length), Oack(c.size)) << c.size;
    EXPECT_EQ(length, c.length) << c.size;
  }
  // A granted block size follows the two options every OACK has.
  size_t length = BuildOack(packet, 1000, 1428);
  // 36 is 23 plus 8 for "blksize" and 5 for "1428". The literal is split so that "\0" followed by
  // a digit is not read as a longer octal escape.
  EXPECT_EQ(std::vector<uint8_t>(packet, packet + length), Bytes("\0\6tsize\0"
                                                                 "1000\0timeout\0"
                                                                 "5\0blksize\0"
                                                                 "1428\0",
                                                                 36));
  // 49 is the 4-byte header, 44 characters of text and a zero byte; "\10" is octal for error code
  // 8.
  length = BuildErrorPacket(packet, 8, "Block size too small: more than 65535 blocks");
  EXPECT_EQ(std::vector<uint8_t>(packet, packet + length),
            Bytes("\0\5\0\10Block size too small: more than 65535 blocks\0", 49));

  const std::vector<uint8_t> image = RandomImage(512, 7);
  struct DataCase {
    uint32_t block;
    uint32_t size;
    uint8_t high, low;
  };
  // 258 is 0x0102, so its high and low bytes are 1 and 2; block 65535 with no payload is an empty
  // last block.
  for (DataCase c : {DataCase{1, 512, 0, 1}, DataCase{258, 17, 1, 2}, DataCase{65535, 0, 255, 255}}) {
    ASSERT_EQ(BuildDataPacket(packet, c.block, image.data(), c.size), 4 + c.size);
    EXPECT_EQ(packet[0], 0);
    EXPECT_EQ(packet[1], 3);
    EXPECT_EQ(packet[2], c.high);
    EXPECT_EQ(packet[3], c.low);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + c.size, packet + 4));
  }
}

// The "blksize" of a read request; every other option is passed over.
TEST(TftpPackets, ReadsTheBlockSizeAskedFor) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    uint32_t blockSize;
  };
  // Sizes run from 8 to 65464; anything larger, however many digits, saturates to 65464, while
  // anything below 8, signed, blank or non-numeric reads as 0.
  const Case cases[] = {
      {"no option", {}, 0},
      {"the device's options", {"tsize", "0", "timeout", "5"}, 0},
      {"a block size", {"tsize", "0", "blksize", "1428", "timeout", "5"}, 1428},
      {"the name in any case", {"BlkSize", "1024"}, 1024},
      {"the smallest", {"blksize", "8"}, 8},
      {"the largest", {"blksize", "65464"}, 65464},
      {"one more than the largest stands for it", {"blksize", "65465"}, 65464},
      {"a number of any length", {"blksize", "123456789012345678901234567890"}, 65464},
      {"leading zeros", {"blksize", "0001024"}, 1024},
      {"below the smallest", {"blksize", "7"}, 0},
      {"zero", {"blksize", "0"}, 0},
      {"empty", {"blksize", ""}, 0},
      {"a sign", {"blksize", "+1024"}, 0},
      {"a blank", {"blksize", "1024 "}, 0},
      {"not a number", {"blksize", "big"}, 0},
      {"the value a name", {"tsize", "blksize", "1024", "x"}, 0},
      {"the last one counts", {"blksize", "1024", "blksize", "600"}, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> datagram = ReadRequest("/kiv4d2.bi1", c.options);
    TftpReadRequest request;
    ASSERT_TRUE(ParseReadRequest(datagram.data(), static_cast<int>(datagram.size()), "/kiv4d2.bi1", request));
    EXPECT_EQ(request.options.blockSize, c.blockSize);
    // requested follows the presence of any option, even when none of them is a usable blksize.
    EXPECT_EQ(request.options.requested, !c.options.empty());
  }
  // A value without its zero byte at the end of the datagram is no value.
  std::vector<uint8_t> cut = ReadRequest("/kiv4d2.bi1", {"blksize", "1024"});
  // Removes only the zero byte after "1024".
  cut.pop_back();
  TftpReadRequest request;
  ASSERT_TRUE(ParseReadRequest(cut.data(), static_cast<int>(cut.size()), "/kiv4d2.bi1", request));
  EXPECT_EQ(request.options.blockSize, 0u);
  EXPECT_TRUE(request.options.requested);
}

// What one datagram holds on the first link, up to an Ethernet frame.
TEST(TftpPackets, BlockSizeCapFollowsTheLinkUpToAnEthernetFrame) {
  struct Case {
    int mtu;
    uint32_t cap;
  };
  // The cap is the MTU less 32 bytes (IPv4 20, UDP 8, DATA header 4): 1492 gives 1460. It never
  // exceeds 1468, the figure for 1500, and never falls below 512.
  for (Case c : {Case{65536, 1468}, Case{9000, 1468}, Case{1500, 1468}, Case{1492, 1460}, Case{1420, 1388},
                 Case{576, 544}, Case{544, 512}, Case{68, 512}, Case{0, 512}}) {
    EXPECT_EQ(BlockSizeCapForMtu(c.mtu), c.cap) << c.mtu;
  }
}

// requested is always true, so blockSize 0 stands for options without a "blksize".
TftpOptions AskingBlockSize(uint32_t blockSize) {
  TftpOptions options;
  options.requested = true;
  options.blockSize = blockSize;
  return options;
}

// The size asked for, up to the cap, as long as the block numbers last.
TEST(TftpNegotiation, GrantsTheBlockSizeUpToTheCapWhileTheBlocksCanBeNumbered) {
  struct Case {
    const char* what;
    uint32_t asked;  // 0: no "blksize"
    uint32_t imageSize, cap;
    TftpNegotiation expected;
  };
  // Blocks are the size divided by the block size plus one, since an exact multiple adds an empty
  // last block. 65534*8+7 bytes is 65534 full blocks and one of 7, so 65535 blocks; 65535*8 bytes
  // needs an empty 65536th, so it is refused. 33553919 bytes at 512 is 65535 blocks, and at 511 it
  // is more.
  const Case cases[] = {
      {"none asked: 512 bytes, not named", 0, 1000, 1468, {512, false, false}},
      {"none asked for the largest image", 0, 33553919, 1468, {512, false, false}},
      {"asked and granted", 1024, 1000, 1468, {1024, true, false}},
      {"512 asked is named too", 512, 1000, 1468, {512, true, false}},
      {"more than the cap: the cap", 65464, 1000, 1468, {1468, true, false}},
      {"the cap of a smaller link", 1468, 1000, 1168, {1168, true, false}},
      {"8 bytes for 65,535 blocks", 8, 65534 * 8 + 7, 1468, {8, true, false}},
      {"8 bytes for 65,536 blocks: refused", 8, 65535 * 8, 1468, {8, true, true}},
      {"the largest image at 511 bytes: refused", 511, 33553919, 1468, {511, true, true}},
      {"the largest image at 512 bytes", 512, 33553919, 1468, {512, true, false}},
      {"a large image, capped but numbered", 65464, 90000000, 1468, {1468, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TftpNegotiation n = Negotiate(AskingBlockSize(c.asked), c.imageSize, c.cap);
    EXPECT_EQ(n.blockSize, c.expected.blockSize);
    EXPECT_EQ(n.blockSizeGranted, c.expected.blockSizeGranted);
    EXPECT_EQ(n.refused, c.expected.refused);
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
      {"request with options repeated", 3, ReadRequest("/kiv4d2.bi1"), -1, true, E::RepeatedRequest},
      {"request without its zero byte", 0, {0, 1, '/', 'k'}, -1, true, E::Ignored},
      {"request for another name", 0, ReadRequest("/kiv4d2.bi0", {}), -1, true, E::Ignored},
      {"request from a stranger", 0, plainRequest, -1, false, E::Ignored},
  };
  for (const Case& c : cases) {
    // Block 0 means the OACK is outstanding and any other block means DATA is. 70000 blocks keeps
    // block 65536 inside the image.
    const TransferPosition position = At(c.block == 0 ? S::AwaitingOptionAck : S::AwaitingDataAck, c.block, 0, 70000);
    std::vector<uint8_t> datagram = c.datagram;
    // The padding to 1025 bytes lets a length larger than the datagram's own still be read within
    // the buffer.
    datagram.resize(std::max<size_t>(datagram.size(), 1025));
    const int length = c.length < 0 ? static_cast<int>(c.datagram.size()) : c.length;
    EXPECT_EQ(ClassifyDatagram(position, "/kiv4d2.bi1", datagram.data(), length, c.fromDevice), c.expected) << c.what;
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
      {"ACK 0 starts the data", At(S::AwaitingOptionAck, 0, 4), E::Ack, At(S::AwaitingDataAck, 1, 0), A::SendNextBlock},
      {"a plain client's ACK 0 starts it too", At(S::AwaitingPlainStart, 0, 0), E::Ack, At(S::AwaitingDataAck, 1, 0),
       A::SendNextBlock},
      {"a plain client that repeats its request is served", At(S::AwaitingPlainStart, 0, 3), E::RepeatedRequest,
       At(S::AwaitingDataAck, 1, 0), A::SendNextBlock},
      {"a plain client silent for an interval is served; the interval counts", At(S::AwaitingPlainStart, 0, 0),
       E::TimeOut, At(S::AwaitingDataAck, 1, 1), A::SendNextBlock},
      {"a client with options that repeats its request waits for the OACK again", At(S::AwaitingOptionAck, 0, 0),
       E::RepeatedRequest, At(S::AwaitingOptionAck, 0, 0), A::Wait},
      {"the OACK is sent again after an interval", At(S::AwaitingOptionAck, 0, 0), E::TimeOut,
       At(S::AwaitingOptionAck, 0, 1), A::Resend},
      {"the 30th interval without ACK 0 fails", At(S::AwaitingOptionAck, 0, 29), E::TimeOut, At(S::Failed, 0, 30),
       A::Fail},
      {"a plain client's 30th silent interval fails", At(S::AwaitingPlainStart, 0, 29), E::TimeOut,
       At(S::Failed, 0, 30), A::Fail},
      {"the ACK of the block in flight sends the next", At(S::AwaitingDataAck, 2, 5), E::Ack,
       At(S::AwaitingDataAck, 3, 0), A::SendNextBlock},
      {"the ACK of the last block completes", At(S::AwaitingDataAck, 3, 0), E::Ack, At(S::Done, 4, 0), A::Complete},
      {"a block is sent again after an interval", At(S::AwaitingDataAck, 2, 28), E::TimeOut,
       At(S::AwaitingDataAck, 2, 29), A::Resend},
      {"the 30th interval without its ACK fails", At(S::AwaitingDataAck, 2, 29), E::TimeOut, At(S::Failed, 2, 30),
       A::Fail},
      {"a late ACK neither sends nor counts", At(S::AwaitingDataAck, 2, 5), E::OtherAck, At(S::AwaitingDataAck, 2, 5),
       A::Wait},
      {"an ignored datagram changes nothing", At(S::AwaitingDataAck, 2, 5), E::Ignored, At(S::AwaitingDataAck, 2, 5),
       A::Wait},
      {"a repeated request during the data is ignored", At(S::AwaitingDataAck, 1, 0), E::RepeatedRequest,
       At(S::AwaitingDataAck, 1, 0), A::Wait},
      {"an ACK of another block leaves the OACK outstanding", At(S::AwaitingOptionAck, 0, 2), E::OtherAck,
       At(S::AwaitingOptionAck, 0, 2), A::Wait},
      {"nothing follows the end", At(S::Done, 4, 0), E::Ack, At(S::Done, 4, 0), A::Wait},
      {"nor a failure", At(S::Failed, 2, 30), E::TimeOut, At(S::Failed, 2, 30), A::Wait},
      {"an empty image is one empty block", At(S::AwaitingPlainStart, 0, 0, 1), E::TimeOut,
       At(S::AwaitingDataAck, 1, 1, 1), A::SendNextBlock},
      {"whose ACK completes", At(S::AwaitingDataAck, 1, 0, 1), E::Ack, At(S::Done, 2, 0, 1), A::Complete},
      {"after a refusal an ACK 0 starts nothing", At(S::OptionsRefused, 0, 0), E::Ack, At(S::OptionsRefused, 0, 0),
       A::Wait},
      {"nor a repeated request", At(S::OptionsRefused, 0, 0), E::RepeatedRequest, At(S::OptionsRefused, 0, 0), A::Wait},
      {"nor silence", At(S::OptionsRefused, 0, 0), E::TimeOut, At(S::OptionsRefused, 0, 0), A::Wait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Step is a pure function of position and event, so each row checks both the next position and
    // the action.
    const TransferStep step = Step(c.from, c.event);
    EXPECT_EQ(step.next, c.next);
    EXPECT_EQ(step.action, c.action);
  }
}

// The resends, counted over whole runs of silence.
TEST(TftpTransferSteps, ThirtySilentIntervalsEndTheTransfer) {
  struct Case {
    TransferState start;
    int resends;           // before the failure
    int startedOnSilence;  // a plain client is served from block 1 on its silence
  } cases[] = {{S::AwaitingOptionAck, 29, 0}, {S::AwaitingPlainStart, 28, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.start));
    TransferPosition position = At(c.start, 0, 0);
    int resends = 0, started = 0, intervals = 0;
    // The limit of 100 stops the loop even if Failed is never reached.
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

// Whole transfers of 1000 bytes: the OACK, then the blocks of the size granted.
TEST(TftpTransferSteps, ServesTheImageBlockByBlock) {
  const std::vector<uint8_t> image = RandomImage(1000, 12);
  struct Case {
    uint32_t asked;  // 0: no "blksize"
    uint32_t cap;
    std::vector<uint8_t> oack;
    std::vector<uint32_t> dataBytes;  // of each block
  };
  // At 1000 bytes, 512 gives 512+488 and 500 gives 500+500 plus an empty block. An ask of 1024
  // under a cap of 900 is granted 900.
  const Case cases[] = {
      {0, 1468, Oack(1000), {512, 488}},
      {600, 1468, Oack(1000, 600), {600, 400}},
      {500, 1468, Oack(1000, 500), {500, 500, 0}},
      {1468, 1468, Oack(1000, 1468), {1000}},
      {8, 1468, Oack(1000, 8),
       [] {  // 125 full blocks, then an empty one
         std::vector<uint32_t> sizes(125, 8);
         sizes.push_back(0);
         return sizes;
       }()},
      {1024, 900, Oack(1000, 900), {900, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    const std::vector<uint32_t>& dataBytes = c.dataBytes;
    TftpTransfer transfer(image.data(), 1000, "/kiv4d2.bi1", AskingBlockSize(c.asked), c.cap);
    unsigned char packet[kTftpLargestPacket];
    const uint32_t blocks = static_cast<uint32_t>(dataBytes.size());
    EXPECT_EQ(transfer.Position(), At(S::AwaitingOptionAck, 0, 0, blocks));
    size_t length = transfer.BuildCurrentPacket(packet);
    EXPECT_EQ(std::vector<uint8_t>(packet, packet + length), c.oack);

    uint32_t sent = 0;
    // Each pass ACKs the previous block; the extra pass ACKs the last block and must complete.
    for (uint32_t block = 1; block <= blocks + 1; ++block) {
      SCOPED_TRACE(block);
      const std::vector<uint8_t> ack = Ack(static_cast<uint16_t>(block - 1));
      // Classify gets exactly the 4 ACK bytes from the expected peer.
      const TransferAction action = transfer.Handle(transfer.Classify(ack.data(), 4, true));
      EXPECT_EQ(transfer.Position().block, block);
      // BytesAcknowledged counts the payload of the blocks ACKed so far, checked before this
      // block's bytes are added to sent.
      EXPECT_EQ(transfer.BytesAcknowledged(), sent);
      if (block > blocks) {
        EXPECT_EQ(action, A::Complete);
        break;
      }
      ASSERT_EQ(action, A::SendNextBlock);
      length = transfer.BuildCurrentPacket(packet);
      ASSERT_EQ(length, 4 + dataBytes[block - 1]);
      EXPECT_EQ(BlockOf(std::vector<uint8_t>(packet, packet + length)), static_cast<int>(block));
      EXPECT_TRUE(std::equal(packet + 4, packet + length, image.begin() + sent));
      sent += dataBytes[block - 1];
    }
    EXPECT_EQ(sent, 1000u);
    EXPECT_EQ(transfer.Position().state, S::Done);
  }
}

// A block size too small for the image: ERROR 8 is the only packet.
TEST(TftpTransferSteps, RefusesABlockSizeTooSmallToNumberTheBlocks) {
  // 65535*8 bytes at 8 bytes a block needs 65536 blocks, which cannot be numbered.
  const std::vector<uint8_t> image(65535 * 8, 1);
  TftpTransfer transfer(image.data(), 65535 * 8, "/kiv4d2.bi1", AskingBlockSize(8), 1468);
  EXPECT_EQ(transfer.Position().state, S::OptionsRefused);
  unsigned char packet[kTftpLargestPacket];
  const size_t length = transfer.BuildCurrentPacket(packet);
  ASSERT_GE(length, 5u);
  EXPECT_EQ(std::vector<uint8_t>(packet, packet + 4), (std::vector<uint8_t>{0, 5, 0, 8}));
  EXPECT_EQ(packet[length - 1], 0);
  // A refused transfer answers neither an ACK nor silence, and it never counts acknowledged bytes.
  EXPECT_EQ(transfer.Handle(E::Ack), A::Wait);
  EXPECT_EQ(transfer.Handle(E::TimeOut), A::Wait);
  EXPECT_EQ(transfer.BytesAcknowledged(), 0u);
}

}  // namespace
