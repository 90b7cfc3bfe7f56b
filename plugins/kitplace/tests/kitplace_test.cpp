// Kitplace in the headless application: the dispatch by extension, the
// quiet project's life around a conversion, the faults of a converter that
// fails or brings nothing, the file dialog, and a real DXF drawing placed
// through the converter of the build's plug-in folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/copybuf.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/commands/paste.h"
#include "core/commands/tests/readerplan.h"
#include "core/commands/tests/viewfixture.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "plugins/kitplace/kitplace.h"

namespace {

// What the fake converters saw and do.
struct Call {
  std::string entry, path;
  LONG project = 0, window = 0;
  int mode = -1;
  LONG projects = 0;  // open projects during the call
};
std::vector<Call> g_calls;
int g_answer = 0;
bool g_draw = true;
bool g_zeplo = true;

// A drawing as a converter reads one into the project of its window: a
// plan, a layer, a box object and a line.
int Convert(const char* entry, char* path, LONG project, LONG window, int mode) {
  g_calls.push_back({entry, path, project, window, mode, CLI_CountFile()});
  if (!g_draw) return g_answer;
  if (cmdtest::NewReaderPlan(window, "0") < 0) return -1;
  CLI_ObjectTypeAttrTag none{};
  CLI_CreateObjectStart(const_cast<char*>("TKMD:部品"), 0, 0, &none, nullptr, const_cast<char*>("部品:"));
  double xs[5] = {0, 1000, 1000, 0, 0}, ys[5] = {0, 0, 1000, 1000, 0};
  CLI_CreatePrimPolyLine(5, xs, ys, 0, 0);
  CLI_CreateObjectEnd();
  CLI_CreatePrimLine(0, 1500, 3000, 1500, 0, 0);
  return g_answer;
}
int Dxf(char* p, LONG f, LONG w, int m) { return Convert("DXF_main", p, f, w, m); }
int Dwg(char* p, LONG f, LONG w, int m) { return Convert("DWG_main", p, f, w, m); }
int Zeplo(char* p, LONG f, LONG w, int m) { return Convert("ZEPLO_main", p, f, w, m); }
int Okmd(char* p, LONG f, LONG w, int m) { return Convert("OKMD_main", p, f, w, m); }
int Flx(char* p, LONG f, LONG w, int m) { return Convert("FLX_main", p, f, w, m); }

KPL_Converter Fake(const KPL_Format& f) {
  const std::string e = f.Entry;
  if (e == "DXF_main") return Dxf;
  if (e == "DWG_main") return Dwg;
  if (e == "ZEPLO_main") return g_zeplo ? Zeplo : nullptr;
  if (e == "OKMD_main") return Okmd;
  if (e == "FLX_main") return Flx;
  return nullptr;
}

class Kitplace : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    g_calls.clear();
    g_answer = 0;
    g_draw = g_zeplo = true;
    KPL_SetEntryFinder(Fake);
  }
  void TearDown() override {
    KPL_SetEntryFinder(nullptr);
    script::Reset();
    ViewTest::TearDown();
  }
  // A file that exists, for the open dialog's check.
  std::string File(const std::string& name) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << "drawing";
    return Win(path);
  }
  int ChooseInDialog(const std::string& path, std::string* filter = nullptr) {
    script::OnFileDialog("", [path, filter](script::FileRequest& r) {
      if (filter)
        for (const auto& f : r.filters) *filter += f.first + "|" + f.second + "|";
      r.path = path;
      return !path.empty();
    });
    const int answer = EtcCadPartsPlace();
    Current();
    return answer;
  }
};

TEST(KitplaceDispatch, TheExtensionChoosesTheConverterInAnyCase) {
  const struct {
    const char* path;
    const char* entry;  // null: none
  } cases[] = {
      {"C:\\work\\PLAN.DXF", "DXF_main"}, {"plan.dwg", "DWG_main"},        {"a.b.Zeplo", "ZEPLO_main"},
      {"C:\\x\\site.opd", "OKMD_main"},   {"C:\\x\\site.FXD", "FLX_main"}, {"C:\\表\\ソ.dxf", "DXF_main"},
      {"C:\\x\\notes.txt", nullptr},      {"C:\\x\\plan", nullptr},        {"C:\\x.dxf\\plan", nullptr},
      {"C:\\x\\plan.", nullptr},          {"C:\\x\\old.jwc", nullptr},     {"C:\\x\\old.JWK", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const KPL_Format* f = KPL_FormatOf(c.path);
    if (!c.entry) {
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->Entry, c.entry);
    EXPECT_STREQ(f->Module, std::string(c.entry) == "ZEPLO_main" ? "Zeplo.dll" : "Convix.dll");
  }
  // The module layer looks the entries up under their g++ names.
  EXPECT_EQ(kernel::TranslateEntryName(KPL_DecoratedEntry("DXF_main").c_str()), "_Z8DXF_mainPciii");
  EXPECT_EQ(kernel::TranslateEntryName(KPL_DecoratedEntry("ZEPLO_main").c_str()), "_Z10ZEPLO_mainPciii");
}

// A placement: the converter gets the whole path and the quiet project in
// mode 3; afterwards the quiet project is gone, the earlier window is
// current, and the paste command waits with all of the drawing.
TEST_F(Kitplace, ADrawingIsImportedQuietlyCopiedAndPasted) {
  const LONG projects = CLI_CountFile(), window = CLI_GetCurWindow();
  // Longer than any fixed buffer of a path.
  const std::string folder = dir_ + "/" + std::string(200, 'f') + "/" + std::string(200, 'g');
  std::system(("mkdir -p '" + folder + "'").c_str());
  const std::string path = Win(folder + "/PLAN.DXF");
  std::ofstream(winpath::LinuxOf(path.c_str())) << "drawing";
  std::string filter;
  ASSERT_EQ(ChooseInDialog(path, &filter), 1);
  EXPECT_EQ(filter,
            "DXFﾌｧｲﾙ (*.dxf)|*.dxf|DWGﾌｧｲﾙ (*.dwg)|*.dwg|ZEPLOﾌｧｲﾙ (*.zeplo)|*.zeplo|"
            "Omni KMDﾌｧｲﾙ (*.opd)|*.opd|Flexa Plusﾌｧｲﾙ (*.fxd)|*.fxd|");
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].entry, "DXF_main");
  EXPECT_EQ(g_calls[0].path, path);
  EXPECT_EQ(g_calls[0].mode, 3);
  EXPECT_EQ(g_calls[0].projects, projects + 1) << "a quiet project of its own";
  EXPECT_NE(g_calls[0].window, window);
  EXPECT_EQ(CLI_CountFile(), projects) << "the quiet project is gone";
  EXPECT_EQ(CLI_GetCurWindow(), window);
  EXPECT_EQ(CLI_CountCopyObject(), 1);
  EXPECT_EQ(CommandState.Command, &PasteCom) << "the paste command waits for the point";
  EXPECT_TRUE(LivePrims().empty()) << "nothing is in the drawing until it is placed";
  Click(5000, 5000);
  EXPECT_EQ(LivePrims().size(), 2u);
}

// A converter that fails, or that answers 0 but brings nothing: the quiet
// project is closed, the earlier window is back, nothing is pasted, 0. A
// cancelled dialog, a file of no converter's type and a ZEPLO file without
// the ZEPLO converter give 0 without any conversion.
TEST_F(Kitplace, NothingIsPastedAfterAFailedOrEmptyConversion) {
  const LONG projects = CLI_CountFile(), window = CLI_GetCurWindow();
  const struct {
    const char* name;
    int answer;
    bool draw, zeplo;
    const char* file;  // "": the dialog cancelled
    size_t calls;
  } cases[] = {
      {"failed after drawing", -1, true, true, "a.dxf", 1},
      {"cancelled", -1, false, true, "a.dwg", 1},
      {"empty", 0, false, true, "a.fxd", 1},
      {"dialog cancelled", 0, true, true, "", 0},
      {"no converter's type", 0, true, true, "notes.txt", 0},
      {"no extension", 0, true, true, "plan", 0},
      {"ZEPLO absent", 0, true, false, "a.zeplo", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    g_answer = c.answer, g_draw = c.draw, g_zeplo = c.zeplo;
    std::string filter;
    EXPECT_EQ(ChooseInDialog(*c.file ? File(c.file) : "", &filter), 0);
    EXPECT_EQ(g_calls.size(), c.calls);
    EXPECT_EQ(CLI_CountFile(), projects);
    EXPECT_EQ(CLI_GetCurWindow(), window);
    EXPECT_NE(CommandState.Command, &PasteCom);
    EXPECT_EQ(filter.find("zeplo") != std::string::npos, c.zeplo) << filter;
  }
  EXPECT_TRUE(LivePrims().empty());
}

// A DXF drawing through the converter of the plug-in folder, found by its
// entry's name in the loaded module.
TEST_F(Kitplace, ARealDxfIsPlacedThroughTheConverter) {
  KPL_SetEntryFinder(nullptr);
  HMODULE convix = LoadLibraryA(Win(KITPLACE_PLUGINS "/Convix.dll").c_str());
  ASSERT_NE(convix, nullptr) << kernel::LastLoadError();
  const std::string dxf = dir_ + "/plan.dxf";
  std::ofstream(dxf, std::ios::binary) << "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                                          "0\r\nLINE\r\n8\r\nWALL\r\n10\r\n0\r\n20\r\n0\r\n11\r\n3000\r\n21\r\n0\r\n"
                                          "0\r\nLINE\r\n8\r\nWALL\r\n10\r\n0\r\n20\r\n0\r\n11\r\n0\r\n21\r\n2000\r\n"
                                          "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  const LONG projects = CLI_CountFile();
  script::OnMessageBox("", IDOK, false);
  EXPECT_EQ(KPL_PlaceFile(Win(dxf)), 1);
  Current();
  EXPECT_EQ(CLI_CountFile(), projects);
  EXPECT_EQ(CLI_CountCopyObject(), 1) << "one part of the drawing";
  EXPECT_EQ(CommandState.Command, &PasteCom);
  Click(10000, 10000);
  EXPECT_EQ(LivePrims().size(), 2u);
}

}  // namespace
