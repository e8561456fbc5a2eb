// The main window of VarnelManager. Two icon panels (configurations,
// devices), the tool strip with the mode button, the trash can and the "New
// Entry" icon, the menus and the status bar.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EntryIcon.h"

class AboutBox;
class ConfigurationDetailsDialog;
class DeviceDetailsDialog;
class EntryContentReader;
struct EntryFile;
class GradientButton;
class GradientPanel;
class HelpDialog;
class ProfileFile;
class QAction;
class QLabel;
class QSplitter;
class TransferProgress;

class MainWindow : public QMainWindow, public EntryIconHost, public TransferWindow {
  Q_OBJECT
 public:
  // Loads the mode and the entries of the working directory. An entry that
  // fails to load is shown but never written; the error box names its file,
  // and every other entry loads.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // IconHost
  bool MoveMode() const override { return moveMode_; }
  const QPixmap& IconPicture() const override { return iconPicture_; }
  const QFont& CaptionFont() const override { return captionFont_; }
  // EntryIconHost
  ConfigurationDetailsDialog& ConfigurationDetails() override { return *configurationDetails_; }
  DeviceDetailsDialog& DeviceDetails() override { return *deviceDetails_; }
  TransferWindow& TransferView() override { return *this; }
  TransferTimeouts Timeouts() const override { return timeouts_; }
  std::vector<EntryIcon*> EntryIcons(bool devices) const override;
  bool TakesName(const EntryIcon* icon, bool isDevice, const std::string& name) override;
  void ShowNameRefused(const std::string& problem) override;
  void BeginDrag(QWidget* source) override;
  void DragMoveTo(QWidget* source, const QPoint& positionInSource) override;
  void EndDragAt(QWidget* source, const QPoint& positionInSource) override;
  void FocusNeighbour(EntryIcon* icon, Qt::Key arrow) override;
  EntryIcon* PickPartner(EntryIcon& icon, const QString& title, const QString& label) override;
  void AskToDelete(EntryIcon* icon) override;
  // TransferWindow
  bool Confirm(const std::string& question) override;
  void ShowError(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void BeginBusyCursor() override;
  void EndBusyCursor() override;
  // The exchange runs on a worker thread; the window paints meanwhile and
  // takes only Escape and its Cancel button.
  void RunExchange(const std::function<void()>& exchange, TransferControl& control) override;

  // Switches the icons to the mode and stores it in the settings file.
  void SetMoveMode(bool mode);
  void ToggleMode();
  bool ConfigurationExists(const std::string& name) const;
  bool DeviceExists(const std::string& name) const;
  void RearrangeConfigurations();
  void RearrangeDevices();
  void RearrangeAll();
  void ShowHelp();
  void ShowAbout();
  HelpDialog& Help() { return *helpDialog_; }
  AboutBox& About() { return *aboutBox_; }

  // The live icons of a panel (deleted ones left out), in stacking order.
  static std::vector<EntryIcon*> Icons(const QWidget* panel);
  void SetTimeouts(const TransferTimeouts& timeouts) { timeouts_ = timeouts; }
  QString StatusText() const;
  // Whether the drag in progress would be accepted where the mouse is now.
  bool DragAccepted() const { return dragAccepted_; }
  bool Dragging() const { return dragSource_ != nullptr; }

  GradientPanel* toolStrip = nullptr;
  GradientButton* modeButton = nullptr;
  QLabel* trashCan = nullptr;
  QLabel* newEntryIcon = nullptr;
  QLabel* newEntryCaption = nullptr;
  GradientPanel* configurationHeader = nullptr;
  GradientPanel* configurationPanel = nullptr;
  QSplitter* splitter = nullptr;
  GradientPanel* deviceHeader = nullptr;
  GradientPanel* devicePanel = nullptr;
  QAction* rearrangeConfigurationsAction = nullptr;
  QAction* rearrangeDevicesAction = nullptr;
  QAction* rearrangeAllAction = nullptr;
  QAction* contentsAction = nullptr;
  QAction* aboutAction = nullptr;
  TransferProgress* transferProgress = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // While a device exchange runs, closing cancels it and the window closes
  // once it has ended.
  void closeEvent(QCloseEvent* event) override;
  // Tab goes from the mode button to the configurations, to the devices and
  // round again; within a panel the arrow keys move.
  bool focusNextPrevChild(bool next) override;

 private:
  QWidget* BuildToolStrip(QWidget* parent);
  QWidget* BuildPanels(QWidget* parent);
  void BuildStatusBar();
  void BuildMenus();
  void PlaceAtDesignSize();
  void KeepNewEntryAtStripBottom();

  void LoadModeAndEntries();
  // Raises a VarnelError naming every entry that failed to load, once all
  // the others are loaded.
  void LoadEntries();
  void DeleteIcons();
  EntryIcon* AddIcon(const EntryFile& entry);
  void UpdateIconModes();
  // Why icon cannot take the name, or empty text when it can.
  std::string NameProblem(const EntryIcon* icon, bool isDevice, const std::string& name) const;
  void Rearrange(QWidget* panel);

  bool DragNewEntry(QEvent* event);
  QWidget* DropTargetAt(QWidget* source, const QPoint& positionInSource, QPoint& positionInTarget) const;
  bool AcceptsDrop(QWidget* target, QObject* dragged) const;
  void Drop(QWidget* target, QObject* dragged, const QPoint& point);
  void CreateEntryOnPanel(GradientPanel* panel, QObject* dragged, const QPoint& point);
  std::optional<std::string> AskNewEntryName(bool isDevice);
  void DeleteDroppedEntry(QObject* dragged);
  void SetAccessibleNames();
  // Where Tab enters a panel: the icon last focused there, else the first.
  QWidget* PanelFocusStop(GradientPanel* panel) const;
  void RememberFocusedIcon(QWidget* now);

  // Reads the entries' files from the start of the window's construction
  // until its icons take them.
  std::unique_ptr<EntryContentReader> entryReader_;
  bool moveMode_ = true;
  std::unique_ptr<ProfileFile> settingsFile_;
  QPixmap iconPicture_;
  QFont captionFont_;
  QLabel* statusLabel_ = nullptr;
  TransferTimeouts timeouts_;
  QObject* dragSource_ = nullptr;
  bool dragAccepted_ = false;
  int busyCursors_ = 0;
  bool closeAfterExchange_ = false;
  QPointer<EntryIcon> lastFocusedConfiguration_;
  QPointer<EntryIcon> lastFocusedDevice_;
  std::unique_ptr<DeviceDetailsDialog> deviceDetails_;
  std::unique_ptr<ConfigurationDetailsDialog> configurationDetails_;
  std::unique_ptr<AboutBox> aboutBox_;
  std::unique_ptr<HelpDialog> helpDialog_;
};
