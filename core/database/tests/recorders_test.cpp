// The geometry recorders: records, conversions, text pieces, shared runs,
// log lines.
#include <gtest/gtest.h>

#include <cmath>

#include "core/database/tests/fixture.h"

using fixture::Project;

namespace {

// Draws through the project's recorder calls and reads back what they left in the prim table, the
// point table and the log. A drawing call appends to the current prim's run of points, so a test
// that expects records first inserts a prim, makes it current, then draws. The current prim,
// scale, offsets and font live in the project, and the drawing angle lives in the window; all of
// them shape the stored values. Expected positions are relative to the prim's PointStart, and
// taking the log also empties it.
class Recorders : public Project {
 protected:
  // A prim on a layer, current, with scale 2 and no offsets.
  LONG Scaled() {
    // SetCurPrim works out the scale and offsets from the prim's layer, so the fixed values must
    // be written after it; written before, they would be replaced.
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->m_curScale = 2.0;
    f->m_curOffsetX = f->m_curOffsetY = 0.0;
    return p;
  }
  // Reads the prim's run afresh on each call, so it can be called again after more drawing. A prim
  // without points has PointCount 0 and gives an empty vector.
  std::vector<uint32_t> Codes(LONG prim) {
    std::vector<uint32_t> v;
    CAD_PrimRec r = Prim(prim);
    for (LONG i = 0; i < r.PointCount; ++i) v.push_back(Point(r.PointStart + i).Code);
    return v;
  }
  std::string Id() const { return std::to_string(f->GetFileId()); }
};

}  // namespace

TEST_F(Recorders, ConsecutiveSegmentsFormOnePolyline) {
  // The second segment starts at (10, 0), where the first ended, so only its end point is added:
  // three points for two segments instead of four. The log still shows both calls with all their
  // coordinates.
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  fixture::LogCapture log;
  f->DrawLine(0, 0, 10, 0);
  f->DrawLine(10, 0, 10, 10);
  std::vector<uint32_t> want = {POINT_DATA | POINT_MOVE, POINT_DATA | POINT_LINE, POINT_DATA | POINT_LINE};
  EXPECT_EQ(Codes(p), want);
  std::string cur = std::to_string(p);
  std::vector<std::string> lines = {
      "Draw Line:PRJID=" + Id() + ", CurPrim=" + cur + ", x1=0.000000, y1=0.000000, x2=10.000000, y2=0.000000",
      "Draw Line:PRJID=" + Id() + ", CurPrim=" + cur + ", x1=10.000000, y1=0.000000, x2=10.000000, y2=10.000000"};
  EXPECT_EQ(log.Take(), lines);
  // A segment elsewhere starts a new polyline.
  f->DrawLine(20, 0, 30, 0);
  // The new segment cannot continue from (10, 10), so it adds a move and a line: 3 + 2 = 5 points,
  // with the move at index 3.
  EXPECT_EQ(Codes(p).size(), 5u);
  EXPECT_EQ(Codes(p)[3], POINT_DATA | POINT_MOVE);
}

TEST_F(Recorders, NoCurrentPrimRecordsAndLogsNothing) {
  f->SetCurPrim(-1);
  fixture::LogCapture log;
  // The count covers the whole point table, so a point recorded under some other prim would show
  // up as well.
  LONG points = f->CountPrimPoint();
  EXPECT_EQ(f->DrawLine(0, 0, 1, 1), -1);
  EXPECT_EQ(f->DrawCircle(0, 0, 1), -1);
  EXPECT_EQ(f->DrawText(0, 0, 0, "a", 0), -1);
  EXPECT_EQ(f->CountPrimPoint(), points);
  EXPECT_TRUE(log.Take().empty());
}

TEST_F(Recorders, ScaleConvertsPointsAndLengths) {
  LONG p = Scaled();
  f->DrawCircle(0, 0, 10);
  // DrawLineTo returns the index of the recorded point in the point table, which is why the result
  // goes straight to Point without adding PointStart.
  LONG last = f->DrawLineTo(10, 10);
  CAD_PrimRec r = Prim(p);
  EXPECT_EQ(Point(r.PointStart + 1).Code, LENGTH1_DATA | CIRCLE_RADIUS);
  // A length is divided by the scale just as a coordinate is, 10 / 2 = 5, and a radius is held in
  // X of its own record after the centre.
  EXPECT_DOUBLE_EQ(Point(r.PointStart + 1).X, 5.0);
  EXPECT_DOUBLE_EQ(Point(last).X, 5.0);
  EXPECT_DOUBLE_EQ(Point(last).Y, 5.0);
}

TEST_F(Recorders, LayerFactorsComeFromTheWindowsLayers) {
  f->SetCurLayerIdx(1);  // scale 50, origin (10, 20), against the drawing layer of scale 100
  LONG p = f->InsertPrim();
  ASSERT_EQ(f->SetCurPrim(p), 0);
  // The scale is the drawing layer's over the current layer's, 100 / 50 = 2. The offsets are the
  // layer's origin times its scale: 10 * 50 = 500 and 20 * 50 = 1000.
  EXPECT_DOUBLE_EQ(f->m_curScale, 2.0);
  EXPECT_DOUBLE_EQ(f->m_curOffsetX, 500.0);
  EXPECT_DOUBLE_EQ(f->m_curOffsetY, 1000.0);
  LONG i = f->DrawLineTo(10, 10);
  // The point is scaled first and then shifted: 10 / 2 - 500 = -495, and 10 / 2 - 1000 = -995.
  EXPECT_DOUBLE_EQ(Point(i).X, -495.0);
  EXPECT_DOUBLE_EQ(Point(i).Y, -995.0);
}

TEST_F(Recorders, DrawingAngleTurnsPointsAndAngles) {
  w->SetDrawAngle(M_PI / 2);
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawArc(0, 10, 5, M_PI / 2, M_PI, M_PI / 2);
  CAD_PrimRec r = Prim(p);
  CAD_PointRec c = Point(r.PointStart), rad = Point(r.PointStart + 1), ang = Point(r.PointStart + 2);
  // Points are turned back by the drawing angle: a quarter turn clockwise takes the centre (0, 10)
  // to (10, 0). The start and end angles lose the same quarter turn, from pi/2 and pi to 0 and
  // pi/2, while the sweep is a difference and stays.
  EXPECT_NEAR(c.X, 10.0, 1e-9);
  EXPECT_NEAR(c.Y, 0.0, 1e-9);
  EXPECT_EQ(rad.Code, LENGTH1_DATA | RADIUS_DATA);
  EXPECT_DOUBLE_EQ(rad.Y, M_PI / 2);  // the sweep as given
  EXPECT_EQ(ang.Code, ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE);
  EXPECT_NEAR(ang.X, 0.0, 1e-9);
  EXPECT_NEAR(ang.Y, M_PI / 2, 1e-6);
  w->SetDrawAngle(0.0);
}

TEST_F(Recorders, TinyRadiiRecordNothing) {
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  fixture::LogCapture log;
  // A radius of exactly 0.001 is already refused. Unlike a call without a current prim, a refused
  // radius returns -1 but leaves its log line.
  EXPECT_EQ(f->DrawCircle(0, 0, 0.001), -1);
  EXPECT_EQ(f->DrawArc(0, 0, 0.0005, 0, 1, 1), -1);
  EXPECT_EQ(f->DrawFan(0, 0, 0.0, 0, 1, 1), -1);
  EXPECT_EQ(Prim(p).PointCount, 0);
  EXPECT_EQ(log.Take().size(), 3u);  // the lines are still written
}

TEST_F(Recorders, FanIsTwoEdgesAroundAnArc) {
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawFan(0, 0, 10, 0, M_PI / 2, M_PI / 2);
  std::vector<uint32_t> want = {POINT_DATA | POINT_MOVE,
                                POINT_DATA | POINT_LINE,
                                POINT_DATA | CENTER_POINT,
                                LENGTH1_DATA | RADIUS_DATA,
                                ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE,
                                POINT_DATA | POINT_MOVE,
                                POINT_DATA | POINT_LINE};
  EXPECT_EQ(Codes(p), want);
  CAD_PrimRec r = Prim(p);
  // The first edge runs from the centre to the arc's start at (10, 0). The second starts with a
  // move to the arc's end at (0, 10), record 5, and returns to the centre, record 6.
  EXPECT_NEAR(Point(r.PointStart + 1).X, 10.0, 1e-9);
  EXPECT_NEAR(Point(r.PointStart + 5).Y, 10.0, 1e-9);
  EXPECT_NEAR(Point(r.PointStart + 6).X, 0.0, 1e-9);
}

TEST_F(Recorders, TextPieces) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<uint32_t> pieces;
    // The expected bytes hold zeros, so these strings are built with an explicit length; a plain
    // literal would stop at the first zero.
    std::vector<std::string> bytes;
  } cases[] = {
      {"fifteen", "123456789012345", {STRING_DATA | TEXT_END}, {std::string("123456789012345\0", 16)}},
      {"sixteen",
       "1234567890123456",
       {STRING_DATA | TEXT_DATA, STRING_DATA | TEXT_END},
       {"1234567890123456", std::string(16, '\0')}},
      {"twenty",
       "12345678901234567890",
       {STRING_DATA | TEXT_DATA, STRING_DATA | TEXT_END},
       {"1234567890123456", std::string("7890", 4) + std::string(12, '\0')}},
      {"empty", "", {STRING_DATA | TEXT_END}, {std::string(16, '\0')}},
      {"none", nullptr, {STRING_DATA | TEXT_END}, {std::string(16, '\0')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->DrawText(1, 2, 0, c.text, 0);
    std::vector<uint32_t> codes = Codes(p);
    // Origin, rotation and rectangle size come before the text pieces. The count is asserted so
    // that the indexing below stays inside the run.
    ASSERT_EQ(codes.size(), 3 + c.pieces.size());
    EXPECT_EQ(codes[0], POINT_DATA | TEXT_ORIGIN);
    EXPECT_EQ(codes[1], ANGLE1_DATA | TEXT_ROTATION);
    EXPECT_EQ(codes[2], LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE);
    CAD_PrimRec r = Prim(p);
    EXPECT_EQ(Point(r.PointStart + 1).Y, 66.0);  // alignment 0 is stored as 66
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      CAD_PointRec t = Point(r.PointStart + 3 + static_cast<LONG>(i));
      EXPECT_EQ(t.Code, c.pieces[i]);
      // All 16 bytes are compared, padding included. The closing piece has at least one zero: 15
      // characters fit with it in one piece, while 16 fill a piece and need a second one made of
      // zeros.
      EXPECT_EQ(std::string(t.Text, 16), c.bytes[i]);
    }
  }
}

TEST_F(Recorders, TextRectangleFromTheFont) {
  CAD_FontStruct font{};
  font.Id = 3;
  font.SizeType = 1;
  font.Size = 4.0;
  font.Width = 2.5;
  font.LineSpace = 6.0;
  f->m_fonts.Set(&font, -1);
  f->SetCurFont(3);
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawText(0, 0, 0, "ab\r\ncde", 1);
  CAD_PointRec size = Point(Prim(p).PointStart + 2);
  // The width is that of the longest line, "cde" with 3 characters. The line break counts as one
  // break and adds no width, so the height is one line space plus one font size, 6 + 4 = 10.
  EXPECT_DOUBLE_EQ(size.X, 3 * 2.5);
  EXPECT_DOUBLE_EQ(size.Y, 6.0 + 4.0);
  // A print-size font grows with the layer's scale.
  font.Id = 4;
  font.SizeType = 2;
  f->m_fonts.Set(&font, -1);
  f->SetCurFont(4);
  p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawText(0, 0, 0, "ab", 1);
  size = Point(Prim(p).PointStart + 2);
  EXPECT_DOUBLE_EQ(size.X, 2 * 2.5 * 100.0);
  EXPECT_DOUBLE_EQ(size.Y, 4.0 * 100.0);
}

TEST_F(Recorders, DimensionWithoutTextIsSizedForItsValue) {
  CAD_FontStruct font{};
  font.Id = 1;
  font.SizeType = 1;
  font.Size = 3.0;
  font.Width = 2.0;
  f->m_fonts.Set(&font, -1);
  f->SetCurFont(1);
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  fixture::LogCapture log;
  // The distance from (0, 0) to (3, 4.4) is about 5.33, which is measured as "5". The rectangle is
  // sized for that one character, yet the text piece stays empty, so the value itself is not
  // stored.
  f->DrawSunpoText(0, 0, 3, 4.4, 1, 1, nullptr, 0, 34);
  std::vector<uint32_t> want = {POINT_DATA | SUNPO_START,
                                POINT_DATA | SUNPO_END,
                                POINT_DATA | TEXT_ORIGIN,
                                ANGLE1_DATA | TEXT_ROTATION,
                                LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE,
                                STRING_DATA | TEXT_END};
  EXPECT_EQ(Codes(p), want);
  CAD_PrimRec r = Prim(p);
  EXPECT_EQ(Point(r.PointStart + 3).Y, 34.0);        // the alignment as given
  EXPECT_DOUBLE_EQ(Point(r.PointStart + 4).X, 2.0);  // "5": one character
  EXPECT_EQ(Point(r.PointStart + 5).Text[0], 0);
  std::vector<std::string> lines = {"Draw Sunpo:PRJID=" + Id() + ", CurPrim=" + std::to_string(p) +
                                    ", x1=0.000000, y1=0.000000, x2=3.000000, y2=4.400000, r=0.000000, f=34"};
  EXPECT_EQ(log.Take(), lines);
  f->DrawSunpoText(0, 0, 1, 0, 2, 2, "W", 0, 34);
  std::vector<std::string> more = log.Take();
  // A dimension given a text logs a second line with the text's position; with a null text, as
  // above, there is only one.
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(more[1], "\tcx=2.000000, cy=2.000000, text=W");
}

TEST_F(Recorders, TextLogKeepsItsOwnSpelling) {
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  fixture::LogCapture log;
  f->DrawText(1, 2, 0.5, "壁", 0);
  // There is no colon or space between "Text" and "PRJID", unlike the line and dimension entries.
  // The log shows alignment 0 as it was passed, although the record stores 66.
  std::vector<std::string> lines = {"Draw TextPRJID=" + Id() + ", CurPrim=" + std::to_string(p) +
                                    ", x=1.000000, y=2.000000, r=0.500000, text=壁, f=0"};
  EXPECT_EQ(log.Take(), lines);
}

TEST_F(Recorders, OriginRecordingGrowsItsLinkPrims) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG first = Line(0, 0, 1, 0);
  LONG link = f->InsertLinkObject(o, 100, 0, 0);
  ASSERT_GT(link, o);
  // A new prim of the origin: its link object gets a sibling before any
  // point is recorded, and both grow together.
  f->SetCurObject(o);
  // The origin must be the current object here, because the new prim is attached to it and takes
  // PRIM_ORIGIN from there.
  LONG p = f->InsertPrim();
  ASSERT_TRUE(Prim(p).Flags & PRIM_ORIGIN);
  LONG sibling = -1;
  for (LONG k = p + 1; k < f->CountPrim(); ++k)
    if (Prim(k).Owner == link) sibling = k;
  ASSERT_GE(sibling, 0);
  EXPECT_TRUE(Prim(sibling).Flags & PRIM_LINK);
  EXPECT_EQ(Prim(sibling).PointStart, -1);
  f->SetCurPrim(p);
  f->DrawLine(0, 0, 5, 5);
  EXPECT_EQ(Prim(p).PointCount, 2);
  EXPECT_EQ(Prim(sibling).PointCount, 2);
  // The two points exist once in the point table; both prims refer to the same start and count.
  EXPECT_EQ(Prim(sibling).PointStart, Prim(p).PointStart);
  // The first prim's link copy shares its run too.
  LONG copy = -1;
  for (LONG k = 0; k < f->CountPrim(); ++k)
    if (Prim(k).Owner == link && Prim(k).PointStart == Prim(first).PointStart) copy = k;
  ASSERT_GE(copy, 0);
  EXPECT_EQ(Prim(copy).PointCount, Prim(first).PointCount);
}
