// The device's page requests as the tests script them: each request takes the
// next scripted answer (bytes received and the software version the page
// reports) and is recorded with its arguments. Install it with
// SetDeviceRequester().
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DeviceRequester.h"

struct ScriptedReply {
  int received;  // what the request returns; 0 = no answer
  // stored in DeviceIdentity when received > 0; none: a page without a version
  std::optional<std::string> softwareVersion;
};

struct RecordedRequest {
  uint32_t localAddress;
  uint16_t firstLocalPort;
  uint32_t deviceAddress;
  uint16_t devicePort;
  std::string path;
  const char* reply;
  int capacity;
  uint32_t clockMs;  // GetClock().NowMs() at the call
};

class ScriptedDeviceRequester final : public DeviceRequester {
 public:
  void Script(std::deque<ScriptedReply> replies);  // also clears the record
  std::vector<RecordedRequest> Recorded() const;

  // No reply left: the device does not answer.
  int Request(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress, uint16_t devicePort,
              const char* path, char* reply, int capacity) override;

 private:
  mutable std::mutex mutex_;
  std::deque<ScriptedReply> script_;
  std::vector<RecordedRequest> record_;
};
