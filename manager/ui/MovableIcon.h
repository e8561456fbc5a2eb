// The picture with a caption that stands for one entry in an icon panel. It
// can be moved with the mouse in Moving mode and can find itself a free spot
// in its panel; it knows nothing of files.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <string>

#include "IconHost.h"

class QLabel;
class QMouseEvent;

class MovableIcon : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconWidth = 68;
  static constexpr int kIconHeight = 42;
  static constexpr int kCaptionHeight = 13;

  // The caption joins ownerPanel at once; the icon itself is a child of the
  // panel as well, in front of its caption until the first grab.
  MovableIcon(QWidget* ownerPanel, IconHost& host);
  ~MovableIcon() override;

  const std::string& EntryName() const { return entryName_; }
  // Shows the name as the caption and places the caption again.
  void SetEntryName(const std::string& name);

  // Puts the caption directly under the icon.
  virtual void PlaceCaption();
  // Moves the icon to the first free spot of its panel; false when there is
  // none, and the icon stays where it is.
  bool FindFreePlace();
  // Takes the caption and the icon off the panel; the icon object lives on
  // with its owner.
  void RemoveFromPanel();
  bool RemovedFromPanel() const { return removed_; }

  QLabel* Caption() const { return caption_; }
  bool Moving() const { return moving_; }
  QPoint GrabOffset() const { return grabOffset_; }
  // The area the icon takes for the placement rule.
  QSize Footprint() const;

 protected:
  IconHost& Host() const { return host_; }
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The three handlers shared by the icon and its caption.
  void StartMoving(QWidget* pressed, QMouseEvent* event);
  void FollowMouse(QWidget* pressed, QMouseEvent* event);
  void StopMoving(QMouseEvent* event);

 private:
  QPoint InPanel(QWidget* control, const QPointF& position) const;

  IconHost& host_;
  QPixmap picture_;
  bool moving_ = false;
  QPoint grabOffset_;
  QLabel* caption_ = nullptr;  // a child of the panel, removed with the icon
  std::string entryName_;
  bool removed_ = false;
};
