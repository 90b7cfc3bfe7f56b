// Saving as DWG R13, R14 and R2000: the bit codes as written, object
// framing and the object map, the header's handle seed, a kind the writer
// has no layout for, and whole drawings judged from outside: the file's own
// structure (data/check_dwg.py), ezdxf's DWG reader with its CRC checks,
// LibreDWG, and the engine reading its own files back.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dwg/dwg_writer.h"
#include "engine/dwg/tests/judge.h"

namespace {

std::vector<uint8_t> Coded(void (*write)(CRweDwgBitWriter&)) {
  CRweDwgBitWriter w;
  w.BeginObject();
  write(w);
  w.AlignByte();
  return w.Bytes();
}

std::string Hex(const std::vector<uint8_t>& b) {
  std::string s;
  char x[4];
  for (uint8_t c : b) std::snprintf(x, sizeof x, "%02X ", c), s += x;
  if (!s.empty()) s.pop_back();
  return s;
}

TEST(DwgBitWriter, CodesAsThePublishedFormatReadsThem) {
  struct Case {
    const char* what;
    void (*write)(CRweDwgBitWriter&);
    const char* bytes;
  } cases[] = {
      // BS 256: 00 then the short, low byte first (bits 00 00000000 00000001).
      {"BS 256", [](CRweDwgBitWriter& w) { w.WriteBitShort(256); }, "00 00 40"},
      {"BS -1", [](CRweDwgBitWriter& w) { w.WriteBitShort(-1); }, "C0"},
      {"BS 7", [](CRweDwgBitWriter& w) { w.WriteBitShort(7); }, "41 C0"},
      {"BD 1.0", [](CRweDwgBitWriter& w) { w.WriteBitDouble(1.0); }, "40"},
      {"BD -0.0", [](CRweDwgBitWriter& w) { w.WriteBitDouble(-0.0); }, "00 00 00 00 00 00 00 20 00"},
      {"BD 0.0", [](CRweDwgBitWriter& w) { w.WriteBitDouble(0.0); }, "80"},
      // DD against 1.0: 1 + 2^-52 differs in bytes 0-3 only, 1 + 2^-16 in
      // bytes 4-5 only.
      {"DD 4 bytes", [](CRweDwgBitWriter& w) { w.WriteDoubleWithDefault(1.0 + 0x1p-52, 1.0); }, "40 40 00 00 00"},
      {"DD 6 bytes", [](CRweDwgBitWriter& w) { w.WriteDoubleWithDefault(1.0 + 0x1p-16, 1.0); }, "84 00 00 00 00 00 00"},
      {"DD same", [](CRweDwgBitWriter& w) { w.WriteDoubleWithDefault(2.5, 2.5); }, "00"},
      {"H 0x12C", [](CRweDwgBitWriter& w) { w.WriteHandle(5, 0x12C); }, "52 01 2C"},
      {"H 0", [](CRweDwgBitWriter& w) { w.WriteHandle(4, 0); }, "40"},
      {"T", [](CRweDwgBitWriter& w) { w.WriteText("AB"); }, "40 90 50 80"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Coded(c.write)), c.bytes) << c.what;
  std::vector<uint8_t> mc;
  CRweDwgBitWriter::WriteModularChar(mc, -129);
  CRweDwgBitWriter::WriteModularCharU64(mc, 128);
  EXPECT_EQ(Hex(mc), "81 41 80 01");
  // A mark patched after more bits, across byte boundaries.
  CRweDwgBitWriter w;
  w.BeginObject();
  w.WriteBits(5, 3);
  w.SetMark();
  w.WriteRawLong(0);
  w.WriteBit(1);
  w.PatchLongAtMark(0x04030201);
  w.AlignByte();
  EXPECT_EQ(Hex(w.Bytes()), "A0 20 40 60 90");
}

TEST(DwgBitWriter, ObjectsPastTheWindowGetRoomForALongerSize) {
  struct Case {
    size_t data;
    const char* head;  // the bytes before the data
    size_t at;         // where the map finds the object
  } cases[] = {{100, "64 00", 0}, {30000, "00 00 30 75", 2}, {40000, "40 9C 01 00", 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> file, data(c.data, 0xAB);
    const size_t at = CRweDwgWriter::FrameObject(file, data.data(), data.size());
    EXPECT_EQ(at, c.at) << c.data;
    EXPECT_EQ(Hex(std::vector<uint8_t>(file.begin(), file.begin() + 4)).substr(0, c.data == 100 ? 5 : 11), c.head);
    const size_t size = (c.data == 40000 ? 4 : 2) + c.data;
    const uint16_t crc = RWE_DwgCrc(&file[at], size, 0xC0C1);
    EXPECT_EQ(file[at + size] | file[at + size + 1] << 8, crc);
  }
}

TEST(DwgBitWriter, ReferencesTakeTheShortestRelativeCode) {
  struct Case {
    RWE_HANDLE own, target;
    const char* bytes;
  } cases[] = {
      {0x20, 0x1F, "80"},      // previous: code 8, no bytes
      {0x20, 0x23, "A1 03"},   // next three on: code 10, value 3
      {0x20, 0x21, "60"},      // code 6
      {0x100, 0x10, "41 10"},  // 0xF0 is not below 0x10: absolute
      {0x100, 0x90, "C1 70"},  // code 12, 0x70
      {0x100, 0, "40"},
  };
  for (const Case& c : cases) {
    CRweDwgBitWriter w;
    w.BeginObject();
    CRweDwgWriter::RelativeRef(w, c.own, c.target);
    w.AlignByte();
    EXPECT_EQ(Hex(w.Bytes()), c.bytes) << c.own << " " << c.target;
  }
}

class DwgWriting : public EngineTest {
 protected:
  std::string Fixture(const std::string& json, const char* name) {
    const std::string dwg = Path(name);
    EXPECT_EQ(MakeDwg(json, dwg), "") << json;
    return dwg;
  }
  static std::string Check(const std::string& dwg) { return CheckDwg(dwg); }
  static int32_t Count(const CRweBlockRecord& r, int16_t type) {
    int32_t n = 0;
    for (CRweEntity* e = r.first; e; e = e->next) n += e->GetType() == type;
    return n;
  }
  static std::vector<uint8_t> Bytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
};

const char kPlan[] =
    "{\"version\": \"%s\", \"codepage\": 38, \"layers\": [{\"name\": \"WALL\", \"color\": 1}, {\"name\": \"TEXT\", "
    "\"color\": 3, \"off\": true}], \"entities\": [{\"type\": \"LINE\", \"layer\": \"WALL\", \"start\": [0, 0, 0], "
    "\"end\": [10, 5, 0]}, {\"type\": \"LINE\", \"layer\": \"WALL\", \"start\": [0, 0, 1], \"end\": [0, 5, 2], "
    "\"ltype\": \"CONTINUOUS\"}, {\"type\": \"TEXT\", \"layer\": \"TEXT\", \"text\": \"\\u5e73\\u9762\\u56f3\", "
    "\"insert\": [1, 2], \"height\": 2.5, \"rotation\": 0.5}, {\"type\": \"CIRCLE\", \"center\": [3, 3, 0], "
    "\"radius\": 2}, {\"type\": \"ARC\", \"center\": [3, 3, 0], \"radius\": 4, \"start_angle\": 0.25}, {\"type\": "
    "\"POINT\", \"location\": [1, 1, 1]}], \"blocks\": [{\"name\": \"DOOR\", \"entities\": [{\"type\": \"LINE\"}, "
    "{\"type\": \"ARC\"}]}], \"generate\": {\"lines\": 1500, \"circles\": 20, \"layers\": 3}}";

// Every drawing the readers are judged on, saved as R13, R14 and R2000 and
// read again: the plan above in each release (what it holds checked
// besides, and LibreDWG reading the same of it as of the file it came
// from), the reading fixtures, and the other writers' samples that have a
// DXF twin. Each file written passes the structure check and ezdxf's CRC
// checks, and the DXF the engine writes from its new read holds what ezdxf
// finds in the twin.
TEST_F(DwgWriting, EveryReleaseWrittenIsReadAlikeByTheEngineLibreDwgAndEzdxf) {
  const std::string noJudge = LibreDwgMissing();
  if (!noJudge.empty() && std::getenv("CI")) FAIL() << noJudge;
  struct Source {
    std::string name, json, sample;  // a description for the fixture writer, or a sample file
    bool plan;
  };
  std::vector<Source> sources;
  for (const char* release : {"AC1012", "AC1014", "AC1015"}) {
    char json[2048];
    std::snprintf(json, sizeof json, kPlan, release);
    sources.push_back({std::string("plan.") + release, json, "", true});
    sources.push_back({std::string("lines.") + release, FixtureLines(release), "", false});
    sources.push_back({std::string("tables.") + release, FixtureTables(release), "", false});
  }
  sources.push_back({"jp.AC1015", kFixtureJapanese, "", false});
  const std::string samples = Shared("dwg-samples"), twins = Shared("dxf-samples");
  if (samples.empty() || twins.empty()) {
    if (std::getenv("CI")) ADD_FAILURE() << "shared/dwg-samples or shared/dxf-samples is missing";
  } else {
    std::ifstream m(samples + "/manifest.tsv");
    for (std::string line; std::getline(m, line);) {
      const std::string name = line.substr(0, line.find('\t'));
      const bool release = line.find("\tAC1012") != std::string::npos || line.find("\tAC1014") != std::string::npos ||
                           line.find("\tAC1015") != std::string::npos;
      const std::string twin = twins + "/" + name.substr(0, name.size() - 4) + ".dxf";
      if (release && std::ifstream(twin)) sources.push_back({name, "", samples + "/" + name, false});
    }
  }
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    std::string src = source.sample, twin;
    if (src.empty()) {
      src = Path((source.name + ".dwg").c_str());
      twin = src + ".twin.dxf";
      ASSERT_EQ(MakeDwg(source.json, src, twin), "") << source.json;
    } else {
      twin = twins + "/" + source.name.substr(0, source.name.size() - 4) + ".dxf";
    }
    const std::string expected = source.plan && noJudge.empty() ? LibreDwg(src) : "";
    struct Target {
      int32_t (*save)(int32_t, const char*);
      const char* signature;
      uint32_t locators;
    } targets[] = {{CDBSaveAs, "AC1012", 4}, {CDBSaveAs14, "AC1014", 5}, {CDBSaveAs15, "AC1015", 6}};
    std::vector<std::string> written;
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string("as ") + t.signature);
      const int32_t n = CDBStartFileReading(src.c_str());
      ASSERT_GE(n, 0) << RWE_Registry().Message();
      const std::string out = Path((source.name + "-" + t.signature + ".dwg").c_str());
      ASSERT_EQ(t.save(n, out.c_str()), 0) << RWE_Registry().Message();
      CDBEndOperation(n);
      const std::vector<uint8_t> bytes = Bytes(out);
      ASSERT_GT(bytes.size(), 100u);
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), t.signature);
      EXPECT_EQ(bytes[21] | bytes[22] << 8, int(t.locators));
      written.push_back(out);
      if (source.plan && noJudge.empty()) {
        EXPECT_EQ(LibreDwg(out), expected);
      }
      // The engine reads its own file back whole.
      const int32_t m = CDBStartFileReading(out.c_str());
      ASSERT_GE(m, 0) << RWE_Registry().Message();
      CRweDrawing* d = Drawing(m);
      // Its DXF, judged below with the file.
      ASSERT_EQ(CDBSaveAsDxf15(m, (out + ".dxf").c_str(), 0), 0);
      if (!source.plan) {
        CDBEndOperation(m);
        continue;
      }
      EXPECT_EQ(Count(d->blocks.model, RWE_LINE), 1502);
      EXPECT_EQ(Count(d->blocks.model, RWE_CIRCLE), 21);
      EXPECT_EQ(Count(d->blocks.model, RWE_TEXT), 1);
      EXPECT_EQ(d->layers.count, 6);
      auto* text = static_cast<CRweLayerRecord*>(d->layers.FindByName("TEXT"));
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->color, -3);  // off
      CRweBlockRecord* door = d->blocks.FindByName("DOOR");
      ASSERT_NE(door, nullptr);
      EXPECT_EQ(Count(*door, RWE_ARC), 1);
      for (CRweEntity* e = d->blocks.model.first; e; e = e->next)
        if (e->GetType() == RWE_TEXT) {
          auto* tx = static_cast<CRweText*>(e);
          EXPECT_STREQ(tx->text, "\x95\xbd\x96\xca\x90\x7d");  // 平面図 in Shift-JIS
          EXPECT_DOUBLE_EQ(tx->rotation, 0.5);
          EXPECT_DOUBLE_EQ(tx->height, 2.5);
        }
      CDBEndOperation(m);
    }
    // Each file's structure and CRCs, and its DXF holding what ezdxf wrote
    // of the same drawing.
    EXPECT_EQ(SavesJudged(written, twin), "");
  }
}

TEST_F(DwgWriting, AnnotationsAndViewportsReachLibreDwgInEveryRelease) {
  const std::string noJudge = LibreDwgMissing();
  if (!noJudge.empty()) {
    if (std::getenv("CI")) FAIL() << noJudge;
    GTEST_SKIP() << noJudge;
  }
  const std::string dxf = Path("plan.dxf");
  const std::string expected =
      Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/make_plan_dxf.py' '" + dxf + "' 2>&1");
  ASSERT_NE(expected.find("E DIMENSION 3"), std::string::npos) << expected;
  // What LibreDWG finds of kinds and texts, and each layer of the plan.
  auto keep = [](const std::string& lines, bool layers) {
    std::string out;
    size_t p = 0;
    while (p < lines.size()) {
      size_t e = lines.find('\n', p);
      if (e == std::string::npos) e = lines.size();
      const std::string l = lines.substr(p, e - p);
      if ((l[0] == 'E' || l[0] == 'T') != layers && (l[0] == 'E' || l[0] == 'T' || l[0] == 'L')) out += l + "\n";
      p = e + 1;
    }
    return out;
  };
  int release = 12;
  for (auto save : {CDBSaveAs, CDBSaveAs14, CDBSaveAs15}) {
    ++release;
    const int32_t n = CDBStartFileReading(dxf.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    const std::string out = Path("plan.dwg");
    ASSERT_EQ(save(n, out.c_str()), 0) << RWE_Registry().Message();
    CDBEndOperation(n);
    EXPECT_EQ(Check(out).substr(0, 2), "ok") << Check(out);
    EXPECT_EQ(EzdxfCrc(out), "");
    const std::string judged = LibreDwg(out);
    EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
    EXPECT_EQ(keep(judged, false), keep(expected, false));
    // libdxfrw, the second judge, reads R14 and later: every kind of model
    // space. (Its reader answers false for the R2000 files once they hold
    // layouts, though it reads every entity of them.)
    if (release >= 14) {
      const std::string second = LibDxfrw(out);
      if (release == 14) {
        EXPECT_NE(second.find("read 1"), std::string::npos) << second;
      }
      for (const char* kind : {"E DIMENSION 3", "E LINE 2", "E MTEXT 1", "E TEXT 1", "E LEADER 1", "E ELLIPSE 1"})
        EXPECT_NE(second.find(kind), std::string::npos) << kind << "\n" << second;
    }
    const std::string layers = keep(expected, true);
    for (size_t p = 0; p < layers.size();) {
      const size_t e = layers.find('\n', p);
      EXPECT_NE(judged.find(layers.substr(p, e - p)), std::string::npos) << layers.substr(p, e - p);
      p = e + 1;
    }
  }
}

TEST_F(DwgWriting, R2000KeepsItsLayoutsAndDictionariesAcrossSaves) {
  const std::string dxf = Path("layouts.dxf");
  const std::string made =
      Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/make_plan_dxf.py' '" + dxf + "' 2>&1");
  ASSERT_NE(made.find("E LINE"), std::string::npos) << made;
  const int32_t n = CDBStartFileReading(dxf.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  const std::string first = Path("layouts1.dwg"), second = Path("layouts2.dwg"), r14 = Path("layouts14.dwg");
  ASSERT_EQ(CDBSaveAs15(n, first.c_str()), 0) << RWE_Registry().Message();
  // Read back: the dictionaries and layouts as written, under their handles.
  auto layouts = [](CRweDrawing* d) {
    std::string out;
    for (int32_t i = 0; i < d->layouts.count; ++i)
      if (auto* l = static_cast<CRweLayout*>(d->layouts.GetRecord(i)))
        out += std::string(l->name) + ":" + std::to_string(l->handle) + ":" + std::to_string(l->blockRecord) + " ";
    return out;
  };
  const int32_t m = CDBStartFileReading(first.c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  CRweDrawing* a = Drawing(m);
  const std::string read = layouts(a);
  EXPECT_NE(read.find("Model:"), std::string::npos) << read;
  EXPECT_NE(read.find("Layout1:"), std::string::npos) << read;
  EXPECT_NE(a->namedObjects.FindHandle("ACAD_LAYOUT"), 0u);
  EXPECT_EQ(a->header.DICTLAYOUTS, a->namedObjects.FindHandle("ACAD_LAYOUT"));
  EXPECT_EQ(a->header.DICTMLINESTYLE, a->namedObjects.FindHandle("ACAD_MLINESTYLE"));
  ASSERT_GE(a->mlineStyles.count, 1);
  EXPECT_STREQ(a->mlineStyles.GetRecord(0)->name, "Standard");
  EXPECT_NE(a->plotStyles.normal, 0u);
  const RWE_HANDLE nod = a->header.DICTNAMEDOBJECTS;
  // Saved again, the same layouts under the same handles.
  ASSERT_EQ(CDBSaveAs15(m, second.c_str()), 0) << RWE_Registry().Message();
  ASSERT_EQ(CDBSaveAs14(m, r14.c_str()), 0) << RWE_Registry().Message();
  const int32_t k = CDBStartFileReading(second.c_str());
  ASSERT_GE(k, 0) << RWE_Registry().Message();
  EXPECT_EQ(layouts(Drawing(k)), read);
  EXPECT_EQ(Drawing(k)->header.DICTNAMEDOBJECTS, nod);
  // R14 has no layouts: its named-object dictionary names none.
  const int32_t j = CDBStartFileReading(r14.c_str());
  ASSERT_GE(j, 0) << RWE_Registry().Message();
  EXPECT_EQ(Drawing(j)->namedObjects.FindHandle("ACAD_LAYOUT"), 0u);
  EXPECT_EQ(Drawing(j)->namedObjects.FindHandle("ACAD_PLOTSTYLENAME"), 0u);
  EXPECT_NE(Drawing(j)->namedObjects.FindHandle("ACAD_GROUP"), 0u);
  for (const std::string& f : {first, second, r14}) EXPECT_EQ(Check(f).substr(0, 2), "ok") << Check(f);
}

TEST_F(DwgWriting, TheObjectMapIsCutWherePairsReach2030Bytes) {
  const std::string src = Fixture("{\"version\": \"AC1015\", \"generate\": {\"lines\": 3000}}", "many.dwg");
  const int32_t n = CDBStartFileReading(src.c_str());
  ASSERT_GE(n, 0);
  const std::string out = Path("many-out.dwg");
  ASSERT_EQ(CDBSaveAs15(n, out.c_str()), 0);
  const std::vector<uint8_t> b = Bytes(out);
  uint32_t seeker = 0, size = 0;
  std::memcpy(&seeker, &b[25 + 9 * 2 + 1], 4);
  std::memcpy(&size, &b[25 + 9 * 2 + 5], 4);
  ASSERT_LE(uint64_t(seeker) + size, b.size());
  std::vector<size_t> sections;
  size_t p = seeker;
  while (p < seeker + size) {
    const size_t s = size_t(b[p]) << 8 | b[p + 1];
    sections.push_back(s);
    if (s == 2) break;
    p += s + 2;
  }
  ASSERT_GE(sections.size(), 3u);
  for (size_t i = 0; i + 2 < sections.size(); ++i) {
    EXPECT_GE(sections[i] - 2, 2030u) << i;
    EXPECT_LT(sections[i] - 2, 2030u + 20) << i;
  }
  EXPECT_EQ(Hex(std::vector<uint8_t>(b.begin() + long(p), b.begin() + long(p) + 4)), "00 02 01 D0");
  EXPECT_EQ(p + 4, size_t(seeker) + size);
}

TEST_F(DwgWriting, ANewDrawingSavedAsR14HasTheSeedPlusThree) {
  const int32_t n = CDBNew(Path("new.dwg").c_str(), 14);
  ASSERT_GE(n, 0);
  const std::string out = Path("new14.dwg");
  ASSERT_EQ(CDBSaveAs14(n, out.c_str()), 0) << RWE_Registry().Message();
  const RWE_HANDLE seed = Drawing(n)->seed;
  const int32_t m = CDBStartFileReading(out.c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  EXPECT_EQ(Drawing(m)->header.HANDSEED, seed + 3);
  EXPECT_EQ(Check(out).substr(0, 9), "ok AC1014") << Check(out);
}

TEST_F(DwgWriting, SavingInPlaceKeepsTheReleaseAndAnEntityChanged) {
  const std::string src = Fixture(
      "{\"version\": \"AC1014\", \"entities\": [{\"type\": \"LINE\", \"start\": [0, 0, 0], \"end\": "
      "[1, 1, 0]}]}",
      "inplace.dwg");
  const int32_t n = CDBStartFileReading(src.c_str());
  ASSERT_GE(n, 0);
  CRweDrawing* d = Drawing(n);
  ASSERT_NE(d->blocks.model.first, nullptr);
  static_cast<CRweLine*>(d->blocks.model.first)->end = CRweVector3(7, 8, 0);
  d->MarkChanged(d->blocks.model.first);  // as every change through the interface marks it
  ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
  CDBEndOperation(n);
  EXPECT_EQ(Check(src).substr(0, 9), "ok AC1014") << Check(src);
  const int32_t m = CDBStartFileReading(src.c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  ASSERT_NE(Drawing(m)->blocks.model.first, nullptr);
  EXPECT_EQ(static_cast<CRweLine*>(Drawing(m)->blocks.model.first)->end.y, 8.0);
  EXPECT_EQ(Drawing(m)->version, RWE_VERSION_R14);
}

TEST_F(DwgWriting, R2000DatesGoOutAsMilliseconds) {
  const int32_t n = CDBNew(Path("dates.dxf").c_str(), 15);
  ASSERT_GE(n, 0);
  CRweDrawing* d = Drawing(n);
  // Three days and half a day in billionths: 43,200,000 milliseconds, which
  // the reader brings back as noon (its conversion truncates).
  d->header.TDINDWG.days = 3;
  d->header.TDINDWG.time = 500000000;
  d->header.TDUCREATE.day = 2451545;
  d->header.TDUCREATE.time = 250000000;
  const std::string out = Path("dates.dwg");
  ASSERT_EQ(CDBSaveAs15(n, out.c_str()), 0) << RWE_Registry().Message();
  const int32_t m = CDBStartFileReading(out.c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  const CRweHeader& h = Drawing(m)->header;
  EXPECT_EQ(h.TDINDWG.days, 3);
  EXPECT_EQ(h.TDINDWG.time, 499999996);
  EXPECT_EQ(h.TDUCREATE.day, 2451545);
  EXPECT_EQ(h.TDUCREATE.time, 249999998);  // 21,600,000 ms read back
  EXPECT_GT(h.HANDSEED, 0u);
}

// An R14 drawing saved as R2000 gets its layouts, plot settings and plot
// styles under new handles and HANDSEED 8 above its counter; its creation
// date reaches R2000, and back in R14 the time part is milliseconds again.
TEST_F(DwgWriting, AnR14DrawingUpgradedToR2000AndBack) {
  const std::string src =
      Fixture("{\"version\": \"AC1014\", \"create_ms\": 43200000, \"entities\": [{\"type\": \"LINE\"}]}", "old14.dwg");
  const int32_t n = CDBStartFileReading(src.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  const RWE_HANDLE old = Drawing(n)->seed;
  EXPECT_EQ(Drawing(n)->header.TDCREATE.time, 43200000);
  const std::string up = Path("up15.dwg");
  ASSERT_EQ(CDBSaveAs15(n, up.c_str()), 0) << RWE_Registry().Message();
  EXPECT_EQ(Check(up).substr(0, 9), "ok AC1015") << Check(up);
  EXPECT_EQ(EzdxfCrc(up), "");
  const int32_t m = CDBStartFileReading(up.c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  const CRweDrawing* d = Drawing(m);
  const CRweHeader& h = d->header;
  EXPECT_EQ(h.HANDSEED, old + 8);
  std::vector<RWE_HANDLE> made = {h.DICTLAYOUTS, h.DICTPLOTSETTINGS, h.DICTPLOTSTYLES};
  for (RWE_HANDLE x : made) {
    EXPECT_GT(x, old);
    EXPECT_LT(x, old + 8);
  }
  EXPECT_NE(made[0], made[1]);
  EXPECT_NE(made[1], made[2]);
  EXPECT_NE(made[0], made[2]);
  EXPECT_EQ(d->namedObjects.FindHandle("ACAD_LAYOUT"), h.DICTLAYOUTS);
  EXPECT_EQ(d->namedObjects.FindHandle("ACAD_PLOTSTYLENAME"), h.DICTPLOTSTYLES);
  EXPECT_GE(d->layouts.count, 2);
  EXPECT_EQ(h.TDUCREATE.day, 2451545);
  EXPECT_EQ(h.TDUCREATE.time, 499999996);  // noon, as 43,200,000 ms reads
  // Saved again as R2000 the counter does not jump: the objects exist.
  const std::string again = Path("again15.dwg"), back = Path("back14.dwg");
  ASSERT_EQ(CDBSaveAs15(m, again.c_str()), 0) << RWE_Registry().Message();
  ASSERT_EQ(CDBSaveAs14(m, back.c_str()), 0) << RWE_Registry().Message();
  const int32_t k = CDBStartFileReading(again.c_str());
  ASSERT_GE(k, 0) << RWE_Registry().Message();
  EXPECT_EQ(Drawing(k)->header.HANDSEED, old + 8);
  const int32_t j = CDBStartFileReading(back.c_str());
  ASSERT_GE(j, 0) << RWE_Registry().Message();
  EXPECT_EQ(Drawing(j)->header.TDCREATE.day, 2451545);
  EXPECT_EQ(Drawing(j)->header.TDCREATE.time, 43199999);  // truncated both ways
  EXPECT_EQ(Check(back).substr(0, 9), "ok AC1014") << Check(back);
}

TEST_F(DwgWriting, AKindWithoutAWriterFailsNamingItAndWritesNothing) {
  const std::string src = Fixture("{\"version\": \"AC1015\", \"entities\": [{\"type\": \"LINE\"}]}", "one.dwg");
  const int32_t n = CDBStartFileReading(src.c_str());
  ASSERT_GE(n, 0);
  CRweDrawing* d = Drawing(n);
  RWE_SetCurrentDrawing(d);
  // An entity kept as the groups of its DXF file has no DWG layout.
  auto* wipeout = new CRweRawEntity;
  ASSERT_NE(wipeout, nullptr);
  wipeout->kind = "WIPEOUT";
  wipeout->handle = d->NewHandle();
  d->blocks.model.Append(wipeout);
  // An old file of the target stays as it was.
  const std::string out = Path("kept.dwg");
  { std::ofstream(out) << "old"; }
  for (auto save : {CDBSaveAs, CDBSaveAs14, CDBSaveAs15}) {
    EXPECT_EQ(save(n, out.c_str()), -1);
    EXPECT_EQ(CDBGetLastError(), RWE_UNSUPPORTED_ENTITY);
    EXPECT_NE(std::string(RWE_Registry().Message()).find("WIPEOUT"), std::string::npos) << RWE_Registry().Message();
    EXPECT_EQ(Bytes(out).size(), 3u);
  }
  EXPECT_EQ(CDBSaveAs15(n, nullptr), -1);
  EXPECT_EQ(CDBGetLastError(), RWE_INVALID_PARAMETER);
}

TEST_F(DwgWriting, AFolderThatCannotBeWrittenIsNamedWithTheReason) {
  const std::string src = Fixture("{\"version\": \"AC1014\", \"entities\": [{\"type\": \"LINE\"}]}", "two.dwg");
  const int32_t n = CDBStartFileReading(src.c_str());
  ASSERT_GE(n, 0);
  for (const std::string& target : {Path("missing/plan.dwg"), std::string("/proc/plan.dwg")}) {
    EXPECT_EQ(CDBSaveAs14(n, target.c_str()), -1) << target;
    EXPECT_EQ(CDBGetLastError(), RWE_UNABLE_TO_OPEN);
    const std::string said = RWE_Registry().Message();
    EXPECT_NE(said.find(target), std::string::npos) << said;
    EXPECT_FALSE(Exists(target));
  }
}

// A file of a few megabytes goes out as it is made: by the save alone, or
// handed a megabyte at a time to a helper that writes it behind. Both give
// the same bytes, and a write the system refuses part way fails the save
// with its reason, the old file left whole.
TEST_F(DwgWriting, AFileWrittenBehindIsTheSameAndAWriteRefusedPartWayFails) {
  const std::string src = Fixture("{\"version\": \"AC1015\", \"generate\": {\"lines\": 45000}}", "large.dwg");
  const int32_t n = CDBStartFileReading(src.c_str());
  ASSERT_GE(n, 0);
  struct Threads {
    ~Threads() { unsetenv("KADRIX40_THREADS"); }
  } restore;
  std::vector<uint8_t> written[2];
  for (int threads : {1, 2}) {
    setenv("KADRIX40_THREADS", threads == 1 ? "1" : "2", 1);
    const std::string out = Path(threads == 1 ? "alone.dwg" : "behind.dwg");
    ASSERT_EQ(CDBSaveAs15(n, out.c_str()), 0) << threads;
    written[threads - 1] = Bytes(out);
  }
  ASSERT_GT(written[0].size(), size_t(2) << 20);  // past the size written at once and the first start of the disk
  EXPECT_TRUE(written[0] == written[1]);
  EXPECT_EQ(Check(Path("behind.dwg")).substr(0, 9), "ok AC1015") << Check(Path("behind.dwg"));
  const int32_t back = CDBStartFileReading(Path("behind.dwg").c_str());
  EXPECT_GE(back, 0);

  // Files past 1.5 MB refused by the system (the signal it sends ignored,
  // so that the write answers EFBIG).
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  void (*signal)(int) = std::signal(SIGXFSZ, SIG_IGN);
  for (int threads : {1, 2}) {
    setenv("KADRIX40_THREADS", threads == 1 ? "1" : "2", 1);
    const std::string out = Path(threads == 1 ? "alone.dwg" : "behind.dwg");
    rlimit small = was;
    small.rlim_cur = 3u << 19;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t saved = CDBSaveAs15(n, out.c_str());
    setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_EQ(saved, -1) << threads;
    EXPECT_EQ(CDBGetLastError(), RWE_FILE_WRITE_ERROR) << threads;
    const std::string said = RWE_Registry().Message();
    EXPECT_NE(said.find(out), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
    EXPECT_TRUE(Bytes(out) == written[threads - 1]) << threads;
  }
  std::signal(SIGXFSZ, signal);
}

}  // namespace

namespace {

// An anonymous block keeps its whole name in the drawing and in every file
// written from it; a name in lower case keeps its letters too.
TEST_F(DwgWriting, BlockNamesAreWrittenAsTheDrawingHasThem) {
  const std::string dxf = Path("anonymous.dxf");
  ASSERT_EQ(Python("import sys, ezdxf\n"
                   "doc = ezdxf.new('R2000')\n"
                   "b = doc.blocks.new('*U12')\n"
                   "b.add_line((0, 0), (1, 1))\n"
                   "doc.blocks.new('Door').add_circle((0, 0), 1)\n"
                   "doc.modelspace().add_blockref('*U12', (2, 2))\n"
                   "doc.modelspace().add_blockref('Door', (4, 4))\n"
                   "doc.saveas(sys.argv[1])\n",
                   "'" + dxf + "'"),
            "");
  const int32_t n = CDBStartFileReading(dxf.c_str());
  ASSERT_GE(n, 0) << RWE_Registry().Message();
  for (auto save : {CDBSaveAs, CDBSaveAs14, CDBSaveAs15}) {
    const std::string out = Path("anonymous.dwg");
    ASSERT_EQ(save(n, out.c_str()), 0) << RWE_Registry().Message();
    EXPECT_EQ(Check(out).substr(0, 2), "ok") << Check(out);
    for (const char* name : {"*U12", "Door"}) {
      ASSERT_NE(Drawing(n)->blocks.FindByName(name), nullptr) << name;
      EXPECT_STREQ(Drawing(n)->blocks.FindByName(name)->name, name);
    }
    const int32_t m = CDBStartFileReading(out.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    for (const char* name : {"*U12", "Door"}) {
      const CRweBlockRecord* r = Drawing(m)->blocks.FindByName(name);
      ASSERT_NE(r, nullptr) << name;
      EXPECT_STREQ(r->name, name);
      EXPECT_NE(r->first, nullptr) << name;
    }
    CDBEndOperation(m);
  }
  CDBEndOperation(n);
}

}  // namespace
