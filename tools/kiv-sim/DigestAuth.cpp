/*
 * Checks HTTP Digest answers for the simulated device: it parses an Authorization value, issues
 * nonces and recomputes the expected response the way RFC 2617 defines it. Nonces are MD5 hex of a
 * secret drawn at construction plus a counter, kept in a bounded deque. Challenge and NonceIssued
 * lock the mutex around that deque and the counter. Accepts parses the header, checks each
 * parameter against the settings and the request, then tries every candidate HA1 from SessionKeys
 * and succeeds on the first match.
 */
#include "DigestAuth.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <vector>

namespace {

// Upper bound on remembered Fresh nonces: once a push makes 257, the oldest is dropped, so an
// answer to a nonce more than 256 challenges old is refused.
constexpr size_t kRememberedNonces = 256;

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Two lower-case digits per byte, high nibble first (byte 0xA5 gives "a5"); lower case matters
// because Accepts lowercases the client's response before comparing.
std::string HexOf(const unsigned char* bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 15];
  }
  return hex;
}

// The 16 raw digest bytes; SessionKeys needs these unencoded for the Raw session-key form.
std::string Md5Raw(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Splits at commas outside double quotes; inside quotes a backslash and its next character are
// copied as a pair, so an escaped quote does not end the quoting. a="x,y",b=1 gives [a="x,y"] and
// [b=1]; the result always has at least one piece, empty input giving one empty piece.
std::vector<std::string> SplitOutsideQuotes(const std::string& text) {
  std::vector<std::string> pieces;
  std::string current;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      current += c;
      current += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      pieces.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  pieces.push_back(current);
  return pieces;
}

// Only a value quoted at both ends is changed: the quotes go and each backslash escape becomes its
// character ("a\"b" in quotes gives a"b); a backslash right before the closing quote is kept as
// written.
std::string Unquote(const std::string& value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string plain;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    plain += value[i];
  }
  return plain;
}

// Empty text counts as not hex, so a missing nc fails the check in Accepts.
bool IsHexText(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Trims each comma piece and drops empty ones: "auth, auth-int," gives auth and auth-int.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  for (const std::string& piece : SplitOutsideQuotes(list))
    if (!Trim(piece).empty()) items.push_back(Trim(piece));
  return items;
}

}  // namespace

std::string Md5Hex(const std::string& data) {
  std::string raw = Md5Raw(data);
  return HexOf(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

// The scheme must be "Digest" in any letter case followed by a space or tab; bare "Digest" trims
// to six characters and is refused. Names are lowercased, and a repeated name refuses the whole
// header.
std::optional<std::map<std::string, std::string>> ParseDigestParameters(const std::string& headerValue) {
  std::string text = Trim(headerValue);
  if (text.size() < 7 || !EqualsIgnoringCase(text.substr(0, 6), "Digest") || (text[6] != ' ' && text[6] != '\t'))
    return std::nullopt;
  std::map<std::string, std::string> parameters;
  std::string last;
  for (const std::string& rawPiece : SplitOutsideQuotes(text.substr(7))) {
    std::string piece = Trim(rawPiece);
    if (piece.empty()) continue;
    size_t eq = piece.find('=');
    if (eq == std::string::npos) {
      // A continuation is refused when nothing bare precedes it, the previous value is empty, or
      // the piece holds a quote.
      if (last.empty() || parameters[last].empty() || piece.find('"') != std::string::npos) return std::nullopt;
      parameters[last] += "," + piece;
      continue;
    }
    std::string name = Trim(piece.substr(0, eq));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.empty() || parameters.count(name) != 0) return std::nullopt;
    std::string rawValue = Trim(piece.substr(eq + 1));
    parameters[name] = Unquote(rawValue);
    // Only a bare value can run on over a comma.
    last = rawValue.empty() || rawValue.front() == '"' ? std::string() : name;
  }
  return parameters;
}

DigestGuard::DigestGuard(DigestSettings settings) : settings_(std::move(settings)) {
  std::random_device device;
  // Seeds from random_device mixed with the steady clock; two 64-bit draws as decimal text form
  // the secret.
  std::mt19937_64 generator(device() ^
                            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  secret_ = std::to_string(generator()) + std::to_string(generator());
  // The first nonce uses counter 0; Fresh challenges pre-increment, so later nonces use 1, 2 and
  // so on and never repeat it.
  issued_.push_back(settings_.firstNonce.empty() ? Md5Hex(secret_ + ":0") : settings_.firstNonce);
}

std::string DigestGuard::Challenge() {
  std::string nonce;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Under Fixed the deque keeps only the construction nonce, so every challenge carries it.
    if (settings_.noncePolicy == NoncePolicy::Fresh) {
      issued_.push_back(Md5Hex(secret_ + ":" + std::to_string(++counter_)));
      if (issued_.size() > kRememberedNonces) issued_.pop_front();
    }
    nonce = issued_.back();
  }
  std::string value = "Digest realm=\"" + settings_.realm + "\", nonce=\"" + nonce + "\"";
  if (!settings_.algorithm.empty()) value += ", algorithm=\"" + settings_.algorithm + "\"";
  if (!settings_.qop.empty()) value += ", qop=\"" + settings_.qop + "\"";
  if (!settings_.opaque.empty()) value += ", opaque=\"" + settings_.opaque + "\"";
  return value;
}

bool DigestGuard::NonceIssued(const std::string& nonce) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(issued_.begin(), issued_.end(), nonce) != issued_.end();
}

// With no qop offered the client must send none. Offered "auth,auth-int": "AUTH-INT" passes (case
// ignored), "auth,auth-int" passes by exact match, "auth-int2" fails.
bool DigestGuard::QopAcceptable(const std::string& qop) const {
  if (settings_.qop.empty()) return qop.empty();
  // RFC 2617 requires one of the offered options; the whole offered list
  // echoed back unsplit is also taken, as the response is computed over it.
  if (qop == settings_.qop) return true;
  std::vector<std::string> offered = SplitList(settings_.qop);
  return std::any_of(offered.begin(), offered.end(), [&](const std::string& o) { return EqualsIgnoringCase(o, qop); });
}

bool DigestGuard::Accepts(const std::string& method, const std::string& target, const std::string& body,
                          const std::string& authorization) const {
  auto parameters = ParseDigestParameters(authorization);
  if (!parameters) return false;
  auto get = [&](const char* name) {
    auto found = parameters->find(name);
    return found == parameters->end() ? std::string() : found->second;
  };
  std::string nonce = get("nonce"), qop = get("qop"), nc = get("nc"), cnonce = get("cnonce");
  // A missing algorithm means MD5 on both sides, so an empty setting still accepts an explicit
  // "MD5".
  std::string algorithm = get("algorithm").empty() ? "MD5" : get("algorithm");
  std::string offeredAlgorithm = settings_.algorithm.empty() ? "MD5" : settings_.algorithm;
  if (get("username") != settings_.user || get("realm") != settings_.realm) return false;
  // The uri must equal the request target byte for byte, and the nonce must still be in the
  // remembered list.
  if (get("uri") != target || !NonceIssued(nonce)) return false;
  if (!EqualsIgnoringCase(algorithm, offeredAlgorithm)) return false;
  if (!settings_.opaque.empty() && get("opaque") != settings_.opaque) return false;
  if (!QopAcceptable(qop)) return false;
  // With qop the nc must be hex and the cnonce non-empty; its value is not compared to earlier
  // requests.
  if (!qop.empty() && (!IsHexText(nc) || cnonce.empty())) return false;

  std::string a2 = method + ":" + target;
  // auth-int adds the hash of the entity body to A2.
  if (EqualsIgnoringCase(qop, "auth-int")) a2 += ":" + Md5Hex(body);
  std::string ha2Hex = Md5Hex(a2);
  std::string response = get("response");
  // Lowercased so that upper-case hex from a client still matches.
  for (char& c : response) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& ha1Hex : SessionKeys(EqualsIgnoringCase(algorithm, "MD5-sess"), nonce, cnonce)) {
    std::string expected = qop.empty()
                               ? Md5Hex(ha1Hex + ":" + nonce + ":" + ha2Hex)
                               : Md5Hex(ha1Hex + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2Hex);
    if (response == expected) return true;
  }
  return false;
}

// Without -sess there is one key, hex H(user:realm:password). With -sess the Hex form, the Raw
// form, or under Both both are returned, and Accepts tries each.
std::vector<std::string> DigestGuard::SessionKeys(bool session, const std::string& nonce,
                                                  const std::string& cnonce) const {
  std::string first = Md5Raw(settings_.user + ":" + settings_.realm + ":" + settings_.password);
  std::string firstHex = HexOf(reinterpret_cast<const unsigned char*>(first.data()), first.size());
  if (!session) return {firstHex};
  std::vector<std::string> keys;
  // RFC 2617's text hashes the hexadecimal H(user:realm:password); its sample
  // code (and clients built from it) hashes the 16 raw bytes instead.
  if (settings_.sessionKey != SessionKeyForm::Raw) keys.push_back(Md5Hex(firstHex + ":" + nonce + ":" + cnonce));
  if (settings_.sessionKey != SessionKeyForm::Hex) keys.push_back(Md5Hex(first + ":" + nonce + ":" + cnonce));
  return keys;
}
