// The R13 viewport chain and the block definitions written as DXF: the
// BLOCKS section's blocks in order, model and paper space as their BLOCK and
// ENDBLK alone, a section ezdxf reads in a drawing of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/tests/r13fixture.h"

namespace {

using kadwix_test::TempFolder;
using r13test::TableDrawing;
using Groups = std::vector<std::pair<int, std::string>>;

TEST(R13Chain, AppendsAtTheTailAndWalksInOrder) {
  CR13Drawing d(nullptr, 0);
  CR13EntityChain chain;
  EXPECT_EQ(chain.First(), nullptr);
  EXPECT_EQ(chain.Next(), nullptr);
  CR13Entity a(&d), b(&d), c(&d), e(&d);
  chain.Append(&a);
  chain.Append(&b);
  chain.Append(&c);
  EXPECT_EQ(chain.First(), &a);
  EXPECT_EQ(chain.Next(), &b);
  // An object appended while a walk stands on b goes to the tail: the
  // walk loses nothing and reaches it.
  chain.Append(&e);
  EXPECT_EQ(chain.Next(), &c);
  EXPECT_EQ(chain.Next(), &e);
  EXPECT_EQ(chain.Next(), nullptr);
  EXPECT_EQ(chain.Next(), nullptr);  // no current object any more
  EXPECT_EQ(chain.First(), &a);
  EXPECT_EQ(e.m_chainPrev, &c);
  EXPECT_EQ(e.m_chainNext, nullptr);
  // Removed objects leave it, a walk standing on one going on at its
  // successor; an object not in it is left alone.
  chain.Remove(&a);
  EXPECT_EQ(chain.Next(), &b);
  chain.Remove(&c);
  EXPECT_EQ(chain.Next(), &e);
  chain.Remove(&e);
  chain.Remove(&e);
  EXPECT_EQ(chain.First(), &b);
  EXPECT_EQ(chain.Next(), nullptr);
  chain.Append(&c);
  EXPECT_EQ(b.m_chainNext, &c);
  EXPECT_EQ(c.m_chainPrev, &b);
}

// An entity of a block, written as a POINT; `ok` 0 fails its write.
class PointEntity : public CR13Entity {
 public:
  PointEntity(CR13Drawing* d, const char* handle, int ok = 1) : CR13Entity(d), m_handle(handle), m_ok(ok) {
    m_record.common.type = CDB_POINT;
  }
  int WriteDxf() override {
    if (!m_ok) return 0;
    auto text = [this](short c, const char* s) { return m_drawing->WriteDxfGroup(c, s, short(std::strlen(s) + 1)); };
    return text(0, "POINT") && text(5, m_handle) && text(100, "AcDbEntity") && text(8, "0") && text(100, "AcDbPoint") &&
           m_drawing->WriteDxfPoint3(1, 2, 0, 10);
  }

 private:
  const char* m_handle;
  int m_ok;
};

// A new block of the drawing: its BLOCK entity from a record on layer 1
// (handle h), its entities, and an ENDBLK (handle h + 1) unless `end` is 0.
CR13Block* MakeBlock(CR13Drawing* d, const char* name, const char* handle, const char* endHandle,
                     std::vector<CR13Entity*> entities, bool end = true) {
  auto* block = new CR13Block(d);
  CDB_STARTBLOCK_ENTITY_type rec{};
  rec.name = const_cast<char*>(name);
  rec.name2 = const_cast<char*>(name);
  rec.handle = const_cast<char*>(handle);
  rec.layer = 1;
  rec.flags = 2;
  rec.base_point[0] = 4;
  EXPECT_EQ(block->GetBlockEntity()->CopyIn(&rec, nullptr), 0);
  for (CR13Entity* e : entities) block->GetEntityList()->Add(e);
  if (end) {
    auto* endblk = new CR13EntEndblk(d);
    EXPECT_EQ(endblk->CopyIn(&rec, nullptr), 0);
    endblk->Record().common.handle = const_cast<char*>(endHandle);  // not the entity's to free
    block->GetEntityList()->Add(endblk);
  }
  return block;
}

// The groups of an ASCII DXF text.
Groups Parse(const std::string& text) {
  Groups g;
  std::istringstream in(text);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    g.emplace_back(std::stoi(code), value);
  }
  return g;
}

std::vector<std::string> Names(const Groups& g) {
  std::vector<std::string> n;
  for (const auto& x : g)
    if (x.first == 0) n.push_back(x.second);
  return n;
}

TEST(R13Blocks, DefinitionsWrittenInOrderAndTheSectionClosed) {
  TempFolder t;
  TableDrawing d;
  d.SetFileKind(KDW_FILE_ASCII_DXF);  // ENDBLKs are their lists' last entities
  CR13BlockList& list = *d.GetBlockList();
  // Model space's entities are the ENTITIES section's: not written here.
  list.Add(MakeBlock(&d, "*Model_Space", "20", "21", {new PointEntity(&d, "30")}));
  list.Add(MakeBlock(&d, "DOOR", "24", "25", {new PointEntity(&d, "26"), new PointEntity(&d, "27")}));
  list.Add(MakeBlock(&d, "OPEN", "28", "29", {new PointEntity(&d, "2A")}, false));
  ASSERT_TRUE(d.Output(t.Windows("blocks.dxf"), false));
  EXPECT_EQ(list.WriteDxf(), 1);
  d.Close();
  const Groups g = Parse(t.Get("blocks.dxf"));
  EXPECT_EQ(Names(g), (std::vector<std::string>{"BLOCK", "ENDBLK", "BLOCK", "POINT", "POINT", "ENDBLK", "BLOCK",
                                                "POINT", "ENDBLK", "ENDSEC"}));
  // The BLOCK entity's own groups.
  const Groups door(g.begin() + 17, g.begin() + 30);
  const Groups want = {{0, "BLOCK"}, {5, "24"},      {100, "AcDbEntity"}, {8, "WALL"}, {100, "AcDbBlockBegin"},
                       {2, "DOOR"},  {70, "     2"}, {10, "4.0"},         {20, "0.0"}, {30, "0.0"},
                       {3, "DOOR"},  {1, ""},        {0, "POINT"}};
  EXPECT_EQ(door, want);
  const Groups model(g.begin(), g.begin() + 17);
  EXPECT_EQ(model[16], (std::pair<int, std::string>{100, "AcDbBlockEnd"}));
  EXPECT_EQ(model[13], (std::pair<int, std::string>{5, "21"}));

  // A failing entity ends the walk with 0, and the section stays open.
  TableDrawing f;
  f.GetBlockList()->Add(MakeBlock(&f, "A", "40", "41", {new PointEntity(&f, "42", 0)}));
  f.GetBlockList()->Add(MakeBlock(&f, "B", "43", "44", {}));
  ASSERT_TRUE(f.Output(t.Windows("failed.dxf"), false));
  EXPECT_EQ(f.GetBlockList()->WriteDxf(), 0);
  f.Close();
  EXPECT_EQ(Names(Parse(t.Get("failed.dxf"))), (std::vector<std::string>{"BLOCK"}));
}

// A drawing read from DWG keeps each block's ENDBLK with its BLOCK entity.
TEST(R13Blocks, PaperSpaceOfADwgDrawingWritesItsOwnEndblk) {
  TempFolder t;
  TableDrawing d;
  d.SetFileKind(KDW_FILE_DWG);
  CR13Block* paper = MakeBlock(&d, "*PAPER_SPACE", "22", "23", {new PointEntity(&d, "31")}, false);
  auto* endblk = new CR13EntEndblk(&d);
  endblk->Record().common.handle = const_cast<char*>("23");
  endblk->Record().common.paperspace = 1;
  paper->GetBlockEntity()->SetEndblk(endblk);
  ASSERT_TRUE(d.Output(t.Windows("paper.dxf"), false));
  EXPECT_EQ(paper->WriteDxf(), 1);
  d.Close();
  const Groups g = Parse(t.Get("paper.dxf"));
  EXPECT_EQ(Names(g), (std::vector<std::string>{"BLOCK", "ENDBLK"}));
  EXPECT_EQ(Groups(g.end() - 5, g.end()),
            (Groups{{5, "23"}, {100, "AcDbEntity"}, {67, "     1"}, {8, "0"}, {100, "AcDbBlockEnd"}}));
  // A copy of the BLOCK entity takes its own ENDBLK along.
  CR13EntBlock copy(*paper->GetBlockEntity());
  ASSERT_NE(copy.GetEndblk(), nullptr);
  EXPECT_NE(copy.GetEndblk(), endblk);
  delete paper;
}

// The BLOCKS section as the R13 DXF writer strings it (model and paper
// space first, then the list, which closes it), in a drawing of its own,
// ASCII and binary: ezdxf reads both, audits them clean and finds the
// blocks and their entities. Binary DXF of R13 gives every code two bytes
// (a one-byte code 0 would make the file unreadable to other programs).
TEST(R13Blocks, BlocksSectionOpensInEzdxf) {
  TempFolder t;
  for (int binary = 0; binary < 2; ++binary) {
    SCOPED_TRACE(binary);
    const std::string name = binary ? "r13_bin.dxf" : "r13.dxf";
    TableDrawing d;
    d.SetFileKind(KDW_FILE_ASCII_DXF);
    CR13Block* model = MakeBlock(&d, "*Model_Space", "20", "21", {new PointEntity(&d, "30")});
    CR13Block* paper = MakeBlock(&d, "*Paper_Space", "22", "23", {});
    d.GetBlockList()->Add(MakeBlock(&d, "DOOR", "24", "25", {new PointEntity(&d, "26"), new PointEntity(&d, "27")}));
    d.GetBlockList()->Add(MakeBlock(&d, "WINDOW", "28", "29", {new PointEntity(&d, "2A")}));
    ASSERT_TRUE(d.Output(t.Windows(name), binary != 0));
    auto text = [&](short c, const char* s) { return d.Text(c, s); };
    auto shortGroup = [&](short c, int16_t v) { return d.Short(c, v); };
    text(0, "SECTION"), text(2, "HEADER"), text(9, "$ACADVER"), text(1, "AC1012"), text(9, "$HANDSEED"), text(5, "FFF"),
        text(0, "ENDSEC");
    text(0, "SECTION"), text(2, "TABLES");
    text(0, "TABLE"), text(2, "LAYER"), text(5, "2"), shortGroup(70, 1);
    text(0, "LAYER"), text(5, "10"), text(100, "AcDbSymbolTableRecord"), text(100, "AcDbLayerTableRecord"),
        text(2, "WALL"), shortGroup(70, 0), shortGroup(62, 7), text(6, "CONTINUOUS");
    text(0, "ENDTAB"), text(0, "ENDSEC");
    text(0, "SECTION"), text(2, "BLOCKS");
    EXPECT_EQ(model->WriteDxf(), 1);
    EXPECT_EQ(paper->WriteDxf(), 1);
    EXPECT_EQ(d.GetBlockList()->WriteDxf(), 1);
    text(0, "SECTION"), text(2, "ENTITIES"), text(0, "ENDSEC"), text(0, "EOF");
    d.Close();
    delete model;
    delete paper;
    if (binary) {
      // The first group after the sentinel: code 0 in two bytes, "SECTION".
      EXPECT_EQ(t.Get(name).substr(22, 10), std::string("\0\0SECTION\0", 10));
    }
    if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
    int rc = -1;
    const std::string out = r12test::RunScript("exchange/r13/tests/check_eed.py", t.Linux(name) + " blocks", &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "audit 0\n*Model_Space:\n*Paper_Space:\nDOOR: POINT POINT\nWINDOW: POINT\n");
  }
}

}  // namespace
