// A person edits the attributes of a wall on a virtual X display: two walls
// drawn from 建築作図 → 壁, one picked with the object selection, 設定 →
// ｵﾌﾞｼﾞｪｸﾄ属性編集 opens the five-column list; a user attribute name is
// added and typed, a value set with its copy flag cleared for every wall,
// and a double click on the other wall in the object selection opens the
// editor on it, whose defaults for new projects land in "tkmd.sys".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/folders.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/listview.h"
#include "platform/user/presenter.h"

namespace {

using namespace x11app;

constexpr char kTitle[] = "オブジェクト属性編集";
constexpr char kWall[] = "TKMD:壁（平面）";

// The view's project current.
bool ViewCurrent() {
  CTkmdDoc* doc = APP_GetViewDocument();
  return doc && FileWindowList.FindFile(doc->m_fileId) && FileWindowList.SetCurFile(doc->m_fileId) == 0;
}

std::vector<LONG> Walls() {
  std::vector<LONG> out;
  if (!ViewCurrent()) return out;
  const short id = CLI_GetObjectTypeId(const_cast<char*>(kWall));
  for (LONG i = 1; id != 0 && i < CLI_CountObject(); ++i)
    if (CLI_IsValidObject(i) == 1 && CLI_SetCurObject(i) == 0 && CLI_GetCurObjectType() == id) out.push_back(i);
  return out;
}

// The wall type's user attribute names, and one value of an object (its
// copy flag in *copy), "<none>" when the type has no such name.
std::vector<std::string> UserNames() {
  std::vector<std::string> out;
  if (!ViewCurrent()) return out;
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kWall));
  char name[256] = {};
  for (short n = 1; CLI_GetUserAttTypeName(type, n, name) == 0; ++n) out.push_back(name);
  return out;
}
std::string UserValue(LONG object, const char* name, int* copy) {
  if (!ViewCurrent()) return "<none>";
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kWall));
  const short n = CLI_GetUserAttTypeId(type, const_cast<char*>(name));
  if (n <= 0 || CLI_SetCurObject(object) != 0) return "<none>";
  char out[256] = {};
  int m = 0, q = 0;
  CLI_GetUserAttribute(n, out, copy, &m, &q);
  return out;
}

LONG SelectedObject() {
  if (!ViewCurrent() || CLI_CountSelectObject() != 1) return -1;
  CLI_StartSelectObject();
  return CLI_GetSelectObject();
}

HWND Editor() { return ShownWithControl(kTitle, 102); }
HWND EditorList() {
  HWND d = Editor();
  return d ? GetDlgItem(d, 102) : nullptr;
}
// The row of the list showing that plain name, -1 for none.
int RowOf(const char* name) {
  HWND list = EditorList();
  for (int i = 0; list && i < ListView_GetItemCount(list); ++i) {
    char text[64] = {};
    ListView_GetItemText(list, i, 0, text, sizeof text);
    if (std::string(text) == name) return i;
  }
  return -1;
}
std::string Cell(int row, int column) {
  HWND list = EditorList();
  char text[300] = {};
  if (list) ListView_GetItemText(list, row, column, text, sizeof text);
  return text;
}

// A click on the editor's control at a point of its client area.
std::string ClickIn(int id, POINT client, const std::string& then = "") {
  HWND d = Editor();
  HWND c = d ? GetDlgItem(d, id) : nullptr;
  if (!c) return "";
  POINT p = client;
  ClientToScreen(c, &p);
  RECT wr;
  GetWindowRect(c, &wr);
  return ControlClick(d, kTitle, id, p.x - wr.left, p.y - wr.top, then);
}

Step Press(int id, std::function<bool()> done) { return ClickControlStep(kTitle, id, std::move(done)); }

// A click on the row of that name.
Step PickRow(const char* name) {
  const std::string n = name;
  return Step{"pick row",
              [n] {
                const int row = RowOf(n.c_str());
                RECT r{};
                if (row < 0 || !ListView_GetItemRect(EditorList(), row, &r, LVIR_LABEL)) return std::string();
                return ClickIn(102, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
              },
              [n] {
                const int row = RowOf(n.c_str());
                return row >= 0 && ListView_GetItemState(EditorList(), row, LVIS_SELECTED) != 0 &&
                       IsWindowEnabled(GetDlgItem(Editor(), 300)) == TRUE;
              }};
}

POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

void EditWallAttributes(Session& s) {
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  const std::string tkmdSys = winpath::LinuxOf((APP_UserPluginFolder() + "\\tkmd.sys").c_str());
  ASSERT_FALSE(tkmdSys.empty());
  unlink(tkmdSys.c_str());
  double ax = 0, ay = 0, bx = 0, by = 0;
  s.ViewWindow()->ScreenToWorld(80, 200, &ax, &ay);
  s.ViewWindow()->ScreenToWorld(80, 420, &bx, &by);
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{80, 200}, {560, 200}}, [] { return Walls().size() == 1; }));
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{80, 420}, {560, 420}}, [] { return Walls().size() == 2; }));
  const LONG picked = Walls()[0], other = Walls()[1];
  // On each wall's upper face.
  double mx = 0, my = 0;
  s.ViewWindow()->ScreenToWorld(320, 200, &mx, &my);
  const POINT onPicked = ViewPoint(s, mx, ay + 50), onOther = ViewPoint(s, mx, by + 50);

  // The first wall picked, the editor opened on its user attributes: 追加,
  // "仕上" typed over the new item, Return, OK.
  std::vector<Step> steps = {
      ToolButtonStep(s, &frame->m_coordinateBox, 1303, [] { return ShellControl.m_lastCommand == 1303; }),
      ClicksInView(s, "pick the first wall", {onPicked}, [picked] { return SelectedObject() == picked; })};
  std::vector<Step> menu = MenuPathSteps(s, "設定", {"ｵﾌﾞｼﾞｪｸﾄ属性編集"});
  ASSERT_FALSE(menu.empty());
  menu.back().done = [] { return Editor() != nullptr; };
  steps.insert(steps.end(), menu.begin(), menu.end());
  steps.push_back(Press(202, [] { return IsDlgButtonChecked(Editor(), 202) == BST_CHECKED; }));
  steps.push_back(Press(401, [] { return ListView_GetEditControl(EditorList()) != nullptr; }));
  const std::string finish = enc::Cp932ToUtf8("仕上");
  steps.push_back(Step{"type the name",
                       [finish] {
                         return x11test::KeysFor(finish) + ShownWindow(kTitle, "D", true) +
                                "xdotool type --delay 80 -- '" + finish + "'; sleep 0.2; xdotool key Return";
                       },
                       [] { return RowOf("仕上") >= 0 && ListView_GetEditControl(EditorList()) == nullptr; }});
  steps.push_back(Press(11, [] {
    std::vector<std::string> names = UserNames();
    return Editor() == nullptr && std::find(names.begin(), names.end(), "TKMD:仕上") != names.end();
  }));
  ASSERT_TRUE(s.Run(steps));

  // Reopened: "モルタル" into 仕上 with 変更, ｺﾋﾟｰする cleared, every wall of
  // the project, OK.
  steps = MenuPathSteps(s, "設定", {"ｵﾌﾞｼﾞｪｸﾄ属性編集"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Editor() != nullptr && RowOf("仕上") >= 0; };
  steps.push_back(PickRow("仕上"));
  steps.push_back(TypeIntoDialogField(kTitle, 104, "モルタル"));
  steps.push_back(Press(105, [] { return Cell(RowOf("仕上"), 1) == "モルタル"; }));
  steps.push_back(PickRow("仕上"));
  steps.push_back(Press(300, [] {
    return IsDlgButtonChecked(Editor(), 300) == BST_UNCHECKED && IsWindowEnabled(GetDlgItem(Editor(), 410));
  }));
  steps.push_back(Press(410, [] { return IsDlgButtonChecked(Editor(), 410) == BST_CHECKED; }));
  steps.push_back(Press(11, [] { return Editor() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  int copyPicked = -1, copyOther = -1;
  EXPECT_EQ(UserValue(picked, "TKMD:仕上", &copyPicked), "モルタル");
  EXPECT_EQ(UserValue(other, "TKMD:仕上", &copyOther), "") << "the other wall keeps its own value";
  EXPECT_EQ(copyPicked, 0);
  EXPECT_EQ(copyOther, 0);

  // A double click on the other wall in the object selection opens the
  // editor on it; its list shows its own empty value. The five headers are
  // drawn; 属性ｺﾋﾟｰ ticked back on with every project as the scope.
  const std::string shot = s.Dir() + "/editor.png";
  std::string ink;
  steps = {ToolButtonStep(s, &frame->m_coordinateBox, 1303, [] { return ShellControl.m_lastCommand == 1303; }),
           Step{"double click the other wall",
                [&s, onOther] {
                  const POINT p = s.InView(onOther.x, onOther.y);
                  return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) +
                         " sleep 0.2 click --repeat 2 --delay 120 1";
                },
                [other] { return Editor() != nullptr && SelectedObject() == other && RowOf("仕上") >= 0; }},
           Step{"the editor's picture", [shot] { return ShownWindow(kTitle) + "import -window \"$D\" '" + shot + "'"; },
                [] { return true; }}};
  std::vector<Step> rest = {PickRow("仕上"),
                            Press(300, [] { return IsDlgButtonChecked(Editor(), 300) == BST_CHECKED; }),
                            Press(411, [] { return IsDlgButtonChecked(Editor(), 411) == BST_CHECKED; }),
                            Press(11, [] { return Editor() == nullptr; })};
  std::vector<RECT> headers;
  std::string otherValue = "<unread>";
  steps.push_back(Step{"read the list", [] { return std::string("true"); },
                       [&] {
                         HWND list = EditorList();
                         HWND dlg = Editor();
                         if (!list || !dlg) return false;
                         otherValue = Cell(RowOf("仕上"), 1);
                         RECT wr, lr;
                         GetWindowRect(dlg, &wr);
                         GetWindowRect(list, &lr);
                         const RECT a = present::ShownArea(dlg);
                         POINT origin{0, 0};
                         ClientToScreen(list, &origin);
                         int x = origin.x - wr.left - a.left;
                         const int y = origin.y - wr.top - a.top;
                         for (int c = 0; c < 5; ++c) {
                           const int w = ListView_GetColumnWidth(list, c);
                           headers.push_back(RECT{x + 3, y + 2, x + w - 3, y + 14});
                           x += w;
                         }
                         return true;
                       }});
  steps.insert(steps.end(), rest.begin(), rest.end());
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(otherValue, "");
  int copy = -1;
  EXPECT_EQ(UserValue(other, "TKMD:仕上", &copy), "");
  EXPECT_EQ(copy, 1);

  // Ink under each of the five headers.
  std::string boxes;
  for (const RECT& r : headers) boxes += "(" + N(r.left) + "," + N(r.top) + "," + N(r.right) + "," + N(r.bottom) + "),";
  ink = CommandOutput("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + shot +
                      "').convert('L'); px = im.load(); w, h = im.size; print(' '.join(str(sum(1 for x in range(max(0, "
                      "a), min(w, c)) for y in range(max(0, b), min(h, d)) if px[x, y] < 96)) for a, b, c, d in [" +
                      boxes + "]))\"");
  std::vector<int> counts;
  for (size_t at = 0; at < ink.size();) {
    const size_t end = ink.find_first_of(" \n", at);
    if (end != at) counts.push_back(std::atoi(ink.substr(at, end - at).c_str()));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  ASSERT_EQ(counts.size(), 5u) << ink;
  for (int c = 0; c < 5; ++c) EXPECT_GT(counts[size_t(c)], 8) << "header " << c << ": " << ink;

  // "tkmd.sys" read with struct: the wall type's user defaults in list order.
  const std::string rows = CommandOutput(
      "/usr/bin/python3 -c \"import struct\nd = open('" + tkmdSys +
      "', 'rb').read()\ni = 0\nwhile i + 12 <= len(d):\n k, t, s, n = struct.unpack_from('<HHII', d, i)\n i += 12\n"
      " if k == 2:\n  body = d[i:i + s]; i += s\n elif k in (3, 4):\n  i += 4; body = d[i:i + s * n]; i += s * n\n"
      " else:\n  break\n if t == 16:\n  for r in range(n):\n   rec = body[r * s:(r + 1) * s]\n"
      "   print(rec[:28].split(b'\\\\0')[0].decode('cp932') + '|' + rec[28:56].split(b'\\\\0')[0].decode('cp932') + "
      "'|%d' % "
      "rec[56])\"");
  const std::string wall = enc::Cp932ToUtf8(kWall);
  std::vector<std::string> wallRows;
  for (size_t at = 0; at < rows.size();) {
    const size_t end = rows.find('\n', at);
    const std::string line = rows.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind(wall + "|", 0) == 0) wallRows.push_back(line.substr(wall.size() + 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::vector<std::string> expected;
  for (const std::string& n : UserNames())
    expected.push_back(enc::Cp932ToUtf8(n.c_str()) + "|" + (n == "TKMD:仕上" ? "1" : "0"));  // 仕上 ticked back on
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(wallRows, expected) << rows;
}

TEST(X11ObjectAttr, APersonNamesAWallsAttributeSetsItForEveryWallAndOpensTheOtherByDoubleClick) {
  InChild("objattr", false, EditWallAttributes);
}

}  // namespace
