// Entity defaults, the order rule, entity ids and the table defaults.
#include <gtest/gtest.h>

#include <cstring>

#include "exchange/interface/basedrawing.h"
#include "exchange/interface/cdb.h"
#include "exchange/r13/r13drawing.h"

namespace {

// Checks the default values written into entity and table records, the order in which entities may
// follow one another, and the packing of block and index into one entity id. The entity tests go
// through a CR13Drawing, while the id and table tests call free functions. This helper holds the
// checks shared by types with and without defaults of their own; a failed EXPECT here lets the
// calling test run on. Table names carry running numbers kept outside the records, so the order of
// those calls matters.
void ExpectCommonDefaults(const CDB_ENTITY& e) {
  EXPECT_EQ(e.common.ltype, -1);
  EXPECT_EQ(e.common.color, -1);
  EXPECT_EQ(e.common.ltscale, 1.0);
  EXPECT_EQ(e.common.extrusion[2], 1.0);
  EXPECT_EQ(e.common.layer, 0);
  EXPECT_EQ(e.common.handle, nullptr);
}

TEST(EntityDefault, TypesWithDefaultsAndTypesWithout) {
  CR13Drawing d(nullptr, 0);
  CDB_ENTITY e;
  EXPECT_EQ(d.EntityDefault(&e, CDB_TEXT), 0);
  EXPECT_EQ(e.common.type, CDB_TEXT);
  ExpectCommonDefaults(e);
  EXPECT_EQ(e.text.point[0], 3.0);
  EXPECT_EQ(e.text.point[1], 2.0);
  EXPECT_EQ(e.text.height, 0.2);
  EXPECT_EQ(e.text.width_factor, 1.0);
  EXPECT_STREQ(e.text.value, "NOT_ASSIGNED");

  // These codes still return 0 but leave type 0. The 0x5A fill exposes leftovers: a field the call
  // skipped would hold 0x5A bytes instead of its default.
  for (short code : {5, 12, 21, 40, 500}) {
    SCOPED_TRACE(code);
    std::memset(static_cast<void*>(&e), 0x5A, sizeof e);
    EXPECT_EQ(d.EntityDefault(&e, code), 0);
    EXPECT_EQ(e.common.type, 0);
    ExpectCommonDefaults(e);
    EXPECT_EQ(e.common.eed, nullptr);
  }

  // The record is reused from here without clearing, so each default must overwrite what the
  // previous type left in the fields checked.
  d.EntityDefault(&e, CDB_ATTDEF);
  EXPECT_NE(e.attdef.value, e.attdef.prompt);  // three separate constants
  EXPECT_STREQ(e.attdef.tag, "NOT_ASSIGNED");
  d.EntityDefault(&e, CDB_INSERT);
  EXPECT_EQ(e.insert.xscale, 1.0);
  EXPECT_EQ(e.insert.rows, 1);
  d.EntityDefault(&e, CDB_SOLID);
  EXPECT_EQ(e.solid.corner2[0], 1.0);
  EXPECT_EQ(e.solid.corner3[1], 0.0);
  d.EntityDefault(&e, CDB_ARC);
  EXPECT_EQ(e.common.type, CDB_ARC);
  EXPECT_EQ(e.arc.radius, 0.0);
  d.EntityDefault(&e, CDB_LEADER);
  EXPECT_EQ(e.leader.arrowhead, 1);
  EXPECT_EQ(e.leader.text_height, 0.9);

  d.EntityDefault(&e, CDB_VIEWPORT);
  EXPECT_EQ(e.common.type, CDB_VIEWPORT);
  EXPECT_EQ(e.common.paperspace, 1);
  EXPECT_EQ(e.common.eed_size, 224);
  // ASSERT ends the test on null, before memcmp would read through the pointer.
  ASSERT_NE(e.common.eed, nullptr);
  // A string compare would stop at the first zero byte; memcmp covers the 1, the three zeros and
  // the five letters.
  EXPECT_EQ(std::memcmp(e.common.eed, "\x01\x00\x00\x00MVIEW", 9), 0);
  // Half of the width expected below: 15.90756302521 / 2 = 7.953781512605.
  EXPECT_EQ(e.viewport.vport.view_center[0], 7.953781512605);
  EXPECT_EQ(e.viewport.vport.view_center[1], 4.5);
  EXPECT_EQ(e.viewport.vport.circle_zoom, 100);
  EXPECT_EQ(e.viewport.vport.id, 1);
  EXPECT_EQ(e.viewport.width, 15.90756302521);
  EXPECT_STREQ(e.viewport.app_text, "MVIEW");
  EXPECT_EQ(e.viewport.eed_version, 16);
  EXPECT_EQ(e.viewport.frozen_layers, nullptr);
}

TEST(EntitySequence, OrderRuleAsATable) {
  struct Step {
    short type;
    short result;
    short error;
  };
  // Steps run in order on one drawing, so a row also shows what a refusal leaves behind: in
  // line_inside_vertex_run the line gets -123 and error -425, yet the next vertex passes, so the
  // run is still open.
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"attribs_after_insert",
       {{CDB_INSERT, 0, 0}, {CDB_ATTRIB, 0, 0}, {CDB_ATTRIB, 0, 0}, {CDB_SEQEND, 0, 0}}},
      {"attrib_after_line", {{CDB_LINE, 0, 0}, {CDB_ATTRIB, -123, -425}}},
      {"vertices_after_polyline",
       {{CDB_POLYLINE, 0, 0}, {CDB_VERTEX, 0, 0}, {CDB_VERTEX, 0, 0}, {CDB_SEQEND, 0, 0}, {CDB_LINE, 0, 0}}},
      {"line_inside_vertex_run", {{CDB_POLYLINE, 0, 0}, {CDB_VERTEX, 0, 0}, {CDB_LINE, -123, -425}, {CDB_VERTEX, 0, 0}}},
      {"second_polyline", {{CDB_POLYLINE, 0, 0}, {CDB_POLYLINE, -123, -425}}},
      {"first_seqend", {{CDB_SEQEND, -123, 0}}},
      {"line_ends_attribute_run", {{CDB_INSERT, 0, 0}, {CDB_LINE, 0, 0}, {CDB_ATTRIB, -123, -425}}},
      {"insert_inside_vertex_run", {{CDB_POLYLINE, 0, 0}, {CDB_INSERT, 0, 0}, {CDB_VERTEX, 0, 0}}},
      {"vertex_alone", {{CDB_VERTEX, -123, -425}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new drawing per case, because the check remembers earlier entities and a shared one would
    // carry an open run into the next case.
    CR13Drawing d(nullptr, 0);
    CDB_ENTITY e;
    for (const Step& s : c.steps) {
      d.EntityDefault(&e, CDB_LINE);
      e.common.type = s.type;
      // No step expects -999, so a check that left the error unwritten would show even where 0 is
      // expected.
      d.SetError(-999);
      EXPECT_EQ(d.CheckEntitySequence(&e), s.result) << s.type;
      EXPECT_EQ(d.GetError(), s.error) << s.type;
    }
  }
}

// The block goes into the high word and the index into the low one. Block -1 is coded as high word
// 0x4000, block -2 is refused, and index -1 must fill just the low word without spilling its sign
// into the block.
TEST(EntityId, PackingAndUnpacking) {
  struct Case {
    short block, index;
    int32_t id;
  } cases[] = {{-1, 5, 0x40000005}, {3, 7, 0x00030007}, {0, 0, 0}, {-2, 1, -123}, {0x3FFF, -1, 0x3FFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    EXPECT_EQ(KDW_PackEntityId(c.block, c.index), c.id);
    if (c.id == -123) continue;
    short index = 0, block = 0;
    KDW_UnpackEntityId(c.id, &index, &block);
    EXPECT_EQ(block, c.block);
    EXPECT_EQ(index, c.index);
  }
  short index, block;
  KDW_UnpackEntityId(0x7FFF0002, &index, &block);
  EXPECT_EQ(block, -1);  // any high word with bit 0x4000
  EXPECT_EQ(index, 2);
}

TEST(TableDefaults, SharedNameBufferCountersAndFields) {
  CDB_LAYER_TBL_type a, b;
  // A nonzero error set first shows that a successful default call resets it.
  KDW_SetLastError(-5);
  EXPECT_EQ(CDBLayerTableDefault(&a), 0);
  EXPECT_EQ(KDW_GetLastError(), 0);
  CDB_STYLE_TBL_type s;
  CDBStyleTableDefault(&s);
  EXPECT_EQ(CDBLayerTableDefault(&b), 0);
  // Compares addresses, not text: both names point into one buffer, so a.name now reads LAYER1
  // too, and a caller must copy a name to keep it.
  EXPECT_EQ(a.name, b.name);
  // The style call between overwrote the buffer but not the layer counter.
  EXPECT_STREQ(b.name, "LAYER1");
  EXPECT_EQ(b.color, 7);
  EXPECT_EQ(b.flags, 64);
  EXPECT_STREQ(s.font_file, "txt");
  EXPECT_STREQ(s.bigfont_file, "");
  EXPECT_EQ(s.last_height, 0.2);

  CDB_LTYPE_TBL_type l;
  for (int i = 0; i < 3; ++i) CDBLineTypeTableDefault(&l);
  EXPECT_STREQ(l.description, "Solid line");
  ASSERT_NE(l.dashes, nullptr);
  EXPECT_EQ(l.dashes[0], 0.0);
  EXPECT_EQ(l.alignment, 65);
  CDB_DIMSTYLE_TBL_type ds;
  CDBDimStyleTableDefault(&ds);
  // Still number 0 after the three line type calls, so these two kinds are counted apart.
  EXPECT_STREQ(ds.name, "LTTYPE0");
  EXPECT_EQ(ds.reserved_word, 4);
  EXPECT_EQ(ds.dimaltf, 25.4);
  EXPECT_EQ(ds.dimaltd, 2);
  EXPECT_EQ(ds.dimtih, 1);
  EXPECT_EQ(ds.dimclrt, 0);

  CDB_VPORT_TBL_type v;
  CDBVportTableDefault(&v);
  EXPECT_EQ(v.id, 5699);
  EXPECT_EQ(v.status, 2);
  EXPECT_EQ(v.aspect, 1.377111);
  EXPECT_EQ(v.view_dir[1], 1.0);
  CDB_VIEW_TBL_type w;
  CDBViewTableDefault(&w);
  EXPECT_STREQ(w.name, " ");
  EXPECT_EQ(w.view_width, 15.907);
  CDB_UCS_TBL_type u;
  CDBUCSTableDefault(&u);
  EXPECT_STREQ(u.name, "UCS0");
  EXPECT_EQ(u.y_axis[1], 1.0);
  CDB_APPID_TBL_type ap;
  CDBAppidTableDefault(&ap);
  EXPECT_EQ(ap.flags, 4);
  // Every reserved byte stays zero.
  for (char c : u.reserved2) EXPECT_EQ(c, 0);
  for (char c : ds.reserved4) EXPECT_EQ(c, 0);
}

}  // namespace
