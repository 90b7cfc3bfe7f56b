// The print preview "PRINT_PREVIEW" and its position correction
// "PRINT_ADUST": the page the print would give, its scale changed and its
// image moved on the paper for this print only, and the print from there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/api/viewcalls.h"
#include "core/classlib/app.h"
#include "core/classlib/gdi.h"
#include "core/classlib/printer.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/print.h"
#include "core/io/printoverrides.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/user/user.h"

namespace {

enum { kPicture = 1146, kPaperText = 211, kScaleText = 212, kCorrect = 213 };
enum { kRight = 101, kLeft = 102, kDown = 103, kUp = 104, kStep = 105 };

PRN_Job g_job;
double g_step = 10.0;
HWND g_preview = nullptr;
int g_printed = 0;

void ShowScale(HWND h) {
  char text[41];
  std::snprintf(text, sizeof text, "%.3f", g_job.scale);
  SetDlgItemTextA(h, kScaleText, text);
}

// The scale field left: a scale whose whole part is not positive is refused.
void TakeScale(HWND h) {
  char text[64] = "";
  GetDlgItemTextA(h, kScaleText, text, sizeof text);
  const double v = std::atof(text);
  if (!(std::trunc(v) > 0)) {
    ShowScale(h);
    return;
  }
  g_job.scale = v;
  InvalidateRect(GetDlgItem(h, kPicture), nullptr, TRUE);
}

// The page in the picture: white paper, its outline and the printable
// area's in light grey, the drawing as the page would show it.
void PaintPicture(const DRAWITEMSTRUCT* d) {
  const int P = static_cast<int>(g_job.paperW * 10), Q = static_cast<int>(g_job.paperL * 10);
  int W = d->rcItem.right - d->rcItem.left, H = d->rcItem.bottom - d->rcItem.top;
  HDC dc = d->hDC;
  FillRect(dc, &d->rcItem, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  // A page without size shows nothing (no division by zero).
  if (P <= 0 || Q <= 0 || W <= 10 || H <= 10) return;
  const int fitH = static_cast<int>(static_cast<long long>(W) * Q / P);
  if (fitH > H)
    W = static_cast<int>(static_cast<long long>(H) * P / Q);
  else
    H = fitH;
  RECT page{0, 0, W, H};
  FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HPEN solid = CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0)), dotted = CreatePen(PS_DOT, 1, RGB(0xC0, 0xC0, 0xC0));
  HGDIOBJ oldPen = SelectObject(dc, solid);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 5, 5, W - 5, H - 5);
  const int dw = Printer.DrawWidth() * 10, dl = Printer.DrawLength() * 10;
  if (dw > 0 && dl > 0) {
    const int iw = static_cast<int>((W - 10.0) * dw / P), ih = static_cast<int>((H - 10.0) * dl / Q);
    SelectObject(dc, dotted);
    Rectangle(dc, (W - iw) / 2, (H - ih) / 2, (W + iw) / 2, (H + ih) / 2);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(solid);
  DeleteObject(dotted);
  CAD_WindowData* w = FileWindowList.FindWindow(g_job.windowId);
  if (!w || FileWindowList.SetCurWindow(g_job.windowId) != 0) return;
  FileWindowList.SetCurFile(w->GetFileId());
  // Print units onto the picture: the paper's tenths of a millimetre times
  // the factor, the range's centre (less the correction) on the page's.
  const double factor = g_job.scale / g_job.s;
  const double cx = (g_job.units[0] + g_job.units[2]) / 2 - g_job.shiftX * 10 * factor;
  const double cy = (g_job.units[1] + g_job.units[3]) / 2 - g_job.shiftY * 10 * factor;
  const int saved = SaveDC(dc);
  HRGN clip = CreateRectRgn(5, 5, W - 5, H - 5);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, std::max(1, static_cast<int>(std::lround(P * factor))),
                 std::max(1, static_cast<int>(std::lround(Q * factor))), nullptr);
  SetViewportExtEx(dc, W - 10, -(H - 10), nullptr);
  SetWindowOrgEx(dc, static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)), nullptr);
  SetViewportOrgEx(dc, W / 2, H / 2, nullptr);
  SetBkMode(dc, TRANSPARENT);
  C_GDI screen;
  screen.DC(dc);
  C_GDI* previous = CurGdi;
  FileWindowList.SetCurGdi(&screen);
  const int angleMode = w->GetPrintTextAngle();
  w->StartPrint();
  w->SetWorkLayer(w->GetDrawLayerIdx());
  w->SetPrintTextAngle(1);
  {
    PRN_OverrideScope overrides;
    w->Paint();
    if (g_job.printRefer) w->PaintRefer();
  }
  w->SetPrintTextAngle(angleMode);
  w->EndPrint();
  FileWindowList.SetCurGdi(previous);
  screen.DC(nullptr);
  RestoreDC(dc, saved);
}

INT_PTR CALLBACK AdjustProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      char text[32];
      std::snprintf(text, sizeof text, "%g", g_step);
      SetDlgItemTextA(h, kStep, text);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == IDCANCEL) {
        EndDialog(h, IDCANCEL);
        return TRUE;
      }
      if (id < kRight || id > kUp || HIWORD(wp) != BN_CLICKED) return FALSE;
      char text[32] = "";
      GetDlgItemTextA(h, kStep, text, sizeof text);
      g_step = std::atof(text);
      if (id == kRight) g_job.shiftX += g_step;
      if (id == kLeft) g_job.shiftX -= g_step;
      if (id == kUp) g_job.shiftY += g_step;
      if (id == kDown) g_job.shiftY -= g_step;
      if (g_preview) InvalidateRect(GetDlgItem(g_preview, kPicture), nullptr, TRUE);
      return TRUE;
    }
  }
  return FALSE;
}

INT_PTR CALLBACK PreviewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_preview = h;
      char text[160];
      std::snprintf(text, sizeof text, "%s(%s)", Printer.PaperName(), Printer.PaperOrientation());
      SetDlgItemTextA(h, kPaperText, text);
      ShowScale(h);
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wp == kPicture) PaintPicture(reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == kScaleText && HIWORD(wp) == EN_KILLFOCUS) TakeScale(h);
      if (id == kCorrect && HIWORD(wp) == BN_CLICKED)
        DialogBoxParamA(App.Instance(RT_DIALOG, "PRINT_ADUST"), "PRINT_ADUST", h, AdjustProc, 0);
      if (id == IDOK) {
        TakeScale(h);
        g_printed = PRN_PrintJob(g_job);
        EndDialog(h, IDOK);
      }
      if (id == IDCANCEL) EndDialog(h, IDCANCEL);
      return TRUE;
    }
    case WM_DESTROY: g_preview = nullptr; return FALSE;
  }
  return FALSE;
}

}  // namespace

int PRN_ShowPreview(HWND over) {
  g_job = PRN_Job{};
  g_printed = 0;
  if (!PRN_PrepareJob(&g_job, over)) return 0;
  CLI_MaskPaint(1);
  DialogBoxParamA(App.Instance(RT_DIALOG, "PRINT_PREVIEW"), "PRINT_PREVIEW", over, PreviewProc, 0);
  CLI_MaskPaint(0);
  return g_printed;
}
