/*
 * A movable icon widget that draws a picture and its caption, keeps its mask to those two areas,
 * and places itself in its parent panel. Mouse press, move and release drag it while the host is
 * in move mode. FindFreePlace scans the panel for a spot that is clear of the other visible icons
 * and their margins. Every change of place or name ends in PlaceChanged, so a subclass can follow
 * it.
 */
#include "MovableIcon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "Latin1Text.h"

namespace {

// Right and bottom are exclusive edges.
struct Area {
  int left, top, right, bottom;
};

// Rectangles that merely touch do not overlap: the intersection needs an area.
bool Overlap(const Area& a, const Area& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

MovableIcon::MovableIcon(QWidget* ownerPanel, IconHost& host, const std::string& name)
    : QWidget(ownerPanel),
      host_(host),
      picture_(host.IconPicture()),
      entryName_(name),
      caption_(TextFromBytes(name), host.CaptionFont()) {
  // This initial place is used until a caller moves the icon or calls FindFreePlace.
  setGeometry(40, 240, kIconWidth, kIconHeight + kCaptionHeight);
  UpdateShape();
}

MovableIcon::~MovableIcon() = default;

void MovableIcon::SetEntryName(const std::string& name) {
  entryName_ = name;
  caption_ = CaptionLayout(TextFromBytes(name), CaptionFont());
  UpdateShape();
  update();
  PlaceChanged();
}

// The widget is as large as the picture and the caption together; clicks
// and drops beside them reach what lies under the icon.
void MovableIcon::UpdateShape() {
  // The width is the larger of the picture and the caption. For example, a 90-pixel caption makes
  // the widget 90 wide, while a 40-pixel caption leaves it 68 wide.
  resize(std::max(kIconWidth, caption_.Width()), kIconHeight + kCaptionHeight);
  setMask(QRegion(PictureRect()).united(CaptionRect()));
}

void MovableIcon::SetCaptionSelected(bool selected) {
  // An unchanged state repaints nothing.
  if (captionSelected_ == selected) return;
  captionSelected_ = selected;
  update(CaptionRect());
}

QSize MovableIcon::Footprint() const {
  return QSize(std::max(kIconWidth, caption_.Width()), kIconHeight + kCaptionHeight);
}

bool MovableIcon::FindFreePlace() {
  QWidget* panel = parentWidget();
  if (!panel) return false;
  const QSize own = Footprint();
  // The scan runs column by column, in 15-pixel steps, and fills a column from top to bottom
  // before trying the next x. The last 130 pixels of width and the bottom margin are never
  // offered.
  for (int x = 5; x < panel->width() - 130; x += 15) {
    for (int y = 5; y < panel->height() - own.height() - 15; y += 15) {
      const Area candidate{x, y, x + own.width(), y + own.height()};
      bool taken = false;
      for (QObject* child : panel->children()) {
        auto* other = qobject_cast<MovableIcon*>(child);
        // Hidden icons, and those taken off with RemoveFromPanel, reserve nothing. Neither does
        // the icon being placed.
        if (!other || other == this || other->isHidden()) continue;
        const QSize footprint = other->Footprint();
        // Each other icon reserves its footprint plus 50 pixels to its right and 15 below. For
        // example, an icon at (5,5) that is 68×55 reserves x 5..123 and y 5..75, so a candidate at
        // x=5 is first free at y=80.
        const Area reserved{other->x(), other->y(), other->x() + footprint.width() + 50,
                            other->y() + footprint.height() + 15};
        if (Overlap(candidate, reserved)) {
          taken = true;
          break;
        }
      }
      if (!taken) {
        move(this->x(), y);
        move(x, y);
        PlaceChanged();
        return true;
      }
    }
  }
  return false;
}

void MovableIcon::RemoveFromPanel() {
  // The widget stays a child of the panel. Only its visibility and the removed flag change.
  hide();
  removed_ = true;
}

// The caption as a label would show it: the text left-aligned and centred
// in its height, on the highlight when selected, else on what lies behind.
void MovableIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
  const QRect caption = CaptionRect();
  if (captionSelected_) painter.fillRect(caption, palette().color(QPalette::Highlight));
  const QPalette::ColorRole textRole = captionSelected_ ? QPalette::HighlightedText : QPalette::WindowText;
  // The pen keeps the width of the painter's current pen and only changes its colour role.
  painter.setPen(QPen(palette().brush(textRole), painter.pen().widthF()));
  caption_.Draw(painter, caption);
}

QPoint MovableIcon::InPanel(const QPointF& position) const { return mapToParent(position.toPoint()); }

void MovableIcon::mousePressEvent(QMouseEvent* event) {
  // A press starts a move only with the left button, in the host's move mode, and when the icon
  // has a panel.
  if (event->button() != Qt::LeftButton || !host_.MoveMode() || !parentWidget()) return;
  moving_ = true;
  // The grab offset is the press point's distance from the icon's top-left corner, in panel
  // coordinates. Keeping it keeps that point under the cursor while moving.
  grabOffset_ = InPanel(event->position()) - pos();
  // The icon is raised so it paints above the icons it passes over.
  raise();
}

void MovableIcon::mouseMoveEvent(QMouseEvent* event) {
  if (!moving_) return;
  const QPoint point = InPanel(event->position());
  move(x(), point.y() - grabOffset_.y());
  move(point.x() - grabOffset_.x(), y());
  PlaceChanged();
}

void MovableIcon::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing any other button leaves a move going.
  if (event->button() != Qt::LeftButton) return;
  moving_ = false;
}
