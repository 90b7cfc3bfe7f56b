// Saved files against files an earlier build saved from the same project:
// a drawing saved as it stands and condensed, a project of random records,
// the setting file and the path file, byte for byte. The drawing and the
// setting file are loaded and saved again, to the same bytes (a condensed
// file would not be: its arrays' parameters keep the counts before
// condensing).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/projectfile.h"
#include "core/database/projectfile.h"
#include "core/database/tables.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"

namespace {

using filetest::ReadFile;

std::vector<uint8_t> Fixture(const char* name) { return ReadFile(std::string(TEKUMA_TEST_DATA) + "/" + name); }

// The same bytes as the fixture, or the first offset where they part.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& got, const char* fixture) {
  std::vector<uint8_t> want = Fixture(fixture);
  if (want.empty()) return ::testing::AssertionFailure() << fixture << " is missing";
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  if (at == got.size() && at == want.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << fixture << ": " << got.size() << " bytes against " << want.size()
                                       << ", first difference at " << at;
}

// Deterministic bytes for the fields a load does not check.
struct Noise {
  uint64_t seed;
  uint8_t Next() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint8_t(seed >> 33);
  }
  template <size_t N>
  void Fill(uint8_t (&b)[N]) {
    for (uint8_t& c : b) c = Next();
  }
  template <class Rec>
  void Fill(Rec& r) {
    uint8_t* b = reinterpret_cast<uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) b[i] = Next();
  }
};

class SavedBytesTest : public fixture::Project {
 protected:
  // A drawing with every kind of record: typed objects with values, lines,
  // a circle and a text, a link, a group, external objects with paths and a
  // table with cells; the reserved bytes and the style tables hold noise.
  void Draw() {
    Noise n{7};
    CAD_ProjectInfo info;
    f->GetInfo(&info);
    std::strcpy(info.Name, "保存テスト");
    std::strcpy(info.Date, "2026/12/18");
    std::strcpy(info.Comment, "fixture");
    info.PaperNo = 3;
    info.Orientation = 2;
    n.Fill(info.Reserved);
    f->SetInfo(&info);

    CAD_ObjectTypeRec type{};
    type.Id = 1;
    type.MaxSerial = 3;
    std::strcpy(type.Name, "壁");
    std::strcpy(type.DefaultName, "W");
    cad::Append(f->m_objectTypes, type);
    CAD_AttTypeRec att{};
    att.TypeId = 1;
    att.No = 1;
    std::strcpy(att.Name, "仕上");
    cad::Append(f->m_sysAttTypes, att);
    att.No = 2;
    std::strcpy(att.Name, "user");
    cad::Append(f->m_userAttTypes, att);

    for (int k = 0; k < 3; ++k) {
      LONG o = f->InsertObject(1);
      f->SetCurObject(o);
      Line(k, 0, k + 10, 5);
      Line(k, 5, k + 10, 0);
      LONG p = f->InsertPrim();
      f->SetCurPrim(p);
      f->DrawCircle(k * 20, 20, 4 + k);
      CAD_PrimExtRec* e = cad::At<CAD_PrimExtRec>(f->m_primExts, p);
      ASSERT_NE(e, nullptr);
      e->GradKind = uint8_t(k + 1);
      e->GradRgb = 0x102030u * uint32_t(k + 1);
      e->GradParam = 0.25 * k;
      n.Fill(e->Reserved1);
      n.Fill(e->Reserved2);
      ASSERT_TRUE(f->EnsureAttrBlocks(o));
      for (int kind = 1; kind <= 2; ++kind) {
        CAD_AttrRec v{};
        v.ObjectId = o;
        v.No = int16_t(kind);
        v.Flags = ATTRIBUTE_COPY;
        std::strcpy(v.Text, kind == 1 ? "モルタル" : "x");
        cad::Append(*f->AttrBlock(kind, o), v);
      }
    }
    LONG t = f->InsertPrim();
    f->SetCurPrim(t);
    f->DrawText(30, 40, 0.5, "文字列の長いテキスト 0123456789", 0);
    CAD_PrimRec* tp = cad::At<CAD_PrimRec>(f->m_prims, t);
    ASSERT_NE(tp, nullptr);
    tp->Reserved = 0xBEEF;
    ASSERT_GT(f->InsertLinkObject(1, 50, 60, 0.5), 0);
    LONG g = f->InsertGroup("G1");
    ASSERT_GE(g, 0);
    CAD_LinkRec* l = cad::At<CAD_LinkRec>(f->m_links, 0);
    if (l) n.Fill(l->Reserved4);

    LONG text = f->InsertExternal(EXTERNAL_TEXT, 0, 0, 10, 10);
    LONG table = f->InsertExternal(EXTERNAL_TABLE, 20, 0, 40, 10);
    ASSERT_GT(text, 0);
    ASSERT_GT(table, 0);
    for (LONG id : {text, table}) {
      std::string path = id == text ? "c:\\data\\memo.txt" : std::string("c:\\data\\") + std::string(150, 'p') + ".csv";
      std::vector<char> buf(path.begin(), path.end());
      buf.resize(CAD_EXT_PATH_MAX, '\0');
      ASSERT_EQ(f->SetExternalFilePass(id, id == text ? EXTERNAL_TEXT : EXTERNAL_TABLE, buf.data()), 0);
    }
    for (int16_t c = 0; c < 2; ++c)
      for (int16_t r = 0; r < 2; ++r) ASSERT_EQ(f->InsertExternalTableCell(table, c, r, 0x0101, 0.5, 0.5), 0);
    CAD_ExternalRec* x = cad::At<CAD_ExternalRec>(f->m_externals, f->FindExternal(text));
    ASSERT_NE(x, nullptr);
    n.Fill(x->Reserved);
    x->Year = 2026;
    x->Second = 59;

    CAD_LStyleStruct ls = fixture::LStyle("一点鎖線", 30, 0.35);
    ls.Pitch[0] = 5.0;
    ls.Pitch[5] = -1.5;
    std::strcpy(ls.MiddleText, "ab");
    ls.Pad = 0x5A;
    f->m_lstyles.Set(&ls, -1);
    CAD_FontStruct fo = fixture::Font("明朝", 30);
    std::strcpy(fo.FaceName, "ＭＳ 明朝");
    fo.Size = 3.5;
    fo.FrameSize = 0.125;
    n.Fill(fo.Reserved2);
    f->m_fonts.Set(&fo, -1);
    CAD_ColorStruct c = fixture::Color("赤", 30, 255, 1, 0x1FF);
    f->m_colors.Set(&c, -1);
    CAD_PatternStruct pat{};
    std::strcpy(pat.Name, "斜線");
    std::strcpy(pat.FormatName, "HATCH");
    pat.Id = 30;
    pat.Place = 0x1001;
    pat.RepeatX = 2.5;
    pat.Angle = 0.25;
    pat.Pad = 0x11;
    f->m_patterns.CAD_StyleTableBase<CAD_PatternStruct>::Set(&pat, -1);
    CAD_PatFormStruct fl{};
    fl.FormatId = 30;
    fl.Kind = 'L';
    std::strcpy(fl.Const, "abcd");
    fl.Value[0] = 1.0;
    fl.Value[4] = -2.0;
    f->m_patterns.SetFormat(&fl, f->m_patterns.CountFormat());
    for (size_t i = 0; i < sizeof f->m_settingBlock; ++i) f->m_settingBlock[i] = char(i * 7);
  }

  std::vector<uint8_t> Save(CAD_FileData& p, const char* name) {
    EXPECT_EQ(p.SaveProjectFile(dir.Win(name).c_str()), CAD_FILE_OK) << CAD_FileProblem();
    return ReadFile(dir.Host(name));
  }
  // The file loaded into a fresh project, which is saved again.
  std::vector<uint8_t> Resave(const char* name, const char* again) {
    CAD_FileData q;
    q.Init();
    q.SetFileId(-91);  // shown in no window
    q.SetCondense(0);
    EXPECT_EQ(q.LoadProjectFile(dir.Win(name).c_str(), 0), CAD_FILE_OK) << CAD_FileProblem();
    return Save(q, again);
  }

  filetest::TempDir dir;
};

TEST_F(SavedBytesTest, DrawingSavedAsItStandsAndCondensed) {
  Draw();
  f->SetCondense(0);
  std::vector<uint8_t> whole = Save(*f, "drawing.kmd");
  EXPECT_TRUE(SameBytes(whole, "saved/drawing.kmd"));
  EXPECT_EQ(Resave("drawing.kmd", "again.kmd"), whole);

  // A deleted object and prim are left out, and what follows renumbered.
  ASSERT_EQ(f->DeletePrim(1), 0);
  ASSERT_EQ(f->DeleteObject(2), 0);
  f->SetCondense(1);
  std::vector<uint8_t> condensed = Save(*f, "condensed.kmd");
  EXPECT_TRUE(SameBytes(condensed, "saved/condensed.kmd"));
}

TEST_F(SavedBytesTest, SettingAndPathFiles) {
  Draw();
  ASSERT_EQ(f->SaveSetFile(dir.Win("drawing.set").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  std::vector<uint8_t> set = ReadFile(dir.Host("drawing.set"));
  EXPECT_TRUE(SameBytes(set, "saved/drawing.set"));
  ASSERT_EQ(f->SavePathFile(dir.Win("drawing.pth").c_str()), 0);
  EXPECT_TRUE(SameBytes(ReadFile(dir.Host("drawing.pth")), "saved/drawing.pth"));

  CAD_FileData q;
  q.Init();
  q.SetFileId(-92);
  ASSERT_EQ(q.LoadSetFile(dir.Win("drawing.set").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  ASSERT_EQ(q.SaveSetFile(dir.Win("again.set").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  EXPECT_EQ(ReadFile(dir.Host("again.set")), set);
}

// Every byte of every record random, gaps and reserved bytes included: the
// records go out as they stand (the load's checks would refuse them).
TEST(SavedBytes, RandomRecordsOfEveryTable) {
  filetest::TempDir dir;
  CAD_FileData p;
  p.Init();
  p.SetFileId(-93);  // shown in no window
  p.SetCondense(0);
  Noise n{99};
  n.Fill(p.m_info);
  auto some = [&](auto rec, auto& table, int count, auto fix) {
    for (int i = 0; i < count; ++i) {
      n.Fill(rec);
      fix(rec, i);
      ASSERT_GE(cad::Append(table, rec), 0);
    }
  };
  auto none = [](auto&, int) {};
  some(CAD_ObjectTypeRec{}, p.m_objectTypes, 3, none);
  some(CAD_AttTypeRec{}, p.m_sysAttTypes, 3, [](CAD_AttTypeRec& r, int) { r.TypeId |= 1; });
  some(CAD_AttTypeRec{}, p.m_userAttTypes, 2, [](CAD_AttTypeRec& r, int) { r.TypeId |= 1; });
  for (int i = 0; i < 2; ++i) {
    CAD_PlanRec plan;
    CAD_PlanLayer pl;
    CAD_LayerRec layer;
    n.Fill(plan);
    n.Fill(pl);
    n.Fill(layer);
    std::memcpy(p.m_plans.Add(), &plan, sizeof plan);
    std::memcpy(p.m_planLayers.Add(), &pl, sizeof pl);
    std::memcpy(p.m_layers.Add(), &layer, sizeof layer);
  }
  some(CAD_ObjectRec{}, p.m_objects, 150, none);
  some(CAD_PrimRec{}, p.m_prims, 40, none);
  some(CAD_PrimExtRec{}, p.m_primExts, 40, none);
  some(CAD_PointRec{}, p.m_points, 60, [](CAD_PointRec& r, int i) {
    if (i % 3 == 0)
      r.Code |= STRING_DATA;
    else
      r.Code &= ~uint32_t(STRING_DATA);
  });
  ASSERT_TRUE(p.EnsureAttrBlocks(149));
  for (int kind = 1; kind <= 2; ++kind)
    for (LONG o = 0; o < 150; o += 11) {
      CAD_AttrRec v;
      n.Fill(v);
      v.Flags &= uint8_t(~ATTRIBUTE_DELETE);
      ASSERT_GE(cad::Append(*p.AttrBlock(kind, o), v), 0);
    }
  some(CAD_LinkRec{}, p.m_links, 3, none);
  some(CAD_GroupRec{}, p.m_groups, 3, none);
  some(CAD_ExternalRec{}, p.m_externals, 3, [](CAD_ExternalRec& r, int) { r.Id |= 1; });
  some(CAD_TableCellRec{}, p.m_tableCells, 4, none);

  ASSERT_EQ(p.SaveProjectFile(dir.Win("random.kmd").c_str()), CAD_FILE_OK) << CAD_FileProblem();
  EXPECT_TRUE(SameBytes(ReadFile(dir.Host("random.kmd")), "saved/random.kmd"));
}

}  // namespace
