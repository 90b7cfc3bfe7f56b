/*
 * Keeps event bindings and calls menu and tool handlers from them. Constructing a C_EVENT adds one
 * record to a window's or control's list, reached through CLIB_ListsFor, or to a menu or tool list
 * made here on first use. CLIB_MenuCommand and CLIB_ToolEvent later walk those lists in order;
 * window and control events are only stored here.
 */
#include "core/classlib/event.h"

#include "core/classlib/control.h"

namespace {

struct MenuRecord32 {
  uint32_t id;
  CLIB_MenuHandler handler;
};
struct MenuRecord16 {
  uint32_t id;
  CLIB_MenuHandler16 handler;
};
struct ToolRecord {
  uint32_t id;
  uint32_t code;
  CLIB_ToolHandler handler;
};

// The library's lists, made by the first binding for each, from whichever
// static initialiser that is.
LIST* menu16 = nullptr;
LIST* menu32 = nullptr;
LIST* current = nullptr;
LIST* tools = nullptr;

// Dropped when the library is unloaded.
struct ListsTeardown {
  ~ListsTeardown() {
    delete menu16;
    delete menu32;
    delete tools;
    // current is only another name for one of the menu lists, so it is cleared but not deleted.
    menu16 = menu32 = current = tools = nullptr;
  }
} listsTeardown;

LIST* Make(LIST*& slot, int size) {
  if (!slot) slot = new LIST(size);
  return slot;
}

void AddEvent(LIST& list, uint32_t code, CLIB_EventHandler wide, CLIB_EventHandler16 small) {
  CLIB_EventItem item{};
  item.code = code;
  // narrow records which of the two handler members was set, so that a reader of the item can pick
  // the right one.
  item.narrow = small != nullptr;
  if (small)
    item.handler.small = small;
  else
    item.handler.wide = wide;
  list.Add(&item);
}

}  // namespace

C_EVENT::C_EVENT(C_WINDOW* window, CLIB_EventHandler handler, unsigned int code) {
  if (window) AddEvent(CLIB_ListsFor(window)->event, code, handler, nullptr);
}

C_EVENT::C_EVENT(C_WINDOW* window, CLIB_EventHandler16 handler, unsigned short code) {
  if (window) AddEvent(CLIB_ListsFor(window)->event, code, nullptr, handler);
}

// The control's list is reached through its address, not its virtual
// Event: the control may not be constructed yet.
C_EVENT::C_EVENT(C_CONTROL* control, CLIB_EventHandler handler, unsigned int code) {
  if (control) AddEvent(CLIB_ListsFor(control)->event, code, handler, nullptr);
}

C_EVENT::C_EVENT(C_CONTROL* control, CLIB_EventHandler16 handler, unsigned short code) {
  if (control) AddEvent(CLIB_ListsFor(control)->event, code, nullptr, handler);
}

C_EVENT::C_EVENT(C_MENU*, CLIB_MenuHandler handler, unsigned int id) {
  MenuRecord32 r{id, handler};
  Make(menu32, int(sizeof r))->Add(&r);
  // The latest menu binding decides which list CLIB_MenuCommand runs; records in the other list
  // stay but are not called.
  current = menu32;
}

C_EVENT::C_EVENT(C_MENU*, CLIB_MenuHandler16 handler, unsigned short id) {
  MenuRecord16 r{id, handler};
  Make(menu16, int(sizeof r))->Add(&r);
  current = menu16;
}

C_EVENT::C_EVENT(unsigned int id, CLIB_ToolHandler handler, unsigned int code) {
  ToolRecord r{id, code, handler};
  Make(tools, int(sizeof r))->Add(&r);
}

int CLIB_MenuCommand(unsigned int id) {
  if (!current) return 1;
  // Held for the whole walk: a handler that makes a binding of the other width changes current,
  // and the record type must keep matching this list.
  LIST* list = current;
  for (LINK* l = list->m_first; l && l != list->m_last; l = l->Next()) {
    if (list == menu32) {
      auto* r = static_cast<MenuRecord32*>(l->Get());
      if (!r || !r->handler) continue;
      if (r->id == 0) r->handler(id);
      if (r->id == id) r->handler(id);
    } else {
      auto* r = static_cast<MenuRecord16*>(l->Get());
      if (!r || !r->handler) continue;
      if (r->id == 0) r->handler(static_cast<unsigned short>(id));
      if (r->id == id) r->handler(static_cast<unsigned short>(id));
    }
  }
  return 1;
}

void CLIB_ToolEvent(unsigned int id, unsigned int event, long control) {
  if (!tools) return;
  for (LINK* l = tools->m_first; l && l != tools->m_last; l = l->Next()) {
    auto* r = static_cast<ToolRecord*>(l->Get());
    if (!r || !r->handler) continue;
    // The first match ends the walk, so a record {0, 0} takes every event from the records after
    // it; narrower bindings must come before it.
    if ((r->id == 0 || r->id == id) && (r->code == 0 || r->code == event)) {
      r->handler(id, event, control);
      return;
    }
  }
}

LIST* CLIB_MenuList16() { return menu16; }
LIST* CLIB_MenuList32() { return menu32; }
LIST* CLIB_CurrentMenuList() { return current; }
LIST* CLIB_ToolList() { return tools; }
