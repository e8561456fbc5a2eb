// The upgrade from the first window to the upgrade request: start-up, the
// warning, address and confirm windows, the device's page, the choice between
// a direct and a two-stage upgrade, the TFTP listener and the requests that
// make the device fetch its image. From the first upgrade request on, the
// listener thread carries the upgrade to its end and ends the process.
#pragma once

#include <cstdint>
#include <string>

#include "UpgradeUi.h"

// Runs the flow through Ui(). Returns (always 0) when the user stops before
// the upgrade or the device does not answer; otherwise the listener thread
// ends the process and this never returns.
int RunUpgrader();

// The path that tells the device to fetch tftpFileName from localAddress:port.
std::string UpgradeRequestPath(uint16_t port);

// Sends that path to the device, then starts the listener's bounded wait for
// the device's read request (Context().fetchWait) with the device's answer:
// the read request is what counts, but a refusal shortens the wait and is
// named when no request comes.
void SendUpgradeRequest(uint16_t port);

// What the confirm window shows, from the device's page and the carried image.
UpgradeConfirmation MakeConfirmation();

// In a two-stage build, makes the upgrade direct (stage Target) when the
// device's software version is at least the transition image's and does not
// contain "(NT". Does nothing when the stage is already Target.
void DecideUpgradeStages();
