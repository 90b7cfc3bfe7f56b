// Changes made through the interface, found in the DWG file written: the
// header, table records, a text in paper space, and an entity changed and
// saved in place. Each file is judged by its structure check and ezdxf's
// CRC checks, and read back by the engine.
#include <cstring>
#include <vector>

#include "engine/api/eed.h"

#include "engine/dwg/tests/judge.h"

namespace {

class DwgChanges : public EngineTest {
 protected:
  static std::string Check(const std::string& dwg) { return CheckDwg(dwg); }
  static RWE_HANDLE* Block(int32_t n, const char* name) {
    RWE_HANDLE* h = nullptr;
    EXPECT_EQ(CDBBlockTableFindHandle(n, name, &h), 0) << name;
    return h;
  }
};

TEST_F(DwgChanges, HeaderTablesAndPaperSpaceReadBackFromEachRelease) {
  for (int release : {14, 15}) {
    SCOPED_TRACE(release);
    ASSERT_EQ(CDBNew(Path("new").c_str(), 14), 0);
    const int32_t n = 0;
    // The header: DIMTXT changes; the variables that are not taken back
    // keep their values.
    RWE_HEADER h;
    ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
    const int16_t dimclrt = h.DIMCLRT;
    const double pelevation = h.PELEVATION;
    const int32_t tdupdate = h.TDUPDATE[0];
    h.DIMTXT = 0.25;
    h.DIMCLRT = static_cast<int16_t>(dimclrt + 3);
    h.PELEVATION = pelevation + 7;
    h.TDUPDATE[0] = tdupdate + 11;
    const int32_t tdcreate = h.TDCREATE[0] + 13;
    h.TDCREATE[0] = tdcreate;
    ASSERT_EQ(CDBSetAllVariables(n, &h), 0);
    ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
    EXPECT_EQ(h.DIMTXT, 0.25);
    EXPECT_EQ(h.DIMCLRT, dimclrt);
    EXPECT_EQ(h.PELEVATION, pelevation);
    EXPECT_EQ(h.TDUPDATE[0], tdupdate);
    EXPECT_EQ(h.TDCREATE[0], tdcreate);
    // Tables: a name once in any case; a lineweight snapped to the standard.
    RWE_LAYER_TBL l;
    ASSERT_EQ(CDBLayerTableDefault(&l), 0);
    l.name = "Walls";
    l.lineweight = 24;
    ASSERT_EQ(CDBLayerTableAdd(n, &l), 0);
    l.name = "WALLS";
    EXPECT_TRUE(Refused(CDBLayerTableAdd(n, &l), -433));
    RWE_VPORT_TBL vp;
    ASSERT_EQ(CDBVportTableDefault(&vp), 0);
    vp.name = "SIDE";
    vp.flags = 1;
    ASSERT_EQ(CDBVportTableAdd(n, &vp), 0);
    // The record is stored with flags 48.
    CRweVportTable& vports = Drawing(n)->vports;
    CRweObject* sideRecord = vports.FindByName("SIDE");
    ASSERT_NE(sideRecord, nullptr);
    EXPECT_EQ(static_cast<CRweVportRecord*>(sideRecord)->flags, 48);
    // A text in paper space.
    RWE_ENTITY t;
    ASSERT_EQ(CDBEntityDefault(n, &t, RWE_TEXT), 0);
    t.text.text = "SHEET";
    ASSERT_EQ(CDBEntityAdd(n, Block(n, "*Paper_Space"), &t), 0);
    RWE_ENTITY back;
    ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
    EXPECT_EQ(back.space, RWE_SPACE_PAPER);

    const std::string dwg = Path(release == 15 ? "changed2000.dwg" : "changed14.dwg");
    ASSERT_EQ(release == 15 ? CDBSaveAs15(n, dwg.c_str()) : CDBSaveAs14(n, dwg.c_str()), 0);
    CDBEndOperation(n);
    EXPECT_EQ(Check(dwg).substr(0, 3), "ok ") << Check(dwg);
    EXPECT_EQ(EzdxfHeader(dwg, "$DIMTXT"), "0.25\n");
    const std::string noJudge = LibreDwgMissing();
    if (noJudge.empty() || std::getenv("CI")) {
      const std::string judged = LibreDwg(dwg);
      EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
      EXPECT_NE(judged.find("L Walls"), std::string::npos) << judged;
      EXPECT_NE(judged.find("T SHEET"), std::string::npos) << judged;
      // libdxfrw, the second judge (its reader answers false for R2000
      // files that hold layouts).
      const std::string second = LibDxfrw(dwg);
      if (release == 14) {
        EXPECT_NE(second.find("read 1"), std::string::npos) << second;
      }
      EXPECT_NE(second.find("L Walls"), std::string::npos) << second;
    }

    const int32_t m = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    ASSERT_EQ(CDBGetAllVariables(m, &h), 0);
    EXPECT_EQ(h.DIMTXT, 0.25);
    EXPECT_EQ(h.TDCREATE[0], tdcreate);
    bool walls = false;
    for (int32_t i = 0; i < CDBLayerTableCount(m); ++i) {
      ASSERT_EQ(CDBLayerTableGet(m, i, &l), 0);
      if (std::strcmp(l.name, "Walls") != 0 && std::strcmp(l.name, "WALLS") != 0) continue;
      EXPECT_FALSE(walls) << "twice";
      walls = true;
      if (release == 15) {
        EXPECT_EQ(l.lineweight, 25);  // R14 layers carry none
      }
    }
    EXPECT_TRUE(walls);
    bool side = false;
    for (int32_t i = 0; i < CDBVportTableCount(m); ++i) {
      ASSERT_EQ(CDBVportTableGet(m, i, &vp), 0);
      side = side || RWE_StrCmpNoCase(vp.name, "SIDE") == 0;
    }
    EXPECT_TRUE(side);
    RWE_HANDLE* first = nullptr;
    ASSERT_EQ(CDBFirstEntity(m, Block(m, "*Paper_Space"), &first), 0);
    ASSERT_EQ(CDBGetCurrentEntity(m, &back), 0);
    EXPECT_EQ(back.type, RWE_TEXT);
    EXPECT_EQ(back.space, RWE_SPACE_PAPER);
    EXPECT_STREQ(back.text.text, "SHEET");
    // The DXF written from the new read, as ezdxf reads it.
    const std::string dxf = dwg + ".dxf";
    ASSERT_EQ(CDBSaveAsDxf15(m, dxf.c_str(), 0), 0);
    CDBEndOperation(m);
    const std::string seen = Python(
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "walls = [l for l in doc.layers if l.dxf.name.upper() == 'WALLS']\n"
        "texts = [t.dxf.text for t in doc.blocks.get('*Paper_Space').query('TEXT')]\n"
        "print(doc.header['$DIMTXT'], len(walls), walls[0].dxf.lineweight if walls else '-', texts)\n",
        "'" + dxf + "'");
    EXPECT_EQ(seen, release == 15 ? "0.25 1 25 ['SHEET']\n" : "0.25 1 -3 ['SHEET']\n");
  }
}

// The same changes made by the engine to a fixture DWG and by ezdxf to its
// DXF twin: a header variable, a layer added, a line moved and recoloured,
// a circle deleted, a text added on the new layer. The DXF the engine
// writes from its new read of each release holds what ezdxf's changed twin
// holds.
TEST_F(DwgChanges, ChangesMatchEzdxfMakingThemOnTheTwin) {
  for (const char* version : {"AC1014", "AC1015"}) {
    SCOPED_TRACE(version);
    const std::string dwg = Path((std::string("twin") + version + ".dwg").c_str()), twin = dwg + ".twin.dxf";
    const std::string said = MakeDwg(std::string(R"({"version": ")") + version + R"(",
        "layers": [{"name": "WALL", "color": 1}],
        "entities": [{"type": "LINE", "layer": "WALL", "start": [0, 0, 0], "end": [10, 0, 0]},
                     {"type": "CIRCLE", "center": [5, 5, 0], "radius": 2},
                     {"type": "TEXT", "text": "A", "insert": [1, 2], "height": 2.5},
                     {"type": "LINE", "start": [0, 1, 0], "end": [0, 9, 0]}]})",
                                     dwg, twin);
    ASSERT_EQ(said, "");
    int32_t n = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    RWE_HEADER h;
    ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
    h.DIMTXT = 0.25;
    ASSERT_EQ(CDBSetAllVariables(n, &h), 0);
    RWE_LAYER_TBL l;
    ASSERT_EQ(CDBLayerTableDefault(&l), 0);
    l.name = "DOORS";
    l.color = 4;
    ASSERT_EQ(CDBLayerTableAdd(n, &l), 0);
    RWE_HANDLE doors{};
    for (int32_t i = 0; i < CDBLayerTableCount(n); ++i) {
      RWE_LAYER_TBL got;
      ASSERT_EQ(CDBLayerTableGet(n, i, &got), 0);
      if (std::strcmp(got.name, "DOORS") == 0) doors = *got.handle;
    }
    RWE_HANDLE* model = Block(n, "*Model_Space");
    RWE_HANDLE* first = nullptr;
    ASSERT_EQ(CDBFirstEntity(n, model, &first), 0);
    RWE_ENTITY e;
    ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
    ASSERT_EQ(e.type, RWE_LINE);
    RWE_HANDLE line = *e.handle;
    e.handle = &line;
    e.line.end.x = 42;
    e.color = 3;
    ASSERT_EQ(CDBEntityModify(n, model, &e), 0);
    RWE_HANDLE* second = nullptr;
    ASSERT_EQ(CDBNextEntity(n, &second), 0);
    ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
    ASSERT_EQ(e.type, RWE_CIRCLE);
    RWE_HANDLE circle = *e.handle;
    ASSERT_EQ(CDBEntityDelete(n, model, &circle), 0);
    RWE_ENTITY t;
    ASSERT_EQ(CDBEntityDefault(n, &t, RWE_TEXT), 0);
    t.text.text = "NEW";
    t.text.insertion = {3, 4, 0};
    t.text.height = 1;
    t.layer = &doors;
    ASSERT_EQ(CDBEntityAdd(n, model, &t), 0);
    const std::string saved = dwg + ".saved.dwg";
    ASSERT_EQ(std::strcmp(version, "AC1015") == 0 ? CDBSaveAs15(n, saved.c_str()) : CDBSaveAs14(n, saved.c_str()), 0);
    CDBEndOperation(n);
    EXPECT_EQ(Check(saved).substr(0, 3), "ok ") << Check(saved);
    n = CDBStartFileReading(saved.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const std::string ours = saved + ".dxf";
    ASSERT_EQ(CDBSaveAsDxf15(n, ours.c_str(), 0), 0);
    CDBEndOperation(n);

    const std::string theirs = twin + ".changed.dxf";
    ASSERT_EQ(Python("import sys, ezdxf\n"
                     "doc = ezdxf.readfile(sys.argv[1])\n"
                     "msp = doc.modelspace()\n"
                     "doc.header['$DIMTXT'] = 0.25\n"
                     "doc.layers.add('DOORS', color=4)\n"
                     "line, circle = msp[0], msp[1]\n"
                     "line.dxf.end = (42, 0, 0)\n"
                     "line.dxf.color = 3\n"
                     "msp.delete_entity(circle)\n"
                     "msp.add_text('NEW', dxfattribs={'insert': (3, 4), 'height': 1, 'layer': 'DOORS'})\n"
                     "doc.saveas(sys.argv[2])\n",
                     "'" + twin + "' '" + theirs + "'"),
              "");
    EXPECT_EQ(ValueDifferences(ours, theirs), "");
    // The header and the layers alike too.
    const std::string tables =
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "print(doc.header['$DIMTXT'], sorted((l.dxf.name.upper(), l.dxf.color) for l in doc.layers))\n";
    EXPECT_EQ(Python(tables, "'" + ours + "'"), Python(tables, "'" + theirs + "'"));
  }
}

TEST_F(DwgChanges, AChangedEntityIsSavedInPlaceUnderItsHandle) {
  ASSERT_EQ(CDBNew(Path("plan.dwg").c_str(), 14), 0);
  ASSERT_EQ(CDBGetLastError(), 0);
  RWE_ENTITY e;
  ASSERT_EQ(CDBEntityDefault(0, &e, RWE_LINE), 0);
  e.line.end.x = 5;
  ASSERT_EQ(CDBEntityAdd(0, Block(0, "*Model_Space"), &e), 0);
  ASSERT_EQ(CDBGetCurrentEntity(0, &e), 0);
  ASSERT_EQ(CDBSave(0), 0);
  CDBEndOperation(0);

  const std::string dwg = Path("plan.dwg");
  int32_t n = CDBStartFileReading(dwg.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  RWE_HANDLE* first = nullptr;
  ASSERT_EQ(CDBFirstEntity(n, Block(n, "*Model_Space"), &first), 0);
  ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
  const RWE_HANDLE handle = *e.handle;
  e.line.end.x = 42;
  e.color = 3;
  RWE_HANDLE h = handle;
  e.handle = &h;
  ASSERT_EQ(CDBEntityModify(n, Block(n, "*Model_Space"), &e), 0);
  // A table record changed beside it.
  RWE_LAYER_TBL layer;
  ASSERT_EQ(CDBLayerTableGet(n, 0, &layer), 0);
  layer.color = 5;
  ASSERT_EQ(CDBLayerTableModify(n, &layer), 0);
  ASSERT_EQ(CDBSave(n), 0);
  CDBEndOperation(n);
  EXPECT_EQ(Check(dwg).substr(0, 9), "ok AC1014") << Check(dwg);

  n = CDBStartFileReading(dwg.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  ASSERT_EQ(CDBGetEntity(n, &h, &e), 0);
  EXPECT_EQ(*e.handle, handle);
  EXPECT_EQ(e.line.end.x, 42.0);
  EXPECT_EQ(e.color, 3);
  ASSERT_EQ(CDBLayerTableGet(n, 0, &layer), 0);
  EXPECT_EQ(layer.color, 5);
}

// A POLYLINE of three vertices added through the interface and an
// LWPOLYLINE of flags 129 (closed, linetype generation), saved as R14 and
// R2000: the vertices walk back to -450 and then -424, and the lightweight
// polyline keeps its flags (768 in the model of a DWG drawing). Until both
// kinds have DWG writers the save refuses them by name, and the test says
// so and stops.
TEST_F(DwgChanges, PolylinesAddedThroughTheInterfaceReadBackFromEachRelease) {
  for (int release : {14, 15}) {
    SCOPED_TRACE(release);
    ASSERT_EQ(CDBNew(Path("new").c_str(), 14), 0);
    RWE_HANDLE* model = Block(0, "*Model_Space");
    RWE_ENTITY p;
    ASSERT_EQ(CDBEntityDefault(0, &p, RWE_POLYLINE), 0);
    ASSERT_EQ(CDBEntityAdd(0, model, &p), 0);
    ASSERT_EQ(CDBGetCurrentEntity(0, &p), 0);
    RWE_HANDLE owner = *p.handle;
    RWE_ENTITY v;
    ASSERT_EQ(CDBEntityDefault(0, &v, RWE_VERTEX), 0);
    for (int i = 0; i < 3; ++i) {
      v.vertex.location = {double(i), double(i * i), 0};
      ASSERT_EQ(CDBAddVertex(0, &owner, &v), 0);
    }
    RWE_ENTITY l;
    ASSERT_EQ(CDBEntityDefault(0, &l, RWE_LWPOLYLINE), 0);
    const RWE_POINT2D points[] = {{0, 0}, {4, 0}, {4, 3}};
    l.lwpolyline.flags = 129;
    l.lwpolyline.vertices = points;
    l.lwpolyline.vertexCount = 3;
    ASSERT_EQ(CDBEntityAdd(0, model, &l), 0);
    EXPECT_EQ(static_cast<CRweLwpolyline*>(Drawing(0)->current)->flags, 768);

    const std::string dwg = Path(release == 15 ? "poly2000.dwg" : "poly14.dwg");
    const int32_t saved = release == 15 ? CDBSaveAs15(0, dwg.c_str()) : CDBSaveAs14(0, dwg.c_str());
    if (saved != 0 && CDBGetLastError() == RWE_UNSUPPORTED_ENTITY) {
      char why[512];
      CDBGetLastErrorMsg(why, sizeof why);
      GTEST_SKIP() << "not yet written as DWG: " << why;
    }
    ASSERT_EQ(saved, 0);
    CDBEndOperation(0);
    EXPECT_EQ(Check(dwg).substr(0, 3), "ok ") << Check(dwg);
    const int32_t n = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    std::vector<double> ys;
    ASSERT_EQ(CDBGetFirstVertex(n, &owner, &v), 0);
    do ys.push_back(v.vertex.location.y);
    while (CDBGetNextVertex(n, &v) == 0);
    EXPECT_EQ(CDBGetLastError(), RWE_NO_FURTHER_VERTEX);
    EXPECT_TRUE(Refused(CDBGetNextVertex(n, &v), RWE_API_CALL_ERROR));
    EXPECT_EQ(ys, (std::vector<double>{0, 1, 4}));
    RWE_HANDLE* first = nullptr;
    ASSERT_EQ(CDBFirstEntity(n, Block(n, "*Model_Space"), &first), 0);
    bool lw = false;
    for (int32_t r = 0; r == 0; r = CDBGetNextEntity(n, &l)) {
      ASSERT_EQ(CDBGetCurrentEntity(n, &l), 0);
      if (l.type != RWE_LWPOLYLINE) continue;
      lw = true;
      EXPECT_EQ(l.lwpolyline.flags, 129);
      EXPECT_EQ(static_cast<CRweLwpolyline*>(Drawing(n)->current)->flags, 768);
      EXPECT_EQ(l.lwpolyline.vertexCount, 3);
    }
    EXPECT_TRUE(lw);
    CDBEndOperation(n);
  }
}

// Extended data added through the interface: items of every kind under an
// application whose record's handle takes two bytes, and "acad" adding to
// ACAD's block, walk back unchanged after a DWG save-as of each release, a
// change of the entity saved in place, and each new read.
TEST_F(DwgChanges, ExtendedDataWalksBackAfterSavesAsAndInPlace) {
  auto item = [](int16_t code) {
    RWE_EED e;
    std::memset(&e, 0, sizeof e);
    e.code = code;
    return e;
  };
  auto text = [&item](int16_t code, const char* t) {
    RWE_EED e = item(code);
    std::strncpy(e.value.text, t, sizeof e.value.text);
    return e;
  };
  std::vector<RWE_EED> items = {item(RWE_EED_TEXT),  text(RWE_EED_CONTROL, "{"), item(RWE_EED_HANDLE),
                                item(RWE_EED_POINT), item(RWE_EED_REAL),         item(RWE_EED_INT16),
                                item(RWE_EED_INT32), text(RWE_EED_CONTROL, "}")};
  std::memset(items[0].value.text, 'w', sizeof items[0].value.text - 1);  // the longest the record holds
  items[2].value.handle = 0x1A2B;
  items[3].value.point = {1.5, -2.25, 1e10};
  items[4].value.real = 3.125;
  items[5].value.i16 = -12345;
  items[6].value.i32 = -123456789;
  RWE_EED acadItem = text(RWE_EED_TEXT, "by acad");
  // The items of the named application's block of the current entity.
  auto walk = [](int32_t n, const char* app) {
    std::vector<RWE_EED> out;
    RWE_EED a;
    std::strncpy(a.value.text, app, sizeof a.value.text);
    a.code = RWE_EED_APPNAME;
    if (CDBSetCurrentEedAppid(n, &a) != 0) return out;
    RWE_EED r;
    if (CDBGetFirstEedData(n, &r) != 0) return out;
    do out.push_back(r);
    while (CDBGetNextEedData(n, &r) == 0);
    return out;
  };
  auto same = [](const std::vector<RWE_EED>& got, const std::vector<RWE_EED>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " items";
    for (size_t i = 0; i < got.size(); ++i)
      if (std::memcmp(&got[i], &want[i], sizeof(RWE_EED)) != 0)
        return ::testing::AssertionFailure() << "item " << i << " (" << want[i].code << ")";
    return ::testing::AssertionSuccess();
  };

  for (int release : {14, 15}) {
    SCOPED_TRACE(release);
    ASSERT_EQ(CDBNew(Path("new").c_str(), 14), 0);
    RWE_HANDLE* model = Block(0, "*Model_Space");
    RWE_ENTITY e;
    ASSERT_EQ(CDBEntityDefault(0, &e, RWE_LINE), 0);
    const double endX = e.line.end.x;
    for (int i = 0; i < 300; ++i) ASSERT_EQ(CDBEntityAdd(0, model, &e), 0);
    RWE_EED app = text(RWE_EED_APPNAME, "TEKUMA");
    ASSERT_EQ(CDBAddEedAppid(0, &app, &items[0]), 0);
    for (size_t i = 1; i < items.size(); ++i) ASSERT_EQ(CDBAddEedData(0, &items[i]), 0);
    // The application's record took a handle of two bytes: 82 and the two.
    const CRweEedBlock* block = Drawing(0)->current->eed;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->bytes[0], 82);
    const int32_t appids = CDBAppidTableCount(0);
    RWE_EED acad = text(RWE_EED_APPNAME, "acad");
    ASSERT_EQ(CDBAddEedAppid(0, &acad, &acadItem), 0);
    EXPECT_EQ(CDBAppidTableCount(0), appids);  // ACAD's own record
    ASSERT_EQ(CDBGetCurrentEntity(0, &e), 0);
    RWE_HANDLE handle = *e.handle;
    EXPECT_TRUE(same(walk(0, "TEKUMA"), items));

    const std::string dwg = Path(release == 15 ? "eed2000.dwg" : "eed14.dwg");
    ASSERT_EQ(release == 15 ? CDBSaveAs15(0, dwg.c_str()) : CDBSaveAs14(0, dwg.c_str()), 0);
    CDBEndOperation(0);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass ? "saved in place" : "saved as");
      EXPECT_EQ(Check(dwg).substr(0, 3), "ok ") << Check(dwg);
      const int32_t n = CDBStartFileReading(dwg.c_str());
      ASSERT_GE(n, 0) << RWE_Registry().Message();
      ASSERT_EQ(CDBGetEntity(n, &handle, &e), 0);
      EXPECT_EQ(e.hasEed, 1);
      EXPECT_TRUE(same(walk(n, "TEKUMA"), items));
      EXPECT_TRUE(same(walk(n, "ACAD"), {acadItem}));
      EXPECT_EQ(e.line.end.x, pass ? 7.0 : endX);
      if (pass == 0) {
        // A change of the entity keeps its data and is written in place.
        e.line.end.x = 7;
        e.handle = &handle;
        ASSERT_EQ(CDBEntityModify(n, Block(n, "*Model_Space"), &e), 0);
        ASSERT_EQ(CDBSave(n), 0);
      }
      CDBEndOperation(n);
    }
  }
}

}  // namespace
