/*
 * Writes the length-prefixed records described in SimLog.h to a file, or drops them when no file
 * was opened; each record is written whole under a mutex, so records from different threads do not
 * interleave.
 */
#include "SimLog.h"

#include <stdexcept>

SimLog::SimLog(const std::string& path) {
  // "wb" truncates, so each run starts a fresh log.
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) throw std::runtime_error("cannot open log file " + path);
}

SimLog::~SimLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void SimLog::Record(const std::string& kind, const std::string& detail, const std::string& bytes) {
  if (file_ == nullptr) return;
  std::string header = kind + " " + (detail.empty() ? "-" : detail) + " " + std::to_string(bytes.size()) + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  std::fputc('\n', file_);
  // Tests read the file while the simulator runs.
  std::fflush(file_);
}
