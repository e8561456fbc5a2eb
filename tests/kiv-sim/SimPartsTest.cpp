// The simulator's pieces on their own: form bodies, page edits, request
// heads, image versions and the Digest check.
#include <gtest/gtest.h>

#include "DevicePage.h"
#include "DigestAuth.h"
#include "HttpMessage.h"
#include "SimDevice.h"
#include "TftpFetch.h"

namespace {

// Only the product is set; the other identity fields keep their defaults.
DeviceIdentity Identity() {
  DeviceIdentity identity;
  identity.product = "KIV-800";
  return identity;
}

// Covers '+' as a space, %XX escapes in either letter case, empty pieces between '&' skipped, an
// empty name kept, and malformed escapes left as literal text.
TEST(SimFormBody, DecodesPairsAndEscapes) {
  struct Case {
    std::string body;
    FormPairs pairs;
  } cases[] = {
      {"A=x+y&B=1&C=50%25", {{"A", "x y"}, {"B", "1"}, {"C", "50%"}}},
      {"n=%3d%2B&m=a%26b%3Dc", {{"n", "=+"}, {"m", "a&b=c"}}},
      {"a=1&&b=&=v", {{"a", "1"}, {"b", ""}, {"", "v"}}},
      {"bad=%zz%4", {{"bad", "%zz%4"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeFormBody(c.body), c.pairs) << c.body;
}

TEST(SimPage, UploadChangesInputsAndSelectedOptions) {
  std::string page = BuiltInPage(DeviceKindOption::Kiv800, Identity());
  // P73 has no option with value 9, and P2 is a password field.
  std::string changed = ApplyFormPairs(page, {{"P47", "pbx.local:5070"}, {"P57", "8"}, {"P73", "9"}, {"P2", "secret"}});
  EXPECT_NE(changed.find("NAME=\"P47\" SIZE=40 VALUE=\"pbx.local:5070\">"), std::string::npos);
  EXPECT_NE(changed.find("<OPTION VALUE=\"0\">PCMU</OPTION><OPTION VALUE=\"8\" SELECTED>PCMA</OPTION>"
                         "<OPTION VALUE=\"18\">G.729</OPTION>"),
            std::string::npos);
  // No option has the value 9: the drop-down keeps its choice.
  EXPECT_NE(changed.find("<OPTION VALUE=\"1\" SELECTED>RFC2833</OPTION>"), std::string::npos);
  // A password is never shown.
  EXPECT_EQ(changed.find("secret"), std::string::npos);
  // The password input gets an empty VALUE rather than the posted one.
  EXPECT_NE(changed.find("NAME=\"P2\" SIZE=20 VALUE=\"\""), std::string::npos);
  // Everything outside the changed tags stays byte for byte.
  EXPECT_EQ(ApplyFormPairs(page, {}), page);
}

// Covers pages written by hand: unquoted and lower-case attributes, repeated names, quotes in
// values, self-closing tags, names that differ in case, submit buttons, lower-case selects, '>'
// inside a quoted value and a tag cut off at the end.
TEST(SimPage, UploadHandlesHandWrittenPages) {
  struct Case {
    std::string page;
    FormPairs pairs;
    std::string expected;
  } cases[] = {
      {"<body><input name=a value=old><input name=a></body>",
       {{"a", "1"}, {"a", "2"}},
       "<body><input name=a VALUE=\"1\"><input name=a VALUE=\"2\"></body>"},
      {"<INPUT NAME=\"q\" VALUE=\"x\"/>", {{"q", "say \"hi\""}}, "<INPUT NAME=\"q\" VALUE=\"say &quot;hi&quot;\" />"},
      {"<INPUT NAME=\"Q\" VALUE=\"x\">", {{"q", "y"}}, "<INPUT NAME=\"Q\" VALUE=\"x\">"},
      {"<INPUT TYPE=submit NAME=go VALUE=Go>", {{"go", "x"}}, "<INPUT TYPE=submit NAME=go VALUE=Go>"},
      {"<select name=s><option value=0 selected>No</option><option value=1>Yes</option></select>",
       {{"s", "1"}},
       "<select name=s><option value=0>No</option><option value=1 SELECTED>Yes</option></select>"},
      {"<INPUT NAME=\"v\" VALUE=\"a>b\"><p>", {{"v", "c"}}, "<INPUT NAME=\"v\" VALUE=\"c\"><p>"},
      {"<INPUT NAME=\"cut", {{"cut", "x"}}, "<INPUT NAME=\"cut"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyFormPairs(c.page, c.pairs), c.expected) << c.page;
}

// The kind decides both the form's upload path and the body tag: the kiv800 page has a plain
// <body>, the qb4 page has a bgcolor attribute.
TEST(SimPage, KindDecidesBodyTagAndUploadPath) {
  std::string kiv = BuiltInPage(DeviceKindOption::Kiv800, Identity());
  std::string qb4 = BuiltInPage(DeviceKindOption::Qb4, Identity());
  EXPECT_NE(kiv.find("<body>"), std::string::npos);
  EXPECT_NE(kiv.find("action=\"/admin/avarnel.kiv\""), std::string::npos);
  EXPECT_EQ(qb4.find("<body>"), std::string::npos);
  EXPECT_NE(qb4.find("<body bgcolor="), std::string::npos);
  EXPECT_NE(qb4.find("action=\"/admin/halvorn.pbp\""), std::string::npos);
}

// The value sits between "</td><td>" after the label and the next "</td>".
TEST(SimPage, ReplacesTheValueBehindALabel) {
  std::string page = BuiltInPage(DeviceKindOption::Kiv800, Identity());
  std::string upgraded = ReplaceLabelledValue(page, "Software Version:", "6.0.2");
  EXPECT_NE(upgraded.find("Software Version:</td><td>6.0.2</td>"), std::string::npos);
  // The built-in page's version text 5.1.6 is gone after the replacement.
  EXPECT_EQ(upgraded.find("5.1.6"), std::string::npos);
  // A label that isn't on the page leaves the page unchanged.
  EXPECT_EQ(ReplaceLabelledValue(page, "Firmware:", "x"), page);
  // A label with no "</td><td>" after it also changes nothing.
  EXPECT_EQ(ReplaceLabelledValue("<td>Software Version:", "Software Version:", "x"), "<td>Software Version:");
  // A value cell with no closing "</td>" gets the new value appended at the end.
  EXPECT_EQ(ReplaceLabelledValue("Software Version:</td><td>", "Software Version:", "7"),
            "Software Version:</td><td>7");
}

TEST(SimImage, VersionIsTheTextAtOffset92) {
  // Builds 92 filler bytes and the version text, then pads with NULs up to total. A total below
  // the current length pads nothing.
  auto image = [](const std::string& version, size_t total) {
    std::string bytes(92, 'H');
    bytes += version;
    bytes.resize(std::max(total, bytes.size()), '\0');
    return bytes;
  };
  // The version ends at the first NUL, so bytes after the padding are ignored.
  EXPECT_EQ(ImageVersion(image("1.2.3", 128) + "tail"), "1.2.3");
  // The version is capped at 35 characters: 40 'v's give 35.
  EXPECT_EQ(ImageVersion(image(std::string(40, 'v'), 200)), std::string(35, 'v'));
  // With no NUL after it, the version runs to the end of the data.
  EXPECT_EQ(ImageVersion(image("9.9", 0)), "9.9");
  // Data that ends at offset 92 gives an empty version.
  EXPECT_EQ(ImageVersion(std::string(92, 'x')), "");
  EXPECT_EQ(ImageVersion(image("", 128)), "");
}

TEST(SimHttp, RequestHeads) {
  // The value "  b " shows that header values are returned without surrounding blanks.
  auto head = ParseRequestHead("GET /admin/advanced HTTP/1.1\r\nHost: 10.1.0.13\r\nX-A:  b \r\n\r\n");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->method, "GET");
  EXPECT_EQ(head->target, "/admin/advanced");
  // Header lookup ignores case: "host" finds "Host".
  EXPECT_EQ(head->Header("host"), "10.1.0.13");
  EXPECT_EQ(head->Header("X-A"), "b");
  // Rejected heads: a two-part request line, a doubled space, an unknown version, a bad character
  // in the method, a header without a colon, a control byte in the target, an empty head and extra
  // words after the version.
  for (const char* bad : {"GET /x\r\n\r\n", "GET  /x HTTP/1.1\r\n\r\n", "GET /x HTTP/2.0\r\n\r\n",
                          "G@T /x HTTP/1.1\r\n\r\n", "GET /x HTTP/1.1\r\nNoColon\r\n\r\n",
                          "GET /a\x01 HTTP/1.1\r\n\r\n", "\r\n\r\n", "GET /x HTTP/1.1 extra\r\n\r\n"})
    EXPECT_FALSE(ParseRequestHead(bad)) << bad;
  // The result is the offset just past the blank line. A bare LF ending is accepted: 14 characters
  // of request line plus two LFs give 16.
  EXPECT_EQ(FindHeadEnd("GET / HTTP/1.0\n\nbody"), 16u);
  // The CRLF head is 16 + 6 + 2 = 24 bytes, so the body starts at 24.
  EXPECT_EQ(FindHeadEnd("GET / HTTP/1.0\r\nA: b\r\n\r\nbody"), 24u);
  EXPECT_FALSE(FindHeadEnd("GET / HTTP/1.0\r\nA: b\r\n"));
}

TEST(SimUpgradeCommand, ReadsTheTftpSource) {
  auto source = ParseUpgradeTarget("/admin/upgrade?tftp://10.1.0.2:71/kiv11042.bin");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->host, "10.1.0.2");
  EXPECT_EQ(source->port, 71);
  EXPECT_EQ(source->file, "/kiv11042.bin");
  // Without a port, the standard TFTP port 69 is used.
  EXPECT_EQ(ParseUpgradeTarget("/admin/upgrade?tftp://10.1.0.2/f")->port, 69);
  // Refused: host names, port 0, ports above 65535, an empty port, a missing path, an empty file
  // name and schemes other than tftp.
  for (const char* bad :
       {"/admin/upgrade?tftp://host.example/f", "/admin/upgrade?tftp://10.1.0.2:0/f",
        "/admin/upgrade?tftp://10.1.0.2:99999/f", "/admin/upgrade?tftp://10.1.0.2:/f", "/admin/upgrade?tftp://10.1.0.2",
        "/admin/upgrade?tftp://10.1.0.2/", "/admin/upgrade?http://a/b"})
    EXPECT_FALSE(ParseUpgradeTarget(bad)) << bad;
}

// Expected responses below were computed independently of this code.
struct DigestCase {
  const char* name;
  std::string qop;
  std::string algorithm;
  // Which forms of the MD5-sess session key the guard accepts: hex, raw or both.
  SessionKeyForm sessionKey;
  std::string authorization;
  bool accepted;
};

// Fixed nonce "abc123nonce" and an empty opaque, so the answers need not echo an opaque value.
DigestGuard Guard(const DigestCase& c) {
  return DigestGuard({"admin", "secret", "KIV Administrator", c.qop, c.algorithm, "", NoncePolicy::Fixed, c.sessionKey,
                      "abc123nonce"});
}

// The fields every answer shares; each case adds algorithm, response and, where used, qop, nc and
// cnonce.
const std::string kHead =
    "Digest username=\"admin\",realm=\"KIV Administrator\",nonce=\"abc123nonce\",uri=\"/admin/advanced\",";

// The nc is hashed as the exact string sent. The same response with an eight-digit nc fails, and
// nc must be hex.
TEST(SimDigest, ChecksResponsesForReal) {
  const DigestCase cases[] = {
      {"nine-digit nc", "auth", "MD5", SessionKeyForm::Both,
       kHead + "algorithm=\"MD5\",response=\"49a26ce9f32ab7b703a00d17088ec17d\",qop=auth,nc=000000001,cnonce=\"1a2b\"",
       true},
      {"wrong response", "auth", "MD5", SessionKeyForm::Both,
       kHead + "algorithm=\"MD5\",response=\"49a26ce9f32ab7b703a00d17088ec17e\",qop=auth,nc=000000001,cnonce=\"1a2b\"",
       false},
      {"nc not as hashed", "auth", "MD5", SessionKeyForm::Both,
       kHead + "algorithm=\"MD5\",response=\"49a26ce9f32ab7b703a00d17088ec17d\",qop=auth,nc=00000001,cnonce=\"1a2b\"",
       false},
      {"nc not hex", "auth", "MD5", SessionKeyForm::Both,
       kHead + "algorithm=\"MD5\",response=\"49a26ce9f32ab7b703a00d17088ec17d\",qop=auth,nc=00000000g,cnonce=\"1a2b\"",
       false},
      {"session key over raw digest", "auth", "MD5-sess", SessionKeyForm::Both,
       kHead +
           "algorithm=\"MD5-sess\",response=\"6e6682799ceccf0c3becbc456b3f9135\",qop=auth,nc=000000001,cnonce=\"1a2b\"",
       true},
      {"raw session key refused when hex required", "auth", "MD5-sess", SessionKeyForm::Hex,
       kHead +
           "algorithm=\"MD5-sess\",response=\"6e6682799ceccf0c3becbc456b3f9135\",qop=auth,nc=000000001,cnonce=\"1a2b\"",
       false},
      {"session key over hex digest", "auth", "MD5-sess", SessionKeyForm::Hex,
       kHead +
           "algorithm=MD5-sess, response=\"552a0160e2f956ce32dcf01961391625\", qop=auth, nc=00000001, cnonce=\"1a2b\"",
       true},
      {"hex session key refused when raw required", "auth", "MD5-sess", SessionKeyForm::Raw,
       kHead +
           "algorithm=MD5-sess, response=\"552a0160e2f956ce32dcf01961391625\", qop=auth, nc=00000001, cnonce=\"1a2b\"",
       false},
      {"plain MD5 answer to an MD5-sess challenge", "auth", "MD5-sess", SessionKeyForm::Both,
       kHead + "algorithm=\"MD5\",response=\"49a26ce9f32ab7b703a00d17088ec17d\",qop=auth,nc=000000001,cnonce=\"1a2b\"",
       false},
      {"auth-int over the empty body", "auth-int", "MD5", SessionKeyForm::Both,
       kHead + "algorithm=MD5,response=\"78d4df2aee53afe79b0500a7db5d843d\",qop=auth-int,nc=00000001,cnonce=\"1a2b\"",
       true},
      {"no qop, no algorithm", "", "", SessionKeyForm::Both,
       kHead + "algorithm=\"\",response=\"bd5252a3a22d9a18532880efe91a762b\"", true},
      {"qop left out although offered", "auth", "MD5", SessionKeyForm::Both,
       kHead + "algorithm=\"MD5\",response=\"bd5252a3a22d9a18532880efe91a762b\"", false},
      {"offered list echoed unsplit", "auth,auth-int", "", SessionKeyForm::Both,
       kHead + "algorithm=\"\",response=\"b68e409c0043a00fa6188ccb3a041dd8\",qop=auth,auth-int,nc=000000001,cnonce="
               "\"1a2b\"",
       true},
      {"option not offered", "auth-int", "", SessionKeyForm::Both,
       kHead + "algorithm=\"\",response=\"49a26ce9f32ab7b703a00d17088ec17d\",qop=auth,nc=000000001,cnonce=\"1a2b\"",
       false},
      {"basic scheme", "auth", "MD5", SessionKeyForm::Both, "Basic YWRtaW46c2VjcmV0", false},
  };
  // Each case builds a new guard, so no state carries over from one answer to the next.
  for (const DigestCase& c : cases)
    EXPECT_EQ(Guard(c).Accepts("GET", "/admin/advanced", "", c.authorization), c.accepted) << c.name;
}

// The response covers method and URI. Changing the username, nonce or realm in an otherwise good
// answer must fail.
TEST(SimDigest, RejectsAnswersForAnotherRequestOrUser) {
  DigestCase c{"", "auth", "MD5", SessionKeyForm::Both, "", true};
  std::string good =
      kHead + "algorithm=\"MD5\",response=\"49a26ce9f32ab7b703a00d17088ec17d\",qop=auth,nc=000000001,cnonce=\"1a2b\"";
  EXPECT_TRUE(Guard(c).Accepts("GET", "/admin/advanced", "", good));
  EXPECT_FALSE(Guard(c).Accepts("GET", "/admin/upgrade", "", good));
  EXPECT_FALSE(Guard(c).Accepts("POST", "/admin/advanced", "", good));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    return text.replace(text.find(from), from.size(), to);
  };
  EXPECT_FALSE(Guard(c).Accepts("GET", "/admin/advanced", "", replaced("username=\"admin\"", "username=\"root\"")));
  EXPECT_FALSE(Guard(c).Accepts("GET", "/admin/advanced", "", replaced("abc123nonce", "forgednonce")));
  EXPECT_FALSE(Guard(c).Accepts("GET", "/admin/advanced", "", replaced("KIV Administrator", "Other")));
}

TEST(SimDigest, MatchesTheRfcExample) {
  // The sixth argument is the opaque value, which the challenge repeats and the answer must echo
  // back.
  DigestGuard guard({"Mufasa", "Circle Of Life", "testrealm@host.com", "auth,auth-int", "",
                     "5ccc069c403ebaf9f0171e9517f40e41", NoncePolicy::Fixed, SessionKeyForm::Both,
                     "dcd98b7102dd2f0e8b11d0f600bfb0c093"});
  std::string answer =
      "Digest username=\"Mufasa\",\r\n realm=\"testrealm@host.com\",\r\n nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
      "uri=\"/dir/index.html\", qop=auth, nc=00000001, cnonce=\"0a4f113b\", "
      "response=\"6629fae49393a05397450978507c4ef1\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";
  EXPECT_TRUE(guard.Accepts("GET", "/dir/index.html", "", answer));
  std::string challenge = guard.Challenge();
  EXPECT_EQ(challenge,
            "Digest realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
            "qop=\"auth,auth-int\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
  std::string withoutOpaque = answer.substr(0, answer.find(", opaque"));
  // The same answer without its opaque field is refused.
  EXPECT_FALSE(guard.Accepts("GET", "/dir/index.html", "", withoutOpaque));
}

TEST(SimDigest, FreshNoncesDifferAndStayValid) {
  // Fresh policy with no fixed nonce: each Challenge call issues a new nonce.
  DigestGuard guard({"admin", "secret", "R", "", "", "", NoncePolicy::Fresh, SessionKeyForm::Both, ""});
  std::string first = guard.Challenge(), second = guard.Challenge();
  EXPECT_NE(first, second);
  // Takes the text between 'nonce="' (7 characters) and the next quote.
  auto nonceOf = [](const std::string& challenge) {
    size_t start = challenge.find("nonce=\"") + 7;
    return challenge.substr(start, challenge.find('"', start) - start);
  };
  std::string nonce = nonceOf(first);
  std::string ha1 = Md5Hex("admin:R:secret");
  // With no qop, the response is MD5(HA1:nonce:HA2). The first nonce still works after a second
  // challenge was issued.
  std::string response = Md5Hex(ha1 + ":" + nonce + ":" + Md5Hex("GET:/admin/advanced"));
  EXPECT_TRUE(guard.Accepts("GET", "/admin/advanced", "",
                            "Digest username=\"admin\",realm=\"R\",nonce=\"" + nonce +
                                "\",uri=\"/admin/advanced\",response=\"" + response + "\""));
}

}  // namespace

#include "SimRunner.h"

namespace {

TEST(SimLogReader, ReadsBinaryRecordsAndLeavesAnUnfinishedOneOut) {
  // Each record is "KIND detail length", a newline, that many bytes and a closing newline. The
  // explicit length 34 keeps the NUL in the six-byte body.
  std::string log = std::string("HTTP-REQUEST 127.0.0.1:5 6\na\n\0b \n\n", 34) + "EVENT - 10\nreboot end\n" +
                    "TFTP-SENT 1.2.3.4:69 10\nshort";
  std::vector<SimLogRecord> records = ParseSimLog(log);
  // The TFTP record announces 10 bytes but only 5 follow, so it is left out.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, "HTTP-REQUEST");
  EXPECT_EQ(records[0].detail, "127.0.0.1:5");
  EXPECT_EQ(records[0].bytes, std::string("a\n\0b \n", 6));
  // An EVENT record's bytes are its text, here "reboot end".
  EXPECT_EQ(records[1].bytes, "reboot end");
  // A length that isn't a number yields no record.
  EXPECT_TRUE(ParseSimLog("EVENT - x\n").empty());
}

}  // namespace
