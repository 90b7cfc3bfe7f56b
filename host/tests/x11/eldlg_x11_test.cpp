// A person sets a wall preset in the wall's size dialog, opened from the
// wall command's shortcut menu, and draws a wall of that size; adds a layer
// through the plan and layer editing dialog and its layer dialog; widens a
// hinged door's preset in its size dialog, a stair's and an arc partition
// wall's in theirs; changes the project's date and comment in the project
// dialog; hides a layer in the layer box and closes it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/elements/arcelems.h"
#include "core/elements/fittings.h"
#include "core/elements/stairs.h"
#include "core/elements/straight.h"
#include "core/shell/inputbox.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;


// The commands that click a control of a shown dialog at its middle; empty
// while there is none.
std::string ClickControl(const std::string& title, int id) {
  HWND dlg = FindWindowA(nullptr, title.c_str());
  HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
  if (!c || !IsWindowVisible(dlg)) return "";
  RECT r, wr;
  GetWindowRect(c, &r);
  GetWindowRect(dlg, &wr);
  RECT a = present::ShownArea(dlg);
  return ShownWindow(title.c_str()) + "xdotool mousemove --window $D " + N((r.left + r.right) / 2 - wr.left - a.left) +
         " " + N((r.top + r.bottom) / 2 - wr.top - a.top) + " sleep 0.2 click 1";
}

// The commands that click row `row` of list box id of a shown dialog.
std::string ClickListRow(const std::string& title, int id, int row) {
  HWND dlg = FindWindowA(nullptr, title.c_str());
  HWND c = dlg ? GetDlgItem(dlg, id) : nullptr;
  RECT item{};
  if (!c || !IsWindowVisible(dlg) || SendMessageA(c, LB_GETITEMRECT, WPARAM(row), LPARAM(&item)) == LB_ERR) return "";
  POINT mid{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(c, &mid);
  RECT wr;
  GetWindowRect(dlg, &wr);
  RECT a = present::ShownArea(dlg);
  return ShownWindow(title.c_str()) + "xdotool mousemove --window $D " + N(mid.x - wr.left - a.left) + " " +
         N(mid.y - wr.top - a.top) + " sleep 0.2 click 1";
}

Step Click(const char* title, int id, std::function<bool()> done) {
  const std::string t = title;
  return Step{"click " + std::to_string(id) + " of " + t, [t, id] { return ClickControl(t, id); }, std::move(done)};
}

// A field's text replaced by typing, as a person selects it and types.
Step TypeInto(const char* title, int field, const std::string& text) {
  const std::string t = title;
  return Step{"type into " + std::to_string(field) + " of " + t,
              [t, field, text] {
                const std::string click = ClickControl(t, field);
                return click.empty() ? click
                                     : x11test::KeysFor(enc::Cp932ToUtf8(text.c_str())) + click +
                                           " sleep 0.2 key ctrl+a BackSpace sleep 0.2 type --delay 60 '" +
                                           enc::Cp932ToUtf8(text.c_str()) + "'";
              },
              [t, field, text] {
                HWND dlg = FindWindowA(nullptr, t.c_str());
                char got[64] = "";
                if (dlg) GetDlgItemTextA(dlg, field, got, sizeof got);
                return text == got;
              }};
}

// The running command's shortcut menu at the pointer, its last item
// "設定．．．" chosen by keys (cancel, four presets, the settings).
Step ShortcutSettings(Session& s, const char* title) {
  const std::string t = title;
  return Step{"the shortcut menu's 設定 for " + t,
              [&s] {
                const POINT at = s.InView(250, 250);
                return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) +
                       " sleep 0.3 click 3 sleep 0.5 key Down Down Down Down Down Down sleep 0.2 key Return";
              },
              [t] { return TopShows(t.c_str()); }};
}

struct Wall {
  std::string thickness, offset;
};
// The system attributes of the last wall object.
Wall LastWall() {
  Wall out;
  CTkmdDoc* doc = APP_GetViewDocument();
  CAD_FileData* f = doc ? FileWindowList.FindFile(doc->m_fileId) : nullptr;
  if (!f) return out;
  FileWindowList.SetCurFile(doc->m_fileId);
  const short type = CLI_GetObjectTypeId(const_cast<char*>("TKMD:壁（平面）"));
  for (LONG i = 1; type != 0 && i < CLI_CountObject(); ++i) {
    if (CLI_IsValidObject(i) != 1 || CLI_SetCurObject(i) != 0 || CLI_GetCurObjectType() != type) continue;
    int n = 0;
    CLI_ObjectTypeAttrTag* a = nullptr;
    if (CLI_GetObjectSystemAttr(i, &n, &a) != 0) continue;
    for (int k = 0; k < n; ++k) {
      if (std::string(a[k].Name) == "壁厚") out.thickness = a[k].Value;
      if (std::string(a[k].Name) == "寄寸") out.offset = a[k].Value;
    }
  }
  return out;
}

void WallPresetTakesEffect(Session& s) {
  const char* title = "壁寸法設定";
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"壁"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &WallCom; };
  steps.push_back(ShortcutSettings(s, title));
  steps.push_back(TypeInto(title, 1017, "150"));
  steps.push_back(TypeInto(title, 1018, "75"));
  steps.push_back(Click(title, 1, [title] { return !TopShows(title); }));
  ASSERT_TRUE(s.Run(steps));
  // The current preset is the one set: the next wall has its sizes.
  EXPECT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{120, 300}, {420, 300}}));
  const Wall w = LastWall();
  EXPECT_EQ(w.thickness, "150");
  EXPECT_EQ(w.offset, "75");
}

void LayerAddedThroughTheDialogs(Session& s) {
  const char* editTitle = "図面・レイヤ編集設定";
  const char* layerTitle = "レイヤ作成";
  CLI_SetCurProject(0);
  const short plan = CLI_GetCurPlan();
  const LONG before = CLI_CountLayer(plan);
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"図面・ﾚｲﾔ編集"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [editTitle] { return TopShows(editTitle); };
  steps.push_back(Click(editTitle, 131, [layerTitle] { return TopShows(layerTitle); }));
  steps.push_back(TypeInto(layerTitle, 101, "2F-壁"));
  steps.push_back(Click(layerTitle, 1, [layerTitle] { return !TopShows(layerTitle); }));
  steps.push_back(Click(editTitle, 1, [editTitle] { return !TopShows(editTitle); }));
  ASSERT_TRUE(s.Run(steps));
  CLI_SetCurProject(0);
  ASSERT_EQ(CLI_CountLayer(plan), before + 1);
  CLI_LayerStruct l{};
  ASSERT_EQ(CLI_GetLayer(plan, &l, before), 0);
  EXPECT_STREQ(l.Name, "2F-壁");
  EXPECT_EQ(int(l.Mode), 2);
}

void DoorPresetSetInItsDialog(Session& s) {
  const char* title = "建具寸法設定（片側開き）";
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"建具", "片側開き"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &FitPlaneCom; };
  steps.push_back(ShortcutSettings(s, title));
  steps.push_back(TypeInto(title, 1038, "850"));  // preset 1's 開口幅１
  steps.push_back(Click(title, 1, [title] { return !TopShows(title); }));
  ASSERT_TRUE(s.Run(steps));
  CAD_FitPlanePresetRec p;
  ASSERT_EQ(FitPlaneCom.GetPreset(1, &p), 1);
  EXPECT_EQ(double(p.Width1), 850);
}

// The stairs' and the arc elements' size dialogs, each from its command's
// shortcut menu: a landing length of the turning stairs' first preset, and
// the first wall thickness of the arc partition walls (whose dialog is
// captioned for them).
void StairAndArcSizesSetInTheirDialogs(Session& s) {
  const char* stairTitle = "階段寸法設定（折り返し）";
  std::vector<Step> steps = MenuPathSteps(s, "建築作図", {"階段", "折り返し"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &StairTurnCom; };
  steps.push_back(ShortcutSettings(s, stairTitle));
  steps.push_back(TypeInto(stairTitle, 1004, "250"));  // preset 1's Ｐ１
  steps.push_back(Click(stairTitle, 1, [stairTitle] { return !TopShows(stairTitle); }));
  ASSERT_TRUE(s.Run(steps));
  short counts[4] = {};
  double lengths[9] = {};
  StairTurnCom.GetPreset(0, counts, lengths);
  EXPECT_EQ(lengths[0], 250);

  const char* arcTitle = "間仕切壁寸法設定";
  steps = MenuPathSteps(s, "建築作図", {"間仕切り壁（円弧）", "角度"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return CommandState.Command == &ArcElemAngleCom; };
  steps.push_back(ShortcutSettings(s, arcTitle));
  steps.push_back(TypeInto(arcTitle, 1017, "70"));  // 壁１'s 壁厚
  steps.push_back(Click(arcTitle, 1, [arcTitle] { return !TopShows(arcTitle); }));
  ASSERT_TRUE(s.Run(steps));
  CAD_ElemPresetRec p{};
  ASSERT_EQ(ArcElemStore.GetPreset(1, &p), 1);
  EXPECT_EQ(p.Values[0], 70);
}

void ProjectChangedInItsDialog(Session& s) {
  const char* title = "プロジェクト変更設定";
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"ﾌﾟﾛｼﾞｪｸﾄ変更"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [title] { return TopShows(title); };
  steps.push_back(TypeInto(title, 102, "2026/12/18"));
  steps.push_back(TypeInto(title, 103, "木造二階建"));
  steps.push_back(Click(title, 11, [title] { return !TopShows(title); }));
  ASSERT_TRUE(s.Run(steps));
  CLI_SetCurProject(0);
  char comment[256] = {};
  CLI_GetProjectComment(comment);
  EXPECT_STREQ(comment, "木造二階建");
  char date[64] = {};
  CLI_GetProjectDate(date);
  EXPECT_STREQ(date, "2026/12/18");
}

// The layer box: the layer added before is hidden with a click on its row
// and one on "非表示"; then the box is closed.
void LayerBoxOpenedAndClosed(Session& s) {
  const char* title = "レイヤＢＯＸ";
  const std::string name = "2F-壁";
  CLI_SetCurProject(0);
  const short plan = CLI_GetCurPlan();
  LONG pos = -1;
  for (LONG i = 0; i < CLI_CountLayer(plan); ++i) {
    CLI_LayerStruct l{};
    if (CLI_GetLayer(plan, &l, i) == 0 && name == l.Name) pos = i;
  }
  ASSERT_GE(pos, 0);
  // Its row in the box's list.
  auto row = [title, name] {
    HWND box = FindWindowA(nullptr, title);
    const int n = box ? int(SendDlgItemMessageA(box, 102, LB_GETCOUNT, 0, 0)) : 0;
    for (int r = 0; r < n; ++r) {
      char text[128] = "";
      SendDlgItemMessageA(box, 102, LB_GETTEXT, WPARAM(r), LPARAM(text));
      const std::string t = text;
      if (t.size() > name.size() && t.compare(t.size() - name.size(), name.size(), name) == 0) return r;
    }
    return -1;
  };
  std::vector<Step> steps = MenuPathSteps(s, "ｳｲﾝﾄﾞｳ", {"ﾚｲﾔBOX"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [title, row] { return TopShows(title) && row() >= 0; };
  steps.push_back(Step{"click the row of " + name, [title, row] { return ClickListRow(title, 102, row()); },
                       [title, row] {
                         HWND box = FindWindowA(nullptr, title);
                         return box && SendDlgItemMessageA(box, 102, LB_GETSEL, WPARAM(row()), 0) > 0;
                       }});
  steps.push_back(Click(title, 205, [plan, pos] {  // 非表示
    CLI_SetCurProject(0);
    return CLI_GetLayerMode(plan, pos) == 5;
  }));
  steps.push_back(Click(title, 1, [title] { return !TopShows(title); }));  // ｸﾛｰｽﾞ
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(APP_IsButtonChecked(903), 0);
}

void SizeAndLayerDialogs(Session& s) {
  WallPresetTakesEffect(s);
  LayerAddedThroughTheDialogs(s);
  LayerBoxOpenedAndClosed(s);
  DoorPresetSetInItsDialog(s);
  StairAndArcSizesSetInTheirDialogs(s);
  ProjectChangedInItsDialog(s);
}

TEST(X11ElementDialogs, APersonSetsPresetsTheProjectAndLayersInTheirDialogs) { InChild("eldlg", false, SizeAndLayerDialogs); }

}  // namespace
