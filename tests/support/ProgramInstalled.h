// Whether a test's peer program is there to run.
#pragma once

#include <string>

// True when name (or, without a slash, a file of that name in a folder of
// PATH) is an executable file.
bool ProgramInstalled(const std::string& name);
