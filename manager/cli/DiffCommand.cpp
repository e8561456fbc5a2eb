// diff: two sets of settings compared by name; see SettingsComparison.
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "SettingsComparison.h"
#include "VarnelFolder.h"

namespace {

// A setting missing on one side is null in the JSON. "sends" is added only for drop-downs, whose
// shown text and sent value can differ.
nlohmann::json SideJson(const ComparedValue& value) {
  if (!value.present) return nullptr;
  nlohmann::json side = {{"value", value.shown}};
  if (value.dropDown) side["sends"] = value.sent;
  return side;
}

// Passes whether the two sides differ only in what the drop-down sends, so ShownText can pick the
// text that makes the difference visible.
std::string SideText(const SettingDifference& difference, const ComparedValue& value) {
  return Quoted(SettingsComparison::ShownText(value, SettingsComparison::DiffersOnlyInSentValue(difference)));
}

void PrintText(const NamedSettings& left, const NamedSettings& right, const SettingsComparison& comparison) {
  std::printf("< %s\n> %s\n", left.label.c_str(), right.label.c_str());
  // "<" marks a setting only on the left, ">" one only on the right, and "~" one on both sides
  // with different values.
  for (const SettingDifference& d : comparison.Differences()) {
    if (d.OnlyLeft())
      std::printf("< %s = %s\n", d.name.c_str(), SideText(d, d.left).c_str());
    else if (d.OnlyRight())
      std::printf("> %s = %s\n", d.name.c_str(), SideText(d, d.right).c_str());
    else
      std::printf("~ %s: %s -> %s\n", d.name.c_str(), SideText(d, d.left).c_str(), SideText(d, d.right).c_str());
  }
  // Printed only when there are no differences at all.
  if (comparison.Equal()) std::printf("= same settings\n");
}

void PrintJson(const NamedSettings& left, const NamedSettings& right, const SettingsComparison& comparison) {
  nlohmann::json document = {{"left", left.label},
                             {"right", right.label},
                             {"equal", comparison.Equal()},
                             {"differences", nlohmann::json::array()}};
  for (const SettingDifference& d : comparison.Differences())
    document["differences"].push_back({{"name", d.name}, {"left", SideJson(d.left)}, {"right", SideJson(d.right)}});
  std::printf("%s\n", document.dump(2).c_str());
}

}  // namespace

// The exit status is 0 when the two sides are equal and 1 when they differ. Errors thrown while
// resolving either side propagate to the caller.
int DiffCommand(const CommandOptions& options, const std::string& left, const std::string& right) {
  const VarnelFolder folder(options.folder);
  const NamedSettings leftSettings = folder.Resolve(left, options.timeouts);
  const NamedSettings rightSettings = folder.Resolve(right, options.timeouts);
  const SettingsComparison comparison(leftSettings.settings, rightSettings.settings);
  if (options.json)
    PrintJson(leftSettings, rightSettings, comparison);
  else
    PrintText(leftSettings, rightSettings, comparison);
  return comparison.Equal() ? 0 : 1;
}
