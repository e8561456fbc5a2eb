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
class TObject {
public:
    virtual ~TObject() = default;
};

// Ordered list of byte strings, each with an optional owned object. Appends
// without sorting; lookups ignore letter case and take the first match.
class TStringList {
public:
    TStringList() = default;
    TStringList(TStringList&&) noexcept = default;
    TStringList& operator=(TStringList&&) noexcept = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;
    virtual ~TStringList() = default;

    // Appends and gives the new index.
    int Add(std::string text);
    int Count() const { return static_cast<int>(FEntries.size()); }
    bool Empty() const { return FEntries.empty(); }
    void Clear() { FEntries.clear(); }
    void Reserve(int count) { FEntries.reserve(static_cast<std::size_t>(count)); }

    // Entry i; "List index out of bounds (i)" when i is not an index.
    const std::string& Strings(int index) const;
    // First entry whose whole text equals name, ignoring case; -1 when none.
    int IndexOf(std::string_view name) const;
    // First entry whose text before its first "=" equals name, ignoring case; -1 when none.
    int IndexOfName(std::string_view name) const;
    // Text after the first "=" of the entry IndexOfName finds; empty when none.
    std::string Values(std::string_view name) const;
    // Text of entry i before its first "="; empty when the entry has no "=".
    std::string Names(int index) const;
    // Text of entry i after its first "="; empty when the entry has no "=".
    std::string ValueFromIndex(int index) const;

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
    int AddObject(std::string text, std::unique_ptr<TObject> object);
    TObject* ObjectAt(int index) const;

private:
    struct TEntry {
        std::string Text;
        std::unique_ptr<TObject> Object;
    };
    void CheckIndex(int index) const;
    std::vector<TEntry> FEntries;
};

// Option list of one drop-down: one "text=value" line per option, page order.
class TVarnelEnum : public TStringList {};

class TVarnelProperty : public TObject {
public:
    std::int32_t FieldSize = 0;
    std::string FieldValue;
    std::string FieldName;
    std::unique_ptr<TVarnelEnum> Options; // present for a drop-down only
};

// The settings list: entry text is the setting's name, its object the
// setting's TVarnelProperty (owned by the list).
class TVarnelValues : public TStringList {
public:
    int AddObject(std::string name, std::unique_ptr<TVarnelProperty> property);
    // The property of entry i; "List index out of bounds (i)" when i is not an index.
    TVarnelProperty* Objects(int index) const;
    // Every setting needs its property.
    int Add(std::string text) = delete;
};

class TVarnel : public TObject {
public:
    bool FromDevice = false;
    std::uint8_t DeviceKind = 0; // 0 none yet, 1 KIV-800, 2 QB4
    std::int32_t ReadPosition = 0; // 1-based index into PageText
    std::string PageText;
    TStringList TagAttributes;
    TVarnelValues SettingsList;

    // Property of the first setting whose name equals name, ignoring case; nullptr when none.
    TVarnelProperty* FindSetting(std::string_view name) const;
    void LoadConfiguration(const std::string& path);
    // Writes only when FromDevice is true. CR, LF and zero bytes in a text
    // are written escaped (%0D, %0A, %00) so that every line loads back. The
    // file is replaced atomically; on failure the old one stays as it was.
    void SaveConfiguration(const std::string& path) const;
    // Rebuilds SettingsList and DeviceKind from PageText and sets FromDevice;
    // on failure the settings, kind and FromDevice stay as they were. A page
    // without "</FORM>" after its last setting and without "</HTML>" was cut
    // short and fails.
    void ReadPage();
    // Body of the settings POST; "List index out of bounds (0)" for an empty list.
    std::string BuildUploadBody() const;

    // Steps of ReadPage, working on PageText and ReadPosition.
    bool AtPageEnd() const;
    std::string ReadTag();
    std::string ReadText();
    static std::string TagName(std::string_view tag);
    static std::string_view TagAttributeText(std::string_view tag);
    void SplitAttributes(std::string_view text);
    std::string AttributeValue(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;
    // tag: the INPUT tag as the page has it; its attributes are already split.
    void ReadInput(std::string_view tag, TVarnelValues& settings);
    void ReadSelect(TVarnelValues& settings);

private:
    // ReadTag and ReadText as views into PageText, valid until it changes.
    std::string_view NextTag();
    std::string_view NextText();
    std::string_view AttributeView(std::string_view name) const;
    std::vector<std::string_view> FTokens; // scratch of SplitAttributes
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
