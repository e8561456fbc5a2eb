/*
 * Decides, before Qt starts, whether the program must answer on the terminal and exit. Help is
 * checked before version, and both before the display check, so --help and --version work without
 * a display; either counts anywhere in argv. The help and version texts load the carried firmware
 * into the shared context to name its product and versions. A missing display is reported only
 * when the chosen Qt platform is a window system, and an empty result lets Qt start.
 */
#include "CommandLine.h"

#include <cstdlib>
#include <cstring>

#include "StartUp.h"
#include "UpgradeContext.h"

#ifndef KIV_VERSION
#define KIV_VERSION "unknown"
#endif

namespace {

std::string CarriedFirmwareText() {
  // Loads the carried firmware into the context on every call, since the text reads its fields
  // from there.
  LoadCarriedFirmware(GetCarriedFirmware());
  const UpgradeContext& context = Context();
  std::string text = std::string(context.imageProductName) + " firmware " + context.targetVersion;
  if (context.Stage() == UpgradeStage::Transition) {
    text += std::string(" (through ") + context.transitionVersion + " for older devices)";
  }
  return text;
}

// KIV_VERSION is pasted into the literal, so it must be a string literal, as the default is.
std::string VersionText() { return std::string("KivUpgrade " KIV_VERSION "\ncarries ") + CarriedFirmwareText() + "\n"; }

std::string HelpText() {
  return "Usage: KivUpgrade [--help] [--version] [Qt options such as -platform NAME]\n"
         "\n"
         "Upgrades a Varnel KIV device with the firmware this program carries\n"
         "(" +
         CarriedFirmwareText() +
         ").\n"
         "It asks for the device's IP address, reads the device's identity over HTTP\n"
         "(port 80; the administrator's password is asked for when the device wants\n"
         "one, and kept in memory only), shows what it found and, once you click\n"
         "\"Upgrade\", serves the image by TFTP from the first free UDP port from 69,\n"
         "waits for the device to restart and checks the version it then reports.\n"
         "Ports below 1024 need the cap_net_bind_service capability (cmake --install\n"
         "grants it where it may); without it the image is served from a port the\n"
         "system chooses, and the waiting window names it.\n"
         "\n"
         "The last device address is remembered in ~/.config/Varnel/KivUpgrade.conf.\n"
         "\n"
         "  --help     this text\n"
         "  --version  the program's version and the firmware it carries\n";
}

bool Asks(int argc, const char* const* argv, const char* longName, const char* shortName) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], longName) == 0) return true;
    if (shortName && std::strcmp(argv[i], shortName) == 0) return true;
  }
  return false;
}

// Qt picks its platform from -platform or QT_QPA_PLATFORM; only the window
// systems need a display, and only they abort without one.
bool NeedsDisplay(int argc, const char* const* argv, const CommandLineEnvironment& environment) {
  std::string platform = environment.qpaPlatform;
  // The last -platform with a value wins; a -platform at the end of argv, with nothing after it,
  // is ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      platform = argv[i + 1];
    }
  }
  // With no platform named, the default is taken to need a display; "xcb:arg" and "wayland-egl"
  // need one, "offscreen" does not.
  if (platform.empty()) return true;
  const std::string name = platform.substr(0, platform.find(':'));
  return name == "xcb" || name.rfind("wayland", 0) == 0;
}

}  // namespace

std::optional<TerminalAnswer> AnswerCommandLine(int argc, const char* const* argv,
                                                const CommandLineEnvironment& environment) {
  if (Asks(argc, argv, "--help", "-h")) return TerminalAnswer{0, HelpText(), ""};
  if (Asks(argc, argv, "--version", nullptr)) return TerminalAnswer{0, VersionText(), ""};
  // The start is refused only when both DISPLAY and WAYLAND_DISPLAY are empty.
  if (NeedsDisplay(argc, argv, environment) && environment.display.empty() && environment.waylandDisplay.empty()) {
    return TerminalAnswer{1, "",
                          "KivUpgrade: there is no display to show its windows on (neither DISPLAY nor\n"
                          "WAYLAND_DISPLAY is set). Start it from a graphical session; on a server, use\n"
                          "the command-line upgrader kiv-upgrade instead.\n"};
  }
  return std::nullopt;
}

CommandLineEnvironment CurrentEnvironment() {
  auto read = [](const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, the same as one set to nothing.
    return std::string(value ? value : "");
  };
  return {read("QT_QPA_PLATFORM"), read("DISPLAY"), read("WAYLAND_DISPLAY")};
}
