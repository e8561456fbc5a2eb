#include "DigestChallenge.h"

#include <strings.h>

#include <cstring>

namespace {

// RFC 7230 token characters.
bool IsTokenChar(char c) {
  return c > ' ' && c < 127 && std::strchr("\"(),/:;<=>?@[\\]{}", c) == nullptr;
}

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

enum class ParamsEnd { NextChallenge, End, Malformed };

// Reads name=value parameters until the next challenge (a token not followed
// by "="), the end of the text or a malformed part. Quoted values of the
// names Digest uses go into the challenge, the first of each name.
ParamsEnd ReadParameters(ChallengeScanner& scanner, DigestChallenge* digest, bool& hasRealm,
                         bool& hasNonce) {
  for (;;) {
    scanner.SkipSpaceAndCommas();
    if (scanner.AtEnd()) return ParamsEnd::End;
    const size_t nameStart = scanner.Position();
    const std::string_view name = scanner.Token();
    if (name.empty()) return ParamsEnd::Malformed;
    scanner.SkipSpace();
    if (!scanner.Take('=')) {
      scanner.Rewind(nameStart);
      return ParamsEnd::NextChallenge;
    }
    scanner.SkipSpace();
    if (!scanner.Take('"')) {
      // an unquoted value (or a token68 such as "abc=="): not one Digest reads
      while (!scanner.AtEnd() && (IsTokenChar(scanner.Peek()) || scanner.Peek() == '=')) {
        scanner.Take(scanner.Peek());
      }
      continue;
    }
    const std::optional<std::string_view> value = scanner.QuotedRest();
    if (!value || HoldsLineBreakOrZero(*value)) return ParamsEnd::Malformed;
    if (!digest) continue;
    if (name == "realm" && !hasRealm) {
      digest->realm = *value;
      hasRealm = true;
    } else if (name == "nonce" && !hasNonce) {
      digest->nonce = *value;
      hasNonce = true;
    } else if (name == "algorithm" && !digest->algorithm) {
      digest->algorithm = *value;
    } else if (name == "qop" && !digest->qop) {
      digest->qop = *value;
    } else if (name == "opaque" && !digest->opaque) {
      digest->opaque = *value;
    }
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
    if (scanner.AtEnd()) return std::nullopt;
    const std::string_view scheme = scanner.Token();
    if (scheme.empty()) return std::nullopt;
    DigestChallenge digest;
    bool hasRealm = false, hasNonce = false;
    const bool isDigest = IsDigestScheme(scheme);
    const ParamsEnd end =
        ReadParameters(scanner, isDigest ? &digest : nullptr, hasRealm, hasNonce);
    if (end == ParamsEnd::Malformed) return std::nullopt;
    if (isDigest) {
      if (!hasRealm || !hasNonce) return std::nullopt;
      return digest;
    }
    if (end == ParamsEnd::End) return std::nullopt;
  }
}
