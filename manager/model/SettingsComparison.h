// Two sets of settings compared setting by setting, by name (letter case
// ignored, as every lookup of the model does), not line by line: the
// settings whose values differ and the settings only one side has. The
// command line's diff and the window's compare dialog both show this.
#pragma once

#include <string>
#include <vector>

#include "DeviceKind.h"

class Setting;
class VarnelSettings;

// One side of a compared setting, as a user reads it.
struct ComparedValue {
  bool present = false;
  // The decoded value; for a drop-down the text of the chosen option.
  std::string shown;
  // For a drop-down, the value the chosen option sends to the device.
  bool dropDown = false;
  std::string sent;

  bool operator==(const ComparedValue&) const = default;
};

struct SettingDifference {
  // The setting's name as the left side has it (else the right); a name
  // that a page repeats gets " (2)", " (3)"... for its later fields.
  std::string name;
  ComparedValue left;
  ComparedValue right;

  bool Differs() const { return left != right; }
  bool OnlyLeft() const { return left.present && !right.present; }
  bool OnlyRight() const { return right.present && !left.present; }
};

class SettingsComparison {
 public:
  // The kinds are compared as a setting named "Device" that comes first;
  // a configuration file's own "Device" line is that, not a setting.
  SettingsComparison(const VarnelSettings& left, const VarnelSettings& right);

  bool Equal() const { return differences_.empty(); }
  // Left's order, then what only the right side has, in its order.
  const std::vector<SettingDifference>& Differences() const { return differences_; }
  // Every setting of either side, the same ones included, in that order;
  // the kind first.
  const std::vector<SettingDifference>& AllSettings() const { return all_; }

  // "KIV-800", "QB4", "unknown" or "kind <n>".
  static std::string KindText(DeviceKind kind);
  // The value as the user reads it: the drop-down's text, followed by
  // " (sends <value>)" when asked for.
  static std::string ShownText(const ComparedValue& value, bool withSentValue);
  // Whether the two sides of a changed drop-down read the same and differ
  // only in what they send.
  static bool DiffersOnlyInSentValue(const SettingDifference& difference);

 private:
  void Add(SettingDifference setting);

  std::vector<SettingDifference> differences_;
  std::vector<SettingDifference> all_;
};
