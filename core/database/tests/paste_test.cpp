// Pastes from the copy buffer: the log lines, style ids mapped into the
// project's tables, objects with their types and attribute values mapped
// by name, groups with their system object, undo of what was pasted, and
// the values a link object takes from the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/database/copybuffer.h"
#include "core/database/tests/fixture.h"

using fixture::Color;
using fixture::Font;
using fixture::LStyle;
using fixture::Project;
using fixture::Pt;

namespace {

constexpr LONG kOtherFile = 999;

CAD_AttrRec Value(LONG objectId, int16_t no, uint8_t flags, const char* text) {
  CAD_AttrRec a;
  std::memset(&a, 0, sizeof a);
  a.ObjectId = objectId;
  a.No = no;
  a.Flags = flags;
  std::strncpy(a.Text, text, sizeof a.Text);
  return a;
}

class Paste : public Project {
 protected:
  fixture::BufferAngle unturned_{0.0};  // a test that turns the buffer turns it for itself alone
  void SetUp() override {
    Project::SetUp();
    CopyBuffer.Clear(kOtherFile);
  }
  // A buffered prim with a line from (x1, y1) to (x2, y2), in drawing
  // coordinates, under a buffered object (0 none).
  LONG BufferLine(LONG object, double x1, double y1, double x2, double y2) {
    CAD_PrimRec p;
    CAD_InitPrimRec(p);
    LONG b = CopyBuffer.AddPrim(0, object, &p, nullptr);
    CAD_PointRec m = Pt(POINT_DATA | POINT_MOVE, x1, y1), l = Pt(POINT_DATA | POINT_LINE, x2, y2);
    CopyBuffer.AddPoint(&m);
    CopyBuffer.AddPoint(&l);
    return b;
  }
  LONG BufferObject(LONG group, int16_t type, LONG id, LONG sourceIndex) {
    CAD_ObjectRec o;
    std::memset(&o, 0, sizeof o);
    o.Id = id;
    o.Serial = 41;
    o.Type = type;
    o.FirstPrim = -1;
    return CopyBuffer.AddObject(group, &o, sourceIndex);
  }
  void BufferType(int16_t id, const char* name, const char* def) {
    CAD_ObjectTypeRec t;
    std::memset(&t, 0, sizeof t);
    t.Id = id;
    std::strncpy(t.Name, name, sizeof t.Name);
    std::strncpy(t.DefaultName, def, sizeof t.DefaultName);
    CopyBuffer.AddObjectType(&t);
  }
  void BufferAttType(int kind, int16_t type, int16_t no, const char* name) {
    CAD_AttTypeRec a;
    std::memset(&a, 0, sizeof a);
    a.TypeId = type;
    a.No = no;
    std::strncpy(a.Name, name, sizeof a.Name);
    CopyBuffer.AddAttType(kind, &a);
  }
  // The live values of an object, in table order, as "number:text".
  std::vector<std::string> Values(int kind, LONG object) {
    std::vector<std::string> v;
    CAD_ObjectRec o = Object(object);
    C_DIMEXT* block = f->AttrBlock(kind, object);
    for (LONG i = 0; block && i < block->Count(); ++i) {
      const CAD_AttrRec* a = reinterpret_cast<const CAD_AttrRec*>(block->Ptr(i));
      if (a->ObjectId != o.Id || (a->Flags & ATTRIBUTE_DELETE)) continue;
      v.push_back(std::to_string(a->No) + ":" + std::string(a->Text, strnlen(a->Text, sizeof a->Text)));
    }
    return v;
  }
  std::vector<LONG> Chain(LONG o) {
    std::vector<LONG> v;
    for (LONG k = Object(o).FirstPrim; k >= 0; k = Prim(k).Next) v.push_back(k);
    return v;
  }
  fixture::LogCapture log;
};

}  // namespace

TEST_F(Paste, APrimIsLoggedAndItsStylesMappedIntoTheProject) {
  CAD_LStyleStruct solid = LStyle("実線", 1), dashed = LStyle("破線", 2);
  f->m_lstyles.Set(&solid, -1);
  f->m_lstyles.Set(&dashed, -1);
  CAD_FontStruct gothic = Font("ゴシック", 1);
  f->m_fonts.Set(&gothic, -1);
  CAD_ColorStruct black = Color("黒", 1, 0, 0, 0), red = Color("赤", 2, 255, 0, 0);
  f->m_colors.Set(&black, -1);
  f->m_colors.Set(&red, -1);

  CAD_LStyleStruct bDashed = LStyle("破線", 5), bNew = LStyle("新線", 6);
  CAD_ColorStruct bRed = Color("赤", 9, 250, 0, 0), bVermilion = Color("朱", 7, 240, 60, 0);
  CopyBuffer.AddLStyle(&bDashed);
  CopyBuffer.AddLStyle(&bNew);
  CopyBuffer.AddColor(&bRed);
  CopyBuffer.AddColor(&bVermilion);
  BufferLine(0, 0, 0, 1, 1);
  CAD_PrimRec p;
  CAD_InitPrimRec(p);
  p.LStyle = 5;
  p.Color = 9;
  p.Back = 0;     // no fill: stays 0
  p.Font = 4;     // not in the buffer: 1
  p.Pattern = 3;  // not in the buffer: 0
  CAD_PrimExtRec e{};
  e.GradColor1 = 7;
  LONG b1 = CopyBuffer.AddPrim(0, 0, &p, &e);
  p.LStyle = 6;
  p.Color = 7;
  LONG b2 = CopyBuffer.AddPrim(0, 0, &p, &e);
  log.Take();

  const LONG n = f->CountPrim();
  LONG a = f->PastePrim(b1, 7);
  ASSERT_EQ(a, n);
  std::vector<std::string> lines = log.Take();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Paste Prim:PRJID=" + std::to_string(f->GetFileId()) + ", Idx=" + std::to_string(b1) + ", Flg=7");
  EXPECT_EQ(lines[1], "Insert Prim:PRJID=" + std::to_string(f->GetFileId()) + ", Idx=" + std::to_string(n));
  CAD_PrimRec got = Prim(a);
  EXPECT_EQ(got.LStyle, 2);  // by name
  EXPECT_EQ(got.Color, 2);   // by name, whatever its red, green and blue
  EXPECT_EQ(got.Back, 0);
  EXPECT_EQ(got.Font, 1);
  EXPECT_EQ(got.Pattern, 0);
  CAD_PrimExtRec ge{};
  f->GetPrimExt(a, &ge);
  EXPECT_EQ(ge.GradColor1, 3);  // "朱" is new: added under the next id

  LONG c = f->PastePrim(b2, 7);
  got = Prim(c);
  EXPECT_EQ(got.LStyle, 3);  // "新線" added under the next id
  EXPECT_EQ(got.Color, 3);   // "朱", added by the first paste
  CAD_LStyleStruct added;
  ASSERT_EQ(f->m_lstyles.Get(&added, 3), 0);
  EXPECT_STREQ(added.Name, "新線");
  EXPECT_EQ(f->m_colors.Count(), 3);
  EXPECT_EQ(f->PastePrim(CopyBuffer.m_prims.Count(), 7), -1);
}

TEST_F(Paste, AFullColourTableTakesTheClosestColour) {
  for (int id = 1; id <= 255; ++id) {
    CAD_ColorStruct c = Color(("c" + std::to_string(id)).c_str(), static_cast<int16_t>(id), id, id, id);
    f->m_colors.Set(&c, -1);
  }
  CAD_ColorStruct c = Color("赤", 3, 255, 0, 0), g = Color("", 4, 101, 99, 100);
  f->m_colors.Set(&c, -1);  // a red among the greys
  CAD_ColorStruct bRed = Color("朱", 9, 250, 10, 0);
  CopyBuffer.AddColor(&bRed);
  CopyBuffer.AddColor(&g);
  CAD_PrimRec p;
  CAD_InitPrimRec(p);
  p.Color = 9;
  p.Back = 4;  // a buffered colour without a name is matched by its values
  LONG b = CopyBuffer.AddPrim(0, 0, &p, nullptr);
  LONG a = f->PastePrim(b, 7);
  EXPECT_EQ(Prim(a).Color, 3);
  EXPECT_EQ(Prim(a).Back, 100);
  EXPECT_EQ(f->m_colors.Count(), 256);
}

TEST_F(Paste, FlagsChooseOwnerLayerAndGeometry) {
  LONG o = f->InsertObject(0);
  f->SetCurObject(o);
  f->SetCurLayerIdx(1);  // layer B: scale 50, origin (10, 20)
  LONG b = BufferLine(0, 100, 40, 110, 40);
  CAD_PrimRec* bp = reinterpret_cast<CAD_PrimRec*>(CopyBuffer.m_prims.Ptr(b));
  bp->EnvStart = 3;  // the source's envelope run means nothing here
  bp->EnvCount = 2;

  // 7: owner the current object, the current layer, no geometry.
  LONG a = f->PastePrim(b, 7);
  CAD_PrimRec got = Prim(a);
  EXPECT_EQ(got.Owner, o);
  EXPECT_EQ(got.Layer, 1);
  EXPECT_EQ(got.PointCount, 0);
  EXPECT_EQ(got.EnvStart, -1);
  EXPECT_TRUE(got.Flags & PRIM_SET_SIZE);
  EXPECT_EQ(Chain(o), (std::vector<LONG>{a}));

  // 3: the buffered geometry recorded in place through the new layer.
  LONG c = f->PastePrim(b, 3);
  got = Prim(c);
  ASSERT_EQ(got.PointCount, 2);
  EXPECT_EQ(got.Layer, 1);
  EXPECT_EQ(Chain(o), (std::vector<LONG>{a, c}));
  CAD_PointRec m = Point(got.PointStart), l = Point(got.PointStart + 1);
  EXPECT_EQ(m.Code, POINT_DATA | POINT_MOVE);
  EXPECT_DOUBLE_EQ(m.X, 100 / 2.0 - 500);  // drawing scale 100 over 50; origin 10 x 50
  EXPECT_DOUBLE_EQ(m.Y, 40 / 2.0 - 1000);
  EXPECT_DOUBLE_EQ(l.X, 110 / 2.0 - 500);
  EXPECT_EQ(f->GetCurPrim(), -1);  // no prim was current before

  // 0: the buffered owner is a buffer position, never an object here.
  LONG bo = BufferObject(0, 0, 5, 1);
  LONG bl = BufferLine(bo, 0, 0, 1, 0);
  f->SetCurObject(-1);
  LONG d = f->PastePrim(bl, 0);
  EXPECT_EQ(Prim(d).Owner, 0);
  EXPECT_EQ(Prim(d).Layer, 0);  // the buffered layer
  EXPECT_EQ(Prim(d).PointCount, 2);
}

TEST_F(Paste, AnObjectTakesTypeAndValuesByName) {
  ASSERT_EQ(f->SetObjectType("柱", "COL:"), 1);
  ASSERT_EQ(f->SetObjectType("壁", "WALL:"), 2);
  ASSERT_EQ(f->SetAttType(1, 2, "高さ"), 1);
  BufferType(3, "壁", "WALL:");
  BufferType(4, "窓", "WIN:");
  BufferAttType(1, 3, 1, "厚さ");
  BufferAttType(1, 3, 2, "高さ");
  BufferAttType(2, 3, 1, "メモ");
  LONG b = BufferObject(0, 3, 777, 150);
  LONG w = BufferObject(0, 4, 778, 151);
  // The values of block 1 of the source, in the order they were set.
  std::vector<CAD_AttrRec> sys = {
      Value(777, 1, ATTRIBUTE_COPY, "150"),
      Value(778, 1, ATTRIBUTE_COPY, "other"),
      Value(777, 2, ATTRIBUTE_COPY, "3000"),
      Value(777, 1, ATTRIBUTE_COPY | ATTRIBUTE_DELETE, "old"),
      Value(777, 2, 0, "nocopy"),
      Value(777, 1, ATTRIBUTE_COPY, "more"),
      Value(777, 9, ATTRIBUTE_COPY, "nine"),  // a number the buffer does not describe
  };
  for (const CAD_AttrRec& a : sys) CopyBuffer.AddAttribute(150, 1, &a);
  CAD_AttrRec memo = Value(777, 1, ATTRIBUTE_COPY, "memo");
  CopyBuffer.AddAttribute(150, 2, &memo);
  log.Take();

  const LONG serialBefore = f->GetObjectTypeCount(2);
  LONG n = f->PasteObject(b);
  ASSERT_GT(n, 0);
  std::vector<std::string> lines = log.Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Paste Object:PRJID=" + std::to_string(f->GetFileId()) + ", Idx=" + std::to_string(b));
  CAD_ObjectRec o = Object(n);
  EXPECT_EQ(o.Type, 2);
  EXPECT_EQ(o.Serial, serialBefore + 1);
  EXPECT_EQ(o.Id, f->m_objectIdCounter);
  EXPECT_EQ(o.FirstPrim, -1);
  EXPECT_EQ(o.GroupId, 0);
  EXPECT_EQ(f->GetCurObject(), -1);  // unchanged
  // "厚さ" is registered under the new type as number 2; "高さ" is 1 there.
  EXPECT_EQ(f->GetAttTypeId(1, 2, "厚さ"), 2);
  EXPECT_EQ(Values(1, n), (std::vector<std::string>{"2:150", "1:3000", "2:more", "9:nine"}));
  EXPECT_EQ(Values(2, n), (std::vector<std::string>{"1:memo"}));
  EXPECT_EQ(f->GetAttTypeId(2, 2, "メモ"), 1);

  // A type unknown by name is added with the buffered default name.
  LONG m = f->PasteObject(w);
  EXPECT_EQ(Object(m).Type, 3);
  char def[16] = {};
  f->GetObjectTypeDefault(3, def);
  EXPECT_STREQ(def, "WIN:");
  // Its value lies in the same block; the buffer describes no numbers of
  // its type, so the number stays.
  EXPECT_EQ(Values(1, m), (std::vector<std::string>{"1:other"}));
  EXPECT_EQ(f->PasteObject(0), -1);
  EXPECT_EQ(f->PasteObject(9), -1);
}

TEST_F(Paste, UndoTakesBackThePastedObjectItsPrimsAndValues) {
  BufferType(3, "壁", "WALL:");
  BufferAttType(1, 3, 1, "厚さ");
  LONG b = BufferObject(0, 3, 777, 5);
  BufferLine(b, 0, 0, 10, 0);
  BufferLine(b, 10, 0, 10, 10);
  CAD_AttrRec a = Value(777, 1, ATTRIBUTE_COPY, "150");
  CopyBuffer.AddAttribute(5, 1, &a);
  f->SetUndo();
  const LONG step = f->GetUndoStep();

  LONG n = f->PasteObject(b);
  f->SetCurObject(n);
  CopyBuffer.StartObjectPrim(b);
  for (LONG k = CopyBuffer.NextObjectPrim(); k >= 0; k = CopyBuffer.NextObjectPrim()) {
    f->SetCurObject(n);
    f->PastePrim(k, 3);
  }
  std::vector<LONG> prims = Chain(n);
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_EQ(f->GetPrimCount(n), 2);
  EXPECT_EQ(f->SetUndo(), step + 1);
  EXPECT_EQ(f->GetUndoMarker(), step + 1);

  ASSERT_EQ(f->Undo(), 0);
  EXPECT_EQ(f->GetUndoMarker(), step);
  EXPECT_TRUE(Object(n).Flags & OBJECT_DELETE);
  for (LONG k : prims) EXPECT_TRUE(Prim(k).Flags & PRIM_DELETE);
  EXPECT_TRUE(Values(1, n).empty());
  ASSERT_EQ(f->Redo(), 0);
  EXPECT_FALSE(Object(n).Flags & OBJECT_DELETE);
  for (LONG k : prims) EXPECT_FALSE(Prim(k).Flags & PRIM_DELETE);
  EXPECT_EQ(Values(1, n), (std::vector<std::string>{"1:150"}));
}

TEST_F(Paste, AGroupBringsItsSystemObjectOntoTheHiddenLayer) {
  CAD_GroupRec g;
  std::memset(&g, 0, sizeof g);
  g.Id = 40;
  g.Flags = GROUP_DELETE;
  std::strcpy(g.Name, "机");
  CopyBuffer.AddGroup(&g);
  BufferType(5, "TKMD:システムグループ部品", "SGRP:");
  BufferType(3, "壁", "WALL:");
  LONG sys = BufferObject(40, 5, 700, 1);
  BufferLine(sys, 0, 0, 4, 0);
  LONG wall = BufferObject(40, 3, 701, 2);
  BufferLine(wall, 0, 0, 9, 9);
  f->m_groupIdCounter = 6;
  f->SetCurLayerIdx(2);
  const LONG objects = f->CountObject(), layers = f->CountLayer();
  log.Take();

  LONG id = f->PasteGroup(40);
  EXPECT_EQ(id, 7);
  std::vector<std::string> lines = log.Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Paste Group:PRJID=" + std::to_string(f->GetFileId()) + ", Id=40");
  char name[32] = {};
  EXPECT_EQ(f->GetGroupName(7, name), 0);
  EXPECT_STREQ(name, "机");
  CAD_GroupRec made;
  ASSERT_EQ(f->GetGroupAt(&made, f->CountGroup() - 1), 0);
  EXPECT_EQ(made.Flags, 0);
  // Only the system object came, on the hidden layer made for the plan.
  ASSERT_EQ(f->CountObject(), objects + 1);
  ASSERT_EQ(f->CountLayer(), layers + 1);
  CAD_LayerRec hidden;
  ASSERT_EQ(f->GetLayerAt(&hidden, layers), 0);
  EXPECT_STREQ(hidden.Name, "!#$%&管理用レイヤ&%$#!");
  EXPECT_EQ(hidden.Mode, 5);
  EXPECT_EQ(w->GetLayerMode(layers), 5);
  CAD_ObjectRec o = Object(objects);
  EXPECT_EQ(o.GroupId, 7);
  std::vector<LONG> prims = Chain(objects);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(Prim(prims[0]).Layer, layers);
  EXPECT_EQ(Prim(prims[0]).PointCount, 2);
  EXPECT_DOUBLE_EQ(Point(Prim(prims[0]).PointStart + 1).X, 4);
  EXPECT_EQ(f->GetCurLayerIdx(), 2);  // the drawing layer again
  EXPECT_EQ(f->GetCurObject(), -1);

  // A second paste finds the hidden layer; a group not buffered answers -1.
  EXPECT_EQ(f->PasteGroup(40), 8);
  EXPECT_EQ(f->CountLayer(), layers + 1);
  EXPECT_EQ(f->PasteGroup(41), -1);
}

TEST_F(Paste, ALinkObjectTakesTheBufferedValuesOfItsSource) {
  LONG s = f->InsertObject(0);
  f->SetCurObject(s);
  Line(0, 0, 10, 0);
  f->SetAttribute(1, 1, "150", 1, 0, 0);
  f->SetAttribute(2, 3, "memo", 1, 0, 0);
  // Filled from this project: its values travel with the buffer.
  CopyBuffer.Clear(f->GetFileId());
  CopyBuffer.SetAngle(0.25);
  CAD_ObjectRec rec = Object(s);
  CopyBuffer.AddObject(0, &rec, s);
  CopyBuffer.CopyAttrBlock(1, 0, f->AttrBlock(1, s));
  CopyBuffer.CopyAttrBlock(2, 0, f->AttrBlock(2, s));
  f->SetCurObject(-1);
  LONG l = f->InsertLinkObject(s, 50, 0, 0.5);
  ASSERT_GT(l, s);
  EXPECT_EQ(Values(1, l), (std::vector<std::string>{"1:150"}));
  EXPECT_EQ(Values(2, l), (std::vector<std::string>{"3:memo"}));
  CAD_LinkRec placed;
  ASSERT_GE(f->GetLink(l, &placed), 0);
  EXPECT_NEAR(placed.Angle, 0.75, 1e-12);  // turned as the drawing was at copy time

  // A buffer from another project names other objects: nothing is taken.
  CopyBuffer.Clear(kOtherFile);
  CopyBuffer.AddObject(0, &rec, s);
  CopyBuffer.CopyAttrBlock(1, 0, f->AttrBlock(1, s));
  LONG l2 = f->InsertLinkObject(s, 80, 0, 0);
  ASSERT_GT(l2, l);
  EXPECT_TRUE(Values(1, l2).empty());
}
