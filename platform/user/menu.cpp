// Menus and accelerator tables.
#include "platform/user/menu.h"

#include <cstdio>
#include <deque>
#include <map>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/user/internal.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

using namespace userimpl;

namespace {

struct Item {
  UINT flags = 0;  // state and type bits, MF_POPUP for pop-ups
  UINT_PTR id = 0;
  // Null for a plain item. The pop-up is a separate entry of MenuState::menus, named here by
  // handle.
  HMENU sub = nullptr;
  std::string text;
  HANDLE bitmap = nullptr;  // MF_BITMAP; MF_OWNERDRAW keeps its data here
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

const UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
const UINT kTypeBits =
    MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY | MF_POPUP;

struct MenuState {
  std::map<uintptr_t, Menu> menus;
  std::map<uintptr_t, std::vector<ACCEL>> accels;
  std::map<uintptr_t, HMENU> systemMenus;
  struct PopupScript {
    std::string match;
    script::MenuAnswer answer;
    bool once;
  };
  // Answers for pop-up menus in the order they were registered; TrackPopupMenu takes the first
  // that matches.
  std::deque<PopupScript> popups;
};

MenuState& M() {
  static auto* s = new MenuState;
  return *s;
}

// A handle is a key of the map and is never dereferenced, so one whose menu has been destroyed
// gives null. The pointer holds until that menu is erased.
Menu* Get(HMENU h) {
  auto it = M().menus.find(reinterpret_cast<uintptr_t>(h));
  return it == M().menus.end() ? nullptr : &it->second;
}

HMENU New(bool popup) {
  HMENU h = reinterpret_cast<HMENU>(NewHandleValue());
  M().menus[reinterpret_cast<uintptr_t>(h)].popup = popup;
  return h;
}

// The item named by position or command (searched through the pop-ups).
Item* Locate(HMENU h, UINT pos, UINT flags, HMENU* owner = nullptr, int* index = nullptr, int depth = 0) {
  // A position looks at h alone; a command is searched depth first and the first match wins, so
  // owner may end up being a pop-up below h. If the bar holds a pop-up with ids 10 and 11, command
  // 11 gives that pop-up as owner and index 1. The depth limit bounds the descent in a menu that
  // contains itself.
  Menu* m = Get(h);
  if (!m || depth > 32) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (pos >= m->items.size()) return nullptr;
    if (owner) *owner = h;
    if (index) *index = static_cast<int>(pos);
    return &m->items[pos];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    if (it.sub) {
      // A pop-up item has no id, so it answers to the numeric value of its menu handle.
      if (reinterpret_cast<UINT_PTR>(it.sub) == pos) {
        if (owner) *owner = h;
        if (index) *index = static_cast<int>(i);
        return &it;
      }
      if (Item* found = Locate(it.sub, pos, flags, owner, index, depth + 1)) return found;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == pos) {
      if (owner) *owner = h;
      if (index) *index = static_cast<int>(i);
      return &it;
    }
  }
  return nullptr;
}

// On failure the item is left incomplete; callers therefore pass a fresh Item and touch the menu
// only after success.
bool Fill(Item& it, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  it.flags = flags & (kStateBits | kTypeBits);
  it.text.clear();
  it.bitmap = nullptr;
  it.sub = nullptr;
  it.id = 0;
  if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idOrPopup);
    if (!Get(sub)) return false;
    Get(sub)->popup = true;
    it.sub = sub;
  } else {
    // WM_COMMAND has 16 bits for the id, so the rest is cut off here: 0x12345 is stored as 0x2345.
    it.id = static_cast<WORD>(idOrPopup);
  }
  if (flags & MF_SEPARATOR) return true;
  // For bitmaps and owner-drawn items the pointer itself is kept, so the caller's data has to
  // outlive the item, while text is copied.
  if (flags & (MF_BITMAP | MF_OWNERDRAW))
    it.bitmap = const_cast<char*>(item);
  else if (item)
    it.text = item;
  return true;
}

void Build(HMENU h, const std::vector<res::MenuItem>& items, int depth) {
  for (const res::MenuItem& r : items) {
    // At depth 32 a pop-up is no longer expanded and ends up in the branches below. MF_POPUP is
    // masked off in the last one because AppendMenuA would take the id for a menu handle.
    if (r.IsPopup() && depth < 32) {
      HMENU sub = New(true);
      Build(sub, r.items, depth + 1);
      AppendMenuA(h, (r.flags & (kStateBits | kTypeBits)) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), r.text.c_str());
    } else if (r.IsSeparator()) {
      AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(h, r.flags & (kStateBits | kTypeBits) & ~MF_POPUP, r.id, r.text.c_str());
    }
  }
}

bool Enabled(const Item& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }

// Whether the command is an enabled command item of the menu (pop-ups searched).
bool EnabledCommand(HMENU menu, UINT cmd) {
  Item* it = Locate(menu, cmd, MF_BYCOMMAND);
  return it && !it->sub && Enabled(*it);
}

// The chain of pop-ups down to the item that holds the command.
bool PathTo(HMENU menu, UINT cmd, std::vector<std::pair<HMENU, int>>& path, int depth = 0) {
  Menu* m = Get(menu);
  if (!m || depth > 32) return false;
  // Each step records a pop-up and its position in the menu above it. A command inside a pop-up
  // that is item 1 of the bar yields one pair with position 1; a command directly in the bar
  // yields true and an empty path. Branches without the command are taken off again.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (it.sub) {
      path.push_back({it.sub, static_cast<int>(i)});
      if (PathTo(it.sub, cmd, path, depth + 1)) return true;
      path.pop_back();
    } else if (!(it.flags & MF_SEPARATOR) && it.id == cmd) {
      return true;
    }
  }
  return false;
}

void Texts(HMENU menu, std::string& all, std::string& first, int depth = 0) {
  Menu* m = Get(menu);
  if (!m || depth > 32) return;
  for (const Item& it : m->items) {
    if (!it.text.empty()) {
      if (first.empty()) first = it.text;
      all += it.text;
      all += '\n';
    }
    if (it.sub) Texts(it.sub, all, first, depth + 1);
  }
}

}  // namespace

HMENU CreateMenu() { return New(false); }
HMENU CreatePopupMenu() { return New(true); }
BOOL IsMenu(HMENU menu) { return Get(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu) {
  Menu* m = Get(menu);
  if (!m) return FALSE;
  // The sub-handles are copied because erasing the menu invalidates m. Erasing before the
  // recursion also ends it for a menu that contains itself, since the second visit finds no entry.
  std::vector<HMENU> subs;
  for (const Item& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  M().menus.erase(reinterpret_cast<uintptr_t>(menu));
  for (HMENU s : subs) DestroyMenu(s);
  return TRUE;
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  res::Menu r;
  if (!res::FindMenu(instance, name, r)) return nullptr;
  HMENU h = CreateMenu();
  Build(h, r.items, 0);
  return h;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  Menu* m = Get(menu);
  if (!m) return FALSE;
  Item it;
  if (!Fill(it, flags, idOrPopup, item)) return FALSE;
  Get(menu)->items.push_back(it);
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  Menu* m = Get(menu);
  if (!m) return FALSE;
  Item it;
  if (!Fill(it, flags, idOrPopup, item)) return FALSE;
  HMENU owner = menu;
  int index = -1;
  if (flags & MF_BYPOSITION) {
    // A position past the end (such as -1) appends.
    if (position >= m->items.size()) {
      m->items.push_back(it);
      return TRUE;
    }
    index = static_cast<int>(position);
  } else if (!Locate(menu, position, MF_BYCOMMAND, &owner, &index)) {
    return FALSE;
  }
  auto& items = Get(owner)->items;
  items.insert(items.begin() + index, it);
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  HMENU owner = nullptr;
  int index = -1;
  Item* old = Locate(menu, position, flags & MF_BYPOSITION, &owner, &index);
  if (!old) return FALSE;
  Item it;
  if (!Fill(it, flags, idOrPopup, item)) return FALSE;
  // old points into the item list and is overwritten by the next line, so its pop-up is read now.
  HMENU oldSub = old->sub;
  Get(owner)->items[index] = it;
  // A pop-up replaced by something else is destroyed with it.
  if (oldSub && oldSub != it.sub) DestroyMenu(oldSub);
  return TRUE;
}

static BOOL Take(HMENU menu, UINT position, UINT flags, bool destroy) {
  HMENU owner = nullptr;
  int index = -1;
  Item* it = Locate(menu, position, flags & MF_BYPOSITION, &owner, &index);
  if (!it) return FALSE;
  // Read before the erase, which invalidates it. The pop-up is destroyed only once its item is out
  // of the list.
  HMENU sub = it->sub;
  auto& items = Get(owner)->items;
  items.erase(items.begin() + index);
  if (destroy && sub) DestroyMenu(sub);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, true); }
// A removed pop-up stays alive and can be attached again; otherwise the caller has to destroy it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, false); }

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = Get(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[position].sub;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Get(menu);
  // -1 marks an invalid handle, 0 an empty menu.
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Get(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& it = m->items[position];
  // A pop-up reports -1, so a search by id, such as the one in Unlist, passes over it.
  if (it.sub) return static_cast<UINT>(-1);
  return static_cast<UINT>(it.id);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  Item* it = Locate(menu, id, flags & MF_BYPOSITION);
  if (!it) return static_cast<UINT>(-1);
  UINT state = it->flags & (kStateBits | kTypeBits);
  // For a pop-up the second byte holds its number of items: three items and MF_GRAYED give 0x311,
  // with MF_POPUP as the 0x10. Type bits above the low byte are dropped.
  if (it->sub) return (static_cast<UINT>(GetMenuItemCount(it->sub)) << 8) | (state & 0xFF);
  return state;
}

int GetMenuStringA(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags) {
  Item* it = Locate(menu, id, flags & MF_BYPOSITION);
  if (!it) return 0;
  if (!buffer || size <= 0) return static_cast<int>(it->text.size());
  return static_cast<int>(sjis::CopyBounded(buffer, size, it->text.c_str(), it->text.size()));
}

DWORD EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  Item* it = Locate(menu, id, enable & MF_BYPOSITION);
  if (!it) return static_cast<DWORD>(-1);
  DWORD old = it->flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together; MF_ENABLED is zero, so passing it clears them. The return
  // value holds the previous bits, or -1 if there is no such item.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  Item* it = Locate(menu, id, check & MF_BYPOSITION);
  if (!it) return static_cast<DWORD>(-1);
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool any = false;
  // Both ends are included and missing items are skipped. With 10 to 12 and check 11, item 11 is
  // checked and 10 and 12 are cleared.
  for (UINT i = first; i <= last; ++i) {
    Item* it = Locate(menu, i, flags & MF_BYPOSITION);
    if (!it) continue;
    any = true;
    it->flags = (it->flags & ~MF_CHECKED) | (i == check ? MF_CHECKED : 0u);
  }
  return any ? TRUE : FALSE;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT id, UINT hilite) {
  Item* it = Locate(menu, id, hilite & MF_BYPOSITION);
  if (!it) return FALSE;
  it->flags = (it->flags & ~MF_HILITE) | (hilite & MF_HILITE);
  return TRUE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = Find(hwnd);
  // Child windows have no menu bar. A null menu takes the bar away; the previous menu is not
  // destroyed here.
  if (!w || (w->style & WS_CHILD)) return FALSE;
  if (menu && !Get(menu)) return FALSE;
  w->menu = menu;
  // The menu bar takes its line from the client area.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = Find(hwnd);
  return (w && !(w->style & WS_CHILD)) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!GetMenu(hwnd)) return FALSE;
  // Only a window a person sees is drawn anew at once.
  if (present::Visible() && IsWindowVisible(hwnd)) SendMessageA(hwnd, WM_NCPAINT, 1, 0);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  auto& sys = M().systemMenus;
  auto it = sys.find(reinterpret_cast<uintptr_t>(hwnd));
  // Reverting only drops the stored menu and returns null; the next plain call builds a fresh one.
  if (revert) {
    if (it != sys.end()) {
      DestroyMenu(it->second);
      sys.erase(it);
    }
    return nullptr;
  }
  // Later calls return the same menu, so changes made by the application last. If it was destroyed
  // in the meantime, a new one takes its entry.
  if (it != sys.end() && Get(it->second)) return it->second;
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, SC_RESTORE, "元のサイズに戻す(&R)");
  AppendMenuA(m, MF_STRING, SC_MOVE, "移動(&M)");
  AppendMenuA(m, MF_STRING, SC_SIZE, "サイズ変更(&S)");
  AppendMenuA(m, MF_STRING, SC_MINIMIZE, "最小化(&N)");
  AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
  sys[reinterpret_cast<uintptr_t>(hwnd)] = m;
  return m;
}

namespace userimpl {

void ForgetWindowMenus(HWND hwnd, HMENU bar) {
  auto& sys = M().systemMenus;
  auto it = sys.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it != sys.end()) {
    DestroyMenu(it->second);
    sys.erase(it);
  }
  // A window's menu bar goes with the window.
  if (bar) DestroyMenu(bar);
}

}  // namespace userimpl

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!Get(menu) || !IsWindow(owner)) return FALSE;
  if (!(flags & TPM_NONOTIFY)) {
    SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  }
  // The owner's handlers may fill the menu or destroy it, so it is checked again and its texts are
  // read only now.
  if (!Get(menu)) return FALSE;
  script::Shown shown;
  shown.kind = "popupmenu";
  Texts(menu, shown.text, shown.caption);
  shown.type = flags;
  UINT cmd = 0;
  auto& list = M().popups;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->match.empty() && shown.text.find(it->match) == std::string::npos) continue;
    // The answer is copied and a one-time entry removed before the call, because the function may
    // register or clear answers itself. An empty function chooses nothing. The loop ends here, so
    // the erased iterator is not advanced.
    script::MenuAnswer fn = it->answer;
    if (it->once) list.erase(it);
    shown.scripted = true;
    cmd = fn ? fn(menu) : 0;
    break;
  }
  // Without a script, a person at the screen chooses.
  if (!shown.scripted && present::Visible()) cmd = TrackMenuOnScreen(menu, flags, x, y, owner);
  // Only an enabled command of this menu can be chosen.
  if (cmd && (!Get(menu) || !EnabledCommand(menu, cmd))) cmd = 0;
  shown.answer = static_cast<int>(cmd);
  script::Record(shown);
  if (script::Echo()) std::fprintf(stderr, "[menu %s] -> %u\n", enc::Cp932ToUtf8(shown.caption).c_str(), cmd);
  if (!(flags & TPM_NONOTIFY) && IsWindow(owner)) SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
  // Posted, so the owner handles the command after this call has returned. With TPM_RETURNCMD the
  // command is only the return value; otherwise the result is TRUE even if nothing was chosen.
  if (!(flags & TPM_RETURNCMD) && cmd && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
  if (!shown.scripted) PointerAfterMenu();
  return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(cmd) : TRUE;
}

namespace script {

void OnPopupMenu(const std::string& match, MenuAnswer answer, bool once) {
  // Appended at the end, so an earlier entry that matches is used first, and a lasting one hides
  // later entries for the same menu.
  M().popups.push_back({match, std::move(answer), once});
}

void OnPopupMenu(const std::string& match, UINT command, bool once) {
  OnPopupMenu(
      match, [command](HMENU) { return command; }, once);
}

void ResetMenus() { M().popups.clear(); }

BOOL PickMenuItem(HWND hwnd, UINT command) {
  HMENU bar = GetMenu(hwnd);
  std::vector<std::pair<HMENU, int>> path;
  if (!bar || !PathTo(bar, command, path)) return FALSE;
  // Sends what opening the menu by hand would: WM_INITMENU, then WM_INITMENUPOPUP for each level
  // from the outside in, so that handlers can enable or disable items. The test in the loop gives
  // up if a handler has destroyed the window or a pop-up.
  SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  for (const auto& p : path) {
    if (!IsWindow(hwnd) || !Get(p.first)) return FALSE;
    SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(p.first), MAKELPARAM(p.second, FALSE));
  }
  // The menu may have changed while it was being opened.
  bar = GetMenu(hwnd);
  if (!bar || !EnabledCommand(bar, command)) return FALSE;
  // Posted and not sent: TRUE means that the command is queued, not that it was carried out.
  return PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

}  // namespace script

// ---- Accelerators ----------------------------------------------------------

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (!entries || count <= 0) return nullptr;
  HACCEL h = reinterpret_cast<HACCEL>(NewHandleValue());
  std::vector<ACCEL> v(entries, entries + count);
  for (ACCEL& a : v) a.fVirt &= static_cast<BYTE>(~0x80u);
  M().accels[reinterpret_cast<uintptr_t>(h)] = std::move(v);
  return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  return M().accels.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  std::vector<res::Accel> r;
  if (!res::FindAccelerators(instance, name, r) || r.empty()) return nullptr;
  std::vector<ACCEL> v;
  for (const res::Accel& a : r) v.push_back(ACCEL{a.fVirt, a.key, a.cmd});
  return CreateAcceleratorTableA(v.data(), static_cast<int>(v.size()));
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count) {
  auto it = M().accels.find(reinterpret_cast<uintptr_t>(table));
  if (it == M().accels.end()) return 0;
  int n = static_cast<int>(it->second.size());
  if (!entries) return n;
  int k = count < n ? count : n;
  for (int i = 0; i < k; ++i) entries[i] = it->second[i];
  return k;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
  if (!msg || !IsWindow(hwnd)) return 0;
  auto found = M().accels.find(reinterpret_cast<uintptr_t>(table));
  if (found == M().accels.end()) return 0;
  UINT m = msg->message;
  bool keyMsg = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool charMsg = m == WM_CHAR || m == WM_SYSCHAR;
  if (!keyMsg && !charMsg) return 0;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Bit 29 of lParam says that Alt was down when the message was generated, even if the key state
  // does not show it.
  bool alt =
      (GetKeyState(VK_MENU) & 0x8000) != 0 || ((m == WM_SYSKEYDOWN || m == WM_SYSCHAR) && (msg->lParam & (1 << 29)));
  const std::vector<ACCEL> entries = found->second;  // a command may destroy the table
  for (const ACCEL& a : entries) {
    if (a.fVirt & FVIRTKEY) {
      if (!keyMsg || a.key != msg->wParam) continue;
      // Shift, Ctrl and Alt must match exactly: an entry for Ctrl+S does not react to
      // Ctrl+Shift+S.
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      if (!charMsg || a.key != msg->wParam) continue;
      // Shift and Ctrl have already shaped the character, so only Alt is compared.
      if (((a.fVirt & FALT) != 0) != alt) continue;
    }
    HMENU bar = GetMenu(hwnd);
    std::vector<std::pair<HMENU, int>> path;
    // A command that is not in the menu bar skips this part and is sent without a test for a
    // disabled item.
    if (bar && PathTo(bar, a.cmd, path)) {
      // The window may update its menu first; a disabled item takes the key without a command.
      SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
      for (const auto& p : path)
        if (IsWindow(hwnd) && Get(p.first))
          SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(p.first), MAKELPARAM(p.second, FALSE));
      bar = GetMenu(hwnd);
      if (!IsWindow(hwnd)) return 1;
      Item* it = bar ? Locate(bar, a.cmd, MF_BYCOMMAND) : nullptr;
      if (it && !Enabled(*it)) return 1;
    }
    // The high word 1 tells the window that the command came from an accelerator and not from a
    // menu, where it is 0.
    if (IsWindow(hwnd)) SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
