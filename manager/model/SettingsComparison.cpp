/*
 * Compares two VarnelSettings setting by setting. Fields are paired by their upper-cased name and
 * by which occurrence of that name they are, so repeated names pair up in page order. Index builds
 * that key list for each side, skipping a leading kind entry and entries without a setting. The
 * constructor then emits the kind row, every left key with its right counterpart if there is one,
 * and finally the keys only the right side has. Add keeps every row and also collects the rows
 * that differ.
 */
#include "SettingsComparison.h"

#include <map>
#include <utility>

#include "AsciiCase.h"
#include "ConfigurationFile.h"
#include "VarnelSettings.h"

namespace {

ComparedValue ValueOf(const Setting& setting) {
  ComparedValue value;
  value.present = true;
  value.shown = setting.value;
  if (setting.options) {
    value.dropDown = true;
    // sent is the value of the first option whose text matches the shown text, ignoring case; it
    // is empty when no option matches.
    value.sent = setting.options->ValueOf(setting.value);
  }
  return value;
}

ComparedValue KindValue(DeviceKind kind) {
  ComparedValue value;
  value.present = true;
  value.shown = SettingsComparison::KindText(kind);
  return value;
}

// A configuration file's first line "Device=<kind>" loads as a setting; it
// is the kind, which both sides have in their own way.
int FirstSetting(const VarnelSettings& settings) {
  // Only entry 0 is checked, and only an exact match of its text skips it.
  return settings.settingsList.Count() > 0 && settings.settingsList.At(0) == kDeviceKindKey ? 1 : 0;
}

struct Side {
  // The key of each setting: its name in upper case and which of the
  // fields of that name it is.
  std::vector<std::pair<std::string, int>> keys;
  std::map<std::pair<std::string, int>, const Setting*> byKey;
};

Side Index(const VarnelSettings& settings) {
  Side side;
  std::map<std::string, int> seen;
  const SettingsList& list = settings.settingsList;
  for (int i = FirstSetting(settings); i < list.Count(); ++i) {
    const Setting* setting = list.SettingAt(i);
    if (!setting) continue;
    std::string upper = AsciiUpperCase(list.At(i));
    // Counts per upper-cased name: the first "Speed" gets 1 and a later "SPEED" gets 2, so it
    // pairs with the right side's second field of that name.
    const int occurrence = ++seen[upper];
    std::pair key(std::move(upper), occurrence);
    side.keys.push_back(key);
    side.byKey.emplace(std::move(key), setting);
  }
  return side;
}

std::string ShownName(const Setting& setting, int occurrence) {
  return occurrence == 1 ? setting.name : setting.name + " (" + std::to_string(occurrence) + ")";
}

}  // namespace

SettingsComparison::SettingsComparison(const VarnelSettings& left, const VarnelSettings& right) {
  Add({std::string(kDeviceKindKey), KindValue(left.deviceKind), KindValue(right.deviceKind)});
  const Side leftSide = Index(left);
  const Side rightSide = Index(right);
  for (const auto& key : leftSide.keys) {
    const Setting& setting = *leftSide.byKey.at(key);
    const auto other = rightSide.byKey.find(key);
    SettingDifference difference{ShownName(setting, key.second), ValueOf(setting), {}};
    // Without a match the right side stays absent, so the row counts as only left.
    if (other != rightSide.byKey.end()) difference.right = ValueOf(*other->second);
    Add(std::move(difference));
  }
  for (const auto& key : rightSide.keys) {
    if (leftSide.byKey.contains(key)) continue;
    const Setting& setting = *rightSide.byKey.at(key);
    Add({ShownName(setting, key.second), {}, ValueOf(setting)});
  }
}

void SettingsComparison::Add(SettingDifference setting) {
  // The row is copied into differences_ before it is moved into all_; the other order would copy a
  // moved-from row.
  if (setting.Differs()) differences_.push_back(setting);
  all_.push_back(std::move(setting));
}

std::string SettingsComparison::KindText(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Kiv800:
      return "KIV-800";
    case DeviceKind::Qb4:
      return "QB4";
    case DeviceKind::Unknown:
      return "unknown";
  }
  return "kind " + std::to_string(static_cast<unsigned>(kind));
}

std::string SettingsComparison::ShownText(const ComparedValue& value, bool withSentValue) {
  if (!value.present) return {};
  if (value.dropDown && withSentValue) return value.shown + " (sends " + value.sent + ")";
  return value.shown;
}

bool SettingsComparison::DiffersOnlyInSentValue(const SettingDifference& difference) {
  return difference.Differs() && difference.left.present && difference.right.present &&
         difference.left.shown == difference.right.shown;
}
