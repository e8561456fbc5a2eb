// The command line of kiv-upgrade, parsed and checked before anything is sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct UpgradeOptions {
  std::vector<std::string> devices;  // dotted addresses, in the order given
  std::string localAddress;          // empty: the PC's first address
  std::string userName = "admin";
  std::string password;  // from --password-file or --password-env; memory only
  bool yes = false;      // upgrade without the confirmation
  bool json = false;     // one JSON object per event on stdout
  int jobs = 1;          // devices upgraded at a time
};

struct ParsedCommandLine {
  std::optional<UpgradeOptions> options;  // none: the program ends with exitCode
  int exitCode = 0;
};

// Parses argv. --help and --version print and give exit code 0; errors print
// "kiv-upgrade: <message>" on stderr and give the usage status. stdinIsTerminal
// decides whether an upgrade without --yes can be confirmed.
ParsedCommandLine ParseCommandLine(int argc, char** argv, bool stdinIsTerminal);

// The lines of a --devices file: one address per line; blank lines and lines
// beginning with "#" are skipped, blanks around an address ignored.
std::vector<std::string> ParseDeviceList(const std::string& text);

// The first line of a password file, without its line end.
std::string PasswordFromFileText(const std::string& text);
