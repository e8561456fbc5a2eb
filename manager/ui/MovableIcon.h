// The picture with a caption under it that stands for one entry in an icon
// panel. It can be moved with the mouse in Moving mode and can find itself a
// free spot in its panel; it knows nothing of files.
//
// The icon paints its caption itself: a panel of thousands of entries holds
// one widget per entry. The widget takes the picture and the caption's text
// and no more (its mask); its position is the picture's top-left corner.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>

#include "CaptionLayout.h"
#include "IconHost.h"

class QMouseEvent;

class MovableIcon : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconWidth = 68;
  static constexpr int kIconHeight = 42;
  static constexpr int kCaptionHeight = 13;
  static constexpr int kCaptionPixelSize = 11;

  // The icon joins ownerPanel at once, with name as its caption.
  MovableIcon(QWidget* ownerPanel, IconHost& host, const std::string& name = {});
  ~MovableIcon() override;

  const std::string& EntryName() const { return entryName_; }
  // Shows the name as the caption.
  void SetEntryName(const std::string& name);

  // The caption: its text, its place in the panel (directly under the
  // picture, as wide as its text) and its font.
  const QString& CaptionText() const { return caption_.Text(); }
  QRect CaptionGeometry() const { return CaptionRect().translated(pos()); }
  const QFont& CaptionFont() const { return host_.CaptionFont(); }
  // The parts of the icon, in its own coordinates.
  static QRect PictureRect() { return QRect(0, 0, kIconWidth, kIconHeight); }
  QRect CaptionRect() const { return QRect(0, kIconHeight, caption_.Width(), kCaptionHeight); }
  // The caption in the highlight's colours (the icon has the focus).
  void SetCaptionSelected(bool selected);

  // Moves the icon to the first free spot of its panel; false when there is
  // none, and the icon stays where it is.
  bool FindFreePlace();
  // Takes the icon off the panel; the icon object lives on with its owner.
  void RemoveFromPanel();
  bool RemovedFromPanel() const { return removed_; }

  bool Moving() const { return moving_; }
  QPoint GrabOffset() const { return grabOffset_; }
  // The area the icon takes for the placement rule.
  QSize Footprint() const;

 protected:
  IconHost& Host() const { return host_; }
  // After the icon was moved by the mouse or to a free spot, or renamed.
  virtual void PlaceChanged() {}
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPoint InPanel(const QPointF& position) const;
  void UpdateShape();

  IconHost& host_;
  QPixmap picture_;
  bool moving_ = false;
  QPoint grabOffset_;
  std::string entryName_;
  CaptionLayout caption_;
  bool captionSelected_ = false;
  bool removed_ = false;
};
