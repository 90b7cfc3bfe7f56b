/*
 * Runs a modeless window in which the user picks a fill's type, direction, colours and outline,
 * with four buttons previewing the colour run. All state sits in one global object: control
 * messages reach Proc, which copies the controls into m_values and repaints the samples when the
 * type or a gradation colour changes. Refresh goes the other way, loading m_values from a single
 * selected prim and pushing them to the controls. CLI_GetGradationInfo reads m_values alone, so it
 * answers with the window closed too.
 */
#include "core/dialogs/gradation.h"

#include <algorithm>
#include <cmath>

#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/classlib/app.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"

// Proc finds its object here and not through the dialog's parameter, so the code serves one window
// at a time.
CGradationDlg GradationDlg;

namespace {

constexpr int kTemplate = 166;
constexpr int kColour1 = 1236, kColour2 = 1237, kOutlineColour = 1238;
constexpr int kOutline = 1244;
// The ids must stay consecutive and in type order: id minus kFirstType is the TypeIndex, so 1242
// stands for type 3.
constexpr int kFirstType = 1239, kLastType = 1243;
// Also consecutive: id minus (kFirstSample - 1) is the direction, so 1245 gives 1 and 1248 gives
// 4.
constexpr int kFirstSample = 1245, kLastSample = 1248;
constexpr int kItemHeight = 12;  // the colour lists' items and selection field

bool IsColourList(int id) { return id == kColour1 || id == kColour2 || id == kOutlineColour; }

// Looks a colour id up in the table; an id that can't be read comes out as black.
COLORREF RgbOf(short id) {
  CAD_ColorStruct c{};
  if (CLI_GetColor(id, &c) != 0) return 0;
  return RGB(c.Red & 0xFF, c.Green & 0xFF, c.Blue & 0xFF);
}

// The piece of the line (x1, y1)–(x2, y2) inside the rectangle, whose
// outline the step's line is clipped to; false when none of it is.
bool ClipToArea(double& x1, double& y1, double& x2, double& y2, const RECT& a) {
  // Parametric clipping: the line is start + t * (dx, dy), and each of the four edges narrows the
  // range t0 to t1. With an area of 40 by 20 at the origin, the line (0, 10)–(40, -10) meets the
  // top edge at t = 0.5, so the piece (0, 10)–(20, 0) is left.
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - a.left, a.right - x1, y1 - a.top, a.bottom - y1};
  for (int i = 0; i < 4; ++i) {
    // The line runs parallel to this edge: it is either wholly outside or not limited by the edge,
    // and dividing by p would fail.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the line enters across this edge and raises t0; a positive one means it
    // leaves and lowers t1.
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // The new start is held in ax and ay until the end point is worked out, because both are
  // measured from the old x1 and y1.
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = ax, y1 = ay;
  return true;
}

// One sample: the colour run of a direction over the type's sweep of lines.
void DrawSample(HDC dc, const RECT& area, int type, int direction, COLORREF from, COLORREF to) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  // An empty area must stop here, since the colour steps below are divided by the width or height.
  if (w <= 0 || h <= 0) return;
  double x1, y1, x2, y2, stepX = 0, stepY = 0;
  int steps, pen;
  switch (type) {
    case 0:  // 横: a row moving down
      steps = h, pen = 1;
      x1 = area.left, y1 = area.top, x2 = area.right, y2 = area.top, stepY = 1;
      break;
    case 1:  // 縦: a column moving right
      steps = w, pen = 1;
      x1 = area.left, y1 = area.top, x2 = area.left, y2 = area.bottom, stepX = 1;
      break;
    case 2:  // 右上対角線
      // The slanted line starts with only its left end on the area's top edge, so it needs h steps
      // to reach the full diagonal and h more to leave at the bottom. ClipToArea trims what sticks
      // out.
      steps = 2 * h, pen = 2;
      x1 = area.left, y1 = area.top, x2 = area.right, y2 = area.top - h, stepY = 1;
      break;
    case 3:  // 右下対角線
      steps = 2 * h, pen = 2;
      x1 = area.left, y1 = area.top - h, x2 = area.right, y2 = area.top, stepY = 1;
      break;
    default: return;  // 円形 and the stored-only types show the face alone
  }
  // Directions 1 and 2 run once from end to end, 3 and 4 run there and back; the even ones start
  // from the second colour.
  if (direction == 2 || direction == 4) std::swap(from, to);
  double r = GetRValue(from), g = GetGValue(from), b = GetBValue(from);
  double dr = (GetRValue(to) - r) / steps, dg = (GetGValue(to) - g) / steps, db = (GetBValue(to) - b) / steps;
  const bool back = direction == 3 || direction == 4;
  // The run has to reach the other colour in half the steps. With 10 steps the change is doubled,
  // the far colour is reached at i = 5, and from there the sign turns and the colour goes back.
  if (back) dr *= 2, dg *= 2, db *= 2;
  const int turn = steps / 2;
  for (int i = 0; i < steps; ++i) {
    double a = x1, b1 = y1, c = x2, d = y2;
    if (ClipToArea(a, b1, c, d, area)) {
      HPEN p = CreatePen(PS_SOLID, pen, RGB(int(r), int(g), int(b)));
      HGDIOBJ old = SelectObject(dc, p);
      MoveToEx(dc, int(std::lround(a)), int(std::lround(b1)), nullptr);
      LineTo(dc, int(std::lround(c)), int(std::lround(d)));
      // The pen has to be out of the DC before it is deleted; GDI does not delete a selected pen.
      SelectObject(dc, old);
      DeleteObject(p);
    }
    if (back && i == turn) dr = -dr, dg = -dg, db = -db;
    r += dr, g += dg, b += db;
    x1 += stepX, x2 += stepX, y1 += stepY, y2 += stepY;
  }
}

}  // namespace

CGradationDlg::~CGradationDlg() { ReleaseSamples(); }

void CGradationDlg::ReleaseSamples() {
  for (int i = 0; i < kSamples; ++i) {
    if (m_samples[i]) DeleteObject(m_samples[i]);
    m_samples[i] = nullptr;
    m_pixels[i] = nullptr;  // the bitmap's own rows, gone with it
  }
}

// Rebuilds all four bitmaps from the current type and colours. A button that is missing, has no
// size or gets no bitmap is left with a null slot, and the loop goes on so that the screen DC is
// still released at the end.
void CGradationDlg::PaintSamples() {
  if (!m_hWnd) return;
  m_rgb1 = RgbOf(m_values.Colour1);
  m_rgb2 = RgbOf(m_values.Colour2);
  HDC screen = GetDC(nullptr);
  for (int i = 0; i < kSamples; ++i) {
    HWND button = GetDlgItem(m_hWnd, kFirstSample + i);
    // The button lets go of the old bitmap before it is released.
    if (button) SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, 0);
    if (m_samples[i]) DeleteObject(m_samples[i]);
    m_samples[i] = nullptr, m_pixels[i] = nullptr;
    if (!button) continue;
    RECT client;
    GetClientRect(button, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) continue;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run from the top down, the order m_pixels promises.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) continue;
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);
    RECT area = client;
    InflateRect(&area, -3, -4);
    // The width is cut to a multiple of 4: a button 53 wide leaves 47 after the margins, then 44.
    // A button narrower than the margins gives 0, and DrawSample then draws nothing.
    area.right = area.left + std::max<LONG>(0, (area.right - area.left) / 4 * 4);
    // Each button shows its own direction, i + 1, not the chosen one, which PressDirection marks.
    DrawSample(dc, area, m_values.TypeIndex, i + 1, m_rgb1, m_rgb2);
    // The bitmap must leave the memory DC before the button draws with it.
    SelectObject(dc, old);
    DeleteDC(dc);
    m_samples[i] = bitmap, m_pixels[i] = bits;
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  }
  ReleaseDC(nullptr, screen);
}

void CGradationDlg::PressDirection() {
  if (!m_hWnd) return;
  // BM_SETSTATE only changes the look and sends no click, so this can't lead back into the
  // WM_COMMAND branch.
  for (int id = kFirstSample; id <= kLastSample; ++id)
    SendDlgItemMessageA(m_hWnd, id, BM_SETSTATE, id - (kFirstSample - 1) == m_values.Direction ? TRUE : FALSE, 0);
}

// Each list holds every colour of the table in use, its item data the id,
// and selects the kept one.
void CGradationDlg::FillColours(int control, short selected) {
  HWND list = GetDlgItem(m_hWnd, control);
  if (!list) return;
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  const int n = CLI_CountColor();
  for (LONG i = 0; i < n; ++i) {
    CAD_ColorStruct c;
    if (CLI_GetColor(i, &c) != 0) continue;
    LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    if (at < 0) continue;
    // The id kept here is what WM_DRAWITEM paints the swatch from and what ReadControls reads
    // back.
    SendMessageA(list, CB_SETITEMDATA, WPARAM(at), LPARAM(c.Id));
    // When the kept id is not in the table nothing is selected, and ReadControls then leaves the
    // value as it was.
    if (c.Id == selected) SendMessageA(list, CB_SETCURSEL, WPARAM(at), 0);
  }
}

void CGradationDlg::PushValues() {
  CheckDlgButton(m_hWnd, kOutline, m_values.Outline ? BST_CHECKED : BST_UNCHECKED);
  // A stored-only type (5, 6) checks none of the five.
  for (int id = kFirstType; id <= kLastType; ++id)
    CheckDlgButton(m_hWnd, id, id - kFirstType == m_values.TypeIndex ? BST_CHECKED : BST_UNCHECKED);
}

// Copies the controls into m_values, except the direction, which the sample buttons' click sets
// directly. With no radio checked the TypeIndex stays, so a stored type 5 or 6 survives a change
// of colour or outline.
void CGradationDlg::ReadControls() {
  auto selected = [&](int control, short keep) {
    HWND list = GetDlgItem(m_hWnd, control);
    LRESULT at = list ? SendMessageA(list, CB_GETCURSEL, 0, 0) : -1;
    return at < 0 ? keep : static_cast<short>(SendMessageA(list, CB_GETITEMDATA, WPARAM(at), 0));
  };
  m_values.Colour1 = selected(kColour1, m_values.Colour1);
  m_values.Colour2 = selected(kColour2, m_values.Colour2);
  m_values.OutlineColour = selected(kOutlineColour, m_values.OutlineColour);
  m_values.Outline = IsDlgButtonChecked(m_hWnd, kOutline) == BST_CHECKED ? 1 : 0;
  for (int id = kFirstType; id <= kLastType; ++id)
    if (IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) m_values.TypeIndex = id - kFirstType;
}

bool CGradationDlg::Refresh(bool force) {
  if (!m_hWnd) return false;
  bool took = false;
  // Only a selection of exactly one prim is taken; with none or several the kept values stand.
  if (CurFile && CLI_CountSelectPrim() == 1) {
    CLI_StartSelectPrim();
    const LONG prim = CLI_GetSelectPrim();
    CAD_PrimExtRec ext{};
    const CAD_PrimRec* rec = prim >= 0 ? CurFile->PrimAt(prim) : nullptr;
    if (rec && CurFile->GetPrimExt(prim, &ext) >= 0 && ext.GradKind != 0) {
      // Stored codes count from 1, the index from 0: code 6 becomes TypeIndex 5. A code outside 1
      // to 7 leaves the type alone while the colours and outline are still taken.
      if (ext.GradKind >= 1 && ext.GradKind <= 7) m_values.TypeIndex = ext.GradKind - 1;
      if (ext.GradPattern >= 1 && ext.GradPattern <= 4) m_values.Direction = ext.GradPattern;
      m_values.Colour1 = ext.GradColor1;
      m_values.Colour2 = ext.GradColor2;
      m_values.Outline = ext.GradOutline;
      m_values.OutlineColour = rec->Color;
      took = true;
    }
  }
  if (!force && !took) return false;
  FillColours(kColour1, m_values.Colour1);
  FillColours(kColour2, m_values.Colour2);
  FillColours(kOutlineColour, m_values.OutlineColour);
  // The samples show the run just loaded, not the one before it.
  if (took) PaintSamples();
  PressDirection();
  PushValues();
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return took;
}

INT_PTR CALLBACK CGradationDlg::Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  CGradationDlg& self = GradationDlg;
  DLG_GradationValues& v = self.m_values;
  switch (msg) {
    case WM_INITDIALOG:
      // Set before anything else, because the methods called below reach the controls through
      // m_hWnd.
      self.m_hWnd = dlg;
      // Painted here because Refresh paints the samples only when it takes values from a prim.
      self.PaintSamples();
      for (int id : {kColour1, kColour2, kOutlineColour})
        SendDlgItemMessageA(dlg, id, CB_SETITEMHEIGHT, WPARAM(-1), kItemHeight);
      self.Refresh(true);
      // On opening, the current drawing colour replaces any outline colour Refresh took from a
      // prim; a later Refresh on the open window keeps the prim's.
      v.OutlineColour = CLI_GetCurColor();
      self.FillColours(kOutlineColour, v.OutlineColour);
      self.PressDirection();
      self.PushValues();
      return TRUE;
    // Windows sends this while the lists are being created, before WM_INITDIALOG, so it must not
    // depend on m_hWnd.
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (!mi || !IsColourList(int(mi->CtlID))) return FALSE;
      mi->itemHeight = kItemHeight;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (!di || !IsColourList(int(di->CtlID))) return FALSE;
      const bool selected = (di->itemState & ODS_SELECTED) != 0, disabled = (di->itemState & ODS_DISABLED) != 0;
      COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
      SetTextColor(di->hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      if ((di->itemAction & (ODA_SELECT | ODA_FOCUS)) || !selected) {
        HBRUSH b = CreateSolidBrush(back);
        FillRect(di->hDC, &di->rcItem, b);
        DeleteObject(b);
      }
      // An item id of -1 means the list has no item to show, so there is no colour id to read.
      if (!disabled && di->itemID != UINT(-1)) {
        RECT swatch = di->rcItem;
        // The inset leaves a rim of the background around the swatch, where the highlight of a
        // selected item stays visible.
        InflateRect(&swatch, -2, -1);
        HBRUSH b = CreateSolidBrush(RgbOf(static_cast<short>(di->itemData)));
        FillRect(di->hDC, &swatch, b);
        DeleteObject(b);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (id >= kFirstType && id <= kLastType && code == BN_CLICKED) {
        self.ReadControls();
        self.PaintSamples();
      } else if (id >= kFirstSample && id <= kLastSample && code == BN_CLICKED) {
        v.Direction = id - (kFirstSample - 1);
        self.PressDirection();
      } else if (id == kOutline && code == BN_CLICKED) {
        self.ReadControls();
      } else if (IsColourList(id) && code == CBN_SELCHANGE) {
        self.ReadControls();
        // The samples use only the two gradation colours, so an outline colour needs no repaint.
        if (id != kOutlineColour) self.PaintSamples();
      } else if (id == IDCANCEL) {
        // The window is modeless, so it is ended by DestroyWindow and not by EndDialog.
        DestroyWindow(dlg);
      }
      return TRUE;
    }
    case WM_CLOSE: DestroyWindow(dlg); return TRUE;
    case WM_DESTROY:
      // The values and bitmaps stay in the object; the bitmaps go at the next paint or with the
      // object.
      if (self.m_hWnd == dlg) self.m_hWnd = nullptr;
      return FALSE;
    default: return FALSE;
  }
}

// Hands out the live values: a change made through the reference counts at once for
// CLI_GetGradationInfo, but does not update an open window's controls.
DLG_GradationValues& DLG_Gradation() { return GradationDlg.m_values; }

void CLI_GradationDlg(int show) {
  CGradationDlg& self = GradationDlg;
  // A handle whose window no longer exists is dropped first, or the call would try to refresh it
  // instead of opening a new window.
  if (self.m_hWnd && !IsWindow(self.m_hWnd)) self.m_hWnd = nullptr;
  if (!show) {
    if (self.m_hWnd) DestroyWindow(self.m_hWnd);
    self.m_hWnd = nullptr;
    return;
  }
  if (self.m_hWnd) {
    self.Refresh(false);
    return;
  }
  const char* name = MAKEINTRESOURCEA(kTemplate);
  HINSTANCE module = App.Instance(RT_DIALOG, name);
  if (!module) return;
  // The result is needed only for showing the window; Proc has already stored the handle in m_hWnd
  // during WM_INITDIALOG.
  HWND w = CreateDialogParamA(module, name, App.Hwnd(), CGradationDlg::Proc, 0);
  if (w) ShowWindow(w, SW_SHOW);
}

int CLI_GradationDlg() { return GradationDlg.m_hWnd && IsWindow(GradationDlg.m_hWnd) ? 1 : 0; }

void CLI_GetGradationInfo(char* type, char* direction, char* outline, short* colour1, short* colour2,
                          short* outlineColour, double* angle) {
  // Any pointer may be null and is then skipped. The type reverses Refresh's mapping, index 0 to 6
  // giving code 1 to 7; a type or direction out of range is reported as 0.
  const DLG_GradationValues& v = GradationDlg.m_values;
  if (type) *type = static_cast<char>(v.TypeIndex >= 0 && v.TypeIndex <= 6 ? v.TypeIndex + 1 : 0);
  if (direction) *direction = static_cast<char>(v.Direction >= 1 && v.Direction <= 4 ? v.Direction : 0);
  if (outline) *outline = static_cast<char>(v.Outline & 0xFF);
  if (colour1) *colour1 = v.Colour1;
  if (colour2) *colour2 = v.Colour2;
  if (outlineColour) *outlineColour = v.OutlineColour;
  if (angle) *angle = 0.0;
}
