// What a configuration or device icon needs of the main window.
#pragma once

#include <QPoint>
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
};
