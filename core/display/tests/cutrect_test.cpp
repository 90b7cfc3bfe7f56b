// Cut and copy of a rectangle, the clipboard picture of what was taken, the
// copy of a layer, deleting and copying the selection, and the output-prim
// iterator exporters walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/copybuffer.h"
#include "core/database/tables.h"
#include "core/database/tests/drawfixture.h"
#include "core/display/outputprim.h"
#include "platform/kernel/paths.h"
#include "platform/windows.h"

namespace {

using fixture::Drawing;

// Checks each operation by reading its result back from the drawing, CopyBuffer, the clipboard or
// the output iterator. Points from the drawing and from the buffer are reduced to one plain form,
// so the same checks serve both. Tests build prims on f, note the prim count, run the operation,
// then look at what was appended past that count. CopyBuffer and the output origin are not members
// of the fixture, so a test has to allow for what earlier calls left in them.
struct Pt2 {
  uint32_t code;
  double x, y;
};

std::vector<Pt2> BufferPoints(LONG bufferPrim) {
  CAD_PrimRec p{};
  // The record starts zeroed, so if GetPrim fills nothing in, PointCount is 0 and the result is
  // empty.
  CopyBuffer.GetPrim(&p, bufferPrim);
  std::vector<Pt2> out;
  for (LONG k = 0; k < p.PointCount; ++k) {
    CAD_PointRec r{};
    CopyBuffer.GetPoint(&r, p.PointStart + k);
    out.push_back({r.Code, r.X, r.Y});
  }
  return out;
}

class Cut : public Drawing {
 protected:
  std::vector<Pt2> Points(LONG prim) {
    CAD_PrimRec p = Prim(prim);
    std::vector<Pt2> out;
    for (LONG k = 0; k < p.PointCount; ++k) {
      CAD_PointRec r = Point(p.PointStart + k);
      out.push_back({r.Code, r.X, r.Y});
    }
    return out;
  }
  // Returns the first undeleted prim at or after the given position, or -1. A cut appends its
  // replacement prims at the end, so passing the count taken before the cut finds the piece left
  // outside.
  LONG LiveAfter(LONG from) {
    for (LONG i = from; i < f->CountPrim(); ++i)
      if (!(Prim(i).Flags & PRIM_DELETE)) return i;
    return -1;
  }
  // Every prim of the buffer (position 0 of the objects is the blank one).
  std::vector<LONG> BufferPrims() {
    std::vector<LONG> out;
    for (LONG i = 0; i < CopyBuffer.CountPrim(); ++i) out.push_back(i);
    return out;
  }
};

// The rectangle's left edge, x = 0, passes between the second and third points. The points at x =
// 10 and 30 must therefore turn up in the buffer, and those at -30 and -10 in the prim that stays.
TEST_F(Cut, ASplineIsCutIntoSplinesThroughItsOwnPoints) {
  const double xs[] = {-30, -10, 10, 30}, ys[] = {0, 10, -10, 0};
  LONG sp = f->InsertPrim();
  f->SetCurPrim(sp);
  ASSERT_GE(f->DrawSpline(4, xs, ys), 0);
  Boxed(sp);
  // Accepts exactly one start record, one or more middle records and one end record. The size test
  // comes first, so front() is not reached on an empty list.
  auto isSpline = [](const std::vector<Pt2>& pts) {
    if (pts.size() < 3 || pts.front().code != (POINT_DATA | POINT_SPLINE_S)) return false;
    for (size_t i = 1; i + 1 < pts.size(); ++i)
      if (pts[i].code != (POINT_DATA | POINT_SPLINE_C)) return false;
    return pts.back().code == (POINT_DATA | POINT_SPLINE_E);
  };
  auto passes = [](const std::vector<Pt2>& pts, double x, double y) {
    for (const Pt2& p : pts)
      if (std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9) return true;
    return false;
  };
  ASSERT_EQ(f->CopyRect(0, -20, 40, 20), 0);
  ASSERT_EQ(CopyBuffer.CountPrim(), 1);
  std::vector<Pt2> inside = BufferPoints(0);
  EXPECT_TRUE(isSpline(inside));
  EXPECT_TRUE(passes(inside, 10, -10));
  EXPECT_TRUE(passes(inside, 30, 0));
  // The tolerance admits the new end point at x = 0, which is computed and may miss the edge by a
  // rounding error.
  for (const Pt2& p : inside) EXPECT_GE(p.x, -1e-9);

  LONG before = f->CountPrim();
  ASSERT_EQ(f->CutRect(0, -20, 40, 20), 0);
  LONG outside = LiveAfter(before);
  ASSERT_GE(outside, 0);
  std::vector<Pt2> kept = Points(outside);
  EXPECT_TRUE(isSpline(kept));
  EXPECT_TRUE(passes(kept, -30, 0));
  EXPECT_TRUE(passes(kept, -10, 10));
  for (const Pt2& p : kept) EXPECT_LE(p.x, 1e-9);
}

TEST_F(Cut, ACrossingLineGivesItsInsidePieceAndKeepsItsOutsidePiece) {
  LONG line = Seg(-20, 0, 20, 0);
  // Given from its upper right corner: the same as from its lower left.
  ASSERT_EQ(f->CopyRect(40, 10, 0, -10), 0);
  ASSERT_EQ(CopyBuffer.CountPrim(), 1);
  std::vector<Pt2> piece = BufferPoints(0);
  ASSERT_EQ(piece.size(), 2u);
  EXPECT_EQ(piece[0].code, POINT_DATA | POINT_MOVE);
  EXPECT_EQ(piece[1].code, POINT_DATA | POINT_LINE);
  EXPECT_NEAR(piece[0].x, 0.0, 1e-9);
  EXPECT_NEAR(piece[1].x, 20.0, 1e-9);
  EXPECT_FALSE(Prim(line).Flags & PRIM_DELETE);  // copying leaves the drawing

  LONG before = f->CountPrim();
  // The line runs from x = -20 to 20 and the rectangle starts at 0, so 0 to 20 goes to the buffer
  // and -20 to 0 stays as a new prim. The original is flagged deleted, not shortened.
  ASSERT_EQ(f->CutRect(0, -10, 40, 10), 0);
  EXPECT_TRUE(Prim(line).Flags & PRIM_DELETE);
  LONG outside = LiveAfter(before);
  ASSERT_GE(outside, 0);
  std::vector<Pt2> kept = Points(outside);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NEAR(kept[0].x, -20.0, 1e-9);
  EXPECT_NEAR(kept[1].x, 0.0, 1e-9);
  // Still one prim after a copy and then a cut: the cut replaced the buffer's contents and did not
  // add to them.
  EXPECT_EQ(CopyBuffer.CountPrim(), 1);
}

TEST_F(Cut, ACircleGivesArcsAndTextsAndRaysStayWhole) {
  LONG circle = Circle(0, 0, 10);
  LONG text = f->InsertPrim();
  f->SetCurPrim(text);
  // Text, ray and point share one prim. Only the point at (30, 30) is taken; the text and the ray
  // stay outside although the ray runs through the rectangle, so the cut has to split this prim.
  f->DrawText(0, 0, 0.0, "AB", 0);
  f->DrawRay(-5, 0, 5, 0);
  f->DrawPoint(30, 30);
  Boxed(text);
  LONG before = f->CountPrim();
  ASSERT_EQ(f->CutRect(0, -20, 40, 40), 0);
  // The buffer holds the circle's right half as an arc, and the point.
  bool arc = false, point = false;
  for (LONG b : BufferPrims())
    for (const Pt2& p : BufferPoints(b)) {
      // A whole circle is stored with CIRCLE_RADIUS, so an arc's angle record in the buffer shows
      // that the circle was really cut.
      if (p.code == (ANGLE1_DATA | ANGLE2_DATA | ARC_ANGLE)) arc = true;
      if (p.code == (POINT_DATA | POINT_POINT)) point = true;
    }
  EXPECT_TRUE(arc);
  EXPECT_TRUE(point);
  EXPECT_TRUE(Prim(circle).Flags & PRIM_DELETE);
  // The text prim is replaced by one that keeps its text and its ray.
  bool textKept = false, rayKept = false;
  for (LONG i = before; i < f->CountPrim(); ++i) {
    if (Prim(i).Flags & PRIM_DELETE) continue;
    for (const Pt2& p : Points(i)) {
      if (p.code & (TEXT_END | TEXT_DATA)) textKept = true;
      if (p.code & RAY_END) rayKept = true;
    }
  }
  EXPECT_TRUE(textKept);
  EXPECT_TRUE(rayKept);
  // Nothing in the rectangle: -1 and an empty buffer.
  EXPECT_EQ(f->CopyRect(500, 500, 600, 600), -1);
  EXPECT_EQ(CopyBuffer.CountPrim(), 0);
}

TEST_F(Cut, TheClipboardPictureIsTheRectangleOnThePaper) {
  // A drawing layer of scale 100: 5,000 world units are 50 mm of paper.
  CAD_LayerRec l;
  w->GetLayer(&l, 0);
  l.Scale = 100.0;
  // The scale goes to both the window's layer and the file's, so that the two agree.
  w->SetLayer(&l, 0);
  f->SetLayerAt(&l, 0);
  Seg(1000, 1000, 4000, 2000);
  ASSERT_EQ(f->CopyRect(0, 0, 5000, 3000), 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_METAFILEPICT);
  ASSERT_NE(h, nullptr);
  // The clipboard keeps ownership of the handle and the metafile, so the structure is copied out
  // under the lock and neither is freed here.
  METAFILEPICT pict = *static_cast<METAFILEPICT*>(GlobalLock(h));
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(pict.mm, MM_ISOTROPIC);
  EXPECT_EQ(pict.xExt, 500);
  // 3,000 world units at scale 100 are 30 mm, given as 300: the extents count ten to the
  // millimetre.
  EXPECT_EQ(pict.yExt, 300);
  ASSERT_NE(pict.hMF, nullptr);
  // libwmf draws it.
  char tmpl[] = "/tmp/tekuma-cutwmf-XXXXXX";
  // mkdtemp writes the directory's final name into tmpl, so this must be a writable array.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string file = std::string(tmpl) + "/cut.wmf", svg = file + ".svg";
  HMETAFILE saved = CopyMetaFileA(pict.hMF, winpath::ToWindows(file).c_str());
  ASSERT_NE(saved, nullptr);
  // This releases only the handle. The file written by CopyMetaFileA stays on disk for wmf2svg,
  // which must be installed for the test to pass.
  DeleteMetaFile(saved);
  ASSERT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + file + "' 2>/dev/null").c_str()), 0);
  std::FILE* in = std::fopen(svg.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
  std::fclose(in);
  EXPECT_TRUE(text.find("<path") != std::string::npos || text.find("<line") != std::string::npos ||
              text.find("<polyline") != std::string::npos)
      << text;
  std::remove(svg.c_str());
  std::remove(file.c_str());
  // rmdir removes only an empty directory, so both files have to go first.
  rmdir(tmpl);
}

TEST_F(Cut, CopyingALayerMakesOneNewGroupPerSourceGroup) {
  LONG g1 = f->InsertGroup("a"), g2 = f->InsertGroup("b");
  LONG members[3] = {Seg(0, 0, 1, 1), Seg(2, 2, 3, 3), Seg(4, 4, 5, 5)};
  LONG owners[3] = {g1, g1, g2};
  for (int i = 0; i < 3; ++i) {
    CAD_PrimRec* p = f->PrimAt(members[i]);
    // Membership takes both the flag and the owner. PrimAt gives the record itself, so these
    // writes change the drawing directly.
    p->Flags |= PRIM_GROUP;
    p->Owner = owners[i];
  }
  Seg(6, 6, 7, 7);  // a free prim
  LONG groups = f->CountGroup(), prims = f->CountPrim();
  ASSERT_EQ(f->CopyLayer(0, 1), 0);
  ASSERT_EQ(f->CountGroup(), groups + 2);
  std::vector<LONG> fresh;
  for (LONG i = groups; i < f->CountGroup(); ++i) {
    CAD_GroupRec r{};
    f->GetGroupAt(&r, i);
    EXPECT_STREQ(r.Name, "グループ");
    fresh.push_back(r.Id);
  }
  int in[2] = {0, 0}, freeCopies = 0;
  for (LONG i = prims; i < f->CountPrim(); ++i) {
    CAD_PrimRec p = Prim(i);
    EXPECT_EQ(p.Layer, 1);
    if (!(p.Flags & PRIM_GROUP)) {
      ++freeCopies;
      continue;
    }
    for (int k = 0; k < 2; ++k)
      if (p.Owner == fresh[k]) ++in[k];
  }
  EXPECT_EQ(in[0] + in[1], 3);
  // The order of the new groups is not fixed, so the split of two and one is accepted either way
  // round.
  EXPECT_TRUE((in[0] == 2 && in[1] == 1) || (in[0] == 1 && in[1] == 2));
  EXPECT_EQ(freeCopies, 1);
  EXPECT_EQ(f->CopyLayer(2, 1), -1);  // nothing on layer 2
}

// Prim a is selected both by itself and through its group, yet the buffer must hold two prims, not
// three.
TEST_F(Cut, ASelectedGroupIsDeletedAndCopiedOnce) {
  LONG g = f->InsertGroup("g");
  LONG a = Seg(0, 0, 1, 1), b = Seg(2, 2, 3, 3);
  for (LONG p : {a, b}) {
    f->PrimAt(p)->Flags |= PRIM_GROUP;
    f->PrimAt(p)->Owner = g;
  }
  cad::Append(f->m_selGroups, g);
  cad::Append(f->m_selPrims, a);  // selected and in the selected group
  ASSERT_EQ(f->Copy(), 0);
  EXPECT_EQ(CopyBuffer.CountPrim(), 2);
  EXPECT_EQ(CopyBuffer.CountGroup(), 1);
  // With the single prim unselected, the deletion can reach a and b only through the group.
  f->m_selPrims.Clear();
  // Deleting a selection of one group reports the deletion.
  EXPECT_EQ(f->DeleteSelection(), 1);
  EXPECT_TRUE(Prim(a).Flags & PRIM_DELETE);
  EXPECT_TRUE(Prim(b).Flags & PRIM_DELETE);
  EXPECT_EQ(f->DeleteSelection(), 0);
  EXPECT_EQ(f->Copy(), -1);
}

// The elements of one prim, in order, kinds only.
std::vector<int> Kinds(CAD_FileData* f, LONG prim, double* firstValues = nullptr) {
  std::vector<int> out;
  EXPECT_EQ(f->StartOutputPrimData(prim), 0);
  double v[7];
  // The bound keeps an iterator that fails to end from hanging the test.
  for (int guard = 0; guard < 10000; ++guard) {
    int16_t k = f->GetOutputPrimData(v);
    out.push_back(k);
    // Copies the values of the second element, not the first. All seven doubles are written, so
    // the caller's array must have room for them.
    if (firstValues && out.size() == 2) std::memcpy(firstValues, v, sizeof v);
    // The closing 0 is already in the list at this point, which is why the expected lists end with
    // it.
    if (k <= 0) break;
  }
  return out;
}

TEST_F(Cut, TheOutputIteratorBracketsObjectsAndHatching) {
  LONG free1 = Seg(50, 50, 60, 60);
  LONG o = f->InsertObject(0);
  // Segments added while the object is current become its parts; -1 ends that.
  f->SetCurObject(o);
  LONG p1 = Seg(0, 0, 10, 0), p2 = Seg(10, 0, 10, 10);
  f->SetCurObject(-1);
  ASSERT_EQ(f->StartOutputPrim(), 0);
  std::vector<LONG> order;
  for (LONG p; (p = f->GetOutputPrim()) >= 0;) order.push_back(p);
  // free1 was inserted first but comes last: the prims of objects are walked before the free ones.
  EXPECT_EQ(order, (std::vector<LONG>{p1, p2, free1}));
  // 16 opens the object before its first prim's elements and 17 closes it after its last prim's; 1
  // is a move and 2 a line.
  EXPECT_EQ(Kinds(f, p1), (std::vector<int>{16, 1, 2, 0}));
  EXPECT_EQ(Kinds(f, p2), (std::vector<int>{1, 2, 17, 0}));
  EXPECT_EQ(Kinds(f, free1), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(CAD_OutputAttr().ObjectId, -1);
  // After the origin is moved a line from it reads from (0, 0).
  CAD_SetOutputOrigin(50, 50);
  double v[7] = {};
  Kinds(f, free1, nullptr);
  f->StartOutputPrimData(free1);
  ASSERT_EQ(f->GetOutputPrimData(v), 1);
  EXPECT_NEAR(v[0], 0.0, 1e-9);
  EXPECT_NEAR(v[1], 0.0, 1e-9);
  // The origin outlasts the walk, so it is put back for later output.
  CAD_SetOutputOrigin(0, 0);
  // A deleted prim gives nothing.
  f->DeletePrim(free1);
  EXPECT_EQ(f->StartOutputPrimData(free1), -1);
  EXPECT_EQ(f->GetOutputPrimData(v), 0);

  // A hatched prim: 18, its hatch lines, 19 among its elements.
  CAD_PatternStruct pat{};
  std::strcpy(pat.Name, "diag");
  pat.Id = 3;
  pat.RepeatX = 10;
  pat.RepeatY = 10;
  pat.SizeType = 2;
  f->m_patterns.Set(&pat, -1);
  CAD_PatFormStruct line{};
  // The number 3 ties the parts together: the pattern's Id, the line's FormatId and the prim's
  // Pattern must match.
  line.FormatId = 3;
  line.Kind = 1;
  // The other values stay 0, so the line runs from (0, 0) to (10, 0), the full width of one cell.
  line.Value[2] = 10;
  f->m_patterns.SetFormat(&line, f->m_patterns.CountFormat());
  LONG sq = Rect(-40, -40, 40, 40);
  f->PrimAt(sq)->Pattern = 3;
  std::vector<int> kinds = Kinds(f, sq);
  auto at = [&](int k) {
    for (size_t i = 0; i < kinds.size(); ++i)
      if (kinds[i] == k) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(at(18), 0);
  // The extra 1 demands at least one element between the brackets; otherwise the loop below would
  // check nothing.
  ASSERT_GT(at(19), at(18) + 1);
  for (int i = at(18) + 1; i < at(19); ++i) EXPECT_TRUE(kinds[i] == 1 || kinds[i] == 2 || kinds[i] == 4) << kinds[i];
}

}  // namespace
