// The print command and the printing of a window on the printer.
#include "core/io/print.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/api/grid.h"
#include "core/api/print.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/gdi.h"
#include "core/classlib/mainwnd.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/statusbar.h"
#include "core/shell/viewctl.h"
#include "platform/base/encoding.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/paths.h"

LONG PRN_WorkWindowId = 0;

namespace {

PRN_Settings g_settings;

bool HasReferToPrint() {
  return CurFile && CurFile->GetCurRefer() >= 0 && CurReferFile && CurReferFile->FileName()[0] != '\0';
}

// ----- the stop dialog -----

INT_PTR StopProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOG g_stop(0, StopProc, "PRINT_STOP");
INT_PTR StopProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_stop.DefWndProc(h, m, unsigned(w), long(l)); }
C_PUSHBUTTON g_stopButton(&g_stop, IDCANCEL);
int g_stopped = 0;
int OnStop(unsigned, unsigned, long) {
  g_stopped = 1;
  return 1;
}
C_EVENT g_onStop(&g_stopButton, OnStop, unsigned(CLIB_EV_CLICKED));

// The spooler asks between bands whether the job goes on; the stop dialog's
// button is heard meanwhile.
BOOL KeepPrinting(HDC, int) {
  CLIB_PumpMessages();
  return g_stopped ? FALSE : TRUE;
}

// The rectangle of the range in print units (0.1 mm on the sheet, from its
// centre, y up), with the window in printing; false when the range is empty.
bool RangeRect(CAD_WindowData* w, CAD_FileData* f, double* r) {
  CAD_LayerRec base{};
  w->GetLayer(&base, w->GetDrawLayerIdx());
  const double W = base.Width * 10, L = base.Length * 10;
  auto box = [&](double x1, double y1, double x2, double y2) {
    const double xs[2] = {x1, x2}, ys[2] = {y1, y2};
    r[0] = r[1] = 1e300;
    r[2] = r[3] = -1e300;
    for (double x : xs)
      for (double y : ys) {
        int X = 0, Y = 0;
        w->WorldToScreen(x, y, &X, &Y, 1);
        r[0] = std::min(r[0], double(X)), r[1] = std::min(r[1], double(Y));
        r[2] = std::max(r[2], double(X)), r[3] = std::max(r[3], double(Y));
      }
  };
  switch (g_settings.Range) {
    case PRN_RANGE_MOVED_PAPER: {
      int X = 0, Y = 0;
      w->WorldToScreen(g_settings.PositionX, g_settings.PositionY, &X, &Y, 1);
      r[0] = X - W / 2, r[1] = Y - L / 2, r[2] = X + W / 2, r[3] = Y + L / 2;
      return true;
    }
    case PRN_RANGE_ALL: {
      const double scale = base.Scale;
      double x1 = 1e10, y1 = 1e10, x2 = -1e10, y2 = -1e10;
      if (f->GetExternalExtent(&x1, &y1, &x2, &y2) == 0) x1 *= scale, y1 *= scale, x2 *= scale, y2 *= scale;
      const bool prims =
          f->GetDataArea(scale, w->GetWorkLayerOriginX(), w->GetWorkLayerOriginY(), &x1, &y1, &x2, &y2) != 0;
      if (!prims && x1 > x2) {
        // Nothing drawn: the paper frame is printed, as for range 1.
        r[0] = -W / 2, r[1] = -L / 2, r[2] = W / 2, r[3] = L / 2;
        return true;
      }
      box(x1, y1, x2, y2);
      return true;
    }
    case PRN_RANGE_SHOWN: {
      // The window's corners as the screen shows them.
      w->EndPrint();
      double x1, y1, x2, y2;
      w->ScreenToWorld(0, static_cast<int>(w->m_clientHeight), &x1, &y1);
      w->ScreenToWorld(static_cast<int>(w->m_clientWidth), 0, &x2, &y2);
      w->StartPrint();
      box(x1, y1, x2, y2);
      return true;
    }
    case PRN_RANGE_RECT:
      box(g_settings.Rect[0], g_settings.Rect[1], g_settings.Rect[2], g_settings.Rect[3]);
      return true;
    default: r[0] = -W / 2, r[1] = -L / 2, r[2] = W / 2, r[3] = L / 2; return true;
  }
}

// The page's mapping: print units (0.1 mm on the sheet) to printer pixels,
// the range's centre on the paper's centre. A fitted range is shrunk or
// grown by one factor, the larger of its width over the paper's width and
// its length over the paper's length, with a twentieth more for a margin.
void MapRangeToPage(HDC dc, const double* r, bool fit) {
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  const int pageW = GetDeviceCaps(dc, PHYSICALWIDTH), pageL = GetDeviceCaps(dc, PHYSICALHEIGHT);
  const int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  double factor = 1;
  if (fit) {
    const double paperW = pageW * 254.0 / dpiX, paperL = pageL * 254.0 / dpiY;
    const double w = std::fabs(r[2] - r[0]), l = std::fabs(r[3] - r[1]);
    factor = std::max(w / paperW, l / paperL) * 1.05;
    if (!(factor > 1e-9) || !std::isfinite(factor)) factor = 1;
  }
  // Window units per printer pixel as two integers, kept large enough to
  // carry the factor's precision.
  const double perInch = 254 * factor;
  const double m = 1e8 / std::max(perInch, double(std::max(dpiX, dpiY)));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, std::max(1, int(std::lround(perInch * m))), std::max(1, int(std::lround(perInch * m))), nullptr);
  SetViewportExtEx(dc, std::max(1, int(std::lround(dpiX * m))), -std::max(1, int(std::lround(dpiY * m))), nullptr);
  SetWindowOrgEx(dc, static_cast<int>(std::lround((r[0] + r[2]) / 2)), static_cast<int>(std::lround((r[1] + r[3]) / 2)),
                 nullptr);
  SetViewportOrgEx(dc, pageW / 2 - offX, pageL / 2 - offY, nullptr);
}

// The printed document's name: the project file's name without its folder
// and extension, as the file system spells it; a project without a file
// goes by its project name.
std::string DocumentName(CAD_FileData* f, const CAD_ProjectInfo& info) {
  std::string file = winpath::LinuxOf(f->FileName());
  if (*f->FileName() && !file.empty()) {
    const size_t slash = file.rfind('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    if (!base.empty()) return enc::Utf8ToCp932(base);
  }
  const std::string name(info.Name, strnlen(info.Name, sizeof info.Name));
  return name.empty() ? std::string("Tekuma") : name;
}

// Where the document went, or why it did not, on the status line.
void TellResult(int result, bool stopped) {
  CPromptStatusBar* bar = APP_GetStatusBar();
  if (!bar || stopped) return;
  if (result == 0) {
    const std::string text = "PDFに印刷しました: " + enc::Utf8ToCp932(TekumaLastPrintedFile());
    bar->SetPrompt(text.c_str());
    bar->SetError("");
  } else {
    const char* why = TekumaLastPrintError();
    const std::string text = std::string("印刷できません") + (why && *why ? std::string(": ") + why : std::string());
    bar->SetError(text.c_str());
  }
}

}  // namespace

const PRN_Settings& PRN_GetSettings() { return g_settings; }
void PRN_ResetSettings() { g_settings = PRN_Settings{}; }

void PRN_SetPrintMode(int mode) { g_settings.Mode = mode; }
int PRN_GetPrintMode() { return g_settings.Mode; }

void PRN_SetPrintRange(int range, int keepScale, int printRefer) {
  g_settings.Range = range;
  g_settings.PrintRefer = HasReferToPrint() ? printRefer : 0;
  if (range >= PRN_RANGE_ALL && range <= PRN_RANGE_RECT) g_settings.KeepScale = keepScale;
}

void PRN_SetPrintPosition(double x, double y) {
  g_settings.PositionX = x, g_settings.PositionY = y;
  g_settings.HasPosition = 1;
}

void PRN_SetPrintRect(double x1, double y1, double x2, double y2) {
  g_settings.Rect[0] = x1, g_settings.Rect[1] = y1, g_settings.Rect[2] = x2, g_settings.Rect[3] = y2;
  g_settings.HasRect = 1;
}

int PRN_PrintCurrentWindow(LONG windowId, LONG) {
  CAD_WindowData* w = FileWindowList.FindWindow(windowId);
  if (!w || FileWindowList.SetCurWindow(windowId) != 0 || FileWindowList.SetCurFile(w->GetFileId()) != 0 || !CurFile)
    return -1;
  // A window printed with hidden lines has them worked out for what it
  // holds now (selections cleared, the project and its references).
  if (w->GetHiddenMode()) {
    ViewControl.SetHiddenMode(1, windowId);
    if (FileWindowList.SetCurWindow(windowId) != 0 || FileWindowList.SetCurFile(w->GetFileId()) != 0 || !CurFile)
      return -1;
  }
  CAD_FileData* f = CurFile;
  // The paper and orientation are the printer's set-up, as the user or a
  // plug-in chose them.
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  if (!Print.Printer()) return -1;
  HDC dc = Print.DC();
  C_GDI* previous = CurGdi;
  FileWindowList.SetCurGdi(&Print);
  PRN_WorkWindowId = windowId;
  g_stopped = 0;
  if (API_GetPrintingMessage()) g_stop.Create(nullptr);
  SetAbortProc(dc, KeepPrinting);
  int result = -1;
  // The spooler numbers a name printed before: no earlier document is replaced.
  const std::string docName = DocumentName(f, info);
  if (Print.StartDocA(docName.c_str())) {
    Print.StartOutputPage(0);
    Print.EndOutputPage(0);
    if (Print.StartPage(1)) {
      const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
      const int pageW = GetDeviceCaps(dc, PHYSICALWIDTH), pageL = GetDeviceCaps(dc, PHYSICALHEIGHT);
      w->StartPrint();
      w->SetWorkLayer(w->GetDrawLayerIdx());
      double r[4];
      if (RangeRect(w, f, r) && dpiX > 0 && dpiY > 0) {
        SetBkMode(dc, TRANSPARENT);
        MapRangeToPage(dc, r, g_settings.Range >= PRN_RANGE_ALL && !g_settings.KeepScale);
        w->Paint();
        if (g_settings.PrintRefer) w->PaintRefer();
        // The embedded items of the window's view on their printed layers.
        if (CTkmdView* view = APP_FindViewByWindow(windowId)) {
          CDC page(dc);
          const int saved = page.SaveDC();
          view->DrawItemsForPrint(&page);
          page.RestoreDC(saved);
          FileWindowList.SetCurWindow(windowId);
          FileWindowList.SetCurFile(w->GetFileId());
        }
        API_DrawPrintInfo(static_cast<int>(pageW * 254LL / dpiX), static_cast<int>(pageL * 254LL / dpiY));
      }
      w->EndPrint();
      if (g_stopped) {
        AbortDoc(dc);
      } else if (Print.EndPage() && Print.EndDoc()) {
        result = 0;
      }
    } else {
      AbortDoc(dc);
    }
  }
  if (g_stop.Hwnd()) g_stop.Close();
  PRN_WorkWindowId = 0;
  FileWindowList.SetCurGdi(previous);
  Print.DC(nullptr);
  TellResult(result, g_stopped != 0);
  return result;
}

C_DIALOG& PRN_StopDialog() { return g_stop; }

int PRN_ExecPrint(int, int, int) {
  if (!CurWindow) return -1;
  const char* missing = nullptr;
  if (g_settings.Range == PRN_RANGE_MOVED_PAPER && !g_settings.HasPosition)
    missing = "印刷する用紙枠が指定されていません";
  else if (g_settings.Range == PRN_RANGE_RECT && !g_settings.HasRect)
    missing = "印刷する範囲が指定されていません";
  if (missing) {
    if (C_WINDOW* main = APP_LibMainWindow()) main->ExclamationO(missing);
    return -1;
  }
  const LONG id = CurWindow->GetWindowId();
  return PRN_PrintCurrentWindow(id, id);
}

// ----- the print sheet -----

namespace {

INT_PTR SetProc(HWND h, UINT m, WPARAM w, LPARAM l);
INT_PTR ModeProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_setPage(131, SetProc, "PRINT_SET");
C_DIALOGBOX g_modePage(131, ModeProc, "PRINT_MODE");
INT_PTR SetProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_setPage.DefWndProc(h, m, unsigned(w), long(l)); }
INT_PTR ModeProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_modePage.DefWndProc(h, m, unsigned(w), long(l)); }

// Controls: the five ranges 201 to 205, keep scale 211, reference 212; the
// mode page's line widths 221 and envelope 222.
int g_answer = 0;
int SetOpen(unsigned, unsigned, long) {
  HWND h = g_setPage.Hwnd();
  for (int i = 0; i < 5; ++i) CheckDlgButton(h, 201 + i, g_settings.Range == i + 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, 211, g_settings.KeepScale ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, 212, g_settings.PrintRefer ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(h, 212), HasReferToPrint() ? TRUE : FALSE);
  return 1;
}
int ModeOpen(unsigned, unsigned, long) {
  HWND h = g_modePage.Hwnd();
  CheckDlgButton(h, 221, CurWindow && CurWindow->GetWysiwygMode() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(h, 222, CurWindow && CurWindow->GetHiddenMode() ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}
int SetOk(unsigned, unsigned, long) {
  HWND h = g_setPage.Hwnd();
  int range = g_settings.Range;
  for (int i = 0; i < 5; ++i)
    if (IsDlgButtonChecked(h, 201 + i) == BST_CHECKED) range = i + 1;
  PRN_SetPrintRange(range, IsDlgButtonChecked(h, 211) == BST_CHECKED, IsDlgButtonChecked(h, 212) == BST_CHECKED);
  g_answer = 1;
  g_setPage.Close();
  return 1;
}
int ModeOk(unsigned, unsigned, long) {
  HWND h = g_modePage.Hwnd();
  if (CurWindow) {
    CurWindow->SetWysiwygMode(IsDlgButtonChecked(h, 221) == BST_CHECKED ? 1 : 0);
    CurWindow->SetHiddenMode(IsDlgButtonChecked(h, 222) == BST_CHECKED ? 1 : 0);
  }
  g_answer = 1;
  g_modePage.Close();
  return 1;
}
int SetCancel(unsigned, unsigned, long) {
  g_answer = 0;
  g_setPage.Close();
  return 1;
}
int ModeCancel(unsigned, unsigned, long) {
  g_answer = 0;
  g_modePage.Close();
  return 1;
}
C_PUSHBUTTON g_setOk(&g_setPage, IDOK), g_setCancel(&g_setPage, IDCANCEL);
C_PUSHBUTTON g_modeOk(&g_modePage, IDOK), g_modeCancel(&g_modePage, IDCANCEL);
C_EVENT g_onSetOpen(&g_setPage, SetOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onModeOpen(&g_modePage, ModeOpen, unsigned(CLIB_EV_CREATE));
C_EVENT g_onSetOk(&g_setOk, SetOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onModeOk(&g_modeOk, ModeOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSetCancel(&g_setCancel, SetCancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onModeCancel(&g_modeCancel, ModeCancel, unsigned(CLIB_EV_CLICKED));

// A page that was not confirmed (cancelled or closed) ends the sheet.
bool Confirmed(C_DIALOGBOX& page) {
  g_answer = 0;
  page.Create();
  return g_answer == 1;
}

}  // namespace

int PRN_PrintCommand(int id) {
  // The print runs to its end here: no command is left running.
  if (id != 131 || !CurWindow) return 0;
  const int mode = g_settings.Mode;
  if (mode == 1 || mode == 2) {
    if (!Confirmed(g_setPage)) return 0;
    if (mode == 1 && !Confirmed(g_modePage)) return 0;
  }
  if (mode == 0)
    PRN_ExecPrint(0, 0, 0);
  else
    PRN_PrintCurrentWindow(CurWindow->GetWindowId(), CurWindow->GetWindowId());
  return 0;
}
