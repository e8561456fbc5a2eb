// What the device answers to one complete HTTP request: the administrator
// page, the settings upload, the upgrade command, Digest authentication and
// the configured faults. No sockets here.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "DigestAuth.h"
#include "HttpMessage.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "TftpFetch.h"

struct DeviceAction {
  enum class Kind { Reply, Close, Hang };
  Kind kind = Kind::Reply;
  std::string reply;                      // for Kind::Reply
  std::optional<TftpSource> upgradeFrom;  // start a download once the reply is out
};

// The version text an image carries: from offset 92 up to a zero byte, at
// most 35 characters; empty for an image too short to hold one.
std::string ImageVersion(const std::string& image);

class SimDevice {
 public:
  SimDevice(const SimOptions& options, std::string page, SimLog& log);

  DeviceAction Handle(const HttpRequest& request);

  // Called when a download has ended. Returns whether the device reboots.
  bool FinishUpgrade(const TftpFetchResult& result);

  std::string Page() const;

 private:
  bool TakeFault(const std::string& target);
  DeviceAction FaultAction() const;
  DeviceAction Route(const HttpRequest& request);

  const SimOptions& options_;
  SimLog& log_;
  std::unique_ptr<DigestGuard> digest_;
  mutable std::mutex mutex_;
  std::string page_;
  long faultMatches_ = 0;
  bool upgrading_ = false;
};
