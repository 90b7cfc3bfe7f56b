// The DWG R13 header variables section and object map, read from files
// that make_dwg13.py writes from the format's layouts.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/tests/r13fixture.h"
#include "platform/base/bytes.h"

namespace {

using kadwix_test::TempFolder;

// A drawing whose input is a file make_dwg13.py wrote from the values.
struct DwgPiece {
  // Declared before d, and members are destroyed in reverse order, so the folder outlives the
  // drawing whose input file lies in it.
  TempFolder t;
  CR13Drawing d{nullptr, 0};
  std::string bytes;
  // Result of the last Open. ASSERT_ macros cannot be used in a constructor, so each test checks
  // this flag itself before it reads anything.
  bool made = false;
  DwgPiece(const std::string& kind, const std::string& json) {
    int rc = -1;
    // The JSON goes into the command between single quotes, so no test value may contain a single
    // quote.
    const std::string out =
        r12test::RunScript("exchange/r13/tests/make_dwg13.py", kind + " " + t.Linux("a.dwg") + " '" + json + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    std::ifstream in(t.Linux("a.dwg"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Reopen(bytes);
  }
  // Writes the bytes under a second name and opens that, leaving a.dwg and the bytes member alone.
  // A test can therefore damage a copy of bytes and read it through the same drawing. The file is
  // set on the drawing even when Open did not return 1; made is what tells.
  void Reopen(const std::string& b) {
    auto* f = new CR13DrawingFile;
    made = f->Open(t.Put("b.dwg", b).c_str(), kadwix::CFile::modeRead) == 1;
    d.SetInFile(f);
  }
  // A reference into the drawing's own header, so it shows what ReadDwg and ResolveIndices have
  // stored so far.
  CDB_HEADER_type& Vars() { return *d.GetHeader()->GetVars(); }
};

TEST(R13Dwg, HeaderSectionReadFromItsFirstByteOrRealigned) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  struct Case {
    const char* name;
    const char* json;
    short treedepth;
  } cases[] = {
      {"in step", R"({"treedepth": 3020, "dragmode": 2, "angbase": 0.5, "cecolor": 5, "handseed": "02A1",
                      "clayer": "10", "celtype": "", "insbase": [1, 2, 3], "limmax": [12, 9], "elevation": 4.5,
                      "dimscale": 2.5, "dimsah": 1, "dimclrt": 3, "menu": "acad", "ltscale": 1.0})",
       3020},
      // No 3020 within 896 bits: read on from where TREEDEPTH ended.
      {"another depth", R"({"treedepth": 3000, "dragmode": 2, "angbase": 0.5, "cecolor": 5, "handseed": "02A1",
                            "clayer": "10", "insbase": [1, 2, 3], "limmax": [12, 9], "elevation": 4.5,
                            "dimscale": 2.5, "dimsah": 1, "dimclrt": 3, "menu": "acad", "ltscale": 1.0})",
       3000},
      // Two bytes of something in front: the search finds TREEDEPTH and
      // steps back seven bytes to the section's fields.
      {"realigned", R"({"lead": 16, "treedepth": 3020, "dragmode": 2, "angbase": 0.5, "cecolor": 5,
                        "handseed": "02A1", "clayer": "10", "insbase": [1, 2, 3], "limmax": [12, 9],
                        "elevation": 4.5, "dimscale": 2.5, "dimsah": 1, "dimclrt": 3, "menu": "acad",
                        "ltscale": 1.0})",
       3020},
  };
  // The checked values are the same in the three cases apart from TREEDEPTH, so one list of
  // expectations shows that the fields stay in step however the start of the section was found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgPiece p("file", c.json);
    ASSERT_TRUE(p.made);
    // The header answers 1 for success and 0 for refusal. The symbol tables' ReadDwg is the other
    // way about: 0 is success there.
    ASSERT_EQ(p.d.GetHeader()->ReadDwg(), 1);
    CDB_HEADER_type& h = p.Vars();
    EXPECT_EQ(h.treedepth, c.treedepth);
    EXPECT_EQ(h.dragmode, 2);
    EXPECT_EQ(h.angbase, 0.5);
    EXPECT_EQ(h.ltscale, 1.0);
    EXPECT_EQ(h.cecolor, 5);
    EXPECT_STREQ(h.menu, "acad");
    // Handles come back without leading zeros: 02A1 in the file is the text 2A1, and code that
    // compares handle texts has to use that form.
    EXPECT_STREQ(p.d.GetHeader()->GetHandSeed(), "2A1");
    EXPECT_STREQ(p.d.GetHeader()->GetHandleText(CR13Header::kClayer), "10");
    EXPECT_EQ(h.insbase[2], 3);
    EXPECT_EQ(h.limmax[0], 12);
    EXPECT_EQ(h.elevation, 4.5);
    EXPECT_EQ(h.dimscale, 2.5);
    EXPECT_EQ(h.dimsah, 1);
    EXPECT_EQ(h.dimclrt, 3);
    EXPECT_STREQ(h.acadver, "AC1012");
    EXPECT_STREQ(h.dwgcodepage, "Not implimented");
    // The seed's place in the section: its reference reads there again.
    const uint32_t offset = bytes::Reader(reinterpret_cast<const unsigned char*>(p.bytes.data()) + 26, 4).U32();
    // The reader starts at the section's offset, which the file stores at byte 26, because
    // seedbytepos and seedbitpos count from the section's start and not from the file's.
    CBitReader r(reinterpret_cast<const unsigned char*>(p.bytes.data()) + offset, int32_t(p.bytes.size() - offset));
    r.SetPosition(h.seedbytepos, h.seedbitpos);
    // Steps over the four-bit code that opens a handle reference; ReadHandleText begins at the
    // byte count after it.
    r.ReadBits(4);
    // The text comes as an array the caller must release with delete[], hence the array form of
    // unique_ptr.
    std::unique_ptr<char[]> seed(r.ReadHandleText());
    EXPECT_STREQ(seed.get(), "2A1");
  }
}

TEST(R13Dwg, RealignmentIsBoundedAndIndexesComeFromHandles) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // A lead whose realignment lands short of the fields every time: the
  // search gives up after a few rounds instead of going on for ever.
  DwgPiece p("file", R"({"lead": 8, "treedepth": 3020, "textstyle": "11", "ucsname": "12", "dimtxsty": "11"})");
  ASSERT_TRUE(p.made);
  // Giving up the search is not a failure: the answer is still 1. No field is compared here, since
  // the fields were read out of step.
  EXPECT_EQ(p.d.GetHeader()->ReadDwg(), 1);
  // The same handles without the lead, so the section reads in step and the handles can be
  // resolved.
  DwgPiece q("file", R"({"treedepth": 3020, "textstyle": "11", "ucsname": "12", "dimtxsty": "11"})");
  ASSERT_TRUE(q.made);
  ASSERT_EQ(q.d.GetHeader()->ReadDwg(), 1);
  // 53 is the text style table and 63 the UCS table. OTHER goes in first so that the wanted record
  // stands at index 1; a result of 1 can then be confused neither with a zeroed field nor with the
  // -1 of a missing record.
  for (short type : {53, 63}) {
    auto* other = new CR13TableRecord(&q.d, type);
    other->SetName("OTHER");
    other->SetHandle("7");
    q.d.GetTable(type)->AddTail(other);
    auto* r = new CR13TableRecord(&q.d, type);
    r->SetName("USED");
    // These match the handles in the JSON: 11 for textstyle and dimtxsty, 12 for ucsname.
    r->SetHandle(type == 53 ? "11" : "12");
    q.d.GetTable(type)->AddTail(r);
  }
  // Runs after both the header and the tables are filled. It turns each stored handle into the
  // position of the record with that handle, so records added later would not be seen.
  EXPECT_EQ(q.d.GetHeader()->ResolveIndices(), 1);
  EXPECT_EQ(q.Vars().textstyle, 1);
  EXPECT_EQ(q.Vars().dimtxsty, 1);
  EXPECT_EQ(q.Vars().ucsname, 1);
  // No handle bytes: no record.
  EXPECT_EQ(q.Vars().pucsname, -1);
  EXPECT_EQ(q.Vars().cmlstyle, -1);
}

TEST(R13Dwg, SectionsThatLeaveTheFileAreRefused) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // Pairs of handle and file position. The map stores steps from pair to pair, here +2, +129 and
  // -31 for the positions: 129 does not fit one byte of the coding, and -31 needs its sign.
  DwgPiece p("file", R"({"treedepth": 3020, "map": [[1, 2], [2, 131], [5, 100]]})");
  ASSERT_TRUE(p.made);
  ASSERT_EQ(p.d.GetObjectMap()->ReadObjectMap(p.d.GetInFile()), 1);
  ASSERT_EQ(p.d.GetObjectMap()->GetCount(), 3);
  EXPECT_EQ(p.d.GetObjectMap()->GetValue(2), 131);
  // The smallest file position, 2, and not the smallest handle, which is 1.
  EXPECT_EQ(p.d.GetObjectMap()->GetSmallestValue(), 2);
  // The places of the two section locators' fields in the file head: 26 and 30 are the offset and
  // size of the header section, 44 and 48 those of the object map.
  for (size_t at : {size_t(30), size_t(48), size_t(26), size_t(44)}) {
    SCOPED_TRACE(at);
    std::string b = p.bytes;
    // Low byte first this is 0x7FFFFFF0, still positive as a signed 32-bit number but only 15
    // below its maximum. A bounds check that adds offset and size in 32 bits would overflow and
    // let it through.
    b.replace(at, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    // p.bytes itself stays whole, so each turn has exactly one damaged field.
    p.Reopen(b);
    CHandleMap map;
    const int header = p.d.GetHeader()->ReadDwg(), objects = map.ReadObjectMap(p.d.GetInFile());
    // Only the section whose locator was damaged must be refused; the result of the other one is
    // not checked.
    EXPECT_EQ(at == 30 || at == 26 ? header : objects, 0);
  }
}

}  // namespace

#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13dimension.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13textinsert.h"

namespace {

using Record = r13test::ObjectRecord;

TEST(R13Dwg, EntityRecordsOfTheSimpleCurves) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // No input file is needed: Record::Read gives the drawing one object record at a time and has
  // the entity decode it. The blocks share this drawing, so what one entity sets on it is still
  // there for the next.
  CR13Drawing d(nullptr, 0);
  {
    // Two applications with 1- and 2-byte handles, paper space, a linetype.
    Record r(R"({"type": 19, "handle": "2A", "start": [1, 2, 3], "end": [4, 5, 6.5], "thickness": 2,
                 "extrusion": [0, 0, -1], "eed": [["12", "0003616263"], ["012A", "2805"]], "mode": 1,
                 "bylayer": 0, "ltype": "16", "layer": "2F", "color": 3, "nolinks": 0, "previous": "29"})");
    CR13EntLine e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    CDB_ENTITY& l = e.Record();
    EXPECT_EQ(l.common.type, CDB_LINE);
    EXPECT_EQ(e.m_dwgType, 19);
    EXPECT_STREQ(e.GetHandle(), "2A");
    EXPECT_EQ(l.line.start[2], 3);
    EXPECT_EQ(l.line.end[2], 6.5);
    EXPECT_EQ(l.common.thickness, 2);
    EXPECT_EQ(l.common.extrusion[2], -1);
    EXPECT_EQ(l.common.color, 3);
    // Each application is kept as a marker byte, its handle bytes and its data, without the size
    // words. The first takes 1 + 1 + 5 = 7 bytes, the second 1 + 2 + 2 = 5, so 12 in all.
    EXPECT_EQ(l.common.eed_size, 1 + 1 + 5 + 1 + 2 + 2);
    // The marker holds the reference code 5 in its high half and the number of handle bytes in its
    // low half: 0x51 for handle 12, then 0x52 at index 7 for the two bytes of 012A.
    EXPECT_EQ(l.common.eed[0], 0x51);
    EXPECT_EQ(l.common.eed[7], 0x52);
    EXPECT_EQ(l.common.paperspace, 1);
    // Reading a paper space entity also marks the drawing, not just the entity's own record.
    EXPECT_EQ(d.IsAnyPaperSpace(), 1);
    EXPECT_STREQ(e.GetLayerHandle(), "2F");
    EXPECT_STREQ(e.GetLtypeHandle(), "16");
    EXPECT_EQ(e.m_dwg.previous.value, 0x29u);
    // Only entity mode 0 stores an owner reference. This record has mode 1, so hasOwner stays 0.
    EXPECT_EQ(e.m_dwg.hasOwner, 0);
  }
  {
    // Entity mode 00: a block's entity, its owner read.
    Record r(R"({"type": 17, "handle": "30", "center": [1, 1, 2], "radius": 5, "start": 3.14159265359,
                 "end": 0, "mode": 0, "owner": "1F"})");
    CR13EntArc e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_ARC);
    // The angle given is pi rounded to 3.14159265359, and the result is exactly 180. The
    // conversion to degrees uses that same rounded pi, so the comparison can be exact.
    EXPECT_EQ(e.Record().arc.start_angle, 180.0);
    EXPECT_EQ(e.Record().arc.end_angle, 0.0);
    // The centre's z becomes the entity's elevation; the circle and the ellipse below do the same.
    EXPECT_EQ(e.Record().common.elevation, 2);
    EXPECT_EQ(e.m_dwg.hasOwner, 1);
    EXPECT_EQ(e.m_dwg.owner.value, 0x1Fu);
    // Without a linetype reference in the file the handle text is "-1", in agreement with the
    // index -1 in the record.
    EXPECT_STREQ(e.GetLtypeHandle(), "-1");
    EXPECT_EQ(e.GetRecord()->common.ltype, -1);
  }
  {
    Record r(R"({"type": 35, "center": [0, 0, 4], "major": [2, 0, 0], "ratio": 0.5, "start": 0,
                 "end": 6.283185307179586})");
    CR13EntEllipse e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    // Ellipse parameters stay in radians, unlike the arc's angles, which are turned into degrees.
    EXPECT_EQ(e.Record().ellipse.end_param, 6.283185307179586);
    EXPECT_EQ(e.Record().ellipse.ratio, 0.5);
    EXPECT_EQ(e.Record().common.elevation, 4);
  }
  {
    Record r(R"({"type": 18, "center": [1, 2, 3], "radius": 2.5})");
    CR13EntCircle e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().circle.radius, 2.5);
    EXPECT_EQ(e.Record().common.elevation, 3);
  }
  {
    Record r(R"({"type": 4, "handle": "1E", "name": "DOOR"})");
    CR13EntBlock e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_BLOCK);
    EXPECT_STREQ(e.GetName(), "DOOR");
    // A BLOCK record stores one name, and it fills both name fields.
    EXPECT_STREQ(e.Record().block.name2, "DOOR");
    EXPECT_STREQ(e.GetHandle(), "1E");
  }
  // Extended data whose handle count or size leaves the record: refused.
  {
    Record r(R"({"type": 19, "eed": [["12", "00"]], "count": 96})");
    CR13EntLine e(&d);
    EXPECT_EQ(r.Read(d, e), 0);
  }
  {
    Record r(R"({"type": 19, "eed": [["12", "0028000000000000000000000000000000000000000000000000000000000000"]]})");
    CR13EntLine whole(&d);
    // The record is read whole first, so the refusal below can only come from the shortened size.
    EXPECT_EQ(r.Read(d, whole), 1);
    // The record said to end before the data does.
    r.bytes[0] = 12;
    r.bytes[1] = 0;
    CR13EntLine cut(&d);
    EXPECT_EQ(r.Read(d, cut), 0);
  }
}

// TEXT, ATTRIB, ATTDEF, INSERT, MINSERT and SHAPE bodies with their style
// and block references.
TEST(R13Dwg, EntityRecordsOfTextsAttributesInsertsAndShapes) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  CR13Drawing d(nullptr, 0);
  {
    Record r(R"({"type": 1, "elevation": 2, "insert": [1, 2], "align": [3, 4], "rotation": 1.5707963267948966,
                 "height": 3.5, "width": 0.8, "text": "ABC", "halign": 258, "style": "2B"})");
    CR13EntText e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_TEXT_ENTITY_type& t = e.Record().text;
    EXPECT_EQ(t.type, CDB_TEXT);
    // A true quarter turn comes out a little under 90 because TEXT divides by pi rounded to
    // 3.14159265359. INSERT below gives exactly 90 for the same input, so the two conversions
    // differ and sharing one constant between them would break one of these checks.
    EXPECT_EQ(t.rotation, 89.99999999999407);
    EXPECT_EQ(t.point[2], 2.0);
    EXPECT_EQ(t.align_point[0], 3.0);
    // For TEXT the elevation goes to the insertion point only; the alignment point keeps z 0.
    // ATTRIB below gives both points the same z.
    EXPECT_EQ(t.align_point[2], 0.0);
    EXPECT_EQ(t.height, 3.5);
    // Only the low byte of the stored value counts: 258 is 0x102, which leaves 2.
    EXPECT_EQ(t.halign, 2);
    EXPECT_STREQ(t.value, "ABC");
    EXPECT_EQ(e.GetStyleHandle(), "2B");
  }
  // ATTRIB: elevation code 1 is z 1.0; rotations outside 0..6.4 radians are
  // 0; a first height of 0.0 is read again 8 bytes on.
  struct Case {
    const char* json;
    // What is expected for each elevcode: 0 means a full double follows (4.5 here), 1 stands for
    // 1.0 and 2 for 0.0, with no double stored.
    double z, rotation, oblique, height;
  } cases[] = {
      {R"({"type": 2, "elevcode": 1, "insert": [5, 6], "rotation": -1, "oblique": 7.0, "height": 2})", 1.0, 0, 0, 2},
      {R"({"type": 2, "elevcode": 0, "elevation": 4.5, "rotation": 3.14159265359, "height0": 1, "height": 6})", 4.5,
       180.0, 0, 6},
      {R"({"type": 2, "elevcode": 2, "rotation": 7.0, "height": 1.5})", 0.0, 0, 0, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Puts the fields common to the cases right after the opening brace. The inserted piece has to
    // end in a comma, since the case's own fields follow it.
    Record r(std::string(c.json).insert(1, R"("tag": "NO", "text": "12", "flags": 2, "mode": 0, "owner": "40", )"));
    CR13EntAttrib e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_ATTRIB_ENTITY_type& a = e.Record().attrib;
    EXPECT_EQ(a.type, CDB_ATTRIB);
    EXPECT_EQ(a.point[2], c.z);
    EXPECT_EQ(a.align_point[2], c.z);
    EXPECT_EQ(a.rotation, c.rotation);
    EXPECT_EQ(a.oblique, c.oblique);
    EXPECT_EQ(a.height, c.height);
    EXPECT_STREQ(a.tag, "NO");
    EXPECT_STREQ(a.value, "12");
    EXPECT_EQ(a.flags, 2);
    EXPECT_EQ(e.m_dwg.owner.value, 0x40u);
  }
  {
    Record r(R"({"type": 3, "tag": "T", "text": "D", "prompt": "P?", "rotation": 3.14159265359, "fieldlength": 4})");
    CR13EntAttdef e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_ATTDEF_ENTITY_type& a = e.Record().attdef;
    EXPECT_EQ(a.rotation, 180.0);
    EXPECT_STREQ(a.prompt, "P?");
    EXPECT_STREQ(a.tag, "T");
    EXPECT_STREQ(a.value, "D");
    EXPECT_EQ(a.field_length, 4);
  }
  {
    Record r(R"({"type": 7, "insert": [-6000, -6000, 2], "rotation": 1.5707963267948966, "attribs": 1,
                 "block": "3C", "attribrefs": ["50", "51", "52"]})");
    CR13EntInsert e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_INSERT_ENTITY_type& i = e.Record().insert;
    EXPECT_EQ(i.type, CDB_INSERT);
    EXPECT_EQ(i.rotation, 90.0);
    EXPECT_EQ(i.elevation, 2.0);
    // A plain INSERT stores no array, so the counts are set to 1 instead of being left at 0.
    EXPECT_EQ(i.columns, 1);
    EXPECT_EQ(i.attribs_follow, 1);
    EXPECT_EQ(e.GetBlockHandle(), "3C");
    // With attributes the references after the block are the first attribute, the last one and the
    // SEQEND, so 52 is the third of them.
    EXPECT_EQ(e.m_seqend.value, 0x52u);
    EXPECT_EQ(e.m_dwgType, 7);
  }
  {
    // The same class reads INSERT and MINSERT. Only the object type, 7 or 8, decides whether the
    // array fields are in the record, and m_dwgType keeps it.
    Record r(R"({"type": 8, "columns": 3, "rows": 2, "colspacing": 10, "rowspacing": 5, "block": "3C"})");
    CR13EntInsert e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_INSERT_ENTITY_type& i = e.Record().insert;
    EXPECT_EQ(i.columns, 3);
    EXPECT_EQ(i.rows, 2);
    EXPECT_EQ(i.column_spacing, 10.0);
    EXPECT_EQ(i.row_spacing, 5.0);
    EXPECT_EQ(e.m_dwgType, 8);
    // No attributes, so no such references are stored and the SEQEND stays 0.
    EXPECT_EQ(e.m_seqend.value, 0u);
  }
  {
    // The extrusion's x and y are bit doubles like its z.
    Record r(R"({"type": 33, "insert": [1, 2, 3], "size": 4, "number": 7, "extrusion": [0.6, 0, 0.8]})");
    CR13EntShape e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_SHAPE_ENTITY_type& sh = e.Record().shape;
    EXPECT_EQ(sh.type, CDB_SHAPE);
    EXPECT_EQ(sh.shape_number, 7);
    EXPECT_EQ(sh.size, 4.0);
    EXPECT_EQ(sh.extrusion[0], 0.6);
    EXPECT_EQ(sh.extrusion[2], 0.8);
    EXPECT_EQ(sh.elevation, 3.0);
  }
}

// Polyline runs: each kind's flags and counts, and the vertices after a 2D
// polyline at its elevation.
TEST(R13Dwg, EntityRecordsOfPolylineRuns) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // The order of the first two blocks matters: the elevation 3.5 of the 2D polyline is kept on
  // this drawing and used by the vertex read after it. A drawing for each block would lose it.
  CR13Drawing d(nullptr, 0);
  {
    Record r(R"({"type": 15, "flags": 1, "startwidth": 0.5, "endwidth": 0.5, "elevation": 3.5})");
    CR13EntPolyline e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_POLYLINE_ENTITY_type& p = e.Record().polyline;
    EXPECT_EQ(p.type, CDB_POLYLINE);
    EXPECT_EQ(p.flags, 1);
    // A 2D polyline's point holds only its elevation, in z; x and y are 0.
    EXPECT_EQ(p.point[0], 0.0);
    EXPECT_EQ(p.point[2], 3.5);
    EXPECT_EQ(p.vertices_follow, 1);
    EXPECT_EQ(p.start_width, 0.5);
  }
  {
    // A start width below 0 stands for both; the bulge follows it.
    Record r(R"({"type": 10, "flags": 0, "location": [1, 2, 9], "startwidth": -2.5, "bulge": 0.25,
                 "tangent": 3.14159265359, "mode": 0, "owner": "40"})");
    CR13EntVertex e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_VERTEX_ENTITY_type& v = e.Record().vertex;
    EXPECT_EQ(v.type, CDB_VERTEX);
    // One negative width saves storing two: -2.5 gives 2.5 for start and end alike.
    EXPECT_EQ(v.start_width, 2.5);
    EXPECT_EQ(v.end_width, 2.5);
    EXPECT_EQ(v.bulge, 0.25);
    EXPECT_EQ(v.tangent, 180.0);
    // The vertex's own z, 9, is dropped in favour of the polyline's elevation.
    EXPECT_EQ(v.point[2], 3.5);
    EXPECT_EQ(v.elevation, 3.5);
    EXPECT_EQ(e.m_vertexKind, 10);
  }
  {
    Record r(R"({"type": 16, "closed": 1})");
    CR13EntPolyline e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    // The closed flag 1 together with 8, which marks a 3D polyline. The kind is known from the
    // object type and is added while reading.
    EXPECT_EQ(e.Record().polyline.flags, 9);
  }
  {
    Record r(R"({"type": 11, "flags": 0, "location": [1, 2, 3]})");
    CR13EntVertex e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    // The file's flags are 0; 32, the mark of a 3D polyline vertex, comes from the object type.
    // Such a vertex keeps its own z, 3, as its elevation.
    EXPECT_EQ(e.Record().vertex.flags, 32);
    EXPECT_EQ(e.Record().vertex.elevation, 3.0);
  }
  {
    Record r(R"({"type": 29, "vertices": 8, "faces": 6})");
    CR13EntPolyline e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_POLYLINE_ENTITY_type& p = e.Record().polyline;
    EXPECT_EQ(p.flags, 64);
    // A polyface mesh has no rows and columns, so the two mesh counts carry its vertices (8) and
    // faces (6).
    EXPECT_EQ(p.mcount, 8);
    EXPECT_EQ(p.ncount, 6);
  }
  {
    Record r(R"({"type": 30, "flags": 32, "m": 3, "n": 4})");
    CR13EntPolyline e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    // The stored 32 is kept and the mesh flag 16 is added: 48.
    EXPECT_EQ(e.Record().polyline.flags, 48);
    EXPECT_EQ(e.Record().polyline.ncount, 4);
  }
  {
    Record r(R"({"type": 13, "flags": 1, "location": [1, 2, 3]})");
    CR13EntVertex e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().vertex.flags, 0);
  }
  {
    Record r(R"({"type": 14, "faces": [1, -2, 3, 0]})");
    CR13EntVertex e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_VERTEX_ENTITY_type& v = e.Record().vertex;
    EXPECT_EQ(v.flags, 128);
    // Face entries are vertex numbers counted from 1. The sign has to survive, as a negative
    // number marks an invisible edge, and a 0 in the fourth place makes the face a triangle.
    EXPECT_EQ(v.face2, -2);
    EXPECT_EQ(v.face4, 0);
  }
  {
    Record r(R"({"type": 6, "mode": 0, "owner": "20"})");
    CR13EntSeqend e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_SEQEND);
    EXPECT_EQ(e.m_dwg.owner.value, 0x20u);
  }
}

// The seven DWG dimension kinds and their types, and leaders, with or
// without vertices, their handles read either way.
TEST(R13Dwg, EntityRecordsOfDimensionsAndLeaders) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  CR13Drawing d(nullptr, 0);
  const struct {
    int type;
    const char* extra;
    // The base kind 0 to 6 plus 32 and further flags: 102 is 64 + 32 + 6, an ordinate dimension
    // along x, 38 the same without the 64, and 162 is 128 + 32 + 2.
    short dimtype;
  } kinds[] = {{20, R"("ordinate": 1)", 102},
               {20, R"("ordinate": 0)", 38},
               {21, "", 32},
               {22, "", 33},
               {23, "", 37},
               {24, "", 162},
               {25, "", 36},
               {26, "", 35}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.type);
    // All kinds get the same values, so the checks below can also show that a kind leaves alone
    // the fields it does not have. The closing brace is held back until the extra field has been
    // added.
    std::string json = R"({"type": )" + std::to_string(k.type) +
                       R"(, "text": "<>", "textpoint": [1, 2], "textz": 3, "p10": [4, 5, 6], "p15": [7, 8, 9],
                       "rotation": 0.5235987755982988, "extrotation": 0.25, "p16": [2, 3], "clone": [5, 5],
                       "leader": 2.5, "dimstyle": "1D", "block": "3E")";
    if (*k.extra) json += std::string(", ") + k.extra;
    Record r(json + "}");
    CR13EntDimension e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_DIMENSION_ENTITY_type& m = e.Record().dimension;
    EXPECT_EQ(m.type, CDB_DIMENSION);
    EXPECT_EQ(m.dimtype, k.dimtype);
    EXPECT_STREQ(m.text, "<>");
    EXPECT_EQ(m.text_point[2], 3.0);
    // The clone point is stored as x and y only, so its z must be 0 and not some leftover.
    EXPECT_EQ(m.clone_point[2], 0.0);
    EXPECT_EQ(e.m_dwgType, k.type);
    EXPECT_EQ(e.GetStyleHandle(), "1D");
    EXPECT_EQ(e.GetBlockHandle(), "3E");
    EXPECT_EQ(m.def_point[2], 6.0);
    if (k.type == 21) {
      EXPECT_EQ(m.angle, 30.0);
      // Divided by pi first and then multiplied, in full precision. The comparison is exact, so
      // another order of the two steps could differ in the last bit and fail.
      EXPECT_EQ(m.oblique, 0.25 / 3.141592653589793 * 180.0);
    }
    if (k.type == 22) {
      EXPECT_EQ(m.oblique, 0.0);
    }
    if (k.type == 24) {
      // Only type 24 has the point p16; for the others the fifth point must stay at 0 although the
      // JSON gives one.
      EXPECT_EQ(m.def_point5[0], 2.0);
    } else {
      EXPECT_EQ(m.def_point5[0], 0.0);
    }
    if (k.type == 25) {
      EXPECT_EQ(m.leader_length, 2.5);
      EXPECT_EQ(m.def_point4[2], 9.0);
    }
  }
  {
    Record r(R"({"type": 45, "vertices": [[0, 0, 0], [10, 5, 0]], "hook": 0, "textheight": 2.5,
                 "dimstyle": "1D", "layer": "2F"})");
    CR13EntLeader e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_LEADER_ENTITY_type& l = e.Record().leader;
    EXPECT_EQ(l.type, CDB_LEADER);
    ASSERT_EQ(l.vertex_count, 2);
    // The vertices are one flat array of x, y, z, so index 3 is the x of the second vertex.
    EXPECT_EQ(l.vertices[3], 10.0);
    // The stored bit has the opposite sense of the field: 0 in the file gives 1 here.
    EXPECT_EQ(l.hook_direction, 1);
    EXPECT_EQ(l.text_height, 2.5);
    EXPECT_EQ(e.GetStyleHandle(), "1D");
    EXPECT_STREQ(e.GetLayerHandle(), "2F");
  }
  {
    // No vertices: the references still come in.
    Record r(R"({"type": 45, "vertices": [], "dimstyle": "1D", "layer": "2F"})");
    CR13EntLeader e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().leader.vertex_count, 0);
    // An empty leader has a null pointer and not an empty array, so code that walks the vertices
    // has to go by vertex_count.
    EXPECT_EQ(e.Record().leader.vertices, nullptr);
    EXPECT_EQ(e.GetStyleHandle(), "1D");
    EXPECT_STREQ(e.GetLayerHandle(), "2F");
  }
}

}  // namespace

namespace {

TEST(R13Dwg, ObjectMapWrittenAtTheFileEndAndLocated) {
  TempFolder t;
  CHandleMap map;
  // Handles 1 to 1100 at positions 100, 103 and so on. At about two bytes a pair this is some
  // 2,200 bytes, more than the format allows in one section of the map, so the coding has to start
  // a second one.
  for (int i = 0; i < 1100; ++i) map.Add({i + 1, 100 + 3 * i});
  CDrawingFile out;
  ASSERT_EQ(out.Create(t.Windows("m.dwg").c_str()), 1);
  // The head must be written before the map: WriteObjectMap goes back and fills in the map's
  // locator at bytes 44 to 51, which have to exist by then.
  std::string head(60, '\0');
  head.replace(0, 6, "AC1012");
  ASSERT_EQ(out.WriteBlock(head.data(), uint32_t(head.size())), 1);
  ASSERT_EQ(map.WriteObjectMap(&out), 1);
  // Whatever the writer adds next goes after the map.
  ASSERT_EQ(out.WriteBlock("END", 3), 1);
  // The file is read below through a separate stream, so buffered bytes have to reach it first.
  ASSERT_EQ(out.FlushWrite(), 1);
  out.CloseFile();
  std::ifstream in(t.Linux("m.dwg"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<unsigned char> coded;
  // Coded a second time in memory, as the yardstick for the length, the locator and the bytes
  // found in the file.
  map.EncodeObjectMap(&coded);
  ASSERT_EQ(bytes.size(), 60 + coded.size() + 3);
  // The locator is the map's offset followed by its size. The offset is 60 because the map starts
  // right after the head.
  bytes::Reader r(reinterpret_cast<const unsigned char*>(bytes.data()) + 44, 8);
  EXPECT_EQ(r.U32(), 60u);
  EXPECT_EQ(r.U32(), uint32_t(coded.size()));
  EXPECT_EQ(bytes.substr(60, coded.size()), std::string(coded.begin(), coded.end()));
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "END");
  CR13DrawingFile f;
  ASSERT_EQ(f.Open(t.Windows("m.dwg").c_str(), kadwix::CFile::modeRead), 1);
  CHandleMap back;
  ASSERT_EQ(back.ReadObjectMap(&f), 1);
  ASSERT_EQ(back.GetCount(), 1100);
  EXPECT_EQ(back.GetValue(1100), 100 + 3 * 1099);
  // Without a file the writer answers 0 instead of failing on the null pointer.
  EXPECT_EQ(map.WriteObjectMap(nullptr), 0);
}

// Arrays of a large drawing's size leave the heap for mappings of their own:
// what they hold survives each move as they grow, up to their whole room.
TEST(R13Dwg, LargeArraysKeepTheirEntriesAsTheyGrow) {
  KDW_BigVector<uint64_t> v;
  // The factor makes the entries differ widely, so a stretch lost or shifted during a move cannot
  // pass for the right one.
  for (uint64_t i = 0; i < 600000; ++i) v.push_back(i * 2654435761u);
  // Fills the room that is left without another move, which writes up to the very last slot. The
  // entries before it are then checked for damage.
  v.resize(v.capacity(), 7);
  bool same = true;
  // Gathered in one flag, so a failure gives one message and not hundreds of thousands.
  for (uint64_t i = 0; i < 600000; ++i) same = same && v[i] == i * 2654435761u;
  EXPECT_TRUE(same);
  EXPECT_EQ(v.back(), 7u);
  // An object map of 300,000 objects coded and read back whole.
  CHandleMap map;
  // The i % 7 makes the steps uneven: the position mostly grows by 41, but by 34 each time the
  // remainder falls from 6 to 0. A decoder that assumed equal steps would be caught.
  for (int i = 0; i < 300000; ++i) map.Add({i + 1, 100 + 40 * i + (i % 7)});
  std::vector<unsigned char> coded;
  map.EncodeObjectMap(&coded);
  CHandleMap back;
  ASSERT_EQ(back.ReadObjectMap(coded.data(), coded.size()), 1);
  ASSERT_EQ(back.GetCount(), 300000);
  for (int i = 0; i < 300000; ++i) {
    const KDW_HandlePair& p = back.GetAt(i);
    if (p.key != i + 1 || p.value != 100 + 40 * i + (i % 7)) {
      ADD_FAILURE() << "pair " << i << ": " << p.key << " " << p.value;
      break;
    }
  }
  EXPECT_EQ(back.GetValue(300000), 100 + 40 * 299999 + (299999 % 7));
}

// ---- Faces, solids, points, rays, multilines, multiline texts, OLE frames ----

TEST(R13Dwg, EntityRecordsOfFacesSolidsPointsAndRays) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  CR13Drawing d(nullptr, 0);
  {
    Record r(R"({"type": 28, "c1": [1, 2, 3], "c2": [4, 5, 6], "c3": [7, 8, 9], "edges": 3})");
    CR13Ent3dFace e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_3DFACE);
    EXPECT_EQ(e.Record().face3d.corner3[1], 8.0);
    EXPECT_EQ(e.Record().face3d.corner4[0], 0.0);
    EXPECT_EQ(e.Record().face3d.invisible_edges, 3);
  }
  {
    // The model's blocks whole, then the layer the file names.
    Record r(R"({"type": 38, "acis": ["616263", "0d0a64"], "layer": "2F", "bylayer": 0, "ltype": "16"})");
    CR13Ent3dSolid e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_3DSOLID);
    ASSERT_NE(e.Record().region.acis_data, nullptr);
    EXPECT_STREQ(e.Record().region.acis_data, "abc\r\nd");
    EXPECT_EQ(e.Record().region.modeler_version, 0);
    // The references follow the model in the record, so the right layer and linetype also show
    // that the reading position is correct after the last block.
    EXPECT_STREQ(e.GetLayerHandle(), "2F");
    EXPECT_STREQ(e.GetLtypeHandle(), "16");
  }
  // Regions and bodies share the solid's layout, and their model lands in the same region member
  // of the record.
  for (int type : {37, 39}) {
    Record r("{\"type\": " + std::to_string(type) + R"(, "acis": ["41"], "layer": "30"})");
    CR13EntRegion region(&d);
    CR13EntBody body(&d);
    // Both entities are built and the reference picks one. The cast gives the conditional a common
    // base type, which two unrelated derived classes would not have.
    CR13Entity& e = type == 37 ? static_cast<CR13Entity&>(region) : body;
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_STREQ(e.Record().region.acis_data, "A");
    EXPECT_STREQ(e.GetLayerHandle(), "30");
  }
  {
    // A first block that reaches the record's end: an empty text.
    Record r(R"({"type": 38, "acis": ["6162"], "blocklength": 200})");
    CR13Ent3dSolid e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    ASSERT_NE(e.Record().region.acis_data, nullptr);
    EXPECT_STREQ(e.Record().region.acis_data, "");
  }
  {
    Record r(R"({"type": 27, "point": [1, 2, 3], "thickness": 2, "angle": 1.5707963267948966})");
    CR13EntPoint e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_POINT);
    // The angle of the point's x axis is kept in radians, again unlike the arc's.
    EXPECT_EQ(e.Record().point.xaxis_angle, 1.5707963267948966);
    EXPECT_EQ(e.Record().point.thickness, 2.0);
    EXPECT_EQ(e.Record().point.point[2], 3.0);
  }
  {
    Record r(R"({"type": 40, "point": [1, 2, 3], "direction": [0, 0.6, 0.8]})");
    CR13EntRay e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_RAY);
    EXPECT_EQ(e.Record().ray.direction[2], 0.8);
    // A ray's thickness and extrusion are not in the JSON; the record must still hold 0 and an
    // upward z axis.
    EXPECT_EQ(e.Record().ray.thickness, 0.0);
    EXPECT_EQ(e.Record().ray.extrusion[2], 1.0);
  }
}

TEST(R13Dwg, EntityRecordsOfMultilinesTextsAndOleFrames) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  CR13Drawing d(nullptr, 0);
  {
    Record r(R"({"type": 44, "insert": [1, 2, 4], "xdir": [0, 1, 0], "width": 30, "height": 2.5,
                 "attachment": 5, "text": "\\PHello", "style": "1B", "extheight": 3})");
    CR13EntMtext e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_MTEXT_ENTITY_type& m = e.Record().mtext;
    EXPECT_EQ(m.type, CDB_MTEXT);
    EXPECT_EQ(m.elevation, 4.0);
    EXPECT_EQ(m.x_direction[1], 1.0);
    EXPECT_EQ(m.point3[2], 0.0);
    EXPECT_EQ(m.ref_width, 30.0);
    EXPECT_EQ(m.attachment, 5);
    EXPECT_EQ(m.extents_height, 3.0);
    // The backslash and P are the format code for a new paragraph. They stay in the text as they
    // are; the reader does not interpret them.
    EXPECT_STREQ(m.text, "\\PHello");
    EXPECT_EQ(e.GetStyleHandle(), "1B");
  }
  {
    Record r(R"({"type": 47, "scale": 2, "justification": 1, "style": "1C", "vertices": [
                   [[0, 0, 0], [1, 0, 0], [0, 1, 0], [[[1, 2], []], [[], [3]]]],
                   [[5, 0, 0], [1, 0, 0], [0, 1, 0], [[[4], []], [[], []]]]]})");
    CR13EntMline e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    const CDB_MLINE_ENTITY_type& m = e.Record().mline;
    EXPECT_EQ(m.type, CDB_MLINE);
    EXPECT_EQ(m.scale, 2.0);
    ASSERT_EQ(m.vertex_count, 2);
    ASSERT_EQ(m.element_count, 2);
    // The vertices are an untyped array of vertex_count entries. Each points to element_count
    // elements, and each of those has its own segment and fill arrays.
    auto* v = static_cast<CDB_MLINE_VERTEX_type*>(m.vertex_data);
    EXPECT_EQ(v[1].vertex[0], 5.0);
    auto* el = static_cast<CDB_MLINE_ELEMENT_type*>(v[0].elements);
    EXPECT_EQ(el[0].segment_count, 2);
    EXPECT_EQ(el[0].segments[1], 2.0);
    // An empty list gives a null pointer. The second element shows the reverse: fills without
    // segments.
    EXPECT_EQ(el[0].fills, nullptr);
    EXPECT_EQ(el[1].fills[0], 3.0);
    EXPECT_EQ(e.GetStyleHandle(), "1C");
  }
  {
    // Counts beyond what the record's bits could hold make nothing.
    Record r(R"({"type": 47, "count": 30000, "elements": 200, "vertices": []})");
    CR13EntMline e(&d);
    e.ReadDwg();
    EXPECT_EQ(e.Record().mline.vertex_count, 0);
    EXPECT_EQ(e.Record().mline.vertex_data, nullptr);
  }
  {
    Record r(R"({"type": 500, "version": 2, "data": "00112233"})");
    CR13EntOleFrame e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_OLE2FRAME);
    EXPECT_EQ(e.Record().ole2frame.version, 2);
    ASSERT_EQ(e.Record().ole2frame.data_length, 4);
    EXPECT_EQ(e.Record().ole2frame.data[3], 0x33);
    // A length past the record: only the bytes there are.
    Record big(R"({"type": 500, "data": "0011", "length": 4000000})");
    CR13EntOleFrame b(&d);
    ASSERT_EQ(big.Read(d, b), 1);
    // An upper bound and not exactly 2: the length is cut at what the record holds, and that can
    // take in bytes after the data.
    EXPECT_LT(b.Record().ole2frame.data_length, 64);
  }
}

}  // namespace
