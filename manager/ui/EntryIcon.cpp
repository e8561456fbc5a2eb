#include "EntryIcon.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <exception>

#include "AccessibleEntryIcon.h"
#include "CompareWith.h"
#include "ConfigurationDetailsDialog.h"
#include "ConfigurationHistory.h"
#include "DeviceDetailsDialog.h"
#include "EntryContent.h"
#include "EntryFiles.h"
#include "Latin1Text.h"
#include "ProfileFile.h"
#include "VarnelApplication.h"
#include "VarnelSettings.h"

EntryIcon::EntryIcon(QWidget* ownerPanel, EntryIconHost& host, const std::string& name, bool isDevice)
    : MovableIcon(ownerPanel, host, name), entryHost_(host), isDevice_(isDevice) {
  // A click takes the focus on the picture only (see mousePressEvent).
  setFocusPolicy(Qt::TabFocus);
  AccessibleEntryIcon::Install();
}

EntryIcon::~EntryIcon() {
  if (deleted_ || !changed_ || loadFailed_) return;
  try {
    SaveEntry();
  } catch (const std::exception& error) {
    ShowApplicationError(error.what());
  }
}

void EntryIcon::SetAddress(const std::string& address) {
  address_ = address;
  changed_ = true;
  TellAccessibility(QAccessible::DescriptionChanged);
}

// The texts themselves are read from the icon (AccessibleEntryIcon).
void EntryIcon::TellAccessibility(QAccessible::Event change) {
  QAccessibleEvent event(this, change);
  QAccessible::updateAccessibility(&event);
}

std::string EntryIcon::EntryFileName() const {
  if (!fileSuffix_.empty()) return EntryName() + fileSuffix_;
  return EntryName() + std::string(isDevice_ ? kDeviceSuffix : kConfigurationSuffix);
}

std::string EntryIcon::PositionFileName() const { return PositionFileFor(EntryFileName()); }

ProfileFile& EntryIcon::PositionFile() {
  if (!positionFile_) positionFile_ = std::make_unique<ProfileFile>(PositionFileName());
  return *positionFile_;
}

ProfileFile& EntryIcon::DeviceFile() {
  if (!deviceFile_) deviceFile_ = std::make_unique<ProfileFile>(EntryFileName());
  return *deviceFile_;
}

void EntryIcon::ReleaseProfileFiles() {
  deviceFile_.reset();
  positionFile_.reset();
}

void EntryIcon::StartNew() {
  isNew_ = true;
  ReleaseProfileFiles();
  PositionFile();
  FindFreePlace();
  SaveEntry();
}

void EntryIcon::LoadEntry(EntryContent content) {
  if (content.placed) move(content.left, content.top);
  if (isDevice_)
    address_ = std::move(content.address);
  else
    settings_ = std::move(content.settings);
  if (!content.error) changed_ = false;
}

// A profile file's value is written only when it differs from the file's:
// saving an entry that did not change rewrites none of its files.
void EntryIcon::SaveEntry() {
  if (loadFailed_) return;
  ProfileFile& position = PositionFile();
  const ProfileValues stored = position.Read();
  if (stored.ReadInteger(kLocationSection, kLeftKey, 0) != x()) position.WriteInteger(kLocationSection, kLeftKey, x());
  if (stored.ReadInteger(kLocationSection, kTopKey, 0) != y()) position.WriteInteger(kLocationSection, kTopKey, y());
  if (isDevice_) {
    ProfileFile& device = DeviceFile();
    if (device.ReadString(kDeviceSection, kAddressKey, "") != address_)
      device.WriteString(kDeviceSection, kAddressKey, address_);
  } else {
    settings_.SaveConfiguration(EntryFileName());
  }
  changed_ = false;
}

void EntryIcon::UpdateForMode() { startsDragOnPress_ = !Host().MoveMode(); }

// Built when first opened: a panel of thousands of icons whose menus are
// never opened costs no menus.
QMenu* EntryIcon::ContextMenu() {
  if (!contextMenu_) BuildContextMenu();
  return contextMenu_.get();
}

// One small function per item, so that items are added without touching
// the others.
void EntryIcon::BuildContextMenu() {
  contextMenu_ = std::make_unique<QMenu>();
  AddEditDetailsAction(*contextMenu_);
  contextMenu_->addSeparator();
  AddCopyFromDeviceAction(*contextMenu_);
  AddWriteToDeviceAction(*contextMenu_);
  AddCompareAction(*contextMenu_, *this, EntryHost());
  contextMenu_->addSeparator();
  AddDeleteAction(*contextMenu_);
}

void EntryIcon::AddEditDetailsAction(QMenu& menu) {
  QAction* action = menu.addAction(QStringLiteral("&Edit Details"));
  action->setShortcut(QKeySequence(Qt::Key_F2));
  connect(action, &QAction::triggered, this, [this] { EditDetails(); });
}

void EntryIcon::AddCopyFromDeviceAction(QMenu& menu) {
  QAction* action = menu.addAction(QStringLiteral(u"&Copy from device\u2026"));
  connect(action, &QAction::triggered, this, [this] { CopyFromDevice(); });
}

void EntryIcon::AddWriteToDeviceAction(QMenu& menu) {
  QAction* action = menu.addAction(QStringLiteral(u"&Write to device\u2026"));
  connect(action, &QAction::triggered, this, [this] { WriteToDevice(); });
}

void EntryIcon::AddDeleteAction(QMenu& menu) {
  QAction* action = menu.addAction(QStringLiteral("&Delete"));
  action->setShortcut(QKeySequence(QKeySequence::Delete));
  connect(action, &QAction::triggered, this, [this] { AskToDelete(); });
}

void EntryIcon::OpenContextMenu(const QPoint& inIcon) { ContextMenu()->exec(mapToGlobal(inIcon)); }

bool EntryIcon::AcceptsDrop(QObject* dragged) const {
  const auto* other = qobject_cast<const EntryIcon*>(dragged);
  // An entry that failed to load takes no part in transfers: its record is
  // incomplete, and its file must not be overwritten.
  return other && other != this && other->isDevice_ != isDevice_ && !loadFailed_ && !other->loadFailed_;
}

void EntryIcon::Drop(QObject* dragged) {
  auto* other = qobject_cast<EntryIcon*>(dragged);
  if (!other || other == this) return;
  TransferSettings(*this, *other, EntryHost().TransferView(), EntryHost().Timeouts());
}

// On a configuration: which device to copy into it; on a device: which
// configuration to copy it into.
void EntryIcon::CopyFromDevice() {
  const QString name = TextFromBytes(EntryName());
  const QString label = isDevice_ ? QStringLiteral("Configuration to copy Varnel \"%1\" into:").arg(name)
                                  : QStringLiteral("Device to copy into configuration \"%1\":").arg(name);
  EntryIcon* partner = EntryHost().PickPartner(*this, QStringLiteral("Copy from device"), label);
  if (!partner) return;
  if (isDevice_)
    TransferSettings(*partner, *this, EntryHost().TransferView(), EntryHost().Timeouts());
  else
    TransferSettings(*this, *partner, EntryHost().TransferView(), EntryHost().Timeouts());
}

// On a configuration: which device to write it to; on a device: which
// configuration to write to it.
void EntryIcon::WriteToDevice() {
  const QString name = TextFromBytes(EntryName());
  const QString label = isDevice_ ? QStringLiteral("Configuration to write to Varnel \"%1\":").arg(name)
                                  : QStringLiteral("Device to write configuration \"%1\" to:").arg(name);
  EntryIcon* partner = EntryHost().PickPartner(*this, QStringLiteral("Write to device"), label);
  if (!partner) return;
  if (isDevice_)
    TransferSettings(*this, *partner, EntryHost().TransferView(), EntryHost().Timeouts());
  else
    TransferSettings(*partner, *this, EntryHost().TransferView(), EntryHost().Timeouts());
}

void EntryIcon::AskToDelete() { EntryHost().AskToDelete(this); }

void EntryIcon::EditDetails() {
  if (isDevice_)
    EditDeviceDetails();
  else
    EditConfigurationDetails();
}

void EntryIcon::EditConfigurationDetails() {
  ConfigurationDetailsDialog& dialog = EntryHost().ConfigurationDetails();
  dialog.nameEdit->setText(TextFromBytes(EntryName()));
  if (dialog.exec() != QDialog::Accepted) return;
  std::string newName;
  if (!BytesFromText(dialog.nameEdit->text(), newName)) {
    EntryHost().ShowNameRefused(kNameNotLatin1);
    return;
  }
  if (newName != EntryName() && EntryHost().TakesName(this, false, newName)) RenameEntry(newName);
}

// OK marks the device changed even when nothing was, so that it is written
// at the end.
void EntryIcon::EditDeviceDetails() {
  DeviceDetailsDialog& dialog = EntryHost().DeviceDetails();
  dialog.nameEdit->setText(TextFromBytes(EntryName()));
  dialog.addressEdit->setText(TextFromBytes(address_));
  if (dialog.exec() != QDialog::Accepted) return;
  std::string newName;
  std::string newAddress;
  if (!BytesFromText(dialog.nameEdit->text(), newName) || !BytesFromText(dialog.addressEdit->text(), newAddress)) {
    EntryHost().ShowNameRefused("Names and addresses can only hold characters of the Latin-1 set.");
    return;
  }
  const bool renamed = newName != EntryName();
  if (renamed && !EntryHost().TakesName(this, true, newName)) return;
  SetAddress(newAddress);
  if (renamed) RenameEntry(newName);
}

void EntryIcon::RenameEntry(const std::string& newName) {
  ReleaseProfileFiles();
  const std::string oldFile = EntryFileName();
  const std::string oldName = EntryName();
  SetEntryName(newName);
  TellAccessibility(QAccessible::NameChanged);
  if (!isDevice_) ConfigurationHistory(".").Rename(oldName, newName);
  changed_ = true;
  // A missing file (a device that never had an address) is simply left alone.
  std::rename(oldFile.c_str(), EntryFileName().c_str());
  std::rename(PositionFileFor(oldFile).c_str(), PositionFileName().c_str());
}

void EntryIcon::DeleteEntry() {
  RemoveFromPanel();
  positionFile_.reset();
  std::remove(PositionFileName().c_str());
  std::remove(EntryFileName().c_str());
  deleted_ = true;
}

// The picture takes the focus and starts drags; the caption only moves the
// icon in Moving mode.
void EntryIcon::mousePressEvent(QMouseEvent* event) {
  const bool onPicture = PictureRect().contains(event->position().toPoint());
  if (onPicture) setFocus(Qt::MouseFocusReason);
  MovableIcon::mousePressEvent(event);
  if (onPicture && event->button() == Qt::LeftButton && startsDragOnPress_ && !dragging_) {
    dragging_ = true;
    EntryHost().BeginDrag(this);
  }
}

void EntryIcon::mouseMoveEvent(QMouseEvent* event) {
  MovableIcon::mouseMoveEvent(event);
  if (dragging_) EntryHost().DragMoveTo(this, event->position().toPoint());
}

void EntryIcon::mouseReleaseEvent(QMouseEvent* event) {
  MovableIcon::mouseReleaseEvent(event);
  if (dragging_ && event->button() == Qt::LeftButton) {
    dragging_ = false;
    EntryHost().EndDragAt(this, event->position().toPoint());
  }
}

// A click on the caption opens no menu: it goes on to the panel.
void EntryIcon::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Keyboard)
    OpenContextMenu(PictureRect().center());
  else if (PictureRect().contains(event->pos()))
    ContextMenu()->exec(event->globalPos());
  else
    event->ignore();
}

// Arrows move the focus within the panel; the Menu key and Shift+F10 open
// the menu; Delete and F2 are the menu's shortcuts.
void EntryIcon::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier &&
      (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
    EntryHost().FocusNeighbour(this, static_cast<Qt::Key>(key));
  } else if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
             (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
    OpenContextMenu(PictureRect().center());
  } else if (key == Qt::Key_Delete && modifiers == Qt::NoModifier) {
    AskToDelete();
  } else if (key == Qt::Key_F2 && modifiers == Qt::NoModifier) {
    EditDetails();
  } else {
    MovableIcon::keyPressEvent(event);
    return;
  }
  event->accept();
}

// The focus frame: a frame in the highlight colour around the picture, and
// the caption in the highlight's colours.
void EntryIcon::paintEvent(QPaintEvent* event) {
  MovableIcon::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(PictureRect()).adjusted(1, 1, -1, -1));
}

void EntryIcon::focusInEvent(QFocusEvent* event) {
  MovableIcon::focusInEvent(event);
  SetCaptionSelected(true);
  update();
}

void EntryIcon::focusOutEvent(QFocusEvent* event) {
  MovableIcon::focusOutEvent(event);
  SetCaptionSelected(false);
  update();
}
