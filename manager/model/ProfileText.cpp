#include "ProfileText.h"

#include "AsciiCase.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the text: its content runs from Start to ContentEnd, its line
// end (CR LF, LF, CR or none at the end of the text) from there to End.
struct Line {
  std::size_t Start = 0;
  std::size_t ContentEnd = 0;
  std::size_t End = 0;
};

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {
    // A byte-order mark that an editor put in front belongs to no line.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") next_ = 3;
  }

  bool Next(Line& line) {
    if (next_ >= text_.size()) return false;
    line.Start = next_;
    std::size_t i = next_;
    while (i < text_.size() && text_[i] != '\r' && text_[i] != '\n') ++i;
    line.ContentEnd = i;
    if (i < text_.size() && text_[i] == '\r') ++i;
    if (i < text_.size() && text_[i] == '\n') ++i;
    line.End = next_ = i;
    return true;
  }

  std::string_view Content(const Line& line) const { return text_.substr(line.Start, line.ContentEnd - line.Start); }

 private:
  std::string_view text_;
  std::size_t next_ = 0;
};

// The name of a "[name]" line; nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view content) {
  content = Trimmed(content);
  if (content.empty() || content.front() != '[') return std::nullopt;
  const auto close = content.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trimmed(content.substr(1, close - 1));
}

bool IsComment(std::string_view content) {
  content = Trimmed(content);
  return !content.empty() && (content.front() == ';' || content.front() == '#');
}

}  // namespace

// Where the value of a key's line lies in the text, without the spaces
// around it; an empty value sits right after the "=".
struct ProfileText::KeyLine {
  bool Found = false;
  std::size_t ValueStart = 0;
  std::size_t ValueEnd = 0;
  // When not found: the end of the first section of that name, if any.
  bool SectionFound = false;
  Line SectionLastLine;
};

ProfileText::KeyLine ProfileText::FindKey(std::string_view section, std::string_view key) const {
  KeyLine result;
  LineReader reader(bytes_);
  Line line;
  bool inSection = false;
  bool inFirstSection = false;
  while (reader.Next(line)) {
    const std::string_view content = reader.Content(line);
    if (const auto name = SectionName(content)) {
      inSection = SameTextIgnoringCase(*name, section);
      inFirstSection = inSection && !result.SectionFound;
      if (inFirstSection) {
        result.SectionFound = true;
        result.SectionLastLine = line;
      }
      continue;
    }
    if (!inSection) continue;
    if (inFirstSection && !Trimmed(content).empty()) result.SectionLastLine = line;
    const auto equals = content.find('=');
    if (equals == std::string_view::npos || IsComment(content) ||
        !SameTextIgnoringCase(Trimmed(content.substr(0, equals)), key))
      continue;
    const std::string_view after = content.substr(equals + 1);
    const std::string_view value = Trimmed(after);
    result.Found = true;
    result.ValueStart = line.Start + equals + 1 + (value.empty() ? 0 : value.data() - after.data());
    result.ValueEnd = result.ValueStart + value.size();
    return result;
  }
  return result;
}

std::optional<std::string> ProfileText::Value(std::string_view section, std::string_view key) const {
  const KeyLine found = FindKey(section, key);
  if (!found.Found) return std::nullopt;
  return bytes_.substr(found.ValueStart, found.ValueEnd - found.ValueStart);
}

std::string ProfileText::LineEnd() const {
  LineReader reader(bytes_);
  Line line;
  if (reader.Next(line) && line.End > line.ContentEnd)
    return bytes_.substr(line.ContentEnd, line.End - line.ContentEnd);
  return "\r\n";
}

void ProfileText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const KeyLine found = FindKey(section, key);
  if (found.Found) {
    bytes_.replace(found.ValueStart, found.ValueEnd - found.ValueStart, value);
    return;
  }
  const std::string end = LineEnd();
  std::string added = std::string(key) + "=" + std::string(value) + end;
  std::size_t at = bytes_.size();
  if (found.SectionFound) {
    at = found.SectionLastLine.End;
  } else {
    added = "[" + std::string(section) + "]" + end + added;
  }
  // The line before may be the last one of a text without a final line end.
  if (at > 0 && bytes_[at - 1] != '\n' && bytes_[at - 1] != '\r') added = end + added;
  bytes_.insert(at, added);
}
