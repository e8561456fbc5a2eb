/*
 * Implements StringList. Each entry pairs a byte string with an optional owned object, and entries
 * are appended in order. Lookups scan from the front and ignore ASCII case: IndexOf compares the
 * whole text, and IndexOfName compares the part before the first "=". SetText and Text convert to
 * and from file text, with SplitLines supplying the lines and Text ending each entry with CR LF.
 */
#include "StringList.h"

#include "AsciiCase.h"
#include "VarnelError.h"

int StringList::Add(std::string text) { return AddObject(std::move(text), nullptr); }

void StringList::AssignTexts(const std::vector<std::string_view>& texts) {
  // Entries kept from before reuse their storage: a reader that refills a
  // list for every tag then hardly allocates.
  if (entries_.size() > texts.size()) entries_.resize(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i < entries_.size()) {
      entries_[i].text.assign(texts[i]);
      // A reused entry loses any object it held, so the list ends up with texts only, as a fresh
      // one would.
      entries_[i].object.reset();
    } else {
      entries_.push_back(Entry{std::string(texts[i]), nullptr});
    }
  }
}

int StringList::AddObject(std::string text, std::unique_ptr<ListObject> object) {
  entries_.push_back(Entry{std::move(text), std::move(object)});
  // Index of the new last entry; with 3 entries before the call it returns 3.
  return Count() - 1;
}

void StringList::CheckIndex(int index) const {
  // Throws instead of indexing, so every At and ObjectAt caller gets a VarnelError for -1 or for
  // Count().
  if (index < 0 || index >= Count()) throw VarnelError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& StringList::At(int index) const {
  CheckIndex(index);
  return entries_[static_cast<std::size_t>(index)].text;
}

ListObject* StringList::ObjectAt(int index) const {
  CheckIndex(index);
  return entries_[static_cast<std::size_t>(index)].object.get();
}

int StringList::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextIgnoringCase(entries_[static_cast<std::size_t>(i)].text, name)) return i;
  return -1;
}

int StringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string_view line = entries_[static_cast<std::size_t>(i)].text;
    const auto equals = line.find('=');
    // Entries without "=" never match here, whatever their text.
    if (equals != std::string_view::npos && SameTextIgnoringCase(line.substr(0, equals), name)) return i;
  }
  return -1;
}

std::string StringList::ValueOf(std::string_view name) const {
  const int index = IndexOfName(name);
  // A missing name and a name whose value is empty both give an empty string.
  return index < 0 ? std::string() : ValueAt(index);
}

std::string StringList::NameAt(int index) const { return std::string(NamePart(At(index))); }

std::string StringList::ValueAt(int index) const { return std::string(ValuePart(At(index))); }

void StringList::SetText(std::string_view bytes) {
  Clear();
  const std::vector<std::string_view> lines = SplitLines(bytes);
  entries_.reserve(lines.size());
  for (std::string_view line : lines) Add(std::string(line));
}

std::string StringList::Text() const {
  std::size_t size = 0;
  // Two extra bytes per entry for its CR LF, so the text is built with one allocation.
  for (const Entry& entry : entries_) size += entry.text.size() + 2;
  std::string text;
  text.reserve(size);
  for (const Entry& entry : entries_) {
    text += entry.text;
    text += "\r\n";
  }
  return text;
}

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  const auto zero = bytes.find('\0');
  // Everything from the first zero byte on is dropped.
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
    if (start < bytes.size() && bytes[start] == '\r') ++start;
    // CR then LF counts as one line end, so "a\r\nb" gives two lines and "a\r\rb" gives three, the
    // middle one empty; a final line end adds no empty line.
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

std::string_view NamePart(std::string_view line) {
  const auto equals = line.find('=');
  return equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
}

std::string_view ValuePart(std::string_view line) {
  const auto equals = line.find('=');
  return equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
}
