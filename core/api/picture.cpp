// The interface's picture output: the drawing view's window painted as its
// paper into a bitmap file, and the current window's data painted into a
// placeable metafile framed by its extent.
#include <algorithm>

#include "core/api/hooks.h"
#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/classlib/bmpfile.h"
#include "core/classlib/gdi.h"
#include "core/classlib/metafile.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/api/state.h"
#include "platform/windows.h"

bool API_PaintViewBitmap(C_BMPFILE* bmp, int width, int height, int bits) {
  CTkmdView* view = APP_GetView();
  const LONG windowId = API_ViewWindowId();
  const HWND viewWindow = API_ViewWindow();
  if (!bmp || !view || windowId <= 0 || width <= 0 || height <= 0) return false;
  if (CLI_SetCurProject(windowId) != 0 || !CurWindow) return false;
  FileWindowList.SetCurGdi(&Gdi);
  // The window is painted at the bitmap's size and given its own back.
  const LONG keptWidth = CurWindow->m_clientWidth, keptHeight = CurWindow->m_clientHeight;
  CurWindow->SetDrawSize(width, height);
  // The sheet of the base layer, in tenths of a millimetre.
  CLI_LayerStruct base{};
  CLI_GetLayer(&base, CLI_GetBaseLayer());
  const int W = static_cast<int>(base.Width * 10), L = static_cast<int>(base.Length * 10);
  CAD_ColorStruct back{};
  CLI_GetColor(CustmData.GetBackColor(), &back);
  HDC screen = GetDC(viewWindow);
  HDC previous = Gdi.DC();
  Gdi.DC(screen);
  bmp->BitmapBeginPaint(&Gdi, width, height);
  HDC dc = Gdi.DC();
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(RGB(back.Red, back.Green, back.Blue));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  IntersectClipRect(dc, 0, 0, width, height);
  Gdi.Preview(W, L, 0, 0, width, height);
  Gdi.WindowOrg(-W / 2, L / 2);
  Gdi.StartOutputPage(0);
  Gdi.EndOutputPage(0);
  Gdi.StartDocA("Preview");
  Gdi.StartPage(1);
  CurWindow->StartPrint();
  CurWindow->Paint();
  CurWindow->PaintRefer();
  CurWindow->EndPrint();
  CurWindow->SetDrawSize(static_cast<int>(keptWidth), static_cast<int>(keptHeight));
  Gdi.EndPage();
  Gdi.EndDoc();
  bmp->CreateDIBits(bits);
  bmp->BitmapEndPaint(&Gdi, 0, 0, 0);
  Gdi.DC(previous);
  ReleaseDC(viewWindow, screen);
  return true;
}

int CLI_SaveBitmap(char* path, int width, int height, int bits) {
  if (!path) return -1;
  C_BMPFILE bmp;
  if (!API_PaintViewBitmap(&bmp, width, height, bits)) return -1;
  // A file that could not be written is a failure the caller hears of.
  return bmp.WriteBmpFile(path) ? 0 : -1;
}

int CLI_SaveMetaFile(char* path) {
  CAD_WindowData* w = CurWindow;
  CAD_FileData* f = CurFile;
  if (!w || !f || !path) return -1;
  CAD_LayerRec drawLayer{};
  const LONG drawIndex = w->GetDrawLayerIdx();
  w->GetLayer(&drawLayer, drawIndex);
  const double scale = drawLayer.Scale;
  const double ox = w->GetWorkLayerOriginX(), oy = w->GetWorkLayerOriginY();
  double x1 = 1e10, y1 = 1e10, x2 = -1e10, y2 = -1e10;
  if (f->GetExternalExtent(&x1, &y1, &x2, &y2) == 0) x1 *= scale, y1 *= scale, x2 *= scale, y2 *= scale;
  const bool prims = f->GetDataArea(scale, ox, oy, &x1, &y1, &x2, &y2) != 0;
  if (!prims && x1 > x2) return -1;
  // A metafile holds its frame and every coordinate in 16 bits: a drawing
  // whose frame does not fit is refused rather than written wrong.
  {
    w->StartMetaFile();
    w->SetWorkLayer(drawIndex);
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    w->WorldToScreen(x1, y1, &X1, &Y1, 0);
    w->WorldToScreen(x2, y2, &X2, &Y2, 0);
    w->EndMetaFile();
    auto fits = [](long long v) { return v >= -32768 && v <= 32767; };
    if (!fits(X1) || !fits(Y1) || !fits(X2) || !fits(Y2) || !fits(static_cast<long long>(X2) - X1) ||
        !fits(static_cast<long long>(Y1) - Y2))
      return -1;
  }
  static C_METAFILE picture;
  HDC dc = picture.Create();
  if (!dc) return -1;
  FileWindowList.SetCurGdi(&Print);
  Print.DC(dc);
  SetBkMode(dc, TRANSPARENT);
  w->StartMetaFile();
  w->SetWorkLayer(drawIndex);
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  w->WorldToScreen(x1, y1, &X1, &Y1, 0);
  w->WorldToScreen(x2, y2, &X2, &Y2, 0);
  SetWindowExtEx(dc, X2 - X1, Y1 - Y2, nullptr);
  SetWindowOrgEx(dc, X1, Y2, nullptr);
  w->Paint();
  w->EndMetaFile();
  picture.Close();
  Print.DC(nullptr);
  FileWindowList.SetCurGdi(&Gdi);
  int box[4] = {X1, Y1, X2, Y2};
  return picture.Write(path, box, 254) == 1 ? 0 : -1;
}
