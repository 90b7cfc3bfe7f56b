// The gradation window, the angle command and the pick-value dialogs as a
// person meets them on a virtual X display: chosen in the system menu bar
// and the coordinate box, answered by clicks and typed keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/dialogs/angledlg.h"
#include "core/dialogs/gradation.h"
#include "core/shell/dialogbars.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/toolbars.h"
#include "core/shell/viewctl.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// Three scenarios drive the program with real pointer and key input: a gradation fill, the angle
// dialogs and the pick-value dialogs. Each is a list of Steps that pairs a function building the
// xdotool command with a condition that tells when its effect has arrived, and Session::Run takes
// them in order. Positions inside dialogs and lists are worked out when a step runs, since those
// windows appear only through earlier steps. Results are read from the program's own state, such
// as DLG_Gradation, ViewInput and CommandState, and for the fill also from the pixels of a
// screenshot.
constexpr char kGradation[] = "ｸﾞﾗﾃﾞｰｼｮﾝ";

// Turns drawing units into client pixels of the view, the coordinates that ClicksInView and a test
// against the client rectangle work in.
POINT ViewPoint(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return POINT{sx, sy};
}

// A click on item `index` of the dropped list of a combo box.
std::string ListItemClick(Session& s, int index) {
  // The list exists only while a box is dropped, so it is looked up here and not passed in. An
  // empty string comes back when there is no row to click.
  HWND list = DroppedList();
  RECT item{}, room{};
  if (!list || SendMessageA(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item)) == LB_ERR) return "";
  GetClientRect(list, &room);
  // Row rectangles are relative to the list's client area: a row scrolled off above has a negative
  // top, one below ends past the client height.
  if (item.top < 0 || item.bottom > room.bottom) return "";  // not in sight
  POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(list, &p);
  p = s.OnScreen(p);
  return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1";
}

Step OpenBox(Session& s, CComboBox& box) {
  RECT r;
  GetWindowRect(box.m_hWnd, &r);
  // The box is measured when the step is built, not when it runs, so the box must already be
  // visible and stay in place.
  const POINT at = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return Step{"open the colour box",
              [at] { return "xdotool mousemove --window $W " + N(at.x) + " " + N(at.y) + " sleep 0.2 click 1"; },
              [] { return DroppedList() != nullptr; }};
}

// Gives the row of the first item carrying this data, or -1. Rows and colour ids are separate
// numberings, and the cast to int lets negative data such as -2 match.
int ItemWithData(CComboBox& box, int data) {
  for (int i = 0; i < box.GetCount(); ++i)
    if (static_cast<int>(box.GetItemData(i)) == data) return i;
  return -1;
}

COLORREF Rgb(short id) {
  CAD_ColorStruct c{};
  CLI_GetColor(id, &c);
  return RGB(c.Red & 0xFF, c.Green & 0xFF, c.Blue & 0xFF);
}

// The last prim of the view's drawing not deleted, or -1.
LONG LastPrim() {
  // Deleted prims stay in the table with a flag, so the count alone does not give the newest one.
  // Without a file the loop starts at -1 and ends at once.
  CAD_FileData* f = ViewFile();
  for (LONG i = f ? f->CountPrim() - 1 : -1; i >= 0; --i)
    if (!(f->PrimAt(i)->Flags & PRIM_DELETE)) return i;
  return -1;
}

// The order matters: the window is set up, the fill drawn, the window reopened to prove its values
// were kept, then closed before the screenshot, so that it cannot cover the pixels sampled.
void GradationFill(Session& s) {
  CSystemMenuBar* bar = APP_GetSystemMenuBar();
  ASSERT_NE(bar, nullptr);
  CComboBox& box = bar->m_color;
  ASSERT_TRUE(IsWindowVisible(box.m_hWnd));
  // The gradation entry carries -2 as its data, while ordinary colours carry their non-negative
  // id.
  const int entry = ItemWithData(box, -2);
  ASSERT_GT(entry, 0) << "no (ｸﾞﾗﾃﾞｰｼｮﾝ) entry";
  const COLORREF rgb1 = Rgb(DLG_Gradation().Colour1), rgb2 = Rgb(DLG_Gradation().Colour2);
  ASSERT_NE(rgb1, rgb2) << "colours 1 and 8 alike: no run to see";

  // A colour near the end of the list chosen first, so that the list drops
  // open there next time with the entry in sight; then the entry clicked.
  const int near = std::max(1, entry - 3);
  // With the entry at row 12, near is 9; with the entry at row 2 it is held at 1. The colour found
  // there is what the steps below wait for.
  const short nearColour = static_cast<short>(box.GetItemData(near));
  ASSERT_GE(nearColour, 0);
  ASSERT_TRUE(
      s.Run({OpenBox(s, box),
             {"choose a colour near the end", [&s, near] { return ListItemClick(s, near); },
              [nearColour] { return !DroppedList() && CLI_GetCurColor() == nearColour && CLI_GradationDlg() == 0; }},
             OpenBox(s, box),
             {"choose (ｸﾞﾗﾃﾞｰｼｮﾝ)", [&s, entry] { return ListItemClick(s, entry); },
              [] { return CLI_GradationDlg() == 1 && TopShows(kGradation); }}}));
  // Valid only now that the steps have opened the window, and only until it closes; later code
  // reads GradationDlg.m_hWnd again.
  HWND dlg = GradationDlg.m_hWnd;
  ASSERT_NE(dlg, nullptr);
  // The rectangle is drawn where the window does not lie.
  RECT view, shown;
  GetClientRect(s.View()->m_hWnd, &view);
  // In a view of 1000 by 600 pixels, a is (550, 210) and b is (900, 450).
  const POINT a{view.right * 55 / 100, view.bottom * 35 / 100}, b{view.right * 90 / 100, view.bottom * 75 / 100};
  GetWindowRect(dlg, &shown);
  // These two corners are the points clicked later. They go through screen coordinates because
  // GetWindowRect reports those.
  for (POINT p : {a, b}) {
    POINT q = p;
    ClientToScreen(s.View()->m_hWnd, &q);
    ASSERT_FALSE(PtInRect(&shown, q)) << "the gradation window lies over the view point";
  }
  // The direction samples show their choice by the pushed state, not the check state, hence
  // BM_GETSTATE.
  auto pressed = [dlg](int id) { return (SendDlgItemMessageA(dlg, id, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; };
  // Button 1240 selects type 1 and button 1246 direction 2; 1245 must not be pushed at the same
  // time, as the directions exclude each other.
  ASSERT_TRUE(s.Run({ClickControlStep(kGradation, 1240, [] { return DLG_Gradation().TypeIndex == 1; }),
                     ClickControlStep(kGradation, 1246, [pressed] {
                       return DLG_Gradation().Direction == 2 && pressed(1246) && !pressed(1245);
                     })}));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1240), BST_CHECKED);

  // A command's own registered colour would replace the box's gradation as
  // it starts; this one is set to keep the box's, as the per-command
  // defaults page lets a person set it. Starting it closes the window.
  CAD_CustmCommandStruct fill{};
  // The whole record is read first, so that writing it back changes just these four fields. This
  // must be done before the menu starts command 411.
  ASSERT_EQ(CustmData.FindCommand(411, &fill, 0), 0);
  fill.LStyle = fill.Color = fill.Font = fill.Pattern = -1;
  ASSERT_EQ(CustmData.ModifyCommand(411, &fill), 0);
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"塗りつぶし", "矩形"}, {a, b}));
  EXPECT_EQ(CLI_GradationDlg(), 0);
  const LONG prim = LastPrim();
  ASSERT_GE(prim, 0);
  CAD_PrimExtRec ext{};
  // Success here is any non-negative result, not zero. The prim stores kind 2 for type index 1,
  // while its pattern equals the direction.
  ASSERT_GE(ViewFile()->GetPrimExt(prim, &ext), 0);
  EXPECT_EQ(ext.GradKind, 2);
  EXPECT_EQ(ext.GradPattern, 2);
  EXPECT_EQ(ext.GradColor1, DLG_Gradation().Colour1);
  EXPECT_EQ(ext.GradColor2, DLG_Gradation().Colour2);

  // Opened again from the box, the window shows the values kept; an
  // ordinary colour chosen in the box closes it.
  EscapeCommand(s);
  ASSERT_TRUE(s.Run({OpenBox(s, box),
                     {"choose a colour near the end again", [&s, near] { return ListItemClick(s, near); },
                      [nearColour] { return !DroppedList() && CLI_GetCurColor() == nearColour; }},
                     OpenBox(s, box),
                     {"choose (ｸﾞﾗﾃﾞｰｼｮﾝ) again", [&s, entry] { return ListItemClick(s, entry); },
                      [] {
                        // The window was closed and opened again, so its handle is fetched afresh.
                        HWND w = GradationDlg.m_hWnd;
                        return w && TopShows(kGradation) && IsDlgButtonChecked(w, 1240) == BST_CHECKED &&
                               (SendDlgItemMessageA(w, 1246, BM_GETSTATE, 0, 0) & BST_PUSHED);
                      }}}));
  // An ordinary colour the window does not lie over, clicked in the list.
  short want = -1;
  ASSERT_TRUE(
      s.Run({OpenBox(s, box),
             {"choose an ordinary colour",
              [&s, &box, &want] {
                HWND list = DroppedList();
                RECT over{}, room{};
                GetWindowRect(GradationDlg.m_hWnd, &over);
                GetClientRect(list, &room);
                for (int i = 0; list && i < box.GetCount(); ++i) {
                  RECT item{};
                  // Entries with negative data are not ordinary colours, and rows outside the
                  // list's client area cannot be clicked.
                  if (int(box.GetItemData(i)) < 0 ||
                      SendMessageA(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
                      item.top < 0 || item.bottom > room.bottom)
                    continue;
                  POINT mid{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                  ClientToScreen(list, &mid);
                  // The current colour is passed over because choosing it again would not show as
                  // a change in CLI_GetCurColor.
                  if (PtInRect(&over, mid) || int(box.GetItemData(i)) == CLI_GetCurColor()) continue;
                  want = static_cast<short>(box.GetItemData(i));
                  return ListItemClick(s, i);
                }
                return std::string();
              },
              [&want] { return CLI_GradationDlg() == 0 && !TopShows(kGradation) && CLI_GetCurColor() == want; }}}));
  EscapeCommand(s);

  // The view shows the run between the two colours across the rectangle,
  // once the screen has caught up with it.
  const POINT at = s.InView(0, 0);
  // Halfway down the rectangle, in screenshot coordinates: corners at 210 and 450 give 330 below
  // the view's top edge.
  const int y = at.y + (a.y + b.y) / 2;
  std::vector<uint32_t> row, distinct;
  // At most 20 shots are taken, at least 300 ms apart; the loop ends early at 8 different colours,
  // the number expected below.
  for (int tries = 0; tries < 20 && distinct.size() < 8; ++tries) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    s.Do("let the screen catch up", "sleep 1", [until] { return std::chrono::steady_clock::now() > until; });
    Picture shot;
    ASSERT_TRUE(s.Screenshot("gradation", &shot));
    row.clear();
    // Four pixels are left off at each end to keep clear of the rectangle's edges. Corners at 550
    // and 900 leave 342 samples, well above the 40 demanded.
    for (int x = at.x + a.x + 4; x < at.x + b.x - 4; ++x) row.push_back(shot.At(x, y));
    // Sorting is done on a copy, as std::unique drops only neighbouring equals; row itself must
    // stay in left-to-right order for the comparison of its ends.
    distinct = row;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  }
  ASSERT_GT(row.size(), 40u);
  // Channel 0 is red in both helpers, but the layouts differ: pure red is 0xFF0000 in a screenshot
  // pixel and 0x0000FF in a COLORREF.
  auto ch = [](uint32_t c, int k) { return int((c >> (16 - 8 * k)) & 0xFF); };
  auto cr = [](COLORREF c, int k) { return k == 0 ? GetRValue(c) : k == 1 ? GetGValue(c) : GetBValue(c); };
  EXPECT_GE(distinct.size(), 8u) << "no run of colours across the rectangle";
  // Sum of the three channel differences, from 0 for equal colours to 765 for black against white.
  auto dist = [&](uint32_t c, COLORREF to) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += std::abs(ch(c, k) - cr(to, k));
    return d;
  };
  for (int k = 0; k < 3; ++k) {
    // A tolerance of 2 allows for rounding. If a channel runs from 0 to 200, samples from -2 to
    // 202 pass; if it is 0 in both colours, nothing above 2 does.
    const int lo = std::min(cr(rgb1, k), cr(rgb2, k)) - 2, hi = std::max(cr(rgb1, k), cr(rgb2, k)) + 2;
    for (uint32_t c : row) ASSERT_TRUE(ch(c, k) >= lo && ch(c, k) <= hi) << "channel " << k << " leaves the run";
  }
  // One end near one colour, the other near the other.
  const uint32_t left = row.front(), right = row.back();
  // Either direction is accepted, but a row of one colour meets neither condition, since its two
  // ends would be nearer the same colour.
  const bool oneWay = dist(left, rgb1) < dist(left, rgb2) && dist(right, rgb2) < dist(right, rgb1);
  const bool otherWay = dist(left, rgb2) < dist(left, rgb1) && dist(right, rgb1) < dist(right, rgb2);
  EXPECT_TRUE(oneWay || otherWay);
}

TEST(X11Gradation, ChosenInTheColourBoxItsSamplesSetTheFillOfARectangle) {
  InChild("gradation-fill", true, GradationFill);
}

// Clicks into a field of the dialog of that title, empties it and types the text.
Step Retype(const char* title, int id, const std::string& text) {
  // The lambdas run after this function has returned, so they keep their own copy of the title.
  const std::string t = title;
  return Step{"type " + text + " into " + t,
              [t, id, text] {
                HWND dlg = ShownWithControl(t.c_str(), id);
                HWND field = dlg ? GetDlgItem(dlg, id) : nullptr;
                if (!field) return std::string();
                RECT r, wr;
                GetWindowRect(field, &r);
                GetWindowRect(dlg, &wr);
                const RECT a = present::ShownArea(dlg);
                // The pointer offset is relative to the shown part of the dialog: a field at 320
                // in a window at 300 whose shown area starts at 3 gives 320 + 8 - 300 - 3 = 25.
                // Twenty BackSpaces from the end clear up to 20 characters. The "--" keeps a text
                // such as -0.005 from being read as an option, and the text must hold no
                // apostrophe because it is quoted with them.
                return ShownWindow(t) + "xdotool mousemove --window $D " + N(r.left + 8 - wr.left - a.left) + " " +
                       N(r.top + 6 - wr.top - a.top) +
                       " sleep 0.2 click 1 sleep 0.2 key End sleep 0.1 key --repeat 20 BackSpace sleep 0.1 type "
                       "--delay 60 -- '" +
                       text + "'";
              },
              [t, id, text] {
                HWND dlg = ShownWithControl(t.c_str(), id);
                // Starts empty, so a dialog that is not there does not count as holding a
                // non-empty text.
                char now[64] = "";
                if (dlg) GetDlgItemTextA(dlg, id, now, sizeof now);
                return text == now;
              }};
}

void AddLine(Session& s, double x1, double y1, double x2, double y2) {
  CAD_FileData* f = ViewFile();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(FileWindowList.SetCurFile(f->GetFileId()), 0);
  const LONG p = f->InsertPrim();
  // DrawLine names no prim and draws into the current one, so this comes first. The extent is
  // refreshed after the line is in, and UpdateWindow paints without waiting for the message loop.
  f->SetCurPrim(p);
  f->DrawLine(x1, y1, x2, y2);
  f->RefreshPrimExtent(p);
  InvalidateRect(s.View()->m_hWnd, nullptr, TRUE);
  UpdateWindow(s.View()->m_hWnd);
}

// The angle dialogs share their caption; one of them shows.
bool AngleShown() {
  // A dialog may have no window yet or a hidden one, so both the handle and its visibility are
  // tested.
  for (HWND h : {FixedAngleDialog().Hwnd(), PaperAngleDialog().Hwnd()})
    if (h && IsWindowVisible(h)) return true;
  return false;
}

double DrawAngle(Session& s) {
  // Without a view window 99 is returned, which is none of the angles waited for.
  double a = 99;
  if (CAD_WindowData* w = s.ViewWindow()) a = w->GetDrawAngle();
  return a;
}

void Angles(Session& s) {
  // A line at 45 degrees through (50, 50), the point clicked in both dialogs.
  AddLine(s, 0, 0, 100, 100);
  RECT view;
  GetClientRect(s.View()->m_hWnd, &view);
  const POINT mid = ViewPoint(s, 50, 50);
  ASSERT_TRUE(PtInRect(&view, mid)) << "the line's middle is not in sight: " << mid.x << "," << mid.y;
  // The fixed angle from the coordinate box: the same line clicked.
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  // The constraint angle is held in degrees, and the cursor constraint in force is recorded as the
  // button's id.
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1342, [] { return AngleShown(); }),
                     ClicksInView(s, "click the line", {mid}, [] {
                       return !AngleShown() && std::fabs(ViewInput.constraintAngle - 45) < 1e-6 &&
                              APP_CursorConstraint == 1342;
                     })}));
  EXPECT_TRUE(APP_IsToolButtonChecked(&frame->m_coordinateBox, 1342));
  // Pressed while on: off, and no dialog.
  ASSERT_TRUE(s.Run({ToolButtonStep(s, &frame->m_coordinateBox, 1342, [] { return APP_CursorConstraint == 0; })}));
  EXPECT_FALSE(AngleShown());
  EXPECT_FALSE(APP_IsToolButtonChecked(&frame->m_coordinateBox, 1342));

  // The paper angle: the clicked line comes out horizontal.
  std::vector<Step> steps = MenuPathSteps(s, "設定", {"用紙角度"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  // Waiting for the dialog and for angle input to be on keeps the next click from reaching the
  // view too early.
  steps.back().done = [] { return AngleShown() && ViewInput.angleInputOn == 1; };
  // The drawing angle is in radians: a line rising at 45 degrees is levelled by turning by minus
  // atan(1), about -0.7854.
  steps.push_back(ClicksInView(s, "click the line", {mid},
                               [&s] { return !AngleShown() && std::fabs(DrawAngle(s) + std::atan(1.0)) < 1e-9; }));
  ASSERT_TRUE(s.Run(steps));
  // Typed: 30 degrees.
  steps = MenuPathSteps(s, "設定", {"用紙角度"});
  steps.back().done = [] { return AngleShown(); };
  steps.push_back(Retype("角度", 101, "30"));
  // The 30 degrees typed are kept as about 0.5236 radians. The condition has no tolerance, so it
  // holds only if the program's arithmetic gives this very value, with two pi cut to 6.283185307.
  steps.push_back(Step{"OK of 角度",
                       [] {
                         HWND dlg = ShownWithControl("角度", 101);
                         RECT r{};
                         if (dlg) GetWindowRect(GetDlgItem(dlg, 11), &r);
                         return ControlClick(dlg, "角度", 11, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
                       },
                       [&s] { return !AngleShown() && DrawAngle(s) == 30 / 360.0 * 6.283185307; }});
  ASSERT_TRUE(s.Run(steps));
}

TEST(X11Angles, PaperAndFixedAnglesFromAClickedLineAndTypedDegrees) { InChild("angles", true, Angles); }

// Compares by value, so the number of decimals the field shows does not matter; an empty field
// reads as 0.
double Field(const char* title) { return std::atof(TopItemText(title, 101).c_str()); }

// Searches every message recorded so far, not just the latest, and accepts the text as part of a
// longer one.
bool Said(const char* text) {
  for (const script::Shown& m : script::History())
    if (m.text.find(text) != std::string::npos) return true;
  return false;
}

void PickValues(Session& s) {
  CMainFrame* frame = APP_GetMainFrame();
  ASSERT_NE(frame, nullptr);
  CToolBar* box = &frame->m_coordinateBox;
  auto on = [](uint32_t bit) { return (CommandState.PickFlags & bit) != 0; };
  const char* divide = "分割数";
  const char* offset = "オフセット";
  // The buttons toggle: pressed while off they ask for a value, pressed while on they just switch
  // off. The steps below therefore depend on starting from off.
  ASSERT_FALSE(on(PICK_DIVIDE));
  // The count goes from 10 to 4 by button 11. The 7 typed later is dropped by button 2, so the
  // next opening shows 4 again. The lambdas hold locals by reference, which works because Run
  // finishes within this function.
  ASSERT_TRUE(s.Run({
      ToolButtonStep(s, box, 1326, [divide] { return TopShows(divide) && TopItemText(divide, 101) == "10"; }),
      Retype(divide, 101, "4"),
      ClickControlStep(divide, 11,
                       [&] { return !TopShows(divide) && on(PICK_DIVIDE) && CommandState.DivideCount == 4; }),
      // Off again without a question.
      ToolButtonStep(s, box, 1326, [&] { return !on(PICK_DIVIDE) && !TopShows(divide); }),
      // Cancelled: mode and count stay.
      ToolButtonStep(s, box, 1326, [divide] { return TopShows(divide) && TopItemText(divide, 101) == "4"; }),
      Retype(divide, 101, "7"),
      ClickControlStep(divide, 2,
                       [&] { return !TopShows(divide) && !on(PICK_DIVIDE) && CommandState.DivideCount == 4; }),
  }));
  // A slightly negative offset, -0.005, is accepted and kept, while -0.01 is refused, so the
  // refusal does not begin right at zero.
  ASSERT_TRUE(s.Run({
      ToolButtonStep(s, box, 1327, [offset] { return TopShows(offset) && Field(offset) == 100.0; }),
      Retype(offset, 101, "-0.005"),
      ClickControlStep(offset, 11,
                       [&] { return !TopShows(offset) && on(PICK_OFFSET) && CommandState.OffsetDistance == -0.005; }),
      ToolButtonStep(s, box, 1327, [&] { return !on(PICK_OFFSET); }),
      ToolButtonStep(s, box, 1327, [offset] { return TopShows(offset) && Field(offset) == -0.005; }),
      Retype(offset, 101, "-0.01"),
      // Refused: the exclamation box over the dialog, which stays.
      ClickControlStep(offset, 11, [offset] { return WindowsTitled(offset) == 2; }),
      {"answer the box", [] { return std::string("xdotool key Return"); },
       [offset] {
         // The message box shares the dialog's caption, so two titled windows mean it is up. Back
         // at one, control 101 proves that the window left is the dialog.
         return WindowsTitled(offset) == 1 && ShownWithControl(offset, 101) != nullptr &&
                Said("０以上の数値を入力して下さい");
       }},
      ClickControlStep(offset, 2,
                       [&] { return !TopShows(offset) && !on(PICK_OFFSET) && CommandState.OffsetDistance == -0.005; }),
      // Reopened, each shows the value last accepted.
      ToolButtonStep(s, box, 1327, [offset] { return TopShows(offset) && Field(offset) == -0.005; }),
      ClickControlStep(offset, 2, [&] { return !TopShows(offset) && !on(PICK_OFFSET); }),
      ToolButtonStep(s, box, 1326, [divide] { return TopShows(divide) && TopItemText(divide, 101) == "4"; }),
      ClickControlStep(divide, 2, [&] { return !TopShows(divide) && !on(PICK_DIVIDE); }),
  }));
}

TEST(X11PickValues, DivideAndOffsetDialogsFromTheCoordinateBox) { InChild("pickvalues", true, PickValues); }

}  // namespace
