/*
 * Runs one modeless window over a drawing-window record of its own in FileWindowList. The painting
 * works on whatever window and project are current, so most operations switch to the record
 * through Current, size it to the picture, act and paint, and the destructor then brings back what
 * was current; CLI_SetSubWindowProject instead leaves the record current. g_ownId ties window and
 * record together: the open sets it before the dialog is created, and OnClose deletes the record
 * and resets it.
 */
#include "core/dialogs/subwindow.h"

#include <cstring>

#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/gdi.h"
#include "core/classlib/label.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/base/sjis.h"
#include "platform/user/window.h"

namespace {

INT_PTR SubProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct WindowForm {
  C_DIALOG dialog{300, SubProc, "SUB_WINDOW"};
  C_PICTURE picture{&dialog, 101};
};
void BindWindowForm(WindowForm& c);
CLIB_FirstUse<WindowForm, BindWindowForm> WindowBox;
INT_PTR SubProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return WindowBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}
C_GDI g_gdi;

LONG g_ownId = -1;     // the record of the open window
LONG g_chosenId = -1;  // the window chosen last; kept after closing
// Title and placement are parked here by the open call for OnCreate, whose event arguments cannot
// carry them.
char g_title[260] = "";
int g_x = -1, g_y = -1, g_width = -1, g_height = -1;

// Both halves are needed: while the dialog is being created the id is already set, though the
// window may not exist yet.
bool Open() { return g_ownId != -1 && WindowBox().dialog.Hwnd() != nullptr; }

// The window and its project made current, and the ones before them made
// current again when it goes.
class Current {
 public:
  // The previous ids are read before anything is switched. The project is changed only if the
  // window switch worked, and the destructor restores both even when ok() is false.
  explicit Current(LONG windowId) : window_(FileWindowList.GetCurWindow()), file_(FileWindowList.GetCurFile()) {
    ok_ = FileWindowList.SetCurWindow(windowId) == 0 && CurWindow &&
          FileWindowList.SetCurFile(CurWindow->GetFileId()) == 0;
  }
  ~Current() {
    // An id that is not positive means nothing was current before, which is put back as 0.
    if (window_ > 0)
      FileWindowList.SetCurWindow(window_);
    else
      FileWindowList.SetCurWindow(0);
    if (file_ > 0)
      FileWindowList.SetCurFile(file_);
    else
      FileWindowList.SetCurFile(0);
  }
  // A copy would restore the previous window a second time, at the wrong moment.
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;
  bool ok() const { return ok_; }

 private:
  LONG window_, file_;
  bool ok_ = false;
};

// Without a picture window both sizes come out as 0, which PaintCurrent takes as nothing to paint.
void PictureSize(int* w, int* h) {
  RECT r{};
  if (WindowBox().picture.Hwnd()) GetClientRect(WindowBox().picture.Hwnd(), &r);
  *w = r.right - r.left;
  *h = r.bottom - r.top;
}

void FitPicture() {
  RECT r{};
  if (WindowBox().dialog.Hwnd()) GetClientRect(WindowBox().dialog.Hwnd(), &r);
  WindowBox().picture.Move(0, 0, r.right - r.left, r.bottom - r.top);
}

// The record's picture: white, the paper frame, the reference projects and
// the drawing, as the view paints them. The record is current.
void PaintCurrent() {
  int w = 0, h = 0;
  PictureSize(&w, &h);
  if (w <= 0 || h <= 0) return;
  CurWindow->SetDrawSize(w, h);
  HDC dc = WindowBox().picture.BeginPaint();
  if (!dc) return;
  // Saved so that the clip region, the background mode and whatever the painting selects are
  // undone before the DC is given back.
  const int saved = SaveDC(dc);
  g_gdi.DC(dc);
  g_gdi.Init();
  // The global drawing target is lent to this window for the three paint calls only, and goes back
  // before g_gdi loses its DC.
  C_GDI* previous = CurGdi;
  CLI_SetCurGdi(&g_gdi);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  IntersectClipRect(dc, 0, 0, w, h);
  SetBkMode(dc, TRANSPARENT);
  // Later calls draw over earlier ones, so the drawing ends up on top of the reference projects
  // and the paper frame.
  CurWindow->PaintPaperFrame();
  CurWindow->PaintRefer();
  CurWindow->Paint();
  CLI_SetCurGdi(previous);
  g_gdi.DC(nullptr);
  RestoreDC(dc, saved);
  WindowBox().picture.EndPaint();
}

void Repaint() {
  if (!Open()) return;
  Current c(g_ownId);
  if (c.ok()) PaintCurrent();
}

// Steps on the record: made current and sized to the picture, then the
// operation and the repaint.
template <class Op>
void OnRecord(Op op) {
  if (!Open()) return;
  Current c(g_ownId);
  if (!c.ok()) return;
  int w = 0, h = 0;
  PictureSize(&w, &h);
  CurWindow->SetDrawSize(w, h);
  // The operation's result says whether the view needs painting; it runs while the record is
  // current, so its argument is the auxiliary window and not the main one.
  if (op(*CurWindow)) PaintCurrent();
}

int OnCreate(unsigned int, unsigned int, long) {
  if (g_title[0]) SetWindowTextA(WindowBox().dialog.Hwnd(), g_title);
  // One -1 among the four is enough to keep the template's place: -1, 0, 400, 300 moves nothing.
  if (g_x != -1 && g_y != -1 && g_width != -1 && g_height != -1) WindowBox().dialog.Move(g_x, g_y, g_width, g_height);
  FitPicture();
  return 1;
}

int OnSize(unsigned int, unsigned int, long) {
  // The picture is fitted first because the repaint takes its size from it.
  FitPicture();
  Repaint();
  return 1;
}

int OnClose(unsigned int, unsigned int, long) {
  // The check keeps a repeated close from deleting a record twice. g_chosenId is left alone, so
  // the next open can start from the same window.
  if (g_ownId != -1) FileWindowList.DeleteWindow(g_ownId);
  g_ownId = -1;
  return 1;
}

int OnPaint(unsigned int, unsigned int, long) {
  Repaint();
  return 1;
}

void BindWindowForm(WindowForm& c) {
  // The array is never read: constructing each C_EVENT is what ties a handler to its control, and
  // the cast only quiets the unused-variable warning.
  const C_EVENT bindings[] = {
      {&c.dialog, OnCreate, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, OnClose, unsigned(CLIB_EV_CLOSE)},
      {&c.dialog, OnSize, unsigned(CLIB_EV_SIZE)},
      {&c.picture, OnPaint, unsigned(CLIB_EV_PAINT)},
  };
  (void)bindings;
}

}  // namespace

void CLI_OpenSubWindow(char* title, int x, int y, int width, int height) {
  // A second open while the window is up is ignored, its title and placement included.
  if (Open() || !CurFile || !CurWindow) return;
  // The project shown and the layer display it is shown with come from one
  // window: the chosen one while it exists, else the current one.
  CAD_WindowData* source = g_chosenId > 0 ? FileWindowList.FindWindow(g_chosenId) : nullptr;
  if (!source) source = CurWindow;
  const LONG fileId = source->GetFileId();
  // The layer display is saved from the source and restored below with the new record current,
  // which carries it over. If saving fails, the new record keeps the display it was inserted with.
  const bool kept = source->SaveLayerState() == 0;
  const LONG id = FileWindowList.InsertWindow(fileId);
  if (id <= 0) return;
  // Set before Create, so that handlers running during the creation already find the record.
  g_ownId = id;
  {
    // The window and project current before come back when it goes.
    Current c(id);
    if (c.ok() && kept) CurWindow->RestoreLayerState();
  }
  if (title)
    sjis::CopyBounded(g_title, sizeof g_title, title);
  else
    g_title[0] = '\0';
  g_x = x, g_y = y, g_width = width, g_height = height;
  if (!WindowBox().dialog.Create(APP_LibMainWindow())) {
    // No window without its record, nor a record without its window.
    FileWindowList.DeleteWindow(id);
    g_ownId = -1;
  }
}

void CLI_CloseSubWindow() {
  // The record is not deleted here; that is left to OnClose, as when the user closes the window.
  if (Open()) WindowBox().dialog.Close();
}

void CLI_MoveSubWindow(int x, int y, int width, int height) {
  if (!Open()) return;
  WindowBox().dialog.Move(x, y, width, height);
  FitPicture();
  Repaint();
}

void CLI_SetSubWindowProject(int windowId) {
  if (!Open()) return;
  CAD_WindowData* chosen = windowId > 0 ? FileWindowList.FindWindow(windowId) : nullptr;
  CAD_WindowData* own = FileWindowList.FindWindow(g_ownId);
  // Both records are looked up before anything is changed, so an unknown id leaves the project and
  // the remembered choice as they were.
  if (!chosen || !own) return;
  g_chosenId = windowId;
  own->SetFileId(chosen->GetFileId());
  bool kept = false;
  // Saving and restoring work on the current window, hence the two switches: first to the chosen
  // window to save its layer display, then to the own record to take it over.
  if (FileWindowList.SetCurWindow(windowId) == 0) kept = CurWindow->SaveLayerState() == 0;
  if (FileWindowList.SetCurWindow(g_ownId) == 0 && kept) CurWindow->RestoreLayerState();
  FileWindowList.SetCurFile(own->GetFileId());
  FitPicture();
  int w = 0, h = 0;
  PictureSize(&w, &h);
  if (CurWindow && w > 0 && h > 0) {
    CurWindow->SetDrawSize(w, h);
    PaintCurrent();
  }
  // The record stays the current window.
}

void CLI_DisplaySubWindow(int operation) {
  OnRecord([operation](CAD_WindowData& w) {
    switch (operation) {
      case 1: w.ScrollXPlus(); break;
      case 2: w.ScrollXMinus(); break;
      case 3: w.ScrollYMinus(); break;
      case 4: w.ScrollYPlus(); break;
      case 5: w.ScrollXPlusYMinus(); break;
      case 6: w.ScrollXPlusYPlus(); break;
      case 7: w.ScrollXMinusYMinus(); break;
      case 8: w.ScrollXMinusYPlus(); break;
      case 9: w.ZoomReset(); break;
      case 10: w.ZoomData(); break;
      case 11: w.ZoomIn(); break;
      case 12: w.ZoomOut(); break;
      // An unknown number changes nothing and skips the repaint.
      default: return false;
    }
    return true;
  });
}

void CLI_ZoomSubWindow(double x1, double y1, double x2, double y2) {
  // The comma runs the zoom and then yields true, so the repaint follows whatever the zoom did.
  OnRecord([=](CAD_WindowData& w) { return w.ZoomRect(x1, y1, x2, y2), true; });
}

void CLI_CenterSubWindow(double x, double y) {
  OnRecord([=](CAD_WindowData& w) { return w.CenterWindow(x, y), true; });
}

void CLI_RedrawSubWindow() {
  // The operation is empty; what counts is that OnRecord sizes the record to the picture and
  // paints it.
  OnRecord([](CAD_WindowData&) { return true; });
}

void CLI_PaintSubWindow() { Repaint(); }

C_DIALOG& DLG_SubWindow() { return WindowBox().dialog; }
C_PICTURE& DLG_SubWindowPicture() { return WindowBox().picture; }
LONG DLG_SubWindowId() { return g_ownId; }
