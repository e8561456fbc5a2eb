// The TFTP server from which the device fetches its new firmware.
//
// One listener on the first free UDP port from Context().firstTftpPort (69 in
// the product), bound to localAddress, runs on a thread of its own. It accepts
// exactly one read request per stage, for exactly the name in tftpFileName and
// only from the device's address (the file name alone is easily guessed), and
// serves the carried image of the current stage (TftpTransfer.h). It ignores
// everything it does not expect; its only ERROR packet refuses a block size
// too small for the image.
//
// Every wait is a wait on the socket through the clock: a datagram wakes the
// loop at once, so a transfer runs at the speed of the network, and a test
// clock runs the time-outs fast.
#pragma once

#include <cstdint>

#include "TftpPackets.h"

// The longest single wait for the read request: a datagram ends it at once;
// in between, the waiting window's bar moves (a step per millisecond waited),
// and the bound of the wait and Cancel are looked at.
constexpr uint32_t kListenerWaitStepMs = 50;
// When the waiting window moves its bar on its own, the listener still looks
// this often at the bound of the wait and at Cancel.
constexpr uint32_t kListenerLookMs = 250;
constexpr int kListenerPortTries = 100;

// Made once by StartTftpListener and never freed; the process end frees it.
struct TftpListener {
  uint32_t localAddress = 0;  // host order; 0 binds every local address
  uint16_t port = 0;
  int socket = -1;
  unsigned char receiveBuffer[kTftpPacketCapacity];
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

// Reads the listener's socket until a read request for tftpFileName arrives
// from the device's address (Context().deviceAddress; datagrams from other
// hosts are traced and ignored), advancing the waiting window's bar. False
// when waitLimitMs or the bound of Context().fetchWait ran out.
bool AwaitReadRequest(TftpListener& listener, TftpReadRequest& request, int waitLimitMs = -1);

// Serves the image of the current stage to the requester, then runs
// FinishStage with the outcome.
void RunTftpTransfer(const TftpListener& listener, const TftpReadRequest& request);

// The largest block the requester at address:port is sent: what one datagram
// holds on the link the system routes toward it, up to one Ethernet frame
// (BlockSizeCapForMtu).
uint32_t BlockSizeCapToward(uint32_t address, uint16_t port);

// Serves image to the requester from the listener's socket, with the upload
// window. True when every block was acknowledged.
bool ServeImage(const TftpListener& listener, const TftpReadRequest& request, const unsigned char* image,
                uint32_t imageSize);
