// What kiv-upgrade tells about one device's upgrade: lines on stderr (a bar
// that redraws itself when stderr is a terminal), and with --json one JSON
// object per event on stdout. Each event is written with one write(), so the
// lines of devices upgraded side by side never mix. Not thread-safe: the
// console UI calls it under its own lock.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "UpgradeUi.h"

class EventReporter {
 public:
  EventReporter(std::string device, bool json, bool bar);

  void Identity(const UpgradeConfirmation& confirmation);
  // "connecting", "fetch-wait", "upload", "reboot-wait", "verify"; repeats are dropped.
  void Stage(const std::string& stage);
  void UploadBytes(uint32_t sent, uint32_t total);
  void RebootWait(uint32_t elapsedMs, uint32_t totalMs);
  // The last event: outcome word, exit status, the version the device reported
  // (empty when none), and the failure text (empty on success).
  nlohmann::ordered_json Result(const std::string& status, int exitCode, const std::string& version,
                                const std::string& message);

 private:
  void Emit(const nlohmann::ordered_json& event);
  void Line(const std::string& text);
  void Bar(const std::string& label, uint64_t done, uint64_t total, const std::string& figures);
  void EndBar();

  std::string device_;
  bool json_;
  bool bar_;
  bool barShown_ = false;
  std::string stage_;
  int lastUploadQuarter_ = -1;
  uint32_t lastUploadEventMs_ = 0;
  bool uploadEventSent_ = false;
  uint32_t lastBarMs_ = 0;
  int lastRebootSecond_ = -1;
};
