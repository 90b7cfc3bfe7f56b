// Line-end marks through the output records: where each mark sits and which
// way it points on lines, arcs and elliptic arcs, the arrows of every shape,
// dots, texts, and the sizes of print-size and real-size styles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/outline.h"
#include "core/display/tests/plotfixture.h"

using plotfix::PlotWindow;

namespace {

struct Rec {
  int kind;
  double a, b;
};

class LineMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::make_unique<CAD_FileData>();
    savedWindow_ = CurWindow;
    CurWindow = &p_.w;
    p_.w.StartRecord();
    std::memset(&style_, 0, sizeof style_);
    style_.SizeType = 2;
    style_.PatternSizeX = 3;
    style_.PatternSizeY = 1;
    std::memset(&font_, 0, sizeof font_);
    font_.SizeType = 2;
    font_.Size = 2;
    font_.Width = 1;
    line_.AddVertex(0, 0);
    line_.AddVertex(100, 0);
  }
  void TearDown() override {
    p_.w.EndRecord();
    CurWindow = savedWindow_;
  }
  enum Where { kStart, kMiddle, kEnd };
  std::vector<Rec> Mark(Where where, int code, const CAD_OutlinePath& path, double A = 1, double B = 1,
                        const CAD_FontStruct* font = nullptr) {
    CAD_OutputRecords().Clear();
    CAD_LStyleStruct s = style_;
    s.StartPattern = s.MiddlePattern = s.EndPattern = char(code);
    std::strcpy(s.StartText, "AB");
    std::strcpy(s.MiddleText, "M");
    std::strcpy(s.EndText, "XYZ");
    const CAD_ColorStruct* pen = p_.w.GetPenColorRec();
    if (where == kStart) file_->DrawStartMark(&path, &s, pen, font, A, B);
    if (where == kMiddle) file_->DrawMiddleMark(&path, &s, pen, font, A, B);
    if (where == kEnd) file_->DrawEndMark(&path, &s, pen, font, A, B);
    std::vector<Rec> out;
    for (LONG i = 0; i < CAD_OutputRecords().Count(); ++i) {
      CAD_OutputRecord r;
      CAD_GetOutputRecord(i, &r);
      out.push_back({r.Kind, r.V[0], r.V[1]});
    }
    return out;
  }
  static void Expect(const std::vector<Rec>& got, const std::vector<Rec>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].kind, want[i].kind);
      EXPECT_NEAR(got[i].a, want[i].a, 1e-9);
      EXPECT_NEAR(got[i].b, want[i].b, 1e-9);
    }
  }

  PlotWindow p_;
  std::unique_ptr<CAD_FileData> file_;
  CAD_WindowData* savedWindow_ = nullptr;
  CAD_LStyleStruct style_;
  CAD_FontStruct font_;
  CAD_OutlinePath line_;
};

TEST_F(LineMarks, ArrowsAtBothEndsOfALine) {
  // Base inside the line, tip on its end points.
  Expect(Mark(kStart, LPAT_I_ARROW, line_), {{1, 3, 1}, {2, 0, 0}, {2, 3, -1}});
  Expect(Mark(kEnd, LPAT_I_ARROW, line_), {{1, 97, 1}, {2, 100, 0}, {2, 97, -1}});
  // O arrows put the base outside.
  Expect(Mark(kStart, LPAT_O_ARROW, line_), {{1, -3, 1}, {2, 0, 0}, {2, -3, -1}});
  Expect(Mark(kEnd, LPAT_O_ARROW, line_), {{1, 103, 1}, {2, 100, 0}, {2, 103, -1}});
  // Half arrows: T keeps the +W side, B the -W side.
  Expect(Mark(kStart, LPAT_T_I_ARROW, line_), {{1, 0, 0}, {2, 3, 1}});
  Expect(Mark(kStart, LPAT_B_O_ARROW, line_), {{1, 0, 0}, {2, -3, -1}});
}

TEST_F(LineMarks, FilledArrowsFillTheirTriangleThenCloseIt) {
  Expect(Mark(kStart, LPAT_T_I_F_ARROW, line_),
         {{8, 0, 0}, {8, 3, 1}, {8, 3, 0}, {8, 0, 0}, {1, 0, 0}, {2, 3, 1}, {2, 3, 0}});
  Expect(Mark(kEnd, LPAT_I_F_ARROW, line_),
         {{8, 100, 0}, {8, 97, 1}, {8, 97, -1}, {8, 100, 0}, {1, 97, 1}, {2, 100, 0}, {2, 97, -1}, {2, 97, 1}});
  Expect(Mark(kStart, LPAT_B_O_F_ARROW, line_),
         {{8, 0, 0}, {8, -3, -1}, {8, -3, 0}, {8, 0, 0}, {1, 0, 0}, {2, -3, -1}, {2, -3, 0}});
}

TEST_F(LineMarks, DotsAndTheirSizes) {
  // A filled disc and its outline; the radius is W / 2.
  Expect(Mark(kStart, LPAT_DOT, line_), {{7, 0, 0}, {0, 0.5, 0}, {3, 0, 0}, {0, 0.5, 0}});
  Expect(Mark(kEnd, LPAT_B_DOT, line_), {{3, 100, 0}, {0, 0.5, 0}});
  // Without a width the radius is L / 2.
  style_.PatternSizeY = 0;
  Expect(Mark(kEnd, LPAT_B_DOT, line_), {{3, 100, 0}, {0, 1.5, 0}});
  // Print size: times B; real size: times B / A.
  style_.PatternSizeY = 1;
  Expect(Mark(kEnd, LPAT_B_DOT, line_, 2, 100), {{3, 100, 0}, {0, 50, 0}});
  style_.SizeType = 1;
  Expect(Mark(kEnd, LPAT_B_DOT, line_, 2, 100), {{3, 100, 0}, {0, 25, 0}});
  // A real-size style without its layer's scale has no size: nothing.
  Expect(Mark(kEnd, LPAT_B_DOT, line_, 0, 100), {});
}

TEST_F(LineMarks, ArcMarksFollowTheSweep) {
  // The same quarter arc, counter-clockwise and clockwise from angle 0: the
  // marks at (10, 0) point opposite ways.
  CAD_OutlinePath ccw, cw;
  ccw.AddArc(0, 0, 10, 0, M_PI / 2);
  cw.AddArc(0, 0, 10, 0, -M_PI / 2);
  Expect(Mark(kStart, LPAT_T_I_ARROW, ccw), {{1, 10, 0}, {2, 9, 3}});
  Expect(Mark(kStart, LPAT_T_I_ARROW, cw), {{1, 10, 0}, {2, 11, -3}});
  // The end of the counter-clockwise arc: (0, 10), travelling in -x.
  Expect(Mark(kEnd, LPAT_T_I_ARROW, ccw), {{1, 0, 10}, {2, 3, 9}});
}

TEST_F(LineMarks, AVertexBesideAnArcLeavesTheMarkToTheArc) {
  // A move to the arc's start, and the arc's end point after it.
  CAD_OutlinePath path;
  path.AddVertex(10, 0);
  path.AddArc(0, 0, 10, 0, M_PI / 2);
  path.AddVertex(0, 10);
  Expect(Mark(kStart, LPAT_T_I_ARROW, path), {{1, 10, 0}, {2, 9, 3}});
  Expect(Mark(kEnd, LPAT_T_I_ARROW, path), {{1, 0, 10}, {2, 3, 9}});
  const std::vector<Rec> mid = Mark(kMiddle, LPAT_TEXT, path, 1, 1, &font_);
  ASSERT_EQ(mid.size(), 2u);
  EXPECT_NEAR(mid[0].a, 10 * std::cos(M_PI / 4), 1e-9);
  EXPECT_NEAR(mid[0].b, 10 * std::sin(M_PI / 4), 1e-9);
}

TEST_F(LineMarks, EllipticArcEndMarkSitsOnTheLastSegment) {
  // Two elliptic arcs (circles of radius 10): the end mark is at the end of
  // the second one, the start mark at the start of the first.
  CAD_OutlinePath path;
  path.AddEllipseArc(0, 0, 10, 0, 0, M_PI / 2, 0);
  path.AddEllipseArc(100, 0, 10, 0, 0, M_PI / 2, 0);
  const std::vector<Rec> end = Mark(kEnd, LPAT_T_I_ARROW, path);
  ASSERT_EQ(end.size(), 2u);
  EXPECT_NEAR(end[0].a, 100, 1e-6);
  EXPECT_NEAR(end[0].b, 10, 1e-6);
  // Travelling in -x there: the base lies 3 back along +x, 1 across (-y).
  EXPECT_NEAR(end[1].a, 103, 1e-3);
  EXPECT_NEAR(end[1].b, 9, 1e-3);
  const std::vector<Rec> start = Mark(kStart, LPAT_T_I_ARROW, path);
  ASSERT_EQ(start.size(), 2u);
  EXPECT_NEAR(start[0].a, 10, 1e-6);
  EXPECT_NEAR(start[1].a, 9, 1e-3);
  EXPECT_NEAR(start[1].b, 3, 1e-3);
}

TEST_F(LineMarks, TextMarksAndTheMiddle) {
  // "AB" with character width 1: half length 1, drawn 1 before the start,
  // centred, along the line.
  Expect(Mark(kStart, LPAT_TEXT, line_, 1, 1, &font_), {{5, -1, 0}, {0, 0, 0x22}});
  // "XYZ": 1.5 beyond the end.
  Expect(Mark(kEnd, LPAT_TEXT, line_, 1, 1, &font_), {{5, 101.5, 0}, {0, 0, 0x22}});
  // The middle text sits on the middle of the first segment, however many
  // segments follow; other middle codes draw nothing.
  CAD_OutlinePath poly;
  poly.AddVertex(0, 0);
  poly.AddVertex(10, 0);
  poly.AddVertex(10, 50);
  poly.AddVertex(60, 50);
  Expect(Mark(kMiddle, LPAT_TEXT, poly, 1, 1, &font_), {{5, 5, 0}, {0, 0, 0x22}});
  for (int code = LPAT_DOT; code <= LPAT_B_O_F_ARROW; ++code) {
    SCOPED_TRACE(code);
    Expect(Mark(kMiddle, code, poly), {});
  }
  // Real-size font: lengths times B / A.
  font_.SizeType = 1;
  Expect(Mark(kStart, LPAT_TEXT, line_, 2, 10, &font_), {{5, -5, 0}, {0, 0, 0x22}});
  // Without a font record a text mark is not drawn.
  Expect(Mark(kStart, LPAT_TEXT, line_), {});
}

TEST_F(LineMarks, OutlinesWithoutAPlaceForAMark) {
  CAD_OutlinePath circle, single, empty, dup;
  circle.AddCircle(0, 0, 10);
  single.AddVertex(5, 5);
  dup.AddVertex(5, 5);
  dup.AddVertex(5, 5);
  for (int code : {int(LPAT_DOT), int(LPAT_I_ARROW), int(LPAT_TEXT)}) {
    SCOPED_TRACE(code);
    Expect(Mark(kStart, code, circle, 1, 1, &font_), {});
    Expect(Mark(kEnd, code, single, 1, 1, &font_), {});
    Expect(Mark(kStart, code, single, 1, 1, &font_), {});
    Expect(Mark(kEnd, code, empty, 1, 1, &font_), {});
  }
  // Coincident vertices give no direction: 0 at the start, pi at the end.
  Expect(Mark(kStart, LPAT_T_I_ARROW, dup), {{1, 5, 5}, {2, 8, 6}});
  Expect(Mark(kEnd, LPAT_T_I_ARROW, dup), {{1, 5, 5}, {2, 8, 4}});
  // Codes past the text mark draw nothing.
  Expect(Mark(kStart, 16, line_), {});
}

}  // namespace
