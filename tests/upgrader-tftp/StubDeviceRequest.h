// The device's page requests as the tests script them: each call takes the
// next scripted answer (bytes received and the software version the page
// reports) and is recorded with its arguments.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct ScriptedReply {
  int received;  // what RunDeviceRequest returns; 0 = no answer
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

void ScriptDeviceReplies(std::deque<ScriptedReply> replies);  // also clears the record
std::vector<RecordedRequest> RecordedRequests();
