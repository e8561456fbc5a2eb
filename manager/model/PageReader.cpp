/*
 * Walks one page held as a view with a single cursor, position_: NextTag and NextText move it
 * forward and hand back views into the page. ReadDeviceKind rewinds to the start; ReadSettings
 * goes on from wherever the cursor stands and hands each INPUT or SELECT to ReadInput or
 * ReadSelect. Each tag these loops read is split by SplitAttributes into tagAttributes_, so
 * attribute lookups answer for the last split tag; only the password check rereads the raw tag,
 * with browser-like rules.
 */
#include "PageReader.h"

#include <memory>

#include "AsciiCase.h"
#include "IntegerText.h"
#include "VarnelError.h"

namespace {

// The place in "Unknown device type (Varnel, line 242)" is part of the text
// users are shown.
const char* const kUnknownKindPlace = "Varnel";
constexpr int kUnknownKindLine = 242;

std::string_view TagInside(std::string_view tag) {
  return tag.size() < 2 ? std::string_view() : tag.substr(1, tag.size() - 2);
}

std::string_view TagNameAsWritten(std::string_view tag) {
  const std::string_view inside = TagInside(tag);
  // Only a space ends the name, so "</FORM>" gives "/FORM" and a tag with no space is all name.
  return inside.substr(0, inside.find(' '));
}

std::string_view Unquoted(std::string_view value) {
  if (!value.empty() && value.front() == '"')
    return value.size() < 2 ? std::string_view() : value.substr(1, value.size() - 2);
  return value;
}

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

std::string_view TrimmedHtmlSpace(std::string_view text) {
  while (!text.empty() && IsHtmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsHtmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

void SkipHtmlSpace(std::string_view text, std::size_t& at) {
  while (at < text.size() && IsHtmlSpace(text[at])) ++at;
}

struct HtmlAttribute {
  std::string_view name;
  std::string_view value;  // without its quotes
};

// The attribute that starts at or after at in the inside of a tag, read the
// way a browser reads it: white space around "=", single, double or no
// quotes. Moves at past it.
HtmlAttribute NextHtmlAttribute(std::string_view inside, std::size_t& at) {
  while (at < inside.size() && (IsHtmlSpace(inside[at]) || inside[at] == '/')) ++at;
  HtmlAttribute attribute;
  const std::size_t nameStart = at;
  while (at < inside.size() && !IsHtmlSpace(inside[at]) && inside[at] != '=' && inside[at] != '/') ++at;
  attribute.name = inside.substr(nameStart, at - nameStart);
  SkipHtmlSpace(inside, at);
  // An attribute written without "=", such as "checked", has an empty value.
  if (at == inside.size() || inside[at] != '=') return attribute;
  ++at;
  SkipHtmlSpace(inside, at);
  const char quote = at < inside.size() ? inside[at] : '\0';
  const bool quoted = quote == '"' || quote == '\'';
  const std::size_t valueStart = quoted ? at + 1 : at;
  std::size_t valueEnd = valueStart;
  while (valueEnd < inside.size() && (quoted ? inside[valueEnd] != quote : !IsHtmlSpace(inside[valueEnd]))) ++valueEnd;
  attribute.value = inside.substr(valueStart, valueEnd - valueStart);
  // Past the closing quote; a quote never closed runs the value to the end of the tag.
  at = quoted && valueEnd < inside.size() ? valueEnd + 1 : valueEnd;
  return attribute;
}

// Whether a tag declares TYPE=password in any letter case, quoting or
// spacing a browser accepts. The reader's own attribute rules are narrower;
// a password they miss would be stored and sent back.
bool DeclaresPasswordType(std::string_view tag) {
  const std::string_view inside = TagInside(tag);
  std::size_t at = 0;
  while (at < inside.size() && !IsHtmlSpace(inside[at])) ++at;  // the tag's name
  // Each call consumes at least one character while at is short of the end, so this loop always
  // ends.
  while (at < inside.size()) {
    const HtmlAttribute attribute = NextHtmlAttribute(inside, at);
    if (SameTextIgnoringCase(attribute.name, "Type") &&
        SameTextIgnoringCase(TrimmedHtmlSpace(attribute.value), "Password"))
      return true;
  }
  return false;
}

}  // namespace

DeviceKind PageReader::ReadDeviceKind() {
  // Rewinding makes the answer the first tag that is "<BODY>" or starts "<BODY ", whatever was
  // read before; the cursor is left after it, so ReadSettings can follow on.
  position_ = 0;
  while (!AtPageEnd()) {
    const std::string_view tag = NextTag();
    if (SameTextIgnoringCase(tag, "<BODY>")) return DeviceKind::Kiv800;
    if (tag.size() >= 6 && SameTextIgnoringCase(tag.substr(0, 6), "<BODY ")) return DeviceKind::Qb4;
  }
  RaiseAssertion("Unknown device type", kUnknownKindPlace, kUnknownKindLine);
}

SettingsList PageReader::ReadSettings() {
  SettingsList settings;
  // A device that drops the connection half way leaves a page that still
  // reads, with some of the settings: the page counts only when the form
  // it was read from was seen to end, or the whole document.
  bool formEnded = false;
  bool documentEnded = false;
  while (!AtPageEnd()) {
    const std::string_view tag = NextTag();
    // Every tag is split, so the lookups in ReadInput and ReadSelect see this tag's attributes.
    SplitAttributes(TagAttributeText(tag));
    const std::string_view tagName = TagNameAsWritten(tag);
    if (SameTextIgnoringCase(tagName, "INPUT")) {
      ReadInput(tag, settings);
      formEnded = false;
    } else if (SameTextIgnoringCase(tagName, "SELECT")) {
      ReadSelect(settings);
      formEnded = false;
    } else if (SameTextIgnoringCase(tagName, "/FORM")) {
      formEnded = true;
    } else if (SameTextIgnoringCase(tagName, "/HTML")) {
      documentEnded = true;
    }
  }
  if (!formEnded && !documentEnded) throw VarnelError("Page cut short: it ends before the end of its form. Try again.");
  return settings;
}

std::string_view PageReader::NextTag() {
  if (AtPageEnd()) return std::string_view();
  const auto open = page_.find('<', position_);
  if (open == std::string_view::npos) {
    position_ = page_.size();
    return std::string_view();
  }
  // A ">" inside a double-quoted value does not end the tag.
  std::size_t at = open;
  bool inQuotes = false;
  while (at < page_.size() && (page_[at] != '>' || inQuotes)) {
    if (page_[at] == '"') inQuotes = !inQuotes;
    ++at;
  }
  // Without a ">" the tag runs to the page end and the cursor stops there, which ends every
  // reading loop.
  if (at < page_.size()) ++at;  // the closing ">"
  position_ = at;
  return page_.substr(open, at - open);
}

std::string_view PageReader::NextText() {
  if (AtPageEnd()) return std::string_view();
  const std::size_t start = position_;
  // Inside an OPTION this is its visible text, taken as it stands, spaces included.
  std::size_t end = page_.find('<', start);
  if (end == std::string_view::npos) end = page_.size();
  position_ = end;
  return page_.substr(start, end - start);
}

std::string PageReader::TagName(std::string_view tag) { return AsciiUpperCase(TagNameAsWritten(tag)); }

std::string_view PageReader::TagAttributeText(std::string_view tag) {
  const std::string_view inside = TagInside(tag);
  const auto space = inside.find(' ');
  return space == std::string_view::npos ? std::string_view() : inside.substr(space + 1);
}

void PageReader::SplitAttributes(std::string_view text) {
  tokens_.clear();
  while (!text.empty()) {
    const auto first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    bool inQuotes = false;
    std::size_t end = 0;
    while (end < text.size() && (text[end] != ' ' || inQuotes)) {
      if (text[end] == '"') inQuotes = !inQuotes;
      ++end;
    }
    tokens_.push_back(text.substr(0, end));
    text = end < text.size() ? text.substr(end + 1) : std::string_view();
  }
  tagAttributes_.AssignTexts(tokens_);
}

std::string_view PageReader::AttributeView(std::string_view name) const {
  const int index = tagAttributes_.IndexOfName(name);
  return index < 0 ? std::string_view() : Unquoted(ValuePart(tagAttributes_.At(index)));
}

std::string PageReader::AttributeValue(std::string_view name) const { return std::string(AttributeView(name)); }

bool PageReader::HasAttribute(std::string_view name) const {
  // The second lookup finds a token that is the name alone, such as a bare SELECTED.
  return tagAttributes_.IndexOfName(name) >= 0 || tagAttributes_.IndexOf(name) >= 0;
}

void PageReader::ReadInput(std::string_view tag, SettingsList& settings) {
  const std::string_view type = AttributeView("Type");
  if (SameTextIgnoringCase(type, "Submit") || SameTextIgnoringCase(type, "Reset")) return;
  auto setting = std::make_unique<Setting>();
  setting->name = AttributeView("Name");
  const std::string_view size = AttributeView("Size");
  // A SIZE that is not an integer fails the whole read; no SIZE leaves the setting's own default.
  if (!size.empty()) setting->size = ReadInt32(size);
  // The manager never keeps a password: the field is kept, its value is not.
  if (!DeclaresPasswordType(tag)) setting->value = AttributeView("Value");
  // The name is copied before the call, so it is never read from a setting already moved,
  // whichever argument is evaluated first.
  std::string name = setting->name;
  settings.Add(std::move(name), std::move(setting));
}

void PageReader::ReadSelect(SettingsList& settings) {
  auto owned = std::make_unique<Setting>();
  // The reference stays on the object after the pointer passes to the list, so the options and the
  // selected value land in the listed setting.
  Setting& setting = *owned;
  setting.name = AttributeView("Name");
  setting.options = std::make_unique<OptionList>();
  std::string name = setting.name;
  settings.Add(std::move(name), std::move(owned));

  while (!AtPageEnd()) {
    const std::string_view tag = NextTag();
    SplitAttributes(TagAttributeText(tag));
    const std::string_view tagName = TagNameAsWritten(tag);
    if (SameTextIgnoringCase(tagName, "/SELECT")) return;
    if (!SameTextIgnoringCase(tagName, "OPTION")) continue;
    const std::string_view text = NextText();
    std::string line;
    line.reserve(text.size() + 1 + AttributeView("Value").size());
    // "<OPTION VALUE=2>Auto</OPTION>" gives the line "Auto=2".
    line.append(text).append(1, '=').append(AttributeView("Value"));
    setting.options->Add(std::move(line));
    // The closing tag is read but not split, so the check below still sees the OPTION's
    // attributes; a later selected option overrides an earlier one, and the value kept is the
    // option's text, not its VALUE.
    if (!SameTextIgnoringCase(TagNameAsWritten(NextTag()), "/OPTION")) throw VarnelError("Missing /OPTION tag");
    if (HasAttribute("Selected")) setting.value = text;
  }
}
