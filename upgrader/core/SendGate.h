// Once the user has cancelled the upgrade, nothing more leaves the program.
//
// UserAbort() closes the gate before it shows "Upgrade Failed: User Abort";
// every TFTP datagram, connection attempt and HTTP request passes the gate on
// its way out. A thread that finds the gate closed stops there for good: the
// process ends as soon as the user has closed the message, and nothing that
// thread would still do (resend, reboot wait, verification) may happen first.
#pragma once

// Closes the gate for good. Returns once no send that passed the gate is
// still under way, so that from then on nothing more leaves.
void CloseSendGate();

// Stops the calling thread for good when the gate is closed; returns at once
// while it is open. For the loops of the threads that send, and before a
// connection attempt, which is not held under a permit (it may block for long).
void StopHereIfSendGateClosed();

// Held around one send: CloseSendGate() waits for it, and a thread that finds
// the gate closed is stopped (the constructor does not return).
class SendPermit {
 public:
  SendPermit();
  ~SendPermit();
  SendPermit(const SendPermit&) = delete;
  SendPermit& operator=(const SendPermit&) = delete;
};
