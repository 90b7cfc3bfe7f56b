// Exporting a drawing as a person does it: prims of every kind on layers
// with Japanese, blank-holding and over-long names, File → Save As with a
// DXF and a DWG name typed, the export dialog and the name warning
// answered by real input; the files are judged by ezdxf (the DWG after the
// exchange library has turned it into DXF: no program on the machine reads
// an R12 DWG). A folder that cannot be written is said in a box that names
// the file and why, and nothing is left in it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <cstring>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

const char kDxfTitle[] = "ＤＸＦファイル保存";
const char kDwgTitle[] = "DWGファイル出力";

std::string TitleOf(HWND w) {
  char title[256] = "";
  GetWindowTextA(w, title, sizeof title);
  return title;
}

// The export dialog of that title (the DXF progress window shares the
// DXF caption but has no OK).
HWND ExportDialog(const char* title) { return ShownWithControl(title, 11); }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// What ezdxf, told nothing of the code page, makes of a DXF file: version
// and encoding, the audit's errors, model space by kind, texts, layers, and
// any entity (in model space or a block) on a layer the table lacks.
const char kJudge[] = R"(import collections, sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1], encoding=sys.argv[2]) if len(sys.argv) > 2 else ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("version", doc.dxfversion, doc.encoding)
for e in auditor.errors:
    print("audit", e.code, e.message)
names = {l.dxf.name.upper() for l in doc.layers}
msp = doc.modelspace()
kinds = collections.Counter(e.dxftype() for e in msp)
print("kinds", " ".join("%s=%d" % (k, kinds[k]) for k in sorted(kinds)))
for e in msp:
    if e.dxftype() == "TEXT":
        print("text", e.dxf.text)
for b in doc.blocks:
    for e in b:
        if e.dxf.hasattr("layer") and e.dxf.layer.upper() not in names:
            print("undefined-layer", b.name, e.dxftype(), e.dxf.layer)
for e in msp:
    if e.dxf.layer.upper() not in names:
        print("undefined-layer", "*", e.dxftype(), e.dxf.layer)
for l in doc.layers:
    print("layer", l.dxf.name)
)";

std::string Judge(const std::string& dir, const std::string& dxf, const std::string& encoding = "") {
  const std::string script = dir + "/judge.py";
  std::ofstream(script) << kJudge;
  return CommandOutput("PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + script + "' '" + dxf + "' " + encoding + " 2>&1");
}

bool Has(const std::string& text, const std::string& utf8Line) {
  return ("\n" + text).find("\n" + utf8Line + "\n") != std::string::npos;
}

// A layer of that name on the view's plan, made current.
void OnNewLayer(const char* name) {
  ASSERT_GE(AddViewLayer(name), 0) << name;
  const short plan = CLI_GetCurPlan();
  ASSERT_EQ(CLI_SetCurLayer(static_cast<short>(CLI_GetLayerIdx(plan, CLI_CountLayer(plan) - 1))), 0);
}

LONG NewPrim() {
  const LONG p = CLI_InsertPrim();
  EXPECT_GE(p, 0);
  CLI_SetCurPrim(p);
  return p;
}

short TypeOf(const char* name) {
  std::string n = name;
  const short id = CLI_GetObjectTypeId(&n[0]);
  return id > 0 ? id : CLI_SetObjectType(&n[0], const_cast<char*>(""));
}

const char kLong[] = "一階平面図の外壁と内壁と建具と家具と設備 北";  // 43 bytes, cut to 39 on export

// Lines, a rectangle, a circle and a dimension drawn through the menus;
// the kinds a person would reach through dialogs of their own (Japanese
// text, arcs, ellipses, splines, hatching, parts, walls) placed through the
// core's calls on layers whose names hold Japanese, a blank or run long.
void DrawEveryKind(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"多角形", "長方形・対角"}, {{150, 150}, {300, 260}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"円・円弧", "円半径"}, {{400, 250}, {450, 250}}));
  const size_t before = LivePrims();
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"寸法線", "点間"}, {{120, 420}, {420, 420}},
                         [before] { return LivePrims() > before; }));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));

  OnNewLayer("壁 1F");
  NewPrim();
  std::string text = "一階平面図\r\nPLAN ｶﾅ";
  CLI_DrawText(1000, 1000, 0, &text[0], 0x41);
  NewPrim();
  CLI_DrawArc(2000, 2000, 500, 0.0, 1.5707963267948966, 1.5707963267948966);
  NewPrim();
  CLI_DrawEllipse(3000, 2000, 400, 0, 0.6);
  double xs[] = {3500, 4000, 4500, 5000, 5500}, ys[] = {3000, 3500, 3000, 3500, 3000};
  NewPrim();
  CLI_DrawSpline(5, xs, ys);

  OnNewLayer(kLong);
  CAD_PatternStruct pattern{};
  for (LONG i = 0; i < CLI_CountPattern() && pattern.Id == 0; ++i) CLI_GetPattern(i, &pattern);
  NewPrim();
  CLI_DrawMove(100, 100);
  CLI_DrawLine(2900, 100);
  CLI_DrawLine(2900, 900);
  CLI_DrawLine(100, 900);
  CLI_DrawLine(100, 100);
  if (pattern.Id) CLI_SetPattern(pattern.Id);
  ASSERT_GE(CLI_InsertObject(TypeOf("TKMD:部品")), 0);
  NewPrim();
  CLI_DrawLine(4000, 0, 4800, 0);
  NewPrim();
  CLI_DrawLine(4000, 0, 4000, 800);
  CLI_SetCurObject(0);
  ASSERT_GE(CLI_InsertObject(TypeOf("TKMD:壁（平面）")), 0);
  NewPrim();
  CLI_DrawMove(0, 5000);
  CLI_DrawLine(6000, 5000);
  CLI_DrawLine(6000, 5150);
  CLI_DrawLine(0, 5150);
  CLI_SetCurObject(0);
}

// File → Save As, the name typed, the export dialog's OK clicked, the
// warning about the Japanese names answered with Return; done when
// `done` holds.
bool SaveAs(Session& s, const std::string& linuxPath, const char* dialog, std::function<bool()> done) {
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  if (clicks.empty()) return s.Fail("no Save As: " + BarTexts(s));
  const std::string typed = enc::Cp932ToUtf8(winpath::ToWindows(linuxPath));
  std::string saveTitle;
  std::vector<Step> steps = {
      Step{"File, Save As", [clicks] { return clicks; },
           [&saveTitle] {
             HWND h = GetForegroundWindow();
             saveTitle = h ? TitleOf(h) : "";
             return h && saveTitle.find("保存") != std::string::npos;
           }},
  };
  if (std::strcmp(dialog, kDwgTitle) == 0) {
    // A DWG name asks the release first: R12, the converter's own export.
    static const char kRelease[] = "ＤＷＧ出力";
    steps.push_back(Step{"the name", [&saveTitle, typed] { return TypeAndReturn(saveTitle, typed); },
                         [] { return ShownWithControl(kRelease, IDOK) != nullptr; }});
    steps.push_back(Step{"R12", [] { return ControlClick(ShownWithControl(kRelease, IDOK), kRelease, 1101, 6, 5); },
                         [] { return IsDlgButtonChecked(ShownWithControl(kRelease, IDOK), 1101) == BST_CHECKED; }});
    steps.push_back(Step{"the release's OK",
                         [] { return ControlClick(ShownWithControl(kRelease, IDOK), kRelease, IDOK, 10, 6); },
                         [dialog] { return ExportDialog(dialog) != nullptr; }});
  } else {
    steps.push_back(Step{"the name", [&saveTitle, typed] { return TypeAndReturn(saveTitle, typed); },
                         [dialog] { return ExportDialog(dialog) != nullptr; }});
  }
  steps.push_back(Step{"OK", [dialog] { return ControlClick(ExportDialog(dialog), dialog, 11, 8, 6); },
                       [dialog] { return !ExportDialog(dialog) && FindWindowA(nullptr, "Warning"); }});
  steps.push_back(Step{"the warning's OK", [] { return ShownWindow("Warning", "D", true) + "xdotool key Return"; },
                       [done] { return !FindWindowA(nullptr, "Warning") && done(); }});
  return s.Run(steps);
}

void ExportEveryKind(Session& s) {
  DrawEveryKind(s);
  if (::testing::Test::HasFatalFailure()) return;

  const std::string dxf = s.Dir() + u8"/一階 plan.dxf";
  ASSERT_TRUE(SaveAs(s, dxf, kDxfTitle, [dxf] { return Exists(dxf); }));
  const std::string judged = Judge(s.Dir(), dxf);
  // The code page the file names is the one its texts are in.
  EXPECT_TRUE(Has(judged, u8"version AC1009 cp932")) << judged;
  EXPECT_EQ(judged.find("audit "), std::string::npos) << judged;
  EXPECT_EQ(judged.find("undefined-layer"), std::string::npos) << judged;
  EXPECT_TRUE(Has(judged, u8"text 一階平面図")) << judged;
  EXPECT_TRUE(Has(judged, u8"text PLAN ｶﾅ")) << judged;
  EXPECT_TRUE(Has(judged, u8"layer 壁 1F")) << judged;
  // The long name, cut on a character boundary to 39 bytes.
  EXPECT_TRUE(Has(judged, enc::Cp932ToUtf8(std::string("layer ") + std::string(kLong).substr(0, 38)))) << judged;
  // The menus' line, rectangle and circle, the arc, the R12 ellipse and
  // spline as polylines; the dimension, the hatching and the part by their
  // references.
  EXPECT_NE(judged.find("ARC=1 CIRCLE="), std::string::npos) << judged;
  EXPECT_NE(judged.find("DIMENSION=1 INSERT=2 LINE=1 POLYLINE=5 TEXT=2"), std::string::npos) << judged;
  EXPECT_TRUE(Exists(s.Dir() + u8"/一階 plan.kml"));

  const std::string dwg = s.Dir() + u8"/一階 plan.dwg";
  ASSERT_TRUE(SaveAs(s, dwg, kDwgTitle, [dwg] { return Exists(dwg); }));
  // The exchange library's own DXF of the DWG, for ezdxf to judge.
  const std::string back = s.Dir() + "/back.dxf";
  const short h = CDBStartFileReading(winpath::ToWindows(dwg).c_str(), nullptr);
  ASSERT_GE(h, 0);
  EXPECT_EQ(CDBSaveAsDXF(h, winpath::ToWindows(back).c_str(), 0), 0);
  CDBEndOperation(h);
  // The DWG names its code page by number 22, DOS Japanese as AutoCAD
  // counts; the library's DXF spells that number "mac-roman", so ezdxf is
  // told the code page.
  const std::string fromDwg = Judge(s.Dir(), back, "cp932");
  EXPECT_EQ(fromDwg.find("audit "), std::string::npos) << fromDwg;
  EXPECT_EQ(fromDwg.find("undefined-layer"), std::string::npos) << fromDwg;
  EXPECT_TRUE(Has(fromDwg, u8"text 一階平面図")) << fromDwg;
  EXPECT_TRUE(Has(fromDwg, u8"text PLAN ｶﾅ")) << fromDwg;
  EXPECT_TRUE(Has(fromDwg, u8"layer 壁 1F")) << fromDwg;
  // The long name, cut to the 31 bytes a DWG layer name keeps, once.
  const std::string dwgLong = enc::Cp932ToUtf8(std::string(kLong).substr(0, 30));
  size_t longLayers = 0;
  for (size_t at = 0; (at = fromDwg.find("\nlayer " + dwgLong + "\n", at)) != std::string::npos; ++at) ++longLayers;
  EXPECT_EQ(longLayers, 1u) << fromDwg;
  // The wall and the part as blocks of their own, each inserted.
  EXPECT_NE(fromDwg.find("ARC=1 CIRCLE="), std::string::npos) << fromDwg;
  EXPECT_NE(fromDwg.find("DIMENSION=1 INSERT=3 LINE=1 POLYLINE=4 TEXT=2"), std::string::npos) << fromDwg;
  EXPECT_TRUE(Exists(s.Dir() + u8"/一階 plan.dtl"));
}

TEST(X11ExportWalk, EveryKindOfPrimSavedAsDxfAndDwgIsReadRightByOtherPrograms) {
  InChild("exportwalk-kinds", true, ExportEveryKind);
}

// The folder's permissions hold for this process also when it runs as
// root: the override of file permissions is dropped (this child ends
// with the test).
void DropFileOverride() {
  if (geteuid() != 0) return;
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &head, data) != 0) return;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) data[cap / 32].effective &= ~(1u << (cap % 32));
  syscall(SYS_capset, &head, data);
}

// Save As into a folder that cannot be written, as DXF and as DWG: after
// the dialog and the warning a box names the file and says why (the DXF
// export ended in silence, the DWG box blamed the template), and the
// folder stays empty.
void UnwritableFolder(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{120, 300}, {420, 140}}));
  ASSERT_TRUE(s.Do("Escape", "xdotool key Escape", [] { return true; }));
  const std::string folder = s.Dir() + u8"/読めるだけ";
  ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
  DropFileOverride();
  const std::string probe = folder + "/probe";
  const int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd >= 0) close(fd), unlink(probe.c_str());
  ASSERT_LT(fd, 0) << "the folder can be written";
  for (const auto& c :
       {std::make_pair(std::string("/plan.dxf"), kDxfTitle), std::make_pair(std::string("/plan.dwg"), kDwgTitle)}) {
    const std::string target = folder + c.first;
    const size_t shown = script::History().size();
    const auto errorShows = [] { return FindWindowA(nullptr, "Error") != nullptr; };
    ASSERT_TRUE(SaveAs(s, target, c.second, errorShows)) << c.first;
    ASSERT_TRUE(s.Do("Return on the box", x11test::UntilKeysReachTheProgram() + "xdotool key Return",
                     [] { return FindWindowA(nullptr, "Error") == nullptr; }));
    std::string said;
    for (size_t i = shown; i < script::History().size(); ++i)
      if (script::History()[i].caption == "Error") said = script::History()[i].text;
    EXPECT_EQ(said, "ファイルを保存できませんでした。\n" + enc::Utf8ToCp932(target) +
                        "\nフォルダに書き込む権限がありません。")
        << enc::Cp932ToUtf8(said);
    EXPECT_EQ(CommandOutput("ls -A '" + folder + "'"), "") << c.first;
  }
}

TEST(X11ExportWalk, SaveAsIntoAFolderThatCannotBeWrittenNamesTheFileAndWhy) {
  InChild("exportwalk-readonly", true, UnwritableFolder);
}

}  // namespace
