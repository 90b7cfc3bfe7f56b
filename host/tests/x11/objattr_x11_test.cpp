// A person edits the attributes of a wall on a virtual X display: two walls
// drawn from 建築作図 → 壁, one picked with the object selection, 設定 →
// ｵﾌﾞｼﾞｪｸﾄ属性編集 opens the five-column list; a user attribute name is
// added and typed, a value set with its copy flag cleared for every wall,
// and a double click on the other wall in the object selection opens the
// editor on it, whose defaults for new projects land in "tkmd.sys".
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/api/objects.h"
#include "core/api/primdata.h"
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
#include "platform/user/script.h"

namespace {

using namespace x11app;

// The literals are CP932 bytes at run time, as the calls of enc::Cp932ToUtf8 show. They can be
// compared directly with window titles and API strings, but text that goes to xdotool or is
// compared with Python's output has to be converted to UTF-8 first.
constexpr char kTitle[] = "オブジェクト属性編集";
constexpr char kWall[] = "TKMD:壁（平面）";

// The view's project current.
bool ViewCurrent() {
  // The CLI_ calls work on the current file, so the helpers that read the drawing call this first
  // and give their empty or "none" answer when it fails. A missing view document, an unknown file
  // id and a refused SetCurFile all count as failure.
  CTkmdDoc* doc = APP_GetViewDocument();
  return doc && FileWindowList.FindFile(doc->m_fileId) && FileWindowList.SetCurFile(doc->m_fileId) == 0;
}

// The ids come out in ascending order, which lets the tests take element 0 as the first wall and
// element 1 as the second. The walk leaves the last object it visited current, so a caller that
// needs a certain current object must set it afterwards.
std::vector<LONG> Walls() {
  std::vector<LONG> out;
  if (!ViewCurrent()) return out;
  const short id = CLI_GetObjectTypeId(const_cast<char*>(kWall));
  // Object ids start at 1. The order of the tests matters: the id must be valid before it is made
  // current, and the type is read from the current object. A type id of 0 means the type is not
  // known, and then the loop does not run at all.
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
  // Names are numbered from 1 without gaps, and the first nonzero return ends the list: with two
  // names, n = 1 and 2 are stored and n = 3 stops the loop.
  for (short n = 1; CLI_GetUserAttTypeName(type, n, name) == 0; ++n) out.push_back(name);
  return out;
}
std::string UserValue(LONG object, const char* name, int* copy) {
  if (!ViewCurrent()) return "<none>";
  const short type = CLI_GetObjectTypeId(const_cast<char*>(kWall));
  const short n = CLI_GetUserAttTypeId(type, const_cast<char*>(name));
  // On this early return *copy is not written. Callers start it at -1, so a value that was never
  // read cannot be mistaken for a flag of 0 or 1.
  if (n <= 0 || CLI_SetCurObject(object) != 0) return "<none>";
  char out[256] = {};
  int m = 0, q = 0;
  CLI_GetUserAttribute(n, out, copy, &m, &q);
  return out;
}

// Exactly one object must be selected; none or several give -1. A wait for a certain id therefore
// also proves that nothing else was picked with it.
LONG SelectedObject() {
  if (!ViewCurrent() || CLI_CountSelectObject() != 1) return -1;
  CLI_StartSelectObject();
  return CLI_GetSelectObject();
}

// The editor is found again on every call, because the test closes and reopens it and a kept
// handle would go stale. Control 102 is the attribute list, and asking for it tells the editor
// from another window with the same title.
HWND Editor() { return ShownWithControl(kTitle, 102); }
HWND EditorList() {
  HWND d = Editor();
  return d ? GetDlgItem(d, 102) : nullptr;
}
// The row of the list showing that plain name, -1 for none.
int RowOf(const char* name) {
  // With the editor closed the list is null, the loop ends at once and the result is -1, so the
  // waiting steps can call this at any moment.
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
  // A closed editor and an empty cell both read as "". A check that expects an empty value must
  // first make sure that the editor is open.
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
  // ControlClick is given offsets from the control's outer corner, while list rectangles are in
  // client coordinates. Going through the screen adds the border: with a border of 2 pixels,
  // client point 10 becomes offset 12.
  ClientToScreen(c, &p);
  RECT wr;
  GetWindowRect(c, &wr);
  return ControlClick(d, kTitle, id, p.x - wr.left, p.y - wr.top, then);
}

Step Press(int id, std::function<bool()> done) { return ClickControlStep(kTitle, id, std::move(done)); }

// A click on the row of that name.
Step PickRow(const char* name) {
  // The name is copied because the step's functions run long after this call has returned.
  const std::string n = name;
  return Step{"pick row",
              [n] {
                // The row is looked up when the step runs, not when it is built: the steps are put
                // together before the editor is open, and rows may have been added by then.
                const int row = RowOf(n.c_str());
                RECT r{};
                if (row < 0 || !ListView_GetItemRect(EditorList(), row, &r, LVIR_LABEL)) return std::string();
                return ClickIn(102, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
              },
              [n] {
                const int row = RowOf(n.c_str());
                // Selection alone is not enough: box 300 must be enabled too, which shows that the
                // editor has taken up the row before the next step types a value or presses that
                // box.
                return row >= 0 && ListView_GetItemState(EditorList(), row, LVIS_SELECTED) != 0 &&
                       IsWindowEnabled(GetDlgItem(Editor(), 300)) == TRUE;
              }};
}

POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  // Converts with the view's scale at the time of the call, so a point must be computed again if
  // the view is zoomed or scrolled before the click.
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

// ---- The selection, hidden-line and shape dialogs --------------------------------------------

// A drop-down box of a dialog opened by a click and the entry of that text
// chosen with the arrow keys and Return.
std::vector<Step> Choose(const char* title, int id, const std::string& text) {
  const std::string t = title;
  auto box = [t, id] {
    HWND d = ShownTop(t);
    return d ? GetDlgItem(d, id) : nullptr;
  };
  auto wanted = [box, text] {
    // The search starts at -1, the top of the list, and matches whole entries. Both a missing
    // dialog and a missing entry give -1, so the callers need one test for the two.
    HWND b = box();
    return b ? SendMessageA(b, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str())) : LRESULT(-1);
  };
  return {ClickControlStep(title, id, [] { return DroppedList() != nullptr; }),
          Step{"choose " + enc::Cp932ToUtf8(text.c_str()),
               [box, wanted]() -> std::string {
                 const LRESULT at = wanted(), now = SendMessageA(box(), CB_GETCURSEL, 0, 0);
                 if (at < 0) return "";
                 std::string keys;
                 // Walks from the current entry to the wanted one, a key for each place. From 1 to
                 // 3 this gives two Downs, from 3 to 1 two Ups; with nothing selected it starts at
                 // -1, so entry 1 also takes two Downs. If the entry is current already, only
                 // Return is sent.
                 for (LRESULT n = now < 0 ? -1 : now; n != at; n += at > n ? 1 : -1) keys += at > n ? " Down" : " Up";
                 return "xdotool key --delay 80" + keys + " Return";
               },
               [box, wanted] {
                 // The test for >= 0 is needed: an entry that is not found and a box without a
                 // selection both give -1, and the comparison alone would take them for a match.
                 return !DroppedList() && wanted() >= 0 && SendMessageA(box(), CB_GETCURSEL, 0, 0) == wanted();
               }}};
}

// The value field of a dialog emptied and the text typed into it.
Step Retype(const char* title, int id, const std::string& text) {
  // Two forms of the same text are kept: UTF-8 for xdotool to type, and the CP932 original for the
  // comparison with what the field holds afterwards.
  const std::string t = title, typed = enc::Cp932ToUtf8(text.c_str());
  return Step{"retype " + typed,
              [t, id, typed] {
                HWND d = ShownTop(t);
                if (!d || !GetDlgItem(d, id)) return std::string();
                std::string keys = " key End";
                // Twelve BackSpaces from the end empty a field of up to twelve characters. A
                // longer value would keep its beginning, and the step's final comparison would not
                // hold.
                for (int i = 0; i < 12; ++i) keys += " BackSpace";
                // The double dash ends xdotool's options, so that a text starting with a minus
                // sign is still typed. The text stands in single quotes for the shell and must not
                // contain one itself.
                return x11test::KeysFor(typed) + ControlClick(d, t.c_str(), id, 8, 6) + keys +
                       " sleep 0.2 type --delay 80 -- '" + typed + "'";
              },
              [t, id, text] { return TopItemText(t, id) == text; }};
}

std::vector<LONG> SelectedPrims() {
  std::vector<LONG> out;
  if (!ViewCurrent()) return out;
  // The first call starts the walk and gives the count, then each CLI_GetSelectPrim gives one id
  // until a negative one. The ids are sorted below so that the tests compare which prims are
  // selected, not the order of selecting.
  for (LONG p = CLI_StartSelectPrim() > 0 ? CLI_GetSelectPrim() : -1; p >= 0; p = CLI_GetSelectPrim()) out.push_back(p);
  std::sort(out.begin(), out.end());
  return out;
}

// A prim of the view's drawing made of lines through the points, in one
// line style and colour.
LONG Lines(const std::vector<std::array<double, 2>>& points, short style, short colour) {
  CAD_FileData* f = ViewFile();
  if (!f || FileWindowList.SetCurFile(f->GetFileId()) != 0) return -1;
  // The new prim is made current so that the lines and the style and colour below go into it. A
  // list of n points gives n - 1 lines: the square's five points, the last equal to the first,
  // give its four sides.
  const LONG p = f->InsertPrim();
  f->SetCurPrim(p);
  for (size_t i = 1; i < points.size(); ++i)
    f->DrawLine(points[i - 1][0], points[i - 1][1], points[i][0], points[i][1]);
  f->SetCurPrimLStyle(style);
  f->SetCurPrimColor(colour);
  return p;
}

std::vector<LONG> OfType(const char* type) {
  std::vector<LONG> out;
  if (!ViewCurrent()) return out;
  const short id = CLI_GetObjectTypeId(const_cast<char*>(type));
  for (LONG i = 1; id != 0 && i < CLI_CountObject(); ++i)
    if (CLI_IsValidObject(i) == 1 && CLI_SetCurObject(i) == 0 && CLI_GetCurObjectType() == id) out.push_back(i);
  return out;
}
std::vector<LONG> PrimsOf(LONG object) {
  std::vector<LONG> out;
  if (!ViewCurrent() || CLI_StartObjectPrim(object) != 0) return out;
  for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) out.push_back(p);
  return out;
}
// The middle of the box of an object's line elements, in drawing units.
std::array<double, 2> Middle(LONG object) {
  // The limits start inside out, so the first point replaces both. A single line from (0, 0) to
  // (900, 100) gives (450, 50). An object without line elements keeps the starting values, whose
  // sum gives (0, 0).
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (LONG p : PrimsOf(object)) {
    double v[8] = {};
    if (CLI_StartPrimData(p) != 0) continue;
    // Each call fills v with the next element and returns its kind, 0 at the end of the prim. For
    // kind 2, v[0] to v[3] are x and y of the two ends, so e % 2 sends even places to x and odd
    // ones to y.
    for (char k; (k = CLI_GetPrimData(v)) != 0;)
      if (k == 2)
        for (int e = 0; e < 4; ++e) lo[e % 2] = std::min(lo[e % 2], v[e]), hi[e % 2] = std::max(hi[e % 2], v[e]);
  }
  return {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2};
}

std::string SystemValue(LONG object, const char* name) {
  int n = 0;
  CLI_ObjectTypeAttrTag* a = nullptr;
  if (ViewCurrent() && CLI_GetObjectSystemAttr(object, &n, &a) == 0)
    for (int k = 0; k < n; ++k)
      if (std::string(a[k].Name) == name) return a[k].Value;
  return "<none>";
}

void EditWallAttributes(Session& s) {
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  const std::string tkmdSys = winpath::LinuxOf((APP_UserPluginFolder() + "\\tkmd.sys").c_str());
  ASSERT_FALSE(tkmdSys.empty());
  // The file is read at the end of the test, so an earlier one must go first, or its rows could
  // pass for those written here. That there may be none to delete does not matter.
  unlink(tkmdSys.c_str());
  double ax = 0, ay = 0, bx = 0, by = 0;
  s.ViewWindow()->ScreenToWorld(80, 200, &ax, &ay);
  s.ViewWindow()->ScreenToWorld(80, 420, &bx, &by);
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{80, 200}, {560, 200}}, [] { return Walls().size() == 1; }));
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{80, 420}, {560, 420}}, [] { return Walls().size() == 2; }));
  // Ids are kept instead of positions, since the later steps and checks must name the same two
  // walls whichever is selected.
  const LONG picked = Walls()[0], other = Walls()[1];
  // On each wall's upper face.
  double mx = 0, my = 0;
  // Pixel 320 is the middle between the clicks at 80 and 560, so both pick points lie far from the
  // wall ends.
  s.ViewWindow()->ScreenToWorld(320, 200, &mx, &my);
  const POINT onPicked = ViewPoint(s, mx, ay + 50), onOther = ViewPoint(s, mx, by + 50);

  // The first wall picked, the editor opened on its user attributes: 追加,
  // "仕上" typed over the new item, Return, OK.
  std::vector<Step> steps = {
      ToolButtonStep(s, &frame->m_coordinateBox, 1303, [] { return ShellControl.m_lastCommand == 1303; }),
      ClicksInView(s, "pick the first wall", {onPicked}, [picked] { return SelectedObject() == picked; })};
  std::vector<Step> menu = MenuPathSteps(s, "設定", {"ｵﾌﾞｼﾞｪｸﾄ属性編集"});
  // back() on an empty vector is undefined, so the path is checked before its last step is
  // changed. That step then waits for the editor itself, because the steps after it need its
  // controls.
  ASSERT_FALSE(menu.empty());
  menu.back().done = [] { return Editor() != nullptr; };
  steps.insert(steps.end(), menu.begin(), menu.end());
  steps.push_back(Press(202, [] { return IsDlgButtonChecked(Editor(), 202) == BST_CHECKED; }));
  // Typing must wait for the edit control over the new item; keys sent before it exists would not
  // go into the name.
  steps.push_back(Press(401, [] { return ListView_GetEditControl(EditorList()) != nullptr; }));
  const std::string finish = enc::Cp932ToUtf8("仕上");
  steps.push_back(Step{"type the name",
                       [finish] {
                         return x11test::KeysFor(finish) + ShownWindow(kTitle, "D", true) +
                                "xdotool type --delay 80 -- '" + finish + "'; sleep 0.2; xdotool key Return";
                       },
                       [] { return RowOf("仕上") >= 0 && ListView_GetEditControl(EditorList()) == nullptr; }});
  // The editor closing does not prove that the name was stored, so the project is asked as well.
  // There the typed 仕上 is found with the prefix "TKMD:", which the editor's list leaves out.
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
  // Clearing the copy flag is what the scope box 410 waits for: the step ends only once 410 is
  // enabled, since a click on a disabled box would do nothing.
  steps.push_back(Press(300, [] {
    return IsDlgButtonChecked(Editor(), 300) == BST_UNCHECKED && IsWindowEnabled(GetDlgItem(Editor(), 410));
  }));
  steps.push_back(Press(410, [] { return IsDlgButtonChecked(Editor(), 410) == BST_CHECKED; }));
  steps.push_back(Press(11, [] { return Editor() == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  // The two results differ on purpose: the value stays with the picked wall, while the scope
  // chosen with 410 carries the cleared copy flag to the other wall too, so both flags are
  // expected to be 0.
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
                  // Both clicks come from one xdotool command, 120 ms apart, so that they count as
                  // a double click; two separate steps could lie too far apart.
                  const POINT p = s.InView(onOther.x, onOther.y);
                  return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) +
                         " sleep 0.2 click --repeat 2 --delay 120 1";
                },
                [other] { return Editor() != nullptr && SelectedObject() == other && RowOf("仕上") >= 0; }},
           Step{"the editor's picture", [shot] { return ShownWindow(kTitle) + "import -window \"$D\" '" + shot + "'"; },
                [] { return true; }}};
  // Kept apart so that the list can be read between the picture and these changes. Once box 300 is
  // ticked and the editor closed, the state to be checked is gone.
  std::vector<Step> rest = {PickRow("仕上"),
                            Press(300, [] { return IsDlgButtonChecked(Editor(), 300) == BST_CHECKED; }),
                            Press(411, [] { return IsDlgButtonChecked(Editor(), 411) == BST_CHECKED; }),
                            Press(11, [] { return Editor() == nullptr; })};
  std::vector<RECT> headers;
  std::string otherValue = "<unread>";
  std::vector<std::string> cut;
  // The command does nothing; the reading is done in the condition, which runs while the editor is
  // still open. It returns false before anything is appended, so a repeated try cannot add the
  // header rectangles twice.
  steps.push_back(Step{"read the list", [] { return std::string("true"); },
                       [&] {
                         HWND list = EditorList();
                         HWND dlg = Editor();
                         if (!list || !dlg) return false;
                         otherValue = Cell(RowOf("仕上"), 1);
                         cut = CutTexts(dlg);
                         RECT wr, lr;
                         GetWindowRect(dlg, &wr);
                         GetWindowRect(list, &lr);
                         const RECT a = present::ShownArea(dlg);
                         POINT origin{0, 0};
                         ClientToScreen(list, &origin);
                         // Turns the list's screen position into one in the picture, which begins
                         // at the shown area and not at the window's corner. With the list 20
                         // pixels right of the window's edge and a shown area starting at 3, x is
                         // 17.
                         int x = origin.x - wr.left - a.left;
                         const int y = origin.y - wr.top - a.top;
                         for (int c = 0; c < 5; ++c) {
                           const int w = ListView_GetColumnWidth(list, c);
                           // The rectangle stays 3 pixels inside the column at both sides, so that
                           // the lines between headers are not counted as text. A column 100 wide
                           // at x = 17 is examined from 20 to 114, 12 pixels high.
                           headers.push_back(RECT{x + 3, y + 2, x + w - 3, y + 14});
                           x += w;
                         }
                         return true;
                       }});
  steps.insert(steps.end(), rest.begin(), rest.end());
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(otherValue, "");
  for (const std::string& c : cut) ADD_FAILURE() << "a text wider than its control: " << c;
  int copy = -1;
  EXPECT_EQ(UserValue(other, "TKMD:仕上", &copy), "");
  EXPECT_EQ(copy, 1);

  // Ink under each of the five headers.
  std::string boxes;
  // Written as Python tuples for the script below. The comma after the last one is allowed in a
  // Python list.
  for (const RECT& r : headers) boxes += "(" + N(r.left) + "," + N(r.top) + "," + N(r.right) + "," + N(r.bottom) + "),";
  ink = CommandOutput("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + shot +
                      "').convert('L'); px = im.load(); w, h = im.size; print(' '.join(str(sum(1 for x in range(max(0, "
                      "a), min(w, c)) for y in range(max(0, b), min(h, d)) if px[x, y] < 96)) for a, b, c, d in [" +
                      boxes + "]))\"");
  std::vector<int> counts;
  for (size_t at = 0; at < ink.size();) {
    // Splits at blanks and line ends: "12 30" and a line end give 12 and 30. Two separators in a
    // row make end equal to at, and the empty piece is skipped.
    const size_t end = ink.find_first_of(" \n", at);
    if (end != at) counts.push_back(std::atoi(ink.substr(at, end - at).c_str()));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // This must stop the test, because the loop below reads five counts. If the script fails it
  // prints no counts, and the message shows what came instead.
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
    // Each row reads type, attribute name and flag with bars between them. rfind from position 0
    // tests for the beginning only, and the type and its bar are cut off, leaving for example
    // "TKMD:仕上|1".
    if (line.rfind(wall + "|", 0) == 0) wallRows.push_back(line.substr(wall.size() + 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::vector<std::string> expected;
  for (const std::string& n : UserNames())
    expected.push_back(enc::Cp932ToUtf8(n.c_str()) + "|" + (n == "TKMD:仕上" ? "1" : "0"));  // 仕上 ticked back on
  // Two empty lists would be equal, so without this check the comparison below could pass with
  // nothing read from either side.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(wallRows, expected) << rows;
}

void SelectHideAndReshape(Session& s) {
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  s.ViewWindow()->ScreenToWorld(100, 120, &x0, &y0);
  s.ViewWindow()->ScreenToWorld(200, 220, &x1, &y1);
  // d is 100 pixels in drawing units. The prims are laid out in multiples of it, so they keep
  // their place on the screen at whatever scale the view has: x0 + 5 * d is at pixel 600.
  const double d = x1 - x0;
  // A closed square of four lines, two touching lines, and three lines
  // told apart by their line style and colour.
  const LONG square = Lines({{x0, y0}, {x0 + d, y0}, {x0 + d, y0 + d}, {x0, y0 + d}, {x0, y0}}, 1, 1);
  const LONG vee = Lines({{x0 + 2 * d, y0}, {x0 + 3 * d, y0 + d}, {x0 + 4 * d, y0}}, 1, 1);
  const LONG both = Lines({{x0, y0 - d}, {x0 + d, y0 - d}}, 2, 3);
  const LONG colourOnly = Lines({{x0 + 2 * d, y0 - d}, {x0 + 3 * d, y0 - d}}, 1, 3);
  const LONG neither = Lines({{x0 + 4 * d, y0 - d}, {x0 + 5 * d, y0 - d}}, 1, 4);
  ASSERT_GE(neither, 0);
  ViewCurrent();
  // Starts from an empty selection, so that what is selected afterwards comes from the dialog
  // alone.
  CLI_ResetSelect();

  // 要素別選択: ﾌﾟﾘﾐﾃｨﾌﾞ 閉多角形, 新規.
  const char* kind = "特定要素の選択";
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"要素別選択"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [kind] { return ShownTop(kind) != nullptr; };
  for (Step& c : Choose(kind, 1701, "閉多角形")) steps.push_back(c);
  steps.push_back(ClickControlStep(kind, 1, [kind] { return ShownTop(kind) == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  EXPECT_EQ(SelectedPrims(), std::vector<LONG>{square}) << "the square, not the two touching lines " << vee;

  // 図形属性別選択 with the attributes of the first styled line: 線種 and 色
  // only, "any": the line of its colour alone is taken as well.
  ViewCurrent();
  CLI_ResetSelect();
  CLI_SelectPrim(both);
  const char* attr = "ﾀｲﾌﾟ別ﾌﾟﾘﾐﾃｨﾌﾞ選択";
  steps = MenuPathSteps(s, "設定", {"図形属性別選択"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [attr] { return ShownTop(attr) != nullptr; };
  auto unchecked = [attr](int id) {
    return [attr, id] { return IsDlgButtonChecked(ShownTop(attr), id) == BST_UNCHECKED; };
  };
  // ﾌｫﾝﾄ and ﾊｯﾁﾝｸﾞﾊﾟﾀｰﾝ cleared where the line's values left them on.
  for (int id : {1722, 1724}) {
    Step clear = ClickControlStep(attr, id, unchecked(id));
    // The original function is copied before it is replaced; otherwise the new one would have
    // nothing left to call. It clicks only a ticked box, as a click on a cleared one would tick
    // it, and runs "true" when there is nothing to do.
    auto click = clear.commands;
    clear.commands = [attr, id, click] {
      return IsDlgButtonChecked(ShownTop(attr), id) == BST_CHECKED ? click() : std::string("true");
    };
    steps.push_back(clear);
  }
  steps.push_back(
      ClickControlStep(attr, 1712, [attr] { return IsDlgButtonChecked(ShownTop(attr), 1712) == BST_CHECKED; }));
  steps.push_back(ClickControlStep(attr, 1, [attr] { return ShownTop(attr) == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  // The pattern line has style 2 and colour 3. colourOnly, with 1 and 3, shares its colour;
  // neither, with 1 and 4, shares nothing, and the square and the two touching lines, with 1 and
  // 1, do not either.
  std::vector<LONG> expected{both, colourOnly};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SelectedPrims(), expected) << "not the line that matches neither " << neither;
  ViewCurrent();
  CLI_ResetSelect();

  // A sliding window in a wall: 隠線ﾓｰﾄﾞ → 一括変更 on its type changes its
  // prim of line style 14 alone.
  double wx0 = 0, wy = 0, wx1 = 0, wy1 = 0;
  s.ViewWindow()->ScreenToWorld(80, 400, &wx0, &wy);
  s.ViewWindow()->ScreenToWorld(560, 400, &wx1, &wy1);
  ASSERT_TRUE(DrawByMenu(s, "建築作図", {"壁"}, {{80, 400}, {560, 400}}, [] { return Walls().size() == 1; }));
  const double mid = (wx0 + wx1) / 2;
  steps = MenuPathSteps(s, "建築作図", {"建具", "引違い"});
  ASSERT_FALSE(steps.empty());
  // The window goes 1500 units to one side of the wall's middle and the door later 1500 to the
  // other, so that the two openings lie 3000 apart.
  steps.push_back(ClicksInView(s, "the window on the wall", {ViewPoint(s, mid - 1500, wy + 50)},
                               [] { return OfType("TKMD:引違い（平面）").size() == 1; }));
  ASSERT_TRUE(s.Run(steps));
  // Ends the placing command, so that later clicks in the view do not place another window.
  EscapeCommand(s);
  const LONG window = OfType("TKMD:引違い（平面）")[0];
  struct Hide {
    LONG prim;
    int style, mine, partner;
  };
  // Reads the prims afresh on each call. The lists from before and after are compared by position,
  // which is why their sizes are checked first.
  auto hides = [window] {
    std::vector<Hide> out;
    for (LONG p : PrimsOf(window)) {
      CLI_PrimAttrInfoTag a{};
      if (CLI_GetPrimAttr(p, &a) == 0) out.push_back({p, a.LStyle, a.HideMine, a.HidePartner});
    }
    return out;
  };
  const std::vector<Hide> before = hides();
  // At least one prim besides that of style 14 is needed, or the check that the others stay as
  // they were would test nothing.
  ASSERT_GT(before.size(), 1u);
  int style14 = 0;
  for (const Hide& h : before) style14 += h.style == 14;
  ASSERT_EQ(style14, 1);
  const char* hide = "隠線ﾓｰﾄﾞ一括変更";
  steps = MenuPathSteps(s, "設定", {"隠線ﾓｰﾄﾞ", "一括変更"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [hide] { return ShownTop(hide) != nullptr; };
  // The drop-down box shows the type without the prefix "TKMD:" that the API name carries.
  for (Step& c : Choose(hide, 1700, "引違い（平面）")) steps.push_back(c);
  // The opposite of what its line-style-14 prim has now.
  int mine = 0;
  for (const Hide& h : before)
    if (h.style == 14) mine = h.mine;
  // Choosing the opposite makes the change visible. A prim that has 1 now gets 1712 and 1714 and
  // must end at 0 for both values; one that has 0 gets 1711 and 1713 and must end at 1.
  const int own = mine ? 1712 : 1711, partner = mine ? 1714 : 1713;
  steps.push_back(
      ClickControlStep(hide, own, [hide, own] { return IsDlgButtonChecked(ShownTop(hide), own) == BST_CHECKED; }));
  steps.push_back(ClickControlStep(
      hide, partner, [hide, partner] { return IsDlgButtonChecked(ShownTop(hide), partner) == BST_CHECKED; }));
  steps.push_back(ClickControlStep(hide, 1, [hide] { return ShownTop(hide) == nullptr; }));
  ASSERT_TRUE(s.Run(steps));
  const std::vector<Hide> after = hides();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(after[i].style);
    if (after[i].style == 14) {
      EXPECT_EQ(after[i].mine, mine ? 0 : 1);
      EXPECT_EQ(after[i].partner, mine ? 0 : 1);
    } else {
      EXPECT_EQ(after[i].mine, before[i].mine);
      EXPECT_EQ(after[i].partner, before[i].partner);
    }
  }

  // A hinged door further along: ｵﾌﾞｼﾞｪｸﾄ形状変更 takes "900.50" for its
  // width as "900.5", refuses 0.0005, and OK builds the door again there.
  steps = MenuPathSteps(s, "建築作図", {"建具", "片側開き"});
  ASSERT_FALSE(steps.empty());
  steps.push_back(ClicksInView(s, "the door on the wall", {ViewPoint(s, mid + 1500, wy + 50)},
                               [] { return OfType("TKMD:片側開き（平面）").size() == 1; }));
  ASSERT_TRUE(s.Run(steps));
  EscapeCommand(s);
  const LONG door = OfType("TKMD:片側開き（平面）")[0];
  // Measured before the dialog, because the door is replaced and its old id cannot be asked
  // afterwards.
  const std::array<double, 2> placed = Middle(door);
  const char* shape = "オブジェクト形状変更";
  auto row = [shape](const char* name) {
    HWND d = ShownTop(shape);
    const int n = d ? int(SendDlgItemMessageA(d, 102, LB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i) {
      char line[300] = {};
      SendDlgItemMessageA(d, 102, LB_GETTEXT, WPARAM(i), LPARAM(line));
      // A row is the name, a tab and the value. With the tab in the comparison, a name that is
      // only the beginning of a longer one does not match.
      if (std::string(line).rfind(std::string(name) + "\t", 0) == 0) return i;
    }
    return -1;
  };
  auto rowText = [shape, row](const char* name) {
    const int i = row(name);
    char line[300] = {};
    if (i >= 0) SendDlgItemMessageA(ShownTop(shape), 102, LB_GETTEXT, WPARAM(i), LPARAM(line));
    return std::string(line);
  };
  // Used twice: the row is looked up again each time the step runs, and the step ends when the
  // value field 104 can be typed into.
  Step pickWidth{"pick the width",
                 [shape, row] {
                   HWND d = ShownTop(shape);
                   const int i = row("開口巾１");
                   RECT r{};
                   if (i < 0 || SendDlgItemMessageA(d, 102, LB_GETITEMRECT, WPARAM(i), LPARAM(&r)) == LB_ERR)
                     return std::string();
                   return ControlClick(d, shape, 102, (r.left + r.right) / 2, (r.top + r.bottom) / 2 + 1);
                 },
                 [shape] { return IsWindowEnabled(GetDlgItem(ShownTop(shape), 104)) == TRUE; }};
  // On the middle of its swing, which no wall line shares.
  double onLeaf[2] = {mid + 1500, wy + 50};
  for (LONG p : PrimsOf(door)) {
    double v[8] = {};
    if (CLI_StartPrimData(p) != 0) continue;
    for (char k; (k = CLI_GetPrimData(v)) != 0;)
      if (k == 5) {
        // For kind 5, v[0] and v[1] are the centre, v[2] the radius, and v[3] and v[4] the end
        // angles in radians. From 0 to a quarter turn with radius 900, the middle lies about 636
        // units from the centre in both x and y.
        const double a = (v[3] + v[4]) / 2;
        onLeaf[0] = v[0] + v[2] * std::cos(a), onLeaf[1] = v[1] + v[2] * std::sin(a);
      }
  }
  steps = {ToolButtonStep(s, &frame->m_coordinateBox, 1303, [] { return ShellControl.m_lastCommand == 1303; }),
           ClicksInView(s, "pick the door", {ViewPoint(s, onLeaf[0], onLeaf[1])},
                        [door] { return SelectedObject() == door; })};
  std::vector<Step> menu = MenuPathSteps(s, "設定", {"ｵﾌﾞｼﾞｪｸﾄ形状変更"});
  ASSERT_FALSE(menu.empty());
  menu.back().done = [shape] { return ShownTop(shape) != nullptr; };
  steps.insert(steps.end(), menu.begin(), menu.end());
  steps.push_back(pickWidth);
  steps.push_back(Retype(shape, 104, "0.0005"));
  steps.push_back(ClickControlStep(shape, 105, [] { return TopShows("メッセージ"); }));
  // The message is closed before the row is picked again, so that the next click reaches the
  // dialog.
  steps.push_back(ButtonStep(s, "メッセージ", "OK", [] { return !TopShows("メッセージ"); }));
  steps.push_back(pickWidth);
  steps.push_back(Retype(shape, 104, "900.50"));
  steps.push_back(ClickControlStep(shape, 105, [rowText] { return rowText("開口巾１") == "開口巾１\t900.5"; }));
  steps.push_back(ClickControlStep(
      shape, 11, [shape] { return ShownTop(shape) == nullptr && OfType("TKMD:片側開き（平面）").size() == 1; }));
  ASSERT_TRUE(s.Run(steps));
  // The message box is closed by now, so its text is looked for among all that the script has
  // recorded as shown.
  bool refused = false;
  for (const script::Shown& h : script::History()) refused = refused || h.text == "範囲外の値です。";
  EXPECT_TRUE(refused);
  const LONG rebuilt = OfType("TKMD:片側開き（平面）")[0];
  EXPECT_NE(rebuilt, door) << "the door is built again";
  EXPECT_EQ(SystemValue(rebuilt, "開口巾１"), "900.5");
  // Centred on the same place along the wall; its leaf, 100.5 longer,
  // reaches that much further out from it.
  const std::array<double, 2> now = Middle(rebuilt);
  EXPECT_NEAR(now[0], placed[0], 1.0);
  // One side of the door's box stays where it is, so its middle moves by half the added length:
  // from 800 to 900.5 the middle goes from 400 to 450.25. The absolute value makes the side the
  // door opens to irrelevant.
  EXPECT_NEAR(std::fabs(now[1] - placed[1]), 100.5 / 2, 1.0);
}

TEST(X11ObjectAttr, APersonNamesAWallsAttributeSetsItForEveryWallAndOpensTheOtherByDoubleClick) {
  InChild("objattr", false, EditWallAttributes);
}

}  // namespace

namespace {

TEST(X11ObjectAttr, TheSelectionHiddenLineAndShapeDialogsFromTheSettingsMenu) {
  x11app::InChild("selectdlgs", false, SelectHideAndReshape);
}

}  // namespace
