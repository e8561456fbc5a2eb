/*
 * Runs this build's varnel in the given folder with empty input, sending stdout and stderr to
 * files in a temporary folder. It waits up to the timeout, then reads both files back. status
 * stays -1 unless the child ended.
 */
#include "VarnelRun.h"

#include <fstream>
#include <iterator>

#include "ChildProcess.h"
#include "TemporaryFolder.h"

namespace {

// A file that cannot be opened yields an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

VarnelResult RunVarnel(const std::string& folder, const std::vector<std::string>& args, std::chrono::seconds timeout) {
  TemporaryFolder outputs("varnel-run");
  ChildProcess::Options options;
  options.input = std::string();  // nothing to read
  options.outputFile = (outputs / "out").string();
  options.errorFile = (outputs / "err").string();
  options.workingFolder = folder;
  std::vector<std::string> argv{VARNEL_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess varnel(argv, options);
  const ChildProcess::Ending ending = varnel.Wait(timeout);
  VarnelResult result;
  // If Wait reports that the child had not ended in time, status keeps its default of -1.
  if (ending.ended) result.status = ending.exitCode;
  result.out = Slurp(options.outputFile);
  result.err = Slurp(options.errorFile);
  return result;
}
