// The simulator's record of everything it received and sent, for tests.
//
// Each record is one header line "<KIND> <DETAIL...> <BYTECOUNT>\n" followed by
// exactly BYTECOUNT raw bytes and a "\n". The byte count is the last word of
// the header, so binary bodies and packets are never ambiguous. Kinds:
//   HTTP-REQUEST <peer> N    a request as received, head and body, byte for byte
//   HTTP-REPLY <peer> N      the reply sent (absent when nothing was sent)
//   HTTP-BAD <peer> N        bytes that did not make a request (got 400 or a close)
//   TFTP-SENT <peer> N       a datagram the TFTP client sent
//   TFTP-RECEIVED <peer> N   a datagram the TFTP client received
//   EVENT - N                a line of text about the device ("reboot begin", ...)
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class SimLog {
 public:
  SimLog() = default;  // discards everything
  explicit SimLog(const std::string& path);
  ~SimLog();
  SimLog(const SimLog&) = delete;
  SimLog& operator=(const SimLog&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  void Record(const std::string& kind, const std::string& detail, const std::string& bytes);
  void Event(const std::string& text) { Record("EVENT", "-", text); }

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};
