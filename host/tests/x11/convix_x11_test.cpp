// The drawing converter as a person reaches it: the plug-in that the core
// loads from its plug-in folder puts its file type into the File menu's
// open dialog, chosen there by real clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/database/windowdata.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "host/filetypes.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "tools/testing/librecad.h"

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

std::string TitleOf(HWND w) {
  char title[256] = "";
  GetWindowTextA(w, title, sizeof title);
  return title;
}

void OpenDialogListsTheType(Session& s) {
  Found found;
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  const std::string before = TitleOf(s.Main());
  // One run of steps: a run that ends leaves the dialog's loop, which
  // closes the dialog.
  ASSERT_TRUE(s.Run({
      Step{"File, Open", [clicks] { return clicks; },
           [&] {
             found = OpenLists(s);
             return found.items.find("(*.kmd") != std::string::npos;
           }},
      // Escape closes the dialog and opens nothing.
      Step{"Escape", [&found] { return ShownWindow(found.title, "D", true) + "xdotool key Escape"; },
           [&found] { return !FindWindowA(nullptr, found.title.c_str()); }},
  }));
  EXPECT_NE(found.items.find("Flexa Plus/Modanoﾌｧｲﾙ(*.fxd)|"), std::string::npos) << found.items;
  EXPECT_EQ(TitleOf(s.Main()), before);
}

TEST(X11Convix, TheOpenDialogOfTheFileMenuListsTheConvertersType) { InChild("convix", false, OpenDialogListsTheType); }

const char kImportTitle[] = "ＤＸＦ読み込み／編集";

bool ImportShown(const char* title = kImportTitle) {
  HWND h = FindWindowA(nullptr, title);
  return h && IsWindowVisible(h);
}

// A click at a control of the import dialog; with a text, what the field
// holds is erased and the text typed.
std::string AtControl(int id, const std::string& text = "", const char* title = kImportTitle) {
  return x11test::WithKeysFor(
      text,
      ControlClick(
          FindWindowA(nullptr, title), title, id, 6, 6,
          text.empty() ? "" : "sleep 0.2 key End key --repeat 40 --delay 20 BackSpace type --delay 60 '" + text + "'"));
}

std::string FieldOf(int id, const char* title = kImportTitle) {
  HWND dlg = FindWindowA(nullptr, title);
  char got[64] = "";
  if (dlg) GetDlgItemTextA(dlg, id, got, sizeof got);
  return got;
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
      Step{"the drawing's name", [&found, winDxf] { return TypeAndReturn(found.title, winDxf); },
           [] { return ImportShown(); }},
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
  // The drawing shows whole once the import ends, as 全体表示 shows it.
  RECT c;
  GetClientRect(v->m_hWnd, &c);
  const std::vector<ViewLine> lines = ViewLines();
  ASSERT_EQ(lines.size(), 2u);
  // Where the file has them: the import moves no drawing.
  std::multiset<std::array<long, 4>> at;
  for (const ViewLine& l : lines)
    at.insert({std::lround(l[0]), std::lround(l[1]), std::lround(l[2]), std::lround(l[3])});
  EXPECT_EQ(at, (std::multiset<std::array<long, 4>>{{10000, 10000, 30000, 10000}, {10000, 10000, 10000, 25000}}));
  for (const ViewLine& l : lines)
    for (int end = 0; end < 2; ++end) {
      int sx = 0, sy = 0;
      s.ViewWindow()->WorldToScreen(l[2 * end], l[2 * end + 1], &sx, &sy, 1);
      EXPECT_TRUE(sx >= 0 && sx < c.right && sy >= 0 && sy < c.bottom)
          << "an end of a line at " << sx << "," << sy << " outside the view of " << c.right << "x" << c.bottom;
    }
}

TEST(X11Convix, FileOpenOfADxfDrawingRunsTheImportDialogAndShowsTheNewPlan) {
  InChild("convix-dxf", true, OpenDxfThroughTheDialog);
}

// An R12 drawing that ezdxf writes and the exchange library saves as an R12
// DWG: a cross of lines on the layer WALL through the origin and a wall
// block inserted. False without python3-ezdxf.
bool MakeDwg(Session& s, const std::string& dwg) {
  const std::string dxf = s.Dir() + "/cross.dxf";
  const std::string make =
      "/usr/bin/python3 -c \"import sys, ezdxf\n"
      "doc = ezdxf.new('R12')\ndoc.layers.new('WALL', dxfattribs={'color': 1})\nmsp = doc.modelspace()\n"
      "msp.add_line((-20000, 0), (20000, 0), dxfattribs={'layer': 'WALL'})\n"
      "msp.add_line((0, -14000), (0, 14000), dxfattribs={'layer': 'WALL'})\n"
      "b = doc.blocks.new('CKABE1')\nb.add_line((0, 0), (3000, 0))\n"
      "msp.add_blockref('CKABE1', (-6000, -6000), dxfattribs={'layer': 'WALL'})\n"
      "doc.saveas(sys.argv[1])\" '" +
      dxf + "'";
  if (std::system(make.c_str()) != 0) return false;
  const short h = CDBStartFileReading(winpath::ToWindows(dxf).c_str(), nullptr);
  if (h < 0) return false;
  const bool saved = CDBSaveAsDWG(h, winpath::ToWindows(dwg).c_str()) == 0;
  CDBEndOperation(h);
  return saved;
}

// Counts of pixels other than the background round two points of the main
// window's picture (python3-pil reading the screenshot); the background is
// taken beside the second point.
std::pair<int, int> InkAt(Session& s, const std::string& name, POINT a, POINT b) {
  Picture ignored;
  if (!s.Screenshot(name, &ignored)) return {-1, -1};
  const std::string png = s.Dir() + "/" + name + ".png";
  const std::string ink =
      "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
      "bx,by=int(sys.argv[4]),int(sys.argv[5])\ng=im.getpixel((bx+2,by-2))\n"
      "def n(x,y):\n  return sum(1 for i in range(x-3,x+4) for j in range(y-3,y+4) if 0<=i<im.width and "
      "0<=j<im.height and im.getpixel((i,j))!=g)\nprint(n(int(sys.argv[2]),int(sys.argv[3])), n(bx,by))\" '" +
      png + "' " + N(a.x) + " " + N(a.y) + " " + N(b.x) + " " + N(b.y);
  FILE* p = popen(ink.c_str(), "r");
  if (!p) return {-1, -1};
  int atA = -1, atB = -1;
  if (std::fscanf(p, "%d %d", &atA, &atB) != 2) atA = atB = -1;
  pclose(p);
  return {atA, atB};
}

// A world point of the drawing view as a point of the main window's picture.
POINT Pictured(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return s.InView(sx, sy);
}

// The current project's plan zoomed to the square round the origin and
// painted; then for each check ink at its first world point and none at its
// second, in a screenshot of its name.
struct InkCheck {
  const char* shot;
  double onX, onY, offX, offY;
};
void ExpectPainted(Session& s, std::initializer_list<InkCheck> checks) {
  CTkmdView* v = APP_GetView();
  ASSERT_NE(v, nullptr);
  s.ViewWindow()->ZoomRect(-8000, -8000, 8000, 8000);
  InvalidateRect(v->m_hWnd, nullptr, TRUE);
  UpdateWindow(v->m_hWnd);  // painted at the new zoom before the screenshot
  for (const InkCheck& c : checks) {
    const auto [on, off] = InkAt(s, c.shot, Pictured(s, c.onX, c.onY), Pictured(s, c.offX, c.offY));
    EXPECT_GT(on, 0) << c.shot;
    EXPECT_EQ(off, 0) << c.shot;
  }
}

std::string ShownBoxes() {
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  return shown;
}

// File → Open of a drawing through its import dialog: the name typed into
// the open dialog, project, drawing and scale typed into the import
// dialog, OK clicked; done when the view shows project|drawing.
bool OpenThroughDialog(Session& s, const std::string& path, const char* title, const std::string& project,
                       const std::string& drawing, std::string* listed) {
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  if (clicks.empty()) return s.Fail("no File, Open: " + BarTexts(s));
  const std::string win = winpath::ToWindows(path), want = project + "|" + drawing;
  Found found;
  return s.Run({
      Step{"File, Open", [clicks] { return clicks; },
           [&s, &found, listed] {
             found = OpenLists(s);
             *listed = found.items;
             return listed->find("(*.kmd") != std::string::npos;
           }},
      Step{"the drawing's name", [&found, win] { return TypeAndReturn(found.title, win); },
           [title] { return ImportShown(title); }},
      Step{"project name", [project, title] { return AtControl(1044, project, title); },
           [project, title] { return FieldOf(1044, title) == project; }},
      Step{"drawing name", [drawing, title] { return AtControl(1045, drawing, title); },
           [drawing, title] { return FieldOf(1045, title) == drawing; }},
      Step{"scale", [title] { return AtControl(1043, "100", title); },
           [title] { return FieldOf(1043, title) == "100"; }},
      Step{"OK", [title] { return AtControl(11, "", title); },
           [title, want] { return !ImportShown(title) && ViewProject() == want; }},
  });
}

// File → Open of a drawing that is refused: a box gives the reason (and,
// when `named`, the file's name), and no project is made of it.
void RefusedOnOpen(Session& s, const std::string& dwg, const std::string& why, bool named) {
  script::OnMessageBox(why, IDOK, true);
  const std::string shownBefore = ViewProject();
  const std::string win = winpath::ToWindows(dwg);
  // (The core hands the reader the path with its extension upper-cased.)
  std::string stem = dwg.substr(dwg.rfind('/') + 1);
  stem.resize(stem.rfind('.') + 1);
  auto refused = [why, stem, named] {
    for (const script::Shown& p : script::History())
      if (p.text.find(why) != std::string::npos && (!named || p.text.find(stem) != std::string::npos)) return true;
    return false;
  };
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  Found found;
  ASSERT_TRUE(s.Run({
      Step{"File, Open", [clicks] { return clicks; },
           [&] {
             found = OpenLists(s);
             return found.items.find("(*.kmd") != std::string::npos;
           }},
      Step{"the refused drawing's name", [&found, win] { return TypeAndReturn(found.title, win); }, refused},
  })) << ShownBoxes();
  EXPECT_TRUE(s.Do("settle", "sleep 0.5", [] { return true; }));
  EXPECT_EQ(ViewProject(), shownBefore);
}

// A drawing of a release neither the converter nor the engine reads (R2004):
// the dialog says its format is wrong and no project is made of it.
void RefusedByItsDialog(Session& s, const std::string& path, const char* text) {
  std::ofstream(path, std::ios::binary) << "AC1018" << std::string(400, '\0');
  RefusedOnOpen(s, path, text, false);
}

void OpenDwgThroughTheDialog(Session& s) {
  script::OnMessageBox("", IDOK, false);
  const std::string dwg = s.Dir() + "/cross.dwg";
  ASSERT_TRUE(MakeDwg(s, dwg)) << "python3-ezdxf is needed";
  std::string listed;
  ASSERT_TRUE(OpenThroughDialog(s, dwg, "ＤＷＧ入力", "DwgHouse", "1F", &listed)) << ShownBoxes() << ViewProject();
  EXPECT_NE(listed.find("DWGﾌｧｲﾙ(*.dwg)|"), std::string::npos) << listed;
  CTkmdView* v = APP_GetView();
  ASSERT_TRUE(v && CLI_SetCurProject(v->m_windowId) == 0);
  // Two lines and the wall's copy; the block's own object is gone.
  EXPECT_EQ(LivePrims(), 3u);
  EXPECT_EQ(CLI_CountLayer(CLI_GetCurPlan()), 3);  // 0, Defpoints and WALL
  ExpectPainted(s, {{"dwg-open", 3000, 0, 3000, 3000}, {"dwg-wall", -4500, -6000, -4500, -4000}});
  RefusedByItsDialog(s, s.Dir() + "/late.dwg", "ＤＷＧファイルのフォーマットが正しくありません");
}

TEST(X11Convix, FileOpenOfADwgDrawingRunsItsDialogAndPaintsTheNewPlan) {
  InChild("convix-dwg", true, OpenDwgThroughTheDialog);
}

// An R13 DWG that make_dwg13.py writes from the format and the description,
// opened through File, Open into the project; what the open dialog listed
// into *listed.
void OpenR13Fixture(Session& s, const std::string& name, const std::string& json, const std::string& project,
                    std::string* listed) {
  const std::string dwg = s.Dir() + "/" + name + ".dwg";
  const std::string make = "/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/exchange/r13/tests/make_dwg13.py' dwg '" + dwg +
                           "' '" + s.Dir() + "/" + name + ".dxf' '" + json + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  ASSERT_TRUE(OpenThroughDialog(s, dwg, "ＤＷＧ入力", project, "1F", listed)) << ShownBoxes() << ViewProject();
  CTkmdView* v = APP_GetView();
  ASSERT_TRUE(v && CLI_SetCurProject(v->m_windowId) == 0);
}

// A second R13 DWG of the kinds only R13 drawings have: an ellipse, a
// spline by fit points, a solid and a multiline text, each in its own
// place; the new plan shows ink on each and none beside it.
void OpenR13CurvesThroughTheDialog(Session& s) {
  std::string listed;
  OpenR13Fixture(
      s, "curves13",
      "{\"entities\": ["
      "{\"type\": \"ELLIPSE\", \"center\": [-5000, 5000, 0], \"major\": [2000, 0, 0], \"ratio\": 0.5}, "
      "{\"type\": \"SPLINE\", \"fit\": [[2000, -5000, 0], [4000, -3000, 0], [6000, -5000, 0]]}, "
      "{\"type\": \"SOLID\", \"corners\": [[-6000, -6000], [-4000, -6000], [-6000, -4000], [-4000, -4000]]}, "
      "{\"type\": \"RECORD\", \"fields\": {\"type\": 44, \"insert\": [2000, 5000, 0], \"height\": 800, "
      "\"width\": 5000, \"text\": \"MTEXT\"}}]}",
      "Dwg13c", &listed);
  if (::testing::Test::HasFatalFailure()) return;
  ExpectPainted(s, {{"curves13-ellipse", -3000, 5000, -5000, 5000},
                    {"curves13-spline", 4000, -3000, 4000, -1500},
                    {"curves13-solid", -5000, -6000, -5000, -7000},
                    {"curves13-mtext", 2400, 4600, 2400, 6500}});
}

// An R13 DWG, which the exchange library reads (make_dwg13.py writes it from
// the format): two long lines on WALL through the origin, the block CKABE1
// inserted at (-6000, -6000), a text.
void OpenR13DwgThroughTheDialog(Session& s) {
  script::OnMessageBox("", IDOK, false);
  std::string listed;
  OpenR13Fixture(s, "cross13",
                 "{\"layers\": [{\"name\": \"WALL\", \"color\": 1}], \"entities\": ["
                 "{\"type\": \"LINE\", \"layer\": \"WALL\", \"start\": [-20000, 0, 0], \"end\": [20000, 0, 0]}, "
                 "{\"type\": \"LINE\", \"layer\": \"WALL\", \"start\": [0, -14000, 0], \"end\": [0, 14000, 0]}, "
                 "{\"type\": \"INSERT\", \"layer\": \"WALL\", \"block\": \"CKABE1\", \"insert\": [-6000, -6000, 0]}, "
                 "{\"type\": \"TEXT\", \"text\": \"R13\", \"insert\": [5000, 5000], \"height\": 500}], "
                 "\"blocks\": [{\"name\": \"CKABE1\", \"entities\": [{\"type\": \"LINE\", \"start\": [0, 0, 0], "
                 "\"end\": [3000, 0, 0]}]}]}",
                 "Dwg13", &listed);
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_NE(listed.find("DWGﾌｧｲﾙ(*.dwg)|"), std::string::npos) << listed;
  EXPECT_GE(LivePrims(), 3u);
  ExpectPainted(s, {{"dwg13-open", 3000, 0, 3000, 3000}, {"dwg13-wall", -4500, -6000, -4500, -4000}});
  OpenR13CurvesThroughTheDialog(s);
}

TEST(X11Convix, FileOpenOfAnR13DwgRunsItsDialogAndPaintsTheNewPlan) {
  InChild("convix-dwg13", true, OpenR13DwgThroughTheDialog);
}

// A cross of two long lines on the layer WALL through the origin, and the
// entities `more` lists (JSON, each after a comma), as a DWG of the release
// the engine's fixture writer makes.
bool MakeCrossDwg(const char* version, const std::string& more, const std::string& path) {
  const std::string make = "/usr/bin/python3 '" TEKUMA_SOURCE_DIR
                           "/engine/dwg/tests/data/make_dwg.py' --json "
                           "'{\"version\": \"" +
                           std::string(version) +
                           "\", \"layers\": [{\"name\": \"WALL\", \"color\": 1}], "
                           "\"entities\": [{\"type\": \"LINE\", \"layer\": \"WALL\", \"start\": [-20000, 0, 0], "
                           "\"end\": [20000, 0, 0]}, {\"type\": \"LINE\", \"layer\": \"WALL\", "
                           "\"start\": [0, -14000, 0], \"end\": [0, 14000, 0]}" +
                           more + "]}' '" + path + "'";
  return std::system(make.c_str()) == 0;
}

// File → Open of a DWG that the engine reads: its name typed in the open
// dialog, the converter's import dialog taken with Enter; the project the
// dialog named, and whether a new project came.
bool OpenThroughTheEngine(Session& s, const std::string& dwg, std::string* project) {
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  if (clicks.empty()) return false;
  const std::string win = winpath::ToWindows(dwg);
  Found found;
  const std::string before = ViewProject();
  return s.Run({
      Step{"File, Open", [clicks] { return clicks; },
           [&] {
             found = OpenLists(s);
             return found.items.find("(*.kmd") != std::string::npos;
           }},
      Step{"the drawing's name", [&found, win] { return TypeAndReturn(found.title, win); },
           [] { return ImportShown(); }},
      Step{"Enter",
           [project] {
             *project = FieldOf(1045);
             return ShownWindow(kImportTitle, "D", true) + "xdotool key Return";
           },
           [before] { return !ImportShown() && ViewProject() != before; }},
  });
}

// File → Open of a DWG through the engine: the new project, of the name
// the import dialog offered, made current.
void OpenAsProject(Session& s, const std::string& dwg, const std::string& name) {
  std::string project;
  ASSERT_TRUE(OpenThroughTheEngine(s, dwg, &project)) << ShownBoxes() << ViewProject();
  EXPECT_EQ(project, name);
  CTkmdView* v = APP_GetView();
  ASSERT_TRUE(v && CLI_SetCurProject(v->m_windowId) == 0);
}

// The forms of the two above that a failure reports through the test.
void MakeCross(const std::string& dwg, const char* release) { ASSERT_TRUE(MakeCrossDwg(release, "", dwg)) << dwg; }
std::string OpenThroughTheEngine(Session& s, const std::string& dwg) {
  std::string project;
  EXPECT_TRUE(OpenThroughTheEngine(s, dwg, &project)) << ShownBoxes() << ViewProject();
  return project;
}

// The two-line cross of a release as `name`.dwg in the session's folder,
// opened through the engine as project `name`: its two lines in the view
// made current. The file's path.
std::string OpenCross(Session& s, const std::string& name, const char* release) {
  const std::string dwg = s.Dir() + "/" + name + ".dwg";
  MakeCross(dwg, release);
  EXPECT_EQ(OpenThroughTheEngine(s, dwg), name);
  CTkmdView* v = APP_GetView();
  EXPECT_TRUE(v && CLI_SetCurProject(v->m_windowId) == 0);
  EXPECT_EQ(LivePrims(), 2u);
  return dwg;
}

// An R2000 DWG, which the engine reads and hands to the converter's DXF
// import as DXF under the drawing's own name.
void OpenR2000DwgThroughTheEngine(Session& s) {
  script::OnMessageBox("", IDOK, false);
  OpenCross(s, "plan2000", "AC1015");
  ExpectPainted(s, {{"dwg2000-open", 3000, 0, 3000, 3000}});
  // The engine's folder for the DXF is gone again.
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = winpath::LinuxOf(temp);
  ASSERT_FALSE(folder.empty());
  const std::string left = "ls -d '" + folder + "'/dwg* 2>/dev/null | wc -l";
  FILE* p = popen(left.c_str(), "r");
  int count = -1;
  if (p && std::fscanf(p, "%d", &count) != 1) count = -1;
  if (p) pclose(p);
  EXPECT_EQ(count, 0) << folder;
  // A damaged one.
  const std::string bad = s.Dir() + "/broken2000.dwg";
  const std::string makeBad = "/usr/bin/python3 '" TEKUMA_SOURCE_DIR
                              "/engine/dwg/tests/data/make_dwg.py' --json "
                              "'{\"mutate\": [\"model_not_in_map\"]}' '" +
                              bad + "'";
  ASSERT_EQ(std::system(makeBad.c_str()), 0);
  RefusedOnOpen(s, bad, "Handle not found", true);
}

TEST(X11Convix, FileOpenOfAnR2000DwgReadsItThroughTheEngineAndPaintsThePlan) {
  InChild("convix-dwg2000", true, OpenR2000DwgThroughTheEngine);
}

// With the host set to the engine's older build: an R14 DWG opened through
// File → Open paints its plan; Save As under a DWG name shows R2000 greyed
// in the release asked and R14, the opened drawing's release, checked, and
// writes R14; an R2000 DWG is refused with a box naming it.
void OpenAndSaveThroughTheOlderEngine(Session& s) {
  ASSERT_TRUE(AfxGetApp()->WriteProfileString("Settings", "Engine", "libkadrix40r14.so"));
  script::OnMessageBox("", IDOK, false);
  const std::string dwg = OpenCross(s, "plan14", "AC1014");
  CTkmdView* v = APP_GetView();
  ASSERT_TRUE(v);
  s.ViewWindow()->ZoomRect(-8000, -8000, 8000, 8000);
  InvalidateRect(v->m_hWnd, nullptr, TRUE);
  const auto [onLine, between] = InkAt(s, "dwg14-open", Pictured(s, 3000, 0), Pictured(s, 3000, 3000));
  EXPECT_GT(onLine, 0);
  EXPECT_EQ(between, 0);

  const char kReleaseTitle[] = "ＤＷＧ出力";
  static const char kExportTitle[] = "ＤＸＦファイル保存";
  auto release = [] { return FindWindowA(nullptr, "ＤＷＧ出力"); };
  const std::string saved = s.Dir() + "/saved14.dwg";
  const std::string winSaved = winpath::ToWindows(saved);
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  std::string saveTitle;
  bool r2000Greyed = false, r14Checked = false;
  ASSERT_TRUE(s.Run({
      SaveAsStep(clicks, &saveTitle),
      Step{"the DWG name", [&saveTitle, winSaved] { return TypeAndReturn(saveTitle, winSaved); },
           [&] {
             HWND d = release();
             if (!d || !IsWindowVisible(d)) return false;
             r2000Greyed = !IsWindowEnabled(GetDlgItem(d, 1104));
             r14Checked = IsDlgButtonChecked(d, 1103) == BST_CHECKED;
             return true;
           }},
      // A click on the greyed R2000 changes nothing.
      Step{"R2000", [&] { return ControlClick(release(), kReleaseTitle, 1104, 6, 5, "sleep 0.3"); },
           [&] { return IsDlgButtonChecked(release(), 1103) == BST_CHECKED; }},
      Step{"the release's OK", [&] { return ControlClick(release(), kReleaseTitle, IDOK, 10, 6); },
           [&] { return !release() && FindWindowA(nullptr, kExportTitle); }},
      // (The export's warning box is answered by the script.)
      Step{"the export's OK", [] { return ControlClick(FindWindowA(nullptr, kExportTitle), kExportTitle, 11, 8, 6); },
           [saved] { return !FindWindowA(nullptr, kExportTitle) && std::ifstream(saved).good(); }, 60},
  })) << ShownBoxes();
  EXPECT_TRUE(r2000Greyed);
  EXPECT_TRUE(r14Checked);
  const std::string checked =
      CommandOutput("/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/engine/dwg/tests/data/check_dwg.py' '" + saved + "' 2>&1");
  EXPECT_EQ(checked.substr(0, 9), "ok AC1014") << checked;

  const std::string r2000 = s.Dir() + "/later2000.dwg";
  MakeCross(r2000, "AC1015");
  RefusedOnOpen(s, r2000, "Unsupported version (unknown)", true);

  // The conversion offers what the older build writes: no R2000; its
  // DWG R13, the last type, is written through the older export's name.
  const std::string r13 = s.Dir() + "/converted13.dwg";
  std::vector<std::string> offered;
  script::OnFileDialog("変換元", winpath::ToWindows(dwg));
  script::OnFileDialog("変換先", [&offered, r13](script::FileRequest& r) {
    for (const auto& f : r.filters) offered.push_back(f.first);
    r.path = winpath::ToWindows(r13);
    r.filterIndex = DWORD(r.filters.size());
    return true;
  });
  EXPECT_EQ(host::ConvertDrawing(nullptr), 1) << ShownBoxes();
  EXPECT_EQ(offered.size(), 6u);
  for (const std::string& f : offered) EXPECT_EQ(f.find("R2000"), std::string::npos) << f;
  std::ifstream converted(r13, std::ios::binary);
  char head[7] = {};
  converted.read(head, 6);
  EXPECT_STREQ(head, "AC1012");
}

TEST(X11Convix, TheOlderEngineOpensAndSavesR14AndRefusesR2000) {
  InChild("convix-older", true, OpenAndSaveThroughTheOlderEngine);
}

// A click at a control of a top-level window of that title.
std::string ClickAt(const char* title, int id) {
  HWND top = FindWindowA(nullptr, title);
  HWND c = top ? DialogControl(top, id) : nullptr;
  if (!c) return "";
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(top, &wr);
  const RECT a = present::ShownArea(top);
  return ShownWindow(title, "D") + "xdotool mousemove --window $D " + N(r.left + 6 - wr.left - a.left) + " " +
         N(r.top + 6 - wr.top - a.top) + " sleep 0.2 click 1";
}

// ﾌｧｲﾙ → DXF/DWG変換 through real input: the source's name typed in the
// first dialog, the target's type chosen in the second's list and its name
// typed over the one offered; true once the box says it converted.
bool ConvertThroughTheDialog(Session& s, const std::string& source, const std::string& target, const char* type) {
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "DXF/DWG変換");
  if (clicks.empty()) return false;
  static const char kFrom[] = "DXF/DWG変換 - 変換元", kTo[] = "DXF/DWG変換 - 変換先";
  auto shows = [](const char* title) {
    HWND h = FindWindowA(nullptr, title);
    return h && IsWindowVisible(h);
  };
  auto typeList = [] {
    HWND d = FindWindowA(nullptr, kTo);
    return d && GetDlgItem(d, 1004) ? 1004 : 0x470;
  };
  const size_t shownBefore = script::History().size();
  auto told = [shownBefore] {
    const auto& h = script::History();
    for (size_t i = shownBefore; i < h.size(); ++i)
      if (h[i].text.find("に変換しました") != std::string::npos) return true;
    return false;
  };
  const std::string win = winpath::ToWindows(source), winTarget = winpath::ToWindows(target);
  const std::string kType = type;
  return s.Run({
      Step{"File, DXF/DWG変換", [clicks] { return clicks; }, [shows] { return shows(kFrom); }},
      Step{"the source", [win] { return TypeAndReturn(kFrom, win); }, [shows] { return !shows(kFrom) && shows(kTo); }},
      Step{"open the type list", [typeList] { return ClickAt(kTo, typeList()); },
           [] { return DroppedList() != nullptr; }},
      Step{"choose the type",
           [&s, typeList, kType]() -> std::string {
             HWND list = DroppedList();
             HWND box = GetDlgItem(FindWindowA(nullptr, kTo), typeList());
             const LRESULT at = box ? SendMessageA(box, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(kType.c_str())) : -1;
             RECT item{};
             if (!list || at < 0 || SendMessageA(list, LB_GETITEMRECT, WPARAM(at), LPARAM(&item)) == LB_ERR) return "";
             POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
             ClientToScreen(list, &p);
             p = s.OnScreen(p);
             return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
           },
           [typeList, kType] {
             HWND box = GetDlgItem(FindWindowA(nullptr, kTo), typeList());
             char now[128] = "";
             const LRESULT sel = box ? SendMessageA(box, CB_GETCURSEL, 0, 0) : -1;
             if (sel >= 0) SendMessageA(box, CB_GETLBTEXT, WPARAM(sel), LPARAM(now));
             return !DroppedList() && std::string(now) == kType;
           }},
      // The name offered (the source's, as DXF) erased and the target typed.
      Step{"the target",
           [winTarget] {
             HWND d = FindWindowA(nullptr, kTo);
             const int field = d && GetDlgItem(d, 1003) ? 1003 : 0x480;
             return x11test::KeysFor(winTarget) + ClickAt(kTo, field) +
                    "; xdotool key End key --repeat 160 --delay 5 BackSpace type --delay 30 -- '" + winTarget +
                    "'; sleep 0.3; xdotool key Return";
           },
           told, 60},
  });
}

// ﾌｧｲﾙ → DXF/DWG変換: an R14 DWG chosen as the source, "DXF R14 ﾊﾞｲﾅﾘ" as
// the target's type; the engine writes binary DXF R14 that ezdxf reads
// with the drawing's lines, circle and layer. Then an R12 DWG (the
// engine's fixture writer's) turned into DWG R2000, which passes the
// outside checks, and File → Open of the result paints the plan.
void ConvertR14DwgToBinaryDxf(Session& s) {
  script::OnMessageBox("", IDOK, false);
  const std::string dwg = s.Dir() + "/plan14.dwg", dxf = s.Dir() + "/plan14bin.dxf";
  ASSERT_TRUE(MakeCrossDwg("AC1014", ", {\"type\": \"CIRCLE\", \"center\": [100, 200, 0], \"radius\": 50}", dwg));
  ASSERT_TRUE(ConvertThroughTheDialog(s, dwg, dxf, "DXF R14 ﾊﾞｲﾅﾘ(*.dxf)")) << ShownBoxes();
  // Binary DXF R14 of the drawing, as ezdxf reads it.
  // (ezdxf takes R13 and R14 files up to R2000 as it reads them: the
  // release is read from the bytes.)
  std::ifstream f(dxf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 22), std::string("AutoCAD Binary DXF\r\n\x1a\0", 22));
  EXPECT_NE(bytes.find(std::string("$ACADVER\0\x01\0AC1014\0", 18)), std::string::npos);
  const std::string judge =
      "/usr/bin/python3 -c \"import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "m = doc.modelspace()\n"
      "print(len(m.query('LINE[layer==\\\"WALL\\\"]')), "
      "[round(c.dxf.radius, 6) for c in m.query('CIRCLE')])\" '" +
      dxf + "' 2>&1";
  FILE* p = popen(judge.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char out[256] = {};
  const size_t got = std::fread(out, 1, sizeof out - 1, p);
  pclose(p);
  EXPECT_EQ(std::string(out, got), "2 [50.0]\n");
  // An R12 DWG: a cross on WALL, a circle and a text, into DWG R2000.
  const std::string r12 = s.Dir() + "/plan12.dwg", r2000 = s.Dir() + "/plan12to2000.dwg";
  ASSERT_TRUE(MakeCrossDwg("AC1009",
                           ", {\"type\": \"CIRCLE\", \"center\": [-4500, -6000], \"radius\": 500}, "
                           "{\"type\": \"TEXT\", \"text\": \"R12\", \"insert\": [5000, 5000], \"height\": 500}",
                           r12));
  ASSERT_TRUE(ConvertThroughTheDialog(s, r12, r2000, "DWG R2000(*.dwg)")) << ShownBoxes();
  FILE* c = popen(
      ("/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/engine/dwg/tests/data/check_dwg.py' '" + r2000 + "' 2>&1").c_str(),
      "r");
  ASSERT_NE(c, nullptr);
  char checked[256] = {};
  const size_t n = std::fread(checked, 1, sizeof checked - 1, c);
  pclose(c);
  EXPECT_EQ(std::string(checked, n).substr(0, 9), "ok AC1015") << checked;
  FILE* j =
      popen(("node '" TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs' --lines '" + r2000 + "' 2>&1").c_str(), "r");
  ASSERT_NE(j, nullptr);
  std::string judged;
  for (char buf[512]; std::fgets(buf, sizeof buf, j);) judged += buf;
  pclose(j);
  if (judged.find("no @mlightcad") == std::string::npos || std::getenv("CI")) {
    EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
    EXPECT_NE(judged.find("E LINE 2"), std::string::npos) << judged;
    EXPECT_NE(judged.find("L WALL"), std::string::npos) << judged;
    EXPECT_NE(judged.find("T R12"), std::string::npos) << judged;
  }
  OpenAsProject(s, r2000, "plan12to2000");
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_GE(LivePrims(), 4u);
  ExpectPainted(s, {{"dwg12-open", 3000, 0, 3000, 3000}, {"dwg12-circle", -4000, -6000, -4500, -6000}});
}

TEST(X11Convix, FileDxfDwgConversionTurnsAnR14DwgIntoBinaryDxfAndAnR12DwgIntoR2000) {
  InChild("convix-convert", true, ConvertR14DwgToBinaryDxf);
}

// File → Save As under a DWG name with R12 chosen in the release asked: the
// converter's export dialog confirmed; done once the file is there.
bool SaveAsR12Dwg(Session& s, const std::string& dwg) {
  static const char kRelease[] = "ＤＷＧ出力", kExport[] = "DWGファイル出力";
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  if (clicks.empty()) return s.Fail("no File, Save As: " + BarTexts(s));
  const std::string win = winpath::ToWindows(dwg);
  std::string saveTitle;
  auto release = [] { return ShownWithControl(kRelease, IDOK); };
  return s.Run({
      SaveAsStep(clicks, &saveTitle),
      Step{"the DWG name", [&saveTitle, win] { return TypeAndReturn(saveTitle, win); },
           [release] { return release() != nullptr; }},
      Step{"R12", [release] { return ControlClick(release(), kRelease, 1101, 6, 5); },
           [release] { return IsDlgButtonChecked(release(), 1101) == BST_CHECKED; }},
      Step{"the release's OK", [release] { return ControlClick(release(), kRelease, IDOK, 10, 6); },
           [release] { return !release() && ShownWithControl(kExport, 11); }},
      Step{"the export's OK", [] { return ControlClick(ShownWithControl(kExport, 11), kExport, 11, 8, 6); },
           [dwg] { return !ShownWithControl(kExport, 11) && std::ifstream(dwg).good(); }, 60},
  });
}

// A plan of polylines and a part saved as R12 DWG through File → Save As
// (the converter's own DWG export), then turned into DWG R2000 through
// ﾌｧｲﾙ → DXF/DWG変換 (the engine reading R12): the R2000 file passes the
// outside checks with its polylines, the part's INSERT and its attribute,
// and File → Open of it paints the plan as the R12 file held it.
void SaveR12AndConvertToR2000(Session& s) {
  script::OnMessageBox("", IDOK, false);  // the export's name question, if any
  ASSERT_GE(AddViewLayer("WALL"), 0);
  const short plan = CLI_GetCurPlan();
  ASSERT_EQ(CLI_SetCurLayer(static_cast<short>(CLI_GetLayerIdx(plan, CLI_CountLayer(plan) - 1))), 0);
  auto run = [](std::initializer_list<std::pair<double, double>> points) {
    CLI_SetCurPrim(CLI_InsertPrim());
    bool first = true;
    for (const auto& p : points) {
      if (first)
        CLI_DrawMove(p.first, p.second);
      else
        CLI_DrawLine(p.first, p.second);
      first = false;
    }
  };
  // A closed square and an open run of three points: polylines.
  run({{-6000, -6000}, {-2000, -6000}, {-2000, -2000}, {-6000, -2000}, {-6000, -6000}});
  run({{1000, -6000}, {4000, -6000}, {4000, -3000}});
  // A wall part with an attribute: a block, its INSERT and an ATTRIB.
  std::string type = "TKMD:壁（平面）", def = "TKMD:", width = "TKMD:幅", value = "PD12";
  short t = CLI_GetObjectTypeId(&type[0]);
  if (t == 0) t = CLI_SetObjectType(&type[0], &def[0]);
  ASSERT_NE(t, 0);
  const LONG part = CLI_InsertObject(t);
  ASSERT_GT(part, 0);
  CLI_SetCurObject(part);
  run({{1000, 3000}, {6000, 3000}});
  const short attribute = CLI_SetSystemAttType(CLI_GetCurObjectType(), &width[0]);
  ASSERT_GT(attribute, 0);
  ASSERT_EQ(CLI_SetSystemAttribute(attribute, &value[0], 1, 0, 0), 0);
  CLI_SetCurObject(0);

  const std::string r12 = s.Dir() + "/plan12.dwg", r2000 = s.Dir() + "/plan12to2000.dwg";
  ASSERT_TRUE(SaveAsR12Dwg(s, r12)) << ShownBoxes();
  std::ifstream in(r12, std::ios::binary);
  char head[7] = {};
  in.read(head, 6);
  EXPECT_STREQ(head, "AC1009");
  ASSERT_TRUE(ConvertThroughTheDialog(s, r12, r2000, "DWG R2000(*.dwg)")) << ShownBoxes();

  const std::string checked =
      CommandOutput("/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/engine/dwg/tests/data/check_dwg.py' '" + r2000 + "' 2>&1");
  EXPECT_EQ(checked.substr(0, 9), "ok AC1015") << checked;
  EXPECT_EQ(CommandOutput("/usr/bin/python3 -c \"import sys\nfrom ezdxf.addons.dwg.fileheader import FileHeader\n"
                          "FileHeader(open(sys.argv[1], 'rb').read(), crc_check=True)\" '" +
                          r2000 + "' 2>&1"),
            "");
  const std::string noLibreCad = tekuma_testing::LibreCadMissing();
  if (noLibreCad.empty() || std::getenv("CI")) {
    EXPECT_EQ(noLibreCad + tekuma_testing::LibreCadJudge(r2000), "");
  }
  // LibreDWG finds in both files the two polylines, the part's INSERT and
  // the layer; in R2000 the insert's attributes too (of an R12 file it
  // lists the block's definitions alone).
  for (const std::string& file : {r12, r2000}) {
    SCOPED_TRACE(file);
    const std::string judged =
        CommandOutput("node '" TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs' --lines '" + file + "' 2>&1");
    if (judged.find("no @mlightcad") != std::string::npos && !std::getenv("CI")) {
      break;
    }
    EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
    for (const char* line : {"E POLYLINE2D 2\n", "E INSERT 1\n", "L WALL\n"})
      EXPECT_NE(judged.find(line), std::string::npos) << line << judged;
    if (file == r2000) {
      EXPECT_NE(judged.find("E ATTRIB 2\n"), std::string::npos) << judged;
    }
  }

  OpenAsProject(s, r2000, "plan12to2000");
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(ViewObjectsOf("TKMD:壁（平面）").size(), 1u);
  ExpectPainted(s, {{"r12plan-square", -4000, -6000, -4000, -4000},
                    {"r12plan-square-side", -2000, -4000, -500, -4000},
                    {"r12plan-run", 4000, -4500, 2500, -4500},
                    {"r12plan-part", 3500, 3000, 3500, 4500},
                    {"r12plan-part-end", 5800, 3000, -4000, 4000}});
}

TEST(X11Convix, APlanSavedAsR12DwgTurnsIntoR2000AndOpensAsBefore) {
  InChild("convix-r12plan", true, SaveR12AndConvertToR2000);
}

// ﾌｧｲﾙ → DXF/DWG変換 of ezdxf's drawing of every kind (polylines and
// meshes, attributed inserts, a MINSERT, hatches, splines, lightweight
// polylines, a multiline) into DWG R14: the file's own structure holds,
// ezdxf's DWG reader takes its CRCs, LibreCAD opens and paints it, and
// LibreDWG finds each of those kinds as often as ezdxf does in the source,
// with its layers and texts.
void ConvertRichDxfToDwgR14(Session& s) {
  script::OnMessageBox("", IDOK, false);
  const std::string dxf = s.Dir() + "/rich.dxf", dwg = s.Dir() + "/rich14.dwg";
  ASSERT_EQ(
      std::system(("/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/engine/dxf/tests/data/make_rich.py' '" + dxf + "' R2000 0")
                      .c_str()),
      0)
      << "python3-ezdxf is needed";
  ASSERT_TRUE(ConvertThroughTheDialog(s, dxf, dwg, "DWG R14(*.dwg)")) << ShownBoxes();
  std::ifstream f(dwg, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 6), "AC1014");
  const std::string checked =
      CommandOutput("/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/engine/dwg/tests/data/check_dwg.py' '" + dwg + "' 2>&1");
  EXPECT_EQ(checked.substr(0, 9), "ok AC1014") << checked;
  const std::string crc = CommandOutput(
      "/usr/bin/python3 -c \"import sys\nfrom ezdxf.addons.dwg.fileheader import FileHeader\n"
      "FileHeader(open(sys.argv[1], 'rb').read(), crc_check=True)\" '" +
      dwg + "' 2>&1");
  EXPECT_EQ(crc, "");
  // LibreCAD opens it and paints it.
  const std::string noLibreCad = tekuma_testing::LibreCadMissing();
  if (noLibreCad.empty() || std::getenv("CI")) {
    EXPECT_EQ(noLibreCad + tekuma_testing::LibreCadJudge(dwg), "");
  }
  const std::string judged =
      CommandOutput("node '" TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs' --lines '" + dwg + "' 2>&1");
  if (judged.find("no @mlightcad") != std::string::npos && !std::getenv("CI")) return;
  EXPECT_NE(judged.find("critical 0"), std::string::npos) << judged;
  for (const char* line :
       {"E ATTRIB 2\n", "E HATCH 2\n", "E INSERT 6\n", "E LWPOLYLINE 2\n", "E MLINE 1\n", "E POLYLINE2D 1\n",
        "E POLYLINE3D 1\n", "E SPLINE 2\n", "L DOORS\n", "L WALLS\n", u8"T 日本語の文字\n"})
    EXPECT_NE(judged.find(line), std::string::npos) << line << judged;
}

TEST(X11Convix, FileDxfDwgConversionTurnsEzdxfsRichDrawingIntoDwgR14) {
  InChild("convix-rich14", true, ConvertRichDxfToDwgR14);
}

// The same command answered by scripts: an R13 drawing into ASCII DXF
// R13, a damaged one refused with a box naming it and the engine's reason,
// and a cancelled choice doing nothing.
TEST(X11Convix, TheConversionWritesTheChosenReleaseAndRefusesWithTheReason) {
  char folder[] = "/tmp/tekuma-convert-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  struct Case {
    const char* json;
    DWORD type;  // of the target's list: 5 is DXF R13 ASCII
    int result;
    const char* told;
    const char* release;
  } const cases[] = {
      {R"({"version": "AC1012", "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [5, 5, 0]}]})", 5, 1,
       "に変換しました", "AC1012"},
      {R"({"mutate": ["model_not_in_map"]})", 1, -1, "Handle not found", nullptr},
      {nullptr, 1, 0, nullptr, nullptr},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json ? c.json : "cancelled");
    const std::string dwg = dir + "/d" + std::to_string(++i) + ".dwg", dxf = dir + "/d" + std::to_string(i) + ".dxf";
    if (c.json) {
      const std::string make = "/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/engine/dwg/tests/data/make_dwg.py' --json '" +
                               std::string(c.json) + "' '" + dwg + "'";
      ASSERT_EQ(std::system(make.c_str()), 0) << make;
      script::OnFileDialog("変換元", winpath::ToWindows(dwg));
      script::OnFileDialog("変換先", [&c, dxf](script::FileRequest& r) {
        EXPECT_EQ(r.filters.size(), 9u);
        r.path = winpath::ToWindows(dxf);
        r.filterIndex = c.type;
        return true;
      });
    } else {
      script::OnFileDialog("変換元", [](script::FileRequest&) { return false; });
    }
    std::string box;
    script::OnMessageBox(
        "",
        [&box](const std::string& text, const std::string&, UINT) {
          box = text;
          return IDOK;
        },
        true);
    EXPECT_EQ(host::ConvertDrawing(nullptr), c.result);
    if (c.told) {
      EXPECT_NE(box.find(c.told), std::string::npos) << box;
      EXPECT_NE(box.find(c.release ? "d1.dxf" : "d2.dwg"), std::string::npos) << box;
    } else {
      EXPECT_EQ(box, "");
    }
    std::ifstream f(dxf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (c.release) {
      EXPECT_NE(bytes.find(std::string("$ACADVER\r\n1\r\n") + c.release), std::string::npos) << bytes.substr(0, 200);
    } else {
      EXPECT_EQ(bytes, "");  // nothing written
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A DXF that ezdxf wrote, turned into DWG R14 (the eighth type of the
// target's list): the file's own structure holds and LibreDWG finds its
// line and text.
TEST(X11Convix, TheConversionTurnsAnEzdxfDrawingIntoDwgR14) {
  char folder[] = "/tmp/tekuma-convert-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder, dxf = dir + "/plan.dxf", dwg = dir + "/plan.dwg";
  const std::string make =
      "/usr/bin/python3 -c \"import ezdxf,sys\nd=ezdxf.new('R2000')\nm=d.modelspace()\n"
      "m.add_line((0,0),(5,5))\nm.add_text('PLAN').set_placement((1,1))\nd.saveas(sys.argv[1])\" '" +
      dxf + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "python3-ezdxf is needed";
  script::Reset();  // no answer left over from a test before
  script::OnFileDialog("変換元", winpath::ToWindows(dxf));
  script::OnFileDialog("変換先", [dwg](script::FileRequest& r) {
    r.path = winpath::ToWindows(dwg);
    r.filterIndex = 8;
    return true;
  });
  std::string box;
  script::OnMessageBox(
      "",
      [&box](const std::string& text, const std::string&, UINT) {
        box = text;
        return IDOK;
      },
      true);
  EXPECT_EQ(host::ConvertDrawing(nullptr), 1) << box;
  EXPECT_NE(box.find("に変換しました"), std::string::npos) << box;
  std::ifstream f(dwg, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 6), "AC1014");
  const std::string checked =
      CommandOutput("/usr/bin/python3 '" TEKUMA_SOURCE_DIR "/engine/dwg/tests/data/check_dwg.py' '" + dwg + "' 2>&1");
  EXPECT_EQ(checked.substr(0, 9), "ok AC1014") << checked;
  const std::string judged =
      CommandOutput("node '" TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs' --lines '" + dwg + "' 2>&1");
  if (judged.find("no @mlightcad") == std::string::npos || std::getenv("CI")) {
    EXPECT_NE(judged.find("E LINE 1"), std::string::npos) << judged;
    EXPECT_NE(judged.find("T PLAN"), std::string::npos) << judged;
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

void OpenFxdThroughTheDialog(Session& s) {
  script::OnMessageBox("", IDOK, false);
  const std::string fxd = s.Dir() + "/cross.fxd";
  ASSERT_TRUE(MakeDwg(s, fxd)) << "python3-ezdxf is needed";
  std::string listed;
  ASSERT_TRUE(OpenThroughDialog(s, fxd, "Flexa/Modano入力", "FlxHouse", "2F", &listed))
      << ShownBoxes() << ViewProject();
  CTkmdView* v = APP_GetView();
  ASSERT_TRUE(v && CLI_SetCurProject(v->m_windowId) == 0);
  EXPECT_EQ(LivePrims(), 3u);
  s.ViewWindow()->ZoomRect(-8000, -8000, 8000, 8000);
  InvalidateRect(v->m_hWnd, nullptr, TRUE);
  UpdateWindow(v->m_hWnd);  // painted at the new zoom before the screenshot
  const auto [onLine, between] = InkAt(s, "fxd-open", Pictured(s, 0, 3000), Pictured(s, 3000, 3000));
  EXPECT_GT(onLine, 0);
  EXPECT_EQ(between, 0);
  RefusedByItsDialog(s, s.Dir() + "/late.fxd", "Flexa/Modanoファイルのフォーマットが正しくありません");
}

TEST(X11Convix, FileOpenOfAnFxdDrawingRunsTheFlxDialogAndPaintsTheNewPlan) {
  InChild("convix-fxd", true, OpenFxdThroughTheDialog);
}

const char kFlxTitle[] = "Flexa/Modanoファイル出力";

bool FlxDialogShown() {
  HWND h = FindWindowA(nullptr, kFlxTitle);
  return h && IsWindowVisible(h);
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The export dialog's bottom row: label 1005, field 1002 and button 1003
// (client coordinates of the dialog), how wide the label's text is in the
// label's font, and where the label is in a screenshot of the dialog.
struct BottomRow {
  std::string label;
  LONG textWidth = 0;
  RECT label1005{}, edit{}, button{}, client{}, shownLabel{};
};
bool MeasureRow(BottomRow* row) {
  HWND dlg = FindWindowA(nullptr, kFlxTitle);
  HWND label = dlg ? GetDlgItem(dlg, 1005) : nullptr;
  if (!label) return false;
  auto rectOf = [dlg](int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  row->label1005 = rectOf(1005);
  row->edit = rectOf(1002);
  row->button = rectOf(1003);
  GetClientRect(dlg, &row->client);
  RECT wr{};
  GetWindowRect(dlg, &wr);
  const RECT a = present::ShownArea(dlg);
  GetWindowRect(label, &row->shownLabel);
  OffsetRect(&row->shownLabel, -wr.left - a.left, -wr.top - a.top);
  char text[128] = "";
  GetWindowTextA(label, text, sizeof text);
  row->label = text;
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(label, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  row->textWidth = size.cx;
  return true;
}

// File → Save As of a drawn plan under an fxd name: the save dialog lists
// the FLX type, the FLX export dialog opens and its OK writes the drawing,
// which the exchange library reads back with the plan's layer and line.
void SaveFlxThroughSaveAs(Session& s) {
  const LONG at = AddViewLayer("Wall");
  ASSERT_GE(at, 0);
  const short plan = CLI_GetCurPlan();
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
  const std::string png = s.Dir() + "/flx.png";
  Picture pic;
  BottomRow row;
  const bool ran = s.Run({
      Step{"File, Save As", [clicks] { return clicks; },
           [&] {
             found = OpenLists(s);
             return found.items.find("(*.fxd)") != std::string::npos;
           }},
      Step{"the file's name", [&found, winFxd] { return TypeAndReturn(found.title, winFxd); }, FlxDialogShown},
      Step{"the dialog as shown",
           [png] { return ShownWindow(kFlxTitle, "D", true) + "sleep 0.5; import -window \"$D\" '" + png + "'"; },
           [&] { return MeasureRow(&row) && ReadPng(png, &pic); }},
      Step{"OK", [] { return AtControl(11, "", kFlxTitle); }, [fxd] { return !FlxDialogShown() && Exists(fxd); }},
  });
  ASSERT_TRUE(ran) << ShownBoxes() << found.items;
  EXPECT_NE(found.items.find("Flexa Plus/Modanoﾌｧｲﾙ(*.fxd)|"), std::string::npos) << found.items;
  // DWG and DXF have their writers too.
  EXPECT_NE(found.items.find("DWGﾌｧｲﾙ(*.dwg)|"), std::string::npos) << found.items;
  EXPECT_NE(found.items.find("DXFﾌｧｲﾙ(*.dxf)|"), std::string::npos) << found.items;
  EXPECT_TRUE(Exists(s.Dir() + "/plan.fxl"));
  EXPECT_FALSE(Exists(s.Dir() + "/plan.dwg"));
  // The label of the name to change holds the FLX member's whole text on
  // one line, clear of the field and the button beside it.
  EXPECT_EQ(row.label, "変更するFlexa/Modanoﾚｲﾔ名:");
  EXPECT_LE(row.textWidth, row.label1005.right - row.label1005.left);
  RECT both;
  EXPECT_FALSE(IntersectRect(&both, &row.label1005, &row.edit));
  EXPECT_FALSE(IntersectRect(&both, &row.edit, &row.button));
  EXPECT_LE(row.button.right, row.client.right);
  // On the screen the text reaches into the label's right half (a label
  // too narrow broke it after "変更する" and clipped the rest).
  RECT right = row.shownLabel;
  right.left = (right.left + right.right) / 2;
  EXPECT_GT(InkIn(pic, right, pic.At(2, 2)), 0);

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

// The ZEPLO converter beside it: File → Open of a ZEPLO drawing, a layer
// renamed in "ＺＥＰＬＯ入力" by clicks and typing, OK; the plan paints and
// the name is kept in the layer table beside the drawing; Save As writes it
// back.
void OpenZeploThroughTheDialog(Session& s) {
  const std::string make = "/usr/bin/python3 '" + std::string(TEKUMA_SOURCE_DIR) +
                           "/plugins/zeplo/tests/data/make_zeplo.py' write '" + s.Dir() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << "python3 is needed";
  const std::string path = s.Dir() + "/plan.zeplo", win = winpath::ToWindows(path);
  const char* title = "ＺＥＰＬＯ入力";
  const std::string clicks = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(clicks.empty()) << BarTexts(s);
  Found found;
  std::vector<std::string> rows;
  auto rowsNow = [title] {
    std::vector<std::string> out;
    HWND d = FindWindowA(nullptr, title);
    for (LRESULT i = 0; d && i < SendDlgItemMessageA(d, 1138, LB_GETCOUNT, 0, 0); ++i) {
      char line[300] = {};
      SendDlgItemMessageA(d, 1138, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
      out.push_back(line);
    }
    return out;
  };
  const bool ran = s.Run({
      Step{"File, Open", [clicks] { return clicks; },
           [&] {
             found = OpenLists(s);
             return found.items.find("(*.kmd") != std::string::npos;
           }},
      Step{"the drawing's name", [&found, win] { return TypeAndReturn(found.title, win); },
           [title] { return ImportShown(title); }},
      // The first row (layer 1, "壁" from the table) chosen, renamed.
      Step{"the first layer", [title] { return AtControl(1138, "", title); },
           [title] { return FieldOf(1046, title) == "壁"; }},
      Step{"its new name", [title] { return AtControl(1046, "Wall", title); },
           [title] { return FieldOf(1046, title) == "Wall"; }},
      Step{"change", [title] { return AtControl(1000, "", title); },
           [&] {
             rows = rowsNow();
             return !rows.empty() && rows[0] == "1" + std::string(29, ' ') + "Wall";
           }},
      Step{"project name", [title] { return AtControl(1044, "ZHouse", title); },
           [title] { return FieldOf(1044, title) == "ZHouse"; }},
      Step{"drawing name", [title] { return AtControl(1045, "Z1", title); },
           [title] { return FieldOf(1045, title) == "Z1"; }},
      Step{"OK", [title] { return AtControl(11, "", title); },
           [title] { return !ImportShown(title) && ViewProject() == "ZHouse|Z1"; }},
  });
  ASSERT_TRUE(ran) << ShownBoxes() << ViewProject();
  EXPECT_NE(found.items.find("ZEPLOﾌｧｲﾙ(*.zeplo)|"), std::string::npos) << found.items;
  CTkmdView* v = APP_GetView();
  ASSERT_TRUE(v && CLI_SetCurProject(v->m_windowId) == 0);
  EXPECT_EQ(LivePrims(), 9u);
  s.ViewWindow()->ZoomRect(-50, -50, 250, 250);
  InvalidateRect(v->m_hWnd, nullptr, TRUE);
  UpdateWindow(v->m_hWnd);
  const auto [onLine, clear] = InkAt(s, "zeplo-open", Pictured(s, 100, 50), Pictured(s, 150, 150));
  EXPECT_GT(onLine, 0);
  EXPECT_EQ(clear, 0);
  std::ifstream table(s.Dir() + "/plan.zetzl", std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
  EXPECT_NE(kept.find("Wall\t\t\t\t1\n"), std::string::npos) << kept;

  // Save As back under a ZEPLO name: "ＺＥＰＬＯ出力", OK; the file decodes
  // to the same lines, circles and arcs (colours and line types go through
  // the settings files, which this folder lacks).
  const std::string back = s.Dir() + "/back.zeplo", winBack = winpath::ToWindows(back);
  const char* saveTitle = "ＺＥＰＬＯ出力";
  const std::string saveClicks = MenuClicks(s, "ﾌｧｲﾙ", "名前を付けて保存");
  ASSERT_FALSE(saveClicks.empty()) << BarTexts(s);
  Found saved;
  ASSERT_TRUE(s.Run({
      Step{"File, Save As", [saveClicks] { return saveClicks; },
           [&] {
             saved = OpenLists(s);
             return saved.items.find("(*.zeplo)") != std::string::npos;
           }},
      Step{"the file's name", [&saved, winBack] { return TypeAndReturn(saved.title, winBack); },
           [saveTitle] { return ImportShown(saveTitle); }},
      Step{"OK", [saveTitle] { return AtControl(11, "", saveTitle); },
           [saveTitle, back] { return !ImportShown(saveTitle) && std::ifstream(back).good(); }},
  })) << ShownBoxes();
  auto geometry = [&s](const std::string& file) {
    std::vector<std::string> out;
    FILE* p = popen(("/usr/bin/python3 '" + std::string(TEKUMA_SOURCE_DIR) +
                     "/plugins/zeplo/tests/data/make_zeplo.py' decode '" + file + "'")
                        .c_str(),
                    "r");
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) {
      std::string l = line;
      if (l.rfind("line ", 0) == 0) {
        // "line L C T x1 y1 x2 y2": the colour and line type left out.
        int layer = 0, c = 0, t = 0;
        double v[4] = {};
        std::sscanf(l.c_str(), "line %d %d %d %lf %lf %lf %lf", &layer, &c, &t, &v[0], &v[1], &v[2], &v[3]);
        char g[200];
        std::snprintf(g, sizeof g, "line %d %g %g %g %g", layer, v[0], v[1], v[2], v[3]);
        out.push_back(g);
      } else if (l.rfind("arc ", 0) == 0) {
        // Angles in whole degrees, as the import reads them (4550 is 45).
        int layer = 0, a = 0, b = 0;
        double v[3] = {};
        std::sscanf(l.c_str(), "arc %d %lf %lf %lf %d %d", &layer, &v[0], &v[1], &v[2], &a, &b);
        char g[200];
        std::snprintf(g, sizeof g, "arc %d %g %g %g %d %d", layer, v[0], v[1], v[2], a / 100, b / 100);
        out.push_back(g);
      } else if (l.rfind("circle ", 0) == 0) {
        out.push_back(l);
      }
    }
    if (p) pclose(p);
    return out;
  };
  const std::vector<std::string> original = geometry(path), written = geometry(back);
  EXPECT_EQ(original.size(), 5u);
  EXPECT_EQ(written, original);
  EXPECT_TRUE(std::ifstream(s.Dir() + "/back.zetzl").good());
}

TEST(X11Convix, FileOpenOfAZeploDrawingRenamesALayerInItsDialogAndPaintsThePlan) {
  InChild("zeplo-open", true, OpenZeploThroughTheDialog);
}
