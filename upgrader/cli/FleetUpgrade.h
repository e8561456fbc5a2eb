// Many devices from one PC: each device is upgraded by a child process of its
// own (the flow's state is process-wide), at most options.jobs at a time, the
// n-th running child serving TFTP from port 69 + n upwards. A signal stops the
// start of further devices and is passed on to the running ones, which cancel
// as a single upgrade does.
#pragma once

#include <nlohmann/json.hpp>

#include "UpgradeOptions.h"

// Upgrades options.devices, prints the summary (stderr, and stdout with
// --json) and returns the exit status: 0 when every device was upgraded, the
// status every failed device shares, or 1 when they differ.
int RunFleet(const UpgradeOptions& options);

// The exit status for a fleet's result objects (as above).
int FleetExitStatus(const nlohmann::ordered_json& results);
