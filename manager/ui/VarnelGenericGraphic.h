// Unit VarnelGenericGraphic: the picture with a caption that stands for one
// entry in an icon panel. It can be moved with the mouse in Moving mode and
// can find itself a free spot in its panel; it knows nothing of files.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <string>

class QLabel;
class QMouseEvent;

// What an icon needs of the main window.
class TIconHost {
 public:
  virtual ~TIconHost() = default;
  virtual bool MoveMode() const = 0;
  virtual const QPixmap& IconPicture() const = 0;
};

class TVarnelGenericGraphic : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconWidth = 68;
  static constexpr int kIconHeight = 42;
  static constexpr int kCaptionHeight = 13;

  // The caption joins ownerPanel at once; the icon itself is a child of the
  // panel as well, in front of its caption until the first grab.
  TVarnelGenericGraphic(QWidget* ownerPanel, TIconHost& host);
  ~TVarnelGenericGraphic() override;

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
  TIconHost& Host() const { return host_; }
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The three handlers shared by the icon and its caption.
  void MovingMouseDown(QWidget* pressed, QMouseEvent* event);
  void MovingMouseMove(QWidget* pressed, QMouseEvent* event);
  void MovingMouseUp(QMouseEvent* event);

 private:
  QPoint InPanel(QWidget* control, const QPointF& position) const;

  TIconHost& host_;
  QPixmap picture_;
  bool moving_ = false;
  QPoint grabOffset_;
  QLabel* caption_ = nullptr;  // a child of the panel, removed with the icon
  std::string entryName_;
  bool removed_ = false;
};

// Text shown for a byte string, and the bytes for a shown text: every byte is
// one character of the Latin-1 set, so any name round-trips unchanged.
QString TextFromBytes(const std::string& bytes);
// False when the text holds a character outside Latin-1.
bool BytesFromText(const QString& text, std::string& bytes);
