// Window classes and window objects of the class library: every top-level
// window and dialog is one C_WINDOW, whose message routine turns Win32
// messages into event codes and runs the handlers bound to them.
#pragma once

#include <cstdint>
#include <memory>

#include "core/classlib/containers.h"
#include "platform/base/wintypes.h"
#include "platform/user/window.h"

class C_MENU;
class C_CONTROL;

// Window types kept in every C_WINDOW.
enum CLIB_WindowType : uint32_t {
  CLIB_MAINWINDOW = 1,
  CLIB_MODALDIALOG = 2,
  CLIB_MODELESSDIALOG = 3,
  CLIB_MDIWINDOW = 4,
  CLIB_MDICLIENT = 5,
};

// Event codes raised by the message routines and the controls.
enum CLIB_EventCode : uint32_t {
  CLIB_EV_NONE = 0,
  CLIB_EV_CREATE = 1,
  CLIB_EV_CLOSE = 2,
  CLIB_EV_PAINT = 3,
  CLIB_EV_SETFOCUS = 4,
  CLIB_EV_KILLFOCUS = 5,
  CLIB_EV_MOVE = 6,
  CLIB_EV_SIZE = 7,
  CLIB_EV_RBUTTONDOWN = 10,
  CLIB_EV_LBUTTONDOWN = 11,
  CLIB_EV_MBUTTONDOWN = 12,
  CLIB_EV_RBUTTONUP = 13,
  CLIB_EV_LBUTTONUP = 14,
  CLIB_EV_MBUTTONUP = 15,
  CLIB_EV_CLICKED = 16,
  CLIB_EV_DBLCLK = 17,
  CLIB_EV_CHANGED = 18,
  CLIB_EV_MOUSEMOVE = 19,
  CLIB_EV_USER20 = 20,
  CLIB_EV_USER21 = 21,
  CLIB_EV_USER22 = 22,
  CLIB_EV_RBUTTONDBLCLK = 23,
  CLIB_EV_LBUTTONDBLCLK = 24,
  CLIB_EV_MBUTTONDBLCLK = 25,
  CLIB_EV_NCMOUSEMOVE = 26,
  CLIB_EV_NCRBUTTONDOWN = 27,
  CLIB_EV_NCLBUTTONDOWN = 28,
  CLIB_EV_NCMBUTTONDOWN = 29,
  CLIB_EV_NCRBUTTONUP = 30,
  CLIB_EV_NCLBUTTONUP = 31,
  CLIB_EV_NCMBUTTONUP = 32,
  CLIB_EV_NCRBUTTONDBLCLK = 36,
  CLIB_EV_NCLBUTTONDBLCLK = 37,
  CLIB_EV_NCMBUTTONDBLCLK = 38,
  CLIB_EV_EDITED = 41,
  CLIB_EV_KEYDOWN = 43,
  CLIB_EV_KEYUP = 44,
  CLIB_EV_CHAR = 45,
  CLIB_EV_MAIL = 46,
  CLIB_EV_USER48 = 48,
  CLIB_EV_SYSCLOSE = 49,
  CLIB_EV_DROPFILES = 50,
  CLIB_EV_MOUSEWHEEL = 51,
};

// Private window messages of the library.
#define CLIB_WM_CONTROLFOCUS 0x1401
#define CLIB_WM_CONTROLBLUR 0x1402
#define CLIB_WM_COMBOEDITSEL 0x1403
#define CLIB_WM_MAIL 0x1404
#define CLIB_WM_USER48 0x1406
#define CLIB_WM_MENUCOMMAND 0x1407
#define CLIB_WM_REPLACE 0x1408
#define CLIB_WM_USER21 0x1501
#define CLIB_WM_USER22 0x1502
#define CLIB_WM_USER20 0x1503

// One pair of the message-to-event table.
struct CLIB_MessageEvent {
  uint32_t message;
  uint32_t code;
};
// 38 pairs and the closing pair with message 0.
extern const CLIB_MessageEvent CLIB_MessageTable[39];
// The code of the first pair for msg; 0 when there is none.
uint32_t CLIB_EventOf(uint32_t msg);

// Handlers of windows and controls: (window number, event code or control
// id, parameter); 1 lets the default action go on, 0 vetoes it. The
// parameter is pointer-wide, since controls and drop handles travel in it.
typedef int (*CLIB_EventHandler)(unsigned int number, unsigned int code, long param);
typedef int (*CLIB_EventHandler16)(unsigned short number, unsigned short code, long param);

// An item of a window's or a control's event list.
struct CLIB_EventItem {
  uint32_t code;
  bool narrow;  // a handler with 16-bit first parameters
  union {
    CLIB_EventHandler wide;
    CLIB_EventHandler16 small;
  } handler;
  int Call(unsigned int number, unsigned int c, long param) const;
};

// An item of a window's control or tool list.
struct CLIB_ControlItem {
  uint32_t kind;
  C_CONTROL* control;
};

struct CLIB_ControlIndex;

// The lists that belong to one window or control. They are made the first
// time anything asks for them, whether a binding or the object's own
// constructor, and are never reset, so bindings made in static constructors
// of other files survive whatever order the initialisers run in.
struct CLIB_OwnerLists {
  LIST event{int(sizeof(CLIB_EventItem))};
  LIST control{int(sizeof(CLIB_ControlItem))};
  LIST tool{int(sizeof(CLIB_ControlItem))};
  LIST instance;  // a control's per-MDI-child records, sized by its class
  // The controls by id, for routing notifications (made on first use).
  std::shared_ptr<CLIB_ControlIndex> index;
};
std::shared_ptr<CLIB_OwnerLists> CLIB_ListsFor(const void* owner);
// Forgets owner's entry when it still names these lists.
void CLIB_ForgetLists(const void* owner, const CLIB_OwnerLists* lists);

// The description of a window class. For dialogs the class name holds the
// template's resource name and the procedure the dialog procedure.
class C_WNDCLASS {
 public:
  C_WNDCLASS();
  C_WNDCLASS(WNDPROC proc, const char* className);

  void Const();
  void Style(UINT s) { m_wc.style = s; }
  void WndProc(WNDPROC p) { m_wc.lpfnWndProc = p; }
  WNDPROC WndProc() const { return m_wc.lpfnWndProc; }
  void ClsExtra(int n) { m_wc.cbClsExtra = n; }
  void WndExtra(int n) { m_wc.cbWndExtra = n; }
  void Instance(HINSTANCE h) { m_wc.hInstance = h; }
  void Background(HBRUSH b) { m_wc.hbrBackground = b; }
  void ClassName(const char* name) { m_wc.lpszClassName = name; }
  const char* ClassName() const { return m_wc.lpszClassName; }
  // Kept only while no instance is set.
  void Icon(const char* name);
  // A null name clears the cursor.
  void Cursor(const char* name);
  // 1, registered or not; nothing is registered with a previous instance.
  int Regist();

  WNDCLASSA m_wc;
  const char* m_iconName;
  const char* m_cursorName;
};

class C_WINDOW {
 public:
  C_WINDOW();
  // A copy shares the original's lists.
  C_WINDOW(const C_WINDOW& other);
  C_WINDOW& operator=(const C_WINDOW& other);
  ~C_WINDOW();

  // Type and number; the lists keep what bindings put there before.
  void Init(unsigned int type, unsigned int number);

  // ---- virtual operations, in the order of their slots
  virtual void Menu(C_MENU* menu);
  virtual void GetSize();
  virtual void Move(int x, int y, int w, int h);
  virtual void Center();
  virtual void CenterScreen();
  virtual void Show();
  virtual void ShowIcon();
  virtual void Update();
  virtual int Input();
  virtual int Create() { return 0; }
  virtual void Close() {}
  virtual void SetFocus();

  // ---- fields
  void CrtFlag(int f) { m_crtFlag = f; }
  int CrtFlag() const { return m_crtFlag; }
  unsigned int WinNo() const { return m_winNo; }
  void WinNo(unsigned int n) { m_winNo = n; }
  unsigned int Type() const { return m_type; }
  HWND Hwnd() const { return m_hwnd; }
  void Hwnd(HWND h) { m_hwnd = h; }
  DWORD WindowStyle() const { return m_style; }
  void WindowStyle(DWORD s) { m_style = s; }
  int Left() const { return m_left; }
  int Top() const { return m_top; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void Left(int v) { m_left = v; }
  void Top(int v) { m_top = v; }
  void Width(int v) { m_width = v; }
  void Height(int v) { m_height = v; }
  int ClientW() const { return m_clientW; }
  int ClientH() const { return m_clientH; }
  void SetWordMail(unsigned short w) { m_wordMail = w; }
  unsigned short GetWordMail() const { return m_wordMail; }
  void SetLongMail(LONG l) { m_longMail = l; }
  LONG GetLongMail() const { return m_longMail; }
  void SetParent(C_WINDOW* p) { m_parent = p; }
  C_WINDOW* GetParent() const { return m_parent; }
  void Parameter(char* p) { m_parameter = p; }
  char* Parameter() const { return m_parameter; }
  C_MENU* Menu() const { return m_menu; }
  C_WNDCLASS& Class() { return m_class; }
  LIST* Event() { return &Lists().event; }
  LIST* Control() { return &Lists().control; }
  LIST* Tool() { return &Lists().tool; }
  // The lists, fetched from the registry at their first use: a window
  // nothing binds to before it opens makes none at the program's start.
  CLIB_OwnerLists& Lists() const {
    if (!m_lists) m_lists = CLIB_ListsFor(this);
    return *m_lists;
  }

  // ---- non-virtual members
  void Init();
  int Error();
  // The window's text (at most 100 characters, in one library-wide buffer)
  // or, without a window, the stored title.
  char* Title();
  void Title(char* title);
  void Enabled(int on);
  int Enabled();
  void Visible(int on);
  int Visible();
  HDC BeginPaint();
  void EndPaint();
  void Paint();
  void ShowWindow();
  void ShowMaximized();
  void TopMost();
  int IsIconic();
  int IsZoomed();
  int BaseUnitX();
  int BaseUnitY();
  int ScreenX(int x);
  int ScreenY(int y);
  int CursorX();
  int CursorY();
  void Activate();
  void Placement(int flags, int show, int left, int top, int right, int bottom);
  void Placement(int* flags, int* show, int* left, int* top, int* right, int* bottom);
  int EventProc(unsigned int number, unsigned int code, long param);
  void ControlProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);
  void ToolProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);
  void ControlInit(HWND dialog);
  void ControlInit2(HWND dialog);
  void ControlTerm();
  void ControlCreateMCI(HWND child);
  void ControlCloseMCI(HWND child);
  void ControlLoadMCI(HWND child);
  void ControlSaveMCI(HWND child);
  void ControlMeasureItem(long record);
  void ControlDrawItem(long record);
  void ControlPaint();
  void ControlVisible(int tab, int page);
  HBRUSH ColorProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);

  // Mail: message 0x1404 to to's window, or the parent's when to is null.
  // PostMail is sent too: it has been handled when the call returns.
  void SendMail(int w, C_WINDOW* to);
  void SendMail(long l, C_WINDOW* to);
  void SendMail(int w, long l, C_WINDOW* to);
  void PostMail(int w, C_WINDOW* to) { SendMail(w, to); }
  void PostMail(long l, C_WINDOW* to) { SendMail(l, to); }
  void PostMail(int w, long l, C_WINDOW* to) { SendMail(w, l, to); }

  // Message boxes owned by this window; 0 without a window.
  int Message(const char* text, int button, const char* caption, unsigned int type);
  int QuestionYNC(const char* text, int button = 1, const char* caption = nullptr);
  int QuestionYN(const char* text, int button = 1, const char* caption = nullptr);
  int QuestionOC(const char* text, int button = 1, const char* caption = nullptr);
  int StopOC(const char* text, int button = 1, const char* caption = nullptr);
  int ExclamationOC(const char* text, int button = 1, const char* caption = nullptr);
  int InformationOC(const char* text, int button = 1, const char* caption = nullptr);
  int QuestionO(const char* text, const char* caption = nullptr);
  int StopO(const char* text, const char* caption = nullptr);
  int ExclamationO(const char* text, const char* caption = nullptr);
  int InformationO(const char* text, const char* caption = nullptr);
  int ValueError(const char* value, const char* text);
  int InvalidText(const char* value);
  int MemoryFull();
  int CntrMemoryFull();

  // Stores the message parameters as the word and long mail.
  void Mail(WPARAM wParam, LPARAM lParam) {
    m_wordMail = static_cast<unsigned short>(wParam & 0xFFFF);
    m_longMail = static_cast<LONG>(lParam);
  }

  C_WNDCLASS m_class;
  int32_t m_crtFlag = 0;
  uint32_t m_winNo = 0;
  uint32_t m_type = 0;
  HWND m_hwnd = nullptr;
  char* m_title = nullptr;
  uint32_t m_style = 0;
  int32_t m_left, m_top, m_width, m_height;
  int32_t m_clientW = 0;
  int32_t m_clientH = 0;
  uint16_t m_wordMail = 0;
  int32_t m_longMail = 0;
  C_WINDOW* m_parent = nullptr;
  char* m_parameter = nullptr;
  C_MENU* m_menu = nullptr;
  mutable std::shared_ptr<CLIB_OwnerLists> m_lists;  // through Lists()

 private:
  template <class F>
  void EachControl(F f);
  template <class F>
  void EachTool(F f);
};

// The library-wide window-title buffer and shared paint context.
extern char CLIB_TitleBuffer[101];

// Puts a context (and the window it belongs to) into the library's shared
// paint slot, the one C_WINDOW::BeginPaint fills; null empties it.
void CLIB_SetPaintSlot(HDC dc, HWND window);
HDC CLIB_PaintSlot();
HWND CLIB_PaintSlotWindow();
