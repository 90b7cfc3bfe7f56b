// The entities that own further objects or hold arrays, read from DWG
// files of other writers (shared/dwg-samples): lightweight polylines with
// their points, splines, inserts walking their attributes to the SEQEND,
// and polylines with their vertices; each as ezdxf reads the DXF twin.
// Saving such a drawing as DWG is refused, naming the kind, until its
// writer comes. Without the folder the test is skipped, and fails when CI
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
    int inserts = 0, attribs = 0, withAttribs = 0, seqends = 0, lwpolylines = 0, lwpoints = 0, splines = 0,
        polylines = 0, vertices = 0;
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

TEST_F(DwgComplex, SamplesOfOtherWritersReadAsTheirTwins) {
  if (dir_.empty()) GTEST_SKIP() << "no shared/dwg-samples beside the tree";
  struct Case {
    const char* file;
    int inserts, attribs, lwpolylines, lwpoints, splines;
  } const cases[] = {
      // The counts ezdxf reads from each DXF twin.
      {"ldwg_2000_entities-2d.dwg", 2, 1, 1, 3, 0}, {"ldwg_sample_2000.dwg", 0, 0, 1, 4, 0},
      {"ldwg_r14_Leader.dwg", 0, 0, 1, 7, 0},       {"ldwg_example_2000.dwg", 10, 2, 11, 3712, 2},
      {"ldwg_example_r14.dwg", 10, 2, 11, 3712, 2},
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
    EXPECT_EQ(got.seqends, got.withAttribs);  // each walk of attributes reached its SEQEND
    // A kind without a DWG writer yet is named and nothing is written.
    const std::string out = Path("out.dwg");
    EXPECT_EQ(CDBSaveAs15(n, out.c_str()), got.inserts + got.lwpolylines + got.splines ? -1 : 0);
    if (got.inserts + got.lwpolylines + got.splines) {
      EXPECT_EQ(CDBGetLastError(), RWE_UNSUPPORTED_ENTITY);
      EXPECT_FALSE(Exists(out));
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
