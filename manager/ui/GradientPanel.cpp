/*
 * Fills a frame with its scheme's top-to-bottom gradient, then draws a bevel and a bold centred
 * caption over it; each setter calls update so a change shows at the next paint.
 */
#include "GradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

GradientPanel::GradientPanel(ColorScheme scheme, QWidget* parent) : QFrame(parent), scheme_(scheme) {}

void GradientPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void GradientPanel::SetBevel(bool bevel) {
  bevel_ = bevel;
  update();
}

void GradientPanel::paintEvent(QPaintEvent*) {
  const SchemeColors colors = ColorsOf(scheme_);
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, colors.top);
  gradient.setColorAt(1, colors.bottom);
  painter.fillRect(rect(), gradient);
  if (bevel_) {
    // The bevel's light top and left edges; the bottom and right ones, on the last pixel row and
    // column, take the darker border colour.
    painter.setPen(colors.top.lighter(110));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(colors.border);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  }
  if (!caption_.isEmpty()) {
    painter.setPen(colors.text);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(rect(), Qt::AlignCenter, caption_);
  }
}
