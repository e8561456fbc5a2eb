#include "CaptionLayout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr Qt::Alignment kAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// A painter's text rules change line feeds, carriage returns and tabs, and
// cut the text at U+009C; other controls are left to the same rules too.
bool NeedsTextRules(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x9C; });
}

}  // namespace

CaptionLayout::CaptionLayout() = default;
CaptionLayout::~CaptionLayout() = default;
CaptionLayout::CaptionLayout(CaptionLayout&&) noexcept = default;
CaptionLayout& CaptionLayout::operator=(CaptionLayout&&) noexcept = default;

// One line, no wrapping, trailing spaces counted: the layout a painter
// makes of a one-line text that it is not asked to wrap.
CaptionLayout::CaptionLayout(const QString& text, const QFont& font) : text_(text), font_(font) {
  if (text.isEmpty()) return;
  if (NeedsTextRules(text)) {
    constexpr int kRoom = 2000;
    width_ = QFontMetrics(font).boundingRect(0, 0, kRoom, kRoom, Qt::AlignLeft, text).width();
    return;
  }
  layout_ = std::make_unique<QTextLayout>(text, font);
  QTextOption option(Qt::AlignLeft);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);
  layout_->beginLayout();
  QTextLine line = layout_->createLine();
  line.setLineWidth(0x01000000);
  line.setPosition(QPointF(0, 0));
  layout_->endLayout();
  lineHeight_ = line.height();
  width_ = static_cast<int>(std::ceil(line.naturalTextWidth()));
}

void CaptionLayout::Draw(QPainter& painter, const QRect& rect) const {
  if (text_.isEmpty()) return;
  if (!layout_) {
    painter.setFont(font_);
    painter.drawText(rect, static_cast<int>(kAlignment), text_);
    return;
  }
  // As a painter does, the text is clipped to the rectangle only when it
  // does not fit.
  const bool fits = lineHeight_ <= rect.height() && width_ <= rect.width();
  if (!fits) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
  }
  layout_->draw(&painter, QPointF(rect.x(), rect.y() + (rect.height() - lineHeight_) / 2));
  if (!fits) painter.restore();
}
