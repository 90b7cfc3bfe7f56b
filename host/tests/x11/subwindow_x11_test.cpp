// The auxiliary drawing window beside the application's window, as a
// plug-in opens it: given the drawing view's size and view, it paints the
// plan the view shows with the same pixels, and it follows the view's
// paint when the drawing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/classlib/dialog.h"
#include "core/classlib/label.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/dialogs/subwindow.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

// A step that lets the application's loop run for a while.
bool Settle(Session& s, const char* what) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  return s.Do(what, "sleep 0.5", [until] { return std::chrono::steady_clock::now() > until; });
}

// Which pixels of a window's client area (w by h from its top left) are
// not white, row by row.
std::vector<bool> InkMask(HWND window, int w, int h) {
  std::vector<bool> ink(size_t(w) * size_t(h));
  HDC dc = GetDC(window);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink[size_t(y) * size_t(w) + size_t(x)] = (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF;
  ReleaseDC(window, dc);
  return ink;
}

void SameAsTheView(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {500, 300}}));
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{300, 100}, {300, 400}}));
  HWND view = s.View()->m_hWnd;
  RECT vr{};
  GetClientRect(view, &vr);
  const int w = vr.right, h = vr.bottom;
  CAD_WindowData* viewWindow = s.ViewWindow();
  ASSERT_NE(viewWindow, nullptr);
  ASSERT_EQ(FileWindowList.SetCurWindow(viewWindow->GetWindowId()), 0);
  ASSERT_EQ(FileWindowList.SetCurFile(viewWindow->GetFileId()), 0);

  CLI_OpenSubWindow(const_cast<char*>("補助"), 40, 40, 300, 200);
  HWND sub = DLG_SubWindow().Hwnd();
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(s.Do("the window shows", ShownWindow("補助", "S"), [] { return TopShows("補助"); }));
  // The picture as large as the view: the frame's share added to it.
  RECT outer{}, client{};
  GetWindowRect(sub, &outer);
  GetClientRect(sub, &client);
  CLI_MoveSubWindow(40, 40, w + (outer.right - outer.left) - client.right, h + (outer.bottom - outer.top) - client.bottom);
  HWND picture = DLG_SubWindowPicture().Hwnd();
  RECT pr{};
  GetClientRect(picture, &pr);
  ASSERT_EQ(pr.right, w);
  ASSERT_EQ(pr.bottom, h);

  // Both shown the same rectangle of the drawing.
  int x1, y1, x2, y2;
  viewWindow->GetViewRect(&x1, &y1, &x2, &y2);
  viewWindow->ZoomRect(x1, y1, x2, y2);
  InvalidateRect(view, nullptr, TRUE);
  UpdateWindow(view);
  CLI_ZoomSubWindow(x1, y1, x2, y2);
  ASSERT_TRUE(Settle(s, "both painted"));
  // Compared inside the view's navigation frame, which only the view has
  // round its edges: there both show the two lines and nothing else.
  const std::vector<bool> a = InkMask(view, w, h), b = InkMask(picture, w, h);
  size_t inked = 0, differ = 0;
  for (int y = 60; y < h - 60; ++y)
    for (int x = 60; x < w - 60; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      inked += b[i];
      differ += a[i] != b[i];
    }
  EXPECT_GT(inked, size_t(400)) << "the two lines";
  EXPECT_LT(differ, inked / 20) << differ << " of " << inked << " pixels differ";
  // Round the edges the auxiliary window shows the drawing's paper frame too.
  size_t edge = 0;
  for (int x = 0; x < w; ++x) edge += b[size_t(h / 2) * size_t(w) + size_t(x)];
  EXPECT_GE(edge, size_t(3));

  // A line added to the drawing: the view's paint brings it to the
  // auxiliary window as well.
  CAD_FileData* f = ViewFile();
  ASSERT_EQ(FileWindowList.SetCurFile(f->GetFileId()), 0);
  ASSERT_EQ(FileWindowList.SetCurWindow(viewWindow->GetWindowId()), 0);
  double ax, ay, bx, by;
  viewWindow->ScreenToWorld(100, 150, &ax, &ay);
  viewWindow->ScreenToWorld(500, 150, &bx, &by);
  f->SetCurPrim(f->InsertPrim());
  f->DrawLine(ax, ay, bx, by);
  InvalidateRect(view, nullptr, TRUE);
  ASSERT_TRUE(Settle(s, "the auxiliary window follows"));
  const std::vector<bool> c = InkMask(picture, w, h);
  size_t onNew = 0;
  for (int x = 150; x < 450; ++x) onNew += c[size_t(150) * size_t(w) + size_t(x)] || c[size_t(151) * size_t(w) + size_t(x)];
  EXPECT_GT(onNew, size_t(250));

  const LONG windows = FileWindowList.CountWindow();
  CLI_CloseSubWindow();
  EXPECT_EQ(FileWindowList.CountWindow(), windows - 1);
  EXPECT_FALSE(TopShows("補助"));
}

TEST(X11SubWindow, TheAuxiliaryWindowPaintsThePlanAsTheViewDoes) { InChild("subwindow", true, SameAsTheView); }

}  // namespace
