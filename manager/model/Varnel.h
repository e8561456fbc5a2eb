// Unit Varnel: the settings record of one configuration, its string lists,
// the configuration file, the reader of the device's settings page, the form
// encoding and the settings upload body.
//
// Every text is a byte string (std::string holding raw bytes); nothing is
// converted between character sets. Comparisons that ignore case fold only
// the ASCII letters a-z / A-Z.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Every failure of the model is a VarnelError; what() is the message the user
// sees, exactly.
class VarnelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws VarnelError with "<text> (<unit>, line <line>)".
[[noreturn]] void RaiseAssertion(const std::string& text, const std::string& unit, int line);

// Base of the objects a string list can own per entry.
class ListObject {
public:
    virtual ~ListObject() = default;
};

// Ordered list of byte strings, each with an optional owned object. Appends
// without sorting; lookups ignore letter case and take the first match.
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

    // One entry per line; a line ends at CR, LF or CR LF; reading stops at a
    // zero byte. Replaces the current entries.
    void SetText(std::string_view bytes);
    // Replaces the entries by texts (without objects).
    void AssignTexts(const std::vector<std::string_view>& texts);
    // Every entry followed by CR LF.
    std::string Text() const;
    // Raises "Cannot open file "<path>". <reason>" when the file cannot be read.
    void LoadFromFile(const std::string& path);
    // Replaces the file atomically (temporary file in the same folder, then
    // rename); on failure the old file is left as it was and the error raised.
    void SaveToFile(const std::string& path) const;

protected:
    int AddObject(std::string text, std::unique_ptr<ListObject> object);
    ListObject* ObjectAt(int index) const;

private:
    struct Entry {
        std::string Text;
        std::unique_ptr<ListObject> Object;
    };
    void CheckIndex(int index) const;
    std::vector<Entry> entries_;
};

// Option list of one drop-down: one "text=value" line per option, page order.
class OptionList : public StringList {};

class Setting : public ListObject {
public:
    std::int32_t size = 0;
    std::string value;
    std::string name;
    std::unique_ptr<OptionList> options; // present for a drop-down only
};

// The settings list: entry text is the setting's name, its object the
// setting's Setting (owned by the list).
class SettingsList : public StringList {
public:
    int Add(std::string name, std::unique_ptr<Setting> setting);
    // The property of entry i; "List index out of bounds (i)" when i is not an index.
    Setting* SettingAt(int index) const;
    // Every setting needs its property.
    int Add(std::string text) = delete;
};

class VarnelSettings : public ListObject {
public:
    bool fromDevice = false;
    std::uint8_t deviceKind = 0; // 0 none yet, 1 KIV-800, 2 QB4
    std::int32_t readPosition = 0; // 1-based index into pageText
    std::string pageText;
    StringList tagAttributes;
    SettingsList settingsList;

    // Property of the first setting whose name equals name, ignoring case; nullptr when none.
    Setting* FindSetting(std::string_view name) const;
    void LoadConfiguration(const std::string& path);
    // Writes only when fromDevice is true. CR, LF and zero bytes in a text
    // are written escaped (%0D, %0A, %00) so that every line loads back. The
    // file is replaced atomically; on failure the old one stays as it was.
    void SaveConfiguration(const std::string& path) const;
    // Rebuilds settingsList and deviceKind from pageText and sets fromDevice;
    // on failure the settings, kind and fromDevice stay as they were. A page
    // without "</FORM>" after its last setting and without "</HTML>" was cut
    // short and fails.
    void ReadPage();
    // Body of the settings POST; "List index out of bounds (0)" for an empty list.
    std::string BuildUploadBody() const;

    // Steps of ReadPage, working on pageText and readPosition.
    bool AtPageEnd() const;
    std::string ReadTag();
    std::string ReadText();
    static std::string TagName(std::string_view tag);
    static std::string_view TagAttributeText(std::string_view tag);
    void SplitAttributes(std::string_view text);
    std::string AttributeValue(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;
    // tag: the INPUT tag as the page has it; its attributes are already split.
    void ReadInput(std::string_view tag, SettingsList& settings);
    void ReadSelect(SettingsList& settings);

private:
    // ReadTag and ReadText as views into pageText, valid until it changes.
    std::string_view NextTag();
    std::string_view NextText();
    std::string_view AttributeView(std::string_view name) const;
    std::vector<std::string_view> tokens_; // scratch of SplitAttributes
};

// Lines of a text as the string list reads a file: a line ends at CR, LF or
// CR LF, and the text ends at its first zero byte.
std::vector<std::string_view> SplitLines(std::string_view bytes);
// The whole file; "Cannot open file "<path>". <reason>" (or "Cannot read
// file ...") when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// "$;:&=/,()|<>#[]!%+" as "%XX" (upper-case hex), space as "+", all else unchanged.
std::string FormEncode(std::string_view text);
// Inverse of FormEncode; "Invalid hex digit" for a bad escape.
std::string FormDecode(std::string_view text);
// Up to two hex digits (either case) to 0..255; empty text gives 0.
int HexToInt(std::string_view text);
// "0"-"9", "A"-"F" to 0..15; anything else fails with "Invalid hex digit".
int HexDigitValue(char digit);
