// The encoding of form values, as the device's settings form posts them and
// as configuration files store them.
#pragma once

#include <string>
#include <string_view>

// "$;:&=/,()|<>#[]!%+" as "%XX" (upper-case hex), space as "+", all else unchanged.
std::string FormEncode(std::string_view text);
// Inverse of FormEncode; "Invalid hex digit" for a bad escape.
std::string FormDecode(std::string_view text);
// FormEncode, plus CR, LF and the zero byte as %0D, %0A and %00, appended to
// out: a line break would split a configuration file's line, and reading a
// file stops at a zero byte, which would lose every later setting.
// FormDecode reads all three back.
void AppendFileEncoded(std::string& out, std::string_view text);

// Up to two hex digits (either case) to 0..255; empty text gives 0.
int HexToInt(std::string_view text);
// "0"-"9", "A"-"F" to 0..15; anything else fails with "Invalid hex digit".
int HexDigitValue(char digit);
