/*
 * Turns a device's settings web page into a SettingsList, moves such lists to and from
 * configuration files, and builds the form body that sends them back; it also defines the
 * StringList and SettingsList members and the form encoding they use. ReadPage walks pageText tag
 * by tag through NextTag and NextText, which share the 1-based readPosition. For each tag,
 * SplitAttributes fills tagAttributes, which AttributeView and HasAttribute then read, and
 * ReadInput or ReadSelect appends a Setting. SaveConfiguration writes a "Device=<kind>" line and
 * one encoded line per entry, which LoadConfiguration and SettingFromLine read back.
 */
#include "Varnel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <unordered_map>

#include "FileReplacement.h"

namespace {

const char* const UnitName = "Varnel";
// The line number quoted in the message RaiseAssertion builds when a page has no BODY tag.
constexpr int UnknownDeviceTypeLine = 242;

char UpCase(char c)
{
    // Only ASCII letters change; every other byte, including those above 127, stays as it is.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = UpCase(c);
    return result;
}

bool SameText(std::string_view a, std::string_view b)
{
    // The lengths must match first, then the bytes are compared pairwise after UpCase, so "abc"
    // equals "ABC" but not "abcd".
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpCase(a[i]) != UpCase(b[i]))
            return false;
    return true;
}

std::string_view NamePart(std::string_view line)
{
    const auto equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
}

std::string_view ValuePart(std::string_view line)
{
    const auto equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
}

// A text quoted in a message ends at its first zero byte, so that the
// message still reads to its end wherever it is shown as a C string.
std::string_view QuotedPart(std::string_view text)
{
    // find gives npos when there is no zero byte, and substr then keeps the whole text.
    return text.substr(0, text.find('\0'));
}

[[noreturn]] void RaiseInvalidInteger(std::string_view text)
{
    throw VarnelError("'" + std::string(QuotedPart(text)) + "' is not a valid integer value");
}

// A signed decimal integer that fits 32 bits; none for anything else.
std::optional<std::int32_t> ParseInt(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // An empty text and a lone sign are not integers.
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Stopping just above 2^31 keeps the 64-bit sum from overflowing on long inputs, yet still
        // lets "-2147483648" through.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // "2147483648" passes the loop but fails here unless it was negative.
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view text)
{
    const std::optional<std::int32_t> value = ParseInt(text);
    // Throws "'<text>' is not a valid integer value", with the text cut at its first zero byte.
    if (!value)
        RaiseInvalidInteger(text);
    return *value;
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

[[noreturn]] void RaiseFileError(const char* action, const std::string& path, int error)
{
    throw VarnelError(std::string("Cannot ") + action + " file \"" + path + "\". " + SystemReason(error));
}

std::string ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A failed open reports the system's reason, as in: Cannot open file "<path>". <reason>
    if (fd < 0)
        RaiseFileError("open", path, errno);
    // Reading straight into a buffer of the file's size spares a chain of
    // ever larger copies for big files.
    struct stat status {};
    std::string bytes;
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        bytes.resize(static_cast<std::size_t>(status.st_size) + 1); // room to see the end
    std::size_t filled = 0;
    for (;;) {
        // A file longer than fstat reported, or one with no reported size, grows the buffer 64 KiB
        // at a time.
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 65536);
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR)
                continue;
            // errno is saved before close, which may overwrite it.
            const int error = errno;
            ::close(fd);
            RaiseFileError("read", path, error);
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Drops the unfilled tail, including the spare byte.
    bytes.resize(filled);
    return bytes;
}

struct EscapeTable {
    bool Escaped[256] = {};
    constexpr EscapeTable()
    {
        // Bytes in this set are written as %XX; every other byte except the space passes through
        // unchanged.
        for (char c : std::string_view("$;:&=/,()|<>#[]!%+"))
            Escaped[static_cast<unsigned char>(c)] = true;
    }
};

bool InEscapeSet(unsigned char c)
{
    static constexpr EscapeTable Table;
    return Table.Escaped[c];
}

void AppendEscape(std::string& out, unsigned char c)
{
    static constexpr char HexDigits[] = "0123456789ABCDEF";
    out += '%';
    // The high nibble comes first: "=" (0x3D) becomes "%3D".
    out += HexDigits[c >> 4];
    out += HexDigits[c & 15];
}

// FormEncode, plus CR, LF and the zero byte as %0D, %0A and %00: a line break
// would split the setting's line, and reading a file stops at a zero byte,
// which would lose every later setting. FormDecode reads all three back.
void AppendFileEncoded(std::string& out, std::string_view text)
{
    // Example: "a b;c" is written as "a+b%3Bc", and a line break inside a value becomes %0D or
    // %0A.
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (InEscapeSet(c) || c == '\r' || c == '\n' || c == '\0')
            AppendEscape(out, c);
        else if (c == ' ')
            out += '+';
        else
            out += ch;
    }
}

// Case-insensitive index from a name to the first entry of a list that has it.
class FirstMatchIndex {
public:
    // try_emplace keeps the first index inserted for a name, so later duplicates never replace it.
    void Insert(std::string_view name, int index) { first_.try_emplace(UpperCase(name), index); }
    int Find(std::string_view name) const
    {
        // The query is upper-cased too, so the lookup ignores ASCII case the way SameText does.
        const auto found = first_.find(UpperCase(name));
        return found == first_.end() ? -1 : found->second;
    }

private:
    std::unordered_map<std::string, int> first_;
};

// Value of the first option whose text equals text, ignoring case.
class OptionValueLookup {
public:
    // Keeps a reference to options, so the lookup must not outlive that list.
    explicit OptionValueLookup(const OptionList& options) : options_(options)
    {
        // Only lines with "=" have a text to match, as in the linear scan.
        if (options.Count() > LinearScanLimit)
            for (int i = 0; i < options.Count(); ++i)
                if (options.At(i).find('=') != std::string::npos)
                    index_.Insert(NamePart(options.At(i)), i);
    }
    std::string ValueOf(std::string_view text) const
    {
        // Up to 16 options use the list's own front-to-back scan. Beyond that, the hash index
        // built once in the constructor gives the same first match without a scan per option.
        if (options_.Count() > LinearScanLimit) {
            const int i = index_.Find(text);
            return i < 0 ? std::string() : options_.ValueAt(i);
        }
        return options_.ValueOf(text);
    }

private:
    static constexpr int LinearScanLimit = 16;
    const OptionList& options_;
    FirstMatchIndex index_;
};

// Writes "name=value" and, for a drop-down, one "|text=value" per option. Every part is encoded,
// so a "|", "=" or line break inside it cannot split the line; SettingFromLine reads the line
// back.
std::string SettingLine(const Setting& property)
{
    std::string line;
    AppendFileEncoded(line, property.name);
    line += '=';
    AppendFileEncoded(line, property.value);
    if (!property.options)
        return line;
    const OptionList& options = *property.options;
    const OptionValueLookup lookup(options);
    for (int i = 0; i < options.Count(); ++i) {
        const std::string text = options.NameAt(i);
        line += '|';
        AppendFileEncoded(line, text);
        line += '=';
        // The value comes from the first option with that text, so two options that share a text
        // both write the first one's value.
        AppendFileEncoded(line, lookup.ValueOf(text));
    }
    return line;
}

std::string OptionLineFromFile(std::string_view item)
{
    const auto equals = item.find('=');
    // An item without "=" loads as an empty text whose value is the whole item.
    std::string line = equals == std::string_view::npos ? std::string() : FormDecode(item.substr(0, equals));
    line += '=';
    line += FormDecode(equals == std::string_view::npos ? item : item.substr(equals + 1));
    return line;
}

std::unique_ptr<OptionList> OptionsFromFile(std::string_view items)
{
    auto options = std::make_unique<OptionList>();
    // Each "|" ends an item. A trailing "|" adds nothing, while "a=1||b=2" gives an empty item,
    // which loads as "=".
    while (!items.empty()) {
        const auto bar = items.find('|');
        options->Add(OptionLineFromFile(items.substr(0, bar)));
        items = bar == std::string_view::npos ? std::string_view() : items.substr(bar + 1);
    }
    return options;
}

std::unique_ptr<Setting> SettingFromLine(std::string_view line)
{
    const auto equals = line.find('=');
    // Every configuration line needs "=", the "Device=" line included; a line without it aborts
    // the whole load.
    if (equals == std::string_view::npos)
        throw VarnelError("Missing \"=\"");
    auto property = std::make_unique<Setting>();
    property->name = FormDecode(line.substr(0, equals));
    const std::string_view rest = line.substr(equals + 1);
    const auto bar = rest.find('|');
    // When there is no "|", find gives npos and substr takes the rest, so the line is a plain
    // field.
    property->value = FormDecode(rest.substr(0, bar));
    if (bar != std::string_view::npos)
        property->options = OptionsFromFile(rest.substr(bar + 1));
    return property;
}

} // namespace

std::vector<std::string_view> SplitLines(std::string_view bytes)
{
    // The first zero byte ends the text; CR, LF or CR LF ends a line, and a final line end adds no
    // empty line.
    const auto zero = bytes.find('\0');
    if (zero != std::string_view::npos)
        bytes = bytes.substr(0, zero);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
        if (start < bytes.size() && bytes[start] == '\r')
            ++start;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return lines;
}

std::string ReadFileBytes(const std::string& path)
{
    return ReadWholeFile(path);
}

void RaiseAssertion(const std::string& text, const std::string& unit, int line)
{
    throw VarnelError(text + " (" + unit + ", line " + std::to_string(line) + ")");
}

// ---------------------------------------------------------------- StringList

int StringList::Add(std::string text)
{
    return AddObject(std::move(text), nullptr);
}

void StringList::AssignTexts(const std::vector<std::string_view>& texts)
{
    // Entries kept from before reuse their storage: a reader that refills a
    // list for every tag then hardly allocates.
    if (entries_.size() > texts.size())
        entries_.resize(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i < entries_.size()) {
            // Assigning into the kept string reuses its capacity; resetting the object leaves a
            // text-only entry.
            entries_[i].Text.assign(texts[i]);
            entries_[i].Object.reset();
        } else {
            entries_.push_back(Entry{std::string(texts[i]), nullptr});
        }
    }
}

int StringList::AddObject(std::string text, std::unique_ptr<ListObject> object)
{
    entries_.push_back(Entry{std::move(text), std::move(object)});
    return Count() - 1;
}

void StringList::CheckIndex(int index) const
{
    // Both -1 and Count() throw, so a "not found" result from IndexOf cannot be passed on
    // unchecked.
    if (index < 0 || index >= Count())
        throw VarnelError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& StringList::At(int index) const
{
    CheckIndex(index);
    return entries_[static_cast<std::size_t>(index)].Text;
}

ListObject* StringList::ObjectAt(int index) const
{
    CheckIndex(index);
    return entries_[static_cast<std::size_t>(index)].Object.get();
}

int StringList::IndexOf(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(entries_[static_cast<std::size_t>(i)].Text, name))
            return i;
    return -1;
}

int StringList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string_view line = entries_[static_cast<std::size_t>(i)].Text;
        const auto equals = line.find('=');
        // Only the part before the first "=" is compared, so "Speed=5" matches "SPEED" but "Speed"
        // without "=" does not.
        if (equals != std::string_view::npos && SameText(line.substr(0, equals), name))
            return i;
    }
    return -1;
}

std::string StringList::ValueOf(std::string_view name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueAt(index);
}

std::string StringList::NameAt(int index) const
{
    return std::string(NamePart(At(index)));
}

std::string StringList::ValueAt(int index) const
{
    return std::string(ValuePart(At(index)));
}

void StringList::SetText(std::string_view bytes)
{
    Clear();
    const std::vector<std::string_view> lines = SplitLines(bytes);
    entries_.reserve(lines.size());
    for (std::string_view line : lines)
        Add(std::string(line));
}

std::string StringList::Text() const
{
    std::size_t size = 0;
    // Two more bytes per entry for CR LF let the text be built with a single reservation.
    for (const Entry& entry : entries_)
        size += entry.Text.size() + 2;
    std::string text;
    text.reserve(size);
    for (const Entry& entry : entries_) {
        text += entry.Text;
        text += "\r\n";
    }
    return text;
}

void StringList::LoadFromFile(const std::string& path)
{
    // The whole file is read first, so a read error throws before the current entries are cleared.
    SetText(ReadFileBytes(path));
}

void StringList::SaveToFile(const std::string& path) const
{
    // The list is written as Text gives it, with every entry ended by CR LF.
    ReplaceFile(path, Text());
}

// -------------------------------------------------------------- SettingsList

int SettingsList::Add(std::string name, std::unique_ptr<Setting> property)
{
    // The list takes ownership of the setting; the entry's text is the name used for lookups.
    return StringList::AddObject(std::move(name), std::move(property));
}

Setting* SettingsList::SettingAt(int index) const
{
    // The cast assumes the object is a Setting, as SettingsList::Add stores; an entry without an
    // object gives null.
    return static_cast<Setting*>(ObjectAt(index));
}

// -------------------------------------------------------------------- VarnelSettings

Setting* VarnelSettings::FindSetting(std::string_view name) const
{
    // Returns the first setting whose name equals name, ignoring ASCII case; later settings of the
    // same name cannot be reached here.
    const int index = settingsList.IndexOf(name);
    return index < 0 ? nullptr : settingsList.SettingAt(index);
}

void VarnelSettings::LoadConfiguration(const std::string& path)
{
    // The list is cleared before reading, so a file that cannot be read or parsed leaves it empty
    // or partly loaded.
    settingsList.Clear();
    const std::string bytes = ReadFileBytes(path);
    const std::vector<std::string_view> lines = SplitLines(bytes);
    // A "Device=" first line gives the kind whatever the file's length, so
    // that every file this program writes loads back with its kind. Without
    // it, a file of more than 10 lines predates the kinds and is a KIV-800,
    // and a shorter one keeps the kind the record had. A short file whose
    // "Device=" line holds no integer loads as it always did.
    const std::string_view first = lines.empty() ? std::string_view() : lines.front();
    const bool kindLine = first.substr(0, 7) == "Device=";
    // With more than 10 lines, a "Device=" line must hold an integer or StrToInt throws; the kind
    // byte keeps only the low 8 bits, so "Device=258" stores 2.
    if (lines.size() > 10)
        deviceKind = kindLine ? static_cast<std::uint8_t>(StrToInt(first.substr(7))) : 1;
    else if (const std::optional<std::int32_t> kind = kindLine ? ParseInt(first.substr(7)) : std::nullopt)
        deviceKind = static_cast<std::uint8_t>(*kind);
    // Every line becomes a setting, the "Device=" line included, under the name "Device".
    settingsList.Reserve(static_cast<int>(lines.size()));
    for (std::string_view line : lines) {
        auto property = SettingFromLine(line);
        std::string name = property->name;
        settingsList.Add(std::move(name), std::move(property));
    }
    // Marks the list as loaded from a file; SaveConfiguration writes only lists read from a device
    // page.
    fromDevice = false;
}

void VarnelSettings::SaveConfiguration(const std::string& path) const
{
    // A list loaded from a file is never written back; the call then returns without touching
    // path.
    if (!fromDevice)
        return;
    // Every entry is written from the first setting of its name; one index
    // built here keeps that lookup linear in the size of the list.
    FirstMatchIndex firstOfName;
    for (int i = 0; i < settingsList.Count(); ++i)
        firstOfName.Insert(settingsList.At(i), i);

    // The kind is written as a number, for example "Device=2" for a page whose BODY tag had
    // attributes.
    std::string text = "Device=" + std::to_string(deviceKind) + "\r\n";
    for (int i = 0; i < settingsList.Count(); ++i) {
        // Find cannot give -1 here, because every name was inserted above.
        const Setting* property = settingsList.SettingAt(firstOfName.Find(settingsList.At(i)));
        if (property) {
            text += SettingLine(*property);
        } else {
            // An entry without a setting keeps its name, followed by an empty value.
            AppendFileEncoded(text, settingsList.At(i));
            text += '=';
        }
        text += "\r\n";
    }
    ReplaceFile(path, text);
}

std::string VarnelSettings::BuildUploadBody() const
{
    // At(0) throws on an empty list. Only the first six bytes are compared, so any first entry
    // starting with "Device" is left out.
    const int start = settingsList.At(0).compare(0, 6, "Device") == 0 ? 1 : 0;
    std::string body;
    for (int i = start; i < settingsList.Count(); ++i) {
        const Setting* property = settingsList.SettingAt(i);
        if (!property)
            continue;
        if (i > start)
            body += '&';
        // Names are sent unencoded; only values pass through FormEncode.
        body += property->name;
        body += '=';
        // A drop-down sends the value of the option whose text was selected, or an empty value
        // when no option has that text.
        if (property->options)
            body += FormEncode(property->options->ValueOf(property->value));
        else
            body += FormEncode(property->value);
    }
    return body;
}

// ------------------------------------------------------------------ the reader

bool VarnelSettings::AtPageEnd() const
{
    // readPosition is 1-based, so it equals size+1 once everything is read; a position equal to
    // the size still leaves the last byte to read.
    return readPosition > static_cast<std::int64_t>(pageText.size());
}

std::string_view VarnelSettings::NextTag()
{
    const std::string_view page = pageText;
    if (AtPageEnd())
        return std::string_view();
    // The search starts at the 0-based index readPosition-1. Example: on the page "<A>x", starting
    // from position 1, this returns "<A>" and moves to position 4, where NextText then reads "x".
    const auto open = page.find('<', static_cast<std::size_t>(readPosition - 1));
    if (open == std::string_view::npos) {
        readPosition = static_cast<std::int32_t>(page.size() + 1);
        return std::string_view();
    }
    // A ">" inside a double-quoted value does not end the tag.
    std::size_t at = open;
    bool inQuotes = false;
    // Reaching the end without a ">" makes the rest of the page the tag and leaves the reader at
    // the page's end.
    while (at < page.size() && (page[at] != '>' || inQuotes)) {
        if (page[at] == '"')
            inQuotes = !inQuotes;
        ++at;
    }
    if (at < page.size())
        ++at; // the closing ">"
    // at is one past ">" as a 0-based index, which is at+1 as a 1-based position.
    readPosition = static_cast<std::int32_t>(at + 1);
    return page.substr(open, at - open);
}

std::string_view VarnelSettings::NextText()
{
    const std::string_view page = pageText;
    if (AtPageEnd())
        return std::string_view();
    // The text runs from the reader's position to the next "<" or the page's end; it is empty when
    // a tag follows at once.
    const std::size_t start = static_cast<std::size_t>(readPosition - 1);
    std::size_t end = page.find('<', start);
    if (end == std::string_view::npos)
        end = page.size();
    readPosition = static_cast<std::int32_t>(end + 1);
    return page.substr(start, end - start);
}

std::string VarnelSettings::ReadTag()
{
    return std::string(NextTag());
}

std::string VarnelSettings::ReadText()
{
    return std::string(NextText());
}

namespace {

std::string_view TagInside(std::string_view tag)
{
    // Drops the first and last byte, which are the "<" and ">" of a whole tag.
    return tag.size() < 2 ? std::string_view() : tag.substr(1, tag.size() - 2);
}

std::string_view TagNameAsWritten(std::string_view tag)
{
    const std::string_view inside = TagInside(tag);
    // Only a space ends the name; when there is none, find's npos keeps the whole inside, so
    // "<BR>" gives "BR".
    return inside.substr(0, inside.find(' '));
}

std::string_view Unquoted(std::string_view value)
{
    // A value that starts with a double quote loses its first and last byte; a lone quote gives an
    // empty value.
    if (!value.empty() && value.front() == '"')
        return value.size() < 2 ? std::string_view() : value.substr(1, value.size() - 2);
    return value;
}

bool IsHtmlSpace(char c)
{
    // The white space characters HTML allows between attributes.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string_view TrimmedHtmlSpace(std::string_view text)
{
    while (!text.empty() && IsHtmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsHtmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

void SkipHtmlSpace(std::string_view text, std::size_t& at)
{
    while (at < text.size() && IsHtmlSpace(text[at]))
        ++at;
}

struct HtmlAttribute {
    std::string_view name;
    std::string_view value; // without its quotes
};

// The attribute that starts at or after at in the inside of a tag, read the
// way a browser reads it: white space around "=", single, double or no
// quotes. Moves at past it.
HtmlAttribute NextHtmlAttribute(std::string_view inside, std::size_t& at)
{
    // Slashes are skipped like spaces, as in "<INPUT ... />".
    while (at < inside.size() && (IsHtmlSpace(inside[at]) || inside[at] == '/'))
        ++at;
    HtmlAttribute attribute;
    const std::size_t nameStart = at;
    while (at < inside.size() && !IsHtmlSpace(inside[at]) && inside[at] != '=' && inside[at] != '/')
        ++at;
    attribute.name = inside.substr(nameStart, at - nameStart);
    SkipHtmlSpace(inside, at);
    // A name without "=" is an attribute with no value, such as "checked".
    if (at == inside.size() || inside[at] != '=')
        return attribute;
    ++at;
    SkipHtmlSpace(inside, at);
    const char quote = at < inside.size() ? inside[at] : '\0';
    // quote is a zero byte at the end of the inside, which leaves the value empty.
    const bool quoted = quote == '"' || quote == '\'';
    const std::size_t valueStart = quoted ? at + 1 : at;
    std::size_t valueEnd = valueStart;
    while (valueEnd < inside.size() && (quoted ? inside[valueEnd] != quote : !IsHtmlSpace(inside[valueEnd])))
        ++valueEnd;
    attribute.value = inside.substr(valueStart, valueEnd - valueStart);
    // Steps past the closing quote when there is one, so the next call starts after it. Each call
    // moves at forward by at least one byte while bytes remain, which lets the caller's loop end.
    at = quoted && valueEnd < inside.size() ? valueEnd + 1 : valueEnd;
    return attribute;
}

// Whether a tag declares TYPE=password in any letter case, quoting or
// spacing a browser accepts. The reader's own attribute rules are narrower;
// a password they miss would be stored and sent back.
bool DeclaresPasswordType(std::string_view tag)
{
    // Example: "<INPUT type = 'PASSWORD'>" counts as a password here, while SplitAttributes would
    // see "type", "=" and "'PASSWORD'" as three tokens.
    const std::string_view inside = TagInside(tag);
    std::size_t at = 0;
    while (at < inside.size() && !IsHtmlSpace(inside[at]))
        ++at; // the tag's name
    while (at < inside.size()) {
        const HtmlAttribute attribute = NextHtmlAttribute(inside, at);
        // The value is trimmed, so a quoted " password " still counts.
        if (SameText(attribute.name, "Type") && SameText(TrimmedHtmlSpace(attribute.value), "Password"))
            return true;
    }
    return false;
}

} // namespace

std::string VarnelSettings::TagName(std::string_view tag)
{
    // The name is upper-cased, so "<input ...>" gives "INPUT".
    return UpperCase(TagNameAsWritten(tag));
}

std::string_view VarnelSettings::TagAttributeText(std::string_view tag)
{
    const std::string_view inside = TagInside(tag);
    const auto space = inside.find(' ');
    // Returns everything after the tag's first space; a tag without a space has no attributes.
    return space == std::string_view::npos ? std::string_view() : inside.substr(space + 1);
}

void VarnelSettings::SplitAttributes(std::string_view text)
{
    // tokens_ is refilled and AssignTexts reuses tagAttributes' entries, so each tag costs few
    // allocations; views from AttributeView must not be kept across this call.
    tokens_.clear();
    while (!text.empty()) {
        const auto first = text.find_first_not_of(' ');
        text = first == std::string_view::npos ? std::string_view() : text.substr(first);
        bool inQuotes = false;
        std::size_t end = 0;
        // Example: NAME="a b" SIZE=4 splits into NAME="a b" and SIZE=4, because a space inside
        // double quotes does not split.
        while (end < text.size() && (text[end] != ' ' || inQuotes)) {
            if (text[end] == '"')
                inQuotes = !inQuotes;
            ++end;
        }
        tokens_.push_back(text.substr(0, end));
        text = end < text.size() ? text.substr(end + 1) : std::string_view();
    }
    tagAttributes.AssignTexts(tokens_);
}

std::string_view VarnelSettings::AttributeView(std::string_view name) const
{
    const int index = tagAttributes.IndexOfName(name);
    // The view points into tagAttributes, so it holds only until the next SplitAttributes.
    return index < 0 ? std::string_view() : Unquoted(ValuePart(tagAttributes.At(index)));
}

std::string VarnelSettings::AttributeValue(std::string_view name) const
{
    return std::string(AttributeView(name));
}

bool VarnelSettings::HasAttribute(std::string_view name) const
{
    // Counts both a "name=value" token and a bare "name" token such as SELECTED.
    return tagAttributes.IndexOfName(name) >= 0 || tagAttributes.IndexOf(name) >= 0;
}

void VarnelSettings::ReadInput(std::string_view tag, SettingsList& settings)
{
    const std::string_view type = AttributeView("Type");
    // Buttons are not settings.
    if (SameText(type, "Submit") || SameText(type, "Reset"))
        return;
    auto property = std::make_unique<Setting>();
    property->name = AttributeView("Name");
    const std::string_view size = AttributeView("Size");
    if (!size.empty())
        property->size = StrToInt(size);
    // The manager never keeps a password: the field is kept, its value is not.
    if (!DeclaresPasswordType(tag))
        property->value = AttributeView("Value");
    // The name is copied before the setting moves into the list, which owns it from then on.
    std::string name = property->name;
    settings.Add(std::move(name), std::move(property));
}

void VarnelSettings::ReadSelect(SettingsList& settings)
{
    auto owned = std::make_unique<Setting>();
    Setting& property = *owned;
    property.name = AttributeView("Name");
    property.options = std::make_unique<OptionList>();
    std::string name = property.name;
    // property still refers to the same object after the move, because the list holds it through
    // its pointer; the options are filled through it below.
    settings.Add(std::move(name), std::move(owned));

    while (!AtPageEnd()) {
        const std::string_view tag = NextTag();
        SplitAttributes(TagAttributeText(tag));
        const std::string_view tagName = TagNameAsWritten(tag);
        // The select ends at "</SELECT>" or at the page's end; other tags inside it are skipped.
        if (SameText(tagName, "/SELECT"))
            return;
        if (!SameText(tagName, "OPTION"))
            continue;
        // The option's text is the page text right after the tag, neither trimmed nor decoded, and
        // it becomes the part before "=".
        const std::string_view text = NextText();
        std::string line;
        line.reserve(text.size() + 1 + AttributeView("Value").size());
        line.append(text).append(1, '=').append(AttributeView("Value"));
        property.options->Add(std::move(line));
        if (!SameText(TagNameAsWritten(NextTag()), "/OPTION"))
            throw VarnelError("Missing /OPTION tag");
        // The closing tag was not split, so tagAttributes still holds the OPTION tag's attributes.
        // A later selected option replaces an earlier one, and with none selected the value stays
        // empty.
        if (HasAttribute("Selected"))
            property.value = text;
    }
}

void VarnelSettings::ReadPage()
{
    SettingsList settings;
    std::uint8_t kind = 0;
    // Position 1 is the first byte.
    readPosition = 1;
    while (!AtPageEnd() && kind == 0) {
        const std::string_view tag = NextTag();
        // An exact "<BODY>" in any letter case gives kind 1, and a BODY tag with attributes gives
        // kind 2; "<BODY\n>" would be neither.
        if (SameText(tag, "<BODY>"))
            kind = 1;
        else if (tag.size() >= 6 && SameText(tag.substr(0, 6), "<BODY "))
            kind = 2;
    }
    // Without a BODY tag nothing is read, and the list stays as it was.
    if (kind == 0)
        RaiseAssertion("Unknown device type", UnitName, UnknownDeviceTypeLine);

    // A device that drops the connection half way leaves a page that still
    // reads, with some of the settings: the page counts only when the form
    // it was read from was seen to end, or the whole document.
    bool formEnded = false;
    bool documentEnded = false;
    while (!AtPageEnd()) {
        const std::string_view tag = NextTag();
        SplitAttributes(TagAttributeText(tag));
        const std::string_view tagName = TagNameAsWritten(tag);
        if (SameText(tagName, "INPUT")) {
            ReadInput(tag, settings);
            // A field after "</FORM>" clears the mark, so only a form end after the last field
            // counts.
            formEnded = false;
        } else if (SameText(tagName, "SELECT")) {
            ReadSelect(settings);
            formEnded = false;
        } else if (SameText(tagName, "/FORM")) {
            formEnded = true;
        } else if (SameText(tagName, "/HTML")) {
            documentEnded = true;
        }
    }
    // Throwing before the move keeps the previous settings and kind.
    if (!formEnded && !documentEnded)
        throw VarnelError("Page cut short: it ends before the end of its form. Try again.");

    // The list is replaced as a whole, and only after the page has been read through.
    settingsList = std::move(settings);
    deviceKind = kind;
    // Marks the list as read from a device, which SaveConfiguration requires.
    fromDevice = true;
}

// ------------------------------------------------------------------- encoding

std::string FormEncode(std::string_view text)
{
    // Reserving the input's size covers text with no escapes; each escaped byte takes three bytes.
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Unlike the file encoding, this lets CR, LF and zero bytes pass through unescaped.
        if (InEscapeSet(c))
            AppendEscape(out, c);
        else if (c == ' ')
            out += '+';
        else
            out += ch;
    }
    return out;
}

std::string FormDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // substr takes at most two bytes, so a "%" one byte before the end hands HexToInt a
            // single digit, which throws.
            const std::string_view digits = text.substr(i + 1, 2);
            out += static_cast<char>(HexToInt(digits));
            // Skips the digits just read; the loop's increment skips the "%".
            i += digits.size();
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

int HexToInt(std::string_view text)
{
    if (text.empty())
        return 0;
    // Anything other than empty or exactly two bytes is refused.
    if (text.size() != 2)
        throw VarnelError("Invalid hex digit");
    // Example: "3d" is upper-cased to "3D" and gives 16*3+13 = 61.
    return 16 * HexDigitValue(UpCase(text[0])) + HexDigitValue(UpCase(text[1]));
}

int HexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    // Any byte outside 0-9 and A-F throws; lower case letters were already upper-cased by the
    // caller.
    throw VarnelError("Invalid hex digit");
}
