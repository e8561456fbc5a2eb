/*
 * Answers accessibility queries for entry icons. A factory installed once with Qt gives each
 * EntryIcon an AccessibleEntryIcon, whose text reads the name and the address from the icon at
 * every query. Every other text kind goes to QAccessibleWidget.
 */
#include "AccessibleEntryIcon.h"

#include "EntryIcon.h"
#include "Latin1Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QAccessibleInterface* InterfaceFor(const QString& className, QObject* object) {
  // Qt asks the factory about every object; null for any other class lets Qt try its other
  // factories.
  if (className != u"EntryIcon"_s) return nullptr;
  auto* icon = qobject_cast<EntryIcon*>(object);
  return icon ? new AccessibleEntryIcon(icon) : nullptr;
}

}  // namespace

AccessibleEntryIcon::AccessibleEntryIcon(EntryIcon* icon) : QAccessibleWidget(icon) {}

const EntryIcon& AccessibleEntryIcon::Icon() const { return *static_cast<const EntryIcon*>(object()); }

QString AccessibleEntryIcon::text(QAccessible::Text textKind) const {
  switch (textKind) {
    case QAccessible::Name:
      return (Icon().IsDevice() ? u"Device "_s : u"Configuration "_s) + TextFromBytes(Icon().EntryName());
    case QAccessible::Description:
      return Icon().IsDevice() ? u"Address "_s + TextFromBytes(Icon().Address()) : QString();
    default:
      return QAccessibleWidget::text(textKind);
  }
}

void AccessibleEntryIcon::Install() {
  static const bool installed = [] {
    QAccessible::installFactory(InterfaceFor);
    return true;
  }();
  (void)installed;
}
