/*
 * Fills and serves the combo boxes of the tool bars for line style, font, colour, pattern, plan
 * and layer, and binds the edit fields of two more bars. BindControls attaches the controls of a
 * bar that has been created, and the fill methods load them from the current project's tables or
 * the system's. Each item carries a 32-bit value, an id, a layer position or a negative mark,
 * which a later choice reads back. APP_BarBoxSelected routes a choice by control id to its
 * handler, which makes the view's project current before changing it.
 */
#include "core/shell/dialogbars.h"

#include <cstring>
#include <string>

#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/viewcalls.h"
#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/styletables.h"
#include "core/database/windowdata.h"
#include "core/dialogs/gradation.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/palette.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/viewctl.h"
#include "platform/base/crtfmt.h"
#include "platform/user/controls.h"

namespace {

// The three texts are for display. Handlers recognise these entries by their item data: -1 for
// registration and palette, -2 for gradation.
const char kRegister[] = "      (登   録)";
const char kGradation[] = "(ｸﾞﾗﾃﾞｰｼｮﾝ)";
const char kPalette[] = "(ｶﾗｰﾊﾟﾚｯﾄ)";

// The current project's tables while one is open and current, else the
// system's.
bool ProjectTables() { return FileWindowList.CountFile() > 0 && CurFile != nullptr; }
// The table is chosen afresh at each call, so a reference taken here must not be kept while the
// current project changes or closes.
CAD_LStyleTable& LStyles() { return ProjectTables() ? CurFile->m_lstyles : SystemLStyleTable; }
CAD_FontTable& Fonts() { return ProjectTables() ? CurFile->m_fonts : SystemFontTable; }
CAD_PatternTable& Patterns() { return ProjectTables() ? CurFile->m_patterns : SystemPatternTable; }
CAD_ColorTable& Colors() { return ProjectTables() ? CurFile->m_colors : SystemColorTable; }

int OtherSetting(const char* key, int def) { return CustmData.GetProfileInt(CUSTM_SEC_OTHER, key, def); }

// Fills a box from a style table: each name with its id, the current one
// selected, the registration entry last.
template <class Table, class Rec>
void FillFrom(CDataComboBox& box, Table& table) {
  // An unbound box is left alone, which lets the fill methods be called before BindControls.
  if (!box.m_hWnd) return;
  box.ResetContent();
  for (LONG i = 0; i < table.Count(); ++i) {
    Rec rec{};
    // A record that cannot be read is skipped, so row numbers may lag behind table positions; the
    // id in the item data identifies the row.
    if (table.GetAt(&rec, i) != 0) continue;
    box.AddWithData(rec.Name, rec.Id);
  }
  // Selecting comes before the registration entry is added, so a current id of -1 cannot match
  // that entry's -1.
  APP_ComboSelectByData(&box, static_cast<uint32_t>(static_cast<LONG>(table.GetCur())));
  box.AddWithData(kRegister, -1);
}

// A control missing from the template leaves the handle null, and the later fills then return
// early.
bool BindBox(CComboBox& box, HWND bar, int id) {
  box.Attach(GetDlgItem(bar, id));
  return box.m_hWnd != nullptr;
}

// The same id names the dialog template and the bar's own control id.
BOOL MakeBar(CDialogBar& bar, CFrameWnd* frame, UINT id) {
  return bar.Create(frame, id, WS_CHILD | WS_VISIBLE | CBRS_FLYBY, id);
}

}  // namespace

// ---- Combo boxes -------------------------------------------------------------------

int CDataComboBox::AddWithData(const char* text, LONG data) {
  int index = AddString(text ? text : "");
  if (index < 0) return -1;
  // The value goes through 32 unsigned bits, so -1 is stored as 0xFFFFFFFF even where item data is
  // 64 bits wide. The search and the read-back use the same narrowing, and the sign comes back on
  // the final cast to LONG.
  SetItemData(index, static_cast<DWORD_PTR>(static_cast<uint32_t>(data)));
  return index;
}

// Selects the first row whose data matches and returns its row. With no match it returns -1 and
// leaves the selection as it was.
int APP_ComboSelectByData(CComboBox* box, uint32_t data) {
  if (!box || !box->m_hWnd) return -1;
  for (int i = 0; i < box->GetCount(); ++i)
    if (static_cast<uint32_t>(box->GetItemData(i)) == data) {
      box->SetCurSel(i);
      return i;
    }
  return -1;
}

// Returns -1 for a missing box or no selection, which is also the data of the registration and
// palette entries.
LONG APP_ComboGetSelData(CComboBox* box) {
  if (!box || !box->m_hWnd) return -1;
  int i = box->GetCurSel();
  if (i < 0) return -1;
  return static_cast<LONG>(static_cast<uint32_t>(box->GetItemData(i)));
}

// The point must be in screen coordinates, as GetWindowRect gives them. The right and bottom edges
// count as inside, and a hidden bar is never hit.
int APP_BarHitTest(CControlBar* bar, int x, int y) {
  if (!bar || !bar->m_hWnd || !bar->IsWindowVisible()) return 0;
  RECT r;
  bar->GetWindowRect(&r);
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom ? 1 : 0;
}

// ---- System menu bar -----------------------------------------------------------------

BOOL CSystemMenuBar::Build(CFrameWnd* frame) { return MakeBar(*this, frame, 137); }

int CSystemMenuBar::BindControls(int) {
  BindBox(m_lstyle, m_hWnd, 1631);
  BindBox(m_font, m_hWnd, 1632);
  BindBox(m_color, m_hWnd, 1633);
  BindBox(m_pattern, m_hWnd, 1634);
  // The colour rows follow the line style box's row height plus 2: a height of 16 gives 18.
  // DrawColorItem reports this field when Windows asks for the item size.
  if (m_lstyle.m_hWnd) m_colorItemHeight = m_lstyle.GetItemHeight(0) + 2;
  // Index -1 addresses the combo's closed selection field, not a list row.
  if (m_color.m_hWnd) m_color.SetItemHeight(-1, static_cast<UINT>(m_colorItemHeight));
  // The fills must follow the binding above, since they do nothing on a box without a window.
  FillLineStyles();
  FillFonts();
  FillPatterns();
  FillColors();
  return 1;
}

void CSystemMenuBar::FillLineStyles() { FillFrom<CAD_LStyleTable, CAD_LStyleStruct>(m_lstyle, LStyles()); }
void CSystemMenuBar::FillFonts() { FillFrom<CAD_FontTable, CAD_FontStruct>(m_font, Fonts()); }
void CSystemMenuBar::FillPatterns() { FillFrom<CAD_PatternTable, CAD_PatternStruct>(m_pattern, Patterns()); }

void CSystemMenuBar::FillColors() {
  if (!m_color.m_hWnd) return;
  m_color.ResetContent();
  // The rows hold empty texts because DrawColorItem paints them. Values 1 to 17 must stay first
  // and in order: APP_SelectColor takes the row index plus 1 as the colour number.
  for (int i = 1; i <= 17; ++i) m_color.AddWithData("", i);
  if (OtherSetting("EnableGradation", 1)) m_color.AddWithData(kGradation, -2);
  m_color.AddWithData(kPalette, -1);
  int cur = Colors().GetCur();
  // Colours from 17 up share row 17: a current colour of 5 selects value 5, one of 40 selects
  // value 17, which is painted in the current colour.
  APP_ComboSelectByData(&m_color, static_cast<uint32_t>(cur < 17 ? cur : 17));
}

LRESULT CSystemMenuBar::DrawColorItem(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MEASUREITEM) {
    if (MEASUREITEMSTRUCT* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp))
      mi->itemHeight = static_cast<UINT>(m_colorItemHeight);
    return 1;
  }
  const DRAWITEMSTRUCT* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
  if (msg == WM_DRAWITEM && di && di->hwndItem == m_color.m_hWnd && di->hDC) {
    HDC dc = di->hDC;
    // The saved state brings back the text colours and alignment changed below, since the DC
    // belongs to the sender of the message.
    int saved = SaveDC(dc);
    COLORREF fill, text;
    if (di->itemState & ODS_GRAYED) {
      fill = GetSysColor(COLOR_WINDOW);
      text = GetSysColor(COLOR_GRAYTEXT);
    } else if (di->itemState & ODS_SELECTED) {
      fill = GetSysColor(COLOR_HIGHLIGHT);
      text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
      fill = GetSysColor(COLOR_WINDOW);
      text = GetSysColor(COLOR_WINDOWTEXT);
    }
    SetBkColor(dc, fill);
    SetTextColor(dc, text);
    if (!(di->itemState & ODS_DISABLED)) {
      RECT r = di->rcItem;
      if ((di->itemAction & (ODA_SELECT | ODA_FOCUS)) || (di->itemState & ODS_SELECTED)) {
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
      LONG data = static_cast<LONG>(static_cast<uint32_t>(di->itemData));
      if (di->itemID == static_cast<UINT>(-1)) {
        // No item: nothing to draw.
      } else if (data == -1 || data == -2) {
        const char* t = data == -1 ? kPalette : kGradation;
        // With this alignment the point given to TextOutA is the bottom centre of the text, hence
        // the middle of the row and its lower edge.
        SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
        TextOutA(dc, (r.left + r.right) / 2, r.bottom, t, static_cast<int>(std::strlen(t)));
      } else {
        // Values 1 to 16 are colour numbers themselves; 17 stands for whatever colour is current
        // at the time of painting.
        short number = data <= 16 ? static_cast<short>(data) : CLI_GetCurColor();
        CAD_ColorStruct c{};
        if (Colors().Get(&c, number) == 0) {
          // The inset leaves the row's background visible as a frame: a row of 0, 0, 100, 18 gives
          // a swatch of 4, 2, 96, 16.
          RECT swatch{r.left + 4, r.top + 2, r.right - 4, r.bottom - 2};
          HBRUSH b = CreateSolidBrush(CAD_Rgb(c));
          FillRect(dc, &swatch, b);
          DeleteObject(b);
        }
      }
    }
    RestoreDC(dc, saved);
  }
  return CDialogBar::WindowProc(msg, wp, lp);
}

LRESULT CSystemMenuBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MEASUREITEM || msg == WM_DRAWITEM) return DrawColorItem(msg, wp, lp);
  return CDialogBar::WindowProc(msg, wp, lp);
}

// ---- Plan/layer bar ---------------------------------------------------------------------

BOOL CPlanLayerBar::Build(CFrameWnd* frame) { return MakeBar(*this, frame, 141); }

int CPlanLayerBar::BindControls(int) {
  BindBox(m_plan, m_hWnd, 1635);
  BindBox(m_layer, m_hWnd, 1636);
  FillPlans();
  FillLayers();
  return 1;
}

void CPlanLayerBar::FillPlans() {
  if (CLI_MaskPaint() || !m_plan.m_hWnd) return;
  // This test comes before the visibility test, so a hidden bar is also emptied and disabled when
  // no project is current.
  if (!CurFile) {
    m_plan.ResetContent();
    EnableWindow(m_plan.m_hWnd, FALSE);
    return;
  }
  if (!IsWindowVisible()) return;
  m_plan.ResetContent();
  EnableWindow(m_plan.m_hWnd, TRUE);
  bool showControl = OtherSetting("ShowControlPlanLayer", 0) != 0;
  for (LONG i = 0; i < CLI_CountPlan(); ++i) {
    CLI_PlanStruct plan{};
    if (CLI_GetPlan(&plan, i) != 0) continue;
    if (!showControl && std::strcmp(plan.Name, kControlPlanName) == 0) continue;
    // The item data is the plan's id, not its position i, because APP_SelectPlan passes it
    // straight to CLI_SetCurPlan.
    m_plan.AddWithData(plan.Name, CLI_GetPlanId(i));
  }
  APP_ComboSelectByData(&m_plan, static_cast<uint32_t>(static_cast<LONG>(CLI_GetCurPlan())));
}

void CPlanLayerBar::FillLayers() {
  if (CLI_MaskPaint() || !m_layer.m_hWnd) return;
  if (!CurFile) {
    m_layer.ResetContent();
    EnableWindow(m_layer.m_hWnd, FALSE);
    return;
  }
  if (!IsWindowVisible()) return;
  m_layer.ResetContent();
  EnableWindow(m_layer.m_hWnd, TRUE);
  short plan = CLI_GetCurPlan();
  // Without a current plan the box stays enabled but empty. Returning here, before the
  // shared-layer count starts, keeps its Init and Term calls paired.
  if (plan < 1) return;
  bool showControl = OtherSetting("ShowControlPlanLayer", 0) != 0;
  CLI_InitCountSharedLayer();
  int lastDrawing = -1;
  for (LONG pos = 0; pos < CLI_CountLayer(plan); ++pos) {
    CLI_LayerStruct layer{};
    if (CLI_GetLayer(plan, &layer, pos) != 0) continue;
    if (!showControl && std::strcmp(layer.Name, kControlLayerName) == 0) continue;
    static const char* const marks[] = {"  ", "作", "編", "参", "表", "非"};
    // Modes 1 to 5 index the marks, and any other mode gets the blank one. A layer "Wall" of mode
    // 2 with a count of 3 reads "編 [3] Wall".
    const char* mark = layer.Mode >= 1 && layer.Mode <= 5 ? marks[static_cast<int>(layer.Mode)] : marks[0];
    std::string text = std::string(mark) + crt_format(" [%d] %s", CLI_CountSharedLayer(plan, pos), layer.Name);
    // The data is the layer's position in the plan, which differs from the row index once a layer
    // has been skipped.
    int index = m_layer.AddWithData(text.c_str(), pos);
    // Keeps the row, not the position, for SetSel below. If several layers have mode 1, the last
    // one listed is selected.
    if (index >= 0 && layer.Mode == 1) lastDrawing = index;
  }
  if (lastDrawing >= 0) m_layer.SetSel(lastDrawing);
  CLI_TermCountSharedLayer();
}

// ---- Choices in the bars' boxes -----------------------------------------------------------

namespace {
// The drawing view's window and project made current; false without them.
bool ViewProjectCurrent() {
  CTkmdView* view = APP_GetView();
  // CurWindow is tested after the switch because the file id is then read from it.
  if (!view || FileWindowList.SetCurWindow(view->m_windowId) != 0 || !CurWindow) return false;
  return FileWindowList.SetCurFile(CurWindow->GetFileId()) == 0;
}

// A style box's choice: registration entry (-1), or the record of the id.
void SelectStyle(CDataComboBox* box, short (*get)(), void (*set)(short), int registration, int editCommand) {
  // The getter and setter let one routine serve line styles, fonts and patterns; the two numbers
  // are the commands run after a registration or a style choice.
  if (!box) return;
  const LONG data = APP_ComboGetSelData(box);
  if (data == -1) {
    set(get());
    // Puts the box back on the current style before the command runs, so the registration entry
    // does not stay shown as the choice.
    APP_ComboSelectByData(box, static_cast<uint32_t>(static_cast<LONG>(get())));
    ShellControl.ExecCommand(registration);
    return;
  }
  if (data < 0) return;
  // With no project open the choice just becomes the current style, and no edit command is
  // started.
  if (FileWindowList.CountFile() == 0) {
    set(static_cast<short>(data));
    return;
  }
  if (!ViewProjectCurrent()) return;
  set(static_cast<short>(data));
  ShellControl.ExecCommand(editCommand);
}

CSystemMenuBar* SystemBar() { return APP_GetSystemMenuBar(); }
}  // namespace

void APP_SelectLineStyle() {
  if (CSystemMenuBar* b = SystemBar()) SelectStyle(&b->m_lstyle, CLI_GetCurLStyle, CLI_SetCurLStyle, 121, 1105);
}
void APP_SelectFont() {
  if (CSystemMenuBar* b = SystemBar()) SelectStyle(&b->m_font, CLI_GetCurFont, CLI_SetCurFont, 122, 1106);
}
void APP_SelectPattern() {
  if (CSystemMenuBar* b = SystemBar()) SelectStyle(&b->m_pattern, CLI_GetCurPattern, CLI_SetCurPattern, 124, 1108);
}

void APP_SelectColor() {
  CSystemMenuBar* b = SystemBar();
  if (!b) return;
  const LONG data = APP_ComboGetSelData(&b->m_color);
  if (data == -1) {
    if (!CLI_ColorPalette()) CLI_ColorPalette(1);
    const short cur = CLI_GetCurColor();
    // The palette entry is an action, not a colour, so the box returns to the current one, with 17
    // standing for higher numbers as in FillColors.
    APP_ComboSelectByData(&b->m_color, static_cast<uint32_t>(cur < 17 ? cur : 17));
    return;
  }
  if (data == -2) {
    CLI_GradationDlg(1);
    return;
  }
  CLI_GradationDlg(0);
  const int index = b->m_color.GetCurSel();
  if (index < 0) return;
  // Row 0 holds colour 1, so row 4 gives 5. The palette and gradation rows have already returned
  // above.
  const short id = static_cast<short>(index + 1);
  if (FileWindowList.CountFile() == 0) {
    CLI_SetCurColor(id);
    return;
  }
  if (!ViewProjectCurrent()) return;
  CLI_SetCurColor(id);
  ShellControl.ExecCommand(1107);
}

void APP_SelectPlan() {
  CPlanLayerBar* b = APP_GetPlanLayerBar();
  if (!b || FileWindowList.CountFile() == 0 || !ViewProjectCurrent()) return;
  const LONG data = APP_ComboGetSelData(&b->m_plan);
  if (data < 0) return;
  CLI_SetCurPlan(static_cast<short>(data));
}

void APP_SelectLayer() {
  CPlanLayerBar* b = APP_GetPlanLayerBar();
  if (!b || FileWindowList.CountFile() == 0 || !ViewProjectCurrent()) return;
  const LONG pos = APP_ComboGetSelData(&b->m_layer);
  if (pos < 0) return;
  // The plan is read once so that the three layer calls and the closing CLI_SetCurPlan all get the
  // same one.
  const short plan = CLI_GetCurPlan();
  CLI_SetCurLayer(plan, pos);
  CLI_SetDrawLayer(plan, pos);
  CLI_SetDrawPLayer(plan, pos);
  CLI_SetCurPlan(plan);
}

// Returns 1 when the id belongs to one of the six boxes, even if its handler changed nothing, and
// 0 for other controls.
int APP_BarBoxSelected(int controlId) {
  switch (controlId) {
    case 1631: APP_SelectLineStyle(); return 1;
    case 1632: APP_SelectFont(); return 1;
    case 1633: APP_SelectColor(); return 1;
    case 1634: APP_SelectPattern(); return 1;
    case 1635: APP_SelectPlan(); return 1;
    case 1636: APP_SelectLayer(); return 1;
  }
  return 0;
}

// ---- Positioning and parameter boxes ------------------------------------------------------

namespace {
LRESULT FieldColors(CDialogBar& bar, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CTLCOLOREDIT) {
    SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_BTNFACE));
    // A stock brush is owned by the system, so nobody has to delete it.
    return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
  }
  // The qualified call goes to the base class directly. A virtual call would come back through the
  // box's own WindowProc into this function without end.
  return bar.CDialogBar::WindowProc(msg, wp, lp);
}
}  // namespace

BOOL CPositioningBox::Build(CFrameWnd* frame) { return MakeBar(*this, frame, 144); }

void CPositioningBox::BindControls() {
  for (int i = 0; i < 4; ++i) {
    // Labels are 1601 to 1604 and fields 1621 to 1624; CParameterBox continues both ranges from
    // 1605 and 1625. An absent control gives null, which ShowFields skips.
    m_labels[i] = GetDlgItem(m_hWnd, 1601 + i);
    m_fields[i] = GetDlgItem(m_hWnd, 1621 + i);
  }
}

void CPositioningBox::ShowFields(int show) {
  for (int i = 0; i < 4; ++i) {
    if (m_labels[i]) ::ShowWindow(m_labels[i], show ? SW_SHOW : SW_HIDE);
    if (m_fields[i]) ::ShowWindow(m_fields[i], show ? SW_SHOW : SW_HIDE);
  }
}

LRESULT CPositioningBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) { return FieldColors(*this, msg, wp, lp); }

BOOL CParameterBox::Build(CFrameWnd* frame) { return MakeBar(*this, frame, 145); }

void CParameterBox::BindControls() {
  for (int i = 0; i < 6; ++i) {
    m_labels[i] = GetDlgItem(m_hWnd, 1605 + i);
    m_fields[i] = GetDlgItem(m_hWnd, 1625 + i);
  }
}

LRESULT CParameterBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) { return FieldColors(*this, msg, wp, lp); }

// ---- Ratio tracker and tree control ----------------------------------------------------------

CRatioTracker::CRatioTracker(int left, int top, int right, int bottom) {
  m_rect = CRect(left, top, right, bottom);
  // The ratio is width over height; an empty height falls back to 1.0 to avoid dividing by zero.
  m_ratio = bottom != top ? static_cast<double>(right - left) / (bottom - top) : 1.0;
}

// Keeps the height and derives the width from the ratio, moving the side that belongs to the
// dragged corner. With ratio 2.0, height 60 and right edge 200, handle 0 puts the left edge at 80.
// Handles other than 0 to 3 leave the rectangle unchanged.
void CRatioTracker::AdjustRect(int handle, RECT* r) {
  if (!r) return;
  double height = r->bottom - r->top;
  switch (handle) {
    case 0:
    case 3: r->left = r->right - static_cast<LONG>(height * m_ratio); break;
    case 1:
    case 2: r->right = r->left + static_cast<LONG>(height * m_ratio); break;
    default: break;
  }
}

void CPointTreeCtrl::OnLButtonDown(UINT flags, CPoint pt) {
  // Stored before the base call, so that notifications sent while the tree handles the click
  // already find the new point.
  m_click = pt;
  CTreeCtrl::OnLButtonDown(flags, pt);
}
