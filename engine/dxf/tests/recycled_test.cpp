// A drawing read into memory that a closed drawing left behind (the pool's
// kept pieces, full of its bytes) has every field as one read into fresh
// memory: the entities the reader makes without clearing their memory
// first set every field, and whatever else the read takes is cleared.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/dxf/dxf_load.h"
#include "engine/dxf/tests/compare.h"
#include "engine/dxf/tests/groups.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/pool.h"

namespace {

using namespace dxf_test;

// Every kind the entity loop makes in place, plain and with fields of their
// own beyond the usual ones, and a few the general path makes.
const Groups kEntities = {
    {0, "LINE"}, {5, "A1"}, {8, "L1"}, {62, "3"}, {10, "1.5"}, {20, "2.5"}, {11, "3.5"}, {21, "4.5"}, {31, "1"},
    {0, "CIRCLE"}, {5, "A2"}, {8, "L2"}, {39, "2"}, {10, "1"}, {20, "2"}, {40, "0.875"},
    {0, "ARC"}, {5, "A3"}, {8, "L1"}, {10, "1"}, {20, "2"}, {40, "1.75"}, {50, "15"}, {51, "165"},
    {0, "TEXT"}, {5, "A4"}, {8, "L2"}, {10, "1"}, {20, "2"}, {40, "0.35"}, {1, "TEXT 1"}, {72, "1"}, {11, "3"},
    {21, "4"},
    {0, "LWPOLYLINE"}, {5, "A5"}, {8, "L1"}, {90, "3"}, {70, "1"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"},
    {42, "0.5"}, {10, "5"}, {20, "6"},
    {0, "POLYLINE"}, {5, "A6"}, {8, "L2"}, {66, "1"}, {70, "1"}, {0, "VERTEX"}, {5, "A7"}, {10, "1"}, {20, "2"},
    {0, "VERTEX"}, {5, "A8"}, {10, "3"}, {20, "4"}, {42, "1"}, {0, "SEQEND"}, {5, "A9"},
    {0, "INSERT"}, {5, "AA"}, {8, "L1"}, {66, "1"}, {2, "B1"}, {10, "1"}, {20, "2"}, {41, "2"}, {0, "ATTRIB"},
    {5, "AB"}, {10, "1"}, {20, "2"}, {40, "1"}, {1, "V"}, {2, "TAG"}, {0, "SEQEND"}, {5, "AC"},
    {0, "POINT"}, {5, "AD"}, {10, "7"}, {20, "8"},
    {0, "ELLIPSE"}, {5, "AE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "0"}, {40, "0.5"},
};

// Blocks of the pool and of the map heap, filled with a pattern and given
// back: the pieces the next drawing takes hold it.
void LeavePattern() {
  CRwePool pool;
  for (int i = 0; i < 400; ++i) {
    void* p = pool.Alloc(30000);
    void* m = pool.MapBlock(16384);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(m, nullptr);
    std::memset(p, 0xA5, 30000);
    std::memset(m, 0xA5, 16384);
  }
}

TEST(DxfRecycledMemory, ReadsAsIntoFreshMemory) {
  for (Form form : {kLf, kBinary}) {
    SCOPED_TRACE(form);
    std::string bytes = (form == kBinary ? std::string("AutoCAD Binary DXF\r\n\x1a", 21) + std::string(1, '\0')
                                         : std::string()) +
                        Encode({{0, "SECTION"}, {2, "ENTITIES"}}, form);
    // Several blocks of entities: 1000 copies, the handles made new.
    const std::string body = Encode(kEntities, form);
    for (int i = 0; i < 1000; ++i) bytes += body;
    bytes += Encode({{0, "ENDSEC"}, {0, "EOF"}}, form);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());

    CRweHeap::ReleaseKept();
    CRweDrawing* fresh = new CRweDrawing("t.dxf");
    ASSERT_EQ(RWE_DxfLoadMemory(fresh, data, bytes.size()), 0);
    LeavePattern();
    ASSERT_TRUE(CRweHeap::HasKept());
    CRweDrawing* recycled = new CRweDrawing("t.dxf");
    ASSERT_EQ(RWE_DxfLoadMemory(recycled, data, bytes.size()), 0);

    DrawingDiff diff(fresh, recycled, 0.0);
    diff.All();
    for (const std::string& l : diff.lines) ADD_FAILURE() << l;
    EXPECT_GE(diff.entities, 9000);
    // The reals to the bit, the pool's texts, and the fields no writer
    // compares: the engine's own marks.
    for (CRweEntity *a = fresh->blocks.model.first, *b = recycled->blocks.model.first; a && b;
         a = a->next, b = b->next) {
      ASSERT_EQ(a->GetType(), b->GetType());
      EXPECT_EQ(a->changed, b->changed);
      EXPECT_EQ(a->mode, b->mode);
      EXPECT_EQ(a->dwgFlags, b->dwgFlags);
      EXPECT_EQ(a->eed, nullptr);
      EXPECT_EQ(b->eed, nullptr);
      if (a->GetType() == RWE_TEXT) {
        auto *x = static_cast<CRweText*>(a), *y = static_cast<CRweText*>(b);
        EXPECT_STREQ(x->text, y->text);
        EXPECT_EQ(x->dataFlags, y->dataFlags);
        EXPECT_EQ(x->kept, y->kept);
        EXPECT_EQ(x->prompt, nullptr);
        EXPECT_EQ(y->prompt, nullptr);
      }
    }
    delete fresh;
    delete recycled;
  }
}

}  // namespace
