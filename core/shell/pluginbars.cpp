// The plug-ins' tool bars and dialog bars (see pluginbars.h).
#include "core/shell/pluginbars.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/classlib/app.h"
#include "core/dialogs/commandtext.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/menumask.h"
#include "core/shell/pluginloader.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "platform/base/sjis.h"
#include "platform/kernel/resource.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"

namespace {

// A bar's id is its index in this list, so single entries are never taken out; APP_DeleteToolBars
// empties the list as a whole. Adding a bar may move the entries, so a pointer to one must not be
// kept across the making of a bar.
std::vector<CAD_ToolBarEntryStruct>& Entries() {
  static std::vector<CAD_ToolBarEntryStruct> list;
  return list;
}

// Counts on across all tool bars, so that a tool id alone identifies a control without its bar. It
// goes back to the start only in APP_DeleteToolBars, when no control is left.
uint32_t g_nextToolId = kFirstToolId;
// The bars are being deleted: their hiding is no close of the user's.
bool g_deleting = false;

// A plug-in's text, copied and cut on a character boundary.
std::string Bounded(const char* text, size_t limit = kToolTextLimit) {
  // Null reads as an empty text, so the callers can pass on a plug-in's pointer untested.
  if (!text) return std::string();
  std::vector<char> buf(limit);
  sjis::CopyBounded(buf.data(), buf.size(), text);
  return std::string(buf.data());
}

// The copy belongs to the caller and is freed with delete[]. Null and empty texts both give null,
// which the tip code reads as "none given" and answers with the command's own text.
char* Duplicate(const char* text) {
  std::string s = Bounded(text);
  if (s.empty()) return nullptr;
  char* out = new char[s.size() + 1];
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// A text buffer of the given size (0 or less: the default; never above the limit).
char* NewBuffer(int& size) {
  // size is a reference: the caller's TextSize ends up as the true length of the buffer, and later
  // copies are bounded by it. A length of -5, for example, becomes kDefaultToolBuffer in the
  // record too.
  if (size <= 0) size = kDefaultToolBuffer;
  size = std::min(size, kToolBufferLimit);
  char* b = new char[static_cast<size_t>(size)];
  b[0] = '\0';
  return b;
}

CMainFrame* Frame() { return APP_GetMainFrame(); }

// Null for an unknown id and also for the id of a dialog bar, whose entry has no ToolBar. The
// functions taking a bar and a control number therefore do nothing on dialog bars.
CPluginToolBar* ToolBarOf(LONG bar) {
  CAD_ToolBarEntryStruct* e = APP_FindToolBar(bar);
  return e ? e->ToolBar : nullptr;
}

// The record lies inside the bar's vector, so the pointer is good only until the next control is
// added to that bar.
CAD_ToolControlStruct* ControlOf(LONG bar, LONG control) {
  CPluginToolBar* b = ToolBarOf(bar);
  return b ? b->FindByNumber(control) : nullptr;
}

// The first tool bar that holds the tool id, and its record.
CPluginToolBar* BarWithTool(uint32_t toolId, CAD_ToolControlStruct** rec) {
  for (CAD_ToolBarEntryStruct& e : Entries())
    if (e.ToolBar)
      if (CAD_ToolControlStruct* r = e.ToolBar->FindByTool(toolId)) {
        if (rec) *rec = r;
        return e.ToolBar;
      }
  return nullptr;
}

// 0 stands for "no docking side", for a floating bar as well as for an unknown value;
// CLI_SetToolBarPosition tells the two apart by testing dock itself.
UINT DockBarOf(int dock) {
  switch (dock) {
    case kDockTop: return AFX_IDW_DOCKBAR_TOP;
    case kDockLeft: return AFX_IDW_DOCKBAR_LEFT;
    case kDockRight: return AFX_IDW_DOCKBAR_RIGHT;
    case kDockBottom: return AFX_IDW_DOCKBAR_BOTTOM;
    default: return 0;
  }
}

// The next control number of the bar's entry, used up by the call.
template <class F>
LONG AddToBar(LONG bar, F add) {
  CAD_ToolBarEntryStruct* e = APP_FindToolBar(bar);
  if (!e || !e->ToolBar) return -1;
  // The number is also the index of the control's item in the tool bar. It is used up even when
  // the control's window cannot be made, because the placeholder item has been inserted by then;
  // numbers and items would otherwise drift apart and Relayout would move the wrong windows.
  LONG number = e->NextControl;
  e->NextControl = number + 1;
  CPluginToolBar* b = e->ToolBar;
  add(b, static_cast<int>(number));
  // The frame lays its bars out again, as the framework does after a change.
  if (b->m_pDockSite) b->m_pDockSite->RecalcLayout();
  // Runs after the item is in and the frame has laid out its bars, to move the control windows
  // onto the final places of their items.
  b->Relayout();
  return number;
}

HICON LoadNamedIcon(const char* name) {
  // The module that holds the resource is looked up first; when none has it the result is null and
  // the button is left without an image.
  HINSTANCE m = App.Instance(RT_GROUP_ICON, name);
  return m ? LoadIconA(m, name) : nullptr;
}

HBITMAP LoadNamedBitmap(const char* name) {
  HINSTANCE m = App.Instance(RT_BITMAP, name);
  return m ? LoadBitmapA(m, name) : nullptr;
}

// The colour takes effect at the next WM_CTLCOLORSTATIC, so an existing window has to be
// repainted; before the window exists storing the value is enough.
void SetLabelColour(CToolLabel* label, COLORREF colour) {
  label->m_textColour = colour;
  if (label->m_hWnd) label->Invalidate();
}

}  // namespace

// ---- Labels -------------------------------------------------------------------------

CToolLabel::CToolLabel()
    : m_textColour(RGB(0, 0, 0)), m_backColour(GetSysColor(COLOR_BTNFACE)), m_brush(CreateSolidBrush(m_backColour)) {}

CToolLabel::~CToolLabel() {
  if (m_brush) DeleteObject(m_brush);
}

// Windows asks the parent for a static control's colours, and the class library hands the question
// back to the label here. wp is the device context, and the answer is the background brush. The
// system does not free that brush, so it is a member that lives as long as the label.
BOOL CToolLabel::OnChildNotify(UINT msg, WPARAM wp, LPARAM, LRESULT* result) {
  if (msg != WM_CTLCOLORSTATIC) return FALSE;
  HDC dc = reinterpret_cast<HDC>(wp);
  SetTextColor(dc, m_textColour);
  SetBkColor(dc, m_backColour);
  *result = reinterpret_cast<LRESULT>(m_brush);
  return TRUE;
}

// ---- Tool bar -----------------------------------------------------------------------

CPluginToolBar::~CPluginToolBar() {
  // The records are plain structs without a destructor, so the bar frees here what they point to.
  // Fields a kind does not use are null from Blank, and deleting null does nothing.
  for (CAD_ToolControlStruct& r : m_controls) {
    delete r.Button;
    delete r.Edit;
    delete r.Label;
    if (r.Combo) {
      if (IsWindow(r.Combo->m_hWnd)) ::DestroyWindow(r.Combo->m_hWnd);
      delete r.Combo;
    }
    delete[] r.Text;
    delete[] r.Prompt;
    delete[] r.Tip;
    if (r.Bitmap) DeleteObject(r.Bitmap);
    if (r.Icon) DestroyIcon(r.Icon);
  }
  m_controls.clear();
  // The fonts go after the controls that were given them with WM_SETFONT, since a control does not
  // copy its font.
  if (m_font) DeleteObject(m_font);
  if (m_smallFont) DeleteObject(m_smallFont);
  // The tool bar must let go of the tip window before that window is destroyed, else it would keep
  // a dead handle.
  if (m_hWnd) Ctl(TB_SETTOOLTIPS, 0);
  m_tips.DestroyWindow();
}

// Makes the bar window, two fonts of the same face and the bar's tip window. The normal font
// serves fields, buttons and combo boxes, the small one the labels. Must succeed before any
// control is added, because the Add methods size controls by m_cell.
BOOL CPluginToolBar::Create(CWnd* parent, UINT id, const char* fontName, int fontSize) {
  if (!CToolBar::Create(parent, WS_CHILD | WS_VISIBLE, id)) return FALSE;
  SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_BORDER_3D | CBRS_BORDER_ANY);
  std::string face = Bounded(fontName, kFontNameLimit);
  m_font = CreateFontA(fontSize, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, 4, face.c_str());
  HDC dc = GetDC(m_hWnd);
  // Used as the cell when no device context can be had, so widths do not come out as 0.
  SIZE cell{8, 16};
  if (dc) {
    // The text is measured in the new font, and the old one is selected again before the context
    // is released, so that the font is not left selected when it is deleted later.
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    GetTextExtentPoint32A(dc, "Ａ", static_cast<int>(std::strlen("Ａ")), &cell);
    if (old) SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
  }
  // The size of one full-width letter is the unit of the width and height arguments of the Add
  // methods: with a cell 12 wide, a text field of width 10 is 120 pixels wide.
  m_cell = CSize(cell.cx, cell.cy);
  // Nine tenths in whole numbers: a size of 20 gives 18, a size of 15 gives 13.
  m_smallFont = CreateFontA(fontSize * 90 / 100, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 4, face.c_str());
  if (m_tips.Create(this)) Ctl(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(m_tips.m_hWnd));
  return TRUE;
}

// Reserves room in the tool bar for a control window that is laid over it. For a separator iBitmap
// is the width in pixels, so the item is exactly as wide as the control. The command id stays 0
// until ApplyOrientation puts in the tool id.
RECT CPluginToolBar::InsertPlaceholder(int number, int width) {
  TBBUTTON b{};
  b.iBitmap = width;
  b.idCommand = 0;
  b.fsState = TBSTATE_INDETERMINATE;
  b.fsStyle = TBSTYLE_SEP;
  Ctl(TB_INSERTBUTTON, static_cast<WPARAM>(number), reinterpret_cast<LPARAM>(&b));
  RECT r;
  // The new item is normally the last one: inserting number 3 behind three items gives a count of
  // 4 and min(3, 3) = 3. The bound keeps the index valid when the bar has fewer items than the
  // number says.
  GetItemRect(std::min(number, GetCount() - 1), &r);
  return r;
}

// The bar's items share one height, that of the tallest control so far; a lower control never
// shrinks it. The image height is 7 less but at least 1: height 22 gives 15, height 5 gives 1.
void CPluginToolBar::GrowButtons(int height) {
  if (m_buttonHeight >= height) return;
  m_buttonHeight = height;
  Ctl(TB_SETBITMAPSIZE, 0, MAKELONG(16, std::max(1, height - 7)));
  Ctl(TB_SETBUTTONSIZE, 0, MAKELONG(24, height));
}

// Takes over the handles and buffers in rec, which the destructor frees. The push may move the
// records, so pointers from the Find methods do not survive it. Tool ids are given here, so a
// control that could not be made uses none.
int CPluginToolBar::Append(CAD_ToolControlStruct rec, const RECT& item) {
  rec.Made = 1;
  rec.Visible = 1;
  rec.Enabled = 1;
  rec.ToolId = g_nextToolId++;
  m_controls.push_back(rec);
  // The tip text is not fixed here: the callback value makes the tip window ask for it each time,
  // and OnNotify answers with the texts then valid.
  if (m_tips.m_hWnd) m_tips.AddTool(this, LPSTR_TEXTCALLBACKA, &item, rec.ToolId);
  return static_cast<int>(m_controls.size()) - 1;
}

namespace {
// Starts from zeros, so that handles, pointers and ids the caller does not set read as absent in
// the destructor and in the searches.
CAD_ToolControlStruct Blank(int16_t kind, DWORD style, int number, APP_ToolCallback callback) {
  CAD_ToolControlStruct r{};
  r.Kind = kind;
  r.Style = style;
  r.Number = number;
  r.Callback = callback;
  return r;
}

int WindowHeight(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return r.bottom - r.top;
}
}  // namespace

// Flags 8 and 16 both draw a border, 2 aligns right and 4 centres, and these two also make the
// field multi-line. Flags 10 (8 + 2) thus give a bordered, right-aligned, multi-line field. The
// callback runs when the field loses the focus.
int CPluginToolBar::AddText(int number, int width, int height, LONG flags, int length, APP_ToolCallback callback) {
  // A field is as high as the bar's items; the height argument is not used.
  (void)height;
  int pw = width * m_cell.cx;
  RECT item = InsertPlaceholder(number, pw);
  RECT place = item;
  // The offset lasts until Relayout, which puts the window at the item's top edge.
  OffsetRect(&place, 0, 2);
  DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
  if (flags & (8 | 16)) style |= WS_BORDER;
  if (flags & 2) style |= ES_RIGHT | ES_MULTILINE;
  if (flags & 4) style |= ES_CENTER | ES_MULTILINE;
  CEdit* edit = new CEdit;
  // On failure no record is kept but the placeholder stays in the bar, which keeps the later
  // control numbers equal to their item indexes.
  if (!edit->Create(style, place, this, 0)) {
    delete edit;
    return -1;
  }
  edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  GrowButtons(WindowHeight(edit->m_hWnd));
  CAD_ToolControlStruct r = Blank(kToolTextOrPrompt, style, number, callback);
  r.Window = edit->m_hWnd;
  r.Edit = edit;
  r.Width = place.right - place.left;
  r.Height = place.bottom - place.top;
  r.TextSize = length;
  r.Text = NewBuffer(r.TextSize);
  return Append(r, item);
}

// Buttons get 85 percent of the width a text field would have: width 4 with a cell 12 wide gives
// 48 * 85 / 100 = 40 pixels. commandId is 0 for a button that works by its callback; otherwise
// OnControlCommand executes the command.
int CPluginToolBar::AddButton(int number, int width, int height, const char* text, UINT commandId,
                              APP_ToolCallback callback) {
  int pw = width * m_cell.cx * 85 / 100;
  (void)height;
  RECT item = InsertPlaceholder(number, pw);
  RECT place = item;
  OffsetRect(&place, 0, 2);
  DWORD style = WS_CHILD | WS_VISIBLE | BS_MULTILINE;
  CButton* button = new CButton;
  if (!button->Create(Bounded(text).c_str(), style, place, this, commandId)) {
    delete button;
    return -1;
  }
  button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  GrowButtons(WindowHeight(button->m_hWnd));
  CAD_ToolControlStruct r = Blank(kToolPushOrError, style, number, callback);
  r.Window = button->m_hWnd;
  r.Button = button;
  r.CommandId = commandId;
  r.Width = place.right - place.left;
  r.Height = place.bottom - place.top;
  return Append(r, item);
}

int CPluginToolBar::AddImageButton(int number, int width, int height, UINT style, const char* image, UINT commandId,
                                   APP_ToolCallback callback) {
  int pw = width * m_cell.cx * 85 / 100;
  (void)height;
  RECT item = InsertPlaceholder(number, pw);
  RECT place = item;
  OffsetRect(&place, 0, 2);
  DWORD ws = style | WS_CHILD | WS_VISIBLE;
  CButton* button = new CButton;
  if (!button->Create("", ws, place, this, commandId)) {
    delete button;
    return -1;
  }
  std::string name = Bounded(image);
  // BS_ICON decides between icon and bitmap, and the kind recorded from it tells SetButtonImage
  // later which of the two handles to replace. A name that no module holds leaves the button in
  // place without an image.
  bool icon = (style & BS_ICON) != 0;
  CAD_ToolControlStruct r = Blank(icon ? kToolIcon : kToolBitmapOrUser, ws, number, callback);
  if (icon) {
    r.Icon = LoadNamedIcon(name.c_str());
    button->SetIcon(r.Icon);
  } else {
    r.Bitmap = LoadNamedBitmap(name.c_str());
    button->SetBitmap(r.Bitmap);
  }
  GrowButtons(WindowHeight(button->m_hWnd));
  r.Window = button->m_hWnd;
  r.Button = button;
  r.CommandId = commandId;
  r.Width = place.right - place.left;
  r.Height = place.bottom - place.top;
  return Append(r, item);
}

// height is the room for the opened list in text cells, not the height of the closed box: it is
// added below the item, since a combo box's window size includes its list.
int CPluginToolBar::AddCombo(int number, int width, int height, UINT style, APP_ToolCallback callback) {
  int pw = width * m_cell.cx, ph = height * m_cell.cy;
  RECT item = InsertPlaceholder(number, pw);
  RECT place = item;
  OffsetRect(&place, 0, 2);
  place.bottom += ph;
  DWORD ws = style | WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
  CComboBox* combo = new CComboBox;
  if (!combo->Create(ws, place, this, 0)) {
    delete combo;
    return -1;
  }
  ::SendMessageA(combo->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  combo->SetCurSel(0);
  GrowButtons(WindowHeight(combo->m_hWnd));
  // The lowest style bit tells the two kinds apart: CBS_DROPDOWNLIST is 3 and has it, CBS_DROPDOWN
  // is 2 and has not. The kind decides which notifications fire the callback.
  CAD_ToolControlStruct r = Blank((style & 1u) ? kToolComboList : kToolComboEdit, ws, number, callback);
  r.Window = combo->m_hWnd;
  r.Combo = combo;
  r.Width = place.right - place.left;
  r.Height = place.bottom - place.top;
  r.TextSize = kDefaultToolBuffer;
  r.Text = NewBuffer(r.TextSize);
  return Append(r, item);
}

// The bar is grown before the placeholder goes in, so the item is measured at the label's height.
// A prompt or error label starts with the text the shell shows at that moment and is kept up to
// date by APP_RefreshToolLabels; a user label starts empty.
int CPluginToolBar::AddLabel(int number, int width, int height, int16_t kind, UINT flags, int length) {
  int pw = width * m_cell.cx, ph = height * m_cell.cy;
  GrowButtons(ph);
  RECT item = InsertPlaceholder(number, pw);
  RECT place = item;
  OffsetRect(&place, 0, 2);
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (flags & 8) style |= WS_BORDER;
  if (flags & 16) style |= SS_SUNKEN;
  if (flags & 2) style |= SS_RIGHT;
  if (flags & 4) style |= SS_CENTER;
  const char* text = kind == kToolTextOrPrompt ? ShellControl.GetShownPrompt()
                     : kind == kToolPushOrError ? ShellControl.GetErrorText()
                                                : "";
  CToolLabel* label = new CToolLabel;
  if (!label->Create(text, style, place, this, 0)) {
    delete label;
    return -1;
  }
  label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_smallFont), TRUE);
  CAD_ToolControlStruct r = Blank(kind, style, number, nullptr);
  r.Window = label->m_hWnd;
  r.Label = label;
  r.Width = place.right - place.left;
  r.Height = place.bottom - place.top;
  // Only a user label needs its own buffer; the other two kinds show texts held by the shell
  // control.
  if (kind == kToolBitmapOrUser) {
    r.TextSize = length;
    r.Text = NewBuffer(r.TextSize);
  }
  return Append(r, item);
}

// A separator has no record and no tool id, but it takes an item index and with it a control
// number.
void CPluginToolBar::AddSeparator(int number) {
  TBBUTTON b{};
  b.fsStyle = TBSTYLE_SEP;
  b.fsState = TBSTATE_ENABLED;
  Ctl(TB_INSERTBUTTON, static_cast<WPARAM>(number), reinterpret_cast<LPARAM>(&b));
}

CAD_ToolControlStruct* CPluginToolBar::FindByNumber(LONG number) {
  for (CAD_ToolControlStruct& r : m_controls)
    if (r.Number == number) return &r;
  return nullptr;
}

CAD_ToolControlStruct* CPluginToolBar::FindByTool(uint32_t toolId) {
  for (CAD_ToolControlStruct& r : m_controls)
    if (r.ToolId == toolId) return &r;
  return nullptr;
}

// When several controls carry the same command the first one made is found; masking by command id
// acts on that one alone.
CAD_ToolControlStruct* CPluginToolBar::FindByCommand(uint32_t commandId) {
  for (CAD_ToolControlStruct& r : m_controls)
    if (r.CommandId == commandId) return &r;
  return nullptr;
}

CAD_ToolControlStruct* CPluginToolBar::FindByWindow(HWND window) {
  if (!window) return nullptr;
  for (CAD_ToolControlStruct& r : m_controls)
    if (r.Window == window) return &r;
  return nullptr;
}

// Turns the items into the form the bar's present side needs. Docked at the top or bottom, each
// item is a separator with its control's own width. In other positions the items become buttons,
// which share one size. Needed again whenever the side or a control's visibility changes.
void CPluginToolBar::ApplyOrientation() {
  if (!m_hWnd) return;
  if (GetBarStyle() & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) {
    for (const CAD_ToolControlStruct& r : m_controls) {
      if (r.Visible)
        SetButtonInfo(r.Number, r.ToolId, TBSTYLE_SEP, r.Width);
      else
        Ctl(TB_HIDEBUTTON, r.ToolId, MAKELONG(TRUE, 0));
    }
    return;
  }
  int widest = 0;
  for (const CAD_ToolControlStruct& r : m_controls) {
    // Also writes the tool id into the item, whose command id was 0; the messages that follow find
    // the item by that id.
    SetButtonInfo(r.Number, r.ToolId, TBSTYLE_BUTTON, 0);
    Ctl(TB_ENABLEBUTTON, r.ToolId, MAKELONG(FALSE, 0));
    Ctl(TB_SETSTATE, r.ToolId, MAKELONG(TBSTATE_INDETERMINATE, 0));
    // Has to follow TB_SETSTATE, which replaces the whole state and would make a hidden item
    // visible again.
    if (!r.Visible) Ctl(TB_HIDEBUTTON, r.ToolId, MAKELONG(TRUE, 0));
    widest = std::max(widest, static_cast<int>(r.Width));
  }
  // The widest control sets the common width, hidden ones included: widths 40, 120 and 80 give
  // buttons of 120 by 22.
  if (widest > 0) Ctl(TB_SETBUTTONSIZE, 0, MAKELONG(widest, 22));
}

void CPluginToolBar::SetOrientation(BOOL horizontal) {
  CToolBar::SetOrientation(horizontal);
  ApplyOrientation();
}

// Moves each control window onto its item. Item i belongs to control number i; separators have no
// record and are passed over, as are hidden items. Call it after anything that can shift the
// items.
void CPluginToolBar::Relayout() {
  if (!m_hWnd) return;
  ApplyOrientation();
  for (int i = 0; i < GetCount(); ++i) {
    TBBUTTON b{};
    if (!Ctl(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)) || (b.fsState & TBSTATE_HIDDEN))
      continue;
    CAD_ToolControlStruct* r = FindByNumber(i);
    if (!r || !r->Window) continue;
    RECT item;
    GetItemRect(i, &item);
    // The width comes from the record, because in the vertical form the items are as wide as the
    // widest control.
    item.right = item.left + r->Width;
    // A combo box needs extra height below the item for its opened list.
    if (r->Combo) item.bottom += r->Height;
    ::MoveWindow(r->Window, item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
    ::InvalidateRect(r->Window, nullptr, TRUE);
  }
}

// Works out the size from the items that are not hidden: in a row the widths add up and the
// largest height counts, in a column the other way round. Items of 40 by 22 and 120 by 22 give 164
// by 26 in a row and 124 by 48 in a column, edge included.
CSize CPluginToolBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  int w = 0, h = 0;
  for (int i = 0; i < GetCount(); ++i) {
    TBBUTTON b{};
    if (!Ctl(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)) || (b.fsState & TBSTATE_HIDDEN))
      continue;
    RECT r;
    GetItemRect(i, &r);
    int iw = r.right - r.left, ih = r.bottom - r.top;
    if (horizontal) {
      w += iw;
      h = std::max(h, ih);
    } else {
      w = std::max(w, iw);
      h += ih;
    }
  }
  // The bar's own edge all round.
  return CSize(w + 4, h + 4);
}

int CPluginToolBar::SetControlVisible(uint32_t toolId, int show) {
  CAD_ToolControlStruct* r = FindByTool(toolId);
  if (!r) return 0;
  // Set before Relayout, since ApplyOrientation rebuilds the items from this field and would
  // otherwise undo the change.
  r->Visible = show;
  if (show) {
    ::ShowWindow(r->Window, SW_SHOW);
    Ctl(TB_HIDEBUTTON, toolId, MAKELONG(FALSE, 0));
    SetButtonInfo(r->Number, toolId, TBSTYLE_SEP, r->Width);
  } else {
    ::ShowWindow(r->Window, SW_HIDE);
    SetButtonInfo(r->Number, toolId, TBSTYLE_BUTTON, 0);
    Ctl(TB_HIDEBUTTON, toolId, MAKELONG(TRUE, 0));
  }
  Relayout();
  // Comes last, so that the frame asks for the bar's size when the item is already shown or
  // hidden.
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  return 1;
}

int CPluginToolBar::SetButtonImage(uint32_t toolId, const char* image) {
  CAD_ToolControlStruct* r = FindByTool(toolId);
  // The test for a button matters because kToolBitmapOrUser is also the kind of user labels, which
  // have no image.
  if (!r || !r->Button) return -1;
  std::string name = Bounded(image);
  if (r->Kind == kToolIcon) {
    // The record owns the image, so the old one is freed before its handle is overwritten. If the
    // new name is not found the button ends up without an image, and the result is still 0.
    if (r->Icon) DestroyIcon(r->Icon);
    r->Icon = LoadNamedIcon(name.c_str());
    r->Button->SetIcon(r->Icon);
    return 0;
  }
  if (r->Kind == kToolBitmapOrUser) {
    if (r->Bitmap) DeleteObject(r->Bitmap);
    r->Bitmap = LoadNamedBitmap(name.c_str());
    r->Button->SetBitmap(r->Bitmap);
    return 0;
  }
  return -1;
}

// Finds the control by its window, since those made with a callback share the window id 0. Returns
// 0 when the control is not of this bar or the notification is not the one its kind waits for;
// otherwise the answer of the callback or of the command.
int CPluginToolBar::OnControlCommand(UINT id, UINT code, HWND sender) {
  CAD_ToolControlStruct* r = FindByWindow(sender);
  if (!r) return 0;
  bool fire = false;
  switch (r->Kind) {
    // Kinds are shared between controls and labels, so the Edit pointer, and Button below,
    // separates a field from a prompt label of the same kind.
    case kToolTextOrPrompt: fire = r->Edit && code == EN_KILLFOCUS; break;
    case kToolPushOrError:
    case kToolBitmapOrUser:
    case kToolIcon: fire = r->Button != nullptr; break;
    case kToolComboList: fire = code == CBN_SELCHANGE; break;
    case kToolComboEdit:
      if (code == CBN_SELCHANGE) {
        // The edit field shows the chosen entry only after this notification.
        PostMessage(WM_COMMAND, MAKEWPARAM(id, kComboTextShown), reinterpret_cast<LPARAM>(sender));
        // The posted message comes back by way of OnCommand and the frame with the code
        // kComboTextShown, and the callback then runs once the new text can be read.
        return 0;
      }
      fire = code == kComboTextShown || code == CBN_KILLFOCUS;
      break;
    default: break;
  }
  if (!fire) return 0;
  // The callback may add controls: what it needs is taken first.
  APP_ToolCallback callback = r->Callback;
  uint32_t command = r->CommandId;
  int answer = 1;
  if (callback) answer = callback(0, 0, 0);
  // When a control has both, the command runs after the callback and its answer replaces the
  // callback's.
  if (command) answer = ShellControl.ExecCommand(static_cast<int>(command), 0, 0);
  return answer;
}

// Answers the tip window's request for a text. The control is found by testing the cursor against
// the tool areas, and its prompt goes to the status bar at the same time. FALSE leaves the request
// to others, when no control is hit or there is no text.
BOOL CPluginToolBar::OnNotify(WPARAM, LPARAM lp, LRESULT* result) {
  NMHDR* n = reinterpret_cast<NMHDR*>(lp);
  if (!n || (n->code != TTN_NEEDTEXTA && n->code != TTN_NEEDTEXTW)) return FALSE;
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(m_hWnd, &cursor);
  const CAD_ToolControlStruct* hit = nullptr;
  for (const CAD_ToolControlStruct& r : m_controls) {
    RECT area;
    if (m_tips.GetToolRect(m_hWnd, r.ToolId, &area) && PtInRect(&area, cursor)) {
      hit = &r;
      break;
    }
  }
  if (!hit) return FALSE;
  // A tip set with CLI_SetToolTips comes before the one belonging to the command.
  const char* base = hit->Tip ? hit->Tip : APP_GetCommandTip(static_cast<long>(hit->CommandId));
  if (!base || !*base) return FALSE;
  int alt = 0, shift = 0, ctrl = 0;
  unsigned key = 0;
  // The key is looked up only if the setting asks for it and the control has a command; a result
  // of 0 from CLI_GetAccelKey means a key was found and the variables are filled.
  bool accel = APP_ShowAccelInTips && hit->CommandId && CLI_GetAccelKey(hit->CommandId, &alt, &shift, &ctrl, &key) == 0;
  char tip[160];
  APP_ComposeTip(base, accel, alt, shift, ctrl, key, tip, sizeof tip);
  APP_AnswerTip(n, tip);
  if (CMainFrame* f = Frame()) {
    if (hit->Prompt)
      f->m_statusBar.SetPrompt(hit->Prompt);
    else
      f->m_statusBar.ShowCommandHelp(hit->CommandId);
  }
  *result = 0;
  return TRUE;
}

// The frame passes such messages on to APP_DispatchToolCommand, which looks for the sender in
// every tool bar. Without a frame window the answer is FALSE and the message counts as not
// handled.
BOOL CPluginToolBar::OnCommand(WPARAM wp, LPARAM lp) {
  // The controls' notifications go to the frame the bar belongs to.
  if (m_pDockSite && m_pDockSite->m_hWnd) {
    ::SendMessageA(m_pDockSite->m_hWnd, WM_COMMAND, wp, lp);
    return TRUE;
  }
  return FALSE;
}

LRESULT CPluginToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      // The tip window sees no mouse messages of its own accord, so they are relayed to it here;
      // the break then lets the tool bar handle them as usual.
      MSG m{m_hWnd, msg, wp, lp, 0, {0, 0}};
      m_tips.RelayEvent(&m);
      break;
    }
    case WM_WINDOWPOSCHANGED: {
      // The base class goes first so that the bar has its new place and size when Relayout moves
      // the controls.
      LRESULT r = CToolBar::WindowProc(msg, wp, lp);
      const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      Relayout();
      // A hidden bar is reported to the plug-ins through the hook, except while APP_DeleteToolBars
      // is at work.
      if (pos && (pos->flags & SWP_HIDEWINDOW) && !g_deleting) APP_CallCustmHook("TKMD_CustmTbarClose");
      return r;
    }
    default: break;
  }
  return CToolBar::WindowProc(msg, wp, lp);
}

// ---- Dialog bar ---------------------------------------------------------------------

LRESULT CPluginDialogBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The plug-in's procedure sees every message first, and a non-zero answer ends it there. Zero
  // passes the message on to the target and the class library.
  if (m_proc)
    if (LRESULT r = m_proc(m_hWnd, msg, wp, lp)) return r;
  // With a target, commands do not reach the dialog bar's own handling: the low word is the
  // control id, the high word the notification code.
  if (msg == WM_COMMAND && m_target) return m_target->OnCmdMsg(LOWORD(wp), HIWORD(wp), nullptr);
  if (msg == WM_WINDOWPOSCHANGED) {
    LRESULT r = CDialogBar::WindowProc(msg, wp, lp);
    const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
    if (pos && (pos->flags & SWP_HIDEWINDOW) && !g_deleting) APP_CallCustmHook("TKMD_CustmTbarClose");
    return r;
  }
  return CDialogBar::WindowProc(msg, wp, lp);
}

// ---- The list -----------------------------------------------------------------------

CAD_ToolBarEntryStruct* APP_FindToolBar(LONG barId) {
  std::vector<CAD_ToolBarEntryStruct>& list = Entries();
  // Ids are indexes, so a range test is the whole search. The entry found may still be a dialog
  // bar, and the pointer is good until the next bar is made.
  if (barId < 0 || static_cast<size_t>(barId) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(barId)];
}

int APP_CountToolBars() { return static_cast<int>(Entries().size()); }

void APP_DeleteToolBars() {
  g_deleting = true;
  std::vector<CAD_ToolBarEntryStruct> list;
  // The list is emptied before the first bar is deleted, so that a lookup made by messages during
  // the deletion finds no bar instead of one half destroyed.
  list.swap(Entries());
  for (CAD_ToolBarEntryStruct& e : list) {
    // An entry holds either a tool bar or a dialog bar; the other pointer is null.
    delete e.ToolBar;
    delete e.DialogBar;
  }
  g_deleting = false;
  g_nextToolId = kFirstToolId;
}

// ---- Making bars ----------------------------------------------------------------------

LONG CLI_CreateToolbar(char* title, unsigned short dock, int, int, char* fontName, int fontSize, int) {
  CMainFrame* f = Frame();
  if (!f) return -1;
  // The id is the index the entry will get at the end. The entry is added only once the window
  // exists, so a failed attempt leaves no gap and the next bar takes the same id.
  LONG id = static_cast<LONG>(Entries().size());
  CPluginToolBar* bar = new CPluginToolBar;
  if (!bar->Create(f, kPluginBarWindowId + static_cast<UINT>(id), fontName, fontSize)) {
    delete bar;
    return -1;
  }
  bar->EnableDocking(0);
  bar->SetWindowText(Bounded(title).c_str());
  if (UINT side = DockBarOf(dock)) f->DockControlBar(bar, side);
  f->RecalcLayout();
  Entries().push_back({bar, nullptr, id, 0, dock});
  return id;
}

// In style the sides are bits that may be combined and say where the bar may dock, while dock is
// the one side it is put on at first. Without any side bit all sides are allowed. A bar that is
// not dockable is created visible at once.
LONG APP_CreateDialogBar(const char* title, unsigned short dock, DWORD style, HINSTANCE module, LPCSTR templateName,
                         APP_DialogBarProc proc, CWnd* target) {
  CMainFrame* f = Frame();
  if (!f || !templateName) return -1;
  DWORD barStyle = 0, docking = 0;
  if (style & kDockTop) barStyle |= CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, docking |= CBRS_ALIGN_TOP;
  if (style & kDockLeft) barStyle |= CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, docking |= CBRS_ALIGN_LEFT;
  if (style & kDockRight) barStyle |= CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT, docking |= CBRS_ALIGN_RIGHT;
  if (style & kDockBottom) barStyle |= CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP, docking |= CBRS_ALIGN_BOTTOM;
  if (!docking) barStyle = CBRS_FLYBY, docking = CBRS_ALIGN_ANY;
  if (!(style & kDialogBarDockable)) barStyle |= WS_VISIBLE;
  LONG id = static_cast<LONG>(Entries().size());
  CPluginDialogBar* bar = new CPluginDialogBar;
  HINSTANCE before = AfxGetResourceHandle();
  // The dialog template is searched in the current resource module, so the plug-in's module is set
  // for the creation alone. The old one is put back before the result is tested, which covers the
  // failure too.
  AfxSetResourceHandle(module);
  BOOL made = bar->Create(f, templateName, barStyle, kPluginBarWindowId + static_cast<UINT>(id));
  AfxSetResourceHandle(before);
  if (!made) {
    delete bar;
    return -1;
  }
  if (style & kDialogBarDockable) bar->EnableDocking(docking);
  bar->SetWindowText(Bounded(title).c_str());
  if (style & kDialogBarDockable)
    if (UINT side = DockBarOf(dock)) f->DockControlBar(bar, side);
  // Set after the window is made and docked, so the plug-in's procedure does not see the messages
  // sent during creation.
  bar->m_proc = proc;
  bar->m_target = target;
  f->RecalcLayout();
  Entries().push_back({nullptr, bar, id, 0, dock});
  return id;
}

// The name is read as text, so a template known by its number has to go through the overload with
// templateId.
LONG CLI_CreateDialogbar(char* title, unsigned short dock, DWORD style, HINSTANCE module, char* templateName,
                         APP_DialogBarProc proc) {
  if (!templateName) return -1;
  std::string name = Bounded(templateName);
  return APP_CreateDialogBar(title, dock, style, module, name.c_str(), proc, nullptr);
}

LONG CLI_CreateDialogbar(char* title, unsigned short dock, DWORD style, HINSTANCE module, unsigned templateId,
                         APP_DialogBarProc proc) {
  // A resource number has 16 bits, so higher bits are dropped: 0x10065 becomes 0x65, that is 101.
  return APP_CreateDialogBar(title, dock, style, module, MAKEINTRESOURCEA(templateId & 0xFFFFu), proc, nullptr);
}

// With a target instead of a procedure, the bar's commands go to the target's OnCmdMsg.
LONG CLI_CreateDialogbar(char* title, unsigned short dock, DWORD style, HINSTANCE module, char* templateName,
                         CWnd* target) {
  if (!templateName) return -1;
  std::string name = Bounded(templateName);
  return APP_CreateDialogBar(title, dock, style, module, name.c_str(), nullptr, target);
}

LONG CLI_CreateDialogbar(char* title, unsigned short dock, DWORD style, HINSTANCE module, unsigned templateId,
                         CWnd* target) {
  return APP_CreateDialogBar(title, dock, style, module, MAKEINTRESOURCEA(templateId & 0xFFFFu), nullptr, target);
}

// ---- Adding controls ------------------------------------------------------------------

LONG CLI_CreateToolText(LONG bar, int width, int height, LONG flags, int length, APP_ToolCallback callback) {
  return AddToBar(bar, [&](CPluginToolBar* b, int n) { b->AddText(n, width, height, flags, length, callback); });
}

// The window id is 0 here; the button is recognised by its window, not by its id.
LONG CLI_CreateToolButton(LONG bar, int width, int height, char* text, APP_ToolCallback callback) {
  return AddToBar(bar, [&](CPluginToolBar* b, int n) { b->AddButton(n, width, height, text, 0, callback); });
}

LONG CLI_CreateToolButton(LONG bar, int width, int height, char* text, unsigned commandId) {
  return AddToBar(bar, [&](CPluginToolBar* b, int n) { b->AddButton(n, width, height, text, commandId, nullptr); });
}

LONG CLI_CreateToolImageButton(LONG bar, int width, int height, unsigned style, char* image,
                               APP_ToolCallback callback) {
  return AddToBar(bar,
                  [&](CPluginToolBar* b, int n) { b->AddImageButton(n, width, height, style, image, 0, callback); });
}

LONG CLI_CreateToolImageButton(LONG bar, int width, int height, unsigned style, char* image, unsigned commandId) {
  return AddToBar(
      bar, [&](CPluginToolBar* b, int n) { b->AddImageButton(n, width, height, style, image, commandId, nullptr); });
}

LONG CLI_CreateToolCombo(LONG bar, int width, int height, APP_ToolCallback callback) {
  return AddToBar(bar, [&](CPluginToolBar* b, int n) { b->AddCombo(n, width, height, CBS_DROPDOWNLIST, callback); });
}

LONG CLI_CreateToolComboEdit(LONG bar, int width, int height, APP_ToolCallback callback) {
  return AddToBar(bar, [&](CPluginToolBar* b, int n) { b->AddCombo(n, width, height, CBS_DROPDOWN, callback); });
}

LONG CLI_CreateToolPromptLabel(LONG bar, int width, int height) {
  // Of the flags 145 = 128 + 16 + 1, AddLabel tests only the 16, which gives the sunken edge; the
  // text stays left-aligned.
  return AddToBar(bar, [&](CPluginToolBar* b, int n) { b->AddLabel(n, width, height, kToolTextOrPrompt, 145, 0); });
}

LONG CLI_CreateToolErrorLabel(LONG bar, int width, int height) {
  return AddToBar(bar, [&](CPluginToolBar* b, int n) { b->AddLabel(n, width, height, kToolPushOrError, 145, 0); });
}

LONG CLI_CreateToolUserLabel(LONG bar, int width, int height, unsigned flags, unsigned length) {
  // Limited while still unsigned: a length above the range of int would turn negative in the cast,
  // and NewBuffer would then take the default size instead of the largest one.
  int size = length > static_cast<unsigned>(kToolBufferLimit) ? kToolBufferLimit : static_cast<int>(length);
  return AddToBar(bar,
                  [&](CPluginToolBar* b, int n) { b->AddLabel(n, width, height, kToolBitmapOrUser, flags, size); });
}

void CLI_CreateToolSeparator(LONG bar) {
  // The number is used up although it is not returned: after a text field 0 and a separator 1, the
  // next button is control 2.
  AddToBar(bar, [](CPluginToolBar* b, int n) { b->AddSeparator(n); });
}

// ---- Controls by bar id and control number ----------------------------------------------

int CLI_GetToolId(LONG bar, LONG control) {
  CAD_ToolControlStruct* r = ControlOf(bar, control);
  return r ? static_cast<int>(r->ToolId) : -1;
}

namespace {
CComboBox* ComboOf(LONG bar, LONG control) {
  CAD_ToolControlStruct* r = ControlOf(bar, control);
  return r ? r->Combo : nullptr;
}
}  // namespace

void CLI_ToolComboAddString(LONG bar, LONG control, char* text) {
  if (CComboBox* c = ComboOf(bar, control)) c->AddString(Bounded(text).c_str());
}
void CLI_ToolComboDelString(LONG bar, LONG control, int index) {
  if (CComboBox* c = ComboOf(bar, control)) c->Send(CB_DELETESTRING, static_cast<WPARAM>(index));
}
void CLI_ToolComboClearString(LONG bar, LONG control) {
  if (CComboBox* c = ComboOf(bar, control)) c->ResetContent();
}
// Both kinds of combo box are the same class with the same list messages, so these three names
// lead to the functions above.
void CLI_ToolComboEditAddString(LONG bar, LONG control, char* text) { CLI_ToolComboAddString(bar, control, text); }
void CLI_ToolComboEditDelString(LONG bar, LONG control, int index) { CLI_ToolComboDelString(bar, control, index); }
void CLI_ToolComboEditClearString(LONG bar, LONG control) { CLI_ToolComboClearString(bar, control); }

// The result points to the buffer of the record: it stays the bar's, is overwritten by the next
// call for the same control and is gone once the bars are deleted. Null for a control that is not
// a combo box.
char* CLI_ToolComboEditGetText(LONG bar, LONG control) {
  CAD_ToolControlStruct* r = ControlOf(bar, control);
  if (!r || !r->Combo || !r->Text || r->TextSize <= 0) return nullptr;
  // The control's text, cut to the buffer on a character boundary.
  int n = GetWindowTextLengthA(r->Window);
  // One byte more than the length, for the closing NUL, and never an empty buffer.
  std::string all(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  GetWindowTextA(r->Window, &all[0], n + 1);
  sjis::CopyBounded(r->Text, static_cast<size_t>(r->TextSize), all.c_str());
  return r->Text;
}

int CLI_SetToolUserLabel(LONG bar, LONG control, char* text, DWORD colour) {
  CAD_ToolControlStruct* r = ControlOf(bar, control);
  if (r && r->Label) {
    SetLabelColour(r->Label, static_cast<COLORREF>(colour));
    // A user label's text is cut to the length it was created with. Prompt and error labels have
    // no buffer; a text given to them lasts until APP_RefreshToolLabels writes the shell's text
    // again.
    if (r->Text) {
      sjis::CopyBounded(r->Text, static_cast<size_t>(r->TextSize), text ? text : "");
      r->Label->SetWindowText(r->Text);
    } else {
      r->Label->SetWindowText(Bounded(text).c_str());
    }
  }
  return -1;
}

namespace {
HWND WindowOf(LONG bar, LONG control) {
  CAD_ToolControlStruct* r = ControlOf(bar, control);
  return r ? r->Window : nullptr;
}
}  // namespace

HWND CLI_GetToolButtonHwnd(LONG bar, LONG control) { return WindowOf(bar, control); }
HWND CLI_GetToolComboHwnd(LONG bar, LONG control) { return WindowOf(bar, control); }
HWND CLI_GetToolComboEditHwnd(LONG bar, LONG control) { return WindowOf(bar, control); }
// These forms return the window handle itself in the type char*; it is not a text and must be
// neither read nor freed.
char* CLI_GetToolButtonHwnd2(LONG bar, LONG control) { return reinterpret_cast<char*>(WindowOf(bar, control)); }
char* CLI_GetToolComboHwnd2(LONG bar, LONG control) { return reinterpret_cast<char*>(WindowOf(bar, control)); }
char* CLI_GetToolComboEditHwnd2(LONG bar, LONG control) { return reinterpret_cast<char*>(WindowOf(bar, control)); }

void CLI_SetToolControlVisible(LONG bar, LONG control, int show) {
  // The pair of bar and number is turned into the tool id and the work is left to the overload by
  // tool id, as in the functions that follow.
  if (CAD_ToolControlStruct* r = ControlOf(bar, control)) CLI_SetToolControlVisible(static_cast<int>(r->ToolId), show);
}

int CLI_GetToolControlVisible(LONG bar, LONG control) {
  CAD_ToolControlStruct* r = ControlOf(bar, control);
  return r ? CLI_GetToolControlVisible(static_cast<int>(r->ToolId)) : -1;
}

int CLI_SetToolButtonImage(LONG bar, LONG control, char* image) {
  CAD_ToolControlStruct* r = ControlOf(bar, control);
  return r ? CLI_SetToolButtonImage(static_cast<int>(r->ToolId), image) : -1;
}

int CLI_SetToolTips(LONG bar, LONG control, char* prompt, char* tip) {
  CAD_ToolControlStruct* r = ControlOf(bar, control);
  return r ? CLI_SetToolTips(static_cast<int>(r->ToolId), prompt, tip) : 0;
}

// ---- Controls by tool id or command id ------------------------------------------------

HWND CLI_GetToolControlHwnd(int toolId) {
  CAD_ToolControlStruct* r = nullptr;
  return BarWithTool(static_cast<uint32_t>(toolId), &r) ? r->Window : nullptr;
}

char* CLI_GetToolControlHwnd2(int toolId) { return reinterpret_cast<char*>(CLI_GetToolControlHwnd(toolId)); }

void CLI_SetToolControlVisible(int toolId, int show) {
  if (CPluginToolBar* b = BarWithTool(static_cast<uint32_t>(toolId), nullptr))
    b->SetControlVisible(static_cast<uint32_t>(toolId), show);
}

int CLI_GetToolControlVisible(int toolId) {
  CAD_ToolControlStruct* r = nullptr;
  return BarWithTool(static_cast<uint32_t>(toolId), &r) ? r->Visible : -1;
}

void CLI_SetToolControlMask(int toolId, int enable) {
  CAD_ToolControlStruct* r = nullptr;
  if (!BarWithTool(static_cast<uint32_t>(toolId), &r)) return;
  EnableWindow(r->Window, enable ? TRUE : FALSE);
  // The state is also kept in the record, because APP_GetToolButtonEnabled answers from there and
  // does not ask the window.
  r->Enabled = enable;
}

// Stops at the first control with this command in the order the bars were made; further ones keep
// their state.
void CLI_SetToolButtonMask(int commandId, int enable) {
  for (CAD_ToolBarEntryStruct& e : Entries())
    if (e.ToolBar)
      if (CAD_ToolControlStruct* r = e.ToolBar->FindByCommand(static_cast<uint32_t>(commandId))) {
        EnableWindow(r->Window, enable ? TRUE : FALSE);
        r->Enabled = enable;
        return;
      }
}

int CLI_SetToolButtonImage(int toolId, char* image) {
  CPluginToolBar* b = BarWithTool(static_cast<uint32_t>(toolId), nullptr);
  return b ? b->SetButtonImage(static_cast<uint32_t>(toolId), image) : -1;
}

// Both texts are replaced together, so null or empty for one of them clears it, and the status bar
// or tip then shows the command's own text again.
int CLI_SetToolTips(int toolId, char* prompt, char* tip) {
  CAD_ToolControlStruct* r = nullptr;
  if (!BarWithTool(static_cast<uint32_t>(toolId), &r)) return 0;
  delete[] r->Prompt;
  delete[] r->Tip;
  r->Prompt = Duplicate(prompt);
  r->Tip = Duplicate(tip);
  return 1;
}

int APP_GetToolButtonEnabled(unsigned commandId) {
  for (CAD_ToolBarEntryStruct& e : Entries())
    if (e.ToolBar)
      if (CAD_ToolControlStruct* r = e.ToolBar->FindByCommand(commandId)) return r->Enabled;
  // -1 means that no tool bar has a control for the command, as distinct from 0 for a disabled
  // one.
  return -1;
}

// ---- Bars -----------------------------------------------------------------------------

void CLI_SetToolVisible(LONG bar, int show) {
  CPluginToolBar* b = ToolBarOf(bar);
  CMainFrame* f = Frame();
  if (b && f) f->ShowControlBar(b, show ? TRUE : FALSE, FALSE);
}

int CLI_GetToolVisible(LONG bar) {
  CPluginToolBar* b = ToolBarOf(bar);
  if (!b) return -1;
  return b->IsWindowVisible() ? 1 : 0;
}

// For a docked bar row counts from 1 away from the frame's edge and pos is the offset along it.
// For a floating bar dock is 0, and row and pos are the left and top edges in the frame's client
// coordinates. Each of the three pointers may be null; on -1 none is written.
int CLI_GetToolBarPosition(LONG bar, int* dock, int* row, int* pos) {
  CPluginToolBar* b = ToolBarOf(bar);
  CMainFrame* f = Frame();
  if (!b || !f) return -1;
  RECT r{};
  // A floating bar is measured by the small frame around it, since that is the window the user
  // sees moving.
  HWND outer = b->m_pFloatFrame && b->m_pFloatFrame->m_hWnd ? b->m_pFloatFrame->m_hWnd : b->m_hWnd;
  ::GetWindowRect(outer, &r);
  POINT a{r.left, r.top}, z{r.right, r.bottom};
  ScreenToClient(f->m_hWnd, &a);
  ScreenToClient(f->m_hWnd, &z);
  DWORD s = b->GetBarStyle();
  int d = 0, rw = a.x, p = a.y;
  if (!b->m_pFloatFrame) {
    if (s & CBRS_ALIGN_TOP)
      d = kDockTop;
    else if (s & CBRS_ALIGN_BOTTOM)
      d = kDockBottom;
    else if (s & CBRS_ALIGN_LEFT)
      d = kDockLeft;
    else if (s & CBRS_ALIGN_RIGHT)
      d = kDockRight;
  }
  if (d == kDockTop || d == kDockBottom) {
    int h = b->CalcFixedLayout(FALSE, TRUE).cy;
    // The middle of the bar is divided by its height, which tolerates small shifts: a bar 26 high
    // from 26 to 52 has its middle at 39, and 39 / 26 + 1 = 2.
    rw = h > 0 ? (a.y + z.y) / 2 / h + 1 : 1;
    p = a.x;
  } else if (d == kDockLeft || d == kDockRight) {
    int w = b->CalcFixedLayout(FALSE, FALSE).cx;
    rw = w > 0 ? (a.x + z.x) / 2 / w + 1 : 1;
    p = a.y;
  }
  // A docked bar that lies before the client area's origin can come out at 0 or less and is
  // reported as row 1.
  if (d != 0 && rw < 1) rw = 1;
  if (dock) *dock = d;
  if (row) *row = rw;
  if (pos) *pos = p;
  return 0;
}

// The counterpart of CLI_GetToolBarPosition with the same meaning of row and pos. An unknown dock
// value or a row below 1 is refused before anything moves, and for a floating bar this applies to
// the x position too.
int CLI_SetToolBarPosition(LONG bar, int dock, int row, int pos) {
  CPluginToolBar* b = ToolBarOf(bar);
  CMainFrame* f = Frame();
  if (!b || !f) return -1;
  UINT side = DockBarOf(dock);
  if ((dock != 0 && side == 0) || row < 1) return -1;
  if (side) {
    RECT r;
    if (dock == kDockTop || dock == kDockBottom) {
      CSize s = b->CalcFixedLayout(FALSE, TRUE);
      // Row 2 of a bar 26 high covers 26 to 52, so reading the position back gives row 2 again.
      r = RECT{pos, (row - 1) * s.cy, pos + s.cx, row * s.cy};
    } else {
      CSize s = b->CalcFixedLayout(FALSE, FALSE);
      r = RECT{(row - 1) * s.cx, pos, row * s.cx, pos + s.cy};
    }
    POINT a{r.left, r.top}, z{r.right, r.bottom};
    // Docking and floating both take screen coordinates, while the rectangle was built in those of
    // the frame's client area.
    ClientToScreen(f->m_hWnd, &a);
    ClientToScreen(f->m_hWnd, &z);
    RECT screen{a.x, a.y, z.x, z.y};
    f->DockControlBar(b, side, &screen);
  } else {
    POINT at{row, pos};
    ClientToScreen(f->m_hWnd, &at);
    f->FloatControlBar(b, CPoint(at.x, at.y));
  }
  f->RecalcLayout();
  return 0;
}

void CLI_RedrawToolbar() {}

// ---- The main frame's own bars ----------------------------------------------------------

namespace {
void ShowBars(std::initializer_list<CControlBar*> bars, int show) {
  CMainFrame* f = Frame();
  if (!f) return;
  for (CControlBar* b : bars) f->ShowControlBar(b, show ? TRUE : FALSE, FALSE);
}
}  // namespace

void CLI_StatusBarVisible(int show) {
  if (CMainFrame* f = Frame()) ShowBars({&f->m_statusBar, &f->m_progressBar}, show);
}
void CLI_SystemMenuVisible(int show) {
  if (CMainFrame* f = Frame()) ShowBars({&f->m_systemBar, &f->m_layerBar}, show);
}
void CLI_PositionBoxVisible(int show) {
  if (CMainFrame* f = Frame()) ShowBars({&f->m_positionBox, &f->m_paramBox}, show);
}
void CLI_CoordinateBoxVisible(int show) {
  if (CMainFrame* f = Frame()) ShowBars({&f->m_coordinateBox}, show);
}
void CLI_PersonalBoxVisible(int show) {
  if (CMainFrame* f = Frame()) ShowBars({&f->m_personalBox}, show);
}
// The main bar is only hidden, not destroyed; the frame keeps the object.
void CLI_DeleteToolBar() {
  if (CMainFrame* f = Frame()) ShowBars({&f->m_mainBar}, 0);
}

// The bits say what to hide, and nothing is ever shown by this call. Each bar group has its own
// hexadecimal digit: 0x101 hides the main bar and the status bars. 0 hides all six groups and -1
// changes nothing.
void CLI_SetWindowStyle(int mask) {
  if (mask == -1) return;
  bool all = mask == 0;
  if (all || (mask & 0x100)) CLI_DeleteToolBar();
  if (all || (mask & 0x1)) CLI_StatusBarVisible(0);
  if (all || (mask & 0x10)) CLI_SystemMenuVisible(0);
  if (all || (mask & 0x1000)) CLI_PositionBoxVisible(0);
  if (all || (mask & 0x10000)) CLI_CoordinateBoxVisible(0);
  if (all || (mask & 0x100000)) CLI_PersonalBoxVisible(0);
}

// ---- Called by the frame, the shell control and the shut-down -----------------------------

int APP_DispatchToolCommand(unsigned short id, unsigned short code, HWND control) {
  // The list is read anew by index in each round, because a callback may create a bar and so move
  // the entries; an iterator would then be invalid.
  for (size_t i = 0; i < Entries().size(); ++i)
    if (CPluginToolBar* b = Entries()[i].ToolBar)
      if (b->OnControlCommand(id, code, control)) return 1;
  return 0;
}

// Tells by the window alone whether it is a control placed on a tool bar; controls of dialog bars
// are not known here.
bool APP_IsToolControl(HWND window) {
  if (!window) return false;
  for (CAD_ToolBarEntryStruct& e : Entries())
    if (e.ToolBar && e.ToolBar->FindByWindow(window)) return true;
  return false;
}

void APP_RefreshToolLabels(short kind) {
  // Kind 1 shows the prompt in black and kind 2 the error text in red; another kind blanks its
  // labels.
  const char* text = kind == 1 ? ShellControl.GetShownPrompt() : kind == 2 ? ShellControl.GetErrorText() : "";
  COLORREF colour = kind == 1 ? RGB(0, 0, 0) : RGB(255, 0, 0);
  for (CAD_ToolBarEntryStruct& e : Entries()) {
    if (!e.ToolBar) continue;
    // Text fields and push buttons share these kind numbers, so the Label pointer decides which
    // records are touched.
    for (const CAD_ToolControlStruct& r : e.ToolBar->Controls())
      if (r.Kind == kind && r.Label) {
        // The colour is set before the text, so that the repaint for the new text already uses it.
        SetLabelColour(r.Label, colour);
        r.Label->SetWindowText(text);
      }
  }
}
