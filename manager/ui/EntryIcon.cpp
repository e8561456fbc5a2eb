#include "EntryIcon.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <cstdio>
#include <exception>

#include "CompareWith.h"
#include "ConfigurationDetailsDialog.h"
#include "ConfigurationHistory.h"
#include "DeviceDetailsDialog.h"
#include "EntryFiles.h"
#include "Latin1Text.h"
#include "ProfileFile.h"
#include "VarnelApplication.h"
#include "VarnelSettings.h"

EntryIcon::EntryIcon(QWidget* ownerPanel, EntryIconHost& host)
    : MovableIcon(ownerPanel, host), entryHost_(host), settings_(std::make_unique<VarnelSettings>()) {}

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
}

void EntryIcon::PlaceCaption() {
  MovableIcon::PlaceCaption();
  changed_ = true;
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

void EntryIcon::LoadEntry() {
  const ProfileValues position = PositionFile().Read();
  move(position.ReadInteger(kLocationSection, kLeftKey, 0), position.ReadInteger(kLocationSection, kTopKey, 0));
  PlaceCaption();
  if (isDevice_)
    address_ = DeviceFile().ReadString(kDeviceSection, kAddressKey, "");
  else
    settings_->LoadConfiguration(EntryFileName());
  changed_ = false;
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
    settings_->SaveConfiguration(EntryFileName());
  }
  changed_ = false;
}

void EntryIcon::UpdateForMode() { startsDragOnPress_ = !Host().MoveMode(); }

// Built when first opened: a panel of thousands of icons whose menus are
// never opened costs no menus.
QMenu* EntryIcon::ContextMenu() {
  if (!contextMenu_) {
    contextMenu_ = std::make_unique<QMenu>();
    QAction* editDetails = contextMenu_->addAction("Edit Details");
    connect(editDetails, &QAction::triggered, this, [this] { EditDetails(); });
    AddCompareAction(*contextMenu_, *this, EntryHost());
  }
  return contextMenu_.get();
}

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

void EntryIcon::mousePressEvent(QMouseEvent* event) {
  MovableIcon::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && startsDragOnPress_ && !dragging_) {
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

void EntryIcon::contextMenuEvent(QContextMenuEvent* event) {
  ContextMenu()->exec(event->globalPos());
}
