// Whole upgrades against kiv-sim with scripted windows. The flow ends its
// process, so each upgrade runs in a child process; what its windows showed
// is written line by line to a file the test reads afterwards.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "HttpTimeouts.h"
#include "UpgradeUi.h"

struct UpgradeScript {
  std::deque<int> warningAnswers;  // empty: Continue
  std::deque<int> confirmAnswers;  // empty: Upgrade
  // Empty: the device's address. An empty text is Cancel.
  std::deque<std::string> addressEntries;
  std::deque<std::pair<std::string, std::string>> passwordEntries;  // none left: Cancel
  std::vector<std::pair<UpgradeUi::Progress, int>> cancelAt;        // window, n-th opening
  // Cancel pressed from another thread when a line beginning with this is
  // shown (see ScriptedUi::CancelFromAnotherThreadOn); empty: never.
  std::string cancelOn;
  int errorBoxMs = 0;  // how long each error box stays open
};

struct UpgradeTarget {
  std::string deviceAddress;  // the kiv-sim address typed into the address window
  uint16_t devicePort = 0;
  std::string pcAddress;  // the PC's only address
  uint16_t firstTftpPort = 0;
  HttpTimeouts httpTimeouts = {};  // the product's bounds unless a case shortens them
  // Bounds of the wait for the device's read request; 0 keeps the product's.
  uint32_t fetchWaitMs = 0;
  uint32_t fetchWaitAfterRefusalMs = 0;
};

struct UpgradeOutcome {
  bool exited = false;  // ended by itself within the time limit
  int exitCode = -1;    // when exited; -1 when killed by a signal
  std::vector<std::string> events;

  bool Has(const std::string& line) const;
  int Count(const std::string& prefix) const;
  // Lines that begin with prefix, in order.
  std::vector<std::string> Lines(const std::string& prefix) const;
  std::string Text() const;  // every line, for failure messages
};

// Runs RunUpgrader() in a child process with the reboot wait on a fast clock.
// Besides the scripted window's lines, the log holds "address shows|<product>|
// adapter or phone|<version>|<PC addresses...>" when the address window opens;
// "form|103|<file name>" (direct) or "form|304|..." (two stages) and "confirm
// shows|<device's version>|<target version>|<transition version>" when the
// confirm window opens; "flow returned" when RunUpgrader() returned and
// "process ended" from the end of the process.
UpgradeOutcome RunUpgrade(const UpgradeTarget& target, const UpgradeScript& script, int timeLimitSeconds = 30);

// Values of the sim's request log.
std::string RequestLine(const std::string& request);
bool HasAuthorization(const std::string& request);
