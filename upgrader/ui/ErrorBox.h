// The upgrader's error box: no owner window, titled "KIV Firwmare Upgrade
// Error", an OK button only. Returns when the user has closed it.
#pragma once

#include <QString>

namespace kivui {

extern const char* const kErrorTitle;

void ShowErrorBox(const QString& text);

}  // namespace kivui
