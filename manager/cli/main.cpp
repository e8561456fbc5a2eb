// varnel: the manager on the command line. It works on the same working
// folder and the same files as the VarnelManager window, through the same
// model: the same page reader, the same requests, the same files.
#include <CLI/CLI.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "Commands.h"
#include "ConsoleMessages.h"

namespace {

// Exit status of a command line varnel cannot take (for every command), and
// of a diff that failed.
constexpr int kUsageStatus = 2;

// Added to the top-level app only; with fallthrough() set, these options are accepted after a
// subcommand's name as well.
void AddCommonOptions(CLI::App& command, CommandOptions& options) {
  command.add_option("--folder", options.folder, "The working folder (default: the current folder)");
  command.add_flag("--json", options.json, "Print one JSON document on stdout");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "varnel: keeps copies of the settings of Varnel KIV voice adapters, in the working folder of "
      "VarnelManager.\nExit status: 0 done, 1 failed (diff: 1 different), 2 bad command line (diff: "
      "any error).",
      "varnel");
  app.set_version_flag("--version", std::string("varnel ") + VARNEL_VERSION);
  // Exactly one subcommand must be given; none, or two, fails parsing and exits with kUsageStatus.
  app.require_subcommand(1);
  app.fallthrough();
  CommandOptions options;
  AddCommonOptions(app, options);

  // Each subcommand's callback only stores its command in run, and run is called after parse
  // returned, so every parse and validation error is reported before any command touches the
  // folder. The lambdas capture main's locals by reference, which stay alive until run returns.
  std::function<int()> run;
  // Set only by diff's callback, so that any failure of diff exits with 2 rather than 1, as the
  // help text states.
  bool isDiff = false;

  CLI::App* list = app.add_subcommand("list", "The configurations and devices of the folder, with device addresses");
  list->callback([&] { run = [&] { return ListCommand(options); }; });

  // device and configuration are shared by backup, restore and history; only one subcommand runs,
  // so they never hold two commands' values.
  std::string device;
  std::string configuration;
  bool all = false;
  CLI::App* backup = app.add_subcommand(
      "backup",
      "Read a device's settings page into a configuration, as a drop of the device on the configuration "
      "does; the replaced version goes to the history");
  backup->add_option("DEVICE", device, "The device (its .Device file's name)");
  backup->add_option("CONFIGURATION", configuration, "The configuration (default: named after the device)");
  backup->add_flag("--all", all, "Every device of the folder, each into the configuration of its name");
  // CLI::Range rejects 0 and anything above 256 while parsing.
  backup->add_option("-j,--jobs", options.jobs, "With --all: devices at a time (default 1)")->check(CLI::Range(1, 256));
  backup->callback([&] {
    // These checks run in the callback after the options were read; ValidationError is a parse
    // error, so it reaches the catch below like any other.
    if (all && !device.empty()) throw CLI::ValidationError("backup", "give DEVICE or --all, not both");
    if (!all && device.empty()) throw CLI::ValidationError("backup", "give DEVICE or --all");
    run = [&] { return all ? BackupAllCommand(options) : BackupCommand(options, device, configuration); };
  });

  CLI::App* restore = app.add_subcommand(
      "restore", "Send a configuration to a device, as a drop of the configuration on the device does");
  restore->add_option("CONFIGURATION", configuration, "The configuration")->required();
  restore->add_option("DEVICE", device, "The device")->required();
  restore->add_flag("-y,--yes", options.yes, "Do not ask first (without a terminal, varnel asks nobody and stops)");
  restore->callback([&] { run = [&] { return RestoreCommand(options, configuration, device); }; });

  std::string left;
  std::string right;
  CLI::App* diff =
      app.add_subcommand("diff",
                         "Compare two sets of settings by name: each a configuration, a device (its page, read now), "
                         "CONFIGURATION@VERSION, or configuration:NAME / device:NAME when a name is both");
  diff->add_option("A", left, "The left side")->required();
  diff->add_option("B", right, "The right side")->required();
  diff->callback([&] {
    isDiff = true;
    run = [&] { return DiffCommand(options, left, right); };
  });

  CLI::App* history = app.add_subcommand("history", "The kept versions of a configuration, newest first");
  history->add_option("CONFIGURATION", configuration, "The configuration")->required();
  history->callback([&] { run = [&] { return HistoryCommand(options, configuration); }; });

  // Shared by show and revert, of which only one can run.
  std::string operand;
  CLI::App* show = app.add_subcommand(
      "show",
      "The settings of a configuration, or of one of its versions (VERSION: a time from history, its "
      "start, or ~N for the N-th newest)");
  show->add_option("CONFIGURATION[@VERSION]", operand, "What to show")->required();
  show->callback([&] { run = [&] { return ShowCommand(options, operand); }; });

  CLI::App* revert =
      app.add_subcommand("revert", "Bring back a version of a configuration; the version it replaces is kept in turn");
  revert->add_option("CONFIGURATION@VERSION", operand, "The version")->required();
  revert->callback([&] { run = [&] { return RevertCommand(options, operand); }; });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help, version or error text and returns CLI11's status; help and version
    // give 0, and every other parse error is mapped to 2.
    const int status = app.exit(error);
    return status == 0 ? 0 : kUsageStatus;
  }
  std::string failure;
  try {
    // Any exception a command throws, CommandFailure or another, becomes one message and status 1,
    // or 2 for diff.
    return run();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  ConsoleMessages::Say(failure);
  // A script reading stdout gets its one document in this case too.
  if (options.json) std::printf("%s\n", nlohmann::json({{"error", failure}}).dump(2).c_str());
  return isDiff ? kUsageStatus : 1;
}
