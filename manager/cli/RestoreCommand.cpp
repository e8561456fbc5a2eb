// restore: a configuration sent to a device, exactly as a drop of the
// configuration on the device in the window does, after the same question.
#include <nlohmann/json.hpp>

#include "CommandFailure.h"
#include "Commands.h"
#include "ConsoleMessages.h"
#include "ConsoleTransferWindow.h"
#include "VarnelFolder.h"

int RestoreCommand(const CommandOptions& options, const std::string& configuration, const std::string& device) {
  const VarnelFolder folder(options.folder);
  const std::unique_ptr<FileEntry> configurationEntry = folder.LoadedConfiguration(folder.Configuration(configuration));
  const std::unique_ptr<FileEntry> deviceEntry = folder.DeviceEntry(folder.Device(device));
  ConsoleTransferWindow window(options.yes);
  bool sent = false;
  std::string message;
  try {
    sent = SendToDevice(*configurationEntry, *deviceEntry, window, options.timeouts);
    message = window.Status();
  } catch (const std::exception& error) {
    message = window.Status() + ": " + error.what();
  }
  if (!sent && !window.FirstError().empty())
    message = (window.Status().empty() ? "Configuration " + Quoted(configurationEntry->EntryName()) +
                                             " not copied to Varnel " + Quoted(deviceEntry->EntryName())
                                       : window.Status()) +
              " (" + window.FirstError() + ")";
  ConsoleMessages::Say(message);
  if (options.json) {
    const nlohmann::json document = {{"configuration", configurationEntry->EntryName()},
                                     {"device", deviceEntry->EntryName()},
                                     {"address", deviceEntry->Address()},
                                     {"sent", sent},
                                     {"message", message}};
    std::printf("%s\n", document.dump(2).c_str());
  }
  return sent ? 0 : 1;
}
