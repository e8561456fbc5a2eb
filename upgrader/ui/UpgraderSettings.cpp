/*
 * Keeps the last accepted device address under one key in the user's native settings. Each call
 * opens its own QSettings on the same names, so reads and writes reach the same store.
 */
#include "UpgraderSettings.h"

#include <QSettings>

namespace kivui {

namespace {

const QString kLastDeviceAddressKey = QStringLiteral("Device/LastAddress");

QSettings UserSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnel"),
                   QStringLiteral("KivUpgrade"));
}

}  // namespace

// An address that was never stored comes back as an empty string.
QString UpgraderSettings::LastDeviceAddress() { return UserSettings().value(kLastDeviceAddressKey).toString(); }

void UpgraderSettings::SetLastDeviceAddress(const QString& address) {
  QSettings settings = UserSettings();
  settings.setValue(kLastDeviceAddressKey, address);
  // sync() writes the value out at once instead of waiting for the object to be destroyed.
  settings.sync();
}

}  // namespace kivui
