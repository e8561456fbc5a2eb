// One HTTP request to the device, run on a worker thread while the "Connecting
// with KIV" window shows; answers Digest challenges, asking for the password
// through the password window when needed.
#pragma once

#include <cstdint>

// Returns the number of reply bytes received (0 when the device did not
// answer); never negative. Cancel in the wait or password window ends the
// process and does not return.
int RunDeviceRequest(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress, uint16_t devicePort,
                     const char* path, char* reply, int capacity);
