/*
 * Adds the file side to the movable icon: each icon is a configuration or a device entry. Its
 * position is kept in a position profile, and its content is either a device profile holding the
 * address or a configuration saved through VarnelSettings. Both profiles open on first use and are
 * released before a rename or a new start. Edits mark the entry changed, and the destructor writes
 * it back unless it was deleted, never changed or failed to load. Dropping an icon onto one of the
 * other kind starts a settings transfer, and the context menu opens the edit dialog for the
 * entry's kind.
 */
#include "VarnelGraphic.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <cstdio>
#include <exception>

#include "EditConfigurationDetails.h"
#include "EditDeviceDetails.h"
#include "ProfileFile.h"
#include "VarnelSettings.h"

namespace {
const std::string kLocation = "Location";
const std::string kDevice = "Device";
}  // namespace

TVarnelGraphic::TVarnelGraphic(QWidget* ownerPanel, TVarnelGraphicHost& host)
    : TVarnelGenericGraphic(ownerPanel, host), graphicHost_(host), settings_(std::make_unique<VarnelSettings>()) {}

TVarnelGraphic::~TVarnelGraphic() {
  // Errors are caught here because an exception must not leave a destructor; they go to the
  // application's error box instead.
  if (deleted_ || !changed_ || loadFailed_) return;
  try {
    SaveEntry();
  } catch (const std::exception& error) {
    ShowApplicationError(error.what());
  }
}

void TVarnelGraphic::SetAddress(const std::string& address) {
  address_ = address;
  changed_ = true;
}

void TVarnelGraphic::PlaceCaption() {
  // The caption is placed again after every move of the icon, so this marks the entry changed;
  // LoadEntry clears the flag afterwards.
  TVarnelGenericGraphic::PlaceCaption();
  changed_ = true;
}

std::string TVarnelGraphic::EntryFileName() const {
  // A suffix set on the entry takes priority over the default suffix for its kind.
  const std::string& suffix =
      !fileSuffix_.empty() ? fileSuffix_ : (isDevice_ ? kDeviceSuffix : kConfigurationSuffix);
  return EntryName() + suffix;
}

ProfileFile& TVarnelGraphic::PositionFile() {
  if (!positionFile_) positionFile_ = std::make_unique<ProfileFile>(PositionFileName());
  return *positionFile_;
}

ProfileFile& TVarnelGraphic::DeviceFile() {
  if (!deviceFile_) deviceFile_ = std::make_unique<ProfileFile>(EntryFileName());
  return *deviceFile_;
}

void TVarnelGraphic::ReleaseIniFiles() {
  deviceFile_.reset();
  positionFile_.reset();
}

void TVarnelGraphic::StartNew() {
  // Open profiles are dropped, the position profile is opened under the current name, and the icon
  // takes a free spot if there is one. The entry is then written at once so its files exist.
  isNew_ = true;
  ReleaseIniFiles();
  PositionFile();
  FindFreePlace();
  SaveEntry();
}

void TVarnelGraphic::LoadEntry() {
  ProfileFile& position = PositionFile();
  const int left = position.ReadInteger(kLocation, "X", 0);
  const int top = position.ReadInteger(kLocation, "Y", 0);
  // Missing keys read as 0, which puts the icon at the panel's top-left corner.
  move(left, top);
  PlaceCaption();
  if (isDevice_)
    address_ = DeviceFile().ReadString(kDevice, "IP", "");
  else
    settings_->LoadConfiguration(EntryFileName());
  // Placing the caption above marked the entry changed, but loading is not a change.
  changed_ = false;
}

void TVarnelGraphic::SaveEntry() {
  if (loadFailed_) return;
  ProfileFile& position = PositionFile();
  // Only values that differ from what the profile holds are written, so an icon that has not moved
  // leaves its position untouched.
  if (position.ReadInteger(kLocation, "X", 0) != x()) position.WriteInteger(kLocation, "X", x());
  if (position.ReadInteger(kLocation, "Y", 0) != y()) position.WriteInteger(kLocation, "Y", y());
  if (isDevice_) {
    ProfileFile& device = DeviceFile();
    if (device.ReadString(kDevice, "IP", "") != address_) device.WriteString(kDevice, "IP", address_);
  } else {
    settings_->SaveConfiguration(EntryFileName());
  }
  changed_ = false;
}

void TVarnelGraphic::UpdateForMode() {
  if (!popupMenu_) {
    popupMenu_ = std::make_unique<QMenu>();
    QAction* editDetails = popupMenu_->addAction("Edit Details");
    connect(editDetails, &QAction::triggered, this, [this] { EditDetailsClick(); });
  }
  // In move mode the mouse moves the icon; otherwise a left press starts a drag toward another
  // icon.
  dragAutomatic_ = !Host().MoveMode();
}

// Only an icon of the other kind is accepted: a device dropped on a configuration, or the other
// way round.
bool TVarnelGraphic::IconDragOver(QObject* dragged) const {
  const auto* other = qobject_cast<const TVarnelGraphic*>(dragged);
  // An entry that failed to load takes no part in transfers: its record is
  // incomplete, and its file must not be overwritten.
  return other && other != this && other->isDevice_ != isDevice_ && !loadFailed_ && !other->loadFailed_;
}

void TVarnelGraphic::IconDragDrop(QObject* dragged) {
  auto* other = qobject_cast<TVarnelGraphic*>(dragged);
  if (!other || other == this) return;
  // The drop target is passed first and the dragged icon second.
  TransferSettings(*this, *other, GraphicHost().TransferView(), GraphicHost().Timeouts());
}

void TVarnelGraphic::EditDetailsClick() {
  if (!isDevice_) {
    TEditConfiguration& dialog = GraphicHost().EditConfiguration();
    dialog.Configuration_Name->setText(TextFromBytes(EntryName()));
    if (dialog.exec() != QDialog::Accepted) return;
    std::string newName;
    if (!BytesFromText(dialog.Configuration_Name->text(), newName)) {
      GraphicHost().ShowNameRefused("A name can only hold characters of the Latin-1 set.");
      return;
    }
    // If the name is unchanged after the Latin-1 check, the dialog closes with no effect.
    if (newName == EntryName()) return;
    const std::string problem = GraphicHost().NameProblem(this, false, newName);
    if (!problem.empty()) {
      GraphicHost().ShowNameRefused(problem);
      return;
    }
    RenameEntry(newName);
    return;
  }
  TEditDevice& dialog = GraphicHost().EditDevice();
  dialog.Device_Name->setText(TextFromBytes(EntryName()));
  dialog.DeviceAddress->setText(TextFromBytes(address_));
  if (dialog.exec() != QDialog::Accepted) return;
  std::string newName;
  std::string newAddress;
  if (!BytesFromText(dialog.Device_Name->text(), newName) ||
      !BytesFromText(dialog.DeviceAddress->text(), newAddress)) {
    GraphicHost().ShowNameRefused("Names and addresses can only hold characters of the Latin-1 set.");
    return;
  }
  // The name is checked before the address is stored, so a refused name also throws away the new
  // address.
  if (newName != EntryName()) {
    const std::string problem = GraphicHost().NameProblem(this, true, newName);
    if (!problem.empty()) {
      GraphicHost().ShowNameRefused(problem);
      return;
    }
  }
  SetAddress(newAddress);
  if (newName != EntryName()) RenameEntry(newName);
}

void TVarnelGraphic::RenameEntry(const std::string& newName) {
  // The profiles are released so their files are closed before being renamed, and oldFile is read
  // before SetEntryName changes the name.
  ReleaseIniFiles();
  const std::string oldFile = EntryFileName();
  SetEntryName(newName);
  changed_ = true;
  // A missing file (a device that never had an address) is simply left alone.
  std::rename(oldFile.c_str(), EntryFileName().c_str());
  // The old position file is found as the old entry file name with .Ini added.
  std::rename((oldFile + ".Ini").c_str(), PositionFileName().c_str());
}

void TVarnelGraphic::DeleteEntry() {
  RemoveFromPanel();
  // The position profile is closed before its file is removed; deleted_ stops the destructor from
  // writing the files again.
  positionFile_.reset();
  std::remove(PositionFileName().c_str());
  std::remove(EntryFileName().c_str());
  deleted_ = true;
}

void TVarnelGraphic::mousePressEvent(QMouseEvent* event) {
  TVarnelGenericGraphic::mousePressEvent(event);
  // A drag begins at most once per press; dragging_ stays set until the left-button release ends
  // it.
  if (event->button() == Qt::LeftButton && dragAutomatic_ && !dragging_) {
    dragging_ = true;
    GraphicHost().BeginDrag(this);
  }
}

void TVarnelGraphic::mouseMoveEvent(QMouseEvent* event) {
  TVarnelGenericGraphic::mouseMoveEvent(event);
  // Positions stay in the icon's own coordinates; the host maps them to a drop target.
  if (dragging_) GraphicHost().DragMoveTo(this, event->position().toPoint());
}

void TVarnelGraphic::mouseReleaseEvent(QMouseEvent* event) {
  TVarnelGenericGraphic::mouseReleaseEvent(event);
  if (dragging_ && event->button() == Qt::LeftButton) {
    dragging_ = false;
    GraphicHost().EndDragAt(this, event->position().toPoint());
  }
}

void TVarnelGraphic::contextMenuEvent(QContextMenuEvent* event) {
  // The menu exists only after UpdateForMode has run, so before that a right-click does nothing.
  if (popupMenu_) popupMenu_->exec(event->globalPos());
}
