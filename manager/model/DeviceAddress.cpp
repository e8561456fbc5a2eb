/*
 * Checks a device address as typed and turns the first problem found into a message that ends by
 * saying what to type. Problem first looks at the whole text for a user name, a scheme or a path,
 * and for at most one colon with its port. HostProblem then tells a dotted IPv4 address from a
 * host name by looking at the last label.
 */
#include "DeviceAddress.h"

#include <algorithm>
#include <vector>

namespace {

const char* const kWhatToType =
    " Type a host name or an IPv4 address, followed by \":\" and a port when it is not 80 (eg 10.0.1.1:123).";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool AllDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit); }

// A decimal number without a sign or leading zeros, within max.
bool IsNumberUpTo(std::string_view text, unsigned max) {
  // A limit of five digits keeps the sum from overflowing, and a leading zero is refused, so "010"
  // fails while "0" passes.
  if (!AllDigits(text) || text.size() > 5 || (text.size() > 1 && text.front() == '0')) return false;
  unsigned value = 0;
  for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  return value <= max;
}

std::vector<std::string_view> Labels(std::string_view host) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = host.find('.', start);
    // Empty labels are kept: "a..b" gives "a", "" and "b", and IsHostLabel then refuses the empty
    // one.
    labels.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return labels;
    start = dot + 1;
  }
}

// Letters, digits and inner hyphens, 1 to 63 characters (RFC 1123).
bool IsHostLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  return std::all_of(label.begin(), label.end(), [](char c) { return IsLetter(c) || IsDigit(c) || c == '-'; });
}

std::string HostProblem(std::string_view host) {
  if (host.empty()) return "The host name is missing.";
  // A name whose last part is a number can only be an IPv4 address; the
  // resolver would read short or octal forms (10.1, 010.0.0.1) as some
  // other address than the one the user sees.
  if (host.back() == '.') host.remove_suffix(1);
  const std::vector<std::string_view> labels = Labels(host);
  if (AllDigits(labels.back())) {
    const bool dottedQuad = labels.size() == 4 && std::all_of(labels.begin(), labels.end(), [](std::string_view part) {
                              return IsNumberUpTo(part, 255);
                            });
    return dottedQuad ? "" : "An IPv4 address is four numbers from 0 to 255 separated by dots.";
  }
  if (host.size() > 253 || !std::all_of(labels.begin(), labels.end(), IsHostLabel))
    return "A host name holds only letters, digits, \"-\" and \".\".";
  return {};
}

std::string Problem(std::string_view address) {
  if (address.empty()) return "There is no address.";
  if (address.find('@') != std::string_view::npos) return "An address cannot hold a user name or password.";
  if (address.find_first_of("/?#") != std::string_view::npos) return "An address has no \"http://\" and no path.";
  // Without a colon, substr(0, npos) below passes the whole text on as the host.
  const std::size_t colon = address.find(':');
  if (colon != std::string_view::npos && address.find(':', colon + 1) != std::string_view::npos)
    return "An address holds one \":\" at most, before its port.";
  if (colon != std::string_view::npos) {
    const std::string_view port = address.substr(colon + 1);
    // IsNumberUpTo accepts "0", so zero is refused here; "80a", "65536" and the empty port of
    // "host:" also fail.
    if (!IsNumberUpTo(port, 65535) || port == "0") return "The port must be a number from 1 to 65535.";
  }
  return HostProblem(address.substr(0, colon));
}

}  // namespace

std::string DeviceAddressProblem(std::string_view address) {
  std::string problem = Problem(address);
  if (!problem.empty()) problem += kWhatToType;
  return problem;
}
