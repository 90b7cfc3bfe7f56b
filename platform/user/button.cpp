// Buttons in every style: push and default push, check boxes (two and three
// states, automatic or not), radio buttons (automatic ones clear the others
// of their group), group boxes, owner-drawn buttons that the parent paints
// through WM_DRAWITEM, and buttons that show a bitmap.
#include <algorithm>

#include "platform/user/ctlcommon.h"

namespace userimpl {

namespace {

// State of one button window. The low two bits of state hold the check value (0 unchecked, 1
// checked, 2 indeterminate), with BST_PUSHED and BST_FOCUS in higher bits, so code that changes
// one part must mask and keep the others.
struct Button : ControlState {
  UINT state = 0;  // BST_ bits
  // Set by BM_SETIMAGE, which hands the previous handle back to the sender. The button never
  // deletes it, so the bitmap stays the sender's to free.
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
  // True from a left button press until its release, the loss of the capture or the loss of the
  // focus. Mouse moves and releases are ignored without it.
  bool tracking = false;
  bool keyPushed = false;        // pushed by the space bar, released when the key or the focus goes
  UINT action = ODA_DRAWENTIRE;  // what the next owner-draw record reports
  bool painted = false;          // until the first paint every record draws it all
};

Button* BT(HWND h) { return StateOf<Button>(h); }
UINT TypeOf(HWND h) { return StyleOf(h) & BS_TYPEMASK; }
bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsCheck(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool Notifies(HWND h) { return (StyleOf(h) & BS_NOTIFY) || TypeOf(h) == BS_OWNERDRAW || TypeOf(h) == BS_USERBUTTON; }

// Records what the next owner-draw message will report, then asks for a paint. If a press follows
// a check change that is still unpainted, the action stays ODA_DRAWENTIRE, since reporting only
// ODA_SELECT would leave the parent drawing too little.
void Repaint(HWND h, UINT action) {
  if (Button* b = BT(h)) {
    // A change on top of a pending whole redraw still redraws it all.
    RECT pending;
    bool whole = !b->painted || (GetUpdateRect(h, &pending, FALSE) && b->action == ODA_DRAWENTIRE);
    b->action = whole ? ODA_DRAWENTIRE : action;
  }
  InvalidateRect(h, nullptr, FALSE);
}

// Sets the check value of check boxes and radio buttons; other types ignore it. It does not notify
// the parent, so the BN_CLICKED sent by Click is the only message a click's check change causes.
void SetCheck(HWND h, UINT check) {
  UINT t = TypeOf(h);
  if (!IsRadio(t) && !IsCheck(t)) return;
  // Brings the value into what the type can show: 7 becomes checked for every type, and 2 stays
  // indeterminate only for the three-state types and becomes checked for the rest.
  if (check > BST_INDETERMINATE) check = BST_CHECKED;
  if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) check = BST_CHECKED;
  Button* b = BT(h);
  // An unchanged value stops here, so it causes no repaint and leaves WS_TABSTOP as it was.
  if ((b->state & 3) == check) return;
  b->state = (b->state & ~3u) | check;
  // A checked radio button is the one the Tab key reaches in its group.
  if (IsRadio(t) && t == BS_AUTORADIOBUTTON) {
    DWORD s = StyleOf(h);
    SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(check ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP)));
  }
  Repaint(h, ODA_DRAWENTIRE);
}

// Shows the button pressed or released. Repaint and notification happen only on a real change, so
// callers may repeat it freely, as mouse moves and repeated key-down messages do. The parent's
// handler may destroy the button, so callers check the window again before going on.
void SetPushed(HWND h, bool on) {
  Button* b = BT(h);
  UINT before = b->state;
  b->state = on ? (b->state | BST_PUSHED) : (b->state & ~static_cast<UINT>(BST_PUSHED));
  if (before == b->state) return;
  Repaint(h, ODA_SELECT);
  if (Notifies(h)) NotifyParent(h, on ? BN_HILITE : BN_UNHILITE);
}

// Carries out a click from the mouse, the space bar or BM_CLICK. Automatic types change their
// check first, so the parent already reads the new value while handling BN_CLICKED; the other
// types leave the change to the parent.
void Click(HWND h) {
  UINT t = TypeOf(h);
  Button* b = BT(h);
  if (t == BS_AUTOCHECKBOX) {
    // Any nonzero value, indeterminate included, goes to unchecked.
    SetCheck(h, (b->state & 3) ? BST_UNCHECKED : BST_CHECKED);
  } else if (t == BS_AUTO3STATE) {
    // Steps through 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    SetCheck(h, ((b->state & 3) + 1) % 3);
  } else if (t == BS_AUTORADIOBUTTON) {
    // Checking one automatic radio button clears the others of its group
    // (from the nearest WS_GROUP control at or before it to the next one).
    HWND first = h;
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A. The loop
    // below then clears A and B and stops at D. Without a WS_GROUP before it, the group starts at
    // the first sibling.
    while (!(StyleOf(first) & WS_GROUP)) {
      HWND p = GetWindow(first, GW_HWNDPREV);
      if (!p) break;
      first = p;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (c != first && (StyleOf(c) & WS_GROUP)) break;
      // The type comes from low style bits, which other window classes use for their own styles,
      // so the cast confirms that the sibling really is a button before its state is touched.
      if (c != h && TypeOf(c) == BS_AUTORADIOBUTTON && Find(c) && dynamic_cast<Button*>(Find(c)->control.get()))
        SetCheck(c, BST_UNCHECKED);
    }
    SetCheck(h, BST_CHECKED);
  }
  NotifyParent(h, BN_CLICKED);
}

// ---- Painting ------------------------------------------------------------------

UINT TextFormat(HWND h, bool box) {
  DWORD s = StyleOf(h);
  UINT f = (s & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  // BS_CENTER is BS_LEFT and BS_RIGHT together, and BS_VCENTER is BS_TOP and BS_BOTTOM together,
  // so each serves both as a mask for its field and as one of the field's values.
  DWORD hz = s & BS_CENTER, vt = s & BS_VCENTER;
  // With no horizontal style, text is centred on a push button's face but starts at the left
  // beside a check box or radio button.
  if (hz == BS_CENTER || (hz == 0 && !box))
    f |= DT_CENTER;
  else if (hz == BS_RIGHT)
    f |= DT_RIGHT;
  // The vertical flags of DrawText work only on single lines; wrapped text starts at the top.
  if (f & DT_SINGLELINE) {
    if (vt == BS_TOP)
      f |= DT_TOP;
    else if (vt == BS_BOTTOM)
      f |= DT_BOTTOM;
    else
      f |= DT_VCENTER;
  }
  return f;
}

// Draws the bitmap centred in r at its own size, cut to r. With r from 5 to 25 and a bitmap 30
// wide, x is 5 + (20 - 30) / 2 = 0, so 20 columns are copied to position 5, starting at the
// bitmap's column 5.
void DrawImage(HDC dc, const RECT& r, HANDLE image, bool pushed) {
  BITMAP bm{};
  if (!image || !GetObjectA(image, sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, image);
  int x = r.left + (r.right - r.left - bm.bmWidth) / 2 + (pushed ? 1 : 0);
  int y = r.top + (r.bottom - r.top - bm.bmHeight) / 2 + (pushed ? 1 : 0);
  // A bitmap larger than the content shows its middle, inside the edges.
  RECT to{std::max<LONG>(x, r.left), std::max<LONG>(y, r.top), std::min<LONG>(x + bm.bmWidth, r.right),
          std::min<LONG>(y + bm.bmHeight, r.bottom)};
  if (to.right > to.left && to.bottom > to.top)
    BitBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, mem, to.left - x, to.top - y, SRCCOPY);
  // The bitmap has to leave the memory DC before the DC goes, because the handle belongs to
  // whoever set it and must stay usable.
  SelectObject(mem, old);
  DeleteDC(mem);
}

void PaintPush(HWND h, Paint& p, Button* b, bool pushed) {
  RECT r = p.client;
  bool def = TypeOf(h) == BS_DEFPUSHBUTTON;
  bool enabled = IsWindowEnabled(h) != FALSE;
  FillSolid(p.dc, r, GetSysColor(COLOR_BTNFACE));
  // The default button's frame takes the outermost pixel, and everything after it is drawn inside
  // the shrunken rectangle.
  if (def) {
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(p.dc, &r, frame);
    DeleteObject(frame);
    InflateRect(&r, -1, -1);
  }
  if (pushed) {
    HBRUSH sh = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(p.dc, &r, sh);
    DeleteObject(sh);
  } else {
    Edge(p.dc, r, true, true);
  }
  RECT content = r;
  InflateRect(&content, -3, -3);
  if (pushed) OffsetRect(&content, 1, 1);
  DWORD s = StyleOf(h);
  if ((s & BS_BITMAP) && b->image) {
    // Passes false for pushed because content has already moved by one pixel; true would move the
    // picture twice.
    DrawImage(p.dc, content, b->image, false);
  } else if (!(s & BS_ICON)) {
    std::string text = RawText(h);
    // Disabled text is drawn twice: a highlight copy one pixel down and right, then the grey text
    // over it. The order matters, since the later one covers the earlier.
    if (!enabled) {
      RECT sh = content;
      OffsetRect(&sh, 1, 1);
      Text(p.dc, text.c_str(), sh, TextFormat(h, false), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    Text(p.dc, text.c_str(), content, TextFormat(h, false),
         enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  }
  if (b->state & BST_FOCUS) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    FocusRect(p.dc, f);
  }
}

void PaintBox(HWND h, Paint& p, Button* b) {
  DWORD s = StyleOf(h);
  UINT t = TypeOf(h);
  bool enabled = IsWindowEnabled(h) != FALSE;
  // Goes before GetTextColor, so that a text colour set on the DC while WM_CTLCOLORSTATIC is
  // handled is the one used for the label.
  HBRUSH bg = ControlBrush(h, p.dc, WM_CTLCOLORSTATIC);
  FillRect(p.dc, &p.client, bg);
  COLORREF fg = GetTextColor(p.dc);
  int size = GetSystemMetrics(SM_CXMENUCHECK);
  bool right = (s & BS_LEFTTEXT) != 0;
  int cy = (p.client.top + p.client.bottom) / 2;
  // The box is centred on the client's height. With a size of 13 and a client from 0 to 20, cy is
  // 10 and the box runs from 4 to 17.
  RECT box{right ? p.client.right - size : p.client.left, cy - size / 2, 0, 0};
  box.right = box.left + size;
  box.bottom = box.top + size;
  UINT check = b->state & 3;
  bool pushed = (b->state & BST_PUSHED) != 0;
  if (IsRadio(t)) {
    HBRUSH fill = CreateSolidBrush(GetSysColor(pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ ob = SelectObject(p.dc, fill), op = SelectObject(p.dc, pen);
    Ellipse(p.dc, box.left, box.top, box.right, box.bottom);
    // The old brush and pen go back into the DC first, because an object must not be deleted while
    // it is selected.
    SelectObject(p.dc, ob);
    SelectObject(p.dc, op);
    DeleteObject(fill);
    DeleteObject(pen);
    if (check) {
      HBRUSH dot = CreateSolidBrush(enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
      HPEN none = static_cast<HPEN>(GetStockObject(NULL_PEN));
      ob = SelectObject(p.dc, dot);
      op = SelectObject(p.dc, none);
      Ellipse(p.dc, box.left + 4, box.top + 4, box.right - 3, box.bottom - 3);
      SelectObject(p.dc, ob);
      SelectObject(p.dc, op);
      DeleteObject(dot);
    }
  } else {
    FillSolid(p.dc, box, GetSysColor(pushed || !enabled || check == BST_INDETERMINATE ? COLOR_BTNFACE : COLOR_WINDOW));
    Edge(p.dc, box, false, true);
    if (check) {
      COLORREF mark =
          !enabled || check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
      // A tick: down from the left, then up to the right, three pixels thick.
      int x0 = box.left + 3, y0 = box.top + size / 2 - 1;
      // For a 13-pixel box at 0,0 the tick starts at x 3, y 5. Columns 3 to 5 step down to y 7,
      // then columns 6 to 10 climb from y 6 to y 2.
      for (int i = 0; i < 3; ++i) {
        VLine(p.dc, x0 + i, y0 + i, y0 + i + 3, mark);
      }
      for (int i = 0; i < size - 8; ++i) VLine(p.dc, x0 + 3 + i, y0 + 1 - i, y0 + 4 - i, mark);
    }
  }
  RECT tr = p.client;
  if (right)
    tr.right = box.left - 3;
  else
    tr.left = box.right + 4;
  std::string text = RawText(h);
  COLORREF tc = enabled ? fg : GetSysColor(COLOR_GRAYTEXT);
  Text(p.dc, text.c_str(), tr, TextFormat(h, true), tc);
  if ((b->state & BST_FOCUS) && !text.empty()) {
    RECT calc = tr;
    // Measures the text only. The vertical flags are taken out so that the result is a plain
    // height, which is then centred on cy by hand to match the box.
    DrawTextA(p.dc, text.c_str(), -1, &calc, (TextFormat(h, true) & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    int hgt = calc.bottom - calc.top;
    RECT f{tr.left - 1, cy - hgt / 2 - 1, std::min(calc.right, tr.right) + 1, cy - hgt / 2 + hgt + 1};
    FocusRect(p.dc, f);
  }
}

// Paints only the frame and the strip behind the caption and leaves the inside alone, so controls
// standing within the group box are not painted over.
void PaintGroup(HWND h, Paint& p) {
  HBRUSH bg = ControlBrush(h, p.dc, WM_CTLCOLORSTATIC);
  COLORREF fg = GetTextColor(p.dc);
  std::string text = RawText(h);
  int line = LineHeight(h);
  RECT r = p.client;
  // The top edge runs through the middle of the caption line, and the fill behind the text later
  // breaks the frame there.
  r.top += line / 2;
  // An etched frame: shadow, with the highlight one pixel inside.
  COLORREF dark = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  HLine(p.dc, r.left, r.right - 1, r.top, dark);
  VLine(p.dc, r.left, r.top, r.bottom - 1, dark);
  HLine(p.dc, r.left, r.right - 1, r.bottom - 2, dark);
  VLine(p.dc, r.right - 2, r.top, r.bottom - 1, dark);
  HLine(p.dc, r.left + 1, r.right - 2, r.top + 1, light);
  VLine(p.dc, r.left + 1, r.top + 1, r.bottom - 2, light);
  HLine(p.dc, r.left, r.right, r.bottom - 1, light);
  VLine(p.dc, r.right - 1, r.top, r.bottom, light);
  if (text.empty()) return;
  RECT tr{p.client.left + 8, p.client.top, p.client.right - 8, p.client.top + line};
  RECT calc = tr;
  DrawTextA(p.dc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  RECT behind{tr.left - 2, tr.top, std::min(calc.right, tr.right) + 2, tr.bottom};
  FillRect(p.dc, &behind, bg);
  Text(p.dc, text.c_str(), tr, DT_SINGLELINE | DT_LEFT | DT_TOP, IsWindowEnabled(h) ? fg : GetSysColor(COLOR_GRAYTEXT));
}

// Hands the drawing to the parent. The recorded action is copied into the message and then reset,
// so a paint that no Repaint preceded, such as one after the window is uncovered, asks for the
// whole button.
void PaintOwner(HWND h, Paint& p, Button* b) {
  DRAWITEMSTRUCT di{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(h)), 0, b->action, 0, h, p.dc, p.client, 0};
  if (b->state & BST_PUSHED) di.itemState |= ODS_SELECTED;
  if (b->state & BST_FOCUS) di.itemState |= ODS_FOCUS;
  if (!IsWindowEnabled(h)) di.itemState |= ODS_DISABLED;
  b->action = ODA_DRAWENTIRE;
  if (HWND t = NotifyTarget(h)) SendMessageA(t, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

void PaintButton(HWND h, Button* b) {
  Paint p(h);
  if (!p.dc) return;
  UINT t = TypeOf(h);
  DWORD s = StyleOf(h);
  if (t == BS_OWNERDRAW) {
    PaintOwner(h, p, b);
  } else if (t == BS_GROUPBOX) {
    PaintGroup(h, p);
  } else if (IsCheck(t) || IsRadio(t)) {
    // A push-like check box or radio button is drawn sunken while it is pressed and also for as
    // long as it is checked.
    if (s & BS_PUSHLIKE)
      PaintPush(h, p, b, (b->state & BST_PUSHED) || (b->state & 3));
    else
      PaintBox(h, p, b);
  } else {
    PaintPush(h, p, b, (b->state & BST_PUSHED) != 0);
  }
  b->action = ODA_DRAWENTIRE;
  // Set only after a paint with a valid DC; until then Repaint turns every action into a whole
  // draw.
  b->painted = true;
}

}  // namespace

// Handles the messages of a button window. Notifications and focus changes run other code that may
// destroy the window, so after them the handler checks IsWindow or fetches the state again before
// using it.
LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Button* b = BT(h);
  if (!b) return 0;
  switch (msg) {
    case WM_GETDLGCODE: {
      UINT t = TypeOf(h);
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW || t == BS_USERBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK: return b->state & 3;
    case BM_SETCHECK: SetCheck(h, static_cast<UINT>(wp)); return 0;
    case BM_GETSTATE: return b->state;
    case BM_SETSTATE: SetPushed(h, wp != 0); return 0;
    case BM_SETSTYLE: {
      // Only the type bits come from the message; alignment, BS_NOTIFY and the window styles keep
      // their values.
      DWORD s = (StyleOf(h) & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
      SetWindowLongA(h, GWL_STYLE, static_cast<LONG>(s));
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(h)) return 0;
      // Goes straight to Click without the pressed look, so no BN_HILITE or BN_UNHILITE is sent.
      Click(h);
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = b->image;
      b->image = reinterpret_cast<HANDLE>(lp);
      b->imageType = static_cast<UINT>(wp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return static_cast<UINT>(wp) == b->imageType ? reinterpret_cast<LRESULT>(b->image) : 0;
    // Reports the background as done. The painters fill what they need, and a group box relies on
    // its inside staying untouched.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintButton(h, b); return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (TypeOf(h) == BS_GROUPBOX) return 0;
      // After this extra notification the double click goes on as an ordinary press, so a quick
      // second click still counts as a click.
      if (msg == WM_LBUTTONDBLCLK && (IsRadio(TypeOf(h)) || TypeOf(h) == BS_OWNERDRAW || (StyleOf(h) & BS_NOTIFY))) {
        NotifyParent(h, BN_DOUBLECLICKED);
        if (!IsWindow(h)) return 0;
        b = BT(h);
      }
      // Moving the focus runs handlers in this and other windows, so it comes before the capture
      // is taken, and the state is looked up anew afterwards.
      SetFocus(h);
      if (!IsWindow(h)) return 0;
      SetCapture(h);
      BT(h)->tracking = true;
      SetPushed(h, true);
      return 0;
    case WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; with tracking still set,
      // that branch would treat the release as a cancelled press.
      b->tracking = false;
      // Kept before SetPushed clears the bit, since the click below depends on whether the button
      // was still down at the release.
      bool pushed = (b->state & BST_PUSHED) != 0;
      SetPushed(h, false);
      if (!IsWindow(h)) return 0;
      if (GetCapture() == h) ReleaseCapture();
      RECT c;
      GetClientRect(h, &c);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (pushed && PtInRect(&c, p) && IsWindow(h)) Click(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (b->tracking) {
        RECT c;
        GetClientRect(h, &c);
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // Dragging off the button shows it released, and dragging back presses it again while the
        // capture lasts.
        SetPushed(h, PtInRect(&c, p) != FALSE);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // The capture went elsewhere during a press, so the press ends without a click.
      if (b->tracking) {
        b->tracking = false;
        SetPushed(h, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && TypeOf(h) != BS_GROUPBOX) {
        b->keyPushed = true;
        SetPushed(h, true);
      }
      return 0;
    case WM_KEYUP:
      // The pressed bit must still be set: if the focus left while the key was down, the press has
      // ended already and the release does not click.
      if (wp == VK_SPACE && (b->state & BST_PUSHED)) {
        b->keyPushed = false;
        SetPushed(h, false);
        if (IsWindow(h)) Click(h);
      }
      return 0;
    case WM_CHAR: return 0;
    case WM_SETFOCUS:
      b->state |= BST_FOCUS;
      Repaint(h, ODA_FOCUS);
      if (StyleOf(h) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->state &= ~static_cast<UINT>(BST_FOCUS);
      Repaint(h, ODA_FOCUS);
      // A look set by BM_SETSTATE stays; a press by the mouse or the space bar ends.
      if (b->tracking && GetCapture() == h) ReleaseCapture();
      // Releasing the capture sends WM_CAPTURECHANGED, which may already have ended the press and
      // notified the parent, so the state is fetched again and can be null.
      b = BT(h);
      if (!b) return 0;
      if (b->tracking) {
        b->tracking = false;
        SetPushed(h, false);
      }
      if (b->keyPushed) {
        b->keyPushed = false;
        SetPushed(h, false);
      }
      if (IsWindow(h) && (StyleOf(h) & BS_NOTIFY)) NotifyParent(h, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace userimpl
