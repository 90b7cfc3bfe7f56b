// The R13 drawing before a file is read: it refuses DWG files and what is
// not DXF R13, and its block objects (list, blocks, BLOCK and ENDBLK) work.
#include "exchange/r13/r13drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/tests/fixture.h"
#include "exchange/r13/r13entitydwg.h"

namespace {

using kadwix_test::TempFolder;

TEST(R13Drawing, RefusesDwgAndOtherFilesSoTheR12ReaderIsTried) {
  TempFolder t;
  std::string path = t.Put("a.dwg", "AC1012 and more");
  CR13Drawing d(nullptr, 0);
  // The word without the file's section locators; another release's word.
  EXPECT_EQ(d.OpenDWG(path.c_str(), CDB_OPEN_READ), 0);
  EXPECT_EQ(d.GetError(), -402);
  EXPECT_EQ(d.OpenDWG(t.Put("b.dwg", "AC1014" + std::string(200, '\0')).c_str(), CDB_OPEN_READ), 0);
  EXPECT_EQ(d.GetError(), -404);
  EXPECT_EQ(d.OpenDXF(path.c_str(), CDB_OPEN_READ), 0);
  EXPECT_EQ(d.GetError(), -405);
  EXPECT_EQ(d.PrepareForView(), 1);
  EXPECT_EQ(d.GetLayerTableCount(), 0);
  EXPECT_EQ(d.GetAllVars(), nullptr);
  EXPECT_EQ(d.BlockModify(0, nullptr), -123);
  // With an input file already there, a second open is -400.
  auto* f = new CR13DrawingFile;
  ASSERT_EQ(f->Open(path.c_str(), kadwix::CFile::modeRead), 1);
  d.SetInFile(f);
  EXPECT_EQ(d.OpenDWG(path.c_str(), CDB_OPEN_READ), 0);
  EXPECT_EQ(d.GetError(), -400);
  EXPECT_EQ(d.CloseDWGFile(), 1);
  EXPECT_EQ(d.GetInFile(), nullptr);
}

// Reference texts stand inside up to 22 characters and on the heap past
// them; each setting replaces the last, whichever kind it was.
TEST(R13Entity, ReferenceTextsKeepEveryLengthAcrossSettings) {
  KDW_RefText t;
  EXPECT_EQ(static_cast<const char*>(t), nullptr);
  const std::string inside(22, 'A'), outside(23, 'B'), longer(200, 'C');
  for (const std::string* s : {&inside, &outside, &longer, &inside, &outside}) {
    t.Set(s->c_str());
    ASSERT_NE(static_cast<const char*>(t), nullptr);
    EXPECT_EQ(std::string(t), *s);
  }
  t.Set("1F2E", 2);
  EXPECT_STREQ(t, "1F");
  t.Set(nullptr);
  EXPECT_EQ(static_cast<const char*>(t), nullptr);
}

// Each kind's record holds only its own bytes; a copy handed out is the
// record's kind in full and no more, the rest of the caller's union left
// as it was.
TEST(R13Entity, RecordsOfAKindCopyOutTheirBytes) {
  CR13Drawing d(nullptr, 0);
  CR13Entity* line = KDW_MakeDwgEntity(19, &d);
  ASSERT_NE(line, nullptr);
  line->Record().line.end[2] = 4.5;
  CDB_ENTITY out;
  std::memset(static_cast<void*>(&out), 0x5A, sizeof out);
  line->CopyRecord(&out);
  EXPECT_EQ(out.common.type, CDB_LINE);
  EXPECT_EQ(out.line.end[2], 4.5);
  const auto* raw = reinterpret_cast<const unsigned char*>(&out);
  EXPECT_EQ(raw[sizeof(CDB_LINE_ENTITY_type)], 0x5A);
  delete line;
}

TEST(R13Blocks, ListFindsBlocksByNameWithoutRegardToCase) {
  CR13Drawing d(nullptr, 0);
  CR13BlockList& list = *d.GetBlockList();
  EXPECT_EQ(list.GetAt(0), nullptr);
  EXPECT_EQ(list.Find("A"), -2);
  for (const char* name : {"DOOR", "Window", "*U1"}) {
    CDB_STARTBLOCK_ENTITY_type rec{};
    rec.name = const_cast<char*>(name);
    CR13EntBlock be(&d);
    // The drawing has no LAYER table: the copy is made, the index refused.
    EXPECT_EQ(be.CopyIn(&rec, nullptr), -123);
    EXPECT_EQ(d.GetError(), -427);
    list.Add(new CR13Block(&d, be, "1F", nullptr));
  }
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.Find("window"), 1);
  EXPECT_EQ(list.Find("*u1"), 2);
  EXPECT_EQ(list.Find("WALL"), -2);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.GetAt(3), nullptr);
  ASSERT_NE(list.GetAt(0), nullptr);
  EXPECT_STREQ(list.GetAt(0)->GetBlockEntity()->GetName(), "DOOR");
  EXPECT_STREQ(list.GetAt(0)->GetHandle1(), "1F");
  EXPECT_EQ(list.GetAt(0)->GetEntityList(), nullptr);
  // A new block has an empty entity list that owns what is added.
  auto* fresh = new CR13Block(&d);
  fresh->GetEntityList()->Add(new CR13EntEndblk(&d));
  EXPECT_EQ(fresh->GetEntityList()->GetCount(), 1);
  EXPECT_EQ(fresh->GetEntityList()->GetAt(0)->Record().common.type, CDB_ENDBLK);
  list.Add(fresh);
}

std::string Le32(uint32_t v) {
  std::string s(4, 0);
  for (int i = 0; i < 4; ++i) s[size_t(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

TEST(R13Blocks, ObjectDataIsFoundFromTheFilesFirstBytes) {
  TempFolder t;
  std::string file(2000, 0);
  file.replace(0, 6, "AC1012");
  file.replace(44, 4, Le32(77));
  file.replace(53, 4, Le32(600));         // the section data at 600
  file.replace(600 + 16, 4, Le32(1500));  // says the object data is at 1500
  CR13Drawing d(nullptr, 0);
  EXPECT_EQ(d.GetBlockList()->FindObjectData(), 0);  // no input file
  auto* f = new CR13DrawingFile;
  ASSERT_EQ(f->Open(t.Put("a.dwg", file).c_str(), kadwix::CFile::modeRead), 1);
  d.SetInFile(f);
  EXPECT_EQ(d.GetBlockList()->FindObjectData(), 1);
  EXPECT_EQ(d.GetBlockList()->m_fileNumber, 77);
  EXPECT_EQ(f->GetPos(), 1500);
  // Positions past the file are refused.
  file.replace(600 + 16, 4, Le32(5000));
  auto* g = new CR13DrawingFile;
  ASSERT_EQ(g->Open(t.Put("b.dwg", file).c_str(), kadwix::CFile::modeRead), 1);
  d.SetInFile(g);
  EXPECT_EQ(d.GetBlockList()->FindObjectData(), 0);
  // Byte 21 of 3: the position the drawing already knows.
  file[21] = 3;
  auto* h = new CR13DrawingFile;
  ASSERT_EQ(h->Open(t.Put("c.dwg", file).c_str(), kadwix::CFile::modeRead), 1);
  d.SetInFile(h);
  d.m_knownObjectData = 1234;
  EXPECT_EQ(d.GetBlockList()->FindObjectData(), 1);
  EXPECT_EQ(h->GetPos(), 1234);
}

}  // namespace
