#include "MovableIcon.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "Latin1Text.h"

namespace {

struct Area {
  int left, top, right, bottom;
};

// Rectangles that merely touch do not overlap: the intersection needs an area.
bool Overlap(const Area& a, const Area& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

MovableIcon::MovableIcon(QWidget* ownerPanel, IconHost& host)
    : QWidget(nullptr), host_(host), picture_(host.IconPicture()) {
  caption_ = new QLabel(ownerPanel);
  caption_->setTextFormat(Qt::PlainText);  // a name is text, never markup
  QFont captionFont = caption_->font();
  captionFont.setPixelSize(11);
  caption_->setFont(captionFont);
  caption_->setAttribute(Qt::WA_TranslucentBackground);
  caption_->installEventFilter(this);
  caption_->resize(0, kCaptionHeight);
  caption_->show();
  setParent(ownerPanel);
  setGeometry(40, 240, kIconWidth, kIconHeight);
  PlaceCaption();
}

MovableIcon::~MovableIcon() = default;

void MovableIcon::SetEntryName(const std::string& name) {
  entryName_ = name;
  caption_->setText(TextFromBytes(name));
  caption_->resize(caption_->sizeHint().width(), kCaptionHeight);
  PlaceCaption();
}

void MovableIcon::PlaceCaption() {
  if (caption_) caption_->move(x(), y() + height());
}

QSize MovableIcon::Footprint() const {
  const int captionWidth = caption_ ? caption_->width() : 0;
  const int captionHeight = caption_ ? caption_->height() : 0;
  return QSize(std::max(width(), captionWidth), height() + captionHeight);
}

bool MovableIcon::FindFreePlace() {
  QWidget* panel = parentWidget();
  if (!panel) return false;
  const QSize own = Footprint();
  const int captionHeight = own.height() - height();
  for (int x = 5; x < panel->width() - 130; x += 15) {
    for (int y = 5; y < panel->height() - height() - captionHeight - 15; y += 15) {
      const Area candidate{x, y, x + own.width(), y + own.height()};
      bool taken = false;
      for (QObject* child : panel->children()) {
        auto* other = qobject_cast<MovableIcon*>(child);
        if (!other || other == this || other->isHidden()) continue;
        const QSize footprint = other->Footprint();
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
        PlaceCaption();
        return true;
      }
    }
  }
  return false;
}

void MovableIcon::RemoveFromPanel() {
  if (caption_) {
    caption_->removeEventFilter(this);
    caption_->hide();
    caption_->deleteLater();
    caption_ = nullptr;
  }
  hide();
  removed_ = true;
}

void MovableIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

QPoint MovableIcon::InPanel(QWidget* control, const QPointF& position) const {
  return control->mapTo(parentWidget(), position.toPoint());
}

void MovableIcon::StartMoving(QWidget* pressed, QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !host_.MoveMode() || !parentWidget()) return;
  moving_ = true;
  grabOffset_ = InPanel(pressed, event->position()) - pos();
  raise();
  if (caption_) caption_->raise();
}

void MovableIcon::FollowMouse(QWidget* pressed, QMouseEvent* event) {
  if (!moving_) return;
  const QPoint point = InPanel(pressed, event->position());
  move(x(), point.y() - grabOffset_.y());
  move(point.x() - grabOffset_.x(), y());
  PlaceCaption();
}

void MovableIcon::StopMoving(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  moving_ = false;
}

void MovableIcon::mousePressEvent(QMouseEvent* event) { StartMoving(this, event); }
void MovableIcon::mouseMoveEvent(QMouseEvent* event) { FollowMouse(this, event); }
void MovableIcon::mouseReleaseEvent(QMouseEvent* event) { StopMoving(event); }

bool MovableIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == caption_) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        StartMoving(caption_, mouse);
        return true;
      case QEvent::MouseMove:
        FollowMouse(caption_, mouse);
        return true;
      case QEvent::MouseButtonRelease:
        StopMoving(mouse);
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
