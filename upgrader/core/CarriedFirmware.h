// The firmware image(s) linked into KivUpgrade at build time.
//
// The definition of GetCarriedFirmware() comes from the firmware library the
// program (or test) links, made by kiv_carried_firmware() in
// upgrader/images/CMakeLists.txt; exactly one such library per executable.
#pragma once

#include "UpgradeContext.h"

struct CarriedFirmware {
  CarriedImage target;
  CarriedImage transition;  // size 0 in a one-stage build
  UpgradeStage startStage;  // Transition when a transition image is carried, else Target
};

const CarriedFirmware& GetCarriedFirmware();
