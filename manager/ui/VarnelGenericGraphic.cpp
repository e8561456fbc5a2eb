/*
 * Implements the movable entry icon: a widget that paints the host's picture, with a separate
 * caption label in the same panel kept just below it. Presses, moves and releases on either the
 * icon or its caption go to the same three handlers, which work in panel coordinates and, while
 * the host is in move mode, drag the icon and its caption together. FindFreePlace scans the panel
 * on a 15-pixel grid for a spot clear of every other visible icon's reserved area. The file also
 * converts names between byte strings and Latin-1 text.
 */
#include "VarnelGenericGraphic.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

struct TArea {
  int left, top, right, bottom;
};

// Rectangles that merely touch do not overlap: the intersection needs an area.
bool Overlap(const TArea& a, const TArea& b) {
  // With a.right and b.left both 100, the test 100 < 100 fails, so two icons placed side by side
  // do not count as overlapping.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

QString TextFromBytes(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool BytesFromText(const QString& text, std::string& bytes) {
  // The check comes before the conversion because toLatin1 replaces such characters instead of
  // failing.
  for (QChar c : text)
    if (c.unicode() > 0xFF) return false;
  const QByteArray latin = text.toLatin1();
  bytes.assign(latin.constData(), static_cast<size_t>(latin.size()));
  return true;
}

// The icon starts with no parent, so the caption joins the panel first; setParent then adds the
// icon after it, which stacks the icon in front of its caption.
TVarnelGenericGraphic::TVarnelGenericGraphic(QWidget* ownerPanel, TIconHost& host)
    : QWidget(nullptr), host_(host), picture_(host.IconPicture()) {
  caption_ = new QLabel(ownerPanel);
  caption_->setTextFormat(Qt::PlainText);  // a name is text, never markup
  QFont captionFont = caption_->font();
  captionFont.setPixelSize(11);
  caption_->setFont(captionFont);
  caption_->setAttribute(Qt::WA_TranslucentBackground);
  caption_->installEventFilter(this);
  // The caption has zero width until SetEntryName sizes it to its text; its height stays fixed at
  // kCaptionHeight.
  caption_->resize(0, kCaptionHeight);
  caption_->show();
  setParent(ownerPanel);
  setGeometry(40, 240, kIconWidth, kIconHeight);
  PlaceCaption();
}

TVarnelGenericGraphic::~TVarnelGenericGraphic() = default;

void TVarnelGenericGraphic::SetEntryName(const std::string& name) {
  entryName_ = name;
  caption_->setText(TextFromBytes(name));
  caption_->resize(caption_->sizeHint().width(), kCaptionHeight);
  PlaceCaption();
}

void TVarnelGenericGraphic::PlaceCaption() {
  if (caption_) caption_->move(x(), y() + height());
}

// The width is the wider of the icon and its caption, and the height stacks the two: a 68x42 icon
// with a 90x13 caption gives 90x55.
QSize TVarnelGenericGraphic::Footprint() const {
  const int captionWidth = caption_ ? caption_->width() : 0;
  const int captionHeight = caption_ ? caption_->height() : 0;
  return QSize(std::max(width(), captionWidth), height() + captionHeight);
}

bool TVarnelGenericGraphic::FindFreePlace() {
  QWidget* panel = parentWidget();
  if (!panel) return false;
  const QSize own = Footprint();
  // The caption height is taken from the footprint, so it is 0 once the caption has been removed.
  const int captionHeight = own.height() - height();
  // On a 400x300 panel with a 13-pixel caption, x runs 5, 20, ... 260 (below 270) and y runs 5,
  // 20, ... 215 (below 230).
  for (int x = 5; x < panel->width() - 130; x += 15) {
    for (int y = 5; y < panel->height() - height() - captionHeight - 15; y += 15) {
      const TArea candidate{x, y, x + own.width(), y + own.height()};
      bool taken = false;
      for (QObject* child : panel->children()) {
        auto* other = qobject_cast<TVarnelGenericGraphic*>(child);
        if (!other || other == this || other->isHidden()) continue;
        const QSize footprint = other->Footprint();
        // Each other icon reserves its footprint plus 50 pixels to the right and 15 pixels below,
        // which keeps a gap between neighbours.
        const TArea reserved{other->x(), other->y(), other->x() + footprint.width() + 50,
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

void TVarnelGenericGraphic::RemoveFromPanel() {
  if (caption_) {
    caption_->removeEventFilter(this);
    caption_->hide();
    // Deletion waits for the event loop, but the pointer is cleared at once, so PlaceCaption,
    // Footprint and the event filter stop using the caption.
    caption_->deleteLater();
    caption_ = nullptr;
  }
  hide();
  removed_ = true;
}

void TVarnelGenericGraphic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

// Converts a position in the icon or in its caption to panel coordinates, so offsets taken on
// either one agree.
QPoint TVarnelGenericGraphic::InPanel(QWidget* control, const QPointF& position) const {
  return control->mapTo(parentWidget(), position.toPoint());
}

void TVarnelGenericGraphic::MovingMouseDown(QWidget* pressed, QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !host_.MoveMode() || !parentWidget()) return;
  moving_ = true;
  // This is the pointer's distance from the icon's top-left corner: a press at (10, 5) inside the
  // caption, which sits 42 pixels down, gives an offset of (10, 47).
  grabOffset_ = InPanel(pressed, event->position()) - pos();
  raise();
  // The caption is raised after the icon, so it stays on top of its own icon.
  if (caption_) caption_->raise();
}

void TVarnelGenericGraphic::MovingMouseMove(QWidget* pressed, QMouseEvent* event) {
  if (!moving_) return;
  const QPoint point = InPanel(pressed, event->position());
  move(x(), point.y() - grabOffset_.y());
  move(point.x() - grabOffset_.x(), y());
  PlaceCaption();
}

void TVarnelGenericGraphic::MovingMouseUp(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  moving_ = false;
}

void TVarnelGenericGraphic::mousePressEvent(QMouseEvent* event) { MovingMouseDown(this, event); }
void TVarnelGenericGraphic::mouseMoveEvent(QMouseEvent* event) { MovingMouseMove(this, event); }
void TVarnelGenericGraphic::mouseReleaseEvent(QMouseEvent* event) { MovingMouseUp(event); }

bool TVarnelGenericGraphic::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse presses, moves and releases on the caption are consumed; the cast result is used
  // only for those three event types.
  if (watched == caption_) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        MovingMouseDown(caption_, mouse);
        return true;
      case QEvent::MouseMove:
        MovingMouseMove(caption_, mouse);
        return true;
      case QEvent::MouseButtonRelease:
        MovingMouseUp(mouse);
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
