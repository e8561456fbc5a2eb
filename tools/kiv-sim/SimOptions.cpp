/*
 * Parses the kiv-sim command line into a SimOptions value. ParseSimOptions walks the arguments,
 * treats --help, -h and --fault-acts as bare flags, splits "--name=value" forms, and looks every
 * other name up in a table of handlers that check the value and store it into the options. Numeric
 * values go through ParseLong or ParseSeconds, which reject trailing text and out-of-range values.
 * Each rejection is a std::invalid_argument naming the option. Defaults that depend on other
 * options, and checks that must see final values, run after the loop.
 */
#include "SimOptions.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

// Accepts only a whole base-10 number within low..high, both ends included; "12x", an empty string
// and values strtol cannot hold all throw.
long ParseLong(const std::string& option, const std::string& text, long low, long high) {
  char* end = nullptr;
  // strtol signals overflow only through errno, so it is cleared first; otherwise a stale value
  // could reject a good number.
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
    throw std::invalid_argument(option + ": not a number from " + std::to_string(low) + " to " + std::to_string(high) +
                                ": " + text);
  return value;
}

// Like ParseLong but fractional, from 0 to 86400 inclusive; "0.25" is accepted.
double ParseSeconds(const std::string& option, const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // Written as !(value >= 0.0) so that NaN, for which every comparison is false, is rejected too;
  // an infinite value fails the upper bound.
  if (text.empty() || *end != '\0' || !(value >= 0.0) || value > 86400.0)
    throw std::invalid_argument(option + ": not a number of seconds: " + text);
  return value;
}

void ParseListen(const std::string& text, SimOptions& options) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument("--listen: expected ADDR:PORT: " + text);
  std::string address = text.substr(0, colon);
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
    throw std::invalid_argument("--listen: not an IPv4 address: " + address);
  options.listenAddress = address;
  options.listenPort = static_cast<uint16_t>(ParseLong("--listen", text.substr(colon + 1), 0, 65535));
}

void ParseDigest(const std::string& text, SimOptions& options) {
  // The first colon splits, so a password may itself hold colons: "admin:a:b" gives user "admin"
  // and password "a:b". An empty user is refused; an empty password is not.
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) throw std::invalid_argument("--digest: expected USER:PASSWORD");
  options.digest = true;
  options.user = text.substr(0, colon);
  options.password = text.substr(colon + 1);
}

void ParseFault(const std::string& text, SimOptions& options) {
  if (text == "none") {
    options.fault = HttpFaultKind::None;
  } else if (text == "close") {
    options.fault = HttpFaultKind::Close;
  } else if (text == "hang") {
    options.fault = HttpFaultKind::Hang;
  } else if (text.rfind("status:", 0) == 0) {
    options.fault = HttpFaultKind::Status;
    options.faultStatus = static_cast<int>(ParseLong("--fault", text.substr(7), 100, 999));
  } else if (text.rfind("redirect:", 0) == 0 && text.size() > 9) {
    options.fault = HttpFaultKind::Redirect;
    options.faultLocation = text.substr(9);
    if (options.faultLocation.find_first_of("\r\n") != std::string::npos)
      throw std::invalid_argument("--fault: a redirect location cannot hold a line break");
  } else {
    throw std::invalid_argument("--fault: expected none, close, hang, status:CODE or redirect:LOCATION: " + text);
  }
}

void ParseTftpFault(const std::string& text, SimOptions& options) {
  if (text == "none") {
    options.tftpFault = TftpFaultKind::None;
  } else if (text == "no-ack") {
    options.tftpFault = TftpFaultKind::NoAck;
  } else if (text == "double-ack") {
    options.tftpFault = TftpFaultKind::DoubleAck;
  } else if (text.rfind("late-ack:", 0) == 0) {
    options.tftpFault = TftpFaultKind::LateAck;
    // The delay follows the nine-character "late-ack:" prefix and is limited to 0..600000
    // milliseconds.
    options.tftpLateAckMs = static_cast<int>(ParseLong("--tftp-fault", text.substr(9), 0, 600000));
  } else {
    throw std::invalid_argument("--tftp-fault: expected none, no-ack, late-ack:MS or double-ack: " + text);
  }
}

// Lets "none" stand for an empty value, which SimOptions reads as leaving that parameter out of
// the challenge.
std::string NoneMeansEmpty(const std::string& text) { return text == "none" ? std::string() : text; }

// Realm, qop and opaque go into the authentication challenge header; a line break would split that
// header, so these characters are refused at parse time.
void CheckHeaderSafe(const std::string& option, const std::string& text) {
  if (text.find_first_of("\"\r\n") != std::string::npos)
    throw std::invalid_argument(option + ": cannot hold a double quote or a line break");
}

using Handler = std::function<void(const std::string&, SimOptions&)>;

// Built once, on the first call, as a function-local static; keys must match the argument text
// exactly, leading dashes included.
const std::map<std::string, Handler>& Handlers() {
  static const std::map<std::string, Handler> handlers = {
      {"--listen", ParseListen},
      {"--kind",
       [](const std::string& v, SimOptions& o) {
         // Value names are compared case-sensitively: "KIV800" is refused.
         if (v == "kiv800")
           o.kind = DeviceKindOption::Kiv800;
         else if (v == "qb4")
           o.kind = DeviceKindOption::Qb4;
         else
           throw std::invalid_argument("--kind: expected kiv800 or qb4: " + v);
       }},
      {"--page", [](const std::string& v, SimOptions& o) { o.pageFile = v; }},
      {"--identity-product", [](const std::string& v, SimOptions& o) { o.identity.product = v; }},
      {"--identity-mac", [](const std::string& v, SimOptions& o) { o.identity.mac = v; }},
      {"--identity-version", [](const std::string& v, SimOptions& o) { o.identity.version = v; }},
      {"--identity-hardware", [](const std::string& v, SimOptions& o) { o.identity.hardware = v; }},
      {"--identity-serial", [](const std::string& v, SimOptions& o) { o.identity.serial = v; }},
      {"--log", [](const std::string& v, SimOptions& o) { o.logFile = v; }},
      {"--digest", ParseDigest},
      {"--realm",
       [](const std::string& v, SimOptions& o) {
         CheckHeaderSafe("--realm", v);
         o.realm = v;
       }},
      {"--qop",
       [](const std::string& v, SimOptions& o) {
         CheckHeaderSafe("--qop", v);
         o.qop = NoneMeansEmpty(v);
       }},
      {"--algorithm",
       [](const std::string& v, SimOptions& o) {
         // Only these three spellings pass, case-sensitively; "none" is then stored as empty.
         if (v != "none" && v != "MD5" && v != "MD5-sess")
           throw std::invalid_argument("--algorithm: expected none, MD5 or MD5-sess: " + v);
         o.algorithm = NoneMeansEmpty(v);
       }},
      {"--opaque",
       [](const std::string& v, SimOptions& o) {
         CheckHeaderSafe("--opaque", v);
         o.opaque = NoneMeansEmpty(v);
       }},
      {"--nonce",
       [](const std::string& v, SimOptions& o) {
         // Any word other than fixed or fresh throws.
         if (v == "fixed")
           o.noncePolicy = NoncePolicy::Fixed;
         else if (v == "fresh")
           o.noncePolicy = NoncePolicy::Fresh;
         else
           throw std::invalid_argument("--nonce: expected fixed or fresh: " + v);
       }},
      {"--md5-sess-key",
       [](const std::string& v, SimOptions& o) {
         // Any word other than the three forms throws.
         if (v == "hex")
           o.sessionKey = SessionKeyForm::Hex;
         else if (v == "raw")
           o.sessionKey = SessionKeyForm::Raw;
         else if (v == "both")
           o.sessionKey = SessionKeyForm::Both;
         else
           throw std::invalid_argument("--md5-sess-key: expected hex, raw or both: " + v);
       }},
      {"--reboot-seconds",
       [](const std::string& v, SimOptions& o) { o.rebootSeconds = ParseSeconds("--reboot-seconds", v); }},
      {"--read-timeout",
       [](const std::string& v, SimOptions& o) { o.readTimeoutSeconds = ParseSeconds("--read-timeout", v); }},
      {"--reply-delay",
       [](const std::string& v, SimOptions& o) { o.replyDelaySeconds = ParseSeconds("--reply-delay", v); }},
      {"--fault", ParseFault},
      {"--fault-count",
       [](const std::string& v, SimOptions& o) { o.faultCount = ParseLong("--fault-count", v, 0, 1000000000); }},
      {"--fault-skip",
       [](const std::string& v, SimOptions& o) { o.faultSkip = ParseLong("--fault-skip", v, 0, 1000000000); }},
      {"--fault-path", [](const std::string& v, SimOptions& o) { o.faultPath = v; }},
      {"--report-version", [](const std::string& v, SimOptions& o) { o.reportVersion = v; }},
      {"--tftp-fault", ParseTftpFault},
      {"--save-image", [](const std::string& v, SimOptions& o) { o.saveImage = v; }},
      {"--tftp-timeout",
       [](const std::string& v, SimOptions& o) { o.tftpTimeoutSeconds = ParseSeconds("--tftp-timeout", v); }},
      {"--tftp-retries",
       [](const std::string& v, SimOptions& o) {
         // Zero is allowed here.
         o.tftpRetries = static_cast<int>(ParseLong("--tftp-retries", v, 0, 1000));
       }},
  };
  return handlers;
}

}  // namespace

SimOptions ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions options;
  // Options may repeat; each later occurrence overwrites the earlier value, since the handlers
  // assign rather than add.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help only sets a flag; parsing carries on, so an unknown option after --help still throws.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    // The only option without a value; "--fault-acts=yes" does not match here and, having no table
    // entry, ends as an unknown option.
    if (arg == "--fault-acts") {
      options.faultActs = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Only arguments starting with "--" are split, at the first '='; "--fault-path=/admin" gives
    // name "--fault-path" and value "/admin", while "-x=1" is looked up whole and refused.
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    auto handler = Handlers().find(name);
    if (handler == Handlers().end()) throw std::invalid_argument("unknown option: " + arg);
    if (!value) {
      // Otherwise the next argument is the value, whatever it looks like: "--page --log" takes
      // "--log" as the page file.
      if (i + 1 >= args.size()) throw std::invalid_argument(name + ": missing value");
      value = args[++i];
    }
    handler->second(*value, options);
  }
  // Runs after the loop so --kind may come before or after: the product name follows the final
  // kind unless --identity-product gave one.
  if (options.identity.product.empty())
    options.identity.product = options.kind == DeviceKindOption::Kiv800 ? "KIV-800" : "QB4";
  // ParseSeconds allows 0, but a zero TFTP wait is refused here; the check sees the final value,
  // so the 1-second default passes.
  if (options.tftpTimeoutSeconds <= 0.0) throw std::invalid_argument("--tftp-timeout: must be above 0");
  return options;
}

// The defaults written in this text repeat the initialisers in SimOptions.h and the checks above,
// so a change to either needs the text changed by hand.
std::string SimHelpText() {
  return R"(kiv-sim: a simulated Varnel KIV voice adapter (web administration and firmware upgrade)

Usage: kiv-sim [OPTION VALUE]...   (also --OPTION=VALUE)

Device:
  --listen ADDR:PORT        IPv4 address and TCP port to serve HTTP on (PORT 0: a free port);
                            prints "listening ADDR:PORT" on stdout once listening. Default 127.0.0.1:80
  --kind kiv800|qb4         device kind: bare <body> (kiv800, default) or <body ...> (qb4)
  --page FILE               serve this file as /admin/advanced instead of the built-in page
  --identity-product TEXT   "Product Name:" value (default KIV-800 or QB4 by kind)
  --identity-mac TEXT       "MAC Address:" value (default 00:0E:08:3A:11:C5)
  --identity-version TEXT   "Software Version:" value (default 5.1.6)
  --identity-hardware TEXT  "Hardware Version:" value (default 2.1)
  --identity-serial TEXT    "Serial Number:" value (default FV3KC0412345)
  --log FILE                record every HTTP request and TFTP packet (format in README.md)
  --read-timeout SECONDS    give up on a client that sends no complete request (default 5)
  --reply-delay SECONDS     wait that long before each answer, as a device building its page (default 0)

Digest authentication (RFC 2617):
  --digest USER:PASSWORD    require Digest authentication for every path
  --realm TEXT              realm of the challenge (default "KIV Administrator")
  --qop none|auth|auth-int|LIST   qop of the challenge, LIST as sent, e.g. auth,auth-int (default auth)
  --algorithm none|MD5|MD5-sess   algorithm of the challenge (default MD5)
  --opaque TEXT|none        opaque of the challenge (default a fixed text)
  --nonce fixed|fresh       one nonce for the whole run, or a new one per challenge (default fixed)
  --md5-sess-key hex|raw|both  MD5-sess H(A1) over the hex first digest (RFC text, curl), over its
                            16 raw bytes (RFC sample code), or accept either (default both)

Upgrade (GET /admin/upgrade?tftp://A.B.C.D:PORT/NAME):
  --reboot-seconds N        time the device stops answering HTTP after an upgrade (default 30; may be fractional)
  --report-version TEXT     "Software Version:" after an upgrade, instead of the image's text at offset 92
  --save-image FILE         write each image received to FILE
  --tftp-fault none|no-ack|late-ack:MS|double-ack   misbehave during the TFTP download
  --tftp-timeout SECONDS    wait for each TFTP packet before resending (default 1)
  --tftp-retries N          resends before the download fails (default 5)

HTTP faults:
  --fault none|close|hang|status:CODE|redirect:LOCATION
                            close without reply, accept and never answer, answer with status CODE,
                            or answer 302 with Location: LOCATION
  --fault-path PREFIX       only requests whose target begins with PREFIX are faulted
  --fault-skip N            the first N requests that match are answered normally
  --fault-count N           then fault only N requests (default: all that follow)
  --fault-acts              still carry out a faulted request (apply settings, start the upgrade)

  --help                    this text
)";
}
