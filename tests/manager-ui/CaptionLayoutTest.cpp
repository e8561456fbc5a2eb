// An icon's caption is measured and drawn exactly as a one-line label
// measures and draws its text: free-spot placement and the position files
// depend on the width, and the panel must look the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <cctype>
#include <ostream>
#include <string>

#include "CaptionLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One table row: what names the case in test names and failure output, text is the caption under
// test.
struct CaptionCase {
  const char* what;
  QString text;
};

// Lets gtest show a failing parameter by its what string instead of a byte dump.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.what; }

// The caption and both reference drawings share this font, fixed at 11 px, so each comparison
// depends on one size only.
QFont CaptionFont() {
  QFont font = QApplication::font();
  font.setPixelSize(11);
  return font;
}

// The caption as a label draws it: the style's item text, left-aligned and
// centred in the rectangle's height.
QImage DrawnByStyle(const QString& text, const QRect& rect) {
  QImage image(520, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(CaptionFont());
  QApplication::style()->drawItemText(&painter, rect, Qt::AlignLeft | Qt::AlignVCenter, QApplication::palette(), true,
                                      text, QPalette::WindowText);
  return image;
}

// Same canvas size, transparent fill and WindowText colour as DrawnByStyle, so the two images can
// be compared with == pixel for pixel.
QImage DrawnByCaption(const CaptionLayout& caption, const QRect& rect) {
  QImage image(520, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(QApplication::palette().color(QPalette::WindowText));
  caption.Draw(painter, rect);
  return image;
}

class CaptionTable : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTable, MeasuresAndDrawsAsALabel) {
  const CaptionCase& c = GetParam();
  const CaptionLayout caption(c.text, CaptionFont());
  // The reference width is measured in a 2000 by 2000 box, so the box itself never limits the
  // result, not even for the 60-letter case.
  const int labelWidth = QFontMetrics(CaptionFont()).boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, c.text).width();
  EXPECT_EQ(caption.Width(), labelWidth);
  EXPECT_EQ(caption.Text(), c.text);
  // The rectangle is exactly the label's width and offset from the canvas corner, so any shift or
  // clipping difference changes pixels.
  const QRect rect(3, 5, labelWidth, 13);
  EXPECT_TRUE(DrawnByCaption(caption, rect) == DrawnByStyle(c.text, rect)) << "the pixels differ";
  // A rectangle narrower than the text cuts it off at the same pixel.
  const QRect narrow(3, 5, labelWidth / 2, 13);
  EXPECT_TRUE(DrawnByCaption(caption, narrow) == DrawnByStyle(c.text, narrow)) << "the cut-off pixels differ";
}

// Cases cover text where a separate measurement could drift from the label's: kerning, ligatures,
// accented letters, invisible and control characters, an ampersand, markup-like text, a long run
// and a single letter.
INSTANTIATE_TEST_SUITE_P(
    Names, CaptionTable,
    ::testing::Values(CaptionCase{"plain", u"Configuration 17"_s}, CaptionCase{"spaces around", u"  Lab  "_s},
                      CaptionCase{"kerning pairs", u"AVA To Ta WAVE"_s},
                      CaptionCase{"ligature letters", u"office ffi"_s},
                      CaptionCase{"Latin-1 letters", u"Caf\u00e9 \u00c5ngstr\u00f6m \u00df\u00ff\u00d7"_s},
                      CaptionCase{"no-break and soft hyphen", u"a\u00a0b\u00adc"_s}, CaptionCase{"ampersand", u"R&D"_s},
                      CaptionCase{"markup", u"<b>Lab</b>"_s}, CaptionCase{"tab", u"Desk\t2"_s},
                      CaptionCase{"carriage return", u"Desk\r2"_s}, CaptionCase{"line feed", u"Desk\n2"_s},
                      CaptionCase{"string terminator", u"Desk\u009c2"_s}, CaptionCase{"long", QString(60, u'W')},
                      CaptionCase{"one letter", u"x"_s}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) {
      // gtest names allow only letters, digits and underscores, so "no-break and soft hyphen"
      // becomes "no_break_and_soft_hyphen".
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// An empty caption must be 0 wide and leave the canvas fully transparent, even when drawn into a
// 40 px rectangle.
TEST(CaptionLayout, EmptyTextTakesNoWidthAndDrawsNothing) {
  const CaptionLayout caption(QString(), CaptionFont());
  EXPECT_EQ(caption.Width(), 0);
  QImage blank(520, 24, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  EXPECT_TRUE(DrawnByCaption(caption, QRect(3, 5, 40, 13)) == blank);
}

}  // namespace
