// A headless application with its drawing view for the commands' tests:
// menu ids go through the central execution, clicks and moves through the
// view at drawing points the test names (the view's pick hook places them),
// keys through the view's key commands. Every message number shown is kept.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/api/messages.h"
#include "core/api/drawcom.h"
#include "core/commands/framework.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/database/windowdata.h"
#include "core/shell/tests/shellfixture.h"

namespace cmdtest {

inline std::vector<DWORD>& Messages() {
  static std::vector<DWORD> shown;
  return shown;
}
inline void NoteMessage(DWORD n) { Messages().push_back(n); }

// The lines of the dialog's list box, in order.
inline std::vector<std::string> ListBoxLines(HWND dlg, int id) {
  std::vector<std::string> out;
  HWND list = GetDlgItem(dlg, id);
  for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
    char line[512] = {};
    SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
    out.push_back(line);
  }
  return out;
}

inline double& TargetX() {
  static double x = 0;
  return x;
}
inline double& TargetY() {
  static double y = 0;
  return y;
}
inline int PlaceAtTarget(double* x, double* y) {
  *x = TargetX(), *y = TargetY();
  return 1;
}

class ViewTest : public shelltest::ShellTest {
 protected:
  // The application started with its drawing view in a host window, the
  // pick seam placing at the target.
  void StartWithView() {
    ASSERT_NE(Start(), nullptr);
    host_ = MakeHostWithView("CommandTestHost");
    ASSERT_NE(host_, nullptr);
    view_ = APP_GetView();
    ASSERT_NE(view_, nullptr);
    Drain();
    ViewControl.SetPickHook(PlaceAtTarget);
  }
  void SetUp() override {
    ShellTest::SetUp();
    StartWithView();
    if (HasFatalFailure()) return;
    // A command's start makes its default styles current; the tests set the
    // styles they draw with themselves, so no command brings its own.
    for (CAD_CustmCommandStruct c : std::vector<CAD_CustmCommandStruct>(CustmData.Commands())) {
      c.LStyle = c.Color = c.Font = c.Pattern = -1;
      CustmData.ModifyCommand(c.Id, &c);
    }
    Messages().clear();
    CLI_MessageHook = NoteMessage;
    Current();
  }
  void TearDown() override {
    CLI_MessageHook = nullptr;
    ViewControl.SetPickHook(nullptr);
    ReleaseKeys();
    CommandState.Command = nullptr;
    CAD_CommandState = 0;
    ShellTest::TearDown();
    if (IsWindow(host_)) DestroyWindow(host_);
  }
  // The view's window and project current.
  CAD_FileData& Current() {
    FileWindowList.SetCurWindow(view_->m_windowId);
    FileWindowList.SetCurFile(CurWindow->GetFileId());
    return *CurFile;
  }
  void Menu(int id) {
    CLI_ExecTkmdCommand(id);
    Current();
  }
  // The menu id made the command current.
  ::testing::AssertionResult Starts(int id, const CAD_DrawComClass* command) {
    Menu(id);
    if (CommandState.Command == command) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "menu " << id << " left another command current";
  }
  void Move(double x, double y, int sx = 50, int sy = 50) {
    TargetX() = x, TargetY() = y;
    At(sx, sy, WM_MOUSEMOVE);
  }
  // A left click at the drawing point (the screen point only matters for
  // drags).
  void Click(double x, double y, int sx = 50, int sy = 50) {
    TargetX() = x, TargetY() = y;
    At(sx, sy, WM_LBUTTONDOWN, MK_LBUTTON);
    At(sx, sy, WM_LBUTTONUP);
    Current();
  }
  void Key(int id) {
    ViewControl.KeyCommand(id);
    Current();
  }
  void At(int x, int y, UINT msg, WPARAM flags = 0) {
    POINT p{x, y};
    ClientToScreen(view_->m_hWnd, &p);
    SetCursorPos(p.x, p.y);
    SendMessageA(view_->m_hWnd, msg, flags, MAKELPARAM(x, y));
  }
  static void HoldKeys(bool ctrl, bool shift) {
    BYTE keys[256] = {};
    if (ctrl) keys[VK_CONTROL] = 0x80;
    if (shift) keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
  }
  static void ReleaseKeys() { HoldKeys(false, false); }
  bool Shown(DWORD n) const {
    for (DWORD m : Messages())
      if (m == n) return true;
    return false;
  }
  // The live prims of the project.
  std::vector<LONG> LivePrims() {
    CAD_FileData& f = Current();
    std::vector<LONG> out;
    for (LONG i = 0; i < f.CountPrim(); ++i)
      if (!(f.PrimAt(i)->Flags & PRIM_DELETE)) out.push_back(i);
    return out;
  }
  struct Element {
    char kind;
    double v[7];
  };
  // The prim's elements as the window shows them, or with stored as they
  // are stored.
  std::vector<Element> Elements(LONG prim, bool stored = false) {
    CAD_FileData& f = Current();
    std::vector<Element> out;
    if (stored)
      f.StartPrimTrueData(prim);
    else
      f.StartPrimData(prim);
    Element e{};
    while ((e.kind = f.GetPrimData(e.v)) != 0) out.push_back(e);
    return out;
  }
  // A prim of whatever the function draws, straight into the project on the
  // drawing layer (in the object, or in none), measured as its first paint
  // measures it, as a figure of its own undo step.
  LONG AddPrim(const std::function<void(CAD_FileData&)>& draw, LONG object = 0) {
    CAD_FileData& f = Current();
    f.SetCurLayerIdx(CurWindow->FindDrawLayer());
    f.SetCurObject(object);
    LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    draw(f);
    f.RefreshPrimExtent(p);
    f.SetUndo();
    return p;
  }
  // A line prim that way.
  LONG AddLine(double x1, double y1, double x2, double y2) {
    return AddPrim([&](CAD_FileData& f) { f.DrawLine(x1, y1, x2, y2); });
  }
  // A circle prim the same way.
  LONG AddCircle(double cx, double cy, double r) {
    return AddPrim([&](CAD_FileData& f) { f.DrawCircle(cx, cy, r); });
  }

  HWND host_ = nullptr;
  CTkmdView* view_ = nullptr;
};

}  // namespace cmdtest
