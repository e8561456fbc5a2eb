/*
 * Turns one parsed HTTP request into a DeviceAction without touching sockets. Handle first checks
 * the configured fault window, then Digest authentication, then Route dispatches on the path to
 * the administrator page, the settings upload or the upgrade command. The page text, the fault
 * counter and the upgrading flag are shared by connection threads and guarded by one mutex. An
 * upgrade accepted by Route sets the flag and hands back a TFTP source; the caller runs the
 * download and then calls FinishUpgrade, which clears the flag and writes the new version into the
 * page.
 */
#include "SimDevice.h"

#include <fstream>

#include "DevicePage.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kHtml = {{"Content-Type", "text/html"}};

std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

std::string SmallPage(const std::string& title) {
  return "<html><head><title>" + title + "</title></head><body><p>" + title + "</p></body></html>\r\n";
}

// A caller's header list replaces the text/html default rather than adding to it, so callers that
// add Allow or Location repeat the Content-Type.
DeviceAction Reply(int status, const std::string& body,
                   std::vector<std::pair<std::string, std::string>> headers = kHtml) {
  return {DeviceAction::Kind::Reply, BuildReply(status, headers, body), std::nullopt};
}

}  // namespace

std::string ImageVersion(const std::string& image) {
  // Example: a 200-byte image holding "5.2.0" and a zero byte at offset 92 yields "5.2.0"; with no
  // zero byte among the 35 characters, all 35 are kept.
  constexpr size_t kOffset = 92, kMaxLength = 35;
  if (image.size() <= kOffset) return {};
  std::string version = image.substr(kOffset, kMaxLength);
  return version.substr(0, version.find('\0'));
}

SimDevice::SimDevice(const SimOptions& options, std::string page, SimLog& log)
    : options_(options), log_(log), page_(std::move(page)) {
  // The guard exists only with --digest; while digest_ stays null, Handle skips authentication
  // altogether.
  if (options.digest) {
    digest_ = std::make_unique<DigestGuard>(DigestSettings{options.user,
                                                           options.password,
                                                           options.realm,
                                                           options.qop,
                                                           options.algorithm,
                                                           options.opaque,
                                                           options.noncePolicy,
                                                           options.sessionKey,
                                                           {}});
  }
}

std::string SimDevice::Page() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return page_;
}

bool SimDevice::TakeFault(const std::string& target) {
  if (options_.fault == HttpFaultKind::None) return false;
  // A non-empty faultPath is a prefix test on the whole target, query included; requests outside
  // it neither fault nor advance the counter.
  if (!options_.faultPath.empty() && target.rfind(options_.faultPath, 0) != 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts only matching requests, under the lock because each connection runs on its own thread.
  // With skip 2 and count 1, matches 0 and 1 are answered normally, match 2 is faulted and match 3
  // onwards are normal again; a count of -1 faults every match from the skip on.
  long index = faultMatches_++;
  if (index < options_.faultSkip) return false;
  return options_.faultCount < 0 || index < options_.faultSkip + options_.faultCount;
}

DeviceAction SimDevice::FaultAction() const {
  switch (options_.fault) {
    case HttpFaultKind::Close:
      return {DeviceAction::Kind::Close, {}, std::nullopt};
    case HttpFaultKind::Hang:
      return {DeviceAction::Kind::Hang, {}, std::nullopt};
    case HttpFaultKind::Status:
      return Reply(options_.faultStatus,
                   SmallPage(std::to_string(options_.faultStatus) + " " + ReasonPhrase(options_.faultStatus)));
    case HttpFaultKind::Redirect:
      return Reply(302, SmallPage("Found"), {{"Content-Type", "text/html"}, {"Location", options_.faultLocation}});
    case HttpFaultKind::None:
      break;
  }
  // Reached only for HttpFaultKind::None, which TakeFault never lets through to here.
  return Reply(500, SmallPage("Internal Server Error"));
}

DeviceAction SimDevice::Handle(const HttpRequest& request) {
  // Faults are checked before authentication, so a faulted request gets its fault even without
  // valid credentials.
  if (TakeFault(request.target)) {
    log_.Event("fault " + request.target);
    // Route below still runs in full, so uploaded settings are applied and an upgrade sets
    // upgrading_; its reply is discarded and only the download source is carried over.
    DeviceAction action = FaultAction();
    // A device may carry out a request and still fail to answer it.
    if (options_.faultActs) action.upgradeFrom = Route(request).upgradeFrom;
    return action;
  }
  if (digest_) {
    auto authorization = request.Header("Authorization");
    // A missing header and a rejected one get the same 401, with the challenge taken from the
    // guard.
    if (!authorization || !digest_->Accepts(request.method, request.target, request.body, *authorization)) {
      return Reply(401, SmallPage("401 Unauthorized"),
                   {{"Content-Type", "text/html"}, {"WWW-Authenticate", digest_->Challenge()}});
    }
  }
  return Route(request);
}

DeviceAction SimDevice::Route(const HttpRequest& request) {
  std::string path = PathOf(request.target);
  bool get = request.method == "GET";
  if (path == "/admin/advanced") {
    if (!get) return Reply(405, SmallPage("405 Method Not Allowed"), {{"Content-Type", "text/html"}, {"Allow", "GET"}});
    return Reply(200, Page());
  }
  if (path == UploadPath(options_.kind)) {
    // Only POST is accepted; the decoded pairs are merged into the current page under the lock, so
    // concurrent uploads apply one after the other, and the reply is the updated page.
    if (request.method != "POST")
      return Reply(405, SmallPage("405 Method Not Allowed"), {{"Content-Type", "text/html"}, {"Allow", "POST"}});
    FormPairs pairs = DecodeFormBody(request.body);
    std::lock_guard<std::mutex> lock(mutex_);
    page_ = ApplyFormPairs(page_, pairs);
    log_.Event("settings applied " + std::to_string(pairs.size()));
    return Reply(200, page_);
  }
  if (path == "/admin/upgrade") {
    if (!get) return Reply(405, SmallPage("405 Method Not Allowed"), {{"Content-Type", "text/html"}, {"Allow", "GET"}});
    // The full target is parsed, not the path, because the TFTP URL lives in the query; a
    // malformed URL gets 400 before the busy check.
    auto source = ParseUpgradeTarget(request.target);
    if (!source) return Reply(400, SmallPage("400 Bad Request"));
    std::lock_guard<std::mutex> lock(mutex_);
    // Only one download runs at a time: a second command while upgrading_ is set gets 503 and no
    // download source.
    if (upgrading_) return Reply(503, SmallPage("Upgrade in progress"));
    upgrading_ = true;
    DeviceAction action = Reply(200, SmallPage("Upgrade started"));
    action.upgradeFrom = source;
    return action;
  }
  return Reply(404, SmallPage("404 Not Found"));
}

bool SimDevice::FinishUpgrade(const TftpFetchResult& result) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Cleared on success and failure alike so a later command can start; a failed download leaves
  // the page unchanged and returns false, meaning no reboot.
  upgrading_ = false;
  if (!result.ok) {
    log_.Event("upgrade failed: " + result.error);
    return false;
  }
  if (!options_.saveImage.empty()) {
    std::ofstream file(options_.saveImage, std::ios::binary | std::ios::trunc);
    file.write(result.data.data(), static_cast<std::streamsize>(result.data.size()));
  }
  // --report-version, when given, overrides the text read from the image.
  std::string version = options_.reportVersion ? *options_.reportVersion : ImageVersion(result.data);
  page_ = ReplaceLabelledValue(page_, "Software Version:", version);
  log_.Event("upgrade received " + std::to_string(result.data.size()) + " bytes, version " + version);
  return true;
}
