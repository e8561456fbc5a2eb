// Replies of any shape through the status-line classification and the
// challenge parser, then the Authorization line built from what they left
// (whatever a device sends, that line stays one line); and through the
// reading of an upgrade command's answer, whose status line a message box may
// show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Digest.h"
#include "FetchWait.h"
#include "UpgradeContext.h"

namespace {

template <size_t N>
void ExpectTerminated(const char (&field)[N]) {
  if (std::memchr(field, '\0', N) == nullptr) std::abort();
}

template <size_t N>
void ExpectNoLineBreak(const char (&field)[N]) {
  if (std::strpbrk(field, "\r\n") != nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  static AuthState auth{};  // kept between inputs, as in a run of the program
  int code = ClassifyReply(reply, auth);
  if (code < -2 || code > 2) std::abort();
  // the value of a header, as the classification hands it over
  ParseChallenge(reply, auth);
  ExpectTerminated(auth.realm);
  ExpectTerminated(auth.nonce);
  ExpectTerminated(auth.previousNonce);
  ExpectTerminated(auth.qop);
  ExpectTerminated(auth.algorithm);
  ExpectTerminated(auth.opaque);
  ExpectNoLineBreak(auth.realm);
  ExpectNoLineBreak(auth.nonce);
  ExpectNoLineBreak(auth.previousNonce);
  ExpectNoLineBreak(auth.qop);
  ExpectNoLineBreak(auth.algorithm);
  ExpectNoLineBreak(auth.opaque);
  std::strcpy(auth.userName, "admin");
  std::strcpy(auth.password, "pw");
  std::strcpy(auth.digestUri, "/admin/advanced");
  ++auth.nonceCount;
  char line[1024];
  int length = BuildAuthorization(auth, line, sizeof line);
  if (length < 0 || static_cast<size_t>(length) >= sizeof line || std::strlen(line) != static_cast<size_t>(length)) {
    std::abort();
  }
  // one line: its only line break is the one at its end (unless it was cut)
  const char* lineBreak = std::strpbrk(line, "\r\n");
  if (lineBreak && std::strcmp(lineBreak, "\r\n") != 0) std::abort();
  const std::string refusal = RefusalStatusLine(std::string(reply).c_str());
  if (refusal.size() > 80) std::abort();
  for (char c : refusal) {
    if (c < 0x20 || c > 0x7e) std::abort();
  }
  return 0;
}
