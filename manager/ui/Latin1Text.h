// Entry names and addresses are byte strings; the widgets show text.
#pragma once

#include <QString>
#include <string>

// Text shown for a byte string, and the bytes for a shown text: every byte is
// one character of the Latin-1 set, so any name round-trips unchanged.
QString TextFromBytes(const std::string& bytes);
// False when the text holds a character outside Latin-1.
bool BytesFromText(const QString& text, std::string& bytes);
// Why a typed name that BytesFromText refused cannot be taken.
inline constexpr const char* kNameNotLatin1 = "A name can only hold characters of the Latin-1 set.";
