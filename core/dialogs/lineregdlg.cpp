/*
 * Lets the user add, rename, change and delete line styles while a sample of the dash pattern
 * follows the input. The controls of LineForm are bound to the g_ variables; the handlers work on
 * those variables and show them again through Refresh. A pick in the name box loads the table
 * entry into them, and New and Update go through ReadAll, a duplicate-name test and
 * DLG_CheckLStyleValues before Fill builds the record. The name list has to keep the table's
 * order, because a position returned by Find is also used as a row number.
 */
#include "core/dialogs/lineregdlg.h"

#include <cstdlib>
#include <cstring>

#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/button.h"
#include "core/classlib/combo.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/dialogs/linesample.h"
#include "core/dialogs/regfields.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"

namespace {

enum : int {
  // Control ids of the dialog. The holders 151, 155 and 172 are placeholders over which Open
  // creates the owner-drawn lists 251, 255 and 272.
  kName = 101,
  kSizeGroup = 105,
  kTypeGroup = 110,
  kPitch = 121,  // to 126
  kWidth = 141,
  kStartHolder = 151,
  kStartText = 152,
  kMiddle = 153,
  kMiddleText = 154,
  kEndHolder = 155,
  kEndText = 156,
  kPatternX = 161,
  kPatternY = 162,
  kFont = 171,
  kColorHolder = 172,
  kStart = 251,
  kEnd = 255,
  kColor = 272,
  kClose = 11,
  kNew = 12,
  kUpdate = 13,
  kDelete = 14,
};
constexpr long kTextField = 0x4000;    // the input method opens
constexpr long kNumberField = 0x8800;  // number check, input method closed
// The start-up's default styles stay at the table's last positions.
constexpr int kProtected = 14;

INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l);

// The name as typed, at most 20 bytes and the terminator, to match the limit of nameBox.
char g_name[21] = "";
// The entry last picked from the list, which is the one Update changes even after another name has
// been typed. Empty means that nothing is selected.
char g_selected[21] = "";
int g_sizeType = 2;
// Takes the radio button values 1 and 3 to 6. The stored type 2 has no button, so NamePicked turns
// it into 3.
int g_lineType = 1;
// Kept as text, five characters and the terminator each ("999.9" just fits), so that an empty
// field stays distinct from zero until Number converts it.
char g_pitch[6][6] = {};
char g_width[6] = "";
int g_start = 0, g_middle = 0, g_end = 0;
char g_startText[6] = "", g_middleText[6] = "", g_endText[6] = "";
char g_patternX[6] = "", g_patternY[6] = "";
int g_font = 4;
int g_color = 0;
// Non-zero once New, Update or Delete has written to the table in this run; Closing then passes
// the change on.
int g_changed = 0;
// One flag per interval field, set while PitchEdited rewrites that field, so that the change
// notification it causes does not start the filter again.
int g_guard[6] = {};
// Set while the dialog writes its own values into the name field, whose
// change notification is not the user's typing.
bool g_filling = false;

// The dialog's controls, made at its first use.
struct LineForm {
  // C++ builds the members in the order written, so the dialog has to come before the controls
  // that take its address, and each group before its radio buttons.
  C_DIALOGBOX dialog{40, Proc, "REGISTER_LINE"};
  C_COMBOEDIT nameBox{&dialog, kName, g_name, 20, kTextField, nullptr, nullptr};
  C_GROUP sizeGroup{&dialog, kSizeGroup, &g_sizeType, nullptr};
  C_RADIOBUTTON actualSize{&dialog, &sizeGroup, 106, 1};
  C_RADIOBUTTON printSize{&dialog, &sizeGroup, 107, 2};
  C_GROUP typeGroup{&dialog, kTypeGroup, &g_lineType, nullptr};
  C_RADIOBUTTON solid{&dialog, &typeGroup, 111, 1};
  C_RADIOBUTTON dotted{&dialog, &typeGroup, 112, 3};
  C_RADIOBUTTON dashDot{&dialog, &typeGroup, 113, 4};
  C_RADIOBUTTON dashDotDot{&dialog, &typeGroup, 114, 5};
  C_RADIOBUTTON transparent{&dialog, &typeGroup, 115, 6};
  C_TEXT pitch1{&dialog, kPitch + 0, g_pitch[0], 5, kNumberField};
  C_TEXT pitch2{&dialog, kPitch + 1, g_pitch[1], 5, kNumberField};
  C_TEXT pitch3{&dialog, kPitch + 2, g_pitch[2], 5, kNumberField};
  C_TEXT pitch4{&dialog, kPitch + 3, g_pitch[3], 5, kNumberField};
  C_TEXT pitch5{&dialog, kPitch + 4, g_pitch[4], 5, kNumberField};
  C_TEXT pitch6{&dialog, kPitch + 5, g_pitch[5], 5, kNumberField};
  C_TEXT* const pitchFields[6] = {&pitch1, &pitch2, &pitch3, &pitch4, &pitch5, &pitch6};
  C_COMBOEDIT widthBox{&dialog, kWidth, g_width, 5, kNumberField, nullptr, nullptr};
  C_COMBO startList{&dialog, kStart, &g_start, CLIB_LF_OWNERFIXED | CLIB_LF_NOSEPARATOR};
  C_TEXT startField{&dialog, kStartText, g_startText, 5, kTextField};
  C_COMBO middleList{&dialog, kMiddle, &g_middle, 0};
  C_TEXT middleField{&dialog, kMiddleText, g_middleText, 5, kTextField};
  C_COMBO endList{&dialog, kEnd, &g_end, CLIB_LF_OWNERFIXED | CLIB_LF_NOSEPARATOR};
  C_TEXT endField{&dialog, kEndText, g_endText, 5, kTextField};
  C_TEXT patternXField{&dialog, kPatternX, g_patternX, 5, kNumberField};
  C_TEXT patternYField{&dialog, kPatternY, g_patternY, 5, kNumberField};
  C_COMBO fontList{&dialog, kFont, &g_font, 0};
  C_COMBO colorList{&dialog, kColor, &g_color, CLIB_LF_OWNERFIXED | CLIB_LF_NOSEPARATOR};
  C_PUSHBUTTON closeButton{&dialog, kClose};
  C_PUSHBUTTON newButton{&dialog, kNew};
  C_PUSHBUTTON updateButton{&dialog, kUpdate};
  C_PUSHBUTTON deleteButton{&dialog, kDelete};
};
void BindLineForm(LineForm& c);
CLIB_FirstUse<LineForm, BindLineForm> Form;

// GetUpdateRect with TRUE makes Windows erase the pending area at once, ahead of the paint event
// that DefWndProc raises. The handle test limits this to the dialog's own window.
INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The background is laid before the sample is painted on it, not after.
  if (m == WM_PAINT && h == Form().dialog.Hwnd()) GetUpdateRect(h, nullptr, TRUE);
  return Form().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

// ---- the table --------------------------------------------------------------

// The position of the entry of that name in the table in use, -1 when none.
int Find(const char* name, CAD_LStyleStruct* out = nullptr) {
  // Names are compared byte for byte and the first match wins. Entries that cannot be read are
  // skipped but still count, so the result is a table position. On -1, out is left as the caller
  // set it.
  for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
    CAD_LStyleStruct s{};
    if (CLI_GetLStyle(i, &s) != 0) continue;
    s.Name[sizeof s.Name - 1] = '\0';
    if (std::strcmp(s.Name, name) == 0) {
      if (out) *out = s;
      return int(i);
    }
  }
  return -1;
}

// Also turns down the -1 of Find, so callers can pass its result unchecked. With 20 entries,
// positions 0 to 5 can be changed and 6 to 19 cannot; with 14 or fewer, none can.
bool Changeable(int index) { return index >= 0 && index < CLI_CountLStyle() - kProtected; }

// The name field's text, without its leading blanks, into g_name.
void ReadName() {
  // The text comes straight from the window, not from the bound variable, because NameEdited needs
  // it while the user is still typing. Without a window g_name becomes empty.
  char text[64] = "";
  if (Form().nameBox.Hwnd()) GetWindowTextA(Form().nameBox.Hwnd(), text, sizeof text);
  APP_TrimLeftBlanks(text);
  sjis::CopyBounded(g_name, sizeof g_name, text);
}

void Show(C_CONTROL& c, int on) { c.Enabled(on); }

// Writes the variables to the controls. Update sets the name field too, and without g_filling
// NameEdited would take that for typing and switch the buttons.
void Refresh() {
  g_filling = true;
  Form().dialog.Update();
  g_filling = false;
}

void Redraw() { DLG_DrawLineSample(); }

void Format1(char* out, double v) { sjis::CopyBounded(out, 6, crt_format("%.1f", v).c_str()); }

// The interval fields a line type uses: none for solid and transparent, 1-2
// for dotted, 1-4 for dash-dot, 1-6 for dash-dot-dot.
int PitchesOf(int type) { return type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 6 : 0; }

// Type 4 enables fields 1 to 4 and disables 5 and 6; type 0, passed by Open, disables all six.
void EnablePitches(int type) {
  for (int i = 0; i < 6; ++i) Form().pitchFields[i]->Enabled(i < PitchesOf(type) ? 1 : 0);
}

// ---- events -----------------------------------------------------------------

int NameEdited(unsigned, unsigned, long) {
  if (g_filling) return 1;
  ReadName();
  Show(Form().newButton, 1);
  // A name already in the table cannot be added again, and Update and Delete wait until it is
  // picked from the list, since typing it does not load its values.
  if (Find(g_name) >= 0) {
    Show(Form().newButton, 0);
    Show(Form().updateButton, 0);
    Show(Form().deleteButton, 0);
  } else {
    // An unknown name typed after a pick can be a rename, so Update stays available as long as the
    // picked entry is changeable. Delete goes off because no entry has the typed name.
    Show(Form().updateButton, g_selected[0] && Changeable(Find(g_selected)) ? 1 : 0);
    Show(Form().deleteButton, 0);
  }
  // Comes last to override the branches above: an empty name is normally not found either and
  // would otherwise leave New enabled.
  if (!g_name[0]) {
    Show(Form().newButton, 0);
    Show(Form().updateButton, 0);
  }
  return 1;
}

// Loads the entry named in the name box into the variables and makes it the selected one.
// NewClicked and UpdateClicked call it too, to show the record as it was stored. If the name is
// not found, the other values stay as they are.
int NamePicked(unsigned, unsigned, long) {
  ReadName();
  std::memcpy(g_selected, g_name, sizeof g_selected);
  CAD_LStyleStruct s{};
  const int at = Find(g_name, &s);
  if (at >= 0) {
    g_sizeType = s.SizeType == 1 ? 1 : 2;
    // A dashed style shows (and is stored again) as dotted.
    g_lineType = s.LineType == 2 ? 3 : (s.LineType >= 3 && s.LineType <= 6 ? s.LineType : 1);
    // All six texts are emptied first, so that going from a six-interval style to a dotted one
    // leaves nothing in fields 3 to 6.
    for (int i = 0; i < 6; ++i) g_pitch[i][0] = '\0';
    const int shown = g_lineType == 1 || g_lineType == 6 ? 0 : PitchesOf(g_lineType);
    for (int i = 0; i < shown; ++i) Format1(g_pitch[i], s.Pitch[i]);
    EnablePitches(g_lineType);
    Format1(g_width, s.Thickness);
    // Shared by the start, middle and end: the text field is enabled and filled just for
    // LPAT_TEXT, and emptied otherwise so that a text left from the previous entry is not stored
    // with this one.
    auto end = [](char code, int* pattern, char* text, const char* stored, C_TEXT& field) {
      *pattern = static_cast<unsigned char>(code);
      field.Enabled(0);
      if (*pattern == LPAT_TEXT) {
        sjis::CopyBounded(text, 6, stored);
        field.Enabled(1);
      } else {
        text[0] = '\0';
      }
    };
    // The stored texts are six bytes and need not end in a zero; the seventh byte of these copies
    // supplies the terminator.
    char st[7] = "", mt[7] = "", et[7] = "";
    std::memcpy(st, s.StartText, 6);
    std::memcpy(mt, s.MiddleText, 6);
    std::memcpy(et, s.EndText, 6);
    end(s.StartPattern, &g_start, g_startText, st, Form().startField);
    end(s.MiddlePattern, &g_middle, g_middleText, mt, Form().middleField);
    end(s.EndPattern, &g_end, g_endText, et, Form().endField);
    // A size of zero is shown as an empty field, and Number turns an empty field back into 0.0
    // when the entry is stored.
    if (s.PatternSizeX > 0)
      Format1(g_patternX, s.PatternSizeX);
    else
      g_patternX[0] = '\0';
    if (s.PatternSizeY > 0)
      Format1(g_patternY, s.PatternSizeY);
    else
      g_patternY[0] = '\0';
    // Ids are looked up, not compared with the table's length: a table
    // whose ids have gaps keeps its valid font and colour.
    CAD_FontStruct f{};
    g_font = s.Font >= 1 && CLI_GetFont(short(s.Font), &f) == 0 ? s.Font : 4;
    CAD_ColorStruct c{};
    const short color = short(static_cast<signed char>(s.Color));
    g_color = color >= 1 && CLI_GetColor(color, &c) == 0 ? color : 0;
  }
  Show(Form().newButton, 0);
  // A protected default can be picked to look at its values, but both buttons stay off for it.
  Show(Form().updateButton, Changeable(at) ? 1 : 0);
  Show(Form().deleteButton, Changeable(at) ? 1 : 0);
  Refresh();
  Redraw();
  return 1;
}

int TypeClicked(unsigned, unsigned, long) {
  // The group has to be read first, because the enabling of the intervals, the refresh and the
  // sample all work from g_lineType.
  Form().typeGroup.Input();
  EnablePitches(g_lineType);
  Refresh();
  Redraw();
  return 1;
}

// The live filter of an interval field: digits and one point only, three
// before the point and one after it.
int PitchEdited(int i) {
  C_TEXT& field = *Form().pitchFields[i];
  // SetWindowTextA below raises the edit notification again; the guard ends that nested call at
  // once.
  if (g_guard[i] || !field.Hwnd()) return 1;
  g_guard[i] = 1;
  char text[64] = "";
  GetWindowTextA(field.Hwnd(), text, sizeof text);
  uint32_t selection = 0;
  DLG_FilterNumberInput(field.Hwnd(), 5, 1, text, &selection);
  SetWindowTextA(field.Hwnd(), text);
  // Setting the text resets the caret, so the selection from the filter is put back: its low word
  // is the start, its high word the end.
  SendMessageA(field.Hwnd(), EM_SETSEL, WPARAM(selection & 0xFFFF), LPARAM(selection >> 16));
  // Copied here because the sample is computed from g_pitch, which would otherwise lag behind the
  // field until the next Input.
  sjis::CopyBounded(g_pitch[i], sizeof g_pitch[i], text);
  g_guard[i] = 0;
  Redraw();
  return 1;
}
// An event handler is not told which field raised it, so each interval has its own entry point
// passing its index.
int Pitch1(unsigned, unsigned, long) { return PitchEdited(0); }
int Pitch2(unsigned, unsigned, long) { return PitchEdited(1); }
int Pitch3(unsigned, unsigned, long) { return PitchEdited(2); }
int Pitch4(unsigned, unsigned, long) { return PitchEdited(3); }
int Pitch5(unsigned, unsigned, long) { return PitchEdited(4); }
int Pitch6(unsigned, unsigned, long) { return PitchEdited(5); }

int StartPicked(unsigned, unsigned, long) {
  // g_start must already hold the new choice when this runs, as the list itself is not asked. The
  // middle and end handlers depend on their variables in the same way.
  Form().startField.Enabled(g_start == LPAT_TEXT ? 1 : 0);
  return 1;
}
int MiddlePicked(unsigned, unsigned, long) {
  Form().middleField.Enabled(g_middle == LPAT_TEXT ? 1 : 0);
  return 1;
}
int EndPicked(unsigned, unsigned, long) {
  Form().endField.Enabled(g_end == LPAT_TEXT ? 1 : 0);
  return 1;
}

// One owner-drawn list made over its placeholder: same left, top and
// width, six times its height for the drop-down.
void MakeOver(C_COMBO& list, int holder, CLIB_ListDraw draw, int itemHeight) {
  HWND dlg = Form().dialog.Hwnd();
  HWND h = GetDlgItem(dlg, holder);
  RECT r{};
  if (h) {
    GetWindowRect(h, &r);
    // GetWindowRect gives screen coordinates, while a child window is placed in the client
    // coordinates of its parent.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  }
  // Has to precede Create, since Windows asks for the item height of a fixed owner-drawn combo box
  // while creating it.
  list.DrawCallBack(draw, itemHeight);
  list.Create(r.left, r.top, r.right - r.left, 6 * (r.bottom - r.top));
  // Puts the list directly behind its placeholder in the window order, which is also the tab
  // order.
  if (h && list.Hwnd()) SetWindowPos(list.Hwnd(), h, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FillEndList(C_COMBO& list) {
  // The rows are added in table order because DLG_DrawLineEndItem finds its symbol by the row
  // index; the code is the value attached to the row.
  for (const DLG_LineEndSymbol& row : DLG_LineEndSymbols) list.Add(row.Label, long(row.Code));
}

int Open(unsigned, unsigned, long) {
  RECT wr{};
  GetWindowRect(Form().dialog.Hwnd(), &wr);
  // Must be set before the lists are made: their item height comes from it, and the drawing of
  // items and sample reads the same scales.
  DLG_LineScale = DLG_LineScalesFor(wr.right - wr.left, wr.bottom - wr.top);
  const int itemHeight = DLG_LineScale.itemHeight;
  MakeOver(Form().startList, kStartHolder, DLG_DrawLineEndItem, itemHeight);
  MakeOver(Form().endList, kEndHolder, DLG_DrawLineEndItem, itemHeight);
  MakeOver(Form().colorList, kColorHolder, DLG_DrawColorItem, itemHeight);

  // The form and its variables outlive a run of the dialog, so values from the previous run have
  // to be cleared here.
  g_name[0] = g_selected[0] = '\0';
  g_sizeType = 2;
  g_lineType = 1;
  for (auto& p : g_pitch) p[0] = '\0';
  EnablePitches(0);
  g_width[0] = '\0';
  Form().widthBox.Clear();
  // Offers the widths 0.1 to 1.0 in steps of 0.1; other widths can be typed.
  for (int i = 1; i <= 10; ++i) Form().widthBox.Add(crt_format("%.1f", i / 10.0).c_str());

  g_start = g_middle = g_end = LPAT_NOT;
  g_startText[0] = g_middleText[0] = g_endText[0] = '\0';
  Form().startList.Clear();
  FillEndList(Form().startList);
  Form().middleList.Clear();
  Form().middleList.Add("なし", long(LPAT_NOT));
  Form().middleList.Add("文字", long(LPAT_TEXT));
  Form().endList.Clear();
  FillEndList(Form().endList);
  Form().startField.Enabled(0);
  Form().middleField.Enabled(0);
  Form().endField.Enabled(0);
  g_patternX[0] = g_patternY[0] = '\0';

  Form().nameBox.Clear();
  for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
    CAD_LStyleStruct s{};
    if (CLI_GetLStyle(i, &s) != 0) continue;
    s.Name[sizeof s.Name - 1] = '\0';
    Form().nameBox.Add(s.Name);
  }
  g_font = 4;
  Form().fontList.Clear();
  for (LONG i = 0; i < CLI_CountFont(); ++i) {
    CAD_FontStruct f{};
    if (CLI_GetFont(i, &f) != 0) continue;
    f.Name[sizeof f.Name - 1] = '\0';
    Form().fontList.Add(f.Name, long(f.Id));
  }
  g_color = 0;
  Form().colorList.Clear();
  // The first row stands for colour 0, the value NamePicked falls back to when a stored colour is
  // not found. The labels are empty because DLG_DrawColorItem paints the rows.
  Form().colorList.Add("", 0L);
  for (LONG i = 0; i < CLI_CountColor(); ++i) {
    CAD_ColorStruct c{};
    if (CLI_GetColor(i, &c) != 0) continue;
    Form().colorList.Add("", long(c.Id));
  }

  Show(Form().newButton, 0);
  Show(Form().updateButton, 0);
  Show(Form().deleteButton, 0);
  Form().closeButton.SetFocus();
  Refresh();
  g_changed = 0;
  for (int& guard : g_guard) guard = 0;
  return 1;
}

// ---- the checks ---------------------------------------------------------------

int Refuse(C_CONTROL& field, const char* text) {
  // The result 1 serves two kinds of caller: for an event handler it is the usual return value,
  // for DLG_CheckLStyleValues it means that a value was refused.
  Form().dialog.ExclamationO(text);
  field.SetFocus();
  return 1;
}

double Number(const char* text) { return text[0] ? std::atof(text) : 0.0; }

// An empty field and "0.0" both fail; "0.1" passes.
bool Positive(const char* text) { return text[0] && std::atof(text) > 0.0; }

bool AmongEnds(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (code == c) return true;
  return false;
}

}  // namespace

// Tests the variables, not the controls, so ReadAll has to run first. The checks stop at the first
// refusal, so the user sees one message at a time.
int DLG_CheckLStyleValues() {
  static const char* const kPitchTexts[6] = {
      "0.0 より大きい値を入力して下さい。[線の間隔１]", "0.0 より大きい値を入力して下さい。[線の間隔２]",
      "0.0 より大きい値を入力して下さい。[線の間隔３]", "0.0 より大きい値を入力して下さい。[線の間隔４]",
      "0.0 より大きい値を入力して下さい。[線の間隔５]", "0.0 より大きい値を入力して下さい。[線の間隔６]"};
  if (g_lineType != 1 && g_lineType != 6) {
    // Just the intervals the type uses are required: a dash-dot line needs the first four, and
    // fields 5 and 6 may be empty.
    const int used = g_lineType == 3 ? 2 : g_lineType == 4 ? 4 : 6;
    for (int i = 0; i < used; ++i)
      if (!Positive(g_pitch[i])) return Refuse(*Form().pitchFields[i], kPitchTexts[i]);
  }
  const std::string digits3 = crt_format("桁数制限(整数部 %d桁)を越えています。", 3);
  APP_TrimLeftBlanks(g_width);
  if (!Positive(g_width)) return Refuse(Form().widthBox, "0.0 より大きい値を入力して下さい。[線の太さ]");
  if (DLG_CheckDigits(g_width, 5, 1) == -1) return Refuse(Form().widthBox, (digits3 + "[線の太さ]").c_str());
  APP_TrimLeftBlanks(g_patternX);
  // The X size may be left empty only if both ends have one of these codes; a single end outside
  // the set makes it required. The digit check below runs in either case.
  const bool noArrow = AmongEnds(g_start, {0, 1, 2, 15}) && AmongEnds(g_end, {0, 1, 2, 15});
  if (!noArrow && !Positive(g_patternX))
    return Refuse(Form().patternXField, "0.0 より大きい値を入力して下さい。[ﾊﾟﾀｰﾝｻｲｽﾞ(X)]");
  if (DLG_CheckDigits(g_patternX, 5, 1) == -1)
    return Refuse(Form().patternXField, (digits3 + "[ﾊﾟﾀｰﾝｻｲｽﾞ(X)]").c_str());
  APP_TrimLeftBlanks(g_patternY);
  // The exempt set is smaller than for X: with start 1 and end 0 the X size may be empty, but the
  // Y size must be positive.
  const bool noSymbol = AmongEnds(g_start, {0, 15}) && AmongEnds(g_end, {0, 15});
  if (!noSymbol && !Positive(g_patternY))
    return Refuse(Form().patternYField, "0.0 より大きい値を入力して下さい。[ﾊﾟﾀｰﾝｻｲｽﾞ(Y)]");
  if (DLG_CheckDigits(g_patternY, 5, 1) == -1)
    return Refuse(Form().patternYField, (digits3 + "[ﾊﾟﾀｰﾝｻｲｽﾞ(Y)]").c_str());
  return 0;
}

namespace {

// The fields of a record that "新規登録" and "更新" both write.
void Fill(CAD_LStyleStruct& r) {
  // Id and Flags are left alone: New sets them itself, and Update passes the record it found,
  // which keeps its own. The name and texts are zeroed first so that no bytes of a longer old
  // value remain behind a shorter one.
  std::memset(r.Name, 0, sizeof r.Name);
  sjis::CopyBounded(r.Name, 21, g_name);
  r.SizeType = char(g_sizeType);
  r.LineType = char(g_lineType);
  for (int i = 0; i < 6; ++i) r.Pitch[i] = Number(g_pitch[i]);
  r.Thickness = Number(g_width);
  r.StartPattern = char(g_start);
  r.MiddlePattern = char(g_middle);
  r.EndPattern = char(g_end);
  std::memset(r.StartText, 0, 6);
  std::memset(r.MiddleText, 0, 6);
  std::memset(r.EndText, 0, 6);
  sjis::CopyBounded(r.StartText, 6, g_startText);
  sjis::CopyBounded(r.MiddleText, 6, g_middleText);
  sjis::CopyBounded(r.EndText, 6, g_endText);
  r.PatternSizeX = Number(g_patternX);
  r.PatternSizeY = Number(g_patternY);
  r.Font = int16_t(g_font);
  r.Color = char(g_color);
}

// Reads every field; false when one of them refused its text (its message
// has been shown and the focus is on it).
bool ReadAll() {
  // ReadName comes after Input so that g_name ends up without leading blanks, the form in which
  // the handlers look it up and store it.
  if (!Form().dialog.Input()) return false;
  ReadName();
  return true;
}

constexpr const char* kTaken = "指定された線種名は、既に登録されています";

int NewClicked(unsigned, unsigned, long) {
  if (!ReadAll()) return 1;
  if (Find(g_name) >= 0) return Refuse(Form().nameBox, kTaken);
  if (DLG_CheckLStyleValues()) return 1;
  CAD_LStyleStruct r{};
  // One above the highest id in use, so the new entry cannot share an id with an existing one.
  r.Id = int16_t(CLI_GetLStyleMaxId() + 1);
  Fill(r);
  r.Flags = 0;
  CLI_SetLStyle(&r, 0);
  Form().nameBox.Ins(0, g_name);
  Form().nameBox.SetFocus();
  // Shows the new entry as stored. It also selects it and may enable Update and Delete, which is
  // why the selection and both buttons are cleared afterwards; a change needs a fresh pick.
  NamePicked(0, 0, 0);
  g_changed = 1;
  g_selected[0] = '\0';
  Show(Form().updateButton, 0);
  Show(Form().deleteButton, 0);
  return 1;
}

int UpdateClicked(unsigned, unsigned, long) {
  if (!ReadAll()) return 1;
  // Keeping the selected name is allowed; a changed name must not belong to another entry.
  if (std::strcmp(g_name, g_selected) != 0 && Find(g_name) >= 0) return Refuse(Form().nameBox, kTaken);
  CAD_LStyleStruct r{};
  const int at = Find(g_selected, &r);
  // The defaults at the table's end are never overwritten.
  if (!Changeable(at)) return 1;
  if (DLG_CheckLStyleValues()) return 1;
  g_filling = true;
  // The name is replaced at the same row to keep list and table in step. The guard is needed
  // because changing the list can raise an edit notification.
  Form().nameBox.Del(at);
  Form().nameBox.Ins(at, g_name);
  g_filling = false;
  // r still holds the entry found under the old name, so its Id survives and tells
  // CLI_ModifyLStyle which entry to change, even after a rename.
  Fill(r);
  CLI_ModifyLStyle(&r);
  Form().nameBox.SetFocus();
  NamePicked(0, 0, 0);
  g_changed = 2;
  g_selected[0] = '\0';
  Show(Form().updateButton, 0);
  Show(Form().deleteButton, 0);
  return 1;
}

int DeleteClicked(unsigned, unsigned, long) {
  if (!ReadAll()) return 1;
  CAD_LStyleStruct r{};
  const int at = Find(g_name, &r);
  // Changeable is tested first, so for a default or an unknown name the delete call is not made
  // and r.Id, then possibly unset, is not used.
  if (!Changeable(at) || CLI_DeleteLStyle(r.Id) == -1) {
    Form().dialog.ExclamationO("削除できませんでした。");
  } else {
    Form().nameBox.Del(at);
    Form().nameBox.SetFocus();
    // Sets the buttons anew for whatever text is now in the name field.
    NameEdited(0, 0, 0);
    g_changed = 1;
  }
  g_selected[0] = '\0';
  return 1;
}

int CloseClicked(unsigned, unsigned, long) {
  Form().dialog.Close();
  return 1;
}

int Closing(unsigned, unsigned, long) {
  // Runs once per closing, however many entries were changed; the values 1 and 2 are treated
  // alike.
  if (g_changed) DLG_AfterRegistrationChange(DLG_ResetCurLStyle);
  return 1;
}

int Painted(unsigned, unsigned, long) { return DLG_DrawLineSample(); }

// Uses the form passed in rather than Form(), since it runs as part of the form's first use. The
// array is not read afterwards: constructing its elements is what ties the handlers to the
// controls.
void BindLineForm(LineForm& c) {
  const C_EVENT bindings[] = {
      {&c.dialog, Open, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, Closing, unsigned(CLIB_EV_CLOSE)},
      {&c.dialog, Painted, unsigned(CLIB_EV_PAINT)},
      {&c.nameBox, NameEdited, unsigned(CLIB_EV_EDITED)},
      {&c.nameBox, NamePicked, unsigned(CLIB_EV_CHANGED)},
      {&c.solid, TypeClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.dotted, TypeClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.dashDot, TypeClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.dashDotDot, TypeClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.transparent, TypeClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.pitch1, Pitch1, unsigned(CLIB_EV_EDITED)},
      {&c.pitch2, Pitch2, unsigned(CLIB_EV_EDITED)},
      {&c.pitch3, Pitch3, unsigned(CLIB_EV_EDITED)},
      {&c.pitch4, Pitch4, unsigned(CLIB_EV_EDITED)},
      {&c.pitch5, Pitch5, unsigned(CLIB_EV_EDITED)},
      {&c.pitch6, Pitch6, unsigned(CLIB_EV_EDITED)},
      {&c.startList, StartPicked, unsigned(CLIB_EV_CHANGED)},
      {&c.middleList, MiddlePicked, unsigned(CLIB_EV_CHANGED)},
      {&c.endList, EndPicked, unsigned(CLIB_EV_CHANGED)},
      {&c.closeButton, CloseClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.newButton, NewClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.updateButton, UpdateClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.deleteButton, DeleteClicked, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

}  // namespace

int DLG_DrawLineSample() {
  HWND dlg = Form().dialog.Hwnd();
  if (!dlg) return 1;
  double pitch[6];
  // Empty intervals count as 0.0, so a dotted line with neither interval entered has no period and
  // gives an empty sample.
  for (int i = 0; i < 6; ++i) pitch[i] = Number(g_pitch[i]);
  HDC dc = Form().dialog.BeginPaint();
  DLG_PaintLineSample(dc, g_lineType, pitch, DLG_LineScale);
  Form().dialog.EndPaint();
  return 1;
}

int DLG_LineStyleRegistration() { return Form().dialog.Create(); }

C_DIALOGBOX& LineStyleDialog() { return Form().dialog; }
