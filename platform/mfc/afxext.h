// The framework's control bars and the controls they hold: tool bars over
// the common tool bar, status bars with panes, dialog bars made from dialog
// templates, the frame that holds a floating bar, edit, button and static
// controls as framework windows, a tool-tip window with its tools, and thin
// wrappers of a bitmap, a progress control, a combo box, a tree control and
// a rectangle tracker.
//
// A bar is a window of the control's own class that the framework takes
// over (its procedure goes through the object, and the default processing
// is the control's). While docked its parent is the frame; while floating
// its parent is a small pop-up frame (CFloatFrame) owned by the frame, whose
// top-left corner is the floating point. The bar's style carries the
// alignment bits of its side (docked) or of its floating alignment; the
// framework sends the bar WM_CHILDACTIVATE each time it docks or floats.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/user/toolbar.h"

#define CBRS_BORDER_LEFT 0x0100u
#define CBRS_BORDER_TOP 0x0200u
#define CBRS_BORDER_RIGHT 0x0400u
#define CBRS_BORDER_BOTTOM 0x0800u
#define CBRS_BORDER_ANY 0x0F00u
#define CBRS_BORDER_3D 0x00100000u
#define CBRS_SIZE_DYNAMIC 0x0040u
#define CBRS_SIZE_FIXED 0x0002u
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_NOALIGN 0u

#define SBPS_NORMAL 0x0000u
#define SBPS_NOBORDERS SBT_NOBORDERS
#define SBPS_POPOUT SBT_POPOUT
#define SBPS_OWNERDRAW SBT_OWNERDRAW
#define SBPS_DISABLED 0x04000000u
#define SBPS_STRETCH 0x08000000u

// ---- GDI objects ------------------------------------------------------------
class CBitmap {
 public:
  CBitmap() = default;
  ~CBitmap() { DeleteObject(); }
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;
  HBITMAP m_hObject = nullptr;
  operator HBITMAP() const { return m_hObject; }
  HBITMAP GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HBITMAP bitmap);
  HBITMAP Detach();
  BOOL DeleteObject();
  // From the bitmap resource of the application's module.
  BOOL LoadBitmap(UINT id);
};

// A tool-bar bitmap of a module's resources with its standard button colours
// (black, dark grey, light grey, white in the colour table) turned into the
// system's text, shadow, face and highlight colours. Null when the module
// holds no such bitmap or it is damaged.
HBITMAP AfxLoadSysColorBitmap(HINSTANCE instance, LPCSTR name);

// ---- Control bars -------------------------------------------------------------
class CToolBar : public CControlBar {
 public:
  // A tool bar window (WS_CHILD with the style's window bits) whose bar style
  // is the rest; the owner frame gets its commands and tip requests.
  virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = 0xE800);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void SetOrientation(BOOL horizontal) override;
  // The buttons of tool-bar resource id (its pictures the bitmap of the same
  // id, from the resource module): FALSE, with no button added, when either
  // is missing or the resource is damaged.
  BOOL LoadToolBar(UINT id);
  // Replaces the button at a position (command, style, image).
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  void GetItemRect(int index, RECT* rect) const;
  int GetCount() const;
  int CommandToIndex(UINT id) const;
  // The control's messages.
  LRESULT Ctl(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};

class CStatusBar : public CControlBar {
 public:
  virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = 0xE801);
  BOOL SetIndicators(const UINT* ids, int count);
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  std::string GetPaneText(int index) const;
  void GetItemRect(int index, RECT* rect) const;
  int CommandToIndex(UINT id) const;
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  // Owner-drawn panes: the pane's text is itemData's; called for
  // WM_DRAWITEM the bar sends its frame.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnSize(UINT type, int cx, int cy) override;
  // Gives the control the part edges from the pane widths.
  void UpdateParts();

 protected:
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    std::string text;
  };
  std::vector<Pane> m_panes;
};

// A bar made from a dialog template, its controls children of the bar. The
// template comes from the resource module (AfxGetResourceHandle).
class CDialogBar : public CControlBar {
 public:
  BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
  BOOL Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  CSize m_sizeTemplate;
};

// The pop-up frame that holds a floating bar: a small captioned tool window
// owned by the frame the bar docks in. Closing it hides the bar.
class CFloatFrame : public CWnd {
 public:
  explicit CFloatFrame(CControlBar* bar) : m_bar(bar) {}
  // A window class of its own, so that a search for the frame's class never
  // finds a floating bar.
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnClose() override;
  // Sizes the window around the bar's floating size with its present style.
  void FitBar();
  CControlBar* m_bar;
};

// ---- Controls --------------------------------------------------------------------
// Wrappers of a child control's handle: the control belongs to its parent
// window (the wrapper never destroys it).
class CCtlHandle {
 public:
  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  void Attach(HWND h) { m_hWnd = h; }
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};

// Controls as framework windows: the object takes the control's messages
// (the default processing is the control's own) and destroys the window
// when it goes. A parent hands WM_CTLCOLOR* of such a child back to it
// (OnChildNotify), so a control can choose its own colours.
class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
};
class CButton : public CWnd {
 public:
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // BM_SETIMAGE; the image before.
  HICON SetIcon(HICON icon);
  HBITMAP SetBitmap(HBITMAP bitmap);
};
class CStatic : public CWnd {
 public:
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

// A tool-tip window with tools kept here: each a window, an area of its
// client, an id and a text, or LPSTR_TEXTCALLBACKA for a text asked from the
// tool's window (WM_NOTIFY TTN_NEEDTEXTA, idFrom the tool's id, hwndFrom
// the tip) each time the tip shows. The windows relay their mouse messages
// (RelayEvent): moving onto a tool shows its tip, moving off or a press
// hides it.
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
class CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent);
  BOOL AddTool(CWnd* wnd, LPCSTR text, const RECT* rect, UINT_PTR id);
  // The tool's area; FALSE when no tool has the window and id.
  BOOL GetToolRect(HWND wnd, UINT_PTR id, RECT* rect) const;
  int GetToolCount() const { return static_cast<int>(m_tools.size()); }
  void RelayEvent(const MSG* msg);
  // The text the tip shows now ("" while hidden).
  std::string ShownText() const;

 private:
  struct Tool {
    HWND wnd;
    UINT_PTR id;
    RECT rect;
    bool callback;
    std::string text;
  };
  std::vector<Tool> m_tools;
  int m_shown = -1;
  void Hide();
};

class CProgressCtrl : public CCtlHandle {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange32(int low, int high);
  int SetPos(int pos);
  int GetPos() const;
};

class CComboBox : public CCtlHandle {
 public:
  // A combo box window on the parent (the caller destroys it).
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(const char* text);
  int SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  int SetCurSel(int index);
  int GetCurSel() const;
  int GetCount() const;
  void ResetContent();
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  std::string GetLBText(int index) const;
};

class CTreeCtrl : public CWnd {};

// A rectangle the user drags by its handles: 0 top left, 1 top right,
// 2 bottom right, 3 bottom left, 4 to 7 the sides, 8 the middle.
class CRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32
  };
  CRectTracker() = default;
  CRectTracker(const RECT* rect, UINT style) : m_rect(*rect), m_nStyle(style) {}
  virtual ~CRectTracker() = default;
  // Adjusts the rectangle proposed for a drag of the handle.
  virtual void AdjustRect(int /*handle*/, RECT* /*rect*/) {}
  // The frame by the style, with the handles when resizable (tracker.cpp).
  void Draw(CDC* dc) const;
  // The handle under a client point (0 to 8), -1 outside.
  int HitTest(CPoint point) const;
  // Follows the mouse of a press at the point in the window until the button
  // is released (Esc or a lost capture give the old rectangle back): a press
  // on a handle resizes, elsewhere inside moves. TRUE when the rectangle
  // changed; it never gets smaller than m_sizeMin.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE);
  CRect m_rect;
  UINT m_nStyle = 0;
  CSize m_sizeMin{4, 4};
};
