#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/api/extobj.h"
#include "core/api/command.h"
#include "core/api/drawcom.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/tests/shellfixture.h"
#include "core/shell/viewctl.h"
#include "platform/user/dialog.h"

namespace {

using shelltest::ShellTest;

// A command that notes every operation the view calls, with its point.
struct Event {
  std::string op;
  double x, y;
};
class RecordingCommand : public CAD_DrawComClass {
 public:
  std::vector<Event> events;
  int LButtonDown(double x, double y) override { return Note("LButtonDown", x, y); }
  int LButtonUp(double x, double y) override { return Note("LButtonUp", x, y); }
  int LButtonUpMove(double x, double y) override { return Note("LButtonUpMove", x, y); }
  int LButtonDownMove(double x, double y) override { return Note("LButtonDownMove", x, y); }
  int Init() override { return Note("Init", 0, 0); }
  int EndCommand() override {
    Note("EndCommand", 0, 0);
    return 1;
  }
  int Term() override { return Note("Term", 0, 0); }
  int Note(const char* op, double x, double y) {
    events.push_back({op, x, y});
    return 0;
  }
};

class View : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_NE(Start(), nullptr);
    host_ = MakeHostWithView("ShellTestHost");
    ASSERT_NE(host_, nullptr);
    view_ = APP_GetView();
    ASSERT_NE(view_, nullptr);
    Drain();  // the binding message
  }
  void TearDown() override {
    CommandState.Command = nullptr;
    ShellTest::TearDown();
    if (IsWindow(host_)) DestroyWindow(host_);
  }
  // Puts the cursor at a client point of the view and sends the message.
  void At(int x, int y, UINT msg, WPARAM flags = 0) {
    POINT p{x, y};
    ClientToScreen(view_->m_hWnd, &p);
    SetCursorPos(p.x, p.y);
    SendMessageA(view_->m_hWnd, msg, flags, MAKELPARAM(x, y));
  }
  // The drawing point a client point stands for, rounded as the view rounds it.
  void Expected(int x, int y, double* wx, double* wy) {
    ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
    CurWindow->ScreenToWorld(x, y, wx, wy);
    CurWindow->RoundPoint(wx, wy);
  }
  // A table read from the text (a file of that name) over the client
  // rectangle (150, 100)-(250, 200), selected by a click at its centre; its
  // id, 0 when it could not be made.
  LONG SelectedTable(const char* name, const char* text) {
    FileWindowList.SetCurWindow(view_->m_windowId);
    FileWindowList.SetCurFile(CurWindow->GetFileId());
    const std::string file = Config(name);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fputs(text, f);
    std::fclose(f);
    std::string path = Win(file);
    const LONG id = CLI_InsertExternalTable(0, 0, 10, 10, &path[0]);
    if (id <= 0 || CLI_SetCellExternalTable(id) != 0) return 0;
    double x1, y1, x2, y2;
    Expected(150, 200, &x1, &y1);
    Expected(250, 100, &x2, &y2);
    if (CLI_MoveExternalObject(id, x1, y1, x2, y2) != 0) return 0;
    At(200, 150, WM_MOUSEMOVE);
    At(200, 150, WM_LBUTTONDOWN, MK_LBUTTON);
    At(200, 150, WM_LBUTTONUP);
    FileWindowList.SetCurWindow(view_->m_windowId);
    FileWindowList.SetCurFile(CurWindow->GetFileId());
    return CLI_GetSelectExternal() == id ? id : 0;
  }
  HWND host_ = nullptr;
  CTkmdView* view_ = nullptr;
};

TEST_F(View, HostMessageMakesTheDrawingViewInTheHostWindow) {
  EXPECT_EQ(GetParent(view_->m_hWnd), host_);
  EXPECT_TRUE(GetWindowLongA(view_->m_hWnd, GWL_STYLE) & WS_BORDER);
  RECT hostClient, viewRect;
  GetClientRect(host_, &hostClient);
  GetWindowRect(view_->m_hWnd, &viewRect);
  EXPECT_EQ(viewRect.right - viewRect.left, hostClient.right);
  EXPECT_EQ(viewRect.bottom - viewRect.top, hostClient.bottom);
  // The view shows a drawing window of its own project, with a drawing layer.
  CAD_WindowData* w = FileWindowList.FindWindow(view_->m_windowId);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetFileId(), APP_GetViewDocument()->m_fileId);
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  EXPECT_GE(CurWindow->GetDrawLayer(), 0);
  EXPECT_EQ(APP_CountDocuments(), 2);
  // While the drawing view exists a second request makes nothing.
  SendMessageA(Frame()->m_hWnd, kHostCreateView, 0, reinterpret_cast<LPARAM>(host_));
  EXPECT_EQ(APP_GetView(), view_);
  EXPECT_EQ(APP_CountDocuments(), 2);
  // 0x2402 fits the view to the host again.
  MoveWindow(host_, 0, 0, 500, 350, TRUE);
  SendMessageA(Frame()->m_hWnd, kHostPlaceView, 0, reinterpret_cast<LPARAM>(host_));
  GetClientRect(host_, &hostClient);
  GetWindowRect(view_->m_hWnd, &viewRect);
  EXPECT_EQ(viewRect.right - viewRect.left, hostClient.right);
}

TEST_F(View, DroppedFilesOpenProjectsAndSayWhatCannotBeRead) {
  std::string kmd = Win(dir_ + "/dropped.kmd");
  CAD_FileData* f = FileWindowList.FindFile(APP_GetViewDocument()->m_fileId);
  ASSERT_EQ(f->SaveProjectFile(kmd.c_str()), 0);
  int before = APP_CountDocuments();
  script::Reset();
  // The extension is compared in upper case; a picture no import takes is refused.
  std::string lower = Win(dir_ + "/dropped2.KMD");
  ASSERT_EQ(f->SaveProjectFile(lower.c_str()), 0);
  std::string picture = Win(dir_ + "/plan.bmp");
  ASSERT_TRUE(script::DropFiles(Frame()->m_hWnd, {kmd, lower, picture}, POINT{5, 5}));
  Drain();
  // The drawing view takes each project in turn.
  EXPECT_EQ(APP_CountDocuments(), before);
  // The open upper-cases the path; it names the same file.
  EXPECT_TRUE(winpath::EqualNoCase(APP_GetViewDocument()->GetPathName().c_str(), lower.c_str()))
      << APP_GetViewDocument()->GetPathName();
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].text, "ﾄﾞﾛｯﾌﾟされたﾌｧｲﾙは読み込めない形式のﾌｧｲﾙです。\n" + picture);
}

int g_measured = 0;
int RecordMeasure(int id) {
  g_measured = id;
  return 0;
}

TEST_F(View, TheFrameFilterPassesOnlyItsIds) {
  ShellControl.m_dispatch[2] = RecordMeasure;
  struct Case {
    const char* name;
    WPARAM wp;
    LPARAM lp;
    bool handled;
    int measured;
  } cases[] = {
      {"two-point length", 603, 0, true, 603},
      {"not passed", 601, 0, false, 0},
      {"partial area", 609, 0, false, 0},
      {"combo notice from a bar", MAKEWPARAM(603, 1), reinterpret_cast<LPARAM>(host_), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_measured = 0;
    EXPECT_EQ(Frame()->OnCommand(c.wp, c.lp) != 0, c.handled);
    EXPECT_EQ(g_measured, c.measured);
  }
  g_measured = 0;
  SendMessageA(Frame()->m_hWnd, WM_COMMAND, 603, 0);
  EXPECT_EQ(g_measured, 603);
  ShellControl.m_dispatch[2] = nullptr;
}

TEST_F(View, ACommandGetsSnappedDrawingPointsFromTheView) {
  RecordingCommand cmd;
  CommandState.Command = &cmd;
  CommandState.CursorMode = 1;
  At(50, 60, WM_LBUTTONDOWN, MK_LBUTTON);
  At(50, 60, WM_LBUTTONUP);
  At(123, 87, WM_MOUSEMOVE);
  At(201, 149, WM_LBUTTONDOWN, MK_LBUTTON);
  At(201, 149, WM_LBUTTONUP);
  At(250, 20, WM_LBUTTONUP);  // a release without its press is dropped
  std::vector<std::string> ops;
  for (const Event& e : cmd.events) ops.push_back(e.op);
  ASSERT_EQ(ops, (std::vector<std::string>{"LButtonDown", "LButtonUp", "LButtonUpMove", "LButtonDown", "LButtonUp"}));
  struct Want {
    size_t event;
    int x, y;
  } wants[] = {{1, 50, 60}, {2, 123, 87}, {4, 201, 149}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.event);
    double x, y, rx, ry;
    Expected(w.x, w.y, &x, &y);
    CurWindow->ScreenToWorld(w.x, w.y, &rx, &ry);
    EXPECT_DOUBLE_EQ(cmd.events[w.event].x, x);
    EXPECT_DOUBLE_EQ(cmd.events[w.event].y, y);
    EXPECT_NE(rx, x);  // the point was rounded, not passed through
  }
}

TEST_F(View, AxisConstraintKeepsTheLargerMoveFromTheFixedPoint) {
  FixPoint.X = 0.0;
  FixPoint.Y = 0.0;
  ViewControl.SetPickHook(nullptr);
  CLI_ExecTkmdCommand(1341);
  ASSERT_EQ(APP_CursorConstraint, 1341);
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  // Zoomed in far enough that the rounding keeps whole units.
  CurWindow->SetStatus(0.0, 0.0, 100000.0);
  double kx = 5.0, ky = 3.0;
  CurWindow->RoundPoint(&kx, &ky);
  ASSERT_EQ(kx, 5.0);
  ASSERT_EQ(ky, 3.0);
  struct Case {
    const char* name;
    double x, y, wx, wy;
    bool ctrl;
  } cases[] = {{"mostly across", 5, 3, 5, 0, false}, {"mostly up", 3, 5, 0, 5, false}, {"Ctrl held", 5, 3, 5, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE keys[256] = {};
    keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    double x = c.x, y = c.y;
    ViewControl.SnapPoint(&x, &y, PICK_NONE, 0);
    EXPECT_DOUBLE_EQ(x, c.wx);
    EXPECT_DOUBLE_EQ(y, c.wy);
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
  CLI_ExecTkmdCommand(1341);
  EXPECT_EQ(APP_CursorConstraint, 0);
}

TEST_F(View, PickCommandsToggleTheFlagsAsTabled) {
  struct Step {
    int id;
    int flags;
  } steps[] = {
      {1322, 2},                             // end point: no-pick goes
      {1323, 2 | 4},                         // with mid point
      {1328, 2 | 4 | 128}, {1321, 1 | 128},  // no pick keeps only itself and the grid
      {1324, 8 | 128},     {1324, 128},     {1321, 1 | 128}, {1321, 128}, {1328, 0},
  };
  ASSERT_EQ(CommandState.PickFlags, PICK_NONE);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    EXPECT_EQ(CLI_ExecTkmdCommand(s.id), 1);
    EXPECT_EQ(CommandState.PickFlags, s.flags);
  }
}

TEST_F(View, EscapeEndsTheCommandWithMessage1000) {
  RecordingCommand cmd;
  CommandState.Command = &cmd;
  CommandState.CursorMode = 1;
  ShellControl.OutputPrompt("点を指示してください。");
  EXPECT_EQ(ViewControl.KeyCommand(2002), 1);
  EXPECT_EQ(CommandState.Command, nullptr);
  EXPECT_EQ(CommandState.CursorMode, 0);
  ASSERT_EQ(cmd.events.size(), 2u);
  EXPECT_EQ(cmd.events[0].op, "Init");
  EXPECT_EQ(cmd.events[1].op, "EndCommand");
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "コマンドを選択してください。");  // message 1000
  // With nothing running, Escape ends nothing and says nothing.
  ShellControl.OutputPrompt("点を指示してください。");
  EXPECT_EQ(ViewControl.Escape(), 0);
  EXPECT_STREQ(ShellControl.GetShownPrompt(), "点を指示してください。");
}

}  // namespace

namespace {

TEST_F(View, TheFinishButtonFollowsItsRequestAndEndsTheCommandsInput) {
  RecordingCommand cmd;
  CommandState.Command = &cmd;
  CommandState.CursorMode = 1;
  CLI_OpenTerminateButton("連続線", "入力終了");
  EXPECT_EQ(ViewControl.TerminateButtonWindow(), nullptr);  // shown by the next event
  At(50, 60, WM_LBUTTONDOWN, MK_LBUTTON);
  HWND finish = ViewControl.TerminateButtonWindow();
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(IsWindowVisible(finish));
  EXPECT_TRUE(GetWindowLongA(finish, GWL_EXSTYLE) & WS_EX_TOPMOST);
  char text[32] = {};
  GetWindowTextA(finish, text, sizeof text);
  EXPECT_STREQ(text, "連続線");
  GetDlgItemTextA(finish, 11, text, sizeof text);
  EXPECT_STREQ(text, "入力終了");
  At(50, 60, WM_LBUTTONUP);
  EXPECT_EQ(ViewControl.TerminateButtonWindow(), finish);  // one window, however many events
  // Its button gives the command its Term.
  SendMessageA(finish, WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(finish, 11)));
  ASSERT_FALSE(cmd.events.empty());
  EXPECT_EQ(cmd.events.back().op, "Term");
  // A command starting takes it away at once; asked again, it comes back
  // where it was inside the view.
  RECT v, b;
  GetClientRect(view_->m_hWnd, &v);
  MapWindowPoints(view_->m_hWnd, nullptr, reinterpret_cast<POINT*>(&v), 2);
  GetWindowRect(finish, &b);
  ASSERT_GE(v.right - v.left, (b.right - b.left) + 20) << "the view holds the button";
  ASSERT_GE(v.bottom - v.top, (b.bottom - b.top) + 20);
  const POINT kept{v.left + 10, v.top + 10};
  SetWindowPos(finish, nullptr, kept.x, kept.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CLI_CommandInit();
  EXPECT_FALSE(IsWindow(finish));
  EXPECT_EQ(ViewControl.TerminateButtonWindow(), nullptr);
  CLI_OpenTerminateButton("", "");
  ViewControl.UpdateTerminateButton();
  finish = ViewControl.TerminateButtonWindow();
  ASSERT_NE(finish, nullptr);
  RECT r;
  GetWindowRect(finish, &r);
  EXPECT_EQ(r.left, kept.x);
  EXPECT_EQ(r.top, kept.y);
  GetWindowTextA(finish, text, sizeof text);
  EXPECT_STREQ(text, "終了");  // the template's own texts without a title
  // A place kept outside the view (over a bar) is not taken again: the
  // button comes back inside the view, by its top right corner.
  SetWindowPos(finish, nullptr, v.left - 100, v.top - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CLI_CloseTerminateButton();
  ViewControl.UpdateTerminateButton();
  EXPECT_FALSE(IsWindow(finish));
  CLI_OpenTerminateButton("", "");
  ViewControl.UpdateTerminateButton();
  finish = ViewControl.TerminateButtonWindow();
  ASSERT_NE(finish, nullptr);
  GetWindowRect(finish, &r);
  EXPECT_TRUE(r.left >= v.left && r.top >= v.top && r.right <= v.right && r.bottom <= v.bottom)
      << r.left << "," << r.top << " in " << v.left << "," << v.top << "-" << v.right << "," << v.bottom;
  CLI_CloseTerminateButton();
  ViewControl.UpdateTerminateButton();
  EXPECT_FALSE(IsWindow(finish));
}

}  // namespace

#include "core/api/extobj.h"
#include "core/api/primcreate.h"
#include "core/api/drawing.h"
#include "core/classlib/gdiobj.h"
#include "core/shell/cursors.h"
#include "platform/user/menu.h"
#include "core/commands/externaledit.h"
#include "core/classlib/app.h"
#include "core/database/tests/logcapture.h"
#include "core/geometry/sge_split.h"
#include "core/database/custmdata.h"
#include "core/database/hooks.h"
#include "core/shell/addons.h"
#include "core/shell/urldrop.h"

namespace {

TEST_F(View, WithNoCommandThePointerSelectsMovesAndLetsGoOfAnExternalObject) {
  ASSERT_EQ(CommandState.Command, nullptr);
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  ASSERT_EQ(FileWindowList.SetCurFile(CurWindow->GetFileId()), 0);
  // An object over the client rectangle (150, 100)-(250, 200), in drawing coordinates.
  double x1, y1, x2, y2;
  Expected(150, 200, &x1, &y1);
  Expected(250, 100, &x2, &y2);
  const LONG id = CurFile->InsertExternal(1, 0, 0, 1, 1);
  ASSERT_GT(id, 0);
  ASSERT_EQ(CLI_MoveExternalObject(id, x1, y1, x2, y2), 0);
  // A click inside selects it.
  At(200, 150, WM_MOUSEMOVE);
  At(200, 150, WM_LBUTTONDOWN, MK_LBUTTON);
  At(200, 150, WM_LBUTTONUP);
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  EXPECT_EQ(CLI_GetSelectExternal(), id);
  // A press inside and a drag move it by the drag's drawing distance: the
  // press rounded as its cursor zone rounds, the release as a free point.
  CAD_ExternalRec before, after;
  ASSERT_EQ(CurFile->GetExternal(&before, id), 0);
  const double scale = CurWindow->GetLayerScale(CurWindow->GetDrawLayer());
  double ax, ay, bx, by;
  if (ViewInput.cursorZone == 1) {
    Expected(200, 150, &ax, &ay);
  } else {
    CurWindow->ScreenToWorld(200, 150, &ax, &ay);
    ax = SGE_RoundOff1_02(ax, 0), ay = SGE_RoundOff1_02(ay, 0);
  }
  Expected(230, 170, &bx, &by);
  At(200, 150, WM_LBUTTONDOWN, MK_LBUTTON);
  At(215, 160, WM_MOUSEMOVE, MK_LBUTTON);
  EXPECT_EQ(ExternalEditCom.DraggedHandle(), 9);
  At(230, 170, WM_MOUSEMOVE, MK_LBUTTON);
  At(230, 170, WM_LBUTTONUP);
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  ASSERT_EQ(CurFile->GetExternal(&after, id), 0);
  ASSERT_NE(bx, ax);
  EXPECT_NEAR(after.X1 - before.X1, (bx - ax) / scale, 1e-6);
  EXPECT_NEAR(after.X2 - before.X2, (bx - ax) / scale, 1e-6);
  EXPECT_NEAR(after.Y1 - before.Y1, (by - ay) / scale, 1e-6);
  EXPECT_NEAR(after.Y2 - before.Y2, (by - ay) / scale, 1e-6);
  EXPECT_EQ(ExternalEditCom.DraggedHandle(), 0);
  // A click beside every object lets go of it.
  At(80, 250, WM_LBUTTONDOWN, MK_LBUTTON);
  At(80, 250, WM_LBUTTONUP);
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  EXPECT_EQ(CLI_GetSelectExternal(), 0);
}

TEST(ExternalDrag, EachHandleFollowsThePointerAndCornersKeepTheAspect) {
  const double in[4] = {0, 0, 10, 20};  // x1, y1, x2, y2: aspect 0.5
  struct Case {
    const char* name;
    int handle;
    double x, y;
    double want[4];
  } cases[] = {
      {"top-left", 1, 99, 23, {-1.5, 0, 10, 23}},   {"top-middle", 2, 99, 23, {0, 0, 10, 23}},
      {"top-right", 3, 99, 23, {0, 0, 11.5, 23}},   {"right-middle", 4, 12, 99, {0, 0, 12, 20}},
      {"bottom-right", 5, 99, 3, {0, 3, 8.5, 20}},  {"bottom-middle", 6, 99, 3, {0, 3, 10, 20}},
      {"bottom-left", 7, 99, 3, {1.5, 3, 10, 20}},  {"left-middle", 8, 2, 99, {2, 0, 10, 20}},
      {"inside", 9, 7, 13, {2, 3, 12, 23}},         {"left edge past the right", 8, 15, 99, {10, 0, 15, 20}},
      {"no handle", 0, 2, 3, {0, 0, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double out[4];
    EXT_DragRect(c.handle, in, 0.5, 0, 0, c.x, c.y, out);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(out[i], c.want[i]) << i;
  }
  // A 40 x 20 frame's top-left corner dragged down by 10 becomes 20 x 10.
  const double frame[4] = {0, 0, 40, 20};
  double out[4];
  EXT_DragRect(1, frame, 2.0, 0, 0, 0, 10, out);
  EXPECT_DOUBLE_EQ(out[2] - out[0], 20);
  EXPECT_DOUBLE_EQ(out[3] - out[1], 10);
}

TEST(ExternalDrag, AnEmbeddedItemsHandleBoxesReachHalfTheMarginInwards) {
  const double r[4] = {0, 0, 100, 50};
  struct Case {
    double x, y;
    int code;
  } cases[] = {{1, 49, 1}, {50, 49, 2}, {99, 49, 3}, {99, 25, 4}, {99, 1, 5}, {50, 1, 6},
               {1, 1, 7},  {1, 25, 8},  {50, 25, 9}, {30, 40, 9}, {101, 25, 0}, {-1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(EXT_ItemHandle(r, 12, c.x, c.y), c.code);
  }
}

TEST_F(View, ShiftFreezesTheOffsetSnapsReferencePointAndItsReleaseLetsItFollow) {
  RecordingCommand cmd;
  CommandState.Command = &cmd;
  CommandState.CursorMode = 1;
  CommandState.PickFlags = PICK_OFFSET;
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  At(100, 100, WM_MOUSEMOVE);
  ASSERT_FALSE(cmd.events.empty());
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  CAD_FileData* f = FileWindowList.FindFile(CurWindow->GetFileId());
  double bx, by;
  f->GetPickBasePoint(&bx, &by);
  EXPECT_EQ(f->GetPickLock(), 0);
  EXPECT_DOUBLE_EQ(bx, cmd.events.back().x);
  EXPECT_DOUBLE_EQ(by, cmd.events.back().y);
  // Held: the reference point stays where it was.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  At(160, 130, WM_MOUSEMOVE);
  double hx, hy;
  f->GetPickBasePoint(&hx, &hy);
  EXPECT_EQ(f->GetPickLock(), 1);
  EXPECT_EQ(f->GetPickMarkKind(), 1);
  EXPECT_DOUBLE_EQ(hx, bx);
  EXPECT_DOUBLE_EQ(hy, by);
  // Let go: it follows the cursor again.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  At(190, 170, WM_MOUSEMOVE);
  f->GetPickBasePoint(&hx, &hy);
  EXPECT_EQ(f->GetPickLock(), 0);
  EXPECT_DOUBLE_EQ(hx, cmd.events.back().x);
  EXPECT_DOUBLE_EQ(hy, cmd.events.back().y);
  EXPECT_NE(hx, bx);
  CommandState.PickFlags = PICK_NONE;
}

TEST_F(View, TheCursorGivesTheViewTheFocusByFocusModeOrWhileTheMainWindowIsInFront) {
  HWND other = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, host_, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* name;
    int focusMode;
    bool mainInFront;
    bool taken;
  } cases[] = {{"host in front", 0, false, false}, {"main window in front", 0, true, true}, {"focus mode 1", 1, false, true}};
  int x = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CustmData.SetFocusMode(c.focusMode);
    SetFocus(other);
    SetForegroundWindow(c.mainInFront ? Frame()->m_hWnd : host_);
    ASSERT_NE(GetFocus(), view_->m_hWnd);
    At(x += 13, 120, WM_MOUSEMOVE);
    EXPECT_EQ(GetFocus() == view_->m_hWnd, c.taken);
  }
  CustmData.SetFocusMode(0);
  DestroyWindow(other);
}

std::vector<std::string> g_hooks;
int NoteUndo() { return g_hooks.push_back("undo"), 0; }
int NoteRedo() { return g_hooks.push_back("redo"), 0; }
int NotePaint() { return g_hooks.push_back("paint"), 0; }
int NoteLostFocus() { return g_hooks.push_back("lost focus"), 0; }
int TakeEscape() { return g_hooks.push_back("escape"), 1; }

TEST_F(View, TheViewsHooksHearOfUndoRedoPaintFocusLossAndEscape) {
  const std::pair<const char*, APP_AddOnHook> hooks[] = {{"TKMD_CustmUndo", NoteUndo},
                                                          {"TKMD_CustmRedo", NoteRedo},
                                                          {"TKMD_CustmPaint", NotePaint},
                                                          {"TKMD_CustmLostFocus", NoteLostFocus},
                                                          {"TKMD_CustmEscape", TakeEscape}};
  for (const auto& h : hooks) APP_SetAddOnHook(h.first, h.second);
  g_hooks.clear();
  // Undo and redo with no command take the step back and bring it back, and tell the plug-ins.
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  CurFile->SetUndoPending(1);
  CurFile->SetUndo();
  ASSERT_GE(CLI_CreatePrimLine(0, 0, 1000, 500, 0, 0), 0);
  CurFile->SetUndo();
  const LONG marker = CurFile->GetUndoMarker();
  ASSERT_GT(marker, 2);
  ASSERT_EQ(CommandState.Command, nullptr);
  ViewControl.Undo();
  EXPECT_EQ(CurFile->GetUndoMarker(), marker - 1);
  ViewControl.Redo();
  EXPECT_EQ(CurFile->GetUndoMarker(), marker);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"undo", "redo"}));
  // While a command runs, its figure is given up first and the change it
  // left open becomes a step of its own, the one the undo takes back; the
  // command stays current.
  {
    RecordingCommand running;
    CommandState.Command = &running;
    ASSERT_GE(CLI_CreatePrimLine(0, 0, 500, 500, 0, 0), 0);
    ViewControl.Undo();
    EXPECT_EQ(CurFile->GetUndoMarker(), marker);
    EXPECT_EQ(CurFile->GetUndoStep(), marker + 1) << "the open change closed and undone";
    ASSERT_EQ(running.events.size(), 2u);
    EXPECT_EQ(running.events[0].op, std::string("Init"));
    EXPECT_EQ(running.events[1].op, std::string("EndCommand"));
    EXPECT_EQ(CommandState.Command, &running);
    CommandState.Command = nullptr;
  }
  g_hooks.clear();
  RedrawWindow(view_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  SetFocus(view_->m_hWnd);
  SetFocus(host_);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"paint", "lost focus"}));
  // A plug-in that takes Escape keeps the command running, and the key ends nothing.
  RecordingCommand cmd;
  CommandState.Command = &cmd;
  g_hooks.clear();
  EXPECT_EQ(ViewControl.Escape(), 0);
  EXPECT_EQ(CommandState.Command, &cmd);
  EXPECT_TRUE(cmd.events.empty());
  EXPECT_EQ(g_hooks, std::vector<std::string>{"escape"});
  for (const auto& h : hooks) APP_SetAddOnHook(h.first, nullptr);
}

TEST_F(View, AFileTheViewMadeAnItemOfIsNotOpenedAgainByTheFramesDrop) {
  std::string kmd = Win(dir_ + "/dropped.kmd");
  CAD_FileData* f = FileWindowList.FindFile(APP_GetViewDocument()->m_fileId);
  ASSERT_EQ(f->SaveProjectFile(kmd.c_str()), 0);
  const std::string before = APP_GetViewDocument()->GetPathName();
  APP_DropHandled = 1;
  ASSERT_TRUE(script::DropFiles(Frame()->m_hWnd, {kmd}, POINT{5, 5}));
  Drain();
  EXPECT_EQ(APP_DropHandled, 0);
  EXPECT_EQ(APP_GetViewDocument()->GetPathName(), before);
  // Only once: the next drop opens the project.
  ASSERT_TRUE(script::DropFiles(Frame()->m_hWnd, {kmd}, POINT{5, 5}));
  Drain();
  EXPECT_TRUE(winpath::EqualNoCase(APP_GetViewDocument()->GetPathName().c_str(), kmd.c_str()));
}

TEST_F(View, TheHiddenLineChecksFollowTheOneSelectedPrim) {
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  const LONG a = CLI_CreatePrimLine(0, 0, 1000, 500, 0, 0);
  const LONG b = CLI_CreatePrimLine(0, 100, 1000, 600, 0, 0);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_EQ(CurFile->SetCurPrim(a), 0);
  ASSERT_EQ(CurFile->SetCurPrimHideMine(1), 0);
  CurFile->AddSelectPrim(a);
  // The main menu keeps an item for each id whatever the start-up removed.
  HMENU bar = GetMenu(Frame()->m_hWnd);
  for (UINT id = 707; id <= 710; ++id)
    if (GetMenuState(bar, id, MF_BYCOMMAND) == UINT(-1)) AppendMenuA(GetSubMenu(bar, 1), MF_STRING, id, "x");
  ASSERT_EQ(CurFile->CountSelectPrim(), 1);
  auto checks = [] {
    std::vector<int> on;
    for (int id = 707; id <= 710; ++id) on.push_back(ShellControl.IsMenuChecked(id));
    return on;
  };
  ViewControl.UpdateHiddenLineChecks();
  EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0, 1}));  // hides itself, does not hide others
  CurFile->AddSelectPrim(b);
  ViewControl.UpdateHiddenLineChecks();
  EXPECT_EQ(checks(), (std::vector<int>{0, 0, 0, 0}));  // two selected: none
}

}  // namespace

namespace {

std::vector<std::string> g_pluginHooks;

TEST_F(View, TheBindingMessageSetsThePlanAgainAndTheViewKeepsTakingPoints) {
  auto kept = CAD_Hooks().callPluginHook;
  CAD_Hooks().callPluginHook = [](const char* name) { g_pluginHooks.push_back(name); };
  g_pluginHooks.clear();
  // As the application's message loop hands it to the view before dispatch.
  MSG m{};
  m.hwnd = view_->m_hWnd;
  m.message = APP_WmCreate;
  EXPECT_FALSE(view_->PreTranslateMessage(&m));
  CAD_Hooks().callPluginHook = kept;
  EXPECT_EQ(g_pluginHooks, std::vector<std::string>{"TKMD_CustmPlanChanged"});
  EXPECT_EQ(FileWindowList.GetCurWindow(), view_->m_windowId);
  ASSERT_NE(CurWindow, nullptr);
  EXPECT_GE(CurWindow->GetDrawLayer(), 0);
  // Clicks still reach the command.
  RecordingCommand cmd;
  CommandState.Command = &cmd;
  CommandState.CursorMode = 1;
  At(50, 60, WM_LBUTTONDOWN, MK_LBUTTON);
  At(50, 60, WM_LBUTTONUP);
  ASSERT_EQ(cmd.events.size(), 2u);
  EXPECT_EQ(cmd.events[1].op, "LButtonUp");
}

// The snap that the pick found shows its cursor; a point that snaps to
// nothing clears the flag, so the snap mask's own cursor comes back.
TEST_F(View, SnappingShowsTheCursorOfWhatItFound) {
  BYTE none[256] = {};
  SetKeyboardState(none);
  ViewControl.SetPickHook(nullptr);
  ASSERT_EQ(FileWindowList.SetCurWindow(view_->m_windowId), 0);
  FileWindowList.SetCurFile(CurWindow->GetFileId());
  CurFile->SetCurLayerIdx(CurWindow->FindDrawLayer());
  const LONG line = CLI_InsertPrim();
  CLI_SetCurPrim(line);
  CLI_DrawLine(0, 0, 1000, 0);
  CurFile->RefreshPrimExtent(line);  // as its first paint measures it
  double x = 0.0, y = 0.0;
  ViewControl.SnapPoint(&x, &y, PICK_END, 0);
  EXPECT_EQ(APP_SnapCursorFlag, 1);
  EXPECT_EQ(GetCursor(), APP_Cursor(CR_POINT_PICK).Cursor());
  x = 500.0, y = 400000.0;
  ViewControl.SnapPoint(&x, &y, PICK_END, 0);
  EXPECT_EQ(APP_SnapCursorFlag, 0);
}

// With no command, a right press on a cell of the selected table offers the
// cell menu; its items change the cells in the chosen scope.
TEST_F(View, ARightPressOnATableCellOffersTheCellMenu) {
  BYTE none[256] = {};
  SetKeyboardState(none);
  ASSERT_EQ(CommandState.Command, nullptr);
  // Four cells of 50 x 50 pixels.
  const LONG id = SelectedTable("cells.txt", "a\tb\r\n1\t2\r\n");
  ASSERT_GT(id, 0);
  auto current = [&] {
    FileWindowList.SetCurWindow(view_->m_windowId);
    FileWindowList.SetCurFile(CurWindow->GetFileId());
  };
  std::vector<UINT> offered, checked;
  auto rightPressOnCell = [&](UINT choose) {
    script::OnPopupMenu("", [&offered, &checked, choose](HMENU m) {
      offered.clear(), checked.clear();
      for (int i = 0; i < GetMenuItemCount(m); ++i) {
        UINT item = GetMenuItemID(m, i);
        offered.push_back(item == UINT(-1) ? 0 : item);
        if (item != UINT(-1) && item != 0 && (GetMenuState(m, item, MF_BYCOMMAND) & MF_CHECKED)) checked.push_back(item);
      }
      return choose;
    });
    At(170, 120, WM_MOUSEMOVE);  // the hover picks the cell under the cursor
    At(170, 120, WM_RBUTTONDOWN, MK_RBUTTON);
    At(170, 120, WM_RBUTTONUP);
    Drain();
    current();
  };
  rightPressOnCell(5007);
  EXPECT_EQ(offered, (std::vector<UINT>{5000, 5001, 5002, 5003, 0, 5004, 5005, 5006, 0, 5007, 5008, 0, 5009, 5010,
                                        5011, 5012, 0, 5013, 5014}));
  EXPECT_EQ(checked, (std::vector<UINT>{5000, 5005, 5009}));
  // The scope is the cell: only it hides its horizontal rule.
  EXPECT_EQ(CLI_GetCellLine(id, 0, 0), CELL_NO_BOTTOM);
  EXPECT_EQ(CLI_GetCellLine(id, 0, 1), 0);
  EXPECT_EQ(CLI_GetCellLine(id, 1, 0), 0);
  // The whole column, right-aligned: the vertical alignment stays.
  rightPressOnCell(5010);
  EXPECT_EQ(checked, (std::vector<UINT>{5000, 5005, 5007, 5009}));
  rightPressOnCell(5002);
  EXPECT_EQ(CLI_GetCellAlign(id, 0, 0), CELL_RIGHT | CELL_MIDDLE);
  EXPECT_EQ(CLI_GetCellAlign(id, 0, 1), CELL_RIGHT | CELL_MIDDLE);
  EXPECT_EQ(CLI_GetCellAlign(id, 1, 0), CELL_LEFT | CELL_MIDDLE);
  // The rule the chosen cell hid is shown again in the whole column.
  rightPressOnCell(5007);
  EXPECT_EQ(CLI_GetCellLine(id, 0, 0), 0);
  EXPECT_EQ(CLI_GetCellLine(id, 0, 1), 0);
  // The table's frame style toggles.
  rightPressOnCell(5013);
  EXPECT_EQ(CLI_GetTableStyle(id) & EXTERNAL_TABLE_FRAME, EXTERNAL_TABLE_FRAME);
  // Back to the cell scope for whoever comes next in this process.
  rightPressOnCell(5009);
}

// The left rule of a selected table dragged to the left widens the first
// column by the drag and keeps the second; a click that selects shows the
// hint; in a turned view the pointer changes nothing.
TEST_F(View, ATablesLeftRuleDraggedWidensItsFirstColumn) {
  ASSERT_EQ(CommandState.Command, nullptr);
  const LONG id = SelectedTable("rule.txt", "ab\tcd\r\n");
  ASSERT_GT(id, 0);
  double x1, y1, x2, y2;
  ASSERT_EQ(CLI_SizeExternalObject(id, &x1, &y1, &x2, &y2), 0);
  auto current = [&] {
    FileWindowList.SetCurWindow(view_->m_windowId);
    FileWindowList.SetCurFile(CurWindow->GetFileId());
  };
  auto width = [&](int16_t column) {
    double a, b, c, d;
    EXPECT_EQ(CLI_GetCellSize(id, column, 0, &a, &b, &c, &d), 0);
    return std::fabs(c - a);
  };
  const double first = width(0), second = width(1);
  double px, py, qx, qy;
  Expected(150, 120, &px, &py);
  Expected(140, 120, &qx, &qy);
  At(150, 120, WM_MOUSEMOVE);
  At(150, 120, WM_LBUTTONDOWN, MK_LBUTTON);
  current();
  ASSERT_EQ(ExternalEditCom.DraggedHandle(), 10);
  At(145, 120, WM_MOUSEMOVE, MK_LBUTTON);
  At(140, 120, WM_MOUSEMOVE, MK_LBUTTON);
  At(140, 120, WM_LBUTTONUP);
  current();
  // The press is taken where its cursor zone rounds it: the drag is about
  // the ten pixels, and all of it goes to the first column.
  double ax1, ay1, ax2, ay2;
  ASSERT_EQ(CLI_SizeExternalObject(id, &ax1, &ay1, &ax2, &ay2), 0);
  EXPECT_NEAR(std::fabs(ax2 - ax1), width(0) + width(1), 1e-6);
  EXPECT_GT(width(0) - first, std::fabs(px - qx) / 2);
  EXPECT_LT(width(0) - first, std::fabs(px - qx) * 1.5);
  EXPECT_NEAR(width(1), second, 1e-6);
  EXPECT_NEAR(std::max(ax1, ax2), std::max(x1, x2), 1e-6);  // the right edge stays
  // Turned, the view leaves the table alone.
  CurWindow->SetDrawAngle(0.5);
  At(200, 150, WM_LBUTTONDOWN, MK_LBUTTON);
  current();
  EXPECT_EQ(ExternalEditCom.DraggedHandle(), 0);
  At(200, 150, WM_LBUTTONUP);
  current();
  CurWindow->SetDrawAngle(0.0);
}

TEST_F(View, WithCtrlHeldTheIdleMenuOffersTheStructureDumpAndLoadsAnAddOn) {
  ASSERT_EQ(CommandState.Command, nullptr);
  std::vector<UINT> offered;
  auto rightPress = [&](bool ctrl, UINT choose) {
    BYTE keys[256] = {};
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    script::OnPopupMenu("", [&offered, choose](HMENU m) {
      offered.clear();
      for (int i = 0; i < GetMenuItemCount(m); ++i) {
        UINT item = GetMenuItemID(m, i);
        offered.push_back(item == UINT(-1) ? 0 : item);
      }
      return choose;
    });
    At(60, 60, WM_RBUTTONDOWN, MK_RBUTTON);
    At(60, 60, WM_RBUTTONUP);
    Drain();
    BYTE none[256] = {};
    SetKeyboardState(none);
  };
  rightPress(false, 0);
  EXPECT_EQ(offered, (std::vector<UINT>{1302, 1303}));
  rightPress(true, 0);
  EXPECT_EQ(offered, (std::vector<UINT>{1302, 1303, 0, 9999, 9998}));

  // The structure dump opens through its hook; without one nothing happens.
  void (*const kept)() = APP_StructDumpHook;
  APP_StructDumpHook = nullptr;
  script::Reset();
  rightPress(true, 9999);
  ASSERT_EQ(script::History().size(), 1u);  // the menu alone
  static int dumps = 0;
  dumps = 0;
  APP_StructDumpHook = [] { ++dumps; };
  rightPress(true, 9999);
  APP_StructDumpHook = kept;
  EXPECT_EQ(dumps, 1);

  // The add-on: a module picked in the open dialog, loaded; a missing one is told.
  LogCapture log;
  ASSERT_TRUE(log.Ready());
  const std::string built = Win(std::string(TEKUMA_BINARY_DIR) + "/testplugins/shell/TestNoExport.dll");
  const std::string missing = Win(std::string(TEKUMA_BINARY_DIR) + "/testplugins/shell/Missing.dll");
  // A file named as a module that is no shared object is never loaded.
  const std::string fake = Config("Fake.dll");
  {
    FILE* f = std::fopen(fake.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("#!/bin/sh\necho not a module\n", f);
    std::fclose(f);
  }
  const std::string notModule = Win(fake);
  struct Case {
    const char* name;
    std::string path;  // "" cancels the dialog
    bool confirmed;    // the question before the load answered Yes
    LONG loaded;
    std::vector<std::string> lines;
    std::string told;
  } cases[] = {
      {"a module", built, true, 1, {"[" + built + "]をﾛｰﾄﾞします。"}, ""},
      {"a module that is not there", missing, true, 0,
       {"[" + missing + "]をﾛｰﾄﾞします。", "[" + missing + "]をﾛｰﾄﾞできませんでした。"},
       "\"" + missing + "\"\nが見つからないかﾊﾞｰｼﾞｮﾝが違います"},
      {"a file that is no shared object", notModule, true, 0,
       {"[" + notModule + "]をﾛｰﾄﾞします。", "[" + notModule + "]をﾛｰﾄﾞできませんでした。"},
       "\"" + notModule + "\"\nが見つからないかﾊﾞｰｼﾞｮﾝが違います"},
      {"the question answered No", built, false, 0, {}, ""},
      {"cancelled", "", true, 0, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script::Reset();
    script::OnMessageBox("よろしいですか", c.confirmed ? IDYES : IDNO);
    script::FileRequest asked;
    script::OnFileDialog("", [&](script::FileRequest& r) {
      asked = r;
      r.path = c.path;
      return !c.path.empty();
    });
    const LONG before = App.CountDll();
    log.Take();
    rightPress(true, 9998);
    EXPECT_EQ(asked.title, "AddonするDLLの指定");
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].first, "DLLﾌｧｲﾙ(*.dll)");
    EXPECT_EQ(asked.filters[0].second, "*.dll");
    EXPECT_EQ(asked.flags & OFN_HIDEREADONLY, DWORD(OFN_HIDEREADONLY));
    EXPECT_EQ(App.CountDll() - before, c.loaded);
    if (App.CountDll() > before) App.DropDLL(App.CountDll() - 1);
    std::vector<std::string> lines;
    for (const std::string& l : log.Take())
      if (l.find("ﾛｰﾄﾞ") != std::string::npos) lines.push_back(l);
    EXPECT_EQ(lines, c.lines);
    std::string told;
    UINT type = 0;
    std::string caption;
    int asks = 0;
    for (const script::Shown& sh : script::History()) {
      if (sh.kind != "messagebox") continue;
      if (sh.text.find("よろしいですか") != std::string::npos) {
        ++asks;
        continue;
      }
      told = sh.text, caption = sh.caption, type = sh.type;
    }
    EXPECT_EQ(asks, c.path.empty() ? 0 : 1);
    EXPECT_EQ(told, c.told);
    if (!told.empty()) {
      EXPECT_EQ(caption, "Tekuma - DLLﾛｰﾄﾞｴﾗｰ");
      EXPECT_EQ(type & (MB_ICONMASK | MB_TASKMODAL | MB_SETFOREGROUND),
                UINT(MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND));
    }
  }
}

}  // namespace
