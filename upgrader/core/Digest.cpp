/*
 * Implements the client side of HTTP Digest authentication. ClassifyReply reads the status line
 * and, for a 401, walks the WWW-Authenticate headers until ParseChallenge accepts one and fills
 * the shared AuthState. BuildAuthorization later turns that state into the Authorization line
 * through DigestSessionKey and DigestResponse. These two hash with an OpenSSL-backed Md5 helper
 * and render their digests through HexDigest. The nonce count and cnonce kept in AuthState tie
 * later requests to one challenge.
 */
#include "Digest.h"

#include <openssl/evp.h>
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "DigestChallenge.h"
#include "HeaderValues.h"
#include "Platform.h"

namespace {

// Chains EVP MD5 updates so the hash inputs read like the Digest formulas; Colon adds the ':'
// between fields.
class Md5 {
 public:
  Md5() : context_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr); }
  Md5& Add(const void* data, size_t size) {
    EVP_DigestUpdate(context_.get(), data, size);
    return *this;
  }
  Md5& Add(const char* text) { return Add(text, std::strlen(text)); }
  Md5& Colon() { return Add(":", 1); }
  void Finish(unsigned char digest[16]) {
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_.get(), digest, &size);
  }

 private:
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context_;
};

// The value cut so that the field keeps its terminating zero.
template <size_t N>
void StoreValue(std::string_view value, char (&field)[N]) {
  // For N of 4, "abcdef" is stored as "abc" plus the zero byte.
  const size_t n = std::min(value.size(), N - 1);
  std::copy_n(value.data(), n, field);
  field[n] = '\0';
}

// Appends formatted text, never beyond the capacity; returns the new length.
size_t Append(char* out, size_t capacity, size_t length, const char* format, ...) __attribute__((format(printf, 4, 5)));

size_t Append(char* out, size_t capacity, size_t length, const char* format, ...) {
  // When only the terminator still fits, nothing more is written.
  if (length + 1 >= capacity) return length;
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(out + length, capacity - length, format, args);
  va_end(args);
  if (written < 0) return length;
  // vsnprintf reports the untruncated length, so the result is clamped to what fit. With capacity
  // 10, length 5 and 8 characters wanted, room is 4 and 9 is returned.
  size_t room = capacity - length - 1;
  return length + (static_cast<size_t>(written) < room ? static_cast<size_t>(written) : room);
}

}  // namespace

int ClassifyReply(std::string_view reply, AuthState& auth) {
  if (reply.substr(0, 8) != "HTTP/1.1") return kReplyNotHttp11;
  // the character after the protocol is skipped unseen
  size_t p = 9;
  while (p < reply.size() && (reply[p] == ' ' || reply[p] == '\t')) ++p;
  if (p >= reply.size()) return kReplyNoStatus;
  // For "HTTP/1.1 401 Unauthorized", p starts at 9 on '4', so status reads "401".
  const std::string_view status = reply.substr(p, 3);
  if (status == "200") return kReplyOk;
  if (status != "401") return kReplyOtherStatus;
  // Several WWW-Authenticate headers may appear. The first that yields a usable Digest challenge
  // wins, and a 401 with none counts as another status.
  HeaderValues challenges(reply, "WWW-Authenticate:");
  while (std::optional<std::string_view> header = challenges.Next()) {
    if (ParseChallenge(*header, auth)) return kReplyChallenge;
  }
  return kReplyOtherStatus;
}

bool ParseChallenge(std::string_view header, AuthState& auth) {
  const std::optional<DigestChallenge> digest = ReadDigestChallenge(header);
  if (!digest) return false;
  StoreValue(digest->realm, auth.realm);
  StoreValue(digest->nonce, auth.nonce);
  // Only a nonce that differs from the last one seen resets nonceCount; the same nonce challenged
  // again keeps its count.
  if (std::strcmp(auth.nonce, auth.previousNonce) != 0) {
    std::memcpy(auth.previousNonce, auth.nonce, sizeof auth.previousNonce);
    auth.nonceCount = 0;
  }
  // A fresh random client nonce, in hexadecimal, for every accepted challenge.
  std::snprintf(auth.cnonce, sizeof auth.cnonce, "%x", NextRandom());
  // Algorithm and qop keep their earlier values when the challenge omits them, whereas opaque is
  // cleared.
  if (digest->algorithm) StoreValue(*digest->algorithm, auth.algorithm);
  if (digest->qop) StoreValue(*digest->qop, auth.qop);
  StoreValue(digest->opaque.value_or(std::string_view()), auth.opaque);
  return true;
}

int BuildAuthorization(const AuthState& auth, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  out[0] = '\0';
  char nonceCount[16] = "";
  // nc appears only when a qop was given. It comes from the stored count, which this function does
  // not advance.
  if (auth.qop[0] != '\0') std::snprintf(nonceCount, sizeof nonceCount, "%09x", auth.nonceCount);
  DigestHex sessionKey, response;
  DigestSessionKey(auth.algorithm, auth.userName, auth.realm, auth.password, auth.nonce, auth.cnonce, sessionKey);
  DigestResponse(sessionKey, auth.nonce, nonceCount, auth.cnonce, auth.qop, "GET", auth.digestUri, "", response);
  size_t length = Append(out, capacity, 0,
                         "Authorization: Digest username=\"%s\",realm=\"%s\",nonce=\"%s\","
                         "uri=\"%s\",algorithm=\"%s\",response=\"%s\"",
                         auth.userName, auth.realm, auth.nonce, auth.digestUri, auth.algorithm, response);
  if (auth.opaque[0] != '\0') length = Append(out, capacity, length, ",opaque=\"%s\"", auth.opaque);
  if (auth.qop[0] != '\0') {
    length = Append(out, capacity, length, ",qop=%s,nc=%09x,cnonce=\"%s\"", auth.qop, auth.nonceCount, auth.cnonce);
  }
  length = Append(out, capacity, length, "\r\n");
  return static_cast<int>(length);
}

void HexDigest(const unsigned char digest[16], DigestHex& out) {
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    // High nibble first, so byte 0xA7 becomes "a7".
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  out[32] = '\0';
}

void DigestSessionKey(const char* algorithm, const char* userName, const char* realm, const char* password,
                      const char* nonce, const char* cnonce, DigestHex& out) {
  unsigned char digest[16];
  Md5().Add(userName).Colon().Add(realm).Colon().Add(password).Finish(digest);
  // The comparison ignores case, so both MD5-sess and md5-sess select the session variant.
  if (strcasecmp(algorithm, "md5-sess") == 0) {
    unsigned char first[16];
    std::memcpy(first, digest, sizeof first);
    Md5().Add(first, sizeof first).Colon().Add(nonce).Colon().Add(cnonce).Finish(digest);
  }
  HexDigest(digest, out);
}

void DigestResponse(const DigestHex& sessionKey, const char* nonce, const char* nonceCount, const char* cnonce,
                    const char* qop, const char* method, const char* digestUri, const char* entityBody,
                    DigestHex& out) {
  unsigned char digest[16];
  Md5 a2;
  a2.Add(method).Colon().Add(digestUri);
  // auth-int adds the hash of the entity body; BuildAuthorization passes an empty body.
  if (strcasecmp(qop, "auth-int") == 0) {
    DigestHex bodyHex;
    Md5().Add(entityBody).Finish(digest);
    HexDigest(digest, bodyHex);
    a2.Colon().Add(bodyHex);
  }
  a2.Finish(digest);
  DigestHex a2Hex;
  HexDigest(digest, a2Hex);

  Md5 response;
  response.Add(sessionKey).Colon().Add(nonce).Colon();
  // Without a qop the response is H(A1):nonce:H(A2), with no nc or cnonce.
  if (qop[0] != '\0') response.Add(nonceCount).Colon().Add(cnonce).Colon().Add(qop).Colon();
  response.Add(a2Hex).Finish(digest);
  HexDigest(digest, out);
}
