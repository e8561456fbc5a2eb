/*
 * Builds the main window: a fixed-width tool strip beside a splitter holding the configurations'
 * and devices' panels, then the status bar and menus, and then loads the stored mode and one icon
 * per entry file. Icons call back into the window as their host: it judges names, lends its
 * message boxes, status text, busy cursor and transfer progress to transfers, and picks a partner
 * entry from a list. Every drag, from an icon or from the New Entry picture, goes through
 * BeginDrag, DragMoveTo and EndDragAt, which share dragSource_ and one override cursor. Tab moves
 * between the mode button and one stop per panel, remembered from the application's focus changes.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "AboutBox.h"
#include "AsciiCase.h"
#include "ConfigurationDetailsDialog.h"
#include "DeviceDetailsDialog.h"
#include "DialogSupport.h"
#include "EntryContent.h"
#include "EntryContentReader.h"
#include "EntryFiles.h"
#include "GradientButton.h"
#include "GradientPanel.h"
#include "HelpDialog.h"
#include "IconNavigation.h"
#include "Latin1Text.h"
#include "ManagerPictures.h"
#include "ProfileFile.h"
#include "TransferProgress.h"
#include "VarnelApplication.h"
#include "VarnelError.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Width of the tool strip; PlaceAtDesignSize adds it to the panel, frame and handle widths to get
// the window's design width.
constexpr int kStripWidth = 97;
constexpr int kDesignSideHeight = 415;  // height of the panels' area at design size
constexpr int kHeaderHeight = 24;
constexpr int kConfigurationPanelWidth = 386;
constexpr int kDevicePanelWidth = 198;
constexpr int kSplitterHandleWidth = 3;
// A side's box frame with line width 1 adds one pixel on the left and one on the right of its
// panel.
constexpr int kSideFrameWidth = 2;
constexpr int kStatusBarHeight = 19;
constexpr QPoint kDesignPosition(207, 107);

// Places in the tool strip at design size; the "New Entry" picture and its
// caption keep their distance from the strip's bottom when the window grows.
constexpr QRect kModeButtonPlace(16, 32, 65, 25);
constexpr QRect kTrashCanPlace(28, 80, 35, 40);
// Sized like an entry icon, so the New Entry picture matches the icons it creates.
constexpr QRect kNewEntryPlace(13, 333, MovableIcon::kIconWidth, MovableIcon::kIconHeight);
constexpr QRect kNewEntryCaptionPlace(16, 381, 65, 13);

// Icons taken off for rearranging wait there, where they block no spot.
constexpr QPoint kOutOfTheWay(10000, 10000);

// The button shows the caption of the current mode; true is the moving mode.
QString ModeCaption(bool moveMode) { return moveMode ? u"Moving"_s : u"Dragging"_s; }

// Translucent so the strip's gradient shows around the picture; top-left alignment puts the
// picture at the origin of the geometry it is given.
QLabel* PictureLabel(const QPixmap& picture, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(picture);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

// One side of the splitter: in a thin frame, a header with the side's
// caption above its icon panel, both in the side's colour scheme.
struct PanelSide {
  QFrame* frame = nullptr;
  GradientPanel* header = nullptr;
  GradientPanel* panel = nullptr;
};

// The header keeps a fixed height and the panel takes the rest of the frame's height; panelName
// becomes the panel's object name.
PanelSide MakePanelSide(QWidget* parent, ColorScheme scheme, const QString& caption, const QString& panelName) {
  PanelSide side;
  side.frame = new QFrame(parent);
  side.frame->setFrameShape(QFrame::Box);
  side.frame->setLineWidth(1);
  auto* layout = new QVBoxLayout(side.frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  side.header = new GradientPanel(scheme, side.frame);
  side.header->SetCaption(caption);
  side.header->setFixedHeight(kHeaderHeight);
  side.panel = new GradientPanel(scheme, side.frame);
  side.panel->setObjectName(panelName);
  side.panel->SetBevel(false);
  layout->addWidget(side.header);
  layout->addWidget(side.panel);
  return side;
}

// "<kind> "<name>" could not be loaded from <file>: <error>" for each entry,
// and what the user may do about them.
std::string LoadFailureMessage(const std::vector<std::string>& failures) {
  std::string message;
  for (const std::string& failure : failures) message += failure + "\n";
  // Exactly one failure takes the singular advice and any other count takes the plural;
  // LoadEntries calls this only when at least one failure exists.
  message += failures.size() == 1
                 ? "\nThe file is left as it is and its entry takes part in no copy. Mend or remove the file, then "
                   "start VarnelManager again."
                 : "\nThese files are left as they are and their entries take part in no copy. Mend or remove the "
                   "files, then start VarnelManager again.";
  return message;
}

}  // namespace

// The entries' files are read on another thread while the window is built
// and while it makes their icons; the window thread then helps with what is
// left.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), entryReader_(std::make_unique<EntryContentReader>(ListEntryFiles("."))) {
  // Called before any ":/pictures/" path is read below.
  InitManagerResources();
  setObjectName("MainWindow");
  setWindowTitle(u"Varnel Manager Ver 2.0"_s);
  iconPicture_ = TransparentPicture(u":/pictures/adapter.xpm"_s);
  captionFont_ = font();
  // A copy of the window's font with only its pixel size changed, handed to icons through
  // CaptionFont.
  captionFont_.setPixelSize(MovableIcon::kCaptionPixelSize);
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(BuildToolStrip(central));
  // Stretch 1 gives the splitter all extra width; the strip's width is fixed.
  row->addWidget(BuildPanels(central), 1);
  setCentralWidget(central);
  BuildStatusBar();
  BuildMenus();
  SetAccessibleNames();
  // Comes after BuildMenus, since the design height includes the menu bar's size hint.
  PlaceAtDesignSize();
  // Records the last focused icon of each panel, which PanelFocusStop uses when Tab enters the
  // panel.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { RememberFocusedIcon(now); });
  // Entries that fail to load, or a mode that cannot be stored, are told in
  // the error box; the window opens all the same.
  try {
    LoadModeAndEntries();
  } catch (const std::exception& error) {
    ShowApplicationError(error.what());
  }
  deviceDetails_ = std::make_unique<DeviceDetailsDialog>();
  configurationDetails_ = std::make_unique<ConfigurationDetailsDialog>();
  aboutBox_ = std::make_unique<AboutBox>();
  helpDialog_ = std::make_unique<HelpDialog>();
}

// The panels, and with them the icons, go with the window's base class;
// every changed icon that was not deleted writes its files then.
MainWindow::~MainWindow() = default;

// ---- building the window ----------------------------------------------------

QWidget* MainWindow::BuildToolStrip(QWidget* parent) {
  // Its resize events reach eventFilter, which keeps New Entry at the strip's bottom.
  toolStrip = new GradientPanel(ColorScheme::Sun, parent);
  toolStrip->setFixedWidth(kStripWidth);
  toolStrip->installEventFilter(this);
  modeButton = new GradientButton(ModeCaption(true), ColorScheme::NeoDesert, toolStrip);
  modeButton->setObjectName("modeButton");
  modeButton->setGeometry(kModeButtonPlace);
  // A Tab stop of its own; focusNextPrevChild lists it first.
  modeButton->setFocusPolicy(Qt::StrongFocus);
  modeButton->setToolTip(QStringLiteral("Switch between Moving and Dragging (Ctrl+M)"));
  connect(modeButton, &QPushButton::clicked, this, [this] { ToggleMode(); });
  // A shortcut of its own: the caption changes with the mode, a mnemonic would too.
  auto* modeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this);
  // The shortcut clicks the button, so both paths reach ToggleMode the same way.
  connect(modeShortcut, &QShortcut::activated, modeButton, &QPushButton::click);
  trashCan = PictureLabel(TransparentPicture(u":/pictures/trash.xpm"_s), toolStrip);
  trashCan->setObjectName("trashCan");
  trashCan->setGeometry(kTrashCanPlace);
  newEntryIcon = PictureLabel(iconPicture_, toolStrip);
  newEntryIcon->setObjectName("newEntryIcon");
  newEntryIcon->setGeometry(kNewEntryPlace);
  // The picture's mouse events go to DragNewEntry through eventFilter.
  newEntryIcon->installEventFilter(this);
  newEntryCaption = new QLabel(u"New Entry"_s, toolStrip);
  newEntryCaption->setAlignment(Qt::AlignCenter);
  newEntryCaption->setGeometry(kNewEntryCaptionPlace);
  return toolStrip;
}

// The configurations' side takes what the window grows by; the devices'
// side keeps its width.
QWidget* MainWindow::BuildPanels(QWidget* parent) {
  splitter = new QSplitter(Qt::Horizontal, parent);
  splitter->setHandleWidth(kSplitterHandleWidth);
  splitter->setChildrenCollapsible(false);
  const PanelSide configurations =
      MakePanelSide(splitter, ColorScheme::Desert, u"Configurations"_s, u"configurationPanel"_s);
  configurationHeader = configurations.header;
  configurationPanel = configurations.panel;
  const PanelSide devices = MakePanelSide(splitter, ColorScheme::Sky, u"Devices"_s, u"devicePanel"_s);
  deviceHeader = devices.header;
  devicePanel = devices.panel;
  splitter->addWidget(configurations.frame);
  splitter->addWidget(devices.frame);
  // Index 0 is the configurations' frame, added first; stretch 0 keeps the devices' side at its
  // width when the window grows.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  // Each side starts at its panel width plus the frame's two border pixels: 388 and 200.
  splitter->setSizes({kConfigurationPanelWidth + kSideFrameWidth, kDevicePanelWidth + kSideFrameWidth});
  return splitter;
}

void MainWindow::BuildStatusBar() {
  statusLabel_ = new QLabel(this);
  statusLabel_->setTextFormat(Qt::PlainText);  // the texts hold entry names
  // Stretch 1 lets the label fill the bar beside the progress widget.
  statusBar()->addWidget(statusLabel_, 1);
  statusBar()->setSizeGripEnabled(false);
  statusBar()->setFixedHeight(kStatusBarHeight);
  transferProgress = new TransferProgress(statusBar());
}

void MainWindow::BuildMenus() {
  QMenu* windowsMenu = menuBar()->addMenu(QStringLiteral("&Windows"));
  rearrangeConfigurationsAction = windowsMenu->addAction(QStringLiteral("Rearrange &Configurations"));
  rearrangeDevicesAction = windowsMenu->addAction(QStringLiteral("Rearrange &Device's"));
  rearrangeAllAction = windowsMenu->addAction(QStringLiteral("Rearrange &All"));
  QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
  contentsAction = helpMenu->addAction(QStringLiteral("&Contents"));
  helpMenu->addSeparator();
  aboutAction = helpMenu->addAction(QStringLiteral("&About"));
  connect(rearrangeConfigurationsAction, &QAction::triggered, this, [this] { RearrangeConfigurations(); });
  connect(rearrangeDevicesAction, &QAction::triggered, this, [this] { RearrangeDevices(); });
  connect(rearrangeAllAction, &QAction::triggered, this, [this] { RearrangeAll(); });
  connect(contentsAction, &QAction::triggered, this, [this] { ShowHelp(); });
  connect(aboutAction, &QAction::triggered, this, [this] { ShowAbout(); });
}

void MainWindow::SetAccessibleNames() {
  configurationPanel->setAccessibleName(QStringLiteral("Configurations"));
  devicePanel->setAccessibleName(QStringLiteral("Devices"));
  trashCan->setAccessibleName(QStringLiteral("Trash can"));
  trashCan->setAccessibleDescription(QStringLiteral("Drop a configuration or a device here to delete it"));
  newEntryIcon->setAccessibleName(QStringLiteral("New Entry"));
  newEntryIcon->setAccessibleDescription(QStringLiteral("Drop on a panel to make a new configuration or device"));
  modeButton->setAccessibleDescription(QStringLiteral("Switches between Moving and Dragging mode"));
}

// The size that gives both icon panels their designed sizes.
void MainWindow::PlaceAtDesignSize() {
  move(kDesignPosition);
  // Design width 97 + 386 + 2 + 3 + 198 + 2 = 688; design height is the menu bar's hint plus 415 +
  // 19.
  resize(kStripWidth + kConfigurationPanelWidth + kSideFrameWidth + kSplitterHandleWidth + kDevicePanelWidth +
             kSideFrameWidth,
         menuBar()->sizeHint().height() + kDesignSideHeight + kStatusBarHeight);
}

void MainWindow::KeepNewEntryAtStripBottom() {
  // At design size the strip is as tall as the panels' area; a strip 500 high moves the picture
  // from y 333 to 418 and the caption from 381 to 466, and a shorter strip gives a negative shift.
  const int grownBy = toolStrip->height() - kDesignSideHeight;
  newEntryIcon->move(kNewEntryPlace.topLeft() + QPoint(0, grownBy));
  newEntryCaption->move(kNewEntryCaptionPlace.topLeft() + QPoint(0, grownBy));
}

// ---- the mode and the entries -----------------------------------------------

void MainWindow::LoadModeAndEntries() {
  // Starting at true makes a stored true return early in SetMoveMode, with nothing written; a
  // stored false updates the caption and rewrites the value. The panels have no icons yet, and
  // AddIcon updates each icon's mode itself.
  moveMode_ = true;
  settingsFile_ = std::make_unique<ProfileFile>(std::string(kSettingsFileName));
  // A missing key reads as true, the moving mode.
  SetMoveMode(settingsFile_->ReadBool(kDefaultSection, kMoveModeKey, true));
  LoadEntries();
}

void MainWindow::SetMoveMode(bool mode) {
  // Setting the current mode again neither touches the icons nor writes the settings file.
  if (mode == moveMode_) return;
  moveMode_ = mode;
  modeButton->setText(ModeCaption(mode));
  UpdateIconModes();
  settingsFile_->WriteBool(kDefaultSection, kMoveModeKey, mode);
}

void MainWindow::ToggleMode() { SetMoveMode(!moveMode_); }

void MainWindow::UpdateIconModes() {
  for (EntryIcon* icon : Icons(configurationPanel)) icon->UpdateForMode();
  for (EntryIcon* icon : Icons(devicePanel)) icon->UpdateForMode();
}

std::vector<EntryIcon*> MainWindow::EntryIcons(bool devices) const {
  return Icons(devices ? devicePanel : configurationPanel);
}

std::vector<EntryIcon*> MainWindow::Icons(const QWidget* panel) {
  std::vector<EntryIcon*> icons;
  for (QObject* child : panel->children()) {
    auto* icon = qobject_cast<EntryIcon*>(child);
    // Icons still parented to the panel but removed from it are left out of every list built here.
    if (icon && !icon->RemovedFromPanel()) icons.push_back(icon);
  }
  return icons;
}

void MainWindow::LoadEntries() {
  // Icons of an earlier load go first, so each entry ends up with exactly one icon.
  DeleteIcons();
  const std::vector<EntryFile>& entries = entryReader_->Entries();
  std::vector<EntryIcon*> icons;
  icons.reserve(entries.size());
  for (const EntryFile& entry : entries) icons.push_back(AddIcon(entry));
  // contents runs parallel to entries: contents[i] belongs to entries[i] and icons[i].
  std::vector<EntryContent> contents = entryReader_->Contents();
  // An entry whose files fail to load keeps its icon, marked so that it
  // never writes its files.
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (contents[i].error) {
      // Marked before LoadEntry, so the icon already knows it must never write its files when it
      // takes the content.
      icons[i]->MarkLoadFailed();
      failures.push_back(std::string(entries[i].isDevice ? "Device" : "Configuration") + " \"" + icons[i]->EntryName() +
                         "\" could not be loaded from " + entries[i].fileName + ": " + *contents[i].error);
    }
    // Every entry, failed or not, hands its content to its icon.
    icons[i]->LoadEntry(std::move(contents[i]));
  }
  // The reader goes once every content has been handed over; entries refers into it, so nothing
  // after this reads entries.
  entryReader_.reset();
  // Thrown only after all entries are loaded, so one failure stops no other entry.
  if (!failures.empty()) throw VarnelError(LoadFailureMessage(failures));
}

// The icons of an earlier load go, the newest first; each writes what changed.
void MainWindow::DeleteIcons() {
  for (GradientPanel* panel : {configurationPanel, devicePanel}) {
    std::vector<EntryIcon*> icons = Icons(panel);
    // The list is taken before any deletion, and each unique_ptr deletes its icon at the end of
    // its own iteration, walking from the last child to the first.
    for (auto it = icons.rbegin(); it != icons.rend(); ++it) std::unique_ptr<EntryIcon> gone(*it);
  }
}

EntryIcon* MainWindow::AddIcon(const EntryFile& entry) {
  // The icon goes on the panel of its kind, with the name taken from its file name.
  auto* icon = new EntryIcon(entry.isDevice ? devicePanel : configurationPanel, *this, NameFromFileName(entry.fileName),
                             entry.isDevice);
  const std::size_t suffixLength = (entry.isDevice ? kDeviceSuffix : kConfigurationSuffix).size();
  // Keeps the suffix as the file spells it: a 12-character file name with a 4-character suffix
  // gives substr(8), its last 4 characters.
  icon->SetFileSuffix(entry.fileName.substr(entry.fileName.size() - suffixLength));
  icon->show();
  // The mode is set once the icon is shown, as in CreateEntryOnPanel.
  icon->UpdateForMode();
  return icon;
}

bool MainWindow::ConfigurationExists(const std::string& name) const {
  for (EntryIcon* icon : Icons(configurationPanel))
    if (SameTextIgnoringCase(icon->EntryName(), name)) return true;
  return false;
}

bool MainWindow::DeviceExists(const std::string& name) const {
  for (EntryIcon* icon : Icons(devicePanel))
    if (SameTextIgnoringCase(icon->EntryName(), name)) return true;
  return false;
}

std::string MainWindow::NameProblem(const EntryIcon* icon, bool isDevice, const std::string& name) const {
  // The name's own rules are checked before any clash with other entries.
  std::string problem = EntryNameProblem(name);
  if (!problem.empty()) return problem;
  for (EntryIcon* other : Icons(isDevice ? devicePanel : configurationPanel)) {
    // Skipping the icon itself lets an entry keep its name or change only its letter case; a null
    // icon, for a new entry, clashes with every icon of its kind.
    if (other != icon && SameTextIgnoringCase(other->EntryName(), name))
      return std::string("There is already a ") + (isDevice ? "device" : "configuration") + " named \"" +
             other->EntryName() + "\".";
  }
  // A file of that name that no icon shows (left behind by an earlier run)
  // still belongs to someone: never write into it.
  const std::string entryFile = name + std::string(isDevice ? kDeviceSuffix : kConfigurationSuffix);
  std::error_code error;
  // symlink_status counts even a link whose target is gone as an existing file; the error_code
  // overloads report failure instead of throwing.
  if (std::filesystem::exists(std::filesystem::symlink_status(entryFile, error))) {
    // On failure equivalent gives false, which refuses the name; with a null icon no file counts
    // as its own. On a case-insensitive file system, renaming Lab to lab finds the icon's own file
    // and passes.
    const bool sameFile = icon && std::filesystem::equivalent(entryFile, icon->EntryFileName(), error);
    if (!sameFile) return "The file \"" + entryFile + "\" already exists in the working folder.";
  }
  return {};
}

bool MainWindow::TakesName(const EntryIcon* icon, bool isDevice, const std::string& name) {
  const std::string problem = NameProblem(icon, isDevice, name);
  if (!problem.empty()) ShowNameRefused(problem);
  return problem.empty();
}

void MainWindow::ShowNameRefused(const std::string& problem) {
  // problem may hold the name's bytes, so it is shown through TextFromBytes.
  ExecMessageBox(QMessageBox::Warning, u"Invalid Name"_s, TextFromBytes(problem), QMessageBox::Ok, this);
}

// ---- drag and drop --------------------------------------------------------

void MainWindow::BeginDrag(QWidget* source) {
  // One drag at a time: a second BeginDrag during a drag is ignored.
  if (dragSource_) return;
  dragSource_ = source;
  dragAccepted_ = false;
  // Pushed here and popped in EndDragAt; DragMoveTo only changes the top cursor, so the pushes and
  // pops stay paired.
  QApplication::setOverrideCursor(Qt::ForbiddenCursor);
}

// An icon's caption takes no drop.
QWidget* MainWindow::DropTargetAt(QWidget* source, const QPoint& positionInSource, QPoint& positionInTarget) const {
  const QPoint inWindow = source->mapTo(this, positionInSource);
  // childAt gives the deepest visible child under the point, or null outside every child.
  QWidget* target = childAt(inWindow);
  if (!target) return nullptr;
  positionInTarget = target->mapFrom(this, inWindow);
  // A MovableIcon hit outside its picture rectangle, on its caption, counts as no target.
  if (qobject_cast<MovableIcon*>(target) && !MovableIcon::PictureRect().contains(positionInTarget)) return nullptr;
  return target;
}

void MainWindow::DragMoveTo(QWidget* source, const QPoint& positionInSource) {
  if (!dragSource_) return;
  QPoint point;
  QWidget* target = DropTargetAt(source, positionInSource, point);
  // Recomputed on every move, so the cursor always shows whether a release here would drop.
  dragAccepted_ = target && AcceptsDrop(target, dragSource_);
  QApplication::changeOverrideCursor(dragAccepted_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void MainWindow::EndDragAt(QWidget* source, const QPoint& positionInSource) {
  if (!dragSource_) return;
  QObject* dragged = dragSource_;
  // Drag state and cursor are cleared before the drop, so any dialog the drop opens runs with the
  // normal cursor and a new drag may begin.
  dragSource_ = nullptr;
  dragAccepted_ = false;
  QApplication::restoreOverrideCursor();
  QPoint point;
  QWidget* target = DropTargetAt(source, positionInSource, point);
  // The target is judged again at the release point rather than from the last dragAccepted_.
  if (target && AcceptsDrop(target, dragged)) Drop(target, dragged, point);
}

bool MainWindow::AcceptsDrop(QWidget* target, QObject* dragged) const {
  if (auto* icon = qobject_cast<EntryIcon*>(target)) return icon->AcceptsDrop(dragged);
  // Only entry icons can be thrown away; the New Entry picture cannot.
  if (target == trashCan) return qobject_cast<EntryIcon*>(dragged) != nullptr;
  // Panels take any source while in moving mode; of those, only New Entry leads to anything in
  // CreateEntryOnPanel.
  if (target == configurationPanel || target == devicePanel) return moveMode_;
  return false;
}

void MainWindow::Drop(QWidget* target, QObject* dragged, const QPoint& point) {
  if (auto* icon = qobject_cast<EntryIcon*>(target))
    icon->Drop(dragged);
  else if (target == trashCan)
    DeleteDroppedEntry(dragged);
  else if (target == configurationPanel || target == devicePanel)
    CreateEntryOnPanel(static_cast<GradientPanel*>(target), dragged, point);
}

void MainWindow::CreateEntryOnPanel(GradientPanel* panel, QObject* dragged, const QPoint& point) {
  if (dragged != newEntryIcon) return;
  // The panel dropped on decides the new entry's kind.
  const bool isDevice = panel == devicePanel;
  // Nothing is created when the user cancels or the name is refused.
  const std::optional<std::string> name = AskNewEntryName(isDevice);
  if (!name) return;
  auto* icon = new EntryIcon(panel, *this, *name, isDevice);
  icon->show();
  icon->StartNew();
  // point is in the panel's coordinates, from DropTargetAt, so the icon's top-left lands where the
  // mouse was released.
  icon->move(point);
  icon->SetChanged(true);  // the drop point is written at the end
  icon->UpdateForMode();
}

// The name typed for a new entry; nothing when the user cancels or the name
// is refused, which the user is then told.
std::optional<std::string> MainWindow::AskNewEntryName(bool isDevice) {
  QInputDialog input(this);
  input.setWindowTitle(isDevice ? u"New Device"_s : u"New Configuration"_s);
  input.setLabelText(isDevice ? u"Device Name"_s : u"Configuration Name"_s);
  input.setTextValue(QString());
  if (input.exec() != QDialog::Accepted) return std::nullopt;
  std::string name;
  // A character outside Latin-1 is refused before any other name rule is checked.
  if (!BytesFromText(input.textValue(), name)) {
    ShowNameRefused(kNameNotLatin1);
    return std::nullopt;
  }
  // A null icon: every existing entry of the kind clashes with the name.
  if (!TakesName(nullptr, isDevice, name)) return std::nullopt;
  return name;
}

// qobject_cast gives null for anything but an entry icon, and AskToDelete then does nothing.
void MainWindow::DeleteDroppedEntry(QObject* dragged) { AskToDelete(qobject_cast<EntryIcon*>(dragged)); }

void MainWindow::AskToDelete(EntryIcon* icon) {
  if (!icon) return;
  const std::string question = std::string("Are you sure you want to delete ") +
                               (icon->IsDevice() ? "Device" : "Configuration") + " " + icon->EntryName();
  // The window's focus, which the box takes only while it is open.
  const bool hadFocus = focusWidget() == icon;
  if (!Confirm(question)) return;
  // Taken before DeleteEntry, while the icon still belongs to its panel.
  QWidget* panel = icon->parentWidget();
  icon->DeleteEntry();
  // The keyboard stays in the panel.
  if (!hadFocus) return;
  std::vector<QWidget*> others;
  // Icons leaves out icons removed from the panel, so the list holds only the remaining entries.
  for (EntryIcon* other : Icons(panel)) others.push_back(other);
  // With no icon left in the panel, focus goes to the mode button.
  if (QWidget* next = IconNavigation::First(others))
    next->setFocus(Qt::OtherFocusReason);
  else
    modeButton->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A resize is only watched, never taken, so the strip still handles it.
  if (watched == toolStrip && event->type() == QEvent::Resize) KeepNewEntryAtStripBottom();
  // Mouse events on New Entry stop here; its other events go on.
  if (watched == newEntryIcon && DragNewEntry(event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

// "New Entry" is a plain picture: its own mouse events drive its drag. True
// for the events it takes.
bool MainWindow::DragNewEntry(QEvent* event) {
  // The cast is used only in the mouse cases below.
  const auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // A press of any button is taken, but only the left one starts a drag.
      if (mouse->button() == Qt::LeftButton) BeginDrag(newEntryIcon);
      return true;
    case QEvent::MouseMove:
      // Moves of a drag begun by an entry icon are left to that icon.
      if (dragSource_ == newEntryIcon) DragMoveTo(newEntryIcon, mouse->position().toPoint());
      return true;
    case QEvent::MouseButtonRelease:
      if (mouse->button() == Qt::LeftButton && dragSource_ == newEntryIcon)
        EndDragAt(newEntryIcon, mouse->position().toPoint());
      return true;
    default:
      return false;
  }
}

// ---- rearranging, help ----------------------------------------------------

void MainWindow::Rearrange(QWidget* panel) {
  std::vector<EntryIcon*> icons;
  for (EntryIcon* icon : Icons(panel))
    if (!icon->isHidden()) icons.push_back(icon);
  // Icons not yet placed wait out of the way; one that finds no spot stays there.
  for (EntryIcon* icon : icons) icon->move(kOutOfTheWay);
  for (EntryIcon* icon : icons) icon->FindFreePlace();
}

void MainWindow::RearrangeConfigurations() { Rearrange(configurationPanel); }
void MainWindow::RearrangeDevices() { Rearrange(devicePanel); }

void MainWindow::RearrangeAll() {
  Rearrange(configurationPanel);
  Rearrange(devicePanel);
}

void MainWindow::ShowHelp() { helpDialog_->exec(); }
void MainWindow::ShowAbout() { aboutBox_->exec(); }

// ---- what the transfers use -----------------------------------------------

bool MainWindow::Confirm(const std::string& question) {
  // Only Yes confirms; No or closing the box counts as refusal.
  return ExecMessageBox(QMessageBox::Question, u"Confirm"_s, TextFromBytes(question),
                        QMessageBox::Yes | QMessageBox::No, this) == QMessageBox::Yes;
}

void MainWindow::ShowError(const std::string& text) {
  ExecMessageBox(QMessageBox::Critical, u"Error"_s, TextFromBytes(text), QMessageBox::Ok, this);
}

void MainWindow::SetStatusText(const std::string& text) {
  statusLabel_->setText(TextFromBytes(text));
  // repaint paints at once rather than on the next pass of the event loop, so the text shows even
  // while this thread is busy.
  statusLabel_->repaint();
}

QString MainWindow::StatusText() const { return statusLabel_->text(); }

void MainWindow::BeginBusyCursor() {
  // Each Begin pushes one wait cursor; the count lets End pop only cursors pushed here.
  ++busyCursors_;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MainWindow::EndBusyCursor() {
  // An unmatched End is ignored, so it cannot pop the drag cursor or another override.
  if (busyCursors_ == 0) return;
  --busyCursors_;
  QApplication::restoreOverrideCursor();
}

void MainWindow::RunExchange(const std::function<void()>& exchange, TransferControl& control) {
  transferProgress->Run(exchange, control);
  // closeEvent sets the flag when the window was closed while this exchange was running.
  if (closeAfterExchange_) {
    closeAfterExchange_ = false;
    // Once the transfer that ran the exchange has told its outcome.
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close is put off: the transfer is cancelled, and RunExchange closes the window once Run
  // has ended.
  if (transferProgress->Running()) {
    closeAfterExchange_ = true;
    transferProgress->Cancel();
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// ---- the keyboard -----------------------------------------------------------

void MainWindow::FocusNeighbour(EntryIcon* icon, Qt::Key arrow) {
  std::vector<QWidget*> icons;
  // Only the live icons of the icon's own panel are candidates.
  for (EntryIcon* other : Icons(icon->parentWidget())) icons.push_back(other);
  if (QWidget* neighbour = IconNavigation::Neighbour(icons, icon, arrow)) neighbour->setFocus(Qt::OtherFocusReason);
}

void MainWindow::RememberFocusedIcon(QWidget* now) {
  auto* icon = qobject_cast<EntryIcon*>(now);
  // Focus on any widget but an entry icon leaves both remembered icons as they are.
  if (!icon) return;
  if (icon->parentWidget() == configurationPanel) lastFocusedConfiguration_ = icon;
  if (icon->parentWidget() == devicePanel) lastFocusedDevice_ = icon;
}

QWidget* MainWindow::PanelFocusStop(GradientPanel* panel) const {
  EntryIcon* last = panel == configurationPanel ? lastFocusedConfiguration_.data() : lastFocusedDevice_.data();
  // A remembered icon that was removed from its panel or hidden is passed over; a destroyed one
  // reads as null through QPointer.
  if (last && !last->RemovedFromPanel() && !last->isHidden()) return last;
  std::vector<QWidget*> icons;
  for (EntryIcon* icon : Icons(panel)) icons.push_back(icon);
  // Null when the panel has no icon, which focusNextPrevChild passes over.
  return IconNavigation::First(icons);
}

bool MainWindow::focusNextPrevChild(bool next) {
  // The stops in Tab order; a panel without icons is passed over.
  std::vector<QWidget*> stops{modeButton};
  for (GradientPanel* panel : {configurationPanel, devicePanel})
    if (QWidget* stop = PanelFocusStop(panel)) stops.push_back(stop);
  QWidget* focus = QApplication::focusWidget();
  int current = -1;
  for (int i = 0; i < int(stops.size()); ++i) {
    // Focus on any icon in a panel counts as that panel's stop, so Tab leaves the panel from
    // whichever icon holds focus; the mode button is kept out so that other widgets of the strip
    // do not match it.
    const bool samePanel = focus && stops[i]->parentWidget() == focus->parentWidget() && stops[i] != modeButton;
    if (stops[i] == focus || samePanel) current = i;
  }
  const int count = int(stops.size());
  // With three stops and focus in the devices' panel (2), Tab gives (2 + 1) % 3 = 0, the mode
  // button; Shift+Tab from the mode button gives (0 + 2) % 3 = 2. Focus outside every stop goes to
  // the first stop, or to the last for Shift+Tab.
  const int target = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
  stops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  // Always true, so Qt's own focus chain never runs.
  return true;
}

// A list of the entries of the other kind that can take part in a transfer.
EntryIcon* MainWindow::PickPartner(EntryIcon& icon, const QString& title, const QString& label) {
  std::vector<EntryIcon*> partners;
  QStringList names;
  // Partners are of the other kind: devices for a configuration and configurations for a device.
  for (EntryIcon* other : Icons(icon.IsDevice() ? configurationPanel : devicePanel)) {
    // The same test as dropping the other icon onto this one.
    if (!icon.AcceptsDrop(other)) continue;
    partners.push_back(other);
    names << TextFromBytes(other->EntryName());
  }
  if (partners.empty()) {
    ExecMessageBox(QMessageBox::Information, title,
                   icon.IsDevice() ? QStringLiteral("There is no configuration to choose.")
                                   : QStringLiteral("There is no device to choose."),
                   QMessageBox::Ok, this);
    return nullptr;
  }
  QInputDialog list(this);
  list.setWindowTitle(title);
  list.setLabelText(label);
  list.setComboBoxItems(names);
  list.setComboBoxEditable(false);
  list.setOption(QInputDialog::UseListViewForComboBoxItems);
  if (list.exec() != QDialog::Accepted) return nullptr;
  // The chosen text is mapped back by its position in names, which runs parallel to partners; a
  // text not found gives null.
  const qsizetype chosen = names.indexOf(list.textValue());
  return chosen < 0 ? nullptr : partners[std::size_t(chosen)];
}
