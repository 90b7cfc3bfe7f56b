// The parts library: parts files saved by the program itself into the parts
// folder, chosen on the sheet of command 391, opened in the drawing view
// with the shared settings file, a part picked there and placed into the
// project the view showed before, at the angle, scale and mirror asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/selection.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/commands/tests/readerplan.h"
#include "core/commands/tests/viewfixture.h"
#include "core/database/projectfile.h"
#include "core/database/quietproject.h"
#include "core/commands/fitpartdef.h"
#include "core/commands/drawdispatch.h"
#include "core/commands/dtp.h"
#include "core/io/filedialog.h"
#include "core/io/parts/dropplace.h"
#include "core/io/parts/explorer.h"
#include "core/io/parts/groupparts.h"
#include "core/io/parts/partslib.h"
#include "core/commands/partsplace.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/menumask.h"
#include "core/shell/partscatalog.h"
#include "core/shell/projects.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include <iterator>
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/user/propsheet.h"
#include "platform/user/script.h"

namespace {

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) out.push_back(e->d_name);
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class Parts : public cmdtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    partsDir_ = winpath::LinuxOf(CustmData.GetPartsDir());
    std::system(("mkdir -p '" + partsDir_ + "'").c_str());
  }
  // A parts file of the group: a 20 x 10 box with its lower left corner at
  // (100, 100), a text at its centre and a hatch-free fill outline, in one
  // object; base points as given. Saved by the program, then taken out of
  // the view's project again, which keeps a line of its own.
  std::string MakePartsFile(const char* file, const char* projectName,
                            std::vector<std::pair<double, double>> bases = {}) {
    CAD_FileData& f = Current();
    const LONG before = f.CountPrim();
    CLI_ObjectTypeAttrTag none{};
    const LONG o =
        CLI_CreateObjectStart(const_cast<char*>("TKMD:一般"), 0, 0, &none, nullptr, const_cast<char*>("一般:"));
    EXPECT_GT(o, 0);
    double xs[5] = {1000, 3000, 3000, 1000, 1000}, ys[5] = {1000, 1000, 2000, 2000, 1000};
    EXPECT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
    char text[] = "WC";
    CLI_CreatePrimText(2000, 1500, 0, text, 2, 2, 0, 0);
    for (auto& b : bases) CLI_CreatePrimPoint(b.first, b.second, 0, 0);
    CLI_CreateObjectEnd();
    CAD_ProjectInfo info;
    f.GetInfo(&info);
    CAD_ProjectInfo kept = info;
    std::snprintf(info.Name, sizeof info.Name, "%s", projectName);
    f.SetInfo(&info);
    const std::string path = partsDir_ + "/" + file;
    EXPECT_EQ(f.SaveProjectFile(Win(path).c_str()), 0);
    f.SetInfo(&kept);
    for (LONG p = before; p < f.CountPrim(); ++p) f.DeletePrim(p);
    return path;
  }
  // The next sheet chooses the group of that name on the plan page.
  void ChoosesGroup(const char* group, const char* caption = "部品配置") {
    script::OnDialog(caption, [group](HWND sheet) {
      HWND page = PropSheet_IndexToHwnd(sheet, 0);
      HWND list = GetDlgItem(page, 1019);
      LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(group));
      SendMessageA(list, LB_SETCURSEL, WPARAM(at), 0);
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(1019, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      PostMessageA(sheet, WM_COMMAND, IDOK, 0);
    });
  }
  // The person's own project: a line, so that it is work to keep.
  void OwnWork() {
    AddLine(0, 0, 5, 0);
    Current().SetEditFlag(1);
    if (CTkmdDoc* d = view_->GetDocument()) d->SetModifiedFlag(TRUE);
    own_ = CurFile->GetFileId();
  }
  // The live prims' elements of the view's project, without the person's line.
  std::vector<std::vector<Element>> Placed() {
    std::vector<std::vector<Element>> out;
    for (LONG p : LivePrims()) {
      std::vector<Element> e = Elements(p, true);
      if (e.size() == 1 && e[0].kind == 2 && e[0].v[2] == 5) continue;
      out.push_back(e);
    }
    return out;
  }
  std::string partsDir_;
  LONG own_ = 0;
};

// The plan page lists the groups of the fixed order first, each once, the
// others after them in catalog order.
TEST_F(Parts, ThePlanPageListsTheFixedNamesFirst) {
  MakePartsFile("a.kmp", "平面系 木");
  MakePartsFile("b.kmp", "平面系 机");
  MakePartsFile("c.kmp", "平面系 ユニットバス");
  MakePartsFile("d.kmp", "平面系 木");
  MakePartsFile("e.kmp", "製図記号");
  PartsCatalog.Scan();
  PARTS_ListedGroup g[8];
  const int n = PARTS_ListGroups(1, g, 8);
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(g[0].Name, "ユニットバス");
  EXPECT_STREQ(g[1].Name, "木");
  std::vector<std::string> rest = {g[2].Name, g[3].Name};
  EXPECT_EQ(std::count(rest.begin(), rest.end(), "木"), 1);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), "机"), 1);
  ASSERT_EQ(PARTS_ListGroups(4, g, 8), 1);
  EXPECT_STREQ(g[0].Name, "製図記号");
}

// A person chooses a group on the sheet; the parts file comes into the view
// with the shared tables, the part is picked there, and each click places
// a copy into the person's project, which comes back into the view; undo
// takes the last copy away.
TEST_F(Parts, AChosenPartIsPlacedIntoTheOwnProjectAndUndoTakesItAway) {
  OwnWork();
  MakePartsFile("wc.kmp", "平面系 便所");
  ChoosesGroup("便所");
  Menu(391);
  ASSERT_EQ(CommandState.Command, &PartsPlaceCom);
  ASSERT_NE(CurFile->GetFileId(), own_) << "the parts file shows in the view";
  EXPECT_TRUE(Shown(1780));
  Click(2000, 1000);  // on the box's lower edge
  ASSERT_EQ(CurFile->GetFileId(), own_) << "the person's project is back";
  ASSERT_EQ(CommandState.Command, &PartsPlaceCom);
  EXPECT_TRUE(Shown(1781));
  // The command keeps the angle and scale set last: upright and full size,
  // as the program starts with them.
  double upright[2] = {0, 1};
  PartsPlaceCom.SetParam(upright);
  Click(0, 0);
  double params[2] = {90, 2};
  PartsPlaceCom.SetParam(params);
  Click(50, 50);
  std::vector<std::vector<Element>> placed = Placed();
  ASSERT_EQ(placed.size(), 4u);  // two copies of a box and a text
  // The first copy's box is centred on (0, 0).
  bool first = false, second = false;
  for (auto& p : placed)
    for (auto& e : p) {
      if (e.kind == 2 && std::fabs(e.v[0] + 1000) < 1e-6 && std::fabs(e.v[1] + 500) < 1e-6) first = true;
      // Turned by 90 degrees and doubled about (50, 50): the lower left
      // corner (-2000, -1000) from the centre goes to (1050, -1950).
      if (e.kind == 2 && std::fabs(e.v[0] - 1050) < 1e-6 && std::fabs(e.v[1] + 1950) < 1e-6) second = true;
    }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  Menu(211);  // undo
  EXPECT_EQ(Placed().size(), 2u);
}

// The placement geometry: base points, anchors, angle, scale and mirror,
// the point of the part that lands on the click and the attributes written.
TEST_F(Parts, ThePlacementPutsThePartsPointOnTheClick) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> bases;
    double angle, scale;
    int mirrorX;
    double dragX, dragY;  // from the click, 0 for no drag
    double wantX, wantY;  // where the box's lower left corner goes, clicked at (0, 0)
    const char* anchor;
  };
  const Case cases[] = {
      {"centre", {}, 0, 1, 0, 0, 0, -1000, -500, "中中"},
      {"one base point", {{1000, 1000}}, 0, 1, 0, 0, 0, 0, 0, "中中"},
      {"two base points 0.0005 apart are one", {{1000, 1000}, {1000.0005, 1000.0005}}, 0, 1, 0, 0, 0, 0, 0, "中中"},
      {"base point scaled", {{3000, 2000}}, 0, 2, 0, 0, 0, -4000, -2000, "中中"},
      {"centre turned", {}, 180, 1, 0, 0, 0, 1000, 500, "中中"},
      {"drag to the upper left", {}, 0, 1, 0, -2000, 2000, -2000, 0, "右下"},
      {"drag up, turned: the world offset names the anchor", {}, 90, 1, 0, 0, 2000, 500, 0, "中下"},
      {"mirrored", {}, 0, 1, 1, 0, 0, 1000, -500, "中中"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case in a project of its own where the part lies.
    for (LONG p : LivePrims()) Current().DeletePrim(p);
    MakePartsFile("g.kmp", "平面系 g", c.bases);
    ASSERT_EQ(Current().LoadProjectFile(Win(partsDir_ + "/g.kmp").c_str(), 1), 0);
    CommandState.Command = &PartsPlaceCom;
    CAD_CommandState = 1;
    PartsPlaceCom.Id(391);
    PartsPlaceCom.Init();
    double params[2] = {c.angle, c.scale};
    PartsPlaceCom.SetParam(params);
    ASSERT_EQ(PartsPlaceCom.LButtonUp(2000, 1000), 1);
    ASSERT_EQ(PartsPlaceCom.m_step, 1);
    APP_SetMirrorX(c.mirrorX);
    const LONG count = Current().CountPrim();
    PartsPlaceCom.LButtonDown(0, 0);
    if (c.dragX || c.dragY) PartsPlaceCom.LButtonDownMove(c.dragX, c.dragY);
    PartsPlaceCom.LButtonUp(0, 0);
    APP_SetMirrorX(0);
    bool found = false, pointCarried = false;
    LONG object = -1;
    for (LONG p = count; p < Current().CountPrim(); ++p) {
      if (Current().PrimAt(p)->Flags & PRIM_DELETE) continue;
      for (auto& e : Elements(p, true)) {
        if (e.kind == 9) pointCarried = true;
        double x1 = e.v[0], y1 = e.v[1], x2 = e.v[2], y2 = e.v[3];
        if (e.kind == 2 && ((std::fabs(x1 - c.wantX) < 2e-3 && std::fabs(y1 - c.wantY) < 2e-3) ||
                            (std::fabs(x2 - c.wantX) < 2e-3 && std::fabs(y2 - c.wantY) < 2e-3))) {
          found = true;
          Current().SetCurPrim(p);
          object = Current().GetCurPrimObject();
        }
      }
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(pointCarried) << "base points stay in the parts file";
    ASSERT_GT(object, 0);
    ASSERT_EQ(CLI_SetCurObject(object), 0);
    char type[64] = {};
    CLI_GetObjectTypeName(CLI_GetCurObjectType(), type);
    EXPECT_STREQ(type, "TKMD:部品");
    int n = 0;
    CLI_ObjectTypeAttrTag* attrs = nullptr;
    ASSERT_EQ(CLI_GetObjectSystemAttr(object, &n, &attrs), 0);
    std::string anchor;
    for (int i = 0; i < n; ++i)
      if (std::string(attrs[i].Name) == "基準点") anchor = attrs[i].Value;
    EXPECT_EQ(anchor, c.anchor);
  }
}

// The parts settings file: every parts file opened takes its tables; the
// save of a parts file by the shell replaces it whole, through a temporary
// file beside it that does not stay; a damaged one is said, naming it, and
// none of its tables is taken.
TEST_F(Parts, ThePartsSettingsFileGivesEveryPartsFileItsTables) {
  const std::string path = MakePartsFile("s.kmp", "平面系 設定");
  char set[MAX_PATH];
  QPR_PartsSettingPath(set, sizeof set, true);
  const std::string setLinux = winpath::LinuxOf(set);
  // The user's copy, not the program's folder, which other users share.
  EXPECT_EQ(setLinux, kernel::ConfigFolder() + "/qzPlugins/Parts.Set");
  // The file goes when the test ends, whole or not.
  struct Gone {
    std::string path;
    ~Gone() { std::remove(path.c_str()); }
  } gone{setLinux};
  std::remove(setLinux.c_str());
  // The tables of another project: its first colour renamed.
  CAD_ColorStruct c{};
  ASSERT_EQ(CLI_GetColor(LONG(0), &c), 0);
  const CAD_ColorStruct own = c;
  std::snprintf(c.Name, sizeof c.Name, "%s", "部品色");
  c.Red = 12, c.Green = 34, c.Blue = 56;
  ASSERT_EQ(CLI_ModifyColor(&c), 0);
  ASSERT_EQ(Current().SaveSetFile(set), 0);
  ASSERT_EQ(CLI_ModifyColor(const_cast<CAD_ColorStruct*>(&own)), 0);

  auto openedColour = [&](CAD_ColorStruct* out) {
    const int r = PARTS_OpenPartsFile(Win(path).c_str());
    CLI_SetCurProject(0);
    CLI_GetColor(LONG(0), out);
    return r;
  };
  CAD_ColorStruct got{};
  ASSERT_EQ(openedColour(&got), 1);
  EXPECT_STREQ(got.Name, "部品色");
  EXPECT_EQ(got.Blue, 56);

  // The shell's save of the parts file writes its tables into the settings
  // file, leaving nothing beside it.
  const std::vector<std::string> namesBefore = Names(setLinux.substr(0, setLinux.rfind('/')));
  got.Red = 99;
  ASSERT_EQ(CLI_ModifyColor(&got), 0);
  Current().SetEditFlag(1);
  ASSERT_EQ(APP_SaveProject(103), 0);
  EXPECT_EQ(Names(setLinux.substr(0, setLinux.rfind('/'))), namesBefore) << "no temporary file is left";
  CAD_FileData check;
  ASSERT_EQ(check.LoadSetFile(set), 0);

  // Cut short, the file is refused whole and said.
  {
    std::ifstream in(setLinux, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ofstream(setLinux, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  }
  std::string said;
  script::OnMessageBox("", [&](const std::string& text, const std::string&, UINT) {
    said = text;
    return IDOK;
  });
  Menu(101);  // a new project in the view, so that the parts file opens anew
  ASSERT_EQ(openedColour(&got), 1);
  EXPECT_NE(said.find(set), std::string::npos) << said;
  EXPECT_NE(said.find("読み込めません"), std::string::npos) << said;
  // None of the damaged file's tables is taken.
  EXPECT_EQ(got.Red, own.Red);
  EXPECT_STREQ(got.Name, own.Name);
}

// A group part (a group with its system object) is placed whole: a new
// group holding copies of its objects and of its system object, centred on
// the click as one box.
TEST_F(Parts, AGroupPartIsPlacedWholeAsANewGroup) {
  CAD_FileData& f = Current();
  char name[] = "組";
  const LONG group = CLI_CreateGroup(name);
  ASSERT_GT(group, 0);
  CLI_ObjectTypeAttrTag none{};
  for (double x0 : {1000.0, 2000.0}) {
    const LONG o =
        CLI_CreateObjectStart(const_cast<char*>("TKMD:一般"), 0, 0, &none, nullptr, const_cast<char*>("一般:"));
    ASSERT_GT(o, 0);
    double xs[5] = {x0, x0 + 1000, x0 + 1000, x0, x0}, ys[5] = {1000, 1000, 2000, 2000, 1000};
    ASSERT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
    CLI_CreateObjectEnd();
    ASSERT_EQ(CLI_SetCurObject(o), 0);
    ASSERT_EQ(CLI_SetGroupObject(group), 0);
  }
  ASSERT_EQ(CLI_SetGroupAttr(group, 0, nullptr), 0);
  for (LONG p = 0; p < f.CountPrim(); ++p) f.RefreshPrimExtent(p);  // as the first paint measures them
  ASSERT_GE(CLI_GetGroupSystemObject(group), 0);
  const LONG groups = CLI_CountGroup();

  CommandState.Command = &PartsPlaceCom;
  CAD_CommandState = 1;
  PartsPlaceCom.Id(391);
  PartsPlaceCom.Init();
  ASSERT_EQ(PartsPlaceCom.LButtonUp(1500, 1000), 1);
  ASSERT_EQ(PartsPlaceCom.m_step, 1);
  EXPECT_EQ(PartsPlaceCom.m_groupFlag, 1);
  const LONG count = f.CountPrim();
  double upright[2] = {0, 1};  // whatever angle and scale were set last
  PartsPlaceCom.SetParam(upright);
  PartsPlaceCom.LButtonDown(0, 0);
  PartsPlaceCom.LButtonUp(0, 0);
  EXPECT_EQ(CLI_CountGroup(), groups + 1);
  // The two boxes' outer corners, the group box centred on (0, 0).
  bool left = false, right = false;
  int placed = 0;
  for (LONG p = count; p < f.CountPrim(); ++p) {
    if (f.PrimAt(p)->Flags & PRIM_DELETE) continue;
    ++placed;
    for (auto& e : Elements(p, true)) {
      if (e.kind != 2) continue;
      left = left || (std::fabs(e.v[0] + 1000) < 1e-6 && std::fabs(e.v[1] + 500) < 1e-6);
      right = right || (std::fabs(e.v[0] - 1000) < 1e-6 && std::fabs(e.v[1] - 500) < 1e-6);
    }
  }
  EXPECT_EQ(placed, 3) << "the two boxes and the prim of the group's system object";
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
  // The new group carries a system object of its own: it is a group part again.
  EXPECT_GE(CLI_GetGroupSystemObject(CLI_GetGroupId(CLI_CountGroup() - 1)), 0);
}

// The sheet remembers the entry chosen last by its place in the list; when
// the list has no entry there any more nothing is chosen, and OK keeps the
// sheet open rather than hand on a path that names no file.
TEST_F(Parts, OkWithoutAGroupKeepsTheSheetOpen) {
  MakePartsFile("k1.kmp", "平面系 棚");
  const std::string second = MakePartsFile("k2.kmp", "平面系 机");
  script::OnDialog("部品配置", [&](HWND sheet) {
    HWND page = PropSheet_IndexToHwnd(sheet, 0);
    HWND list = GetDlgItem(page, 1019);
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(1019, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  Menu(391);
  ASSERT_NE(CommandState.Command, &PartsPlaceCom);
  std::remove(second.c_str());
  bool okOffered = true, stayed = false;
  script::OnDialog("部品配置", [&](HWND sheet) {
    okOffered = IsWindowEnabled(GetDlgItem(sheet, IDOK)) != FALSE;
    SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    stayed = IsWindow(sheet) && IsWindowVisible(sheet);
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  int boxes = 0;
  script::OnMessageBox(
      "",
      [&](const std::string&, const std::string&, UINT) {
        ++boxes;
        return IDOK;
      },
      false);
  Menu(391);
  EXPECT_FALSE(okOffered) << "nothing is chosen";
  EXPECT_TRUE(stayed);
  EXPECT_EQ(boxes, 0) << "nothing was opened and refused";
  EXPECT_NE(CommandState.Command, &PartsPlaceCom);
  script::Reset();
}

// PartMode 0 gives every placed prim the current colour; 1 keeps the part's own.
TEST_F(Parts, PartModeChoosesBetweenTheCurrentAndThePartsOwnColour) {
  CAD_FileData& f = Current();
  MakePartsFile("c.kmp", "平面系 色");
  ASSERT_EQ(f.LoadProjectFile(Win(partsDir_ + "/c.kmp").c_str(), 1), 0);
  CAD_ColorStruct other{};
  ASSERT_EQ(CLI_GetColor(LONG(2), &other), 0);
  ASSERT_NE(other.Id, CLI_GetCurColor());
  for (LONG p : LivePrims()) {
    f.SetCurPrim(p);
    f.SetCurPrimColor(other.Id);
  }
  const uint8_t kept = CustmData.GetPartMode();
  for (uint8_t mode : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(mode));
    CustmData.SetPartMode(mode);
    CommandState.Command = &PartsPlaceCom;
    CAD_CommandState = 1;
    PartsPlaceCom.Id(391);
    PartsPlaceCom.Init();
    ASSERT_EQ(PartsPlaceCom.LButtonUp(2000, 1000), 1);
    const LONG count = f.CountPrim();
    PartsPlaceCom.LButtonDown(0, 0);
    PartsPlaceCom.LButtonUp(0, 0);
    int placed = 0;
    for (LONG p = count; p < f.CountPrim(); ++p) {
      if (f.PrimAt(p)->Flags & PRIM_DELETE) continue;
      ++placed;
      EXPECT_EQ(f.PrimAt(p)->Color, mode == 0 ? CLI_GetCurColor() : other.Id);
    }
    EXPECT_EQ(placed, 2);
  }
  CustmData.SetPartMode(kept);
}

// A parts file that is no project is said and leaves no record behind.
TEST_F(Parts, AnUnreadablePartsFileIsSaid) {
  std::ofstream(partsDir_ + "/bad.kmp") << "not a project";
  const LONG windows = FileWindowList.CountWindow();
  std::string said;
  script::OnMessageBox("", [&](const std::string& text, const std::string&, UINT) {
    said = text;
    return IDOK;
  });
  EXPECT_EQ(PARTS_OpenPartsFile(Win(partsDir_ + "/bad.kmp").c_str()), 0);
  EXPECT_EQ(said, "読み込めません。");
  EXPECT_EQ(FileWindowList.CountWindow(), windows);
}

// Cancelling the sheet ends the command.
TEST_F(Parts, CancellingTheSheetEndsTheCommand) {
  script::OnDialog("部品配置", IDCANCEL);
  Menu(391);
  EXPECT_NE(CommandState.Command, &PartsPlaceCom);
}

}  // namespace

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The texts of the new-group page typed as a person types them.
void TypeInto(HWND page, int id, const char* text) {
  SetDlgItemTextA(page, id, text);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

}  // namespace

// A new group on the fifth page: OK only with both names; a file name that
// is there already is refused and the sheet stays; OK makes the parts file
// (name, comment, date), which then opens in the view.
TEST_F(Parts, ANewGroupMakesAPartsFileThatOpens) {
  MakePartsFile("old.kmp", "平面系 既存");
  OwnWork();
  std::string said;
  script::OnMessageBox(
      "",
      [&](const std::string& text, const std::string&, UINT) {
        said = text;
        return IDOK;
      },
      false);
  bool stayed = false;
  script::OnDialog("ｸﾞﾙｰﾌﾟ部品登録", [&](HWND sheet) {
    PropSheet_SetCurSel(sheet, nullptr, 4);
    HWND page = PropSheet_IndexToHwnd(sheet, 4);
    TypeInto(page, 109, "ドア");
    TypeInto(page, 1156, "old");
    SendMessageA(sheet, WM_COMMAND, IDOK, 0);
    stayed = IsWindow(sheet) && IsWindowVisible(sheet);
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  });
  CLI_SelectPrim(LivePrims().front());
  Menu(161);
  EXPECT_EQ(said, "指定されたファイル名は既に存在しています");
  EXPECT_TRUE(stayed);
  EXPECT_NE(CommandState.Command, &GroupPartsCom) << "cancelled";
  EXPECT_EQ(CurFile->GetFileId(), own_);

  std::string top, date;
  bool okBare = true, okOneName = true, okBoth = false;
  script::OnDialog("ｸﾞﾙｰﾌﾟ部品登録", [&](HWND sheet) {
    PropSheet_SetCurSel(sheet, nullptr, 4);
    HWND page = PropSheet_IndexToHwnd(sheet, 4);
    char text[128] = {};
    GetDlgItemTextA(page, 99, text, sizeof text);
    top = text;
    GetDlgItemTextA(page, 110, text, sizeof text);
    date = text;
    TypeInto(page, 109, "");
    TypeInto(page, 1156, "");
    okBare = IsWindowEnabled(GetDlgItem(sheet, IDOK)) != FALSE;
    TypeInto(page, 109, "ドア");
    okOneName = IsWindowEnabled(GetDlgItem(sheet, IDOK)) != FALSE;
    TypeInto(page, 1156, "door");
    TypeInto(page, 1167, "片開き");
    okBoth = IsWindowEnabled(GetDlgItem(sheet, IDOK)) != FALSE;
    PostMessageA(sheet, WM_COMMAND, IDOK, 0);
  });
  CLI_SelectPrim(LivePrims().front());
  Menu(161);
  EXPECT_EQ(top, "新規に作成する部品ｸﾞﾙｰﾌﾟ名及びﾌｧｲﾙ名を入力して下さい");
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[4], '/');
  EXPECT_EQ(date[7], '/');
  EXPECT_FALSE(okBare);
  EXPECT_FALSE(okOneName);
  EXPECT_TRUE(okBoth);
  ASSERT_TRUE(Exists(partsDir_ + "/door.KMP")) << "the new group's parts file";
  EXPECT_EQ(CommandState.Command, &GroupPartsCom);
  ASSERT_NE(CurFile->GetFileId(), own_) << "the new parts file shows in the view";
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  EXPECT_STREQ(info.Name, "平面系 ドア");
  EXPECT_STREQ(info.Comment, "片開き");
  EXPECT_EQ(std::string(info.Date), date);
  EXPECT_EQ(PARTS_IsPartsFileActive(), 1);
  Current();
  EXPECT_GE(CurWindow->GetDrawLayer(), 0) << "the new group has a layer to draw on";
  script::Reset();
}

// A group part: the sheet's group opened, a drag far to the upper right
// puts the part's lower left corner on the press point; the group
// "Group_Parts" holds the object and the loose prim, its system object the
// attributes; the parts file and Parts.Set are saved. The close box of the
// attribute dialog registers nothing.
TEST_F(Parts, AGroupPartIsRegisteredIntoThePartsFile) {
  const std::string file = MakePartsFile("grp.kmp", "平面系 組部品");
  OwnWork();
  CLI_ObjectTypeAttrTag none{};
  const LONG o =
      CLI_CreateObjectStart(const_cast<char*>("TKMD:一般"), 0, 0, &none, nullptr, const_cast<char*>("一般:"));
  ASSERT_GT(o, 0);
  double xs[5] = {1000, 2000, 2000, 1000, 1000}, ys[5] = {1000, 1000, 1500, 1500, 1000};
  ASSERT_GE(CLI_CreatePrimPolyLine(5, xs, ys, 0, 0), 0);
  CLI_CreateObjectEnd();
  const LONG loose = AddLine(1000, 1600, 2000, 1600);
  for (LONG p = 0; p < Current().CountPrim(); ++p) Current().RefreshPrimExtent(p);
  CLI_ResetSelect();
  CLI_SelectObject(o);
  CLI_SelectPrim(loose);
  char set[MAX_PATH];
  QPR_PartsSettingPath(set, sizeof set, true);
  std::remove(winpath::LinuxOf(set).c_str());
  ChoosesGroup("組部品", "ｸﾞﾙｰﾌﾟ部品登録");
  Menu(161);
  ASSERT_EQ(CommandState.Command, &GroupPartsCom);
  ASSERT_NE(CurFile->GetFileId(), own_);
  const LONG groups = CLI_CountGroup();

  // The close box: nothing registered.
  script::OnDialog("部品属性入力", [](HWND dlg) {
    SetDlgItemTextA(dlg, 113, "閉じた");
    PostMessageA(dlg, WM_CLOSE, 0, 0);
  });
  GroupPartsCom.LButtonDown(0, 0);
  GroupPartsCom.LButtonUp(0, 0);
  EXPECT_EQ(CLI_CountGroup(), groups);
  EXPECT_EQ(CommandState.Command, &GroupPartsCom);

  script::OnDialog("部品属性入力", [](HWND dlg) {
    SetDlgItemTextA(dlg, 113, "扉");
    SetDlgItemTextA(dlg, 114, "製作所");
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
  GroupPartsCom.LButtonDown(0, 0);
  GroupPartsCom.LButtonDownMove(100000, 100000);
  GroupPartsCom.LButtonUp(0, 0);
  ASSERT_EQ(CLI_CountGroup(), groups + 1);
  const LONG group = CLI_GetGroupId(CLI_CountGroup() - 1);
  char name[64] = {};
  CLI_GetGroupName(group, name);
  EXPECT_STREQ(name, "Group_Parts");
  const LONG system = CLI_GetGroupSystemObject(group);
  ASSERT_GE(system, 0);
  int n = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  ASSERT_EQ(CLI_GetObjectSystemAttr(system, &n, &attrs), 0);
  EXPECT_EQ(n, 12);
  std::string partName = "<none>", url = "<none>";
  for (int i = 0; i < n; ++i) {
    if (std::string(attrs[i].Name) == "部品名") partName = attrs[i].Value;
    if (std::string(attrs[i].Name) == "URL") url = attrs[i].Value;
  }
  EXPECT_EQ(partName, "扉");
  EXPECT_EQ(url, "");
  // The box and the line, their lower left corner on the press point.
  double x1 = 1e9, y1 = 1e9;
  int lines = 0;
  CurFile->StartGroupPrim(group);
  std::vector<LONG> prims;
  for (LONG p; (p = CurFile->GetGroupPrim()) >= 0;) prims.push_back(p);
  CurFile->StartGroupObject(group);
  std::vector<LONG> objects;
  for (LONG g; (g = CurFile->GetGroupObject()) >= 0;) objects.push_back(g);
  for (LONG obj : objects) {
    if (obj == system) continue;
    CLI_StartObjectPrim(obj);
    for (LONG p; (p = CLI_GetObjectPrim()) >= 0;) prims.push_back(p);
  }
  for (LONG p : prims)
    for (auto& e : Elements(p, true))
      if (e.kind == 2) {
        ++lines;
        x1 = std::fmin(x1, std::fmin(e.v[0], e.v[2])), y1 = std::fmin(y1, std::fmin(e.v[1], e.v[3]));
      }
  EXPECT_EQ(lines, 5) << "the box's four sides and the loose line";
  EXPECT_NEAR(x1, 0, 1e-6);
  EXPECT_NEAR(y1, 0, 1e-6);
  EXPECT_NE(CommandState.Command, &GroupPartsCom) << "the registration ends the command";
  EXPECT_TRUE(Exists(winpath::LinuxOf(set))) << "the shared tables saved with the parts file";
  // The saved parts file holds the group.
  const LONG quiet = QPR_OpenProjectQuiet(Win(file).c_str());
  ASSERT_GT(quiet, 0);
  QPR_SetCurProject(quiet);
  EXPECT_EQ(CLI_CountGroup(), groups + 1);
  QPR_CloseProjectQuiet(0, quiet);
  script::Reset();
}

// A parts file that cannot be written: the registration says so, keeps the
// group and the file's old date, and writes no Parts.Set.
TEST_F(Parts, ARegistrationThatCannotBeSavedWritesNoPartsSettings) {
  MakePartsFile("lost.kmp", "平面系 消える");
  OwnWork();
  const LONG loose = AddLine(1000, 1600, 2000, 1600);
  Current().RefreshPrimExtent(loose);
  CLI_ResetSelect();
  CLI_SelectPrim(loose);
  char set[MAX_PATH];
  QPR_PartsSettingPath(set, sizeof set, true);
  std::remove(winpath::LinuxOf(set).c_str());
  ChoosesGroup("消える", "ｸﾞﾙｰﾌﾟ部品登録");
  Menu(161);
  ASSERT_EQ(CommandState.Command, &GroupPartsCom);
  ASSERT_NE(CurFile->GetFileId(), own_);
  // Its folder gone under it.
  CurFile->SetFileName(Win(partsDir_ + "/gone/lost.kmp").c_str());
  CAD_ProjectInfo before;
  CurFile->GetInfo(&before);
  std::strcpy(before.Date, "1999/01/02");
  CurFile->SetInfo(&before);
  const LONG groups = CLI_CountGroup();
  std::string said;
  script::OnMessageBox(
      "",
      [&](const std::string& text, const std::string&, UINT) {
        said = text;
        return IDOK;
      },
      false);
  script::OnDialog("部品属性入力", [](HWND dlg) {
    SetDlgItemTextA(dlg, 113, "棚");
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
  GroupPartsCom.LButtonDown(0, 0);
  GroupPartsCom.LButtonUp(0, 0);
  EXPECT_EQ(said, "プロジェクト(データ)が保存できません。");
  EXPECT_EQ(CLI_CountGroup(), groups + 1) << "the group stays in the project";
  CAD_ProjectInfo after;
  CurFile->GetInfo(&after);
  EXPECT_STREQ(after.Date, "1999/01/02");
  EXPECT_FALSE(Exists(winpath::LinuxOf(set))) << "no shared tables without their parts file";
  script::Reset();
}

// Registering into a project that is no parts file saves it to its own
// path and leaves Parts.Set alone.
TEST_F(Parts, APlainProjectSavesWithoutThePartsSettings) {
  OwnWork();
  const std::string path = partsDir_ + "/../plain.kmd";
  ASSERT_EQ(Current().SaveProjectFile(Win(path).c_str()), 0);
  Current().SetFileName(Win(path).c_str());
  char set[MAX_PATH];
  QPR_PartsSettingPath(set, sizeof set, true);
  std::remove(winpath::LinuxOf(set).c_str());
  EXPECT_EQ(PARTS_IsPartsFileActive(), 0);
  EXPECT_EQ(GroupPartsCom.SaveGroupPartsFile(), 0);
  EXPECT_FALSE(Exists(winpath::LinuxOf(set)));
  EXPECT_TRUE(Exists(path));
}

namespace {

// The items under a tree item (the root's with null), with their texts.
std::vector<std::pair<std::string, HTREEITEM>> Children(HWND tree, HTREEITEM parent) {
  std::vector<std::pair<std::string, HTREEITEM>> out;
  HTREEITEM i = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
  for (; i;
       i = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
    char text[128] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = i;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    out.push_back({text, i});
  }
  return out;
}

bool HasButton(HWND tree, HTREEITEM item) {
  TVITEMA it{};
  it.mask = TVIF_CHILDREN | TVIF_HANDLE;
  it.hItem = item;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  return it.cChildren != 0;
}

// The item opened as a person opens it: chosen, then the key "+".
void Open(HWND tree, HTREEITEM item) {
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessageA(tree, WM_KEYDOWN, VK_ADD, 0);
}

// The item of the text under the parent.
HTREEITEM Child(HWND tree, HTREEITEM parent, const std::string& text) {
  for (auto& c : Children(tree, parent))
    if (c.first == text) return c.second;
  return nullptr;
}

}  // namespace

// The explorer opens the way to the parts folder: its sub-folders first,
// sorted, then the kinds of its parts files; a folder of parts files alone
// is expandable, an empty one not; a group part is one node by its name; a
// part chosen shows its preview and offers 配置, a folder chosen after it
// takes both away; a part of no width draws no preview.
TEST_F(Parts, TheExplorerListsFoldersKindsGroupsAndParts) {
  // Parts with names: a desk, a flat line (no height), and a group part.
  CAD_FileData& f = Current();
  auto part = [&](const char* name, std::vector<double> xs, std::vector<double> ys) {
    CLI_ObjectTypeAttrTag sys{};
    std::snprintf(sys.Name, sizeof sys.Name, "%s", "部品名");
    std::snprintf(sys.Value, sizeof sys.Value, "%s", name);
    const LONG o =
        CLI_CreateObjectStart(const_cast<char*>("TKMD:部品"), 1, 0, &sys, nullptr, const_cast<char*>("PARTS:"));
    EXPECT_GT(o, 0);
    EXPECT_GE(CLI_CreatePrimPolyLine(static_cast<int>(xs.size()), xs.data(), ys.data(), 0, 0), 0);
    CLI_CreateObjectEnd();
    return o;
  };
  part("机", {0, 1000, 1000, 0, 0}, {0, 0, 500, 500, 0});
  part("線", {0, 1000}, {0, 0});
  char gname[] = "Group_Parts";
  const LONG group = CLI_CreateGroup(gname);
  CLI_ObjectTypeAttrTag none{};
  for (double x0 : {3000.0, 4000.0}) {
    const LONG o =
        CLI_CreateObjectStart(const_cast<char*>("TKMD:一般"), 0, 0, &none, nullptr, const_cast<char*>("一般:"));
    double xs[5] = {x0, x0 + 500, x0 + 500, x0, x0}, ys[5] = {0, 0, 500, 500, 0};
    CLI_CreatePrimPolyLine(5, xs, ys, 0, 0);
    CLI_CreateObjectEnd();
    CLI_SetCurObject(o);
    CLI_SetGroupObject(group);
  }
  {
    // An object of a type without 部品名, in no group: no part.
    const LONG o =
        CLI_CreateObjectStart(const_cast<char*>("TKMD:一般"), 0, 0, &none, nullptr, const_cast<char*>("一般:"));
    EXPECT_GT(o, 0);
    double xs[2] = {6000, 7000}, ys[2] = {0, 0};
    CLI_CreatePrimPolyLine(2, xs, ys, 0, 0);
    CLI_CreateObjectEnd();
  }
  CLI_ObjectTypeAttrTag gattr{};
  std::snprintf(gattr.Name, sizeof gattr.Name, "%s", "部品名");
  std::snprintf(gattr.Value, sizeof gattr.Value, "%s", "組");
  ASSERT_EQ(CLI_SetGroupAttr(group, 1, &gattr), 0);
  CAD_ProjectInfo info, kept;
  f.GetInfo(&info);
  kept = info;
  std::snprintf(info.Name, sizeof info.Name, "%s", "平面系 家具");
  f.SetInfo(&info);
  ASSERT_EQ(f.SaveProjectFile(Win(partsDir_ + "/kagu.kmp").c_str()), 0);
  f.SetInfo(&kept);
  for (LONG p : LivePrims()) f.DeletePrim(p);
  std::system(("mkdir -p '" + partsDir_ + "/zz' '" + partsDir_ + "/aa' '" + partsDir_ + "/mm'").c_str());
  MakePartsFile("zz/one.kmp", "製図記号");
  // The kinds in the order of their first file, not sorted: その他 would come first.
  MakePartsFile("zz/a.kmp", "立面系 扉");
  MakePartsFile("zz/b.kmp", "その他 鉢");
  // Other files make no parts folder.
  std::ofstream(partsDir_ + "/mm/readme.txt") << "not a part\n";
  MakePartsFile("z1.kmp", "平面系 Z台");
  MakePartsFile("a1.kmp", "平面系 A棚");

  Menu(392);
  HWND dlg = PARTS_ExplorerWindow();
  ASSERT_NE(dlg, nullptr);
  HWND tree = GetDlgItem(dlg, 1161);
  // Down the open way to the parts folder.
  HTREEITEM at = Child(tree, nullptr, "C:");
  ASSERT_NE(at, nullptr);
  std::string rest = winpath::LinuxOf(CustmData.GetPartsDir()).substr(1);
  while (!rest.empty() && at) {
    const size_t slash = rest.find('/');
    at = Child(tree, at, rest.substr(0, slash));
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
  }
  ASSERT_NE(at, nullptr) << "the parts folder is open";
  const auto shown = Children(tree, at);
  std::vector<std::string> texts;
  for (auto& c : shown) texts.push_back(c.first);
  EXPECT_EQ(texts, (std::vector<std::string>{"aa", "mm", "zz", "平面系"}));
  EXPECT_FALSE(HasButton(tree, Child(tree, at, "aa"))) << "an empty folder";
  EXPECT_FALSE(HasButton(tree, Child(tree, at, "mm"))) << "a folder of other files";
  EXPECT_TRUE(HasButton(tree, Child(tree, at, "zz"))) << "a folder of parts files alone";
  Open(tree, Child(tree, at, "zz"));
  texts.clear();
  for (auto& c : Children(tree, Child(tree, at, "zz"))) texts.push_back(c.first);
  EXPECT_EQ(texts, (std::vector<std::string>{"立面系", "その他", "製図記号"})) << "kinds by their first file";
  HTREEITEM symbols = Child(tree, Child(tree, at, "zz"), "製図記号");
  ASSERT_NE(symbols, nullptr);
  EXPECT_NE(Child(tree, symbols, "製図記号"), nullptr) << "a symbol group without a name";

  HTREEITEM plan = Child(tree, at, "平面系");
  texts.clear();
  for (auto& c : Children(tree, plan)) texts.push_back(c.first);
  EXPECT_EQ(texts, (std::vector<std::string>{"A棚", "Z台", "家具"})) << "a kind's groups sorted";
  HTREEITEM kagu = Child(tree, plan, "家具");
  ASSERT_NE(kagu, nullptr);
  Open(tree, kagu);
  texts.clear();
  for (auto& c : Children(tree, kagu)) texts.push_back(c.first);
  EXPECT_EQ(texts, (std::vector<std::string>{"机", "線", "組"})) << "the group part once, by its name";
  EXPECT_TRUE(GetUpdateRect(tree, nullptr, FALSE)) << "drawn again once the group is open";

  HWND place = GetDlgItem(dlg, 1166);
  EXPECT_FALSE(IsWindowEnabled(place));
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Child(tree, kagu, "机")));
  EXPECT_TRUE(IsWindowEnabled(place));
  ASSERT_EQ(PARTS_PreviewShapes().size(), 4u) << "the desk's four sides";
  {
    // The preview painted: black where its lines are.
    HWND preview = GetDlgItem(dlg, 109);
    UpdateWindow(dlg);
    UpdateWindow(preview);
    HDC dc = GetDC(preview);
    const PARTS_PreviewShape& side = PARTS_PreviewShapes()[0];
    EXPECT_EQ(GetPixel(dc, (side.V[0] + side.V[2]) / 2, (side.V[1] + side.V[3]) / 2), RGB(0, 0, 0));
    ReleaseDC(preview, dc);
  }
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Child(tree, kagu, "線")));
  EXPECT_TRUE(PARTS_PreviewShapes().empty()) << "nothing to scale";
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Child(tree, kagu, "組")));
  EXPECT_EQ(PARTS_PreviewShapes().size(), 8u) << "both boxes of the group";
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Child(tree, at, "mm")));
  EXPECT_FALSE(IsWindowEnabled(place));
  EXPECT_TRUE(PARTS_PreviewShapes().empty());

  // 配置: the desk is placed where clicked.
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Child(tree, kagu, "机")));
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(1166, BN_CLICKED), reinterpret_cast<LPARAM>(place));
  Current();
  ASSERT_EQ(CommandState.Command, &PartsExplorerCom);
  EXPECT_EQ(PartsExplorerCom.m_step, 1);
  const size_t before = LivePrims().size();
  Click(0, 0);
  EXPECT_EQ(LivePrims().size(), before + 1);

  // Opened again, the folder is made anew: the same children, and what was
  // opened below them (zz's kinds and groups, the desk's group's parts) gone.
  const LRESULT items = SendMessageA(tree, TVM_GETCOUNT, 0, 0);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(at));
  SendMessageA(tree, WM_KEYDOWN, VK_SUBTRACT, 0);
  Open(tree, at);
  texts.clear();
  for (auto& c : Children(tree, at)) texts.push_back(c.first);
  EXPECT_EQ(texts, (std::vector<std::string>{"aa", "mm", "zz", "平面系"}));
  EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), items - 9) << "zz's three kinds and groups, the desk's parts";
  EXPECT_NE(Child(tree, Child(tree, at, "平面系"), "家具"), nullptr);
  EXPECT_TRUE(IsWindowVisible(tree)) << "the tree shows again after its items changed";
  SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(PARTS_ExplorerWindow(), nullptr);
}

namespace {

// A group's parts as a whole load of its file into a temporary project
// finds them: every object with a live prim, of a group with a system
// object that object alone, one part for each attribute 部品名 of its
// system attributes; sorted by name, objects of one name in their order.
std::vector<std::pair<std::string, LONG>> PartsByWholeLoad(const std::string& path) {
  std::vector<std::pair<std::string, LONG>> out;
  const LONG before = CLI_GetCurWindow();
  const LONG file = CLI_InsertFile(), window = CLI_InsertWindow(file);
  EXPECT_EQ(CLI_SetCurProject(window), 0);
  std::string win = winpath::ToWindows(path);
  if (CLI_Load(&win[0]) == 0)
    for (LONG o = 1; o < CLI_CountObject(); ++o) {
      if (!CLI_IsValidObject(o) || CLI_SetCurObject(o) != 0) continue;
      const LONG group = CLI_GetObjectGroup();
      const LONG system = group > 0 ? CLI_GetGroupSystemObject(group) : -1;
      if (system > 0 && system != o) continue;
      int n = 0;
      CLI_ObjectTypeAttrTag* attrs = nullptr;
      if (CLI_GetObjectSystemAttr(o, &n, &attrs) != 0) continue;
      for (int i = 0; i < n; ++i)
        if (std::string(attrs[i].Name) == "部品名") out.push_back({attrs[i].Value, o});
    }
  CLI_DeleteWindow(window);
  CLI_DeleteFile(file);
  if (before > 0) CLI_SetCurProject(before);
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

}  // namespace

// Opening a group reads its file for its objects alone: the parts shown, by
// name, in order and with their objects, are those a whole load of the file
// finds, for names met twice, a part whose first prim is deleted, one with
// none left, objects that are no part and a group part whose members have
// names of their own. A file cut short is no group; one without its
// points shows no parts, and the explorer goes on.
TEST_F(Parts, AGroupsPartsAreThoseAWholeLoadOfItsFileFinds) {
  CAD_FileData& f = Current();
  auto object = [&](const char* type, const char* name, double x0) {
    CLI_ObjectTypeAttrTag sys{};
    std::snprintf(sys.Name, sizeof sys.Name, "%s", "部品名");
    std::snprintf(sys.Value, sizeof sys.Value, "%s", name ? name : "");
    const LONG o = CLI_CreateObjectStart(const_cast<char*>(type), name ? 1 : 0, 0, &sys, nullptr,
                                         const_cast<char*>(name ? "PARTS:" : "一般:"));
    EXPECT_GT(o, 0);
    std::vector<LONG> prims;
    for (int k = 0; k < 3; ++k) {
      double xs[2] = {x0 + k * 10, x0 + k * 10 + 5}, ys[2] = {0, 100};
      prims.push_back(CLI_CreatePrimPolyLine(2, xs, ys, 0, 0));
    }
    CLI_CreateObjectEnd();
    return std::make_pair(o, prims);
  };
  object("TKMD:部品", "椅子", 0);
  const auto desk = object("TKMD:部品", "机", 1000);
  object("TKMD:一般", nullptr, 2000);
  const auto gone = object("TKMD:部品", "消えた", 3000);
  object("TKMD:部品", "椅子", 4000);
  object("TKMD:部品", "", 5000);
  char gname[] = "Group_Parts";
  const LONG group = CLI_CreateGroup(gname);
  for (auto member : {object("TKMD:一般", nullptr, 6000), object("TKMD:部品", "脚", 7000)}) {
    CLI_SetCurObject(member.first);
    CLI_SetGroupObject(group);
  }
  CLI_ObjectTypeAttrTag gattr{};
  std::snprintf(gattr.Name, sizeof gattr.Name, "%s", "部品名");
  std::snprintf(gattr.Value, sizeof gattr.Value, "%s", "組");
  ASSERT_EQ(CLI_SetGroupAttr(group, 1, &gattr), 0);
  ASSERT_EQ(f.DeletePrim(desk.second[0]), 0);
  for (LONG p : gone.second) ASSERT_EQ(f.DeletePrim(p), 0);
  CAD_ProjectInfo info, kept;
  f.GetInfo(&info);
  kept = info;
  f.SetCondense(0);  // the deleted prims go to the file
  const std::string whole = partsDir_ + "/mix.kmp", cut = partsDir_ + "/cut.kmp", spoilt = partsDir_ + "/spoilt.kmp";
  for (auto [path, name] : {std::pair{whole, "平面系 混合"}, {cut, "平面系 切れた"}, {spoilt, "平面系 壊れた"}}) {
    std::snprintf(info.Name, sizeof info.Name, "%s", name);
    f.SetInfo(&info);
    ASSERT_EQ(f.SaveProjectFile(Win(path).c_str()), 0);
  }
  f.SetInfo(&kept);
  f.SetCondense(1);
  for (LONG p : LivePrims()) f.DeletePrim(p);
  {
    // One cut inside its points, one without its points block.
    auto read = [](const std::string& path) {
      std::ifstream in(path, std::ios::binary);
      return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::vector<char> bytes = read(cut);
    ASSERT_GT(bytes.size(), 2000u);
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 700));
    bytes = read(spoilt);
    CAD_FileData probe;
    probe.Init();
    ASSERT_EQ(probe.LoadProjectObjects(Win(cut).c_str()), CAD_FILE_DAMAGED);
    EXPECT_NE(CAD_FileProblem().find("cut short"), std::string::npos) << CAD_FileProblem();
    // Without its points block: its information still reads.
    size_t at = 0;
    uint16_t tag = 0;
    while (at + 12 <= bytes.size()) {
      uint16_t kind;
      uint32_t size, count;
      std::memcpy(&kind, &bytes[at], 2), std::memcpy(&tag, &bytes[at + 2], 2);
      std::memcpy(&size, &bytes[at + 4], 4), std::memcpy(&count, &bytes[at + 8], 4);
      if (tag == 13) break;
      at += 12 + (kind == 2 ? size : 4 + size_t(size) * count);
    }
    ASSERT_EQ(tag, 13);
    uint32_t size, count;
    std::memcpy(&size, &bytes[at + 4], 4), std::memcpy(&count, &bytes[at + 8], 4);
    bytes.erase(bytes.begin() + static_cast<long>(at),
                bytes.begin() + static_cast<long>(at + 16 + size_t(size) * count));
    std::ofstream(spoilt, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(probe.LoadProjectObjects(Win(spoilt).c_str()), CAD_FILE_DAMAGED);
    EXPECT_NE(CAD_FileProblem().find("missing"), std::string::npos) << CAD_FileProblem();
  }
  const auto expected = PartsByWholeLoad(whole);
  std::vector<std::string> names;
  for (auto& e : expected) names.push_back(e.first);
  ASSERT_EQ(names, (std::vector<std::string>{"", "椅子", "椅子", "机", "組"})) << "the fixture's cases";

  Menu(392);
  HWND dlg = PARTS_ExplorerWindow();
  ASSERT_NE(dlg, nullptr);
  HWND tree = GetDlgItem(dlg, 1161);
  HTREEITEM at = Child(tree, nullptr, "C:");
  std::string rest = winpath::LinuxOf(CustmData.GetPartsDir()).substr(1);
  while (!rest.empty() && at) {
    const size_t slash = rest.find('/');
    at = Child(tree, at, rest.substr(0, slash));
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
  }
  ASSERT_NE(at, nullptr);
  HTREEITEM plan = Child(tree, at, "平面系");
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(Child(tree, plan, "切れた"), nullptr) << "its information cannot be read";
  HTREEITEM bad = Child(tree, plan, "壊れた");
  ASSERT_NE(bad, nullptr);
  Open(tree, bad);
  EXPECT_TRUE(Children(tree, bad).empty());
  HTREEITEM mix = Child(tree, plan, "混合");
  ASSERT_NE(mix, nullptr);
  Open(tree, mix);
  std::vector<std::pair<std::string, LONG>> shown;
  for (auto& c : Children(tree, mix)) {
    TVITEMA it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = c.second;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    shown.push_back({c.first, reinterpret_cast<const PARTS_ExplorerNode*>(it.lParam)->ObjectId});
  }
  EXPECT_EQ(shown, expected);
  // The part taken from the file by its object, as a whole load numbers it.
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Child(tree, mix, "机")));
  EXPECT_EQ(PARTS_PreviewShapes().size(), 2u) << "the desk's two lines left";
  SendMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
}

namespace {

// A reader of the test's own file type: two objects and a loose line, as a
// converter reads a drawing into the project it is given.
int ReadTwoBoxes(char*, LONG, LONG windowId, int mode) {
  if (mode != 3 || cmdtest::NewReaderPlan(windowId, "レイヤ") < 0) return -1;
  CLI_ObjectTypeAttrTag none{};
  for (double x0 : {0.0, 2000.0}) {
    if (CLI_CreateObjectStart(const_cast<char*>("TKMD:一般"), 0, 0, &none, nullptr, const_cast<char*>("一般:")) < 0)
      return -1;
    double xs[5] = {x0, x0 + 1000, x0 + 1000, x0, x0}, ys[5] = {0, 0, 1000, 1000, 0};
    CLI_CreatePrimPolyLine(5, xs, ys, 0, 0);
    CLI_CreateObjectEnd();
  }
  CLI_CreatePrimLine(0, 1500, 3000, 1500, 0, 0);
  return 0;
}

}  // namespace

// A dropped drawing is read by its reader with mode 3 into a quiet project
// and copied whole; the quiet project and the drop's folder are gone after;
// every click places all of it, each object a part with the page's address
// and title. A folder no drop made is left alone, and a file nothing reads
// is said.
TEST_F(Parts, ADroppedDrawingIsPlacedWholeWithItsPage) {
  FileDialogs.RegisterFileType("Test drawing", "*.tst", ReadTwoBoxes, nullptr, 0);
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string dir = winpath::LinuxOf(temp) + "/KMDdropXXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  const std::string file = dir + "/KMDabc.tst";
  std::ofstream(file) << "boxes";
  std::ofstream(dir + "/KMDabc.idx") << "its companion";
  DRW_NoteDropFolder(Win(dir).c_str());
  auto drop = [&](const std::string& path) {
    std::snprintf(DRW_DropTexts[0], sizeof DRW_DropTexts[0], "%s", Win(path).c_str());
    std::snprintf(DRW_DropTexts[1], sizeof DRW_DropTexts[1], "%s", "http://parts.example/door");
    std::snprintf(DRW_DropTexts[2], sizeof DRW_DropTexts[2], "%s", "ドアの頁");
    DRW_DropPending = 1;
    Menu(430);
  };
  const LONG projects = CLI_CountFile();
  drop(file);
  ASSERT_EQ(CommandState.Command, &DropPlaceCom);
  EXPECT_EQ(CLI_CountFile(), projects) << "the quiet project is gone";
  EXPECT_FALSE(Exists(dir)) << "the drop's folder and its files are deleted";
  Click(0, 0);
  Click(10000, 0);
  std::set<LONG> partObjects;
  for (LONG p : LivePrims()) {
    Current().SetCurPrim(p);
    const LONG object = Current().GetCurPrimObject();
    if (object <= 0 || partObjects.count(object)) continue;
    CLI_SetCurObject(object);
    char type[64] = {};
    CLI_GetObjectTypeName(CLI_GetCurObjectType(), type);
    if (std::string(type) != "TKMD:部品") continue;
    partObjects.insert(object);
    int n = 0;
    CLI_ObjectTypeAttrTag* attrs = nullptr;
    ASSERT_EQ(CLI_GetObjectSystemAttr(object, &n, &attrs), 0);
    std::string url, title;
    for (int i = 0; i < n; ++i) {
      if (std::string(attrs[i].Name) == "URL") url = attrs[i].Value;
      if (std::string(attrs[i].Name) == "URLﾀｲﾄﾙ") title = attrs[i].Value;
    }
    EXPECT_EQ(url, "http://parts.example/door");
    EXPECT_EQ(title, "ドアの頁");
  }
  EXPECT_EQ(partObjects.size(), 4u) << "both objects at each click";
  EXPECT_EQ(LivePrims().size(), 6u) << "both boxes and the line at each click";

  // A folder of the person's own is not the drop's: it stays.
  const std::string own = partsDir_ + "/../mine";
  std::system(("mkdir -p '" + own + "'").c_str());
  std::ofstream(own + "/plan.tst") << "boxes";
  drop(own + "/plan.tst");
  EXPECT_TRUE(Exists(own + "/plan.tst"));

  // No reader: the text insertion takes it, and keeps the file.
  std::ofstream(own + "/note.xyz") << "memo";
  drop(own + "/note.xyz");
  EXPECT_NE(CommandState.Command, &DropPlaceCom);
  EXPECT_TRUE(Exists(own + "/note.xyz"));

  // A picture goes to the picture insertion, which takes the drop's copy
  // beside the project.
  std::string pictures = winpath::LinuxOf(temp) + "/KMDdropXXXXXX";
  ASSERT_NE(mkdtemp(&pictures[0]), nullptr);
  DRW_NoteDropFolder(Win(pictures).c_str());
  shelltest::WriteBitmap(pictures + "/KMDpic.bmp", 40, 20);
  drop(pictures + "/KMDpic.bmp");
  EXPECT_EQ(CommandState.Command, &DtpImageCom);
  EXPECT_FALSE(Exists(pictures + "/KMDpic.bmp"));
  CLI_CancelCommand(0);
  std::system(("rm -rf '" + pictures + "'").c_str());
}

// A parts file dropped without a part id is taken whole, and with one only
// that part.
TEST_F(Parts, ADroppedPartsFileIsTakenByItsIdOrWhole) {
  CAD_FileData& f = Current();
  CLI_ObjectTypeAttrTag none{};
  std::vector<LONG> objects;
  for (double x0 : {0.0, 2000.0}) {
    objects.push_back(
        CLI_CreateObjectStart(const_cast<char*>("TKMD:一般"), 0, 0, &none, nullptr, const_cast<char*>("一般:")));
    double xs[5] = {x0, x0 + 1000, x0 + 1000, x0, x0}, ys[5] = {0, 0, 1000, 1000, 0};
    CLI_CreatePrimPolyLine(5, xs, ys, 0, 0);
    CLI_CreateObjectEnd();
  }
  const std::string kmp = partsDir_ + "/dropped.kmp";
  ASSERT_EQ(f.SaveProjectFile(Win(kmp).c_str()), 0);
  for (LONG p : LivePrims()) f.DeletePrim(p);
  ASSERT_EQ(PARTS_ReadDroppedFile(Win(kmp).c_str(), 0), 1);
  EXPECT_EQ(CLI_CountCopyObject(), 2) << "taken whole";
  ASSERT_EQ(PARTS_ReadDroppedFile(Win(kmp).c_str(), static_cast<int>(objects[1])), 1);
  EXPECT_EQ(CLI_CountCopyObject(), 1) << "the part of the id";
  EXPECT_TRUE(Exists(kmp)) << "a file no drop made stays";
}
