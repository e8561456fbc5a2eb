// The device's side of HTTP Digest access authentication (RFC 2617).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimOptions.h"

std::string Md5Hex(const std::string& data);

// Parameters of an "Authorization: Digest ..." value. Values may be quoted or
// bare. A bare piece without "=" after a comma continues the previous value,
// so "qop=auth,auth-int,nc=..." keeps the whole offered list as qop (a client
// that echoes an unsplit qop list writes it that way).
std::optional<std::map<std::string, std::string>> ParseDigestParameters(const std::string& headerValue);

struct DigestSettings {
  std::string user;
  std::string password;
  std::string realm;
  std::string qop;        // as offered; empty: none
  std::string algorithm;  // as offered; empty: none
  std::string opaque;     // empty: none
  NoncePolicy noncePolicy = NoncePolicy::Fixed;
  SessionKeyForm sessionKey = SessionKeyForm::Both;
  std::string firstNonce;  // empty: a random one
};

class DigestGuard {
 public:
  explicit DigestGuard(DigestSettings settings);

  // The value of a WWW-Authenticate header; with fresh nonces every call
  // issues a new one.
  std::string Challenge();

  // Whether the Authorization header value answers a challenge of ours
  // correctly for this method, request target and entity body.
  bool Accepts(const std::string& method, const std::string& target, const std::string& body,
               const std::string& authorization) const;

 private:
  bool NonceIssued(const std::string& nonce) const;
  bool QopAcceptable(const std::string& qop) const;
  std::vector<std::string> SessionKeys(bool session, const std::string& nonce, const std::string& cnonce) const;

  DigestSettings settings_;
  mutable std::mutex mutex_;
  std::deque<std::string> issued_;
  uint64_t counter_ = 0;
  std::string secret_;
};
