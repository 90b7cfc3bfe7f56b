// The main frame, the project document with its child frame, and the
// drawing view.
//
// The main frame is a small top-most MDI frame that carries the menu and the
// bars; the drawing the user works on is the drawing view that the host asks
// the frame to make inside a window of its own (message 0x2400). The frame
// passes on only a fixed set of command ids.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mfc/afxwin.h"

// Host messages to the main frame.
constexpr UINT kHostCreateView = 0x2400;  // wParam a path, lParam the host's window
constexpr UINT kHostNothing = 0x2401;
constexpr UINT kHostPlaceView = 0x2402;  // lParam the host's window
constexpr UINT kHostRepaint = 0x2403;
// The application message of the main window (wParam code, lParam value).
constexpr UINT kAppUserMessage = 0x1404;

class CTkmdView;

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

  // The seven bars that the placement saves and restores, and the progress
  // status bar; the tool bars, dialog bars and status bars build on them.
  CControlBar m_mainBar, m_systemBar, m_layerBar, m_positionBox, m_paramBox, m_coordinateBox, m_personalBox;
  CControlBar m_statusBar, m_progressBar;
  CControlBar* Bars(int i);  // 0 to 6: main, system, layer, position, param, coordinate, personal
  static const char* BarName(int i);
};

// The id of the registered message "TKMD_WM_CREATE".
extern UINT APP_WmCreate;
// Whether the frame's command filter passes the id on.
bool APP_FrameCommandPassed(UINT id);

// The project document: one project record; its views show drawing windows of it.
class CTkmdDoc : public CDocument {
 public:
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(const char* path) override;
  // The project file, written safely; the project's edit flag is cleared.
  BOOL OnSaveDocument(const char* path) override;
  // Saves under the project's own file name (asking for one when it has none).
  BOOL DoFileSave() override;
  void DeleteContents() override;
  // Makes a drawing window for the view, binds it and posts TKMD_WM_CREATE.
  void BindView(CTkmdView* view);
  long m_fileId = 0;
  // The project's edit flag stands for the document's modified flag.
  BOOL IsProjectModified() const;
};

class CChildFrame : public CMDIChildWnd {
 public:
  void OnClose() override;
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

  long m_windowId = -1;
  char m_hostObjectName[256] = {};
};
