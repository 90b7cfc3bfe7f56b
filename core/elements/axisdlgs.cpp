/*
 * Runs three dialogs over the grid-axis store: the spans of a whole grid, the marks of its axes,
 * and the mark of a single axis. Span edits go into the working copies in g_sides, and the mark
 * dialog keeps its edits in its list boxes; the OK handlers write them to AxisData. The mark
 * dialog opens from the span dialog and reads g_sides and g_mode, so it follows spans not yet
 * stored. Radio clicks go straight into ELM_MarkPos, which the OK handlers of the span and
 * single-axis dialogs copy to the store. The outcome travels in APP_DialogResult: the load
 * handlers set 1, cancelling sets 0.
 */
#include "core/elements/axisdlgs.h"

#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/numtext.h"
#include "core/elements/axes.h"
#include "core/elements/axisdata.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"

// Holds the chosen mark positions between openings: 1 to 4 after a click on a radio button, where
// 4 counts as no mark shown.
ELM_MarkPositions ELM_MarkPos;

namespace {

// Advances the text by one; false without a successor.
bool Advance(const std::string& text, std::string* out) {
  if (text.empty()) return false;
  // The last character, stepping over double-byte ones.
  size_t last = 0;
  // Ends with last at the first byte of the final character, so a double-byte trail byte is not
  // taken for a letter.
  for (size_t i = 0; i < text.size(); i += sjis::CharLen(text.c_str() + i)) last = i;
  if (last + 1 != text.size()) return false;  // a double-byte last character
  // Unsigned, because isdigit is undefined for negative values and Shift_JIS bytes can be negative
  // as plain char.
  const unsigned char c = static_cast<unsigned char>(text[last]);
  if (std::isdigit(c)) {
    // Widens to the whole run of digits at the end, so that X19 is counted up as 19 and not as 9.
    size_t start = last;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])) &&
           !(start >= 2 && sjis::IsLead(text[start - 2])))
      --start;
    const std::string run = text.substr(start);
    // A run with a leading zero keeps its width: A09 gives A10 and 007 gives 008. Without one the
    // text may grow, as X9 gives X10.
    const long n = std::strtol(run.c_str(), nullptr, 10) + 1;
    *out = text.substr(0, start) + (run[0] == '0' ? crt_format("%0*ld", int(run.size()), n) : crt_format("%ld", n));
    return true;
  }
  // Z and z are left out here because they carry into the text before them.
  if ((c >= 'A' && c < 'Z') || (c >= 'a' && c < 'z')) {
    *out = text.substr(0, last) + char(c + 1);
    return true;
  }
  // The last letter wraps to A and the head advances by the same rules: AZ gives BA, 1Z gives 2A,
  // and a lone Z grows to AA. A head that cannot advance fails the whole mark.
  if (c == 'Z' || c == 'z') {
    const std::string head = text.substr(0, last);
    std::string advanced;
    if (head.empty())
      advanced = c == 'Z' ? "A" : "a";
    else if (!Advance(head, &advanced))
      return false;
    *out = advanced + (c == 'Z' ? "A" : "a");
    return true;
  }
  return false;
}

}  // namespace

// Works on a local copy, so next is untouched on failure. A successor too long for the store is
// refused rather than cut: 999999999 has nine bytes and would need ten.
bool ELM_NextMark(const std::string& mark, std::string* next) {
  std::string out;
  if (!Advance(mark, &out) || out.size() > size_t(CAD_AxisData::kMarkSize)) return false;
  *next = out;
  return true;
}

namespace {

// The values of IDOK and IDCANCEL, which Windows dialogs send for Enter without another default
// button and for Esc.
constexpr int kOk = 1, kCancel = 2;
constexpr int kMarkLimit = 5;  // characters typed for a mark

// The mode the span dialog read at its last opening; section until then.
int g_mode = 0;
// Decides whether the second side means Y spans and marks or floor levels. The mark dialogs also
// go by this value and do not read the mode again.
bool Plan() { return g_mode == 1; }

// The zeroed buffer makes a missing or empty control give an empty string; longer text is cut at
// 255 bytes.
std::string Text(HWND dlg, int id) {
  char buf[256] = {};
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

// ---- The span dialog --------------------------------------------------------

struct Side {
  // Control ids of one direction: the two axis numbers, the span value, the list and the four edit
  // buttons.
  int first, last, span, list, add, insert, change, remove;
  // Working copy of the spans, replaced from the store at each opening and written back by
  // BundleOk.
  std::vector<double> spans;
};
// Entry 0 is X, entry 1 is Y or floor levels depending on Plan(). g_markSides uses the same order,
// and MarksLoad indexes both with one counter.
Side g_sides[2] = {{1083, 1084, 1085, 1086, 1087, 1090, 1092, 1093, {}},
                   {1094, 1095, 1096, 1097, 1098, 1099, 1100, 1101, {}}};

// Declared ahead because the form below passes it to its dialog box.
INT_PTR BundleProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct BundleForm {
  C_DIALOGBOX bundle{525, BundleProc, "AXIS_BUNDLE"};
  C_PUSHBUTTON bundleOk{&bundle, kOk};
  C_PUSHBUTTON bundleCancel{&bundle, kCancel};
  C_PUSHBUTTON bundleMarks{&bundle, 1102};
};
void BindBundleForm(BundleForm& c);
CLIB_FirstUse<BundleForm, BindBundleForm> BundleBox;
bool g_bundleAnswered = false;  // OK or Cancel closed it, not the frame

// " %3d ～ %3d %s": span k lies between axes k and k + 1.
void ShowSide(HWND dlg, const Side& s) {
  // Rebuilds the list in span order. BundleProc uses the selected row as an index into spans, so
  // every change to spans must be followed by this.
  HWND list = GetDlgItem(dlg, s.list);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (size_t k = 0; k < s.spans.size(); ++k) {
    const std::string value = strd(s.spans[k], 2);
    const std::string line = crt_format(" %3d ～ %3d %s", int(k + 1), int(k + 2), value.c_str());
    SendMessageA(list, LB_ADDSTRING, 0, LPARAM(line.c_str()));
  }
}

void EmptyFields(HWND dlg, const Side& s) {
  for (int id : {s.first, s.last, s.span}) SetDlgItemTextA(dlg, id, "");
}

// A whole number of at most three digits, or -1.
int Whole(const std::string& t) {
  // The three-digit limit comes from EM_LIMITTEXT in BundleLoad and is not checked here.
  const char* p = t.c_str();
  while (*p == ' ') ++p;
  char* end = nullptr;
  const long v = std::strtol(p, &end, 10);
  while (end && *end == ' ') ++end;
  // Spaces around the number are accepted, but anything else after it is not: "12 " gives 12,
  // while "12a" and an empty field give -1.
  return end == p || (end && *end) ? -1 : int(v);
}
// Text without a leading number gives 0, which EditSide refuses as a span. Text after the number
// is ignored.
double Value(const std::string& t) {
  const char* p = t.c_str();
  char* end = nullptr;
  const double v = std::strtod(p, &end);
  return end == p ? 0 : v;
}

enum class Edit { Add, Insert, Change, Remove };

// Checks the fields, changes the spans, then redraws. Axes a to b enclose the spans a to b - 1,
// and n spans have n + 1 axes; span k is stored at index k - 1.
void EditSide(Side& s, Edit e) {
  HWND dlg = BundleBox().bundle.Hwnd();
  const int a = Whole(Text(dlg, s.first)), b = Whole(Text(dlg, s.last));
  const double v = Value(Text(dlg, s.span));
  const int n = int(s.spans.size());
  // At least one span must lie between the two axes. The -1 of an unreadable field fails here too.
  const bool numbers = a >= 1 && b >= 1 && b > a;
  const char* fault = nullptr;
  switch (e) {
    case Edit::Add:
      // Adding has to start past the last span. The test is written !(v > 0) so that a NaN read by
      // strtod is refused as well.
      fault = !numbers   ? "入力スパン番号に誤りがあります。"
              : !(v > 0) ? "入力スパン値に誤りがあります。"
              : !(a > n) ? "指定された番号には追加できません。"
                         : nullptr;
      break;
    case Edit::Insert:
      // Inserting needs an existing span a to stand in front of. An unreadable a passes this first
      // test as -1 and is caught by the next one.
      fault = !(a <= n)  ? "指定された番号には挿入できません。"
              : !numbers ? "入力スパン番号に誤りがあります。"
              : !(v > 0) ? "入力スパン値に誤りがあります。"
                         : nullptr;
      break;
    case Edit::Change:
      fault = !numbers ? "入力スパン番号に誤りがあります。" : !(v > 0) ? "入力スパン値に誤りがあります。" : nullptr;
      break;
    case Edit::Remove:
      fault = !(a <= n) ? "指定された番号は削除できません。" : !numbers ? "入力スパン番号に誤りがあります。" : nullptr;
      break;
  }
  // A refused edit leaves the spans and the typed fields as they are, so the entry can be
  // corrected.
  if (fault) {
    BundleBox().bundle.ExclamationO(fault);
    SetFocus(GetDlgItem(dlg, s.first));
    return;
  }
  std::vector<double>& sp = s.spans;
  switch (e) {
    // Fills up to span b - 1, including any gap before a. With 2 spans, both 3 to 6 and 5 to 6 add
    // three spans and give 5.
    case Edit::Add: sp.insert(sp.end(), size_t(b - 1 - n), v); break;
    // Puts b - a equal spans before span a: with 3 spans, 2 to 4 inserts two, and the old span 2
    // becomes span 4.
    case Edit::Insert: sp.insert(sp.begin() + (a - 1), size_t(b - a), v); break;
    case Edit::Change: {
      // A start beyond the end is pulled back to the first free span, so no gap is left: with 2
      // spans, changing 5 to 7 fills spans 3 to 6.
      const int from = a > n + 1 ? n + 1 : a;
      const int removeEnd = std::min(b - 1, n);
      // Removes the existing part of the range before inserting the new spans. With 3 spans, 2 to
      // 6 erases spans 2 and 3 and inserts four, giving 5. Nothing is erased when the range starts
      // past the end.
      if (from <= removeEnd) sp.erase(sp.begin() + (from - 1), sp.begin() + removeEnd);
      sp.insert(sp.begin() + (from - 1), size_t(b - from), v);
      break;
    }
    // The upper end is cut to the last span. With 5 spans, 2 to 4 removes spans 2 and 3.
    case Edit::Remove: sp.erase(sp.begin() + (a - 1), sp.begin() + std::min(b - 1, n)); break;
  }
  ShowSide(dlg, s);
  EmptyFields(dlg, s);
}

int BundleLoad(unsigned, unsigned, long) {
  HWND dlg = BundleBox().bundle.Hwnd();
  // OK leaves this 1 standing; cancelling or closing the frame puts it back to 0.
  APP_DialogResult = 1;
  g_bundleAnswered = false;
  // Must be read before the second side is loaded, since Plan() chooses between the Y and
  // floor-level spans.
  g_mode = CLI_GetBildDrawMode();
  Side& x = g_sides[0];
  Side& y = g_sides[1];
  // The store copies all its spans through a bare pointer, so the vector gets its full size first.
  x.spans.assign(size_t(AxisData.CountX()), 0.0);
  if (!x.spans.empty()) AxisData.GetX(x.spans.data());
  y.spans.assign(size_t(Plan() ? AxisData.CountY() : AxisData.CountFL()), 0.0);
  if (!y.spans.empty()) Plan() ? AxisData.GetY(y.spans.data()) : AxisData.GetFL(y.spans.data());
  for (Side& s : g_sides) {
    SendDlgItemMessageA(dlg, s.first, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessageA(dlg, s.last, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessageA(dlg, s.span, EM_LIMITTEXT, 10, 0);
    ShowSide(dlg, s);
    EmptyFields(dlg, s);
  }
  SetDlgItemTextA(dlg, 1141, Plan() ? "Ｙ方向　" : "ＦＬ方向");
  BundleBox().bundle.Center();
  SetFocus(GetDlgItem(dlg, x.first));
  return 1;
}

// The spans of a side into the store and a mark for every axis without one.
void StoreSide(const std::vector<double>& spans, void (CAD_AxisData::*clear)(), void (CAD_AxisData::*add)(double),
               int (CAD_AxisData::*marks)() const, char* (CAD_AxisData::*addMark)(const char*), const char* prefix) {
  (AxisData.*clear)();
  // The member pointers let one routine serve X, Y and floor levels; clearing first makes the
  // stored spans equal the working copy.
  for (double v : spans) (AxisData.*add)(v);
  // s spans need s + 1 marks, so equal counts still leave one axis unmarked. With 3 spans and 2
  // marks, X3 and X4 are added. Existing marks stay, even beyond the last axis.
  const int s = int(spans.size()), m = (AxisData.*marks)();
  if (s >= m)
    for (int axis = m + 1; axis <= s + 1; ++axis) (AxisData.*addMark)(crt_format("%s%d", prefix, axis).c_str());
}

// Both directions need at least one span; otherwise the message names the empty one and the dialog
// stays open with nothing stored.
int BundleOk(unsigned, unsigned, long) {
  const bool xs = !g_sides[0].spans.empty(), ys = !g_sides[1].spans.empty();
  if (!xs || !ys) {
    const char* prefix = !xs && !ys ? "" : !xs ? "Ｘ方向の" : Plan() ? "Ｙ方向の" : "ＦＬ方向の";
    BundleBox().bundle.ExclamationO((std::string(prefix) + "通り芯が設定されていません。").c_str());
    return 1;
  }
  StoreSide(g_sides[0].spans, &CAD_AxisData::ClearX, &CAD_AxisData::AddX, &CAD_AxisData::CountXMark,
            &CAD_AxisData::AddXMark, "X");
  AxisData.SetXMarkPos(ELM_MarkPos.x);
  if (Plan()) {
    StoreSide(g_sides[1].spans, &CAD_AxisData::ClearY, &CAD_AxisData::AddY, &CAD_AxisData::CountYMark,
              &CAD_AxisData::AddYMark, "Y");
    AxisData.SetYMarkPos(ELM_MarkPos.yfl);
  } else {
    StoreSide(g_sides[1].spans, &CAD_AxisData::ClearFL, &CAD_AxisData::AddFL, &CAD_AxisData::CountFLMark,
              &CAD_AxisData::AddFLMark, "FL");
    AxisData.SetFLMarkPos(ELM_MarkPos.yfl);
  }
  // Set before Close, so that BundleClosing does not take this for a close by the frame and clear
  // the result.
  g_bundleAnswered = true;
  BundleBox().bundle.Close();
  return 1;
}

// Drops the working spans. Marks already confirmed in the mark dialog stay, as MarksOk writes them
// directly to the store.
int BundleCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  g_bundleAnswered = true;
  BundleBox().bundle.Close();
  return 1;
}

// The frame's close is a Cancel: the grid command does not start.
int BundleClosing(unsigned, unsigned, long) {
  if (!g_bundleAnswered) APP_DialogResult = 0;
  return 1;
}

int BundleMarks(unsigned, unsigned, long) {
  ELM_AxisMarkListDialog().Create(&BundleBox().bundle);
  return 1;
}

INT_PTR BundleProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == BundleBox().bundle.Hwnd()) {
    const int id = LOWORD(w), code = HIWORD(w);
    for (Side& s : g_sides) {
      // Control ids differ between the two sides, so a click matches at most one edit of one side.
      if (code == BN_CLICKED) {
        if (id == s.add) EditSide(s, Edit::Add);
        if (id == s.insert) EditSide(s, Edit::Insert);
        if (id == s.change) EditSide(s, Edit::Change);
        if (id == s.remove) EditSide(s, Edit::Remove);
      }
      // A field with the focus makes its side's "追加" the Enter key's.
      if (code == EN_SETFOCUS && (id == s.first || id == s.last || id == s.span))
        SendMessageA(h, DM_SETDEFID, WPARAM(s.add), 0);
      if (id == s.list && code == LBN_SELCHANGE) {
        const int row = int(SendDlgItemMessageA(h, s.list, LB_GETCURSEL, 0, 0));
        // Turns away LB_ERR (-1) when no row is selected. Row 1 is span 2 and fills the fields
        // with axes 2 and 3 and its value, ready to change or remove.
        if (row >= 0 && row < int(s.spans.size())) {
          SetDlgItemTextA(h, s.first, crt_format("%d", row + 1).c_str());
          SetDlgItemTextA(h, s.last, crt_format("%d", row + 2).c_str());
          const std::string value = strd(s.spans[size_t(row)], 2);
          SetDlgItemTextA(h, s.span, value.c_str());
          SetFocus(GetDlgItem(h, s.first));
        }
      }
    }
  }
  // Messages acted on above are passed on as well; none returns early.
  return BundleBox().bundle.DefWndProc(h, m, unsigned(w), long(l));
}

void BindBundleForm(BundleForm& c) {
  // Each row joins a control and an event to its handler; the array itself is not read afterwards.
  const C_EVENT bindings[] = {
      {&c.bundle, BundleLoad, unsigned(CLIB_EV_CREATE)},
      {&c.bundle, BundleClosing, unsigned(CLIB_EV_CLOSE)},
      {&c.bundleOk, BundleOk, unsigned(CLIB_EV_CLICKED)},
      {&c.bundleCancel, BundleCancel, unsigned(CLIB_EV_CLICKED)},
      {&c.bundleMarks, BundleMarks, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The mark dialog ----------------------------------------------------------

struct MarkSide {
  // firstRadio is the first of four consecutive ids, whose order gives the positions 1 to 4.
  int field, list, add, insert, change, remove, firstRadio;
  // Points into ELM_MarkPos, so a click changes the shared setting without a copy in this dialog.
  int* position;
};
MarkSide g_markSides[2] = {{1103, 1104, 1105, 1106, 1107, 1108, 1109, &ELM_MarkPos.x},
                           {1113, 1114, 1115, 1116, 1117, 1118, 1119, &ELM_MarkPos.yfl}};

INT_PTR MarksProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct MarksForm {
  C_DIALOGBOX marks{526, MarksProc, "AXIS_BDL_MARK_EDIT"};
  C_PUSHBUTTON marksOk{&marks, kOk};
  C_PUSHBUTTON marksCancel{&marks, kCancel};
};
void BindMarksForm(MarksForm& c);
CLIB_FirstUse<MarksForm, BindMarksForm> MarkListBox;

std::vector<std::string> Marks(int (CAD_AxisData::*count)() const, void (CAD_AxisData::*get)(char**)) {
  const int n = (AxisData.*count)();
  // Keeps at least one element, so there is a valid buffer even for an empty store.
  std::vector<char*> p(size_t(n > 0 ? n : 1), nullptr);
  if (n > 0) (AxisData.*get)(p.data());
  std::vector<std::string> out;
  // Copies the text at once: the pointers lead into the store's vectors and would dangle after
  // marks are added or cleared.
  for (int i = 0; i < n; ++i) out.push_back(p[size_t(i)]);
  return out;
}
std::vector<std::string> XMarks() { return Marks(&CAD_AxisData::CountXMark, &CAD_AxisData::GetXMarks); }
std::vector<std::string> SecondMarks() {
  return Plan() ? Marks(&CAD_AxisData::CountYMark, &CAD_AxisData::GetYMarks)
                : Marks(&CAD_AxisData::CountFLMark, &CAD_AxisData::GetFLMarks);
}

std::string ListText(HWND list, int row) {
  // The length excludes the terminating zero, hence the extra byte; LB_ERR is taken as 0 and gives
  // an empty string.
  const int len = int(SendMessageA(list, LB_GETTEXTLEN, WPARAM(row), 0));
  std::string out(size_t(len > 0 ? len : 0) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, WPARAM(row), LPARAM(&out[0]));
  // Cuts at the real end, since Windows may report a length larger than the text.
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Position 3 checks the third button and clears the rest; 0, before any choice, leaves all four
// clear.
void ShowPositions(HWND dlg, int firstRadio, int position) {
  for (int k = 0; k < 4; ++k) CheckDlgButton(dlg, firstRadio + k, position == k + 1 ? BST_CHECKED : BST_UNCHECKED);
}

int MarksLoad(unsigned, unsigned, long) {
  HWND dlg = MarkListBox().marks.Hwnd();
  const char* prefixes[2] = {"X", Plan() ? "Y" : "FL"};
  std::vector<std::string> lists[2] = {XMarks(), SecondMarks()};
  for (int i = 0; i < 2; ++i) {
    const MarkSide& s = g_markSides[i];
    HWND list = GetDlgItem(dlg, s.list);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& m : lists[i]) SendMessageA(list, LB_ADDSTRING, 0, LPARAM(m.c_str()));
    // Every axis of the span dialog's list gets a mark.
    const int spans = int(g_sides[i].spans.size()), marks = int(lists[i].size());
    // Follows the unsaved spans of the open span dialog. These default marks exist just in the
    // list until MarksOk stores them.
    if (spans >= marks)
      for (int axis = marks + 1; axis <= spans + 1; ++axis)
        SendMessageA(list, LB_ADDSTRING, 0, LPARAM(crt_format("%s%d", prefixes[i], axis).c_str()));
    ShowPositions(dlg, s.firstRadio, *s.position);
    SendDlgItemMessageA(dlg, s.field, EM_LIMITTEXT, kMarkLimit, 0);
    SetDlgItemTextA(dlg, s.field, "");
  }
  SetDlgItemTextA(dlg, 1141, Plan() ? "Ｙ方向　" : "ＦＬ方向");
  MarkListBox().marks.Center();
  return 1;
}

// Receives every button click of the dialog, once per side. An id that is not one of this side's
// edit buttons leaves through the last branch before the field is emptied.
void MarkEdit(const MarkSide& s, int button) {
  HWND dlg = MarkListBox().marks.Hwnd();
  HWND list = GetDlgItem(dlg, s.list);
  const std::string text = Text(dlg, s.field);
  const int selected = int(SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (button == s.add) {
    if (text.empty()) return;
    SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text.c_str()));
  } else if (button == s.insert) {
    if (text.empty()) return;
    // Without a selection the index is -1, which makes LB_INSERTSTRING append at the end.
    SendMessageA(list, LB_INSERTSTRING, WPARAM(selected >= 0 ? selected : -1), LPARAM(text.c_str()));
  } else if (button == s.change) {
    if (text.empty() || selected < 0) return;
    const int count = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    std::vector<std::string> renumbered{text};
    // Changing the first row renumbers the whole list from the new mark: A1 over X1, X2, X3 gives
    // A1, A2, A3. Any other row is changed alone.
    bool whole = selected == 0;
    for (int i = 1; whole && i < count; ++i) {
      std::string next;
      whole = ELM_NextMark(renumbered.back(), &next);
      if (whole) renumbered.push_back(next);
    }
    // A mark without a successor stops the run, and then just the first row is replaced; the
    // successors found so far are dropped.
    if (selected == 0 && !whole)
      MarkListBox().marks.ExclamationO("通り符号の自動変更できない文字が入力されました。\n個別に変更します。");
    const size_t replace = whole ? renumbered.size() : 1;
    for (size_t i = 0; i < replace; ++i) {
      const int row = selected + int(i);
      // A list box has no call to replace a row's text, so the row is deleted and inserted again
      // at the same index.
      SendMessageA(list, LB_DELETESTRING, WPARAM(row), 0);
      SendMessageA(list, LB_INSERTSTRING, WPARAM(row), LPARAM(renumbered[i].c_str()));
    }
  } else if (button == s.remove) {
    if (selected < 0) return;
    SendMessageA(list, LB_DELETESTRING, WPARAM(selected), 0);
  } else {
    return;
  }
  SetDlgItemTextA(dlg, s.field, "");
}

int MarksOk(unsigned, unsigned, long) {
  HWND dlg = MarkListBox().marks.Hwnd();
  AxisData.ClearXMarks();
  // Clears the marks of the current mode alone; those of the other one, Y or floor levels, remain
  // stored.
  Plan() ? AxisData.ClearYMarks() : AxisData.ClearFLMarks();
  for (int i = 0; i < 2; ++i) {
    HWND list = GetDlgItem(dlg, g_markSides[i].list);
    const int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int r = 0; r < n; ++r) {
      // The list order becomes the axis order. Marks over the store's nine bytes are cut there.
      const std::string m = ListText(list, r);
      if (i == 0)
        AxisData.AddXMark(m.c_str());
      else
        Plan() ? AxisData.AddYMark(m.c_str()) : AxisData.AddFLMark(m.c_str());
    }
  }
  MarkListBox().marks.Close();
  return 1;
}

// Edits made in the lists are dropped, since MarksLoad refills them from the store at the next
// opening.
int MarksCancel(unsigned, unsigned, long) {
  MarkListBox().marks.Close();
  return 1;
}

// No answer has to be recorded on closing: this dialog does not touch APP_DialogResult.
int MayClose(unsigned, unsigned, long) { return 1; }

INT_PTR MarksProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == MarkListBox().marks.Hwnd()) {
    const int id = LOWORD(w), code = HIWORD(w);
    for (const MarkSide& s : g_markSides) {
      if (code == BN_CLICKED) {
        MarkEdit(s, id);
        // A click on a position button stores it at once.
        if (id >= s.firstRadio && id < s.firstRadio + 4) {
          *s.position = id - s.firstRadio + 1;
          // Ids count from 1: with firstRadio 1109, button 1111 stores 3. Redrawing all four
          // clears the former choice.
          ShowPositions(h, s.firstRadio, *s.position);
        }
      }
      if (code == EN_SETFOCUS && id == s.field) SendMessageA(h, DM_SETDEFID, WPARAM(s.add), 0);
      if (id == s.list && code == LBN_SELCHANGE) {
        const int row = int(SendDlgItemMessageA(h, s.list, LB_GETCURSEL, 0, 0));
        if (row >= 0) {
          // Puts the selected mark into the field, where it can be edited and written back with
          // the change button.
          SetDlgItemTextA(h, s.field, ListText(GetDlgItem(h, s.list), row).c_str());
          SetFocus(GetDlgItem(h, s.field));
        }
      }
    }
  }
  return MarkListBox().marks.DefWndProc(h, m, unsigned(w), long(l));
}

void BindMarksForm(MarksForm& c) {
  const C_EVENT bindings[] = {
      {&c.marks, MarksLoad, unsigned(CLIB_EV_CREATE)},
      {&c.marks, MayClose, unsigned(CLIB_EV_CLOSE)},
      {&c.marksOk, MarksOk, unsigned(CLIB_EV_CLICKED)},
      {&c.marksCancel, MarksCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// ---- The single-axis dialog -------------------------------------------------------

INT_PTR IndvProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct IndvForm {
  C_DIALOGBOX indv{524, IndvProc, "AXIS_INDV_MARK_EDIT"};
  C_PUSHBUTTON indvOk{&indv, kOk};
  C_PUSHBUTTON indvCancel{&indv, kCancel};
};
void BindIndvForm(IndvForm& c);
CLIB_FirstUse<IndvForm, BindIndvForm> MarkBox;
// Set by OK and Cancel, so that IndvClosing can tell them from a close by the frame.
bool g_indvAnswered = false;

int IndvLoad(unsigned, unsigned, long) {
  HWND dlg = MarkBox().indv.Hwnd();
  APP_DialogResult = 1;
  g_indvAnswered = false;
  HWND list = GetDlgItem(dlg, 1124);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  int n = 0;
  AxisData.CountIndvMark(&n);
  std::vector<char*> indv(size_t(n > 0 ? n : 1), nullptr);
  if (n > 0) AxisData.GetIndvMarks(indv.data());
  // Offers the grid's marks besides those typed earlier. The second group follows the mode of the
  // span dialog's last opening.
  std::vector<std::string> groups[3] = {XMarks(), SecondMarks(), {}};
  for (int i = 0; i < n; ++i) groups[2].push_back(indv[size_t(i)]);
  // Each at the top in its stored order: the typed marks end up first.
  for (const auto& g : groups)
    for (const std::string& m : g) SendMessageA(list, LB_INSERTSTRING, 0, LPARAM(m.c_str()));
  // Inserting at row 0 reverses the order: X1, X2, then Y1, then a typed A show as A, Y1, X2, X1.
  ShowPositions(dlg, 1125, ELM_MarkPos.indv);
  SendDlgItemMessageA(dlg, 1123, EM_LIMITTEXT, kMarkLimit, 0);
  SetDlgItemTextA(dlg, 1123, "");
  MarkBox().indv.Center();
  return 1;
}

int IndvOk(unsigned, unsigned, long) {
  HWND dlg = MarkBox().indv.Hwnd();
  std::string text = Text(dlg, 1123);
  // A mark that is empty or starts with a space counts as no mark; the bytes 0x81 0x40 are the
  // full-width space in Shift_JIS. The dialog is still accepted, with an empty last mark.
  const bool valid = !text.empty() && text[0] != ' ' &&
                     !(text.size() >= 2 && (unsigned char)text[0] == 0x81 && (unsigned char)text[1] == 0x40);
  if (!valid) text.clear();
  if (valid) {
    HWND list = GetDlgItem(dlg, 1124);
    bool listed = false;
    const int rows = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
    // Compares with the whole list, so a typed mark equal to a grid mark such as X1 is not stored
    // a second time.
    for (int r = 0; r < rows && !listed; ++r) listed = ListText(list, r) == text;
    if (!listed) AxisData.AddIndvMark(text.c_str());
  }
  AxisData.SetLastMark(text.c_str());
  AxisData.SetIndvMarkPos(ELM_MarkPos.indv);
  g_indvAnswered = true;
  MarkBox().indv.Close();
  return 1;
}

// Leaves the last mark and the stored position unchanged and reports 0 to the caller.
int IndvCancel(unsigned, unsigned, long) {
  APP_DialogResult = 0;
  g_indvAnswered = true;
  MarkBox().indv.Close();
  return 1;
}

int IndvClosing(unsigned, unsigned, long) {
  if (!g_indvAnswered) APP_DialogResult = 0;
  return 1;
}

INT_PTR IndvProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && h == MarkBox().indv.Hwnd()) {
    const int id = LOWORD(w), code = HIWORD(w);
    if (code == BN_CLICKED && id >= 1125 && id <= 1128) {
      // Buttons 1125 to 1128 give the positions 1 to 4.
      ELM_MarkPos.indv = id - 1124;
      ShowPositions(h, 1125, ELM_MarkPos.indv);
    }
    if (id == 1124 && code == LBN_SELCHANGE) {
      const int row = int(SendDlgItemMessageA(h, 1124, LB_GETCURSEL, 0, 0));
      if (row >= 0) SetDlgItemTextA(h, 1123, ListText(GetDlgItem(h, 1124), row).c_str());
    }
  }
  return MarkBox().indv.DefWndProc(h, m, unsigned(w), long(l));
}

void BindIndvForm(IndvForm& c) {
  const C_EVENT bindings[] = {
      {&c.indv, IndvLoad, unsigned(CLIB_EV_CREATE)},
      {&c.indv, IndvClosing, unsigned(CLIB_EV_CLOSE)},
      {&c.indvOk, IndvOk, unsigned(CLIB_EV_CLICKED)},
      {&c.indvCancel, IndvCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

// Starts from 0, so a dialog that never loads counts as cancelled. The result is read after Create
// returns, by which time the handlers must have set it.
int ELM_RunAxisBundleDialog() {
  APP_DialogResult = 0;
  BundleBox().bundle.Create();
  return APP_DialogResult;
}
// Same protocol as above, with IndvLoad setting the 1 and IndvCancel or IndvClosing the 0.
int ELM_RunAxisMarkDialog() {
  APP_DialogResult = 0;
  MarkBox().indv.Create();
  return APP_DialogResult;
}

// Calling any of these accessors builds its form and binds its events if that has not happened
// yet.
C_DIALOGBOX& ELM_AxisBundleDialog() { return BundleBox().bundle; }
C_DIALOGBOX& ELM_AxisMarkListDialog() { return MarkListBox().marks; }
C_DIALOGBOX& ELM_AxisMarkDialog() { return MarkBox().indv; }
