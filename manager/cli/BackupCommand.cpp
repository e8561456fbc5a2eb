// backup: a device's page into a configuration, exactly as a drop of the
// device on the configuration in the window does; --all for every device of
// the folder, a set number at a time.
#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "CommandFailure.h"
#include "Commands.h"
#include "ConsoleMessages.h"
#include "ConsoleTransferWindow.h"
#include "EntryFiles.h"
#include "VarnelError.h"
#include "VarnelFolder.h"

namespace {

struct BackupResult {
  std::string device;
  std::string address;
  std::string configuration;
  bool copied = false;
  std::string message;
};

// The configuration the device's page goes into: the folder's own when it
// exists (it must load, or it is never overwritten), else a new one.
std::unique_ptr<FileEntry> TargetConfiguration(const VarnelFolder& folder, const std::string& name) {
  if (const std::optional<FolderEntry> existing = folder.FindConfiguration(name))
    return folder.LoadedConfiguration(*existing);
  if (const std::string problem = EntryNameProblem(name); !problem.empty())
    throw CommandFailure("Configuration " + Quoted(name) + ": " + problem);
  auto entry = std::make_unique<FileEntry>(name, folder.Path() + "/" + name + std::string(kConfigurationSuffix), false);
  entry->SetIsNew(true);
  return entry;
}

BackupResult Backup(const VarnelFolder& folder, const FolderEntry& device, const std::string& configurationName,
                    const TransferTimeouts& timeouts) {
  BackupResult result{device.name, folder.Entries().DeviceAddress(device), configurationName, false, {}};
  try {
    const std::unique_ptr<FileEntry> deviceEntry = folder.DeviceEntry(device);
    const std::unique_ptr<FileEntry> configuration = TargetConfiguration(folder, configurationName);
    result.configuration = configuration->EntryName();
    // A backup replaces the configuration without asking: its old
    // version goes to the history.
    ConsoleTransferWindow window(true);
    try {
      result.copied = FetchFromDevice(*configuration, *deviceEntry, window, timeouts);
      result.message = window.Status();
    } catch (const std::exception& error) {
      result.message = window.Status() + ": " + error.what();
    }
    if (!result.copied && !window.FirstError().empty())
      result.message = window.Status() + " (" + window.FirstError() + ")";
  } catch (const CommandFailure& error) {
    result.message = error.what();
  }
  ConsoleMessages::Say(result.message);
  return result;
}

nlohmann::json ToJson(const BackupResult& result) {
  return {{"device", result.device},
          {"address", result.address},
          {"configuration", result.configuration},
          {"copied", result.copied},
          {"message", result.message}};
}

int Report(const CommandOptions& options, const std::vector<BackupResult>& results) {
  std::vector<std::string> failed;
  for (const BackupResult& result : results)
    if (!result.copied) failed.push_back(result.device);
  if (options.json) {
    nlohmann::json document = {{"folder", options.folder}, {"results", nlohmann::json::array()}, {"failed", failed}};
    for (const BackupResult& result : results) document["results"].push_back(ToJson(result));
    std::printf("%s\n", document.dump(2).c_str());
  }
  return failed.empty() ? 0 : 1;
}

}  // namespace

int BackupCommand(const CommandOptions& options, const std::string& device, const std::string& configuration) {
  VarnelFolder folder(options.folder);
  folder.LockForWriting();
  const FolderEntry deviceEntry = folder.Device(device);
  const BackupResult result =
      Backup(folder, deviceEntry, configuration.empty() ? deviceEntry.name : configuration, options.timeouts);
  return Report(options, {result});
}

int BackupAllCommand(const CommandOptions& options) {
  VarnelFolder folder(options.folder);
  folder.LockForWriting();
  const std::vector<FolderEntry> devices = folder.Entries().Devices();
  if (devices.empty()) throw CommandFailure("There is no Varnel in " + options.folder + " (no .Device file)");

  // Each device goes into the configuration of its own name, so no two
  // transfers ever write the same files.
  std::vector<BackupResult> results(devices.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < devices.size(); i = next++)
      results[i] = Backup(folder, devices[i], devices[i].name, options.timeouts);
  };
  const std::size_t workers =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(options.jobs, 1)), 1, devices.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();

  std::string failedNames;
  std::size_t copied = 0;
  for (const BackupResult& result : results) {
    if (result.copied)
      ++copied;
    else
      failedNames += (failedNames.empty() ? "" : ", ") + Quoted(result.device);
  }
  std::string summary =
      "backup: " + std::to_string(copied) + " of " + std::to_string(results.size()) + " devices copied";
  if (!failedNames.empty()) summary += "; failed: " + failedNames;
  ConsoleMessages::Say(summary);
  return Report(options, results);
}
