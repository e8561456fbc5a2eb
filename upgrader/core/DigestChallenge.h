// A Digest challenge as one WWW-Authenticate header states it, read before
// anything of it is used.
#pragma once

#include <optional>
#include <string_view>

struct DigestChallenge {
  std::string_view realm;
  std::string_view nonce;
  std::optional<std::string_view> algorithm;
  std::optional<std::string_view> qop;
  std::optional<std::string_view> opaque;
};

// Reads the value of one WWW-Authenticate header: a comma-separated list of
// challenges, each a scheme followed by name=value parameters. The first
// challenge whose scheme is "Digest" (in any case) counts; of its parameters
// realm, nonce, algorithm, qop and opaque are taken, by exact name, when
// their value is quoted (up to the next double quote), the first of each
// name. Nothing is returned when there is no Digest challenge, when it lacks
// realm or nonce, or when the header is malformed: a quote left open, or a
// value holding CR, LF or a zero byte, which would break the request line
// the values are copied into.
std::optional<DigestChallenge> ReadDigestChallenge(std::string_view header);
