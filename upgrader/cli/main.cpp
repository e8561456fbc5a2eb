// kiv-upgrade: the firmware upgrade on the command line, for one device or
// many. See --help for the options, the output and the exit statuses.
#include <unistd.h>

#include "DeviceUpgrade.h"
#include "FleetUpgrade.h"
#include "UpgradeOptions.h"

int main(int argc, char** argv) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv, isatty(STDIN_FILENO) == 1);
  if (!parsed.options) return parsed.exitCode;
  const UpgradeOptions& options = *parsed.options;
  if (options.devices.size() == 1) {
    RunDeviceUpgrade(options, DeviceRun{options.devices.front(), kFirstTftpPort, isatty(STDERR_FILENO) == 1, -1});
  }
  return RunFleet(options);
}
