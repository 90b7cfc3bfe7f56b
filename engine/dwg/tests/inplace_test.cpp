// CDBSave of a DWG drawing onto its own file: what changed is appended
// past the old end, the rest of the file stays byte for byte and the new
// object map points at the old objects; every file so saved passes the
// structure check, ezdxf's CRC checks, LibreDWG, libdxfrw and LibreCAD and
// reads back as the edited drawing. A save that fails leaves the old file
// as it was; a file another program wrote since is saved whole.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/entity_index.h"
#include "engine/dwg/tests/judge.h"
#include "tools/testing/librecad.h"

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's object map and locators as check_dwg.py --map gives them.
struct Layout {
  std::map<RWE_HANDLE, uint64_t> objects;
  uint64_t locator[6][2] = {};
  uint64_t image = 0;
};

Layout LayoutOf(const std::string& dwg) {
  std::istringstream in(
      Shell("/usr/bin/python3 '" + std::string(TEKUMA_TEST_DATA) + "/check_dwg.py' --map '" + dwg + "' 2>&1"));
  Layout l;
  std::string word;
  while (in >> word) {
    if (word == "locator") {
      int n;
      in >> n;
      in >> l.locator[n][0] >> l.locator[n][1];
    } else if (word == "image") {
      in >> l.image;
    } else {
      uint64_t offset;
      in >> offset;
      l.objects[std::stoull(word, nullptr, 16)] = offset;
    }
  }
  return l;
}

class DwgInPlace : public EngineTest {
 protected:
  static RWE_HANDLE* Model(int32_t n) {
    RWE_HANDLE* h = nullptr;
    EXPECT_EQ(CDBBlockTableFindHandle(n, "*Model_Space", &h), 0);
    return h;
  }
  // The layer of the name, and its place in the table (-1 when absent).
  static int32_t Layer(int32_t n, const char* name, RWE_LAYER_TBL* rec) {
    for (int32_t i = 0; i < CDBLayerTableCount(n); ++i)
      if (CDBLayerTableGet(n, i, rec) == 0 && std::string(rec->name) == name) return i;
    return -1;
  }
  // A plan of walls and texts on two layers, saved as the release and read
  // back from the file: the drawing's number.
  int32_t Plan(int16_t release, const std::string& dwg) {
    const int32_t n = CDBNew(Path("new.dwg").c_str(), release);
    EXPECT_GE(n, 0);
    RWE_HANDLE layers[2] = {};
    for (int i = 0; i < 2; ++i) {
      RWE_LAYER_TBL l;
      EXPECT_EQ(CDBLayerTableDefault(&l), 0);
      const char* name = i ? "TEXT" : "WALL";
      l.name = name;
      l.color = int16_t(2 + i);
      EXPECT_EQ(CDBLayerTableAdd(n, &l), 0);
      EXPECT_GE(Layer(n, name, &l), 0);
      layers[i] = *l.handle;
    }
    for (int i = 0; i < 40; ++i) {
      RWE_ENTITY e;
      EXPECT_EQ(CDBEntityDefault(n, &e, i % 4 == 3 ? RWE_TEXT : RWE_LINE), 0);
      e.layer = &layers[i % 4 == 3];
      if (e.type == RWE_TEXT) {
        e.text.text = "ROOM";
        e.text.insertion = {i * 10.0, 5, 0};
        e.text.height = 2.5;
      } else {
        e.line.start = {i * 10.0, 0, 0};
        e.line.end = {i * 10.0 + 7, 30, 0};
      }
      EXPECT_EQ(CDBEntityAdd(n, Model(n), &e), 0);
    }
    auto save = release == 13 ? CDBSaveAs : release == 14 ? CDBSaveAs14 : CDBSaveAs15;
    EXPECT_EQ(save(n, dwg.c_str()), 0) << RWE_Registry().Message();
    CDBEndOperation(n);
    const int32_t m = CDBStartFileReading(dwg.c_str());
    EXPECT_GE(m, 0) << RWE_Registry().Message();
    return m;
  }
  // A polyline of three vertices added to model space: its handle.
  static RWE_HANDLE Polyline(int32_t n) {
    RWE_ENTITY p;
    EXPECT_EQ(CDBEntityDefault(n, &p, RWE_POLYLINE), 0);
    EXPECT_EQ(CDBEntityAdd(n, Model(n), &p), 0);
    EXPECT_EQ(CDBGetCurrentEntity(n, &p), 0);
    RWE_HANDLE owner = p.handle ? *p.handle : 0;
    RWE_ENTITY v;
    EXPECT_EQ(CDBEntityDefault(n, &v, RWE_VERTEX), 0);
    for (int i = 0; i < 3; ++i) {
      v.vertex.location = {double(i), double(i * i), 0};
      EXPECT_EQ(CDBAddVertex(n, &owner, &v), 0);
    }
    return owner;
  }
  // The outside readers' verdicts on the file, and LibreDWG's count of the
  // kind.
  static void Judge(const std::string& dwg, int16_t release, const std::string& kinds) {
    const std::string check = CheckDwg(dwg);
    EXPECT_EQ(check.substr(0, 2), "ok") << check;
    EXPECT_EQ(EzdxfCrc(dwg), "");
    const std::string missing = LibreDwgMissing();
    if (!missing.empty()) {
      if (std::getenv("CI")) ADD_FAILURE() << missing;
    } else {
      const std::string judged = LibreDwg(dwg);
      EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
      const std::string second = release >= 14 ? LibDxfrw(dwg) : "";
      std::istringstream lines(kinds);
      for (std::string kind; std::getline(lines, kind);) {
        EXPECT_NE(judged.find(kind + "\n"), std::string::npos) << kind << "\n" << judged;
        if (release >= 14 && kind.rfind("E ", 0) == 0) {
          // (libdxfrw names a 2-D polyline POLYLINE.)
          std::string theirs = kind;
          if (const size_t at = theirs.find("POLYLINE2D"); at != std::string::npos) theirs.erase(at + 8, 2);
          EXPECT_NE(second.find(theirs + "\n"), std::string::npos) << theirs << "\n" << second;
        }
      }
    }
  }
};

TEST_F(DwgInPlace, AnUnchangedDrawingAppendsOnlyTheMapAndTheClosingSections) {
  for (int16_t release : {13, 14, 15}) {
    SCOPED_TRACE(release);
    const std::string dwg = Path("plan.dwg");
    const int32_t n = Plan(release, dwg);
    ASSERT_GE(n, 0);
    const std::string before = Bytes(dwg);
    const Layout was = LayoutOf(dwg);
    ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
    const std::string after = Bytes(dwg);
    const Layout now = LayoutOf(dwg);
    // Past the file header every old byte stays.
    const size_t head = 25 + 9 * size_t(release == 15 ? 6 : release == 14 ? 5 : 4) + 18;
    ASSERT_GT(after.size(), before.size() + 512);
    EXPECT_EQ(after.compare(head, before.size() - head, before, head, before.size() - head), 0);
    // Every object where it was, none written again.
    EXPECT_EQ(now.objects, was.objects);
    // Appended: 512 zero bytes, the new map, section 3, the measurement
    // section and a preview (R13 and R14 first write their header again:
    // its seed is the counter's plus 3).
    uint64_t at = before.size();
    if (release != 15) {
      EXPECT_EQ(now.locator[0][0], at);
      at += now.locator[0][1];
    } else {
      EXPECT_EQ(now.locator[0][0], was.locator[0][0]);
    }
    EXPECT_EQ(after.substr(at, 512), std::string(512, '\0'));
    at += 512;
    EXPECT_EQ(now.locator[1][0], was.locator[1][0]);  // the same classes
    EXPECT_EQ(now.locator[2][0], at);
    at += now.locator[2][1];
    EXPECT_EQ(now.locator[3][0], at);
    at += now.locator[3][1];
    if (release >= 14) {
      EXPECT_EQ(now.locator[4][0], at);
      at += 4;
    }
    EXPECT_EQ(now.image, at);
    EXPECT_EQ(after.size(), at + 126);
    Judge(dwg, release, "E LINE 30\nE TEXT 10\nL WALL\nL TEXT");
    CDBEndOperation(n);
  }
}

TEST_F(DwgInPlace, EditsReachTheFileAsTheirObjectsAlone) {
  for (int16_t release : {13, 14, 15}) {
    SCOPED_TRACE(release);
    const std::string dwg = Path("plan.dwg");
    int32_t n = Plan(release, dwg);
    ASSERT_GE(n, 0);
    // One layer changed: its record alone is appended.
    RWE_LAYER_TBL layer;
    const int32_t index = Layer(n, "WALL", &layer);
    ASSERT_GE(index, 0);
    const RWE_HANDLE wallHandle = *layer.handle;
    layer.color = 6;
    ASSERT_EQ(CDBLayerTableModify(n, &layer), 0);
    uint64_t old = Bytes(dwg).size();
    Layout was = LayoutOf(dwg);
    ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
    Layout now = LayoutOf(dwg);
    for (const auto& [h, at] : now.objects) EXPECT_EQ(at >= old, h == wallHandle) << std::hex << h;
    EXPECT_EQ(now.objects.size(), was.objects.size());

    // Then entities: the first line moved, the second deleted, a circle
    // added, saved in place a second time onto the first save's file.
    RWE_HANDLE* first = nullptr;
    RWE_ENTITY e;
    ASSERT_EQ(CDBFirstEntity(n, Model(n), &first), 0);
    ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
    RWE_HANDLE moved = *e.handle;
    e.line.end = {42, 43, 0};
    e.color = 5;
    e.handle = &moved;
    ASSERT_EQ(CDBEntityModify(n, Model(n), &e), 0);
    RWE_HANDLE* second = nullptr;
    ASSERT_EQ(CDBNextEntity(n, &second), 0);
    RWE_HANDLE deleted = *second;
    RWE_HANDLE* third = nullptr;
    ASSERT_EQ(CDBNextEntity(n, &third), 0);
    const RWE_HANDLE after = *third;
    ASSERT_EQ(CDBEntityDelete(n, Model(n), &deleted), 0);
    ASSERT_EQ(CDBEntityDefault(n, &e, RWE_CIRCLE), 0);
    e.circle.center = {500, 500, 0};
    e.circle.radius = 12;
    ASSERT_EQ(CDBEntityAdd(n, Model(n), &e), 0);
    ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
    const RWE_HANDLE circle = *e.handle;
    old = Bytes(dwg).size();
    was = now;
    ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
    now = LayoutOf(dwg);
    EXPECT_EQ(now.objects.count(deleted), 0u);
    EXPECT_GE(now.objects.at(moved), old);
    EXPECT_GE(now.objects.at(after), old);  // its link to the one before
    EXPECT_GE(now.objects.at(circle), old);
    size_t appended = 0;
    for (const auto& [h, at] : now.objects) appended += at >= old;
    // The entities, the last line before the circle, the model space's
    // record and what the header's seed moves.
    EXPECT_LE(appended, 8u);
    Judge(dwg, release, "E LINE 29\nE CIRCLE 1\nE TEXT 10\nL WALL\nL TEXT");
    CDBEndOperation(n);

    n = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(n, 0) << RWE_Registry().Message();
    ASSERT_EQ(CDBGetEntity(n, &moved, &e), 0);
    EXPECT_EQ(e.line.end.x, 42.0);
    EXPECT_EQ(e.color, 5);
    EXPECT_NE(CDBGetEntity(n, &deleted, &e), 0);
    RWE_HANDLE c = circle;
    ASSERT_EQ(CDBGetEntity(n, &c, &e), 0);
    EXPECT_EQ(e.circle.radius, 12.0);
    ASSERT_EQ(CDBLayerTableGet(n, index, &layer), 0);
    EXPECT_EQ(layer.color, 6);
    if (release >= 14) {
      const std::string missing = tekuma_testing::LibreCadMissing();
      if (missing.empty()) {
        EXPECT_EQ(tekuma_testing::LibreCadJudge(dwg), "");
      } else if (std::getenv("CI")) {
        ADD_FAILURE() << missing;
      }
    }
    CDBEndOperation(n);
  }
}

// Edits of every way the interface makes them, saved in place: a line
// moved, a circle added to a user block, a line deleted, a polyline's
// vertex moved. Each reaches the file as its object alone past the old end
// (the entities found from the drawing's log of changes, or, with the
// entity index off so that the log cannot place them, by walking the
// chains), the file passes the outside checks and reads back as edited.
TEST_F(DwgInPlace, EditsOfEachKindReachTheFileFoundFromTheLogOrByTheWalk) {
  for (const bool indexed : {true, false}) {
    for (int16_t release : {13, 14, 15}) {
      SCOPED_TRACE(std::string(indexed ? "log, " : "walk, ") + std::to_string(release));
      const std::string dwg = Path("edits.dwg");
      int32_t n = CDBNew(Path("new.dwg").c_str(), release);
      ASSERT_GE(n, 0);
      RWE_BLOCK_TBL b;
      ASSERT_EQ(CDBBlockTableDefault(&b), 0);
      b.name = "DOOR";
      ASSERT_EQ(CDBAddBlock(n, &b), 0);
      RWE_HANDLE* door = nullptr;
      ASSERT_EQ(CDBBlockTableFindHandle(n, "DOOR", &door), 0);
      RWE_ENTITY e;
      ASSERT_EQ(CDBEntityDefault(n, &e, RWE_LINE), 0);
      e.line.end = {1, 2, 0};
      ASSERT_EQ(CDBEntityAdd(n, door, &e), 0);
      for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(CDBEntityDefault(n, &e, RWE_LINE), 0);
        e.line.start = {i * 10.0, 0, 0};
        e.line.end = {i * 10.0, 20, 0};
        ASSERT_EQ(CDBEntityAdd(n, Model(n), &e), 0);
      }
      RWE_HANDLE polyline = Polyline(n);
      ASSERT_NE(polyline, 0u);
      RWE_ENTITY v;
      auto save = release == 13 ? CDBSaveAs : release == 14 ? CDBSaveAs14 : CDBSaveAs15;
      ASSERT_EQ(save(n, dwg.c_str()), 0) << RWE_Registry().Message();
      CDBEndOperation(n);
      n = CDBStartFileReading(dwg.c_str());
      ASSERT_GE(n, 0) << RWE_Registry().Message();
      RWE_TestUseEntityIndex(indexed);
      const uint64_t old = Bytes(dwg).size();

      // The first line moved, the third deleted.
      std::vector<RWE_HANDLE> lines;
      RWE_HANDLE* at = nullptr;
      ASSERT_EQ(CDBFirstEntity(n, Model(n), &at), 0);
      for (int32_t r = 0; r == 0; r = CDBGetNextEntity(n, &e)) {
        ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
        if (e.type == RWE_LINE) lines.push_back(*e.handle);
      }
      ASSERT_EQ(lines.size(), 6u);
      RWE_HANDLE moved = lines[0], deleted = lines[2];
      ASSERT_EQ(CDBGetEntity(n, &moved, &e), 0);
      e.line.end = {42, 43, 0};
      e.handle = &moved;
      ASSERT_EQ(CDBEntityModify(n, Model(n), &e), 0);
      ASSERT_EQ(CDBEntityDelete(n, Model(n), &deleted), 0);
      // A circle added to the block.
      ASSERT_EQ(CDBBlockTableFindHandle(n, "DOOR", &door), 0);
      ASSERT_EQ(CDBEntityDefault(n, &e, RWE_CIRCLE), 0);
      e.circle.center = {5, 5, 0};
      e.circle.radius = 7;
      ASSERT_EQ(CDBEntityAdd(n, door, &e), 0);
      ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
      const RWE_HANDLE circle = *e.handle;
      // The polyline's second vertex moved.
      ASSERT_EQ(CDBGetFirstVertex(n, &polyline, &v), 0);
      ASSERT_EQ(CDBGetNextVertex(n, &v), 0);
      RWE_HANDLE vertex = *v.handle;
      v.handle = &vertex;
      v.vertex.location.x = 77;
      ASSERT_EQ(CDBVertexModify(n, &polyline, &v), 0);

      ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
      RWE_TestUseEntityIndex(true);
      CDBEndOperation(n);
      const Layout now = LayoutOf(dwg);
      EXPECT_EQ(now.objects.count(deleted), 0u);
      // (The polyline's own object, the same bytes, stays where it was.)
      for (RWE_HANDLE h : {moved, lines[3], circle, vertex}) {
        ASSERT_EQ(now.objects.count(h), 1u) << std::hex << h;
        EXPECT_GE(now.objects.at(h), old) << std::hex << h;  // written again, past the old end
      }
      EXPECT_LT(now.objects.at(lines[5]), old);  // untouched where it was
      Judge(dwg, release, "E POLYLINE2D 1");

      n = CDBStartFileReading(dwg.c_str());
      ASSERT_GE(n, 0) << RWE_Registry().Message();
      ASSERT_EQ(CDBGetEntity(n, &moved, &e), 0);
      EXPECT_EQ(e.line.end.x, 42.0);
      EXPECT_NE(CDBGetEntity(n, &deleted, &e), 0);
      int circles = 0, doorLines = 0;
      ASSERT_EQ(CDBBlockTableFindHandle(n, "DOOR", &door), 0);
      ASSERT_EQ(CDBFirstEntity(n, door, &at), 0);
      for (int32_t r = 0; r == 0; r = CDBGetNextEntity(n, &e)) {
        ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
        circles += e.type == RWE_CIRCLE && e.circle.radius == 7.0;
        doorLines += e.type == RWE_LINE;
      }
      EXPECT_EQ(circles, 1);
      EXPECT_EQ(doorLines, 1);
      ASSERT_EQ(CDBGetFirstVertex(n, &polyline, &v), 0);
      ASSERT_EQ(CDBGetNextVertex(n, &v), 0);
      EXPECT_EQ(*v.handle, vertex);
      EXPECT_EQ(v.vertex.location.x, 77.0);
      CDBEndOperation(n);
    }
  }
}

TEST_F(DwgInPlace, ALongerHeaderGoesToTheEnd) {
  const std::string dwg = Path("plan.dwg");
  const int32_t n = Plan(15, dwg);
  ASSERT_GE(n, 0);
  RWE_HEADER h;
  ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
  const std::string menu(300, 'M');
  h.MENU = menu.c_str();
  ASSERT_EQ(CDBSetAllVariables(n, &h), 0);
  const uint64_t old = Bytes(dwg).size();
  const Layout was = LayoutOf(dwg);
  ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
  const Layout now = LayoutOf(dwg);
  EXPECT_EQ(now.locator[0][0], old + 0);
  EXPECT_GT(now.locator[0][1], was.locator[0][1]);
  // The classes that followed the old header are still whole.
  EXPECT_EQ(now.locator[1][0], was.locator[1][0]);
  Judge(dwg, 15, "E LINE 30");
  CDBEndOperation(n);
  const int32_t m = CDBStartFileReading(dwg.c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  ASSERT_EQ(CDBGetAllVariables(m, &h), 0);
  EXPECT_EQ(std::string(h.MENU), menu);
}

// A polyline deleted takes its vertices and SEQEND out of the map with it.
TEST_F(DwgInPlace, ADeletedPolylineLeavesWithWhatItOwns) {
  for (int16_t release : {14, 15}) {
    SCOPED_TRACE(release);
    const std::string dwg = Path("plan.dwg");
    int32_t n = Plan(release, dwg);
    ASSERT_GE(n, 0);
    RWE_HANDLE owner = Polyline(n);
    ASSERT_NE(owner, 0u);
    ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
    const Layout with = LayoutOf(dwg);
    Judge(dwg, release, "E POLYLINE2D 1\nE LINE 30");
    ASSERT_EQ(CDBEntityDelete(n, Model(n), &owner), 0);
    ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
    const Layout without = LayoutOf(dwg);
    EXPECT_EQ(without.objects.size() + 5, with.objects.size());  // the polyline, 3 vertices, SEQEND
    EXPECT_EQ(without.objects.count(owner), 0u);
    Judge(dwg, release, "E LINE 30\nE TEXT 10");
    if (LibreDwgMissing().empty()) {
      EXPECT_EQ(LibreDwg(dwg).find("POLYLINE"), std::string::npos);
    }
    CDBEndOperation(n);
  }
}

// A save that cannot be written whole (a file-size limit, as a full disk
// gives) answers -418 naming the file, and the file is the old one byte for
// byte, its time of change too (so the drawing still knows it); saved
// again without the limit, the edit goes in.
TEST_F(DwgInPlace, AFailedSaveLeavesTheOldFileWhole) {
  const std::string dwg = Path("plan.dwg");
  const int32_t n = Plan(15, dwg);
  ASSERT_GE(n, 0);
  RWE_HANDLE* first = nullptr;
  RWE_ENTITY e;
  ASSERT_EQ(CDBFirstEntity(n, Model(n), &first), 0);
  ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
  RWE_HANDLE moved = *e.handle;
  e.line.end.x = 77;
  e.handle = &moved;
  ASSERT_EQ(CDBEntityModify(n, Model(n), &e), 0);
  const std::string before = Bytes(dwg);
  for (rlim_t room : {rlim_t(0), rlim_t(600)}) {
    SCOPED_TRACE(room);
    const std::string said = UnderFileLimit(before.size() + room, [n] { return CDBSave(n); });
    EXPECT_EQ(said.substr(0, 9), "-1 -418 F") << said;
    EXPECT_NE(said.find("File write error: " + dwg + ": "), std::string::npos) << said;
    EXPECT_TRUE(Bytes(dwg) == before);
  }
  const uint64_t old = before.size();
  ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
  EXPECT_GE(LayoutOf(dwg).objects.at(moved), old);  // in place
  Judge(dwg, 15, "E LINE 30");
  CDBEndOperation(n);
  const int32_t m = CDBStartFileReading(dwg.c_str());
  ASSERT_GE(m, 0);
  ASSERT_EQ(CDBGetEntity(m, &moved, &e), 0);
  EXPECT_EQ(e.line.end.x, 77.0);
}

// The file was written again by another program after the drawing was
// read: its old offsets mean nothing, so the drawing is saved whole.
TEST_F(DwgInPlace, AFileChangedSinceReadingIsSavedWhole) {
  const std::string dwg = Path("plan.dwg");
  const int32_t n = Plan(14, dwg);
  ASSERT_GE(n, 0);
  const int32_t other = Plan(14, Path("other.dwg"));
  ASSERT_GE(other, 0);
  ASSERT_EQ(CDBSaveAs14(other, dwg.c_str()), 0);
  RWE_ENTITY e;
  ASSERT_EQ(CDBEntityDefault(n, &e, RWE_CIRCLE), 0);
  e.circle.radius = 3;
  ASSERT_EQ(CDBEntityAdd(n, Model(n), &e), 0);
  ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
  const Layout now = LayoutOf(dwg);
  EXPECT_EQ(now.locator[0][0], 25u + 9 * 5 + 18);  // a file written whole
  Judge(dwg, 14, "E LINE 30\nE CIRCLE 1\nE TEXT 10");
}

// A file whose own structure an in-place save cannot trust (damaged after
// the read, its time of change put back so that it looks untouched) is not
// added to: the drawing is saved whole, and nothing is cut or lost.
TEST_F(DwgInPlace, AFileItCannotTrustIsSavedWhole) {
  const struct {
    const char* name;
    size_t at;  // 0: the first byte of the object map
    uint32_t value;
    int bytes;
  } damages[] = {{"a map section's CRC", 0, 0xFFFF, 2},
                 {"the map's seeker past the end", 25 + 9 * 2 + 1, 0x7FFFFFF0, 4},
                 {"a locator count of nine", 21, 9, 4}};
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::string dwg = Path("plan.dwg");
    const int32_t n = Plan(15, dwg);
    ASSERT_GE(n, 0);
    struct stat st;
    ASSERT_EQ(stat(dwg.c_str(), &st), 0);
    const Layout was = LayoutOf(dwg);
    const int fd = open(dwg.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    size_t at = damage.at;
    if (at == 0) {
      // The first section's CRC, after its size and pairs.
      const std::string bytes = Bytes(dwg);
      const size_t map = was.locator[2][0];
      at = map + (size_t(uint8_t(bytes[map])) << 8 | uint8_t(bytes[map + 1]));
    }
    ASSERT_EQ(pwrite(fd, &damage.value, size_t(damage.bytes), off_t(at)), damage.bytes);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
    RWE_ENTITY e;
    ASSERT_EQ(CDBEntityDefault(n, &e, RWE_CIRCLE), 0);
    e.circle.radius = 9;
    ASSERT_EQ(CDBEntityAdd(n, Model(n), &e), 0);
    ASSERT_EQ(CDBSave(n), 0) << RWE_Registry().Message();
    CDBEndOperation(n);
    EXPECT_LT(LayoutOf(dwg).locator[2][0], uint64_t(st.st_size));  // written whole: the map not past the old end
    EXPECT_EQ(CheckDwg(dwg).substr(0, 2), "ok") << CheckDwg(dwg);
    const int32_t m = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    int circles = 0, lines = 0;
    RWE_HANDLE* first = nullptr;
    ASSERT_EQ(CDBFirstEntity(m, Model(m), &first), 0);
    for (int32_t r = 0; r == 0; r = CDBGetNextEntity(m, &e)) {
      ASSERT_EQ(CDBGetCurrentEntity(m, &e), 0);
      circles += e.type == RWE_CIRCLE;
      lines += e.type == RWE_LINE;
    }
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(lines, 30);
    CDBEndOperation(m);
  }
}

// Files of other writers and the corpus of damaged and odd ones, each read,
// given a line and saved in place: the save succeeds or fails with its
// reason, and a saved file reads back with the line added and keeps the
// structure check and LibreDWG's clean reading it had before.
TEST_F(DwgInPlace, OtherWritersFilesAndTheCorpusTakeALine) {
  std::vector<std::string> files;
  for (const std::string& folder :
       {std::string(TEKUMA_SOURCE_DIR) + "/engine/tests/corpus/dwg", Shared("dwg-samples")}) {
    if (folder.empty()) {
      if (std::getenv("CI")) ADD_FAILURE() << "no shared/dwg-samples beside the tree";
      continue;
    }
    if (DIR* dir = opendir(folder.c_str())) {
      while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dwg") == 0) files.push_back(folder + "/" + name);
      }
      closedir(dir);
    }
  }
  ASSERT_GE(files.size(), 14u);
  int saved = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string dwg = Path("copy.dwg");
    ASSERT_EQ(Shell("cp '" + file + "' '" + dwg + "' && echo ok"), "ok\n");
    const int32_t n = CDBStartFileReading(dwg.c_str());
    if (n < 0) continue;
    const int16_t release = Drawing(n)->version;
    if (release < 13 || release > 15) {
      CDBEndOperation(n);
      continue;
    }
    const bool sound = CheckDwg(dwg).substr(0, 2) == "ok";
    // LibreDWG's count of lines, -1 where it does not read the file cleanly
    // (asked of the whole drawings of other writers, the example files,
    // only: each of its runs takes a second).
    const bool example = file.find("example") != std::string::npos || file.find("sample_") != std::string::npos;
    auto judged = [example](const std::string& path) {
      if (!example || !LibreDwgMissing().empty()) return -1;
      const std::string out = LibreDwg(path);
      if (out.find("critical 0") == std::string::npos) return -1;
      const size_t at = out.find("E LINE ");
      return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 7);
    };
    const int judgedBefore = judged(dwg);
    auto lines = [](int32_t m) {
      int count = 0;
      RWE_ENTITY e;
      RWE_HANDLE* first = nullptr;
      if (CDBFirstEntity(m, Model(m), &first) != 0) return 0;
      for (int32_t r = 0; r == 0; r = CDBGetNextEntity(m, &e))
        if (CDBGetCurrentEntity(m, &e) == 0) count += e.type == RWE_LINE;
      return count;
    };
    const int before = lines(n);
    RWE_ENTITY e;
    ASSERT_EQ(CDBEntityDefault(n, &e, RWE_LINE), 0);
    e.line.end = {123, 45, 0};
    ASSERT_EQ(CDBEntityAdd(n, Model(n), &e), 0);
    const int32_t rc = CDBSave(n);
    CDBEndOperation(n);
    if (rc != 0) {
      char why[512] = {};
      CDBGetLastErrorMsg(why, sizeof why - 1);
      EXPECT_NE(std::string(why).find(dwg), std::string::npos) << why;
      continue;
    }
    ++saved;
    if (sound) {
      EXPECT_EQ(CheckDwg(dwg).substr(0, 2), "ok") << CheckDwg(dwg);
    }
    if (judgedBefore >= 0) {
      EXPECT_EQ(judged(dwg), judgedBefore + 1) << LibreDwg(dwg);
    }
    const int32_t m = CDBStartFileReading(dwg.c_str());
    ASSERT_GE(m, 0) << RWE_Registry().Message();
    EXPECT_EQ(lines(m), before + 1);
    CDBEndOperation(m);
  }
  EXPECT_GE(saved, 10);
}

}  // namespace
