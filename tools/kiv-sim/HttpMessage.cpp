/*
 * Reads and writes HTTP/1.x messages for the simulator's server: FindHeadEnd finds where the head
 * ends in the bytes so far, ParseRequestHead splits it into request line and headers,
 * ContentLength gives the body size to read, and BuildReply frames a reply. Headers keep their
 * order, duplicates and spelling; lookups ignore letter case and return the first match.
 */
#include "HttpMessage.h"

#include <algorithm>
#include <cctype>

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Strips only spaces and tabs; SplitLines has already removed the CR of each line.
std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The tchar set of HTTP/1.1: letters, digits and these symbols; used for methods and header names.
bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsToken(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return IsTokenChar(c); });
}

// Accepts LF or CRLF endings and strips one CR per line. "A\r\n\r\n" gives "A" and one empty line;
// ParseRequestHead drops trailing empty lines.
std::vector<std::string> SplitLines(const std::string& head) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < head.size()) {
    size_t end = head.find('\n', start);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Needs exactly two spaces: "GET  / HTTP/1.1" leaves an empty target and is refused, and so is a
// target containing a space or a control character.
bool ParseRequestLine(const std::string& line, HttpRequest& request) {
  size_t first = line.find(' ');
  if (first == std::string::npos) return false;
  size_t second = line.find(' ', first + 1);
  if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos) return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  request.version = line.substr(second + 1);
  if (!IsToken(request.method) || request.target.empty()) return false;
  if (request.version != "HTTP/1.0" && request.version != "HTTP/1.1") return false;
  return std::none_of(request.target.begin(), request.target.end(),
                      [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

}  // namespace

std::optional<std::string> HttpRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoringCase(key, name)) return value;
  return std::nullopt;
}

// Takes whichever blank line comes first, CRLFCRLF or LFLF, and returns the offset just past it:
// "A\r\n\nB" has LFLF at 2, so the head is 4 bytes.
std::optional<size_t> FindHeadEnd(const std::string& received) {
  size_t crlf = received.find("\r\n\r\n");
  size_t lf = received.find("\n\n");
  std::optional<size_t> end;
  if (crlf != std::string::npos) end = crlf + 4;
  if (lf != std::string::npos && (!end || lf + 2 < *end)) end = lf + 2;
  return end;
}

std::optional<HttpRequest> ParseRequestHead(const std::string& head) {
  std::vector<std::string> lines = SplitLines(head);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return std::nullopt;
  HttpRequest request;
  if (!ParseRequestLine(lines[0], request)) return std::nullopt;
  // An empty line between headers or a folded line starting with a space has no valid name, so the
  // whole head is refused.
  for (size_t i = 1; i < lines.size(); ++i) {
    size_t colon = lines[i].find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string name = lines[i].substr(0, colon);
    if (!IsToken(name)) return std::nullopt;
    request.headers.emplace_back(name, Trim(lines[i].substr(colon + 1)));
  }
  return request;
}

std::optional<size_t> ContentLength(const HttpRequest& request) {
  auto value = request.Header("Content-Length");
  if (!value) return size_t{0};
  // At most 12 digits keeps stoull from overflowing; leading zeros pass ("007" gives 7). A
  // repeated Content-Length is not seen, as Header returns the first.
  if (value->empty() || value->size() > 12 ||
      !std::all_of(value->begin(), value->end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  return static_cast<size_t>(std::stoull(*value));
}

std::string ReasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      // Unlisted codes still get a phrase: 418 gives "Status 418".
      return "Status " + std::to_string(status);
  }
}

// Always adds its own Content-Length and Connection: close, so callers must not pass those headers
// or they are sent twice.
std::string BuildReply(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                       const std::string& body) {
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
  for (const auto& [name, value] : headers) reply += name + ": " + value + "\r\n";
  reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  reply += "Connection: close\r\n\r\n";
  reply += body;
  return reply;
}
