// The print preview "PRINT_PREVIEW" and its position correction
// "PRINT_ADUST": the work project of the print shown as its page, its scale
// changed and its image moved on the paper for this print only, and the
// print from there.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/gdi.h"
#include "core/classlib/printer.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/filedialog.h"
#include "core/io/print.h"
#include "core/io/printoverrides.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/user/user.h"

namespace {

enum { kPicture = 1146, kPaperText = 211, kScaleText = 212, kCorrect = 213 };
enum { kRight = 101, kLeft = 102, kDown = 103, kUp = 104, kStep = 105 };

double g_step = 10.0;
HWND g_preview = nullptr;
int g_printed = 0;
HPEN g_pen = nullptr;  // the outlines' pen, made once

bool MakeWorkCurrent() {
  const LONG id = PRN_GetRun().workWindow;
  CAD_WindowData* w = id > 0 ? FileWindowList.FindWindow(id) : nullptr;
  return w && FileWindowList.SetCurWindow(id) == 0 && FileWindowList.SetCurFile(w->GetFileId()) == 0 && CurFile;
}

double WorkScale() {
  short paper = 0, orient = 0;
  double w = 0, l = 0, scale = 0;
  if (!MakeWorkCurrent()) return PRN_GetRun().printScale;
  CLI_GetDrawing(&paper, &w, &l, &orient, &scale);
  return scale;
}

void ShowScale(HWND h) {
  char text[41];
  std::snprintf(text, sizeof text, "%.3f", WorkScale());
  SetDlgItemTextA(h, kScaleText, text);
}

void Repaint() {
  if (g_preview) InvalidateRect(GetDlgItem(g_preview, kPicture), nullptr, TRUE);
}

// The largest scale (1/N) the field takes, and the largest move of the
// position correction in paper millimetres: beyond them the page's numbers
// lose all meaning (an endless scale made every work layer's scale endless).
constexpr double kMaxScale = 1e6, kMaxStep = 1e4;

// The scale field left: a scale whose whole part is not positive, or that
// is endless or beyond the largest, is refused; another scales the work
// layers, its objects and styles.
void TakeScale(HWND h) {
  char text[64] = "";
  GetDlgItemTextA(h, kScaleText, text, sizeof text);
  const double v = std::atof(text);
  if (!(std::trunc(v) > 0) || !(v <= kMaxScale)) {
    ShowScale(h);
    return;
  }
  if (!MakeWorkCurrent()) return;
  short paper = 0, orient = 0;
  double w = 0, l = 0, old = 0;
  CLI_GetDrawing(&paper, &w, &l, &orient, &old);
  if (!(old > 0) || v == old) return;
  CLI_SetDrawing(paper, w, l, orient, v);
  const short plan = CLI_GetCurPlan();
  for (LONG p = 0, n = CLI_CountLayer(plan); p < n; ++p) {
    CLI_LayerStruct layer{};
    if (CLI_GetLayer(plan, &layer, p) != 0) continue;
    layer.Scale = layer.Scale * (v / old);
    // The page zooms about its centre: what lies there stays there, as a
    // build at the new scale would place it (the range's centre stayed
    // where it was on the drawing and wandered off the paper).
    layer.OriginX = layer.OriginX * (old / v);
    layer.OriginY = layer.OriginY * (old / v);
    CLI_SetLayer(plan, &layer, p);
  }
  if (CurWindow) CurWindow->UpdateLayers(0);
  PRN_GetRun().printScale = v;
  PRN_ScaleExternals(old / v);
  PRN_ScaleStyles(old / v);
  PRN_RestoreViewModes();
  Repaint();
}

// The page in the picture: white paper, its outline and the printable
// area's in light grey, the work window painted as the page would show it.
void PaintPicture(const DRAWITEMSTRUCT* d) {
  HDC dc = d->hDC;
  FillRect(dc, &d->rcItem, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  if (!MakeWorkCurrent()) return;
  CAD_WindowData* w = CurWindow;
  const CAD_LayerRec& base = w->DrawLayer();
  const int P = static_cast<int>(base.Width) * 10, Q = static_cast<int>(base.Length) * 10;
  int W = d->rcItem.right - d->rcItem.left, H = d->rcItem.bottom - d->rcItem.top;
  // A page without size shows nothing (no division by zero).
  if (P <= 0 || Q <= 0 || W <= 10 || H <= 10) return;
  const int fitH = static_cast<int>(static_cast<long long>(W) * Q / P);
  if (fitH > H)
    W = static_cast<int>(static_cast<long long>(H) * P / Q);
  else
    H = fitH;
  const PRN_Settings& g = PRN_GetSettings();
  const int dw = (g.UserPaper ? g.UserWidth : Printer.DrawWidth()) * 10;
  const int dl = (g.UserPaper ? g.UserLength : Printer.DrawLength()) * 10;
  const int saved = SaveDC(dc);
  RECT page{0, 0, W, H};
  FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HRGN clip = CreateRectRgn(0, 0, W, H);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  if (!g_pen) g_pen = CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0xC0, 0xC0, 0xC0));
  HGDIOBJ oldPen = SelectObject(dc, g_pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 5, 5, W - 5, H - 5);
  int iw = W - 10, ih = H - 10;
  if (dw > 0 && dl > 0) {
    iw = static_cast<int>((W - 10.0) * dw / P), ih = static_cast<int>((H - 10.0) * dl / Q);
    SelectObject(dc, dotted);
    Rectangle(dc, (W - iw) / 2, (H - ih) / 2, (W + iw) / 2, (H + ih) / 2);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(dotted);
  // The page onto (5, 5)-(W - 5, H - 5), its centre the logical (0, 0),
  // clipped to the printable area's image.
  clip = CreateRectRgn((W - iw) / 2, (H - ih) / 2, (W + iw) / 2, (H + ih) / 2);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, P, Q, nullptr);
  SetViewportExtEx(dc, W - 10, -(H - 10), nullptr);
  SetWindowOrgEx(dc, -P / 2, Q / 2, nullptr);
  SetViewportOrgEx(dc, 5, 5, nullptr);
  SetBkMode(dc, TRANSPARENT);
  C_GDI screen;
  screen.DC(dc);
  C_GDI* previous = CurGdi;
  FileWindowList.SetCurGdi(&screen);
  const LONG angleMode = w->GetPrintTextAngle();
  w->StartPrint();
  w->SetDrawSize(P / 10, Q / 10);
  w->SetWorkLayer(w->GetDrawLayerIdx());
  w->SetPrintTextAngle(1);
  w->Paint();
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
      const double step = std::atof(text);
      // A move beyond the paper's reach is refused: the field shows the step in force.
      if (std::isfinite(step) && std::fabs(step) <= kMaxStep) {
        g_step = step;
      } else {
        std::snprintf(text, sizeof text, "%g", g_step);
        SetDlgItemTextA(h, kStep, text);
        return TRUE;
      }
      const double dx = id == kRight ? g_step : id == kLeft ? -g_step : 0;
      const double dy = id == kUp ? g_step : id == kDown ? -g_step : 0;
      PRN_ShiftWorkLayers(dx, dy);
      if (MakeWorkCurrent()) PRN_RestoreViewModes();
      return TRUE;
    }
  }
  return FALSE;
}

// The preview's crossed boxes go before the page is printed.
void DeletePrintMarks() {
  if (!MakeWorkCurrent()) return;
  char name[32];
  std::snprintf(name, sizeof name, "%s", "TKMD:印刷");
  const short type = CLI_GetObjectTypeId(name);
  if (type <= 0) return;
  for (LONG i = CLI_CountObject() - 1; i > 0; --i)
    if (CLI_IsValidObject(i) > 0 && CLI_SetCurObject(i) == 0 && CLI_GetCurObjectType() == type) CLI_DeleteObject(i);
}

INT_PTR CALLBACK PreviewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_preview = h;
      PRN_SetPreviewPicture(GetDlgItem(h, kPicture));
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
        DeletePrintMarks();
        if (MakeWorkCurrent()) PRN_RestoreViewModes();
        const PRN_Run& run = PRN_GetRun();
        if (run.workWindow > 0) FileDialogs.PrintWindow(run.workWindow, run.savedWindow);
        g_printed = 1;
        EndDialog(h, IDOK);
      }
      if (id == IDCANCEL) EndDialog(h, IDCANCEL);
      return TRUE;
    }
    case WM_DESTROY:
      g_preview = nullptr;
      PRN_SetPreviewPicture(nullptr);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int PRN_ShowPreview(HWND over) {
  g_printed = 0;
  if (!CurWindow || !CurFile) return 0;
  PRN_Run& run = PRN_GetRun();
  run.mode = 2;
  run.savedWindow = CurWindow->GetWindowId();
  if (PRN_Overrides().builtFor != CurFile->GetFileId()) PRN_RebuildOverrides();
  double r[4];
  if (!PRN_WorkOutRange(r, over)) return 0;
  HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  run.building = 0;
  PRN_BuildWork(r[0], r[1], r[2], r[3]);
  run.building = 1;
  SetCursor(cursor);
  if (run.workWindow <= 0) return 0;
  DialogBoxParamA(App.Instance(RT_DIALOG, "PRINT_PREVIEW"), "PRINT_PREVIEW", over, PreviewProc, 0);
  PRN_DiscardWork();
  return g_printed;
}
