// The values of one header of an HTTP reply, read from the reply's head only:
// the lines after the status line up to the first empty line. A body never
// passes for a header.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

class HeaderValues {
 public:
  // name includes its colon, e.g. "WWW-Authenticate:"; it is matched at the
  // start of a line, in exact case.
  HeaderValues(std::string_view reply, std::string_view name);

  // The next value, in the order of the reply: the rest of the header's line
  // and its continuation lines (those that begin with a blank or a tab), with
  // the line breaks between them. A line ends at LF, and a CR before the LF
  // belongs to the line end.
  std::optional<std::string_view> Next();

 private:
  // The line from position, without its line end; position moves past it.
  std::string_view TakeLine();
  bool AtContinuation() const;

  std::string_view reply_;
  std::string_view name_;
  size_t position_;
};
