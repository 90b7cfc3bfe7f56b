// The main frame, the project document with its child frame, and the
// drawing view.
//
// The main frame is a small top-most MDI frame that carries the menu and the
// bars; the drawing the user works on is the drawing view that the host asks
// the frame to make inside a window of its own (message 0x2400). The frame
// passes on only a fixed set of command ids.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "core/shell/bitmapbar.h"
#include "core/shell/dialogbars.h"
#include "core/shell/statusbar.h"
#include "core/shell/toolbars.h"
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxwin.h"
#include "platform/ole/dataobject.h"

// Host messages to the main frame.
constexpr UINT kHostCreateView = 0x2400;  // wParam a path, lParam the host's window
constexpr UINT kHostNothing = 0x2401;
constexpr UINT kHostPlaceView = 0x2402;  // lParam the host's window
constexpr UINT kHostRepaint = 0x2403;
// The application message of the main window (wParam code, lParam value).
constexpr UINT kAppUserMessage = 0x1404;

class CTkmdView;
class CTkmdCntrItem;

class CMainFrame : public CMDIFrameWnd {
 public:
  CMainFrame();
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnDestroy() override;
  void OnClose() override;
  BOOL OnQueryEndSession() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
  void OnTimer(UINT_PTR id) override;
  void OnDropFiles(HANDLE drop) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void RecalcLayout(BOOL notify = TRUE) override;

  // The host messages.
  LRESULT OnHostCreateView(WPARAM wp, LPARAM lp);
  LRESULT OnHostPlaceView(LPARAM lp);
  LRESULT OnHostRepaint();
  // The prompt line while a menu item is highlighted (WM_SETMESSAGESTRING).
  void OnMenuHelp(UINT id);

  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  // Reloads the external files changed while the application was elsewhere.
  void OnSetFocus(CWnd* old) override;

  // The bars, in the frame's order.
  CMainBar m_mainBar;
  CCoordinateBox m_coordinateBox;
  CPersonalBox m_personalBox;
  CPromptStatusBar m_statusBar;
  CPositioningBox m_positionBox;
  CParameterBox m_paramBox;
  CSystemMenuBar m_systemBar;
  CPlanLayerBar m_layerBar;
  CProgressStatusBar m_progressBar;
  CGroupToolBar m_groupBars[8];
  // The seven bars that the placement saves and restores.
  CControlBar* Bars(int i);  // 0 to 6: main, system, layer, position, param, coordinate, personal
  static const char* BarName(int i);
  // A bar's placement under "Bars\<name>" of the application's key: saved
  // visible flag, style, docking and rectangle (frame client coordinates);
  // restored floating at the saved top-left corner with the saved alignment.
  void SaveBarPlacement(CControlBar* bar, const char* name);
  int LoadBarPlacement(CControlBar* bar, const char* name, int);
  // The command of the button under the tool tip that shows (0: none).
  UINT m_tipCommand = 0;

  // The internet-database popup of the menu bar (0 when there is none),
  // and its fill from the address list when it opens.
  HMENU GetUrlMenu() const;
  void FillUrlMenu(HMENU popup);
  // The texts of the items that lead from menu down to the sub-menu target,
  // depth first, joined by "&&" and appended to path (after "&&" when path
  // is not empty); 1 when found, else 0 with path as it was.
  static int FindSubMenuPath(HMENU menu, HMENU target, std::string* path);
};

// Places the frame (withWindow) and its seven bars from the registry: with
// no saved placement the window shows and the bars dock at their default
// places; otherwise the saved placement, then each bar's saved placement.
void APP_PlaceFrameAndBars(CMainFrame* frame, bool withWindow);
// Docks the seven bars at their default places (top and right edges).
void APP_DockBarsAtDefaults(CMainFrame* frame);

// The id of the registered message "TKMD_WM_CREATE".
extern UINT APP_WmCreate;
// Whether the frame's command filter passes the id on.
bool APP_FrameCommandPassed(UINT id);

// The project document: one project record; its views show drawing windows
// of it. Its own file form is the packed compound project: a compound file
// with one stream "Contents" (document.cpp).
class CTkmdDoc : public COleServerDoc {
 public:
  BOOL OnNewDocument() override;
  // Reads the compound file's stream through Serialize; FALSE when the file
  // is no compound file, has no "Contents" or cannot be unpacked.
  BOOL OnOpenDocument(const char* path) override;
  // Writes the compound file (temporary file, flushed, renamed); a path
  // named as a project file (".KMD", ".KMT", ".KMP") gets the project file.
  BOOL OnSaveDocument(const char* path) override;
  void Serialize(CArchive& ar) override;
  BOOL DoFileSave() override;
  // The project close's question (with the project's title) in place of the
  // framework's: yes saves, cancel keeps the document.
  BOOL SaveModified() override;
  void DeleteContents() override;
  // Marks the views visible and nothing else: no show or hide notice of
  // the views' visibility goes to a container.
  void OnIdle() override;
  // Gives the view a drawing window of the project (the given one, else a
  // new one), makes it current and posts TKMD_WM_CREATE when asked.
  void BindView(CTkmdView* view, long windowId = 0, bool post = true);
  const char* GetProjectPath() const { return m_projectPath.c_str(); }
  void SetProjectPath(const char* path) { m_projectPath = path ? path : ""; }
  const char* GetHostName() const { return m_hostName.c_str(); }
  // 1 from the moment the framework marks the document embedded.
  int IsEmbeddedDoc();
  // The project's edit flag stands for the document's modified flag.
  BOOL IsProjectModified() const;

  long m_fileId = 0;
  long m_lastItemId = 0;
  std::string m_projectPath;
  int m_embedded = 0;
  std::string m_hostName;
  // Set by the OLE layer when a container embeds the document.
  bool m_embeddedByContainer = false;
  // The last archive read or write failed (the framework's result).
  bool m_archiveFailed = false;

  // Embedded items (oleitems.cpp): the first item, in item order, whose
  // layer the host view shows and whose device rectangle holds the point;
  // every view's selection cleared (1 when one had one); the stored item
  // class; the server item of the document.
  CTkmdCntrItem* HitTest(int x, int y);
  int ClearItemSelections();
  COleClientItem* CreateItemOfClass(const std::string& className, UINT schema) override;
  COleServerItem* OnGetEmbeddedItem();
  // The items after the document's own data. A damaged record read leaves
  // the items as they were, keeps why in m_itemProblem and tells the user;
  // the project read before stays.
  void SerializeItemsWithReport(CArchive& ar);
  std::string m_itemProblem;
  std::set<int32_t> m_loadingIds;  // ids read so far while items load
  // The views' visibility as last noted (idle time marks it).
  BOOL m_bLastVisible = FALSE;
};

class CChildFrame : public CMDIChildWnd {
 public:
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnClose() override;
  // The main frame's title first; then, only while several frames show the
  // document, the caption becomes the active view's host-name text (the
  // document's title without an active view).
  void OnUpdateFrameTitle(BOOL addToTitle) override;
};

class CTkmdView : public CView {
 public:
  CTkmdView();
  ~CTkmdView() override;
  CTkmdDoc* GetDocument() const { return static_cast<CTkmdDoc*>(m_pDocument); }
  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnKillFocus(CWnd* next) override;
  void OnSetFocus(CWnd* old) override;
  void OnLButtonDown(UINT flags, CPoint pt) override;
  void OnLButtonUp(UINT flags, CPoint pt) override;
  void OnLButtonDblClk(UINT flags, CPoint pt) override;
  void OnRButtonDown(UINT flags, CPoint pt) override;
  void OnRButtonUp(UINT flags, CPoint pt) override;
  void OnMouseMove(UINT flags, CPoint pt) override;
  void OnMButtonDown(UINT flags, CPoint pt) override;
  void OnMButtonUp(UINT flags, CPoint pt) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint pt) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  // The view's own messages (a zoom step's picture painted whole).
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  // The base creation; the view takes dragged data from then on.
  int OnCreate(LPCREATESTRUCTA cs) override;
  // The standard preparation: the print dialog and its printer context.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  // Command 32768: the item active in place is closed (saved when changed).
  void OnCancelEditCntr();
  // Command 32769: the document ends editing in place as a server.
  void OnCancelEditSrvr();
  // Dragged data over the view and dropped on it (urldrop.h).
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

  long m_windowId = -1;
  char m_hostObjectName[256] = {};

  // The selected embedded item and what the view does with its items
  // (oleitems.cpp).
  CTkmdCntrItem* m_pSelection = nullptr;
  COleDropTarget m_dropTarget;
  int HasSelection() const { return m_pSelection ? 1 : 0; }
  CTkmdCntrItem* GetSelection() const { return m_pSelection; }
  BOOL IsSelected(const CDocItem* item) const;
  int GetSelectionRect(double* x1, double* y1, double* x2, double* y2);
  void SetSelection(CTkmdCntrItem* item);
  int ClearSelection();
  int DeleteSelection();
  void DrawItems(CDC* dc, bool trackers);
  void DrawItemsForPrint(CDC* dc);
  long InsertObjectFromFile(const char* path, const RECT& rect, OLE_OBJTYPE type = OT_EMBEDDED);
  long SelectObjectAt(int x, int y);
  // The press on an item while the controller is idle: selected (and, for
  // the left button, tracked); TRUE when an item was under the point.
  BOOL TrackItemAt(CPoint pt, bool track);
  // The double-click on the selection while idle: its primary verb.
  void ActivateSelection();
  // Insert new object (ID_OLE_INSERT_NEW) and paste special
  // (ID_EDIT_PASTE_SPECIAL) with its update, which enables it while the
  // clipboard holds data an item can be made from or linked to.
  void OnInsertObject();
  void OnPasteSpecial();
  void OnUpdatePasteSpecial(CCmdUI* ui);
  // A verb of the selection's "Object" menu (ID_OLE_VERB_FIRST + verb).
  void OnObjectVerb(UINT id);
};
