/*
 * Answers the device's page requests from a script. Script loads the answers and clears the
 * record; each Request logs its arguments and clock reading, then takes the next answer. One mutex
 * guards both.
 */
#include "ScriptedDeviceRequester.h"

#include <cstdio>

#include "Clock.h"
#include "UpgradeContext.h"

void ScriptedDeviceRequester::Script(std::deque<ScriptedReply> replies) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(replies);
  // Recorded() thus shows only the requests made since the last script.
  record_.clear();
}

std::vector<RecordedRequest> ScriptedDeviceRequester::Recorded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_;
}

int ScriptedDeviceRequester::Request(uint32_t localAddress, uint16_t firstLocalPort, uint32_t deviceAddress,
                                     uint16_t devicePort, const char* path, char* reply, int capacity) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before the script is checked, so unanswered requests are counted too.
  record_.push_back(
      {localAddress, firstLocalPort, deviceAddress, devicePort, path, reply, capacity, GetClock().NowMs()});
  if (script_.empty()) return 0;
  ScriptedReply next = script_.front();
  script_.pop_front();
  // A reply carrying no version leaves the version already stored untouched.
  if (next.received > 0 && next.softwareVersion) {
    snprintf(Context().identity.softwareVersion, sizeof Context().identity.softwareVersion, "%s",
             next.softwareVersion->c_str());
  }
  return next.received;
}
