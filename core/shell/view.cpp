// The project document, its child frame and the drawing view. The view
// forwards every message to the view controller; the document makes one
// project record and a drawing window for each of its views.
#include <cstring>

#include "core/classlib/dialog.h"
#include "core/classlib/input.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/database/windowdata.h"
#include "core/shell/frames.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"

// ---- Document -------------------------------------------------------------

namespace {

// A new project: the default plan with one drawing layer, the sentinel object.
long NewProjectRecord() {
  long fileId = FileWindowList.InsertFile();
  if (fileId <= 0 || FileWindowList.SetCurFile(fileId) != 0 || !CurFile) return 0;
  CAD_FileData* f = CurFile;
  // A3 across at 1:100 until the project dialog says otherwise.
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  if (!(info.Scale > 0.0)) info.Scale = 100.0;
  if (!(info.Width > 0.0)) info.Width = 420.0;
  if (!(info.Length > 0.0)) info.Length = 297.0;
  f->SetInfo(&info);
  CAD_PlanRec plan{};
  std::strcpy(plan.Name, "デフォルト図面");
  int16_t planId = static_cast<int16_t>(f->InsertPlan(&plan, -1));
  CAD_LayerRec layer{};
  std::strcpy(layer.Name, "レイヤ1");
  layer.Mode = 1;
  CAD_PlanLayer entry{};
  entry.PlanId = planId;
  entry.LayerId = f->InsertLayer(&layer);
  entry.Mode = 1;
  f->InsertPlanLayer(planId, &entry, -1);
  f->InsertObject(0);
  f->SetCurLayerIdx(0);
  f->SetEditFlag(0);
  return fileId;
}

}  // namespace

BOOL CTkmdDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  m_fileId = NewProjectRecord();
  if (m_fileId <= 0) return FALSE;
  for (CView* v : Views())
    if (CTkmdView* view = dynamic_cast<CTkmdView*>(v)) BindView(view);
  return TRUE;
}

BOOL CTkmdDoc::OnOpenDocument(const char* path) {
  DeleteContents();
  long fileId = NewProjectRecord();
  CAD_FileData* f = fileId > 0 ? FileWindowList.FindFile(fileId) : nullptr;
  if (!f || f->LoadProjectFile(path, 0) != CAD_FILE_OK) {
    if (fileId > 0) FileWindowList.DeleteFile(fileId);
    return FALSE;
  }
  f->SetFileName(path);
  m_fileId = fileId;
  for (CView* v : Views())
    if (CTkmdView* view = dynamic_cast<CTkmdView*>(v)) BindView(view);
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CTkmdDoc::OnSaveDocument(const char* path) {
  CAD_FileData* f = m_fileId > 0 ? FileWindowList.FindFile(m_fileId) : nullptr;
  if (!f || !path || !*path || f->SaveProjectFile(path) != CAD_FILE_OK) return FALSE;
  f->SetFileName(path);
  f->SetEditFlag(0);
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CTkmdDoc::DoFileSave() {
  CAD_FileData* f = m_fileId > 0 ? FileWindowList.FindFile(m_fileId) : nullptr;
  const char* name = f ? f->FileName() : "";
  return DoSave(name && *name ? name : nullptr);
}

void CTkmdDoc::DeleteContents() {
  if (m_fileId > 0 && FileWindowList.CountFileWindow(m_fileId) == 0) FileWindowList.DeleteFile(m_fileId);
  m_fileId = 0;
}

BOOL CTkmdDoc::IsProjectModified() const {
  CAD_FileData* f = m_fileId > 0 ? FileWindowList.FindFile(m_fileId) : nullptr;
  return IsModified() || (f && f->GetEditFlag());
}

void CTkmdDoc::BindView(CTkmdView* view) {
  CAD_FileData* f = FileWindowList.FindFile(m_fileId);
  if (!f) return;
  if (view->m_windowId <= 0 || !FileWindowList.FindWindow(view->m_windowId))
    view->m_windowId = FileWindowList.InsertWindow(m_fileId);
  if (view->m_windowId <= 0 || FileWindowList.SetCurWindow(view->m_windowId) != 0 || !CurWindow) return;
  FileWindowList.SetCurFile(m_fileId);
  CAD_WindowData* w = CurWindow;
  w->UpdateLayers(f, 1);
  CAD_PlanRec plan{};
  int16_t planId = f->GetPlan(&plan, 0) >= 0 ? plan.Id : 1;
  w->SetCurPlan(planId);
  w->SetDrawLayer(0);
  w->SetWorkLayer(0);
  w->SetStatus(0.0, 0.0, 1.0);
  RECT r;
  GetClientRect(view->m_hWnd, &r);
  w->SetDrawSize(r.right - r.left, r.bottom - r.top);
  if (APP_WmCreate) view->PostMessage(APP_WmCreate, 0, 0);
}

// ---- Child frame -------------------------------------------------------------

void CChildFrame::OnClose() {
  CTkmdView* view = dynamic_cast<CTkmdView*>(GetActiveView());
  if (view && !ViewControl.QueryClose(view)) return;  // the project close was cancelled
  if (m_hWnd) CMDIChildWnd::OnClose();
}

// ---- View ------------------------------------------------------------------

CTkmdView::CTkmdView() = default;

CTkmdView::~CTkmdView() {
  if (APP_GetView() == this) (APP_DrawingView = nullptr);
}

void CTkmdView::OnDraw(CDC* dc) { ViewControl.Paint(this, dc); }

void CTkmdView::OnInitialUpdate() { CView::OnInitialUpdate(); }

BOOL CTkmdView::PreTranslateMessage(MSG* msg) {
  if (APP_WmCreate && msg->message == APP_WmCreate && m_windowId > 0) {
    CLI_SetCurProject(static_cast<LONG>(m_windowId));
    return FALSE;
  }
  return CView::PreTranslateMessage(msg);
}

void CTkmdView::OnDestroy() {
  ViewControl.OnDestroy(this);
  CView::OnDestroy();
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

void CTkmdView::OnLButtonDown(UINT, CPoint) {
  if (ModalRunning()) return;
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
  ViewControl.RButtonEvent(this, WM_LBUTTONDBLCLK);
  Default();
}

void CTkmdView::OnRButtonDown(UINT, CPoint) {
  if (ModalRunning()) return;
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
  if (ModalRunning()) return TRUE;
  return ViewControl.MouseWheel(this, delta);
}

BOOL CTkmdView::OnSetCursor(CWnd*, UINT, UINT) {
  ViewControl.UpdateCursor(this);
  return TRUE;
}

BOOL CTkmdView::OnEraseBkgnd(CDC*) { return CurWindow ? TRUE : FALSE; }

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
