/*
 * Builds the frame's command tool bars, answers their tool tips and saves and restores where the
 * bars stand. A bar's Build creates the window, sets the picture and button sizes and only then
 * inserts buttons. Each inserted button gets a record tying its command to a picture, and the
 * records decide which pictures are shared, when one is deleted and which tips the bar answers.
 * Docking changes arrive later through WindowProc, which resets the row count, and CalcFixedLayout
 * turns that count into a bar size. Tip text is composed in bytes and converted to wide characters
 * only when the control asks for them.
 */
#include "core/shell/toolbars.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/database/custmdata.h"
#include "core/dialogs/commandtext.h"
#include "core/shell/dialogbars.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/menumask.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/resource.h"

// Written by CCommandToolBar::WindowProc: 1 when the bar was last laid out as a single row or
// column, 0 when it floats or is wrapped into several columns.
int32_t APP_PersonalSingleLine = 0;

namespace {

// Serves both as the command and as the picture resource of a slot without a command.
constexpr UINT kEmptySlot = 99;
// Loaded instead when a requested picture resource or a caller's bitmap handle cannot be used.
constexpr UINT kMissingPicture = 169;
constexpr int kSeparatorExtent = 8;  // as the tool-bar control lays separators out
constexpr int kBorder = 2;

// The tip buffers all command bars share.
char g_tipText[80];
wchar_t g_tipWide[80];

HINSTANCE CoreInstance() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_hInstance : nullptr;
}

// Appends text to out within size bytes, cut on a character boundary.
void Append(char* out, size_t size, const char* text) {
  size_t used = std::strlen(out);
  // One byte must stay for the terminator: with 79 characters in an 80-byte buffer nothing more
  // fits.
  if (used + 1 >= size) return;
  sjis::CopyBounded(out + used, size - used, text);
}

}  // namespace

// Null for a key the table does not name; APP_ComposeTip then leaves the name out and still closes
// the parenthesis.
const char* APP_TipKeyName(UINT key) {
  for (int i = 0; i < CAD_KeyNameCount; ++i)
    if (CAD_KeyNameTable[i].Key == key) return CAD_KeyNameTable[i].Name;
  return nullptr;
}

// Builds the tip in out, for example "Open" with ctrl set and a key named "O" gives "Open
// (Ctrl+O)". Every piece is bounded by size, so a long text loses its tail, possibly including the
// closing parenthesis. A null shortText counts as empty.
void APP_ComposeTip(const char* shortText, bool hasAccel, int alt, int shift, int ctrl, UINT key, char* out,
                    size_t size) {
  if (!out || size == 0) return;
  sjis::CopyBounded(out, size, shortText ? shortText : "");
  if (!hasAccel) return;
  Append(out, size, " (");
  if (alt) Append(out, size, "Alt+");
  if (shift) Append(out, size, "Shift+");
  if (ctrl) Append(out, size, "Ctrl+");
  if (const char* name = APP_TipKeyName(key)) Append(out, size, name);
  Append(out, size, ")");
}

void APP_CommandTipText(UINT cmd, char* out, size_t size) {
  int alt = 0, shift = 0, ctrl = 0;
  unsigned key = 0;
  // CLI_GetAccelKey returns 0 when it found a key. With accelerator tips switched off it is not
  // called at all, and the zeros set above are passed on unused.
  bool accel = APP_ShowAccelInTips && CLI_GetAccelKey(cmd, &alt, &shift, &ctrl, &key) == 0;
  APP_ComposeTip(APP_GetCommandTip(static_cast<long>(cmd)), accel, alt, shift, ctrl, key, out, size);
}

// The tip structure receives a pointer into a shared static buffer, not a copy, so the text holds
// only until the next tip of the same kind is answered. Other notification codes are left
// untouched.
void APP_AnswerTip(NMHDR* n, const char* text) {
  if (!n) return;
  if (n->code == TTN_NEEDTEXTA) {
    sjis::CopyBounded(g_tipText, sizeof g_tipText, text ? text : "");
    reinterpret_cast<NMTTDISPINFOA*>(n)->lpszText = g_tipText;
  } else if (n->code == TTN_NEEDTEXTW) {
    std::string utf8 = enc::Cp932ToUtf8(text ? text : "");
    size_t w = 0;
    // Decodes UTF-8 by hand, one wide character per code point, which is enough because CP932 maps
    // into the 16-bit range. The limit leaves room for the terminator, so at most 79 characters
    // are stored.
    for (size_t i = 0; i < utf8.size() && w + 1 < sizeof g_tipWide / sizeof g_tipWide[0];) {
      unsigned char c = static_cast<unsigned char>(utf8[i]);
      int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // The mask strips the length bits of the lead byte. For E3 81 82, len is 3 and the mask
      // 0x0F, giving 3; the two following bytes add six bits each: 3, then 0xC1, then 0x3042.
      uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
      for (int k = 1; k < len && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
      g_tipWide[w++] = static_cast<wchar_t>(cp);
      i += static_cast<size_t>(len);
    }
    g_tipWide[w] = 0;
    reinterpret_cast<NMTTDISPINFOW*>(n)->lpszText = g_tipWide;
  }
}

// ---- Caption-less tool bar -----------------------------------------------------

LRESULT CCaptionlessToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = CToolBar::WindowProc(msg, wp, lp);
  // Acts only on a bar that sits in a floating frame of its own, not in a dock site.
  if (msg == WM_CHILDACTIVATE && m_pFloatFrame && m_pFloatFrame->m_hWnd && m_pFloatFrame != m_pDockSite) {
    HWND f = m_pFloatFrame->m_hWnd;
    LONG style = GetWindowLongA(f, GWL_STYLE);
    LONG bare = style & ~static_cast<LONG>(WS_CAPTION | WS_SYSMENU);
    // Once the caption bits are gone this test fails, so later activations do not fit the frame
    // again. FitBar must follow the style change, as it works on the frame without its caption.
    if (bare != style) {
      SetWindowLongA(f, GWL_STYLE, bare);
      static_cast<CFloatFrame*>(m_pFloatFrame)->FitBar();
    }
  }
  return r;
}

// ---- Command tool bar ------------------------------------------------------------

CCommandToolBar::CCommandToolBar() { m_records.reserve(10); }

namespace {
// A picture made from a caller's handle wraps that handle only: the caller
// (the personal box's image cache) keeps it for later buttons, so the bar
// lets it go without deleting it.
void DropPicture(CBitmap* bm, HBITMAP given) {
  // The CBitmap destructor deletes a handle it still holds, so Detach has to come first. Pictures
  // loaded from resources have a null given and are deleted along with their bitmap.
  if (given && bm->GetSafeHandle() == given) bm->Detach();
  delete bm;
}
}  // namespace

CCommandToolBar::~CCommandToolBar() {
  // Each picture once, however many records share it.
  for (;;) {
    auto it = std::find_if(m_records.begin(), m_records.end(), [](const ButtonRecord& r) { return r.Bitmap; });
    if (it == m_records.end()) break;
    CBitmap* bm = it->Bitmap;
    DropPicture(bm, it->Handle);
    // Clearing the pointer in every sharing record prevents a second delete and is also what lets
    // the outer loop end.
    for (ButtonRecord& r : m_records)
      if (r.Bitmap == bm) r.Bitmap = nullptr;
  }
  m_records.clear();
}

BOOL CCommandToolBar::Create(CWnd* parent, UINT id) {
  if (!CToolBar::Create(parent, WS_CHILD | WS_VISIBLE, id)) return FALSE;
  SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_BORDER_3D | CBRS_BORDER_ANY);
  LONG ws = GetWindowLongA(m_hWnd, GWL_STYLE);
  SetWindowLongA(m_hWnd, GWL_STYLE, ws | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS);
  return TRUE;
}

int CCommandToolBar::SetBitmapSize(int cx, int cy) {
  return static_cast<int>(Ctl(TB_SETBITMAPSIZE, 0, MAKELONG(cx, cy)));
}
int CCommandToolBar::SetButtonSize(int cx, int cy) {
  return static_cast<int>(Ctl(TB_SETBUTTONSIZE, 0, MAKELONG(cx, cy)));
}

// Fixes the bar's size style and asks the control to rewrap its buttons. FALSE tells it not to
// exceed the requested rows when the buttons do not divide evenly. The rectangle it fills in is
// not needed here, as CalcFixedLayout computes the size.
int CCommandToolBar::SetRowCount(int rows) {
  SetBarStyle(GetBarStyle() | CBRS_SIZE_FIXED);
  RECT r;
  Ctl(TB_SETROWS, MAKEWPARAM(rows, FALSE), reinterpret_cast<LPARAM>(&r));
  return 1;
}

int CCommandToolBar::GetRowCount() const { return static_cast<int>(Ctl(TB_GETROWS)); }

// Kind 1 looks for a picture loaded from a resource, kind 2 for one wrapping a caller's handle.
// The null-handle test keeps the two apart, since handle records carry resource 0.
CBitmap* CCommandToolBar::FindBitmap(int kind, UINT resource, HBITMAP handle) {
  for (const ButtonRecord& r : m_records) {
    if (!r.Bitmap) continue;
    if (kind == 1 && r.Resource == resource && r.Handle == nullptr) return r.Bitmap;
    if (kind == 2 && r.Handle == handle && handle) return r.Bitmap;
  }
  return nullptr;
}

// May rewrite its arguments: command 0 or kEmptySlot becomes a disabled empty slot. made is true
// only for a new picture, which the caller must record or delete. A fallback picture is recorded
// under the requested resource, so the next request for that number shares it.
CBitmap* CCommandToolBar::PictureFor(UINT& cmd, UINT& resource, bool& enabled, bool& made) {
  made = false;
  if (cmd == 0 || cmd == kEmptySlot) {
    cmd = kEmptySlot;
    resource = kEmptySlot;
    enabled = false;
  }
  if (CBitmap* shared = FindBitmap(1, resource, nullptr)) return shared;
  CBitmap* bm = new CBitmap;
  HBITMAP h = AfxLoadSysColorBitmap(CoreInstance(), MAKEINTRESOURCEA(resource));
  if (!h) h = AfxLoadSysColorBitmap(CoreInstance(), MAKEINTRESOURCEA(kMissingPicture));
  if (!h) {
    delete bm;
    return nullptr;
  }
  bm->Attach(h);
  made = true;
  return bm;
}

CBitmap* CCommandToolBar::PictureForHandle(HBITMAP bitmap, bool& made) {
  made = false;
  if (CBitmap* shared = FindBitmap(2, 0, bitmap)) return shared;
  CBitmap* bm = new CBitmap;
  BITMAP info;
  // GetObject confirms that the handle really is a bitmap before it is wrapped. If this fails, bm
  // is still empty and takes the fallback picture below.
  if (bitmap && GetObjectA(bitmap, sizeof info, &info) && bm->Attach(bitmap)) {
    made = true;
    return bm;
  }
  HBITMAP h = AfxLoadSysColorBitmap(CoreInstance(), MAKEINTRESOURCEA(kMissingPicture));
  if (!h) {
    delete bm;
    return nullptr;
  }
  bm->Attach(h);
  made = true;
  return bm;
}

int CCommandToolBar::InsertButton(int position, UINT cmd, UINT resource, const char*, int enabled) {
  bool on = enabled != 0, made = false;
  CBitmap* bm = PictureFor(cmd, resource, on, made);
  if (!bm) return 0;
  // With a null instance the control reads the second member as a bitmap handle instead of a
  // resource number.
  TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(bm->GetSafeHandle())};
  int image = static_cast<int>(Ctl(TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&ab)));
  TBBUTTON b{};
  b.iBitmap = image;
  b.idCommand = static_cast<int>(cmd);
  b.fsState = on ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE;
  b.fsStyle = TBSTYLE_BUTTON;
  if (image < 0 || !Ctl(TB_INSERTBUTTON, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&b))) {
    // A shared picture belongs to an existing record and must survive the failure; only one made
    // for this call is deleted.
    if (made) delete bm;
    return 0;
  }
  m_records.push_back({cmd, position, bm, resource, nullptr});
  return 1;
}

int CCommandToolBar::Replace(int position, UINT cmd, CBitmap* bm, UINT resource, HBITMAP handle) {
  TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(bm->GetSafeHandle())};
  int image = static_cast<int>(Ctl(TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&ab)));
  SetButtonInfo(position, cmd, TBSTYLE_BUTTON, image);
  // The record of the command takes the new picture; the old picture goes
  // when no record holds it any more.
  auto it = std::find_if(m_records.begin(), m_records.end(), [cmd](const ButtonRecord& r) { return r.Command == cmd; });
  // Picture and handle are both read before the record is overwritten, because DropPicture needs
  // the old handle to choose between detaching and deleting.
  CBitmap* old = it != m_records.end() ? it->Bitmap : nullptr;
  HBITMAP oldHandle = it != m_records.end() ? it->Handle : nullptr;
  if (it != m_records.end())
    *it = {cmd, position, bm, resource, handle};
  else
    m_records.push_back({cmd, position, bm, resource, handle});
  // The search must run after the record was updated, or the old picture would still appear to be
  // in use. Setting the same picture again leaves it alone.
  if (old && old != bm &&
      std::none_of(m_records.begin(), m_records.end(), [old](const ButtonRecord& r) { return r.Bitmap == old; }))
    DropPicture(old, oldHandle);
  return 1;
}

int CCommandToolBar::SetButtonImage(int position, UINT cmd, UINT resource, const char*, int enabled) {
  bool on = enabled != 0, made = false;
  CBitmap* bm = PictureFor(cmd, resource, on, made);
  if (!bm) return 0;
  return Replace(position, cmd, bm, resource, nullptr);
}

int CCommandToolBar::SetButtonBitmap(int position, UINT cmd, HBITMAP bitmap, const char*, int enabled) {
  if (cmd == 0 || cmd == kEmptySlot) return SetButtonImage(position, cmd, kEmptySlot, nullptr, enabled);
  bool made = false;
  CBitmap* bm = PictureForHandle(bitmap, made);
  if (!bm) return 0;
  // Tells a wrapped caller's handle from the fallback picture. The Handle stored in the record
  // later decides whether the bitmap is released to the caller or deleted.
  bool fromHandle = bm->GetSafeHandle() == bitmap;
  return Replace(position, cmd, bm, fromHandle ? 0 : kMissingPicture, fromHandle ? bitmap : nullptr);
}

// Separators get no record, so tip lookup and picture cleanup pass them by.
int CCommandToolBar::InsertSeparator(int position) {
  TBBUTTON b{};
  b.fsStyle = TBSTYLE_SEP;
  b.fsState = TBSTATE_ENABLED;
  return Ctl(TB_INSERTBUTTON, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&b)) ? 1 : 0;
}

// Returns 0 without answering when no record holds the command, so the caller can tell that the
// tip is not this bar's.
int CCommandToolBar::GetTipText(NMHDR* n) {
  if (!n) return 0;
  UINT cmd = static_cast<UINT>(n->idFrom);
  if (std::none_of(m_records.begin(), m_records.end(), [cmd](const ButtonRecord& r) { return r.Command == cmd; }))
    return 0;
  char text[80];
  APP_CommandTipText(cmd, text, sizeof text);
  APP_AnswerTip(n, text);
  return 1;
}

// Gives the point one pixel below the button's lower left corner, in screen coordinates. For an
// unknown command it returns 0 and leaves x and y unchanged.
int CCommandToolBar::GetButtonScreenPoint(UINT cmd, int* x, int* y) {
  int index = CommandToIndex(cmd);
  if (index < 0) return 0;
  RECT r;
  GetItemRect(index, &r);
  POINT p{r.left, r.bottom + 1};
  ClientToScreen(m_hWnd, &p);
  if (x) *x = p.x;
  if (y) *y = p.y;
  return 1;
}

// Sends nothing when the button already has the wanted state, so 0 can also mean that no change
// was needed.
int CCommandToolBar::EnableButton(UINT cmd, int enable) {
  LRESULT now = Ctl(TB_ISBUTTONENABLED, cmd);
  if (now == enable) return 0;
  return static_cast<int>(Ctl(TB_ENABLEBUTTON, cmd, MAKELONG(enable ? TRUE : FALSE, 0)));
}

int CCommandToolBar::IsButtonEnabled(UINT cmd) { return static_cast<int>(Ctl(TB_ISBUTTONENABLED, cmd)); }

int CCommandToolBar::CheckButton(UINT cmd, int check) {
  return static_cast<int>(Ctl(TB_CHECKBUTTON, cmd, MAKELONG(check ? TRUE : FALSE, 0)));
}

int APP_IsToolButtonChecked(CCommandToolBar* bar, UINT cmd) {
  return bar && bar->m_hWnd ? static_cast<int>(bar->Ctl(TB_ISBUTTONCHECKED, cmd)) : 0;
}

// x and y are screen coordinates, and points on any of the four edges count as hits. A hidden bar
// is never hit.
int CCommandToolBar::HitTest(int x, int y) {
  if (!m_hWnd || !IsWindowVisible()) return 0;
  RECT r;
  GetWindowRect(&r);
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom ? 1 : 0;
}

// Adds up the buttons as one line, then folds a vertical box into columns. For 35 buttons of 24 x
// 22 in 7 rows, columns is (35 + 6) / 7 = 5; the 770 high, 24 wide strip becomes 154 x 120 (height
// by width), and the borders make it 124 wide and 158 high.
CSize CCommandToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  int count = GetCount();
  int rows = GetRowCount();
  int columns = rows > 1 ? (count + rows - 1) / rows : 1;
  LRESULT size = Ctl(TB_GETBUTTONSIZE);
  int bw = LOWORD(size), bh = HIWORD(size);
  int w = 0, h = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    Ctl(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
    if (b.fsState & TBSTATE_HIDDEN) continue;
    bool sep = (b.fsStyle & TBSTYLE_SEP) != 0;
    // A separator is narrow only along the direction of the bar; across it, it takes the full
    // button size.
    int iw = sep && horizontal ? kSeparatorExtent : bw;
    int ih = sep && !horizontal ? kSeparatorExtent : bh;
    if (horizontal) {
      w += iw;
      h = std::max(h, ih);
    } else {
      h += ih;
      w = std::max(w, iw);
    }
  }
  // The main bar is left out and stays a single strip when vertical.
  if (!horizontal && !IsMainBar() && rows >= 2 && columns > 0) {
    h /= columns;
    w *= columns;
  }
  CSize base = CControlBar::CalcFixedLayout(stretch, horizontal);
  CSize out(w + 2 * kBorder, h + 2 * kBorder);
  // The base class result is a lower limit, so the bar is never smaller than that.
  out.cx = std::max(out.cx, base.cx);
  out.cy = std::max(out.cy, base.cy);
  return out;
}

// Mouse movement and cursor messages bypass CToolBar and go to the default handling.
// WM_CHILDACTIVATE is used as the signal that the bar's docking may have changed, and its row
// count is then chosen from the current side.
LRESULT CCommandToolBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: return DefWindowProc(msg, wp, lp);
    case WM_CHILDACTIVATE: break;
    default: return CToolBar::WindowProc(msg, wp, lp);
  }
  LRESULT r = DefWindowProc(msg, wp, lp);
  CMainFrame* frame = APP_GetMainFrame();
  if (!frame || !frame->m_hWnd) return r;
  int count = GetCount();
  if (IsFloating()) {
    APP_PersonalSingleLine = 0;
  } else if (m_dockSide == CBRS_ALIGN_TOP || m_dockSide == CBRS_ALIGN_BOTTOM) {
    SetRowCount(1);
    APP_PersonalSingleLine = 1;
  } else {
    auto beside = [this](CControlBar* box) {
      return box && box->m_hWnd && !box->IsFloating() && box->m_dockSide == m_dockSide;
    };
    // A box sharing its side with the position or parameter box is wrapped five buttons wide, so
    // 40 buttons give 8 rows. Otherwise one row per button makes a single column.
    if (!IsMainBar() && (beside(&frame->m_positionBox) || beside(&frame->m_paramBox))) {
      SetRowCount(count / 5);
      APP_PersonalSingleLine = 0;
    } else {
      SetRowCount(count);
      APP_PersonalSingleLine = 1;
    }
  }
  return r;
}

// ---- The frame's three command bars -------------------------------------------------

const UINT kMainBarCommands[28] = {103, 131, 0, 713, 0, 210, 219, 0,   300, 330, 340, 370, 381, 0,
                                   500, 520, 0, 601, 0, 714, 0,   803, 804, 0,   211, 212, 0,   1001};

// The loop in CCoordinateBox::Build relies on there being exactly 35 entries; its 7 rows hold five
// each, in this order.
const UINT kCoordinateBoxCommands[35] = {1301, 1302, 1303, 1304, 1312, 1309, 1311, 1314, 1319, 1313, 1321, 1322,
                                         1324, 1323, 1328, 1325, 1326, 1329, 1327, 705,  1331, 1332, 1341, 1342,
                                         706,  1351, 1352, 1353, 1354, 719,  1364, 1361, 1362, 1363, 1366};

namespace {
bool Prepare(CCommandToolBar& bar, CWnd* parent, UINT id, DWORD dock) {
  if (!bar.Create(parent, id)) return false;
  bar.EnableDocking(dock);
  // The control needs its picture size before the first bitmap is added, so both sizes are set
  // here, ahead of any InsertButton.
  bar.SetBitmapSize(16, 15);
  bar.SetButtonSize(24, 22);
  return true;
}
}  // namespace

BOOL CMainBar::Build(CWnd* parent, UINT id) {
  if (!Prepare(*this, parent, id, CBRS_ALIGN_ANY)) return FALSE;
  for (int i = 0; i < 28; ++i) {
    UINT cmd = kMainBarCommands[i];
    // A 0 in the table stands for a separator, and the command number is also the number of its
    // picture. The first failure ends the build and leaves the buttons already inserted.
    if (cmd == 0 ? !InsertSeparator(i) : !InsertButton(i, cmd, cmd, APP_GetCommandTip(cmd), 1)) return FALSE;
  }
  return TRUE;
}

BOOL CCoordinateBox::Build(CWnd* parent, UINT id) {
  if (!Prepare(*this, parent, id, 0)) return FALSE;
  for (int i = 0; i < 35; ++i)
    if (!InsertButton(i, kCoordinateBoxCommands[i], kCoordinateBoxCommands[i],
                      APP_GetCommandTip(kCoordinateBoxCommands[i]), 1))
      return FALSE;
  // Rows are set last because the control wraps the buttons it already has.
  SetRowCount(7);
  return TRUE;
}

BOOL CPersonalBox::Build(CWnd* parent, UINT id) {
  if (!Prepare(*this, parent, id, 0)) return FALSE;
  // Commands 721 to 760 start as disabled slots. The first loads the empty picture and the other
  // 39 share it through FindBitmap.
  for (int i = 0; i < 40; ++i)
    if (!InsertButton(i, 721 + static_cast<UINT>(i), kEmptySlot, "", 0)) return FALSE;
  SetRowCount(8);
  return TRUE;
}

// ---- Bar placement ------------------------------------------------------------------

namespace {
std::string BarSection(const char* name) { return std::string("Bars\\") + (name ? name : ""); }
}  // namespace

void CMainFrame::SaveBarPlacement(CControlBar* bar, const char* name) {
  CWinApp* app = AfxGetApp();
  if (!app || !bar || !bar->m_hWnd) return;
  std::string section = BarSection(name);
  const char* s = section.c_str();
  app->WriteProfileInt(s, "Visible", bar->IsBarVisible() ? 1 : 0);
  app->WriteProfileInt(s, "Style", static_cast<int>(bar->GetBarStyle()));
  RECT r{};
  // For a floating bar the surrounding frame is measured, since the bar's own window would leave
  // out the frame's border.
  if (bar->IsFloating() && bar->m_pFloatFrame && bar->m_pFloatFrame->m_hWnd) {
    app->WriteProfileInt(s, "Docking", 0);
    ::GetWindowRect(bar->m_pFloatFrame->m_hWnd, &r);
  } else {
    app->WriteProfileInt(s, "Docking", 1);
    bar->GetWindowRect(&r);
  }
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  // Positions are stored relative to the main frame's client area, so a restored bar follows the
  // frame when that has moved.
  ScreenToClient(m_hWnd, &tl);
  ScreenToClient(m_hWnd, &br);
  app->WriteProfileInt(s, "left", tl.x);
  app->WriteProfileInt(s, "top", tl.y);
  app->WriteProfileInt(s, "right", br.x);
  app->WriteProfileInt(s, "bottom", br.y);
  app->WriteProfileInt(s, "Flag", 1);
}

// Reads back Style, left, top and Visible and places the bar floating. Without stored values it
// appears at the client area's origin and visible. The result is 1 on every path.
int CMainFrame::LoadBarPlacement(CControlBar* bar, const char* name, int) {
  CWinApp* app = AfxGetApp();
  if (!app || !bar) return 1;
  std::string section = BarSection(name);
  const char* s = section.c_str();
  bool boxes = name && (std::strcmp(name, "personal") == 0 || std::strcmp(name, "coordinate") == 0);
  DWORD style = static_cast<DWORD>(app->GetProfileInt(s, "Style", boxes ? 0x50004FB2 : 0));
  DWORD align = style & (CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM);
  // The profile value comes back unsigned; going through int first restores negatives, so a bar
  // stored at -20, left of the client area, returns there.
  POINT p{static_cast<LONG>(static_cast<int>(app->GetProfileInt(s, "left", 0))),
          static_cast<LONG>(static_cast<int>(app->GetProfileInt(s, "top", 0)))};
  ClientToScreen(m_hWnd, &p);
  FloatControlBar(bar, CPoint(p.x, p.y), align);
  if (app->GetProfileInt(s, "Visible", 1) == 0) ShowControlBar(bar, FALSE, FALSE);
  RecalcLayout(TRUE);
  return 1;
}
