// Feeds arbitrary bytes to everything of the simulator that reads outside
// input: request heads, Digest answers, upload bodies applied to the page,
// and upgrade commands.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DevicePage.h"
#include "DigestAuth.h"
#include "HttpMessage.h"
#include "TftpFetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (auto end = FindHeadEnd(input)) {
    if (auto request = ParseRequestHead(input.substr(0, *end))) {
      (void)ContentLength(*request);
      (void)ParseUpgradeTarget(request->target);
      if (auto authorization = request->Header("Authorization")) {
        static DigestGuard guard(
            {"admin", "pw", "R", "auth,auth-int", "MD5-sess", "o", NoncePolicy::Fixed, SessionKeyForm::Both, "n"});
        (void)guard.Accepts(request->method, request->target, input.substr(*end), *authorization);
      }
    }
  }
  (void)ParseDigestParameters(input);
  static const std::string page = BuiltInPage(DeviceKindOption::Qb4, DeviceIdentity{});
  (void)ApplyFormPairs(page, DecodeFormBody(input));
  (void)ApplyFormPairs(input, {{"P3", "x"}, {"a", "b"}});
  (void)ReplaceLabelledValue(input, "Software Version:", "1.0");
  return 0;
}
