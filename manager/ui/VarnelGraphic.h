// Unit VarnelGraphic: the icon of one stored configuration or device, with
// its files (entry file, position file), its settings record, the "Edit
// Details" menu, renaming, deletion and the drop rules between icons that
// start the transfers.
#pragma once

#include <memory>
#include <string>

#include "VarnelGenericGraphic.h"
#include "VarnelTransfer.h"

class QMenu;
class TEditConfiguration;
class TEditDevice;
class ProfileFile;
class VarnelSettings;
class TVarnelGraphic;

// What a configuration or device icon needs of the main window.
class TVarnelGraphicHost : public TIconHost {
 public:
  virtual TEditConfiguration& EditConfiguration() = 0;
  virtual TEditDevice& EditDevice() = 0;
  virtual TransferWindow& TransferView() = 0;
  virtual TransferTimeouts Timeouts() const = 0;
  // Why icon cannot take the name, or empty text when it can.
  virtual std::string NameProblem(const TVarnelGraphic* icon, bool isDevice, const std::string& name) const = 0;
  virtual void ShowNameRefused(const std::string& problem) = 0;
  // In-process drag and drop: a drag started by source follows the mouse
  // events that source receives until the button is released.
  virtual void BeginDrag(QWidget* source) = 0;
  virtual void DragMoveTo(QWidget* source, const QPoint& positionInSource) = 0;
  virtual void EndDragAt(QWidget* source, const QPoint& positionInSource) = 0;
};

class TVarnelGraphic : public TVarnelGenericGraphic, public TransferEntry {
  Q_OBJECT
 public:
  static inline const std::string kConfigurationSuffix = ".Configuration";
  static inline const std::string kDeviceSuffix = ".Device";

  TVarnelGraphic(QWidget* ownerPanel, TVarnelGraphicHost& host);
  // A changed icon that was not deleted writes its files.
  ~TVarnelGraphic() override;

  // TransferEntry
  const std::string& EntryName() const override { return TVarnelGenericGraphic::EntryName(); }
  const std::string& Address() const override { return address_; }
  VarnelSettings& Settings() override { return *settings_; }
  bool IsDevice() const override { return isDevice_; }
  bool IsNew() const override { return isNew_; }
  void SetIsNew(bool isNew) override { isNew_ = isNew; }
  bool Changed() const override { return changed_; }
  void SetChanged(bool changed) override { changed_ = changed; }
  void SaveEntry() override;

  void SetIsDevice(bool isDevice) { isDevice_ = isDevice; }
  void SetAddress(const std::string& address);
  bool Deleted() const { return deleted_; }
  // The entry's configuration could not be loaded: its files stay as they
  // are for the whole run, whatever happens to the icon.
  bool LoadFailed() const { return loadFailed_; }
  void MarkLoadFailed() { loadFailed_ = true; }
  // The file found at start may spell ".Configuration" or ".Device" in
  // another letter case; the entry keeps using that file.
  void SetFileSuffix(const std::string& suffix) { fileSuffix_ = suffix; }

  void PlaceCaption() override;
  std::string EntryFileName() const;
  std::string PositionFileName() const { return EntryFileName() + ".Ini"; }

  void StartNew();
  void LoadEntry();
  void UpdateForMode();
  bool DragAutomatic() const { return dragAutomatic_; }
  QMenu* PopupMenu() const { return popupMenu_.get(); }

  bool IconDragOver(QObject* dragged) const;
  void IconDragDrop(QObject* dragged);
  void EditDetailsClick();
  void RenameEntry(const std::string& newName);
  void DeleteEntry();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ProfileFile& PositionFile();
  ProfileFile& DeviceFile();
  void ReleaseIniFiles();
  TVarnelGraphicHost& GraphicHost() const { return graphicHost_; }

  TVarnelGraphicHost& graphicHost_;
  bool deleted_ = false;
  std::unique_ptr<VarnelSettings> settings_;
  std::unique_ptr<ProfileFile> deviceFile_;
  std::unique_ptr<ProfileFile> positionFile_;
  bool isDevice_ = false;
  bool changed_ = false;
  bool isNew_ = false;
  std::string address_;
  bool loadFailed_ = false;
  std::string fileSuffix_;
  bool dragAutomatic_ = true;
  bool dragging_ = false;
  std::unique_ptr<QMenu> popupMenu_;
};

// Shows an error that nothing else caught in the application's error box.
void ShowApplicationError(const std::string& message);
