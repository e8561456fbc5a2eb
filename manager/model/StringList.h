// An ordered list of byte strings, each with an optional owned object.
//
// Every text is a byte string (std::string holding raw bytes); nothing is
// converted between character sets. Lookups ignore the letter case of the
// ASCII letters only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ListObject.h"

// Appends without sorting; lookups ignore case and take the first match. An
// entry "name=value" has a name and a value, split at its first "=".
class StringList {
 public:
  StringList() = default;
  StringList(StringList&&) noexcept = default;
  StringList& operator=(StringList&&) noexcept = default;
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;
  virtual ~StringList() = default;

  // Appends and gives the new index.
  int Add(std::string text);
  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }
  void Reserve(int count) { entries_.reserve(static_cast<std::size_t>(count)); }

  // Entry i; "List index out of bounds (i)" when i is not an index.
  const std::string& At(int index) const;
  // First entry whose whole text equals name, ignoring case; -1 when none.
  int IndexOf(std::string_view name) const;
  // First entry whose text before its first "=" equals name, ignoring case; -1 when none.
  int IndexOfName(std::string_view name) const;
  // Text after the first "=" of the entry IndexOfName finds; empty when none.
  std::string ValueOf(std::string_view name) const;
  // Text of entry i before its first "="; empty when the entry has no "=".
  std::string NameAt(int index) const;
  // Text of entry i after its first "="; empty when the entry has no "=".
  std::string ValueAt(int index) const;

  // One entry per line, as SplitLines reads them. Replaces the current entries.
  void SetText(std::string_view bytes);
  // Replaces the entries by texts (without objects).
  void AssignTexts(const std::vector<std::string_view>& texts);
  // Every entry followed by CR LF.
  std::string Text() const;

 protected:
  int AddObject(std::string text, std::unique_ptr<ListObject> object);
  ListObject* ObjectAt(int index) const;

 private:
  struct Entry {
    std::string text;
    std::unique_ptr<ListObject> object;
  };
  void CheckIndex(int index) const;
  std::vector<Entry> entries_;
};

// Lines of a text as the manager reads a file: a line ends at CR, LF or
// CR LF, and the text ends at its first zero byte.
std::vector<std::string_view> SplitLines(std::string_view bytes);

// The text of a "name=value" line before its first "="; empty when it has none.
std::string_view NamePart(std::string_view line);
// The text of a "name=value" line after its first "="; empty when it has none.
std::string_view ValuePart(std::string_view line);
