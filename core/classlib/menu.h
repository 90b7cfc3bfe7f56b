// Menus of the class library (a menu-bar resource with its window submenu,
// or a pop-up menu) and the library's one accelerator table.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"
#include "platform/user/menu.h"

// Pop-up alignment flags of C_MENU.
#define CLIB_POPUP_LEFT 0x01u
#define CLIB_POPUP_RIGHT 0x02u
#define CLIB_POPUP_CENTER 0x04u
#define CLIB_POPUP_LEFTBUTTON 0x08u
#define CLIB_POPUP_RIGHTBUTTON 0x10u

class C_MENU {
 public:
  // A menu bar with the position of its window submenu and the first MDI
  // child id.
  C_MENU(const char* name, unsigned int windowPos, unsigned int firstChild);
  // A pop-up resource with its alignment flags.
  C_MENU(const char* name, unsigned int flags);
  ~C_MENU();
  C_MENU(const C_MENU&) = delete;
  C_MENU& operator=(const C_MENU&) = delete;

  const char* Menu() const { return m_name; }
  void Menu(const char* name) { m_name = name; }
  unsigned int WindowPos() const { return m_windowPos; }
  void WindowPos(unsigned int p) { m_windowPos = p; }
  unsigned int FChild() const { return m_firstChild; }
  void FChild(unsigned int id) { m_firstChild = id; }

  // Loaded on first use from the module that holds the resource (the core
  // first, then the plug-ins), when the application has an instance.
  HMENU HMenu();
  HMENU HWindow();
  void Create();
  void CreatePopup();
  void Destroy();

  // Existing non-pop-up items from..to enabled (on = 1) or greyed.
  void Enabled(int on, unsigned int from, unsigned int to);
  void Enabled(int on, unsigned int id);
  // 1 when the item is neither disabled nor greyed, or there is no menu.
  int Enabled(unsigned int id);
  void Checked(int on, unsigned int from, unsigned int to);
  void Checked(int on, unsigned int id);
  // 1 when the item exists and is checked.
  int Checked(unsigned int id);
  void Hilite(int on, unsigned int id);
  int Modify(unsigned int id, unsigned int newId, const char* text);
  int Bitmap(unsigned int id, HBITMAP bitmap);
  void AppendMenuA(unsigned int pos, unsigned int id, const char* text);
  void AppendSeparator(unsigned int pos);
  void InsertMenuA(unsigned int pos, unsigned int before, unsigned int id, const char* text);
  void InsertSeparator(unsigned int pos, unsigned int before);
  void DeleteMenu(unsigned int pos, unsigned int index);
  void AppendPopup(const char* text);
  void InsertPopup(unsigned int before, const char* text);
  void DeletePopup(unsigned int pos);
  void Popup(unsigned int x, unsigned int y);
  // The item's text, at most size - 1 bytes cut on a character boundary and
  // terminated; the bytes copied. 0 for a missing item or a pop-up.
  int GetString(unsigned int id, char* buffer, int size);

  const char* m_name;
  uint32_t m_windowPos;
  HMENU m_menu = nullptr;
  HMENU m_window = nullptr;
  uint32_t m_firstChild;
  uint32_t m_flags;
  int32_t m_popup = 0;

 private:
  // GetMenuState of id: -1 for a missing item.
  UINT State(unsigned int id);
  HMENU Sub(unsigned int pos);
  void Redraw();
};

// The library's accelerator table: the constructor records the table's
// resource name; the table itself is library-wide.
class C_ACCELERATOR {
 public:
  explicit C_ACCELERATOR(const char* name);
  // Replaces the library's table with one of count entries; answers -1.
  int Accelerator(ACCEL* table, int count);
  void Term();

  static HACCEL Table();
  static const char* Name();
};
