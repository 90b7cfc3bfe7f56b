// Placement: SetWindowPos and what builds on it (MoveWindow, ShowWindow,
// minimise / maximise / restore, window placement records).
#include <algorithm>

#include "platform/user/internal.h"
#include "platform/user/remote.h"

using namespace userimpl;

namespace {

// Index 0 is the top of the Z order. The reference is to the live list, so Reorder's erase and
// insert take effect at once.
std::vector<HWND>& SiblingList(Window* w) {
  if (Window* p = Find(w->parent)) return p->children;
  return const_cast<std::vector<HWND>&>(TopLevel());
}

// Takes the window out of its sibling list and puts it back at the wanted depth. A window missing
// from the list is left alone, topmost bit included.
void Reorder(Window* w, HWND after) {
  auto& sib = SiblingList(w);
  HWND h = w->handle;
  auto it = std::find(sib.begin(), sib.end(), h);
  if (it == sib.end()) return;
  sib.erase(it);
  // The two topmost markers first set or clear the style bit, then continue as HWND_TOP, because
  // the insertion below reads that bit to choose the depth.
  if (after == HWND_TOPMOST) {
    w->exStyle |= WS_EX_TOPMOST;
    after = HWND_TOP;
  } else if (after == HWND_NOTOPMOST) {
    w->exStyle &= ~WS_EX_TOPMOST;
    after = HWND_TOP;
  }
  if (after == HWND_TOP) {
    // Non-topmost windows go below the topmost ones.
    auto pos = sib.begin();
    // With siblings T1, T2 (topmost), A, B, raising B stops the scan at A and gives T1, T2, B, A.
    // A topmost window skips the scan and goes to index 0.
    if (!(w->exStyle & WS_EX_TOPMOST))
      while (pos != sib.end()) {
        Window* o = Find(*pos);
        if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
        ++pos;
      }
    sib.insert(pos, h);
  } else if (after == HWND_BOTTOM) {
    sib.push_back(h);
  } else {
    auto a = std::find(sib.begin(), sib.end(), after);
    if (a == sib.end())
      sib.insert(sib.begin(), h);
    else
      sib.insert(a + 1, h);
  }
}

// The client size of the area a window is placed in.
SIZE AreaSize(const Window& w) {
  if (Window* p = Find(w.parent)) {
    RECT c = ClientInWindow(*p);
    return SIZE{c.right - c.left, c.bottom - c.top};
  }
  return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT MaximizedRect(const Window& w) {
  SIZE a = AreaSize(w);
  // WS_MAXIMIZE is forced on so that the insets are those of the maximised frame, whatever the
  // current style says.
  RECT in = NonClientInsets(w.style | WS_MAXIMIZE, w.exStyle, w.menu != nullptr);
  if (w.style & WS_CHILD) {
    // A maximised child fills its parent's client area; its frame and caption lie outside.
    return RECT{-in.left, -in.top, a.cx + in.right, a.cy + in.bottom};
  }
  // A top-level window overhangs the screen by its left inset on all four sides, so the caption
  // stays visible. With b = 4 on 1024x768 this gives -4, -4, 1028, 772.
  LONG b = in.left;
  RECT r{-b, -b, a.cx + b, a.cy + b};
  // A maxPos of -1, -1 means none was set. Adding b cancels the overhang, so the corner lands
  // exactly on maxPos: for x = 100 and b = 4, -4 + 104 = 100. The size is unchanged.
  if (w.maxPos.x != -1 || w.maxPos.y != -1) OffsetRect(&r, w.maxPos.x + b, w.maxPos.y + b);
  return r;
}

// A stored minPos wins. Without one, a child sits at the bottom left of its parent's client area
// and a top-level window is parked far off the screen.
RECT MinimizedRect(const Window& w) {
  LONG cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
  POINT p;
  if (w.minPos.x != -1 || w.minPos.y != -1)
    p = w.minPos;
  else if (w.style & WS_CHILD)
    p = POINT{0, AreaSize(w).cy - cy};
  else
    p = POINT{-32000, -32000};
  return RECT{p.x, p.y, p.x + cx, p.y + cy};
}

// Focus or activation leaves a window that is being hidden.
void LeaveHidden(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  HWND f = GetFocus();
  // Focus inside a descendant counts too, since hiding the window hides its children with it.
  if (f == hwnd || IsChild(hwnd, f)) {
    if (w->style & WS_CHILD)
      SetFocus(w->parent);
    else
      SetFocus(nullptr);
  }
  if (!(w->style & WS_CHILD) && GetActiveWindow() == hwnd) {
    // The owner, else the topmost other visible window, becomes active.
    HWND next = nullptr;
    if (Window* o = Find(w->owner))
      if ((o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) next = o->handle;
    if (!next)
      for (HWND t : TopLevel()) {
        Window* tw = Find(t);
        // The window itself must be excluded by handle: when ShowWindow calls this after
        // minimising, WS_VISIBLE is still set on it.
        if (t != hwnd && tw && (tw->style & WS_VISIBLE) && !(tw->style & WS_DISABLED)) {
          next = t;
          break;
        }
      }
    SetActiveWindow(next);
  }
}

}  // namespace

// Lets the window amend the request, applies it, repaints, activates, then reports the result.
// Messages and activation can run window code that destroys the window, so w is looked up again
// after them. A window lost before the change yields FALSE, one lost afterwards TRUE.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (remote::IsRemote(hwnd)) return remote::Place(hwnd, insertAfter, x, y, cx, cy, flags);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  // Ignored coordinates are replaced by the current ones, so the message handler sees real values
  // and the rectangle computed below stays unchanged.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  // Showing a visible window or hiding a hidden one is dropped here, so that these flags stand for
  // a real change of visibility in the steps below.
  if ((flags & SWP_SHOWWINDOW) && wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !wasVisible) wp.flags &= ~SWP_HIDEWINDOW;
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if ((w = Find(hwnd)) == nullptr) return FALSE;
  }
  // Clamped after the message, so that negative sizes written by the handler are caught as well.
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  RECT old = w->rect;
  RECT now{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
  if (!(wp.flags & SWP_NOZORDER)) Reorder(w, wp.hwndInsertAfter);
  w->rect = now;
  // The restore rectangle follows the window only in its normal state. ShowWindow relies on this:
  // it sets the minimise or maximise bit before calling, which keeps the special rectangle out of
  // normal.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = now;
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool shown = (wp.flags & SWP_SHOWWINDOW) != 0;
  if (!(wp.flags & SWP_NOREDRAW) && (shown || sized || moved || (wp.flags & SWP_FRAMECHANGED)) &&
      (w->style & WS_VISIBLE))
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  // A child draws on its top-level window's pixels: the place it leaves,
  // hidden or moved away, is its parent's to paint again (and the siblings'
  // that lie there).
  if (!(wp.flags & SWP_NOREDRAW) && wasVisible && (w->style & WS_CHILD) &&
      ((wp.flags & SWP_HIDEWINDOW) || moved || sized))
    if (Window* parent = Find(w->parent)) {
      RedrawWindow(parent->handle, &old, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      if ((w = Find(hwnd)) == nullptr) return TRUE;
    }
  if (wp.flags & SWP_HIDEWINDOW) {
    LeaveHidden(hwnd);
    if ((w = Find(hwnd)) == nullptr) return TRUE;
  }
  // The closing message describes what actually happened: a request that changed nothing is marked
  // as no move. A frame change keeps SWP_NOSIZE from being added, even at equal size.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized && !(wp.flags & SWP_FRAMECHANGED)) wp.flags |= SWP_NOSIZE;
  if (!(wp.flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE)) {
    SetActiveWindow(hwnd);
    if ((w = Find(hwnd)) == nullptr) return TRUE;
  }
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

// Neither restacks nor activates. Without repaint, a child's parent is not asked to redraw the
// vacated area either.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out, so a visible top-level window also becomes active.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Returns whether the window was visible before, not whether the call succeeded. The command is
// reduced to a target state and an activation choice, the style bits are changed, and SetWindowPos
// then does the placing and showing.
BOOL ShowWindow(HWND hwnd, int cmd) {
  if (remote::IsRemote(hwnd)) return remote::Show(hwnd, cmd);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  if (cmd == SW_SHOWDEFAULT) cmd = SW_SHOWNORMAL;
  if (cmd == SW_HIDE) {
    if (!wasVisible) return FALSE;
    SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (!Find(hwnd)) return wasVisible;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return wasVisible;
  }
  enum { kKeep, kMin, kMax, kRestore } state = kKeep;
  bool activate = true;
  switch (cmd) {
    case SW_SHOWNORMAL: state = kRestore; break;
    case SW_SHOWMINIMIZED: state = kMin; break;
    case SW_SHOWMAXIMIZED: state = kMax; break;
    case SW_SHOWNOACTIVATE:
      state = kRestore;
      activate = false;
      break;
    case SW_SHOW: break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      state = kMin;
      activate = false;
      break;
    case SW_SHOWNA: activate = false; break;
    case SW_RESTORE: state = kRestore; break;
    default: return wasVisible;
  }
  // These four tests depend on their order. A maximised window that was minimised has restoreToMax
  // set and only WS_MINIMIZE in its style, so SW_RESTORE becomes kMax and the last test does not
  // cancel it. A state already reached becomes kKeep, which moves nothing.
  if (state == kRestore && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) state = kKeep;
  if (state == kRestore && (w->style & WS_MINIMIZE) && w->restoreToMax) state = kMax;
  if (state == kMin && (w->style & WS_MINIMIZE)) state = kKeep;
  if (state == kMax && (w->style & WS_MAXIMIZE)) state = kKeep;
  RECT target = w->rect;
  WPARAM sizeType = SIZE_RESTORED;
  switch (state) {
    case kMin:
      // Must be read before the next line clears WS_MAXIMIZE, or a later restore would forget that
      // the window was maximised.
      w->restoreToMax = (w->style & WS_MAXIMIZE) != 0;
      w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      target = MinimizedRect(*w);
      sizeType = SIZE_MINIMIZED;
      break;
    case kMax:
      w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      w->restoreToMax = false;
      target = MaximizedRect(*w);
      sizeType = SIZE_MAXIMIZED;
      break;
    case kRestore:
      w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      w->restoreToMax = false;
      target = w->normal;
      break;
    case kKeep: break;
  }
  (void)sizeType;
  if (!wasVisible) {
    SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if ((w = Find(hwnd)) == nullptr) return wasVisible;
  }
  UINT flags = SWP_SHOWWINDOW | SWP_NOZORDER;
  // A new state changes the frame even if the rectangle happens to be the same, so the repaint is
  // forced.
  if (state != kKeep) flags |= SWP_FRAMECHANGED;
  if (!activate || (w->style & WS_CHILD)) flags |= SWP_NOACTIVATE;
  RECT saveNormal = w->normal;
  SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
               flags | (state == kKeep ? SWP_NOMOVE | SWP_NOSIZE : 0u));
  if ((w = Find(hwnd)) == nullptr) return wasVisible;
  // Handlers run inside SetWindowPos may have altered normal. While the window is minimised or
  // maximised, the saved value is put back for the next restore.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) w->normal = saveNormal;
  if (state == kMin && activate && !(w->style & WS_CHILD) && GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
  // Plain SW_MINIMIZE passes activation on to another window. The other two non-activating
  // minimise commands leave it where it is.
  if (state == kMin && !activate && GetActiveWindow() == hwnd && cmd == SW_MINIMIZE) LeaveHidden(hwnd);
  // The first call used SWP_NOZORDER, so a child shown by these commands is raised among its
  // siblings here, even when its state was already right.
  if ((w = Find(hwnd)) != nullptr && (w->style & WS_CHILD) && activate && state != kMin &&
      (cmd == SW_SHOWNORMAL || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE))
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return wasVisible;
}

// The result tells whether the handle was found; ShowWindow's own result is the earlier visibility
// and is discarded. The window is minimised, not destroyed.
BOOL CloseWindow(HWND hwnd) { return Find(hwnd) ? (ShowWindow(hwnd, SW_MINIMIZE), TRUE) : FALSE; }
BOOL OpenIcon(HWND hwnd) { return Find(hwnd) ? (ShowWindow(hwnd, SW_RESTORE), TRUE) : FALSE; }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  Window* w = Find(hwnd);
  if (!w || !wp) return FALSE;
  wp->length = sizeof *wp;
  wp->flags = (w->style & WS_MINIMIZE) && w->restoreToMax ? WPF_RESTORETOMAXIMIZED : 0;
  if (w->style & WS_MINIMIZE)
    wp->showCmd = SW_SHOWMINIMIZED;
  else if (w->style & WS_MAXIMIZE)
    wp->showCmd = SW_SHOWMAXIMIZED;
  else
    wp->showCmd = SW_SHOWNORMAL;
  wp->ptMinPosition = w->minPos;
  // A minimised window reports where it is now, which may be a default place that was never stored
  // in minPos.
  if (w->style & WS_MINIMIZE) wp->ptMinPosition = POINT{w->rect.left, w->rect.top};
  wp->ptMaxPosition = w->maxPos;
  wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->rect;
  return TRUE;
}

// The minimised position is taken only when its flag is set, the maximised position and normal
// rectangle in every case. A minimised or maximised window keeps its present rectangle until a
// later restore uses the new one.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  Window* w = Find(hwnd);
  if (!w || !wp) return FALSE;
  if (wp->flags & WPF_SETMINPOSITION) w->minPos = wp->ptMinPosition;
  w->maxPos = wp->ptMaxPosition;
  w->normal = wp->rcNormalPosition;
  UINT show = wp->showCmd;
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    const RECT& r = wp->rcNormalPosition;
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if ((w = Find(hwnd)) == nullptr) return FALSE;
  }
  if (show == SW_HIDE) {
    ShowWindow(hwnd, SW_HIDE);
  } else {
    if ((show == SW_SHOWNORMAL || show == SW_RESTORE) && (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
      // Cleared first, because ShowWindow would otherwise turn the restore of a minimised window
      // into a maximise.
      w->restoreToMax = false;
      ShowWindow(hwnd, SW_RESTORE);
    } else {
      ShowWindow(hwnd, static_cast<int>(show));
    }
    // Set after ShowWindow, which on minimising derives restoreToMax from the previous style and
    // would overwrite the caller's choice.
    if ((w = Find(hwnd)) != nullptr && (w->style & WS_MINIMIZE))
      w->restoreToMax = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
  }
  return TRUE;
}
