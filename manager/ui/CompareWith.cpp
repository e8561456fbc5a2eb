/*
 * Lists what an icon can be compared with, each entry a label plus a reader that yields settings
 * or nullptr, and runs the "Compare with…" flow. CompareWith asks the user to pick one entry in an
 * input dialog and runs its reader into a scratch VarnelSettings. For a device icon it also reads
 * the device's own page, and it then shows both sides in a modal CompareDialog. A reader shows its
 * own error message when reading throws, so callers just stop on nullptr. Readers hold icons and
 * the host by reference, so they have to run while those objects still exist, as they do inside
 * CompareWith.
 */
#include "CompareWith.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <exception>

#include "CompareDialog.h"
#include "ConfigurationHistory.h"
#include "EntryIcon.h"
#include "EntryIconHost.h"
#include "Latin1Text.h"
#include "SettingsComparison.h"
#include "VarnelError.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Label(const EntryIcon& icon) {
  return icon.IsDevice() ? "Varnel " + Quoted(icon.EntryName()) : "configuration " + Quoted(icon.EntryName());
}

// The reader asks the device for its settings now, under a busy cursor. The cursor is ended on
// both the error path and the normal path before anything else appears.
CompareChoice DeviceChoice(EntryIcon& device, EntryIconHost& host) {
  return {
      Label(device), [&device, &host](VarnelSettings& settings) -> const VarnelSettings* {
        TransferWindow& window = host.TransferView();
        window.BeginBusyCursor();
        bool read = false;
        try {
          read = ReadDeviceSettings(device, settings, window, host.Timeouts());
        } catch (const std::exception& error) {
          window.EndBusyCursor();
          window.ShowError("Unable to read the page of Varnel " + Quoted(device.EntryName()) + "\r\n" + error.what());
          return nullptr;
        }
        window.EndBusyCursor();
        // When ReadDeviceSettings returns false, the reader also yields nullptr, with no message
        // from this code.
        return read ? &settings : nullptr;
      }};
}

CompareChoice ConfigurationChoice(EntryIcon& configuration) {
  // No reading is needed here: the reader ignores scratch and returns the icon's own settings.
  return {Label(configuration),
          [&configuration](VarnelSettings&) -> const VarnelSettings* { return &configuration.Settings(); }};
}

CompareChoice VersionChoice(const std::string& name, const HistoryVersion& version, EntryIconHost& host) {
  return {"version " + version.stamp + " of " + Quoted(name),
          [version, name, &host](VarnelSettings& settings) -> const VarnelSettings* {
            try {
              settings.LoadConfiguration(version.path);
            } catch (const VarnelError& error) {
              host.TransferView().ShowError("Unable to load version " + version.stamp + " of configuration " +
                                            Quoted(name) + "\r\n" + error.what());
              return nullptr;
            }
            return &settings;
          }};
}

// Leaves out except (the icon being compared), icons whose file failed to load, and deleted icons.
std::vector<EntryIcon*> Usable(const std::vector<EntryIcon*>& icons, const EntryIcon* except) {
  std::vector<EntryIcon*> usable;
  for (EntryIcon* icon : icons)
    if (icon != except && !icon->LoadFailed() && !icon->Deleted()) usable.push_back(icon);
  return usable;
}

}  // namespace

std::vector<CompareChoice> CompareChoices(EntryIcon& icon, EntryIconHost& host) {
  std::vector<CompareChoice> choices;
  // A device is offered only configurations, never other devices or kept versions.
  if (icon.IsDevice()) {
    for (EntryIcon* configuration : Usable(host.EntryIcons(false), &icon))
      choices.push_back(ConfigurationChoice(*configuration));
    return choices;
  }
  for (EntryIcon* device : Usable(host.EntryIcons(true), &icon)) choices.push_back(DeviceChoice(*device, host));
  for (EntryIcon* configuration : Usable(host.EntryIcons(false), &icon))
    choices.push_back(ConfigurationChoice(*configuration));
  // The versions are looked up by entry name in the history of the current directory and listed in
  // the reverse of the order Versions returns them.
  const std::vector<HistoryVersion> versions = ConfigurationHistory(".").Versions(icon.EntryName());
  for (auto version = versions.rbegin(); version != versions.rend(); ++version)
    choices.push_back(VersionChoice(icon.EntryName(), *version, host));
  return choices;
}

void AddCompareAction(QMenu& menu, EntryIcon& icon, EntryIconHost& host) {
  QAction* compare = menu.addAction(QString::fromUtf8("Compare with\u2026"));
  compare->setObjectName(QStringLiteral("compareAction"));
  // The icon is the connection's context object, so the action stops calling CompareWith once the
  // icon is destroyed. host is captured by reference, however, and has to outlive the action.
  QObject::connect(compare, &QAction::triggered, &icon, [&icon, &host] { CompareWith(icon, host); });
}

void CompareWith(EntryIcon& icon, EntryIconHost& host) {
  // An icon whose file failed to load offers no comparison and shows no message.
  if (icon.LoadFailed()) return;
  const std::vector<CompareChoice> choices = CompareChoices(icon, host);
  if (choices.empty()) {
    host.TransferView().ShowError(icon.IsDevice() ? "There is no configuration to compare with."
                                                  : "There is nothing to compare with.");
    return;
  }
  QStringList items;
  for (const CompareChoice& choice : choices) items << TextFromBytes(choice.text);
  bool chosen = false;
  const QString pickedText =
      QInputDialog::getItem(icon.window(), QStringLiteral("Compare with"),
                            TextFromBytes("Compare " + Label(icon) + " with:"), items, 0, false, &chosen);
  if (!chosen) return;
  // The chosen text is mapped back to its choice by its position in items, which was built in the
  // same order as choices.
  const CompareChoice& choice = choices[static_cast<std::size_t>(items.indexOf(pickedText))];

  VarnelSettings scratch;
  // scratch lives until the dialog has closed, so a pointer into it stays valid for the whole
  // comparison.
  const VarnelSettings* picked = choice.read(scratch);
  if (!picked) return;
  CompareDialog dialog(icon.window());
  if (icon.IsDevice()) {
    // The configuration on the left, the device's page, read now, on the right.
    VarnelSettings pageScratch;
    // If the device's page cannot be read, the comparison stops here and no dialog is shown.
    const VarnelSettings* page = DeviceChoice(icon, host).read(pageScratch);
    if (!page) return;
    dialog.ShowComparison(choice.text, Label(icon), SettingsComparison(*picked, *page));
  } else {
    dialog.ShowComparison(Label(icon), choice.text, SettingsComparison(icon.Settings(), *picked));
  }
  dialog.exec();
}
