// Reads the settings form of a device's administrator page: the device kind
// from the page's body tag, then one setting per INPUT (other than submit
// and reset buttons) and per SELECT, in page order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "DeviceKind.h"
#include "SettingsList.h"
#include "StringList.h"

class PageReader {
 public:
  // The page must outlive the reader.
  explicit PageReader(std::string_view page) : page_(page) {}

  // From the start of the page: a KIV-800 for a bare "<BODY>" tag, a QB4
  // for one with attributes, whichever comes first; raises "Unknown device
  // type (Varnel, line 242)" when there is neither.
  DeviceKind ReadDeviceKind();
  // From where the reader stands to the end of the page. A page without
  // "</FORM>" after its last setting and without "</HTML>" was cut short
  // and fails; so do a SELECT whose OPTION is not closed and a SIZE that is
  // not an integer.
  SettingsList ReadSettings();

  // The steps of the reader, also used on their own.
  // The tag's name in upper case: the text between "<" and the first space.
  static std::string TagName(std::string_view tag);
  // The text of the tag after its name's space, without the closing ">".
  static std::string_view TagAttributeText(std::string_view tag);
  // Splits text at spaces outside double quotes into TagAttributes().
  void SplitAttributes(std::string_view text);
  const StringList& TagAttributes() const { return tagAttributes_; }
  // The value of the first split attribute of that name, without a leading
  // double quote and the character at its end; empty when there is none.
  std::string AttributeValue(std::string_view name) const;
  // Whether a split attribute has that name, with or without a value.
  bool HasAttribute(std::string_view name) const;

 private:
  bool AtPageEnd() const { return position_ >= page_.size(); }
  // The next tag (from "<" to its ">", or to the end of the page) and the
  // text up to the next "<"; views into the page.
  std::string_view NextTag();
  std::string_view NextText();
  std::string_view AttributeView(std::string_view name) const;
  // tag: the INPUT tag as the page has it; its attributes are already split.
  void ReadInput(std::string_view tag, SettingsList& settings);
  void ReadSelect(SettingsList& settings);

  std::string_view page_;
  std::size_t position_ = 0;  // where the next tag or text starts
  StringList tagAttributes_;
  std::vector<std::string_view> tokens_;  // scratch of SplitAttributes
};
