/*
 * Answers the device's page requests from a script held in file-scope state. ScriptDeviceReplies
 * loads answers and clears the record; RunDeviceRequest logs each call with the clock reading,
 * then consumes one answer. RecordedRequests returns a copy. One mutex guards the lot.
 */
#include "StubDeviceRequest.h"

#include <cstdio>
#include <mutex>

#include "Clock.h"
#include "DeviceRequest.h"
#include "Platform.h"
#include "UpgradeContext.h"

namespace {
std::mutex mutex;
std::deque<ScriptedReply> script;
std::vector<RecordedRequest> record;
}  // namespace

void ScriptDeviceReplies(std::deque<ScriptedReply> replies) {
  std::lock_guard<std::mutex> lock(mutex);
  script = std::move(replies);
  record.clear();
}

std::vector<RecordedRequest> RecordedRequests() {
  std::lock_guard<std::mutex> lock(mutex);
  return record;
}

int RunDeviceRequest(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress,
                     uint16_t devicePort, const char* path, char* reply, int capacity) {
  std::lock_guard<std::mutex> lock(mutex);
  record.push_back({localAddress, firstLocalPort, deviceAddress, devicePort, path, reply, capacity,
                    GetClock().NowMs()});
  // An empty script means the device never answers; the call is still recorded.
  if (script.empty()) return 0;
  ScriptedReply next = script.front();
  script.pop_front();
  // The version is written into the shared device identity only for a reply with bytes and a
  // version; otherwise the earlier value stays.
  if (next.received > 0 && next.softwareVersion) {
    snprintf(Context().identity.softwareVersion, sizeof Context().identity.softwareVersion, "%s",
             next.softwareVersion->c_str());
  }
  return next.received;
}
