/*
 * Main window of the manager. A left strip holds the move/drag toggle, a trash picture and a "New
 * Entry" source. A splitter holds a configuration panel and a device panel, whose icons come from
 * the entry files in the current folder. Construction builds the widgets and menus, then reads the
 * move mode from the settings file and loads the entries; the dialogs are made last. Drags are run
 * by hand: BeginDrag, DragMoveTo and EndDragAt track the source and the override cursor. DragOver
 * decides whether a target accepts, and DragDrop sends the drop to an icon, the trash or a panel.
 */
#include "Test1.h"

#include <QApplication>
#include <QBitmap>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "About.h"
#include "Contents.h"
#include "DialogSupport.h"
#include "EditConfigurationDetails.h"
#include "EditDeviceDetails.h"
#include "ProfileFile.h"
#include "VarnelError.h"
#include "VarnelSupport.h"
#include "XiControls.h"

namespace {

constexpr int kStripWidth = 97;
constexpr int kDesignSideHeight = 415;  // height of the panels' area at design size
constexpr int kHeaderHeight = 24;
constexpr int kConfigurationPanelWidth = 386;
constexpr int kDevicePanelWidth = 198;
constexpr int kPanelHeight = 389;
constexpr int kStatusBarHeight = 19;

// Lists the current working folder. An error opening it yields an empty list. The names are sorted
// byte-wise, which decides the load order and which of two case-variant names wins.
std::vector<std::string> WorkingFolderNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A boxed frame with a zero-margin vertical layout, holding a header above an icon panel.
QFrame* SideFrame(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Box);
  frame->setLineWidth(1);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return frame;
}

// With a translucent background, the masked picture shows the panel behind it.
QLabel* PictureLabel(const QPixmap& picture, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(picture);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

void InitManagerResources() { Q_INIT_RESOURCE(VarnelManager); }

QPixmap TransparentPicture(const QString& resource) {
  QPixmap picture(resource);
  if (picture.isNull()) return picture;
  const QImage image = picture.toImage();
  const QColor transparent = image.pixelColor(0, image.height() - 1);
  picture.setMask(picture.createMaskFromColor(transparent, Qt::MaskInColor));
  return picture;
}

// The resources must be registered before the first TransparentPicture call below.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  InitManagerResources();
  setObjectName("Form1");
  iconPicture_ = TransparentPicture(":/pictures/adapter.xpm");
  BuildWindow();
  BuildMenus();
  // A load failure is shown, but the window is still finished and the dialogs below are still
  // made. The icons loaded before the throw stay in place.
  try {
    FormCreate();
  } catch (const std::exception& error) {
    ShowApplicationError(error.what());
  }
  EditDevice_ = std::make_unique<TEditDevice>();
  EditConfiguration_ = std::make_unique<TEditConfiguration>();
  AboutBox = std::make_unique<TAboutBox>();
  ContentsForm = std::make_unique<TContentsForm>();
}

// The dialogs go first. The settings file is released last, in FormDestroy.
TForm1::~TForm1() {
  ContentsForm.reset();
  AboutBox.reset();
  EditConfiguration_.reset();
  EditDevice_.reset();
  FormDestroy();
  // The panels, and with them the icons, go with the window's base class;
  // every changed icon that was not deleted writes its files then.
}

void TForm1::BuildWindow() {
  setWindowTitle("Varnel Manager Ver 2.0");
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  XiPanel4 = new TXiPanel(TColorScheme::csSun, central);
  XiPanel4->setFixedWidth(kStripWidth);
  // The strip's resizes keep New Entry at a fixed distance from its bottom, through
  // PlaceStripBottom.
  XiPanel4->installEventFilter(this);
  MoveButton = new TXiButton("Moving", TColorScheme::csNeoDesert, XiPanel4);
  MoveButton->setObjectName("MoveButton");
  MoveButton->setGeometry(16, 32, 65, 25);
  MoveButton->setFocusPolicy(Qt::NoFocus);
  connect(MoveButton, &QPushButton::clicked, this, [this] { MoveButtonClick(); });
  Image3 = PictureLabel(TransparentPicture(":/pictures/trash.xpm"), XiPanel4);
  Image3->setObjectName("Image3");
  Image3->setGeometry(28, 80, 35, 40);
  NewEntry = PictureLabel(iconPicture_, XiPanel4);
  NewEntry->setObjectName("NewEntry");
  NewEntry->setGeometry(13, 333, 68, 42);
  // All of New Entry's mouse handling goes through eventFilter.
  NewEntry->installEventFilter(this);
  Label1 = new QLabel("New Entry", XiPanel4);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setGeometry(16, 381, 65, 13);
  row->addWidget(XiPanel4);

  Splitter1 = new QSplitter(Qt::Horizontal, central);
  Splitter1->setHandleWidth(3);
  Splitter1->setChildrenCollapsible(false);
  QFrame* panel1 = SideFrame(Splitter1);
  XiPanel2 = new TXiPanel(TColorScheme::csDesert, panel1);
  XiPanel2->SetCaption("Configurations");
  XiPanel2->setFixedHeight(kHeaderHeight);
  ConfigurationPanel = new TXiPanel(TColorScheme::csDesert, panel1);
  ConfigurationPanel->setObjectName("ConfigurationPanel");
  ConfigurationPanel->SetBevel(false);
  panel1->layout()->addWidget(XiPanel2);
  panel1->layout()->addWidget(ConfigurationPanel);
  KIVConfigImg = PictureLabel(iconPicture_, ConfigurationPanel);
  KIVConfigImg->setGeometry(152, 16, 68, 42);
  KIVConfigImg->hide();

  QFrame* panel2 = SideFrame(Splitter1);
  XiPanel3 = new TXiPanel(TColorScheme::csSky, panel2);
  XiPanel3->SetCaption("Devices");
  XiPanel3->setFixedHeight(kHeaderHeight);
  DevicePanel = new TXiPanel(TColorScheme::csSky, panel2);
  DevicePanel->setObjectName("DevicePanel");
  DevicePanel->SetBevel(false);
  panel2->layout()->addWidget(XiPanel3);
  panel2->layout()->addWidget(DevicePanel);
  KIVDeviceImg = PictureLabel(iconPicture_, DevicePanel);
  KIVDeviceImg->setGeometry(18, 16, 68, 42);
  KIVDeviceImg->hide();

  Splitter1->addWidget(panel1);
  Splitter1->addWidget(panel2);
  // Only the configuration side grows when the window widens. The +2 on each size allows for the
  // one-pixel frame border on both sides.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({kConfigurationPanelWidth + 2, kDevicePanelWidth + 2});
  row->addWidget(Splitter1, 1);
  setCentralWidget(central);

  statusLabel_ = new QLabel(this);
  statusLabel_->setTextFormat(Qt::PlainText);  // the texts hold entry names
  statusBar()->addWidget(statusLabel_, 1);
  statusBar()->setSizeGripEnabled(false);
  statusBar()->setFixedHeight(kStatusBarHeight);
}

void TForm1::BuildMenus() {
  QMenu* windows1 = menuBar()->addMenu("Windows");
  RearrangeIcons1 = windows1->addAction("Rearrange Configurations");
  RearrangeVarnels1 = windows1->addAction("Rearrange Device's");
  RearrangeAll1 = windows1->addAction("Rearrange All");
  QMenu* help1 = menuBar()->addMenu("Help");
  Contents1 = help1->addAction("Contents");
  help1->addSeparator();
  About1 = help1->addAction("About");
  connect(RearrangeIcons1, &QAction::triggered, this, [this] { RearrangeIcons1Click(); });
  connect(RearrangeVarnels1, &QAction::triggered, this, [this] { RearrangeVarnels1Click(); });
  connect(RearrangeAll1, &QAction::triggered, this, [this] { RearrangeAll1Click(); });
  connect(Contents1, &QAction::triggered, this, [this] { Contents1Click(); });
  connect(About1, &QAction::triggered, this, [this] { About1Click(); });

  move(207, 107);
  // 97 + 388 + 3 for the splitter handle + 200 gives 688 pixels. The height adds the menu bar, the
  // 415-pixel panel area and the 19-pixel status bar.
  resize(kStripWidth + kConfigurationPanelWidth + 2 + 3 + kDevicePanelWidth + 2,
         menuBar()->sizeHint().height() + kDesignSideHeight + kStatusBarHeight);
}

void TForm1::FormCreate() {
  // The button is built showing "Moving", so the flag starts true. SetMoveMode then acts only when
  // the setting is false. In that case it relabels the button and writes "0" back. No icons exist
  // yet at this point; the loaded icons set their own mode in LoadPanel.
  moveMode_ = true;
  // Both icon panels paint off screen first (Qt widgets are double-buffered),
  // so moving icons does not flicker.
  settingsFile_ = std::make_unique<ProfileFile>(kSettingsFile);
  SetMoveMode(settingsFile_->ReadBool("DEFAULT", "MOVE_MODE", true));
  LoadEntries();
}

void TForm1::FormDestroy() { settingsFile_.reset(); }

void TForm1::SetMoveMode(bool mode) {
  // Setting the same mode again writes nothing and touches no icon.
  if (mode == moveMode_) return;
  moveMode_ = mode;
  MoveButton->setText(mode ? "Moving" : "Dragging");
  UpdateIconModes();
  settingsFile_->WriteString("DEFAULT", "MOVE_MODE", mode ? "1" : "0");
}

void TForm1::MoveButtonClick() { SetMoveMode(!moveMode_); }

void TForm1::UpdateIconModes() {
  for (TVarnelGraphic* icon : Icons(ConfigurationPanel)) icon->UpdateForMode();
  for (TVarnelGraphic* icon : Icons(DevicePanel)) icon->UpdateForMode();
}

std::vector<TVarnelGraphic*> TForm1::Icons(const QWidget* panel) {
  std::vector<TVarnelGraphic*> icons;
  // The icons are returned in the panel's child order. Icons taken off the panel are still
  // children, so they are filtered out here.
  for (QObject* child : panel->children()) {
    auto* icon = qobject_cast<TVarnelGraphic*>(child);
    if (icon && !icon->RemovedFromPanel()) icons.push_back(icon);
  }
  return icons;
}

void TForm1::LoadEntries() {
  for (TXiPanel* panel : {ConfigurationPanel, DevicePanel}) {
    std::vector<TVarnelGraphic*> icons = Icons(panel);
    // Each icon present is deleted at once, last child first, when the temporary unique_ptr ends.
    for (auto it = icons.rbegin(); it != icons.rend(); ++it) std::unique_ptr<TVarnelGraphic> gone(*it);
  }
  const std::vector<std::string> names = WorkingFolderNames();
  std::vector<std::string> failures;
  // Configurations load before devices. Failures from both panels are gathered first, so every bad
  // file is reported in one message. The message is thrown, which the constructor catches and
  // shows.
  LoadPanel(ConfigurationPanel, names, TVarnelGraphic::kConfigurationSuffix, false, failures);
  LoadPanel(DevicePanel, names, TVarnelGraphic::kDeviceSuffix, true, failures);
  if (failures.empty()) return;
  std::string message;
  for (const std::string& failure : failures) message += failure + "\n";
  message += failures.size() == 1
                 ? "\nThe file is left as it is and its entry takes part in no copy. Mend or remove the file, then "
                   "start VarnelManager again."
                 : "\nThese files are left as they are and their entries take part in no copy. Mend or remove the "
                   "files, then start VarnelManager again.";
  throw VarnelError(message);
}

// An entry whose file fails to load still gets its icon, marked so that it
// never writes its files; the failure is added to failures and loading goes on.
void TForm1::LoadPanel(TXiPanel* panel, const std::vector<std::string>& fileNames, const std::string& suffix,
                       bool isDevice, std::vector<std::string>& failures) {
  for (const std::string& fileName : fileNames) {
    // The suffix check ignores case. A later file whose name differs only in case from one already
    // loaded is skipped. For example, "Ab…" sorts before "ab…", so "Ab…" keeps its icon.
    if (!EndsWithIgnoringCase(fileName, suffix)) continue;
    const std::string name = NameFromFileName(fileName);
    if (isDevice ? DeviceExists(name) : ConfigurationExists(name)) continue;
    auto* icon = new TVarnelGraphic(panel, *this);
    icon->SetEntryName(name);
    icon->PlaceCaption();
    icon->SetIsDevice(isDevice);
    // The suffix is kept as spelled in the file name, not as the constant spells it.
    icon->SetFileSuffix(fileName.substr(fileName.size() - suffix.size()));
    icon->show();
    try {
      icon->LoadEntry();
    } catch (const std::exception& error) {
      // The icon stays on the panel, marked so that it takes no part in a copy.
      icon->MarkLoadFailed();
      failures.push_back(std::string(isDevice ? "Device" : "Configuration") + " \"" + name +
                         "\" could not be loaded from " + fileName + ": " + error.what());
    }
    icon->UpdateForMode();
  }
}

bool TForm1::ConfigurationExists(const std::string& name) const {
  for (TVarnelGraphic* icon : Icons(ConfigurationPanel))
    if (SameTextIgnoringCase(icon->EntryName(), name)) return true;
  return false;
}

bool TForm1::DeviceExists(const std::string& name) const {
  for (TVarnelGraphic* icon : Icons(DevicePanel))
    if (SameTextIgnoringCase(icon->EntryName(), name)) return true;
  return false;
}

std::string TForm1::NameProblem(const TVarnelGraphic* icon, bool isDevice, const std::string& name) const {
  // The general name rules are checked first. Then a case-insensitive clash in the same panel is
  // checked, where the icon being renamed does not clash with itself.
  std::string problem = EntryNameProblem(name);
  if (!problem.empty()) return problem;
  for (TVarnelGraphic* other : Icons(isDevice ? DevicePanel : ConfigurationPanel)) {
    if (other != icon && SameTextIgnoringCase(other->EntryName(), name))
      return std::string("There is already a ") + (isDevice ? "device" : "configuration") + " named \"" +
             other->EntryName() + "\".";
  }
  // A file of that name that no icon shows (left behind by an earlier run)
  // still belongs to someone: never write into it.
  const std::string entryFile = name + (isDevice ? TVarnelGraphic::kDeviceSuffix : TVarnelGraphic::kConfigurationSuffix);
  std::error_code error;
  // symlink_status also counts a dangling link as an existing file.
  if (std::filesystem::exists(std::filesystem::symlink_status(entryFile, error))) {
    // A new entry passes a null icon, so any existing file refuses its name. A failed equivalence
    // check also counts as a clash.
    const bool sameFile = icon && std::filesystem::equivalent(entryFile, icon->EntryFileName(), error);
    if (!sameFile) return "The file \"" + entryFile + "\" already exists in the working folder.";
  }
  return {};
}

void TForm1::ShowNameRefused(const std::string& problem) {
  ExecMessageBox(QMessageBox::Warning, "Invalid Name", TextFromBytes(problem), QMessageBox::Ok, this);
}

// ---- drag and drop --------------------------------------------------------

void TForm1::BeginDrag(QWidget* source) {
  // Only one drag runs at a time. A second BeginDrag while one is active is ignored.
  if (dragSource_) return;
  dragSource_ = source;
  dragAccepted_ = false;
  QApplication::setOverrideCursor(Qt::ForbiddenCursor);
}

QWidget* TForm1::DropTargetAt(QWidget* source, const QPoint& positionInSource, QPoint& positionInTarget) const {
  // childAt finds the deepest visible widget at the point. Because of an icon's mask, a point
  // beside its picture and caption lands on the panel. positionInTarget is left unchanged when
  // nothing is there.
  const QPoint inWindow = source->mapTo(this, positionInSource);
  QWidget* target = childAt(inWindow);
  if (target) positionInTarget = target->mapFrom(this, inWindow);
  return target;
}

void TForm1::DragMoveTo(QWidget* source, const QPoint& positionInSource) {
  if (!dragSource_) return;
  QPoint point;
  QWidget* target = DropTargetAt(source, positionInSource, point);
  // Whether the drop is accepted is worked out again on every move, and only the cursor shows the
  // result.
  dragAccepted_ = target && DragOver(target, dragSource_);
  QApplication::changeOverrideCursor(dragAccepted_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TForm1::EndDragAt(QWidget* source, const QPoint& positionInSource) {
  if (!dragSource_) return;
  // The drag state is cleared and the cursor restored before the drop runs, because a drop can
  // open modal dialogs.
  QObject* dragged = dragSource_;
  dragSource_ = nullptr;
  dragAccepted_ = false;
  QApplication::restoreOverrideCursor();
  QPoint point;
  QWidget* target = DropTargetAt(source, positionInSource, point);
  // The drop checks acceptance again at the release point.
  if (target && DragOver(target, dragged)) DragDrop(target, dragged, point);
}

bool TForm1::DragOver(QWidget* target, QObject* dragged) const {
  if (auto* icon = qobject_cast<TVarnelGraphic*>(target)) return icon->IconDragOver(dragged);
  // The trash takes icons only, not New Entry. The panels accept anything in move mode, but
  // PanelDragDrop acts only on New Entry.
  if (target == Image3) return qobject_cast<TVarnelGraphic*>(dragged) != nullptr;
  if (target == ConfigurationPanel || target == DevicePanel) return moveMode_;
  return false;
}

void TForm1::DragDrop(QWidget* target, QObject* dragged, const QPoint& point) {
  if (auto* icon = qobject_cast<TVarnelGraphic*>(target))
    icon->IconDragDrop(dragged);
  else if (target == Image3)
    Image3DragDrop(dragged);
  else if (target == ConfigurationPanel || target == DevicePanel)
    PanelDragDrop(static_cast<TXiPanel*>(target), dragged, point);
}

void TForm1::PanelDragDrop(TXiPanel* panel, QObject* dragged, const QPoint& point) {
  if (dragged != NewEntry) return;
  const bool isDevice = panel == DevicePanel;
  QInputDialog input(this);
  input.setWindowTitle(isDevice ? "New Device" : "New Configuration");
  input.setLabelText(isDevice ? "Device Name" : "Configuration Name");
  input.setTextValue("");
  if (input.exec() != QDialog::Accepted) return;
  std::string name;
  // A name the Latin-1 set cannot hold is refused before any other check.
  if (!BytesFromText(input.textValue(), name)) {
    ShowNameRefused("A name can only hold characters of the Latin-1 set.");
    return;
  }
  const std::string problem = NameProblem(nullptr, isDevice, name);
  if (!problem.empty()) {
    ShowNameRefused(problem);
    return;
  }
  auto* icon = new TVarnelGraphic(panel, *this);
  icon->SetEntryName(name);
  icon->SetIsDevice(isDevice);
  icon->show();
  icon->StartNew();
  // The icon is placed after StartNew, with its top-left corner at the drop point in panel
  // coordinates.
  icon->move(point);
  icon->PlaceCaption();
  icon->UpdateForMode();
}

void TForm1::Image3DragDrop(QObject* dragged) {
  auto* icon = qobject_cast<TVarnelGraphic*>(dragged);
  if (!icon) return;
  const std::string question = std::string("Are you sure you want to delete ") +
                               (icon->IsDevice() ? "Device" : "Configuration") + " " + icon->EntryName();
  // Nothing is deleted unless Yes is pressed.
  if (Confirm(question)) icon->DeleteEntry();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == XiPanel4 && event->type() == QEvent::Resize) {
    PlaceStripBottom();
  } else if (watched == NewEntry) {
    // The cast is used only in the three mouse cases below.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) BeginDrag(NewEntry);
        // Returning true swallows New Entry's press, move and release events. Every other event
        // passes on.
        return true;
      case QEvent::MouseMove:
        if (dragSource_ == NewEntry) DragMoveTo(NewEntry, mouse->position().toPoint());
        return true;
      case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && dragSource_ == NewEntry)
          EndDragAt(NewEntry, mouse->position().toPoint());
        return true;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::PlaceStripBottom() {
  // "New Entry" and its label keep their distance from the strip's bottom.
  const int height = XiPanel4->height();
  // New Entry keeps 415−333 = 82 pixels above its top, measured from the strip's bottom, and its
  // label keeps 34. For example, a 500-pixel strip puts New Entry at y=418 and the label at y=466.
  NewEntry->move(13, height - (kDesignSideHeight - 333));
  Label1->move(16, height - (kDesignSideHeight - 381));
}

// ---- rearranging, help ----------------------------------------------------

void TForm1::Rearrange(QWidget* panel) {
  std::vector<TVarnelGraphic*> icons;
  for (TVarnelGraphic* icon : Icons(panel))
    if (!icon->isHidden()) icons.push_back(icon);
  // Icons not yet placed wait far outside the panel, so they block no spot.
  for (TVarnelGraphic* icon : icons) icon->move(10000, 10000);
  for (TVarnelGraphic* icon : icons) icon->FindFreePlace();
}

void TForm1::RearrangeIcons1Click() { Rearrange(ConfigurationPanel); }
void TForm1::RearrangeVarnels1Click() { Rearrange(DevicePanel); }

void TForm1::RearrangeAll1Click() {
  Rearrange(ConfigurationPanel);
  Rearrange(DevicePanel);
}

void TForm1::Contents1Click() { ContentsForm->exec(); }
void TForm1::About1Click() { AboutBox->exec(); }

// ---- what the transfers use -----------------------------------------------

bool TForm1::Confirm(const std::string& question) {
  // Only Yes confirms. No, or closing the box, counts as a refusal.
  return ExecMessageBox(QMessageBox::Question, "Confirm", TextFromBytes(question), QMessageBox::Yes | QMessageBox::No,
                        this) == QMessageBox::Yes;
}

void TForm1::ShowError(const std::string& text) {
  ExecMessageBox(QMessageBox::Critical, "Error", TextFromBytes(text), QMessageBox::Ok, this);
}

void TForm1::SetStatusText(const std::string& text) {
  statusLabel_->setText(TextFromBytes(text));
  // The label repaints at once, so the text shows during long work before control returns to the
  // event loop.
  statusLabel_->repaint();
}

QString TForm1::StatusText() const { return statusLabel_->text(); }

void TForm1::BeginBusyCursor() {
  // The count pairs each busy cursor with one restore. The busy cursor shares the override-cursor
  // stack with the drag cursor.
  ++busyCursors_;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm1::EndBusyCursor() {
  // An End with no matching Begin is ignored, so it never restores a cursor it did not set.
  if (busyCursors_ == 0) return;
  --busyCursors_;
  QApplication::restoreOverrideCursor();
}
