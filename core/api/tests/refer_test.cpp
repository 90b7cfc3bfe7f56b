// Reference drawings through the programming interface: project files
// loaded as references with chosen layers, the reference list, the scans
// over all references and the current one, and the reading of a reference.
// The files are saved from the fixture's project (plan "1F", layers A, B,
// C; layer A at scale 1 on the window's sheet, where one unit is a pixel
// and the pick margin 12), whose drawing is then emptied.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/refer.h"
#include "core/api/rubber.h"
#include "core/classlib/app.h"
#include "core/database/packed.h"
#include "core/database/tables.h"
#include "core/database/tests/drawfixture.h"
#include "core/database/tests/filetestutil.h"
#include "platform/kernel/module.h"

namespace {

// Exercises reference drawings from loading to closing against a live project. A test typically
// draws a few lines, saves them to a file in a temporary folder, empties the drawing and loads the
// file back, so that what a scan then finds comes from a reference and not from the project. The
// calls share global state: the current file and window, the current reference with its data in
// CurReferFile, and the reference the last scan found. Much of the checking is about which calls
// move that state and which put it back. The project has to be made current before any reference
// call, and a test that takes it away restores it before the fixture is torn down.
char* S(const char* s) { return const_cast<char*>(s); }

// Message numbers in the order they were raised. The hook that fills this is a lambda without
// captures, so it can reach only objects of static storage such as this one.
std::vector<DWORD> g_messages;

class Refer : public fixture::Drawing {
 protected:
  // The fixture goes first because it provides the window made current here. If that assertion
  // fails, gtest skips the test body but still runs TearDown.
  void SetUp() override {
    fixture::Drawing::SetUp();
    ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
    g_messages.clear();
    CLI_MessageHook = [](DWORD n) { g_messages.push_back(n); };
  }
  // The hook and the unpacked copies are global and would outlive the test.
  // AFailedReadLeavesNoEntryAndNoTemporaryCopy counts exactly one copy, so one left over from an
  // earlier test would fail it.
  void TearDown() override {
    CLI_MessageHook = nullptr;
    PKD_DeleteTempKMD2();
    fixture::Drawing::TearDown();
  }
  // The project's drawing saved as a file of the folder, then emptied.
  std::string Saved(const std::string& name) {
    std::string path = dir_.Win(name);
    EXPECT_EQ(f->SaveProjectFile(path.c_str()), 0);
    // Walking upwards relies on DeletePrim leaving the indices of later prims as they are. Only
    // prims are deleted; the project's objects and layers stay, and a later test compares its
    // object count with that of the loaded reference.
    for (LONG i = 0; i < f->CountPrim(); ++i) f->DeletePrim(i);
    return path;
  }
  // Saves a plain project file first and packs that one, so both files are in the folder
  // afterwards and the returned path is the packed one.
  std::string Packed(const std::string& name) {
    std::string kmd = Saved(name + ".kmd");
    std::string packed = dir_.Win(name + ".kmd2");
    EXPECT_EQ(PKD_CompressKMD2(kmd.c_str(), packed.c_str()), 0);
    return packed;
  }
  // Returns what CLI_LoadRefer returns: the new reference's id, or -1 on failure. Without names it
  // passes a count of 0 with a null array, which shows every layer; a null plan names none.
  int Load(const std::string& path, std::vector<const char*> names = {}, const char* plan = nullptr, double dx = 0,
           double dy = 0, short colour = 0) {
    // The interface takes a non-const char*, so it is handed a writable copy and the caller's
    // string stays untouched.
    std::string p = path;
    std::vector<char*> n;
    for (const char* s : names) n.push_back(S(s));
    return CLI_LoadRefer(&p[0], S(plan), int(n.size()), n.empty() ? nullptr : n.data(), 1, dx, dy, colour);
  }
  // The stored modes of the current reference's plan, in plan order.
  std::vector<int> Modes() {
    // With no current reference CLI_CountReferLayer answers -1, the loop does not run and the
    // result is empty.
    std::vector<int> out;
    for (LONG pos = 0; pos < CLI_CountReferLayer(); ++pos) {
      CLI_LayerStruct l{};
      EXPECT_EQ(CLI_GetReferLayer(pos, &l), 0);
      out.push_back(l.Mode);
    }
    return out;
  }
  // CountMarker also counts records whose Kind is 0, so the marker checks compare this number
  // instead.
  LONG LiveMarkers() {
    LONG n = 0;
    for (LONG i = 0; i < f->CountMarker(); ++i)
      if (cad::At<CAD_RubberRec>(f->m_markers, i)->Kind != 0) ++n;
    return n;
  }
  filetest::TempDir dir_;
};

TEST_F(Refer, TheChosenLayersAreShownAndTheOthersHidden) {
  Seg(0, 0, 10, 0);
  const std::string path = Saved("house.kmd");
  // One matching name is enough for the load to succeed, and the unknown one is ignored. The
  // answer 0 is the id of the first reference.
  EXPECT_EQ(Load(path, {"B", "no such layer"}), 0);
  EXPECT_EQ(CLI_GetCurRefer(), 0);
  // Stored modes for A, B and C: 2 is a shown layer and 5 a hidden one.
  EXPECT_EQ(Modes(), (std::vector<int>{5, 2, 5}));
  // The call by name answers in another code than the stored mode: B is stored as 2 but reads as
  // 4, while the hidden A is 5 in both. A name the plan lacks gives -1.
  EXPECT_EQ(CLI_GetReferLayerMode(S("B")), 4);
  EXPECT_EQ(CLI_GetReferLayerMode(S("A")), 5);
  EXPECT_EQ(CLI_GetReferLayerMode(S("D")), -1);
  CLI_LayerStruct l{};
  ASSERT_EQ(CLI_GetReferLayer(1, &l), 0);
  EXPECT_STREQ(l.Name, "B");
  // The plan has three layers at positions 0 to 2, so 3 is the first position past the end.
  EXPECT_EQ(CLI_GetReferLayer(3, &l), -1);

  // A second load of the same file is a second reference, now current;
  // without names every layer of the plan is shown.
  EXPECT_EQ(Load(path, {}, "1F"), 1);
  EXPECT_EQ(CLI_GetCurRefer(), 1);
  EXPECT_EQ(Modes(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(f->CountRefer(), 2);
  EXPECT_EQ(CLI_CountReferObject(), f->CountObject());  // the whole project was read
}

TEST_F(Refer, ALoadThatCannotBeMadeAddsNoEntry) {
  const std::string path = Saved("house.kmd");
  // The file exists, so this case fails because of its content and not because of a missing path.
  std::ofstream(dir_.Host("notes.txt")) << "not a project";
  std::string missing = dir_.Win("none.kmd"), text = dir_.Win("notes.txt");
  struct Case {
    const char* name;
    std::string path;
    std::vector<const char*> layers;
    const char* plan;
  } cases[] = {
      {"a file that is not there", missing, {}, nullptr},
      {"a text file", text, {}, nullptr},
      {"a plan the file lacks", path, {}, "2F"},
      {"no named layer in the plan", path, {"D", "E"}, nullptr},
  };
  // The count is checked after each case, so an entry left behind is reported under the case that
  // left it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.path, c.layers, c.plan), -1);
    EXPECT_EQ(f->CountRefer(), 0);
  }
  std::string p = path;
  EXPECT_EQ(CLI_LoadRefer(&p[0], nullptr, 2, nullptr, 1, 0, 0, 0), -1);  // names announced, none given
  EXPECT_EQ(CLI_LoadRefer(nullptr, nullptr, 0, nullptr, 1, 0, 0, 0), -1);
  // Takes the current project away. It is put back before the count is read, and the fixture's
  // teardown also finds it current.
  FileWindowList.SetCurFile(0);
  EXPECT_EQ(Load(path), -1);
  FileWindowList.SetCurFile(fileId_);
  EXPECT_EQ(f->CountRefer(), 0);
}

// A reference that cannot be read is withdrawn whole: no entry, the
// current reference as before, and its own unpacked copy deleted while the
// copy of an earlier reference of the same packed file stays.
TEST_F(Refer, AFailedReadLeavesNoEntryAndNoTemporaryCopy) {
  Seg(0, 0, 10, 0);
  const std::string packed = Packed("house");
  // The first load must succeed, because the copy it unpacks is what the failing load has to leave
  // alone.
  ASSERT_EQ(Load(packed), 0);
  CAD_FileData* first = CurReferFile;
  const int copies = PKD_GetTempKMD2Count();
  ASSERT_EQ(copies, 1);
  char kept[MAX_PATH] = {};
  // Looks up the first load's copy by the packed name while it is the only one. After the second
  // load the same name could stand for either copy.
  ASSERT_EQ(PKD_GetTempKMD(packed.c_str(), kept), 0);

  CurWindow = nullptr;  // nothing can be read without a window
  // A non-fatal check, so the next line restores the window even when this one fails.
  EXPECT_EQ(Load(packed), -1);
  CurWindow = w;
  EXPECT_EQ(f->CountRefer(), 1);
  EXPECT_EQ(CLI_GetCurRefer(), 0);
  // Comparing the pointer shows that the earlier reference's data is the same object, not one read
  // again under the same id.
  EXPECT_EQ(CurReferFile, first);
  EXPECT_EQ(PKD_GetTempKMD2Count(), copies);
  // Turns the stored path into a host path by dropping the two characters of the drive and
  // changing the slashes: "C:\tmp\a" becomes "/tmp/a".
  std::string keptHost = std::string(kept).substr(2);
  for (char& c : keptHost)
    if (c == '\\') c = '/';
  EXPECT_TRUE(std::filesystem::exists(keptHost));
  EXPECT_EQ(Load(packed), 1);  // the id is free again
}

// The settings of a parts file belong to the parts drawing: the referring
// project's style tables stay as they were.
TEST_F(Refer, APartsFileTakesItsSettingsIntoTheReference) {
  // The instance is set before App.Directory is read for the settings path, and the saved one is
  // put back at the end of the test.
  HINSTANCE savedInstance = App.Instance();
  App.Instance(GetModuleHandleA("libtekcore.so"));
  const std::string partsWin = std::string(App.Directory()) + "\\qzPlugins\\Parts.Set";
  std::string partsHost = partsWin.substr(2);
  for (char& c : partsHost)
    if (c == '\\') c = '/';
  // The test overwrites a settings file outside its own temporary folder. Its content is kept here
  // and written back at the end; if there was no file, the one made here is removed.
  const bool existed = std::filesystem::exists(partsHost);
  std::vector<uint8_t> before = existed ? filetest::ReadFile(partsHost) : std::vector<uint8_t>();

  // Two different ids, 70 and 77, show which table a style came from when both are looked up after
  // the load.
  CAD_LStyleStruct own = fixture::LStyle("own line", 70), parts = fixture::LStyle("parts line", 77);
  own.LineType = parts.LineType = 1;
  ASSERT_GE(f->m_lstyles.Set(&parts, -1), 0);
  // Must come before Init. The file has to hold the parts style, and the project's table is then
  // emptied and given only its own style.
  ASSERT_EQ(f->SaveSetFile(partsWin.c_str()), 0);
  f->m_lstyles.Init();
  ASSERT_GE(f->m_lstyles.Set(&own, -1), 0);
  Seg(0, 0, 10, 0);
  const std::string door = Saved("door.KMP");

  EXPECT_EQ(Load(door), 0);
  CAD_LStyleStruct got{};
  EXPECT_GE(CurReferFile->m_lstyles.Get(&got, 77), 0);
  EXPECT_STREQ(got.Name, "parts line");
  // One style, and not two, means that the load neither replaced the project's table nor added to
  // it.
  EXPECT_EQ(f->m_lstyles.Count(), 1);
  EXPECT_GE(f->m_lstyles.Get(&got, 70), 0);
  EXPECT_STREQ(got.Name, "own line");
  EXPECT_LT(f->m_lstyles.Get(&got, 77), 0);

  if (existed) {
    filetest::WriteFile(partsHost, before);
  } else {
    std::filesystem::remove(partsHost);
  }
  App.Instance(savedInstance);
}

// Ids are handed out in rising order and a closed one is not used again: after 0 and 1 are closed
// the next reference gets 2. This differs from a load that fails, whose id goes to the next load.
TEST_F(Refer, IdsStayWhileReferencesCloseAndTheLastLiveOneBecomesCurrent) {
  ASSERT_EQ(CLI_AddRefer(planId_, 3), 0);
  ASSERT_EQ(CLI_AddRefer(planId_, 4), 1);
  EXPECT_EQ(CLI_GetCurRefer(), 1);
  EXPECT_EQ(CLI_SetReferHide(0, 7), 0);
  EXPECT_EQ(CLI_GetReferHide(0), 7);
  // Reference 1 was current, so closing it makes the remaining one, 0, current. Closing that one
  // too leaves -1.
  EXPECT_EQ(CLI_CloseRefer(1), 0);
  EXPECT_EQ(CLI_GetCurRefer(), 0);
  // A closed id answers -1 to every call tried here, as does 9, which was never given out.
  EXPECT_EQ(CLI_CloseRefer(1), -1);  // closed before
  EXPECT_EQ(CLI_SetCurRefer(1), -1);
  EXPECT_EQ(CLI_GetReferHide(1), -1);
  EXPECT_EQ(CLI_SetReferHide(1, 2), -1);
  EXPECT_EQ(CLI_CloseRefer(0), 0);
  EXPECT_EQ(CLI_GetCurRefer(), -1);
  EXPECT_EQ(CLI_CountReferObject(), -1);
  EXPECT_EQ(CLI_AddRefer(planId_, 0), 2);
  EXPECT_EQ(CLI_SetCurRefer(2), 0);
  EXPECT_EQ(CLI_CloseRefer(9), -1);
}

// Two references of which only the second has a line at (5, 0).
class ReferScans : public Refer {
 protected:
  // The far line is saved and deleted before the near one is drawn. Reference 0, the far one, is
  // made current at the end, so a scan near the origin succeeds only by looking beyond the current
  // reference.
  void SetUp() override {
    Refer::SetUp();
    Seg(200, 200, 240, 200);
    far_ = Saved("far.kmd");
    Seg(0, 0, 10, 0);
    near_ = Saved("near.kmd");
    ASSERT_EQ(Load(far_), 0);
    ASSERT_EQ(Load(near_), 1);
    ASSERT_EQ(CLI_SetCurRefer(0), 0);
  }
  std::string far_, near_;
};

TEST_F(ReferScans, APointScanFindsTheReferenceAndPutsTheCurrentOneBack) {
  CAD_FileData* const before = CurReferFile;
  LONG prim = -1, element = -1;
  double v[7] = {};
  // The point is 2 units above the near line and so within the margin of 12. The answer 2 is the
  // kind of a line, not a count.
  EXPECT_EQ(CLI_ScanReferElementPoint(5, 2, &prim, &element, v, 0), 2);
  EXPECT_EQ(CLI_GetScanReferId(), 1);
  EXPECT_EQ(CurReferFile, before);
  EXPECT_EQ(CLI_GetCurRefer(), 0);
  // The third value is the x of the line's second end, here 10.
  EXPECT_DOUBLE_EQ(v[2], 10.0);
  EXPECT_EQ(w->m_referMode, 0);
  LONG n = -1;
  EXPECT_EQ(CLI_ScanReferPrimPoint(5, 2, &n, &prim, 0), 1);
  EXPECT_EQ(n, 1);
  // Nothing lies within 12 units of this point, and the miss also resets the found reference to
  // -1.
  EXPECT_EQ(CLI_ScanReferElementPoint(100, -100, &prim, &element, v, 0), 0);
  EXPECT_EQ(CLI_GetScanReferId(), -1);
  // The current reference alone: the far one has nothing there.
  EXPECT_EQ(CLI_ScanCurReferElementPoint(5, 2, &prim, &element, v, 0), 0);
  // One unit off the far line, which runs from (200, 200) to (240, 200).
  EXPECT_EQ(CLI_ScanCurReferElementPoint(220, 201, &prim, &element, v, 0), 2);
  EXPECT_EQ(CLI_GetScanReferId(), -1);  // untouched
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(ReferScans, AnAreaScanKeepsTheReferenceItFoundAndLeavesReferenceMode) {
  // The answer is the number of elements found. Unlike the point scan, this one leaves the
  // reference it found as CurReferFile, and the calls that read the list depend on that.
  EXPECT_EQ(CLI_StartReferScanElement1(5, 2, 0), 1);
  EXPECT_EQ(CLI_GetScanReferId(), 1);
  EXPECT_EQ(w->m_referMode, 0);
  LONG prim = -1, element = -1;
  EXPECT_EQ(CLI_GetReferScanElement(&prim, &element), 0);
  // The list held one element, so the second read reports its end.
  EXPECT_EQ(CLI_GetReferScanElement(&prim, &element), -1);
  EXPECT_EQ(CLI_CountReferObject(), CurReferFile->CountObject());

  // A square of 40 units round the origin. Its first corner is repeated as the last, which makes
  // five points for four sides.
  double xs[] = {-20, 20, 20, -20, -20}, ys[] = {-20, -20, 20, 20, -20};
  EXPECT_EQ(CLI_StartReferScanElement3(5, xs, ys, 0), 1);
  EXPECT_EQ(CLI_StartReferScanElement2(190, 190, 250, 210, 0), 1);
  EXPECT_EQ(CLI_GetScanReferId(), 0);
  EXPECT_EQ(CLI_StartCurReferScanElement2(-20, -20, 20, 20, 0), 0);  // on the far one alone
  EXPECT_EQ(CLI_StartCurReferScanElement1(220, 200, 0), 1);

  // A miss does not fall back to the earlier reference. CurReferFile becomes null, and the calls
  // that read through it answer -1 until a reference is current again.
  EXPECT_EQ(CLI_StartReferScanElement1(100, -100, 0), 0);
  EXPECT_EQ(CLI_GetScanReferId(), -1);
  EXPECT_EQ(CurReferFile, nullptr);
  EXPECT_EQ(CLI_CountReferObject(), -1);
  EXPECT_EQ(CLI_GetReferScanElement(&prim, &element), -1);
  EXPECT_EQ(w->m_referMode, 0);
  // Making the project current brings its current reference back.
  ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
  EXPECT_EQ(CLI_CountReferObject(), CurReferFile->CountObject());
}

TEST_F(ReferScans, SeveralCandidatesAreMarkedAndSteppedThrough) {
  // The two lines cross at (100, 100), so a scan there has both at distance 0 and cannot choose.
  Seg(100, 80, 100, 120);
  Seg(80, 100, 120, 100);
  ASSERT_EQ(Load(Saved("cross.kmd")), 2);
  // Makes another reference current, so the scan has to find the cross in one that is not current.
  ASSERT_EQ(CLI_SetCurRefer(0), 0);
  double mine[7] = {300, 300, 310, 300};
  CLI_PrimMarker(2, mine);  // a marker of the project's own, which stays
  // The project's marker is itself one line, so its record count also gives the number of records
  // a marked candidate line adds.
  const LONG own = LiveMarkers(), line = own;  // the records of one line
  ASSERT_GT(own, 0);

  LONG n = -1, prim = -1;
  // Here -1 means several candidates, not failure: n holds how many, and prim already holds the
  // first.
  EXPECT_EQ(CLI_ScanReferPrimPoint(100, 100, &n, &prim, 0), -1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(CLI_GetScanReferId(), 2);
  EXPECT_EQ(g_messages, std::vector<DWORD>{1190});
  EXPECT_EQ(LiveMarkers(), own + line);  // the first candidate's line
  const LONG first = prim;
  // The scan has put reference 0 back as current, so the one it found is made current before its
  // candidates are stepped through.
  ASSERT_EQ(CLI_SetCurRefer(CLI_GetScanReferId()), 0);
  EXPECT_EQ(CLI_NextScanReferElement(&prim, nullptr, nullptr), 1);
  EXPECT_NE(prim, first);
  EXPECT_EQ(LiveMarkers(), own + line);  // in place of the first
  EXPECT_EQ(w->m_referMode, 0);
  // Like the project's own scan, the candidates come round again.
  const LONG second = prim;
  EXPECT_EQ(CLI_NextScanReferElement(&prim, nullptr, nullptr), 1);
  EXPECT_EQ(prim, first);
  EXPECT_EQ(CLI_NextScanReferElement(&prim, nullptr, nullptr), 1);
  EXPECT_EQ(prim, second);
  LONG element = -1;
  double v[7] = {};
  EXPECT_EQ(CLI_ScanCurReferElementPoint(100, 100, &prim, &element, v, 0), -1);
  // After an element scan the step answers the element's kind, 2 for a line. After the prim scan
  // above it answered 1.
  EXPECT_EQ(CLI_NextScanReferElement(&prim, &element, v), 2);
  EXPECT_EQ(LiveMarkers(), own + line);
  // One hit takes the candidate's marker away.
  EXPECT_EQ(CLI_ScanCurReferElementPoint(100, 115, &prim, &element, v, 0), 2);
  EXPECT_EQ(LiveMarkers(), own);
}

TEST_F(Refer, TheReferencesDataIsReadMovedAndColoured) {
  short type = CLI_SetObjectType(S("扉"), S("DR:"));
  LONG o = CLI_InsertObject(type);
  short no = CLI_SetSystemAttType(type, S("TKMD:オブジェクト名"));
  ASSERT_EQ(CLI_SetSystemAttribute(no, S("D1"), 0, 0, 0), 0);
  // The second layer, B, takes the line. The load below shows only A, which makes the object's
  // layer a hidden one.
  f->SetCurLayerIdx(1);
  // Read before Saved deletes the line. The last checks compare against this stored point, not
  // against the numbers given to Seg.
  const CAD_PointRec stored = Point(Prim(Seg(0, 0, 10, 0)).PointStart);
  f->SetCurObject(-1);
  const std::string path = Saved("doors.kmd");

  // The last three arguments move the reference by (100, 50) and give its prims colour 4.
  ASSERT_EQ(Load(path, {"A"}, nullptr, 100, 50, 4), 0);
  EXPECT_EQ(CLI_ScanReferObjectName(0, S("D1")), 1);
  // Gives the found objects one at a time and 0 when none is left, so 0 cannot be an object's id
  // here.
  EXPECT_EQ(CLI_GetReferObjectNext(), o);
  EXPECT_EQ(CLI_GetReferObjectNext(), 0);
  EXPECT_EQ(CLI_ScanReferObjectType(0, S("扉")), 1);
  EXPECT_EQ(CLI_ScanReferObjectType(1, S("扉")), 0);  // its layer B is hidden
  // A type the reference lacks finds nothing here, whereas the attribute scan below ignores an
  // unknown type. "D*" is a pattern there and matches "D1".
  EXPECT_EQ(CLI_ScanReferObjectType(0, S("窓")), 0);
  EXPECT_EQ(CLI_ScanReferObjectAtt(0, S("窓"), S("TKMD:オブジェクト名"), S("D*")), 1);  // no such type: any
  EXPECT_EQ(CLI_GetReferObjectTypeId(S("扉")), type);
  char name[40] = {};
  EXPECT_EQ(CLI_GetReferObjectTypeName(type, name), 0);
  EXPECT_STREQ(name, "扉");

  int count = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  ASSERT_EQ(CLI_GetReferObjectSystemAttr(o, &count, &attrs), 0);
  ASSERT_EQ(count, 1);
  // The attribute was made as "TKMD:オブジェクト名" and comes back without the prefix.
  EXPECT_STREQ(attrs[0].Name, "オブジェクト名");
  EXPECT_STREQ(attrs[0].Value, "D1");
  EXPECT_EQ(CLI_GetReferCurObjectType(), type);

  ASSERT_EQ(CLI_StartReferObjectPrim(o), 0);
  const LONG prim = CLI_GetReferObjectPrim();
  ASSERT_GE(prim, 0);
  EXPECT_EQ(CLI_GetReferPrimObject(), o);
  ASSERT_EQ(CLI_StartReferPrimData(prim), 0);
  double v[10] = {};
  ASSERT_EQ(CLI_GetReferPrimData(v), 2);
  CAD_PrimRec p{};
  ASSERT_EQ(CurReferFile->GetPrim(prim, &p), 0);
  EXPECT_EQ(p.Color, 4);
  EXPECT_EQ(CLI_HighlightReferPrim(prim, 1), 0);
  // p is a copy of the record, so it is fetched again after each change to the flags; the old copy
  // would still show the earlier state.
  CurReferFile->GetPrim(prim, &p);
  EXPECT_TRUE(p.Flags & PRIM_HIGHLIGHT);
  CLI_CancelReferHighlight();
  CurReferFile->GetPrim(prim, &p);
  EXPECT_FALSE(p.Flags & PRIM_HIGHLIGHT);

  // The line was moved by (100, 50).
  CAD_PointRec a{};
  CurReferFile->GetPointAt(0, p.PointStart, &a);
  EXPECT_DOUBLE_EQ(a.X, stored.X + 100.0);
  EXPECT_DOUBLE_EQ(a.Y, stored.Y + 50.0);
}

TEST_F(Refer, LayersAreShownOrHiddenByName) {
  ASSERT_EQ(Load(Saved("house.kmd"), {"A"}), 0);
  // 4 shows a layer and 5 hides it. The value 3 is refused and changes nothing, as the mode list
  // below confirms.
  EXPECT_EQ(CLI_SetReferLayerMode(S("B"), 3), -1);
  EXPECT_EQ(CLI_SetReferLayerMode(S("D"), 4), -1);
  EXPECT_EQ(CLI_SetReferLayerMode(S("B"), 4), 0);
  EXPECT_EQ(CLI_GetReferLayerMode(S("B")), 4);
  // A was shown by the load and B by the call, both stored as 2; C stays hidden.
  EXPECT_EQ(Modes(), (std::vector<int>{2, 2, 5}));
  EXPECT_EQ(CLI_SetReferLayerMode(S("A"), 5), 0);
  EXPECT_EQ(CLI_GetReferLayerMode(S("A")), 5);
  CAD_LayerRec l;
  // Writes the mode straight into the record, since the test needs a third state beside shown and
  // hidden. By name it reads as 6.
  ASSERT_EQ(CurReferFile->GetLayerAt(&l, 2), 0);
  l.Mode = CAD_LAYER_UNUSED;
  CurReferFile->SetLayerAt(&l, 2);
  EXPECT_EQ(CLI_GetReferLayerMode(S("C")), 6);
}

// Every call on the current reference answers its failure value, and
// touches nothing, when no reference project is current.
TEST_F(Refer, WithoutACurrentReferenceEveryCallFails) {
  ASSERT_EQ(CurReferFile, nullptr);
  LONG a = 0, b = 0;
  double v[10] = {};
  char out[300] = {};
  // Starts at a nonzero value so that the check after the table can tell that the failing
  // attribute calls set it to 0.
  int count = 5;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  CLI_LayerStruct l{};
  // The calls run while the table is built, in the order written, and the loop afterwards only
  // compares. The failure value is not the same for all: scans and some lookups answer 0, the
  // others -1. LONG(0) picks the overload that takes an index.
  struct Case {
    const char* name;
    LONG got, want;
  } cases[] = {
      {"SetReferCurPrim", CLI_SetReferCurPrim(0), -1},
      {"GetReferPrimObject", CLI_GetReferPrimObject(), -1},
      {"GetReferPrimGroup", CLI_GetReferPrimGroup(), -1},
      {"StartReferPrimData", CLI_StartReferPrimData(0), -1},
      {"StartReferPrimTrueData", CLI_StartReferPrimTrueData(0), -1},
      {"GetReferPrimData", CLI_GetReferPrimData(v), 0},
      {"SetReferCurObject", CLI_SetReferCurObject(1), -1},
      {"GetReferCurObjectType", CLI_GetReferCurObjectType(), -1},
      {"GetReferObjectTypeName", CLI_GetReferObjectTypeName(1, out), -1},
      {"GetReferObjectTypeId", CLI_GetReferObjectTypeId(S("x")), 0},
      {"GetReferObjectTypeCount", CLI_GetReferObjectTypeCount(1), -1},
      {"CountReferObject", CLI_CountReferObject(), -1},
      {"StartReferObjectPrim", CLI_StartReferObjectPrim(1), -1},
      {"GetReferObjectPrim", CLI_GetReferObjectPrim(), 0},
      {"StartReferGroupObject", CLI_StartReferGroupObject(1), 0},
      {"GetReferGroupObject", CLI_GetReferGroupObject(), -1},
      {"StartReferGroupPrim", CLI_StartReferGroupPrim(1), 0},
      {"GetReferGroupPrim", CLI_GetReferGroupPrim(), -1},
      {"GetReferGroupName", CLI_GetReferGroupName(1, out), -1},
      {"GetReferGroupId name", CLI_GetReferGroupId(S("g")), -1},
      {"GetReferGroupId index", CLI_GetReferGroupId(LONG(0)), -1},
      {"CountReferGroup", CLI_CountReferGroup(), -1},
      {"ScanReferObjectType", CLI_ScanReferObjectType(0, S("x")), 0},
      {"ScanReferObjectName", CLI_ScanReferObjectName(0, S("x")), 0},
      {"ScanReferObjectAtt", CLI_ScanReferObjectAtt(0, nullptr, S("a"), S("v")), 0},
      {"GetReferObjectNext", CLI_GetReferObjectNext(), 0},
      {"GetReferObjectSystemAttr", CLI_GetReferObjectSystemAttr(1, &count, &attrs), -1},
      {"GetReferObjectUserAttr", CLI_GetReferObjectUserAttr(1, &count, &attrs), -1},
      {"HighlightReferPrim", CLI_HighlightReferPrim(0, 1), -1},
      {"HighlightReferObject", CLI_HighlightReferObject(1, 1), -1},
      {"HighlightReferGroup", CLI_HighlightReferGroup(1, 1), -1},
      {"HideReferPrim", CLI_HideReferPrim(0, 1), -1},
      {"HideReferObject", CLI_HideReferObject(1, 1), -1},
      {"HideReferGroup", CLI_HideReferGroup(1, 1), -1},
      {"CountReferLayer", CLI_CountReferLayer(), -1},
      {"GetReferLayer", CLI_GetReferLayer(0, &l), -1},
      {"SetReferLayerMode", CLI_SetReferLayerMode(S("A"), 4), -1},
      {"GetReferLayerMode", CLI_GetReferLayerMode(S("A")), -1},
      {"GetReferScanElement", CLI_GetReferScanElement(&a, &b), -1},
      {"GetReferScanMode", CLI_GetReferScanMode(), -1},
      {"ScanCurReferElementPoint", CLI_ScanCurReferElementPoint(0, 0, &a, &b, v, 0), 0},
      {"ScanCurReferPrimPoint", CLI_ScanCurReferPrimPoint(0, 0, &a, &b, 0), 0},
      {"StartCurReferScanElement1", CLI_StartCurReferScanElement1(0, 0, 0), 0},
      {"NextScanReferElement", CLI_NextScanReferElement(&a, &b, v), 0},
      {"ScanReferElementPoint (no references)", CLI_ScanReferElementPoint(0, 0, &a, &b, v, 0), 0},
      {"StartReferScanElement1 (no references)", CLI_StartReferScanElement1(0, 0, 0), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  EXPECT_EQ(count, 0);
  EXPECT_EQ(attrs, nullptr);
  EXPECT_EQ(CLI_GetReferPrimText(), f->GetPrimText());  // the project's walk text
  // These three return nothing to check; the test shows only that they can be called without a
  // current reference.
  CLI_CancelReferHighlight();
  CLI_CancelReferHide();
  CLI_SetReferScanMode(1);
  // From here the project is missing too, and the text call, which fell back to the project's text
  // above, answers null.
  FileWindowList.SetCurFile(0);
  EXPECT_EQ(CLI_GetReferPrimText(), nullptr);
  EXPECT_EQ(CLI_GetCurRefer(), -1);
  EXPECT_EQ(CLI_AddRefer(1, 0), -1);
  EXPECT_EQ(CLI_CloseRefer(0), -1);
  FileWindowList.SetCurFile(fileId_);
}

}  // namespace
