// The page stage of printing: a window painted once onto one printer page,
// with the stop dialog "PRINT_STOP" while it is sent.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/api/grid.h"
#include "core/api/hooks.h"
#include "core/api/print.h"
#include "core/api/state.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/gdi.h"
#include "core/classlib/mainwnd.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/filedialog.h"
#include "core/io/print.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdifuncs.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/commdlg.h"
#include "platform/user/presenter.h"

namespace {

INT_PTR StopProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The stop dialog and its button, made at the first print.
struct StopForm {
  C_DIALOG stop{0, StopProc, "PRINT_STOP"};
  C_PUSHBUTTON button{&stop, IDCANCEL};
};
void BindStopForm(StopForm& c);
CLIB_FirstUse<StopForm, BindStopForm> StopBox;
INT_PTR StopProc(HWND h, UINT m, WPARAM w, LPARAM l) { return StopBox().stop.DefWndProc(h, m, unsigned(w), long(l)); }
int g_stopped = 0;
std::string g_title;
int OnStop(unsigned, unsigned, long) {
  g_stopped = 1;
  return 1;
}
// The project's name in the dialog's text.
int OnStopOpen(unsigned, unsigned, long) {
  if (StopBox().stop.Hwnd()) SetDlgItemTextA(StopBox().stop.Hwnd(), 101, g_title.c_str());
  return 1;
}
void BindStopForm(StopForm& c) {
  const C_EVENT bindings[] = {
      {&c.button, OnStop, unsigned(CLIB_EV_CLICKED)},
      {&c.stop, OnStopOpen, unsigned(CLIB_EV_CREATE)},
  };
  (void)bindings;
}

// The spooler asks between bands whether the job goes on; the stop dialog's
// button is heard meanwhile.
BOOL KeepPrinting(HDC, int) {
  CLIB_PumpMessages();
  return g_stopped ? FALSE : TRUE;
}

// The page's mapping: print units (0.1 mm at the window's scale) to printer
// pixels, factor print units to a tenth of a millimetre of paper, the
// centre (cx, cy) on the paper's centre.
void MapToPage(HDC dc, double cx, double cy, double factor) {
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  const int pageW = GetDeviceCaps(dc, PHYSICALWIDTH), pageL = GetDeviceCaps(dc, PHYSICALHEIGHT);
  const int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  if (!(factor > 1e-9) || !std::isfinite(factor)) factor = 1;
  // Window units per printer pixel as two integers, kept large enough to
  // carry the factor's precision.
  const double perInch = 254 * factor;
  const double m = 1e8 / std::max(perInch, double(std::max(dpiX, dpiY)));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, std::max(1, int(std::lround(perInch * m))), std::max(1, int(std::lround(perInch * m))), nullptr);
  SetViewportExtEx(dc, std::max(1, int(std::lround(dpiX * m))), -std::max(1, int(std::lround(dpiY * m))), nullptr);
  SetWindowOrgEx(dc, static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)), nullptr);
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

// Where a person wants the PDF, asked in the save dialog with the
// project's name and folder proposed and a file of that name asked about
// before it is replaced; false when the person cancels. Asked only with
// the windows on a screen and no print folder named (a folder named by the
// environment or the program takes the documents without a question).
bool AskPdfFile(CAD_FileData* f, const std::string& docName) {
  if (!present::Visible() || TekumaPrintFolderNamed()) return true;
  std::string folder;
  if (const char* name = f ? f->FileName() : nullptr)
    if (const char* slash = *name ? sjis::FindLastChar(name, '\\') : nullptr) folder.assign(name, slash);
  if (folder.empty())
    if (const char* home = std::getenv("HOME")) folder = winpath::ToWindows(home);
  char file[MAX_PATH] = "";
  sjis::CopyBounded(file, sizeof file, (docName + ".pdf").c_str());
  static const char kFilter[] = "PDFﾌｧｲﾙ(*.pdf)\0*.pdf\0\0";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  C_WINDOW* main = APP_LibMainWindow();
  ofn.hwndOwner = main ? main->Hwnd() : nullptr;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = "PDFファイルの保存";
  ofn.lpstrDefExt = "pdf";
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&ofn) || !file[0]) return false;
  TekumaSetNextPrintFile(winpath::LinuxOf(file).c_str());
  return true;
}

// Where the last document went, or why it did not.
int g_lastResult = 1;  // 1 none to tell
std::string g_lastText;

// Where the document went, or why it did not, on the status line.
void TellResult(int result, bool stopped) {
  g_lastResult = 1;
  if (!API_StatusLine(0, nullptr) || stopped) return;
  g_lastResult = result;
  if (result == 0) {
    g_lastText = "PDFに印刷しました: " + enc::Utf8ToCp932(TekumaLastPrintedFile());
    API_StatusLine(0, g_lastText.c_str());
    API_StatusLine(1, "");
  } else {
    const char* why = TekumaLastPrintError();
    g_lastText = std::string("印刷できません") + (why && *why ? std::string(": ") + why : std::string());
    API_StatusLine(1, g_lastText.c_str());
    // The error line alone is easily missed after the print sheet closes:
    // a page that did not go out is said in a box as well.
    if (C_WINDOW* main = APP_LibMainWindow()) main->ExclamationO(g_lastText.c_str());
  }
}

}  // namespace

int PRN_PrintWindowPage(LONG windowId, LONG viewWindowId, const double* range, double factor, int printRefer) {
  CAD_WindowData* w = FileWindowList.FindWindow(windowId);
  if (!w || FileWindowList.SetCurWindow(windowId) != 0 || FileWindowList.SetCurFile(w->GetFileId()) != 0 || !CurFile)
    return -1;
  // A window printed with hidden lines has them worked out for what it
  // holds now (selections cleared, the project and its references).
  if (w->GetHiddenMode()) {
    API_SetHiddenMode(1, windowId);
    if (FileWindowList.SetCurWindow(windowId) != 0 || FileWindowList.SetCurFile(w->GetFileId()) != 0 || !CurFile)
      return -1;
  }
  CAD_FileData* f = CurFile;
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  g_title.assign(info.Name, strnlen(info.Name, sizeof info.Name));
  // The paper and orientation are the printer's set-up, as the user or a
  // plug-in chose them; a printer without a paper size prints nothing.
  if (!Print.Printer()) return -1;
  HDC dc = Print.DC();
  if (!dc || GetDeviceCaps(dc, PHYSICALWIDTH) <= 0 || GetDeviceCaps(dc, PHYSICALHEIGHT) <= 0) return -1;
  C_GDI* previous = CurGdi;
  FileWindowList.SetCurGdi(&Print);
  g_stopped = 0;
  if (API_GetPrintingMessage()) StopBox().stop.Create(nullptr);
  SetAbortProc(dc, KeepPrinting);
  int result = -1;
  // The spooler numbers a name printed before: no earlier document is replaced.
  // A work project printed for the user's window goes by the user's project.
  std::string docName = DocumentName(f, info);
  if (CAD_WindowData* view = viewWindowId != windowId ? FileWindowList.FindWindow(viewWindowId) : nullptr)
    if (CAD_FileData* own = FileWindowList.FindFile(view->GetFileId()); own && own != f) {
      CAD_ProjectInfo ownInfo;
      own->GetInfo(&ownInfo);
      docName = DocumentName(own, ownInfo);
    }
  CAD_FileData* named = f;
  if (CAD_WindowData* view = viewWindowId != windowId ? FileWindowList.FindWindow(viewWindowId) : nullptr)
    if (CAD_FileData* own = FileWindowList.FindFile(view->GetFileId())) named = own;
  const bool chosen = AskPdfFile(named, docName);
  if (chosen) FileWindowList.SetCurGdi(&Print);
  if (chosen && Print.StartDocA(docName.c_str())) {
    Print.StartOutputPage(0);
    Print.EndOutputPage(0);
    if (Print.StartPage(1)) {
      // The spooler's calls let waiting messages through (a view's repaint
      // among them), which make their own window and device current.
      FileWindowList.SetCurWindow(windowId);
      FileWindowList.SetCurFile(w->GetFileId());
      FileWindowList.SetCurGdi(&Print);
      const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
      const int pageW = GetDeviceCaps(dc, PHYSICALWIDTH), pageL = GetDeviceCaps(dc, PHYSICALHEIGHT);
      w->StartPrint();
      w->SetWorkLayer(w->GetDrawLayerIdx());
      if (dpiX > 0 && dpiY > 0) {
        SetBkMode(dc, TRANSPARENT);
        if (!range && printRefer) {
          // Tenths of a millimetre, y up, the window's paper (its drawing
          // layer's) from the page's top left corner.
          const CAD_LayerRec& paper = w->DrawLayer();
          const int width = static_cast<int>(paper.Width) * 10, length = static_cast<int>(paper.Length) * 10;
          SetMapMode(dc, MM_LOMETRIC);
          SetWindowOrgEx(dc, -width / 2, length / 2, nullptr);
          SetViewportOrgEx(dc, -GetDeviceCaps(dc, PHYSICALOFFSETX), -GetDeviceCaps(dc, PHYSICALOFFSETY), nullptr);
          if (width <= 0 || length <= 0) MapToPage(dc, 0, 0, 1.0);
        } else {
          double cx = 0, cy = 0;
          if (range) cx = (range[0] + range[2]) / 2, cy = (range[1] + range[3]) / 2;
          MapToPage(dc, cx, cy, factor);
        }
        w->Paint();
        if (printRefer) w->PaintRefer();
        // The embedded items of the window's view on their printed layers.
        if (CTkmdView* view = API_FindView(viewWindowId)) {
          CDC page(dc);
          const int saved = page.SaveDC();
          API_DrawItemsForPrint(view, &page);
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
  if (StopBox.Made() && StopBox().stop.Hwnd()) StopBox().stop.Close();
  FileWindowList.SetCurGdi(previous);
  Print.DC(nullptr);
  TekumaSetNextPrintFile(nullptr);
  TellResult(result, g_stopped != 0 || !chosen);
  return result;
}

int PRN_PrintCurrentWindow(LONG windowId, LONG viewWindowId) {
  return PRN_PrintWindowPage(windowId, viewWindowId, nullptr, 1.0, 0);
}

int FileDialogSettings::PrintWindow(LONG printWindowId, LONG viewWindowId) {
  if (CAD_FileData* f = FileWindowList.FindFile(
          FileWindowList.FindWindow(printWindowId) ? FileWindowList.FindWindow(printWindowId)->GetFileId() : -1)) {
    CAD_ProjectInfo info;
    f->GetInfo(&info);
    sjis::CopyBounded(m_keptName, sizeof m_keptName,
                      std::string(info.Name, strnlen(info.Name, sizeof info.Name)).c_str());
  }
  PRN_PrintWindowPage(printWindowId, viewWindowId, nullptr, 1.0, 1);
  return 1;
}

C_DIALOG& PRN_StopDialog() { return StopBox().stop; }

void PRN_TellLastPrint() {
  if (!API_StatusLine(0, nullptr) || g_lastResult == 1) return;
  API_StatusLine(g_lastResult == 0 ? 0 : 1, g_lastText.c_str());
  g_lastResult = 1;
}
