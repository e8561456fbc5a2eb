// What KivUpgrade answers on the terminal before it opens any window: --help,
// --version, and the reason it cannot start when there is no display (instead
// of the window system's abort). Everything else on the command line is left
// to Qt (-platform, -style, ...).
#pragma once

#include <optional>
#include <string>

// The environment the answer depends on.
struct CommandLineEnvironment {
  std::string qpaPlatform;     // QT_QPA_PLATFORM
  std::string display;         // DISPLAY
  std::string waylandDisplay;  // WAYLAND_DISPLAY
};

// The answer, when the program must end without a window.
struct TerminalAnswer {
  int exitCode = 0;
  std::string out;  // for stdout
  std::string err;  // for stderr
};

// Reads the carried firmware for the texts; does not touch the network.
std::optional<TerminalAnswer> AnswerCommandLine(int argc, const char* const* argv,
                                                const CommandLineEnvironment& environment);

// The environment of this process.
CommandLineEnvironment CurrentEnvironment();
