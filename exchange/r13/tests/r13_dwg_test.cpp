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
#include "platform/base/bytes.h"

namespace {

using kadwix_test::TempFolder;

// A drawing whose input is a file make_dwg13.py wrote from the values.
struct DwgPiece {
  TempFolder t;
  CR13Drawing d{nullptr, 0};
  std::string bytes;
  bool made = false;
  DwgPiece(const std::string& kind, const std::string& json) {
    int rc = -1;
    const std::string out =
        r12test::RunScript("exchange/r13/tests/make_dwg13.py", kind + " " + t.Linux("a.dwg") + " '" + json + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    std::ifstream in(t.Linux("a.dwg"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Reopen(bytes);
  }
  void Reopen(const std::string& b) {
    auto* f = new CR13DrawingFile;
    made = f->Open(t.Put("b.dwg", b).c_str(), kadwix::CFile::modeRead) == 1;
    d.SetInFile(f);
  }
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DwgPiece p("file", c.json);
    ASSERT_TRUE(p.made);
    ASSERT_EQ(p.d.GetHeader()->ReadDwg(), 1);
    CDB_HEADER_type& h = p.Vars();
    EXPECT_EQ(h.treedepth, c.treedepth);
    EXPECT_EQ(h.dragmode, 2);
    EXPECT_EQ(h.angbase, 0.5);
    EXPECT_EQ(h.ltscale, 1.0);
    EXPECT_EQ(h.cecolor, 5);
    EXPECT_STREQ(h.menu, "acad");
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
    CBitReader r(reinterpret_cast<const unsigned char*>(p.bytes.data()) + offset, int32_t(p.bytes.size() - offset));
    r.SetPosition(h.seedbytepos, h.seedbitpos);
    r.ReadBits(4);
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
  EXPECT_EQ(p.d.GetHeader()->ReadDwg(), 1);
  DwgPiece q("file", R"({"treedepth": 3020, "textstyle": "11", "ucsname": "12", "dimtxsty": "11"})");
  ASSERT_TRUE(q.made);
  ASSERT_EQ(q.d.GetHeader()->ReadDwg(), 1);
  for (short type : {53, 63}) {
    auto* other = new CR13TableRecord(&q.d, type);
    other->SetName("OTHER");
    other->SetHandle("7");
    q.d.GetTable(type)->AddTail(other);
    auto* r = new CR13TableRecord(&q.d, type);
    r->SetName("USED");
    r->SetHandle(type == 53 ? "11" : "12");
    q.d.GetTable(type)->AddTail(r);
  }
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
  DwgPiece p("file", R"({"treedepth": 3020, "map": [[1, 2], [2, 131], [5, 100]]})");
  ASSERT_TRUE(p.made);
  ASSERT_EQ(p.d.GetObjectMap()->ReadObjectMap(p.d.GetInFile()), 1);
  ASSERT_EQ(p.d.GetObjectMap()->GetCount(), 3);
  EXPECT_EQ(p.d.GetObjectMap()->GetValue(2), 131);
  EXPECT_EQ(p.d.GetObjectMap()->GetSmallestValue(), 2);
  for (size_t at : {size_t(30), size_t(48), size_t(26), size_t(44)}) {
    SCOPED_TRACE(at);
    std::string b = p.bytes;
    b.replace(at, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    p.Reopen(b);
    CHandleMap map;
    const int header = p.d.GetHeader()->ReadDwg(), objects = map.ReadObjectMap(p.d.GetInFile());
    EXPECT_EQ(at == 30 || at == 26 ? header : objects, 0);
  }
}

}  // namespace

#include "exchange/r13/r13entities.h"

namespace {

// One entity object record as make_dwg13.py writes it, read by `e`.
struct Record {
  std::string bytes;
  explicit Record(const std::string& json) {
    kadwix_test::TempFolder t;
    int rc = -1;
    const std::string out =
        r12test::RunScript("exchange/r13/tests/make_dwg13.py", "record " + t.Linux("r.bin") + " '" + json + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    std::ifstream in(t.Linux("r.bin"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int Read(CR13Drawing& d, CR13Entity& e) {
    d.SetObjectRecord(reinterpret_cast<const unsigned char*>(bytes.data()));
    const int ok = e.ReadDwg();
    d.SetObjectRecord(nullptr);
    return ok;
  }
};

TEST(R13Dwg, EntityRecordsOfTheSimpleCurves) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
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
    EXPECT_EQ(l.common.eed_size, 1 + 1 + 5 + 1 + 2 + 2);
    EXPECT_EQ(l.common.eed[0], 0x51);
    EXPECT_EQ(l.common.eed[7], 0x52);
    EXPECT_EQ(l.common.paperspace, 1);
    EXPECT_EQ(d.IsAnyPaperSpace(), 1);
    EXPECT_STREQ(e.GetLayerHandle(), "2F");
    EXPECT_STREQ(e.GetLtypeHandle(), "16");
    EXPECT_EQ(e.m_dwg.previous.value, 0x29u);
    EXPECT_EQ(e.m_dwg.hasOwner, 0);
  }
  {
    // Entity mode 00: a block's entity, its owner read.
    Record r(R"({"type": 17, "handle": "30", "center": [1, 1, 2], "radius": 5, "start": 3.14159265359,
                 "end": 0, "mode": 0, "owner": "1F"})");
    CR13EntArc e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
    EXPECT_EQ(e.Record().common.type, CDB_ARC);
    EXPECT_EQ(e.Record().arc.start_angle, 180.0);
    EXPECT_EQ(e.Record().arc.end_angle, 0.0);
    EXPECT_EQ(e.Record().common.elevation, 2);
    EXPECT_EQ(e.m_dwg.hasOwner, 1);
    EXPECT_EQ(e.m_dwg.owner.value, 0x1Fu);
    EXPECT_STREQ(e.GetLtypeHandle(), "-1");
    EXPECT_EQ(e.GetRecord()->common.ltype, -1);
  }
  {
    Record r(R"({"type": 35, "center": [0, 0, 4], "major": [2, 0, 0], "ratio": 0.5, "start": 0,
                 "end": 6.283185307179586})");
    CR13EntEllipse e(&d);
    ASSERT_EQ(r.Read(d, e), 1);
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
    EXPECT_EQ(r.Read(d, whole), 1);
    // The record said to end before the data does.
    r.bytes[0] = 12;
    r.bytes[1] = 0;
    CR13EntLine cut(&d);
    EXPECT_EQ(r.Read(d, cut), 0);
  }
}

}  // namespace

namespace {

TEST(R13Dwg, ObjectMapWrittenAtTheFileEndAndLocated) {
  TempFolder t;
  CHandleMap map;
  for (int i = 0; i < 1100; ++i) map.Add({i + 1, 100 + 3 * i});
  CDrawingFile out;
  ASSERT_EQ(out.Create(t.Windows("m.dwg").c_str()), 1);
  std::string head(60, '\0');
  head.replace(0, 6, "AC1012");
  ASSERT_EQ(out.WriteBlock(head.data(), uint32_t(head.size())), 1);
  ASSERT_EQ(map.WriteObjectMap(&out), 1);
  // Whatever the writer adds next goes after the map.
  ASSERT_EQ(out.WriteBlock("END", 3), 1);
  ASSERT_EQ(out.FlushWrite(), 1);
  out.CloseFile();
  std::ifstream in(t.Linux("m.dwg"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<unsigned char> coded;
  map.EncodeObjectMap(&coded);
  ASSERT_EQ(bytes.size(), 60 + coded.size() + 3);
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
  EXPECT_EQ(map.WriteObjectMap(nullptr), 0);
}

}  // namespace
