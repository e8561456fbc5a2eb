// An icon's caption laid out once: its width for the placement rule and
// what its painting draws, as a one-line left-aligned label measures and
// draws the same text. The text is shaped when the caption is made, not
// again at each paint: a panel of thousands of icons paints them all at
// start-up.
#pragma once

#include <QFont>
#include <QString>
#include <memory>

class QPainter;
class QRect;
class QTextLayout;

class CaptionLayout {
 public:
  CaptionLayout();
  CaptionLayout(const QString& text, const QFont& font);
  ~CaptionLayout();
  CaptionLayout(CaptionLayout&&) noexcept;
  CaptionLayout& operator=(CaptionLayout&&) noexcept;

  const QString& Text() const { return text_; }
  // The width of the text's bounding box, in whole pixels.
  int Width() const { return width_; }
  // Draws the text in the painter's pen, left-aligned and centred in the
  // height of rect.
  void Draw(QPainter& painter, const QRect& rect) const;

 private:
  QString text_;
  QFont font_;
  int width_ = 0;
  // Empty for a text with characters a label gives a meaning of its own
  // (line breaks, tabs, other controls): such a text is measured and drawn
  // by the painter's own rules each time.
  std::unique_ptr<QTextLayout> layout_;
  qreal lineHeight_ = 0;
};
