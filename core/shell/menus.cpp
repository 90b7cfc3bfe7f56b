#include "core/shell/menus.h"

#include <cstring>
#include <string>

#include "core/api/drawcom.h"
#include "core/commands/framework.h"
#include "core/database/cmdlog.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/menumask.h"
#include "core/shell/viewctl.h"
#include "platform/base/sjis.h"
#include "platform/user/menu.h"

int (*APP_BuiltinMenuMask)(unsigned id, int mask) = nullptr;

namespace {

CAD_PopupMenuStruct g_menus[kPluginMenuMax];
int g_menuCount = 0;
int g_namedCount = 0;
int g_barCount = 0;  // the records read from the menu bar; plug-in menus follow
bool g_menusFilled = false;

CAD_PluginCommandStruct g_commands[kPluginCommandMax];
int g_commandCount = 0;
unsigned g_running = 0;

HMENU g_viewPopup = nullptr;  // "表示"
bool g_viewPopupSought = false;
HMENU g_windowMenu = nullptr;
HMENU g_recentMenu = nullptr;

const char kViewWord[] = "表示";
const char kDefaultIcon[] = "IDB_TKMD_DEFAULT";
const unsigned kDefaultIconId = 169;

HWND MainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

HMENU MenuBar() {
  HWND w = MainWindow();
  return w ? GetMenu(w) : nullptr;
}

void Redraw() {
  if (HWND w = MainWindow()) DrawMenuBar(w);
}

std::string Name(const char* text) {
  char buf[256];
  API_CutMenuMark(text, buf, sizeof buf);
  return buf;
}

// The text of the top-level item at pos, read to at most max characters.
std::string ItemText(HMENU bar, int pos, int max) {
  char buf[64] = {};
  GetMenuStringA(bar, static_cast<UINT>(pos), buf, max + 1 < int(sizeof buf) ? max + 1 : int(sizeof buf),
                 MF_BYPOSITION);
  return buf;
}

// The first top-level item whose name equals the given text's name; -1.
int FindTopByName(HMENU bar, const char* text, int max) {
  if (!bar || !text) return -1;
  char given[64];
  sjis::CopyBounded(given, sizeof given, text, sjis::CutLength(text, 59));
  std::string want = Name(given);
  int n = GetMenuItemCount(bar);
  for (int i = 0; i < n; ++i)
    if (Name(ItemText(bar, i, max).c_str()) == want) return i;
  return -1;
}

void FillMenus() {
  if (g_menusFilled) return;
  HMENU bar = MenuBar();
  if (!bar) return;  // nothing to number yet: filled once a bar exists
  g_menusFilled = true;
  int n = GetMenuItemCount(bar);
  for (int i = 0; i < n && g_menuCount < kPluginMenuMax; ++i) {
    CAD_PopupMenuStruct& r = g_menus[g_menuCount++];
    r.Menu = GetSubMenu(bar, i);
    std::string name = Name(ItemText(bar, i, 59).c_str());
    sjis::CopyBounded(r.Name, sizeof r.Name, name.c_str());
  }
  g_namedCount = g_barCount = g_menuCount;
}

// The menu of a pop-up number: the bar for 0; null outside the table.
HMENU TargetMenu(unsigned no, bool* ok) {
  *ok = true;
  if (no == 0) return MenuBar();
  if (no >= 1 && no <= static_cast<unsigned>(g_menuCount)) return g_menus[no - 1].Menu;
  *ok = false;
  return nullptr;
}

bool IdTaken(unsigned id) {
  for (int i = 0; i < g_commandCount; ++i)
    if (g_commands[i].Id == id) return true;
  return false;
}

unsigned FreeId() {
  unsigned id = kFirstPluginCommand;
  while (IdTaken(id)) ++id;
  return id;
}

HMENU ViewPopup() {
  HMENU bar = MenuBar();
  if (!bar) return nullptr;
  int n = GetMenuItemCount(bar);
  for (int i = 0; i < n; ++i)
    if (ItemText(bar, i, 59).compare(0, sizeof kViewWord - 1, kViewWord) == 0) return GetSubMenu(bar, i);
  return nullptr;
}

void Copy(char* field, size_t size, const char* text) { sjis::CopyBounded(field, size, text ? text : ""); }

const char* Text(const char* t) { return t ? t : ""; }

}  // namespace

// ---- Tables ------------------------------------------------------------------

void API_CutMenuMark(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!text) return;
  const char* cut = sjis::FindChar(text, '(');
  size_t len = cut ? static_cast<size_t>(cut - text) : std::strlen(text);
  sjis::CopyBounded(out, size, text, len);
}

// Menu masking evaluates every registered command and keeps its state here.
[[maybe_unused]] static const bool g_maskRows = (
    APP_PluginMaskRows =
        []() {
          std::vector<APP_PluginMaskRow> rows;
          for (int i = 0; i < g_commandCount; ++i)
            if (g_commands[i].Id)
              rows.push_back({&g_commands[i].Enabled, static_cast<int32_t>(g_commands[i].Id),
                              static_cast<uint32_t>(g_commands[i].Mask)});
          return rows;
        },
    true);

int API_CountPluginCommands() { return g_commandCount; }
CAD_PluginCommandStruct* API_GetPluginCommand(int i) { return i >= 0 && i < g_commandCount ? &g_commands[i] : nullptr; }
CAD_PluginCommandStruct* API_FindPluginCommand(unsigned id) {
  if (id == 0) return nullptr;
  for (int i = 0; i < g_commandCount; ++i)
    if (g_commands[i].Id == id) return &g_commands[i];
  return nullptr;
}
int API_CountPluginMenus() { return g_menuCount; }
const CAD_PopupMenuStruct* API_GetPluginMenu(int no) {
  return no >= 1 && no <= g_menuCount ? &g_menus[no - 1] : nullptr;
}
unsigned API_GetRunningPluginCommand() { return g_running; }

void API_DestroyPluginMenus() {
  // The bar's own pop-ups go with the bar; those the plug-ins made are theirs
  // to free, attached to the bar or not.
  for (int i = g_barCount; i < g_menuCount; ++i)
    if (g_menus[i].Menu && IsMenu(g_menus[i].Menu)) DestroyMenu(g_menus[i].Menu);
  // A later start numbers its own bar afresh.
  std::memset(g_menus, 0, sizeof g_menus);
  g_menuCount = g_namedCount = g_barCount = 0;
  g_menusFilled = g_viewPopupSought = false;
  g_viewPopup = g_windowMenu = g_recentMenu = nullptr;
}

void API_ResetPluginMenus() {
  std::memset(g_menus, 0, sizeof g_menus);
  std::memset(g_commands, 0, sizeof g_commands);
  g_menuCount = g_namedCount = g_barCount = g_commandCount = 0;
  g_menusFilled = g_viewPopupSought = false;
  g_viewPopup = g_windowMenu = g_recentMenu = nullptr;
  g_running = 0;
}

// ---- Menu editing ----------------------------------------------------------------

int CLI_CreatePopupMenu() {
  APP_WriteLog(0, "Create PopupMenu:");
  FillMenus();
  if (g_menuCount >= kPluginMenuMax) return -1;
  HMENU m = CreatePopupMenu();
  if (!m) return -1;
  CAD_PopupMenuStruct& r = g_menus[g_menuCount++];
  r.Menu = m;
  r.Name[0] = '\0';
  return g_menuCount;
}

int CLI_AppendMenu(unsigned menu, unsigned src, const char* text, LONG mask, const char* icon) {
  APP_WriteLog(0, "Append Menu:Dest=%d, Src=%d, Str=%s, Mask=%ld, Icon=%s", static_cast<int>(menu),
               static_cast<int>(src), Text(text), static_cast<long>(mask), Text(icon));
  FillMenus();
  // 2, 3.
  int result = 0;
  bool none = menu == 0xFFFFFFFFu;
  if (none) {
    if (src < kFirstPluginCommand && !(src >= 1 && src <= static_cast<unsigned>(kPluginMenuMax))) return 0;
    result = 1;
  } else {
    bool ok;
    HMENU target = TargetMenu(menu, &ok);
    if (!ok) return 0;
    if (src >= kFirstPluginCommand) {
      result = target && AppendMenuA(target, MF_STRING, src, Text(text)) ? 1 : 0;
    } else if (src >= 1 && src <= static_cast<unsigned>(g_menuCount)) {
      CAD_PopupMenuStruct& r = g_menus[src - 1];
      result = target && AppendMenuA(target, MF_POPUP, reinterpret_cast<UINT_PTR>(r.Menu), Text(text)) ? 1 : 0;
      std::string name = Name(Text(text));
      Copy(r.Name, sizeof r.Name, name.c_str());
      ++g_namedCount;
    } else {
      return 0;
    }
  }
  // 4.
  if (result && src >= kFirstPluginCommand && g_commandCount < kPluginCommandMax) {
    CAD_PluginCommandStruct& c = g_commands[g_commandCount++];
    std::memset(&c, 0, sizeof c);
    c.Id = src;
    c.PopupNo = static_cast<int32_t>(menu);
    c.Mask = mask;
    Copy(c.MenuText, sizeof c.MenuText, text);
    if (icon) {
      Copy(c.IconName, sizeof c.IconName, icon);
      c.Icon = c.IconName;
    } else {
      Copy(c.IconName, sizeof c.IconName, kDefaultIcon);
      c.Icon = MAKEINTRESOURCEA(kDefaultIconId);
    }
  }
  // 5. Every item put on the bar gets a check item in "表示" that hides and shows it.
  if (menu == 0) {
    if (!g_viewPopupSought) {
      g_viewPopupSought = true;
      g_viewPopup = ViewPopup();
      if (g_viewPopup) AppendMenuA(g_viewPopup, MF_SEPARATOR, 0, nullptr);
    }
    unsigned id = FreeId();
    if (g_viewPopup) AppendMenuA(g_viewPopup, MF_STRING | MF_CHECKED, id, Text(text));
    CLI_AddCommand(id, 2, API_ToggleMenuBarPopup);
    Redraw();
  }
  return result;
}

unsigned CLI_AppendMenu(unsigned menu, const char* text, LONG mask, const char* icon) {
  unsigned id = FreeId();
  return CLI_AppendMenu(menu, id, text, mask, icon) ? id : 0;
}

int CLI_AppendSeparetor(unsigned menu) {
  APP_WriteLog(0, "Append Separator:Dest=%d", static_cast<int>(menu));
  bool ok;
  HMENU target = menu <= static_cast<unsigned>(kPluginMenuMax) ? TargetMenu(menu, &ok) : nullptr;
  return target && AppendMenuA(target, MF_SEPARATOR, 0, nullptr) ? 1 : 0;
}

int CLI_InsertMenu(unsigned oldId, unsigned newId, const char* text) {
  APP_WriteLog(0, "Insert Menu:OldId=%d, NewId=%d, Str=%s", static_cast<int>(oldId), static_cast<int>(newId),
               Text(text));
  HMENU bar = MenuBar();
  int pos = 0;
  HMENU parent = bar ? APP_FindMenuItem(bar, oldId, &pos) : nullptr;
  if (!parent) return 0;
  if (newId != 0) return InsertMenuA(parent, static_cast<UINT>(pos), MF_BYPOSITION | MF_STRING, newId, Text(text));
  if (g_menuCount == 0) return 0;
  return InsertMenuA(parent, static_cast<UINT>(pos), MF_BYPOSITION | MF_POPUP,
                     reinterpret_cast<UINT_PTR>(g_menus[g_menuCount - 1].Menu), Text(text));
}

int CLI_DeleteMenu(char* name) {
  APP_WriteLog(0, "Delete Menu:Str=%s", Text(name));
  HMENU bar = MenuBar();
  int pos = FindTopByName(bar, name, 39);
  if (pos < 0) return 0;
  DeleteMenu(bar, static_cast<UINT>(pos), MF_BYPOSITION);
  Redraw();
  return 1;
}

int CLI_MoveMenu(unsigned destPos, unsigned srcPos) {
  APP_WriteLog(0, "Move Menu:%d -> %d", static_cast<int>(srcPos), static_cast<int>(destPos));
  HMENU bar = MenuBar();
  if (!bar) return 0;
  int n = GetMenuItemCount(bar);
  if (srcPos >= static_cast<unsigned>(n)) return 0;
  HMENU popup = GetSubMenu(bar, static_cast<int>(srcPos));
  if (!popup) return 0;
  std::string text = ItemText(bar, static_cast<int>(srcPos), 59);
  RemoveMenu(bar, srcPos, MF_BYPOSITION);
  Redraw();
  // destPos counts positions as they were before the removal.
  UINT at = destPos >= static_cast<unsigned>(n) ? static_cast<UINT>(-1) : destPos;
  if (at != static_cast<UINT>(-1) && destPos > srcPos) --at;
  int r = InsertMenuA(bar, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str());
  Redraw();
  return r;
}

int CLI_MoveMenu(char* dest, char* src) {
  APP_WriteLog(0, "Move Menu:%s -> %s", Text(src), Text(dest));
  HMENU bar = MenuBar();
  int from = FindTopByName(bar, src, 59);
  if (from < 0) return 0;
  unsigned to;
  if (!dest) {
    to = 0;
  } else if (!*dest) {
    to = static_cast<unsigned>(GetMenuItemCount(bar));
  } else {
    int d = FindTopByName(bar, dest, 59);
    if (d < 0) return 0;
    to = static_cast<unsigned>(d);
  }
  return CLI_MoveMenu(to, static_cast<unsigned>(from));
}

int CLI_DetachMenu(unsigned pos, HMENU* out) {
  APP_WriteLog(0, "Detach Menu:nPos=%d", static_cast<int>(pos));
  if (out) *out = nullptr;
  HMENU bar = MenuBar();
  if (!bar || pos >= static_cast<unsigned>(GetMenuItemCount(bar))) return 0;
  HMENU popup = GetSubMenu(bar, static_cast<int>(pos));
  if (!popup) return 0;
  RemoveMenu(bar, pos, MF_BYPOSITION);
  Redraw();
  if (out) *out = popup;
  APP_WriteLog(0, "Detach Menu:Detached HMENU=%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(popup)));
  return 1;
}

int CLI_DetachMenu(char* name, HMENU* out) {
  APP_WriteLog(0, "Detach Menu:Str=%s", Text(name));
  int pos = FindTopByName(MenuBar(), name, 39);
  if (pos < 0) return 0;
  return CLI_DetachMenu(static_cast<unsigned>(pos), out);
}

int CLI_AttachMenu(char* text, unsigned pos, HMENU menu) {
  APP_WriteLog(0, "Attach Menu:Str=%s, Pos=%d, HMENU=%lx", Text(text), static_cast<int>(pos),
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(menu)));
  HMENU bar = MenuBar();
  if (!bar || !IsMenu(menu)) return 0;
  UINT at = pos >= static_cast<unsigned>(GetMenuItemCount(bar)) ? static_cast<UINT>(-1) : pos;
  int r = InsertMenuA(bar, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(menu), Text(text));
  Redraw();
  return r;
}

int CLI_GetPopupMenu(char* name, HMENU* out) {
  if (out) *out = nullptr;
  HMENU bar = MenuBar();
  int pos = FindTopByName(bar, name, 39);
  if (pos < 0) return -1;
  if (out) *out = GetSubMenu(bar, pos);
  return pos;
}

int CLI_GetPopupMenu(unsigned pos, HMENU* out) {
  if (out) *out = nullptr;
  HMENU bar = MenuBar();
  if (!bar || pos >= static_cast<unsigned>(GetMenuItemCount(bar))) return 0;
  if (out) *out = GetSubMenu(bar, static_cast<int>(pos));
  return 1;
}

int CLI_GetPopupMenuId(HMENU menu) {
  if (!menu) return -1;
  for (int i = 0; i < g_menuCount; ++i)
    if (g_menus[i].Menu == menu) return i + 1;
  return -1;
}

unsigned CLI_GetMenuId(char* path) {
  if (!path || !*path) return 0;
  char taken[64];
  sjis::CopyBounded(taken, sizeof taken, path, sjis::CutLength(path, 59));
  std::string want = Name(taken);
  // 2. The commands by "pop-up/item". A record whose pop-up number names no
  // record of the menu table (made with menu -1) is matched by its item
  // name alone, never by a record outside the table.
  for (int i = 0; i < g_commandCount; ++i) {
    const CAD_PluginCommandStruct& c = g_commands[i];
    if (c.Id == 0) continue;
    std::string label = Name(c.MenuText);
    if (c.PopupNo >= 1 && c.PopupNo <= g_menuCount) label = std::string(g_menus[c.PopupNo - 1].Name) + "/" + label;
    if (label == want) return c.Id;
  }
  // 3. A pop-up by name.
  FillMenus();
  HMENU bar = MenuBar();
  int n = bar ? GetMenuItemCount(bar) : 0;
  for (int i = 0; i < n; ++i) {
    std::string item = Name(ItemText(bar, i, 59).c_str());
    if (item.compare(0, want.size(), want) != 0) continue;
    for (int k = i + 1; k <= g_namedCount && k <= g_menuCount; ++k)
      if (item == g_menus[k - 1].Name) return static_cast<unsigned>(k);
  }
  return 0;
}

char* CLI_GetMenuIcon(unsigned id) {
  if (id >= 1400 && id <= 1419) return MAKEINTRESOURCEA(id);
  if (CAD_PluginCommandStruct* c = API_FindPluginCommand(id)) return const_cast<char*>(c->Icon);
  return MAKEINTRESOURCEA(id & 0xFFFF);
}

int CLI_SetWindowMenu(HMENU menu) {
  APP_WriteLog(0, "Set Window Menu:HMENU=%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(menu)));
  CMainFrame* frame = APP_GetMainFrame();
  if (!IsMenu(menu) || !frame || !frame->m_hWnd) return 0;
  HMENU bar = MenuBar();
  auto hand = [&] {
    if (frame->m_hWndMDIClient)
      ::SendMessageA(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar),
                     reinterpret_cast<LPARAM>(menu));
  };
  if (g_windowMenu) {
    hand();
  } else {
    int pos = FindTopByName(bar, "ｳｲﾝﾄﾞｳ", 59);
    if (pos >= 0) {
      HMENU old = GetSubMenu(bar, pos);
      RemoveMenu(bar, static_cast<UINT>(pos), MF_BYPOSITION);
      hand();
      UINT at = pos >= GetMenuItemCount(bar) ? static_cast<UINT>(-1) : static_cast<UINT>(pos);
      InsertMenuA(bar, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(old), "ｳｲﾝﾄﾞｳ(&W)");
    } else {
      hand();
    }
  }
  Redraw();
  g_windowMenu = menu;
  return 1;
}

int CLI_GetWindowMenu(HMENU* out) {
  // Without a plug-in's menu: the bar's own "ｳｲﾝﾄﾞｳ" pop-up, found by name
  // (a fixed pop-up number would name another pop-up in the reduced bar).
  HMENU m = g_windowMenu;
  if (!m) {
    HMENU bar = MenuBar();
    int pos = FindTopByName(bar, "ｳｲﾝﾄﾞｳ", 59);
    m = pos >= 0 ? GetSubMenu(bar, pos) : nullptr;
  }
  if (out) *out = IsMenu(m) ? m : nullptr;
  return IsMenu(m) ? 1 : 0;
}

int CLI_SetRecentFileMenu(HMENU menu) {
  APP_WriteLog(0, "Set Recent Menu:HMENU=%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(menu)));
  if (!IsMenu(menu)) return 0;
  g_recentMenu = menu;
  return 1;
}

int CLI_GetRecentFileMenu(HMENU* out) {
  HMENU m = g_recentMenu;
  if (!m && !g_menusFilled) {
    HMENU bar = MenuBar();
    int n = bar ? GetMenuItemCount(bar) : 0;
    for (int i = 0; i < n && !m; ++i)
      if (ItemText(bar, i, 59) == "ﾌｧｲﾙ(&F)") m = GetSubMenu(bar, i);
  }
  if (!m && g_menuCount >= 1) m = g_menus[0].Menu;
  if (out) *out = IsMenu(m) ? m : nullptr;
  return IsMenu(m) ? 1 : 0;
}

// ---- Plug-in commands ---------------------------------------------------------------

namespace {

int AddCommand(unsigned id, char type, CAD_DrawComClass* object, int (*callback)(), const char* prompt, const char* tip,
               const char* param) {
  // 2. The slot: the record of the id, a free record, a new one.
  CAD_PluginCommandStruct* slot = API_FindPluginCommand(id);
  bool existed = slot != nullptr;
  bool appended = false;
  if (!slot)
    for (int i = 0; i < g_commandCount && !slot; ++i)
      if (g_commands[i].Id == 0) slot = &g_commands[i];
  // 3.
  if (g_commandCount >= kPluginCommandMax) return 0;
  if (!slot) {
    slot = &g_commands[g_commandCount];
    std::memset(slot, 0, sizeof *slot);
    appended = true;
  }
  // 4.
  const char* icon = CLI_GetMenuIcon(id);
  if (!existed) {
    // A reused or new record starts clean but for what menu masking set.
    int32_t keepEnabled = slot->Enabled;
    std::memset(slot, 0, sizeof *slot);
    slot->Enabled = keepEnabled;
  }
  slot->Id = id;
  slot->Type = type;
  Copy(slot->Prompt, sizeof slot->Prompt, prompt);
  Copy(slot->ToolTip, sizeof slot->ToolTip, tip);
  Copy(slot->Param, sizeof slot->Param, param);
  slot->Icon = icon;
  slot->Object = object;
  slot->Callback = callback;
  // 5.
  if (!existed)
    slot->Mask = object && id == 391 ? 4 : 1;
  else if (object && id == 391)
    slot->Mask = 1;
  // 6.
  if (appended) ++g_commandCount;
  return 1;
}

}  // namespace

int CLI_AddCommand(unsigned id, char type, void* object, char* prompt, char* tip, char* param) {
  if (type != 1) return 0;
  int r = AddCommand(id, type, static_cast<CAD_DrawComClass*>(object), nullptr, prompt, tip, param);
  if (r)
    APP_WriteLog(0, "Add DrawComClassType Command:CmdId=%d, Prompt=%s, ToolTip=%s, Param=%s", static_cast<int>(id),
                 Text(prompt), Text(tip), Text(param));
  return r;
}

int CLI_AddCommand(unsigned id, char type, int (*callback)(), char* prompt, char* tip, char* param) {
  if (type != 2) return 0;
  int r = AddCommand(id, type, nullptr, callback, prompt, tip, param);
  if (r)
    APP_WriteLog(0, "Add CallackType Command:CmdId=%d, Prompt=%s, ToolTip=%s, Param=%s", static_cast<int>(id),
                 Text(prompt), Text(tip), Text(param));
  return r;
}

int CLI_AddCommand(unsigned id, char type, void* object) {
  return CLI_AddCommand(id, type, object, nullptr, nullptr, nullptr);
}

int CLI_AddCommand(unsigned id, char type, int (*callback)()) {
  return CLI_AddCommand(id, type, callback, nullptr, nullptr, nullptr);
}

unsigned CLI_AddCommand2(unsigned origId, char* prompt, char* tip, char* param) {
  CAD_PluginCommandStruct* src = nullptr;
  for (int i = 0; i < g_commandCount && !src; ++i)
    if (g_commands[i].Id == origId && (g_commands[i].Object || g_commands[i].Callback)) src = &g_commands[i];
  if (!src) return 0;
  CAD_PluginCommandStruct copy = *src;  // the table may move the source's slot
  unsigned id = FreeId();
  int r = copy.Type == 1 ? CLI_AddCommand(id, 1, static_cast<void*>(copy.Object), prompt, tip, param)
                         : CLI_AddCommand(id, 2, copy.Callback, prompt, tip, param);
  if (!r) return 0;
  CAD_PluginCommandStruct* made = API_FindPluginCommand(id);
  made->Mask = origId == 391 ? 1 : copy.Mask;
  made->Enabled = copy.Enabled;
  std::memcpy(made->IconName, copy.IconName, sizeof made->IconName);
  made->Icon = made->IconName;
  APP_WriteLog(0, "Add Command:OrgId=%d, NewId=%d, Prompt=%s, ToolTip=%s, Param=%s", static_cast<int>(origId),
               static_cast<int>(id), Text(prompt), Text(tip), Text(param));
  return id;
}

int CLI_DelCommand(unsigned id) {
  APP_WriteLog(0, "Delete Command:CmdId=%d", static_cast<int>(id));
  CAD_PluginCommandStruct* c = API_FindPluginCommand(id);
  if (!c) return 0;
  c->Id = 0;
  c->Object = nullptr;
  c->Callback = nullptr;
  return 1;
}

int API_ExecPluginCommand(unsigned id) {
  // 1.
  CAD_DrawComClass* previous = CommandState.Command;
  CAD_PluginCommandStruct* c = API_FindPluginCommand(id);
  if (!c) return 0;
  // 2.
  g_running = id;
  // 3.
  if (c->Type == 2) return c->Callback ? c->Callback() : 0;
  if (c->Type != 1 || !c->Object) return 0;
  CAD_DrawComClass* command = c->Object;
  char param[sizeof c->Param];
  std::memcpy(param, c->Param, sizeof param);
  CommandState.Command = command;
  // 4.
  if (previous && previous != command) {
    previous->Init();
    previous->EndCommand();
    APP_RepaintWithCommand(previous);
  }
  CAD_CommandState = 1;
  command->Id(id);
  // 5.
  if (command->StartCommand(param) == 0) {
    CommandState.Command = nullptr;
    CAD_CommandState = 0;
    DRW_ClearParamBox();
    return 0;
  }
  // 6.
  DRW_InitShown(command);
  if (CommandState.Command == command) DRW_FillParamBox(command);
  if (CommandState.Command) ViewControl.ExecCommand();
  return 1;
}

int API_GetPluginCommandMessage(unsigned id, char* prompt, char* tip, char* param) {
  CAD_PluginCommandStruct* c = API_FindPluginCommand(id);
  if (!c) return -1;
  if (prompt) std::memcpy(prompt, c->Prompt, sizeof c->Prompt);
  if (tip) std::memcpy(tip, c->ToolTip, sizeof c->ToolTip);
  if (param) std::memcpy(param, c->Param, sizeof c->Param);
  return 0;
}

int API_ToggleMenuBarPopup() {
  HMENU view = ViewPopup();
  HMENU bar = MenuBar();
  if (!view || !bar) return 0;
  char text[80] = {};
  GetMenuStringA(view, g_running, text, sizeof text, MF_BYCOMMAND);
  std::string name = Name(text);
  const CAD_PopupMenuStruct* rec = nullptr;
  for (int i = 0; i < g_menuCount && !rec; ++i)
    if (name == g_menus[i].Name) rec = &g_menus[i];
  if (!rec) return 0;
  if (GetMenuState(view, g_running, MF_BYCOMMAND) & MF_CHECKED) {
    CheckMenuItem(view, g_running, MF_BYCOMMAND | MF_UNCHECKED);
    int pos = FindTopByName(bar, name.c_str(), 59);
    if (pos >= 0) RemoveMenu(bar, static_cast<UINT>(pos), MF_BYPOSITION);
  } else {
    CheckMenuItem(view, g_running, MF_BYCOMMAND | MF_CHECKED);
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(rec->Menu), text);
  }
  Redraw();
  return 1;
}

int CLI_SetMenuMask(unsigned id, int mask) {
  if (id == 0) return 0;
  if (APP_BuiltinMenuMask && APP_BuiltinMenuMask(id, mask)) return 1;
  for (int i = 0; i < g_commandCount; ++i)
    if (g_commands[i].Id == id) {
      g_commands[i].Mask = mask;
      return 1;
    }
  return 0;
}
