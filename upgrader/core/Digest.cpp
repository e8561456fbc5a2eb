#include "Digest.h"

#include <openssl/evp.h>
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Platform.h"

namespace {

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

// Copies up to the next double quote or the end of the text, cut so that the
// field keeps its terminating zero.
void CopyQuotedValue(const char* value, char* field, size_t fieldSize) {
  size_t n = 0;
  while (value[n] != '\0' && value[n] != '"' && n + 1 < fieldSize) {
    field[n] = value[n];
    ++n;
  }
  field[n] = '\0';
}

// The value after the first occurrence of marker, or nullptr.
const char* FindValue(const char* text, const char* marker) {
  const char* found = std::strstr(text, marker);
  return found ? found + std::strlen(marker) : nullptr;
}

template <size_t N>
void StoreValue(const char* value, char (&field)[N]) {
  CopyQuotedValue(value, field, N);
}

// Appends formatted text, never beyond the capacity; returns the new length.
size_t Append(char* out, size_t capacity, size_t length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

size_t Append(char* out, size_t capacity, size_t length, const char* format, ...) {
  if (length + 1 >= capacity) return length;
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(out + length, capacity - length, format, args);
  va_end(args);
  if (written < 0) return length;
  size_t room = capacity - length - 1;
  return length + (static_cast<size_t>(written) < room ? static_cast<size_t>(written) : room);
}

}  // namespace

int ClassifyReply(const char* reply, AuthState& auth) {
  if (std::strncmp(reply, "HTTP/1.1", 8) != 0) return kReplyNotHttp11;
  const char* p = reply + 8;
  if (*p == '\0') return kReplyNoStatus;  // the character after the protocol is skipped unseen
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return kReplyNoStatus;
  if (std::strncmp(p, "200", 3) == 0) return kReplyOk;
  if (std::strncmp(p, "401", 3) != 0) return kReplyOtherStatus;
  const char* challenge = std::strstr(p + 3, "WWW-Authenticate:");
  if (challenge && ParseChallenge(challenge, auth)) return kReplyChallenge;
  return kReplyOtherStatus;
}

bool ParseChallenge(const char* text, AuthState& auth) {
  const char* realm = FindValue(text, "realm=\"");
  if (!realm) return false;
  StoreValue(realm, auth.realm);
  const char* nonce = FindValue(text, "nonce=\"");
  if (!nonce) return false;
  StoreValue(nonce, auth.nonce);
  if (std::strcmp(auth.nonce, auth.previousNonce) != 0) {
    std::memcpy(auth.previousNonce, auth.nonce, sizeof auth.previousNonce);
    auth.nonceCount = 0;
  }
  std::snprintf(auth.cnonce, sizeof auth.cnonce, "%x", NextRandom());
  if (const char* algorithm = FindValue(text, "algorithm=\"")) StoreValue(algorithm, auth.algorithm);
  if (const char* qop = FindValue(text, "qop=\"")) StoreValue(qop, auth.qop);
  if (const char* opaque = FindValue(text, "opaque=\"")) {
    StoreValue(opaque, auth.opaque);
  } else {
    auth.opaque[0] = '\0';
  }
  return true;
}

int BuildAuthorization(const AuthState& auth, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  out[0] = '\0';
  char nonceCount[16] = "";
  if (auth.qop[0] != '\0') std::snprintf(nonceCount, sizeof nonceCount, "%09x", auth.nonceCount);
  DigestHex sessionKey, response;
  DigestSessionKey(auth.algorithm, auth.userName, auth.realm, auth.password, auth.nonce,
                   auth.cnonce, sessionKey);
  DigestResponse(sessionKey, auth.nonce, nonceCount, auth.cnonce, auth.qop, "GET", auth.digestUri,
                 "", response);
  size_t length = Append(out, capacity, 0,
                         "Authorization: Digest username=\"%s\",realm=\"%s\",nonce=\"%s\","
                         "uri=\"%s\",algorithm=\"%s\",response=\"%s\"",
                         auth.userName, auth.realm, auth.nonce, auth.digestUri, auth.algorithm,
                         response);
  if (auth.opaque[0] != '\0') length = Append(out, capacity, length, ",opaque=\"%s\"", auth.opaque);
  if (auth.qop[0] != '\0') {
    length = Append(out, capacity, length, ",qop=%s,nc=%09x,cnonce=\"%s\"", auth.qop,
                    auth.nonceCount, auth.cnonce);
  }
  length = Append(out, capacity, length, "\r\n");
  return static_cast<int>(length);
}

void HexDigest(const unsigned char digest[16], DigestHex& out) {
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  out[32] = '\0';
}

void DigestSessionKey(const char* algorithm, const char* userName, const char* realm,
                      const char* password, const char* nonce, const char* cnonce,
                      DigestHex& out) {
  unsigned char digest[16];
  Md5().Add(userName).Colon().Add(realm).Colon().Add(password).Finish(digest);
  if (strcasecmp(algorithm, "md5-sess") == 0) {
    unsigned char first[16];
    std::memcpy(first, digest, sizeof first);
    Md5().Add(first, sizeof first).Colon().Add(nonce).Colon().Add(cnonce).Finish(digest);
  }
  HexDigest(digest, out);
}

void DigestResponse(const DigestHex& sessionKey, const char* nonce, const char* nonceCount,
                    const char* cnonce, const char* qop, const char* method,
                    const char* digestUri, const char* entityBody, DigestHex& out) {
  unsigned char digest[16];
  Md5 a2;
  a2.Add(method).Colon().Add(digestUri);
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
  if (qop[0] != '\0') response.Add(nonceCount).Colon().Add(cnonce).Colon().Add(qop).Colon();
  response.Add(a2Hex).Finish(digest);
  HexDigest(digest, out);
}
