// The drawing view: it forwards every message to the view controller. The
// document and the child frame are in document.cpp.
#include <cstring>

#include "core/classlib/dialog.h"
#include "core/classlib/input.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/globals.h"
#include "core/shell/inputbox.h"
#include "core/shell/shell.h"
#include "core/shell/urldrop.h"
#include "core/shell/viewctl.h"

// ---- View ------------------------------------------------------------------

namespace {
// The commands that end editing in place: as container and as server.
constexpr UINT kCancelEditCntr = 32768;
constexpr UINT kCancelEditSrvr = 32769;
}  // namespace

CTkmdView::CTkmdView() {
  // The embedding commands: their ids lie above the shell's command range,
  // so the framework's routing brings them here.
  OnCommandRange(ID_OLE_INSERT_NEW, ID_OLE_INSERT_NEW, [this](UINT) { OnInsertObject(); });
  OnCommandRange(ID_EDIT_PASTE_SPECIAL, ID_EDIT_PASTE_SPECIAL, [this](UINT) { OnPasteSpecial(); });
  OnUpdateRange(ID_EDIT_PASTE_SPECIAL, ID_EDIT_PASTE_SPECIAL, [this](CCmdUI* ui) { OnUpdatePasteSpecial(ui); });
  OnCommandRange(ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST, [this](UINT id) { OnObjectVerb(id); });
  OnCommandRange(kCancelEditCntr, kCancelEditCntr, [this](UINT) { OnCancelEditCntr(); });
  OnCommandRange(kCancelEditSrvr, kCancelEditSrvr, [this](UINT) { OnCancelEditSrvr(); });
}

int CTkmdView::OnCreate(LPCREATESTRUCTA cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  m_dropTarget.Register(this);
  return 0;
}

void CTkmdView::OnCancelEditCntr() {
  if (CTkmdDoc* doc = GetDocument())
    if (COleClientItem* active = doc->GetInPlaceActiveItem(this)) active->Close();
}

void CTkmdView::OnCancelEditSrvr() {
  if (CTkmdDoc* doc = GetDocument()) doc->OnDeactivateUI(FALSE);
}

CTkmdView::~CTkmdView() {
  if (APP_GetView() == this) (APP_DrawingView = nullptr);
}

void CTkmdView::OnDraw(CDC* dc) { ViewControl.Paint(this, dc); }

LRESULT CTkmdView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == CAD_ViewControl::kRefineView) {
    ViewControl.RefineView(this);
    return 0;
  }
  if (msg == WM_MOUSELEAVE) {
    ViewControl.MouseLeave(this);
    return 0;
  }
  return CView::WindowProc(msg, wp, lp);
}

BOOL CTkmdView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }
void CTkmdView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CTkmdView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CTkmdView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_pSelection = nullptr;
}

BOOL CTkmdView::PreTranslateMessage(MSG* msg) {
  if (APP_WmCreate && msg->message == APP_WmCreate && m_windowId > 0) {
    // The bound window becomes current and its plan is set again, which
    // refreshes the plan and layer bars and the title and tells the plug-ins.
    if (CLI_SetCurProject(static_cast<LONG>(m_windowId)) == 0) CLI_SetCurPlan(static_cast<short>(0));
    return FALSE;
  }
  return CView::PreTranslateMessage(msg);
}

void CTkmdView::OnDestroy() {
  ViewControl.OnDestroy(this);
  CView::OnDestroy();
  // An item active in this view goes back to its loaded state.
  if (CTkmdDoc* doc = GetDocument())
    if (COleClientItem* active = doc->GetInPlaceActiveItem(this)) active->Close();
}

void CTkmdView::OnSetFocus(CWnd* old) {
  // Typing in the drawing is keys, not text: the input method closes.
  APP_CloseInputMethod();
  CView::OnSetFocus(old);
}

void CTkmdView::OnSize(UINT type, int cx, int cy) {
  ViewControl.OnSize(this);
  CView::OnSize(type, cx, cy);
}

void CTkmdView::OnKillFocus(CWnd* next) {
  CView::OnKillFocus(next);
  if (!APP_NewDocInProgress) ViewControl.OnKillFocus(this);
}

namespace {
// While a modal dialog of the class library runs, the view passes no pointer message on.
bool ModalRunning() { return ModalActive != 0; }
}  // namespace

void CTkmdView::OnLButtonDown(UINT, CPoint pt) {
  if (ModalRunning()) return;
  TrackItemAt(pt, true);  // an embedded item under the press, while idle
  ViewControl.LButtonDown(this);
  Default();
}

void CTkmdView::OnLButtonUp(UINT, CPoint) {
  if (ModalRunning()) return;
  ViewControl.LButtonUp(this);
  Default();
}

void CTkmdView::OnLButtonDblClk(UINT, CPoint) {
  if (ModalRunning()) return;
  ActivateSelection();
  ViewControl.RButtonEvent(this, WM_LBUTTONDBLCLK);
  Default();
}

void CTkmdView::OnRButtonDown(UINT, CPoint pt) {
  if (ModalRunning()) return;
  TrackItemAt(pt, false);
  ViewControl.RButtonEvent(this, WM_RBUTTONDOWN);
  Default();
}

void CTkmdView::OnRButtonUp(UINT, CPoint) {
  if (ModalRunning()) return;
  ViewControl.RButtonEvent(this, WM_RBUTTONUP);
  Default();
}

void CTkmdView::OnMouseMove(UINT flags, CPoint pt) {
  if (ModalRunning()) return;
  Mouse.SetStatus(static_cast<unsigned short>(flags), pt.x, pt.y);
  ViewControl.MouseMove(this);
  Default();
}

void CTkmdView::OnMButtonDown(UINT, CPoint) {
  if (ModalRunning()) return;
  ViewControl.MButtonDown(this);
  Default();
}

void CTkmdView::OnMButtonUp(UINT, CPoint) {
  if (ModalRunning()) return;
  ViewControl.MButtonUp(this);
  Default();
}

BOOL CTkmdView::OnMouseWheel(UINT, short delta, CPoint) {
  if (ModalRunning()) return FALSE;
  return ViewControl.MouseWheel(this, delta);
}

BOOL CTkmdView::OnSetCursor(CWnd*, UINT, UINT) {
  ViewControl.OnSetCursor(this);
  return TRUE;
}

BOOL CTkmdView::OnEraseBkgnd(CDC*) { return CurWindow ? TRUE : FALSE; }

DROPEFFECT CTkmdView::OnDragOver(COleDataObject* data, DWORD keyState, CPoint) {
  return APP_DragEffect(data, keyState);
}

BOOL CTkmdView::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) {
  return APP_DropOnView(this, data, effect, point);
}

// ---- Accessors of the drawing view and the documents ---------------------------

CTkmdDoc* APP_GetViewDocument() { return APP_DrawingView ? APP_DrawingView->GetDocument() : nullptr; }
LONG APP_GetViewWindowId() { return APP_DrawingView ? static_cast<LONG>(APP_DrawingView->m_windowId) : 0; }

CTkmdView* APP_FindViewByWindow(LONG windowId) {
  CWinApp* app = AfxGetApp();
  if (!app) return nullptr;
  for (CDocTemplate* t : app->DocTemplates())
    for (CDocument* d : t->Documents())
      for (CView* v : d->Views())
        if (CTkmdView* tv = dynamic_cast<CTkmdView*>(v))
          if (tv->m_windowId == windowId) return tv;
  return nullptr;
}

CTkmdDoc* APP_FindDocByFile(LONG fileId) {
  CWinApp* app = AfxGetApp();
  if (!app) return nullptr;
  for (CDocTemplate* t : app->DocTemplates())
    for (CDocument* d : t->Documents())
      if (CTkmdDoc* doc = dynamic_cast<CTkmdDoc*>(d))
        if (doc->m_fileId == fileId) return doc;
  return nullptr;
}

int APP_CountDocuments() {
  CWinApp* app = AfxGetApp();
  int n = 0;
  if (app)
    for (CDocTemplate* t : app->DocTemplates()) n += static_cast<int>(t->Documents().size());
  return n;
}
