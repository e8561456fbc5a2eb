#include "ConfigurationFile.h"

#include <optional>
#include <unordered_map>

#include "AsciiCase.h"
#include "FormEncoding.h"
#include "IntegerText.h"
#include "VarnelError.h"

namespace {

// More lines than a file written before the kinds existed ever had.
constexpr std::size_t kLinesOfAFileWithoutKind = 10;
constexpr DeviceKind kKindOfAFileWithoutKind = DeviceKind::Kiv800;

// Case-insensitive index from a name to the first entry of a list that has it.
class FirstMatchIndex {
 public:
  void Insert(std::string_view name, int index) { first_.try_emplace(AsciiUpperCase(name), index); }
  int Find(std::string_view name) const {
    const auto found = first_.find(AsciiUpperCase(name));
    return found == first_.end() ? -1 : found->second;
  }

 private:
  std::unordered_map<std::string, int> first_;
};

// Value of the first option whose text equals text, ignoring case. A long
// list is indexed once, so that writing it stays linear in its length.
class OptionValueLookup {
 public:
  explicit OptionValueLookup(const OptionList& options) : options_(options) {
    // Only lines with "=" have a text to match, as in the linear scan.
    if (options.Count() > kLinearScanLimit)
      for (int i = 0; i < options.Count(); ++i)
        if (options.At(i).find('=') != std::string::npos) index_.Insert(NamePart(options.At(i)), i);
  }
  std::string ValueOf(std::string_view text) const {
    if (options_.Count() > kLinearScanLimit) {
      const int i = index_.Find(text);
      return i < 0 ? std::string() : options_.ValueAt(i);
    }
    return options_.ValueOf(text);
  }

 private:
  static constexpr int kLinearScanLimit = 16;
  const OptionList& options_;
  FirstMatchIndex index_;
};

void AppendSettingLine(std::string& text, const Setting& setting) {
  AppendFileEncoded(text, setting.name);
  text += '=';
  AppendFileEncoded(text, setting.value);
  if (!setting.options) return;
  const OptionList& options = *setting.options;
  const OptionValueLookup lookup(options);
  for (int i = 0; i < options.Count(); ++i) {
    const std::string optionText = options.NameAt(i);
    text += '|';
    AppendFileEncoded(text, optionText);
    text += '=';
    AppendFileEncoded(text, lookup.ValueOf(optionText));
  }
}

std::string OptionLineFromFile(std::string_view item) {
  const auto equals = item.find('=');
  std::string line = equals == std::string_view::npos ? std::string() : FormDecode(item.substr(0, equals));
  line += '=';
  line += FormDecode(equals == std::string_view::npos ? item : item.substr(equals + 1));
  return line;
}

std::unique_ptr<OptionList> OptionsFromFile(std::string_view items) {
  auto options = std::make_unique<OptionList>();
  while (!items.empty()) {
    const auto bar = items.find('|');
    options->Add(OptionLineFromFile(items.substr(0, bar)));
    items = bar == std::string_view::npos ? std::string_view() : items.substr(bar + 1);
  }
  return options;
}

// The number of a kind line as the kind's byte: a larger number keeps its low 8 bits.
DeviceKind KindOfNumber(std::int32_t number) { return static_cast<DeviceKind>(static_cast<std::uint8_t>(number)); }

}  // namespace

DeviceKind ConfigurationKind(const std::vector<std::string_view>& lines, DeviceKind kindBefore) {
  const std::string kindLine = std::string(kDeviceKindKey) + "=";
  const std::string_view first = lines.empty() ? std::string_view() : lines.front();
  const bool hasKindLine = first.substr(0, kindLine.size()) == kindLine;
  const std::string_view kindText = hasKindLine ? first.substr(kindLine.size()) : std::string_view();
  if (lines.size() > kLinesOfAFileWithoutKind)
    return hasKindLine ? KindOfNumber(ReadInt32(kindText)) : kKindOfAFileWithoutKind;
  if (const std::optional<std::int32_t> number = hasKindLine ? ParseInt32(kindText) : std::nullopt)
    return KindOfNumber(*number);
  return kindBefore;
}

std::unique_ptr<Setting> SettingFromLine(std::string_view line) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) throw VarnelError("Missing \"=\"");
  auto setting = std::make_unique<Setting>();
  setting->name = FormDecode(line.substr(0, equals));
  const std::string_view rest = line.substr(equals + 1);
  const auto bar = rest.find('|');
  setting->value = FormDecode(rest.substr(0, bar));
  if (bar != std::string_view::npos) setting->options = OptionsFromFile(rest.substr(bar + 1));
  return setting;
}

bool LoadsWithoutError(const std::vector<std::string_view>& lines) {
  const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  for (std::string_view line : lines) {
    if (line.find('=') == std::string_view::npos) return false;
    for (std::size_t percent = line.find('%'); percent != std::string_view::npos; percent = line.find('%', percent + 1))
      if (percent + 2 >= line.size() || !isHex(line[percent + 1]) || !isHex(line[percent + 2])) return false;
  }
  try {
    ConfigurationKind(lines, DeviceKind::Unknown);
  } catch (const VarnelError&) {
    return false;
  }
  return true;
}

std::string ConfigurationText(DeviceKind deviceKind, const SettingsList& settings) {
  // One index built here keeps the lookup of each name's first setting
  // linear in the size of the list.
  FirstMatchIndex firstOfName;
  for (int i = 0; i < settings.Count(); ++i) firstOfName.Insert(settings.At(i), i);

  std::string text = std::string(kDeviceKindKey) + "=" + std::to_string(static_cast<unsigned>(deviceKind)) + "\r\n";
  for (int i = 0; i < settings.Count(); ++i) {
    const Setting* setting = settings.SettingAt(firstOfName.Find(settings.At(i)));
    if (setting) {
      AppendSettingLine(text, *setting);
    } else {
      AppendFileEncoded(text, settings.At(i));
      text += '=';
    }
    text += "\r\n";
  }
  return text;
}
