// The device's administrator page: the built-in pages of the two kinds, and
// the edits a settings upload and an upgrade make to whatever page is served.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SimOptions.h"

using FormPairs = std::vector<std::pair<std::string, std::string>>;

const char* UploadPath(DeviceKindOption kind);

std::string BuiltInPage(DeviceKindOption kind, const DeviceIdentity& identity);

// Splits an upload body at "&" and "=" and undoes the escapes ("%XX", "+"
// for a space). A bad escape is kept as written rather than refused: the
// device applies what it can.
FormPairs DecodeFormBody(const std::string& body);

// Returns the page with the pairs applied: an INPUT takes the posted text as
// its VALUE (a password input is never filled in: it stays empty on the page),
// a SELECT moves SELECTED to the option whose VALUE equals the posted text
// (nothing changes when no option has it). Names match exactly; when a name
// occurs several times, the n-th field of that name takes the n-th pair.
std::string ApplyFormPairs(const std::string& page, const FormPairs& pairs);

// Replaces the text that follows the label and the tags right behind it (the
// way a client finds "Software Version:</td><td>5.1.6</td>") by value. The
// page is returned unchanged when the label or the following ">" is missing.
std::string ReplaceLabelledValue(const std::string& page, const std::string& label, const std::string& value);
