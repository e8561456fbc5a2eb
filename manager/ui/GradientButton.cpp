/*
 * Paints a push button itself: the scheme's gradient in a rounded box with the caption centred,
 * its colours changed by pressing, hovering, focus and the default state.
 */
#include "GradientButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <utility>

GradientButton::GradientButton(const QString& caption, ColorScheme scheme, QWidget* parent)
    : QPushButton(caption, parent), scheme_(scheme) {}

void GradientButton::SetScheme(ColorScheme scheme) {
  scheme_ = scheme;
  update();
}

void GradientButton::paintEvent(QPaintEvent*) {
  SchemeColors colors = ColorsOf(scheme_);
  if (isDown()) std::swap(colors.top, colors.bottom);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, underMouse() ? colors.top.lighter(104) : colors.top);
  gradient.setColorAt(1, colors.bottom);
  // Inset half a pixel so the one-pixel antialiased outline falls on whole pixels.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(isDefault() || hasFocus() ? colors.text : colors.border, 1));
  painter.setBrush(gradient);
  painter.drawRoundedRect(box, 3, 3);
  painter.setPen(isEnabled() ? colors.text : colors.border);
  // With NoRole the text keeps the pen set above; when pressed, it shifts one pixel right and
  // down.
  style()->drawItemText(&painter, rect().translated(isDown() ? 1 : 0, isDown() ? 1 : 0),
                        Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(), QPalette::NoRole);
}
