// Reading DXF R13 drawings, text and binary: the open, the header
// variables, the tables the entities refer to, the blocks and entities and
// the walk over them, and the handle helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/interface/drawingfile.h"
#include "exchange/interface/libdrawing.h"
#include "exchange/interface/tests/fixture.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13dimension.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13textinsert.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/tests/r13fixture.h"

namespace {

using kadwix_test::TempFolder;

// An ASCII DXF text from its groups.
using r13test::Dxf;

// The sections of a small R13 drawing around the given ENTITIES groups and
// the blocks between BLOCKS' *MODEL_SPACE/*PAPER_SPACE and ENDSEC.
std::string Drawing(const std::string& header, const std::string& entities, const std::string& blocks = "",
                    const std::string& version = "AC1012", const std::string& tables = "") {
  // The arguments are ready-made group texts put in at fixed places: header after $ACADVER, tables
  // after the VPORT table, blocks after the two space blocks. The handles used here go up to 30
  // hex, so callers number their own objects from 40 to avoid duplicates.
  Dxf d;
  d.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, version).Raw(header).G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "TABLES");
  d.G(0, "TABLE").G(2, "LTYPE").G(5, "5").G(70, "3");
  d.G(0, "LTYPE").G(5, "14").G(2, "BYBLOCK").G(70, "0");
  d.G(0, "LTYPE").G(5, "15").G(2, "BYLAYER").G(70, "0");
  d.G(0, "LTYPE").G(5, "16").G(2, "CONTINUOUS").G(70, "0").G(3, "Solid line");
  // Fourth in its table and so linetype 3, the index the tests expect for DASHED and for layer
  // WALL.
  d.G(0, "LTYPE").G(5, "30").G(2, "DASHED").G(70, "0").G(73, "2").G(40, "1.0").G(49, "0.5").G(49, "-0.5");
  d.G(0, "ENDTAB");
  d.G(0, "TABLE").G(2, "LAYER").G(5, "2").G(70, "2");
  // WALL is written before "0" on purpose. Loading moves "0" to the front, so WALL ends up as
  // layer 1, and a reader that kept the file's order would give 0.
  d.G(0, "LAYER").G(5, "20").G(2, "WALL").G(70, "0").G(62, "3").G(6, "DASHED");
  d.G(0, "LAYER").G(5, "10").G(2, "0").G(70, "0").G(62, "7").G(6, "CONTINUOUS");
  d.G(0, "ENDTAB");
  d.G(0, "TABLE").G(2, "APPID").G(5, "9").G(70, "2");
  d.G(0, "APPID").G(5, "12").G(2, "ACAD").G(70, "0");
  d.G(0, "APPID").G(5, "2A").G(2, "APP").G(70, "0");
  d.G(0, "ENDTAB");
  d.G(0, "TABLE").G(2, "VPORT").G(5, "8").G(70, "1");
  // The header text leaves out the snap and view variables; the view centre (12, 22), snap mode
  // (75) and snap angle (50) given here are what the reader falls back on.
  d.G(0, "VPORT").G(5, "29").G(2, "*ACTIVE").G(70, "0").G(12, "5.5").G(22, "6.5").G(75, "1").G(50, "30");
  d.G(0, "ENDTAB");
  d.Raw(tables);
  d.G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "BLOCKS");
  d.G(0, "BLOCK")
      .G(5, "1E")
      .G(8, "0")
      .G(2, "*MODEL_SPACE")
      .G(70, "0")
      .G(10, "0")
      .G(20, "0")
      .G(30, "0")
      .G(3, "*MODEL_SPACE");
  d.G(0, "ENDBLK").G(5, "1F").G(8, "0");
  d.G(0, "BLOCK").G(5, "1A").G(67, "1").G(8, "0").G(2, "*PAPER_SPACE").G(70, "0").G(10, "0").G(20, "0").G(30, "0");
  d.G(0, "ENDBLK").G(5, "1B").G(67, "1").G(8, "0");
  d.Raw(blocks);
  d.G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "ENTITIES").Raw(entities).G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "OBJECTS").G(0, "DICTIONARY").G(5, "C").G(0, "ENDSEC");
  d.G(0, "EOF");
  return d.text;
}

// A line on WALL from (x, 2) to (3, 4). The start x is what tells one line from another in the
// tests; to_string writes six decimals, which is exact for the whole numbers passed in.
std::string Line(const std::string& handle, double x, const std::string& name = "LINE") {
  Dxf d;
  d.G(0, name).G(5, handle).G(100, "AcDbEntity").G(8, "WALL").G(100, "AcDbLine");
  d.G(10, std::to_string(x)).G(20, "2").G(30, "0").G(11, "3").G(21, "4").G(31, "0");
  return d.text;
}

// A drawing read from the text, kind checked.
struct Opened {
  TempFolder t;
  // Declared after the folder, so it is destroyed first and has let go of its file by the time the
  // folder goes.
  CR13Drawing d{nullptr, 0};
  int open = 0;
  int load = 0;
  explicit Opened(const std::string& bytes, const char* name = "a.dxf") {
    open = d.OpenDXF(t.Put(name, bytes).c_str(), CDB_OPEN_READ);
    // Loading needs an open file. After a refused open, load stays 0, so a test can look at either
    // result without asking first which step failed.
    if (open) load = d.LoadDXF();
  }
};

TEST(R13Read, OpensTextAndBinaryR13AndRefusesOtherReleases) {
  Opened text(Drawing("", Line("40", 1)));
  EXPECT_EQ(text.open, 1);
  EXPECT_EQ(text.d.GetFileKind(), 1);
  EXPECT_EQ(text.load, 1);
  EXPECT_STREQ(text.d.GetAcadVersion(), "AC1012");

  std::string bin(KDW_BinaryDxfSentinel, 22);
  // Writes one binary group with a text value: the code in two bytes, low byte first, then the
  // characters and a closing zero byte. Reals have another form, so the angle below is appended by
  // hand.
  auto group = [&](int code, const std::string& v) {
    bin += char(code & 255);
    bin += char(code >> 8);
    bin += v;
    bin += '\0';
  };
  group(0, "SECTION");
  group(2, "HEADER");
  group(9, "$ACADVER");
  group(1, "AC1012");
  group(9, "$ANGBASE");
  // A real under code 50 arrives exactly.
  bin += char(50);
  bin += char(0);
  // A sum whose double has no short decimal form. The eight bytes are put in raw and compared with
  // EXPECT_EQ, so going through text with fewer digits on the way would show.
  const double angle = 0.1 + 0.2;
  bin.append(reinterpret_cast<const char*>(&angle), 8);
  group(0, "ENDSEC");
  group(0, "SECTION");
  group(2, "ENTITIES");
  group(0, "ENDSEC");
  group(0, "EOF");
  Opened binary(bin, "b.dxf");
  EXPECT_EQ(binary.open, 1);
  EXPECT_EQ(binary.d.GetFileKind(), 2);
  // No BLOCKS section: the entities come in all the same.
  EXPECT_EQ(binary.load, 1);
  // The file has no entities at all, yet the count is 1: the closing ENDBLK belongs to the list
  // even without a BLOCKS section.
  EXPECT_EQ(binary.d.EntityCount(-1), 1);
  CDB_STARTBLOCK_ENTITY_type none;
  EXPECT_EQ(binary.d.GetFirstBlock(&none), -123);
  EXPECT_EQ(binary.d.GetError(), -411);
  CDB_VAR_VALUE_type v{};
  EXPECT_EQ(binary.d.GetHeader()->GetVariable("angbase", &v), 4);
  EXPECT_EQ(v.realval, angle);

  EXPECT_EQ(text.d.SeekFileEnd(), 0);
  EXPECT_EQ(text.d.RewindFile(), 0);
  EXPECT_EQ(text.d.GetInFile()->GetPos(), 0);
  // The first close succeeds. After it a rewind answers -406 directly, while a second close
  // returns 0 and leaves -406 as the drawing's error.
  EXPECT_EQ(text.d.CloseDWGFile(), 1);
  EXPECT_EQ(text.d.RewindFile(), -406);
  EXPECT_EQ(text.d.CloseDWGFile(), 0);
  EXPECT_EQ(text.d.GetError(), -406);

  // The same text with another version string is refused at the open, and no input file stays
  // behind.
  Opened r12(Drawing("", "", "", "AC1009"));
  EXPECT_EQ(r12.open, 0);
  EXPECT_EQ(r12.d.GetError(), -405);
  EXPECT_EQ(r12.d.GetInFile(), nullptr);
  // A leading comment is passed over.
  Opened commented("999\nmade by hand\n" + Drawing("", Line("40", 1)));
  EXPECT_EQ(commented.open, 1);
  EXPECT_EQ(commented.load, 1);

  // Through the interface object: an R13 drawing, never created by a read.
  TempFolder t;
  CLibDrawing lib(0);
  ASSERT_EQ(lib.OpenDXFFile(t.Put("c.dxf", Drawing("", Line("40", 1))).c_str(), CDB_OPEN_CREATE, nullptr), 1);
  EXPECT_NE(dynamic_cast<CR13Drawing*>(lib.GetDrawing()), nullptr);
  EXPECT_EQ(lib.LoadDXF(), 1);
  CLibDrawing missing(0);
  EXPECT_EQ(missing.OpenDXFFile(t.Windows("new.dxf").c_str(), CDB_OPEN_CREATE, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(t.Linux("new.dxf")));
}

TEST(R13Read, HeaderVariablesByNameAndFromTheActiveViewport) {
  Dxf h;
  h.G(9, "$ANGBASE").G(50, "12.5").G(9, "$CELTYPE").G(6, "BYBLOCK").G(9, "$CLAYER").G(8, "WALL");
  h.G(9, "$HANDSEED").G(5, "ff").G(9, "$USERR2").G(40, "2.5").G(9, "$USERI2").G(70, "9");
  h.G(9, "$EXTMIN").G(10, "1").G(20, "2").G(30, "3").G(9, "$UNKNOWNVAR").G(70, "4");
  h.G(9, "$DWGCODEPAGE").G(3, "ANSI_932");
  Opened o(Drawing(h.text, ""));
  ASSERT_EQ(o.load, 1);
  CDB_VAR_VALUE_type v{};
  // The result tells which member of v was filled: 4 a real, 2 a short, 6 a point, 7 a text, 8 a
  // handle's text, and 0 that the name is unknown. Names go in without their "$" and in either
  // case, which is why "$ANGBASE" finds nothing.
  EXPECT_EQ(o.d.GetVariableValue(const_cast<char*>("ANGBASE"), &v), 4);
  EXPECT_EQ(v.realval, 12.5);
  EXPECT_EQ(o.d.GetVariableValue(const_cast<char*>("$ANGBASE"), &v), 0);
  // An "h" before the name asks for the handle instead of the index. BYBLOCK answers "0", not the
  // 14 its record has in the file, while the current layer answers with WALL's real handle, 20.
  EXPECT_EQ(o.d.GetVariableValue(const_cast<char*>("hceltype"), &v), 8);
  EXPECT_STREQ(v.text, "0");
  CDB_HEADER_type* vars = o.d.GetAllVars();
  ASSERT_NE(vars, nullptr);
  EXPECT_EQ(vars->celtype, 0);
  // Layer "0" goes first: WALL is layer 1.
  EXPECT_EQ(vars->clayer, 1);
  EXPECT_EQ(o.d.GetVariableValue(const_cast<char*>("hclayer"), &v), 8);
  EXPECT_STREQ(v.text, "20");
  // The numbered user variables go by other names here than in the file: $USERR2 is asked for as
  // userrvar2 and $USERI2 as USERIVAR2.
  EXPECT_EQ(o.d.GetVariableValue(const_cast<char*>("userrvar2"), &v), 4);
  EXPECT_EQ(v.realval, 2.5);
  EXPECT_EQ(o.d.GetVariableValue(const_cast<char*>("USERIVAR2"), &v), 2);
  EXPECT_EQ(v.shortval, 9);
  EXPECT_EQ(o.d.GetVariableValue(const_cast<char*>("extmin"), &v), 6);
  EXPECT_EQ(v.point3d[2], 3);
  EXPECT_EQ(o.d.GetVariableValue(const_cast<char*>("dwgcodepage"), &v), 7);
  EXPECT_STREQ(v.text, "ANSI_932");
  // SNAPMODE, SNAPANG and VIEWCTR are missing: "*ACTIVE" gives them.
  EXPECT_EQ(vars->snapmode, 1);
  EXPECT_EQ(vars->snapang, 30);
  EXPECT_EQ(vars->viewctr[1], 6.5);
  CR13Header* header = o.d.GetHeader();
  // The seed "ff" is advanced before it is returned, so the first handle is FF + 1 = 100. The
  // further calls show that each one moves the seed on.
  EXPECT_STREQ(header->NextHandle(), "100");
  EXPECT_STREQ(header->NextHandle(), "101");
  EXPECT_STREQ(header->NextHandle(), "102");
  short n = 0;
  char name[32] = "DOS863";
  EXPECT_EQ(CR13Header::CodePage(&n, name, 0), 1);
  EXPECT_EQ(n, 18);
}

TEST(R13Read, EntitiesWalkInFileOrderWithTheModelSpaceEndblk) {
  Dxf hatch;
  // An entity the reader does not keep, whose layer and pattern are called LINE and ARC. A reader
  // that looked for entity names in any group but 0 would find two entities too many.
  hatch.G(0, "HATCH").G(5, "41").G(8, "LINE").G(2, "ARC").G(70, "1");
  Dxf arc, circle, ellipse;
  arc.G(0, "arc").G(5, "43").G(8, "0").G(10, "1").G(20, "1").G(30, "0").G(40, "2").G(50, "90").G(51, "180");
  // Gives an elevation under 38 and a z under 30 that differ. The record must end up with the z,
  // 2, and not with 5. The mixed-case names here and above have to be recognised as well.
  circle.G(0, "Circle").G(5, "44").G(8, "WALL").G(6, "BYBLOCK").G(38, "5").G(10, "1").G(20, "1").G(30, "2").G(40, "3");
  circle.G(210, "0").G(220, "0").G(230, "-1");
  ellipse.G(0, "ELLIPSE").G(5, "45").G(8, "0").G(10, "0").G(20, "0").G(30, "1").G(11, "2").G(21, "0").G(31, "0");
  // The circle keeps its extrusion of -1, but the ellipse is given the same groups and must still
  // come out with 1.
  ellipse.G(40, "0.5").G(41, "0").G(42, "6.283185307179586").G(210, "0").G(220, "0").G(230, "-1");
  Opened o(Drawing("", Line("40", 1) + hatch.text + Line("42", 2, "3DLINE") + arc.text + circle.text + ellipse.text));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  EXPECT_EQ(d.EntityCount(-1), 6);
  std::vector<short> types;
  CDB_ENTITY e;
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
    EXPECT_EQ(d.GetCurrentEntity(&e), id);
    types.push_back(e.common.type);
  }
  EXPECT_EQ(types, (std::vector<short>{CDB_LINE, CDB_LINE, CDB_ARC, CDB_CIRCLE, CDB_ELLIPSE, CDB_ENDBLK}));
  // The end of the walk is a lasting state: asking again gives -133 again, and there is no current
  // entity either.
  EXPECT_EQ(d.NextEntity(), -133);
  EXPECT_EQ(d.NextEntity(), -133);
  EXPECT_EQ(d.GetCurrentEntity(&e), -133);
  // Index 1 is the 3DLINE, since the HATCH left no gap in the list. It has the object type of an
  // ordinary LINE, 19.
  EXPECT_EQ(d.GetEntitiesList()->GetAt(1)->m_dwgType, 19);
  ASSERT_EQ(d.GetEntity(KDW_PackEntityId(-1, 0), &e), 0);
  EXPECT_EQ(e.line.start[0], 1);
  EXPECT_EQ(e.line.end[1], 4);
  EXPECT_EQ(e.common.layer, 1);
  // WALL's linetype is by layer (the default); DASHED is linetype 3.
  EXPECT_EQ(e.common.ltype, -1);
  EXPECT_EQ(d.GetLayerTable(1)->ltype, 3);
  EXPECT_EQ(d.GetLtypeTable(3)->dash_count, 2);
  ASSERT_EQ(d.GetEntity(KDW_PackEntityId(-1, 2), &e), 2);
  EXPECT_EQ(e.arc.start_angle, 90);
  EXPECT_EQ(e.arc.end_angle, 180);
  ASSERT_EQ(d.GetEntity(KDW_PackEntityId(-1, 3), &e), 3);
  EXPECT_EQ(e.common.elevation, 2);
  EXPECT_EQ(e.common.ltype, 0);
  EXPECT_EQ(e.common.extrusion[2], -1);
  ASSERT_EQ(d.GetEntity(KDW_PackEntityId(-1, 4), &e), 4);
  EXPECT_EQ(e.common.extrusion[2], 1);
  EXPECT_EQ(e.ellipse.end_param, 6.283185307179586);
  EXPECT_EQ(e.ellipse.ratio, 0.5);
  // The two refusals are told apart by the error: an index past the end of the entities section
  // sets -412, a block that does not exist sets -411.
  EXPECT_EQ(d.GetEntity(0x40007FFF, &e), -123);
  EXPECT_EQ(d.GetError(), -412);
  EXPECT_EQ(d.GetEntity(KDW_PackEntityId(3, 0), &e), -123);
  EXPECT_EQ(d.GetError(), -411);
  // The ENDBLK group 67 of *PAPER_SPACE: the drawing has paper space.
  EXPECT_EQ(d.IsAnyPaperSpace(), 1);
}

TEST(R13Read, UserBlocksInFileOrder) {
  Dxf b;
  b.G(0, "BLOCK").G(5, "50").G(8, "0").G(2, "DOOR").G(70, "0").G(10, "1").G(20, "2").G(30, "3").G(3, "DOOR");
  // The HATCH is dropped inside a block too, so DOOR counts three entries: the line, the circle
  // and its ENDBLK. EMPTY has its ENDBLK alone and counts 1.
  b.Raw(Line("51", 7)).G(0, "HATCH").G(5, "52").G(8, "0").G(0, "circle").G(5, "53").G(8, "0").G(40, "1");
  b.G(0, "ENDBLK").G(5, "54").G(8, "0");
  b.G(0, "BLOCK").G(5, "55").G(8, "0").G(2, "EMPTY").G(70, "0").G(10, "0").G(20, "0").G(30, "0");
  b.G(0, "ENDBLK").G(5, "56").G(8, "0");
  // Bit 4 of group 70 marks an external reference. Such a block starts with m_xrefResolved at 0,
  // while an ordinary one like DOOR has 1.
  b.G(0, "BLOCK").G(5, "57").G(8, "0").G(2, "XREF").G(70, "4").G(10, "0").G(20, "0").G(30, "0").G(1, "C:\\x.dwg");
  b.G(0, "ENDBLK").G(5, "58").G(8, "0");
  Opened o(Drawing("", "", b.text));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  std::vector<std::string> names;
  CDB_STARTBLOCK_ENTITY_type blk;
  // Zero means a block was delivered. The walk gives the user's blocks alone, without the two
  // space blocks that stand before them in the file.
  for (short r = d.GetFirstBlock(&blk); r == 0; r = d.GetNextBlock(&blk)) {
    names.push_back(blk.name);
    EXPECT_EQ(blk.type, CDB_BLOCK);
    // The names are the caller's copies.
    EXPECT_NE(blk.name, d.GetBlockList()->GetAt(short(names.size() - 1))->GetBlockEntity()->GetName());
    KDW_FreeEntityCopy(reinterpret_cast<CDB_ENTITY*>(&blk));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"DOOR", "EMPTY", "XREF"}));
  EXPECT_EQ(d.GetNextBlock(&blk), -132);
  EXPECT_EQ(d.GetCurrentBlock(&blk), 0);
  EXPECT_STREQ(blk.name, "XREF");
  KDW_FreeEntityCopy(reinterpret_cast<CDB_ENTITY*>(&blk));
  EXPECT_EQ(d.GetBlockList()->GetAt(2)->GetBlockEntity()->m_xrefResolved, 0);
  EXPECT_EQ(d.GetBlockList()->GetAt(0)->GetBlockEntity()->m_xrefResolved, 1);
  EXPECT_EQ(d.EntityCount(0), 3);
  EXPECT_EQ(d.EntityCount(1), 1);
  ASSERT_EQ(d.GetFirstBlock(&blk), 0);
  EXPECT_EQ(blk.elevation, 3);
  KDW_FreeEntityCopy(reinterpret_cast<CDB_ENTITY*>(&blk));
  // The walk of a block follows the block walk.
  ASSERT_EQ(d.FirstEntity(0), KDW_PackEntityId(0, 0));
  CDB_ENTITY e;
  d.NextEntity();
  ASSERT_EQ(d.GetCurrentEntity(&e), KDW_PackEntityId(0, 1));
  EXPECT_EQ(e.common.type, CDB_CIRCLE);
  d.NextEntity();
  d.GetCurrentEntity(&e);
  EXPECT_EQ(e.common.type, CDB_ENDBLK);
  EXPECT_EQ(d.EntityCount(-1), 1);
  // Blocks up to 0x3FFF have identifiers; the one after would read back as
  // the entities section, so its walk is refused.
  while (d.GetBlockList()->GetCount() <= 0x4000) d.GetBlockList()->Add(new CR13Block(&d));
  EXPECT_EQ(d.EntityCount(0x3FFF), 0);
  EXPECT_EQ(d.FirstEntity(0x4000), -123);
  EXPECT_EQ(d.GetError(), -411);
  EXPECT_EQ(d.EntityCount(0x4000), -123);
}

// The records of the entities section, in order (the caller frees their
// texts).
std::vector<CDB_ENTITY> Records(CR13Drawing& d) {
  // Positions in the vector are positions in the walk, with the ENDBLK last, so a drawing of n
  // entities gives n + 1 records. Each push copies the pointers and not the texts, which is why x
  // is not freed here: that would free what the vector holds.
  std::vector<CDB_ENTITY> r;
  CDB_ENTITY x;
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
    d.GetCurrentEntity(&x);
    r.push_back(x);
  }
  return r;
}

// TEXT, SHAPE and INSERT from DXF: a text without a style is STANDARD's, a
// shape the shape table does not know has style and number -1, an insert
// finds its block by a name of any length and defaults its scales and grid.
TEST(R13Read, TextsShapesAndInsertsFromDxf) {
  const std::string longName(40, 'B');
  Dxf t;
  t.G(0, "TABLE").G(2, "STYLE").G(5, "3").G(70, "2");
  // OTHER stands before STANDARD, so a text without a style must get index 1. A reader that simply
  // took the first style would give 0.
  t.G(0, "STYLE").G(5, "40").G(2, "OTHER").G(70, "0").G(40, "0").G(41, "1").G(3, "txt");
  t.G(0, "STYLE").G(5, "11").G(2, "STANDARD").G(70, "0").G(40, "0").G(41, "1").G(3, "txt");
  t.G(0, "ENDTAB");
  t.G(0, "TABLE").G(2, "BLOCK_RECORD").G(5, "1").G(70, "1");
  t.G(0, "BLOCK_RECORD").G(5, "60").G(2, longName);
  t.G(0, "ENDTAB");
  Dxf b;
  b.G(0, "BLOCK").G(5, "61").G(8, "0").G(2, longName).G(70, "0").G(10, "0").G(20, "0").G(30, "0");
  b.G(0, "ENDBLK").G(5, "62").G(8, "0");
  Dxf e;
  e.G(0, "text").G(5, "70").G(8, "WALL").G(10, "1").G(20, "2").G(30, "3").G(40, "2.5").G(1, "ABC").G(50, "90");
  // 258 is 256 + 2, and the expected alignment is 2: just the low byte counts.
  e.G(72, "258");
  e.G(0, "TEXT").G(5, "71").G(8, "0").G(7, "OTHER").G(1, "X");
  e.G(0, "SHAPE").G(5, "72").G(8, "0").G(2, "NOSUCHSHAPE").G(10, "4").G(20, "5").G(40, "1");
  // The name has 40 letters and must match its BLOCK in full. Like the circle elsewhere, the
  // insert takes its elevation from the z (3) and not from group 38 (7).
  e.G(0, "INSERT").G(5, "73").G(8, "0").G(2, longName).G(10, "7").G(20, "8").G(30, "3").G(38, "7").G(50, "90");
  Opened o(Drawing("", e.text, b.text, "AC1012", t.text));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  std::vector<CDB_ENTITY> r = Records(d);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].common.type, CDB_TEXT);
  EXPECT_EQ(r[0].text.style, 1);
  EXPECT_EQ(r[0].text.rotation, 90.0);
  EXPECT_EQ(r[0].text.width_factor, 1.0);
  EXPECT_EQ(r[0].text.halign, 2);
  EXPECT_STREQ(r[0].text.value, "ABC");
  EXPECT_EQ(r[1].text.style, 0);
  EXPECT_EQ(r[2].common.type, CDB_SHAPE);
  EXPECT_EQ(r[2].shape.style, -1);
  EXPECT_EQ(r[2].shape.shape_number, -1);
  EXPECT_EQ(r[3].common.type, CDB_INSERT);
  EXPECT_EQ(r[3].insert.block, 0);
  EXPECT_EQ(r[3].insert.rotation, 90.0);
  EXPECT_EQ(r[3].insert.xscale, 1.0);
  EXPECT_EQ(r[3].insert.columns, 1);
  EXPECT_EQ(r[3].insert.rows, 1);
  EXPECT_EQ(r[3].common.elevation, 3.0);
  CDB_STARTBLOCK_ENTITY_type blk;
  ASSERT_EQ(d.GetFirstBlock(&blk), 0);
  EXPECT_EQ(std::string(blk.name), longName);
  KDW_FreeEntityCopy(reinterpret_cast<CDB_ENTITY*>(&blk));

  // Taken in for writing: texts copied, styles and blocks by index, an
  // INSERT's or POLYLINE's handle the owner of what follows it, DWG kinds
  // by the flags' bits.
  d.GetHeader()->SetHandSeed("20");
  CR13TableRecord space(&d, 49);
  space.SetName("*MODEL_SPACE");
  // The copy shares r[0]'s text pointer until the next lines point it at a local array. r[0] keeps
  // its own text and is freed at the end.
  CDB_ENTITY in = r[0];
  char text[] = "MINE";
  in.text.value = text;
  CR13EntText copy(&d), badStyle(&d), badHeight(&d);
  ASSERT_EQ(copy.SetRecord(&in, &space, nullptr), 1);
  EXPECT_NE(copy.Record().text.value, text);
  EXPECT_STREQ(copy.Record().text.value, "MINE");
  EXPECT_EQ(copy.GetStyleHandle(), "11");
  // The file has two styles, so 5 is past the table and sets -429. -1 is refused as well, although
  // the reader itself gives -1 to a shape it does not know. A negative height is also refused, but
  // without setting an error.
  in.text.style = 5;
  EXPECT_EQ(badStyle.SetRecord(&in, &space, nullptr), 0);
  EXPECT_EQ(d.GetError(), -429);
  in.text.style = -1;
  EXPECT_EQ(badStyle.SetRecord(&in, &space, nullptr), 0);
  in.text.style = 0;
  in.text.height = -1;
  d.SetError(0);
  EXPECT_EQ(badHeight.SetRecord(&in, &space, nullptr), 0);
  EXPECT_EQ(d.GetError(), 0);

  CDB_ENTITY ins = r[3];
  ins.insert.columns = 1;
  // One column and five rows: a grid in either direction is enough to change the object type from
  // 7 to 8.
  ins.insert.rows = 5;
  d.GetHeader()->SetHandSeed("20");
  CR13EntInsert insert(&d);
  ASSERT_EQ(insert.SetRecord(&ins, &space, nullptr), 1);
  EXPECT_EQ(insert.m_dwgType, 8);
  EXPECT_EQ(insert.GetBlockHandle(), "60");
  EXPECT_EQ(insert.GetRecord()->insert.block, 0);
  ins.insert.block = 3;
  CR13EntInsert noBlock(&d);
  EXPECT_EQ(noBlock.SetRecord(&ins, &space, nullptr), 0);
  EXPECT_EQ(d.GetError(), -430);
  CDB_ENTITY at{};
  at.common.type = CDB_ATTRIB;
  at.attrib.style = 1;
  at.attrib.height = 1;
  char tag[] = "NO", value[] = "7";
  at.attrib.tag = tag;
  at.attrib.value = value;
  d.GetHeader()->SetHandSeed("2A");
  CR13EntAttrib attrib(&d);
  ASSERT_EQ(attrib.SetRecord(&at, &space, nullptr), 1);
  EXPECT_EQ(attrib.m_dwg.hasOwner, 1);
  // Code 12 means that the value is subtracted from the entity's own handle. The ATTRIB has 2A and
  // the INSERT taken in before it has 20, so the value is 10. The drawing remembers that INSERT,
  // as the call passes no previous entity.
  EXPECT_EQ(attrib.m_dwg.owner.code, 12);
  EXPECT_EQ(attrib.m_dwg.owner.value, 10u);
  EXPECT_STREQ(attrib.Record().attrib.tag, "NO");
  EXPECT_NE(attrib.Record().attrib.tag, tag);
  // A refusal frees nothing of the caller's (the entity keeps no pointer).
  at.attrib.style = 9;
  {
    // The inner block destroys the refused entity before the tag is looked at. Had it kept the
    // caller's pointers, its destructor would have tried to free local arrays.
    CR13EntAttrib refused(&d);
    EXPECT_EQ(refused.SetRecord(&at, &space, nullptr), 0);
  }
  EXPECT_STREQ(tag, "NO");

  CDB_ENTITY pl{};
  pl.common.type = CDB_POLYLINE;
  // 9 is 8 + 1. The 8 makes it a 3D polyline, object type 16 instead of 15; the closed bit does
  // not matter for the type.
  pl.polyline.flags = 9;
  d.GetHeader()->SetHandSeed("20");
  CR13EntPolyline polyline(&d);
  ASSERT_EQ(polyline.SetRecord(&pl, &space, nullptr), 1);
  EXPECT_EQ(polyline.m_dwgType, 16);
  CDB_ENTITY vx{};
  vx.common.type = CDB_VERTEX;
  // 33 is 32 + 1, and the 32 decides the vertex kind, 11. With the seed at 21 and the polyline at
  // 20, the owner is the handle just before, which has a code of its own, 8.
  vx.vertex.flags = 33;
  CR13EntVertex vertex(&d);
  d.GetHeader()->SetHandSeed("21");
  ASSERT_EQ(vertex.SetRecord(&vx, &space, &polyline), 1);
  EXPECT_EQ(vertex.m_vertexKind, 11);
  EXPECT_EQ(vertex.m_dwg.owner.code, 8);
  CDB_ENTITY se{};
  se.common.type = CDB_SEQEND;
  CR13EntSeqend seqend(&d);
  d.GetHeader()->SetHandSeed("2A");
  // The previous entity passed in is the vertex, yet the owner is the polyline: 2A less 10 is 20,
  // not the vertex's 21.
  ASSERT_EQ(seqend.SetRecord(&se, &space, &vertex), 1);
  EXPECT_EQ(seqend.m_dwg.owner.code, 12);
  EXPECT_EQ(seqend.m_dwg.owner.value, 10u);
  for (CDB_ENTITY& x : r) KDW_FreeEntityCopy(&x);
}

// DXF polyline runs: a 2D polyline's vertices at its elevation, a 3D
// polyline's at their own z; widths -1 and faces -1 when not given.
TEST(R13Read, PolylineRunsFromDxf) {
  Dxf e;
  e.G(0, "POLYLINE").G(5, "70").G(8, "0").G(66, "1").G(10, "0").G(20, "0").G(30, "2.5").G(70, "1");
  // The vertex's own z of 9 has to lose against the polyline's 2.5, as this polyline is flat. The
  // second run sets flag 8, and there the vertex keeps its z of 5.
  e.G(0, "VERTEX").G(5, "71").G(8, "0").G(10, "1").G(20, "2").G(30, "9").G(42, "0.5");
  e.G(0, "SEQEND").G(5, "72").G(8, "0");
  e.G(0, "POLYLINE").G(5, "73").G(8, "0").G(66, "1").G(70, "8");
  e.G(0, "VERTEX").G(5, "74").G(8, "0").G(100, "AcDb3dPolylineVertex").G(10, "1").G(20, "2").G(30, "5").G(70, "32");
  e.G(0, "SEQEND").G(5, "75").G(8, "0");
  Opened o(Drawing("", e.text));
  ASSERT_EQ(o.load, 1);
  std::vector<CDB_ENTITY> r = Records(o.d);
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].polyline.flags, 1);
  EXPECT_EQ(r[0].polyline.vertices_follow, 1);
  EXPECT_EQ(r[1].vertex.point[2], 2.5);
  EXPECT_EQ(r[1].vertex.elevation, 2.5);
  EXPECT_EQ(r[1].vertex.start_width, -1.0);
  EXPECT_EQ(r[1].vertex.face1, -1);
  EXPECT_EQ(r[1].vertex.bulge, 0.5);
  EXPECT_EQ(r[2].common.type, CDB_SEQEND);
  EXPECT_EQ(r[4].vertex.point[2], 5.0);
  EXPECT_EQ(r[4].vertex.elevation, 5.0);
}

// DIMENSION and LEADER from DXF: the STANDARD style and type 32 by
// default, a leader's vertices only after its count and no more than it,
// the override 77 of its "ACAD" data wherever it stands.
TEST(R13Read, DimensionsAndLeadersFromDxf) {
  Dxf t;
  t.G(0, "TABLE").G(2, "DIMSTYLE").G(5, "A").G(70, "2");
  // A DIMSTYLE gives its handle under group 105 and not 5. STANDARD is second again, so a missing
  // style name and the unknown NOSUCH both have to lead to index 1.
  t.G(0, "DIMSTYLE").G(105, "1D").G(2, "OTHER").G(70, "0");
  t.G(0, "DIMSTYLE").G(105, "1E").G(2, "STANDARD").G(70, "0");
  t.G(0, "ENDTAB");
  Dxf e;
  e.G(0, "DIMENSION").G(5, "70").G(8, "0").G(10, "1").G(20, "2").G(30, "0").G(11, "3").G(21, "4").G(31, "0");
  e.G(0, "DIMENSION").G(5, "71").G(8, "0").G(3, "OTHER").G(70, "33").G(1, "<> mm");
  e.G(0, "DIMENSION").G(5, "72").G(8, "0").G(3, "NOSUCH");
  // The point (9, 9, 9) comes before the count 76 and is dropped, and so is the third point after
  // it, since the count is 2. The vertices lie in one flat array of coordinates, so vertices[5] is
  // the z of the second point.
  e.G(0, "LEADER").G(5, "73").G(8, "0").G(10, "9").G(20, "9").G(30, "9").G(76, "2");
  e.G(10, "1").G(20, "2").G(30, "3").G(10, "4").G(20, "5").G(30, "6").G(10, "7").G(20, "8").G(30, "9").G(74, "1");
  e.G(1001, "ACAD").G(1000, "DSTYLE").G(1002, "{").G(1070, "77").G(1070, "1").G(1002, "}");
  e.G(0, "LEADER").G(5, "74").G(8, "0").G(76, "3").G(10, "1").G(20, "1").G(30, "1").G(74, "0");
  e.G(1001, "ACAD").G(1070, "77").G(1070, "4");
  e.G(0, "LEADER").G(5, "75").G(8, "0");
  Opened o(Drawing("", e.text, "", "AC1012", t.text));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  std::vector<CDB_ENTITY> r = Records(d);
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].dimension.dimtype, 32);
  EXPECT_EQ(r[0].dimension.dimstyle, 1);
  ASSERT_NE(r[0].dimension.text, nullptr);
  EXPECT_STREQ(r[0].dimension.text, "");
  EXPECT_EQ(r[0].dimension.text_point[1], 4.0);
  EXPECT_EQ(r[1].dimension.dimtype, 33);
  EXPECT_EQ(r[1].dimension.dimstyle, 0);
  EXPECT_STREQ(r[1].dimension.text, "<> mm");
  EXPECT_EQ(r[2].dimension.dimstyle, 1);
  const CDB_LEADER_ENTITY_type& two = r[3].leader;
  ASSERT_EQ(two.vertex_count, 2);
  EXPECT_EQ(two.vertices[0], 1.0);
  EXPECT_EQ(two.vertices[5], 6.0);
  // hook_direction is the reverse of group 74: 74 = 1 gives 0 here, and the next leader's 74 = 0
  // gives 1.
  EXPECT_EQ(two.hook_direction, 0);
  EXPECT_EQ(two.point1[0], 1.0);
  EXPECT_EQ(two.point2[2], 1.0);
  EXPECT_EQ(two.dimstyle, 1);
  auto* leader = static_cast<CR13EntLeader*>(d.GetEntitiesList()->GetAt(3));
  EXPECT_EQ(leader->m_override77, 1);
  // Vertices no group fills are zero; the data's first value counts too.
  const CDB_LEADER_ENTITY_type& three = r[4].leader;
  ASSERT_EQ(three.vertex_count, 3);
  EXPECT_EQ(three.vertices[2], 1.0);
  EXPECT_EQ(three.vertices[8], 0.0);
  EXPECT_EQ(three.hook_direction, 1);
  EXPECT_EQ(static_cast<CR13EntLeader*>(d.GetEntitiesList()->GetAt(4))->m_override77, 4);
  EXPECT_EQ(r[5].leader.vertex_count, 0);
  // A leader without "ACAD" data has -1, which tells "no override" from any value the data could
  // set.
  EXPECT_EQ(static_cast<CR13EntLeader*>(d.GetEntitiesList()->GetAt(5))->m_override77, -1);
  for (CDB_ENTITY& y : r) KDW_FreeEntityCopy(&y);
}

TEST(R13Read, ExtendedDataComesBackByApplicationAndValue) {
  Dxf l;
  l.Raw(Line("40", 1)).G(1001, "APP").G(1000, "abc").G(1070, "5");
  Opened o(Drawing("", l.text));
  ASSERT_EQ(o.load, 1);
  CDB_ENTITY e;
  ASSERT_EQ(o.d.FirstEntity(-1), KDW_PackEntityId(-1, 0));
  o.d.GetCurrentEntity(&e);
  CDB_EED_type eed;
  ASSERT_EQ(o.d.GetEED(&e, &eed), 0);
  EXPECT_GT(eed.size, 0);
  // APP is the second APPID record, so its index is 1.
  EXPECT_EQ(o.d.GetFirstAppid(&eed), 1);
  CDB_EED_VALUES v;
  std::vector<short> codes;
  for (short c = o.d.GetFirstValue(&eed, &v); c >= 0; c = o.d.GetNextValue(&eed, &v)) {
    codes.push_back(c);
    if (c == 0) {
      EXPECT_STREQ(v.text, "abc");
    }
    if (c == 70) {
      EXPECT_EQ(v.shortval, 5);
    }
  }
  // A value's code is its DXF group less 1000: 1000 arrives as 0 with the text, 1070 as 70 with
  // the number. An entry of code 81 comes before them, so a loop over the values must expect one
  // more than the file lists.
  EXPECT_EQ(codes, (std::vector<short>{81, 0, 70}));
  EXPECT_EQ(o.d.GetNextValue(&eed, &v), -6);
  EXPECT_EQ(o.d.GetNextAppid(&eed), -6);
  EXPECT_EQ(o.d.GetEED(nullptr, &eed), -123);
}

struct Counter : CLibDrawing {
  Counter() : CLibDrawing(0) {}
  std::vector<short> types;
  void EntityCall(void* record) override { types.push_back(static_cast<CDB_ENTITY*>(record)->common.type); }
};

TEST(R13Read, LoadEntitiesHandsEachEntityOverOnce) {
  TempFolder t;
  Counter lib;
  CR13Drawing d(&lib, 0);
  ASSERT_EQ(d.OpenDXF(t.Put("a.dxf", Drawing("", Line("40", 1) + Line("41", 2))).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  // Handing over empties the list: the second call delivers nothing and the count is 0, without
  // even the ENDBLK. Whoever walks the drawing has to do it before this call.
  d.LoadEntities();
  EXPECT_EQ(lib.types, (std::vector<short>{CDB_LINE, CDB_LINE, CDB_ENDBLK}));
  d.LoadEntities();
  EXPECT_EQ(lib.types.size(), 3u);
  EXPECT_EQ(d.EntityCount(-1), 0);
}

TEST(R13Read, DamagedInputEndsTheReadWithoutHanging) {
  const std::string whole = Drawing("", Line("40", 1));
  // Cut anywhere: the open or the load fails, or reads what is there.
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    Opened o(whole.substr(0, cut));
    if (o.load) {
      EXPECT_GE(o.d.EntityCount(-1), 0);
    }
  }
  // A BLOCKS section that fails (a group 0 that is no BLOCK) fails the load.
  std::string bad = whole;
  // Hits the *PAPER_SPACE block by its handle 1A. The new word has the same five letters, so
  // nothing else in the text shifts.
  bad.replace(bad.find("BLOCK\n5\n1A"), 5, "BOGUS");
  Opened o(bad);
  EXPECT_EQ(o.open, 1);
  EXPECT_EQ(o.load, 0);
}

// The map's pairs of steps of every width (one-byte handle steps with
// offsets of one or two bytes, which the reader takes at once, and longer
// ones, negative ones, a pair ending its section), read as the coders
// read them, the smallest offset kept.
TEST(R13Handles, ObjectMapPairsOfEveryWidthReadAsCoded) {
  // The steps sit on both sides of each width limit. A handle step fits one byte up to 127; an
  // offset loses a bit to its sign and fits one byte up to 63 and two up to 8191, so 64 and 8192
  // are the first values of the next width.
  struct Step {
    uint32_t handle;
    int32_t offset;
  } steps[] = {{1, 100},    {1, 0},    {1, 63},    {1, -63},    {1, 64},     {1, -64},   {2, 8191},
               {1, -8191},  {1, 8192}, {1, -8192}, {127, 5},    {128, 5},    {1, 70000}, {20000, -3},
               {1, -70000}, {1, 1},    {3, -1},    {1, -20000}, {1, 300000}, {1, 2}};
  for (size_t tail : {size_t(0), size_t(1), size_t(4)}) {
    SCOPED_TRACE(tail);
    // The steps, the last `tail` of them on their own in a second section.
    const size_t first = sizeof steps / sizeof steps[0] - tail;
    std::vector<unsigned char> bytes;
    std::vector<KDW_HandlePair> expected;
    int32_t smallest = 0x0FFFFFFF;
    uint32_t h = 0;
    int32_t v = 0;
    for (const auto& [begin, end] : {std::pair<size_t, size_t>{0, first}, {first, first + tail}}) {
      // With tail 0 the second range is empty and must be left out: a section without pairs would
      // have the size 2, which is the mark that ends the map.
      if (begin == end) continue;
      // A section's steps start from nothing: its first is the pair itself.
      std::vector<unsigned char> pairs;
      for (size_t i = begin; i < end; ++i) {
        const uint32_t lastH = i == begin ? 0 : h;
        const int32_t lastV = i == begin ? 0 : v;
        h += steps[i].handle;
        v += steps[i].offset;
        KDW_WriteModularChar(h - lastH, &pairs);
        KDW_WriteSignedModularChar(v - lastV, &pairs);
        expected.push_back({int32_t(h), v});
        smallest = std::min(smallest, v);
      }
      // The size counts its own two bytes and the pairs but not the two check bytes behind them,
      // high byte first. The check bytes added here are arbitrary, and the reader steps over them.
      bytes.push_back(uint8_t((pairs.size() + 2) >> 8));
      bytes.push_back(uint8_t(pairs.size() + 2));
      bytes.insert(bytes.end(), pairs.begin(), pairs.end());
      bytes.insert(bytes.end(), {0xAB, 0xCD});
    }
    bytes.insert(bytes.end(), {0x00, 0x02});
    CHandleMap map;
    ASSERT_EQ(map.ReadObjectMap(bytes.data(), bytes.size()), 1);
    ASSERT_EQ(map.GetCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(map.GetAt(int(i)).key, expected[i].key) << i;
      EXPECT_EQ(map.GetAt(int(i)).value, expected[i].value) << i;
    }
    EXPECT_EQ(map.GetSmallestValue(), smallest);
    EXPECT_EQ(map.GetValue(expected.back().key), expected.back().value);
    // A section that ends inside its first pair (its offset's second byte
    // left out, the check bytes behind) is refused.
    ASSERT_EQ(bytes[3] & 0x80, 0x80);
    const std::vector<unsigned char> cut = {0x00, 0x04, bytes[2], bytes[3], 0x3B, 0x3B, 0x00, 0x02};
    CHandleMap part;
    EXPECT_EQ(part.ReadObjectMap(cut.data(), cut.size()), 0);
  }
}

TEST(R13Handles, ObjectMapSectionsAndModularChars) {
  CHandleMap map;
  // Size 7 leaves five bytes of pairs. 01 02 is handle 1 at 2. In 01 81 01 the handle goes up by 1
  // to 2 and the offset by 1 + 128 = 129, to 131. FF FF are the check bytes, and 00 02 ends the
  // map.
  const unsigned char section[] = {0x00, 0x07, 0x01, 0x02, 0x01, 0x81, 0x01, 0xFF, 0xFF, 0x00, 0x02};
  ASSERT_EQ(map.ReadObjectMap(section, sizeof section), 1);
  ASSERT_EQ(map.GetCount(), 2);
  EXPECT_EQ(map.GetAt(0).key, 1);
  EXPECT_EQ(map.GetAt(0).value, 2);
  EXPECT_EQ(map.GetAt(1).key, 2);
  EXPECT_EQ(map.GetAt(1).value, 131);
  EXPECT_EQ(map.GetValue(2), 131);
  // A section larger than the bytes is refused.
  CHandleMap cut;
  EXPECT_EQ(cut.ReadObjectMap(section, 6), 0);

  for (int count : {600, 1100}) {
    CHandleMap m;
    for (int i = 1; i <= count; ++i) m.Add({i, i * 3});
    std::vector<unsigned char> out;
    m.EncodeObjectMap(&out);
    if (count == 600) {
      // Every pair is one step of 1 and one of 3, a byte each, so 600 pairs take 1200 bytes. With
      // the two size bytes that is 1202, or 04 B2 hex; two check bytes and the four bytes of the
      // empty end section follow.
      ASSERT_EQ(out.size(), 2u + 1200 + 2 + 4);
      EXPECT_EQ(out[0], 0x04);
      EXPECT_EQ(out[1], 0xB2);
      // The section's CRC over its size and pairs, high byte first.
      const uint16_t crc = KDW_DwgCrc(out.data(), 1202);
      EXPECT_EQ(out[1202], crc >> 8);
      EXPECT_EQ(out[1203], crc & 0xFF);
      EXPECT_NE(crc, 0xFFFF);
      EXPECT_EQ(std::vector<unsigned char>(out.end() - 4, out.end()), (std::vector<unsigned char>{0, 2, 1, 0xD0}));
    } else {
      // 1008 pairs (2016 bytes), then the other 92, whose deltas start
      // from 0 again (the first takes 4 bytes).
      EXPECT_EQ((out[0] << 8 | out[1]) - 2, 2016);
      // The second section starts at 2 + 2016 + 2 = 2020. Its first pair is written in full,
      // handle 1009 and value 3027, two bytes each, and the other 91 pairs take two bytes again.
      EXPECT_EQ((out[2020] << 8 | out[2021]) - 2, 4 + 91 * 2);
    }
    CHandleMap back;
    ASSERT_EQ(back.ReadObjectMap(out.data(), out.size()), 1);
    EXPECT_EQ(back.GetCount(), count);
    EXPECT_EQ(back.GetValue(count), count * 3);
  }
  std::vector<unsigned char> b;
  KDW_WriteSignedModularChar(-64, &b);
  KDW_WriteModularChar(129, &b);
  // -64 does not fit beside the sign bit, so its low seven bits go out as 40 + 80 = C0 and the
  // last byte, 40, carries nothing but the sign. 129 is 1 with the continuation bit, 81, and then
  // 1 for the 128.
  EXPECT_EQ(b, (std::vector<unsigned char>{0xC0, 0x40, 0x81, 0x01}));
  size_t at = 0;
  int32_t s = 0;
  const unsigned char minus1[] = {0x41};
  ASSERT_EQ(KDW_ReadSignedModularChar(minus1, 1, &at, &s), 1);
  EXPECT_EQ(s, -1);
  // Both bytes announce another one, so the number never ends inside the input and has to be
  // refused.
  const unsigned char runs[] = {0x81, 0x81};
  at = 0;
  uint32_t u = 0;
  EXPECT_EQ(KDW_ReadModularChar(runs, 2, &at, &u), 0);

  CHandleMap small;
  small.Add({5, 900});
  small.Add({6, 100});
  small.Add({7, 500});
  EXPECT_EQ(small.GetSmallestValue(), 100);
}

TEST(R13Handles, ReferencesTextsAndConversions) {
  struct {
    const char* from;
    const char* to;
    int code;
    uint32_t value;
  } refs[] = {{"1A", "1B", 6, 0},  {"1A", "19", 8, 0},  {"100", "2", 4, 2},
              {"1A", "20", 10, 6}, {"20", "1A", 12, 6}, {"5", "5", 4, 5}};
  // Codes 6 and 8 are the handle just after and just before the source, 10 and 12 add or subtract
  // the value, and 4 gives the target itself. From 1A to 20 the distance 6 is smaller than 20 hex,
  // so it is stored; from 100 to 2 the target is smaller than the distance. Equal handles use the
  // full form.
  for (const auto& r : refs) {
    SCOPED_TRACE(std::string(r.from) + " " + r.to);
    KDW_HandleRef out{0, 0};
    EXPECT_EQ(KDW_HandleOffset(r.from, r.to, &out), 1);
    EXPECT_EQ(out.code, r.code);
    EXPECT_EQ(out.value, r.value);
  }
  // Despite its name it returns 0 for equal handles, with leading zeros and case ignored. A null
  // text counts as different.
  EXPECT_EQ(KDW_HandleTextEqual("00ab", "AB"), 0);
  EXPECT_NE(KDW_HandleTextEqual("ab", "ac"), 0);
  EXPECT_EQ(KDW_HandleTextEqual(nullptr, "1"), 1);
  EXPECT_EQ(KDW_CompareHandleText("1F", "20"), -1);
  // Text without hex digits compares as zero, so "zz" equals "0" and raises no error.
  EXPECT_EQ(KDW_CompareHandleText("zz", "0"), 0);
  double a = 1.5707963267948966;
  KDW_RadToDeg(&a);
  // The conversion divides by 3.14159265359, not by the nearest double to pi. A true quarter turn
  // therefore misses 90 by a hair, while that rounded constant gives exactly 180. Using a better
  // pi would change the angles read from DWG files and fail here.
  EXPECT_EQ(a, 89.99999999999407);
  a = 3.14159265359;
  KDW_RadToDeg(&a);
  EXPECT_EQ(a, 180.0);
  struct {
    const char* text;
    std::vector<unsigned char> bytes;
  } hex[] = {{"ABC", {0xAB, 0x0C}}, {"3f00A1", {0x3F, 0x00, 0xA1}}, {"AB0", {0xAB}}, {"12G4", {0x12}}, {"", {}}};
  for (const auto& h : hex) {
    std::string text = h.text;
    // Filled with EE so that the check after the loop can see whether a byte past the expected
    // ones was written.
    unsigned char out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    KDW_HexToBytes(&text[0], out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + h.bytes.size()), h.bytes) << h.text;
    EXPECT_EQ(out[h.bytes.size()], 0xEE) << h.text;
  }
}

}  // namespace

namespace {

TEST(R13Read, LongListsKeepTheirIdentifiersAndRemovalsStayInside) {
  std::string lines;
  // More than a signed 16-bit number can count, which is the point: the count and the results of
  // GetEntity stop at 32767, while the walk still visits all 40001 entries.
  const int n = 40000;
  lines.reserve(size_t(n) * 90);
  for (int i = 0; i < n; ++i) lines += Line(std::to_string(i + 256), i);
  Opened o(Drawing("", lines));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  // The 16-bit count is capped; identifiers carry the high bits.
  EXPECT_EQ(d.EntityCount(-1), 32767);
  int32_t last = 0, count = 0;
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) last = id, ++count;
  EXPECT_EQ(count, n + 1);
  CDB_ENTITY e;
  // 39999 does not fit a positive short, so its low 16 bits are packed and any higher bits are
  // added separately. The start x, equal to the index, proves that the right entity came back.
  const int32_t id = KDW_PackEntityId(-1, short(39999 & 0xFFFF)) | (39999 >> 16) << 16;
  EXPECT_EQ(d.GetEntity(id, &e), 32767);
  EXPECT_EQ(e.line.start[0], 39999);
  EXPECT_EQ(d.GetEntity(last, &e), 32767);
  EXPECT_EQ(e.common.type, CDB_ENDBLK);
  // Removing the first entity reads nothing outside; the ENDBLK stays.
  CR13EntityList* list = d.GetEntitiesList();
  EXPECT_EQ(list->RemoveEntity(-1), 0);
  CR13Entity* first = list->GetAt(0);
  EXPECT_EQ(list->RemoveEntity(0), 1);
  // RemoveEntity takes the object off the list but does not free it, so the caller has to keep the
  // pointer from before the call and delete it.
  delete first;
  EXPECT_EQ(list->RemoveEntity(list->GetCount() - 1), 0);
  EXPECT_EQ(list->GetAt(0)->Record().line.start[0], 1);
}

TEST(R13Read, NamesFoldAsciiLettersOnlyAndFileNamesHaveAnyLength) {
  // Layers whose names differ in a trail byte that looks like a letter.
  Dxf l;
  // In this double-byte code the second bytes 61 and 41 look like "a" and "A" but belong to two
  // different characters. Folding every byte would make the two names equal. The plain "wall" on
  // the next line must still find WALL.
  l.G(0, "LINE").G(5, "40").G(8, "\x83\x61").G(10, "1").G(20, "0").G(30, "0");
  l.G(0, "LINE").G(5, "41").G(8, "wall").G(10, "2").G(20, "0").G(30, "0");
  std::string text = Drawing("", l.text);
  const std::string table = "0\nLAYER\n5\n21\n2\n\x83\x41\n70\n0\n";
  // Put in before layer "0", so the file's order is WALL, the new layer, "0". The table's own
  // count still says 2, yet all three records are read.
  text.insert(text.find("0\nLAYER\n5\n10"), table);
  Opened o(text,
           "a-file-name-that-is-longer-than-one-hundred-characters-as-linux-paths-often-are-"
           "once-mapped-to-windows-names.dxf");
  ASSERT_EQ(o.load, 1);
  EXPECT_EQ(std::string(o.d.GetFileName()).size() > 100, true);
  CDB_ENTITY e;
  o.d.GetEntity(KDW_PackEntityId(-1, 0), &e);
  EXPECT_EQ(e.common.layer, -1);  // "\x83\x61" is no layer
  o.d.GetEntity(KDW_PackEntityId(-1, 1), &e);
  EXPECT_STREQ(o.d.GetLayerNameAt(e.common.layer), "WALL");
  EXPECT_EQ(o.d.GetTable(51)->FindIndexByName("\x83\x41"), 2);  // after "0" and WALL
  EXPECT_EQ(o.d.GetTable(51)->FindIndexByName("\x83\x61"), -1);
}

TEST(R13Read, ViewingDrawingsOpenAndCloseWithoutKeepingMemory) {
  // Every object is freed in viewing mode too (the leak checker of the
  // sanitizer build sees any that stays).
  const std::string text = Drawing("", Line("40", 1) + Line("41", 2));
  for (int i = 0; i < 20; ++i) {
    TempFolder t;
    // The second argument, 1, turns on viewing mode.
    CR13Drawing d(nullptr, 1);
    ASSERT_EQ(d.OpenDXF(t.Put("v.dxf", text).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDXF(), 1);
    EXPECT_EQ(d.EntityCount(-1), 3);
    EXPECT_EQ(d.CloseDWGFile(), 1);
  }
}

}  // namespace

#include "exchange/interface/cdb.h"

namespace {

TEST(R13Read, TheCInterfaceWalksAnR13Drawing) {
  TempFolder t;
  Dxf b;
  b.G(0, "BLOCK").G(5, "50").G(8, "0").G(2, "DOOR").G(70, "0").G(10, "0").G(20, "0").G(30, "0");
  b.Raw(Line("51", 7)).G(0, "ENDBLK").G(5, "54").G(8, "0");
  const short h =
      CDBStartFileReading(t.Put("c.dxf", Drawing("", Line("40", 1) + Line("41", 2), b.text)).c_str(), nullptr);
  ASSERT_GE(h, 0);
  CDB_ENTITY e;
  std::vector<double> xs;
  for (int32_t id = CDBFirstEntity(h, -1); id >= 0; id = CDBNextEntity(h)) {
    ASSERT_GE(CDBGetCurrentEntity(h, &e), 0);
    if (e.common.type == CDB_LINE) xs.push_back(e.line.start[0]);
    // Freed on every round, as in the C++ walk: the C calls hand out copies too.
    KDW_FreeEntityCopy(&e);
  }
  EXPECT_EQ(xs, (std::vector<double>{1, 2}));
  CDB_STARTBLOCK_ENTITY_type blk;
  ASSERT_EQ(CDBGetFirstBlock(h, &blk), 0);
  EXPECT_STREQ(blk.name, "DOOR");
  // For a block record from the C interface, the caller frees the three texts one by one with
  // delete[].
  delete[] blk.name;
  delete[] blk.name2;
  delete[] blk.xref_path;
  CDB_VAR_VALUE_type v{};
  EXPECT_EQ(CDBGetVariableValue(h, const_cast<char*>("acadver"), &v), 7);
  EXPECT_STREQ(v.text, "AC1012");
  EXPECT_EQ(CDBEndOperation(h), 0);
}

}  // namespace

namespace {

TEST(R13Read, RecordsTakenInForWritingAreLinkedInTheirBlock) {
  Dxf h;
  h.G(9, "$HANDSEED").G(5, "FF");
  Opened o(Drawing(h.text, Line("40", 1)));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  CR13TableRecord owner(&d, 49);
  owner.SetName("DOOR");
  owner.SetHandle("60");
  CDB_ENTITY in;
  d.GetEntity(KDW_PackEntityId(-1, 0), &in);
  in.common.layer = 1;
  in.common.ltype = -1;
  CR13EntLine first(&d), second(&d), bad(&d);
  ASSERT_EQ(first.SetRecord(&in, &owner, nullptr), 1);
  EXPECT_STREQ(first.GetHandle(), "FF");
  EXPECT_STREQ(first.GetLayerHandle(), "20");
  EXPECT_STREQ(first.GetLtypeHandle(), "-1");
  EXPECT_EQ(first.m_dwg.ltypeByLayer, 1);
  EXPECT_EQ(first.Record().line.start[0], 1);
  // The seed is moved on by the caller. Without this call the second line would take FF as well.
  d.GetHeader()->NextHandle();
  in.common.ltype = 3;
  ASSERT_EQ(second.SetRecord(&in, &owner, &first), 1);
  EXPECT_STREQ(second.GetHandle(), "100");
  EXPECT_STREQ(second.GetLtypeHandle(), "30");
  // Passing the first line as the previous entity links both ways in one call: FF to 100 is the
  // next handle (code 6), and 100 back to FF the one before (code 8). The owner record is brought
  // up to date at the same time, its first and last entity becoming FF and 100.
  EXPECT_EQ(first.m_dwg.next.code, 6);
  EXPECT_EQ(second.m_dwg.previous.code, 8);
  EXPECT_EQ(owner.m_firstEntity.value, 0xFFu);
  EXPECT_EQ(owner.m_lastEntity.value, 0x100u);
  // Not a space: the owner reference (0x100 to 0x60 is further than 0x60).
  EXPECT_EQ(second.m_dwg.hasOwner, 1);
  EXPECT_EQ(second.m_dwg.owner.code, 4);
  EXPECT_EQ(second.m_dwg.owner.value, 0x60u);
  in.common.layer = 5;
  EXPECT_EQ(bad.SetRecord(&in, &owner, nullptr), 0);
  // The layer is checked against its table and gives -427; a linetype past its table gives -428
  // below. After a refusal the entity has no layer handle at all, not a half-filled one.
  EXPECT_EQ(d.GetError(), -427);
  in.common.layer = 0;
  in.common.ltype = 9;
  EXPECT_EQ(bad.SetRecord(&in, &owner, nullptr), 0);
  EXPECT_EQ(d.GetError(), -428);
  EXPECT_EQ(bad.GetLayerHandle(), nullptr);
  // Each pair of calls must add up to 0. Of the doubles tried, 0, 1, -0.0 and even NaN count as
  // not full and -1.0 as full; for the whole numbers it is 1 that is full and -1 and 0 that are
  // not.
  EXPECT_EQ(CR13Entity::IsFullDouble(0.0) + CR13Entity::IsFullDouble(1.0), 0);
  EXPECT_EQ(CR13Entity::IsFullDouble(-1.0), 1);
  EXPECT_EQ(CR13Entity::IsFullDouble(std::nan("")) + CR13Entity::IsFullDouble(-0.0), 0);
  EXPECT_EQ(CR13Entity::IsFullLong(-1) + CR13Entity::IsFullLong(0), 0);
  EXPECT_EQ(CR13Entity::IsFullLong(1), 1);
  // A block record taken in keeps copies of the caller's texts.
  CDB_STARTBLOCK_ENTITY_type b{};
  char name[] = "NEW";
  b.name = name;
  b.layer = 0;
  b.ltype = -1;
  CR13EntBlock block(&d);
  ASSERT_EQ(block.SetRecord(reinterpret_cast<CDB_ENTITY*>(&b), &owner, nullptr), 1);
  EXPECT_NE(block.Record().block.name, name);
  EXPECT_STREQ(block.GetName(), "NEW");
  // The caller left the type at 0 here; the entity sets CDB_BLOCK itself.
  EXPECT_EQ(block.Record().common.type, CDB_BLOCK);
}

}  // namespace

namespace {

std::string PaperLine(const std::string& handle, double x) {
  Dxf d;
  d.G(0, "LINE").G(5, handle).G(67, "1").G(8, "0");
  d.G(10, std::to_string(x)).G(20, "2").G(30, "0").G(11, "3").G(21, "4").G(31, "0");
  return d.text;
}

// The start x of each entity the walk of the entities section gives.
std::vector<double> WalkXs(CR13Drawing& d) {
  std::vector<double> xs;
  CDB_ENTITY e;
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
    d.GetCurrentEntity(&e);
    // An ENDBLK has no start point, so it is shown as -1, a value none of the lines uses.
    xs.push_back(e.common.type == CDB_ENDBLK ? -1 : e.line.start[0]);
  }
  return xs;
}

TEST(R13Lists, TheEntityFilterStepsOverWhatItsMasksSelect) {
  Opened o(Drawing("", Line("40", 1) + PaperLine("41", 2) + Line("42", 3)));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  // Layer "0" stands first after loading; WALL (colour 3) is the second.
  CR13TableRecord* wall = d.GetTable(51)->GetRecordAt(d.GetTable(51)->FindIndexByName("WALL"));
  ASSERT_NE(wall, nullptr);
  struct Case {
    // layer and space are bit masks naming what the walk leaves out, not what it keeps. In space,
    // 1 drops paper space and 2 model space. The lines at 1 and 3 lie on WALL; the one at 2 lies
    // on layer "0" in paper space.
    short layer, space;
    unsigned char wallFlags;
    int16_t wallColor;
    std::vector<double> xs;
  } cases[] = {
      {0, 0, 0, 3, {1, 2, 3, -1}},  // no filter: everything, ENDBLK last
      {0, 1, 0, 3, {1, 3, -1}},     // paper space skipped
      {0, 2, 0, 3, {2}},            // model space skipped (the ENDBLK too)
      {1, 0, 0, -3, {2, -1}},       // layers that are off
      {2, 0, 0, -3, {1, 3}},        // layers that are on
      {4, 0, 1, 3, {2, -1}},        // frozen
      {8, 0, 4, 3, {2, -1}},        // locked
      {8, 0, 1, 3, {1, 2, 3, -1}},  // frozen is not locked
  };
  for (const Case& c : cases) {
    // The filter reads the layer's state from its record during the walk, so changing WALL here is
    // enough: a negative colour means off, bit 1 of the flags frozen and bit 4 locked. Layer "0"
    // stays on, and the ENDBLK goes with it when layers that are on are dropped.
    wall->Layer().flags = c.wallFlags;
    wall->Layer().color = c.wallColor;
    d.SetEntityFilter(c.layer, c.space);
    EXPECT_EQ(WalkXs(d), c.xs) << c.layer << " " << c.space;
  }
  // Everything filtered: the walk has nothing, GotoEntity refuses.
  d.SetEntityFilter(0, 3);
  EXPECT_EQ(d.FirstEntity(-1), -133);
  EXPECT_EQ(d.GetEntitiesList()->GetCurrent(), nullptr);
  d.SetEntityFilter(0, 0);
}

TEST(R13Lists, BlockAndEntityListMembers) {
  Dxf blocks;
  blocks.G(0, "BLOCK").G(5, "50").G(8, "0").G(2, "DOOR").G(70, "0").G(10, "0").G(20, "0").G(30, "0");
  blocks.Raw(Line("51", 9)).G(0, "ENDBLK").G(5, "52").G(8, "0");
  blocks.G(0, "BLOCK").G(5, "53").G(8, "0").G(2, "WINDOW").G(70, "0").G(10, "0").G(20, "0").G(30, "0");
  blocks.G(0, "ENDBLK").G(5, "54").G(8, "0");
  Opened o(Drawing("", Line("40", 1) + PaperLine("41", 2) + Line("42", 3), blocks.text));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  CR13BlockList* bl = d.GetBlockList();
  ASSERT_EQ(bl->GetCount(), 2);
  EXPECT_EQ(bl->HasModelAndPaperSpace(), 0);
  ASSERT_NE(bl->GetLast(), nullptr);
  EXPECT_STREQ(bl->GetCurrent()->GetBlockEntity()->GetName(), "WINDOW");
  // After loading, the last block read is the current one. Stepping on from there returns null and
  // leaves the position where it was.
  EXPECT_EQ(d.GetCurBlock(), 1);
  EXPECT_EQ(bl->GetNext(), nullptr);
  EXPECT_EQ(bl->m_current, 1);
  // The space blocks back in the list: both found, the added one current.
  auto* model = new CR13Block(&d);
  // The spaces are recognised here whatever the case of their letters, and both have to be present
  // before HasModelAndPaperSpace says yes.
  const char* names[] = {"*Model_Space", "*PAPER_SPACE"};
  CDB_STARTBLOCK_ENTITY_type rec{};
  rec.name = const_cast<char*>(names[0]);
  model->GetBlockEntity()->CopyIn(&rec, nullptr);
  EXPECT_EQ(bl->Add(model), 2);
  EXPECT_EQ(bl->HasModelAndPaperSpace(), 0);
  auto* paper = new CR13Block(&d);
  rec.name = const_cast<char*>(names[1]);
  paper->GetBlockEntity()->CopyIn(&rec, nullptr);
  EXPECT_EQ(bl->Add(paper), 3);
  EXPECT_EQ(bl->m_current, 3);
  EXPECT_EQ(bl->HasModelAndPaperSpace(), 1);

  CR13EntityList* list = d.GetEntitiesList();
  ASSERT_EQ(list->GetCount(), 4);
  EXPECT_STREQ(list->GetFirst()->GetHandle(), "40");
  EXPECT_STREQ(list->GetNext()->GetHandle(), "41");
  // Handles are compared as numbers, so leading zeros make no difference.
  EXPECT_EQ(list->FindByHandle("0042"), list->GetAt(2));
  EXPECT_EQ(list->FindByHandle("43"), nullptr);
  list->GoTo(3);
  EXPECT_EQ(list->GetNext(), nullptr);
  EXPECT_EQ(list->m_current, 3);
  CR13Entity* third = list->GetAt(2);
  EXPECT_EQ(list->RemoveByHandle(0x42), 1);
  EXPECT_EQ(list->RemoveByHandle(0x42), 0);
  delete third;
  ASSERT_EQ(list->GetCount(), 3);
  // Paper-space entities move to the front of the target block's list.
  list->MovePaperSpaceEntities(paper);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_STREQ(list->GetAt(0)->GetHandle(), "40");
  CR13EntityList* moved = paper->GetEntityList();
  ASSERT_EQ(moved->GetCount(), 1);
  EXPECT_STREQ(moved->GetAt(0)->GetHandle(), "41");
}

TEST(R13Lists, KindSettersLeaveTheOutputFormAlone) {
  CR13Drawing d(nullptr, 0);
  // The call with the base class's name sets the output form, which GetBinaryDxf reads. The
  // same-named setters of CR13Drawing change the kind of file instead, which GetFileKind reads;
  // switching a kind off leaves -1.
  d.CBaseDrawing::SetBinaryDxf(1);
  d.SetAsciiDxf(1);
  EXPECT_TRUE(d.IsAsciiDxf());
  d.SetBinaryDxf(1);
  EXPECT_TRUE(d.IsBinaryDxf());
  d.SetBinaryDxf(0);
  EXPECT_EQ(d.GetFileKind(), -1);
  d.SetDwg(1);
  EXPECT_TRUE(d.IsDwg());
  d.SetDwg(0);
  EXPECT_EQ(d.GetFileKind(), -1);
  EXPECT_EQ(d.GetBinaryDxf(), 1);
}

TEST(R13Lists, ExternalReferenceSymbolsArePrefixedAndRemoved) {
  Opened o(Drawing("", Line("40", 1)));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  CR13SymbolTable* layers = d.GetTable(51);
  // "ポ" has "|" as its trail byte: not a reference's name.
  auto* kana = new CR13TableRecord(&d, 51);
  kana->SetName("\x83\x7C");
  kana->SetHandle("77");
  layers->AddTail(kana);
  const short n = layers->GetCount();
  d.RemoveXrefSymbols();
  EXPECT_EQ(layers->GetCount(), n);
  // Each layer and linetype name gets "PLAN|" put in front, and looking it up still ignores case.
  // That bar is what RemoveXrefSymbols goes by, so the second call empties both tables, including
  // layer "0" and the added layer, which now has a real bar in its name.
  d.PrefixSymbolNames("PLAN");
  EXPECT_EQ(layers->FindIndexByName("WALL"), -1);
  EXPECT_GE(layers->FindIndexByName("plan|wall"), 0);
  EXPECT_EQ(d.GetTable(57)->FindIndexByName("DASHED"), -1);
  // APPID and VPORT keep their names.
  EXPECT_GE(d.GetTable(67)->FindIndexByName("APP"), 0);
  EXPECT_GE(d.GetTable(65)->FindIndexByName("*ACTIVE"), 0);
  d.RemoveXrefSymbols();
  EXPECT_EQ(layers->GetCount(), 0);
  EXPECT_EQ(d.GetTable(57)->GetCount(), 0);
  EXPECT_EQ(d.GetTable(67)->GetCount(), 2);
  EXPECT_EQ(d.GetTable(65)->GetCount(), 1);
}

// A drawing read from DXF whose links are then those of a DWG: the handles
// 40, 41, 42 in the object map and in model space.
struct DwgLinked : Opened {
  CR13TableRecord* space = nullptr;
  DwgLinked() : Opened(Drawing("", Line("40", 1) + Line("41", 2) + Line("42", 3))) {
    // Set only after the DXF has been loaded, since removal mends chains and the object map for a
    // DWG. The map's values are made-up offsets; the tests look at the keys and the count.
    d.SetDwg(1);
    space = new CR13BlockRecord(&d);
    space->SetName("*MODEL_SPACE");
    space->SetHandle("1E");
    d.SetSpaceRecord(0, space);
    for (int h : {0x40, 0x41, 0x42}) d.GetObjectMap()->Add({h, h * 10});
  }
  CR13EntityList* List() { return d.GetEntitiesList(); }
};

TEST(R13Lists, RemovingADwgEntityClosesItsChain) {
  struct Case {
    uint32_t first, last;  // the owner's references before
    int index;             // removed
    uint32_t firstAfter, lastAfter;
  } cases[] = {
      {0x40, 0x42, 0, 0x41, 0x42},  // the first: its successor is first
      {0x40, 0x42, 2, 0x40, 0x41},  // the last: its predecessor is last
      {0x40, 0x42, 1, 0x40, 0x42},  // between: the neighbours link each other
      {0x41, 0x41, 1, 0, 0},        // the only one of its block
      {0x40, 0x40, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DwgLinked o;
    ASSERT_EQ(o.load, 1);
    CR13EntityList* list = o.List();
    // Code 4 stores the handle itself, so the values in the table can be compared directly. Where
    // first and last are equal, the block has a single entity, although the list still holds the
    // others.
    o.space->m_firstEntity = {4, c.first};
    o.space->m_lastEntity = {4, c.last};
    CR13Entity* prev = list->GetAt(c.index - 1);
    CR13Entity* next = list->GetAt(c.index + 1);
    // Set beforehand so that the test can see the mark cleared on both neighbours once they are
    // linked to each other.
    if (prev) prev->m_dwg.noLinks = 1;
    if (next) next->m_dwg.noLinks = 1;
    CR13Entity* gone = list->GetAt(c.index);
    const uint32_t handle = uint32_t(0x40 + c.index);
    ASSERT_EQ(list->RemoveEntity(c.index), 1);
    delete gone;
    EXPECT_EQ(o.space->m_firstEntity.value, c.firstAfter) << c.index;
    EXPECT_EQ(o.space->m_lastEntity.value, c.lastAfter) << c.index;
    EXPECT_EQ(o.d.GetObjectMap()->Find(int32_t(handle)), nullptr);
    EXPECT_EQ(o.d.GetObjectMap()->GetCount(), 2);
    if (c.index == 1 && c.first != c.last) {
      // 40 -> 42: two on from the source (code 10); 42 -> 40: code 12.
      EXPECT_EQ(prev->m_dwg.next.code, 10);
      EXPECT_EQ(prev->m_dwg.next.value, 2u);
      EXPECT_EQ(next->m_dwg.previous.code, 12);
      EXPECT_EQ(next->m_dwg.previous.value, 2u);
      EXPECT_EQ(prev->m_dwg.noLinks + next->m_dwg.noLinks, 0);
    }
    if (c.index == 0 && c.first != c.last) {
      EXPECT_EQ(next->m_dwg.previous.value, 0u);
    }
    if (c.index == 2) {
      EXPECT_EQ(prev->m_dwg.next.code, 4);
    }
  }
  // The ENDBLK stays, and an explicit owner is the one updated.
  DwgLinked o;
  CR13EntityList* list = o.List();
  EXPECT_EQ(list->RemoveEntity(list->GetCount() - 1), 0);
  CR13TableRecord door(&o.d, 49);
  door.SetName("DOOR");
  door.m_firstEntity = door.m_lastEntity = {4, 0x40};
  CR13Entity* gone = list->GetAt(0);
  ASSERT_EQ(list->RemoveEntity(0, &door), 1);
  delete gone;
  EXPECT_EQ(door.m_firstEntity.value, 0u);
  // Never set in this fresh drawing, so 0 shows that the model space record was left alone when an
  // owner was passed.
  EXPECT_EQ(o.space->m_firstEntity.value, 0u);
  EXPECT_EQ(list->GetCount(), 3);
}

TEST(R13Lists, NewBlocksLinkTheirBlockAndEndblk) {
  Dxf h;
  h.G(9, "$HANDSEED").G(5, "FF");
  Opened o(Drawing(h.text, ""));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  struct Case {
    const char* name;
    // Unlike the block list's check, this one minds the case: "*model_space" is treated as a
    // user's block and gets an owner reference.
    int model, paper, hasOwner;
  } cases[] = {{"*MODEL_SPACE", 1, 0, 0}, {"*PAPER_SPACE", 0, 1, 0}, {"*model_space", 0, 0, 1}, {"DOOR", 0, 0, 1}};
  for (const Case& c : cases) {
    CR13TableRecord record(&d, 49);
    record.SetName(c.name);
    record.SetHandle("60");
    char path[] = "C:\\x.dwg";
    char name[] = "DOOR";
    CDB_STARTBLOCK_ENTITY_type in{};
    in.layer = 1;
    in.ltype = -1;
    in.name = in.name2 = name;
    in.xref_path = path;
    const int before = d.GetObjectMap()->GetCount();
    CR13EntBlock block(&d);
    ASSERT_EQ(block.LinkBlockRecord(&in, &record), 0);
    EXPECT_STREQ(block.GetName(), "DOOR");
    EXPECT_NE(block.Record().block.name, name);
    EXPECT_STREQ(block.Record().block.xref_path, path);
    EXPECT_STREQ(block.GetHandle(), "FF");
    EXPECT_STREQ(block.GetLayerHandle(), "20");
    EXPECT_STREQ(block.GetLtypeHandle(), "-1");
    EXPECT_EQ(block.m_dwg.modelSpaceBit, c.model) << c.name;
    EXPECT_EQ(block.m_dwg.paperSpaceBit, c.paper) << c.name;
    EXPECT_EQ(block.m_dwg.hasOwner, c.hasOwner) << c.name;
    EXPECT_EQ(block.m_dwg.owner.code, 4);
    EXPECT_EQ(block.m_dwg.owner.value, 0x60u);
    EXPECT_EQ(block.m_dwg.dataBits, 0x8059u);
    EXPECT_EQ(block.m_dwg.xdictionary.code, 3);
    // Two ENDBLKs of one block (the list's and the BLOCK's copy) share a handle.
    d.GetHeader()->NextHandle();
    CR13EntEndblk end1(&d), end2(&d);
    ASSERT_EQ(end1.LinkEndblkRecord(&in, &record), 0);
    ASSERT_EQ(end2.LinkEndblkRecord(&in, &record), 0);
    EXPECT_STREQ(end1.GetHandle(), "100");
    EXPECT_EQ(end1.m_dwg.dataBits, 0x8024u);
    EXPECT_EQ(end1.m_dwg.modelSpaceBit, c.model);
    // Three entities were linked but the map grew by two, since both ENDBLKs carry handle 100 and
    // share one entry.
    EXPECT_EQ(d.GetObjectMap()->GetCount(), before + 2);
    EXPECT_NE(d.GetObjectMap()->Find(0xFF), nullptr);
    EXPECT_NE(d.GetObjectMap()->Find(0x100), nullptr);
    // Each case starts over with an empty map and the seed at FF, so the expected handles and
    // counts are the same for all four.
    d.GetObjectMap()->RemoveAll();
    d.GetHeader()->SetHandSeed("FF");
  }
  CR13TableRecord record(&d, 49);
  CDB_STARTBLOCK_ENTITY_type in{};
  in.layer = 7;
  CR13EntBlock bad(&d);
  EXPECT_EQ(bad.LinkBlockRecord(&in, &record), -123);
  EXPECT_EQ(d.GetError(), -427);
  in.layer = 0;
  in.ltype = 9;
  CR13EntEndblk badEnd(&d);
  EXPECT_EQ(badEnd.LinkEndblkRecord(&in, &record), -123);
  EXPECT_EQ(d.GetError(), -428);
  EXPECT_EQ(badEnd.GetLayerHandle(), nullptr);
}

}  // namespace

// ---- Faces, solids, points, rays, multilines, multiline texts, OLE frames ----

namespace {

std::string Styles() {
  Dxf t;
  t.G(0, "TABLE").G(2, "STYLE").G(5, "3").G(70, "2");
  t.G(0, "STYLE").G(5, "11").G(2, "NOTES").G(70, "0").G(40, "0").G(41, "1").G(3, "txt");
  t.G(0, "STYLE").G(5, "13").G(2, "STANDARD").G(70, "0").G(40, "0").G(41, "1").G(3, "txt");
  t.G(0, "ENDTAB");
  return t.text;
}

std::string Acis(const std::string& name, const std::string& handle) {
  Dxf d;
  d.G(0, name).G(5, handle).G(8, "WALL").G(100, "AcDbModelerGeometry").G(70, "1");
  // The lines of the model come under both 1 and 3, and each becomes one line of the stored text.
  // The extrusion groups are there to be ignored.
  d.G(1, "a").G(3, "b").G(1, "c").G(210, "0").G(220, "0").G(230, "-1");
  return d.text;
}

TEST(R13Read, FacesSolidsPointsAndRaysFromDxf) {
  Dxf e;
  // Only three corners are given; the fourth has to come out as zeros and not as a copy of the
  // third.
  e.G(0, "3DFACE").G(5, "60").G(8, "0").G(38, "9").G(10, "1").G(20, "2").G(30, "3").G(11, "4").G(21, "5");
  e.G(31, "6").G(12, "7").G(22, "8").G(32, "9").G(70, "5");
  e.Raw(Acis("3DSOLID", "61") + Acis("region", "62") + Acis("BODY", "63"));
  // For a point the two values stay apart: 38 gives the elevation, 5, and the z of the point
  // remains 2. The ray after it has an extrusion that must not be taken over.
  e.G(0, "POINT").G(5, "64").G(8, "0").G(10, "1").G(20, "2").G(30, "2").G(38, "5").G(50, "90");
  e.G(0, "ray").G(5, "65").G(8, "0").G(10, "1").G(20, "1").G(30, "0").G(11, "0").G(21, "1").G(31, "0");
  e.G(210, "0").G(220, "0").G(230, "-1");
  Opened o(Drawing("", e.text));
  ASSERT_EQ(o.load, 1);
  std::vector<CDB_ENTITY> r = Records(o.d);
  ASSERT_EQ(r.size(), 7u);
  const CDB_3DFACE_ENTITY_type& f = r[0].face3d;
  EXPECT_EQ(f.type, CDB_3DFACE);
  EXPECT_EQ(f.corner3[2], 9.0);
  EXPECT_EQ(f.corner4[0], 0.0);
  EXPECT_EQ(f.corner4[2], 0.0);
  EXPECT_EQ(f.invisible_edges, 5);
  EXPECT_EQ(f.elevation, 9.0);
  const short acisTypes[] = {CDB_3DSOLID, CDB_REGION, CDB_BODY};
  const short dwgTypes[] = {38, 37, 39};
  for (int i = 0; i < 3; ++i) {
    const CDB_REGION_ENTITY_type& a = r[size_t(1 + i)].region;
    EXPECT_EQ(a.type, acisTypes[i]);
    EXPECT_EQ(o.d.GetEntitiesList()->GetAt(1 + i)->m_dwgType, dwgTypes[i]);
    EXPECT_EQ(a.modeler_version, 1);
    ASSERT_NE(a.acis_data, nullptr);
    EXPECT_STREQ(a.acis_data, "a\r\nb\r\nc\r\n");
    EXPECT_EQ(a.layer, 1);
    // These take no extrusion groups.
    EXPECT_EQ(a.extrusion[2], 1.0);
  }
  EXPECT_EQ(r[4].point.xaxis_angle, 90.0);
  EXPECT_EQ(r[4].point.point[2], 2.0);
  EXPECT_EQ(r[4].point.elevation, 5.0);
  EXPECT_EQ(r[5].ray.type, CDB_RAY);
  EXPECT_EQ(r[5].ray.direction[1], 1.0);
  EXPECT_EQ(r[5].ray.extrusion[2], 1.0);
  std::vector<short> numbers;
  for (int i = 0; i < 6; ++i) numbers.push_back(o.d.GetEntitiesList()->GetAt(i)->m_dwgType);
  EXPECT_EQ(numbers, (std::vector<short>{28, 38, 37, 39, 27, 40}));
  for (CDB_ENTITY& y : r) KDW_FreeEntityCopy(&y);

  // Viewing mode keeps no model text, but its version.
  TempFolder t;
  CR13Drawing v(nullptr, 1);
  ASSERT_EQ(v.OpenDXF(t.Put("v.dxf", Drawing("", Acis("3DSOLID", "61"))).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(v.LoadDXF(), 1);
  CDB_ENTITY x;
  ASSERT_GE(v.FirstEntity(-1), 0);
  v.GetCurrentEntity(&x);
  EXPECT_EQ(x.region.acis_data, nullptr);
  EXPECT_EQ(x.region.modeler_version, 1);
  v.CloseDWGFile();
}

TEST(R13Read, SolidsAndOleFramesNeverReachTheCaller) {
  TempFolder t;
  Counter lib;
  CR13Drawing d(&lib, 0);
  Dxf ole;
  ole.G(0, "OLE2FRAME").G(5, "66").G(8, "0").G(70, "2").G(90, "2").G(310, "ABCD");
  const std::string text =
      Drawing("", Line("40", 1) + Acis("REGION", "41") + Acis("3DSOLID", "42") + Acis("BODY", "43") + ole.text);
  ASSERT_EQ(d.OpenDXF(t.Put("a.dxf", text).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  // The six are the line, the four entities held back and the ENDBLK. They are all in the drawing;
  // the filter works at the moment of handing over.
  EXPECT_EQ(d.EntityCount(-1), 6);
  d.LoadEntities();
  EXPECT_EQ(lib.types, (std::vector<short>{CDB_LINE, CDB_ENDBLK}));
}

TEST(R13Read, MultilinesKeepWhatTheirCountsAllow) {
  // Element groups: 74 count and its 41s, 75 count and its 42s.
  auto element = [](Dxf& d, int segments, int fills) {
    d.G(74, std::to_string(segments));
    // Writes one 41 more than 74 announces, so each element with segments also tests that the
    // extra value is dropped: with 74 = 3 the values 1 to 3 stay and 4 goes.
    for (int i = 0; i < segments + 1; ++i) d.G(41, std::to_string(i + 1));
    d.G(75, std::to_string(fills));
    for (int i = 0; i < fills; ++i) d.G(42, std::to_string(10 + i));
  };
  auto vertex = [](Dxf& d, int x) {
    d.G(11, std::to_string(x)).G(21, "1").G(31, "0").G(12, "1").G(22, "0").G(32, "0").G(13, "0").G(23, "1");
    d.G(33, "0");
  };
  Dxf e;
  // Two vertices of two elements given three: the third vertex and its
  // groups are passed over. The first element's 74 = 3 has four 41s.
  e.G(0, "MLINE").G(5, "70").G(8, "0").G(100, "AcDbMline").G(2, "STANDARD").G(340, "1C").G(40, "2").G(70, "1");
  e.G(71, "3").G(72, "2").G(73, "2").G(10, "0").G(20, "0").G(30, "0");
  for (int v = 0; v < 3; ++v) {
    vertex(e, v * 10);
    element(e, 3, 0);
    element(e, 0, 2);
  }
  // Three 74 at the first vertex while 73 = 2: no element data from then on.
  e.G(0, "MLINE").G(5, "71").G(8, "0").G(72, "2").G(73, "2");
  vertex(e, 0);
  element(e, 1, 1);
  element(e, 1, 1);
  // The third element is one too many for 73 = 2. What was read before it is kept, as c0[1] shows
  // below, and the next vertex still gets its position, 5, but no segments.
  element(e, 1, 1);
  vertex(e, 5);
  element(e, 2, 0);
  // A count given twice starts over; the style stays unnamed.
  e.G(0, "MLINE").G(5, "72").G(8, "0").G(72, "5").G(73, "1").G(72, "1").G(11, "7");
  Opened o(Drawing("", e.text));
  ASSERT_EQ(o.load, 1);
  std::vector<CDB_ENTITY> r = Records(o.d);
  ASSERT_EQ(r.size(), 4u);
  const CDB_MLINE_ENTITY_type& m = r[0].mline;
  EXPECT_EQ(m.type, CDB_MLINE);
  EXPECT_EQ(o.d.GetEntitiesList()->GetAt(0)->m_dwgType, 47);
  EXPECT_EQ(m.scale, 2.0);
  EXPECT_EQ(m.justification, 1);
  EXPECT_EQ(m.flags, 3);
  ASSERT_EQ(m.vertex_count, 2);
  EXPECT_EQ(m.element_count, 2);
  auto* v = static_cast<CDB_MLINE_VERTEX_type*>(m.vertex_data);
  EXPECT_EQ(v[1].vertex[0], 10.0);
  EXPECT_EQ(v[1].miter[1], 1.0);
  auto* el = static_cast<CDB_MLINE_ELEMENT_type*>(v[0].elements);
  ASSERT_EQ(el[0].segment_count, 3);
  EXPECT_EQ(el[0].segments[2], 3.0);
  EXPECT_EQ(el[0].fill_count, 0);
  EXPECT_EQ(el[0].fills, nullptr);
  EXPECT_EQ(el[1].segment_count, 0);
  EXPECT_EQ(el[1].segments, nullptr);
  ASSERT_EQ(el[1].fill_count, 2);
  EXPECT_EQ(el[1].fills[1], 11.0);
  EXPECT_STREQ(static_cast<CR13EntMline*>(o.d.GetEntitiesList()->GetAt(0))->GetStyleHandle().c_str(), "1C");

  const CDB_MLINE_ENTITY_type& cut = r[1].mline;
  auto* cv = static_cast<CDB_MLINE_VERTEX_type*>(cut.vertex_data);
  auto* c0 = static_cast<CDB_MLINE_ELEMENT_type*>(cv[0].elements);
  EXPECT_EQ(c0[1].segment_count, 1);
  EXPECT_EQ(c0[1].segments[0], 1.0);
  auto* c1 = static_cast<CDB_MLINE_ELEMENT_type*>(cv[1].elements);
  EXPECT_EQ(cv[1].vertex[0], 5.0);
  EXPECT_EQ(c1[0].segment_count, 0);
  EXPECT_EQ(c1[0].segments, nullptr);

  const CDB_MLINE_ENTITY_type& again = r[2].mline;
  ASSERT_EQ(again.vertex_count, 1);
  EXPECT_EQ(static_cast<CDB_MLINE_VERTEX_type*>(again.vertex_data)[0].vertex[0], 7.0);
  EXPECT_EQ(again.style_handle, nullptr);
  EXPECT_EQ(again.mlinestyle, -1);
  for (CDB_ENTITY& y : r) KDW_FreeEntityCopy(&y);
}

TEST(R13Read, MultilineTextsJoinTheirChunksAndTurnByGroup50) {
  Dxf e;
  e.G(0, "mtext").G(5, "80").G(8, "0").G(100, "AcDbMText").G(10, "1").G(20, "2").G(30, "4").G(40, "2.5");
  e.G(41, "30").G(71, "5").G(72, "1").G(3, "ABC").G(1, "DEF").G(210, "0").G(220, "0").G(230, "-1");
  // Group 50 is an angle in degrees and becomes a direction, (0, 1) for 90. Its x comes from a
  // cosine that is not exactly 0, hence the tolerance in the check below.
  e.G(0, "MTEXT").G(5, "81").G(8, "0").G(7, "NOTES").G(50, "90").G(1, "x");
  // Of 50 and 11, the later holds.
  e.G(0, "MTEXT").G(5, "82").G(8, "0").G(7, "NOSUCH").G(50, "90").G(11, "0").G(21, "-1").G(31, "0");
  Opened o(Drawing("", e.text, "", "AC1012", Styles()));
  ASSERT_EQ(o.load, 1);
  std::vector<CDB_ENTITY> r = Records(o.d);
  ASSERT_EQ(r.size(), 4u);
  const CDB_MTEXT_ENTITY_type& m = r[0].mtext;
  EXPECT_EQ(m.type, CDB_MTEXT);
  EXPECT_STREQ(m.text, "ABCDEF");
  EXPECT_EQ(m.style, 1);  // STANDARD
  EXPECT_EQ(m.extrusion[2], 1.0);
  EXPECT_EQ(m.elevation, 0.0);
  EXPECT_EQ(m.point[2], 4.0);
  EXPECT_EQ(m.x_direction[0], 1.0);
  EXPECT_EQ(m.point3[2], 1.0);
  EXPECT_EQ(m.attachment, 5);
  EXPECT_EQ(m.ref_width, 30.0);
  EXPECT_EQ(o.d.GetEntitiesList()->GetAt(0)->m_dwgType, 44);
  EXPECT_EQ(r[1].mtext.style, 0);
  EXPECT_NEAR(r[1].mtext.x_direction[0], 0.0, 1e-15);
  EXPECT_EQ(r[1].mtext.x_direction[1], 1.0);
  // A style name that is not in the table gives -1, while a text that names no style gets
  // STANDARD.
  EXPECT_EQ(r[2].mtext.style, -1);
  EXPECT_EQ(r[2].mtext.x_direction[1], -1.0);
  for (CDB_ENTITY& y : r) KDW_FreeEntityCopy(&y);
}

TEST(R13Read, OleFramesKeepTheirBytesInOrder) {
  // 40000 bytes in 1250 lines of 32; then lines of other lengths and one
  // past the length.
  Dxf e;
  // The length is beyond a 16-bit number, and the byte pattern depends on both line and column, so
  // a lost, repeated or swapped line would change the result.
  e.G(0, "OLE2FRAME").G(5, "90").G(8, "0").G(70, "2").G(90, "40000");
  std::string expect;
  for (int i = 0; i < 1250; ++i) {
    std::string line;
    for (int k = 0; k < 32; ++k) {
      const int b = (i * 7 + k * 13) & 0xFF;
      expect += char(b);
      char h[3];
      std::snprintf(h, sizeof h, "%02X", b);
      line += h;
    }
    e.G(310, line);
  }
  // The first 310 comes before the length and is dropped. Then 2 + 2 + 3 bytes are offered for a
  // length of 5, so the last line gives just its 0E. Hex digits of either case are accepted.
  e.G(0, "OLEFRAME").G(5, "91").G(8, "0").G(310, "FF").G(90, "5").G(310, "0102").G(310, "aBcD").G(310, "0e0F10");
  Opened o(Drawing("", e.text));
  ASSERT_EQ(o.load, 1);
  std::vector<CDB_ENTITY> r = Records(o.d);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].ole2frame.type, CDB_OLE2FRAME);
  EXPECT_EQ(r[0].ole2frame.version, 2);
  ASSERT_EQ(r[0].ole2frame.data_length, 40000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r[0].ole2frame.data), 40000), expect);
  ASSERT_EQ(r[1].ole2frame.data_length, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r[1].ole2frame.data), 5), "\x01\x02\xAB\xCD\x0E");
  EXPECT_EQ(o.d.GetEntitiesList()->GetAt(0)->m_dwgType, 500);
  EXPECT_EQ(o.d.GetEntitiesList()->GetAt(1)->m_dwgType, 500);
  // A length beyond the input's bytes is cut to them.
  Dxf big;
  big.G(0, "OLE2FRAME").G(5, "92").G(8, "0").G(90, "2000000000").G(310, "01");
  Opened o2(Drawing("", big.text));
  ASSERT_EQ(o2.load, 1);
  std::vector<CDB_ENTITY> b = Records(o2.d);
  EXPECT_LT(b[0].ole2frame.data_length, 4096);
  EXPECT_EQ(b[0].ole2frame.data[0], 1);
  for (CDB_ENTITY& y : r) KDW_FreeEntityCopy(&y);
  for (CDB_ENTITY& y : b) KDW_FreeEntityCopy(&y);
}

// The caller's texts, vertices and bytes are copied: the entity keeps
// them after the caller's blocks are gone.
TEST(R13Read, RecordsTakenInCopyTheirTextsListsAndData) {
  Opened o(Drawing("", Line("40", 1), "", "AC1012", Styles()));
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  CR13TableRecord* space = d.GetSpaceRecord(0);
  auto common = [](short type) {
    CDB_ENTITY in;
    // Clears every pointer of the record, so each block below sets just the ones it tests. Layer 1
    // and linetype -1 are values SetRecord accepts.
    std::memset(static_cast<void*>(&in), 0, sizeof in);
    in.common.type = type;
    in.common.layer = 1;
    in.common.ltype = -1;
    return in;
  };
  {
    std::string acis = "line 1\r\nline 2\r\n";
    CDB_ENTITY in = common(CDB_3DSOLID);
    in.region.acis_data = &acis[0];
    CR13Ent3dSolid e(&d);
    ASSERT_EQ(e.SetRecord(&in, space, nullptr), 1);
    // Overwrites the caller's text with the same number of letters. An entity that had kept the
    // pointer would now show a row of x.
    acis.assign(acis.size(), 'x');
    EXPECT_STREQ(e.Record().region.acis_data, "line 1\r\nline 2\r\n");
    in.common.layer = 9;
    CR13EntRegion bad(&d);
    EXPECT_EQ(bad.SetRecord(&in, space, nullptr), 0);
    EXPECT_EQ(d.GetError(), -427);
  }
  {
    std::vector<unsigned char> bytes = {1, 2, 3};
    CDB_ENTITY in = common(CDB_OLE2FRAME);
    in.ole2frame.data = bytes.data();
    in.ole2frame.data_length = 3;
    CR13EntOleFrame e(&d);
    ASSERT_EQ(e.SetRecord(&in, space, nullptr), 1);
    bytes.assign(3, 0);
    ASSERT_EQ(e.Record().ole2frame.data_length, 3);
    EXPECT_EQ(e.Record().ole2frame.data[2], 3);
  }
  {
    double segments[2] = {1.5, 2.5};
    CDB_MLINE_ELEMENT_type element[1] = {{2, segments, 0, nullptr}};
    CDB_MLINE_VERTEX_type vertices[2] = {};
    vertices[0].elements = element;
    // The second vertex has no element list. The copy must leave that pointer null and still take
    // over the position.
    vertices[1].vertex[0] = 8;
    std::string style = "1C";
    CDB_ENTITY in = common(CDB_MLINE);
    in.mline.vertex_count = 2;
    in.mline.element_count = 1;
    in.mline.vertex_data = vertices;
    in.mline.style_handle = &style[0];
    CR13EntMline e(&d);
    ASSERT_EQ(e.SetRecord(&in, space, nullptr), 1);
    segments[1] = 0;
    vertices[1].vertex[0] = 0;
    style = "99";
    const CDB_MLINE_ENTITY_type& m = e.Record().mline;
    auto* v = static_cast<CDB_MLINE_VERTEX_type*>(m.vertex_data);
    ASSERT_NE(v, vertices);
    EXPECT_EQ(v[1].vertex[0], 8.0);
    EXPECT_EQ(v[1].elements, nullptr);
    EXPECT_EQ(static_cast<CDB_MLINE_ELEMENT_type*>(v[0].elements)[0].segments[1], 2.5);
    EXPECT_STREQ(m.style_handle, "1C");
  }
  {
    std::string text = "ABC";
    CDB_ENTITY in = common(CDB_MTEXT);
    in.mtext.text = &text[0];
    in.mtext.height = 2.5;
    in.mtext.style = 1;
    CR13EntMtext e(&d);
    ASSERT_EQ(e.SetRecord(&in, space, nullptr), 1);
    text = "XYZ";
    EXPECT_STREQ(e.Record().mtext.text, "ABC");
    EXPECT_EQ(e.GetStyleHandle(), "13");
    // A negative height: refused with the error as it was.
    d.SetError(0);
    in.mtext.height = -1;
    CR13EntMtext low(&d);
    EXPECT_EQ(low.SetRecord(&in, space, nullptr), 0);
    EXPECT_EQ(d.GetError(), 0);
    in.mtext.height = 1;
    in.mtext.style = 2;  // the count of STYLE records
    CR13EntMtext past(&d);
    EXPECT_EQ(past.SetRecord(&in, space, nullptr), 0);
    EXPECT_EQ(d.GetError(), -429);
  }
}

// Binary DXF: a 310 value is its count and bytes; each adds exactly its
// count, never past the length of group 90.
TEST(R13Read, BinaryOleDataAddsEachValuesBytes) {
  TempFolder t;
  r13test::TableDrawing d;
  std::string in = std::string(KDW_BinaryDxfSentinel, 22);
  in += std::string("\x46\x00\x02\x00", 4);          // 70 2
  in += std::string("\x5A\x00\x1E\x00\x00\x00", 6);  // 90 30
  in += std::string("\x36\x01\x14", 3) + std::string(20, '\x11');
  in += std::string("\x36\x01\x14", 3) + std::string(20, '\x22');
  in += std::string("\x00\x00", 2) + "ENDSEC" + '\0';
  d.Input(t, in, KDW_FILE_BINARY_DXF);
  char name[kDxfValueSize];
  // ReadDxf expects the file to stand behind the sentinel and the entity's name to be in the
  // buffer already. It uses the same buffer to hand back the text of the next group 0, here
  // "ENDSEC", so the buffer needs the full value size.
  ASSERT_EQ(d.GetInFile()->Read(name, 22), 1);
  std::strcpy(name, "OLE2FRAME");
  CR13EntOleFrame e(&d);
  ASSERT_EQ(e.ReadDxf(name), 1);
  EXPECT_STREQ(name, "ENDSEC");
  const CDB_OLE2FRAME_ENTITY_type& o = e.Record().ole2frame;
  EXPECT_EQ(o.version, 2);
  ASSERT_EQ(o.data_length, 30);
  EXPECT_EQ(o.data[19], 0x11);
  EXPECT_EQ(o.data[20], 0x22);
  EXPECT_EQ(o.data[29], 0x22);
}

}  // namespace
