// How long one HTTP exchange with the device may wait on it. A device that
// never answers a connection, or accepts one and then stays silent or sends
// its reply a byte at a time, costs a bounded time and counts as no answer.
#pragma once

#include <cstdint>

// One connection attempt. Linux sends the SYN and repeats it after 1 s and
// 3 s, so a device that is up answers well within this even when two SYNs are
// lost; ten attempts report a silent address in under a minute, and the up to
// one hundred attempts of the check after the reboot give a slowly booting
// device more than eight minutes.
constexpr uint32_t kConnectTimeoutMs = 5000;

// No byte of the reply for this long ends the exchange. A device's web server
// answers in well under a second; this leaves room for one busy writing its
// flash.
constexpr uint32_t kReplySilenceMs = 20000;

// The whole reply, from the sent request to the device's close. The largest
// reply kept (128 KiB) takes seconds even on a poor link, so only a device
// that drips its reply byte by byte, each within the silence bound, meets it.
constexpr uint32_t kReplyTimeoutMs = 60000;

// The shortest a failed connection attempt lasts, on the clock. A refused
// connection fails at once here, and a device answers refusals while it boots:
// without a floor the ten attempts of a request (and the hundred of the check
// after a reboot) would be spent within a second, long before its web server
// is up.
constexpr uint32_t kFailedAttemptFloorMs = 1000;

struct HttpTimeouts {
  uint32_t connectMs = kConnectTimeoutMs;
  uint32_t failedAttemptFloorMs = kFailedAttemptFloorMs;
  uint32_t silenceMs = kReplySilenceMs;
  uint32_t replyMs = kReplyTimeoutMs;
};
