/*
 * Routes the flow's device requests through a swappable requester. The default WorkerRequester
 * forwards each call unchanged to RunDeviceRequest.
 */
#include "DeviceRequester.h"

#include <atomic>

#include "DeviceRequest.h"

namespace {

class WorkerRequester final : public DeviceRequester {
 public:
  int Request(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress, uint16_t devicePort,
              const char* path, char* reply, int capacity) override {
    return RunDeviceRequest(localAddress, firstLocalPort, deviceAddress, devicePort, path, reply, capacity);
  }
};

WorkerRequester workerRequester;
std::atomic<DeviceRequester*> currentRequester{&workerRequester};

}  // namespace

DeviceRequester& GetDeviceRequester() { return *currentRequester.load(); }

// A null pointer restores the forwarding requester, so GetDeviceRequester never dereferences null.
void SetDeviceRequester(DeviceRequester* requester) {
  currentRequester.store(requester ? requester : &workerRequester);
}
