// A horizontal progress bar without text, drawn by the style exactly as
// QProgressBar draws one, that repaints only what a new value changes.
//
// The wait windows move their bar many times a second for minutes. A whole
// bar drawn by the Fusion style, antialiased, gives the raster engine enough
// spans per fill that Qt splits each fill over its thread pool and waits for
// it: two pool threads woken several times per move. This bar repaints the
// columns around the end of its filled part, and nothing at all when the
// new value would draw the same pixels.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

class QStyleOptionProgressBar;

namespace kivui {

// What a value changes in the drawing of a bar: where the filled part ends,
// and whether the bar is empty or full. A plain value, for any thread.
struct BarScale {
  struct Drawn {
    int fillEnd = 0;  // column
    bool empty = true;
    bool full = false;
    bool operator==(const Drawn&) const = default;
  };

  int minimum = 0;
  int maximum = 100;
  int left = 0;  // of the part the fill runs over, in pixels
  int width = 0;

  Drawn At(int value) const;
};

class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  int minimum() const { return scale_.minimum; }
  int maximum() const { return scale_.maximum; }
  int value() const { return value_; }
  void setRange(int minimum, int maximum);
  // Outside the range: the value is kept, as QProgressBar does.
  void setValue(int value);

  // For the bar's size and style as they are now.
  const BarScale& Scale() const;
  // The part of the bar that looks different at `to` than at `from`: empty
  // when both draw the same pixels.
  QRect ChangedArea(int from, int to) const;

 signals:
  void valueChanged(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void InitStyleOption(QStyleOptionProgressBar& option, int value) const;

  mutable BarScale scale_;
  mutable QSize scaledSize_;  // the size scale_ and edgeReach_ were taken for
  mutable int edgeReach_ = 0;
  int value_ = 0;
};

}  // namespace kivui
