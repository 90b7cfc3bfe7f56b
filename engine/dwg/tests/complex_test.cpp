// The entities that own further objects or hold arrays, read from the
// fixture writer's files (data/make_dwg.py) and from DWG files of other
// writers (shared/dwg-samples): lightweight polylines with
// their points, splines, hatches, inserts walking their attributes to the SEQEND,
// and polylines with their vertices; each as ezdxf reads the DXF twin.
// Saved as DWG, the other writers' drawings read back with the same
// objects. Without the folder the test is skipped, and fails when CI
// is set.
#include <string>

#include "engine/dwg/tests/judge.h"

namespace {

class DwgComplex : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = Shared("dwg-samples");
    if (dir_.empty() && std::getenv("CI")) FAIL() << "shared/dwg-samples is missing";
  }
  struct Counts {
    int hatches = 0, hatchPaths = 0, inserts = 0, attribs = 0, withAttribs = 0, seqends = 0, lwpolylines = 0,
        lwpoints = 0, splines = 0, polylines = 0, vertices = 0;
  };
  static Counts Count(const CRweBlockRecord& r) {
    Counts c;
    for (CRweEntity* e = r.first; e; e = e->next) switch (e->GetType()) {
        case RWE_INSERT: {
          auto* i = static_cast<CRweInsert*>(e);
          ++c.inserts;
          for (CRweEntity* a = i->attribs; a; a = a->next) c.attribs += a->GetType() == RWE_ATTRIB;
          c.withAttribs += i->attribsFollow != 0;
          c.seqends += i->attribsFollow && i->seqend;
          break;
        }
        case RWE_LWPOLYLINE:
          ++c.lwpolylines;
          c.lwpoints += static_cast<CRweLwpolyline*>(e)->vertexCount;
          break;
        case RWE_SPLINE: ++c.splines; break;
        case RWE_HATCH:
          ++c.hatches;
          c.hatchPaths += static_cast<CRweHatch*>(e)->pathCount;
          break;
        case RWE_POLYLINE:
          ++c.polylines;
          c.vertices += static_cast<CRwePolyline*>(e)->vertexCount;
          break;
        default: break;
      }
    return c;
  }
  std::string dir_;
};

TEST_F(DwgComplex, OwnedObjectsAndArraysOfEveryRelease) {
  std::string vertices = "[[0, 0, -0.5]";
  for (int i = 1; i < 40; ++i) vertices += ", [" + std::to_string(i) + ", " + std::to_string(i % 3) + "]";
  vertices += "]";
  for (const char* version : {"AC1014", "AC1015"}) {
    SCOPED_TRACE(version);
    const bool r2000 = std::string(version) == "AC1015";
    const std::string json =
        std::string("{\"version\": \"") + version +
        "\", \"blocks\": [{\"name\": \"DOOR\", \"entities\": [{\"type\": \"LINE\"}]}], \"entities\": "
        "[{\"type\": \"INSERT\", \"block\": \"DOOR\", \"insert\": [5, 5, 0], \"attribs\": [{\"tag\": "
        "\"NO\", \"text\": \"101\"}, {\"tag\": \"NAME\", \"text\": \"ROOM\"}]}, {\"type\": \"LINE\"}, "
        "{\"type\": \"POLYLINE\", \"vertices\": " +
        vertices + "}, {\"type\": \"SPLINE\", \"fit\": [[0, 0, 0], [1, 1, 0], [2, 0, 0], [3, 1, 0], [0, 0, 0]]}" +
        (r2000 ? ", {\"type\": \"LWPOLYLINE\", \"points\": [[0, 0], [4, 0], [4, 3]]}" : "") + "]}";
    const std::string dwg = Path((std::string(version) + ".dwg").c_str());
    ASSERT_EQ(MakeDwg(json, dwg), "");
    const int32_t n = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    CRweDrawing* d = Drawing(n);
    CRweInsert* insert = nullptr;
    CRwePolyline* polyline = nullptr;
    CRweSpline* spline = nullptr;
    CRweLwpolyline* lw = nullptr;
    int lines = 0;
    for (CRweEntity* e = d->blocks.model.first; e; e = e->next) switch (e->GetType()) {
        case RWE_INSERT: insert = static_cast<CRweInsert*>(e); break;
        case RWE_POLYLINE: polyline = static_cast<CRwePolyline*>(e); break;
        case RWE_SPLINE: spline = static_cast<CRweSpline*>(e); break;
        case RWE_LWPOLYLINE: lw = static_cast<CRweLwpolyline*>(e); break;
        case RWE_LINE: ++lines; break;
        default: break;
      }
    EXPECT_EQ(lines, 1);  // the chain goes on past the owners' objects
    // The insert walks its two attributes to its SEQEND.
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->block, d->blocks.FindByName("DOOR") ? d->blocks.FindByName("DOOR")->handle : 0);
    ASSERT_NE(insert->attribs, nullptr);
    EXPECT_STREQ(insert->attribs->tag, "NO");
    EXPECT_STREQ(insert->attribs->text, "101");
    ASSERT_NE(insert->attribs->next, nullptr);
    EXPECT_STREQ(static_cast<CRweAttrib*>(insert->attribs->next)->tag, "NAME");
    EXPECT_EQ(insert->attribs->next->next, nullptr);
    EXPECT_NE(insert->seqend, nullptr);
    // Forty vertices; a start width of -0.5 stands for both widths.
    ASSERT_NE(polyline, nullptr);
    ASSERT_EQ(polyline->vertexCount, 40);
    EXPECT_EQ(polyline->Vertex(0).startWidth, 0.5);
    EXPECT_EQ(polyline->Vertex(0).endWidth, 0.5);
    EXPECT_EQ(polyline->Vertex(0).bulge, 0.0);
    EXPECT_EQ(polyline->Vertex(39).location.x, 39.0);
    EXPECT_EQ(polyline->Vertex(39).location.y, 0.0);
    // A closed fit curve is closed and periodic from R2000 on; planar both.
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->fitCount, 5);
    EXPECT_EQ(spline->splineFlags, r2000 ? 1 | 2 | 8 : 8);
    if (r2000) {
      ASSERT_NE(lw, nullptr);
      ASSERT_EQ(lw->vertexCount, 3);
      EXPECT_EQ(lw->vertices[2].x, 4.0);
      EXPECT_EQ(lw->vertices[2].y, 3.0);
    }
    CDBEndOperation(n);
  }
}

TEST_F(DwgComplex, SamplesOfOtherWritersReadAsTheirTwins) {
  if (dir_.empty()) GTEST_SKIP() << "no shared/dwg-samples beside the tree";
  struct Case {
    const char* file;
    int inserts, attribs, lwpolylines, lwpoints, splines, hatches;
  } const cases[] = {
      // The counts ezdxf reads from each DXF twin.
      {"ldwg_2000_entities-2d.dwg", 2, 1, 1, 3, 0, 0}, {"ldwg_sample_2000.dwg", 0, 0, 1, 4, 0, 0},
      {"ldwg_r14_Leader.dwg", 0, 0, 1, 7, 0, 0},       {"ldwg_example_2000.dwg", 10, 2, 11, 3712, 2, 1},
      {"ldwg_example_r14.dwg", 10, 2, 11, 3712, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const int32_t n = CDBStartFileReading((dir_ + "/" + c.file).c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const Counts got = Count(Drawing(n)->blocks.model);
    EXPECT_GE(got.inserts, c.inserts);
    EXPECT_EQ(got.attribs, c.attribs);
    EXPECT_EQ(got.lwpolylines, c.lwpolylines);
    EXPECT_EQ(got.lwpoints, c.lwpoints);
    EXPECT_EQ(got.splines, c.splines);
    EXPECT_EQ(got.hatches, c.hatches);
    EXPECT_EQ(got.hatchPaths, c.hatches);     // one boundary path each
    EXPECT_EQ(got.seqends, got.withAttribs);  // each walk of attributes reached its SEQEND
    // Saved as R13, R14 and R2000, each drawing reads back with the same
    // owned objects and arrays, and its file passes the structure check.
    for (auto save : {CDBSaveAs, CDBSaveAs14, CDBSaveAs15}) {
      const std::string out = Path("out.dwg");
      ASSERT_EQ(save(n, out.c_str()), 0) << RWE_Registry().Message();
      const std::string check =
          Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/check_dwg.py' '" + out + "' 2>&1");
      EXPECT_EQ(check.substr(0, 2), "ok") << check;
      const int32_t m = CDBStartFileReading(out.c_str());
      ASSERT_GE(m, 0) << RWE_Registry().Message();
      const Counts back = Count(Drawing(m)->blocks.model);
      EXPECT_EQ(back.inserts, got.inserts);
      EXPECT_EQ(back.attribs, got.attribs);
      EXPECT_EQ(back.seqends, back.withAttribs);
      EXPECT_EQ(back.lwpolylines, got.lwpolylines);
      EXPECT_EQ(back.lwpoints, got.lwpoints);
      EXPECT_EQ(back.splines, got.splines);
      EXPECT_EQ(back.hatches, got.hatches);
      EXPECT_EQ(back.hatchPaths, got.hatchPaths);
      EXPECT_EQ(back.polylines, got.polylines);
      EXPECT_EQ(back.vertices, got.vertices);
      CDBEndOperation(m);
    }
    CDBEndOperation(n);
  }
  // An R13 file's polylines walk their vertices.
  const int32_t n = CDBStartFileReading((dir_ + "/ldwg_example_r13.dwg").c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  const Counts got = Count(Drawing(n)->blocks.model);
  EXPECT_GE(got.polylines, 12);
  EXPECT_GE(got.vertices, 3716);
  EXPECT_EQ(got.splines, 2);
  EXPECT_EQ(got.attribs, 2);
}

}  // namespace
