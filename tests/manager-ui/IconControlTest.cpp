// The icon control: finding a free spot and moving with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <ostream>
#include <vector>

#include "MainWindow.h"
#include "ManagerPictures.h"
#include "MovableIcon.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Answers the mode, picture and caption-font questions an icon asks its host. moveMode is a plain
// public field, so tests can switch the icon into Dragging mode.
class FakeHost : public IconHost {
 public:
  bool MoveMode() const override { return moveMode; }
  const QPixmap& IconPicture() const override { return picture; }
  const QFont& CaptionFont() const override { return captionFont; }
  bool moveMode = true;
  QPixmap picture = TransparentPicture(u":/pictures/adapter.xpm"_s);
  // A fixed 11-pixel font keeps the caption height predictable, and the placement test asserts it
  // is 13.
  QFont captionFont = [] {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
  }();
};

class IconControl : public ::testing::Test {
 protected:
  void SetUp() override { InitManagerResources(); }
  // Icons are parented to the panel, which deletes them. They are shown because hidden icons
  // reserve no room.
  MovableIcon* AddIcon(const std::string& name = "ab") {
    auto* icon = new MovableIcon(&panel, host);
    icon->SetEntryName(name);
    icon->show();
    return icon;
  }
  FakeHost host;
  QWidget panel;
};

struct PlacementCase {
  const char* what;
  int panelWidth;
  int panelHeight;
  // A case with an empty list checks only that the first icon finds no spot.
  std::vector<QPoint> expected;  // the spots of successive icons; then no spot
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.what; }

class FreePlaceTable : public IconControl, public ::testing::WithParamInterface<PlacementCase> {};

// Each new icon must take the next expected spot, with its caption 42 pixels below its top. The
// extra icon is first moved to (40, 240) so the test can show that a failed search leaves it
// there.
TEST_P(FreePlaceTable, SuccessiveIconsFillColumnsThenFindNoSpot) {
  const PlacementCase& c = GetParam();
  panel.resize(c.panelWidth, c.panelHeight);
  for (const QPoint& spot : c.expected) {
    MovableIcon* icon = AddIcon();
    ASSERT_EQ(icon->CaptionGeometry().height(), 13);
    ASSERT_TRUE(icon->FindFreePlace()) << c.what;
    EXPECT_EQ(icon->pos(), spot) << c.what;
    EXPECT_EQ(icon->CaptionGeometry().topLeft(), spot + QPoint(0, 42)) << c.what;
  }
  MovableIcon* extra = AddIcon();
  extra->move(40, 240);
  EXPECT_FALSE(extra->FindFreePlace()) << c.what;
  EXPECT_EQ(extra->pos(), QPoint(40, 240)) << c.what << ": an icon without a spot stays where it is";
}

// Builds each column top to bottom, with rows 75 apart starting at y = 5. For example,
// Columns({5}) gives (5,5), (5,80), (5,155), (5,230), (5,305).
std::vector<QPoint> Columns(std::initializer_list<int> xs) {
  std::vector<QPoint> spots;
  for (int x : xs)
    for (int y : {5, 80, 155, 230, 305}) spots.emplace_back(x, y);
  return spots;
}

// These rows pin the size limits: 136 wide fits one column but 135 fits none, and 76 high fits one
// row but 75 fits none.
INSTANTIATE_TEST_SUITE_P(Panels, FreePlaceTable,
                         ::testing::Values(PlacementCase{"configuration panel 386 x 389", 386, 389,
                                                         Columns({5, 125, 245})},
                                           PlacementCase{"device panel 198 x 389", 198, 389, Columns({5})},
                                           PlacementCase{"136 wide, one column", 136, 389, Columns({5})},
                                           PlacementCase{"135 wide", 135, 389, {}},
                                           PlacementCase{"76 high, one row", 386, 76, {{5, 5}, {125, 5}, {245, 5}}},
                                           PlacementCase{"75 high", 386, 75, {}}));

struct NeighbourCase {
  const char* what;
  QPoint neighbour;
  bool neighbourHidden;
  QPoint expected;
};

void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << c.what; }

class NeighbourTable : public IconControl, public ::testing::WithParamInterface<NeighbourCase> {};

// Places one neighbour, visible or hidden, before the tested icon. Where the new icon lands shows
// how far the neighbour's reserved area reaches.
TEST_P(NeighbourTable, ReservedAreaOfOtherIcons) {
  const NeighbourCase& c = GetParam();
  panel.resize(386, 389);
  MovableIcon* other = AddIcon();
  other->move(c.neighbour);
  other->setVisible(!c.neighbourHidden);
  MovableIcon* icon = AddIcon();
  ASSERT_TRUE(icon->FindFreePlace());
  EXPECT_EQ(icon->pos(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Neighbours, NeighbourTable,
                         ::testing::Values(
                             // 68 + 50 margin: a reserved area ending at x = 5 only touches the candidate.
                             NeighbourCase{"touching on the right margin", {-113, 0}, false, {5, 5}},
                             NeighbourCase{"one pixel into the right margin", {-112, 0}, false, {5, 80}},
                             // 42 + 13 + 15 margin: a reserved area ending at y = 5 only touches.
                             NeighbourCase{"touching on the bottom margin", {5, -65}, false, {5, 5}},
                             NeighbourCase{"one pixel into the bottom margin", {5, -64}, false, {5, 20}},
                             NeighbourCase{"hidden icons block nothing", {5, 5}, true, {5, 5}}));

// A caption wider than 68 pixels makes the icon reserve more room to the right.
TEST_F(IconControl, WideCaptionWidensTheFootprint) {
  panel.resize(386, 389);
  MovableIcon* wide = AddIcon("a rather long entry name");
  ASSERT_GT(wide->CaptionGeometry().width(), 68);
  ASSERT_TRUE(wide->FindFreePlace());
  MovableIcon* next = AddIcon();
  ASSERT_TRUE(next->FindFreePlace());
  // The column at x = 5 is full down to the wide icon's reserved bottom.
  EXPECT_EQ(next->pos(), QPoint(5, 80));
  // In the next column the wide caption's margin still covers the top row;
  // a caption no wider than the icon would have left (125, 5) free.
  MovableIcon* third = AddIcon();
  // Shrinking the panel to 160 high leaves only rows 5 and 80. With (5,5) and (5,80) taken, the
  // answer has to come from the x = 125 column.
  third->move(0, 400);
  panel.resize(386, 160);
  ASSERT_TRUE(third->FindFreePlace());
  EXPECT_EQ(third->pos(), QPoint(125, 80));
}

// The icon takes its picture and its caption and nothing beside them: the
// room beside a wide caption's picture stays with what lies under it.
TEST_F(IconControl, TakesOnlyItsPictureAndItsCaption) {
  // childAt returns the topmost child under a point. The wide icon is created after the one under
  // it, so it stacks above it, yet (175,105) still finds the lower icon.
  panel.resize(386, 389);
  MovableIcon* under = AddIcon("ab");
  under->move(170, 100);
  MovableIcon* wide = AddIcon("a rather long entry name");
  wide->move(100, 100);
  ASSERT_GT(wide->CaptionGeometry().right(), 200);
  MovableIcon* alone = AddIcon("ab");
  alone->move(10, 250);
  struct Probe {
    const char* what;
    QPoint point;  // in the panel
    QWidget* expected;
  };
  for (const Probe& probe : {Probe{"the picture", {105, 105}, wide},
                             Probe{"the caption's end", {wide->CaptionGeometry().right() - 1, 150}, wide},
                             Probe{"the next picture, beside the wide one", {175, 105}, under},
                             Probe{"beside a short caption, under its picture", {10 + 60, 250 + 48}, nullptr},
                             Probe{"beside the wide caption", {wide->CaptionGeometry().right() + 2, 150}, nullptr}})
    EXPECT_EQ(panel.childAt(probe.point), probe.expected) << probe.what;
}

// A point of an icon's caption, in the icon's coordinates.
QPoint OnCaption(const MovableIcon* icon, const QPoint& inCaption) { return icon->CaptionRect().topLeft() + inCaption; }

// QTest mouse events need a shown, exposed window, so the panel is displayed before each test.
// Every test starts with one icon at (50, 60).
class IconMoving : public IconControl {
 protected:
  void SetUp() override {
    IconControl::SetUp();
    panel.resize(386, 389);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    icon = AddIcon();
    icon->move(50, 60);
  }
  MovableIcon* icon = nullptr;
};

// A move places the icon at old position + mouse point - grab offset: 50+150-10 = 190 and 60+90-8
// = 142.
TEST_F(IconMoving, ByIconKeepsTheGrabOffset) {
  QTest::mousePress(icon, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
  EXPECT_TRUE(icon->Moving());
  EXPECT_EQ(icon->GrabOffset(), QPoint(10, 8));
  // Moves arrive at the pressed control even when the mouse has left it.
  QTest::mouseMove(icon, QPoint(150, 90));
  EXPECT_EQ(icon->pos(), QPoint(50 + 150 - 10, 60 + 90 - 8));
  EXPECT_EQ(icon->CaptionGeometry().topLeft(), icon->pos() + QPoint(0, 42));
  QTest::mouseRelease(icon, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
  EXPECT_FALSE(icon->Moving());
  const QPoint settled = icon->pos();
  QTest::mouseMove(icon, QPoint(30, 30));
  EXPECT_EQ(icon->pos(), settled) << "moves after the release leave the icon alone";
}

// A press at caption point (3,4) gives grab offset (3, 42+4). The move to caption point (13,24) is
// icon point (13,66), so the new position is 50+13-3 = 60 and 60+66-46 = 80.
TEST_F(IconMoving, ByCaptionKeepsTheGrabOffset) {
  QTest::mousePress(icon, Qt::LeftButton, Qt::NoModifier, OnCaption(icon, QPoint(3, 4)));
  EXPECT_EQ(icon->GrabOffset(), QPoint(3, 42 + 4));
  QTest::mouseMove(icon, OnCaption(icon, QPoint(13, 24)));
  EXPECT_EQ(icon->pos(), QPoint(60, 80));
  EXPECT_EQ(icon->CaptionGeometry().topLeft(), QPoint(60, 122));
  // A second move is measured from the caption's new place.
  QTest::mouseMove(icon, OnCaption(icon, QPoint(3, 4)));
  EXPECT_EQ(icon->pos(), QPoint(60, 80));
  QTest::mouseMove(icon, OnCaption(icon, QPoint(-500, -500)));
  EXPECT_EQ(icon->pos(), QPoint(60 - 500 - 3, 122 - 500 - 46)) << "icons may leave the panel";
  QTest::mouseRelease(icon, Qt::LeftButton, Qt::NoModifier, OnCaption(icon, QPoint(0, 0)));
  EXPECT_FALSE(icon->Moving());
}

// The last entry of the panel's child list is the topmost in stacking order, so this checks that
// the grabbed icon was raised.
TEST_F(IconMoving, GrabBringsTheIconWithItsCaptionToTheFront) {
  MovableIcon* other = AddIcon("other");
  other->move(200, 200);
  QTest::mousePress(icon, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  const QObjectList& order = panel.children();
  ASSERT_GE(order.size(), 2);
  EXPECT_EQ(order.at(order.size() - 1), icon);
  QTest::mouseRelease(icon, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
}

struct NoMoveCase {
  const char* what;
  Qt::MouseButton button;
  bool moveMode;
};

void PrintTo(const NoMoveCase& c, std::ostream* os) { *os << c.what; }

class NoMoveTable : public IconMoving, public ::testing::WithParamInterface<NoMoveCase> {};

// The press is tried on both the picture and the caption. After a 95-pixel drag the icon must
// still be at (50, 60).
TEST_P(NoMoveTable, PressAndMoveLeaveTheIconWhereItIs) {
  const NoMoveCase& c = GetParam();
  host.moveMode = c.moveMode;
  for (const QPoint pressed : {QPoint(5, 5), OnCaption(icon, QPoint(5, 5))}) {
    QTest::mousePress(icon, c.button, Qt::NoModifier, pressed);
    EXPECT_FALSE(icon->Moving()) << c.what;
    QTest::mouseMove(icon, pressed + QPoint(95, 95));
    QTest::mouseRelease(icon, c.button, Qt::NoModifier, pressed + QPoint(95, 95));
    EXPECT_EQ(icon->pos(), QPoint(50, 60)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, NoMoveTable,
                         ::testing::Values(NoMoveCase{"right button", Qt::RightButton, true},
                                           NoMoveCase{"middle button", Qt::MiddleButton, true},
                                           NoMoveCase{"left button in Dragging mode", Qt::LeftButton, false}));

// Only the left button's release ends a move started with the left button.
TEST_F(IconMoving, RightReleaseDoesNotEndAMove) {
  QTest::mousePress(icon, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
  QTest::mouseRelease(icon, Qt::RightButton, Qt::NoModifier, QPoint(0, 0));
  EXPECT_TRUE(icon->Moving());
  QTest::mouseRelease(icon, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
  EXPECT_FALSE(icon->Moving());
}

// The next icon gets (5,5) although the removed icon still sits at (50,60), so a removed icon
// reserves no room.
TEST_F(IconMoving, RemoveFromPanelTakesTheIconAway) {
  icon->RemoveFromPanel();
  EXPECT_TRUE(icon->isHidden());
  EXPECT_TRUE(icon->RemovedFromPanel());
  MovableIcon* next = AddIcon();
  ASSERT_TRUE(next->FindFreePlace());
  EXPECT_EQ(next->pos(), QPoint(5, 5));
}

}  // namespace
