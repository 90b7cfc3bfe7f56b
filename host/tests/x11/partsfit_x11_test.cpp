// A door that fits into walls, as a person makes and places it on a virtual
// X display: a wall drawn through 建築作図 → 壁; a door part lying in the
// drawing marked as a fitting part through ﾌｧｲﾙ → 登録 → 建具部品登録 (the
// part clicked, the frame's two corners, 終了); the drawing kept as a parts
// group; 部品配置, the group and OK; the door clicked in the parts file and
// then on the wall's lower face: it goes in at the wall's thickness, its
// swing on the side clicked, which python3-pil finds in the screenshot;
// then registered through ｸﾞﾙｰﾌﾟ部品ﾗｲﾌﾞﾗﾘ as a group part of a new group.
// A part found in 部品ｴｸｽﾌﾟﾛｰﾗ by opening its kind and group, previewed,
// and placed by 配置 and a click in the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/api/objects.h"
#include "core/api/pickflags.h"
#include "core/api/primcreate.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/commands/fitpartdef.h"
#include "core/io/parts/explorer.h"
#include "core/commands/partsplace.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/menumask.h"
#include "host/tests/x11/session.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/user/propsheet.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

// The live objects of the type in the view's drawing.
std::vector<LONG> OfType(const char* type) {
  std::vector<LONG> out;
  CAD_FileData* f = ViewFile();
  if (!f) return out;
  FileWindowList.SetCurFile(f->GetFileId());
  const short id = CLI_GetObjectTypeId(const_cast<char*>(type));
  for (LONG i = 1; id != 0 && i < CLI_CountObject(); ++i)
    if (CLI_IsValidObject(i) == 1 && CLI_SetCurObject(i) == 0 && CLI_GetCurObjectType() == id) out.push_back(i);
  return out;
}

// The live prims of an object of the view's drawing, with their line styles.
std::vector<std::pair<LONG, short>> PrimsOf(LONG object) {
  std::vector<std::pair<LONG, short>> out;
  CAD_FileData* f = ViewFile();
  if (!f) return out;
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    const CAD_PrimRec* r = f->PrimAt(i);
    if (!r || (r->Flags & PRIM_DELETE) || f->SetCurPrim(i) != 0 || f->GetCurPrimObject() != object) continue;
    out.push_back({i, r->LStyle});
  }
  return out;
}

// The extent of a prim's elements' points (two-point kinds and arc centres).
struct Box {
  double x1 = 1e18, y1 = 1e18, x2 = -1e18, y2 = -1e18;
};
Box ExtentOf(LONG prim, char kind) {
  Box b;
  CAD_FileData* f = ViewFile();
  double v[7];
  f->StartPrimTrueData(prim);
  for (char k; (k = f->GetPrimData(v)) != 0;) {
    if (k != kind) continue;
    const int points = kind == 2 ? 2 : 1;
    for (int i = 0; i < points; ++i)
      b.x1 = std::fmin(b.x1, v[2 * i]), b.x2 = std::fmax(b.x2, v[2 * i]), b.y1 = std::fmin(b.y1, v[2 * i + 1]),
      b.y2 = std::fmax(b.y2, v[2 * i + 1]);
  }
  return b;
}

std::string ClickPlanRow(int row) {
  HWND sheet = FindWindowA(nullptr, "部品配置");
  HWND page = sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr;
  HWND list = page ? GetDlgItem(page, 1019) : nullptr;
  RECT item{};
  if (!list || !IsWindowVisible(sheet) || SendMessageA(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&item)) == LB_ERR)
    return "";
  POINT mid{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(list, &mid);
  RECT wr;
  GetWindowRect(sheet, &wr);
  RECT a = present::ShownArea(sheet);
  return ShownWindow("部品配置") + "xdotool mousemove --window $D " + N(mid.x - wr.left - a.left) + " " +
         N(mid.y - wr.top - a.top) + " sleep 0.2 click 1";
}

// The commands that click at the centre of a rectangle (screen
// coordinates) of the top-level window of the title.
std::string ClickIn(const char* title, RECT r) {
  HWND top = FindWindowA(nullptr, title);
  if (!top) return "";
  RECT wr;
  GetWindowRect(top, &wr);
  RECT a = present::ShownArea(top);
  return ShownWindow(title) + "xdotool mousemove --window $D " + N((r.left + r.right) / 2 - wr.left - a.left) + " " +
         N((r.top + r.bottom) / 2 - wr.top - a.top) + " sleep 0.2 click 1";
}

// A tab of the parts library sheet clicked.
Step SheetTab(const char* title, int index, std::function<bool()> done) {
  return Step{"tab " + N(index),
              [title, index] {
                HWND sheet = FindWindowA(nullptr, title);
                HWND tab = sheet ? GetDlgItem(sheet, PSH_TABCONTROL_ID) : nullptr;
                RECT r{};
                if (!tab || !SendMessageA(tab, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)))
                  return std::string();
                MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&r), 2);
                return ClickIn(title, r);
              },
              std::move(done)};
}

// Plain letters typed into a field of the sheet's current page.
Step TypeIntoPage(const char* title, int id, const std::string& text) {
  return Step{"type into " + N(id),
              [title, id, text] {
                HWND sheet = FindWindowA(nullptr, title);
                HWND page = sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr;
                HWND box = page ? GetDlgItem(page, id) : nullptr;
                if (!box) return std::string();
                RECT r;
                GetWindowRect(box, &r);
                return ClickIn(title, r) + " sleep 0.2 type --delay 60 '" + text + "'";
              },
              [title, id, text] {
                HWND sheet = FindWindowA(nullptr, title);
                HWND page = sheet ? PropSheet_GetCurrentPageHwnd(sheet) : nullptr;
                char now[64] = "";
                if (page) GetDlgItemTextA(page, id, now, sizeof now);
                return text == now;
              }};
}

POINT Pictured(Session& s, double x, double y) {
  const POINT v = ViewPoint(s, x, y);
  return s.InView(v.x, v.y);
}

void FitADoor(Session& s) {
  // The wall, long enough for the door.
  double ax = 0, ay = 0, bx = 0, by = 0;
  s.ViewWindow()->ScreenToWorld(80, 330, &ax, &ay);
  s.ViewWindow()->ScreenToWorld(560, 330, &bx, &by);
  ASSERT_GT(bx - ax, 3000);
  ASSERT_TRUE(
      DrawByMenu(s, "建築作図", {"壁"}, {{80, 330}, {560, 330}}, [] { return OfType("TKMD:壁（平面）").size() == 1; }));
  const LONG wall = OfType("TKMD:壁（平面）")[0];
  const std::vector<std::pair<LONG, short>> wallPrims = PrimsOf(wall);
  ASSERT_FALSE(wallPrims.empty());
  const Box faces = ExtentOf(wallPrims[0].first, 2);
  ASSERT_GT(faces.y2 - faces.y1, 10.0) << "the wall has a thickness";

  // The door part in the drawing: a leaf from the hinge up and its swing,
  // as a placed part (TKMD:部品) whose frame is still to be marked.
  CAD_FileData* own = ViewFile();
  ASSERT_NE(own, nullptr);
  const LONG ownId = own->GetFileId();
  double hx = 0, hy = 0;
  s.ViewWindow()->ScreenToWorld(150, 120, &hx, &hy);
  const double W = 900;
  // The person's pick mode: none, so that the frame's corners go where clicked.
  CommandState.PickFlags = PICK_NONE;
  {
    const short type = CLI_GetObjectTypeId(const_cast<char*>("TKMD:部品"));
    ASSERT_GT(type, 0);
    const LONG o = own->InsertObject(type);
    own->SetCurLayerIdx(CurWindow->FindDrawLayer());
    own->SetCurObject(o);
    LONG p = own->InsertPrim();
    own->SetCurPrim(p);
    own->DrawLine(hx, hy, hx, hy + W);
    own->RefreshPrimExtent(p);
    own->SetCurObject(o);
    p = own->InsertPrim();
    own->SetCurPrim(p);
    own->DrawArc(hx, hy, W, 0, 1.570796327, 1.570796327);
    own->RefreshPrimExtent(p);
    own->SetUndo();
    InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  }
  const LONG part = OfType("TKMD:部品").at(0);

  // 建具部品登録: the part, the frame from the hinge's foot to the far top
  // corner of the opening, then 終了.
  std::vector<Step> mark = MenuPathSteps(s, "ﾌｧｲﾙ", {"登録", "建具部品登録"});
  ASSERT_FALSE(mark.empty());
  mark.back().done = [] { return CommandState.Command == &FitPartDefCom; };
  mark.push_back(ClicksInView(s, "the part", {ViewPoint(s, hx, hy + W / 2)}, [] { return FitPartDefCom.m_step == 1; }));
  mark.push_back(ClicksInView(s, "the frame's corners", {ViewPoint(s, hx, hy - 100), ViewPoint(s, hx + W, hy)},
                              [] { return FitPartDefCom.m_step == 3; }));
  mark.push_back(ButtonStep(s, "配置基準点の指定", "終了", [part] { return PrimsOf(part).size() == 7; }));
  ASSERT_TRUE(s.Run(mark));
  int frames = 0;
  for (const auto& p : PrimsOf(part)) frames += p.second == 14;
  EXPECT_EQ(frames, 1) << "one frame prim in line style 14";
  EscapeCommand(s);

  // The drawing kept as the parts group "平面系 ドア" of the parts folder, the
  // door taken out of the person's drawing again.
  const std::string folder = winpath::LinuxOf(CustmData.GetPartsDir());
  std::system(("mkdir -p '" + folder + "'").c_str());
  {
    const std::vector<std::pair<LONG, short>> prims = PrimsOf(part);
    CAD_ProjectInfo info, kept;
    own->GetInfo(&info);
    kept = info;
    std::snprintf(info.Name, sizeof info.Name, "%s", "平面系 ドア");
    own->SetInfo(&info);
    ASSERT_EQ(own->SaveProjectFile(winpath::ToWindows(folder + "/door.kmp").c_str()), 0);
    own->SetInfo(&kept);
    for (const auto& p : prims) own->DeletePrim(p.first);
    InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  }

  // 部品配置, the group, OK; the door clicked in the parts file.
  std::vector<Step> open = MenuPathSteps(s, "汎用作図", {"部品配置"});
  ASSERT_FALSE(open.empty());
  open.back().done = [] { return FindWindowA(nullptr, "部品配置") != nullptr; };
  open.push_back(Step{"the group in the plan list", [] { return ClickPlanRow(0); },
                      [] {
                        HWND sheet = FindWindowA(nullptr, "部品配置");
                        return sheet && IsWindowEnabled(GetDlgItem(sheet, IDOK));
                      }});
  open.push_back(ButtonStep(s, "部品配置", "OK", [ownId] {
    return !TopShows("部品配置") && ViewFile() && ViewFile()->GetFileId() != ownId;
  }));
  ASSERT_TRUE(s.Run(open));
  ASSERT_TRUE(s.Run({ClicksInView(s, "pick the door", {ViewPoint(s, hx, hy + W / 2)}, [ownId] {
    return ViewFile() && ViewFile()->GetFileId() == ownId && PartsPlaceCom.m_step == 1;
  })}));
  EXPECT_EQ(PartsPlaceCom.m_mode, 1) << "a fitting part";

  // Onto the wall's lower face, then a click: the door goes into the wall.
  const double mid = (ax + bx) / 2;
  const POINT onFace = ViewPoint(s, mid, faces.y1);
  const size_t parts = OfType("TKMD:部品").size();
  ASSERT_TRUE(s.Run({ClicksInView(s, "the door on the wall's lower face", {onFace},
                                  [parts] { return OfType("TKMD:部品").size() == parts + 1; })}));
  const LONG placed = OfType("TKMD:部品").back();
  Box frame, swing;
  for (const auto& p : PrimsOf(placed)) {
    if (p.second == 14) frame = ExtentOf(p.first, 2);
    const Box arc = ExtentOf(p.first, 5);
    if (arc.x1 < 1e17) swing = arc;
  }
  EXPECT_NEAR(frame.y1, faces.y1, 1e-6) << "a jamb at the lower face";
  EXPECT_NEAR(frame.y2, faces.y2, 1e-6) << "a jamb at the upper face";
  EXPECT_GT(frame.x2 - frame.x1, 0.8 * W);
  // Within a pixel or two of the lower face: the hinge was drawn on the
  // frame's upper edge, which was clicked.
  const double pixel = std::fabs(bx - ax) / 480;
  EXPECT_NEAR(swing.y1, faces.y1, 3 * pixel) << "the swing's centre on the clicked, lower face";

  // The screenshot: the leaf stands below the wall, where it was clicked,
  // and there is no ink at the mirror point above it.
  EscapeCommand(s);
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  const double leafX = swing.x1;
  // The leaf runs from the hinge away from the wall, W long.
  const double down = faces.y1 - W * 0.7, up = faces.y2 + W * 0.7;
  const std::vector<int> ink = InkNear(s, "fitted", s.InView(700, 600),
                                       {Pictured(s, leafX, down), Pictured(s, leafX, up), Pictured(s, mid, faces.y1)});
  ASSERT_EQ(ink.size(), 3u) << "python3-pil read the screenshot";
  EXPECT_GT(ink[0], 0) << "the leaf below the wall";
  EXPECT_EQ(ink[1], 0) << "nothing above it";
  EXPECT_GT(ink[2], 0) << "the wall's face";

  // The door registered as a group part of a new group: ｸﾞﾙｰﾌﾟ部品ﾗｲﾌﾞﾗﾘ
  // with the door selected, the sheet's fifth page, the group's and the
  // file's names, OK; a click where the part goes, its name, Return.
  CLI_ResetSelect();
  CLI_SelectObject(placed);
  CLI_StartSelectObject();
  ASSERT_EQ(CLI_GetSelectObject(), placed);
  APP_UpdateMenuMask(1);  // as a selection by the mouse does
  std::vector<Step> group = MenuPathSteps(s, "ﾌｧｲﾙ", {"登録", "ｸﾞﾙｰﾌﾟ部品ﾗｲﾌﾞﾗﾘ"});
  ASSERT_FALSE(group.empty());
  group.back().done = [] { return FindWindowA(nullptr, "ｸﾞﾙｰﾌﾟ部品登録") != nullptr; };
  group.push_back(SheetTab("ｸﾞﾙｰﾌﾟ部品登録", 4, [] {
    HWND sheet = FindWindowA(nullptr, "ｸﾞﾙｰﾌﾟ部品登録");
    return sheet && PropSheet_GetCurrentPageHwnd(sheet) == PropSheet_IndexToHwnd(sheet, 4);
  }));
  group.push_back(TypeIntoPage("ｸﾞﾙｰﾌﾟ部品登録", 109, "Doors"));
  group.push_back(TypeIntoPage("ｸﾞﾙｰﾌﾟ部品登録", 1156, "doors"));
  group.push_back(ButtonStep(s, "ｸﾞﾙｰﾌﾟ部品登録", "OK", [ownId] {
    return !TopShows("ｸﾞﾙｰﾌﾟ部品登録") && ViewFile() && ViewFile()->GetFileId() != ownId;
  }));
  group.push_back(ClicksInView(s, "where the part goes", {POINT{300, 200}},
                               [] { return FindWindowA(nullptr, "部品属性入力") != nullptr; }));
  group.push_back(Step{"the part's name", [] { return TypeAndReturn("部品属性入力", "Door"); },
                       [] { return !TopShows("部品属性入力") && CLI_CountGroup() == 1; }});
  ASSERT_TRUE(s.Run(group));
  const std::string made = folder + "/doors.KMP";
  FILE* file = std::fopen(made.c_str(), "rb");
  EXPECT_NE(file, nullptr) << "the new group's parts file";
  if (file) std::fclose(file);
  const LONG g = CLI_GetGroupId(static_cast<LONG>(0));
  char name[64] = {};
  CLI_GetGroupName(g, name);
  EXPECT_STREQ(name, "Group_Parts");
  int n = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  std::string partName;
  if (CLI_GetObjectSystemAttr(CLI_GetGroupSystemObject(g), &n, &attrs) == 0)
    for (int i = 0; i < n; ++i)
      if (std::string(attrs[i].Name) == "部品名") partName = attrs[i].Value;
  EXPECT_EQ(partName, "Door");
}

// ----- The parts explorer --------------------------------------------------------

HWND ExplorerTree() {
  HWND d = PARTS_ExplorerWindow();
  return d ? GetDlgItem(d, 1161) : nullptr;
}

// The item of the text anywhere in the explorer's tree (null when none).
HTREEITEM ItemTexted(const std::string& text, HTREEITEM parent = nullptr) {
  HWND tree = ExplorerTree();
  if (!tree) return nullptr;
  HTREEITEM i = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
  for (; i;
       i = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
    char buf[128] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = i;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    if (text == buf) return i;
    if (HTREEITEM below = ItemTexted(text, i)) return below;
  }
  return nullptr;
}

// A click (or two) on the text of the explorer's item.
Step ClickItem(const std::string& text, int clicks, std::function<bool()> done) {
  return Step{"the explorer's " + text,
              [text, clicks] {
                HTREEITEM item = ItemTexted(text);
                HWND tree = ExplorerTree();
                // Scrolled into sight, as a person scrolls the tree.
                if (item) SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
                RECT r{};
                *reinterpret_cast<HTREEITEM*>(&r) = item;
                if (!item || !SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
                  return std::string();
                MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&r), 2);
                std::string c = ClickIn("部品ｴｸｽﾌﾟﾛｰﾗ", r);
                if (clicks == 2) c += " click 1";
                return c;
              },
              std::move(done)};
}

void ExploreAndPlace(Session& s) {
  // A parts file of one named part, a desk, in the parts folder.
  CAD_FileData* own = ViewFile();
  ASSERT_NE(own, nullptr);
  const std::string folder = winpath::LinuxOf(CustmData.GetPartsDir());
  std::system(("mkdir -p '" + folder + "'").c_str());
  {
    CLI_ObjectTypeAttrTag sys{};
    std::snprintf(sys.Name, sizeof sys.Name, "%s", "部品名");
    std::snprintf(sys.Value, sizeof sys.Value, "%s", "机");
    ASSERT_GT(CLI_CreateObjectStart(const_cast<char*>("TKMD:部品"), 1, 0, &sys, nullptr, const_cast<char*>("PARTS:")),
              0);
    double xs[5] = {0, 1200, 1200, 0, 0}, ys[5] = {0, 0, 700, 700, 0};
    ASSERT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
    CLI_CreateObjectEnd();
    CAD_ProjectInfo info, kept;
    own->GetInfo(&info);
    kept = info;
    std::snprintf(info.Name, sizeof info.Name, "%s", "平面系 家具");
    own->SetInfo(&info);
    ASSERT_EQ(own->SaveProjectFile(winpath::ToWindows(folder + "/kagu.kmp").c_str()), 0);
    own->SetInfo(&kept);
    for (LONG p = 0; p < own->CountPrim(); ++p) own->DeletePrim(p);
  }
  const size_t parts = OfType("TKMD:部品").size();

  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"部品ｴｸｽﾌﾟﾛｰﾗ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return PARTS_ExplorerWindow() && IsWindowVisible(PARTS_ExplorerWindow()); };
  steps.push_back(ClickItem("平面系", 2, [] {
    HTREEITEM group = ItemTexted("家具");
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = group;
    return group && SendMessageA(ExplorerTree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  }));
  steps.push_back(ClickItem("家具", 2, [] { return ItemTexted("机") != nullptr; }));
  steps.push_back(
      ClickItem("机", 1, [] { return IsWindowEnabled(GetDlgItem(PARTS_ExplorerWindow(), 1166)) != FALSE; }));
  if (!s.Run(steps)) {
    Picture shot;
    s.Screenshot("explorer-failed", &shot);
    FAIL() << "the explorer's steps";
  }

  // Ink in the preview: python3-pil on the explorer's own picture.
  HWND dlg = PARTS_ExplorerWindow();
  RECT pr, wr;
  GetWindowRect(GetDlgItem(dlg, 109), &pr);
  GetWindowRect(dlg, &wr);
  const RECT a = present::ShownArea(dlg);
  const std::string png = s.Dir() + "/explorer.png";
  ASSERT_TRUE(s.Do("the explorer's picture",
                   "sleep 0.3; " + ShownWindow("部品ｴｸｽﾌﾟﾛｰﾗ") + "import -window $D '" + png + "'",
                   [] { return true; }));
  const std::string count = CommandOutput(
      "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
      "l,t,r,b=[int(v) for v in sys.argv[2:6]]\nprint(sum(1 for x in range(l,r) for y in range(t,b) if "
      "sum(im.getpixel((x,y)))<200))\" '" +
      png + "' " + N(pr.left - wr.left - a.left + 5) + " " + N(pr.top - wr.top - a.top + 5) + " " +
      N(pr.right - wr.left - a.left - 5) + " " + N(pr.bottom - wr.top - a.top - 5));
  EXPECT_GT(std::atoi(count.c_str()), 50) << "the desk's outline in the preview";

  // 配置, then a click in the drawing places the desk.
  ASSERT_TRUE(s.Run({Step{"配置",
                          [] {
                            RECT r;
                            GetWindowRect(GetDlgItem(PARTS_ExplorerWindow(), 1166), &r);
                            return ClickIn("部品ｴｸｽﾌﾟﾛｰﾗ", r);
                          },
                          [] { return CommandState.Command == &PartsExplorerCom && PartsExplorerCom.m_step == 1; }},
                     ClicksInView(s, "the desk placed", {POINT{250, 250}},
                                  [parts] { return OfType("TKMD:部品").size() == parts + 1; })}));
  EscapeCommand(s);
}

TEST(X11PartsFit, ADoorMarkedAsAFittingPartGoesIntoTheWallAtItsThickness) { InChild("partsfit", true, FitADoor); }

TEST(X11PartsFit, APartFoundInTheExplorerIsPreviewedAndPlaced) { InChild("partsexp", true, ExploreAndPlace); }

}  // namespace
