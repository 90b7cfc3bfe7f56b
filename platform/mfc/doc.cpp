// Documents, views and the multi-document template: a document with its
// path, title, modified flag and serialisation through whole-file reads and
// safe writes; views bound to it; the template that makes document, child
// frame and view together.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/commdlg.h"

// ---- Memory file ---------------------------------------------------------

UINT CMemFile::Read(void* out, UINT n) {
  // The request is cut to what lies after m_pos, so a read at the end returns 0. With 10 bytes
  // held and m_pos at 8, asking for 5 copies 2 and moves m_pos to 10.
  size_t k = std::min<size_t>(n, m_bytes->size() - m_pos);
  if (k) std::memcpy(out, m_bytes->data() + m_pos, k);
  m_pos += k;
  return static_cast<UINT>(k);
}

bool CMemFile::Write(const void* data, UINT n) {
  const uint8_t* b = static_cast<const uint8_t*>(data);
  m_bytes->insert(m_bytes->end(), b, b + n);
  return true;
}

// ---- Document ----------------------------------------------------------

CDocument::~CDocument() {
  // A view can outlive its document. With the pointer cleared, ~CView does not call RemoveView on
  // a document that is gone.
  for (CView* v : m_views) v->m_pDocument = nullptr;
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.clear();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// The file is read whole before DeleteContents, so an unreadable path leaves the present contents
// alone. The path is not recorded here; OpenDocumentFile calls SetPathName after success.
BOOL CDocument::OnOpenDocument(const char* path) {
  std::string bytes;
  if (!path || !kernel::ReadWholeFile(winpath::LinuxOf(path), bytes)) return FALSE;
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  DeleteContents();
  CMemFile file(&data);
  try {
    CArchive ar(&file, CArchive::load);
    Serialize(ar);
  } catch (const CArchiveException&) {
    DeleteContents();  // a short or damaged file leaves nothing half read
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Serialises into memory first, so an archive exception leaves the file on disk untouched. The
// modified flag is cleared only after the write succeeded; after a failed save SaveModified still
// asks.
BOOL CDocument::OnSaveDocument(const char* path) {
  if (!path || !*path) return FALSE;
  std::vector<uint8_t> data;
  CMemFile file(&data);
  try {
    CArchive ar(&file, CArchive::store);
    Serialize(ar);
    ar.Close();
  } catch (const CArchiveException&) {
    return FALSE;
  }
  std::string linux = winpath::LinuxOf(path);
  if (linux.empty() || !kernel::WriteFileAtomic(linux, std::string(data.begin(), data.end()))) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

// May end in delete this, so a caller must not touch the document afterwards unless it knows
// m_bAutoDelete to be FALSE.
void CDocument::OnCloseDocument() {
  BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the frames' going must not delete the document under us
  std::vector<CView*> views = m_views;
  for (CView* v : views) {
    // The loop walks a copy because views leave m_views as they go. A frame with two views can
    // take both along at the first DestroyWindow; the second pointer may then be dead, so it is
    // looked up by address before it is used.
    if (std::find(m_views.begin(), m_views.end(), v) == m_views.end()) continue;
    CFrameWnd* f = v->GetParentFrame();
    if (f && f != AfxGetMainWnd())
      f->DestroyWindow();
    else
      v->DestroyWindow();
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
  m_pDocTemplate = nullptr;
  if (m_bAutoDelete) delete this;
}

// TRUE means the caller may go on, not that anything was written: answering No returns TRUE with
// the modified flag still set. Cancel, a failed save and a cancelled file dialog give FALSE.
BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  std::string name = m_strPathName.empty() ? m_strTitle : m_strPathName;
  std::string text = name + " への変更を保存しますか?";
  CWinApp* app = AfxGetApp();
  CWnd* main = AfxGetMainWnd();
  switch (MessageBoxA(main ? main->m_hWnd : nullptr, text.c_str(), app ? app->m_pszAppName : "",
                      MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  // Another frame still shows the document: this one may go without asking.
  for (CView* v : m_views)
    if (v->GetParentFrame() != frame) return TRUE;
  return SaveModified();
}

BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.empty() ? nullptr : m_strPathName.c_str()); }

// A null or empty path brings up the dialog. With replace FALSE the data goes to the chosen file
// while the document keeps its own path and title.
BOOL CDocument::DoSave(const char* path, BOOL replace) {
  std::string chosen = path ? path : "";
  if (chosen.empty()) {
    char buf[260] = {};
    std::strncpy(buf, m_strTitle.c_str(), sizeof buf - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    CWnd* main = AfxGetMainWnd();
    ofn.hwndOwner = main ? main->m_hWnd : nullptr;
    ofn.lpstrFile = buf;
    ofn.nMaxFile = sizeof buf;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (!GetSaveFileNameA(&ofn)) return FALSE;  // cancelled: nothing saved, nothing lost
    chosen = buf;
  }
  if (!OnSaveDocument(chosen.c_str())) return FALSE;
  if (replace) SetPathName(chosen.c_str());
  return TRUE;
}

void CDocument::SetPathName(const char* path, BOOL) {
  m_strPathName = path ? path : "";
  // The title is the file name.
  size_t cut = 0;
  for (size_t i = 0; i < m_strPathName.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(m_strPathName[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;  // a double-byte character: its trail byte is no separator
      continue;
    }
    if (c == '\\' || c == '/') cut = i + 1;
  }
  SetTitle(m_strPathName.c_str() + cut);
}

void CDocument::SetTitle(const char* title) {
  m_strTitle = title ? title : "";
  UpdateFrameCounts();
}

// Numbers the frames that show the document, in the order of m_views, a frame with several views
// counting once. Two frames get 1 and 2; a lone frame gets -1, which UpdateFrameTitleForDocument
// leaves out of the caption.
void CDocument::UpdateFrameCounts() {
  std::vector<CFrameWnd*> frames;
  for (CView* v : m_views) {
    CFrameWnd* f = v->GetParentFrame();
    if (f && f->m_hWnd && f != AfxGetMainWnd() && std::find(frames.begin(), frames.end(), f) == frames.end())
      frames.push_back(f);
  }
  int n = 0;
  for (CFrameWnd* f : frames) f->m_nWindow = frames.size() > 1 ? ++n : -1;
  for (CFrameWnd* f : frames) f->OnUpdateFrameTitle(TRUE);
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, void* hintObject) {
  // The copy lets OnUpdate add or remove views. Entries are not looked up again, so an OnUpdate
  // must not delete a view whose turn is still to come.
  std::vector<CView*> views = m_views;
  for (CView* v : views)
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

// Calling it twice lists the view once. CFrameWnd::CreateView sets m_pDocument before the window
// exists; CView::OnCreate then comes here to enter the view in the list.
void CDocument::AddView(CView* view) {
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
  view->m_pDocument = this;
  UpdateFrameCounts();
}

void CDocument::RemoveView(CView* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  view->m_pDocument = nullptr;
  UpdateFrameCounts();
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra) {
  if (CCmdTarget::OnCmdMsg(id, code, extra)) return TRUE;
  return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(id, code, extra) : FALSE;
}

// ---- View --------------------------------------------------------------

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    AfxRegisterWndClass();
    cs.lpszClass = kAfxWndClass;
  }
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCTA cs) {
  if (Default() == -1) return -1;
  // The creation parameter must be a CCreateContext or null, since the cast checks nothing. Its
  // document takes precedence over m_pDocument.
  CCreateContext* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
  if (context && context->m_pCurrentDoc)
    context->m_pCurrentDoc->AddView(this);
  else if (m_pDocument)
    m_pDocument->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // The frame drops its pointer while the view still exists; otherwise its command routing would
  // call a destroyed view.
  if (CFrameWnd* f = GetParentFrame())
    if (f->GetActiveView() == this) f->SetActiveView(nullptr);
  Default();
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, void*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL, CView*, CView*) {}

DWORD CView::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) {
  return OnDragOver(data, keyState, point);
}
DWORD CView::OnDragOver(COleDataObject*, DWORD, CPoint) { return 0; }
void CView::OnDragLeave() {}
BOOL CView::OnDrop(COleDataObject*, DWORD, CPoint) { return FALSE; }

void CView::OnPaint() {
  CPaintDC dc(this);
  OnDraw(&dc);
}

// ---- Printing ------------------------------------------------------------

CPrintInfo::CPrintInfo() {
  m_pd.lStructSize = sizeof m_pd;
  m_pd.nMinPage = 1;
  // 0xFFFF stands for an unknown page count: OnPrepareDC then stops after page 1 and
  // DoPreparePrinting turns the page range off.
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nFromPage = 1;
  m_pd.nToPage = 0xFFFF;
  m_pd.nCopies = 1;
}

CPrintInfo::~CPrintInfo() {
  if (m_pd.hDC) DeleteDC(m_pd.hDC);
  if (m_pd.hDevMode) GlobalFree(m_pd.hDevMode);
  if (m_pd.hDevNames) GlobalFree(m_pd.hDevNames);
}

BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

void CView::OnPrepareDC(CDC*, CPrintInfo* info) {
  // A job that does not know its page count prints one page.
  if (info && info->GetMaxPage() == 0xFFFF && info->m_nCurPage > 1) info->m_bContinuePrinting = FALSE;
}

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  PRINTDLGA& pd = info->m_pd;
  pd.hwndOwner = m_hWnd;
  pd.Flags |= PD_RETURNDC;
  if (info->m_bDirect || info->m_bPreview) {
    // The default printer: the dialog takes no handles of its own then.
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    pd.hDevMode = pd.hDevNames = nullptr;
    // Returns the default printer without showing a dialog, and requires both handles to be null;
    // hence the frees above.
    pd.Flags |= PD_RETURNDEFAULT;
  }
  if (pd.nMaxPage != 0xFFFF && pd.nMaxPage >= pd.nMinPage) {
    pd.nFromPage = pd.nMinPage;
    pd.nToPage = pd.nMaxPage;
  } else {
    pd.Flags |= PD_NOPAGENUMS;
  }
  if (pd.hDC) {
    DeleteDC(pd.hDC);
    pd.hDC = nullptr;
  }
  const BOOL ok = PrintDlgA(&pd);
  // Cleared so that a later call with the same info can show the dialog.
  pd.Flags &= ~PD_RETURNDEFAULT;
  return ok && pd.hDC ? TRUE : FALSE;
}

void CView::OnFilePrint() {
  CPrintInfo info;
  if (!OnPreparePrinting(&info) || !info.m_pd.hDC) return;
  CDC dc(info.m_pd.hDC);
  dc.m_bPrinting = TRUE;
  // Paired with OnEndPrinting, which runs even when StartDocA fails, so what an override sets up
  // here can be released there.
  OnBeginPrinting(&dc, &info);
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  std::string title = m_pDocument ? m_pDocument->GetTitle() : std::string();
  doc.lpszDocName = title.c_str();
  const bool started = StartDocA(dc.m_hDC, &doc) > 0;
  bool failed = !started;
  for (UINT page = info.GetFromPage(); !failed && page <= info.GetToPage() && info.m_bContinuePrinting; ++page) {
    info.m_nCurPage = page;
    OnPrepareDC(&dc, &info);
    if (!info.m_bContinuePrinting) break;
    if (StartPage(dc.m_hDC) <= 0) {
      failed = true;
      break;
    }
    // Set afresh for each page, so an OnPrint that shrinks it for a header does not affect the
    // next page.
    info.m_rectDraw = CRect(0, 0, GetDeviceCaps(dc.m_hDC, HORZRES), GetDeviceCaps(dc.m_hDC, VERTRES));
    OnPrint(&dc, &info);
    if (EndPage(dc.m_hDC) <= 0) failed = true;
    if (page == 0xFFFF) break;
  }
  // A failed job leaves no document; a whole one is finished.
  if (started && failed)
    AbortDoc(dc.m_hDC);
  else if (started)
    EndDoc(dc.m_hDC);
  OnEndPrinting(&dc, &info);
  dc.Detach();  // the print info deletes the context
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra) {
  if (CCmdTarget::OnCmdMsg(id, code, extra)) return TRUE;
  return m_pDocument ? m_pDocument->OnCmdMsg(id, code, extra) : FALSE;
}

// ---- Template ----------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

// Documents are not deleted here; they only lose their pointer to the template, which ~CDocument
// and OnCmdMsg would otherwise use.
CDocTemplate::~CDocTemplate() {
  std::vector<CDocument*> docs = m_docs;
  for (CDocument* d : docs) d->m_pDocTemplate = nullptr;
}

void CDocTemplate::AddDocument(CDocument* doc) {
  if (std::find(m_docs.begin(), m_docs.end(), doc) == m_docs.end()) m_docs.push_back(doc);
  doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
  m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
}

CDocument* CDocTemplate::CreateNewDocument() {
  CCmdTarget* made = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  CDocument* doc = dynamic_cast<CDocument*>(made);
  if (!doc) {
    delete made;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

// The context lives on this function's stack and reaches the windows' OnCreate during LoadFrame;
// nothing may keep its address.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  CCreateContext ctx;
  ctx.m_pNewViewClass = m_pViewClass;
  ctx.m_pCurrentDoc = doc;
  ctx.m_pNewDocTemplate = this;
  ctx.m_pCurrentFrame = other;
  CCmdTarget* made = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(made);
  if (!frame) {
    delete made;
    return nullptr;
  }
  CWinApp* app = AfxGetApp();
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, app ? app->m_pMainWnd : nullptr, &ctx)) {
    if (!frame->m_hWnd) delete frame;  // a window that was made deletes its object itself
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  if (!frame) return;
  CView* first = frame->GetActiveView();
  if (!first && doc) {
    for (CView* v : doc->Views())
      if (v->GetParentFrame() == frame) first = v;
  }
  if (first) {
    frame->SetActiveView(first);
    // Comes after loading and before ShowWindow below, so the view prepares itself from complete
    // data.
    first->OnInitialUpdate();
  }
  if (doc) doc->UpdateFrameCounts();
  if (makeVisible) {
    frame->ShowWindow(SW_SHOW);
    if (CMDIChildWnd* c = dynamic_cast<CMDIChildWnd*>(frame)) c->MDIActivate();
  }
}

// Frame and view are made before the contents, so OnNewDocument and OnOpenDocument run with the
// view already attached. If they fail, OnCloseDocument takes the frame down too.
CDocument* CDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  if (!frame) {
    RemoveDocument(doc);
    doc->m_pDocTemplate = nullptr;
    delete doc;
    return nullptr;
  }
  if (!path) {
    char title[32];
    // The number is used up even when OnNewDocument then refuses.
    std::snprintf(title, sizeof title, "Untitled%d", ++m_untitled);
    doc->SetTitle(title);
    if (!doc->OnNewDocument()) {
      doc->OnCloseDocument();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(path)) {
      doc->OnCloseDocument();
      return nullptr;
    }
    doc->SetPathName(path);
  }
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

// Stops at the first refusal; documents saved before it stay saved.
BOOL CDocTemplate::SaveAllModified() {
  std::vector<CDocument*> docs = m_docs;
  for (CDocument* d : docs)
    if (!d->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Closing one document may close others, so a copied pointer is used only while m_docs still
  // lists it.
  std::vector<CDocument*> docs = m_docs;
  for (CDocument* d : docs)
    if (std::find(m_docs.begin(), m_docs.end(), d) != m_docs.end()) d->OnCloseDocument();
}
