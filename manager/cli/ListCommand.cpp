// list: the configurations and devices of the folder.
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "VarnelFolder.h"

int ListCommand(const CommandOptions& options) {
  const VarnelFolder folder(options.folder);
  const ConfigurationHistory history = folder.History();
  nlohmann::json document = {
      {"folder", options.folder}, {"configurations", nlohmann::json::array()}, {"devices", nlohmann::json::array()}};
  for (const FolderEntry& entry : folder.Entries().Entries()) {
    if (entry.isDevice) {
      const std::string address = folder.Entries().DeviceAddress(entry);
      document["devices"].push_back({{"name", entry.name}, {"file", entry.fileName}, {"address", address}});
      if (!options.json) std::printf("device         %s  %s\n", entry.name.c_str(), address.c_str());
    } else {
      const std::size_t versions = history.Versions(entry.name).size();
      document["configurations"].push_back({{"name", entry.name}, {"file", entry.fileName}, {"versions", versions}});
      if (!options.json) std::printf("configuration  %s  (%zu older versions)\n", entry.name.c_str(), versions);
    }
  }
  if (options.json) std::printf("%s\n", document.dump(2).c_str());
  return 0;
}
