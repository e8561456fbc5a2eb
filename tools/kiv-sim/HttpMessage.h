// The small part of HTTP/1.x that the device speaks: one request per
// connection, a head of at most a few kilobytes, a body by Content-Length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // First header of that name, letter case ignored.
  std::optional<std::string> Header(const std::string& name) const;
};

// Length of the head (request line and headers, blank line included) within
// the bytes received so far, or none while the blank line has not arrived.
std::optional<size_t> FindHeadEnd(const std::string& received);

// Parses the head; none when it is malformed.
std::optional<HttpRequest> ParseRequestHead(const std::string& head);

// Body length the head announces: 0 without Content-Length, none when the
// value is not a plain decimal number.
std::optional<size_t> ContentLength(const HttpRequest& request);

std::string ReasonPhrase(int status);

// "HTTP/1.1 <status> <reason>", the headers given, Content-Length and
// Connection: close, then the body.
std::string BuildReply(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                       const std::string& body);
