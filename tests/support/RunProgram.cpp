/*
 * Runs argv with input as its standard input, standard error discarded and standard output
 * captured, then waits up to limit.
 */
#include "RunProgram.h"

#include "ChildProcess.h"

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                         const std::string& input) {
  ChildProcess::Options options = ChildProcess::Options::CapturingOutput();
  options.input = input;
  options.quiet = true;
  ChildProcess child(argv, options);
  const ChildProcess::Ending ending = child.Wait(limit);
  ProgramResult result;
  // A child killed at the deadline gives -1; one ended by a signal keeps the -1 that Ending holds.
  result.exitCode = ending.ended ? ending.exitCode : -1;
  // Wait already read until end of output or the deadline, so a zero limit takes only what is
  // buffered or readable at once.
  result.output = child.ReadOutput(std::chrono::milliseconds(0));
  return result;
}
