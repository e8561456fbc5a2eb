// Runs the varnel program of this build in a folder and collects what it
// said: exit status, stdout and stderr. The run is bounded in time; a
// program that overruns is killed (by its PID) and reported as status -1.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct VarnelResult {
  int status = -1;
  std::string out;
  std::string err;
};

VarnelResult RunVarnel(const std::string& folder, const std::vector<std::string>& args,
                       std::chrono::seconds timeout = std::chrono::seconds(60));
