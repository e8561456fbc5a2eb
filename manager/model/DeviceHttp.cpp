/*
 * Implements DeviceHttp over one libcurl easy handle per client object. Get and Post build a
 * header list, and Prepare resets the handle and sets every option. Perform then attaches a Reply
 * on the stack for the callbacks to fill and maps the libcurl result and HTTP status onto the
 * DeviceHttpError classes. With a TransferControl, the progress callback reports bytes and ends
 * the exchange on a cancel request.
 */
#include "DeviceHttp.h"

#include <curl/curl.h>

#include <mutex>
#include <string_view>

#include "TransferControl.h"
#include "VarnelTransfer.h"

namespace {

void InitCurlOnce() {
  static std::once_flag once;
  // curl_global_init must run once before any easy handle is made; call_once ensures this even
  // when clients are built on several threads.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using HeaderList = std::unique_ptr<curl_slist, ListCleanup>;

// What one exchange collects from the reply.
struct Reply {
  std::string statusLine;
  std::string body;
  bool keepBody = false;
  bool tooLarge = false;
  bool headerEnded = false;  // the empty line after the last status line came
};

std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<Reply*>(user);
  const std::string_view line(data, size * count);
  // An interim 1xx reply is followed by the real one; the last status line wins.
  if (line.starts_with("HTTP/")) {
    reply->statusLine = WithoutLineEnd(line);
    // This reset keeps the blank line that closes a 1xx reply from counting as the end of the
    // final reply's header.
    reply->headerEnded = false;
  } else if (WithoutLineEnd(line).empty()) {
    reply->headerEnded = true;
  }
  return size * count;
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  auto* reply = static_cast<Reply*>(user);
  const size_t length = size * count;
  // Post leaves keepBody false, so the reply body is counted as taken and then dropped.
  if (!reply->keepBody) return length;
  // For example, with 10 bytes short of kMaxDevicePageBytes already kept, a 20-byte chunk passes
  // the limit and none of it is appended.
  if (reply->body.size() + length > kMaxDevicePageBytes) {
    reply->tooLarge = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  reply->body.append(data, length);
  return length;
}

HeaderList AppendHeader(HeaderList list, const char* header) {
  // curl_slist_append returns the head of the grown list, or null with the old list left intact.
  // On failure, list still owns the old list and frees it as the exception leaves.
  curl_slist* grown = curl_slist_append(list.get(), header);
  if (grown == nullptr) throw DeviceHttpError("Out of memory");
  // The old head is now part of grown, so ownership moves over without the nodes being freed
  // twice.
  list.release();
  return HeaderList(grown);
}

HeaderList CommonHeaders() {
  HeaderList headers;
  headers = AppendHeader(std::move(headers), "Accept: text/html, */*");
  headers = AppendHeader(std::move(headers), "Accept-Encoding: identity");
  headers = AppendHeader(std::move(headers), "User-Agent: Mozilla/3.0 (compatible; Indy Library)");
  return headers;
}

// libcurl calls it often while data flows and about once a second while the
// device is silent; a non-zero result ends the exchange with
// CURLE_ABORTED_BY_CALLBACK.
int ReportProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* control = static_cast<TransferControl*>(user);
  control->SetProgress(sent, received);
  return control->CancelRequested() ? 1 : 0;
}

bool IsSuccess(long status) { return status >= 200 && status <= 299; }

class CurlDeviceHttp final : public DeviceHttp {
 public:
  CurlDeviceHttp(const TransferTimeouts& timeouts, TransferControl* control) : timeouts_(timeouts), control_(control) {
    InitCurlOnce();
    easy_.reset(curl_easy_init());
    if (!easy_) throw DeviceHttpError("Unable to start the HTTP client");
  }

  std::string Get(const std::string& url) override {
    HeaderList headers = CommonHeaders();
    Prepare(url, headers.get());
    curl_easy_setopt(easy_.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy_.get(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Reply reply;
    reply.keepBody = true;
    Perform(reply);
    return std::move(reply.body);
  }

  void Post(const std::string& url, const std::string& body) override {
    HeaderList headers = CommonHeaders();
    // An empty "Content-Type:" entry stops libcurl adding its form type; the
    // device gets the body without any content type.
    headers = AppendHeader(std::move(headers), "Content-Type:");
    // An empty "Expect:" stops libcurl from sending "Expect: 100-continue" and waiting for an
    // interim reply before the body.
    headers = AppendHeader(std::move(headers), "Expect:");
    headers = AppendHeader(std::move(headers), "Connection: keep-alive");
    Prepare(url, headers.get());
    curl_easy_setopt(easy_.get(), CURLOPT_POST, 1L);
    // libcurl keeps only the pointer, so body must live until Perform returns, which it does as
    // Post's argument. The explicit size below lets bytes with zeros through, since libcurl
    // otherwise measures the body with strlen.
    curl_easy_setopt(easy_.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy_.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy_.get(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    Reply reply;
    Perform(reply);
  }

 private:
  void Prepare(const std::string& url, curl_slist* headers) {
    CURL* easy = easy_.get();
    // Get and Post set different options on one handle, so each exchange starts from a cleared
    // handle and sets every option again, the error buffer included.
    curl_easy_reset(easy);
    // Cleared so that ErrorText can tell whether libcurl wrote a message during this exchange.
    errorText_[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // The address is typed by the user: whatever it holds, only plain http
    // is ever spoken, straight to the device.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeouts_.totalMs);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText_);
    // libcurl keeps the list pointer, so the headers must stay alive through Perform; Get and Post
    // hold them in a local until then.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
    if (control_) {
      curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, ReportProgress);
      curl_easy_setopt(easy, CURLOPT_XFERINFODATA, control_);
    }
  }

  void Perform(Reply& reply) {
    CURL* easy = easy_.get();
    // These are set after Prepare because curl_easy_reset clears them; reply lives in the caller's
    // frame for the whole perform.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
    const CURLcode result = curl_easy_perform(easy);
    // The checks run in order: cancel, empty reply, size limit, overlong header line, then any
    // other libcurl error. Only a completed transfer reaches the status check.
    if (result == CURLE_ABORTED_BY_CALLBACK && control_) throw DeviceExchangeCancelled(CancelledText());
    if (result == CURLE_GOT_NOTHING) throw DeviceClosedEarly(ErrorText(result));
    if (result == CURLE_WRITE_ERROR && reply.tooLarge) {
      throw DeviceHttpError("Reply larger than " + std::to_string(kMaxDevicePageBytes) + " bytes");
    }
    // libcurl refuses a header line longer than it keeps, and tells it as
    // running out of memory.
    if (result == CURLE_OUT_OF_MEMORY && !reply.headerEnded) {
      throw DeviceHttpError("Reply with a header line longer than " + std::to_string(CURL_MAX_HTTP_HEADER) + " bytes");
    }
    if (result != CURLE_OK) throw DeviceHttpError(ErrorText(result));
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccess(status)) {
      // For example, a 404 gives the collected "HTTP/1.1 404 Not Found", or "HTTP status 404" when
      // no status line came.
      throw DeviceErrorStatus(reply.statusLine.empty() ? "HTTP status " + std::to_string(status) : reply.statusLine);
    }
  }

  std::string CancelledText() const {
    if (control_->BytesSent() == 0) return "cancelled";
    return "cancelled after " + std::to_string(control_->BytesSent()) + " bytes had been sent";
  }

  std::string ErrorText(CURLcode result) const {
    return errorText_[0] != '\0' ? std::string(errorText_) : std::string(curl_easy_strerror(result));
  }

  TransferTimeouts timeouts_;
  TransferControl* control_ = nullptr;  // none: the exchange cannot be cancelled
  EasyHandle easy_;
  char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace

std::unique_ptr<DeviceHttp> MakeDeviceHttp(const TransferTimeouts& timeouts) {
  return std::make_unique<CurlDeviceHttp>(timeouts, nullptr);
}

std::unique_ptr<DeviceHttp> MakeDeviceHttp(const TransferTimeouts& timeouts, TransferControl& control) {
  return std::make_unique<CurlDeviceHttp>(timeouts, &control);
}
