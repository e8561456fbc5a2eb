// The commands of varnel. Each gives the process's exit status: 0 when it
// did all it was asked, 1 when anything failed (for diff: 1 when the two
// sides differ, 2 on any error). With json set, each prints one JSON
// document on stdout; the messages for people go to stderr either way.
#pragma once

#include <string>

#include "VarnelTransfer.h"

struct CommandOptions {
  std::string folder = ".";
  bool json = false;
  bool yes = false;           // restore: no question
  int jobs = 1;               // backup --all: devices at a time
  TransferTimeouts timeouts;  // those of the window
};

int ListCommand(const CommandOptions& options);
// configuration empty: the device's name.
int BackupCommand(const CommandOptions& options, const std::string& device, const std::string& configuration);
int BackupAllCommand(const CommandOptions& options);
int RestoreCommand(const CommandOptions& options, const std::string& configuration, const std::string& device);
int DiffCommand(const CommandOptions& options, const std::string& left, const std::string& right);
int HistoryCommand(const CommandOptions& options, const std::string& configuration);
// operand: CONFIGURATION or CONFIGURATION@VERSION.
int ShowCommand(const CommandOptions& options, const std::string& operand);
int RevertCommand(const CommandOptions& options, const std::string& operand);
