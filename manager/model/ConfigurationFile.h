// The configuration file's format. Its first line, "Device=<kind>", names
// the kind of device the settings came from; then one line per setting,
// "name=value", and for a drop-down "|text=value" for each of its options.
// Names, values and option texts are form-encoded (with CR, LF and the zero
// byte escaped as well); lines end in CR LF.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceKind.h"
#include "Setting.h"
#include "SettingsList.h"

// The name of the first line's setting; a file loads it as a setting too.
inline constexpr std::string_view kDeviceKindKey = "Device";

// The device kind the lines of a configuration file give. A "Device=" first
// line gives it whatever the file's length, so that every file this program
// writes loads back with its kind. Without one, a file of more than 10 lines
// predates the kinds and is a KIV-800, and a shorter one gives kindBefore. A
// short file whose "Device=" line holds no integer gives kindBefore too; a
// long one raises "'<text>' is not a valid integer value".
DeviceKind ConfigurationKind(const std::vector<std::string_view>& lines, DeviceKind kindBefore);

// The setting of one line of the file; raises "Missing "="" for a line
// without one and "Invalid hex digit" for a bad escape.
std::unique_ptr<Setting> SettingFromLine(std::string_view line);

// A quick look at a configuration file's lines: true when each of them
// loads (has its "=", and every "%" starts an escape of two hex digits) and
// the kind is read without error, so that loading them raises nothing.
// False may also be said of lines that do load (a "%" before a separator).
bool LoadsWithoutError(const std::vector<std::string_view>& lines);

// The whole file for these settings. Every line is written from the first
// setting of its name, and each option's value is the one the first option
// of that text has.
std::string ConfigurationText(DeviceKind deviceKind, const SettingsList& settings);
