// The application object and the input and screen services of the class
// library, with the global objects that hold them.
#pragma once

#include <cstdint>

#include "core/classlib/containers.h"
#include "core/classlib/display.h"
#include "core/classlib/error.h"
#include "core/classlib/input.h"
#include "platform/base/wintypes.h"

class C_MENU;
class C_WINDOW;

class C_APP {
 public:
  C_APP();
  ~C_APP();
  C_APP(const C_APP&) = delete;
  C_APP& operator=(const C_APP&) = delete;

  HINSTANCE Instance() const { return m_instance; }
  void Instance(HINSTANCE h) { m_instance = h; }
  HINSTANCE PrevInstance() const { return m_prevInstance; }
  void PrevInstance(HINSTANCE h) { m_prevInstance = h; }
  char* CmdLine() const { return m_cmdLine; }
  void CmdLine(char* s) { m_cmdLine = s; }
  int CmdShow() const { return m_cmdShow; }
  void CmdShow(int s) { m_cmdShow = s; }
  HWND Hwnd() const { return m_hwnd; }
  void Hwnd(HWND h) { m_hwnd = h; }
  HWND HClient() const { return m_hClient; }
  void HClient(HWND h) { m_hClient = h; }
  C_MENU* Menu() const { return m_menu; }
  void Menu(C_MENU* m) { m_menu = m; }
  C_WINDOW* Window() const { return m_window; }
  void Window(C_WINDOW* w) { m_window = w; }
  C_WINDOW* Client() const { return m_client; }
  void Client(C_WINDOW* w) { m_client = w; }

  // The folder of the instance's module (empty without an instance), the
  // module's name being kept (at most 20 characters) for File.
  char* Directory();
  char* File();
  // At most 3 characters are kept.
  void TempFilePrefix(const char* prefix);
  char* TempFilePrefix() { return m_tempPrefix; }

  // Loads a plug-in module and lists it: 1, or 0 with the list unchanged.
  // The folder of the path (else the program folder) becomes the current
  // folder first.
  int LoadDLL(const char* path);
  // Frees every listed module, in load order, and empties the list.
  void FreeDLL();
  // Frees the module of entry i and takes it out of the list, so that
  // nothing (hooks, resource lookup, the final unload) reaches it again.
  // 0 outside the list.
  int DropDLL(LONG i);
  LONG CountDll() const { return m_modules.Count(); }
  // Entry i of the module list; null outside it.
  HINSTANCE Instance(LONG i);
  // The module that holds resource `name` of type `kind`: the core first,
  // then the plug-ins in load order. Null when none does.
  HINSTANCE Instance(const char* kind, const char* name);

  HINSTANCE m_instance = nullptr;
  HINSTANCE m_prevInstance = nullptr;
  char* m_cmdLine = nullptr;
  int32_t m_cmdShow = 0;
  HWND m_hwnd = nullptr;
  HWND m_hClient = nullptr;
  C_MENU* m_menu = nullptr;
  C_WINDOW* m_window = nullptr;
  C_WINDOW* m_client = nullptr;
  char m_directory[512] = {};
  char m_moduleName[21] = {};
  char m_tempPrefix[4] = {};
  LIST m_modules{int(sizeof(HINSTANCE))};
};

// The last key codes any library window routine saw.
class C_KEY {
 public:
  int Down() const { return m_down; }
  void Down(int k) { m_down = k; }
  int Up() const { return m_up; }
  void Up(int k) { m_up = k; }
  int Char() const { return m_char; }
  void Char(int c) { m_char = c; }

  int32_t m_down = 0;
  int32_t m_up = 0;
  int32_t m_char = 0;
};

extern C_APP App;
extern C_KEY Key;
extern C_MEMORY Memory;
