// Attribute setters of the current prim, pending changes, iterators.
#include <gtest/gtest.h>

#include <functional>

#include "core/database/tests/fixture.h"

using fixture::Project;

namespace {
class CurrentPrim : public Project {
 protected:
  // The project's id as the log lines print it after PRJID=.
  std::string Id() const { return std::to_string(f->GetFileId()); }
};
}  // namespace

TEST_F(CurrentPrim, SettersChangeInPlaceAndLog) {
  LONG p = Line(0, 0, 1, 0);
  // Step and count are noted before the setters run, so that the checks at the end can show that
  // neither moved.
  LONG step = f->GetUndoStep();
  LONG count = f->CountPrim();
  // Set up after the line is drawn, so that the setters' own lines are what it collects.
  fixture::LogCapture log;
  std::string cur = ", CurPrim=" + std::to_string(p);
  struct Case {
    const char* name;
    std::function<LONG()> call;
    std::string line;
  } cases[] = {
      {"lstyle", [&] { return f->SetCurPrimLStyle(4); }, "Set Prim LStyle:PRJID=" + Id() + cur + ", Layer=4"},
      {"color", [&] { return f->SetCurPrimColor(5); }, "Set Prim Color:PRJID=" + Id() + cur + ", Color=5"},
      {"back", [&] { return f->SetCurPrimBack(6); }, "Set Prim Back:PRJID=" + Id() + cur + ", Back=6"},
      {"font", [&] { return f->SetCurPrimFont(2); }, "Set Prim Font:PRJID=" + Id() + cur + ", Font=2"},
      {"layer", [&] { return f->SetCurPrimLayer(2); }, "Set Prim Layer:PRJID=" + Id() + cur + ", Layer=2"},
      {"hide", [&] { return f->SetCurPrimHideMine(1); }, "Set Prim HideMine:PRJID=" + Id() + cur + ", Hide=1"},
      {"partner", [&] { return f->SetCurPrimHidePartner(1); }, "Set Prim HidePartner:PRJID=" + Id() + cur + ", Hide=1"},
      {"group", [&] { return f->SetGroupPrim(3); }, "Set Prim Groupr:PRJID=" + Id() + cur + ", Group=3"},
      {"gradation", [&] { return f->SetCurPrimGradation(2, 3, 1, 7, 8, 0.5); },
       "Set Prim Gradation:PRJID=" + Id() + cur + ", Type=2, Dir=3, Col1=7, Col2=8"},
  };
  // The cases build on one another, as they all change the same prim: the fill colour 6 set by
  // "back" is gone once "gradation", the last case, has run. Each setter must return 0 and write
  // exactly one line, compared to the letter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(log.Take(), std::vector<std::string>{c.line});
  }
  CAD_PrimRec r = Prim(p);
  CAD_PrimExtRec e;
  f->GetPrimExt(p, &e);
  EXPECT_EQ(r.LStyle, 4);
  EXPECT_EQ(r.Color, 5);
  EXPECT_EQ(r.Back, 0);  // the gradation took the fill's place
  EXPECT_EQ(r.Font, 2);
  EXPECT_EQ(r.Layer, 2);
  EXPECT_TRUE(r.Flags & PRIM_HIDE_MYSELF);
  EXPECT_TRUE(r.Flags & PRIM_HIDE_PARTNER);
  EXPECT_TRUE(r.Flags & PRIM_GROUP);
  // The prim was loose, so the group could take the owner field; PRIM_GROUP marks that 3 is a
  // group and not an object.
  EXPECT_EQ(r.Owner, 3);
  EXPECT_EQ(e.GradKind, 2);
  EXPECT_EQ(e.GradColor2, 8);
  EXPECT_EQ(e.GradParam, 0.5);
  // In place: no new record, no stamp.
  EXPECT_EQ(f->CountPrim(), count);
  EXPECT_EQ(f->GetUndoStep(), step);
  // Without a current prim nothing is logged.
  f->SetCurPrim(-1);
  EXPECT_EQ(f->SetCurPrimColor(1), -1);
  EXPECT_EQ(f->SetCurPrimPattern(1, 0), -1);
  EXPECT_TRUE(log.Take().empty());
}

// A prim inserted while an object is current already has that object as its owner. SetGroupPrim
// then still returns 0 but leaves both owner and flag alone, so its result does not tell whether
// the group was taken.
TEST_F(CurrentPrim, GroupPrimNeedsAPrimWithoutOwner) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  EXPECT_EQ(f->SetGroupPrim(5), 0);
  EXPECT_EQ(Prim(p).Owner, o);
  EXPECT_FALSE(Prim(p).Flags & PRIM_GROUP);
}

TEST_F(CurrentPrim, PatternsAndHatching) {
  CAD_PatternStruct pat{};
  pat.Id = 5;
  pat.FillColor = 9;
  f->m_patterns.Set(&pat, -1);
  LONG p = Line(0, 0, 1, 0);
  CAD_PrimRec r = Prim(p);
  // The prim starts out hatched with pattern 3, so a change to pattern 5 can be told from a kept
  // one.
  r.Flags |= PRIM_HATCHING;
  r.Pattern = 3;
  f->PutPrim(p, &r);
  // Keeping the hatching of a hatched prim changes nothing.
  EXPECT_EQ(f->SetCurPrimPattern(5, 1), 0);
  EXPECT_EQ(Prim(p).Pattern, 3);
  EXPECT_TRUE(Prim(p).Flags & PRIM_HATCHING);
  EXPECT_EQ(Prim(p).Back, r.Back);
  // Set without keeping: the pattern's fill colour becomes the back colour.
  EXPECT_EQ(f->SetCurPrimPattern(5, 0), 0);
  EXPECT_EQ(Prim(p).Pattern, 5);
  EXPECT_TRUE(Prim(p).Flags & PRIM_HATCHING);
  EXPECT_EQ(Prim(p).Back, 9);
  // Pattern 0 takes the hatching off.
  EXPECT_EQ(f->SetCurPrimPattern(0, 0), 0);
  EXPECT_FALSE(Prim(p).Flags & PRIM_HATCHING);
}

TEST_F(CurrentPrim, AttributesReachEveryPrimOfTheSharedRun) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG origin = Line(0, 0, 1, 0);
  LONG link = f->InsertLinkObject(o, 10, 10, 0);
  // The link's prim is a record of its own but shares its point run with the original line, and
  // through that run the setters find both.
  LONG copy = Object(link).FirstPrim;
  ASSERT_GE(copy, 0);
  CAD_PrimRec r = Prim(copy);
  // The flag is cleared on both prims first, so finding it on them after SetCurPrimFont proves
  // that the setter put it there.
  r.Flags &= static_cast<uint16_t>(~PRIM_SET_SIZE);
  f->PutPrim(copy, &r);
  r = Prim(origin);
  r.Flags &= static_cast<uint16_t>(~PRIM_SET_SIZE);
  f->PutPrim(origin, &r);
  f->SetCurPrim(copy);
  ASSERT_EQ(f->SetCurPrimFont(6), 0);
  EXPECT_EQ(Prim(origin).Font, 6);
  EXPECT_EQ(Prim(copy).Font, 6);
  EXPECT_TRUE(Prim(origin).Flags & PRIM_SET_SIZE);
  EXPECT_TRUE(Prim(copy).Flags & PRIM_SET_SIZE);
  // The attribute record at once.
  CLI_PrimAttrTag a{1, 6, 3, 4, 0, 1, 0};
  // The third value, 3, is the colour. The call is made through the copy again, and the original
  // must show the change.
  ASSERT_EQ(f->SetCurPrimAttr(&a), 0);
  EXPECT_EQ(Prim(origin).Color, 3);
  EXPECT_TRUE(Prim(origin).Flags & PRIM_HIDE_MYSELF);
  EXPECT_FALSE(Prim(origin).Flags & PRIM_HIDE_PARTNER);
}

TEST_F(CurrentPrim, PendingChangesNeedASelection) {
  // With nothing selected the change is refused, and the pending value keeps its 0.
  EXPECT_EQ(f->ChangeColor(4), -1);
  EXPECT_EQ(f->m_pendColor, 0);
  EXPECT_EQ(f->ChangeHideMyself(1), -1);
  EXPECT_EQ(f->IsCurPrimHideMine(), 0);
  LONG p = Line(0, 0, 1, 0);
  *reinterpret_cast<LONG*>(f->m_selPrims.Add()) = -1;
  *reinterpret_cast<LONG*>(f->m_selPrims.Add()) = p;
  // The list holds a removed entry (-1) and one live prim, which is enough for a selection. The
  // colour is only noted in m_pendColor at this point.
  EXPECT_EQ(f->ChangeColor(4), 0);
  EXPECT_EQ(f->m_pendColor, 4);
  EXPECT_EQ(f->ChangePattern(2), 0);
  EXPECT_EQ(f->m_pendPattern, 2);
  EXPECT_EQ(f->ChangeHideMyself(0), 0);
  // This sets the flag on the prim itself, but the pending 0 from ChangeHideMyself outranks it.
  // The partner flag has no pending value, so there the prim's own flag answers: first 0, then 1.
  f->SetCurPrimHideMine(1);
  EXPECT_EQ(f->IsCurPrimHideMine(), 0);  // the pending value answers
  EXPECT_EQ(f->IsCurPrimHidePartner(), 0);
  f->SetCurPrimHidePartner(1);
  EXPECT_EQ(f->IsCurPrimHidePartner(), 1);
}

TEST_F(CurrentPrim, SelectionIteratorsSkipRemovedEntries) {
  for (LONG e : {3, -1, 0, 7}) *reinterpret_cast<LONG*>(f->m_selPrims.Add()) = e;
  // The 0 is treated differently in the two lists: prim 0 is a real prim and is returned, whereas
  // object 0 is skipped like a removed entry, leaving 2 and 5.
  for (LONG e : {2, -1, 0, 5}) *reinterpret_cast<LONG*>(f->m_selObjects.Add()) = e;
  EXPECT_EQ(f->CountSelectPrim(), 3);
  // The start returns the length of the list with the removed entry, 4, while CountSelectPrim
  // gives the 3 live ones.
  EXPECT_EQ(f->StartSelectPrim(), 4);
  std::vector<LONG> got;
  for (LONG i; (i = f->GetSelectPrim()) != -1;) got.push_back(i);
  EXPECT_EQ(got, (std::vector<LONG>{3, 0, 7}));
  EXPECT_EQ(f->CountSelectObject(), 2);
  f->StartSelectObject();
  got.clear();
  for (LONG i; (i = f->GetSelectObject()) != -1;) got.push_back(i);
  EXPECT_EQ(got, (std::vector<LONG>{2, 5}));
}

TEST_F(CurrentPrim, ObjectWalkOfDeletedPrimsEndsAtOnce) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  LONG a = f->InsertPrim(), b = f->InsertPrim();
  f->DeletePrim(a);
  f->DeletePrim(b);
  // The start succeeds because the object still has its chain; that no live prim is left shows
  // only at the first GetObjectPrim.
  ASSERT_EQ(f->StartObjectPrim(o), 0);
  EXPECT_EQ(f->GetObjectPrim(), -1);
}
