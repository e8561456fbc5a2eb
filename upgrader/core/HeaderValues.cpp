/*
 * Walks a reply's head from a cursor. The constructor skips the status line, TakeLine cuts one
 * line and advances, and Next yields each line starting with the name, stretched over its
 * continuation lines.
 */
#include "HeaderValues.h"

HeaderValues::HeaderValues(std::string_view reply, std::string_view name)
    : reply_(reply), name_(name), position_(reply.size()) {
  const size_t statusLineEnd = reply.find('\n');
  if (statusLineEnd != std::string_view::npos) position_ = statusLineEnd + 1;
}

std::string_view HeaderValues::TakeLine() {
  size_t end = reply_.find('\n', position_);
  if (end == std::string_view::npos) end = reply_.size();
  std::string_view line = reply_.substr(position_, end - position_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  position_ = end < reply_.size() ? end + 1 : end;
  return line;
}

bool HeaderValues::AtContinuation() const {
  return position_ < reply_.size() && (reply_[position_] == ' ' || reply_[position_] == '\t');
}

std::optional<std::string_view> HeaderValues::Next() {
  while (position_ < reply_.size()) {
    const size_t lineStart = position_;
    std::string_view line = TakeLine();
    if (line.empty()) {  // the end of the head
      // Moving to the end keeps later calls from reading the body.
      position_ = reply_.size();
      break;
    }
    if (line.substr(0, name_.size()) != name_) continue;
    const size_t valueStart = lineStart + name_.size();
    size_t valueEnd = lineStart + line.size();
    while (AtContinuation()) {
      const size_t continuationStart = position_;
      valueEnd = continuationStart + TakeLine().size();
    }
    // The blank after the colon stays: "Name: Digest a" and " b" give " Digest a\r\n b".
    return reply_.substr(valueStart, valueEnd - valueStart);
  }
  return std::nullopt;
}
