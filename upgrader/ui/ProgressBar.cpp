#include "ProgressBar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

namespace kivui {

namespace {

// Beyond the end of the filled part, styles draw an edge and round corners a
// few pixels wide; a chunked style fills whole chunks up to it.
constexpr int kEdgeReach = 4;

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setRange(int minimum, int maximum) {
  const int top = std::max(minimum, maximum);
  if (minimum == minimum_ && top == maximum_) return;
  minimum_ = minimum;
  maximum_ = top;
  if (value_ < minimum_ || value_ > maximum_) value_ = minimum_;
  update();
}

void ProgressBar::setValue(int value) {
  if (value == value_ || value < minimum_ || value > maximum_) return;
  const QRect changed = ChangedArea(value_, value);
  value_ = value;
  emit valueChanged(value);
  if (!changed.isEmpty()) update(changed);
}

ProgressBar::DrawnState ProgressBar::Drawn(int value) const {
  QStyleOptionProgressBar option;
  InitStyleOption(option, value);
  const QRect contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
  const qint64 steps = std::max<qint64>(1, qint64(maximum_) - minimum_);
  const int fillEnd = contents.left() + static_cast<int>((qint64(value) - minimum_) * contents.width() / steps);
  return {fillEnd, value <= minimum_, value >= maximum_};
}

QRect ProgressBar::ChangedArea(int from, int to) const {
  const DrawnState a = Drawn(from), b = Drawn(to);
  if (a == b) return {};
  QStyleOptionProgressBar option;
  InitStyleOption(option, to);
  const int reach = kEdgeReach + std::max(0, style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this));
  const int left = std::min(a.fillEnd, b.fillEnd) - reach;
  const int right = std::max(a.fillEnd, b.fillEnd) + reach;
  return QRect(left, 0, right - left + 1, height()) & rect();
}

void ProgressBar::InitStyleOption(QStyleOptionProgressBar& option, int value) const {
  option.initFrom(this);
  option.state |= QStyle::State_Horizontal;
  option.minimum = minimum_;
  option.maximum = maximum_;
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
