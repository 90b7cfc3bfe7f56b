// The prim part of the data check: faulty records and degenerate elements
// found and listed in the error list, then repaired; the project's data
// check runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/api/primdata.h"
#include "core/classlib/app.h"
#include "core/classlib/dialog.h"
#include "core/classlib/listbox.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/tests/fixture.h"
#include "core/dialogs/datacheck.h"
#include "platform/kernel/module.h"
#include "platform/user/window.h"

namespace {

// The current prim's radius as a file may hold it: the drawing calls refuse
// radii this small.
void SetRadius(CAD_FileData& f, double r) {
  CAD_PrimRec p{};
  f.GetPrim(f.GetCurPrim(), &p);
  for (LONG i = p.PointStart; i < p.PointStart + p.PointCount; ++i) {
    CAD_PointRec q{};
    f.GetPointAt(0, i, &q);
    if (!(q.Code & LENGTH1_DATA)) continue;
    q.X = r;
    f.PutPointAt(0, i, &q);
  }
}

class DataCheck : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    // The error list's template is one of the core library's resources.
    savedInstance_ = App.Instance();
    App.Instance(GetModuleHandleA("libtekcore.so"));
  }
  void TearDown() override {
    if (DLG_ErrorListDialog().Hwnd()) DLG_ErrorListDialog().Close();
    App.Instance(savedInstance_);
    fixture::Project::TearDown();
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    C_LISTBOX& l = DLG_ErrorList();
    if (!DLG_ErrorListDialog().Hwnd()) return out;
    for (int i = 0; i < l.Count(); ++i) {
      char text[512] = {};
      l.Text(i, text, sizeof text);
      out.push_back(text);
    }
    return out;
  }
  std::vector<std::pair<int, LONG>> Found() {
    LONG n = 0;
    const DLG_ProblemRec* p = DLG_Problems(&n);
    std::vector<std::pair<int, LONG>> out;
    for (LONG i = 0; i < n; ++i) out.push_back({p[i].kind, p[i].element});
    return out;
  }
  bool Live(LONG prim) { return !(Prim(prim).Flags & PRIM_DELETE); }
  void Put(LONG prim, const CAD_PrimRec& r) {
    CAD_PrimRec copy = r;
    f->PutPrim(prim, &copy);
  }
  // The live prims' elements of one kind, in stored coordinates.
  std::vector<std::vector<double>> Elements(char kind) {
    std::vector<std::vector<double>> out;
    for (LONG i = 0; i < f->CountPrim(); ++i) {
      if (!Live(i)) continue;
      f->StartPrimTrueData(i);
      double v[10];
      for (char k; (k = f->GetPrimData(v)) != 0;)
        if (k == kind) out.push_back({v[0], v[1], v[2], v[3]});
    }
    return out;
  }
  size_t LivePrims() {
    size_t n = 0;
    for (LONG i = 0; i < f->CountPrim(); ++i) n += Live(i);
    return n;
  }

  HINSTANCE savedInstance_ = nullptr;
};

// Records whose references leave their tables: each found as invalid,
// neutralised in place at once, listed without a layer at (0, 0), and
// deleted by the repair.
TEST_F(DataCheck, RecordsWithBadReferencesAreNeutralisedListedAndDeleted) {
  const LONG good = Line(0, 0, 10, 0);
  struct Case {
    const char* what;
    void (*spoil)(CAD_PrimRec&, CAD_FileData&, LONG self);
  } cases[] = {
      {"owner one past the objects", [](CAD_PrimRec& r, CAD_FileData& f, LONG) { r.Owner = f.CountObject(); }},
      {"owner below 0", [](CAD_PrimRec& r, CAD_FileData&, LONG) { r.Owner = -1; }},
      {"a group no record has",
       [](CAD_PrimRec& r, CAD_FileData&, LONG) {
         r.Flags |= PRIM_GROUP;
         r.Owner = 77;
       }},
      {"next one past the prims", [](CAD_PrimRec& r, CAD_FileData& f, LONG) { r.Next = f.CountPrim(); }},
      {"next below -1", [](CAD_PrimRec& r, CAD_FileData&, LONG) { r.Next = -2; }},
      {"next is itself", [](CAD_PrimRec& r, CAD_FileData&, LONG self) { r.Next = self; }},
      {"points end past the table",
       [](CAD_PrimRec& r, CAD_FileData& f, LONG) { r.PointCount = f.CountPrimPoint() - r.PointStart + 1; }},
      {"first point below 0", [](CAD_PrimRec& r, CAD_FileData&, LONG) { r.PointStart = -1; }},
      {"layer one past the layers", [](CAD_PrimRec& r, CAD_FileData& f, LONG) { r.Layer = int16_t(f.CountLayer()); }},
      {"layer below 0", [](CAD_PrimRec& r, CAD_FileData&, LONG) { r.Layer = -1; }},
  };
  std::vector<LONG> bad;
  for (size_t i = 0; i < std::size(cases); ++i) bad.push_back(Line(0, 0, 5, 5));
  // A group prim of a group that exists is sound.
  const LONG group = f->InsertGroup("g");
  const LONG grouped = Line(0, 0, 3, 3);
  CAD_PrimRec g = Prim(grouped);
  g.Flags |= PRIM_GROUP;
  g.Owner = group;
  Put(grouped, g);
  // Spoilt once every prim is there, so that "past the end" stays past it.
  for (size_t i = 0; i < bad.size(); ++i) {
    CAD_PrimRec r = Prim(bad[i]);
    cases[i].spoil(r, *f, bad[i]);
    Put(bad[i], r);
  }

  EXPECT_EQ(DLG_CheckPrims(1), 1);
  EXPECT_EQ(DLG_IsRepairPending(), 1);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), bad.size());
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(lines[i], "　　無効なﾌﾟﾘﾐﾃｨﾌﾞが見つかりました [ﾚｲﾔ= 座標=(0.00,0.00),ﾌﾟﾘﾐﾃｨﾌﾞ=" +
                            std::to_string(bad[i]) + "]");
    const CAD_PrimRec r = Prim(bad[i]);
    EXPECT_EQ(r.Owner, 0);
    EXPECT_EQ(r.Next, -1);
    EXPECT_EQ(r.PointCount, 0);
    EXPECT_EQ(r.Layer, 0);
    EXPECT_FALSE(r.Flags & PRIM_GROUP);
  }
  DLG_RepairPrims();
  EXPECT_EQ(DLG_IsRepairPending(), 0);
  for (LONG p : bad) EXPECT_FALSE(Live(p)) << p;
  EXPECT_TRUE(Live(good));
  EXPECT_TRUE(Live(grouped));
  EXPECT_EQ(Lines().size(), bad.size());  // the list stays as it was
}

// Degenerate elements: each found at its element, and only the ones at or
// under the threshold.
TEST_F(DataCheck, DegenerateElementsAreFoundAtTheThreshold) {
  struct Case {
    const char* what;
    void (*draw)(CAD_FileData&);
    std::vector<std::pair<int, LONG>> found;
  } cases[] = {
      {"line of 0.0005", [](CAD_FileData& f) { f.DrawLine(1, 1, 1.0005, 1); }, {{DLG_PROBLEM_ZERO_LINE, 0}}},
      {"line of 0.002", [](CAD_FileData& f) { f.DrawLine(1, 1, 1.002, 1); }, {}},
      {"circle of radius 0",
       [](CAD_FileData& f) {
         f.DrawCircle(5, 5, 1);
         SetRadius(f, 0);
       },
       {{DLG_PROBLEM_ZERO_RADIUS, 0}}},
      {"arc of radius 0.0005",
       [](CAD_FileData& f) {
         f.DrawArc(5, 5, 1, 0, 1, 1);
         SetRadius(f, 0.0005);
       },
       {{DLG_PROBLEM_ZERO_RADIUS, 0}}},
      {"arc of radius 0.002",
       [](CAD_FileData& f) {
         f.DrawArc(5, 5, 1, 0, 1, 1);
         SetRadius(f, 0.002);
       },
       {}},
      {"ellipse (-5, -3)", [](CAD_FileData& f) { f.DrawEllipse(0, 0, -5, -3, 0.5); }, {}},
      {"ellipse (0.0004, -0.0002)", [](CAD_FileData& f) { f.DrawEllipse(0, 0, 0.0004, -0.0002, 0.5); },
       {{DLG_PROBLEM_ZERO_ELLIPSE, 0}}},
      {"elliptic arc of no axis and no sweep", [](CAD_FileData& f) { f.DrawEllipseArc(0, 0, 0, 0, 0, 0, 0.5); },
       {{DLG_PROBLEM_ZERO_ELLIPSE, 0}, {DLG_PROBLEM_ZERO_SWEEP, 0}}},
      {"second of three lines",
       [](CAD_FileData& f) {
         f.DrawLine(0, 0, 10, 0);
         f.DrawLine(3, 3, 3, 3);
         f.DrawLine(0, 0, 0, 10);
       },
       {{DLG_PROBLEM_ZERO_LINE, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    c.draw(*f);
    DLG_CheckPrims(1);
    EXPECT_EQ(Found(), c.found);
    f->DeletePrim(p);
  }
  // A prim that holds nothing.
  const LONG empty = f->InsertPrim();
  EXPECT_EQ(DLG_CheckPrims(1), 1);
  EXPECT_EQ(Found(), (std::vector<std::pair<int, LONG>>{{DLG_PROBLEM_NO_POINTS, 0}}));
  DLG_RepairPrims();
  EXPECT_FALSE(Live(empty));
}

// The lengths are the drawing's, not the view's: layer B is drawn at half
// the project's scale, which a check of the shown coordinates would see.
TEST_F(DataCheck, TheThresholdsAreTakenInStoredCoordinates) {
  const LONG shortLine = Line(1, 1, 1.0008, 1), longLine = Line(1, 1, 1.0015, 1);
  for (LONG p : {shortLine, longLine}) {
    CAD_PrimRec r = Prim(p);
    r.Layer = 1;
    Put(p, r);
  }
  EXPECT_EQ(DLG_CheckPrims(1), 1);
  LONG n = 0;
  const DLG_ProblemRec* found = DLG_Problems(&n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(found[0].prim, shortLine);
  EXPECT_EQ(Lines()[0], "　　長さ０の線分が見つかりました [ﾚｲﾔ=B 座標=(1.00,1.00),ﾌﾟﾘﾐﾃｨﾌﾞ=" +
                            std::to_string(shortLine) + "]");
}

// The repair rebuilds a prim without its bad elements, keeps the good ones
// where they were (also on a layer of another scale), and deletes a prim
// whose one element was bad.
TEST_F(DataCheck, TheRepairRebuildsWithoutTheBadElements) {
  // good, bad, bad: the third's problem is repaired on the copy at index 1.
  const LONG three = Line(0, 0, 10, 0);
  f->DrawLine(4, 4, 4, 4);
  f->DrawLine(6, 6, 6, 6.0001);
  CAD_PrimRec r = Prim(three);
  r.Layer = 1;
  Put(three, r);
  // good, bad elliptic arc (two problems of one element), good.
  const LONG arcs = Line(0, 0, 0, 10);
  f->DrawEllipseArc(0, 0, 0, 0, 0, 0, 0.5);
  f->DrawLine(0, 10, 10, 10);
  const LONG single = Line(2, 2, 2, 2);
  const size_t before = LivePrims();

  ASSERT_EQ(DLG_CheckPrims(1), 1);
  EXPECT_EQ(Lines().size(), 5u);
  DLG_RepairPrims();
  EXPECT_FALSE(Live(three));
  EXPECT_FALSE(Live(arcs));
  EXPECT_FALSE(Live(single));
  EXPECT_EQ(LivePrims(), before - 1);
  const std::vector<std::vector<double>> lines = Elements(PRIMDATA_LINE);
  const std::vector<std::vector<double>> expected = {{0, 0, 10, 0}, {0, 0, 0, 10}, {0, 10, 10, 10}};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(Elements(PRIMDATA_ELLARC).empty());
  // The rebuilt prims keep their layer; nothing is left to find.
  EXPECT_EQ(DLG_CheckPrims(1), 0);
}

// A prim with many bad elements is rebuilt once, not once per problem: one
// copy holds its good elements, and a prim whose every element is bad goes
// without a copy.
TEST_F(DataCheck, APrimWithManyBadElementsIsRebuiltOnce) {
  const LONG many = Line(0, 0, 10, 0);
  for (int i = 0; i < 40; ++i) {
    f->DrawLine(i, 5, i, 5);  // bad
    if (i % 10 == 9) f->DrawLine(i, 0, i, 10);
  }
  f->DrawEllipseArc(0, 0, 0, 0, 0, 0, 0.5);  // two problems of one element
  f->DrawLine(0, 10, 10, 10);
  const LONG allBad = Line(3, 3, 3, 3);
  f->DrawLine(4, 4, 4, 4);
  f->DrawEllipseArc(0, 0, 0, 0, 0, 0, 0.5);
  const LONG records = f->CountPrim();

  ASSERT_EQ(DLG_CheckPrims(1), 1);
  EXPECT_EQ(Lines().size(), 40u + 2 + 4);
  DLG_RepairPrims();
  EXPECT_FALSE(Live(many));
  EXPECT_FALSE(Live(allBad));
  EXPECT_EQ(f->CountPrim(), records + 1);
  std::vector<std::vector<double>> expected = {{0, 0, 10, 0}};
  for (int i = 9; i < 40; i += 10) expected.push_back({double(i), 0, double(i), 10});
  expected.push_back({0, 10, 10, 10});
  EXPECT_EQ(Elements(PRIMDATA_LINE), expected);
  EXPECT_TRUE(Elements(PRIMDATA_ELLARC).empty());
  EXPECT_EQ(DLG_CheckPrims(1), 0);
}

// Prims on a layer that no plan shows: one line with their number, and the
// repair deletes them all.
TEST_F(DataCheck, PrimsOfALayerNoPlanShowsAreListedOnceAndDeleted) {
  CAD_LayerRec lost = fixture::Layer("lost", 100.0);
  f->InsertLayer(&lost);
  const LONG layer = f->CountLayer() - 1;
  std::vector<LONG> on;
  for (int i = 0; i < 3; ++i) {
    const LONG p = Line(0, i, 10, i);
    CAD_PrimRec r = Prim(p);
    r.Layer = int16_t(layer);
    Put(p, r);
    on.push_back(p);
  }
  const LONG kept = Line(0, 50, 10, 50);
  ASSERT_EQ(DLG_CheckPrims(1), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"　　不明なﾚｲﾔに要素が存在します [要素数=3]"}));
  DLG_RepairPrims();
  for (LONG p : on) EXPECT_FALSE(Live(p));
  EXPECT_TRUE(Live(kept));
}

// A deleted prim is not the drawing's: its elements are not listed, and the
// repair does not bring it back.
TEST_F(DataCheck, DeletedPrimsElementsAreLeftAlone) {
  const LONG p = Line(1, 1, 1, 1);
  f->DrawLine(0, 0, 5, 0);
  f->DeletePrim(p);
  EXPECT_EQ(DLG_CheckPrims(1), 0);
  EXPECT_EQ(LivePrims(), 0u);
}

// The project's data check: the list shown at the check, the repair of
// what it listed, and a later clean check closing the list.
TEST_F(DataCheck, TheProjectCheckListsRepairsAndClosesTheListWhenClean) {
  Line(0, 0, 10, 0);
  const LONG bad = Line(3, 3, 3, 3);
  EXPECT_EQ(f->CheckData(0), 1);
  HWND list = DLG_ErrorListDialog().Hwnd();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  char caption[32] = {};
  GetWindowTextA(list, caption, sizeof caption);
  EXPECT_STREQ(caption, "ｴﾗｰﾘｽﾄ");
  RECT client{}, listed{};
  GetClientRect(list, &client);
  GetWindowRect(DLG_ErrorList().Hwnd(), &listed);
  EXPECT_GT(client.right, 0);
  EXPECT_EQ(listed.right - listed.left, client.right);  // the list fills the window
  EXPECT_EQ(listed.bottom - listed.top, client.bottom);
  EXPECT_TRUE(Live(bad));  // the check alone repairs nothing of a sound record
  EXPECT_EQ(f->CheckData(1), 0);
  EXPECT_FALSE(Live(bad));
  EXPECT_NE(DLG_ErrorListDialog().Hwnd(), nullptr);  // the list stays
  EXPECT_EQ(f->CheckData(0), 0);
  EXPECT_EQ(DLG_ErrorListDialog().Hwnd(), nullptr);
  // Shown 0: the list a check opens stays hidden.
  Line(4, 4, 4, 4);
  EXPECT_EQ(DLG_CheckPrims(0), 1);
  ASSERT_NE(DLG_ErrorListDialog().Hwnd(), nullptr);
  EXPECT_FALSE(IsWindowVisible(DLG_ErrorListDialog().Hwnd()));
}

}  // namespace
