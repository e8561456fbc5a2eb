// How the flow reaches the device's pages: through RunDeviceRequest
// (DeviceRequest.h), unless a test has put a scripted device in its place,
// the way it puts in a clock.
#pragma once

#include <cstdint>

// The flow's requests bind the first free local port from here (HttpClient.h).
constexpr uint16_t kFirstLocalHttpPort = 23456;

class DeviceRequester {
 public:
  virtual ~DeviceRequester() = default;
  // One request, as RunDeviceRequest makes it: the number of reply bytes
  // received (0 when the device did not answer), never negative.
  virtual int Request(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress, uint16_t devicePort,
                      const char* path, char* reply, int capacity) = 0;
};

DeviceRequester& GetDeviceRequester();                // RunDeviceRequest unless a test set another
void SetDeviceRequester(DeviceRequester* requester);  // nullptr restores RunDeviceRequest
