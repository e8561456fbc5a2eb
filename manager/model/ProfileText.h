// The text of a file in the Windows profile format ("[Section]" lines, then
// "Key=Value" lines), kept byte for byte. Section and key names match without
// regard to letter case and without the spaces around them; a key that
// appears more than once (also in a repeated section) reads as its first
// appearance. Changing a key rewrites the value of that one line and nothing
// else: comments, lines without "=", repeated keys and sections, spacing and
// line ends all stay as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class ProfileText {
 public:
  explicit ProfileText(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  // The value (without the spaces around it) of the first line of key in a
  // section named section; nothing when there is none.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Replaces the value of that first line. When the key is missing it is
  // added after the last line of the first section named section, and when
  // the section is missing too, both go at the end of the text. New lines
  // end like the text's first line (CR LF in a text without one).
  void SetValue(std::string_view section, std::string_view key, std::string_view value);

  const std::string& Bytes() const { return bytes_; }

 private:
  struct KeyLine;
  KeyLine FindKey(std::string_view section, std::string_view key) const;
  std::string LineEnd() const;

  std::string bytes_;
};
