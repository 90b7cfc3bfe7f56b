// Round trips: a drawing made by ezdxf (R12 and R2000, ASCII and binary,
// every entity kind ezdxf gives, extended data on many of them) is read,
// written as R2000 ASCII and binary, and read back; the two drawings agree
// field by field. Extended data, hatch boundaries and pattern lines and
// multiline parameters are among the fields.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/tests/compare.h"
#include "engine/tests/fixture.h"

namespace {

const std::string kData = TEKUMA_TEST_DATA;

int System(const std::string& cmd) { return system(cmd.c_str()); }

// ezdxf's audit errors and model-space entities of a file.
std::pair<int, int> Outside(const std::string& path) {
  std::pair<int, int> r{-1, -1};
  FILE* p = popen(("/usr/bin/python3 " + kData + "/check_dxf.py '" + path + "' 2>&1").c_str(), "r");
  if (!p) return r;
  if (fscanf(p, "%d %d", &r.first, &r.second) != 2) r = {-1, -1};
  pclose(p);
  return r;
}

class DxfRoundTrip : public EngineTest {
 protected:
  // Reads a file; the drawing's number.
  int32_t Read(const std::string& path) {
    int32_t n = CDBStartFileReading(path.c_str());
    EXPECT_GE(n, 0) << path << ": " << RWE_Registry().Message();
    return n;
  }
  static int Kinds(CRweDrawing* d, int16_t type) {
    int n = 0;
    for (CRweEntity* e = d->blocks.model.first; e; e = e->next) n += e->GetType() == type;
    return n;
  }
};

TEST_F(DxfRoundTrip, EveryFieldReadsBackEqual) {
  struct Case {
    const char* version;
    int binary;
  } cases[] = {{"R12", 0}, {"R12", 1}, {"R2000", 0}, {"R2000", 1}};
  for (const Case& c : cases) {
    std::string name = std::string(c.version) + (c.binary ? " binary" : " ascii");
    SCOPED_TRACE(name);
    std::string in = Path("rich.dxf");
    ASSERT_EQ(System("/usr/bin/python3 " + kData + "/make_rich.py '" + in + "' " + c.version + " " +
                     std::to_string(c.binary)),
              0);
    int32_t n = Read(in);
    ASSERT_GE(n, 0);
    CRweDrawing* a = Drawing(n);
    bool r2000 = std::strcmp(c.version, "R2000") == 0;
    // What the input holds, so that the comparison is not an empty one.
    EXPECT_EQ(Kinds(a, RWE_INSERT), 2);
    EXPECT_EQ(Kinds(a, RWE_POLYLINE), r2000 ? 4 : 5);
    if (r2000) {
      EXPECT_EQ(Kinds(a, RWE_HATCH), 2);
      EXPECT_EQ(Kinds(a, RWE_MLINE), 1);
      EXPECT_EQ(Kinds(a, RWE_LWPOLYLINE), 2);
      EXPECT_EQ(Kinds(a, RWE_DIMENSION), 3);
      EXPECT_EQ(Kinds(a, RWE_SPLINE), 2);
      EXPECT_NE(a->blocks.paper.first, nullptr);
    }
    for (int binaryOut = 0; binaryOut < 2; ++binaryOut) {
      SCOPED_TRACE(binaryOut ? "written binary" : "written ascii");
      std::string out = Path(binaryOut ? "back.bin.dxf" : "back.dxf");
      ASSERT_EQ(CDBSaveAsDxf15(n, out.c_str(), binaryOut), 0);
      int32_t m = Read(out);
      ASSERT_GE(m, 0);
      int count = 0;
      for (CRweEntity* e = a->blocks.model.first; e; e = e->next) ++count;
      EXPECT_EQ(Outside(out), std::make_pair(0, count));
      // An ASCII file keeps at least seven significant digits.
      DrawingDiff diff(a, Drawing(m), binaryOut ? 0.0 : 1e-6);
      diff.All();
      for (const std::string& l : diff.lines) ADD_FAILURE() << l;
      EXPECT_GT(diff.entities, r2000 ? 40 : 20);
      EXPECT_GT(diff.records, 10);
      EXPECT_GT(diff.eedItems, r2000 ? 100 : 40);
      // A layer, a linetype, a text style and a dimension style: five
      // application names and 12 items in all, read before the APPID table.
      EXPECT_EQ(diff.recordEedItems, 17);
      CDBEndOperation(m);
    }
    CDBEndOperation(n);
  }
}

// The extended data of a line, item by item as the interface gives it, after
// a read of ezdxf's file and after the engine's own file.
TEST_F(DxfRoundTrip, ExtendedDataItems) {
  std::string in = Path("rich.dxf");
  ASSERT_EQ(System("/usr/bin/python3 " + kData + "/make_rich.py '" + in + "' R2000 0"), 0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "engine's file" : "ezdxf's file");
    std::string path = in;
    if (pass) {
      int32_t n = Read(in);
      path = Path("eed.dxf");
      ASSERT_EQ(CDBSaveAsDxf14(n, path.c_str(), 0), 0);
      CDBEndOperation(n);
    }
    int32_t n = Read(path);
    ASSERT_GE(n, 0);
    CRweDrawing* d = Drawing(n);
    CRweEntity* line = d->blocks.model.first;
    ASSERT_EQ(line->GetType(), RWE_LINE);
    RWE_SetCurrentDrawing(d);
    CRweEedCursor c;
    c.Reset(line);
    RWE_EED r;
    ASSERT_EQ(c.FirstApp(&r), RWE_OK);
    EXPECT_STREQ(r.value.text, "TEKUMA");
    ASSERT_EQ(c.FirstData(&r), RWE_OK);
    EXPECT_EQ(r.code, 1000);
    EXPECT_STREQ(r.value.text, "文字の拡張データ");
    int16_t codes[] = {1002, 1070, 1071, 1040, 1041, 1042, 1010, 1011, 1002, 1003, 1005, 1004};
    for (int16_t code : codes) {
      ASSERT_EQ(c.NextData(&r), RWE_OK);
      ASSERT_EQ(r.code, code);
      switch (code) {
        case 1070: EXPECT_EQ(r.value.i16, -12); break;
        case 1071: EXPECT_EQ(r.value.i32, 123456); break;
        case 1041: EXPECT_EQ(r.value.real, 0.125); break;
        case 1010:
          EXPECT_EQ(r.value.point.x, 1.5);
          EXPECT_EQ(r.value.point.z, 3.5);
          break;
        case 1003: EXPECT_STREQ(r.value.text, "WALLS"); break;
        case 1005: EXPECT_EQ(r.value.handle, 0x1Fu); break;
        case 1004:
          ASSERT_EQ(r.value.binary.count, 4);
          EXPECT_EQ(r.value.binary.bytes[2], 0xFE);
          break;
        default: break;
      }
    }
    EXPECT_EQ(c.NextData(&r), RWE_EED_END);
    ASSERT_EQ(c.NextApp(&r), RWE_OK);
    EXPECT_STREQ(r.value.text, "OTHER");
    EXPECT_EQ(c.NextApp(&r), RWE_LAST_EED_APP);
    CDBEndOperation(n);
  }
}

// Hatch boundaries and pattern lines, and multiline parameters, as read
// from ezdxf's file (the round trip above keeps them).
TEST_F(DxfRoundTrip, HatchAndMultilineData) {
  std::string in = Path("rich.dxf");
  ASSERT_EQ(System("/usr/bin/python3 " + kData + "/make_rich.py '" + in + "' R2000 1"), 0);
  int32_t n = Read(in);
  ASSERT_GE(n, 0);
  CRweDrawing* d = Drawing(n);
  CRweHatch* h = nullptr;
  CRweMline* ml = nullptr;
  for (CRweEntity* e = d->blocks.model.first; e; e = e->next) {
    if (e->GetType() == RWE_HATCH && !h) h = static_cast<CRweHatch*>(e);
    if (e->GetType() == RWE_MLINE) ml = static_cast<CRweMline*>(e);
  }
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h->pattern, "ANSI31");
  ASSERT_EQ(h->pathCount, 2);
  ASSERT_NE(h->paths[0].polyline, nullptr);
  EXPECT_EQ(h->paths[0].polyline->vertexCount, 4);
  EXPECT_EQ(h->paths[0].polyline->bulges[1], 0.5);
  EXPECT_EQ(h->paths[0].polyline->vertices[2].y, 10.0);
  ASSERT_EQ(h->paths[1].edgeCount, 4);
  EXPECT_EQ(h->paths[1].edges[0].type, 1);
  auto* arc = static_cast<CRweHatchArcEdge*>(h->paths[1].edges[1].data);
  EXPECT_NEAR(arc->startAngle, RWE_DegToRad(270.0), 1e-12);
  auto* sp = static_cast<CRweHatchSplineEdge*>(h->paths[1].edges[3].data);
  ASSERT_EQ(sp->ctrlCount, 4);
  EXPECT_EQ(sp->rational, 1);
  EXPECT_EQ(sp->weights[1], 0.5);
  EXPECT_EQ(sp->weights[3], 1.0);
  EXPECT_EQ(sp->knotCount, 8);
  ASSERT_GE(h->defLineCount, 1);
  EXPECT_NE(h->defLines[0].offset.y, 0.0);
  ASSERT_EQ(h->seedCount, 2);
  EXPECT_EQ(h->seeds[1].x, 3.0);

  ASSERT_NE(ml, nullptr);
  ASSERT_EQ(ml->vertexCount, 3);
  ASSERT_EQ(ml->lineCount, 2);
  ASSERT_NE(ml->vertices[1].lines, nullptr);
  EXPECT_EQ(ml->vertices[1].lines[0].paramCount, 2);
  ASSERT_EQ(ml->vertices[1].lines[1].paramCount, 2);
  EXPECT_NEAR(ml->vertices[1].lines[1].params[0], -1.4142135623730951, 1e-15);
  EXPECT_EQ(ml->vertices[1].lines[1].fillCount, 0);
  CDBEndOperation(n);
}

}  // namespace
