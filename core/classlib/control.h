// The common base of the control classes: the binding of a control object to
// its owner window and id, its event list, and the virtual operations through
// which the owner fans its life cycle out to its controls; the per-MDI-child
// instances of a control, the subclassing of a control's window, and the
// library's frame window class on which labels and pictures are drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "core/classlib/window.h"

class C_CONTROL;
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

// The bits that C_CONTROL::Frame draws.
enum CLIB_FrameStyle : uint32_t {
  CLIB_FS_OUTLINE = 0x08,  // one pixel, window-frame pen
  CLIB_FS_SUNKEN = 0x10,
  CLIB_FS_RAISED = 0x20,
  CLIB_FS_BEVEL = 0x100,    // two-pixel raised bevel one pixel inside
  CLIB_FS_PRESSED = 0x200,  // shadow line along the top and left, inside
  CLIB_FS_BEVEL2 = 0x400,   // the same bevel as 0x100
};

// One record of a control's instance list: the MDI child window (the key),
// the control's window inside it, and the state words the class keeps
// (group: value; icon button: on/off; frame: left, top, width, height;
// scroll bar: minimum, maximum, position, line step, page step).
struct CLIB_InstanceRecord {
  HWND child;
  HWND window;
  int32_t words[5];
};
// Item size of an instance list whose records keep `words` state words.
constexpr int CLIB_InstanceSize(int words) {
  return int(offsetof(CLIB_InstanceRecord, words) + sizeof(int32_t) * size_t(words));
}

// Subclass flags of SetSubClass.
enum CLIB_SubClassFlag : uint32_t {
  CLIB_SC_KEYS = 1,
  CLIB_SC_MOUSE = 2,
  CLIB_SC_FOCUS = 4,
};

// One item of the library-wide subclass registry.
struct CLIB_SubClassRecord {
  HWND window;
  WNDPROC previous;
  C_CONTROL* control;
  uint32_t flags;
};
// The registry, in the order the windows were subclassed.
LIST* CLIB_SubClassList();
// The window procedure that subclassed controls' windows get.
LRESULT CLIB_SubClassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Constructors of a control on a tab page take the tab as any control class.
template <class Tab>
using CLIB_IfTab = typename std::enable_if<std::is_base_of<C_CONTROL, Tab>::value, int>::type;

// Longest caption (with its terminating zero) that GetCaption (char*) copies.
constexpr int CLIB_CaptionSize = 256;

class C_CONTROL {
 public:
  C_CONTROL();
  // A copy shares the original's lists; both may be destroyed safely.
  C_CONTROL(const C_CONTROL& other);
  C_CONTROL& operator=(const C_CONTROL& other);
  // Virtual, so that the owner may delete a control it was given to own.
  virtual ~C_CONTROL();

  virtual void Init() {}
  virtual void Init(HWND dialog) { (void)dialog; }
  virtual void Term() {}
  virtual int Input() { return 1; }
  virtual int Error() { return 1; }
  virtual void Update() {}
  virtual void Paint() {}
  virtual HWND CreateMCI(HWND child) {
    (void)child;
    return nullptr;
  }
  // Removes the instance record of child.
  virtual void CloseMCI(HWND child);
  // Switches to the instance of child: its window becomes the handle, then
  // Input takes the selected child's content. No record: nothing changes.
  virtual void LoadMCI(HWND child);
  // The base keeps no state words.
  virtual void SaveMCI(HWND child) { (void)child; }
  virtual void MeasureItem(MEASUREITEMSTRUCT* record) { (void)record; }
  virtual void DrawItem(DRAWITEMSTRUCT* record) { (void)record; }
  virtual void DefCntrProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
    (void)window;
    (void)msg;
    (void)wParam;
    (void)lParam;
  }
  virtual HBRUSH CntrColorProc(HWND, unsigned int, unsigned int, long) { return nullptr; }
  virtual void Move(int x, int y, int w, int h);
  virtual void Move(int x, int y);
  // In a dialog the dialog manager moves the focus (and the default button).
  virtual void SetFocus();
  virtual int Enabled();
  // The control with the keyboard focus is never disabled.
  virtual void Enabled(int on);
  virtual int Visible();
  // 1 shows, any other value hides; the focused control is never hidden.
  virtual void Visible(int on);
  virtual void BackColor(HDC dc, unsigned long colour);
  virtual void TextColor(HDC dc, unsigned long colour);
  // WM_SETFONT with redraw.
  virtual void SetFont(HFONT font);
  // Fills the control's client rectangle.
  virtual void Fill(HDC dc, HBRUSH brush);
  // Draws the CLIB_FrameStyle bits of style on the client rectangle; the pen
  // selected last stays selected in dc.
  virtual void Frame(HDC dc, unsigned long style);
  virtual LIST* Event() { return &Lists().event; }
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
  LIST* Control() { return &Lists().instance; }
  // The lists, fetched from the registry at their first use: of the
  // controls the dialogs declare at namespace scope only those bound to
  // make any at the program's start.
  CLIB_OwnerLists& Lists() const {
    if (!m_lists) m_lists = CLIB_ListsFor(this);
    return *m_lists;
  }
  // The window rectangle's corner in the owner's client coordinates, and
  // its extent; 0 without a window.
  int Left();
  int Top();
  int Width();
  int Height();
  // SendMessageA to the control's window; 0 without one.
  long Message(unsigned int msg, unsigned int wParam, long lParam);
  int Focus();
  // The window text, cut on a character boundary to fit: the one-argument
  // form fills at most CLIB_CaptionSize bytes. Without a window the buffer is
  // left alone.
  void GetCaption(char* buffer);
  void GetCaption(char* buffer, int size);
  void SetCaption(char* text);
  void SetCaption(const char* text) { SetCaption(const_cast<char*>(text)); }
  // The window reports keys (1), the left button and mouse moves (2) and
  // focus changes (4) to the control's events.
  void SetSubClass(unsigned int flags);
  void DelSubClass();

  C_WINDOW* m_window = nullptr;
  HWND m_hwnd = nullptr;
  uint32_t m_id = 0;
  int32_t m_selfEvent = 0;
  mutable std::shared_ptr<CLIB_OwnerLists> m_lists;  // through Lists()
  int32_t m_tabId = -1;
  int32_t m_tabItem = -1;
  int32_t m_newFlag = 0;

 protected:
  // The tab-page forms of the constructors: the control sits on page `page`
  // of `tab`.
  template <class Tab>
  void OnTabPage(Tab* tab, int page) {
    m_tabId = tab ? tab->Id() : -1;
    m_tabItem = page;
  }
  // Gives the instance list records of `words` state words when the owner is
  // an MDI child window; otherwise it stays empty.
  void InitInstances(int words);
  // The first record of child; null when there is none.
  CLIB_InstanceRecord* FindInstance(HWND child);
  // Appends {child, window, words}; nothing when the list holds no records.
  void AddInstance(HWND child, HWND window, const int32_t* words = nullptr, int count = 0);
  void RemoveInstance(HWND child);
  // The number of state words of the instance list's records.
  int InstanceWords() const;
};

// The window class of the library-drawn labels and pictures.
class C_FRAMECLASS : public C_WNDCLASS {
 public:
  // The frame window procedure, the null brush, the library's instance, the
  // arrow cursor and class name `name`, then registration.
  int Regist(char* name);
  int Regist(const char* name) { return Regist(const_cast<char*>(name)); }
};
extern C_FRAMECLASS FrameClass;
// The frame window procedure: every message is reported to the parent as
// WM_COMMAND with the control id in the low word and the message number in
// the high word (15 for the paint report, after which the window is valid).
LRESULT CLIB_FrameWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
