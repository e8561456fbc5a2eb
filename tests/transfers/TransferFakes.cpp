/*
 * Helpers behind the test fakes. RecordingWindow's readers pick its recorded events apart by kind,
 * keeping their order. SplitRequest breaks a raw request captured by the simulator into request
 * line, sorted headers and body. AddSetting builds a settings record by hand, with an option list
 * only when options are given.
 */
#include "TransferFakes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

std::vector<std::string> RecordingWindow::Kinds() const {
  std::vector<std::string> kinds;
  for (const Event& event : events) kinds.push_back(event.kind);
  return kinds;
}

std::vector<std::string> RecordingWindow::Errors() const {
  std::vector<std::string> texts;
  for (const Event& event : events) {
    if (event.kind == "error") texts.push_back(event.text);
  }
  return texts;
}

// Scans from the end so the latest status wins; returns empty when there is no status event.
std::string RecordingWindow::LastStatus() const {
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    if (event->kind == "status") return event->text;
  }
  return {};
}

// For example, "GET / HTTP/1.1\r\nHost: h\r\n\r\n" gives request line "GET / HTTP/1.1", headers
// {"Host: h"} and an empty body. Everything after the first blank line, zero bytes included, is
// the body.
ReceivedRequest SplitRequest(const std::string& bytes) {
  ReceivedRequest request;
  const size_t headEnd = bytes.find("\r\n\r\n");
  if (headEnd == std::string::npos) throw std::runtime_error("request without an end of headers");
  request.body = bytes.substr(headEnd + 4);
  size_t lineStart = 0;
  bool first = true;
  while (lineStart < headEnd) {
    size_t lineEnd = bytes.find("\r\n", lineStart);
    // Clamping makes the last header line end at the blank line; lineStart then passes headEnd and
    // the loop stops.
    if (lineEnd == std::string::npos || lineEnd > headEnd) lineEnd = headEnd;
    std::string line = bytes.substr(lineStart, lineEnd - lineStart);
    if (first) {
      request.requestLine = line;
      first = false;
    } else {
      request.headers.push_back(line);
    }
    lineStart = lineEnd + 2;
  }
  // Sorting lets tests compare against a fixed expected list whatever order the client sent.
  std::sort(request.headers.begin(), request.headers.end());
  return request;
}

void AddSetting(VarnelSettings& record, const std::string& name, const std::string& value,
                const std::vector<std::string>& options) {
  auto setting = std::make_unique<Setting>();
  setting->name = name;
  setting->value = value;
  // Settings without options keep no option list at all.
  if (!options.empty()) {
    setting->options = std::make_unique<OptionList>();
    for (const std::string& option : options) setting->options->Add(option);
  }
  record.settingsList.Add(name, std::move(setting));
}
