// Command line of kiv-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class DeviceKindOption { Kiv800, Qb4 };
enum class NoncePolicy { Fixed, Fresh };
enum class SessionKeyForm { Hex, Raw, Both };
enum class HttpFaultKind { None, Close, Hang, Status, Redirect };
enum class TftpFaultKind { None, NoAck, LateAck, DoubleAck };

struct DeviceIdentity {
  std::string product;
  std::string mac = "00:0E:08:3A:11:C5";
  std::string version = "5.1.6";
  std::string hardware = "2.1";
  std::string serial = "FV3KC0412345";
};

struct SimOptions {
  std::string listenAddress = "127.0.0.1";
  uint16_t listenPort = 80;
  DeviceKindOption kind = DeviceKindOption::Kiv800;
  std::string pageFile;
  DeviceIdentity identity;
  std::string logFile;

  bool digest = false;
  std::string user;
  std::string password;
  std::string realm = "KIV Administrator";
  std::string qop = "auth";                                 // empty: no qop in the challenge
  std::string algorithm = "MD5";                            // empty: no algorithm in the challenge
  std::string opaque = "5ccc069c403ebaf9f0171e9517f40e41";  // empty: none
  NoncePolicy noncePolicy = NoncePolicy::Fixed;
  SessionKeyForm sessionKey = SessionKeyForm::Both;

  double rebootSeconds = 30.0;
  double readTimeoutSeconds = 5.0;
  // How long the device takes to answer each request, as a real one does
  // while it builds its page.
  double replyDelaySeconds = 0.0;

  HttpFaultKind fault = HttpFaultKind::None;
  int faultStatus = 0;
  std::string faultLocation;
  long faultCount = -1;  // -1: every matching request
  long faultSkip = 0;
  std::string faultPath;   // empty: every path
  bool faultActs = false;  // a faulted request is still carried out

  std::optional<std::string> reportVersion;
  std::string saveImage;

  TftpFaultKind tftpFault = TftpFaultKind::None;
  int tftpLateAckMs = 0;
  double tftpTimeoutSeconds = 1.0;
  int tftpRetries = 5;

  bool help = false;
};

// Throws std::invalid_argument with a message naming the bad option.
SimOptions ParseSimOptions(const std::vector<std::string>& args);
std::string SimHelpText();
