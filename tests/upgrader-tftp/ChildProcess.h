// Child processes of the tests, each stopped by its PID and waited for with a
// bound on time.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Waits up to timeoutMs for the child to end; kills it (SIGKILL, by PID) when
// it has not. Returns the wait status, or -1 when it had to be killed.
int WaitForChild(pid_t child, int timeoutMs);

// Runs a program with the given text on its standard input and its output
// discarded; the exit code, or -1 when it did not end within timeoutMs.
int RunProgram(const std::vector<std::string>& argv, const std::string& input, int timeoutMs);

// True when the program can be found on PATH.
bool HaveProgram(const std::string& name);
