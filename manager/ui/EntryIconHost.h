// What a configuration or device icon needs of the main window.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>
#include <string>
#include <vector>

#include "IconHost.h"
#include "VarnelTransfer.h"

class ConfigurationDetailsDialog;
class DeviceDetailsDialog;
class EntryIcon;
class QWidget;

class EntryIconHost : public IconHost {
 public:
  virtual ConfigurationDetailsDialog& ConfigurationDetails() = 0;
  virtual DeviceDetailsDialog& DeviceDetails() = 0;
  virtual TransferWindow& TransferView() = 0;
  virtual TransferTimeouts Timeouts() const = 0;
  // The icons of the devices, or of the configurations.
  virtual std::vector<EntryIcon*> EntryIcons(bool devices) const = 0;
  // Whether icon (nullptr for a new entry) may take the name; when not, the
  // user is told why.
  virtual bool TakesName(const EntryIcon* icon, bool isDevice, const std::string& name) = 0;
  virtual void ShowNameRefused(const std::string& problem) = 0;
  // In-process drag and drop: a drag started by source follows the mouse
  // events that source receives until the button is released.
  virtual void BeginDrag(QWidget* source) = 0;
  virtual void DragMoveTo(QWidget* source, const QPoint& positionInSource) = 0;
  virtual void EndDragAt(QWidget* source, const QPoint& positionInSource) = 0;
  // Keyboard: the focus goes to the nearest icon of icon's panel that lies
  // in the arrow's direction, if any.
  virtual void FocusNeighbour(EntryIcon* icon, Qt::Key arrow) = 0;
  // The entry of the other kind that the user picks from a list for a
  // transfer with icon; nullptr on Cancel, or when there is none (the user
  // is told).
  virtual EntryIcon* PickPartner(EntryIcon& icon, const QString& title, const QString& label) = 0;
  // The trash can's question, then the deletion on Yes.
  virtual void AskToDelete(EntryIcon* icon) = 0;
};
