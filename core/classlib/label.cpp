/*
 * Creates display controls, keeps their text, style and geometry, and answers the notifications
 * their windows send to the owner. Const registers a control, then either Init binds it to a
 * dialog item or a Create method sets it up; CreateMCI does this per child window and records the
 * instance. Notifications arrive in DefCntrProc, which calls LoadMCI for the sending window before
 * it paints or passes an event to EventProc. A paint is reported as notification 15. Labels and
 * frames draw themselves, statics leave drawing to the system's class, and pictures leave it to
 * the event's receiver.
 */
#include "core/classlib/label.h"

#include "core/classlib/app.h"
#include "core/classlib/syspen.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialog.h"

namespace {

// WM_COMMAND carries just 16 bits of the id, so the control's id is cut to match: 0x10005 answers
// to 5. Controls of one owner therefore need distinct low words.
bool IsMine(unsigned int msg, unsigned int wParam, uint32_t id) {
  return msg == WM_COMMAND && LOWORD(wParam) == (id & 0xFFFF);
}

long Self(C_CONTROL* c) { return long(reinterpret_cast<intptr_t>(c)); }

// For a child window the menu argument carries the control id, which comes back in WM_COMMAND.
HWND MakeWindow(const char* cls, HWND parent, uint32_t id, int x, int y, int w, int h) {
  return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), App.Instance(), nullptr);
}

// Falls back to the fixed name while FrameClass has no class name to give.
const char* FrameClassName() { return FrameClass.ClassName() ? FrameClass.ClassName() : "TKMD_FRAME"; }

// The paint report of a frame-class window (its WM_PAINT), or the event of
// any other message it reported.
unsigned int ReportedEvent(unsigned int notification) {
  return notification == 15 ? CLIB_EV_PAINT : CLIB_EventOf(notification);
}

using clib_pens::SysPen;

// LineTo leaves out the end point, so callers pass r or b, one past the last pixel, to cover a
// whole side.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

}  // namespace

// ---- C_LABEL ---------------------------------------------------------------

void C_LABEL::Const(void* owner, int id, char* text, unsigned int style) {
  Regist(owner, id, CLIB_CK_LABEL);
  InitInstances(0);
  m_style = uint16_t(style & 0xFFFF);
  // The pointer is kept, not copied: the text must live as long as the label may paint it.
  m_text = text;
  m_color = 0;
  m_font = nullptr;
}

void C_LABEL::Init(HWND dialog) {
  if (m_id == 0) return;
  m_hwnd = GetDlgItem(dialog, int(m_id));
  // A painted label uses the dialog's font, so that it matches the neighbouring controls.
  m_font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
}

HWND C_LABEL::CreateIn(HWND parent, int x, int y, int w, int h) {
  // Without a style, the system's static class draws the text and needs it set now. With a style,
  // Update does the drawing when the window reports a paint.
  if (m_style == 0) {
    m_hwnd = MakeWindow("STATIC", parent, m_id, x, y, w, h);
    Text(m_text);
  } else {
    m_hwnd = MakeWindow(FrameClassName(), parent, m_id, x, y, w, h);
  }
  return m_hwnd;
}

HWND C_LABEL::Create(int x, int y, int w, int h) { return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h); }

// The window starts with no size; Update draws nothing until it has been given one.
HWND C_LABEL::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_LABEL::Text(char* text) {
  if (m_hwnd && text) SendMessageA(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void C_LABEL::Update() {
  if (!m_hwnd) return;
  RECT rc{};
  GetClientRect(m_hwnd, &rc);
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  HDC dc = GetDC(m_hwnd);
  if (!dc) return;
  // Zero stands for the system colour, so Color(0) selects that and not a fixed black.
  TextColor(dc, m_color ? m_color : GetSysColor(COLOR_WINDOWTEXT));
  UINT format = 0;
  // The tests are separate, so the last matching bit decides: left and centre together give
  // centre. Multiline keeps format 0, which starts at the top left and breaks at line ends.
  if (!(m_style & CLIB_LS_MULTILINE)) {
    if (m_style & CLIB_LS_LEFT) format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    if (m_style & CLIB_LS_RIGHT) format = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
    if (m_style & CLIB_LS_CENTER) format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  }
  if (m_style & CLIB_LS_BUTTONFACE) {
    BackColor(dc, GetSysColor(COLOR_BTNFACE));
    Fill(dc, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    BackColor(dc, GetSysColor(COLOR_WINDOW));
    Fill(dc, GetSysColorBrush(COLOR_WINDOW));
  }
  Frame(dc, m_style);
  // Keeps the text off the frame: a client area of 100 x 20 leaves 2, 1 to 98, 19.
  RECT text{rc.left + 2, rc.top + 1, rc.right - 2, rc.bottom - 1};
  HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
  char own[256] = {};
  const char* shown = m_text;
  // A label built without a text shows the window's own, up to 255 characters.
  if (!shown) {
    GetWindowTextA(m_hwnd, own, sizeof own);
    shown = own;
  }
  DrawTextA(dc, shown, -1, &text, format);
  // The label's font must be out of the context before it is released.
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(m_hwnd, dc);
}

void C_LABEL::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (!IsMine(msg, wParam, m_id)) return;
  LoadMCI(window);
  unsigned int notification = HIWORD(wParam);
  // Painting precedes the event, so a handler can draw over the finished label.
  if (notification == 15) Update();
  if (unsigned int code = ReportedEvent(notification)) EventProc(Self(this), code);
}

// ---- C_FRAME ---------------------------------------------------------------

void C_FRAME::Const(void* owner, unsigned int id, unsigned int style) {
  Regist(owner, int(id), CLIB_CK_FRAME);
  // Four words per instance hold left, top, width and height, in the order LoadMCI and SaveMCI
  // use.
  InitInstances(4);
  m_style = style;
  m_paintWindow = nullptr;
}

void C_FRAME::Init(HWND dialog) {
  if (m_id) {
    m_hwnd = GetDlgItem(dialog, int(m_id));
    // The qualified calls ask the base class about the real window; the frame's own Left() and the
    // others would return the fields being set. Without an id, the rectangle given to Create
    // stays.
    m_left = C_CONTROL::Left();
    m_top = C_CONTROL::Top();
    m_width = C_CONTROL::Width();
    m_height = C_CONTROL::Height();
  }
  m_paintWindow = dialog;
}

HWND C_FRAME::Create(int x, int y, int w, int h) {
  m_left = x;
  m_top = y;
  m_width = w;
  m_height = h;
  // Shows nothing until Init or LoadMCI has supplied a window to paint on.
  Paint();
  return nullptr;
}

void C_FRAME::Move(int x, int y, int w, int h) {
  if (!m_hwnd) {
    if (m_paintWindow) {
      // The old area must be invalidated before the fields below are overwritten.
      RECT old{m_left, m_top, m_left + m_width, m_top + m_height};
      InvalidateRect(m_paintWindow, &old, FALSE);
    }
  } else {
    C_CONTROL::Move(x, y, w, h);
  }
  m_left = x;
  m_top = y;
  m_width = w;
  m_height = h;
}

void C_FRAME::Move(int x, int y) {
  m_left = x;
  m_top = y;
  if (m_hwnd)
    C_CONTROL::Move(x, y, m_width, m_height);
  else
    Paint();
}

// Draws on the frame's own window from 0, 0, or on the owner's window at the stored rectangle.
// Style parts are laid over each other in a fixed order, so a later part covers an earlier one
// where they meet.
void C_FRAME::Paint() {
  HWND target = m_hwnd ? m_hwnd : m_paintWindow;
  if (!target) return;
  RECT rc = m_hwnd ? RECT{0, 0, m_width, m_height} : RECT{m_left, m_top, m_left + m_width, m_top + m_height};
  RECT update{};
  // With no area waiting for a repaint, nothing is drawn, even on a direct call from Create or
  // Move.
  if (!GetUpdateRect(target, &update, FALSE)) return;
  HDC dc = GetDC(target);
  if (!dc) return;
  // A context from GetDC is not limited to the update area, so the clip is set by hand.
  HRGN clip = CreateRectRgnIndirect(&update);
  SelectClipRgn(dc, clip);
  FillRect(dc, &rc, GetSysColorBrush((m_style & CLIB_FB_BUTTONFACE) ? COLOR_BTNFACE : COLOR_APPWORKSPACE));
  const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  HPEN frame = SysPen(COLOR_WINDOWFRAME), shadow = SysPen(COLOR_BTNSHADOW);
  HPEN white = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  HGDIOBJ oldPen = SelectObject(dc, frame);
  if (m_style & CLIB_FB_OUTLINE) {
    SelectObject(dc, frame);
    MoveToEx(dc, l, b - 1, nullptr);
    LineTo(dc, l, t);
    LineTo(dc, r - 1, t);
    LineTo(dc, r - 1, b - 1);
    // The corner at l, b - 1 is left out here as an end point, but it was drawn as the start of
    // the first side.
    LineTo(dc, l, b - 1);
  }
  // Sunken puts the shadow at the top and left and white at the bottom and right; raised swaps
  // them. With both bits set, raised is drawn last and is what remains.
  for (uint32_t bit : {uint32_t(CLIB_FB_SUNKEN), uint32_t(CLIB_FB_RAISED)}) {
    if (!(m_style & bit)) continue;
    bool sunken = bit == CLIB_FB_SUNKEN;
    SelectObject(dc, sunken ? shadow : white);
    MoveToEx(dc, l, b - 1, nullptr);
    LineTo(dc, l, t);
    LineTo(dc, r - 1, t);
    SelectObject(dc, sunken ? white : shadow);
    LineTo(dc, r - 1, b - 1);
    LineTo(dc, l, b - 1);
  }
  if (!(m_style & CLIB_FB_NOBARS)) {
    if (m_style & CLIB_FB_ETCHED) {
      SelectObject(dc, white);
      Line(dc, l, t, r, t);
      SelectObject(dc, shadow);
      Line(dc, l, b - 2, r, b - 2);
      SelectObject(dc, frame);
      Line(dc, l, b - 1, r, b - 1);
    }
    if (m_style & CLIB_FB_GROOVE) {
      SelectObject(dc, frame);
      Line(dc, l, t, r, t);
      SelectObject(dc, white);
      Line(dc, l, t + 1, r, t + 1);
    }
    // Either bit gives the same picture. The frame-coloured left edge comes last, over the ends of
    // the horizontal lines.
    if (m_style & (CLIB_FB_BAR | CLIB_FB_BAR2)) {
      SelectObject(dc, shadow);
      Line(dc, r - 1, t, r - 1, b);
      Line(dc, l, b - 1, r, b - 1);
      SelectObject(dc, white);
      Line(dc, l, t, r, t);
      Line(dc, l + 1, t, l + 1, b);
      SelectObject(dc, frame);
      Line(dc, l, t, l, b);
    }
  }
  // The old pen goes back before the release. The clip region may be deleted because SelectClipRgn
  // works on a copy.
  SelectObject(dc, oldPen);
  SelectClipRgn(dc, nullptr);
  ReleaseDC(target, dc);
  DeleteObject(clip);
}

HWND C_FRAME::CreateMCI(HWND child) {
  Create(0, 0, 0, 0);
  int32_t rect[4] = {0, 0, 0, 0};
  // There is no window to record, just an empty rectangle for SaveMCI to fill.
  AddInstance(child, nullptr, rect, 4);
  return nullptr;
}

// Makes one child's rectangle the current one, so Paint and Move work on that child. An unknown
// child leaves the fields as they are. Changes made afterwards reach the record through SaveMCI.
void C_FRAME::LoadMCI(HWND child) {
  CLIB_InstanceRecord* r = FindInstance(child);
  if (!r) return;
  m_left = r->words[0];
  m_top = r->words[1];
  m_width = r->words[2];
  m_height = r->words[3];
  m_paintWindow = child;
  m_hwnd = r->window;
}

void C_FRAME::SaveMCI(HWND child) {
  if (CLIB_InstanceRecord* r = FindInstance(child)) {
    r->words[0] = m_left;
    r->words[1] = m_top;
    r->words[2] = m_width;
    r->words[3] = m_height;
  }
}

void C_FRAME::CloseMCI(HWND child) { RemoveInstance(child); }

void C_FRAME::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  // A frame may have id 0, which would otherwise match commands whose low word is 0. For a left
  // click the low word holds the button flags, which include the left button.
  if (LOWORD(wParam) == 0) return;
  if (IsMine(msg, wParam, m_id)) {
    LoadMCI(window);
    if (HIWORD(wParam) == 15) {
      Paint();
      EventProc(Self(this), CLIB_EV_PAINT);
    }
  } else if (msg == WM_LBUTTONDOWN) {
    // Wherever the click was: the frame does not test its position.
    LoadMCI(window);
    EventProc(Self(this), CLIB_EV_LBUTTONDOWN);
  }
}

// ---- C_STATIC --------------------------------------------------------------

void C_STATIC::Const(void* owner, int id, char* text) {
  Regist(owner, id, CLIB_CK_STATIC);
  InitInstances(0);
  // Kept by pointer; Update reads it again at each reported paint.
  m_text = text;
}

void C_STATIC::Init(HWND dialog) {
  if (m_id) m_hwnd = GetDlgItem(dialog, int(m_id));
}

HWND C_STATIC::CreateIn(HWND parent, int x, int y, int w, int h) {
  m_hwnd = MakeWindow("STATIC", parent, m_id, x, y, w, h);
  SetCaption(m_text);
  return m_hwnd;
}

HWND C_STATIC::Create(int x, int y, int w, int h) {
  return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h);
}

HWND C_STATIC::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_STATIC::Update() {
  if (m_hwnd && m_text) SetWindowTextA(m_hwnd, m_text);
}

void C_STATIC::Modify(char* text) {
  // A null text empties the window.
  if (m_hwnd) SetWindowTextA(m_hwnd, text ? text : "");
}

void C_STATIC::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (!IsMine(msg, wParam, m_id)) return;
  LoadMCI(window);
  if (HIWORD(wParam) == 15) {
    Update();
    EventProc(Self(this), CLIB_EV_PAINT);
  }
}

// ---- C_PICTURE -------------------------------------------------------------

void C_PICTURE::Const(void* owner, int id) {
  Regist(owner, id, CLIB_CK_PICTURE);
  InitInstances(0);
}

void C_PICTURE::Init(HWND dialog) {
  if (m_id) m_hwnd = GetDlgItem(dialog, int(m_id));
}

HWND C_PICTURE::CreateIn(HWND parent, int x, int y, int w, int h) {
  m_hwnd = MakeWindow(FrameClassName(), parent, m_id, x, y, w, h);
  return m_hwnd;
}

HWND C_PICTURE::Create(int x, int y, int w, int h) {
  return CreateIn(m_window ? m_window->Hwnd() : nullptr, x, y, w, h);
}

HWND C_PICTURE::CreateMCI(HWND child) {
  HWND h = CreateIn(child, 0, 0, 0, 0);
  AddInstance(child, h);
  return h;
}

void C_PICTURE::Update() {
  // The old content is not erased first, which avoids a flash before the repaint.
  if (m_hwnd) InvalidateRect(m_hwnd, nullptr, FALSE);
}

HDC C_PICTURE::BeginPaint() {
  HDC dc = m_hwnd ? GetDC(m_hwnd) : nullptr;
  // Stored even when null, so EndPaint then finds nothing to release.
  CLIB_SetPaintSlot(dc, m_hwnd);
  return dc;
}

void C_PICTURE::EndPaint() {
  if (!m_hwnd || !CLIB_PaintSlot()) return;
  // Uses the window stored with the context, as m_hwnd may have been switched to another child
  // since BeginPaint.
  ReleaseDC(CLIB_PaintSlotWindow(), CLIB_PaintSlot());
  CLIB_SetPaintSlot(nullptr, nullptr);
}

void C_PICTURE::DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long) {
  if (!IsMine(msg, wParam, m_id)) return;
  LoadMCI(window);
  if (unsigned int code = ReportedEvent(HIWORD(wParam))) EventProc(Self(this), code);
}
