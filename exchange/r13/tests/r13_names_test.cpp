// Every entity name of R13 drawings: a DXF file holding one entity of each
// of the 31 names walks as their records with their type codes and DWG
// object types, a whole DWG fixture of the same kinds gives the same
// records, and the modeler and OLE entities never reach the interface's
// entity and block calls.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchange/interface/libdrawing.h"
#include "exchange/interface/tests/fixture.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/tests/r13fixture.h"
#include "platform/kernel/paths.h"

namespace {

using kadwix_test::TempFolder;

using r13test::Dxf;

// Name, CDB type code, DWG object type.
struct Kind {
  // The text of group 0 in the DXF file, the key by which Groups picks the entity's other groups,
  // and the label in failures.
  const char* name;
  // type is compared with the record's common.type, dwg with the list object's m_dwgType. The two
  // numberings differ for many kinds (LINE is 1 and 19) and agree for others (SPLINE is 36 in
  // both).
  short type, dwg;
};
// The order counts: AllNames writes the entities in this order and the test compares the walk with
// it index by index. ATTRIB has to follow INSERT, and VERTEX and SEQEND the POLYLINE. A new name
// needs an entry here, its groups in Groups, and new totals in the tests below. LINE with 3DLINE
// and the two OLE names repeat a pair, so the 31 names make 29 different pairs.
const Kind kKinds[] = {{"LINE", 1, 19},       {"3DLINE", 1, 19},      {"POINT", 2, 27},       {"CIRCLE", 3, 18},
                       {"SHAPE", 4, 33},      {"TEXT", 7, 1},         {"ARC", 8, 17},         {"TRACE", 9, 32},
                       {"SOLID", 11, 31},     {"INSERT", 14, 7},      {"ATTRIB", 16, 2},      {"ATTDEF", 15, 3},
                       {"POLYLINE", 19, 15},  {"VERTEX", 20, 10},     {"SEQEND", 17, 6},      {"3DFACE", 22, 28},
                       {"DIMENSION", 23, 23}, {"MTEXT", 44, 44},      {"XLINE", 41, 41},      {"RAY", 40, 40},
                       {"SPLINE", 36, 36},    {"TOLERANCE", 46, 46},  {"ELLIPSE", 35, 35},    {"3DSOLID", 38, 38},
                       {"LEADER", 45, 45},    {"MLINE", 47, 47},      {"VIEWPORT", 24, 34},   {"BODY", 39, 39},
                       {"REGION", 37, 37},    {"OLEFRAME", 500, 500}, {"OLE2FRAME", 500, 500}};

// The groups of one entity of the name after its handle and layer.
void Groups(Dxf& e, const std::string& name) {
  // Writes a point as three groups ten apart, with z 0: pt(11, "3", "4") gives 11 = 3, 21 = 4, 31
  // = 0.
  auto pt = [&](int base, const char* x, const char* y) { e.G(base, x).G(base + 10, y).G(base + 20, "0"); };
  if (name == "INSERT") return void(e.G(2, "B1").G(66, "1").G(10, "1").G(20, "1").G(30, "0"));
  if (name == "ATTRIB" || name == "ATTDEF") {
    pt(10, "1", "2");
    e.G(40, "2.5").G(1, "V").G(2, "TAG");
    if (name == "ATTDEF") e.G(3, "Prompt");
    return;
  }
  if (name == "POLYLINE") return void(e.G(66, "1").G(70, "0"));
  if (name == "SEQEND") return;
  if (name == "VIEWPORT") return void(e.G(67, "1").G(10, "5").G(20, "4").G(30, "0").G(40, "10").G(41, "8"));
  if (name == "3DSOLID" || name == "BODY" || name == "REGION") return void(e.G(70, "1").G(1, "abc"));
  if (name == "OLEFRAME" || name == "OLE2FRAME") return void(e.G(70, "2").G(90, "2").G(310, "ABCD"));
  if (name == "SPLINE") {
    // 74 announces three fit points, and the loop then writes (0,0), (5,5) and (10,10) under group
    // 11.
    e.G(74, "3");
    for (const char* x : {"0", "5", "10"}) pt(11, x, x);
    return;
  }
  if (name == "MLINE") {
    // Two vertices (72) of one element (73). Each vertex gives its position, direction and miter,
    // then its element's data: one segment value (74, 41) and no fills (75 = 0).
    e.G(72, "2").G(73, "1");
    for (const char* x : {"0", "9"}) {
      pt(11, x, "0");
      pt(12, "1", "0");
      pt(13, "0", "1");
      e.G(74, "1").G(41, "0").G(75, "0");
    }
    return;
  }
  if (name == "LEADER") {
    // The vertex count must stand before the points, because the reader keeps a leader's vertices
    // only once it knows how many there are.
    e.G(76, "2");
    pt(10, "0", "0");
    pt(10, "5", "5");
    return;
  }
  // The names not handled above share a first point under group 10, and the lines below add to it,
  // so one name may match several of them: ELLIPSE gets its axis under 11 and then its ratio under
  // 40, while VERTEX gets nothing more.
  pt(10, "1", "2");
  if (name == "LINE" || name == "3DLINE" || name == "XLINE" || name == "RAY" || name == "ELLIPSE" ||
      name == "DIMENSION")
    pt(11, "3", "4");
  if (name == "TRACE" || name == "SOLID" || name == "3DFACE") pt(11, "3", "4"), pt(12, "1", "4"), pt(13, "3", "2");
  if (name == "POINT") e.G(50, "90");
  if (name == "CIRCLE" || name == "ARC" || name == "SHAPE" || name == "TEXT" || name == "MTEXT") e.G(40, "2");
  if (name == "ELLIPSE") e.G(40, "0.5");
  if (name == "SHAPE") e.G(2, "S");
  if (name == "TEXT" || name == "MTEXT" || name == "TOLERANCE") e.G(1, "ABC");
}

std::string AllNames() {
  Dxf d;
  d.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1012").G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LAYER").G(5, "2").G(70, "1");
  d.G(0, "LAYER").G(5, "10").G(2, "0").G(70, "0").G(62, "7").G(0, "ENDTAB").G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "BLOCKS");
  d.G(0, "BLOCK").G(5, "20").G(8, "0").G(2, "B1").G(70, "0").G(10, "0").G(20, "0").G(30, "0").G(3, "B1");
  d.G(0, "LINE").G(5, "21").G(8, "0").G(10, "0").G(20, "0").G(30, "0").G(11, "1").G(21, "0").G(31, "0");
  d.G(0, "ENDBLK").G(5, "22").G(8, "0").G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "ENTITIES");
  // Starts above the highest handle written so far, 22 hex, so that none occurs twice: the 31
  // entities take 40 to 5E.
  int handle = 0x40;
  for (const Kind& k : kKinds) {
    char h[16];
    std::snprintf(h, sizeof h, "%X", handle++);
    d.G(0, k.name).G(5, h).G(8, "0");
    Groups(d, k.name);
  }
  d.G(0, "ENDSEC").G(0, "EOF");
  return d.text;
}

// The records of the walk, each as its type code and DWG object type.
std::vector<std::pair<short, short>> Walked(CR13Drawing& d, int* endblks) {
  std::vector<std::pair<short, short>> out;
  CDB_ENTITY e;
  *endblks = 0;
  // The identifier is unpacked for its index because the record has no DWG object type; that is
  // read from the list's own object. The ENDBLK that closes the walk is counted apart, as it is
  // none of the names. The checks in here are EXPECTs since an ASSERT cannot be used in a function
  // that returns a value.
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
    short index = 0, block = 0;
    KDW_UnpackEntityId(id, &index, &block);
    EXPECT_GE(d.GetCurrentEntity(&e), 0);
    if (e.common.type == CDB_ENDBLK) {
      ++*endblks;
    } else {
      out.emplace_back(e.common.type, d.GetEntitiesList()->GetAt(index)->m_dwgType);
    }
    // The record's texts are copies made for the caller, so each round frees its own before the
    // next one overwrites the pointers.
    KDW_FreeEntityCopy(&e);
  }
  return out;
}

TEST(R13Names, EveryNameWalksAsItsRecordInDxfAndDwg) {
  TempFolder t;
  CR13Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(t.Put("all.dxf", AllNames()).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  int endblks = 0;
  const std::vector<std::pair<short, short>> dxf = Walked(d, &endblks);
  EXPECT_EQ(endblks, 1);
  // An ASSERT, because the loop uses the same index for kKinds and a longer walk would read past
  // its end.
  ASSERT_EQ(dxf.size(), 31u);
  for (size_t i = 0; i < dxf.size(); ++i) {
    EXPECT_EQ(dxf[i].first, kKinds[i].type) << kKinds[i].name;
    EXPECT_EQ(dxf[i].second, kKinds[i].dwg) << kKinds[i].name;
  }

  // The same kinds in a whole DWG file: the records of the same types and
  // object types (3DLINE and the two OLE names are one kind each there; the
  // INSERT's attributes and the polyline's vertices each end in a SEQEND).
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  int rc = -1;
  const std::string out = r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                                             "dwg " + t.Linux("all.dwg") + " " + t.Linux("twin.dxf") + " '" + R"({
      "classes": [{"number": 500, "cpp": "AcDbOle2Frame", "dxf": "OLE2FRAME", "entity": true}],
      "blocks": [{"name": "B1", "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]}]}],
      "entities": [
        {"type": "LINE", "start": [1, 2, 0], "end": [3, 4, 0]},
        {"type": "RECORD", "fields": {"type": 27, "point": [1, 2, 0], "angle": 1.5707963267948966}},
        {"type": "CIRCLE", "center": [1, 2, 0], "radius": 2},
        {"type": "RECORD", "fields": {"type": 33, "insert": [1, 2, 0], "size": 2}},
        {"type": "TEXT", "text": "ABC", "insert": [1, 2], "height": 2},
        {"type": "ARC", "center": [1, 2, 0], "radius": 2},
        {"type": "TRACE", "corners": [[1, 2], [3, 4], [1, 4], [3, 2]]},
        {"type": "SOLID", "corners": [[1, 2], [3, 4], [1, 4], [3, 2]]},
        {"type": "INSERT", "block": "B1", "insert": [1, 1, 0], "attribs": [{"tag": "TAG", "text": "V"}]},
        {"type": "RECORD", "fields": {"type": 3, "insert": [1, 2], "height": 2.5, "text": "V", "tag": "TAG",
                                      "prompt": "Prompt"}},
        {"type": "POLYLINE", "vertices": [[1, 2]]},
        {"type": "RECORD", "fields": {"type": 28, "c1": [1, 2, 0], "c2": [3, 4, 0], "c3": [1, 4, 0], "c4": [3, 2, 0]}},
        {"type": "RECORD", "fields": {"type": 23, "p10": [1, 2, 0], "p13": [3, 4, 0]}},
        {"type": "RECORD", "fields": {"type": 44, "insert": [1, 2, 0], "height": 2, "text": "ABC"}},
        {"type": "XLINE", "point": [1, 2, 0], "direction": [3, 4, 0]},
        {"type": "RECORD", "fields": {"type": 40, "point": [1, 2, 0], "direction": [3, 4, 0]}},
        {"type": "SPLINE", "fit": [[0, 0, 0], [5, 5, 0], [10, 10, 0]]},
        {"type": "TOLERANCE", "insert": [1, 2, 0], "text": "ABC"},
        {"type": "ELLIPSE", "center": [1, 2, 0], "major": [3, 4, 0], "ratio": 0.5},
        {"type": "RECORD", "fields": {"type": 38, "acis": ["616263"]}},
        {"type": "RECORD", "fields": {"type": 45, "vertices": [[0, 0, 0], [5, 5, 0]]}},
        {"type": "RECORD", "fields": {"type": 47, "vertices": [[[0, 0, 0], [1, 0, 0], [0, 1, 0], [[[0], []]]],
                                                                [[9, 0, 0], [1, 0, 0], [0, 1, 0], [[[0], []]]]]}},
        {"type": "RECORD", "fields": {"type": 39, "acis": ["616263"]}},
        {"type": "RECORD", "fields": {"type": 37, "acis": ["616263"]}},
        {"type": "OLE2FRAME", "number": 500, "data": "ABCD"}],
      "paper": [{"type": "VIEWPORT", "center": [5, 4, 0], "width": 10, "height": 8}]})" +
                                                 "'",
                                             &rc);
  ASSERT_EQ(rc, 0) << out;
  CR13Drawing w(nullptr, 0);
  ASSERT_EQ(w.OpenDWG(winpath::ToWindows(t.Linux("all.dwg")).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(w.LoadDWG(), 1);
  EXPECT_EQ(w.DescribeDwgSkips(), "");
  const std::vector<std::pair<short, short>> dwg = Walked(w, &endblks);
  // The DWG fixture lists its entities in another order and has no second LINE or OLE frame, so
  // the comparison is between sets, which drop order and repeats.
  const std::set<std::pair<short, short>> a(dxf.begin(), dxf.end()), b(dwg.begin(), dwg.end());
  EXPECT_EQ(a, b);
  // Counted from the JSON: 25 entities, the INSERT's ATTRIB and SEQEND, the POLYLINE's VERTEX and
  // SEQEND, and the paper space viewport make 30.
  EXPECT_EQ(dwg.size(), 29u + 1u);  // less 3DLINE and OLE2FRAME, a SEQEND more
}

// What the interface's calls receive when the drawing's entities and a
// block are loaded: every record but those of the modeler and OLE entities.
class Receiver : public CLibDrawing {
 public:
  using CLibDrawing::CLibDrawing;
  // Holds both kinds of delivery: entity types as they are, types from blocks negated, so the LINE
  // inside B1 shows as -CDB_LINE and cannot be mixed up with a line of the drawing. A multiset
  // keeps repeats, so its size is the number of calls made.
  std::multiset<short> types;
  void EntityCall(void* record) override { types.insert(static_cast<CDB_ENTITY*>(record)->common.type); }
  void BlockCall(void* record) override { types.insert(short(-static_cast<CDB_ENTITY*>(record)->common.type)); }
};

TEST(R13Names, ModelerAndOleEntitiesNeverReachTheCalls) {
  TempFolder t;
  // Declared before the drawing, which holds a pointer to it and so has to be destroyed first.
  Receiver owner{0};
  CR13Drawing d(&owner, 0);
  ASSERT_EQ(d.OpenDXF(t.Put("all.dxf", AllNames()).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  d.LoadEntities();
  d.LoadBlock(0);
  for (short gone : {CDB_REGION, CDB_3DSOLID, CDB_BODY, CDB_OLE2FRAME}) EXPECT_EQ(owner.types.count(gone), 0u) << gone;
  EXPECT_EQ(owner.types.count(CDB_SPLINE), 1u);
  EXPECT_EQ(owner.types.count(CDB_VIEWPORT), 1u);
  EXPECT_EQ(owner.types.count(-CDB_LINE), 1u);
  // The 31 less those five and the ENDBLK; the block's line and ENDBLK.
  EXPECT_EQ(owner.types.size(), 31u - 5u + 1u + 2u);
  // The delivered viewport left the chain with its object.
  CDB_ENTITY v;
  EXPECT_EQ(d.GetFirstViewport(&v), 0);
}

}  // namespace
