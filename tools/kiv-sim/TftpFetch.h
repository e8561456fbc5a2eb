// The device's TFTP client (RFC 1350 with the tsize and timeout options of
// RFC 2347/2349), used to download a firmware image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "SimLog.h"
#include "SimOptions.h"

struct TftpSource {
  std::string host;  // dotted IPv4
  uint16_t port = 69;
  std::string file;  // the path after the server, "/" included
};

// Reads "/admin/upgrade?tftp://A.B.C.D[:PORT]/NAME"; the file asked for is
// "/NAME". None when the target is not an upgrade command or its server part
// is malformed.
std::optional<TftpSource> ParseUpgradeTarget(const std::string& target);

struct TftpFetchSettings {
  std::string localAddress = "0.0.0.0";
  TftpFaultKind fault = TftpFaultKind::None;
  int lateAckMs = 0;
  double timeoutSeconds = 1.0;
  int retries = 5;
  size_t maxSize = 64u << 20;
};

struct TftpFetchResult {
  bool ok = false;
  std::string data;
  std::string error;
};

// Sends the read request and takes the reply from whichever port the server
// answers on (the transfer identifier is then fixed). Accepts an option
// acknowledgement or plain data, acknowledges every block and ends on a
// block shorter than 512 bytes. Every datagram is recorded in the log.
TftpFetchResult TftpFetch(const TftpSource& source, const TftpFetchSettings& settings, SimLog& log);
