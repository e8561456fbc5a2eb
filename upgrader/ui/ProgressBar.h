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
#include <QWidget>

class QStyleOptionProgressBar;

namespace kivui {

class ProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressBar(QWidget* parent = nullptr);

  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int value() const { return value_; }
  void setRange(int minimum, int maximum);
  // Outside the range: the value is kept, as QProgressBar does.
  void setValue(int value);

  // The part of the bar that looks different at `to` than at `from`: empty
  // when both draw the same pixels.
  QRect ChangedArea(int from, int to) const;

 signals:
  void valueChanged(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct DrawnState {
    int fillEnd;  // the column where the filled part ends
    bool empty;
    bool full;
    bool operator==(const DrawnState&) const = default;
  };
  DrawnState Drawn(int value) const;
  void InitStyleOption(QStyleOptionProgressBar& option, int value) const;

  int minimum_ = 0;
  int maximum_ = 100;
  int value_ = 0;
};

}  // namespace kivui
