// Saving R13 drawings as DWG R13: the file writer over make_dwg13.py's
// files, judged by check_dwg13.py (the frame, from the format's layouts
// alone), by reading the file back, and by LibreDWG; the header section's
// seed, the table and block objects, and the editing contract around the
// saves.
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
#include "exchange/r13/r13tables.h"
#include "platform/base/bytes.h"
#include "platform/kernel/paths.h"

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
    const std::string out = r12test::RunScript(
        "exchange/r13/tests/make_dwg13.py", "dwg '" + input + "' '" + t.Linux("in.dxf") + "' '" + json + "'", &rc);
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

const char* kDrawing = R"({"picture": 40, "layers": [{"name": "WALL", "color": 3}],
  "entities": [{"type": "LINE", "layer": "WALL", "start": [0, 0, 0], "end": [1, 1, 0]},
               {"type": "TEXT", "text": "abc", "insert": [1, 2]},
               {"type": "CIRCLE", "center": [3, 3, 0], "radius": 2},
               {"type": "POLYLINE", "vertices": [[0, 0], [1, 0], [1, 1]]}],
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

}  // namespace
