// The common base of the control classes: the binding of a control object to
// its owner window and id, its event list, and the virtual operations through
// which the owner fans its life cycle out to its controls.
#pragma once

#include <cstdint>
#include <memory>

#include "core/classlib/window.h"

struct MEASUREITEMSTRUCT;
struct DRAWITEMSTRUCT;

// Control kinds, stored with each control in its owner's list.
enum CLIB_ControlKind : uint32_t {
  CLIB_CK_TEXT = 1,
  CLIB_CK_PUSHBUTTON = 2,
  CLIB_CK_ICONBUTTON = 3,
  CLIB_CK_GROUP = 4,
  CLIB_CK_LABEL = 5,
  CLIB_CK_STATIC = 10,
  CLIB_CK_FRAME = 11,
  CLIB_CK_LISTBOX = 12,
  CLIB_CK_COMBO = 13,
  CLIB_CK_COMBOEDIT = 14,
  CLIB_CK_RADIOBUTTON = 15,
  CLIB_CK_CHECKBOX = 16,
  CLIB_CK_SCROLL = 17,
  CLIB_CK_EDIT = 18,
  CLIB_CK_TOOLBUTTON = 20,
  CLIB_CK_PICTURE = 21,
};

class C_CONTROL {
 public:
  C_CONTROL();
  // A copy shares the original's lists.
  C_CONTROL(const C_CONTROL& other) = default;
  C_CONTROL& operator=(const C_CONTROL& other) = default;
  // Virtual, so that the owner may delete a control it was given to own.
  virtual ~C_CONTROL();

  virtual void Init() {}
  virtual void Init(HWND dialog) { (void)dialog; }
  virtual void Term() {}
  virtual int Input() { return 1; }
  virtual int Error() { return 1; }
  virtual void Update() {}
  virtual void Paint() {}
  virtual HWND CreateMCI(HWND child) { (void)child; return nullptr; }
  virtual void CloseMCI(HWND child) { (void)child; }
  virtual void LoadMCI(HWND child) { (void)child; }
  virtual void SaveMCI(HWND child) { (void)child; }
  virtual void MeasureItem(MEASUREITEMSTRUCT* record) { (void)record; }
  virtual void DrawItem(DRAWITEMSTRUCT* record) { (void)record; }
  virtual void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
    (void)window; (void)msg; (void)wParam; (void)lParam;
  }
  virtual HBRUSH CntrColorProc(HWND, unsigned int, unsigned int, long) { return nullptr; }
  virtual void Move(int x, int y, int w, int h);
  virtual void Move(int x, int y);
  virtual void SetFocus();
  virtual int Enabled();
  virtual void Enabled(int on);
  virtual int Visible();
  virtual void Visible(int on);
  virtual LIST* Event() { return &m_lists->event; }
  // Runs every binding whose code is code or 0, in list order, with
  // (owner's number, control id of control, control); the last answer, 1
  // when none ran.
  virtual int EventProc(long control, unsigned int code);

  // Owner, id, flags; appends {kind, this} to the owner's control list, or
  // its tool list for tool buttons.
  void Regist(void* owner, int id, int kind);
  void Window(void* owner) { m_window = static_cast<C_WINDOW*>(owner); }
  C_WINDOW* Window() const { return m_window; }
  void Hwnd(HWND h) { m_hwnd = h; }
  HWND Hwnd() const { return m_hwnd; }
  void Id(int id) { m_id = uint32_t(id); }
  int Id() const { return int(m_id); }
  void TabId(int t) { m_tabId = t; }
  int TabId() const { return m_tabId; }
  void TabItem(int p) { m_tabItem = p; }
  int TabItem() const { return m_tabItem; }
  void SelfEvent(int f) { m_selfEvent = f; }
  int SelfEvent() const { return m_selfEvent; }
  void NewFlag(int f) { m_newFlag = f; }
  int NewFlag() const { return m_newFlag; }
  LIST* Control() { return &m_lists->instance; }
  long Message(unsigned int msg, unsigned int wParam, long lParam);
  int Focus();

  C_WINDOW* m_window = nullptr;
  HWND m_hwnd = nullptr;
  uint32_t m_id = 0;
  int32_t m_selfEvent = 0;
  std::shared_ptr<CLIB_OwnerLists> m_lists;
  int32_t m_tabId = -1;
  int32_t m_tabItem = -1;
  int32_t m_newFlag = 0;
};
