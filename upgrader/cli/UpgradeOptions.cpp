/*
 * Turns kiv-upgrade's argv into a checked UpgradeOptions before any device is contacted.
 * ParseCommandLine registers the options with CLI11, which writes some straight into
 * UpgradeOptions and the rest into a RawOptions. Complete then merges the device sources,
 * validates and de-duplicates the addresses, loads the password and enforces the confirmation
 * rules. Every failure, from CLI11 or from Complete, becomes a printed message and the usage exit
 * code, so the caller gets either options or an exit code. ParseDeviceList and
 * PasswordFromFileText are the text helpers behind the two file options.
 */
#include "UpgradeOptions.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "CarriedFirmware.h"
#include "ExitStatus.h"
#include "StartUp.h"
#include "UserEntries.h"

namespace {

constexpr const char* kDescription =
    "kiv-upgrade upgrades the firmware of Varnel KIV voice adapters with the image it "
    "carries. For each device it reads the device's identity over HTTP (answering Digest "
    "authentication with the given password), tells the device to fetch the image from this "
    "PC, serves the image from its own TFTP server (UDP port 69 upwards), waits 30 seconds "
    "for the reboot and checks the version the device then reports.";

constexpr const char* kFooter = R"(CONFIRMATION
  Without --yes, on a terminal, kiv-upgrade shows the device's identity and the
  version it will get, and asks before anything is sent. Without a terminal it
  refuses to start unless --yes is given. Several devices need --yes.

PASSWORD
  The password is read from the first line of FILE (--password-file) or from
  the environment variable VAR (--password-env), never from the command line.
  It is held in memory only and never printed or logged. It is offered once: a
  device that refuses it ends that upgrade with status 4.

MANY DEVICES
  Give --device several times or --devices FILE (one address per line, "#"
  begins a comment). Each device is upgraded in a process of its own, -j N at
  a time, the n-th running process serving TFTP from port 69+n upwards. Every
  line on stderr begins with the device's address; at the end a summary lists
  each device's outcome (with --json, a "summary" object).

OUTPUT
  Progress goes to stderr: one line per step, a bar when stderr is a terminal
  and one device is upgraded. With --json, stdout carries one JSON object per
  line, each with "event" and "device":
    {"event":"identity", "product", "mac", "softwareVersion", "hardwareVersion",
     "serialNumber", "targetVersion", "twoStages", "transitionVersion"}
    {"event":"stage", "stage": "connecting" | "fetch-wait" | "upload" |
     "reboot-wait" | "verify"}
    {"event":"upload", "bytesSent", "bytesTotal"}
    {"event":"reboot-wait", "secondsElapsed", "secondsTotal"}
    {"event":"result", "status", "exitStatus", "version", "message"}
  and, for several devices, a last {"event":"summary", "upgraded", "failed",
  "exitStatus", "devices": [result objects]}.

EXIT STATUS
  0  upgraded: the device reports the carried version
  1  failed otherwise (a local socket error), or devices of a fleet failed in
     different ways
  2  usage: bad command line, unreadable password source, no terminal to
     confirm on and no --yes
  3  no answer: the device did not answer, before the upgrade or after its
     reboot
  4  password refused: the device refused the password, or asked for one and
     none was given
  5  cancelled: SIGINT (Ctrl-C), SIGTERM or SIGHUP, or "no" at the
     confirmation; once cancelled nothing more is sent to the device
  6  transfer failed: the image transfer broke off
  7  wrong version: after its reboot the device reports another version
  8  never fetched: the device never asked for the image, or refused the
     upgrade command
  With several devices: 0 when all were upgraded, else the status they all
  failed with, or 1 when they failed in different ways.

EXAMPLES
  kiv-upgrade --device 192.168.1.20
  kiv-upgrade --device 192.168.1.20 --password-file ~/.kiv-password --yes --json
  KIV_PASSWORD=secret kiv-upgrade --devices site-a.txt -j 8 --password-env KIV_PASSWORD --yes
)";

// Built before parsing because the version flag takes a ready string, so LoadCarriedFirmware runs
// on every invocation, not only with --version. The transition clause appears only when the
// context's stage is Transition.
std::string VersionText() {
  LoadCarriedFirmware(GetCarriedFirmware());
  const UpgradeContext& context = Context();
  std::string text = std::string("kiv-upgrade ") + KIV_UPGRADE_VERSION + "\ncarries " + context.imageProductName +
                     " firmware " + context.targetVersion;
  if (context.Stage() == UpgradeStage::Transition) {
    text += " (through transition firmware " + std::string(context.transitionVersion) + ")";
  }
  return text;
}

// Binary mode keeps line ends untouched. A file that cannot be opened becomes a runtime_error,
// which ParseCommandLine reports with the usage status.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Any text that ParseDottedAddress maps to 0 is rejected; what names the option or entry in the
// message.
void CheckAddress(const std::string& what, const std::string& address) {
  if (ParseDottedAddress(address) == 0) {
    throw std::runtime_error(what + " is not an IPv4 address: " + address);
  }
}

// Only an unset variable is an error; a variable that is set is returned as it is.
std::string PasswordFromEnvironment(const std::string& variable) {
  const char* value = std::getenv(variable.c_str());
  if (value == nullptr) throw std::runtime_error("the environment variable " + variable + " is not set");
  return value;
}

// Values CLI11 fills that still need work before they belong in UpgradeOptions: two device sources
// to merge, and two password sources that hold names rather than the password.
struct RawOptions {
  std::vector<std::string> devices;
  std::string devicesFile;
  std::string passwordFile;
  std::string passwordEnv;
};

// What CLI11 cannot check: the addresses, the password source and the
// confirmation.
void Complete(const RawOptions& raw, UpgradeOptions& options, bool stdinIsTerminal) {
  // Devices from --device come first, in command-line order, followed by those from the --devices
  // file.
  options.devices = raw.devices;
  if (!raw.devicesFile.empty()) {
    for (const std::string& device : ParseDeviceList(ReadWholeFile(raw.devicesFile))) {
      options.devices.push_back(device);
    }
  }
  if (options.devices.empty()) throw std::runtime_error("no device given (--device or --devices)");
  std::set<uint32_t> seen;
  // Each address is validated before its duplicate check. Duplicates are compared by parsed value,
  // not by text.
  for (const std::string& device : options.devices) {
    CheckAddress("the device", device);
    // Two processes upgrading one device would fight over it.
    if (!seen.insert(ParseDottedAddress(device)).second) {
      throw std::runtime_error("the device " + device + " is listed twice");
    }
  }
  if (!options.localAddress.empty()) CheckAddress("--local", options.localAddress);
  // CLI11's excludes forbids giving both password options, so at most one of these assignments
  // happens. With neither option, the password stays empty.
  if (!raw.passwordFile.empty()) options.password = PasswordFromFileText(ReadWholeFile(raw.passwordFile));
  if (!raw.passwordEnv.empty()) options.password = PasswordFromEnvironment(raw.passwordEnv);
  // The several-devices rule is checked first, so a fleet without --yes reports that message even
  // when stdin is not a terminal.
  if (!options.yes && options.devices.size() > 1) {
    throw std::runtime_error("several devices are upgraded only with --yes");
  }
  if (!options.yes && !stdinIsTerminal) {
    throw std::runtime_error("no terminal to confirm on: give --yes to upgrade without asking");
  }
}

}  // namespace

// Only a '#' at the start of the trimmed line marks a comment; text after an address stays part of
// the entry.
std::vector<std::string> ParseDeviceList(const std::string& text) {
  std::vector<std::string> devices;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trimmed(line);
    if (!line.empty() && line[0] != '#') devices.push_back(line);
  }
  return devices;
}

std::string PasswordFromFileText(const std::string& text) {
  // With no newline, find returns npos and substr keeps the whole text. For "abc\r\nxyz" the cut
  // gives "abc\r", and the next line drops the \r.
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

ParsedCommandLine ParseCommandLine(int argc, char** argv, bool stdinIsTerminal) {
  CLI::App app{kDescription, "kiv-upgrade"};
  app.footer(kFooter);
  app.get_formatter()->column_width(30);
  UpgradeOptions options;
  RawOptions raw;
  // On --version, CLI11 throws CLI::CallForVersion, and the Success handler below prints this
  // text.
  app.set_version_flag("--version", VersionText(), "Print the version and the carried firmware");
  app.add_option("-d,--device", raw.devices, "Address of a device to upgrade (repeatable)")->type_name("ADDRESS");
  app.add_option("--devices", raw.devicesFile, "File listing the devices, one address per line")->type_name("FILE");
  app.add_option("-l,--local", options.localAddress,
                 "This PC's address the devices fetch the image from (default: its first)")
      ->type_name("ADDRESS");
  app.add_option("-u,--user", options.userName, "User name for Digest authentication")
      ->type_name("NAME")
      ->capture_default_str();
  auto* passwordFile = app.add_option("--password-file", raw.passwordFile, "Read the password from FILE's first line")
                           ->type_name("FILE");
  app.add_option("--password-env", raw.passwordEnv, "Read the password from environment variable VAR")
      ->type_name("VAR")
      ->excludes(passwordFile);
  app.add_flag("-y,--yes", options.yes, "Upgrade without asking for confirmation");
  app.add_flag("--json", options.json, "Print one JSON object per event on stdout");
  // Range rejects any job count outside 1 to 64 during parsing.
  app.add_option("-j,--jobs", options.jobs, "Devices upgraded at a time")
      ->type_name("N")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  try {
    app.parse(argc, argv);
    Complete(raw, options, stdinIsTerminal);
  } catch (const CLI::Success& done) {
    return {std::nullopt, app.exit(done)};
  } catch (const CLI::ParseError& error) {
    std::cerr << "kiv-upgrade: " << error.what() << "\nRun kiv-upgrade --help for the options.\n";
    return {std::nullopt, ExitCode(ExitStatus::Usage)};
  } catch (const std::exception& error) {
    std::cerr << "kiv-upgrade: " << error.what() << "\n";
    return {std::nullopt, ExitCode(ExitStatus::Usage)};
  }
  return {options, 0};
}
