/*
 * Checks how stored point records become drawing elements, at three levels: transforms applied to
 * single records, a walker that feeds records one by one to the query or paint decoder, and a
 * fixture that draws prims into a project and reads them back. A decoder returns 0 while records
 * merely build up state, and a kind number once something is complete, with its values in E. The
 * order in which records are fed therefore matters. Decoding state lives partly in the transform
 * (cursor, pen position) and partly in the project object, while CurWindow and CustmData are
 * global, so the tests set them before relying on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/classlib/numtext.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/primelements.h"
#include "core/database/records.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "core/geometry/sge_split.h"

using fixture::Pt;

namespace {

// Zeroing the record first means a test controls the whole layer: whatever it does not set, such
// as Mode, is 0 rather than stack garbage.
CAD_LayerRec Layer(double scale, double ox, double oy) {
  CAD_LayerRec l;
  std::memset(&l, 0, sizeof l);
  l.Scale = scale;
  l.OriginX = ox;
  l.OriginY = oy;
  return l;
}

// Builds one piece of a text. At most 16 characters are copied and no terminator is added: "qrs"
// is followed by the zero bytes from memset, while a piece of 16 fills its space, so the decoder
// has to limit what it takes by length.
CAD_PointRec TextRec(uint32_t code, const char* text) {
  CAD_PointRec r;
  std::memset(&r, 0, sizeof r);
  r.Code = code | STRING_DATA;
  std::memcpy(r.Text, text, std::min<size_t>(16, std::strlen(text)));
  return r;
}

// Decodes records one by one with the query or the paint decoder.
struct Walk {
  CAD_FileData f;
  CAD_PrimTransform t;
  CAD_DrawElement el;
  char text[CAD_PRIM_TEXT_SIZE] = {};
  int splineCount = 0;
  double sx[4] = {}, sy[4] = {};
  // Hands the decoder a run of one record, which is why the local cursor starts at 0 on each call.
  // What must survive between records is kept in t, f, text and splineCount, so one Walk stands
  // for one continuous run. The final 4 is the capacity of sx and sy and must match their size.
  char Step(const CAD_PointRec& r, bool paint) {
    LONG cursor = 0;
    return paint ? f.ApplyPrimTransformForPaint(&t, &r, &cursor, &el, text, &splineCount, sx, sy, 4)
                 : f.ApplyPrimTransform(&t, &r, &cursor, &el, text, &splineCount, sx, sy, 4);
  }
};

TEST(LayerTransform, RatioOffsetsAndIdentity) {
  CurWindow = nullptr;
  CAD_FileData f;
  CAD_LayerRec draw = Layer(100, 10, 20), prim = Layer(50, 12, 20);
  f.SetLayerTransform(&draw, &prim);
  const CAD_LayerTransform& lt = f.LayerTransform();
  // Ratio is the drawing scale over the prim's, 100 / 50 = 2. The offset is the distance between
  // origins at the drawing scale, (12 - 10) * 100 = 200 in X and 0 in Y. The point (1, 1) below
  // therefore lands on (1 * 2 + 200, 1 * 2 + 0) = (202, 2).
  EXPECT_DOUBLE_EQ(lt.Ratio, 2.0);
  EXPECT_DOUBLE_EQ(lt.OffsetX, 200.0);
  EXPECT_DOUBLE_EQ(lt.OffsetY, 0.0);
  EXPECT_EQ(lt.Identity, 0);

  CAD_PrimRec p{};
  p.EnvStart = -1;
  CAD_PrimTransform t;
  LONG first = -1, count = -1;
  f.GetPrimTransform(&p, &first, &count, &t, 0, 1, 0);
  CAD_PointRec in = Pt(POINT_DATA | POINT_LINE, 1, 1), out;
  f.TransformPointRec(&t, &in, &out);
  EXPECT_DOUBLE_EQ(out.X, 202.0);
  EXPECT_DOUBLE_EQ(out.Y, 2.0);
  EXPECT_EQ(out.Code, in.Code);

  // With one layer as both source and target the transform is flagged as identity, and the same
  // point comes back unchanged.
  f.SetLayerTransform(&draw, &draw);
  EXPECT_EQ(f.LayerTransform().Identity, 1);
  f.GetPrimTransform(&p, nullptr, nullptr, &t, 0, 1, 0);
  f.TransformPointRec(&t, &in, &out);
  EXPECT_DOUBLE_EQ(out.X, 1.0);
  EXPECT_DOUBLE_EQ(out.Y, 1.0);
}

TEST(LayerTransform, LinkPlacementTurnsPointsAndAngles) {
  CurWindow = nullptr;
  Walk w;
  w.t.Linked = 1;
  w.t.PlaceX = 100;
  // The turn comes before the placement: (10, 0) turned a quarter is (0, 10), then moved by 100
  // gives (100, 10). Placing first would have given (0, 110).
  w.t.LinkAngle = M_PI / 2;
  CAD_PointRec out, pt = Pt(POINT_DATA | POINT_LINE, 10, 0);
  w.f.TransformPointRec(&w.t, &pt, &out);
  EXPECT_NEAR(out.X, 100.0, 1e-9);
  EXPECT_NEAR(out.Y, 10.0, 1e-9);

  // Angle sums wrap once past 2 pi; a negative link angle turns an arc's
  // angles as it turns its points.
  struct Case {
    // Worked sums: 3.0 + 3.5 = 6.5, less 2 pi is 0.2168; -1.0 + 0.5 = -0.5, plus 2 pi is 5.7832;
    // -0.5 + 1.0 = 0.5 already lies in range and stays.
    double link, start, want;
  } cases[] = {{3.0, 3.5, 0.216814693}, {-1.0, 0.5, 5.783185307}, {-0.5, 1.0, 0.5}};
  for (const Case& c : cases) {
    w.t.LinkAngle = c.link;
    // Both angles of the record get the same start value, so X and Y must agree. PlaceX is still
    // 100 here, which also shows that angles take the turn but not the placement.
    CAD_PointRec a = Pt(ARC_ANGLE | ANGLE1_DATA | ANGLE2_DATA, c.start, c.start), m;
    w.f.TransformPointRec(&w.t, &a, &m);
    EXPECT_NEAR(m.X, c.want, 1e-9) << c.link << " " << c.start;
    EXPECT_NEAR(m.Y, c.want, 1e-9);
  }
}

TEST(Decoder, SegmentsChainAndMovesDifferByDecoder) {
  CurWindow = nullptr;
  Walk w;
  // A move sets the pen in both decoders, but the query decoder reports nothing for it while the
  // paint decoder reports kind 1. Code that counts elements has to allow for the difference.
  EXPECT_EQ(w.Step(Pt(POINT_DATA | POINT_MOVE, 0, 0), false), 0);
  EXPECT_EQ(w.Step(Pt(POINT_DATA | POINT_MOVE, 0, 0), true), 1);
  double pts[4][2] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
  double px = 0, py = 0;
  for (auto& p : pts) {
    ASSERT_EQ(w.Step(Pt(POINT_DATA | POINT_LINE, p[0], p[1]), false), 2);
    EXPECT_EQ(w.el.E[0], px);
    EXPECT_EQ(w.el.E[1], py);
    EXPECT_EQ(w.el.E[2], p[0]);
    EXPECT_EQ(w.el.E[3], p[1]);
    // Each line starts where the last one ended, so the expected start follows the pen.
    px = p[0], py = p[1];
  }
  // Wide lines all start at the pen position, which they leave alone.
  w.Step(Pt(POINT_DATA | POINT_MOVE, 5, 5), false);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(w.Step(Pt(POINT_DATA | POINT_WLINE, 5.0 + i, 0), false), 3);
    EXPECT_EQ(w.el.E[0], 5.0);
    EXPECT_EQ(w.el.E[1], 5.0);
    EXPECT_EQ(w.el.E[2], 5.0 + i);
  }
  // The cursor counts records, not elements: 2 moves, 4 lines, 1 move and 3 wide lines make 10,
  // including those that returned 0.
  EXPECT_EQ(w.t.Cursor, 10);
}

TEST(Decoder, CirclesArcsEllipsesRaysPoints) {
  CurWindow = nullptr;
  Walk w;
  // A ratio of 2 separates lengths from other values: centres, radii and axis vectors double
  // below, while angles and the eccentricity must come through as stored.
  w.t.Ratio = 2.0;
  EXPECT_EQ(w.Step(Pt(POINT_DATA | CENTER_POINT, 1, 2), false), 0);
  ASSERT_EQ(w.Step(Pt(LENGTH1_DATA | CIRCLE_RADIUS, 3, 0), false), 4);
  EXPECT_EQ(w.el.E[0], 2.0);
  EXPECT_EQ(w.el.E[1], 4.0);
  EXPECT_EQ(w.el.E[2], 6.0);
  w.Step(Pt(POINT_DATA | CENTER_POINT, 0, 0), false);
  // The second value of the radius record waits in the decoder until the angle record completes
  // the arc, then appears unscaled in E[5].
  EXPECT_EQ(w.Step(Pt(LENGTH1_DATA | RADIUS_DATA, 1, -1.5), false), 0);
  ASSERT_EQ(w.Step(Pt(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, 0.5, 2.0), false), 5);
  EXPECT_EQ(w.el.E[2], 2.0);
  EXPECT_EQ(w.el.E[3], 0.5);
  EXPECT_EQ(w.el.E[4], 2.0);
  EXPECT_EQ(w.el.E[5], -1.5);
  w.Step(Pt(POINT_DATA | CENTER_POINT, 0, 0), false);
  w.Step(Pt(LENGTH1_DATA | LENGTH2_DATA | ELLIPSE_VECTOR, 3, 4), false);
  ASSERT_EQ(w.Step(Pt(ELLIPSE_ECCENT, 0.5, 0), false), 10);
  EXPECT_EQ(w.el.E[2], 6.0);
  EXPECT_EQ(w.el.E[3], 8.0);
  EXPECT_EQ(w.el.E[4], 0.5);
  w.Step(Pt(POINT_DATA | RAY_START, 1, 1), false);
  ASSERT_EQ(w.Step(Pt(POINT_DATA | RAY_END, 2, 2), false), 15);
  EXPECT_EQ(w.el.E[0], 2.0);
  EXPECT_EQ(w.el.E[2], 4.0);
  ASSERT_EQ(w.Step(Pt(POINT_DATA | POINT_POINT, 5, 6), false), 9);
  EXPECT_EQ(w.el.E[1], 12.0);
  EXPECT_EQ(w.Step(Pt(0x0, 1, 1), false), 0);  // no role completes nothing
}

// The paint's own step for curve and text records leaves the element, the
// text, the walk and the decoder state as the general decoder leaves them,
// record by record, on a scaled and shifted layer; for a linked or turned
// prim, and for every other role, it declines and changes nothing.
TEST(Decoder, PaintStepOfCurvesAndTextsIsTheGeneralDecoders) {
  CurWindow = nullptr;
  // The records form one run, so what an earlier record leaves behind reaches the later ones. Some
  // carry two roles on purpose, to check that both decoders choose the same one.
  std::vector<CAD_PointRec> recs = {
      Pt(POINT_DATA | CENTER_POINT, 1, 2),
      Pt(LENGTH1_DATA | CIRCLE_RADIUS, 3, 0),
      Pt(POINT_DATA | CENTER_POINT, -4, 5.5),
      Pt(LENGTH1_DATA | RADIUS_DATA, 1.25, -1.5),
      Pt(ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE, 0.5, 2.0),
      Pt(POINT_DATA | POINT_MOVE, 1, 1),
      Pt(POINT_DATA | SUNPO_START, 0, 0),
      Pt(POINT_DATA | SUNPO_END, 10, 0),
      TextRec(TEXT_END, ""),
      Pt(POINT_DATA | TEXT_ORIGIN, 7, 8),
      Pt(ANGLE1_DATA | TEXT_ROTATION, 0.75, 34),
      Pt(LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE, 3, 4),
      TextRec(TEXT_DATA, "ABCDEFGHIJKLMNOP"),
      TextRec(TEXT_END, "qrs"),
      Pt(POINT_DATA | CENTER_POINT | ELLIPSE_VECTOR, 2, 2),  // the first role holds
      Pt(LENGTH1_DATA | LENGTH2_DATA | ELLIPSE_VECTOR, 3, 4),
      Pt(ELLIPSE_ECCENT, 0.5, 0),
      Pt(POINT_DATA | POINT_LINE | CENTER_POINT, 9, 9),
      TextRec(TEXT_DATA | TEXT_ORIGIN, "x"),
      Pt(0x0, 1, 1),
  };
  for (int turn = 0; turn < 3; ++turn) {
    SCOPED_TRACE(turn);
    Walk general, fast;
    for (Walk* w : {&general, &fast}) {
      w->t.Ratio = 2.0;
      w->t.OffsetX = 3.0;
      w->t.OffsetY = -1.0;
      // Turn 0 is plain, turn 1 is linked and turn 2 is turned by 0.5; the scale and shift are the
      // same in all three.
      w->t.Linked = turn == 1;
      w->t.Rotation = turn == 2;
      w->t.DrawAngle = turn == 2 ? 0.5 : 0.0;
    }
    int taken = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
      SCOPED_TRACE(i);
      const char want = general.Step(recs[i], true);
      // Kept so that a declined step can be shown to have left the cursor and the pen alone;
      // otherwise the Step call that follows would start from a changed state.
      const CAD_PrimTransform before = fast.t;
      // A negative result means declined. The call works on the same decoder state that Step uses,
      // so records handled either way can be mixed within one run, and any drift between them
      // shows up at a later record.
      const int step =
          CAD_DecodePaintCurvePoint(fast.f.m_paintDecoder, fast.t, recs[i], fast.el, fast.text, &fast.f.m_sunpoText);
      char got;
      if (step >= 0) {
        ++taken;
        got = char(step);
      } else {
        EXPECT_EQ(fast.t.Cursor, before.Cursor);
        EXPECT_EQ(fast.t.LastX, before.LastX);
        EXPECT_EQ(fast.t.LastY, before.LastY);
        got = fast.Step(recs[i], true);
      }
      ASSERT_EQ(got, want);
      // Each walk has its own text buffer, so the pointers themselves cannot match; what can be
      // compared is whether there is a text.
      EXPECT_EQ(fast.f.GetPrimSunpoText() == nullptr, general.f.GetPrimSunpoText() == nullptr);
      EXPECT_EQ(fast.f.m_paintDecoder.Dimension, general.f.m_paintDecoder.Dimension);
      EXPECT_EQ(fast.f.m_paintDecoder.TextLength, general.f.m_paintDecoder.TextLength);
      EXPECT_EQ(fast.t.Cursor, general.t.Cursor);
      EXPECT_EQ(fast.t.LastX, general.t.LastX);
      EXPECT_EQ(fast.t.LastY, general.t.LastY);
      if (want != 0) {
        for (int k = 0; k < 7; ++k) EXPECT_EQ(fast.el.E[k], general.el.E[k]) << k;
      }
      EXPECT_STREQ(fast.text, general.text);
    }
    // Unlinked and unturned, every centre, radius, angle and text record
    // took the fast step; otherwise none did.
    EXPECT_EQ(taken, turn == 0 ? 12 : 0);
  }
}

TEST(Decoder, DimensionTextRoundsAndTrims) {
  CurWindow = nullptr;
  CustmData.SetRoundSunpo(2);
  for (int setRound = 0; setRound <= 1; ++setRound) {
    CustmData.SetSetSunpoRound(uint8_t(setRound));
    for (bool paint : {false, true}) {
      Walk w;
      // The drawn end is scaled, 1234.5 * 3 = 3703.5, but the figure still reads 1,234.5.
      w.t.Ratio = 3.0;  // the value is measured in the prim's own units
      w.Step(Pt(POINT_DATA | SUNPO_START, 0, 0), paint);
      ASSERT_EQ(w.Step(Pt(POINT_DATA | SUNPO_END, 1234.5, 0), paint), 8);
      EXPECT_EQ(w.el.E[2], 3703.5);
      // Trailing zeros go when painting with the round setting on; the query decoder keeps both
      // decimals whatever the setting.
      std::string want = (paint && setRound) ? "1,234.5" : "1,234.50";
      EXPECT_EQ(std::string(w.text), want) << paint << setRound;
    }
  }
  // These settings are global, so they go back to 0 for the tests that run afterwards.
  CustmData.SetRoundSunpo(0);
  CustmData.SetSetSunpoRound(0);
}

// A dimension's figure is the fixed-point text of its length with
// separators, whichever way it is made: ties, values one step beside a
// tie, zero, tiny, huge and odd lengths, and a sweep of typical ones.
TEST(Decoder, DimensionFigureIsTheFormattersTextWithSeparators) {
  // The reference the figure is compared with: round, format with separators, then trim.
  auto formatter = [](double v, int d, bool trim) {
    std::string t = scnvcf(SGE_RoundOff2_02(v, d));
    // Trimming needs a decimal point to be there: without this test "1,000" would lose its zeros
    // and become "1,". With it, "12.50" becomes "12.5", and "12.00" becomes "12." and then "12" on
    // the next step.
    if (trim && d > 0 && t.find('.') != std::string::npos) {
      while (t.size() > 1 && t.back() == '0') t.pop_back();
      if (t.size() > 1 && t.back() == '.') t.pop_back();
    }
    return t;
  };
  std::vector<double> values = {0.0,     0.125,  0.135,        2.5,        0.5,       1.005,         1234.5,
                                999.995, 1000.0, 999999.999,   1e12 + 0.5, 4.5e15,    1e300,         5e-324,
                                -0.0,    -12.5,  std::nan(""), 3600.0,     1234567.5, 123456789.125, 0.045};
  // Loops over a copy, since push_back may reallocate values and invalidate the iterators of a
  // loop running over it.
  for (double v : std::vector<double>(values)) {
    values.push_back(std::nextafter(v, 1e308));
    values.push_back(std::nextafter(v, -1e308));
  }
  // Steps of 0.37 vary the decimals and the added thousands bring in a separator; i = 8 gives 2.96
  // + 1000 = 1002.96.
  for (int i = 0; i < 20000; ++i) values.push_back(i * 0.37 + i % 7 * 1000.0);
  char got[CAD_PRIM_TEXT_SIZE];
  for (int d : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12})
    for (bool trim : {false, true})
      for (double v : values) {
        CAD_DimensionFigure(v, d, trim, got);
        // Comparing text rather than numbers lets NaN take part, as it does not equal itself.
        ASSERT_EQ(std::string(got), formatter(v, d, trim)) << v << " decimals " << d << " trim " << trim;
      }
}

TEST(Decoder, TextPiecesCollectUpToTheBufferEnd) {
  CurWindow = nullptr;
  Walk w;
  w.Step(Pt(POINT_DATA | TEXT_ORIGIN, 1, 2), false);
  w.Step(Pt(ANGLE1_DATA | TEXT_ROTATION, 0.5, 34), false);
  w.Step(Pt(LENGTH1_DATA | LENGTH2_DATA | TEXT_RECT_SIZE, 3, 4), false);
  EXPECT_EQ(w.Step(TextRec(TEXT_DATA, "ABCDEFGHIJKLMNOP"), false), 0);
  EXPECT_EQ(w.Step(TextRec(TEXT_DATA, "QRSTUVWXYZabcdef"), false), 0);
  ASSERT_EQ(w.Step(TextRec(TEXT_END, "ghijk"), false), 7);
  // 16 + 16 + 5 characters: the full pieces join without a gap, and the last one starts at index
  // 32.
  EXPECT_EQ(std::strlen(w.text), 37u);
  EXPECT_EQ(std::string(w.text + 32), "ghijk");
  EXPECT_EQ(w.el.E[0], 1.0);
  EXPECT_EQ(w.el.E[2], 0.5);
  EXPECT_EQ(w.el.E[5], 34.0);
  // The project hands out the caller's own buffer, not a copy, so the pointer is good for as long
  // as that buffer lives.
  EXPECT_EQ(w.f.GetPrimSunpoText(), w.text);

  // A long text stops at 31,999 characters with its terminator in place.
  Walk big;
  big.Step(Pt(POINT_DATA | TEXT_ORIGIN, 0, 0), false);
  // 2100 pieces offer 33,600 characters. 1999 whole pieces fill 31,984 and the next can add just
  // 15 more. No TEXT_END is sent, so the terminator has to be kept in place piece by piece.
  for (int i = 0; i < 2100; ++i) big.Step(TextRec(TEXT_DATA, "0123456789abcdef"), false);
  EXPECT_EQ(std::strlen(big.text), size_t(CAD_PRIM_TEXT_SIZE - 1));
}

TEST(Decoder, SplinePointsStopAtTheCallersCapacity) {
  CurWindow = nullptr;
  Walk w;
  ASSERT_EQ(w.Step(Pt(POINT_DATA | POINT_SPLINE_S, 0, 0), false), 13);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(w.Step(Pt(POINT_DATA | POINT_SPLINE_C, i, i), false), 14);
  EXPECT_EQ(w.Step(Pt(POINT_DATA | POINT_SPLINE_E, 9, 9), false), 12);
  // Seven points are sent. The start and the points 1 to 3 fill the arrays; the later ones are not
  // stored, but they still return their kinds and the end still reaches el.
  EXPECT_EQ(w.splineCount, 4);
  EXPECT_EQ(w.sx[3], 3.0);
  EXPECT_EQ(w.el.E[0], 9.0);
}

TEST(OffsetElement, SegmentsCirclesEllipses) {
  CurWindow = nullptr;
  CAD_FileData f;
  CAD_DrawElement c, out;
  c.E[0] = 0, c.E[1] = 0, c.E[2] = 5;
  // The side comes from the point given after the distance. (1, 0) lies inside the circle, so the
  // radius shrinks to 5 - 2 = 3; (9, 0) lies outside and it grows to 7. An inward distance of 6
  // exceeds the radius and yields 0, no element.
  EXPECT_EQ(f.OffsetElement(4, &c, 2, 1, 0, &out), 4);
  EXPECT_DOUBLE_EQ(out.E[2], 3.0);
  EXPECT_EQ(f.OffsetElement(4, &c, 6, 1, 0, &out), 0);
  EXPECT_EQ(f.OffsetElement(4, &c, 2, 9, 0, &out), 4);
  EXPECT_DOUBLE_EQ(out.E[2], 7.0);

  CAD_DrawElement s;
  s.E[0] = 0, s.E[1] = 0, s.E[2] = 10, s.E[3] = 0;
  ASSERT_EQ(f.OffsetElement(2, &s, 2, 5, 3, &out), 2);
  EXPECT_NEAR(out.E[1], 2.0, 1e-9);
  EXPECT_NEAR(out.E[3], 2.0, 1e-9);
  // A dimension line (kind 8) is offset like a segment and comes back as a plain line, kind 2. The
  // point below the line puts the result at y = -2.
  ASSERT_EQ(f.OffsetElement(8, &s, 2, 5, -3, &out), 2);
  EXPECT_NEAR(out.E[1], -2.0, 1e-9);

  CAD_DrawElement e;  // circle-shaped ellipse of radius 4
  e.E[0] = 0, e.E[1] = 0, e.E[2] = 4, e.E[3] = 0, e.E[4] = 0.0;
  ASSERT_EQ(f.OffsetElement(10, &e, 1, 10, 0, &out), 10);
  EXPECT_NEAR(out.E[2], 5.0, 1e-9);
  // A text, kind 7, has no offset, so the result is 0.
  EXPECT_EQ(f.OffsetElement(7, &e, 1, 10, 0, &out), 0);
}

// The drawing data of prims in a project with a window, element by element.
class PrimData : public ::testing::Test {
 protected:
  // The order matters: the layers are in the project before the window takes them over, and the
  // window must be current before CurWindow is used. Layer 0 becomes the drawing layer, so
  // elements come back in its coordinates.
  void SetUp() override {
    fileId_ = FileWindowList.InsertFile();
    ASSERT_EQ(FileWindowList.SetCurFile(fileId_), 0);
    f = CurFile;
    CAD_PlanRec plan;
    std::memset(&plan, 0, sizeof plan);
    int16_t planId = static_cast<int16_t>(f->InsertPlan(&plan, -1));
    CAD_LayerRec a = Layer(100, 0, 0), b = Layer(50, 10, 20);
    a.Mode = b.Mode = 2;
    fixture::ShowLayers(f, planId, {&a, &b});
    f->InsertObject(0);
    windowId_ = FileWindowList.InsertWindow(fileId_);
    ASSERT_EQ(FileWindowList.SetCurWindow(windowId_), 0);
    CurWindow->UpdateLayers(f, 1);
    CurWindow->SetDrawLayer(0);
    f->SetUndo();
  }
  void TearDown() override {
    // Undone in reverse: the window was opened on the file, so it goes first.
    FileWindowList.DeleteWindow(windowId_);
    FileWindowList.DeleteFile(fileId_);
  }
  std::vector<std::vector<double>> All(LONG prim, std::vector<int>* kinds) {
    std::vector<std::vector<double>> out;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_EQ(f->StartPrimData(prim), 0);
    double e[7];
    while (char k = f->GetPrimData(e)) {
      kinds->push_back(k);
      out.emplace_back(e, e + 7);
    }
    return out;
  }
  CAD_FileData* f = nullptr;
  LONG fileId_ = 0, windowId_ = 0;
};

TEST_F(PrimData, LinesOnTheDrawingLayerAndOnAnother) {
  f->SetCurLayerIdx(0);
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawLine(0, 0, 10, 0);
  f->DrawLineTo(10, 10);
  std::vector<int> kinds;
  auto els = All(p, &kinds);
  ASSERT_EQ(kinds, (std::vector<int>{2, 2}));
  EXPECT_NEAR(els[1][0], 10.0, 1e-9);
  EXPECT_NEAR(els[1][3], 10.0, 1e-9);

  // Recorded on the second layer from drawing-layer coordinates, the points
  // come back in drawing-layer coordinates; the true data is what is stored.
  f->SetCurLayerIdx(1);
  LONG q = f->InsertPrim();
  f->SetCurPrim(q);
  f->DrawLine(100, 200, 300, 400);
  kinds.clear();
  els = All(q, &kinds);
  ASSERT_EQ(kinds, (std::vector<int>{2}));
  EXPECT_NEAR(els[0][0], 100.0, 1e-6);
  EXPECT_NEAR(els[0][3], 400.0, 1e-6);
  CAD_PointRec stored;
  // Records 0 to 2 are the move and two lines of the first prim and 3 is this prim's move, so 4 is
  // the end of its line, read back below as e[2] and e[3].
  f->GetPointAt(0, 4, &stored);
  ASSERT_EQ(f->StartPrimTrueData(q), 0);
  double e[7];
  ASSERT_EQ(f->GetPrimData(e), 2);
  EXPECT_DOUBLE_EQ(e[2], stored.X);
  EXPECT_DOUBLE_EQ(e[3], stored.Y);
  EXPECT_EQ(f->GetPrimData(e), 0);
}

TEST_F(PrimData, TextsAndBadIndexesAndRunsPastThePointTable) {
  f->SetCurLayerIdx(0);
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  f->DrawText(1, 2, 0, "平面図", 34);
  std::vector<int> kinds;
  All(p, &kinds);
  ASSERT_EQ(kinds, (std::vector<int>{7}));
  EXPECT_STREQ(f->GetPrimText(), "平面図");

  EXPECT_EQ(f->StartPrimData(-1), -1);
  EXPECT_EQ(f->StartPrimData(999), -1);
  double e[7];
  // After a refused start there is nothing to deliver, so a caller that ignores the -1 still gets
  // an empty walk.
  EXPECT_EQ(f->GetPrimData(e), 0);

  // A damaged prim whose run reaches past the point table ends cleanly.
  CAD_PrimRec rec;
  f->GetPrim(p, &rec);
  // The text's own records are the last in the table, so a run of 1000 leads beyond its end. The
  // walk must deliver the one text and stop; the limit of 2000 merely keeps a failing test from
  // looping forever.
  rec.PointCount = 1000;
  f->PutPrim(p, &rec);
  ASSERT_EQ(f->StartPrimData(p), 0);
  int n = 0;
  while (f->GetPrimData(e) && n < 2000) ++n;
  EXPECT_EQ(n, 1);
}

TEST_F(PrimData, SplineArraysHoldEveryPoint) {
  f->SetCurLayerIdx(0);
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  std::vector<double> xs, ys;
  for (int i = 0; i < 300; ++i) xs.push_back(i), ys.push_back(i % 7);
  f->DrawSpline(300, xs.data(), ys.data());
  std::vector<int> kinds;
  All(p, &kinds);
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.front(), 13);
  EXPECT_EQ(kinds.back(), 12);
  double *x = nullptr, *y = nullptr;
  // Read once the walk has passed the closing kind 12. Unlike the four places in Walk, the
  // project's arrays must have room for all 300 points.
  ASSERT_EQ(f->GetPrimDataArrays(&x, &y), 300);
  EXPECT_NEAR(x[299], 299.0, 1e-9);
  EXPECT_NEAR(y[6], 6.0, 1e-9);
}

}  // namespace
