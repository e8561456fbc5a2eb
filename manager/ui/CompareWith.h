// "Compare with…" of an icon's context menu: a configuration is compared
// with a device (its page, read now), another configuration or one of its
// own older versions; a device with a configuration. The result shows in a
// CompareDialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "VarnelSettings.h"

class EntryIcon;
class EntryIconHost;
class QMenu;

// One thing the icon can be compared with.
struct CompareChoice {
  std::string text;  // as listed, e.g. Varnel "Office"
  // Its settings: an icon's own, or read into scratch; nullptr when they
  // could not be read (the user was told why).
  std::function<const VarnelSettings*(VarnelSettings& scratch)> read;
};

// What icon can be compared with: for a configuration, the devices, the
// other configurations and its kept versions (newest first); for a device,
// the configurations. Entries whose file failed to load take no part.
std::vector<CompareChoice> CompareChoices(EntryIcon& icon, EntryIconHost& host);

// Adds "Compare with…" to the menu; it asks what to compare with, reads it,
// and shows the comparison.
void AddCompareAction(QMenu& menu, EntryIcon& icon, EntryIconHost& host);
void CompareWith(EntryIcon& icon, EntryIconHost& host);
