/*
 * Draws the schemed panels and buttons by hand. SchemeColors maps each scheme to four colours, and
 * both paint handlers fetch them on every paint, so a change of scheme, caption or bevel only
 * needs update() to show. Panels fill a vertical gradient from top to bottom, then add an optional
 * bevel and a bold centred caption. Buttons draw a rounded gradient box whose look follows the
 * pressed, hover, focus and enabled states.
 */
#include "XiControls.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <utility>

TSchemeColors SchemeColors(TColorScheme scheme) {
  switch (scheme) {
    case TColorScheme::csSun:
      return {QColor(255, 226, 120), QColor(232, 140, 32), QColor(60, 30, 0), QColor(170, 95, 20)};
    case TColorScheme::csDesert:
      return {QColor(250, 240, 214), QColor(222, 196, 150), QColor(70, 50, 20), QColor(160, 130, 90)};
    case TColorScheme::csSky:
      return {QColor(226, 240, 255), QColor(150, 190, 236), QColor(16, 40, 80), QColor(90, 130, 190)};
    case TColorScheme::csNeoDesert:
      return {QColor(255, 248, 230), QColor(214, 178, 120), QColor(60, 40, 10), QColor(150, 110, 60)};
    case TColorScheme::csSilver:
      return {QColor(246, 246, 248), QColor(196, 198, 204), QColor(30, 30, 36), QColor(140, 142, 150)};
    case TColorScheme::csNeoSilver:
      return {QColor(255, 255, 255), QColor(170, 174, 184), QColor(20, 20, 26), QColor(110, 114, 124)};
  }
  // Reached only for a value outside the enumeration, since every listed scheme returns inside the
  // switch.
  return {Qt::white, Qt::lightGray, Qt::black, Qt::gray};
}

TXiPanel::TXiPanel(TColorScheme scheme, QWidget* parent) : QFrame(parent), scheme_(scheme) {}

void TXiPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void TXiPanel::SetBevel(bool bevel) {
  bevel_ = bevel;
  update();
}

void TXiPanel::paintEvent(QPaintEvent*) {
  const TSchemeColors colors = SchemeColors(scheme_);
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, colors.top);
  gradient.setColorAt(1, colors.bottom);
  painter.fillRect(rect(), gradient);
  // A lighter edge on the top and left and the border colour on the bottom and right make the
  // panel look raised; width()-1 and height()-1 keep the lines inside the widget.
  if (bevel_) {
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

TXiButton::TXiButton(const QString& caption, TColorScheme scheme, QWidget* parent)
    : QPushButton(caption, parent), scheme_(scheme) {}

void TXiButton::SetScheme(TColorScheme scheme) {
  scheme_ = scheme;
  update();
}

void TXiButton::paintEvent(QPaintEvent*) {
  TSchemeColors colors = SchemeColors(scheme_);
  // Swapping the gradient ends while the button is pressed inverts it, so the button looks pushed
  // in; the text below is also shifted one pixel down and right.
  if (isDown()) std::swap(colors.top, colors.bottom);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, underMouse() ? colors.top.lighter(104) : colors.top);
  gradient.setColorAt(1, colors.bottom);
  // Insetting by half a pixel puts the one-pixel antialiased outline on whole pixels, so it is not
  // cut at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A default or focused button gets the text colour as its outline instead of the border colour.
  painter.setPen(QPen(isDefault() || hasFocus() ? colors.text : colors.border, 1));
  painter.setBrush(gradient);
  painter.drawRoundedRect(box, 3, 3);
  painter.setPen(isEnabled() ? colors.text : colors.border);
  style()->drawItemText(&painter, rect().translated(isDown() ? 1 : 0, isDown() ? 1 : 0),
                        Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                        QPalette::NoRole);
}
