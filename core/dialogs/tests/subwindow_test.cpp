// The auxiliary drawing window driven through its functions as a plug-in
// drives it: opened with its own window record, placed, shown another
// project with that project's layer display, scrolled and zoomed on its own,
// painted, and closed with its record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/classlib/control.h"
#include "core/classlib/dialog.h"
#include "core/classlib/label.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"
#include "core/dialogs/subwindow.h"
#include "platform/kernel/module.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

namespace {

class SubWindow : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    savedInstance_ = App.Instance();
    App.Instance(GetModuleHandleA("libtekcore.so"));
    // The picture's window class, as the start-up registers it.
    FrameClass.Regist("TKMD_FRAME");
  }
  void TearDown() override {
    CLI_CloseSubWindow();
    App.Instance(savedInstance_);
    if (otherWindow_) FileWindowList.DeleteWindow(otherWindow_);
    if (otherFile_) FileWindowList.DeleteFile(otherFile_);
    fixture::Project::TearDown();
  }
  void Current() {
    FileWindowList.SetCurFile(fileId_);
    FileWindowList.SetCurWindow(windowId_);
  }
  std::string Caption() {
    char text[300] = {};
    GetWindowTextA(DLG_SubWindow().Hwnd(), text, sizeof text);
    return text;
  }
  CAD_WindowData* Record() { return FileWindowList.FindWindow(DLG_SubWindowId()); }
  // Pixels of the picture unlike white.
  int Ink() {
    HWND pic = DLG_SubWindowPicture().Hwnd();
    RECT r{};
    GetClientRect(pic, &r);
    HDC dc = GetDC(pic);
    int n = 0;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) n += (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF;
    ReleaseDC(pic, dc);
    return n;
  }

  HINSTANCE savedInstance_ = nullptr;
  LONG otherFile_ = 0, otherWindow_ = 0;
};

TEST_F(SubWindow, NothingOpensWithoutAProjectAndNothingActsWhileClosed) {
  FileWindowList.SetCurFile(0);
  FileWindowList.SetCurWindow(0);
  const LONG windows = FileWindowList.CountWindow();
  CLI_OpenSubWindow(nullptr, 10, 10, 300, 200);
  EXPECT_EQ(DLG_SubWindowId(), -1);
  EXPECT_EQ(DLG_SubWindow().Hwnd(), nullptr);
  EXPECT_EQ(FileWindowList.CountWindow(), windows);
  // Closed: every other call is ignored and the current window stays.
  Current();
  CLI_DisplaySubWindow(11);
  CLI_ZoomSubWindow(0, 0, 10, 10);
  CLI_CenterSubWindow(5, 5);
  CLI_SetSubWindowProject(int(windowId_));
  CLI_MoveSubWindow(0, 0, 100, 100);
  CLI_RedrawSubWindow();
  CLI_PaintSubWindow();
  CLI_CloseSubWindow();
  EXPECT_EQ(FileWindowList.GetCurWindow(), windowId_);
  EXPECT_EQ(w->GetZoomRate(), 1.0);
  EXPECT_EQ(FileWindowList.CountWindow(), windows);
}

TEST_F(SubWindow, OpensWithARecordOfItsOwnAtItsPlaceAndClosesWithIt) {
  const LONG windows = FileWindowList.CountWindow();
  // x = -1 keeps the template's place though the other three are given.
  CLI_OpenSubWindow(nullptr, -1, 40, 333, 222);
  ASSERT_NE(DLG_SubWindow().Hwnd(), nullptr);
  EXPECT_EQ(Caption(), "補助ｳｨﾝﾄﾞｳ");
  RECT kept{};
  GetWindowRect(DLG_SubWindow().Hwnd(), &kept);
  EXPECT_NE(kept.right - kept.left, 333);
  EXPECT_EQ(FileWindowList.CountWindow(), windows + 1);
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(Record()->GetFileId(), fileId_);
  EXPECT_EQ(FileWindowList.GetCurWindow(), windowId_);  // the current window stays
  // Opening again while open is ignored.
  CLI_OpenSubWindow(const_cast<char*>("again"), 0, 0, 100, 100);
  EXPECT_EQ(FileWindowList.CountWindow(), windows + 1);
  EXPECT_EQ(Caption(), "補助ｳｨﾝﾄﾞｳ");
  // The picture fills the client area.
  RECT client{}, picture{};
  GetClientRect(DLG_SubWindow().Hwnd(), &client);
  GetClientRect(DLG_SubWindowPicture().Hwnd(), &picture);
  EXPECT_EQ(picture.right, client.right);
  EXPECT_EQ(picture.bottom, client.bottom);

  CLI_CloseSubWindow();
  EXPECT_EQ(FileWindowList.CountWindow(), windows);
  EXPECT_EQ(DLG_SubWindowId(), -1);

  // All four given: placed there, under its own title, cut to 259 bytes.
  const std::string longTitle(300, 'T');
  CLI_OpenSubWindow(const_cast<char*>(longTitle.c_str()), 30, 40, 333, 222);
  RECT placed{};
  GetWindowRect(DLG_SubWindow().Hwnd(), &placed);
  EXPECT_EQ(placed.left, 30);
  EXPECT_EQ(placed.top, 40);
  EXPECT_EQ(placed.right - placed.left, 333);
  EXPECT_EQ(placed.bottom - placed.top, 222);
  EXPECT_EQ(Caption(), longTitle.substr(0, 259));
  CLI_MoveSubWindow(50, 60, 400, 300);
  GetWindowRect(DLG_SubWindow().Hwnd(), &placed);
  GetClientRect(DLG_SubWindow().Hwnd(), &client);
  GetClientRect(DLG_SubWindowPicture().Hwnd(), &picture);
  EXPECT_EQ(placed.right - placed.left, 400);
  EXPECT_EQ(picture.right, client.right);
  EXPECT_EQ(picture.bottom, client.bottom);
}

TEST_F(SubWindow, ShowsAnotherWindowsProjectWithItsLayerDisplay) {
  // Another project in a window of its own, its second layer hidden.
  otherFile_ = FileWindowList.InsertFile();
  ASSERT_EQ(FileWindowList.SetCurFile(otherFile_), 0);
  CAD_PlanRec plan{};
  std::strcpy(plan.Name, "2F");
  const int16_t otherPlan = int16_t(CurFile->InsertPlan(&plan, -1));
  CAD_LayerRec a = fixture::Layer("X", 100.0), b = fixture::Layer("Y", 100.0);
  fixture::ShowLayers(CurFile, otherPlan, {&a, &b});
  CurFile->InsertObject(0);
  otherWindow_ = FileWindowList.InsertWindow(otherFile_);
  ASSERT_EQ(FileWindowList.SetCurWindow(otherWindow_), 0);
  CurWindow->UpdateLayers(CurFile, 1);
  CurWindow->UpdatePlanLayers(1);
  CurWindow->SetCurPlan(otherPlan);
  ASSERT_EQ(CurWindow->SetPLayerMode(otherPlan, 1, 5), 0);
  Current();

  CLI_OpenSubWindow(nullptr, -1, -1, -1, -1);
  ASSERT_NE(Record(), nullptr);
  CLI_SetSubWindowProject(987654);  // no window has it
  EXPECT_EQ(Record()->GetFileId(), fileId_);
  CLI_SetSubWindowProject(int(otherWindow_));
  EXPECT_EQ(Record()->GetFileId(), otherFile_);
  EXPECT_EQ(Record()->GetPLayerMode(otherPlan, 1), 5);
  EXPECT_EQ(FileWindowList.GetCurWindow(), DLG_SubWindowId());  // the record stays current

  // Closed and opened again: the chosen window's project comes back.
  CLI_CloseSubWindow();
  Current();
  CLI_OpenSubWindow(nullptr, -1, -1, -1, -1);
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(Record()->GetFileId(), otherFile_);
  EXPECT_EQ(Record()->GetPLayerMode(otherPlan, 1), 5);
}

TEST_F(SubWindow, ScrollsAndZoomsItsOwnViewAndPaintsTheDrawing) {
  Line(-50000, 0, 50000, 0);
  Line(0, -50000, 0, 50000);
  CLI_OpenSubWindow(nullptr, 0, 0, 300, 240);
  ASSERT_NE(Record(), nullptr);
  CLI_RedrawSubWindow();
  EXPECT_GT(Ink(), 100);
  const double zoom = Record()->GetZoomRate();
  CLI_DisplaySubWindow(11);
  EXPECT_GT(Record()->GetZoomRate(), zoom);
  EXPECT_EQ(w->GetZoomRate(), 1.0);  // the current window's view is not touched
  EXPECT_EQ(FileWindowList.GetCurWindow(), windowId_);
  CLI_DisplaySubWindow(9);
  EXPECT_EQ(Record()->GetZoomRate(), 1.0);
  int x1, y1, x2, y2;
  Record()->GetViewRect(&x1, &y1, &x2, &y2);
  CLI_DisplaySubWindow(1);  // one step in +x
  int a1, b1, a2, b2;
  Record()->GetViewRect(&a1, &b1, &a2, &b2);
  EXPECT_NE(a1, x1);
  EXPECT_EQ(b1, y1);
  CLI_DisplaySubWindow(13);  // no such operation
  int c1, d1, c2, d2;
  Record()->GetViewRect(&c1, &d1, &c2, &d2);
  EXPECT_EQ(c1, a1);
  CLI_ZoomSubWindow(1000, 1000, 3000, 2000);
  Record()->GetViewRect(&c1, &d1, &c2, &d2);
  EXPECT_LE(c1, 1000);
  EXPECT_GE(c2, 3000);
  EXPECT_LT(c2 - c1, 10000);
  // Centred far from the lines, the picture is blank.
  CLI_ZoomSubWindow(1000, 1000, 1100, 1100);
  CLI_CenterSubWindow(20000, 20000);
  Record()->GetViewRect(&c1, &d1, &c2, &d2);
  EXPECT_NEAR((c1 + c2) / 2.0, 20000, 2);
  EXPECT_EQ(Ink(), 0);
  EXPECT_EQ(FileWindowList.GetCurWindow(), windowId_);
}

}  // namespace
