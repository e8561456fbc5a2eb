// Runs a program to its end with a bound on time: the usual way a test calls
// a command-line client or a program under test.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct ProgramResult {
  int exitCode = -1;   // -1: killed after the time limit, or ended by a signal
  std::string output;  // its standard output
};

// argv[0] is looked up on PATH; no shell is involved. Its standard error goes
// nowhere; its standard input holds input.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         std::chrono::milliseconds limit = std::chrono::seconds(20), const std::string& input = {});
