// The drawing converter as a person reaches it: the plug-in that the core
// loads from its plug-in folder puts its file type into the File menu's
// open dialog, chosen there by real clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "exchange/interface/cdb.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

// The items of every drop-down list of the visible top-level windows but
// the main window, and the title of the window holding them.
struct Found {
  HWND main;
  std::string items, title;
};
BOOL CALLBACK ComboItems(HWND child, LPARAM param) {
  char cls[32] = {};
  GetClassNameA(child, cls, sizeof cls);
  if (std::string(cls) != "combobox" && std::string(cls) != "ComboBox") return TRUE;
  Found* f = reinterpret_cast<Found*>(param);
  const int n = static_cast<int>(SendMessageA(child, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = {};
    SendMessageA(child, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    f->items += std::string(text) + "|";
  }
  return TRUE;
}
BOOL CALLBACK TopWindow(HWND w, LPARAM param) {
  Found* f = reinterpret_cast<Found*>(param);
  if (w == f->main || !IsWindowVisible(w)) return TRUE;
  const size_t before = f->items.size();
  EnumChildWindows(w, ComboItems, param);
  if (f->items.size() != before && f->title.empty()) {
    char title[128] = {};
    GetWindowTextA(w, title, sizeof title);
    f->title = title;
  }
  return TRUE;
}
Found OpenLists(Session& s) {
  Found f{s.Main(), "", ""};
  EnumWindows(TopWindow, reinterpret_cast<LPARAM>(&f));
  return f;
}

void OpenDialogListsTheType(Session& s) {
  Found found;
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  ASSERT_TRUE(s.Do("File, Open", clicks, [&] {
    found = OpenLists(s);
    return found.items.find("(*.kmd") != std::string::npos;
  }));
  EXPECT_NE(found.items.find("Flexa Plus/Modanoﾌｧｲﾙ(*.fxd)|"), std::string::npos) << found.items;
  const std::string title = found.title;
  // Escape closes the dialog and opens nothing.
  EXPECT_TRUE(s.Do("Escape", "xdotool key Escape", [title] { return !FindWindowA(nullptr, title.c_str()); }));
}

TEST(X11Convix, TheOpenDialogOfTheFileMenuListsTheConvertersType) { InChild("convix", false, OpenDialogListsTheType); }

const char kImportTitle[] = "ＤＸＦ読み込み／編集";

bool ImportShown() {
  HWND h = FindWindowA(nullptr, kImportTitle);
  return h && IsWindowVisible(h);
}

// The xdotool commands that click at a control of the dialog of that
// title; with a text, what the field holds is erased and the text typed.
std::string AtControlOf(const char* title, int id, const std::string& text = "") {
  HWND dlg = FindWindowA(nullptr, title);
  HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
  if (!c) return std::string();
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(dlg, &wr);
  RECT a = present::ShownArea(dlg);
  std::string cmd = "D=$(timeout 10 xdotool search --sync --onlyvisible --name '^" + enc::Cp932ToUtf8(title) +
                    "$' | head -1); xdotool mousemove --window $D " + N(r.left + 6 - wr.left - a.left) + " " +
                    N(r.top + 6 - wr.top - a.top) + " sleep 0.2 click " +
                    (text.empty() ? std::string("1")
                                  : "1 sleep 0.2 key End key --repeat 40 --delay 20 BackSpace type --delay 60 '" + text +
                                        "'");
  return cmd;
}

std::string AtControl(int id, const std::string& text = "") { return AtControlOf(kImportTitle, id, text); }

std::string FieldOf(int id) {
  HWND dlg = FindWindowA(nullptr, kImportTitle);
  char got[64] = "";
  if (dlg) GetDlgItemTextA(dlg, id, got, sizeof got);
  return got;
}

// The project and current plan of the drawing view.
std::string ViewProject() {
  CTkmdView* v = APP_GetView();
  if (!v || v->m_windowId <= 0 || CLI_SetCurProject(v->m_windowId) != 0) return "";
  char name[300] = {};
  CLI_GetProjectName(name);
  const char* plan = CLI_GetCurPlanName();
  return std::string(name) + "|" + (plan ? plan : "");
}

// File → Open of a DXF drawing: the import dialog answered by typing and
// clicking, then the view shows the new plan of the named project.
void OpenDxfThroughTheDialog(Session& s) {
  script::OnMessageBox("", IDOK, false);  // the run's warnings, if any
  const std::string dxf = s.Dir() + "/plan.dxf";
  std::ofstream(dxf, std::ios::binary)
      << "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n1\r\n"
         "0\r\nLAYER\r\n2\r\nWALL\r\n70\r\n0\r\n62\r\n1\r\n6\r\nCONTINUOUS\r\n"
         "0\r\nENDTAB\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"
         "0\r\nLINE\r\n8\r\nWALL\r\n10\r\n10000\r\n20\r\n10000\r\n11\r\n30000\r\n21\r\n10000\r\n"
         "0\r\nLINE\r\n8\r\nWALL\r\n10\r\n10000\r\n20\r\n10000\r\n11\r\n10000\r\n21\r\n25000\r\n"
         "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  const std::string winDxf = winpath::ToWindows(dxf);
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  Found found;
  std::string plan;
  // One run of steps: the loops of the open dialog and of the import
  // dialog stay where they are between steps.
  const bool ran = s.Run({
      Step{"File, Open", [clicks] { return clicks; },
           [&] {
             found = OpenLists(s);
             return found.items.find("(*.kmd") != std::string::npos;
           }},
      Step{"the drawing's name",
           [winDxf] { return "sleep 0.5; xdotool type --delay 30 '" + winDxf + "'; sleep 0.3; xdotool key Return"; },
           ImportShown},
      Step{"project name",
           [&] {
             plan = FieldOf(1045);
             return AtControl(1044, "House");
           },
           [] { return FieldOf(1044) == "House"; }},
      Step{"drawing name", [] { return AtControl(1045, "1F"); }, [] { return FieldOf(1045) == "1F"; }},
      Step{"scale", [] { return AtControl(1043, "100"); }, [] { return FieldOf(1043) == "100"; }},
      Step{"OK", [] { return AtControl(11); }, [] { return !ImportShown() && ViewProject() == "House|1F"; }},
  });
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  ASSERT_TRUE(ran) << shown << ViewProject();
  EXPECT_NE(found.items.find("DXFﾌｧｲﾙ(*.dxf)|"), std::string::npos) << found.items;
  EXPECT_EQ(plan, "plan");
  CTkmdView* v = APP_GetView();
  ASSERT_TRUE(v && CLI_SetCurProject(v->m_windowId) == 0);
  EXPECT_EQ(LivePrims(), 2u);
  EXPECT_EQ(CLI_CountLayer(CLI_GetCurPlan()), 1);
}

TEST(X11Convix, FileOpenOfADxfDrawingRunsTheImportDialogAndShowsTheNewPlan) {
  InChild("convix-dxf", true, OpenDxfThroughTheDialog);
}

const char kFlxTitle[] = "Flexa/Modanoファイル出力";

bool FlxDialogShown() {
  HWND h = FindWindowA(nullptr, kFlxTitle);
  return h && IsWindowVisible(h);
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// File → Save As of a drawn plan under an fxd name: the save dialog lists
// the FLX type, the FLX export dialog opens and its OK writes the drawing,
// which the exchange library reads back with the plan's layer and line.
void SaveFlxThroughSaveAs(Session& s) {
  CTkmdView* v = APP_GetView();
  ASSERT_TRUE(v && CLI_SetCurProject(v->m_windowId) == 0);
  const short plan = CLI_GetCurPlan();
  CLI_LayerStruct l{};
  std::strcpy(l.Name, "Wall");
  l.Mode = 2;
  const LONG at = CLI_InsertLayer(plan, &l, 1);
  ASSERT_GE(at, 0);
  CLI_SetCurLayer(static_cast<short>(CLI_GetLayerIdx(plan, CLI_CountLayer(plan) - 1)));
  const LONG prim = CLI_InsertPrim();
  ASSERT_GE(prim, 0);
  CLI_SetCurPrim(prim);
  CLI_DrawLine(1000, 1000, 5000, 1000);
  script::OnMessageBox("", IDOK, false);  // the name question, if any

  const std::string fxd = s.Dir() + "/plan.fxd", winFxd = winpath::ToWindows(fxd);
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  Found found;
  const bool ran = s.Run({
      Step{"File, Save As", [clicks] { return clicks; },
           [&] {
             found = OpenLists(s);
             return found.items.find("(*.fxd)") != std::string::npos;
           }},
      Step{"the file's name",
           [winFxd] { return "sleep 0.5; xdotool type --delay 30 '" + winFxd + "'; sleep 0.3; xdotool key Return"; },
           FlxDialogShown},
      Step{"OK", [] { return AtControlOf(kFlxTitle, 11); }, [fxd] { return !FlxDialogShown() && Exists(fxd); }},
  });
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  ASSERT_TRUE(ran) << shown << found.items;
  EXPECT_NE(found.items.find("Flexa Plus/Modanoﾌｧｲﾙ(*.fxd)|"), std::string::npos) << found.items;
  // DWG has its writer too; DXF has none.
  EXPECT_NE(found.items.find("DWGﾌｧｲﾙ(*.dwg)|"), std::string::npos) << found.items;
  EXPECT_EQ(found.items.find("DXFﾌｧｲﾙ(*.dxf)|"), std::string::npos) << found.items;
  EXPECT_TRUE(Exists(s.Dir() + "/plan.fxl"));
  EXPECT_FALSE(Exists(s.Dir() + "/plan.dwg"));

  const short h = CDBStartFileReading(winFxd.c_str(), nullptr);
  ASSERT_GE(h, 0);
  std::vector<std::string> layers;
  for (short i = 0; i < CDBLayerTableCount(h); ++i) {
    CDB_LAYER_TBL_type r{};
    CDBLayerTableGet(h, i, &r);
    layers.push_back(r.name ? r.name : "");
  }
  int lines = 0;
  for (int32_t id = CDBFirstEntity(h, -1); id >= 0; id = CDBNextEntity(h)) {
    CDB_ENTITY e;
    if (CDBGetCurrentEntity(h, &e) < 0) break;
    if (e.common.type == CDB_LINE) ++lines;
  }
  CDBEndOperation(h);
  EXPECT_NE(std::find(layers.begin(), layers.end(), "FLXS_001"), layers.end());
  EXPECT_GE(lines, 1);
}

TEST(X11Convix, SaveAsUnderAnFxdNameWritesTheDrawingThroughTheFlxDialog) {
  InChild("convix-flx", true, SaveFlxThroughSaveAs);
}

}  // namespace
