// The project's thumbnail: the drawing view's window painted into a 200 x
// 120 bitmap with its embedded items and written as a 24-bit .bmp beside
// the project file.
#include "core/classlib/bmpfile.h"
#include "core/classlib/gdi.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/viewctl.h"

namespace {

constexpr int kThumbWidth = 200;
constexpr int kThumbHeight = 120;

}  // namespace

// -1 without a drawing view or when the file could not be written; 0 when
// written, and 0 without writing when the current window is another one.
int CAD_ViewControl::SaveThumbnail(const char* path) {
  CTkmdView* view = APP_GetView();
  if (!view || !view->m_hWnd || !path) return -1;
  LONG cur = FileWindowList.GetCurWindow();
  if (cur > 0 && cur != view->m_windowId) return 0;
  CAD_WindowData* w = FileWindowList.FindWindow(view->m_windowId);
  if (!w || FileWindowList.SetCurWindow(view->m_windowId) != 0 || FileWindowList.SetCurFile(w->GetFileId()) != 0 ||
      !CurWindow)
    return -1;
  static C_BMPFILE bmp;
  HDC dc = GetDC(view->m_hWnd);
  Gdi.DC(dc);
  Gdi.Init();
  C_GDI* previous = CurGdi;
  FileWindowList.SetCurGdi(&Gdi);
  CurWindow->SetDrawSize(kThumbWidth, kThumbHeight);
  bmp.BitmapBeginPaint(&Gdi, kThumbWidth, kThumbHeight);
  RECT all = {0, 0, kThumbWidth, kThumbHeight};
  FillRect(Gdi.DC(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(Gdi.DC(), TRANSPARENT);
  CurWindow->PaintPaperFrame();
  // The embedded items with their frames, at the thumbnail's scale.
  if (HDC mem = Gdi.DC()) {
    CDC items(mem);
    const int saved = items.SaveDC();
    view->DrawItems(&items, true);
    items.RestoreDC(saved);
    FileWindowList.SetCurWindow(view->m_windowId);
    FileWindowList.SetCurFile(w->GetFileId());
  }
  CurWindow->Paint();
  int made = bmp.CreateDIBits(24);
  bmp.BitmapEndPaint(&Gdi, 0, 0, 0);
  FileWindowList.SetCurGdi(previous);
  Gdi.DC(nullptr);
  ReleaseDC(view->m_hWnd, dc);
  // A thumbnail that was not written is a failed save, not a success.
  return made && bmp.WriteBmpFile(const_cast<char*>(path)) ? 0 : -1;
}

[[maybe_unused]] static const bool g_thumbHooked =
    (CAD_Hooks().saveThumbnail = [](const char* path) { return ViewControl.SaveThumbnail(path); }, true);
