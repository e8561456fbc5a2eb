// The one kind of request KivUpgrade sends: an HTTP/1.1 GET of a path on the
// device, one TCP connection per exchange, read until the device closes.
#pragma once

#include <cstdint>

// A TCP socket bound to localAddress (0 = any) and the first free port from
// firstLocalPort (101 ports tried) and connected to the device; -1 when the
// connection fails or takes longer than httpTimeouts.connectMs of the context.
// Ends the process with an error box when no socket can be made or no port
// bound. Addresses in host order.
int OpenDeviceConnection(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress, uint16_t devicePort);

// A request worker does not show windows: on its thread the two fatal
// failures above are thrown as FatalUpgradeError, and the thread that started
// the worker shows the text and ends the process.
struct FatalUpgradeError {
  const char* text;
};
void DeferFatalErrorsOnThisThread();

// One exchange: the reply lands zero-terminated in reply (capacity bytes of
// text plus the zero). Returns the number of bytes received; 0 when the device
// could not be reached in 10 attempts or did not answer: no byte of its reply
// for httpTimeouts.silenceMs, or the whole reply not in httpTimeouts.replyMs
// (the reply is then emptied); or -1 when it answered with a usable Digest
// challenge (then AuthState holds the challenge). Every other reply with at
// least one byte refreshes the device identity.
int HttpGet(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress, uint16_t devicePort,
            const char* path, char* reply, int capacity);
