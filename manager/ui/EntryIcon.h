// The icon of one stored configuration or device, with its files (entry
// file, position file), its settings, the "Edit Details" menu, renaming,
// deletion and the drop rules between icons that start the transfers.
#pragma once

#include <QAccessible>
#include <memory>
#include <string>

#include "DeferredSettings.h"
#include "EntryIconHost.h"
#include "MovableIcon.h"
#include "VarnelTransfer.h"

struct EntryContent;
class ProfileFile;
class QMenu;
class VarnelSettings;

class EntryIcon : public MovableIcon, public TransferEntry {
  Q_OBJECT
 public:
  // The icon of a configuration or a device of that name; its kind never
  // changes.
  EntryIcon(QWidget* ownerPanel, EntryIconHost& host, const std::string& name, bool isDevice);
  // A changed icon that was not deleted writes its files.
  ~EntryIcon() override;

  // TransferEntry
  const std::string& EntryName() const override { return MovableIcon::EntryName(); }
  const std::string& Address() const override { return address_; }
  VarnelSettings& Settings() override { return settings_.Get(); }
  bool IsDevice() const override { return isDevice_; }
  bool IsNew() const override { return isNew_; }
  void SetIsNew(bool isNew) override { isNew_ = isNew; }
  bool Changed() const override { return changed_; }
  void SetChanged(bool changed) override { changed_ = changed; }
  void SaveEntry() override;

  void SetAddress(const std::string& address);
  bool Deleted() const { return deleted_; }
  // The entry's configuration could not be loaded: its files stay as they
  // are for the whole run, whatever happens to the icon.
  bool LoadFailed() const { return loadFailed_; }
  void MarkLoadFailed() { loadFailed_ = true; }
  // The file found at start may spell ".Configuration" or ".Device" in
  // another letter case; the entry keeps using that file.
  void SetFileSuffix(const std::string& suffix) { fileSuffix_ = suffix; }

  std::string EntryFileName() const;
  std::string PositionFileName() const;

  void StartNew();
  // Takes the place and the address or settings the entry's files gave
  // (ReadEntryContent); an entry that did not load keeps what did.
  void LoadEntry(EntryContent content);
  void UpdateForMode();
  bool StartsDragOnPress() const { return startsDragOnPress_; }
  // The icon's menu, built when first asked for.
  QMenu* ContextMenu();
  // Opens the menu at a point of the icon.
  void OpenContextMenu(const QPoint& inIcon);

  bool AcceptsDrop(QObject* dragged) const;
  void Drop(QObject* dragged);
  // The "Edit Details" dialog of a configuration (its name) or of a device
  // (its name and address).
  void EditDetails();
  void RenameEntry(const std::string& newName);
  void DeleteEntry();
  // The menu's ways to the transfers and the trash can, each with the same
  // questions as the drop it stands for; the other entry is picked from a list.
  void CopyFromDevice();
  void WriteToDevice();
  void AskToDelete();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void PlaceChanged() override { changed_ = true; }
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void BuildContextMenu();
  void AddEditDetailsAction(QMenu& menu);
  void AddCopyFromDeviceAction(QMenu& menu);
  void AddWriteToDeviceAction(QMenu& menu);
  void AddDeleteAction(QMenu& menu);
  // A change of the texts AccessibleEntryIcon reads.
  void TellAccessibility(QAccessible::Event change);
  void EditConfigurationDetails();
  void EditDeviceDetails();
  ProfileFile& PositionFile();
  ProfileFile& DeviceFile();
  void ReleaseProfileFiles();
  EntryIconHost& EntryHost() const { return entryHost_; }

  EntryIconHost& entryHost_;
  bool deleted_ = false;
  DeferredSettings settings_;
  std::unique_ptr<ProfileFile> deviceFile_;
  std::unique_ptr<ProfileFile> positionFile_;
  const bool isDevice_;
  bool changed_ = false;
  bool isNew_ = false;
  std::string address_;
  bool loadFailed_ = false;
  std::string fileSuffix_;
  bool startsDragOnPress_ = true;
  bool dragging_ = false;
  std::unique_ptr<QMenu> contextMenu_;
};
