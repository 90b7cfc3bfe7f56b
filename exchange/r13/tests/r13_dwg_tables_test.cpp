// Symbol tables read from DWG R13 object streams that make_dwg13.py writes
// from the format's layouts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "exchange/interface/shapetable.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13tables.h"

namespace {

using kadwix_test::TempFolder;

// A drawing whose DWG input is the objects the JSON describes.
struct Stream {
  TempFolder t;
  CR13Drawing d{nullptr, 0};
  std::string bytes;
  explicit Stream(const std::string& json) {
    int rc = -1;
    const std::string out =
        r12test::RunScript("exchange/r13/tests/make_dwg13.py", "tables " + t.Linux("o.bin") + " '" + json + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    std::ifstream in(t.Linux("o.bin"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Open(bytes);
  }
  void Open(const std::string& b) {
    auto* f = new CR13DrawingFile;
    EXPECT_EQ(f->Open(t.Put("p.bin", b).c_str(), kadwix::CFile::modeRead), 1);
    d.SetInFile(f);
    d.SetDwg(1);
  }
  CR13SymbolTable* T(int type) { return d.GetTable(type); }
};

TEST(R13DwgTables, ControlObjectsAndTheirRunsOfRecords) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Stream s(R"([
    {"t": 50, "handle": "02", "count": 3, "owner": [4, ""], "entries": [[2, "10"], [2, "11"], [2, "12"]]},
    {"t": 51, "handle": "10", "name": "0", "flags": 205, "color": 5, "size": 32922, "tail": 2, "ltype": [5, "16"]},
    {"t": 51, "handle": "11", "name": "A", "flags": 64, "color": 3},
    {"t": 51, "handle": "12", "name": "B"}, {"t": 51, "handle": "13", "name": "C"},
    {"t": 51, "handle": "14", "name": "D"},
    {"t": 56, "handle": "05", "entries": [[2, "30"]]},
    {"t": 57, "handle": "30", "name": "DASHED", "description": "__ __", "length": 0.75, "dashes": [0.5, -0.25]},
    {"t": 64, "handle": "08", "entries": [[2, "40"], [2, "41"]]},
    {"t": 65, "handle": "40", "name": "*ACTIVE", "height": 20.0, "width": 30.0, "twist": 3.14159265359,
     "zoom": 100, "snap": 1},
    {"t": 65, "handle": "41", "name": "FLAT", "height": 0.0, "zoom": 200, "snap": 1, "snapangle": 1.5},
    {"t": 60, "handle": "06"},
    {"t": 61, "handle": "50", "name": "V", "height": 5.0, "width": 7.0, "center": [1, 2], "twist": 3.14159265359},
    {"t": 62, "handle": "07"},
    {"t": 63, "handle": "60", "name": "U", "origin": [1, 2, 3]},
    {"t": 66, "handle": "09"},
    {"t": 67, "handle": "12", "name": "ACAD", "extra": 9},
    {"t": 70, "handle": "0B"},
    {"t": 71, "handle": "70", "flags": 3, "viewport": [4, "71"], "next": [4, "72"]}
  ])");
  CR13SymbolTable* layers = s.T(51);
  ASSERT_EQ(layers->ReadDwg(), 0);
  // The run ends at the first object of another kind, not at the count.
  ASSERT_EQ(layers->GetCount(), 5);
  EXPECT_EQ(layers->m_control.handle, "2");
  EXPECT_EQ(layers->m_control.entryCount, 3);
  ASSERT_EQ(layers->m_control.entries.size(), 3u);
  EXPECT_EQ(layers->m_control.entries[2].value, 0x12u);
  CR13TableRecord* zero = layers->GetRecordAt(0);
  EXPECT_EQ(zero->Layer().flags, 69);
  EXPECT_EQ(zero->Layer().color, -5);
  EXPECT_EQ(zero->m_dwg.dwgFlags, 0xCD);
  EXPECT_EQ(zero->m_dwg.sizeWord, 32922u);
  EXPECT_EQ(zero->m_dwg.sizeTail, 2);
  EXPECT_EQ(zero->m_ltypeHandle, "16");
  EXPECT_EQ(zero->m_dwg.ltypeRefCode, 5);
  EXPECT_EQ(layers->GetRecordAt(1)->Layer().flags, 0);
  EXPECT_EQ(layers->GetRecordAt(1)->Layer().color, 3);
  EXPECT_EQ(layers->FindIndexByName("d"), 4);

  CR13SymbolTable* ltypes = s.T(57);
  ASSERT_EQ(ltypes->ReadDwg(), 0);
  ASSERT_EQ(ltypes->GetCount(), 1);
  // The two line types of the control object after its entries.
  EXPECT_EQ(ltypes->m_control.entries.size(), 3u);
  CR13TableRecord* dashed = ltypes->GetRecordAt(0);
  EXPECT_EQ(dashed->m_number, 0);
  EXPECT_STREQ(dashed->Ltype().description, "__ __");
  ASSERT_EQ(dashed->Ltype().dash_count, 2);
  EXPECT_EQ(dashed->Ltype().dashes[1], -0.25);
  EXPECT_EQ(dashed->Kind().m_scales, (std::vector<double>{1, 1}));
  EXPECT_EQ(dashed->Kind().m_shapeFileRefs.size(), 2u);
  EXPECT_EQ(dashed->m_dwg.xrefRef.code, 4);  // the references after the 256 bytes

  CR13SymbolTable* vports = s.T(65);
  ASSERT_EQ(vports->ReadDwg(), 0);
  ASSERT_EQ(vports->GetCount(), 2);
  const CDB_VPORT_TBL_type& active = vports->GetRecordAt(0)->Vport();
  EXPECT_EQ(active.aspect, 1.5);
  EXPECT_EQ(active.twist, 180.0);
  EXPECT_EQ(active.circle_zoom, 100);
  // With a height of 0 no width is stored: the fields after it stay in step.
  const CDB_VPORT_TBL_type& flat = vports->GetRecordAt(1)->Vport();
  EXPECT_EQ(flat.aspect, 0);
  EXPECT_EQ(flat.circle_zoom, 200);
  EXPECT_EQ(flat.snap_on, 1);
  EXPECT_EQ(flat.grid_spacing[0], 0.5);
  EXPECT_EQ(flat.snap_spacing[1], 1.0);

  ASSERT_EQ(s.T(61)->ReadDwg(), 0);
  const CDB_VIEW_TBL_type& view = s.T(61)->GetRecordAt(0)->View();
  EXPECT_EQ(view.view_width, 7);
  EXPECT_EQ(view.view_center[1], 2);
  EXPECT_EQ(view.twist, 180.0);
  ASSERT_EQ(s.T(63)->ReadDwg(), 0);
  EXPECT_EQ(s.T(63)->GetRecordAt(0)->Ucs().origin[2], 3);
  ASSERT_EQ(s.T(67)->ReadDwg(), 0);
  EXPECT_EQ(s.T(67)->GetRecordAt(0)->m_dwg.extraByte, 9);
  // The viewport entity headers end the stream: its end ends the run.
  ASSERT_EQ(s.T(71)->ReadDwg(), 0);
  ASSERT_EQ(s.T(71)->GetCount(), 1);
  EXPECT_EQ(s.T(71)->GetRecordAt(0)->Kind().m_vpEntHdr.nextRef.value, 0x72u);
  // Nothing is left for another control object.
  EXPECT_EQ(s.T(69)->ReadDwg(), -123);
}

TEST(R13DwgTables, MlineStylesAndTheObjectsBeforeThem) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Stream s(R"([
    {"t": 42, "handle": "0C"}, {"t": 43, "handle": "0D"},
    {"t": 73, "handle": "18", "name": "STANDARD", "flags": 65, "start": 1.5707963267948966,
     "elements": [[0.5, -1, 32767], [-0.5, 3, 1]]},
    {"t": 73, "handle": "19", "name": "B", "flags": 64},
    {"t": 73, "handle": "1A", "name": "C", "flags": 576},
    {"t": 51, "handle": "20"}
  ])");
  CR13SymbolTable* styles = s.T(73);
  ASSERT_EQ(styles->ReadDwgMlineStyles(), 0);
  ASSERT_EQ(styles->GetCount(), 3);
  struct {
    int16_t flags;
  } want[] = {{0x22}, {0x20}, {0x240}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(styles->GetRecordAt(i)->Kind().m_mline.flags, want[i].flags) << i;
  const auto& m = styles->GetRecordAt(0)->Kind().m_mline;
  ASSERT_EQ(m.elements.size(), 2u);
  EXPECT_EQ(m.elements[0].color, 256);
  EXPECT_EQ(m.elements[0].ltypeIndex, -1);
  EXPECT_EQ(m.elements[1].color, 3);
  EXPECT_NEAR(m.startAngle, 90, 1e-9);
  EXPECT_STREQ(styles->GetRecordAt(0)->GetName(), "STANDARD");
  CHandleMap* kept = s.d.GetKeptObjects();
  ASSERT_EQ(kept->GetCount(), 2);
  EXPECT_EQ(kept->GetValue(0x0C), 0);
  EXPECT_GT(kept->GetValue(0x0D), 0);
  // The input stands at the object after the run.
  std::unique_ptr<unsigned char[]> next(s.d.GetInFile()->ReadObjectRecord());
  ASSERT_NE(next, nullptr);
}

TEST(R13DwgTables, StylesLoadTheirFontsAndDimensionStylesKeepEveryField) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Stream s(R"([
    {"t": 52, "handle": "03", "entries": [[2, "11"], [2, "12"]]},
    {"t": 53, "handle": "11", "name": "ROM", "font": "C:\\FONTS\\romans", "oblique": 0.2617993877991494},
    {"t": 53, "handle": "12", "name": "NONE", "font": "nosuch.shx"},
    {"t": 53, "handle": "11", "name": "ROM2", "font": "txt"},
    {"t": 53, "handle": "11", "name": "ROM3", "font": "c:\\fonts\\ROMANS"},
    {"t": 68, "handle": "0A"},
    {"t": 69, "handle": "2B", "name": "ARCH", "dimtol": 1, "dimfit": 5, "dimtad": 1, "dimunit": 6, "dimdec": 3,
     "dimscale": 4.0, "dimpost": "mm", "dimclrt": 7, "txsty": [5, "11"]}
  ])");
  // ROMANS.SHX beside the drawing; TXT.SHX for the style whose font is missing.
  std::string folder = s.t.Windows("x");
  folder.pop_back();
  s.d.SetSupportPath(folder.c_str());
  r12test::MakeFont(s.t, "shapes", "ROMANS.SHX", R"([[65, "A", "0100"]])");
  r12test::MakeFont(s.t, "shapes", "TXT.SHX", R"([[66, "B", "0100"]])");
  ASSERT_EQ(s.T(53)->ReadDwg(), 0);
  ASSERT_EQ(s.T(53)->GetCount(), 4);
  const CDB_STYLE_TBL_type& rom = s.T(53)->GetRecordAt(0)->Style();
  EXPECT_STREQ(rom.font_file, "C:\\FONTS\\romans");
  EXPECT_NEAR(rom.oblique, 15, 1e-9);
  EXPECT_EQ(rom.width_factor, 1);
  // One font per style at its index. A style of a handle read before gives
  // that style its font when the font files differ (letters compared
  // without regard to case): ROM2's TXT.SHX replaces ROM's ROMANS.SHX,
  // ROM3's romans is ROM's own and leaves it.
  // Fonts told by their shapes (a font read again shares its shapes and
  // has no file name of its own): R ROMANS.SHX, T TXT.SHX, - none.
  auto fonts = [](CR13Drawing& d) {
    std::string f;
    CShapeTable* shapes = d.GetShapeTable();
    for (short i = 0; i < shapes->GetFontCount(); ++i)
      f += shapes->HasShape(i, 65) ? 'R' : shapes->HasShape(i, 66) ? 'T' : '-';
    return f;
  };
  EXPECT_EQ(fonts(s.d), "TTTR");
  // Neither the font nor TXT.SHX: a stand-in keeps the next style's font at
  // its index.
  Stream bare(R"([
    {"t": 52, "handle": "03", "entries": [[2, "11"], [2, "12"]]},
    {"t": 53, "handle": "11", "name": "NONE", "font": "nosuch"},
    {"t": 53, "handle": "12", "name": "ROM", "font": "romans.shx"}
  ])");
  folder = bare.t.Windows("x");
  folder.pop_back();
  bare.d.SetSupportPath(folder.c_str());
  r12test::MakeFont(bare.t, "shapes", "ROMANS.SHX", R"([[65, "A", "0100"]])");
  ASSERT_EQ(bare.T(53)->ReadDwg(), 0);
  EXPECT_EQ(fonts(bare.d), "-R");
  ASSERT_EQ(s.T(69)->ReadDwg(), 0);
  CR13TableRecord* arch = s.T(69)->GetRecordAt(0);
  EXPECT_EQ(arch->Dimstyle().dimtol, 1);
  EXPECT_EQ(arch->Dimstyle().dimaltd, 2);
  EXPECT_EQ(arch->Dimstyle().dimtad, 1);
  EXPECT_EQ(arch->Dimstyle().dimscale, 4);
  EXPECT_EQ(arch->Dimstyle().dimgap, 0.18);
  EXPECT_STREQ(arch->Dimstyle().dimpost, "mm");
  EXPECT_EQ(arch->Dimstyle().dimclrt, 7);
  EXPECT_EQ(arch->Kind().m_dimExtra[0], 6);   // dimunit
  EXPECT_EQ(arch->Kind().m_dimExtra[1], 3);   // dimdec
  EXPECT_EQ(arch->Kind().m_dimExtra[8], 1);   // dimsd2
  EXPECT_EQ(arch->Kind().m_dimExtra[13], 5);  // dimfit
  EXPECT_EQ(arch->Kind().m_dimtxstyRef.value, 0x11u);
}

TEST(R13DwgTables, BlockHeadersFillTheirRecordAndBlock) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Stream s(R"([
    {"t": 49, "handle": "1F", "name": "DOOR", "size": 77, "flags": 0, "base": [1, 2, 3],
     "block": [4, "20"], "first": [4, "21"], "last": [4, "2A"], "endblk": [4, "2B"]},
    {"t": 49, "handle": "30", "name": "XR", "flags": 255, "path": "C:\\X.DWG"}
  ])");
  struct Case {
    const char* name;
    int resolved, overlay;
    uint16_t flags;
  } cases[] = {{"DOOR", 1, 0, 0}, {"XR", 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<unsigned char[]> object(s.d.GetInFile()->ReadObjectRecord());
    ASSERT_NE(object, nullptr);
    s.d.SetObjectRecord(object.get());
    CR13Block block(&s.d);
    CR13BlockRecord record(&s.d);
    ASSERT_EQ(record.ReadBlockHeader(&block), 0);
    s.d.SetObjectRecord(nullptr);
    EXPECT_STREQ(record.GetName(), c.name);
    EXPECT_EQ(block.GetBlockEntity()->m_xrefResolved, c.resolved);
    EXPECT_EQ(block.GetBlockEntity()->m_xrefOverlay, c.overlay);
    if (c.resolved) {
      EXPECT_STREQ(record.GetHandle(), "1F");
      EXPECT_EQ(record.m_dwg.sizeWord, 77u);
      EXPECT_EQ(block.GetBlockEntity()->Record().block.base_point[2], 3);
      EXPECT_EQ(record.m_blockEntityHandle, "20");
      EXPECT_EQ(record.m_endblkHandle, "2b");
      EXPECT_STREQ(block.GetHandle1(), "21");
      EXPECT_STREQ(block.GetHandle2(), "2a");
      EXPECT_EQ(record.m_lastEntity.value, 0x2Au);
    } else {
      EXPECT_STREQ(block.GetBlockEntity()->Record().block.xref_path, "C:\\X.DWG");
    }
  }
  CR13BlockRecord none(&s.d);
  CR13Block block(&s.d);
  EXPECT_EQ(none.ReadBlockHeader(&block), -123);
}

TEST(R13DwgTables, StreamsThatEndTooSoonAreRefused) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Stream s(R"([{"t": 50, "handle": "02", "entries": [[2, "10"]]},
               {"t": 51, "handle": "10", "name": "WALL"}, {"t": 51, "handle": "11", "name": "DOOR"}])");
  // A record cut short inside the run.
  s.Open(s.bytes.substr(0, s.bytes.size() - 6));
  EXPECT_EQ(s.T(51)->ReadDwg(), -123);
  // A control object and nothing after it.
  Stream only(R"([{"t": 50, "handle": "02", "count": 200}])");
  EXPECT_EQ(only.T(51)->ReadDwg(), -123);
  // A count beyond the object's bits reads no more entries than it holds.
  EXPECT_LT(only.T(51)->m_control.entries.size(), 200u);
  // Decoding needs the binary input.
  Stream vp(R"([{"t": 64, "handle": "08"}, {"t": 65, "handle": "40", "name": "X"}])");
  vp.d.m_binaryMode = 0;
  EXPECT_EQ(vp.T(65)->ReadDwg(), -123);
}

}  // namespace
