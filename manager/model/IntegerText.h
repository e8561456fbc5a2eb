// Decimal integers in the texts of pages and configuration files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A signed decimal integer that fits 32 bits; nothing for anything else.
std::optional<std::int32_t> ParseInt32(std::string_view text);
// The same, raising "'<text>' is not a valid integer value" for anything else.
std::int32_t ReadInt32(std::string_view text);
