// The converter's tests: the application started headless with its drawing
// view, a plug-in folder of the test's own holding the map files, a plan
// made for the import and the conversion state set as an import run sets
// it; a DXF text written to a file and read into that plan.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/styles.h"
#include "core/commands/tests/viewfixture.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/maps.h"

namespace convixtest {

// DXF colours 1 to 8: red, yellow, green, cyan, blue, magenta, white, grey.
constexpr const char* kColourMap =
    "# DXF colours\r\n1 1.0 0.0 0.0\r\n2 1.0 1.0 0.0\r\n3 0.0 1.0 0.0\r\n4 0.0 1.0 1.0\r\n"
    "5 0.0 0.0 1.0\r\n6 1.0 0.0 1.0\r\n7 1.0 1.0 1.0\r\n8 0.5 0.5 0.5\r\n";

struct Rgb {
  int r, g, b;
};

// Pairs of a DXF text from code and value lines, joined by the line end.
inline std::string Dxf(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

class ConvixTest : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = dir_ + "/convix";
    std::system(("mkdir -p '" + folder_ + "'").c_str());
    Map("DXFCONV.COL", kColourMap);
    CVX_SetFolder(Win(folder_).c_str());
    CAD_FileData& f = Current();
    // Project colours that the map's colours find exactly.
    const Rgb colours[] = {{255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255}, {0, 0, 255},
                           {255, 0, 255}, {255, 255, 255}, {127, 127, 127}, {0, 0, 0}};
    short id = 200;
    for (const Rgb& c : colours) {
      CAD_ColorStruct rec{};
      rec.Id = id++;
      rec.Red = static_cast<int16_t>(c.r), rec.Green = static_cast<int16_t>(c.g), rec.Blue = static_cast<int16_t>(c.b);
      f.m_colors.Set(&rec, f.m_colors.Count());
    }
    CLI_PlanStruct plan{};
    std::strcpy(plan.Name, "DXF");
    plan_ = CLI_InsertPlan(&plan, -1);
    ASSERT_GT(plan_, 0);
    window_ = CLI_GetCurWindow();
    DXF_ConvertState.TargetProject = static_cast<int32_t>(CLI_GetCurFile());
    DXF_ConvertState.TargetWindow = static_cast<int32_t>(window_);
    DXF_ConvertState.TargetPlan = plan_;
    DXF_ConvertState.EntryMode = 0;
    DXF_ConvertState.PlacementObject = -1;
    DXF_ConvertState.Scale = 100;
    DXF_ConvertState.DrawingOffsetX = DXF_ConvertState.DrawingOffsetY = 0;
    DXF_SetLinkKind(2);
    ASSERT_EQ(CLI_SetCurPlan(plan_), 0);
  }
  void TearDown() override {
    CVX_SetFolder(nullptr);
    ViewTest::TearDown();
  }

  void Map(const std::string& name, const std::string& text) { shelltest::WriteText(folder_ + "/" + name, text); }
  // A DWG import's state: the DWG colour map, no FLX file, the paper.
  void DwgState(double paperWidth, double paperLength) {
    Map("DWGCONV.COL", kColourMap);
    DXF_ConvertState.FlxFlag = 0;
    DXF_ConvertState.PaperWidth = paperWidth;
    DXF_ConvertState.PaperLength = paperLength;
  }

  // Reads the text into the plan; the prims it made.
  std::vector<LONG> Import(const std::string& text, const std::string& name = "in.dxf") {
    const std::string path = dir_ + "/" + name;
    shelltest::WriteText(path, text);
    return ImportFile(Win(path));
  }
  std::vector<LONG> ImportFile(const std::string& windowsPath) {
    std::vector<LONG> before = LivePrims();
    DXF_ConvertState.SourcePath = windowsPath;
    result_ = DXF_RunRead();
    Current();
    std::vector<LONG> after = LivePrims(), made;
    for (LONG p : after)
      if (std::find(before.begin(), before.end(), p) == before.end()) made.push_back(p);
    return made;
  }
  // The names of the plan's layers, in plan order.
  std::vector<std::string> Layers() {
    std::vector<std::string> out;
    for (LONG i = 0; i < CLI_CountLayer(plan_); ++i) {
      CLI_LayerStruct l{};
      CLI_GetLayer(plan_, &l, i);
      out.push_back(l.Name);
    }
    return out;
  }
  CLI_PrimAttrInfoTag Attr(LONG prim) {
    CLI_PrimAttrInfoTag a{};
    CLI_GetPrimAttr(prim, &a);
    return a;
  }
  // Fields of the packed record, by value.
  LONG Owner(LONG prim) { return LONG(Attr(prim).Owner); }
  short Style(LONG prim) { return short(Attr(prim).LStyle); }
  Rgb ColourOf(LONG prim) {
    CAD_ColorStruct c{};
    CLI_GetColor(Attr(prim).Color, &c);
    return Rgb{c.Red, c.Green, c.Blue};
  }
  // The name of the project layer a prim lies on.
  std::string LayerOf(LONG prim) {
    CAD_LayerRec l{};
    Current().GetLayerAt(&l, Attr(prim).Layer);
    return l.Name;
  }

  std::string folder_;
  short plan_ = 0;
  LONG window_ = 0;
  int result_ = 0;
};

inline bool Same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The lines a command prints (python3-ezdxf, ogrinfo and the like).
inline std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char line[8192];
  while (std::fgets(line, sizeof line, p)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    out.push_back(s);
  }
  pclose(p);
  return out;
}

// A shared sample folder beside the tree ("dxf-samples", "dwg-samples"),
// or where the environment variable names it; "" when there is none.
inline std::string SharedSamples(const char* folder, const char* variable) {
  struct stat st;
  if (const char* e = std::getenv(variable)) return stat(e, &st) == 0 && S_ISDIR(st.st_mode) ? e : "";
  for (const char* up : {"/../shared/", "/../../shared/"}) {
    std::string d = std::string(CONVIX_SOURCE_ROOT) + up + folder;
    if (stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return d;
  }
  return "";
}

// Skips a test whose samples are missing, and fails it under CI.
#define CONVIX_NEED_SAMPLES(folder)                                         \
  do {                                                                      \
    if (!(folder).empty()) break;                                           \
    if (std::getenv("CI")) FAIL() << "the shared sample folder is missing"; \
    GTEST_SKIP() << "no shared sample folder beside the tree";              \
  } while (0)

}  // namespace convixtest
