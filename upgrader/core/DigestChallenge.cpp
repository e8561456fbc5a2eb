#include "DigestChallenge.h"

#include <strings.h>

#include <cstring>

namespace {

// RFC 7230 token characters.
bool IsTokenChar(char c) { return c > ' ' && c < 127 && std::strchr("\"(),/:;<=>?@[\\]{}", c) == nullptr; }

// Blanks, and the line breaks of continuation lines.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool HoldsLineBreakOrZero(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A left-to-right reader over the header's value.
class ChallengeScanner {
 public:
  explicit ChallengeScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek() const { return text_[position_]; }
  size_t Position() const { return position_; }
  void Rewind(size_t position) { position_ = position; }

  void SkipSpace() {
    while (!AtEnd() && IsSpace(Peek())) ++position_;
  }
  void SkipSpaceAndCommas() {
    while (!AtEnd() && (IsSpace(Peek()) || Peek() == ',')) ++position_;
  }
  bool Take(char c) {
    if (AtEnd() || Peek() != c) return false;
    ++position_;
    return true;
  }
  // An unquoted value, or a token68 such as "abc==".
  void SkipUnquotedValue() {
    while (!AtEnd() && (IsTokenChar(Peek()) || Peek() == '=')) ++position_;
  }
  std::string_view Token() {
    const size_t start = position_;
    while (!AtEnd() && IsTokenChar(Peek())) ++position_;
    return text_.substr(start, position_ - start);
  }
  // After the opening quote: up to the closing quote, which is passed.
  std::optional<std::string_view> QuotedRest() {
    const size_t close = text_.find('"', position_);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view value = text_.substr(position_, close - position_);
    position_ = close + 1;
    return value;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// The parameters Digest reads, the first of each name.
struct DigestParameters {
  std::optional<std::string_view> realm, nonce, algorithm, qop, opaque;

  void Take(std::string_view name, std::string_view value) {
    std::optional<std::string_view>* slot = name == "realm"       ? &realm
                                            : name == "nonce"     ? &nonce
                                            : name == "algorithm" ? &algorithm
                                            : name == "qop"       ? &qop
                                            : name == "opaque"    ? &opaque
                                                                  : nullptr;
    if (slot && !*slot) *slot = value;
  }
};

enum class ParametersEnd { NextChallenge, End, Malformed };

// Reads name=value parameters until the next challenge (a token not followed
// by "="), the end of the text or a malformed part; quoted values go to
// parameters when it is given.
ParametersEnd ReadParameters(ChallengeScanner& scanner, DigestParameters* parameters) {
  for (;;) {
    scanner.SkipSpaceAndCommas();
    if (scanner.AtEnd()) return ParametersEnd::End;
    const size_t nameStart = scanner.Position();
    const std::string_view name = scanner.Token();
    if (name.empty()) return ParametersEnd::Malformed;
    scanner.SkipSpace();
    if (!scanner.Take('=')) {
      scanner.Rewind(nameStart);
      return ParametersEnd::NextChallenge;
    }
    scanner.SkipSpace();
    if (!scanner.Take('"')) {
      scanner.SkipUnquotedValue();  // none of the values Digest reads here
      continue;
    }
    const std::optional<std::string_view> value = scanner.QuotedRest();
    if (!value || HoldsLineBreakOrZero(*value)) return ParametersEnd::Malformed;
    if (parameters) parameters->Take(name, *value);
  }
}

bool IsDigestScheme(std::string_view scheme) {
  return scheme.size() == 6 && strncasecmp(scheme.data(), "Digest", 6) == 0;
}

}  // namespace

std::optional<DigestChallenge> ReadDigestChallenge(std::string_view header) {
  ChallengeScanner scanner(header);
  for (;;) {
    scanner.SkipSpaceAndCommas();
    const std::string_view scheme = scanner.Token();
    if (scheme.empty()) return std::nullopt;  // the end, or not a challenge
    DigestParameters parameters;
    const bool digest = IsDigestScheme(scheme);
    const ParametersEnd end = ReadParameters(scanner, digest ? &parameters : nullptr);
    if (end == ParametersEnd::Malformed) return std::nullopt;
    if (digest) {
      if (!parameters.realm || !parameters.nonce) return std::nullopt;
      return DigestChallenge{*parameters.realm, *parameters.nonce, parameters.algorithm, parameters.qop,
                             parameters.opaque};
    }
    if (end == ParametersEnd::End) return std::nullopt;
  }
}
