/*
 * Works out where a progress bar's fill ends for a value, and repaints only the strip of columns
 * that a new value changes; the full drawing is left to the style in paintEvent. BarScale::At maps
 * a value onto the contents rectangle. Scale() caches that rectangle and the edge reach for the
 * current size, and changeEvent drops the cache on a style change. setValue asks ChangedArea for
 * the strip between the old and new fill ends, then stores the value.
 */
#include "ProgressBar.h"

#include <QEvent>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

namespace kivui {

namespace {

// Beyond the end of the filled part, styles draw an edge and round corners a
// few pixels wide; a chunked style fills whole chunks up to it.
constexpr int kEdgeReach = 4;

}  // namespace

// Maps the value linearly in 64-bit arithmetic so done * width cannot overflow, and an empty range
// counts as one step. Example: range 0..200, left 10, width 100, value 50 gives fillEnd 10 +
// 50*100/200 = 35, neither empty nor full.
BarScale::Drawn BarScale::At(int value) const {
  const qint64 steps = std::max<qint64>(1, qint64(maximum) - minimum);
  const qint64 done = std::clamp<qint64>(qint64(value) - minimum, 0, steps);
  return {left + static_cast<int>(done * width / steps), value <= minimum, value >= maximum};
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setRange(int minimum, int maximum) {
  // A reversed range collapses to one value: setRange(10, 5) stores 10..10.
  const int top = std::max(minimum, maximum);
  if (minimum == scale_.minimum && top == scale_.maximum) return;
  scale_.minimum = minimum;
  scale_.maximum = top;
  if (value_ < minimum || value_ > top) value_ = minimum;
  update();
}

void ProgressBar::setValue(int value) {
  // Equal or out-of-range values are dropped without a signal.
  if (value == value_ || value < scale_.minimum || value > scale_.maximum) return;
  // Taken before value_ changes, because ChangedArea compares the old fill end with the new one.
  const QRect changed = ChangedArea(value_, value);
  value_ = value;
  emit valueChanged(value);
  if (!changed.isEmpty()) repaint(changed);
}

const BarScale& ProgressBar::Scale() const {
  if (scaledSize_ != size()) {
    QStyleOptionProgressBar option;
    InitStyleOption(option, value_);
    const QRect contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    scale_.left = contents.left();
    scale_.width = contents.width();
    // The chunk width is added so that a chunked style's last whole chunk lies inside the strip; a
    // negative metric counts as 0.
    edgeReach_ = kEdgeReach + std::max(0, style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this));
    scaledSize_ = size();
  }
  return scale_;
}

QRect ProgressBar::ChangedArea(int from, int to) const {
  const BarScale& scale = Scale();
  const BarScale::Drawn a = scale.At(from), b = scale.At(to);
  if (a == b) return {};
  // Example: fill ends 35 and 40 with edge reach 4 give columns 31 to 44, 14 wide, then clipped to
  // the widget.
  const int left = std::min(a.fillEnd, b.fillEnd) - edgeReach_;
  const int right = std::max(a.fillEnd, b.fillEnd) + edgeReach_;
  return QRect(left, 0, right - left + 1, height()) & rect();
}

void ProgressBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::StyleChange) scaledSize_ = QSize();
  QWidget::changeEvent(event);
}

void ProgressBar::InitStyleOption(QStyleOptionProgressBar& option, int value) const {
  option.initFrom(this);
  option.state |= QStyle::State_Horizontal;
  option.minimum = scale_.minimum;
  option.maximum = scale_.maximum;
  option.progress = value;
  option.textAlignment = Qt::AlignLeft;
  option.textVisible = false;
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionProgressBar option;
  InitStyleOption(option, value_);
  painter.drawControl(QStyle::CE_ProgressBar, option);
}

}  // namespace kivui
