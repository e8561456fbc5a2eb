// Settings compared by name: what changed, what only one side has, drop-downs
// by their text and by what they send, and the kind line of a file.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "SettingsComparison.h"

namespace {

// One line per difference: "name: left | right", "-" for a missing side.
std::string Described(const SettingsComparison& comparison) {
  std::string text;
  for (const SettingDifference& d : comparison.Differences()) {
    // With true, ShownText adds the sent value for a drop-down, as "G.711 (sends 0)" in the
    // expected text below.
    const auto side = [](const ComparedValue& value) {
      return value.present ? SettingsComparison::ShownText(value, true) : std::string("-");
    };
    text += d.name + ": " + side(d.left) + " | " + side(d.right) + "\n";
  }
  return text;
}

TEST(SettingsComparison, ChangedAndOneSidedSettingsByName) {
  VarnelSettings left;
  left.deviceKind = DeviceKind::Kiv800;
  AddSetting(left, "Device", "1");  // a configuration file's kind line
  AddSetting(left, "Same", "x");
  AddSetting(left, "Changed", "old value");
  AddDropDown(left, "Codec", "G.711", {"G.711=0", "G.729=1"});
  AddDropDown(left, "Region", "Europe", {"Europe=2", "America=3"});
  // Dup appears twice on each side. Occurrences are paired in order, so the first pair (a, a)
  // matches and only the second (b, c) differs, shown as "Dup (2)".
  AddSetting(left, "Dup", "a");
  AddSetting(left, "Dup", "b");
  AddSetting(left, "OnlyLeft", "gone");
  // Empty on both sides, so it is no difference.
  AddSetting(left, "Empty", "");

  VarnelSettings right;
  right.deviceKind = DeviceKind::Kiv800;
  AddSetting(right, "OnlyRight", "new");
  AddSetting(right, "same", "x");  // names match whatever their case
  AddSetting(right, "Changed", "new value");
  AddDropDown(right, "Codec", "G.729", {"G.711=0", "G.729=1"});
  AddDropDown(right, "Region", "Europe", {"Europe=4", "America=3"});
  AddSetting(right, "Dup", "a");
  AddSetting(right, "Dup", "c");
  AddSetting(right, "Empty", "");

  const SettingsComparison comparison(left, right);
  EXPECT_FALSE(comparison.Equal());
  // Left-side names come first in left order, then names only the right has. Device is the kind
  // line, and both kinds are Kiv800, so no Device line appears. Region shows the same text with
  // different sent values.
  EXPECT_EQ(Described(comparison),
            "Changed: old value | new value\n"
            "Codec: G.711 (sends 0) | G.729 (sends 1)\n"
            "Region: Europe (sends 2) | Europe (sends 4)\n"
            "Dup (2): b | c\n"
            "OnlyLeft: gone | -\n"
            "OnlyRight: - | new\n");
  EXPECT_TRUE(comparison.Differences()[4].OnlyLeft());
  EXPECT_TRUE(comparison.Differences()[5].OnlyRight());
  // Codec's shown text changed, so it differs in more than its sent value; Region, at index 2,
  // differs only in what it sends.
  EXPECT_FALSE(SettingsComparison::DiffersOnlyInSentValue(comparison.Differences()[1]));
  EXPECT_TRUE(SettingsComparison::DiffersOnlyInSentValue(comparison.Differences()[2]));
  for (const SettingDifference& setting : comparison.AllSettings()) {
    if (setting.name == "Same") {
      EXPECT_FALSE(SettingsComparison::DiffersOnlyInSentValue(setting)) << "a setting that is the same";
    }
  }
  EXPECT_EQ(comparison.AllSettings().size(), 10u) << "the kind, 7 settings of both, one of each side";
}

TEST(SettingsComparison, KindsAndEqualSides) {
  VarnelSettings file;
  file.deviceKind = DeviceKind::Qb4;
  AddSetting(file, "Device", "2");
  AddSetting(file, "A", "1");
  VarnelSettings page;
  page.deviceKind = DeviceKind::Qb4;
  AddSetting(page, "A", "1");
  // A file's Device setting is no difference while the kinds agree, so a file and a page with the
  // same settings compare equal.
  EXPECT_TRUE(SettingsComparison(file, page).Equal());
  EXPECT_TRUE(SettingsComparison(page, page).Equal());

  page.deviceKind = DeviceKind::Kiv800;
  // Differing kinds give one Device line with each kind's display name.
  EXPECT_EQ(Described(SettingsComparison(file, page)), "Device: QB4 | KIV-800\n");
  // A kind without a name is shown by its number, and Unknown as "unknown".
  file.deviceKind = static_cast<DeviceKind>(7);
  page.deviceKind = DeviceKind::Unknown;
  EXPECT_EQ(Described(SettingsComparison(file, page)), "Device: kind 7 | unknown\n");
}

}  // namespace
