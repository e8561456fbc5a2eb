// What KivUpgrade keeps between runs, in the user's settings
// (~/.config/Varnel/KivUpgrade.conf): the last device address that was
// accepted, offered again in the address window. Never a password.
#pragma once

#include <QString>

namespace kivui {

class UpgraderSettings {
 public:
  static QString LastDeviceAddress();
  static void SetLastDeviceAddress(const QString& address);
};

}  // namespace kivui
