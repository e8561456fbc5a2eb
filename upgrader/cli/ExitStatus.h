// The exit statuses of kiv-upgrade, one for each way an upgrade can end. They
// are part of the command line's contract (README, --help): scripts and
// playbooks branch on them, so a value never changes its meaning.
#pragma once

#include <string>

enum class ExitStatus : int {
  Upgraded = 0,         // the device reports the carried version
  Failed = 1,           // any other failure (a socket, several kinds in a fleet)
  Usage = 2,            // bad command line, no terminal to confirm on, no password source
  NoAnswer = 3,         // the device did not answer (before the upgrade or after its reboot)
  PasswordRefused = 4,  // the device refused the password, or wants one and none was given
  Cancelled = 5,        // SIGINT, SIGTERM or SIGHUP, or "no" at the confirmation
  TransferFailed = 6,   // the image transfer broke off
  WrongVersion = 7,     // the device came back with another version
  NeverFetched = 8,     // the device never asked for the image (or refused the command)
};

int ExitCode(ExitStatus status);

// The word that names a status in JSON and in the summary ("upgraded",
// "no-answer", ...).
const char* StatusName(ExitStatus status);

// The status for an error text of the upgrade flow ("Upgrade Failed: ...").
ExitStatus StatusForError(const std::string& text);
