// The application framework of the platform: the application object with its
// message loop, idle time and message pre-translation; windows as C++
// objects; frames, MDI frames and child frames; documents and views made by
// a multi-document template; command routing and update handlers; the base
// of control bars. Written for what the shell needs, over the window layer.
//
// Message handling is by virtual functions (OnCreate, OnCommand, ...) in
// place of message maps. Commands and their update handlers are registered
// per object with OnCommandRange / OnUpdateRange, which stand for the range
// entries of a message map; a frame routes a command to the active view, its
// document, the frame and last the application, and the first that has a
// handler takes it.
//
// Ownership: frames and views delete themselves when their window is gone
// (PostNcDestroy); a document is deleted by OnCloseDocument once its last
// view has gone; templates belong to the application.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/archive.h"
#include "platform/windows.h"

class CWinApp;
class CWnd;
class CFrameWnd;
class CMDIChildWnd;
class CView;
class COleDataObject;
class CDocument;
class CDocTemplate;
class CControlBar;

// ---- Small value types --------------------------------------------------
struct CPoint : POINT {
  CPoint() { x = y = 0; }
  CPoint(int px, int py) { x = px, y = py; }
};
struct CSize : SIZE {
  CSize() { cx = cy = 0; }
  CSize(int w, int h) { cx = w, cy = h; }
};
struct CRect : RECT {
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  CRect(const RECT& r) : RECT(r) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Object classes that a template makes: the name and a factory.
class CCmdTarget;
struct CRuntimeClass {
  const char* m_lpszClassName;
  CCmdTarget* (*m_pfnCreateObject)();
  CCmdTarget* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};
template <class T>
const CRuntimeClass* RuntimeClassOf(const char* name) {
  static const CRuntimeClass rc{name, []() -> CCmdTarget* { return new T; }};
  return &rc;
}
#define RUNTIME_CLASS(T) RuntimeClassOf<T>(#T)

// What a frame is created with: the view class to put in it and the
// document it shows.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// ---- Commands -----------------------------------------------------------
// The codes OnCmdMsg is called with.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

// The state of one menu item (or button) that an update handler sets.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;        // position in the menu
  HMENU m_hMenu = nullptr;  // null when not a menu item
  bool m_bEnableChanged = false;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetText(const char* text);
  // Routes this item through target; when nothing handled it and
  // disableIfNoHandler, the item is greyed unless a command handler exists.
  BOOL DoUpdate(class CCmdTarget* target, BOOL disableIfNoHandler);
};

// Handler registry with the routing hook of every object that takes commands.
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // code CN_COMMAND with extra null: run the handler of id; with extra
  // non-null (a probe): only answer whether one exists. CN_UPDATE_COMMAND_UI:
  // extra is the CCmdUI to fill. TRUE when this object (or, in the
  // overrides, one it routes to) has a handler.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra);
  // The range entries of a message map.
  void OnCommandRange(UINT first, UINT last, std::function<void(UINT)> fn);
  void OnUpdateRange(UINT first, UINT last, std::function<void(CCmdUI*)> fn);

 private:
  struct Entry {
    UINT first, last;
    std::function<void(UINT)> cmd;
    std::function<void(CCmdUI*)> update;
  };
  std::vector<Entry> m_entries;
};

// ---- Device contexts ----------------------------------------------------
class CDC {
 public:
  HDC m_hDC = nullptr;
  CDC() = default;
  explicit CDC(HDC dc) : m_hDC(dc) {}
  virtual ~CDC() = default;
  HDC GetSafeHdc() const { return m_hDC; }
  void Attach(HDC dc) { m_hDC = dc; }
  HDC Detach() {
    HDC d = m_hDC;
    m_hDC = nullptr;
    return d;
  }
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  BOOL IsPrinting() const { return m_bPrinting; }
  // Set while the view's print job draws through this context.
  BOOL m_bPrinting = FALSE;
};
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 private:
  HWND m_hWnd;
};
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};

// ---- Windows ------------------------------------------------------------
class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object of a window made through this framework; null for others.
  static CWnd* FromHandlePermanent(HWND hwnd);

  // Creates the window with the framework's procedure (class null: the
  // framework's own window class).
  virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, CCreateContext* context = nullptr);
  virtual BOOL Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      CCreateContext* context = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
  // The menu a top-level window is made with (frames: their loaded menu).
  virtual HMENU MenuForCreate() { return nullptr; }
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Every message comes here; the default calls the handler of its kind,
  // then DefWindowProc.
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
  // After the last message: frames and views delete themselves here.
  virtual void PostNcDestroy() {}

  // Handlers; each answers as Windows expects of the message.
  virtual int OnCreate(LPCREATESTRUCTA cs);
  virtual void OnDestroy();
  virtual void OnClose();
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  // WM_COMMAND: TRUE when handled.
  virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
  // WM_NOTIFY: TRUE when handled, with its result.
  virtual BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnSetFocus(CWnd* old);
  virtual void OnKillFocus(CWnd* next);
  virtual void OnLButtonDown(UINT flags, CPoint pt);
  virtual void OnLButtonUp(UINT flags, CPoint pt);
  virtual void OnLButtonDblClk(UINT flags, CPoint pt);
  virtual void OnRButtonDown(UINT flags, CPoint pt);
  virtual void OnRButtonUp(UINT flags, CPoint pt);
  virtual void OnMButtonDown(UINT flags, CPoint pt);
  virtual void OnMButtonUp(UINT flags, CPoint pt);
  virtual void OnMouseMove(UINT flags, CPoint pt);
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
  virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  virtual BOOL OnQueryEndSession();
  virtual void OnDropFiles(HANDLE drop);
  virtual void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu);

  // Thin wrappers.
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageA(m_hWnd, msg, wp, lp); }
  BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::PostMessageA(m_hWnd, msg, wp, lp); }
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
  void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
  HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  CWnd* GetParent() const { return FromHandlePermanent(::GetParent(m_hWnd)); }
  // The nearest frame above this window (itself excluded); null when none.
  CFrameWnd* GetParentFrame() const;
  virtual BOOL IsFrameWnd() const { return FALSE; }
  void DragAcceptFiles(BOOL accept = TRUE);
  BOOL m_acceptsFiles = FALSE;
  // Takes over a window of another class: its messages come to this object,
  // and the default processing is the class's own procedure.
  BOOL SubclassWindow(HWND hwnd);
  // A child's message that its parent hands back to it (WM_DRAWITEM of a
  // framework child); TRUE when the child took it, with its result.
  virtual BOOL OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
  // The procedure that SubclassWindow replaced (null for framework windows).
  WNDPROC m_pfnSuper = nullptr;

 protected:
  // The message as it came (for handlers that need wParam and lParam).
  const MSG* GetCurrentMessage() const { return &m_current; }
  // The default processing of the message being handled.
  LRESULT Default();

 private:
  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  MSG m_current{};
};

// The procedure of every framework window.
LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The object that the next window made on this thread binds to (for windows
// that another window creates, such as MDI children); null clears it.
void AfxHookWindowCreate(CWnd* wnd);
// Registers the framework's window class (done by every framework window).
void AfxRegisterWndClass();
// The window class the framework registers for its windows.
extern const char* const kAfxWndClass;

// Frame styles.
#define FWS_ADDTOTITLE 0x00008000u
#define FWS_PREFIXTITLE 0x00040000u

// Alignment and docking of control bars.
#define CBRS_ALIGN_LEFT 0x1000u
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_ALIGN_RIGHT 0x4000u
#define CBRS_ALIGN_BOTTOM 0x8000u
#define CBRS_ALIGN_ANY 0xF000u
#define CBRS_FLOAT_MULTI 0x0080u
#define CBRS_TOOLTIPS 0x0010u
#define CBRS_FLYBY 0x0020u
#define CBRS_TOP (CBRS_ALIGN_TOP | 0x0400u)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | 0x0400u)
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_PANE_FIRST 0xE900
// Sent to a frame with the command id whose help text the prompt line is to
// show (0: none); a frame sends it to itself as the highlighted menu item
// changes.
#define WM_SETMESSAGESTRING 0x0362

// A frame: menu, control bars, the active view, command routing.
class CFrameWnd : public CWnd {
 public:
  CFrameWnd() = default;
  ~CFrameWnd() override;
  BOOL IsFrameWnd() const override { return TRUE; }

  // The menu of resource id (core module), the title from the window text;
  // creates the window and, with a context, its view.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  BOOL OnCmdMsg(UINT id, int code, void* extra) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu) override;
  int OnCreate(LPCREATESTRUCTA cs) override;
  // WM_MENUSELECT becomes WM_SETMESSAGESTRING: the highlighted command's id,
  // 0 for a pop-up, a separator or the menu's close.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnClose() override;
  void OnSize(UINT type, int cx, int cy) override;
  // Deletes the frame; the main window's going ends the message loop.
  void PostNcDestroy() override;
  BOOL OnQueryEndSession() override;

  // The frame's active view (for an MDI frame the active child's).
  virtual CView* GetActiveView() const;
  void SetActiveView(CView* view);
  virtual CDocument* GetActiveDocument();
  // The frame itself; an MDI frame answers its active child.
  virtual CFrameWnd* GetActiveFrame() { return this; }

  // The caption after a change of the document's title or of the number of
  // frames showing it. The default, for an MDI child loaded with
  // FWS_ADDTOTITLE and asked to add to the title: the document's title
  // (":n" after it while several frames show the document). A top-level
  // frame keeps its caption.
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void UpdateFrameTitleForDocument(const char* documentName);
  // The frame's number among the frames of its document (from 1), -1 while
  // the document has one frame; set by CDocument::UpdateFrameCounts.
  int m_nWindow = -1;
  // The FWS_ bits of the style the frame was loaded with (the window's own
  // style never holds them).
  DWORD m_frameStyle = 0;

  // Control bars: the bars docked at each side are laid out in the order
  // they were docked, top and bottom bars across, left and right down; the
  // view (or client) gets what remains.
  void EnableDocking(DWORD align) { m_dockAlign = align; }
  void DockControlBar(CControlBar* bar, UINT side = 0, const RECT* rect = nullptr);
  void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = CBRS_ALIGN_TOP);
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  virtual void RecalcLayout(BOOL notify = TRUE);
  void AddControlBar(CControlBar* bar);
  void RemoveControlBar(CControlBar* bar);
  // Docked lines: each docked bar lies in a line at its side; lines are laid
  // out in the order they were made, bars of a line one after another.
  int m_nextLine = 1;
  const std::vector<CControlBar*>& ControlBars() const { return m_bars; }

  HMENU MenuForCreate() override { return m_hMenuDefault; }
  // A frame inside another frame (an MDI child) leaves the application to
  // the outer frame's routing.
  virtual BOOL IsChildFrame() const { return FALSE; }
  BOOL m_bAutoMenuEnable = TRUE;
  std::string m_strTitle;
  HMENU m_hMenuDefault = nullptr;
  UINT m_nIDHelp = 0;

 protected:
  // The rectangle left for the view (or MDI client) after the bars.
  RECT m_inner{};
  CView* m_pViewActive = nullptr;
  DWORD m_dockAlign = 0;
  std::vector<CControlBar*> m_bars;
  // Makes the view of the context as the frame's pane.
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  friend class CView;
};

// The MDI frame: holds the MDI client, in which child frames live.
class CMDIFrameWnd : public CFrameWnd {
 public:
  HWND m_hWndMDIClient = nullptr;
  int OnCreate(LPCREATESTRUCTA cs) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra) override;
  CFrameWnd* GetActiveFrame() override;
  CView* GetActiveView() const override;
  // The active child frame, null when none.
  CMDIChildWnd* MDIGetActive(BOOL* maximised = nullptr) const;
  void RecalcLayout(BOOL notify = TRUE) override;
  // The window menu (sub-menu listing the children); the last pop-up of the
  // menu when none was given.
  HMENU m_hWindowMenu = nullptr;
};

// A child frame inside an MDI frame's client.
class CMDIChildWnd : public CFrameWnd {
 public:
  BOOL LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  CMDIFrameWnd* GetMDIFrame() const { return m_mdiFrame; }
  BOOL IsChildFrame() const override { return TRUE; }
  void MDIActivate();
  void MDIDestroy();

 private:
  CMDIFrameWnd* m_mdiFrame = nullptr;
};

// ---- Documents and views -----------------------------------------------
// A file in memory, for a document's contents on their way to or from disk.
class CMemFile : public CFile {
 public:
  explicit CMemFile(std::vector<uint8_t>* bytes) : m_bytes(bytes) {}
  UINT Read(void* out, UINT n) override;
  bool Write(const void* data, UINT n) override;
  uint64_t GetLength() const override { return m_bytes->size(); }

 private:
  std::vector<uint8_t>* m_bytes;
  size_t m_pos = 0;
};

class CDocument : public CCmdTarget {
 public:
  CDocument() = default;
  ~CDocument() override;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  virtual BOOL OnNewDocument();
  // Reads the file whole and gives it to Serialize; FALSE (with nothing
  // taken) when it cannot be read.
  virtual BOOL OnOpenDocument(const char* path);
  // Serialises into memory and writes the file through a temporary file,
  // flushed and renamed; a failed save leaves the old file whole.
  virtual BOOL OnSaveDocument(const char* path);
  virtual void OnCloseDocument();
  // Idle time of the application (CWinApp::OnIdle with count 0).
  virtual void OnIdle() {}
  // Numbers the frames that show the document (m_nWindow) and has each
  // update its title; run when the title or the views change.
  void UpdateFrameCounts();
  virtual void DeleteContents() {}
  virtual void Serialize(CArchive&) {}
  // Asks to save a modified document (yes, no, cancel); FALSE on cancel or
  // a failed save. An unmodified document answers TRUE at once.
  virtual BOOL SaveModified();
  virtual BOOL CanCloseFrame(CFrameWnd* frame);
  // Save under the path, or ask for one when it is empty (DoSave).
  virtual BOOL DoFileSave();
  virtual BOOL DoSave(const char* path, BOOL replace = TRUE);

  BOOL IsModified() const { return m_bModified; }
  virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
  const std::string& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(const char* path, BOOL addToMru = TRUE);
  const std::string& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const char* title);
  void UpdateAllViews(CView* sender, LPARAM hint = 0, void* hintObject = nullptr);
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& Views() const { return m_views; }
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  BOOL OnCmdMsg(UINT id, int code, void* extra) override;

  CDocTemplate* m_pDocTemplate = nullptr;
  BOOL m_bAutoDelete = TRUE;

 protected:
  std::string m_strPathName;
  std::string m_strTitle;
  BOOL m_bModified = FALSE;
  std::vector<CView*> m_views;
};

// What a print job of a view carries from its preparation to its end: the
// print dialog's record (with the printer context the preparation made),
// the page range, the page being printed and its printable rectangle. A
// maximum page of 0xFFFF means the count is not known: the job prints one
// page unless the view says otherwise in OnPrepareDC.
struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();  // frees the dialog's handles and the printer context
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;
  void SetMinPage(UINT page) { m_pd.nMinPage = static_cast<WORD>(page); }
  void SetMaxPage(UINT page) { m_pd.nMaxPage = static_cast<WORD>(page); }
  UINT GetMinPage() const { return m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pd.nMaxPage; }
  // The pages chosen: all of them unless the dialog asked for a range.
  UINT GetFromPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nFromPage : m_pd.nMinPage; }
  UINT GetToPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nToPage : m_pd.nMaxPage; }

  PRINTDLGA m_pd{};
  BOOL m_bDirect = FALSE;  // the default printer, no dialog
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;
  void* m_lpUserData = nullptr;
  CRect m_rectDraw;
};

class CView : public CWnd {
 public:
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);
  virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
  BOOL OnCmdMsg(UINT id, int code, void* extra) override;
  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnPaint() override;
  void OnDestroy() override;
  void PostNcDestroy() override { delete this; }
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;

  // Printing. The job (OnFilePrint, which a view maps to its print
  // command) asks OnPreparePrinting for a printer context (a view that
  // prints calls DoPreparePrinting there; FALSE ends the job), then runs
  // OnBeginPrinting, for each page OnPrepareDC and OnPrint (the base draws
  // the page with OnDraw), and OnEndPrinting, which also runs when the
  // document could not be started.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
  // The print dialog (the default printer when direct or previewing) with
  // a printer context in info; FALSE when it was cancelled or failed.
  BOOL DoPreparePrinting(CPrintInfo* info);
  void OnFilePrint();

  // Data another program drags over the view and drops on it, once the
  // view registered a COleDropTarget; the point is in client coordinates.
  // The base takes nothing; its OnDragEnter answers as OnDragOver does.
  virtual DWORD OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
  virtual DWORD OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave();
  virtual BOOL OnDrop(COleDataObject* data, DWORD effect, CPoint point);

  CDocument* m_pDocument = nullptr;
};

// ---- Templates ---------------------------------------------------------
class CDocTemplate : public CCmdTarget {
 public:
  CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  ~CDocTemplate() override;
  UINT GetResourceId() const { return m_nIDResource; }
  void SetContainerInfo(UINT resourceId) { m_nIDContainerResource = resourceId; }
  UINT m_nIDContainerResource = 0;

  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  // path null: a new document (OnNewDocument); else the file is opened.
  // The document, or null when it could not be made or read.
  virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);
  void AddDocument(CDocument* doc);
  void RemoveDocument(CDocument* doc);
  const std::vector<CDocument*>& Documents() const { return m_docs; }
  // Every document's SaveModified; FALSE when one refused.
  BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);

 protected:
  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
  std::vector<CDocument*> m_docs;
  int m_untitled = 0;
};

class CMultiDocTemplate : public CDocTemplate {
 public:
  using CDocTemplate::CDocTemplate;
};

// ---- Control bars ------------------------------------------------------
// The base of tool bars, status bars and dialog bars: a child window of a
// frame that the frame lays out, docked at a side or floating.
class CControlBar : public CWnd {
 public:
  ~CControlBar() override;
  // The size the bar wants when docked (horizontal: across the frame).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  void SetBarStyle(DWORD style) { m_dwStyle = style; }
  DWORD GetBarStyle() const { return m_dwStyle; }
  void EnableDocking(DWORD align) { m_dwDockStyle = align; }
  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  CFrameWnd* m_pDockSite = nullptr;
  UINT m_dockSide = 0;  // CBRS_ALIGN_xxx while docked, 0 floating
  BOOL IsFloating() const { return m_dockSide == 0; }
  // The frame the bar docks in (its dock site), whatever holds it now.
  CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
  CPoint m_floatPoint;  // screen point while floating
  BOOL IsVisible() const { return IsWindowVisible(); }
  // The fixed size the bar asks for; the default for CalcFixedLayout.
  CSize m_sizeDefault{100, 24};
  // Creates the bar as a child of the frame and registers it there.
  BOOL CreateBar(CFrameWnd* parent, DWORD style, UINT id, const char* title = "");
  // Called before the layout asks for the size of a bar that lies across
  // (horizontal) or down.
  virtual void SetOrientation(BOOL /*horizontal*/) {}
  // Whether the bar lies across: docked at the top or bottom, or floating
  // with a top or bottom alignment.
  BOOL IsHorizontal() const { return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0; }
  // The frame that holds the bar while it floats (null while docked).
  CWnd* m_pFloatFrame = nullptr;
  // The line of bars at its side that the bar docks in (layout order).
  int m_dockLine = 0;
  // Whether the bar's own window is shown (WS_VISIBLE), wherever it lies.
  BOOL IsBarVisible() const;
};

// ---- The command line --------------------------------------------------
class CCommandLineInfo {
 public:
  enum { FileNew = 0, FileOpen = 1, FilePrint = 2, FilePrintTo = 3, FileDDE = 4, AppUnregister = 5, FileNothing = -1 };
  virtual ~CCommandLineInfo() = default;
  // One argument: flag when it began with '/' or '-' (which is taken off).
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  BOOL m_bShowSplash = TRUE;
  int m_nShellCommand = FileNew;
  std::string m_strFileName;
};

// ---- The application ---------------------------------------------------
// The framework's state of one module: its instance, the module it takes
// resources from (null: its instance) and its application object. The
// process's state is the application's. A library with an application
// object of its own (a plug-in) has a state of its own, in force where
// AFX_MANAGE_STATE puts it.
struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  CWinApp* m_pCurrentWinApp = nullptr;
};

// An application object is the process's application when it is the
// first and no library is being loaded; otherwise (a plug-in's, built while
// its module loads or while the application exists) it stands for the
// module that holds it and leaves AfxGetApp() as it was. Destroyed at the
// module's unload, it takes its module's state away.
class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance();
  // The message loop: pre-translation, dispatch, idle time; returns the
  // quit code (through ExitInstance).
  virtual int Run();
  // Idle work of one idle period; TRUE while more idle time is wanted.
  virtual BOOL OnIdle(LONG count);
  // The main window's pre-translation chain: the window the message is for
  // and each parent frame up to the main window.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // One turn of the loop: FALSE when the loop ended (WM_QUIT or nothing can come).
  BOOL PumpMessage();

  void SetRegistryKey(const char* company);
  // Values under HKCU\Software\<key>\<application>\<section>.
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
  std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = "");
  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);
  // Reads the recent-file list of up to count entries ("Recent File List").
  void LoadStdProfileSettings(UINT count = 4);
  const std::vector<std::string>& RecentFiles() const { return m_recent; }

  // The process's arguments, as the host hands them over (AfxSetArguments).
  void ParseCommandLine(CCommandLineInfo& info);
  void AddDocTemplate(CDocTemplate* tmpl);
  const std::vector<CDocTemplate*>& DocTemplates() const { return m_templates; }
  // A new document from the first template.
  virtual void OnFileNew();
  virtual CDocument* OpenDocumentFile(const char* path);
  BOOL SaveAllModified();
  void CloseAllDocuments(BOOL endSession);

  // The state of the module this object stands for; null for the
  // process's application.
  AFX_MODULE_STATE* ModuleState() { return m_module ? &m_moduleState : nullptr; }

  const char* m_pszAppName = "";
  const char* m_pszRegistryKey = nullptr;
  const char* m_pszProfileName = nullptr;
  char* m_lpCmdLine = nullptr;
  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  int m_exitCode = 0;

 private:
  std::string m_appName, m_registryKey;
  bool m_module = false;
  AFX_MODULE_STATE m_moduleState;
  std::vector<CDocTemplate*> m_templates;
  std::vector<std::string> m_recent;
  HKEY SectionKey(const char* section, bool create);
};

// The one application object (null before it is built and after it is gone).
CWinApp* AfxGetApp();
// The module the framework takes dialog templates from, in the state in
// force: its instance unless set (null sets it back).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The instance of the state in force (the application's: its m_hInstance).
HINSTANCE AfxGetInstanceHandle();
// The state in force on this thread: the one AFX_MANAGE_STATE put in
// force, else the process's.
AFX_MODULE_STATE* AfxGetModuleState();
// The state of a module that holds an application object of its own; null
// for any other module.
AFX_MODULE_STATE* AfxFindModuleState(HINSTANCE module);
// Puts a module's state in force on this thread for its own lifetime (null
// leaves the state as it is).
class AFX_MAINTAIN_STATE {
 public:
  explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE();
  AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
  AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

 private:
  AFX_MODULE_STATE* m_before;
};
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE afxManagedState_(state)
// The application's main window (null when none).
CWnd* AfxGetMainWnd();
// The process's arguments for ParseCommandLine (argv[0] excluded).
void AfxSetArguments(const std::vector<std::string>& args);
const std::vector<std::string>& AfxGetArguments();
