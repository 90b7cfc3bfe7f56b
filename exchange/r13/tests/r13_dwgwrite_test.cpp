// Saving R13 drawings as DWG R13: the file writer over make_dwg13.py's
// files, judged by check_dwg13.py (the frame, from the format's layouts
// alone), by reading the file back, and by LibreDWG; the header section's
// seed, the table and block objects, and the editing contract around the
// saves.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/dwg/tests/judge.h"
#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13bitwriter.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13header.h"
#include "exchange/r13/r13polyline.h"
#include "exchange/r13/r13tables.h"
#include "exchange/r13/r13writestate.h"
#include "platform/base/bytes.h"
#include "platform/kernel/paths.h"
#include "tools/testing/librecad.h"

namespace {

using kadwix_test::TempFolder;

std::string Bytes(const std::string& linux) {
  std::ifstream in(linux, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// What check_dwg13.py says of a file: "ok" when its frame is whole.
std::string Frame(const std::string& linux) {
  std::string out = r12test::RunScript("exchange/r13/tests/check_dwg13.py", "'" + linux + "'");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// LibreDWG's reading of a file, or "" (with the reason skipped) when it
// is not installed here; with CI set a missing judge fails.
std::string Judge(const std::string& linux) {
  const std::string missing = LibreDwgMissing();
  if (!missing.empty()) {
    if (std::getenv("CI")) ADD_FAILURE() << missing;
    return "";
  }
  return LibreDwg(linux);
}

// A drawing opened and loaded from a DWG R13 file that make_dwg13.py wrote
// from the description.
struct Made {
  TempFolder t;
  std::unique_ptr<CR13Drawing> d;
  std::string input;  // Linux path
  explicit Made(const std::string& json) {
    input = t.Linux("in.dwg");
    int rc = -1;
    const std::string out = r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                                               "dwg '" + input + "' '" + t.Linux("in.dxf") + "' '" + json + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    d = Open(input);
  }
  static std::unique_ptr<CR13Drawing> Open(const std::string& linux) {
    auto d = std::make_unique<CR13Drawing>(nullptr, 0);
    const std::string win = winpath::ToWindows(linux);
    if (!d->OpenDWG(win.c_str(), CDB_OPEN_READ) || !d->LoadDWG()) return nullptr;
    return d;
  }
  short Save(const std::string& name) { return d->SaveAsDWG(t.Windows(name).c_str()); }
};

// The drawing as lines a test compares: tables by name, blocks with their
// entities' kinds, the entities section's kinds and layers.
std::string Listing(CR13Drawing& d) {
  std::string out;
  for (int type : {51, 53, 57, 61, 63, 65, 67, 69}) {
    CR13SymbolTable* t = d.GetTable(type);
    out += "table " + std::to_string(type) + ":";
    for (int i = 0; i < t->GetCount(); ++i) out += std::string(" ") + t->GetRecordAt(i)->GetName();
    out += "\n";
  }
  CR13BlockList* blocks = d.GetBlockList();
  for (int i = 0; i < blocks->GetCount(); ++i) {
    CR13Block* b = blocks->GetAt(short(i));
    out += std::string("block ") + b->GetBlockEntity()->GetName() + ":";
    for (int k = 0; k < b->GetEntityList()->GetCount(); ++k)
      out += " " + std::to_string(b->GetEntityList()->GetAt(k)->Record().common.type);
    out += "\n";
  }
  CR13EntityList* list = d.GetEntitiesList();
  out += "entities:";
  for (int k = 0; k < list->GetCount(); ++k) {
    CR13Entity* e = list->GetAt(k);
    out += " " + std::to_string(e->Record().common.type) + "/" + std::to_string(e->IsPaperSpace());
  }
  return out + "\n";
}

// A layer of the name and colour added (line type by layer): its index.
short AddLayer(CR13Drawing& d, const char* name, short color) {
  CDB_LAYER_TBL_type l;
  std::memset(&l, 0, sizeof l);
  std::string text(name);
  l.name = &text[0];
  l.color = color;
  l.ltype = -1;
  return d.LayerTableAdd(&l);
}

const char* kDrawing = R"({"picture": 40, "layers": [{"name": "WALL", "color": 3}],
  "entities": [{"type": "LINE", "layer": "WALL", "start": [0, 0, 0], "end": [1, 1, 0]},
               {"type": "TEXT", "text": "abc", "insert": [1, 2]},
               {"type": "CIRCLE", "center": [3, 3, 0], "radius": 2}],
  "blocks": [{"name": "B", "entities": [{"type": "CIRCLE", "center": [0, 0, 0], "radius": 2}]}],
  "vport": {}, "views": [], "dimstyles": [{"name": "STANDARD"}]})";

TEST(R13DwgWrite, UnchangedSaveRewritesTheFrameAroundTheSameDrawing) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Made m(kDrawing);
  ASSERT_TRUE(m.d);
  const std::string before = Listing(*m.d);
  ASSERT_EQ(m.Save("out.dwg"), 0) << m.d->GetError();
  const std::string in = Bytes(m.input), out = Bytes(m.t.Linux("out.dwg"));
  EXPECT_EQ(Frame(m.t.Linux("out.dwg")), "ok");
  // The leading bytes as the input's but for the locators and the CRC.
  const uint32_t n = U32(in, 0x1A);
  ASSERT_GE(out.size(), n);
  std::string a = in.substr(0, n), b = out.substr(0, n);
  for (size_t at : {0x0Du, 0x1Eu, 0x23u, 0x27u, 0x2Cu, 0x30u, 0x35u})
    for (size_t k = 0; k < 4; ++k) a[at + k] = b[at + k] = 0;
  a[0x3D] = b[0x3D] = a[0x3E] = b[0x3E] = 0;
  EXPECT_EQ(a, b);
  // The header section as it was (the seed the map gives is the file's),
  // the class section too, then 512 zero bytes.
  EXPECT_EQ(out.substr(n, U32(out, 0x1E)), in.substr(n, U32(in, 0x1E)));
  EXPECT_EQ(out.substr(U32(out, 0x23), U32(out, 0x27)), in.substr(U32(in, 0x23), U32(in, 0x27)));
  EXPECT_EQ(U32(out, 0x23), n + U32(out, 0x1E));
  EXPECT_EQ(out.substr(U32(out, 0x23) + U32(out, 0x27), 512), std::string(512, '\0'));
  // The picture last, its entry moved by as much as the block moved.
  const uint32_t pin = U32(in, 0x0D), pout = U32(out, 0x0D);
  ASSERT_GT(pout, 0u);
  EXPECT_EQ(out.size(), pout + 40 + 10 + 36);
  EXPECT_EQ(U32(out, pout + 22) - pout, U32(in, pin + 22) - pin);
  EXPECT_EQ(out.substr(pout + 30), in.substr(pin + 30));
  // The locator-3 block after the map, the objects' start at its byte 16.
  EXPECT_EQ(U32(out, 0x35), U32(out, 0x2C) + U32(out, 0x30));
  EXPECT_EQ(U32(out, U32(out, 0x35) + 16), U32(out, 0x23) + U32(out, 0x27) + 512);
  // Read back: the same tables, blocks and entities; LibreDWG agrees.
  std::unique_ptr<CR13Drawing> again = Made::Open(m.t.Linux("out.dwg"));
  ASSERT_TRUE(again);
  EXPECT_EQ(Listing(*again), before);
  const std::string judged = Judge(m.t.Linux("out.dwg"));
  if (!judged.empty()) {
    EXPECT_EQ(judged, Judge(m.input));
  }
}

// Records written into memory (an output that keeps its bytes), for the
// encoders alone.
struct MemoryOut {
  std::vector<std::vector<unsigned char>> pieces;
  CDrawingFile f;
  CR13Drawing& d;
  explicit MemoryOut(CR13Drawing& drawing) : d(drawing) {
    f.WriteIntoMemory(&pieces);
    d.SetOutFile(&f);
    d.SetDwgOffset(0);
  }
  ~MemoryOut() { d.SetOutFile(nullptr); }
  std::vector<unsigned char> Bytes() {
    f.FlushWrite();
    std::vector<unsigned char> all;
    for (auto& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};

// A record encoded, finished and read back by the library's reader into a
// new record of its kind.
std::unique_ptr<CR13TableRecord> ReadBack(CR13Drawing& d, CR13TableRecord& r, std::vector<unsigned char>* bytes) {
  CBitWriter w;
  if (!r.EncodeDwg(w, nullptr)) return nullptr;
  std::vector<unsigned char> spill;
  const unsigned char* out = nullptr;
  const int32_t n = KDW_FinishObjectRecord(&w, &spill, &out);
  bytes->assign(out, out + n);
  std::unique_ptr<CR13TableRecord> back(KDW_NewR13Record(&d, r.GetType()));
  d.SetObjectRecord(bytes->data());
  const short got = back->ReadDwg();
  d.SetObjectRecord(nullptr);
  return got == 0 ? std::move(back) : nullptr;
}

TEST(R13DwgWrite, RecordsCountTheBitsTheyWriteAndReadBack) {
  CR13Drawing d(nullptr, 0);
  // The size word of a LAYER: 98 bits for a one-character name and colour
  // 7, 290 with 25 characters (the word's bytes 98 80 00 00, 88 80 40 00).
  struct Case {
    const char* name;
    int16_t color;
    uint32_t word;
  } cases[] = {{"A", 7, 0x00008098}, {"ABCDEFGHIJKLMNOPQRSTUVWXY", 7, 0x00408088}, {"OFF", -3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CR13TableRecord> r(KDW_NewR13Record(&d, 51));
    r->SetName(c.name);
    r->SetHandle("1");
    r->Layer().color = c.color;
    r->Layer().flags = c.color < 0 ? 5 : 0;  // frozen, locked
    r->m_ltypeHandle = "16";
    if (c.word) {
      EXPECT_EQ(r->GetSizeWord(), c.word);
    }
    std::vector<unsigned char> bytes;
    std::unique_ptr<CR13TableRecord> back = ReadBack(d, *r, &bytes);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetName(), c.name);
    EXPECT_EQ(back->Layer().color, c.color);
    EXPECT_EQ(back->Layer().flags, r->Layer().flags);
    EXPECT_EQ(back->m_ltypeHandle, "16");
    EXPECT_EQ(back->m_dwg.sizeWord, r->m_dwg.sizeWord);
    EXPECT_EQ(KDW_DwgCrc(bytes.data(), uint32_t(bytes.size() - 2)), bytes[bytes.size() - 2] | bytes.back() << 8);
  }
  // Every other kind reads back as written (angles through radians).
  std::unique_ptr<CR13TableRecord> v(KDW_NewR13Record(&d, 65));
  v->SetName("*ACTIVE");
  v->SetHandle("2F");
  v->Vport().view_height = 0;  // no aspect stored
  v->Vport().aspect = 1.5;
  v->Vport().view_center[0] = 4;
  v->Vport().snap_angle = 30;
  v->Vport().circle_zoom = 1000;
  v->Vport().grid_on = 1;
  std::vector<unsigned char> bytes;
  std::unique_ptr<CR13TableRecord> vb = ReadBack(d, *v, &bytes);
  ASSERT_TRUE(vb);
  EXPECT_EQ(vb->Vport().view_center[0], 4.0);
  EXPECT_NEAR(vb->Vport().snap_angle, 30.0, 1e-9);
  EXPECT_EQ(vb->Vport().circle_zoom, 1000);
  EXPECT_EQ(vb->Vport().grid_on, 1);
  std::unique_ptr<CR13TableRecord> ds(KDW_NewR13Record(&d, 69));
  ds->SetName("STANDARD");
  ds->SetHandle("1D");
  ds->Dimstyle().dimscale = 2.5;
  ds->Dimstyle().dimtad = 1;
  ds->Kind().m_dimExtra[6] = 1;   // DIMJUST
  ds->Kind().m_dimExtra[13] = 3;  // DIMFIT
  std::unique_ptr<CR13TableRecord> db = ReadBack(d, *ds, &bytes);
  ASSERT_TRUE(db);
  EXPECT_EQ(db->Dimstyle().dimscale, 2.5);
  EXPECT_EQ(db->Dimstyle().dimtad, 1);
  EXPECT_EQ(db->Kind().m_dimExtra[6], 1);
  EXPECT_EQ(db->Kind().m_dimExtra[13], 3);
  std::unique_ptr<CR13TableRecord> lt(KDW_NewR13Record(&d, 57));
  lt->SetName("DASHED");
  lt->SetHandle("40");
  double dashes[3] = {0.5, -0.25, 0};
  lt->Ltype().dash_count = 3;
  lt->Ltype().dashes = dashes;
  lt->Ltype().pattern_length = 0.75;
  lt->Ltype().alignment = 65;
  std::unique_ptr<CR13TableRecord> lb = ReadBack(d, *lt, &bytes);
  lt->Ltype().dashes = nullptr;
  lt->Ltype().dash_count = 0;
  ASSERT_TRUE(lb);
  ASSERT_EQ(lb->Ltype().dash_count, 3);
  EXPECT_EQ(lb->Ltype().dashes[1], -0.25);
  EXPECT_EQ(lb->Ltype().pattern_length, 0.75);
}

TEST(R13DwgWrite, ControlObjectsAndBlockHeaders) {
  CR13Drawing d(nullptr, 0);
  MemoryOut out(d);
  // A VIEW control of no entries, then one: its size word 2 higher (the
  // entry count's 8 bits), and only once however often it is written.
  CR13SymbolTable* views = d.GetTable(61);
  views->m_control.handle = "6";
  ASSERT_EQ(views->WriteDwgControl(nullptr), 1);
  const uint32_t empty = KDW_DwgSizeWord(views->m_control.carriedLong);
  views->m_control.entryCount = 1;
  views->m_control.entries = {{2, 0x50}};
  ASSERT_EQ(views->WriteDwgControl(nullptr), 1);
  ASSERT_EQ(views->WriteDwgControl(nullptr), 1);
  EXPECT_EQ(KDW_DwgSizeWord(views->m_control.carriedLong), empty + 2);
  // An LTYPE control of five entries writes seven references, BYLAYER and
  // BYBLOCK after them.
  CR13SymbolTable* ltypes = d.GetTable(57);
  ltypes->m_control.handle = "5";
  ltypes->m_control.entryCount = 5;
  for (uint32_t h = 0x20; h < 0x27; ++h) ltypes->m_control.entries.push_back({int16_t(h < 0x25 ? 2 : 3), h});
  const int32_t at = d.GetDwgOffset();
  ASSERT_EQ(ltypes->WriteDwgControl(nullptr), 1);
  std::vector<unsigned char> all = out.Bytes();
  CR13SymbolTable again(&d, 57);
  again.ReadDwgControl(all.data() + at);
  EXPECT_EQ(again.m_control.entryCount, 5);
  ASSERT_EQ(again.m_control.entries.size(), 7u);
  EXPECT_EQ(again.m_control.entries[6].value, 0x26u);
  EXPECT_EQ(again.m_control.entries[6].code, 3);
  EXPECT_EQ(d.GetObjectMap()->GetValue(5), at);
  // Block headers: "*D12" writes "*D" as anonymous, a name of letters (or
  // "*d", which is no anonymous prefix) whole.
  for (const char* name : {"*D12", "*U3", "DOOR", "*d1"}) {
    SCOPED_TRACE(name);
    CR13Block block(&d);
    block.GetBlockEntity()->Record().block.base_point[0] = 2;
    CR13TableRecord r(&d, 49);
    r.SetName(name);
    r.SetHandle("60");
    CBitWriter w;
    ASSERT_EQ(r.EncodeDwg(w, &block), 1);
    std::vector<unsigned char> spill;
    const unsigned char* rec = nullptr;
    KDW_FinishObjectRecord(&w, &spill, &rec);
    CR13Block readBlock(&d);
    CR13TableRecord back(&d, 49);
    d.SetObjectRecord(rec);
    ASSERT_EQ(back.ReadBlockHeader(&readBlock), 0);
    d.SetObjectRecord(nullptr);
    const bool anonymous = name[1] == 'D' || name[1] == 'U';
    EXPECT_EQ(std::string(back.GetName()), anonymous ? std::string(name, 2) : std::string(name));
    EXPECT_EQ(back.m_dwg.dwgFlags, anonymous ? 0x28 : 0x20);
    EXPECT_EQ(readBlock.GetBlockEntity()->Record().block.base_point[0], 2.0);
  }
}

// A header variables section of make_dwg13.py's in its frame (sentinels,
// data size, CRC).
std::vector<unsigned char> FramedHeader(const std::string& json) {
  TempFolder t;
  int rc = -1;
  r12test::RunScript("exchange/r13/tests/make_dwg13.py", "header " + t.Linux("h.bin") + " '" + json + "'", &rc);
  const std::string data = Bytes(t.Linux("h.bin"));
  std::vector<unsigned char> s = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                  0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  for (int i = 0; i < 4; ++i) s.push_back(uint8_t(data.size() >> (8 * i)));
  s.insert(s.end(), data.begin(), data.end());
  const uint16_t crc = KDW_DwgCrc(s.data() + 16, uint32_t(data.size() + 4));
  s.push_back(uint8_t(crc));
  s.push_back(uint8_t(crc >> 8));
  for (unsigned char c :
       {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56, 0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0})
    s.push_back(c);
  return s;
}

TEST(R13DwgWrite, HeaderSectionTakesTheSeedWhereItStood) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::vector<unsigned char> in =
      FramedHeader(R"({"treedepth": 3020, "cecolor": 5, "handseed": "FF", "clayer": "10", "dimclrt": 3})");
  int32_t at = -1, bit = -1;
  ASSERT_EQ(KDW_FindHandleRef(in.data(), int32_t(in.size()), "FF", &at, &bit), 1);
  std::vector<unsigned char> same, longer;
  // The same seed gives the same bytes; one that takes a byte more moves
  // what follows by 8 bits, and the frame's size and CRC follow.
  ASSERT_EQ(KDW_RewriteDwgHeader(in.data(), int32_t(in.size()), at, bit, "ff", &same), 1);
  EXPECT_EQ(same, in);
  ASSERT_EQ(KDW_RewriteDwgHeader(in.data(), int32_t(in.size()), at, bit, "100", &longer), 1);
  ASSERT_EQ(longer.size(), in.size() + 1);
  EXPECT_EQ(U32(std::string(longer.begin(), longer.end()), 16), uint32_t(in.size() - 38 + 1));
  const uint32_t n = uint32_t(longer.size() - 38);
  EXPECT_EQ(KDW_DwgCrc(longer.data() + 16, n + 4), longer[20 + n] | longer[21 + n] << 8);
  CR13Drawing d(nullptr, 0);
  CR13Header h(&d);
  ASSERT_EQ(h.ReadDwgSection(longer.data() + 20, int32_t(n)), 1);
  EXPECT_STREQ(h.GetHandSeed(), "100");
  EXPECT_STREQ(h.GetHandleText(CR13Header::kClayer), "10");
  EXPECT_EQ(h.GetVars()->dimclrt, 3);
  // A place outside the section, or a reference cut off by its end, is refused.
  EXPECT_EQ(KDW_RewriteDwgHeader(in.data(), int32_t(in.size()), int32_t(in.size()), 0, "100", &longer), 0);
  EXPECT_EQ(KDW_RewriteDwgHeader(in.data(), 3, 2, 6, "100", &longer), 0);
}

bool Exists(const std::string& linux) { return std::ifstream(linux).good(); }

// The folder's file names other than the given ones (a save's leftovers).
std::string Others(const TempFolder& t, std::initializer_list<std::string> known) {
  std::string out;
  DIR* dir = opendir(t.Linux("").c_str());
  if (!dir) return "?";
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool k = false;
    for (const std::string& n : known) k = k || n == name;
    if (!k) out += name + " ";
  }
  closedir(dir);
  return out;
}

TEST(R13DwgWrite, SavesThatCannotBeMadeWriteNothingAndLeaveTheOldFile) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  {
    // A drawing read from DXF has no DWG input to rewrite.
    TempFolder t;
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1012\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n";
    CR13Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDXF(t.Put("in.dxf", dxf).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDXF(), 1);
    EXPECT_EQ(d.SaveAsDWG(t.Windows("out.dwg").c_str()), -123);
    EXPECT_EQ(d.GetError(), -405);
    EXPECT_FALSE(Exists(t.Linux("out.dwg")));
  }
  {
    // An input whose class section leaves the file is not copied from.
    Made m(R"({"entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]}]})");
    std::string b = Bytes(m.input);
    const uint32_t size = uint32_t(b.size());
    for (int i = 0; i < 4; ++i) b[0x27 + i] = char(size >> (8 * i));
    m.t.Put("bad.dwg", b);
    std::unique_ptr<CR13Drawing> d = Made::Open(m.t.Linux("bad.dwg"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->SaveAsDWG(m.t.Windows("out.dwg").c_str()), -123);
    EXPECT_EQ(d->GetError(), -402);
    EXPECT_FALSE(Exists(m.t.Linux("out.dwg")));
  }
  // A save whose input was cut short under the drawing fails: the file
  // that was there stays whole, nothing is left beside it, and the drawing
  // stays on its input (which, whole again, a later save copies from).
  Made m(R"({"entities": [{"type": "POLYLINE"},
                          {"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]}]})");
  ASSERT_TRUE(m.d);
  m.t.Put("out.dwg", "the old file");
  const std::string whole = Bytes(m.input);
  m.t.Put("in.dwg", whole.substr(0, 0x40));
  EXPECT_EQ(m.Save("out.dwg"), -123);
  EXPECT_EQ(m.d->GetError(), -402);
  EXPECT_EQ(m.t.Get("out.dwg"), "the old file");
  EXPECT_EQ(Others(m.t, {"in.dwg", "in.dxf", "out.dwg"}), "");
  EXPECT_STREQ(m.d->GetFileName(), m.t.Windows("in.dwg").c_str());
  m.t.Put("in.dwg", whole);
  // Without the polyline the same drawing saves, over its own input too.
  ASSERT_EQ(m.d->EntityDelete(KDW_PackEntityId(-1, 0)), 0);
  const std::string before = Listing(*m.d);
  ASSERT_EQ(m.Save("in.dwg"), 0) << m.d->GetError();
  EXPECT_EQ(Frame(m.input), "ok");
  // The drawing now reads from the file written, which a second save
  // copies from.
  ASSERT_EQ(m.Save("again.dwg"), 0) << m.d->GetError();
  EXPECT_EQ(Bytes(m.t.Linux("again.dwg")), Bytes(m.input));
  std::unique_ptr<CR13Drawing> back = Made::Open(m.input);
  ASSERT_TRUE(back);
  EXPECT_EQ(Listing(*back), before);
}

TEST(R13DwgWrite, EditingContract) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Made m(R"({"entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 1, 0]},
                          {"type": "CIRCLE", "center": [0, 0, 0], "radius": 1}],
             "blocks": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
  ASSERT_TRUE(m.d);
  CR13Drawing& d = *m.d;
  // Save answers -123, writes nothing and leaves the last error.
  d.SetError(-421);
  EXPECT_EQ(d.Save(), -123);
  EXPECT_EQ(d.GetError(), -421);
  EXPECT_EQ(Others(m.t, {"in.dwg", "in.dxf"}), "");
  EXPECT_EQ(d.BlockTableModify(0, nullptr), 0);
  EXPECT_EQ(d.BlockTableAdd(nullptr), -123);
  EXPECT_EQ(d.GetError(), -421);
  // Adds to the entities section of n entities get n, n + 1.
  const short n = short(d.GetEntitiesList()->GetCount() - 1);
  ASSERT_EQ(n, 2);
  CDB_ENTITY e;
  d.EntityDefault(&e, CDB_LINE);
  e.line.end[0] = 5;
  EXPECT_EQ(d.EntityAdd(-1, &e), KDW_PackEntityId(-1, n));
  EXPECT_EQ(d.EntityAdd(-1, &e), KDW_PackEntityId(-1, short(n + 1)));
  // Block 5 of three: -415 to add to, -411 to change or delete in.
  EXPECT_EQ(d.EntityAdd(5, &e), -123);
  EXPECT_EQ(d.GetError(), -415);
  EXPECT_EQ(d.EntityModify(KDW_PackEntityId(5, 0), &e), -123);
  EXPECT_EQ(d.GetError(), -411);
  EXPECT_EQ(d.EntityDelete(KDW_PackEntityId(5, 0)), -123);
  EXPECT_EQ(d.GetError(), -411);
  // A POLYLINE deleted takes its vertices and SEQEND with it; the list's
  // ENDBLK is no entity to delete.
  const int count = d.GetEntitiesList()->GetCount();
  d.EntityDefault(&e, CDB_POLYLINE);
  const int32_t pl = d.EntityAdd(-1, &e);
  ASSERT_GE(pl, 0);
  for (int i = 0; i < 2; ++i) {
    d.EntityDefault(&e, CDB_VERTEX);
    e.vertex.point[0] = i;
    ASSERT_GE(d.EntityAdd(-1, &e), 0) << d.GetError();
  }
  d.EntityDefault(&e, CDB_SEQEND);
  ASSERT_GE(d.EntityAdd(-1, &e), 0) << d.GetError();
  d.EntityDefault(&e, CDB_LINE);
  ASSERT_GE(d.EntityAdd(-1, &e), 0) << d.GetError();
  ASSERT_EQ(d.GetEntitiesList()->GetCount(), count + 5);
  EXPECT_EQ(d.EntityDelete(pl), 0);
  ASSERT_EQ(d.GetEntitiesList()->GetCount(), count + 1);
  EXPECT_EQ(d.GetEntitiesList()->GetAt(count - 1)->Record().common.type, CDB_LINE);
  EXPECT_EQ(d.EntityDelete(KDW_PackEntityId(-1, short(count))), -123);
  EXPECT_EQ(d.GetError(), -415);
}

// A file of another writer saved unchanged: the frame whole, and LibreDWG
// reads the same entities by kind, layers and texts as in the original.
TEST(R13DwgWrite, AnotherWritersFileSavedUnchanged) {
  std::string folder;
  for (const char* rel : {"/../shared/dwg-samples", "/../../shared/dwg-samples"})
    if (folder.empty() && IsDir(std::string(TEKUMA_SOURCE_DIR) + rel)) folder = std::string(TEKUMA_SOURCE_DIR) + rel;
  if (folder.empty()) {
    if (std::getenv("CI")) FAIL() << "the DWG samples are missing";
    GTEST_SKIP() << "no ../shared/dwg-samples";
  }
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::string src = folder + "/ldwg_example_r13.dwg";
  std::unique_ptr<CR13Drawing> d = Made::Open(src);
  ASSERT_TRUE(d);
  const std::string before = Listing(*d);
  TempFolder t;
  ASSERT_EQ(d->SaveAsDWG(t.Windows("out.dwg").c_str()), 0) << d->GetError();
  EXPECT_EQ(Frame(t.Linux("out.dwg")), "ok");
  std::unique_ptr<CR13Drawing> again = Made::Open(t.Linux("out.dwg"));
  ASSERT_TRUE(again);
  EXPECT_EQ(Listing(*again), before);
  // What the library does not model goes out byte for byte: 3DSOLIDs,
  // dictionaries, groups, multiline styles, the classes' objects.
  const std::string in = Bytes(src), out = Bytes(t.Linux("out.dwg"));
  CHandleMap a, b;
  ASSERT_EQ(a.ReadObjectMap(reinterpret_cast<const unsigned char*>(in.data()) + U32(in, 0x2C), U32(in, 0x30)), 1);
  ASSERT_EQ(b.ReadObjectMap(reinterpret_cast<const unsigned char*>(out.data()) + U32(out, 0x2C), U32(out, 0x30)), 1);
  auto Record = [](const std::string& file, int32_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.data()) + at;
    return std::string(file, size_t(at), size_t(KDW_ObjectRecordLength(p)));
  };
  int kept = 0;
  for (int i = 0; i < a.GetCount(); ++i) {
    const KDW_HandlePair& p = a.GetAt(i);
    CBitReader r(reinterpret_cast<const unsigned char*>(in.data()) + p.value);
    r.ReadModularShort();
    const int type = r.ReadBitShort();
    if (type != 38 && type != 42 && type != 72 && type != 73 && type < 500) continue;
    ++kept;
    ASSERT_GT(b.GetValue(p.key), 0) << std::hex << p.key;
    EXPECT_EQ(Record(out, b.GetValue(p.key)), Record(in, p.value)) << std::hex << p.key;
  }
  EXPECT_GT(kept, 5);
  const std::string judged = Judge(t.Linux("out.dwg")), original = judged.empty() ? "" : Judge(src);
  if (!judged.empty()) {
    EXPECT_EQ(judged, original);
  }
  if (tekuma_testing::LibreCadMissing().empty()) {
    EXPECT_EQ(tekuma_testing::LibreCadJudge(t.Linux("out.dwg")), "");
  }
  // Edited: a layer and a LINE on it; LibreDWG finds both beside the rest.
  ASSERT_GE(AddLayer(*again, "ADDED", 2), 0);
  CDB_ENTITY e;
  again->EntityDefault(&e, CDB_LINE);
  e.common.layer = again->FindLayerIndex("ADDED");
  e.line.end[0] = 500;
  e.line.end[1] = 300;
  ASSERT_GE(again->EntityAdd(-1, &e), 0) << again->GetError();
  ASSERT_EQ(again->SaveAsDWG(t.Windows("edited.dwg").c_str()), 0) << again->GetError();
  EXPECT_EQ(Frame(t.Linux("edited.dwg")), "ok");
  const std::string edited = Judge(t.Linux("edited.dwg"));
  if (!edited.empty()) {
    std::string want = original;
    want.replace(want.find("E LINE 1367\n"), 12, "E LINE 1368\n");
    want.replace(want.find("L ADSK_SYSTEM_LIGHTS\n"), 0, "L ADDED\n");
    EXPECT_EQ(edited, want);
  }
  if (tekuma_testing::LibreCadMissing().empty()) {
    EXPECT_EQ(tekuma_testing::LibreCadJudge(t.Linux("edited.dwg")), "");
  }
  // A path longer than any fixed buffer of the drawing.
  const std::string longName = std::string(150, 'n') + ".dwg";
  ASSERT_EQ(again->SaveAsDWG(t.Windows(longName).c_str()), 0) << again->GetError();
  EXPECT_STREQ(again->GetFileName(), t.Windows(longName).c_str());
  EXPECT_EQ(Frame(t.Linux(longName)), "ok");
}

// Two layers, ten LINEs on one of them, a POLYLINE run and a block with a
// circle added to a DWG drawing, saved and read back: the new objects keep
// the handles the seed gave them, the POLYLINE names its run (codes 4, 4
// and 3), the header's seed lies above them all, and LibreDWG reads the
// same kinds, layers and texts.
TEST(R13DwgWrite, EditedSaveReopensWithTheSeedsHandles) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Made m(kDrawing);
  ASSERT_TRUE(m.d);
  CR13Drawing& d = *m.d;
  for (const char* name : {"NEW1", "NEW2"}) {
    ASSERT_GE(AddLayer(d, name, 4), 0);
  }
  const short layer = d.FindLayerIndex("NEW2");
  ASSERT_GE(layer, 0);
  CDB_ENTITY e;
  std::vector<std::string> handles;
  for (int i = 0; i < 10; ++i) {
    d.EntityDefault(&e, CDB_LINE);
    e.common.layer = layer;
    e.line.start[0] = i;
    e.line.end[0] = i + 1;
    e.line.end[1] = 2;
    handles.push_back(d.GetHeader()->GetHandSeed());
    ASSERT_GE(d.EntityAdd(-1, &e), 0) << d.GetError();
  }
  d.EntityDefault(&e, CDB_POLYLINE);
  const std::string polyline = d.GetHeader()->GetHandSeed();
  ASSERT_GE(d.EntityAdd(-1, &e), 0) << d.GetError();
  std::vector<std::string> run;
  for (int i = 0; i < 3; ++i) {
    d.EntityDefault(&e, i < 2 ? CDB_VERTEX : CDB_SEQEND);
    e.vertex.point[0] = i;
    run.push_back(d.GetHeader()->GetHandSeed());
    ASSERT_GE(d.EntityAdd(-1, &e), 0) << d.GetError();
  }
  CDB_STARTBLOCK_ENTITY_type b;
  d.BlockDefault(&b);
  char name[] = "DOOR";
  b.name = name;
  const short block = d.BlockAdd(&b);
  ASSERT_GE(block, 0) << d.GetError();
  d.EntityDefault(&e, CDB_CIRCLE);
  e.circle.radius = 3;
  ASSERT_GE(d.EntityAdd(block, &e), 0) << d.GetError();
  const std::string before = Listing(d);
  const std::string seed = d.GetHeader()->GetHandSeed();
  ASSERT_EQ(m.Save("out.dwg"), 0) << d.GetError();
  EXPECT_EQ(Frame(m.t.Linux("out.dwg")), "ok");

  std::unique_ptr<CR13Drawing> again = Made::Open(m.t.Linux("out.dwg"));
  ASSERT_TRUE(again);
  EXPECT_EQ(Listing(*again), before);
  CR13EntityList* list = again->GetEntitiesList();
  for (const std::string& h : handles) {
    CR13Entity* line = list->FindByHandle(h.c_str());
    ASSERT_TRUE(line) << h;
    EXPECT_EQ(line->Record().common.type, CDB_LINE);
    EXPECT_STREQ(again->GetLayerNameAt(line->GetRecord()->common.layer), "NEW2");
  }
  auto* pl = dynamic_cast<CR13EntPolyline*>(list->FindByHandle(polyline.c_str()));
  ASSERT_TRUE(pl);
  uint32_t v[3] = {};
  for (int i = 0; i < 3; ++i) KDW_ParseHandle(run[size_t(i)].c_str(), &v[i]);
  EXPECT_EQ(pl->m_firstVertex.code, 4);
  EXPECT_EQ(pl->m_firstVertex.value, v[0]);
  EXPECT_EQ(pl->m_lastVertex.code, 4);
  EXPECT_EQ(pl->m_lastVertex.value, v[1]);
  EXPECT_EQ(pl->m_seqend.code, 3);
  EXPECT_EQ(pl->m_seqend.value, v[2]);
  // The seed written is the drawing's, above every handle it gave.
  EXPECT_EQ(KDW_CompareHandleText(again->GetHeader()->GetHandSeed(), seed.c_str()), 0);
  const std::string in = Bytes(m.input), out = Bytes(m.t.Linux("out.dwg"));
  std::vector<unsigned char> header(out.begin() + U32(out, 0x1A), out.begin() + U32(out, 0x1A) + U32(out, 0x1E));
  CR13Header h(again.get());
  int32_t at = 0, bit = 0;
  EXPECT_EQ(KDW_FindHandleRef(header.data(), int32_t(header.size()), seed.c_str(), &at, &bit), 1);
  // ezdxf reads no DWG: the library's DXF of the file read back opens in
  // it with a clean audit, and ogrinfo lists its entities.
  ASSERT_EQ(again->SaveAsDXF(m.t.Windows("out.dxf").c_str(), 0), 0) << again->GetError();
  int rc = -1;
  const std::string listed =
      r12test::RunScript("exchange/r13/tests/check_write.py", "list '" + m.t.Linux("out.dxf") + "'", &rc);
  EXPECT_EQ(rc, 0) << listed;
  EXPECT_EQ(listed.compare(0, 8, "AUDIT 0\n"), 0) << listed;
  EXPECT_NE(listed.find("L|NEW2"), std::string::npos) << listed;
  if (access("/usr/bin/ogrinfo", X_OK) == 0) {
    const std::string ogr = Shell("/usr/bin/ogrinfo -ro -al -so '" + m.t.Linux("out.dxf") + "' 2>&1");
    EXPECT_NE(ogr.find("Feature Count: 14"), std::string::npos) << ogr;
  }
  const std::string judged = Judge(m.t.Linux("out.dwg"));
  if (!judged.empty()) {
    EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
    EXPECT_NE(judged.find("E LINE 11\n"), std::string::npos) << judged;
    EXPECT_NE(judged.find("E CIRCLE 3\n"), std::string::npos) << judged;
    EXPECT_NE(judged.find("L NEW1\nL NEW2\n"), std::string::npos) << judged;
    EXPECT_NE(judged.find("T abc\n"), std::string::npos) << judged;
  }
}

// LibreCAD opens every DWG the writer makes, unchanged and edited, with no
// error and its lines drawn. (It refuses a file without classes, as the
// input then is: the fixture declares the one every drawing has.)
TEST(R13DwgWrite, LibreCadOpensTheFilesSaved) {
  const std::string missing = tekuma_testing::LibreCadMissing();
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Made m(R"({"classes": [{"number": 500, "cpp": "AcDbDictionaryVar", "dxf": "DICTIONARYVAR", "entity": false}],
             "layers": [{"name": "WALL", "color": 3}],
             "entities": [{"type": "LINE", "layer": "WALL", "start": [0, 0, 0], "end": [100, 50, 0]},
                          {"type": "CIRCLE", "center": [50, 25, 0], "radius": 20}]})");
  ASSERT_TRUE(m.d);
  ASSERT_EQ(m.Save("same.dwg"), 0) << m.d->GetError();
  EXPECT_EQ(tekuma_testing::LibreCadJudge(m.t.Linux("same.dwg")), "");
  ASSERT_GE(AddLayer(*m.d, "NEW", 1), 0);
  CDB_ENTITY e;
  for (int i = 0; i < 5; ++i) {
    m.d->EntityDefault(&e, CDB_LINE);
    e.common.layer = m.d->FindLayerIndex("NEW");
    e.line.start[1] = 10.0 * i;
    e.line.end[0] = 100;
    e.line.end[1] = 10.0 * i;
    ASSERT_GE(m.d->EntityAdd(-1, &e), 0) << m.d->GetError();
  }
  ASSERT_EQ(m.Save("edited.dwg"), 0) << m.d->GetError();
  EXPECT_EQ(Frame(m.t.Linux("edited.dwg")), "ok");
  EXPECT_EQ(tekuma_testing::LibreCadJudge(m.t.Linux("edited.dwg")), "");
}

// Kinds whose records point at texts and arrays are added too: the drawing
// keeps its own copies (the caller's buffers are overwritten after the
// add), and the save writes them.
TEST(R13DwgWrite, TextsSplinesAndMultilineTextsAddedAreSavedFromTheirCopies) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  Made m(R"({"entities": [{"type": "LINE", "start": [0, 0, 0], "end": [100, 50, 0]}]})");
  ASSERT_TRUE(m.d);
  CDB_ENTITY e;
  {
    char text[] = "ADDED";
    m.d->EntityDefault(&e, CDB_TEXT);
    e.text.value = text;
    e.text.height = 2.5;
    ASSERT_GE(m.d->EntityAdd(-1, &e), 0) << m.d->GetError();
    std::memset(text, 'X', sizeof text - 1);
  }
  {
    char text[] = "PARA\\PGRAPH";
    m.d->EntityDefault(&e, CDB_MTEXT);
    e.mtext.text = text;
    e.mtext.height = 3.5;
    ASSERT_GE(m.d->EntityAdd(-1, &e), 0) << m.d->GetError();
    std::memset(text, 'X', sizeof text - 1);
  }
  {
    double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    double controls[] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 3, 0, 0, 1};
    // (A type without defaults: the caller names it.)
    m.d->EntityDefault(&e, CDB_SPLINE);
    e.common.type = CDB_SPLINE;
    e.spline.degree = 3;
    e.spline.knot_count = 8;
    e.spline.knots = knots;
    e.spline.control_count = 4;
    e.spline.control_points = controls;
    ASSERT_GE(m.d->EntityAdd(-1, &e), 0) << m.d->GetError();
    controls[5] = -99;
  }
  ASSERT_EQ(m.Save("added.dwg"), 0) << m.d->GetError();
  EXPECT_EQ(Frame(m.t.Linux("added.dwg")), "ok");
  std::unique_ptr<CR13Drawing> back = Made::Open(m.t.Linux("added.dwg"));
  ASSERT_TRUE(back);
  std::string texts;
  double y = 0;
  int splines = 0;
  for (int32_t id = back->FirstEntity(-1); id >= 0; id = back->NextEntity()) {
    back->GetCurrentEntity(&e);
    if (e.common.type == CDB_TEXT) texts += std::string(e.text.value) + ";";
    if (e.common.type == CDB_MTEXT) texts += std::string(e.mtext.text) + ";";
    if (e.common.type == CDB_SPLINE && e.spline.control_count == 4) {
      ++splines;
      y = e.spline.control_points[5];
    }
    KDW_FreeEntityCopy(&e);
  }
  EXPECT_EQ(texts, "ADDED;PARA\\PGRAPH;");
  EXPECT_EQ(splines, 1);
  EXPECT_EQ(y, 2);
}

}  // namespace
