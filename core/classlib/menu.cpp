/*
 * Wraps one Win32 menu handle per object and keeps a single accelerator table for the whole
 * library. The handle is loaded from its resource by HMenu() at first use, or made empty by
 * Create() or CreatePopup(). Item methods reach it through HMenu(), so the first of them may
 * trigger the load, and without a menu they change nothing. Sub() picks the menu that the
 * position-based edits work on, and m_popup decides whether that is a submenu or the menu itself.
 */
#include "core/classlib/menu.h"

#include <string>

#include "core/classlib/app.h"
#include "platform/base/sjis.h"
#include "platform/kernel/resource.h"

C_MENU::C_MENU(const char* name, unsigned int windowPos, unsigned int firstChild)
    : m_name(name), m_windowPos(windowPos), m_firstChild(firstChild), m_flags(0) {}

C_MENU::C_MENU(const char* name, unsigned int flags) : m_name(name), m_windowPos(0), m_firstChild(0), m_flags(flags) {}

C_MENU::~C_MENU() {
  if (m_menu) DestroyMenu(m_menu);
}

HMENU C_MENU::HMenu() {
  // A failed load leaves m_menu null, so the next call tries again; calls made before the
  // application has an instance do no harm.
  if (!m_menu && m_name && App.Instance()) {
    HINSTANCE module = App.Instance(RT_MENU, m_name);
    if (module) m_menu = LoadMenuA(module, m_name);
  }
  return m_menu;
}

HMENU C_MENU::HWindow() {
  // The submenu is looked up once and kept: a later WindowPos(p) takes effect only after m_window
  // has been cleared.
  if (!m_window && HMenu()) m_window = GetSubMenu(m_menu, int(m_windowPos));
  return m_window;
}

void C_MENU::Create() {
  if (m_menu) return;
  m_menu = CreateMenu();
  m_popup = 0;
}

void C_MENU::CreatePopup() {
  if (m_menu) return;
  m_menu = CreatePopupMenu();
  m_popup = 1;
}

void C_MENU::Destroy() {
  // DestroyMenu also destroys the submenus, so m_window is only cleared, not destroyed on its own.
  if (m_menu) DestroyMenu(m_menu);
  m_menu = nullptr;
  m_window = nullptr;
}

UINT C_MENU::State(unsigned int id) {
  HMENU h = HMenu();
  if (!h) return UINT(-1);
  return GetMenuState(h, id, MF_BYCOMMAND);
}

namespace {
// For a submenu GetMenuState puts the item count in the high byte: five entries give 0x0510, and
// 0x05 is not 0. A separator (0x0800) counts as well.
bool IsPopupState(UINT s) { return ((s & 0xFFFF) >> 8) != 0; }
}  // namespace

void C_MENU::Enabled(int on, unsigned int from, unsigned int to) {
  HMENU h = HMenu();
  if (!h) return;
  // The 64-bit counter lets the loop end when to is 0xFFFFFFFF, where a 32-bit id would wrap to 0.
  // With from above to nothing happens.
  for (uint64_t id = from; id <= to; ++id) {
    UINT s = State(unsigned(id));
    if (s == UINT(-1) || IsPopupState(s)) continue;
    EnableMenuItem(h, unsigned(id), MF_BYCOMMAND | (on == 1 ? MF_ENABLED : MF_GRAYED));
  }
}

void C_MENU::Enabled(int on, unsigned int id) { Enabled(on, id, id); }

int C_MENU::Enabled(unsigned int id) {
  if (!HMenu()) return 1;
  UINT s = State(id);
  // A missing item's state has all bits set, so it answers 0, while a missing menu answered 1
  // above.
  return (s & (MF_GRAYED | MF_DISABLED)) ? 0 : 1;
}

void C_MENU::Checked(int on, unsigned int from, unsigned int to) {
  HMENU h = HMenu();
  if (!h) return;
  for (uint64_t id = from; id <= to; ++id) {
    if (State(unsigned(id)) == UINT(-1)) continue;
    CheckMenuItem(h, unsigned(id), MF_BYCOMMAND | (on == 1 ? MF_CHECKED : MF_UNCHECKED));
  }
}

void C_MENU::Checked(int on, unsigned int id) { Checked(on, id, id); }

int C_MENU::Checked(unsigned int id) {
  UINT s = State(id);
  // A missing item's state is all ones: it is not checked.
  if (s == UINT(-1)) return 0;
  return (s & MF_CHECKED) ? 1 : 0;
}

void C_MENU::Hilite(int on, unsigned int id) {
  if (HMENU h = HMenu()) HiliteMenuItem(App.Hwnd(), h, id, MF_BYCOMMAND | (on ? MF_HILITE : MF_UNHILITE));
}

int C_MENU::Modify(unsigned int id, unsigned int newId, const char* text) {
  HMENU h = HMenu();
  if (!h) return 0;
  // No state flags are passed, so the changed item comes back enabled and unchecked.
  return ModifyMenuA(h, id, MF_BYCOMMAND | MF_STRING, newId, text) ? 1 : 0;
}

int C_MENU::Bitmap(unsigned int id, HBITMAP bitmap) {
  HMENU h = HMenu();
  if (!h) return 0;
  // With MF_BITMAP the text argument carries the bitmap handle. The menu does not own the bitmap,
  // which must outlive the item.
  return ModifyMenuA(h, id, MF_BYCOMMAND | MF_BITMAP, id, reinterpret_cast<LPCSTR>(bitmap)) ? 1 : 0;
}

HMENU C_MENU::Sub(unsigned int pos) {
  HMENU h = HMenu();
  if (!h) return nullptr;
  // A menu made by CreatePopup() is itself the list of items, so pos is ignored for it.
  return m_popup ? h : GetSubMenu(h, int(pos));
}

void C_MENU::Redraw() {
  if (App.Menu() == this && App.Hwnd()) DrawMenuBar(App.Hwnd());
}

void C_MENU::AppendMenuA(unsigned int pos, unsigned int id, const char* text) {
  if (HMENU s = Sub(pos)) ::AppendMenuA(s, MF_STRING, id, text);
}

void C_MENU::AppendSeparator(unsigned int pos) {
  if (HMENU s = Sub(pos)) ::AppendMenuA(s, MF_SEPARATOR, 0, nullptr);
}

void C_MENU::InsertMenuA(unsigned int pos, unsigned int before, unsigned int id, const char* text) {
  if (HMENU s = Sub(pos)) ::InsertMenuA(s, before, MF_BYPOSITION | MF_STRING, id, text);
}

void C_MENU::InsertSeparator(unsigned int pos, unsigned int before) {
  if (HMENU s = Sub(pos)) ::InsertMenuA(s, before, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void C_MENU::DeleteMenu(unsigned int pos, unsigned int index) {
  if (HMENU s = Sub(pos)) ::DeleteMenu(s, index, MF_BYPOSITION);
}

void C_MENU::AppendPopup(const char* text) {
  HMENU h = HMenu();
  if (!h) return;
  HMENU p = CreatePopupMenu();
  // Once appended, the new submenu belongs to h and goes with it; only a failed append leaves it
  // to be destroyed here.
  if (!::AppendMenuA(h, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(p), text)) DestroyMenu(p);
  Redraw();
}

void C_MENU::InsertPopup(unsigned int before, const char* text) {
  HMENU h = HMenu();
  if (!h) return;
  HMENU p = CreatePopupMenu();
  if (!::InsertMenuA(h, before, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(p), text))
    DestroyMenu(p);
  Redraw();
}

void C_MENU::DeletePopup(unsigned int pos) {
  HMENU h = HMenu();
  if (!h) return;
  if (m_popup) {
    // The item at pos goes, with any submenu it holds; the menu itself stays.
    ::DeleteMenu(h, pos, MF_BYPOSITION);
  } else {
    // The handle is fetched before the item goes, because RemoveMenu detaches a submenu without
    // destroying it. The cached m_window must not outlive that submenu.
    HMENU sub = GetSubMenu(h, int(pos));
    RemoveMenu(h, pos, MF_BYPOSITION);
    if (sub) {
      if (sub == m_window) m_window = nullptr;
      DestroyMenu(sub);
    }
  }
  Redraw();
}

void C_MENU::Popup(unsigned int x, unsigned int y) {
  HMENU h = HMenu();
  if (!h) return;
  // A resource menu is a bar, which cannot be tracked itself; its first submenu is shown.
  HMENU menu = m_popup ? h : GetSubMenu(h, 0);
  if (!menu) return;
  // Left alignment and the left button are the zero defaults of TrackPopupMenu, so their flags
  // need no test.
  UINT flags = 0;
  if (m_flags & CLIB_POPUP_RIGHT) flags |= TPM_RIGHTALIGN;
  if (m_flags & CLIB_POPUP_CENTER) flags |= TPM_CENTERALIGN;
  if (m_flags & CLIB_POPUP_RIGHTBUTTON) flags |= TPM_RIGHTBUTTON;
  TrackPopupMenu(menu, flags, int(x), int(y), 0, App.Hwnd(), nullptr);
}

int C_MENU::GetString(unsigned int id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  // State() also loads the menu, which makes m_menu usable in the calls below.
  UINT s = State(id);
  if (s == UINT(-1) || IsPopupState(s)) return 0;
  int n = GetMenuStringA(m_menu, id, nullptr, 0, MF_BYCOMMAND);
  if (n <= 0) return 0;
  // The whole text is fetched first, so that the cut can respect double-byte characters: two of
  // them in a buffer of 4 leave one, 2 bytes.
  std::string text(size_t(n) + 1, '\0');
  GetMenuStringA(m_menu, id, &text[0], n + 1, MF_BYCOMMAND);
  sjis::CopyBounded(buffer, size_t(size), text.c_str());
  return int(std::char_traits<char>::length(buffer));
}

// ---- C_ACCELERATOR ------------------------------------------------------------

namespace {
// Shared by all C_ACCELERATOR objects: the last one constructed sets the name. Only the pointer is
// kept, so the string must stay valid.
const char* accelName = nullptr;
HACCEL accelTable = nullptr;
}  // namespace

C_ACCELERATOR::C_ACCELERATOR(const char* name) { accelName = name; }

int C_ACCELERATOR::Accelerator(ACCEL* table, int count) {
  // The old table goes first, so a null table, a count of 0 or a failed creation leaves the
  // library without one.
  Term();
  if (table && count > 0) accelTable = CreateAcceleratorTableA(table, count);
  return -1;
}

void C_ACCELERATOR::Term() {
  if (accelTable) DestroyAcceleratorTable(accelTable);
  accelTable = nullptr;
}

HACCEL C_ACCELERATOR::Table() { return accelTable; }
const char* C_ACCELERATOR::Name() { return accelName; }
