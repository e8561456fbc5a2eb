// The TFTP file names the upgrader makes: "/kiv", a pseudo-random number from
// 0 to 32767 in lower-case hexadecimal without leading zeros, ".bi" and the
// stage digit, e.g. /kiv0.bi1, /kiv4d2.bi1, /kiv7fff.bi0.
#pragma once

#include <regex>
#include <string>

// For composing larger patterns; the stage digit follows.
inline const std::string kTftpFileNameStem = "/kiv(?:0|[1-9a-f][0-9a-f]{0,2}|[1-7][0-9a-f]{3})\\.bi";

inline bool IsTftpFileName(const std::string& name, char stageDigit) {
  return std::regex_match(name, std::regex(kTftpFileNameStem + stageDigit));
}
