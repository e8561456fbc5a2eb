// The TFTP server from which the device fetches its new firmware.
//
// One listener on the first free UDP port from Context().firstTftpPort (69 in
// the product), bound to localAddress, runs on a thread of its own. It accepts
// exactly one read request per stage, for exactly the name in tftpFileName and
// only from the device's address (the file name alone is easily guessed), and
// serves the carried image of the current stage in 512-byte blocks with one
// block in flight, answering from the listening port. It always acknowledges
// the options "tsize" (the image size) and "timeout" ("5") and nothing else,
// never sends an ERROR packet and ignores everything it does not expect.
//
// Every wait is a wait on the socket through the clock: a datagram wakes the
// loop at once, so a transfer runs at the speed of the network, and a test
// clock runs the time-outs fast. A packet is sent again after 100 ms without
// the expected acknowledgement, and the transfer fails after 30 such
// intervals.
#pragma once

#include <cstdint>
#include <string>

constexpr int kTftpPacketCapacity = 1024;  // longer datagrams are discarded
constexpr uint32_t kTftpBlockSize = 512;
constexpr uint32_t kTftpResendAfterMs = 100;
constexpr uint32_t kTftpRetryLimit = 30;
// The longest single wait for the read request: the waiting window's bar, the
// bound of the wait and Cancel are looked at in between.
constexpr uint32_t kTftpIdleWaitMs = 10;
constexpr int kListenerPortTries = 100;

// Made once by StartTftpListener and never freed; the process end frees it.
struct TftpListener {
  uint32_t localAddress = 0;  // host order; 0 binds every local address
  uint16_t port = 0;
  int socket = -1;
  unsigned char receiveBuffer[kTftpPacketCapacity];
};

// One served read request: made when the request is accepted, freed when the
// stage has ended. The packet buffer serves both directions.
struct TftpTransfer {
  char fileName[128] = {};
  unsigned char packet[kTftpPacketCapacity];
  uint32_t localAddress = 0;
  uint32_t deviceAddress = 0;
  uint16_t localPort = 0;
  uint16_t devicePort = 0;
  int socket = -1;
  uint32_t block = 0;  // DATA block last sent; 0 while the OACK is outstanding
  uint32_t imageSize = 0;
  uint32_t blockCount = 0;  // imageSize / 512 + 1: the last block is always short
  uint32_t bytesAcknowledged = 0;
  uint32_t lastBlockSize = 0;
  uint32_t currentBlockSize = 0;
  const unsigned char* image = nullptr;
  const unsigned char* dataPosition = nullptr;
  // A client that asked for no option still gets the OACK first; when it
  // repeats its request instead of acknowledging, or stays silent for a resend
  // interval, it is served without options from block 1 on (plain RFC 1350
  // clients ignore an OACK they did not ask for).
  bool requestHasOptions = true;
  std::string title;  // reused for every progress title, so no block allocates
};

// Binds the listener (see the top of this file); returns the port. Shows the
// failure and ends the process when the record, the socket or the bind fails.
// When every port of the range is refused for lack of permission (an
// unprivileged user and ports below 1024), a free port chosen by the system is
// bound instead; the upgrade path names whichever port was bound.
uint16_t StartTftpListener(uint32_t localAddress);

// The bind of StartTftpListener without the thread: nullptr on success, else
// the failure text for the error box.
const char* OpenTftpListener(TftpListener& listener, uint32_t localAddress, uint16_t firstPort);

// The listener thread: waits for the request, runs the transfer and the end
// of the stage, once per stage. Ends the process after the Target stage.
[[noreturn]] void ListenForRequest(TftpListener* listener);

// One stage of the listener: the waiting window until an accepted read
// request, then RunTftpTransfer. When the device has not sent its request
// within the bound of Context().fetchWait, shows the failure and ends the
// process. Returns false only when waitLimitMs (on the clock; negative = no
// limit) ran out first.
bool RunListenerStage(TftpListener& listener, int waitLimitMs = -1);

// What the listener accepted: the source of the request and its name.
struct TftpReadRequest {
  uint32_t address = 0;
  uint16_t port = 0;
  char fileName[128] = {};
  bool hasOptions = false;
};

// Reads the listener's socket until a read request for tftpFileName arrives
// from the device's address (Context().deviceAddress; datagrams from other
// hosts are traced and ignored), advancing the waiting window's bar. False
// when waitLimitMs or the bound of Context().fetchWait ran out.
bool AwaitReadRequest(TftpListener& listener, TftpReadRequest& request, int waitLimitMs = -1);

// What the listener makes of one datagram: true when it is a read request for
// expectedName (exact, case-sensitive), with request's name and hasOptions
// filled in. The mode and the options themselves are not examined.
bool ParseReadRequest(const unsigned char* datagram, int length, const char* expectedName,
                      TftpReadRequest& request);

// What one datagram, read into transfer.packet, means to a transfer.
enum class TransferDatagram {
  Idle,                  // from elsewhere, too long, or not an ACK: an idle poll
  Duplicate,             // an ACK of another block: ignored, not an idle poll
  Expected,              // the ACK of the block last sent (or of the OACK)
  RepeatedPlainRequest,  // see requestHasOptions
};
TransferDatagram ClassifyTransferDatagram(const TftpTransfer& transfer, int length,
                                          uint32_t fromAddress, uint16_t fromPort);

// Serves the image of the current stage to the requester, then runs
// FinishStage with the outcome.
void RunTftpTransfer(int socket, uint32_t localAddress, uint16_t localPort,
                     uint32_t deviceAddress, uint16_t devicePort, const char* fileName,
                     bool requestHasOptions = true);

// The parts of RunTftpTransfer: fills the record for an image and opens the
// upload window; then sends the OACK and runs the transfer loop. True when
// every block was acknowledged.
void PrepareTransfer(TftpTransfer& transfer, const unsigned char* image, uint32_t imageSize);
bool ServeImage(TftpTransfer& transfer);

// Build one packet in the buffer and send it in one datagram; the send result
// is not examined.
void SendOack(int socket, unsigned char* packet, uint32_t deviceAddress, uint16_t devicePort,
              uint32_t imageSize);
void SendDataBlock(int socket, unsigned char* packet, const unsigned char* data, uint32_t size,
                   uint32_t blockNumber, uint32_t deviceAddress, uint16_t devicePort);
