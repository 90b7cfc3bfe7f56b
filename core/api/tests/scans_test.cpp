// The scans, point selection, boxes, highlights and hides of the
// programming interface, on a drawing where one world unit is one pixel and
// the pick margin is 12.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/highlight.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/database/hooks.h"
#include "core/database/tests/drawfixture.h"
#include "core/display/pick.h"

namespace {

// Checks how drawn items are found and marked through the interface: by point, rectangle, polygon
// or attribute, then selected, highlighted, hidden, moved or deleted. A test draws a few lines at
// known places, calls the interface and compares its answer codes with the state of the drawing.
// Scans leave state behind between calls, namely a list to be read one by one or several
// candidates waiting to be stepped through, so the order of calls matters. Message numbers raised
// on the way are gathered in this vector, which SetUp empties.
std::vector<int> g_messages;

class Scans : public fixture::Drawing {
 protected:
  void SetUp() override {
    fixture::Drawing::SetUp();
    g_messages.clear();
    CLI_MessageLine = [](int n) { g_messages.push_back(n); };
  }
  // Candidates still waiting and changed pick settings are global, so both are cleared here.
  // Otherwise the next test's first scan could be taken as confirming an old candidate.
  void TearDown() override {
    CLI_MessageLine = nullptr;
    CLI_CancelScanElement();
    PickSettings = CAD_PickSettings{};
    fixture::Drawing::TearDown();
  }
  // Runs the call with no current project and gives back the project.
  template <class Fn>
  void WithoutProject(Fn fn) {
    // Id 0 leaves no file current, which the assertion confirms before the call runs.
    FileWindowList.SetCurFile(0);
    ASSERT_EQ(CurFile, nullptr);
    fn();
    FileWindowList.SetCurFile(fileId_);
  }
};

TEST_F(Scans, ThePointScanAnswersTheKindNoneOrSeveral) {
  LONG h = Seg(-50, 0, 50, 0);
  Circle(100, 100, 10);
  LONG prim = -1, element = -1;
  double v[7] = {};
  // The kind is 2 for a line, 4 for a circle and 0 for nothing. (110, 100) is on the circle of
  // radius 10 round (100, 100): mask 0 finds it there, while mask 0x2 leaves it out.
  struct Case {
    const char* name;
    double x, y;
    unsigned mask;
    char kind;
  } cases[] = {
      {"on the line", 20, 3, 0, 2},
      {"on the circle", 110, 100, 0, 4},
      {"the circle left out by its bit", 110, 100, 0x2, 0},
      {"far from everything", 150, -150, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CLI_ScanElementPoint(c.x, c.y, &prim, &element, v, c.mask), c.kind);
  }
  ASSERT_EQ(CLI_ScanElementPoint(20, 3, &prim, &element, v, 0), 2);
  EXPECT_EQ(prim, h);
  // The values hold the line's ends, with the first x at index 0 and the second at index 2.
  EXPECT_DOUBLE_EQ(v[0], -50);
  EXPECT_DOUBLE_EQ(v[2], 50);
  EXPECT_EQ(CLI_ScanSingleElementPoint(20, 3, &prim, &element, v, 0), 2);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(Scans, SeveralEqualCandidatesAreSteppedThroughAndConfirmed) {
  // The lines cross at the origin, so both are at distance 0 from the scanned point.
  LONG a = Seg(-50, 0, 50, 0), b = Seg(0, -50, 0, 50);
  LONG prim = -1, element = -1;
  double v[7] = {};
  // Several candidates give -1 and one message, and the first of them is already written to prim.
  EXPECT_EQ(CLI_ScanElementPoint(0, 0, &prim, &element, v, 0), -1);
  EXPECT_EQ(g_messages, std::vector<int>{1190});
  EXPECT_GT(f->CountMarker(), 0);
  LONG first = prim;
  EXPECT_EQ(CLI_NextScanElement(&prim, &element, v), 2);
  EXPECT_NE(prim, first);
  EXPECT_TRUE(prim == a || prim == b);
  const LONG shown = prim;
  // Scanning again takes the one shown and removes the marker.
  EXPECT_EQ(CLI_ScanElementPoint(0, 0, &prim, &element, v, 0), 2);
  EXPECT_EQ(prim, shown);
  EXPECT_EQ(f->CountMarker(), 0);
  // Nothing pending: Next has nothing to step to.
  EXPECT_EQ(CLI_NextScanElement(&prim, &element, v), 0);
}

TEST_F(Scans, ThePrimScanAnswersOneNoneOrSeveralWithTheirCount) {
  LONG a = Seg(-50, 0, 50, 0);
  LONG n = -1, prim = -1;
  EXPECT_EQ(CLI_ScanPrimPoint(10, 2, &n, &prim, 0), 1);
  EXPECT_EQ(prim, a);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(CLI_ScanPrimPoint(10, 80, &n, &prim, 0), 0);
  EXPECT_EQ(n, 0);
  // The point (10, 2) is halfway between the lines at y = 0 and y = 4, 2 units from both, so
  // neither is preferred.
  LONG b = Seg(-50, 4, 50, 4);
  EXPECT_EQ(CLI_ScanPrimPoint(10, 2, &n, &prim, 0), -1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(g_messages, std::vector<int>{1190});
  EXPECT_GT(f->CountMarker(), 0);  // the first prim is marked
  const LONG first = prim;
  // Null is accepted for the outputs that are not wanted. The answer after a prim scan is 1, not
  // the kind of element.
  EXPECT_EQ(CLI_NextScanElement(&prim, nullptr, nullptr), 1);
  EXPECT_EQ(prim, first == a ? b : a);
  EXPECT_EQ(CLI_ScanPrimPoint(10, 2, &prim, 0), 1);  // the four-argument form confirms
}

TEST_F(Scans, ListScansFillTheOneScanList) {
  LONG a = Seg(0, 0, 40, 0), b = Seg(0, 30, 40, 30);
  Seg(100, 100, 140, 100);
  // Reads the list until the call stops answering 0. A list is used up by this, so a scan has to
  // be started again before the next read.
  auto read = [] {
    std::vector<LONG> prims;
    LONG p, e;
    while (CLI_GetScanElement(&p, &e) == 0) prims.push_back(p);
    return prims;
  };
  // The first line is 2 units away, the second 28 and so beyond the margin of 12.
  EXPECT_EQ(CLI_StartScanElement1(20, 2, 0), 1);
  EXPECT_EQ(read(), std::vector<LONG>{a});
  EXPECT_EQ(CLI_StartScanElement2(-5, -5, 45, 35, 0), 2);
  EXPECT_EQ(read(), (std::vector<LONG>{a, b}));
  // The polygon repeats its first corner as the fifth point. It reaches up only to y = 10, so it
  // takes the line at y = 0 and leaves the one at y = 30.
  double xs[] = {-5, 45, 45, -5, -5}, ys[] = {-5, -5, 10, 10, -5};
  EXPECT_EQ(CLI_StartScanElement3(5, xs, ys, 0), 1);
  EXPECT_EQ(read(), std::vector<LONG>{a});
  CLI_SetScanMode(1);
  EXPECT_EQ(CLI_GetScanMode(), 1);
  CLI_SetScanMode(0);
  WithoutProject([&] {
    EXPECT_EQ(CLI_StartScanElement1(20, 2, 0), 0);
    LONG p, e;
    EXPECT_EQ(CLI_GetScanElement(&p, &e), -1);
    EXPECT_EQ(CLI_GetScanMode(), -1);
  });
}

TEST_F(Scans, RectangleScansSearchHiddenLayersOnlyWhenAsked) {
  LONG a = Seg(0, 0, 40, 0);
  // The second line goes on another layer, which is then hidden in the window; the current layer
  // is put back to the first.
  f->SetCurLayerIdx(1);
  LONG hidden = Line(0, 10, 40, 10);
  Boxed(hidden);
  f->SetCurLayerIdx(0);
  CAD_LayerRec l;
  // The record is read, changed in its mode alone and written back, so the layer's other settings
  // are kept.
  ASSERT_EQ(w->GetLayer(&l, 1), 0);
  l.Mode = CAD_LAYER_HIDDEN;
  w->SetLayer(&l, 1);
  LONG* out = nullptr;
  ASSERT_EQ(CLI_ScanPrimRect(-100, -100, 100, 100, 0, &out), 1);
  EXPECT_EQ(out[0], a);
  // Bit 0x4 adds prims on hidden layers, raising the count from 1 to 2.
  EXPECT_EQ(CLI_ScanPrimRect(-100, -100, 100, 100, 0x4, &out), 2);
  EXPECT_EQ(CLI_ScanPrimRect(200, 200, 300, 300, 0x4, &out), 0);
  // With no hits the pointer is set to null, so the array of the scan before is not left in it.
  EXPECT_EQ(out, nullptr);
}

TEST_F(Scans, TheAttributeScanKeepsToTheTypeNamed) {
  short wall = CLI_SetObjectType(const_cast<char*>("TKMD:壁"), const_cast<char*>("W:"));
  short door = CLI_SetObjectType(const_cast<char*>("TKMD:扉"), const_cast<char*>("D:"));
  ASSERT_GT(wall, 0);
  ASSERT_GT(door, 0);
  std::vector<LONG> objects;
  // Both types get an object with the same attribute and value, so only the type can tell them
  // apart. The wall is objects[0] and the door objects[1].
  for (short type : {wall, door}) {
    LONG o = CLI_InsertObject(type);
    ASSERT_EQ(CLI_SetCurObject(o), 0);
    Seg(0, 0, 10, 0);
    short n = CLI_SetUserAttType(type, const_cast<char*>("色"));
    ASSERT_GT(n, 0);
    CLI_AddUserAttribute(n, const_cast<char*>("赤"), 0, 0, 0);
    objects.push_back(o);
  }
  // The door is named.
  ASSERT_EQ(CLI_SetCurObject(objects[1]), 0);
  short named = CLI_SetSystemAttType(door, const_cast<char*>("TKMD:オブジェクト名"));
  ASSERT_GT(named, 0);
  CLI_AddSystemAttribute(named, const_cast<char*>("北の扉"), 0, 0, 0);
  CLI_SetCurObject(0);
  // A null type searches all types and finds both objects.
  EXPECT_EQ(CLI_ScanObjectAtt(0, nullptr, const_cast<char*>("色"), const_cast<char*>("赤")), 2);
  ASSERT_EQ(CLI_ScanObjectAtt(0, const_cast<char*>("TKMD:扉"), const_cast<char*>("色"), const_cast<char*>("赤")), 1);
  EXPECT_EQ(CLI_GetObjectNext(), objects[1]);
  EXPECT_EQ(CLI_GetObjectNext(), 0);
  // An unknown type finds nothing here, unlike the same scan on references, which then takes any
  // type.
  EXPECT_EQ(CLI_ScanObjectAtt(0, const_cast<char*>("TKMD:窓"), const_cast<char*>("色"), const_cast<char*>("赤")), 0);
  ASSERT_EQ(CLI_ScanObjectName(0, const_cast<char*>("北の扉")), 1);
  EXPECT_EQ(CLI_GetObjectNext(), objects[1]);
  EXPECT_EQ(CLI_ScanObjectName(0, const_cast<char*>("南の扉")), 0);
  ASSERT_EQ(CLI_ScanObjectType(0, const_cast<char*>("TKMD:壁")), 1);
  EXPECT_EQ(CLI_GetObjectNext(), objects[0]);
  EXPECT_EQ(CLI_ScanObjectType(0, const_cast<char*>("TKMD:窓")), 0);
}

TEST_F(Scans, HighlightsAndHidesAreMarksOnThePrimsOfTheirHolder) {
  LONG a = Seg(0, 0, 10, 0);
  LONG o = CLI_InsertObject(0);
  ASSERT_EQ(CLI_SetCurObject(o), 0);
  // Drawn while the object is current, so both lines belong to it; the first line was drawn before
  // and stays outside.
  LONG b = Seg(0, 10, 10, 10), c = Seg(0, 20, 10, 20);
  CLI_SetCurObject(0);
  EXPECT_EQ(CLI_HighlightPrim(a, 1), 0);
  EXPECT_EQ(CLI_HighlightPrim(a, 1), -1);  // already so
  EXPECT_TRUE(Prim(a).Flags & PRIM_HIGHLIGHT);
  EXPECT_EQ(CLI_HighlightObject(o, 1), 0);
  EXPECT_TRUE(Prim(b).Flags & PRIM_HIGHLIGHT);
  EXPECT_TRUE(Prim(c).Flags & PRIM_HIGHLIGHT);
  CLI_CancelHighlight();
  for (LONG p : {a, b, c}) EXPECT_FALSE(Prim(p).Flags & PRIM_HIGHLIGHT);

  EXPECT_EQ(CLI_HideObject(o, 1), 0);
  EXPECT_EQ(CLI_IsPrimVisible(a), 1);
  EXPECT_EQ(CLI_IsPrimVisible(b), 0);
  EXPECT_EQ(CLI_IsPrimVisible(999), -1);
  // Argument 0 lists the hidden prims, the two of the object, and 1 the visible ones, which leaves
  // the free line.
  EXPECT_EQ(CLI_StartPrimVisible(0), 2);
  LONG p = -1;
  std::vector<LONG> hidden;
  while (CLI_GetPrimVisible(&p) == 0) hidden.push_back(p);
  EXPECT_EQ(hidden, (std::vector<LONG>{b, c}));
  EXPECT_EQ(CLI_StartPrimVisible(1), 1);
  // A hidden prim is refused by the selection.
  EXPECT_EQ(CLI_SelectPrim(b), 0);
  // Unhides one prim of the object and leaves the other hidden, so CancelHide still has something
  // to undo.
  EXPECT_EQ(CLI_HidePrim(b, 0), 0);
  EXPECT_EQ(CLI_IsPrimVisible(b), 1);
  CLI_CancelHide();
  EXPECT_EQ(CLI_IsPrimVisible(c), 1);
  WithoutProject([&] {
    EXPECT_EQ(CLI_HighlightPrim(a, 1), -1);
    EXPECT_EQ(CLI_HidePrim(a, 1), -1);
    EXPECT_EQ(CLI_IsPrimVisible(a), -1);
    EXPECT_EQ(CLI_HidePrim(), -1);
    EXPECT_EQ(CLI_StartPrimVisible(1), 0);
  });
}

TEST_F(Scans, SelectedPointsAreReadByTheirPrimAndMoved) {
  LONG a = Seg(0, 0, 40, 0);
  // The point is 1 unit from the line's right end, and that end alone is selected.
  ASSERT_EQ(CLI_SelectPointPoint(40, 1, 1), 1);
  EXPECT_EQ(CLI_CountSelectPoint(), 1);
  EXPECT_EQ(CLI_StartSelectPoint(), 1);
  double x = 0, y = 0;
  EXPECT_EQ(CLI_GetSelectPoint(&x, &y), a);
  EXPECT_DOUBLE_EQ(x, 40);
  EXPECT_EQ(CLI_GetSelectPointPrim(), a);
  // The walk is over after one point; CLI_StartSelectPoint has to be called again to read from the
  // beginning.
  EXPECT_EQ(CLI_GetSelectPoint(&x, &y), -1);
  EXPECT_EQ(CLI_MovePoint(5, 7), 0);
  // The prim is replaced by a moved copy; the selection follows it.
  EXPECT_TRUE(Prim(a).Flags & PRIM_DELETE);
  CLI_StartSelectPoint();
  LONG moved = CLI_GetSelectPointAll(&x, &y);
  ASSERT_GE(moved, 0);
  EXPECT_NE(moved, a);
  // The end at (40, 0) was moved by (5, 7).
  EXPECT_DOUBLE_EQ(x, 45);
  EXPECT_DOUBLE_EQ(y, 7);
  EXPECT_EQ(CLI_DeleteSelectPoint(0), 1);
  // The selection has to be empty here, or the count of the rectangle below would include the old
  // point.
  EXPECT_EQ(CLI_CountSelectPoint(), 0);
  EXPECT_EQ(CLI_DeleteSelectPoint(0), 0);
  // Rectangle form: the right ends of three lines and both ends of a
  // short one; every selected point follows its prim's moved copy.
  std::vector<LONG> lines = {Seg(60, 100, 120, 100), Seg(60, 110, 120, 110), Seg(60, 120, 120, 120),
                             Seg(110, 130, 120, 130)};
  EXPECT_EQ(CLI_SelectPointRect(105, 95, 125, 135, 1), 1);
  // Three lines have just their right end, at x = 120, inside the rectangle. The short line has
  // both its ends, at 110 and 120, inside, which makes 3 + 2 = 5.
  EXPECT_EQ(CLI_CountSelectPoint(), 5);
  EXPECT_EQ(CLI_MovePoint(0, -2), 0);
  std::vector<std::pair<double, double>> at;
  CLI_StartSelectPoint();
  for (LONG p; (p = CLI_GetSelectPointAll(&x, &y)) >= 0;) {
    EXPECT_FALSE(Prim(p).Flags & PRIM_DELETE);
    at.emplace_back(x, y);
  }
  const std::vector<std::pair<double, double>> want = {{110, 128}, {120, 98}, {120, 108}, {120, 118}, {120, 128}};
  // Sorted because the test fixes which points are selected, not the order in which the walk gives
  // them.
  std::sort(at.begin(), at.end());
  EXPECT_EQ(at, want);
  for (LONG p : lines) EXPECT_TRUE(Prim(p).Flags & PRIM_DELETE);
}

TEST_F(Scans, TheSelectedBoxCountsGroupsObjectsAndPrims) {
  LONG free1 = Seg(0, 0, 10, 0);
  LONG o = CLI_InsertObject(0);
  ASSERT_EQ(CLI_SetCurObject(o), 0);
  Seg(20, 20, 30, 20);
  Seg(20, 25, 30, 25);
  CLI_SetCurObject(0);
  LONG g = CLI_CreateGroup(const_cast<char*>("G"));
  ASSERT_GT(g, 0);
  LONG member = Seg(-40, -10, -30, -10);
  // CLI_SetGroupPrim takes only the group and acts on the current prim, so the prim is made
  // current first.
  ASSERT_EQ(CLI_SetCurPrim(member), 0);
  ASSERT_EQ(CLI_SetGroupPrim(g), 0);

  double x1, y1, x2, y2;
  int groups = -1, objects = -1, elements = -1;
  EXPECT_EQ(CLI_GetSelectedRect(&x1, &y1, &x2, &y2, &groups, &objects, &elements), 0);
  // An empty selection gives an inverted box, with its minimum at 1e10 and its maximum at -1e10.
  // Check the counts before using the corners.
  EXPECT_EQ(x1, 1e10);
  EXPECT_EQ(x2, -1e10);
  EXPECT_EQ(groups + objects + elements, 0);

  CLI_SelectPrim(free1);
  // SELECT_ADD keeps what is already selected, so the three selections build up.
  CLI_SelectObject(o, SELECT_ADD);
  CLI_SelectGroup(g, SELECT_ADD);
  // The return value counts prims: one free, two of the object and one of the group, 4 in all. The
  // elements value below counts the object once.
  EXPECT_EQ(CLI_GetSelectedRect(&x1, &y1, &x2, &y2, &groups, &objects, &elements), 1 + 2 + 1);
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(objects, 1);
  EXPECT_EQ(elements, 3);  // the group's prim, the object, the free prim
  // The left and lower edges come from the group's line, the right and upper ones from the
  // object's.
  EXPECT_NEAR(x1, -40, 1e-9);
  EXPECT_NEAR(y1, -10, 1e-9);
  EXPECT_NEAR(x2, 30, 1e-9);
  EXPECT_NEAR(y2, 25, 1e-9);
  EXPECT_EQ(CLI_CountSelectObjectPrim(o), 2);
  EXPECT_EQ(CLI_CountSelectObjectPrim(999), 0);

  double cx = 0, cy = 0;
  ASSERT_EQ(CLI_GetObjectCenterRect(o, &cx, &cy, &x1, &y1, &x2, &y2), 0);
  // The middle of the object's box, from (20, 20) to (30, 25).
  EXPECT_NEAR(cx, 25, 1e-9);
  EXPECT_NEAR(cy, 22.5, 1e-9);
  ASSERT_EQ(CLI_GetPrimCenterRect(free1, &cx, &cy, &x1, &y1, &x2, &y2), 0);
  EXPECT_NEAR(cx, 5, 1e-9);
  // A value no box here has as its centre, so a write by the failing call would show.
  cx = 77;
  EXPECT_EQ(CLI_GetPrimCenterRect(999, &cx, &cy, &x1, &y1, &x2, &y2), -1);
  EXPECT_EQ(cx, 77);  // nothing written
}

TEST_F(Scans, DeletingTheSelectionAndTheEmbeddedItems) {
  EXPECT_EQ(CLI_Delete(), 0);  // nothing selected
  LONG a = Seg(0, 0, 10, 0);
  CLI_SelectPrim(a);
  EXPECT_EQ(CLI_Delete(), 1);
  EXPECT_TRUE(Prim(a).Flags & PRIM_DELETE);
  // Without the drawing view there are no items to count.
  EXPECT_EQ(CLI_CountSelectItem(), -1);
  // Static so that the lambda below can count in it without a capture. It is set to 0 separately
  // because its initial value would not be restored if the test ran again in the same process.
  static int deleted;
  deleted = 0;
  CAD_Hooks().deleteSelectItem = [] { return ++deleted, 1; };
  EXPECT_EQ(CLI_DeleteSelectItem(), 1);
  EXPECT_EQ(deleted, 1);
  // Removes the hook, both for the tests that follow and to show that without it the call answers
  // 0.
  CAD_Hooks().deleteSelectItem = nullptr;
  EXPECT_EQ(CLI_DeleteSelectItem(), 0);
}

TEST_F(Scans, APickThatMissesRoundsThePointAndAGridPickSnaps) {
  double x = 33.3333, y = -12.6666;
  EXPECT_EQ(CLI_PickPoint(&x, &y, PICK_END, 1, 0.0), 0);
  double rx = 33.3333, ry = -12.6666;
  // The expected point comes from the window's own rounding. The check that x differs from 33.3333
  // makes sure that this rounding does change the value.
  w->RoundPoint(&rx, &ry);
  EXPECT_EQ(x, rx);
  EXPECT_EQ(y, ry);
  EXPECT_NE(x, 33.3333);
  Seg(0, 0, 40, 0);
  // About 3.6 units from the end at (40, 0), so the pick takes that end exactly and does no
  // rounding.
  x = 38, y = 3;
  EXPECT_EQ(CLI_PickPoint(&x, &y, PICK_END, 1, 0.0), PICK_END);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 0);
  // The grid form: a pitch of 10 pulls (13, 18) to (10, 20).
  w->SetGrid(1);
  w->SetGridPitch(10, 10);
  w->SetGridOrigin(0, 0);
  x = 13, y = 18;
  EXPECT_EQ(CLI_PickGrid(&x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 20);
  w->SetGrid(0);
  x = 13, y = 18;
  EXPECT_EQ(CLI_PickGrid(&x, &y), 0);
  EXPECT_EQ(x, 13);
  WithoutProject([&] {
    double px = 13.3333, py = 1;
    EXPECT_EQ(CLI_PickPoint(&px, &py, PICK_END, 1, 0.0), 0);
    EXPECT_EQ(px, 13.3333);  // unchanged without a project
  });
}

TEST_F(Scans, TheAreaRoundAPointStartsFromTheScannedElement) {
  // Four walls of a closed square room of 40 units, each starting where the one before ends.
  Seg(0, 0, 40, 0);
  Seg(40, 0, 40, 40);
  Seg(40, 40, 0, 40);
  Seg(0, 40, 0, 0);
  LONG prim = -1, element = -1;
  double v[7];
  ASSERT_EQ(CLI_ScanElementPoint(20, 1, &prim, &element, v, 0), 2);
  // The element comes first, the prim second.
  ASSERT_EQ(CLI_CreateArea(element, prim, 20, 20, nullptr, 0), 0);
  ASSERT_EQ(CLI_StartAreaData(), 0);
  std::vector<char> kinds;
  double out[6];
  for (char k; (k = CLI_GetAreaData(out)) != 0;) kinds.push_back(k);
  // Four entries of the value 2: one line for each wall, after which the walk answers 0.
  EXPECT_EQ(kinds, std::vector<char>(4, 2));
  // Outside the room there is no area, and no outline to walk: not even
  // the part of one that the search went along.
  EXPECT_EQ(CLI_CreateArea(element, prim, 20, -30, nullptr, 0), -1);
  EXPECT_EQ(CLI_StartAreaData(), -1);
  WithoutProject([&] {
    EXPECT_EQ(CLI_CreateArea(element, prim, 20, 20, nullptr, 0), -1);
    EXPECT_EQ(CLI_StartAreaData(), -1);
    EXPECT_EQ(CLI_GetAreaData(out), -1);
  });
}

}  // namespace
