// Drawings the fixture writer makes (data/make_dwg.py: its own layouts, real
// CRCs, the same drawing written by ezdxf as DXF): read by the engine, they
// hold what the description says, ezdxf's DWG reader accepts their CRCs and
// decodes the header as the engine does, and the DXF the engine writes from
// them is the drawing ezdxf wrote. The damaged and the refused files give
// their errors.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/dwg/dwg_bitwriter.h"
#include "engine/dwg/dwg_reader.h"
#include "engine/dwg/tests/judge.h"

namespace {

class DwgFixtures : public EngineTest {
 protected:
  // The file made from the description; fails the test when the writer did.
  std::string Make(const std::string& json, const char* name, std::string* dxf = nullptr) {
    const std::string dwg = Path(name);
    if (dxf) *dxf = dwg + ".twin.dxf";
    const std::string said = MakeDwg(json, dwg, dxf ? *dxf : "");
    EXPECT_EQ(said, "") << json;
    return dwg;
  }
  // The failure text of a refused read.
  static std::string Refusal(const std::string& path) {
    const int32_t n = CDBStartFileReading(path.c_str());
    EXPECT_LT(n, 0) << path;
    if (n >= 0) {
      CDBEndOperation(n);
      return "(read)";
    }
    EXPECT_EQ(CDBGetLastError(), RWE_DRAWING_CORRUPTED);
    char text[512] = {};
    CDBGetLastErrorMsg(text, sizeof text);
    return text;
  }
  static int32_t Entities(const CRweBlockRecord& r, int16_t type = 0) {
    int32_t n = 0;
    for (CRweEntity* e = r.first; e; e = e->next) n += type == 0 || e->GetType() == type;
    return n;
  }
};

// The header variables the fixtures check, as ezdxf decodes them.
std::string FixtureHeader(const std::string& dwg) { return EzdxfHeader(dwg, "$TREEDEPTH $LUPREC $LTSCALE $CLAYER"); }

TEST_F(DwgFixtures, ThousandLinesAndTenCirclesInEveryRelease) {
  for (const char* version : {"AC1012", "AC1014", "AC1015", "ac1015"}) {
    SCOPED_TRACE(version);
    std::string twin;
    const std::string dwg = Make(FixtureLines(version), (std::string(version) + ".dwg").c_str(), &twin);
    const int32_t n = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    CRweDrawing* d = Drawing(n);
    EXPECT_EQ(Entities(d->blocks.model), 1010);
    EXPECT_EQ(Entities(d->blocks.model, RWE_LINE), 1000);
    EXPECT_EQ(Entities(d->blocks.model, RWE_CIRCLE), 10);
    EXPECT_EQ(d->layers.count, 51);
    // Through the interface: 1,010 records, the LINEs of type 1.
    RWE_HANDLE* model = nullptr;
    ASSERT_EQ(CDBBlockTableFindHandle(n, "*MODEL_SPACE", &model), 0);
    RWE_HANDLE* first = nullptr;
    ASSERT_EQ(CDBFirstEntity(n, model, &first), 0);
    RWE_ENTITY e{};
    ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
    int records = 0, lines = 0, thin = 0;
    do {
      ++records, lines += e.type == RWE_LINE;
      thin += e.lineweight == 18;  // R2000 lineweight index 5
    } while (CDBGetNextEntity(n, &e) == 0);
    EXPECT_EQ(records, 1010);
    EXPECT_EQ(lines, 1000);
    EXPECT_EQ(thin, std::strcmp(version, "AC1014") > 0 ? 334 : 0);
    // Layer "L5" has lineweight index 5 in R2000: 0.18 mm.
    auto* l5 = static_cast<CRweLayerRecord*>(d->layers.FindByName("L5"));
    ASSERT_NE(l5, nullptr);
    EXPECT_EQ(l5->color, 6);
    if (std::strcmp(version, "AC1014") > 0 || std::strcmp(version, "ac1015") == 0) {
      EXPECT_EQ(l5->lineweight, 18);
    }
    // The header as ezdxf decodes it.
    char layer[32];
    std::snprintf(layer, sizeof layer, "%llX", static_cast<unsigned long long>(d->header.CLAYER));
    if (std::strcmp(version, "ac1015") != 0) {  // ezdxf knows the upper-case signatures alone
      EXPECT_EQ(FixtureHeader(dwg),
                std::to_string(d->header.TREEDEPTH) + " " + std::to_string(d->header.LUPREC) + " 1.0 " + layer + "\n");
    }
    EXPECT_EQ(d->header.LTSCALE, 1.0);
    // The DXF the engine writes is the drawing ezdxf wrote.
    const std::string out = Path((std::string(version) + ".out.dxf").c_str());
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    EXPECT_EQ(ValueDifferences(out, twin), "");
    CDBEndOperation(n);
  }
}

TEST_F(DwgFixtures, HeaderTablesAndEntitiesAsDescribed) {
  std::string twin;
  const std::string dwg = Make(kFixtureJapanese, "jp.dwg", &twin);
  int warnings = 0;
  static int* seen;
  seen = &warnings;
  CDBSetErrorCallback([](int32_t code) -> int32_t {
    *seen += code == RWE_TREEDEPTH_WARNING;
    return 0;
  });
  const int32_t n = CDBStartFileReading(dwg.c_str());
  CDBSetErrorCallback(nullptr);
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  EXPECT_EQ(warnings, 1);  // TREEDEPTH 3000, reported once
  CRweDrawing* d = Drawing(n);
  const CRweHeader& h = d->header;
  EXPECT_EQ(h.CODEPAGE, 38);
  EXPECT_STREQ(h.DWGCODEPAGE, "ANSI_932");
  EXPECT_EQ(h.TDUCREATE.time, 499999996);
  EXPECT_EQ(h.TDCREATE.time, 499999996);
  EXPECT_EQ(h.LWDISPLAY, 1);
  // Linetypes: the control's CONTINUOUS, then BYLAYER and BYBLOCK.
  ASSERT_EQ(d->ltypes.count, 3);
  EXPECT_STREQ(d->ltypes.GetRecord(1)->name, "BYLAYER");
  EXPECT_STREQ(d->ltypes.GetRecord(2)->name, "BYBLOCK");
  // The layer keeps its Shift-JIS bytes; the off layer is negative; index
  // 31 is the default lineweight.
  ASSERT_NE(d->layers.FindByName("壁"), nullptr);
  auto* off = static_cast<CRweLayerRecord*>(d->layers.FindByName("OFF"));
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->color, -7);
  EXPECT_EQ(off->lineweight, -3);
  // Entities in file order.
  CRweEntity* e = d->blocks.model.first;
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetType(), RWE_TEXT);
  EXPECT_STREQ(static_cast<CRweText*>(e)->text, "寝室");
  EXPECT_EQ(e->layer, d->layers.HandleByName("壁"));
  e = e->next;
  ASSERT_EQ(e->GetType(), RWE_LINE);
  EXPECT_EQ(e->ltype, h.LTYPEBYBLOCK);  // R2000 linetype flags 01
  EXPECT_EQ(static_cast<CRweLine*>(e)->end.z, 5.0);
  e = e->next;
  ASSERT_EQ(e->GetType(), RWE_ARC);
  EXPECT_EQ(static_cast<CRweArc*>(e)->endAngle, 2.0);
  e = e->next;
  ASSERT_EQ(e->GetType(), RWE_POINT);
  EXPECT_EQ(static_cast<CRwePoint*>(e)->location.z, 9.0);
  EXPECT_EQ(e->next, nullptr);
  // The block, its BLOCK entity named.
  CRweBlockRecord* door = d->blocks.FindByName("DOOR");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(Entities(*door, RWE_CIRCLE), 1);
  ASSERT_NE(door->blockEntity, nullptr);
  EXPECT_STREQ(door->blockEntity->name, "DOOR");
  // The anonymous dimension block's name is kept for the writers.
  ASSERT_EQ(d->dimNameCount, 1);
  EXPECT_STREQ(d->dimNames[0], "*D1");
  // The active viewport as the file has it.
  auto* active = static_cast<CRweVportRecord*>(d->vports.FindByName("*ACTIVE"));
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(d->vports.count, 1);
  EXPECT_EQ(active->center.x, 120.0);
  EXPECT_EQ(active->height, 250.0);
  EXPECT_DOUBLE_EQ(active->aspect, 1.6);
  EXPECT_EQ(active->snapSpacing.x, 10.0);
  EXPECT_EQ(active->gridOn, 1);
  EXPECT_EQ(active->circleZoom, 100);
  // Each UCS name from its own handle.
  ASSERT_EQ(d->ucss.count, 2);
  EXPECT_STREQ(h.UCSNAMESTR, "FRONT");
  EXPECT_STREQ(h.PUCSNAMESTR, "TOP");
  EXPECT_EQ(static_cast<CRweUcsRecord*>(d->ucss.GetRecord(1))->origin.z, 3.0);
  // Its DXF declares the code page and is ezdxf's drawing.
  const std::string out = Path("jp.out.dxf");
  ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
  std::ifstream f(out);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("$DWGCODEPAGE\r\n3\r\nANSI_932\r\n"), std::string::npos);
  EXPECT_EQ(ValueDifferences(out, twin), "");
  CDBEndOperation(n);
}

// Views, dimension styles and viewport entity headers in every release: the
// records hold the file's values, and the DXF the engine writes from them
// has the views and dimension styles ezdxf wrote.
TEST_F(DwgFixtures, ViewsDimensionStylesAndViewportHeaders) {
  for (const char* version : {"AC1012", "AC1014", "AC1015"}) {
    SCOPED_TRACE(version);
    const bool r2000 = std::strcmp(version, "AC1015") == 0;
    std::string twin;
    const std::string dwg = Make(FixtureTables(version), (std::string(version) + ".tables.dwg").c_str(), &twin);
    const int32_t n = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    CRweDrawing* d = Drawing(n);
    ASSERT_EQ(d->views.count, 2);
    auto* plan = static_cast<CRweViewRecord*>(d->views.FindByName("PLAN"));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->center.x, 30.0);
    EXPECT_EQ(plan->center.y, 40.0);
    EXPECT_EQ(plan->height, 25.0);
    EXPECT_EQ(plan->width, 35.5);
    EXPECT_EQ(plan->twist, 0.25);
    EXPECT_EQ(plan->lensLength, 50.0);
    EXPECT_EQ(plan->direction.z, 1.0);
    auto* elev = static_cast<CRweViewRecord*>(d->views.FindByName("ELEV"));
    ASSERT_NE(elev, nullptr);
    EXPECT_EQ(elev->ucsAssociated, r2000 ? 1 : 0);
    EXPECT_EQ(elev->ucsOrigin.z, r2000 ? 3.0 : 0.0);
    ASSERT_EQ(d->dimStyles.count, 2);
    auto* arch = static_cast<CRweDimStyleRecord*>(d->dimStyles.FindByName("ARCH"));
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(arch->DIMASZ, 2.5);
    EXPECT_EQ(arch->DIMTXT, 3.5);
    EXPECT_EQ(arch->DIMSCALE, 100.0);
    EXPECT_EQ(arch->DIMGAP, 1.0);
    EXPECT_EQ(arch->DIMEXO, 0.0625);
    EXPECT_EQ(arch->DIMALTF, 25.4);
    EXPECT_EQ(arch->DIMTAD, 1);
    EXPECT_EQ(arch->DIMCLRD, 3);
    EXPECT_EQ(arch->DIMALTD, 2);
    EXPECT_EQ(arch->DIMTOLJ, 1);
    EXPECT_STREQ(arch->DIMPOST, "<>mm");
    EXPECT_EQ(arch->DIMTXSTY, d->styles.GetRecordHandle(0));
    if (r2000) {
      EXPECT_EQ(arch->DIMLUNIT, 2);
      EXPECT_EQ(arch->DIMDSEP, 46);
      EXPECT_EQ(arch->DIMATFIT, 3);
      EXPECT_EQ(arch->DIMLWD, -2);
    } else {
      EXPECT_EQ(arch->DIMFIT, 3);
    }
    ASSERT_EQ(d->vxs.count, 1);
    EXPECT_EQ(static_cast<CRweVxRecord*>(d->vxs.GetRecord(0))->on, 0);
    // The tables read are the tables written, as ezdxf sees both.
    const std::string out = Path((std::string(version) + ".tables.out.dxf").c_str());
    ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
    const std::string script =
        "import sys, ezdxf\n"
        "def dump(doc):\n"
        "    out = []\n"
        "    for v in doc.views:\n"
        "        out.append(('VIEW', v.dxf.name, tuple(round(x, 6) for x in v.dxf.center), round(v.dxf.height, 6),"
        " round(v.dxf.width, 6), round(v.dxf.get('view_twist', 0), 6)))\n"
        "    for s in doc.dimstyles:\n"
        "        out.append(('DIMSTYLE', s.dxf.name.upper()) + tuple(round(s.dxf.get(k, 0), 6) for k in"
        " ('dimasz', 'dimtxt', 'dimscale', 'dimgap', 'dimtad', 'dimclrd')) + (s.dxf.get('dimpost', ''),))\n"
        "    return sorted(out)\n"
        "a = dump(ezdxf.readfile(sys.argv[1])); b = dump(ezdxf.readfile(sys.argv[2]))\n"
        "if a != b: print('engine', a); print('twin', b)\n";
    EXPECT_EQ(Python(script, "'" + out + "' '" + twin + "'"), "");
    CDBEndOperation(n);
  }
}

// What the reader once did wrong: the R2000 header's PSVPSCALE before
// PINSBASE; a plot-style handle per entity (the handles after it stay in
// step); extended data and reactor counts bounded by the object's bits; the
// "*D" names of each drawing its own, as many as it has.
TEST_F(DwgFixtures, TheHeaderOrderPlotStylesBoundsAndDimensionNames) {
  const std::string line = R"({"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]})";
  const std::string dwg = Make(
      R"({"version": "AC1015", "psvpscale": 2.5, "pinsbase": [1, 2, 3], "dim_blocks": 600,
          "entities": [{"type": "TEXT", "text": "A", "plotstyle": 119},
                       {"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0], "eed_size": 6},
                       {"type": "CIRCLE", "center": [0, 0, 0], "radius": 4}]})",
      "faults.dwg");
  int32_t n = CDBStartFileReading(dwg.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  CRweDrawing* d = Drawing(n);
  EXPECT_EQ(d->header.PSVPSCALE, 2.5);
  EXPECT_EQ(d->header.PINSBASE.z, 3.0);
  CRweEntity* e = d->blocks.model.first;
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetType(), RWE_TEXT);
  EXPECT_EQ(static_cast<CRweText*>(e)->style, d->styles.GetRecordHandle(0));
  e = e->next;
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetType(), RWE_LINE);
  ASSERT_NE(e->eed, nullptr);
  EXPECT_EQ(e->eed->dataSize, 6);
  EXPECT_EQ(e->eed->next, nullptr);
  e = e->next;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetType(), RWE_CIRCLE);
  EXPECT_EQ(e->next, nullptr);
  ASSERT_EQ(d->dimNameCount, 600);
  EXPECT_STREQ(d->dimNames[599], "*D600");
  CDBEndOperation(n);
  n = CDBStartFileReading(Make(R"({"dim_blocks": 2, "entities": [)" + line + "]}", "dims2.dwg").c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  EXPECT_EQ(Drawing(n)->dimNameCount, 2);
  CDBEndOperation(n);
  // Extended data claiming 5,000 bytes of an object that holds 4, and
  // 30,000 reactors of one that holds none: in both releases the object is
  // left out with nothing read past it, and the entities before it stay.
  for (const char* v : {"AC1014", "AC1015"}) {
    for (const char* damage : {R"("eed_size": 5000, "eed_bytes": 4)", R"("reactors": 30000)"}) {
      SCOPED_TRACE(std::string(v) + " " + damage);
      n = CDBStartFileReading(Make(std::string(R"({"version": ")") + v + R"(", "entities": [)" + line +
                                       R"(, {"type": "LINE", "start": [0, 0, 0], "end": [2, 2, 0], )" + damage + "}]}",
                                   "damaged.dwg")
                                  .c_str());
      ASSERT_GE(n, 0) << RWE_Registry().Message();
      EXPECT_EQ(Entities(Drawing(n)->blocks.model), 1);
      EXPECT_EQ(static_cast<CRweLine*>(Drawing(n)->blocks.model.first)->end.x, 1.0);
      CDBEndOperation(n);
    }
  }
}

TEST_F(DwgFixtures, DamagedAndRefusedFiles) {
  const std::string empty = Path("empty.dwg");
  std::fclose(std::fopen(empty.c_str(), "wb"));
  EXPECT_EQ(Refusal(empty), "Invalid file format!");
  const std::string junk = Path("junk.txt");
  FILE* f = std::fopen(junk.c_str(), "wb");
  std::fputs("no drawing here\n", f);
  std::fclose(f);
  EXPECT_EQ(Refusal(junk), "Unsupported version (unknown)");
  const std::string line = R"({"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]})";
  for (const char* v : {"AC1014", "AC1015"}) {
    SCOPED_TRACE(v);
    const std::string pre = std::string("{\"version\": \"") + v + "\", ";
    // Model space missing from the map.
    EXPECT_EQ(Refusal(Make(pre + R"("mutate": ["model_not_in_map"]})", "nomodel.dwg")), "Handle not found");
    // A block record missing from the map: one block fewer.
    const std::string blocks =
        pre + R"("blocks": [{"name": "A", "entities": [)" + line + R"(]}, {"name": "B", "entities": [)" + line + "]}]";
    for (const char* mutate : {"", ", \"mutate\": [\"first_block_not_in_map\"]"}) {
      const int32_t n = CDBStartFileReading(Make(blocks + mutate + "}", "blocks.dwg").c_str());
      ASSERT_GE(n, 0) << RWE_Registry().Message();
      EXPECT_EQ(Drawing(n)->blocks.count, *mutate ? 1 : 2);
      EXPECT_STREQ(Drawing(n)->blocks.RecordAt(0)->name, *mutate ? "B" : "A");
      CDBEndOperation(n);
    }
    // A chain whose last entity names itself ends; one that meets its first
    // entity again ends with -441 (the read fails without a callback).
    const std::string three = pre + R"("entities": [)" + line + ", " + line + ", " + line + "], ";
    int32_t n = CDBStartFileReading(Make(three + R"("mutate": ["last_points_to_itself"]})", "self.dwg").c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    EXPECT_EQ(Entities(Drawing(n)->blocks.model), 3);
    CDBEndOperation(n);
    const std::string cycle = Make(three + R"("mutate": ["cycle"]})", "cycle.dwg");
    EXPECT_EQ(Refusal(cycle), "Entity Handle not found");
    static int reported;
    reported = 0;
    CDBSetErrorCallback([](int32_t code) -> int32_t {
      reported = code;
      return 0;
    });
    n = CDBStartFileReading(cycle.c_str());
    CDBSetErrorCallback(nullptr);
    ASSERT_GE(n, 0);
    EXPECT_EQ(reported, RWE_ENTITY_UNREADABLE);
    EXPECT_EQ(Entities(Drawing(n)->blocks.model), 3);
    CDBEndOperation(n);
    // A kind this reader does not build is passed by its size.
    n = CDBStartFileReading(Make(three + R"("mutate": ["garbage_entity"]})", "garbage.dwg").c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    EXPECT_EQ(Entities(Drawing(n)->blocks.model, RWE_LINE), 3);
    CDBEndOperation(n);
  }
  // The R2000 flags long in a shorter form than AutoCAD's: decoded as such,
  // and the variables after it stay in step.
  const int32_t shortFlags =
      CDBStartFileReading(Make(R"({"flags_short": true, "entities": [)" + line + "]}", "flags.dwg").c_str());
  ASSERT_GE(shortFlags, 0) << RWE_Registry().Message();
  EXPECT_EQ(Drawing(shortFlags)->header.FLAGSCODE, 1);
  EXPECT_EQ(Drawing(shortFlags)->header.LWDISPLAY, 1);
  EXPECT_EQ(Drawing(shortFlags)->header.CELWEIGHT, -1);  // index 29, by layer
  EXPECT_EQ(Entities(Drawing(shortFlags)->blocks.model, RWE_LINE), 1);
  CDBEndOperation(shortFlags);
  // An abort asked during the read ends it.
  const std::string big = Make(R"({"generate": {"lines": 500}})", "big.dwg");
  CDBSetProgressCallback([](uint32_t, uint32_t) -> int32_t { return CDBAbortRead(), 0; });
  EXPECT_EQ(Refusal(big), "User break! Read Aborted!!");
  CDBSetProgressCallback(nullptr);
}

// Entities decoded ahead of their chains (in file order, by three threads
// or four; fewer read by the chains) make the same drawing as the chains'
// own walk: every kind built
// here, in model space and a block, objects shuffled in the file, a
// damaged object left out, a kind passed by its size, a pool piece too
// large for a thread's own blocks; a cycle still ends with its error.
// Entities whose common data (colour, linetype, lineweight) come back in
// turn, more kinds of it than the reader keeps the bits of, one entity
// apart and in runs: each entity has its own values, in every release.
TEST_F(DwgFixtures, CommonDataRepeatedOrNotIsEachEntitysOwn) {
  struct Kind {
    int16_t color;
    const char* ltype;
    int lwbyte;
  } kinds[] = {{256, "BYLAYER", 29}, {1, "BYBLOCK", 5}, {256, "BYLAYER", 5}, {3, "CONTINUOUS", 13}};
  const int order[] = {0, 1, 0, 1, 2, 2, 3, 0, 3, 1, 1, 2, 0, 0, 3};
  std::string entities;
  for (int k : order) {
    const Kind& c = kinds[k];
    entities += std::string(entities.empty() ? "" : ", ") +
                R"({"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0], )" + "\"color\": " + std::to_string(c.color) +
                ", \"ltype\": \"" + c.ltype + "\", \"lwbyte\": " + std::to_string(c.lwbyte) + "}";
  }
  for (const char* v : {"AC1014", "AC1015"}) {
    SCOPED_TRACE(v);
    const bool r2000 = std::strcmp(v, "AC1015") == 0;
    const std::string dwg =
        Make(std::string("{\"version\": \"") + v + "\", \"entities\": [" + entities + "]}", "repeats.dwg");
    const int32_t n = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    CRweDrawing* d = Drawing(n);
    const CRweEntity* e = d->blocks.model.first;
    for (size_t i = 0; i < sizeof order / sizeof *order; ++i, e = e->next) {
      SCOPED_TRACE(i);
      ASSERT_NE(e, nullptr);
      const Kind& c = kinds[order[i]];
      EXPECT_EQ(e->color, c.color);
      const RWE_HANDLE ltype = std::strcmp(c.ltype, "BYLAYER") == 0   ? d->header.LTYPEBYLAYER
                               : std::strcmp(c.ltype, "BYBLOCK") == 0 ? d->header.LTYPEBYBLOCK
                                                                      : d->header.LTYPECONTINUOUS;
      EXPECT_EQ(e->ltype, ltype);
      if (r2000) {
        EXPECT_EQ(e->lineweightIndex, c.lwbyte);
      }
    }
    EXPECT_EQ(e, nullptr);
    CDBEndOperation(n);
  }
}

TEST_F(DwgFixtures, EntitiesDecodedAheadMakeTheSameDrawing) {
  struct Restore {
    size_t min = CRweDwgReader::decodeAheadMin, run = CRweDwgReader::decodeAheadRun;
    ~Restore() {
      CRweDwgReader::decodeAheadMin = min;
      CRweDwgReader::decodeAheadRun = run;
      unsetenv("KADRIX40_THREADS");
    }
  } restore;
  CRweDwgReader::decodeAheadRun = 16;
  const std::string kinds =
      R"({"type": "LINE", "start": [1, 2, 3], "end": [4, 5, 6], "layer": "L1", "color": 3, "ltype": "BYBLOCK"},)"
      R"({"type": "LINE", "start": [0, 0, 0], "end": [2, 0, 0], "eed_size": 9000, "eed_bytes": 9000},)"
      R"({"type": "CIRCLE", "center": [7, 8, 0], "radius": 2.5},)"
      R"({"type": "ARC", "center": [1, 1, 0], "radius": 3, "start_angle": 0.5, "end_angle": 2},)"
      R"({"type": "POINT", "location": [9, 9, 9]},)"
      R"({"type": "TEXT", "text": "room", "insert": [3, 4, 0], "height": 2.5, "rotation": 0.25})";
  for (const char* v : {"AC1014", "AC1015"}) {
    SCOPED_TRACE(v);
    const std::string pre = std::string("{\"version\": \"") + v + "\", \"shuffle\": 3, ";
    const std::string dwg =
        Make(pre + R"("entities": [)" + kinds + R"(], "blocks": [{"name": "A", "entities": [)" + kinds +
                 R"(,{"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0], "eed_size": 40, "eed_bytes": 4}]}],)"
                 R"( "generate": {"lines": 300, "circles": 20, "layers": 5}, "mutate": ["garbage_entity"]})",
             "ahead.dwg");
    auto dxfOf = [&](size_t min, const char* threads, int32_t* modelCount) {
      CRweDwgReader::decodeAheadMin = min;
      setenv("KADRIX40_THREADS", threads, 1);
      const int32_t n = CDBStartFileReading(dwg.c_str());
      EXPECT_GE(n, 0) << RWE_Registry().Message();
      if (n < 0) return std::string();
      *modelCount = Entities(Drawing(n)->blocks.model);
      const std::string out = Path("ahead.out.dxf");
      EXPECT_EQ(CDBSaveAsDxf15(n, out.c_str(), 0), 0);
      CDBEndOperation(n);
      std::ifstream in(out, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    int32_t chainCount = 0;
    const std::string byChains = dxfOf(SIZE_MAX, "1", &chainCount);
    // The garbage object is no entity (the block's damaged LINE, its last,
    // is left out).
    EXPECT_EQ(chainCount, 320 + 6);
    ASSERT_NE(byChains.find("room"), std::string::npos);
    for (const char* threads : {"2", "3", "4"}) {
      SCOPED_TRACE(threads);
      int32_t count = 0;
      EXPECT_EQ(dxfOf(0, threads, &count), byChains);
      EXPECT_EQ(count, chainCount);
    }
    const std::string line = R"({"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]})";
    const std::string cycle = Make(
        pre + R"("entities": [)" + line + ", " + line + ", " + line + R"(], "mutate": ["cycle"]})", "ahead_cycle.dwg");
    CRweDwgReader::decodeAheadMin = 0;
    setenv("KADRIX40_THREADS", "3", 1);
    EXPECT_EQ(Refusal(cycle), "Entity Handle not found");
  }
}

// The object map's pairs as the file has them, whatever their bytes: handle
// steps of one byte and more, offset steps of one to four bytes either way
// (objects in and far out of the file's order), near a section's end and
// well inside it; every pair gives its entry.
TEST(DwgObjectMap, EveryPairGivesItsEntry) {
  constexpr size_t kFile = size_t(1) << 24;  // room for offset steps of four bytes
  std::vector<uint8_t> file(kFile + 4096);
  std::vector<std::pair<uint64_t, uint32_t>> want;
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  uint64_t handle = 0;
  for (int i = 0; i < 3000; ++i) {
    // Offsets near the last (steps of a byte or two) and anywhere (up to four).
    const uint32_t last = want.empty() ? 0 : want.back().second;
    const uint32_t r = next() >> 8;
    uint32_t at = i % 3 ? (last + (r % 8000)) % uint32_t(kFile) : r % uint32_t(kFile);
    if (i % 97 == 0) at = uint32_t(kFile) - 1 - (r % 16);
    handle += i % 50 == 0 ? 300 + (r % 100000) : 1 + (r % 100);
    want.push_back({handle, at});
  }
  // The map at the file's end: sections of pairs, their sizes before them
  // (big-endian) and a CRC after (not looked at), then an empty section.
  std::vector<uint8_t> map;
  for (size_t i = 0; i < want.size();) {
    std::vector<uint8_t> pairs;
    uint64_t h = 0;
    int64_t o = 0;
    for (; i < want.size() && pairs.size() < 2000; ++i) {
      CRweDwgBitWriter::WriteModularCharU64(pairs, want[i].first - h);
      CRweDwgBitWriter::WriteModularChar(pairs, int64_t(want[i].second) - o);
      h = want[i].first;
      o = want[i].second;
    }
    const size_t size = pairs.size() + 2;
    map.push_back(uint8_t(size >> 8));
    map.push_back(uint8_t(size));
    map.insert(map.end(), pairs.begin(), pairs.end());
    map.insert(map.end(), {0, 0});
  }
  map.insert(map.end(), {0, 2, 0, 0});
  const uint32_t seeker = uint32_t(kFile), size = uint32_t(map.size());
  std::memcpy(file.data() + 44, &seeker, 4);
  std::memcpy(file.data() + 48, &size, 4);
  file.resize(kFile + map.size() + 16);
  std::memcpy(file.data() + kFile, map.data(), map.size());
  CRweDrawing* d = new CRweDrawing("map.dwg");
  ASSERT_TRUE(d->Valid());
  RWE_SetCurrentDrawing(d);
  ASSERT_TRUE(d->MakeHandleMap());
  {
    CRweDwgReader reader(d, file.data(), file.size());
    ASSERT_TRUE(reader.ReadObjectMap());
    const auto& got = reader.Map();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(got[i].handle, want[i].first) << i;
      ASSERT_EQ(got[i].offset, want[i].second) << i;
    }
  }
  RWE_SetCurrentDrawing(nullptr);
  delete d;
}

// A file is read while its later bytes still come in (by the reader on one
// processor, by a helper beside it on two): the drawing is the one its
// bytes give when all lie in memory at once, for a map read ahead of the
// objects, objects lying far from the map's order, a release-12 file whose
// tables follow its entities, and a file read in one piece; on one
// processor through a window, also one far smaller than the file. (On one
// processor the shuffled file's map lies in the room its window lends
// while the window gives way to the whole file.)
TEST_F(DwgFixtures, AFileReadAsItComesInIsTheDrawingItsBytesGive) {
  struct Restore {
    size_t room = CRweDwgSource::windowRoom;
    ~Restore() {
      unsetenv("KADRIX40_THREADS");
      CRweDwgSource::windowRoom = room;
    }
  } restore;
  const struct {
    const char* name;
    const char* json;
  } cases[] = {
      {"in_order.dwg", R"({"version": "AC1015", "generate": {"lines": 25000, "circles": 100, "layers": 7}})"},
      {"shuffled.dwg", R"({"version": "AC1014", "shuffle": 5, "generate": {"lines": 25000, "layers": 3}})"},
      {"r12.dwg", R"({"version": "AC1009", "generate": {"lines": 25000, "circles": 100, "layers": 5, "blocks": 40}})"},
      {"small.dwg", R"({"version": "AC1015", "generate": {"lines": 20}})"},
  };
  auto dxfOf = [this](CRweDrawing* d, const char* name) {
    const std::string out = Path(name);
    RWE_SetCurrentDrawing(d);
    EXPECT_EQ(d->WriteDxf(out.c_str(), 15, 0), 0);
    RWE_SetCurrentDrawing(nullptr);
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dwg = Make(c.json, c.name);
    // One processor reads through a window: of its own room, and of 4 KB,
    // which every step moves and the map and larger objects outgrow.
    std::string streamed[3];
    for (int pass = 0; pass < 3; ++pass) {
      setenv("KADRIX40_THREADS", pass == 1 ? "2" : "1", 1);
      CRweDwgSource::windowRoom = pass == 2 ? 4096 : restore.room;
      const int32_t n = CDBStartFileReading(dwg.c_str());
      ASSERT_GE(n, 0) << RWE_Registry().Message();
      streamed[pass] = dxfOf(Drawing(n), "streamed.dxf");
      CDBEndOperation(n);
    }
    std::ifstream in(dwg, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CRweDrawing* d = new CRweDrawing(dwg.c_str());
    ASSERT_EQ(RWE_DwgLoadMemory(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), RWE_OK);
    const std::string whole = dxfOf(d, "whole.dxf");
    delete d;
    EXPECT_GT(whole.size(), std::strcmp(c.name, "small.dwg") == 0 ? 1000u : 1000000u);
    EXPECT_TRUE(streamed[0] == whole) << "the drawings differ (one processor)";
    EXPECT_TRUE(streamed[1] == whole) << "the drawings differ (two)";
    EXPECT_TRUE(streamed[2] == whole) << "the drawings differ (a small window)";
  }
}

}  // namespace
