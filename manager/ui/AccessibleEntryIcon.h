// What assistive technology is told of an entry's icon: its name
// ("Configuration Office", "Device Lobby") and a device's address as its
// description, read from the icon when asked. An icon so sets no texts of
// its own: a window of thousands of icons stores none and sends no change
// events while it loads.
#pragma once

#include <QAccessibleWidget>

class EntryIcon;

class AccessibleEntryIcon : public QAccessibleWidget {
 public:
  explicit AccessibleEntryIcon(EntryIcon* icon);
  QString text(QAccessible::Text textKind) const override;

  // Makes the icons of the program answer with this interface; once.
  static void Install();

 private:
  const EntryIcon& Icon() const;
};
