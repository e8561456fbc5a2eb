// Digest computations and the parsing of replies and challenges.
//
// Expected values computed independently with Python's hashlib, e.g. MD5-sess:
//   python3 -c "import hashlib as h; m=lambda s:h.md5(s).hexdigest();
//     a1=m(h.md5(b'Mufasa:testrealm@host.com:Circle Of Life').digest()
//          +b':dcd98b7102dd2f0e8b11d0f600bfb0c093:0a4f113b').encode();
//     a2=m(b'GET:/dir/index.html').encode();
//     print(m(a1+b':dcd98b7102dd2f0e8b11d0f600bfb0c093:00000001:0a4f113b:auth:'+a2))"
// auth-int replaces a2 with m(b'GET:/dir/index.html:'+m(b'').encode()); without a
// qop the response is m(a1+b':'+nonce+b':'+a2).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Digest.h"
#include "Platform.h"
#include "UpgradeContext.h"

namespace {

constexpr const char* kUser = "Mufasa";
constexpr const char* kRealm = "testrealm@host.com";
constexpr const char* kPassword = "Circle Of Life";
constexpr const char* kNonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
constexpr const char* kCnonce = "0a4f113b";
constexpr const char* kUri = "/dir/index.html";

// One row of the digest table: the algorithm and qop as a challenge would give them, the nonce
// count sent with the response, and the lowercase hex session key and response the two calls must
// produce. Empty algorithm and qop strings stand for parameters the challenge left out.
struct DigestCase {
  const char* name;
  const char* algorithm;
  const char* qop;
  const char* nonceCount;
  const char* sessionKey;
  const char* response;
};

// The rows show which inputs select which formula. An empty algorithm gives the same key and
// response as "MD5". "md5-SESS" gives the same values as "MD5-sess", so the session check ignores
// case. "auth-int" and an empty qop change only the response, while the key stays the plain MD5
// one.
const DigestCase kDigestCases[] = {
    {"Rfc2617Example", "MD5", "auth", "00000001", "939e7578ed9e3c518a452acee763bce9",
     "6629fae49393a05397450978507c4ef1"},
    {"NoAlgorithmIsMd5", "", "auth", "00000001", "939e7578ed9e3c518a452acee763bce9",
     "6629fae49393a05397450978507c4ef1"},
    {"Md5Sess", "MD5-sess", "auth", "00000001", "71f45625a6e5fcdd072ce44e8e101a01", "68c13aa36c0e5ab2e1e1e684dacc873b"},
    {"Md5SessAnyCase", "md5-SESS", "auth", "00000001", "71f45625a6e5fcdd072ce44e8e101a01",
     "68c13aa36c0e5ab2e1e1e684dacc873b"},
    {"AuthInt", "MD5", "auth-int", "00000001", "939e7578ed9e3c518a452acee763bce9", "5e6610ecf9ba3017a4870ad48e3ad30b"},
    {"NoQop", "MD5", "", "", "939e7578ed9e3c518a452acee763bce9", "670fd8c2df070c60b045671b8b24ff02"},
};

// Each row is checked in two steps: the key from DigestSessionKey is fed straight into
// DigestResponse, so a wrong key fails at the first assertion instead of showing only as a wrong
// response. The entity body passed is empty, which is what the auth-int value in the header
// comment hashes.
TEST(Digest, SessionKeyAndResponseMatchIndependentValues) {
  for (const DigestCase& c : kDigestCases) {
    // All rows run in one test, so the row name labels any failure.
    SCOPED_TRACE(c.name);
    DigestHex sessionKey, response;
    DigestSessionKey(c.algorithm, kUser, kRealm, kPassword, kNonce, kCnonce, sessionKey);
    EXPECT_STREQ(sessionKey, c.sessionKey);
    DigestResponse(sessionKey, kNonce, c.nonceCount, kCnonce, c.qop, "GET", kUri, "", response);
    EXPECT_STREQ(response, c.response);
  }
}

// The bytes mix 0x00, 0xff and pairs whose nibbles are swapped (0x5c and 0xc5, 0x3b and 0xb3).
// Swapping the nibble order, printing uppercase or dropping a leading zero would each change the
// expected text.
TEST(Digest, HexDigestIsLowercaseHighNibbleFirst) {
  const unsigned char bytes[16] = {0x00, 0x01, 0x9a, 0xf0, 0xff, 0x10, 0xab, 0xcd,
                                   0xef, 0x7e, 0x80, 0x08, 0x5c, 0xc5, 0x3b, 0xb3};
  DigestHex text;
  HexDigest(bytes, text);
  EXPECT_STREQ(text, "00019af0ff10abcdef7e80085cc53bb3");
}

// Fills only the fields every Authorization test shares. Algorithm, qop, opaque and nonceCount
// stay zeroed, so each test sets just what it checks. The strcpy calls rely on each field being
// large enough for these literals.
AuthState ExampleAuth() {
  AuthState auth{};
  std::strcpy(auth.userName, kUser);
  std::strcpy(auth.password, kPassword);
  std::strcpy(auth.realm, kRealm);
  std::strcpy(auth.nonce, kNonce);
  std::strcpy(auth.cnonce, "4d2");
  std::strcpy(auth.digestUri, "/admin/advanced");
  return auth;
}

// With qop set, opaque, an unquoted qop, nc and the quoted cnonce follow the response. The length
// check pins the return value to the number of characters written, without the terminating zero.
TEST(Digest, AuthorizationLineWithQopAndOpaque) {
  AuthState auth = ExampleAuth();
  std::strcpy(auth.algorithm, "MD5");
  std::strcpy(auth.qop, "auth");
  std::strcpy(auth.opaque, "5ccc069c403ebaf9f0171e9517f40e41");
  auth.nonceCount = 1;
  char line[1024];
  int length = BuildAuthorization(auth, line, sizeof line);
  // response over nc "000000001": nine digits are what the device protocol uses
  const std::string expected =
      "Authorization: Digest username=\"Mufasa\",realm=\"testrealm@host.com\","
      "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\",uri=\"/admin/advanced\",algorithm=\"MD5\","
      "response=\"1442b82723a762cd6e60f0f51fa2e28f\",opaque=\"5ccc069c403ebaf9f0171e9517f40e41\","
      "qop=auth,nc=000000001,cnonce=\"4d2\"\r\n";
  EXPECT_EQ(std::string(line), expected);
  EXPECT_EQ(length, static_cast<int>(expected.size()));
}

// With qop and opaque empty, the line ends after the response: no opaque, qop, nc or cnonce is
// written, and nonceCount 7 does not show. An empty algorithm is still written as algorithm="".
TEST(Digest, AuthorizationLineWithoutQopOrAlgorithm) {
  AuthState auth = ExampleAuth();
  auth.nonceCount = 7;
  char line[1024];
  BuildAuthorization(auth, line, sizeof line);
  EXPECT_EQ(std::string(line),
            "Authorization: Digest username=\"Mufasa\",realm=\"testrealm@host.com\","
            "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\",uri=\"/admin/advanced\",algorithm=\"\","
            "response=\"ca4bd78e98f0a3e1f0319044175e75c4\"\r\n");
}

// A 41-byte buffer prefilled with 'X' is given a limit of 40. The line is cut to 39 characters
// plus a terminating zero, 39 is returned, and the byte just past the limit keeps its 'X'.
TEST(Digest, AuthorizationLineNeverOverrunsItsBuffer) {
  AuthState auth = ExampleAuth();
  std::strcpy(auth.qop, "auth");
  char line[41];
  std::memset(line, 'X', sizeof line);
  int length = BuildAuthorization(auth, line, 40);
  EXPECT_EQ(length, 39);
  EXPECT_EQ(std::strlen(line), 39u);
  EXPECT_EQ(line[40], 'X');
}

struct ClassifyCase {
  const char* reply;
  int expected;
};

// A minimal usable challenge: HTTP/1.1, status 401, and a WWW-Authenticate header with the Digest
// scheme and both realm and nonce quoted.
const char kChallenge401[] =
    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"KIV\", nonce=\"abc\"\r\n\r\n";

// The rows follow the checks in order. The reply must start with exactly "HTTP/1.1", so case
// matters and HTTP/1.0 is rejected. Spaces and tabs are then skipped and a status must follow. 200
// gives kReplyOk. Any other status, and a 401 without the header, with a lowercase header name or
// without a nonce, gives kReplyOtherStatus.
TEST(ClassifyReply, StatusLines) {
  const ClassifyCase cases[] = {
      {"", kReplyNotHttp11},
      {"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"a\", nonce=\"b\"\r\n", kReplyNotHttp11},
      {"http/1.1 200 OK\r\n", kReplyNotHttp11},
      {"HTTP/1.1", kReplyNoStatus},
      {"HTTP/1.1 ", kReplyNoStatus},
      {"HTTP/1.1 \t \t", kReplyNoStatus},
      {"HTTP/1.1 200 OK\r\n\r\nbody", kReplyOk},
      {"HTTP/1.1x200", kReplyOk},  // the character after the protocol is not looked at
      {"HTTP/1.1 \t 200", kReplyOk},
      {"HTTP/1.1 20", kReplyOtherStatus},
      {"HTTP/1.1 404 Not Found\r\n\r\n", kReplyOtherStatus},
      {"HTTP/1.1 302 Found\r\nWWW-Authenticate: Digest realm=\"a\", nonce=\"b\"\r\n", kReplyOtherStatus},
      {"HTTP/1.1 401 Unauthorized\r\n\r\n", kReplyOtherStatus},
      {"HTTP/1.1 401 Unauthorized\r\nwww-authenticate: Digest realm=\"a\", nonce=\"b\"\r\n", kReplyOtherStatus},
      {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"a\"\r\n", kReplyOtherStatus},
      {kChallenge401, kReplyChallenge},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.reply);
    AuthState auth{};
    EXPECT_EQ(ClassifyReply(c.reply, auth), c.expected);
    // A nonce is stored only for a reply classified as a challenge; every other outcome leaves the
    // zeroed state as it was.
    EXPECT_EQ(auth.nonce[0] != '\0', c.expected == kReplyChallenge);
  }
}

// The challenge comes from a WWW-Authenticate header of the reply's head, its
// parameters are whole names, and a value that would carry a line break or a
// zero byte into the Authorization line makes the reply no challenge.
TEST(ClassifyReply, ChallengeIsReadFromItsHeaderOnly) {
  using namespace std::string_literals;
  // Each row appends to this status line the header and body text that decide its outcome.
  const std::string status = "HTTP/1.1 401 Unauthorized\r\n";
  // Empty realm and nonce strings in a row mean nothing may be stored for that reply.
  const struct {
    const char* name;
    std::string reply;
    int expected;
    const char* realm;  // stored when it is a challenge
    const char* nonce;
  } cases[] = {
      {"BasicWithDigestWordsInTheBody",
       status + "WWW-Authenticate: Basic realm=\"KIV\"\r\n\r\n"
                "<p>realm=\"KIV\" nonce=\"body\"</p>",
       kReplyOtherStatus, "", ""},
      {"HeaderTextInTheBody",
       status + "Content-Type: text/html\r\n\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\"", kReplyOtherStatus,
       "", ""},
      {"OtherHeaderEndingInTheName", status + "X-WWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n\r\n",
       kReplyOtherStatus, "", ""},
      {"NonceWithoutClosingQuote",
       status + "WWW-Authenticate: Digest realm=\"r\", nonce=\"abc\r\nX-Injected: yes\r\n\r\n", kReplyOtherStatus, "",
       ""},
      {"BareCrInAValue", status + "WWW-Authenticate: Digest realm=\"r\", nonce=\"ab\rcd\"\r\n\r\n", kReplyOtherStatus,
       "", ""},
      {"ZeroByteInAValue", status + "WWW-Authenticate: Digest realm=\"r\", nonce=\"ab\0cd\"\r\n\r\n"s,
       kReplyOtherStatus, "", ""},
      {"QuoteOpenAcrossAContinuationLine", status + "WWW-Authenticate: Digest realm=\"r\", nonce=\"ab\r\n cd\"\r\n\r\n",
       kReplyOtherStatus, "", ""},
      {"NotTheDigestScheme", status + "WWW-Authenticate: DigestX realm=\"r\", nonce=\"n\"\r\n\r\n", kReplyOtherStatus,
       "", ""},
      {"NonceAfterCnonce", status + "WWW-Authenticate: Digest realm=\"r\", cnonce=\"wrong\", nonce=\"right\"\r\n\r\n",
       kReplyChallenge, "r", "right"},
      {"RealmAfterALongerName",
       status + "WWW-Authenticate: Digest xrealm=\"wrong\", realm=\"right\", nonce=\"n\"\r\n\r\n", kReplyChallenge,
       "right", "n"},
      {"ParametersOnAContinuationLine",
       status + "WWW-Authenticate: Digest realm=\"r\",\r\n\tnonce=\"n\"\r\nServer: kiv\r\n\r\n", kReplyChallenge, "r",
       "n"},
      {"DigestAfterBasicInOneHeader",
       status + "WWW-Authenticate: Basic realm=\"b\", Digest realm=\"d\", nonce=\"n\"\r\n\r\n", kReplyChallenge, "d",
       "n"},
      {"DigestHeaderAfterABasicOne",
       status + "WWW-Authenticate: Basic realm=\"b\"\r\n"
                "WWW-Authenticate: digest realm=\"d\", nonce=\"n\"\r\n\r\n",
       kReplyChallenge, "d", "n"},
      {"BareLineFeeds", "HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\n\n",
       kReplyChallenge, "r", "n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each row, so a value stored by one row cannot pass for the next row's
    // result.
    AuthState auth{};
    EXPECT_EQ(ClassifyReply(c.reply, auth), c.expected);
    EXPECT_STREQ(auth.realm, c.realm);
    EXPECT_STREQ(auth.nonce, c.nonce);
  }
}

// SeedRandom makes the generated cnonce repeatable across runs, though the checks below only bound
// its form. A successful parse also copies the new nonce into previousNonce.
TEST(ParseChallenge, StoresEveryParameter) {
  SeedRandom(1234);
  AuthState auth{};
  ASSERT_TRUE(
      ParseChallenge(" Digest realm=\"KIV\", nonce=\"n1\", algorithm=\"MD5-sess\", qop=\"auth,auth-int\", "
                     "opaque=\"op\"",
                     auth));
  EXPECT_STREQ(auth.realm, "KIV");
  EXPECT_STREQ(auth.nonce, "n1");
  EXPECT_STREQ(auth.previousNonce, "n1");
  EXPECT_STREQ(auth.algorithm, "MD5-sess");
  EXPECT_STREQ(auth.qop, "auth,auth-int");  // a list is kept as one text
  EXPECT_STREQ(auth.opaque, "op");
  // cnonce: "%x" of a number from 0 to 32767
  size_t digits = std::strlen(auth.cnonce);
  EXPECT_GE(digits, 1u);
  EXPECT_LE(digits, 4u);
  EXPECT_EQ(std::strspn(auth.cnonce, "0123456789abcdef"), digits);
  // strspn has shown the text is all hex digits, so stoul reads all of it; 32767 is 0x7fff, which
  // is why four digits are the most allowed.
  EXPECT_LE(std::stoul(auth.cnonce, nullptr, 16), 32767u);
}

// A challenge that cannot be used changes nothing of the state.
TEST(ParseChallenge, UnusableChallengesChangeNothing) {
  // Each header fails for one reason: no realm, no nonce, unquoted values, an unclosed quote, a
  // semicolon between parameters, the Basic scheme, or no text at all.
  const char* unusable[] = {
      "Digest nonce=\"n\"",
      "Digest realm=\"new\"",
      "Digest realm=KIV, nonce=abc",  // unquoted values are not read
      "Digest realm=\"new\", nonce=\"unterminated",
      "Digest realm=\"new\"; nonce=\"n\"",
      "Basic realm=\"new\", nonce=\"n\"",
      "",
  };
  for (const char* header : unusable) {
    SCOPED_TRACE(header);
    // The state is seeded with an old realm, nonce, cnonce and count, so any field written before
    // a parse fails would show in the checks below.
    AuthState auth{};
    std::strcpy(auth.realm, "old");
    std::strcpy(auth.nonce, "oldnonce");
    std::strcpy(auth.cnonce, "1a");
    auth.nonceCount = 3;
    EXPECT_FALSE(ParseChallenge(header, auth));
    EXPECT_STREQ(auth.realm, "old");
    EXPECT_STREQ(auth.nonce, "oldnonce");
    EXPECT_STREQ(auth.cnonce, "1a");
    EXPECT_EQ(auth.nonceCount, 3u);
  }
}

// A second challenge that lacks algorithm, qop and opaque keeps the first challenge's algorithm
// and qop but empties its opaque.
TEST(ParseChallenge, OptionalParametersKeepOrClearTheirFields) {
  AuthState auth{};
  ASSERT_TRUE(ParseChallenge("Digest realm=\"r\", nonce=\"n1\", algorithm=\"MD5\", qop=\"auth\", opaque=\"o\"", auth));
  ASSERT_TRUE(ParseChallenge("Digest realm=\"r\", nonce=\"n2\"", auth));
  EXPECT_STREQ(auth.algorithm, "MD5");  // kept
  EXPECT_STREQ(auth.qop, "auth");       // kept
  EXPECT_STREQ(auth.opaque, "");        // cleared
}

// Values of 300 characters show the storage limits. Realm, nonce, previousNonce and opaque keep
// 127 characters, and algorithm and qop keep 15. Longer text is cut, not rejected, and the parse
// still succeeds.
TEST(ParseChallenge, ValuesAreCutToTheirFields) {
  const std::string longValue(300, 'v');
  AuthState auth{};
  const std::string text = "Digest realm=\"" + longValue + "\", nonce=\"" + longValue + "\", algorithm=\"" + longValue +
                           "\", qop=\"" + longValue + "\", opaque=\"" + longValue + "\"";
  ASSERT_TRUE(ParseChallenge(text.c_str(), auth));
  EXPECT_EQ(std::string(auth.realm), longValue.substr(0, 127));
  EXPECT_EQ(std::string(auth.nonce), longValue.substr(0, 127));
  EXPECT_EQ(std::string(auth.previousNonce), longValue.substr(0, 127));
  EXPECT_EQ(std::string(auth.opaque), longValue.substr(0, 127));
  EXPECT_EQ(std::string(auth.algorithm), longValue.substr(0, 15));
  EXPECT_EQ(std::string(auth.qop), longValue.substr(0, 15));
}

// A repeated nonce leaves nonceCount as it was (5 here). A different nonce resets the count to 0
// and becomes previousNonce.
TEST(ParseChallenge, SameNonceKeepsTheCountNewNonceRestartsIt) {
  AuthState auth{};
  ASSERT_TRUE(ParseChallenge("Digest realm=\"r\", nonce=\"n1\"", auth));
  auth.nonceCount = 5;
  ASSERT_TRUE(ParseChallenge("Digest realm=\"r\", nonce=\"n1\"", auth));
  EXPECT_EQ(auth.nonceCount, 5u);
  ASSERT_TRUE(ParseChallenge("Digest realm=\"r\", nonce=\"n2\"", auth));
  EXPECT_EQ(auth.nonceCount, 0u);
  EXPECT_STREQ(auth.previousNonce, "n2");
}

}  // namespace
