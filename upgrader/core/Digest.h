// HTTP Digest access authentication (RFC 2617) as the device's client:
// reading the reply's status line and challenge, and answering it.
#pragma once

#include <cstddef>
#include <string_view>

#include "UpgradeContext.h"

// Codes of ClassifyReply.
enum ReplyClass : int {
  kReplyNotHttp11 = -1,   // does not begin with "HTTP/1.1"
  kReplyNoStatus = -2,    // nothing after the protocol
  kReplyOk = 0,           // status 200
  kReplyChallenge = 1,    // status 401 with a usable Digest challenge (auth filled)
  kReplyOtherStatus = 2,  // any other status, or a 401 without a usable challenge
};

// Classifies a reply (every byte received); the first WWW-Authenticate header
// of a 401 that holds a usable Digest challenge is parsed into auth.
int ClassifyReply(std::string_view reply, AuthState& auth);

// Parses the value of one WWW-Authenticate header into auth. Fails, changing
// nothing, when it holds no usable Digest challenge (see ReadDigestChallenge).
// A new nonce restarts the nonce count; every success makes a new cnonce.
bool ParseChallenge(std::string_view header, AuthState& auth);

// Writes the "Authorization: Digest ..." line, "\r\n" included, cut to
// capacity - 1 characters; returns its length.
int BuildAuthorization(const AuthState& auth, char* out, size_t capacity);

// 32 lowercase hexadecimal digits and a terminating zero.
using DigestHex = char[33];

void HexDigest(const unsigned char digest[16], DigestHex& out);

// H(A1); a second MD5 over the raw first digest when the algorithm is "MD5-sess".
void DigestSessionKey(const char* algorithm, const char* userName, const char* realm, const char* password,
                      const char* nonce, const char* cnonce, DigestHex& out);

// request-digest over H(A1), the nonce and H(A2); with a qop also over nc, cnonce
// and qop; H(A2) covers the MD5 of the entity body when the qop is "auth-int".
void DigestResponse(const DigestHex& sessionKey, const char* nonce, const char* nonceCount, const char* cnonce,
                    const char* qop, const char* method, const char* digestUri, const char* entityBody, DigestHex& out);
