#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/combo.h"
#include "core/classlib/event.h"
#include "core/classlib/listbox.h"
#include "core/classlib/mainwnd.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls.h"
#include "platform/user/user.h"

namespace {

// The lists live on a main window, whose routine hands notifications to its
// controls.
LRESULT HostProc(HWND, UINT, WPARAM, LPARAM);
C_MAINWINDOW Host(1101, HostProc, "TEST_LISTHOST");
LRESULT HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return Host.DefWndProc(h, m, unsigned(w), long(l)); }

// Every event the controls raise, as (control id, code).
std::vector<std::pair<int, unsigned int>> raised;

template <class Base>
class Recording : public Base {
 public:
  using Base::Base;
  int EventProc(long control, unsigned int code) override {
    raised.push_back({this->Id(), code});
    return Base::EventProc(control, code);
  }
};

int pickedInt = -7;
short pickedShort = -7;
long pickedLong = -7;
char pickedText[6];
Recording<C_LISTBOX> byInt(&Host, 201, &pickedInt, 0);
C_LISTBOX byShort(&Host, 202, &pickedShort, 0);
C_LISTBOX byLong(&Host, 203, &pickedLong, 0);
C_LISTBOX byText(&Host, 204, pickedText, 0);
C_LISTBOX drawn(&Host, 205, CLIB_LF_OWNERFIXED);

int comboInt = -7;
char comboText[6];
Recording<C_COMBO> combo(&Host, 301, &comboInt, 0);
C_COMBO comboByText(&Host, 302, comboText, int(sizeof comboText), 0);

int editInt = 5;
char editText[6];
char tooBig[] = "は範囲外です";
Recording<C_COMBOEDIT> editNumber(&Host, 303, &editInt, 0, 0x100, tooBig, nullptr);
C_COMBOEDIT editWords(&Host, 304, editText, 0, 0, nullptr, nullptr);

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host.Left(0);
    Host.Top(0);
    Host.Width(400);
    Host.Height(300);
    ASSERT_EQ(Host.Create(), 1);
    for (C_LISTBOX* l : std::initializer_list<C_LISTBOX*>{&byInt, &byShort, &byLong, &byText, &drawn}) {
      ASSERT_NE(l->Create(0, 0, 100, 80), nullptr);
      l->Init(Host.Hwnd());
    }
    for (C_COMBO* c : std::initializer_list<C_COMBO*>{&combo, &comboByText}) {
      ASSERT_NE(c->Create(0, 0, 100, 120), nullptr);
      c->Init(Host.Hwnd());
    }
    for (C_COMBOEDIT* c : std::initializer_list<C_COMBOEDIT*>{&editNumber, &editWords}) {
      ASSERT_NE(c->Create(0, 0, 100, 120), nullptr);
      c->Init(Host.Hwnd());
    }
    raised.clear();
    script::Reset();
  }
  void TearDown() override {
    if (Host.Hwnd()) DestroyWindow(Host.Hwnd());
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void Notify(C_CONTROL& c, int code) {
    SendMessageA(Host.Hwnd(), WM_COMMAND, MAKEWPARAM(c.Id(), code), reinterpret_cast<LPARAM>(c.Hwnd()));
  }
};

TEST_F(ListTest, DataOrIndicesReachTheVariable) {
  byInt.Add("壁", 100);
  byInt.Add("柱", 200);
  byInt.Select(1);
  EXPECT_EQ(pickedInt, 200);
  // Filled with texts only, the same list gives indices.
  byInt.Clear();
  byInt.Add("壁");
  byInt.Add("柱");
  byInt.Select(1);
  EXPECT_EQ(pickedInt, 1);
  // A short takes the low 16 bits of a datum; a long the whole datum.
  byShort.Add("a", 0x12345);
  byShort.Select(0);
  EXPECT_EQ(pickedShort, short(0x2345));
  byLong.Add("a", 7);
  byLong.Add("b", -5);
  byLong.Select(1);
  EXPECT_EQ(pickedLong, -5);
  // No selection: the index is -1 and the datum read for it the error answer.
  byLong.Select(-1);
  EXPECT_EQ(pickedLong, LB_ERR);
}

TEST_F(ListTest, SelectByDatumTextAndUpdate) {
  byInt.Add("平面図", 11);
  byInt.Add("立面図", 22);
  byInt.Add("断面図", 33);
  pickedInt = 33;
  byInt.Update();
  EXPECT_EQ(byInt.Index(), 2);
  byInt.Select(44L);  // no such datum: the selection stays
  EXPECT_EQ(byInt.Index(), 2);
  byText.Add("平面図");
  byText.Add("立面図");
  std::strcpy(pickedText, "立");
  byText.Update();  // the first item that begins with the text
  EXPECT_EQ(byText.Index(), 1);
  // The bound array is never filled past its end: "立面図" is 6 bytes.
  EXPECT_STREQ(pickedText, "立面");
  // The same index again does not read the list into the variable.
  pickedInt = -1;
  byInt.Select(2);
  EXPECT_EQ(pickedInt, -1);
  byInt.Select(0);
  EXPECT_EQ(pickedInt, 11);
}

TEST_F(ListTest, ComboReadsDataOnceAskedAndAlwaysSelects) {
  combo.Add("A");
  combo.Add("B");
  combo.Item(1, 55);
  combo.Select(1);
  EXPECT_EQ(comboInt, 1);  // filled without data: the index
  EXPECT_EQ(combo.Item(1), 55);
  comboInt = -1;
  combo.Select(1);  // the same index, read again, now as data
  EXPECT_EQ(comboInt, 55);
  // An unknown datum leaves the combo without a selection.
  combo.Select(99L);
  EXPECT_EQ(combo.Index(), -1);
  EXPECT_EQ(comboInt, CB_ERR);
  // The selected text is cut to the buffer's length, on a character boundary.
  comboByText.Add("立面図");
  comboByText.Select(0);
  EXPECT_STREQ(comboText, "立面");
}

TEST_F(ListTest, CopiesIntoBuffersAreBounded) {
  byInt.Add("ab表cd");
  char small[4];
  std::memset(small, 'x', sizeof small);
  byInt.Text(0, small, int(sizeof small));
  // "ab" and the lead byte of 表 would need 4 bytes with the zero: cut before it.
  EXPECT_STREQ(small, "ab");
  char whole[16];
  byInt.Text(0, whole);
  EXPECT_STREQ(whole, "ab表cd");
  combo.Add(std::string(300, 'z').c_str());
  combo.Select(0);
  char field[400];
  std::memset(field, 'x', sizeof field);
  combo.Text(field);
  EXPECT_EQ(std::strlen(field), 254u);
  char item[10];
  combo.Text(0, item, int(sizeof item));
  EXPECT_EQ(std::string(item), std::string(9, 'z'));
}

TEST_F(ListTest, FullListWarnsOnceThenAddsNothing) {
  drawn.Add("first", 1);
  int last = 0;
  for (int i = 1; i < TEKUMA_LIST_MAX_ITEMS; ++i) last = drawn.Add("x");
  EXPECT_EQ(last, TEKUMA_LIST_MAX_ITEMS - 1);
  EXPECT_EQ(drawn.Add("over"), LB_ERRSPACE);
  EXPECT_EQ(drawn.MemoryFullFlag(), 1);
  size_t boxes = script::History().size();
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(drawn.Add("more", 9), 0);
  EXPECT_EQ(drawn.Ins(0, "more", 9), 0);
  EXPECT_EQ(drawn.Item(0), 1);
  EXPECT_EQ(script::History().size(), boxes);
  drawn.Clear();
  EXPECT_EQ(drawn.MemoryFullFlag(), 0);
  EXPECT_EQ(drawn.Add("again"), 0);
  EXPECT_EQ(drawn.Count(), 1);
}

TEST_F(ListTest, NotificationsBecomeEvents) {
  struct Case {
    C_CONTROL* control;
    int notification;
    unsigned int code;  // 0: no event
  };
  const Case cases[] = {
      {&byInt, LBN_SELCHANGE, CLIB_EV_CHANGED},
      {&byInt, LBN_DBLCLK, CLIB_EV_DBLCLK},
      {&byInt, LBN_SELCANCEL, CLIB_EV_CHANGED},
      {&byInt, LBN_SETFOCUS, CLIB_EV_SETFOCUS},
      {&byInt, LBN_KILLFOCUS, CLIB_EV_KILLFOCUS},
      {&byInt, 7, 0},
      {&combo, CBN_SELCHANGE, CLIB_EV_CHANGED},
      {&combo, CBN_DBLCLK, CLIB_EV_DBLCLK},
      {&combo, CBN_SETFOCUS, CLIB_EV_SETFOCUS},
      {&combo, CBN_KILLFOCUS, CLIB_EV_KILLFOCUS},
      {&combo, CBN_EDITCHANGE, CLIB_EV_CHANGED},
      {&combo, CBN_DROPDOWN, 700},
      {&combo, CBN_CLOSEUP, 800},
      {&combo, CBN_SELENDOK, 900},
      {&combo, 0, 0},
  };
  for (const Case& c : cases) {
    raised.clear();
    Notify(*c.control, c.notification);
    std::vector<std::pair<int, unsigned int>> want;
    if (c.code) want.push_back({c.control->Id(), c.code});
    EXPECT_EQ(raised, want) << "control " << c.control->Id() << " notification " << c.notification;
  }
  // A notification of another id is not this control's.
  raised.clear();
  SendMessageA(Host.Hwnd(), WM_COMMAND, MAKEWPARAM(999, CBN_DROPDOWN), 0);
  EXPECT_TRUE(raised.empty());
  // The selection change reads the list first.
  byInt.Add("a");
  byInt.Add("b");
  SendMessageA(byInt.Hwnd(), LB_SETCURSEL, 1, 0);
  Notify(byInt, LBN_SELCHANGE);
  EXPECT_EQ(pickedInt, 1);
}

TEST_F(ListTest, DroppingTheComboDownRaises700) {
  combo.Add("A");
  raised.clear();
  combo.Show(1);
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.front(), std::make_pair(301, 700u));
  raised.clear();
  combo.Show(0);
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.front(), std::make_pair(301, 800u));
}

TEST_F(ListTest, ComboEditChecksTypedValuesButNotChosenOnes) {
  editNumber.Add("123");
  editNumber.Add("40000");
  // Chosen from the list: stored as it is, without the 16-bit check.
  editNumber.Select(1);
  EXPECT_EQ(editInt, 40000);
  EXPECT_EQ(editNumber.Error(), 1);
  EXPECT_TRUE(script::History().empty());
  // Typed and left: checked, refused, the variable kept and the user told.
  editInt = 7;
  SetWindowTextA(editNumber.Hwnd(), "40000");
  Notify(editNumber, CLIB_WM_CONTROLBLUR);
  EXPECT_EQ(editInt, 7);
  EXPECT_EQ(editNumber.Error(), 0);
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_NE(script::History()[0].text.find("は範囲外です"), std::string::npos);
  SetWindowTextA(editNumber.Hwnd(), "-32768");
  Notify(editNumber, CLIB_WM_CONTROLBLUR);
  EXPECT_EQ(editInt, -32768);
  EXPECT_EQ(editNumber.Error(), 1);
  // A selection change is read after the edit field has followed it.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  raised.clear();
  SendMessageA(editNumber.Hwnd(), CB_SETCURSEL, 0, 0);
  Notify(editNumber, CBN_SELCHANGE);
  EXPECT_TRUE(raised.empty());
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(raised, (std::vector<std::pair<int, unsigned int>>{{303, CLIB_EV_CHANGED}}));
  EXPECT_EQ(editInt, 123);
  // Shown, emptied.
  editInt = 42;
  editNumber.Update();
  char shown[16];
  GetWindowTextA(editNumber.Hwnd(), shown, sizeof shown);
  EXPECT_STREQ(shown, "42");
  editNumber.Init();
  EXPECT_EQ(editInt, 0);
  GetWindowTextA(editNumber.Hwnd(), shown, sizeof shown);
  EXPECT_STREQ(shown, "");
  // A text variable given as an array is filled within it.
  SetWindowTextA(editWords.Hwnd(), "一二三四");
  editWords.Input();
  EXPECT_STREQ(editText, "一二");
}

// ---- Owner drawing ------------------------------------------------------------

std::vector<std::pair<int, int>> asked;  // (index, line)
char lineText[32];
char* LineOf(int index, int line) {
  asked.push_back({index, line});
  std::snprintf(lineText, sizeof lineText, "行%d\t%d", index, line);
  return lineText;
}
std::vector<std::vector<int>> drawnCalls;
void DrawOf(HDC, int index, int l, int t, int r, int b, int selected) {
  drawnCalls.push_back({index, l, t, r, b, selected});
}

// A white 120 x 40 bitmap to draw on.
struct Canvas {
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 120, 40);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, 120, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  bool SameRows(const Canvas& o, int from, int to) const {
    for (int y = from; y < to; ++y)
      for (int x = 0; x < 120; ++x)
        if (GetPixel(dc, x, y) != GetPixel(o.dc, x, y)) return false;
    return true;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

DRAWITEMSTRUCT Record(HDC dc, int id, int index, UINT state, UINT action = ODA_DRAWENTIRE) {
  DRAWITEMSTRUCT r{};
  r.CtlType = ODT_LISTBOX;
  r.CtlID = UINT(id);
  r.itemID = UINT(index);
  r.itemAction = action;
  r.itemState = state;
  r.hDC = dc;
  r.rcItem = RECT{0, 0, 120, 36};
  return r;
}

class OwnerDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    asked.clear();
    drawnCalls.clear();
    list.Line(2);
    list.Margin(4);
    int stops[] = {16, 32};
    list.TabStops(stops, 2);
    list.TextCallBack(LineOf);
  }
  C_LISTBOX list{nullptr, 77, CLIB_LF_OWNERVARIABLE};
};

TEST_F(OwnerDrawTest, TabStopsAreKeptInPixels) {
  int unit = LOWORD(GetDialogBaseUnits());
  ASSERT_EQ(list.TabCount(), 2);
  EXPECT_EQ(list.TabPixels()[0], 16 * unit / 4);
  EXPECT_EQ(list.TabPixels()[1], 32 * unit / 4);
  if (unit == 8) {
    EXPECT_EQ(list.TabPixels()[0], 32);
    EXPECT_EQ(list.TabPixels()[1], 64);
  }
  // Without memory for them the list keeps no tab stops.
  memfault::FailNext(1);
  int stops[] = {8};
  list.TabStops(stops, 1);
  memfault::Reset();
  EXPECT_EQ(list.TabCount(), 0);
  EXPECT_EQ(list.TabPixels(), nullptr);
}

TEST_F(OwnerDrawTest, LinesAtTheirOffsets) {
  Canvas got, want;
  DRAWITEMSTRUCT r = Record(got.dc, 77, 3, 0);
  list.DrawItem(&r);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}}));
  // Lines 2, margin 4, 36 pixels: at top + 2 and top + 18, in tabbed columns.
  SetTextColor(want.dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(want.dc, GetSysColor(COLOR_WINDOW));
  TabbedTextOutA(want.dc, 0, 2, "行3\t0", 5, list.TabCount(), list.TabPixels(), 0);
  TabbedTextOutA(want.dc, 0, 18, "行3\t1", 5, list.TabCount(), list.TabPixels(), 0);
  EXPECT_TRUE(got.SameRows(want, 0, 35));
  EXPECT_FALSE(got.SameRows(want, 35, 36)) << "the separator under the item";
  // Not focused: the record's rectangle is cleared.
  EXPECT_EQ(r.rcItem.right, 0);
  EXPECT_EQ(r.rcItem.bottom, 0);
}

TEST_F(OwnerDrawTest, SelectionFocusSeparatorAndDisabled) {
  list.DrawCallBack(DrawOf, 0);
  Canvas plain, bare;
  DRAWITEMSTRUCT r = Record(plain.dc, 77, 0, ODS_SELECTED | ODS_FOCUS, ODA_SELECT);
  list.DrawItem(&r);
  EXPECT_EQ(GetPixel(plain.dc, 119, 1), GetSysColor(COLOR_HIGHLIGHT));
  ASSERT_EQ(drawnCalls.size(), 1u);
  EXPECT_EQ(drawnCalls[0], (std::vector<int>{0, 0, 0, 120, 36, 1}));
  // With the focus the rectangle leaves the separator.
  EXPECT_EQ(r.rcItem.bottom, 35);

  C_LISTBOX noLine(nullptr, 78, CLIB_LF_OWNERFIXED | CLIB_LF_NOSEPARATOR);
  Canvas a, b;
  DRAWITEMSTRUCT ra = Record(a.dc, 77, 0, 0);
  DRAWITEMSTRUCT rb = Record(b.dc, 78, 0, 0);
  list.DrawCallBack(nullptr, 0);
  list.TextCallBack(static_cast<CLIB_ListLineText>(nullptr));
  list.DrawItem(&ra);
  noLine.DrawItem(&rb);
  EXPECT_TRUE(a.SameRows(b, 0, 35));
  EXPECT_FALSE(a.SameRows(b, 35, 36));
  EXPECT_TRUE(b.SameRows(bare, 0, 40));

  // A disabled item, a record of another list and the empty list's focus
  // record (item -1) draw nothing and call nothing.
  list.TextCallBack(LineOf);
  list.DrawCallBack(DrawOf, 0);
  asked.clear();
  drawnCalls.clear();
  Canvas c;
  DRAWITEMSTRUCT rc = Record(c.dc, 77, 1, ODS_DISABLED, ODA_SELECT);
  list.DrawItem(&rc);
  DRAWITEMSTRUCT other = Record(c.dc, 99, 1, ODS_SELECTED, ODA_SELECT);
  list.DrawItem(&other);
  DRAWITEMSTRUCT empty = Record(c.dc, 77, -1, ODS_FOCUS, ODA_FOCUS);
  list.DrawItem(&empty);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(drawnCalls.empty());
  EXPECT_TRUE(c.SameRows(bare, 0, 35));
}

TEST_F(OwnerDrawTest, ItemHeights) {
  MEASUREITEMSTRUCT m{};
  m.CtlID = 77;
  list.MeasureItem(&m);
  EXPECT_EQ(m.itemWidth, 100u);
  EXPECT_EQ(int(m.itemHeight), HIWORD(GetDialogBaseUnits()) * 2 + 4);
  list.DrawCallBack(DrawOf, 21);
  list.MeasureItem(&m);
  EXPECT_EQ(m.itemHeight, 21u);
  MEASUREITEMSTRUCT other{};
  other.CtlID = 78;
  list.MeasureItem(&other);
  EXPECT_EQ(other.itemHeight, 0u);
}

}  // namespace
