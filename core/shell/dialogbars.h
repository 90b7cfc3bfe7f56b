// The main frame's four dialog bars, made from dialog templates 137, 141,
// 144 and 145: the system menu bar (line style, font, colour and pattern
// boxes of the current tables), the plan/layer bar (the current project's
// plans and the current plan's layers), the positioning box (four fields
// for typed coordinates) and the parameter box (six labelled fields); and
// three small control helpers: a combo box with item data, a rectangle
// tracker that keeps its aspect ratio and a tree control that remembers its
// last click.
//
// The style boxes read the current project's tables while a project is open
// and current, else the system tables. What is typed into the fields is the
// shell control's (inputbox.*).
#pragma once

#include <cstdint>

#include "platform/mfc/afxext.h"

// ---- Combo box with item data ------------------------------------------------------
class CDataComboBox : public CComboBox {
 public:
  // The index, or -1 when the text could not be added.
  int AddWithData(const char* text, LONG data);
  int SetSel(int index) { return SetCurSel(index); }
  int GetSel() const { return GetCurSel(); }
};
// Selects the first item with that data: its index, -1 (selection unchanged).
int APP_ComboSelectByData(CComboBox* box, uint32_t data);
// The selected item's data, -1 with nothing selected.
LONG APP_ComboGetSelData(CComboBox* box);

// ---- Bars -------------------------------------------------------------------------
// 1 while the bar shows and the screen point lies in its window (edges in).
int APP_BarHitTest(CControlBar* bar, int x, int y);

class CSystemMenuBar : public CDialogBar {
 public:
  BOOL Build(CFrameWnd* frame);
  // Binds the four boxes, sets the colour items' height, fills the boxes; 1.
  int BindControls(int);
  void FillLineStyles();
  void FillFonts();
  void FillPatterns();
  void FillColors();
  // The window procedure's part for the colour box's items.
  LRESULT DrawColorItem(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int HitTest(int x, int y) { return APP_BarHitTest(this, x, y); }

  CDataComboBox m_lstyle, m_font, m_color, m_pattern;
  int m_colorItemHeight = 12;
};

class CPlanLayerBar : public CDialogBar {
 public:
  BOOL Build(CFrameWnd* frame);
  int BindControls(int);
  void FillPlans();
  void FillLayers();
  int HitTest(int x, int y) { return APP_BarHitTest(this, x, y); }
  CDataComboBox m_plan, m_layer;
};

// What a choice in one of the six boxes of the system menu bar and the
// plan/layer bar does (the frame calls them on the box's selection change):
// the registration entry re-selects the current record and opens its
// registration; another entry becomes current, in the system's table while
// no project is open, else in the drawing view's project, where the
// selection takes it too. A plan or layer choice needs the drawing view's
// project current.
void APP_SelectLineStyle();
void APP_SelectFont();
void APP_SelectColor();
void APP_SelectPattern();
void APP_SelectPlan();
void APP_SelectLayer();
// The handler of a bar box by its control id (1631 to 1636): 1 when it was one.
int APP_BarBoxSelected(int controlId);

class CPositioningBox : public CDialogBar {
 public:
  BOOL Build(CFrameWnd* frame);
  void BindControls();
  // Shows or hides the four labels and the four fields.
  void ShowFields(int show);
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int HitTest(int x, int y) { return APP_BarHitTest(this, x, y); }
  HWND m_labels[4] = {};
  HWND m_fields[4] = {};
};

class CParameterBox : public CDialogBar {
 public:
  BOOL Build(CFrameWnd* frame);
  void BindControls();
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int HitTest(int x, int y) { return APP_BarHitTest(this, x, y); }
  HWND m_labels[6] = {};
  HWND m_fields[6] = {};
};

// ---- Helpers ----------------------------------------------------------------------
// Keeps the width / height ratio of the rectangle it was made with while a
// corner handle is dragged.
class CRatioTracker : public CRectTracker {
 public:
  CRatioTracker(int left, int top, int right, int bottom);
  void AdjustRect(int handle, RECT* rect) override;
  double m_ratio;
};

// Remembers where the left button last went down (client coordinates).
class CPointTreeCtrl : public CTreeCtrl {
 public:
  void OnLButtonDown(UINT flags, CPoint pt) override;
  CPoint m_click;
};
