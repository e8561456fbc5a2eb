// Unit Test1: the main window of VarnelManager. Two icon panels
// (configurations, devices), the tool strip with the mode button, the trash
// can and the "New Entry" icon, the menus and the status bar.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

#include "VarnelGraphic.h"

class QAction;
class QLabel;
class QSplitter;
class TAboutBox;
class TContentsForm;
class TEditConfiguration;
class TEditDevice;
class ProfileFile;
class TXiButton;
class TXiPanel;

class TForm1 : public QMainWindow, public TVarnelGraphicHost, public TransferWindow {
  Q_OBJECT
 public:
  static inline const std::string kSettingsFile = "VarnelConfig.Ini";

  // Loads the mode and the entries of the working directory. An entry that
  // fails to load is shown but never written; the error box names its file,
  // and every other entry loads.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // TIconHost
  bool MoveMode() const override { return moveMode_; }
  const QPixmap& IconPicture() const override { return iconPicture_; }
  // TVarnelGraphicHost
  TEditConfiguration& EditConfiguration() override { return *EditConfiguration_; }
  TEditDevice& EditDevice() override { return *EditDevice_; }
  TransferWindow& TransferView() override { return *this; }
  TransferTimeouts Timeouts() const override { return timeouts_; }
  std::string NameProblem(const TVarnelGraphic* icon, bool isDevice, const std::string& name) const override;
  void ShowNameRefused(const std::string& problem) override;
  void BeginDrag(QWidget* source) override;
  void DragMoveTo(QWidget* source, const QPoint& positionInSource) override;
  void EndDragAt(QWidget* source, const QPoint& positionInSource) override;
  // TransferWindow
  bool Confirm(const std::string& question) override;
  void ShowError(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void BeginBusyCursor() override;
  void EndBusyCursor() override;

  void SetMoveMode(bool mode);
  void MoveButtonClick();
  void UpdateIconModes();
  // Raises a VarnelError naming every entry that failed to load, once all
  // the others are loaded.
  void LoadEntries();
  bool ConfigurationExists(const std::string& name) const;
  bool DeviceExists(const std::string& name) const;
  void RearrangeIcons1Click();
  void RearrangeVarnels1Click();
  void RearrangeAll1Click();
  void Contents1Click();
  void About1Click();

  // The live icons of a panel (deleted ones left out), in stacking order.
  static std::vector<TVarnelGraphic*> Icons(const QWidget* panel);
  void SetTimeouts(const TransferTimeouts& timeouts) { timeouts_ = timeouts; }
  QString StatusText() const;
  // Whether the drag in progress would be accepted where the mouse is now.
  bool DragAccepted() const { return dragAccepted_; }
  bool Dragging() const { return dragSource_ != nullptr; }

  TXiPanel* XiPanel4 = nullptr;
  TXiButton* MoveButton = nullptr;
  QLabel* Image3 = nullptr;
  QLabel* NewEntry = nullptr;
  QLabel* Label1 = nullptr;
  TXiPanel* XiPanel2 = nullptr;
  TXiPanel* ConfigurationPanel = nullptr;
  QLabel* KIVConfigImg = nullptr;
  QSplitter* Splitter1 = nullptr;
  TXiPanel* XiPanel3 = nullptr;
  TXiPanel* DevicePanel = nullptr;
  QLabel* KIVDeviceImg = nullptr;
  QAction* RearrangeIcons1 = nullptr;
  QAction* RearrangeVarnels1 = nullptr;
  QAction* RearrangeAll1 = nullptr;
  QAction* Contents1 = nullptr;
  QAction* About1 = nullptr;

  std::unique_ptr<TEditDevice> EditDevice_;
  std::unique_ptr<TEditConfiguration> EditConfiguration_;
  std::unique_ptr<TAboutBox> AboutBox;
  std::unique_ptr<TContentsForm> ContentsForm;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void BuildMenus();
  void FormCreate();
  void FormDestroy();
  void LoadPanel(TXiPanel* panel, const std::vector<std::string>& fileNames, const std::string& suffix,
                 bool isDevice, std::vector<std::string>& failures);
  void PlaceStripBottom();
  void Rearrange(QWidget* panel);

  bool DragOver(QWidget* target, QObject* dragged) const;
  void DragDrop(QWidget* target, QObject* dragged, const QPoint& point);
  QWidget* DropTargetAt(QWidget* source, const QPoint& positionInSource, QPoint& positionInTarget) const;
  void PanelDragDrop(TXiPanel* panel, QObject* dragged, const QPoint& point);
  void Image3DragDrop(QObject* dragged);

  bool moveMode_ = true;
  std::unique_ptr<ProfileFile> settingsFile_;
  QPixmap iconPicture_;
  QLabel* statusLabel_ = nullptr;
  TransferTimeouts timeouts_;
  QObject* dragSource_ = nullptr;
  bool dragAccepted_ = false;
  int busyCursors_ = 0;
};

// The pictures live in the program's resources.
void InitManagerResources();

// Picture loaded from the resources with the colour of its bottom-left
// pixel drawn transparent.
QPixmap TransparentPicture(const QString& resource);
