// Layer transfer between two projects: objects with their chains and
// attribute values under the target's numbers, styles, colours, types and
// groups mapped, external objects with cells and paths, placed link prims,
// and undo in the target.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/database/tests/fixture.h"

using fixture::Color;
using fixture::LStyle;
using fixture::Project;

namespace {

// Copies one record to the index one past the last, so it relies on Ptr making room there and on
// Count then taking the new record in. T must be plain data, because its bytes are copied as they
// stand.
template <class T>
void cad_test_append(C_DIM& dim, const T& rec) {
  std::memcpy(dim.Ptr(dim.Count()), &rec, sizeof rec);
}

// Here f, from Project, is the source and t the target, a second project registered in
// FileWindowList. A transfer always reads from f and writes to t. Run performs the whole sequence,
// and the T helpers read the target back by index.
class Transfer : public Project {
 protected:
  fixture::BufferAngle unturned_{0.0};  // link placements as if copied from an unturned drawing
  void SetUp() override {
    Project::SetUp();
    targetId_ = FileWindowList.InsertFile();
    t = FileWindowList.FindFile(targetId_);
    ASSERT_NE(t, nullptr);
    for (const char* name : {"T0", "T1"}) {
      CAD_LayerRec l = fixture::Layer(name, 100.0);
      t->InsertLayer(&l);
    }
    // Takes index 0 in the target. Transferred objects therefore start at 1 or above, and Owner 0
    // can stand for a prim that belongs to no object.
    t->InsertObject(0);
    // Closes the undo step here, so the object above is not part of the step a test later takes
    // back.
    t->SetUndo();
    // Source prims and objects now go to layer 1, the layer Run gathers by default.
    f->SetCurLayerIdx(1);
  }
  // The target goes first, while everything the base fixture set up still stands.
  void TearDown() override {
    FileWindowList.DeleteFile(targetId_);
    Project::TearDown();
  }
  // Gathers a source layer and inserts it into target layer 0.
  void Run(LONG layer = 1) {
    // The order is fixed: begin on the source, gather there, insert into the target, then end on
    // the source. from and to are parallel arrays, so from[i] lands in to[i]. A failed ASSERT
    // leaves this helper but not the test that called it.
    LONG from[] = {layer}, to[] = {0};
    ASSERT_EQ(f->BeginLayerTransfer(), 0);
    ASSERT_EQ(f->GatherLayers(1, from), 0);
    ASSERT_EQ(t->InsertGathered(1, from, to), 0);
    ASSERT_EQ(f->EndLayerTransfer(), 0);
  }
  // Returns a copy: changing it does not touch the target, and it does not follow later changes
  // there. A test must call again after an undo or a redo.
  CAD_PrimRec TPrim(LONG i) {
    CAD_PrimRec p{};
    t->GetPrim(i, &p);
    return p;
  }
  CAD_ObjectRec TObject(LONG i) {
    CAD_ObjectRec o{};
    t->GetObject(i, &o);
    return o;
  }
  CAD_PointRec TPoint(LONG i) {
    CAD_PointRec r{};
    t->GetPointAt(0, i, &r);
    return r;
  }
  std::vector<LONG> TChain(LONG o) {
    std::vector<LONG> v;
    // A negative index ends the chain. The limit of 100 ends the walk even if wrong Next links
    // form a loop, so a broken transfer fails the comparison and does not hang the test.
    for (LONG k = TObject(o).FirstPrim; k >= 0 && v.size() < 100; k = TPrim(k).Next) v.push_back(k);
    return v;
  }
  // Live values of a target object as "number:text".
  std::vector<std::string> TValues(int kind, LONG object) {
    // Values come out in the order the block stores them, not sorted by number, and the expected
    // lists below depend on that. An object without a block gives an empty list.
    std::vector<std::string> v;
    CAD_ObjectRec o = TObject(object);
    C_DIMEXT* block = t->AttrBlock(kind, object);
    for (LONG i = 0; block && i < block->Count(); ++i) {
      const CAD_AttrRec* a = reinterpret_cast<const CAD_AttrRec*>(block->Ptr(i));
      // A block can hold values of several objects. They are told apart by the object's Id, not by
      // the index this helper is given.
      if (a->ObjectId != o.Id || (a->Flags & ATTRIBUTE_DELETE)) continue;
      // The length is bounded by the field, since a text that fills it may have no terminator.
      v.push_back(std::to_string(a->No) + ":" + std::string(a->Text, strnlen(a->Text, sizeof a->Text)));
    }
    return v;
  }
  // Builds an object of type 2 with two prims and the values 1 = "150" and 2 = "3000". It returns
  // the object's index and leaves no current object, so a Line drawn afterwards is loose.
  LONG Wall() {
    LONG o = f->InsertObject(2);
    f->SetCurObject(o);
    Line(0, 0, 10, 0);
    Line(10, 0, 10, 5);
    f->SetAttribute(1, 1, "150", 1, 0, 0);
    f->SetAttribute(1, 2, "3000", 1, 0, 0);
    f->SetCurObject(-1);
    return o;
  }

  CAD_FileData* t = nullptr;
  LONG targetId_ = 0;
};

}  // namespace

TEST_F(Transfer, AWallOfTwoPrimsArrivesAsANewObjectUnderTheTargetsNumbers) {
  // Source: "柱" 1, "壁" 2 with "厚さ" 1 and "高さ" 2; "窓" 3 whose "高さ" is
  // also number 1.
  f->SetObjectType("柱", "COL:");
  // Wall inserts its object with the literal type 2, so "壁" has to get exactly this number.
  ASSERT_EQ(f->SetObjectType("壁", "WALL:"), 2);
  ASSERT_EQ(f->SetObjectType("窓", "WIN:"), 3);
  f->SetAttType(1, 2, "厚さ");
  f->SetAttType(1, 2, "高さ");
  // Attribute numbers start again at 1 under each type, so a number means nothing without its
  // type.
  ASSERT_EQ(f->SetAttType(1, 3, "高さ"), 1);
  // Target: "窓" 1 with "高さ" 1, "壁" 2 with "高さ" 1.
  t->SetObjectType("窓", "WIN:");
  t->SetAttType(1, 1, "高さ");
  ASSERT_EQ(t->SetObjectType("壁", "WALL:"), 2);
  ASSERT_EQ(t->SetAttType(1, 2, "高さ"), 1);
  // The next object id is this counter plus one, so the wall must arrive with Id 41.
  t->m_objectIdCounter = 40;
  t->NextSerial(2);  // the target already numbered one wall

  LONG wall = Wall();
  LONG win = f->InsertObject(3);
  f->SetCurObject(win);
  Line(0, 0, 1, 1);
  f->SetAttribute(1, 1, "900", 1, 0, 0);
  f->SetCurObject(-1);
  f->SetCurLayerIdx(2);
  Line(50, 50, 60, 60);  // not on the layer
  // Records are appended, so the counts before the transfer are also the indexes of the first new
  // object and prim.
  const LONG objects = t->CountObject(), prims = t->CountPrim();
  Run();

  ASSERT_EQ(t->CountObject(), objects + 2);
  CAD_ObjectRec o = TObject(objects);
  EXPECT_EQ(o.Id, 41);
  EXPECT_EQ(o.Type, 2);
  EXPECT_EQ(o.Serial, 2);
  EXPECT_NE(o.Id, Object(wall).Id);
  std::vector<LONG> chain = TChain(objects);
  ASSERT_EQ(chain, (std::vector<LONG>{prims, prims + 1}));
  EXPECT_EQ(t->GetPrimCount(objects), 2);
  for (LONG k : chain) {
    // Owner holds the index of the object, whereas attribute values refer to its Id.
    EXPECT_EQ(TPrim(k).Owner, objects);
    EXPECT_EQ(TPrim(k).Layer, 0);
    EXPECT_EQ(TPrim(k).PointCount, 2);
  }
  EXPECT_NE(TPrim(prims).Id, TPrim(prims + 1).Id);
  // The points as the source stores them, in a run of the target's own.
  for (LONG i = 0; i < 2; ++i) {
    CAD_PrimRec sp = Prim(i == 0 ? Object(wall).FirstPrim : Prim(Object(wall).FirstPrim).Next);
    CAD_PrimRec tp = TPrim(chain[static_cast<size_t>(i)]);
    for (LONG k = 0; k < 2; ++k) {
      EXPECT_EQ(TPoint(tp.PointStart + k).Code, Point(sp.PointStart + k).Code);
      EXPECT_DOUBLE_EQ(TPoint(tp.PointStart + k).X, Point(sp.PointStart + k).X);
      EXPECT_DOUBLE_EQ(TPoint(tp.PointStart + k).Y, Point(sp.PointStart + k).Y);
    }
  }
  // "厚さ" is new under the target's wall: number 2; "高さ" is 1 there.
  EXPECT_EQ(t->GetAttTypeId(1, 2, "厚さ"), 2);
  // The order is that of the source, "150" first; only the numbers changed, 1 to 2 and 2 to 1.
  EXPECT_EQ(TValues(1, objects), (std::vector<std::string>{"2:150", "1:3000"}));
  // The window's number 1 is its own "高さ", not the wall's number 1.
  CAD_ObjectRec w2 = TObject(objects + 1);
  EXPECT_EQ(w2.Type, 1);
  EXPECT_EQ(TValues(1, objects + 1), (std::vector<std::string>{"1:900"}));
  EXPECT_EQ(t->CountPrim(), prims + 3);  // the prim of layer 2 stayed behind
}

TEST_F(Transfer, StylesAndColoursAreMappedByNameAndByColour) {
  CAD_LStyleStruct dashed = LStyle("破線", 2), fresh = LStyle("新線", 3);
  f->m_lstyles.Set(&dashed, -1);
  f->m_lstyles.Set(&fresh, -1);
  CAD_ColorStruct red = Color("赤", 2, 255, 0, 0), teal = Color("青緑", 3, 0, 128, 128);
  f->m_colors.Set(&red, -1);
  f->m_colors.Set(&teal, -1);
  // The target uses style ids 1 and 5 and, below, colour ids 1 and 4. New entries are expected at
  // 6 and 5: the next free id follows the highest one in use and does not fill the gap.
  CAD_LStyleStruct tSolid = LStyle("実線", 1), tDashed = LStyle("破線", 5);
  t->m_lstyles.Set(&tSolid, -1);
  t->m_lstyles.Set(&tDashed, -1);
  CAD_ColorStruct tBlack = Color("黒", 1, 0, 0, 0), tRed = Color("red", 4, 255, 0, 0);
  t->m_colors.Set(&tBlack, -1);
  t->m_colors.Set(&tRed, -1);
  LONG a = Line(0, 0, 1, 0), b = Line(0, 1, 1, 1);
  CAD_PrimRec pa = Prim(a), pb = Prim(b);
  pa.LStyle = 2;
  pa.Color = 2;
  pb.LStyle = 3;
  pb.Color = 3;
  // The background colour goes through the same mapping as the foreground: source 2 is red, which
  // is 4 in the target.
  pb.Back = 2;
  f->PutPrim(a, &pa);
  f->PutPrim(b, &pb);
  const LONG prims = t->CountPrim();
  Run();
  EXPECT_EQ(TPrim(prims).LStyle, 5);      // by name
  EXPECT_EQ(TPrim(prims).Color, 4);       // same red, green and blue, another name
  EXPECT_EQ(TPrim(prims + 1).LStyle, 6);  // a new name: the next free id
  EXPECT_EQ(TPrim(prims + 1).Color, 5);
  EXPECT_EQ(TPrim(prims + 1).Back, 4);
  CAD_LStyleStruct got;
  ASSERT_EQ(t->m_lstyles.Get(&got, 6), 0);
  EXPECT_STREQ(got.Name, "新線");
  EXPECT_EQ(TPrim(prims).Owner, 0);
}

TEST_F(Transfer, APatternComesWithItsFormatLinesUnderItsNewId) {
  CAD_PatternStruct hatch;
  std::memset(&hatch, 0, sizeof hatch);
  std::strcpy(hatch.Name, "斜線");
  hatch.Id = 2;
  f->m_patterns.Set(&hatch, -1);
  CAD_PatFormStruct line;
  std::memset(&line, 0, sizeof line);
  line.FormatId = 2;
  for (double v : {1.0, 2.0}) {
    // The two lines differ in this value alone, so reading it back shows both that they arrived
    // and in which order.
    line.Value[0] = v;
    cad_test_append(*f->m_patterns.FormDim(), line);
  }
  CAD_PatternStruct other = hatch;
  std::strcpy(other.Name, "点");
  other.Id = 1;
  t->m_patterns.Set(&other, -1);
  LONG a = Line(0, 0, 1, 0);
  CAD_PrimRec p = Prim(a);
  p.Pattern = 2;
  f->PutPrim(a, &p);
  // Staging the same id again is cheap; a second id already staged is -1.
  ASSERT_EQ(f->BeginLayerTransfer(), 0);
  EXPECT_EQ(f->StagePattern(2), 0);
  EXPECT_EQ(f->StagePattern(2), 0);
  EXPECT_EQ(f->StagePattern(9), 0);  // the source has none
  EXPECT_EQ(f->StagePattern(2), 0);  // still the id staged last
  CAD_ColorStruct c2 = Color("赤", 2, 255, 0, 0), c3 = Color("青", 3, 0, 0, 255);
  f->m_colors.Set(&c2, -1);
  f->m_colors.Set(&c3, -1);
  EXPECT_EQ(f->StageColor(2), 0);
  EXPECT_EQ(f->StageColor(3), 0);
  // Colour 2 is staged already, but 3 was staged last, hence -1. Pattern 2 above still gave 0
  // because the absent pattern 9 did not take its place as the last one.
  EXPECT_EQ(f->StageColor(2), -1);
  EXPECT_EQ(f->StageColor(0), 0);
  // Closes this trial, so that Run can begin a transfer of its own.
  f->EndLayerTransfer();
  const LONG prims = t->CountPrim();
  Run();
  EXPECT_EQ(TPrim(prims).Pattern, 2);  // the next free id of the target
  ASSERT_EQ(t->m_patterns.StartFormatData(2), 0);
  CAD_PatFormStruct got;
  std::vector<double> values;
  while (t->m_patterns.GetFormatData(&got) == 0) values.push_back(got.Value[0]);
  EXPECT_EQ(values, (std::vector<double>{1.0, 2.0}));
}

TEST_F(Transfer, AFullColourTableTakesTheNearestColour) {
  for (int id = 1; id <= 255; ++id) {
    // Fills ids 1 to 255 with pure reds whose strength equals the id, leaving no id for a new
    // colour.
    CAD_ColorStruct c = Color("", static_cast<int16_t>(id), id, 0, 0);
    t->m_colors.Set(&c, -1);
  }
  CAD_ColorStruct c = Color("灰", 7, 100, 3, 2);
  f->m_colors.Set(&c, -1);
  LONG a = Line(0, 0, 1, 0);
  CAD_PrimRec p = Prim(a);
  p.Color = 7;
  f->PutPrim(a, &p);
  const LONG prims = t->CountPrim();
  Run();
  // Every entry has green and blue 0, so those differences, 3 and 2, are the same throughout and
  // red alone decides: 100 matches entry 100 exactly.
  EXPECT_EQ(TPrim(prims).Color, 100);
  EXPECT_EQ(t->m_colors.Count(), 255);
}

TEST_F(Transfer, GroupsArriveUnderNewIdsEvenWithoutTheirMembers) {
  LONG g1 = f->InsertGroup("G1");
  LONG g2 = f->InsertGroup("G2");
  LONG p = Line(0, 0, 1, 0);
  // SetGroupPrim and, below, SetGroupObject act on the current prim and object, so each must be
  // made current first.
  f->SetCurPrim(p);
  f->SetGroupPrim(g1);
  LONG o = Wall();
  f->SetCurObject(o);
  f->SetGroupObject(g2);
  t->m_groupIdCounter = 10;
  const LONG prims = t->CountPrim(), objects = t->CountObject(), groups = t->CountGroup();
  Run();
  ASSERT_EQ(t->CountGroup(), groups + 2);
  EXPECT_EQ(TObject(objects).GroupId, 11);  // the objects' groups are staged first
  CAD_PrimRec gp = TPrim(prims + 2);        // after the wall's two prims
  EXPECT_TRUE(gp.Flags & PRIM_GROUP);
  // With PRIM_GROUP set, Owner holds a group id and not an object index. The counter stood at 10,
  // so G2 took 11 and G1 took 12.
  EXPECT_EQ(gp.Owner, 12);
  char name[32] = {};
  EXPECT_EQ(t->GetGroupName(12, name), 0);
  EXPECT_STREQ(name, "G1");
  EXPECT_EQ(t->GetGroupName(11, name), 0);
  EXPECT_STREQ(name, "G2");
}

TEST_F(Transfer, UndoInTheTargetRemovesObjectsAndPrimsOnly) {
  Wall();
  LONG g = f->InsertGroup("G");
  LONG p = Line(0, 0, 1, 0);
  f->SetCurPrim(p);
  f->SetGroupPrim(g);
  const LONG objects = t->CountObject(), prims = t->CountPrim(), groups = t->CountGroup();
  Run();
  ASSERT_EQ(t->CountPrim(), prims + 3);
  // Closes the step that holds the transfer, so that Undo takes back the transfer as a whole.
  t->SetUndo();
  ASSERT_EQ(t->Undo(), 0);
  // Undo marks records as deleted and leaves them in place, so the indexes taken before it still
  // hold.
  EXPECT_TRUE(TObject(objects).Flags & OBJECT_DELETE);
  for (LONG k = prims; k < prims + 3; ++k) EXPECT_TRUE(TPrim(k).Flags & PRIM_DELETE) << k;
  C_DIMEXT* block = t->AttrBlock(1, objects);
  ASSERT_NE(block, nullptr);
  LONG live = 0;
  for (LONG i = 0; i < block->Count(); ++i)
    live += !(reinterpret_cast<CAD_AttrRec*>(block->Ptr(i))->Flags & ATTRIBUTE_DELETE);
  EXPECT_EQ(live, 2);  // values are not undone
  EXPECT_EQ(t->CountGroup(), groups + 1);
  ASSERT_EQ(t->Redo(), 0);
  EXPECT_FALSE(TObject(objects).Flags & OBJECT_DELETE);
}

TEST_F(Transfer, ExternalObjectsComeWithCellsAndPaths) {
  CAD_ExternalRec x;
  std::memset(&x, 0, sizeof x);
  x.Id = 3;
  x.Kind = 4;
  x.Layer = 1;
  int16_t* times[] = {&x.Year, &x.Month, &x.Day, &x.Hour, &x.Minute, &x.Second};
  // Gives each time field its own value, 2000 for the year up to 2005 for the second, so the
  // checks can tell which fields were cleared and which were kept: the hour stays 2003.
  for (int i = 0; i < 6; ++i) *times[i] = static_cast<int16_t>(2000 + i);
  std::memcpy(f->m_externals.Ptr(0), &x, sizeof x);
  x.Id = 4;
  x.Layer = 2;  // not on the layer
  std::memcpy(f->m_externals.Ptr(1), &x, sizeof x);
  CAD_TableCellRec cell{};
  cell.ExtId = 3;
  cell.Clm = 2;
  std::memcpy(f->m_tableCells.Ptr(0), &cell, sizeof cell);
  // A path longer than one record continues in the next.
  std::string path = "C:\\DATA\\";
  path += std::string(150, 'A') + ".TXT";
  CAD_ExtPathRec r1{}, r2{};
  r1.ExtId = 3;
  r1.Kind = 4;
  std::memcpy(r1.Path, path.data(), 128);
  // The path has 8 + 150 + 4 = 162 characters: 128 fill the first record without a terminator and
  // 34 go here. ExtId stays 0, which marks a continuation, and the zeroed rest of the record ends
  // the text.
  std::memcpy(r2.Path, path.data() + 128, path.size() - 128);
  std::memcpy(f->m_extPaths.Ptr(0), &r1, sizeof r1);
  std::memcpy(f->m_extPaths.Ptr(1), &r2, sizeof r2);
  t->m_externalIdCounter = 20;
  Run();
  ASSERT_EQ(t->m_externals.Count(), 1);
  const CAD_ExternalRec* got = reinterpret_cast<const CAD_ExternalRec*>(t->m_externals.Ptr(0));
  EXPECT_EQ(got->Id, 21);
  EXPECT_EQ(got->Layer, 0);
  EXPECT_EQ(got->Year, 0);
  EXPECT_EQ(got->Day, 0);
  EXPECT_EQ(got->Hour, 2003);
  ASSERT_EQ(t->m_tableCells.Count(), 1);
  EXPECT_EQ(reinterpret_cast<const CAD_TableCellRec*>(t->m_tableCells.Ptr(0))->ExtId, 21);
  EXPECT_EQ(reinterpret_cast<const CAD_TableCellRec*>(t->m_tableCells.Ptr(0))->Clm, 2);
  ASSERT_EQ(t->m_extPaths.Count(), 2);
  const CAD_ExtPathRec* p0 = reinterpret_cast<const CAD_ExtPathRec*>(t->m_extPaths.Ptr(0));
  const CAD_ExtPathRec* p1 = reinterpret_cast<const CAD_ExtPathRec*>(t->m_extPaths.Ptr(1));
  EXPECT_EQ(p0->ExtId, 21);
  EXPECT_EQ(p0->Kind, 4);
  EXPECT_EQ(p1->ExtId, 0);
  // The first part is read by its full length because it has no terminator; the second ends at its
  // own.
  EXPECT_EQ(std::string(p0->Path, 128) + std::string(p1->Path), path);
}

TEST_F(Transfer, ALinkObjectArrivesAsAPlainObjectWhereItWasShown) {
  f->SetCurLayerIdx(0);  // the drawing layer: stored and drawing coordinates agree
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  Line(0, 0, 10, 0);
  f->SetCurObject(-1);
  LONG l = f->InsertLinkObject(o, 100, 50, 0);
  ASSERT_GT(l, o);
  const LONG objects = t->CountObject(), prims = t->CountPrim();
  Run(0);
  ASSERT_EQ(t->CountObject(), objects + 2);
  CAD_ObjectRec placed = TObject(objects + 1);
  EXPECT_EQ(placed.Flags & (OBJECT_LINK | OBJECT_ORIGIN), 0);
  EXPECT_EQ(placed.Link, 0);
  // The origin's single prim comes first, so the link's prim is the second new one.
  CAD_PrimRec lp = TPrim(prims + 1);
  EXPECT_EQ(lp.Flags & (PRIM_LINK | PRIM_ORIGIN), 0);
  ASSERT_EQ(lp.PointCount, 2);
  // The origin's centre (5, 0) is placed at (100, 50).
  EXPECT_DOUBLE_EQ(TPoint(lp.PointStart).X, 95);
  EXPECT_DOUBLE_EQ(TPoint(lp.PointStart).Y, 50);
  EXPECT_DOUBLE_EQ(TPoint(lp.PointStart + 1).X, 105);
  // The placed prim has a point run of its own, so the two objects no longer share geometry.
  EXPECT_NE(lp.PointStart, TPrim(prims).PointStart);
}

TEST_F(Transfer, NothingIsStagedOrInsertedOutsideATransfer) {
  // These are the arguments Run passes successfully; what is lacking here is BeginLayerTransfer,
  // and both calls answer -1.
  LONG from[] = {1}, to[] = {0};
  EXPECT_EQ(f->GatherLayers(1, from), -1);
  EXPECT_EQ(t->InsertGathered(1, from, to), -1);
}
