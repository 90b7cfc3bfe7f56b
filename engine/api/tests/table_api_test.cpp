// Table records through the interface: adding, changing, reading back.
#include <cstring>
#include <string>

#include "engine/tests/fixture.h"

namespace {

// Adds records to each table through the interface and checks them from both sides: as the table
// stores them, through Last(), and as the Get calls hand them back. SetUp makes a version 14
// drawing and one default layer record, which LayerNamed copies for each test. Last() counts on a
// new record going to the end of its table, so it has to be called after the add in question and
// before another add to that table.
class TableApi : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    n = CDBNew(Path("t.tmp").c_str(), 14);
    ASSERT_GE(n, 0);
    ASSERT_EQ(CDBLayerTableDefault(&layer), 0);
  }
  // Returns a changed copy and leaves the shared defaults alone. Only the name's pointer is set,
  // so the text must live until the record is added.
  RWE_LAYER_TBL LayerNamed(const char* name) {
    RWE_LAYER_TBL r = layer;
    r.name = name;
    return r;
  }
  // A record of the interface, its defaults filled and the name given.
  template <class Rec>
  static Rec Named(int32_t (*defaults)(Rec*), const char* name) {
    Rec r;
    // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void. The name
    // is set after the defaults, which would otherwise be free to overwrite it.
    EXPECT_EQ(defaults(&r), 0);
    r.name = name;
    return r;
  }
  // The table's last record, as the table keeps it.
  template <class Record, class Table>
  static Record* Last(Table& t) {
    // The cast is unchecked: Record must be the type this table holds, and the table must not be
    // empty, or the index would be -1.
    return static_cast<Record*>(t.GetRecord(t.Count() - 1));
  }
  CRweLayerRecord* LastLayer() { return Last<CRweLayerRecord>(Drawing(n)->layers); }
  int32_t n = -1;
  RWE_LAYER_TBL layer;
};

TEST_F(TableApi, LayerNamesAreUniqueWithoutRegardToCase) {
  RWE_LAYER_TBL r = LayerNamed("Walls");
  ASSERT_EQ(CDBLayerTableAdd(n, &r), 0);
  r.name = "WALLS";
  EXPECT_TRUE(Refused(CDBLayerTableAdd(n, &r), RWE_NAME_EXISTS));
  r.name = nullptr;
  EXPECT_TRUE(Refused(CDBLayerTableAdd(n, &r), RWE_RECORD_WITHOUT_NAME));
  // The new drawing's own layer and "Walls"; the refused adds left nothing behind.
  EXPECT_EQ(CDBLayerTableCount(n), 2);
  EXPECT_TRUE(Refused(CDBLayerTableAdd(n, nullptr), RWE_INVALID_PARAMETER));
}

TEST_F(TableApi, LayerFieldsAsStored) {
  // The lineweight handed in and the one the table must keep: 24 moves to 25, -1 becomes -3, 250
  // comes down to 211 and 0 stays.
  struct {
    const char* name;
    int16_t in, stored;
  } cases[] = {{"L24", 24, 25}, {"BYLAYER", -1, -3}, {"L211", 250, 211}, {"L0", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RWE_LAYER_TBL r = LayerNamed(c.name);
    r.lineweight = c.in;
    ASSERT_EQ(CDBLayerTableAdd(n, &r), 0);
    EXPECT_EQ(LastLayer()->lineweight, c.stored);
  }
  RWE_LAYER_TBL r = LayerNamed("OFF");
  r.color = -5;
  r.ltype = nullptr;
  // A layer keeps the caller's flags, unlike the kinds in FlagsTheFillsSet.
  r.flags = 0x81;
  ASSERT_EQ(CDBLayerTableAdd(n, &r), 0);
  EXPECT_EQ(LastLayer()->flags, 0x81);
  // No linetype named: a real one, not BYBLOCK.
  EXPECT_EQ(LastLayer()->ltype, Drawing(n)->header.LTYPECONTINUOUS);
  RWE_LAYER_TBL back;
  ASSERT_EQ(CDBLayerTableGet(n, CDBLayerTableCount(n) - 1, &back), 0);
  EXPECT_STREQ(back.name, "OFF");
  EXPECT_EQ(back.color, -5);
  EXPECT_EQ(*back.handle, LastLayer()->handle);
  RWE_LAYER_TBL byHandle;
  ASSERT_EQ(CDBGetLayerTable(n, const_cast<RWE_HANDLE*>(back.handle), &byHandle), 0);
  EXPECT_STREQ(byHandle.name, "OFF");
  // Indexes run from 0 to the count less one, so the count itself is the first one refused.
  EXPECT_TRUE(Refused(CDBLayerTableGet(n, CDBLayerTableCount(n), &back), RWE_INVALID_PARAMETER));
  RWE_HANDLE unknown = 0xABCDEF;
  EXPECT_EQ(CDBGetLayerTable(n, &unknown, &back), -1);
}

TEST_F(TableApi, ModifyKeepsTheHandleAndRefusesAnotherRecordsName) {
  RWE_LAYER_TBL a = LayerNamed("A");
  RWE_LAYER_TBL b = LayerNamed("B");
  ASSERT_EQ(CDBLayerTableAdd(n, &a), 0);
  ASSERT_EQ(CDBLayerTableAdd(n, &b), 0);
  RWE_LAYER_TBL got;
  // Index 0 is the layer the drawing came with, so A, added first, is at 1.
  ASSERT_EQ(CDBLayerTableGet(n, 1, &got), 0);
  // Copied by value, because got is filled again before the comparison.
  RWE_HANDLE h = *got.handle;
  got.name = "a";  // its own name in other letters
  got.color = 3;
  ASSERT_EQ(CDBLayerTableModify(n, &got), 0);
  ASSERT_EQ(CDBLayerTableGet(n, 1, &got), 0);
  EXPECT_STREQ(got.name, "a");
  EXPECT_EQ(got.color, 3);
  EXPECT_EQ(*got.handle, h);
  got.name = "B";
  got.color = 4;
  EXPECT_TRUE(Refused(CDBLayerTableModify(n, &got), RWE_NAME_EXISTS));
  // Read afresh to show that a refused change stores nothing at all: the colour is still 3, not
  // the 4 sent with the taken name.
  ASSERT_EQ(CDBLayerTableGet(n, 1, &got), 0);
  EXPECT_EQ(got.color, 3);
  // Modify finds its record by handle, not by name. No handle is a bad parameter, while a handle
  // that no layer has is a record not found.
  got.handle = nullptr;
  EXPECT_TRUE(Refused(CDBLayerTableModify(n, &got), RWE_INVALID_PARAMETER));
  RWE_HANDLE unknown = 0xABCDEF;
  got.handle = &unknown;
  EXPECT_TRUE(Refused(CDBLayerTableModify(n, &got), RWE_TABLE_NOT_FOUND));
}

TEST_F(TableApi, LinetypesAndMultilineStylesKeepTheirOwnCopies) {
  RWE_LTYPE_TBL lt = Named(&CDBLtypeTableDefault, "NODASH");
  // A count without an array is stored as 0, so that nobody walks three dashes that are not there.
  lt.dashCount = 3;
  lt.dashes = nullptr;
  ASSERT_EQ(CDBLtypeTableAdd(n, &lt), 0);
  auto& t = Drawing(n)->ltypes;
  auto* rec = Last<CRweLtypeRecord>(t);
  EXPECT_EQ(rec->dashCount, 0);
  EXPECT_EQ(rec->dashes, nullptr);

  RWE_HANDLE style = Drawing(n)->styles.GetRecordHandle(0);
  RWE_LTYPE_DASH dashes[2];
  // Leaves the second dash with no style and a scale of 0; the stored record must show text style
  // 0 and a scale of 1.0 for it.
  std::memset(dashes, 0, sizeof dashes);
  dashes[0].length = 0.5;
  dashes[0].shapeNumber = 7;
  dashes[0].complexType = 2;
  dashes[0].style = &style;
  dashes[1].length = -0.25;
  RWE_MLINE_TBL ml;
  ASSERT_EQ(CDBMlineTableDefault(&ml), 0);
  RWE_MLINE_ELEMENT els[2] = {{0.5, 256, 0}, {-0.5, 1, 0}};
  // Each record's description and array come from the caller's buffers,
  // which are spoilt once the records are added.
  std::string descs[2] = {"dash dot", "two lines"};
  lt.name = "DASHED";
  lt.description = descs[0].c_str();
  lt.dashCount = 2;
  lt.dashes = dashes;
  ml.name = "TWO";
  ml.description = descs[1].c_str();
  ml.elementCount = 2;
  ml.elements = els;
  ASSERT_EQ(CDBLtypeTableAdd(n, &lt), 0);
  ASSERT_EQ(CDBMlineTableAdd(n, &ml), 0);
  for (std::string& desc : descs) desc.assign(desc.size(), 'x');
  std::memset(dashes, 0x5A, sizeof dashes);
  els[0].offset = 9;
  // Fetched again, since rec still points at NODASH.
  rec = Last<CRweLtypeRecord>(t);
  auto* m = Last<CRweMlineStyle>(Drawing(n)->mlineStyles);
  const struct {
    const char* kind;
    const char* description;
    int count;
    const char* given;
  } cases[] = {{"LTYPE", rec->description, rec->dashCount, "dash dot"},
               {"MLINE", m->description, m->elementCount, "two lines"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Stops the test before the elements are indexed below, should an array be shorter than two.
    ASSERT_EQ(c.count, 2);
    EXPECT_STREQ(c.description, c.given);
  }
  EXPECT_EQ(rec->dashes[0].length, 0.5);
  EXPECT_EQ(rec->dashes[0].shapeNumber, 7);
  EXPECT_EQ(rec->dashes[1].shapeNumber, 0);
  EXPECT_EQ(rec->dashes[1].scale, 1.0);
  // The stored record keeps the style handles in an array of their own, by value; CDBLtypeTableGet
  // turns them back into pointers in each dash.
  EXPECT_EQ(rec->dashStyles[0], style);
  EXPECT_EQ(rec->dashStyles[1], style);  // none given: text style 0
  EXPECT_EQ(m->elements[0].offset, 0.5);
  EXPECT_EQ(m->elements[0].color, 256);  // by layer stays by layer

  RWE_LTYPE_TBL back;
  ASSERT_EQ(CDBLtypeTableGet(n, t.Count() - 1, &back), 0);
  ASSERT_EQ(back.dashCount, 2);
  EXPECT_EQ(back.dashes[1].length, -0.25);
  EXPECT_EQ(*back.dashes[0].style, style);
  ml.elementCount = -1;
  ml.name = "BAD";
  EXPECT_EQ(CDBMlineTableAdd(n, &ml), -1);
}

TEST_F(TableApi, FlagsTheFillsSet) {
  RWE_VPORT_TBL vp = Named(&CDBVportTableDefault, "V2");
  // This 1 and the 3 given to the UCS must not survive: the stored records show 48 and 12.
  vp.flags = 1;
  vp.ucsFollow = 1e300;  // no 8-bit value: 0, and no overflow
  ASSERT_EQ(CDBVportTableAdd(n, &vp), 0);
  RWE_UCS_TBL u = Named(&CDBUCSTableDefault, "U1");
  u.flags = 3;
  ASSERT_EQ(CDBUcsTableAdd(n, &u), 0);
  RWE_DIMSTYLE_TBL ds = Named(&CDBDimStyleTableDefault, "DS");
  ds.DIMALT = 1;
  // No text style given means the handle of text style 0 is stored.
  ds.DIMTXSTY = nullptr;
  ASSERT_EQ(CDBDimStyleTableAdd(n, &ds), 0);

  CRweDrawing* dr = Drawing(n);
  auto* v = Last<CRweVportRecord>(dr->vports);
  auto& dt = dr->dimStyles;
  auto* d = Last<CRweDimStyleRecord>(dt);
  // Whatever flags the caller gives, the kind's own.
  const struct {
    const char* kind;
    const CRweTableRecord* kept;
    int flags;
  } cases[] = {{"VPORT", v, 48}, {"UCS", Last<CRweUcsRecord>(dr->ucss), 12}, {"DIMSTYLE", d, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.kept->flags, c.flags);
  }
  EXPECT_EQ(v->ucsPerViewport, 0);
  EXPECT_EQ(d->DIMALT, 1);
  EXPECT_EQ(d->DIMTXSTY, dr->styles.GetRecordHandle(0));
  RWE_DIMSTYLE_TBL back;
  ASSERT_EQ(CDBDimStyleTableGet(n, dt.Count() - 1, &back), 0);
  EXPECT_EQ(back.DIMALT, 1);
  // The stored 12 is not handed back; the interface record reads 0.
  EXPECT_EQ(back.flags, 0);
}

TEST_F(TableApi, OtherTablesRoundTrip) {
  RWE_STYLE_TBL st = Named(&CDBStyleTableDefault, "JP");
  st.fontFile = "ipag.ttf";
  // A null file name reads back as an empty string, not as null.
  st.bigFontFile = nullptr;
  st.widthFactor = 0.8;
  ASSERT_EQ(CDBStyleTableAdd(n, &st), 0);
  RWE_STYLE_TBL sb;
  ASSERT_EQ(CDBStyleTableGet(n, CDBStyleTableCount(n) - 1, &sb), 0);
  EXPECT_STREQ(sb.fontFile, "ipag.ttf");
  EXPECT_STREQ(sb.bigFontFile, "");
  EXPECT_EQ(sb.widthFactor, 0.8);

  RWE_VIEW_TBL vw = Named(&CDBViewTableDefault, "TOP");
  // Three different components show up a swapped or dropped one. The axis is kept as given and not
  // brought to unit length.
  vw.ucsXAxis = {0, 1, 2};
  vw.direction = {0, 0, 1};
  ASSERT_EQ(CDBViewTableAdd(n, &vw), 0);
  RWE_VIEW_TBL vb;
  ASSERT_EQ(CDBViewTableGet(n, CDBViewTableCount(n) - 1, &vb), 0);
  EXPECT_EQ(vb.ucsXAxis.x, 0.0);
  EXPECT_EQ(vb.ucsXAxis.y, 1.0);
  EXPECT_EQ(vb.ucsXAxis.z, 2.0);
  EXPECT_EQ(vb.direction.z, 1.0);

  RWE_APPID_TBL ap = Named(&CDBAppidTableDefault, "TEKUMA");
  ASSERT_EQ(CDBAppidTableAdd(n, &ap), 0);
  RWE_APPID_TBL ab;
  ASSERT_EQ(CDBAppidTableGet(n, CDBAppidTableCount(n) - 1, &ab), 0);
  EXPECT_STREQ(ab.name, "TEKUMA");

  // Layouts: those of a new R2000 drawing.
  int32_t m = CDBNew(Path("r2000.tmp").c_str(), 15);
  ASSERT_GE(m, 0);
  RWE_LAYOUT_TBL lo;
  // Must hold before layout 0 is read.
  ASSERT_GT(CDBLayOutTableCount(m), 0);
  ASSERT_EQ(CDBLayOutTableGet(m, 0, &lo), 0);
  EXPECT_NE(lo.name, nullptr);
  EXPECT_NE(*lo.handle, 0u);
}

}  // namespace
