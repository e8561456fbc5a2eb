// kiv-sim: a simulated Varnel KIV device for tests and demonstrations.
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "DevicePage.h"
#include "HttpServer.h"
#include "SimDevice.h"
#include "SimLog.h"
#include "SimOptions.h"

namespace {

// Reads the file as raw bytes through its stream buffer. A file that cannot be opened throws, and
// main turns that into exit status 2.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read page file " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  // With SIGPIPE ignored, writing to a peer that has closed its connection returns an error
  // instead of killing the simulator.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    SimOptions options = ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << SimHelpText();
      return 0;
    }
    // A page file, when one is named, replaces the built-in page chosen by device kind and
    // identity.
    std::string page =
        options.pageFile.empty() ? BuiltInPage(options.kind, options.identity) : ReadFile(options.pageFile);
    // The log is declared before device and server, which take references to it, so it is
    // destroyed after them.
    auto log = options.logFile.empty() ? std::make_unique<SimLog>() : std::make_unique<SimLog>(options.logFile);
    SimDevice device(options, page, *log);
    HttpServer server(options, device, *log);
    server.Open();
    std::cout << "listening " << server.BoundAddress() << ":" << server.BoundPort() << std::endl;
    server.Run();
  } catch (const std::exception& error) {
    // Any std::exception from option parsing, page reading or the server ends the simulator with
    // status 2.
    std::cerr << "kiv-sim: " << error.what() << "\n";
    return 2;
  }
}
