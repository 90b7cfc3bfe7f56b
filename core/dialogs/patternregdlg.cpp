/*
 * Registers, changes and deletes hatch patterns in the modal dialog "REGISTER_PATTERN". File-level
 * variables hold what the fields show; Load resets them and fills the lists, and PatternChosen
 * copies a stored pattern into them. The buttons read the fields back, check them with CheckValues
 * and build the record with Fill before any table is written. Each pattern id has its own format
 * lines, copied from the pattern that the chosen format entry stands for. The name last chosen,
 * g_loaded, decides what Update may overwrite, and closing after a change runs the shared
 * follow-up.
 */
#include "core/dialogs/patternregdlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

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
#include "core/dialogs/regfields.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"

namespace {

enum : int {
  kName = 101,
  kFormat = 106,
  kSizeGroup = 110,
  kLStyle = 121,
  kColorHolder = 131,
  // The two holders are controls of the dialog template that mark a place; MakeOver creates the
  // combos kColor and kFill on top of them.
  kFillHolder = 132,
  kColor = 231,
  kFill = 232,
  kXMode = 141,
  kStartX = 142,
  kYMode = 143,
  kStartY = 144,
  kIntervalX = 151,
  kIntervalY = 152,
  kOffset = 161,
  kAngle = 171,
  kClose = 11,
  kNew = 12,
  kUpdate = 13,
  kDelete = 14,
};
constexpr long kNumberField = 0x8800;
// The built-in patterns stay the table's last entries.
constexpr int kBuiltIn = 20;
// Compared byte for byte in Load, so the inner blanks and the closing mark count.
constexpr const char kNone[] = "なし              ＊";
// Fill sets this bit in Place beside the two mode bits: the defaults 4 and 64 give 0x1044.
constexpr uint16_t kFillValid = 0x1000;

// Declared ahead because PatternForm hands it to its dialog, while its body needs Form, which
// needs the complete PatternForm.
INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l);

// The text buffers are one byte longer than the limit given to their control (21 for 20 here),
// which leaves room for the terminator.
char g_name[21] = "";
char g_format[19] = "";
int g_sizeType = 2;
int g_lstyle = 2;
int g_color = 0;
int g_fill = 0;
// The modes are stored as bits of Place: 1, 2, 4 or 8 for X and 16, 32, 64 or 128 for Y. Only 1
// and 16 use a typed start coordinate.
int g_xMode = 4;
int g_yMode = 64;
char g_startX[9] = "", g_startY[9] = "";
char g_intervalX[9] = "", g_intervalY[9] = "";
char g_offset[6] = "";
char g_angle[7] = "0.0";
// Id of the pattern whose format lines serve as the model, taken from the chosen format entry; 0
// when no entry is chosen.
int g_formatId = 0;
// Which repeat intervals apply: 0 needs X and Y, 1 only X, 2 neither. FormatChosen keeps it in
// step with g_format, and CheckValues and Fill both depend on it.
int g_kind = 0;
// Name of the pattern last chosen, which Update looks up as its target. It is emptied after each
// registration, update or deletion, so a pattern must be chosen again before Update can be
// offered.
char g_loaded[21] = "";
// Nonzero once a pattern was added, updated or deleted; Closing only tests it against 0.
int g_changed = 0;
// Set while the code itself changes the name box, so that NameEdited does not take the change for
// typing.
bool g_filling = false;

// The dialog's controls, made at its first use.
struct PatternForm {
  // Must stay the first member: members are built in the order of declaration, and every control
  // below takes the dialog's address. The group stands before its radio buttons for the same
  // reason.
  C_DIALOGBOX dialog{43, Proc, "REGISTER_PATTERN"};
  C_COMBOEDIT nameBox{&dialog, kName, g_name, 20, 0x4000, nullptr, nullptr};
  C_COMBO formatList{&dialog, kFormat, g_format, 18, 0};
  C_GROUP sizeGroup{&dialog, kSizeGroup, &g_sizeType, nullptr};
  C_RADIOBUTTON actualSize{&dialog, &sizeGroup, 111, 1};
  C_RADIOBUTTON printSize{&dialog, &sizeGroup, 112, 2};
  C_COMBO lstyleList{&dialog, kLStyle, &g_lstyle, 0};
  // Unlike the other lists, these two have no bound variable. Their selection has to be set with
  // SelectByDatum after each Refresh and read in ColorChosen and FillChosen.
  C_COMBO colorList{&dialog, kColor, CLIB_LF_OWNERFIXED | CLIB_LF_NOSEPARATOR};
  C_COMBO fillList{&dialog, kFill, CLIB_LF_OWNERFIXED | CLIB_LF_NOSEPARATOR};
  C_COMBO xModeList{&dialog, kXMode, &g_xMode, 0};
  C_TEXT startXField{&dialog, kStartX, g_startX, 8, kNumberField};
  C_COMBO yModeList{&dialog, kYMode, &g_yMode, 0};
  C_TEXT startYField{&dialog, kStartY, g_startY, 8, kNumberField};
  C_TEXT intervalXField{&dialog, kIntervalX, g_intervalX, 8, kNumberField};
  C_TEXT intervalYField{&dialog, kIntervalY, g_intervalY, 8, kNumberField};
  C_TEXT offsetField{&dialog, kOffset, g_offset, 5, kNumberField};
  C_TEXT angleField{&dialog, kAngle, g_angle, 6, kNumberField};
  C_PUSHBUTTON closeButton{&dialog, kClose};
  C_PUSHBUTTON newButton{&dialog, kNew};
  C_PUSHBUTTON updateButton{&dialog, kUpdate};
  C_PUSHBUTTON deleteButton{&dialog, kDelete};
};
void BindPatternForm(PatternForm& c);
CLIB_FirstUse<PatternForm, BindPatternForm> Form;
INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return Form().dialog.DefWndProc(h, m, unsigned(w), long(l)); }

// ---- the tables -------------------------------------------------------------------

int Find(const char* name, CAD_PatternStruct* out = nullptr) {
  for (LONG i = 0; i < CLI_CountPattern(); ++i) {
    CAD_PatternStruct p{};
    if (CLI_GetPattern(i, &p) != 0) continue;
    // Ends the name by force, since strcmp would run past a field that is filled to its last byte.
    p.Name[sizeof p.Name - 1] = '\0';
    if (std::strcmp(p.Name, name) == 0) {
      if (out) *out = p;
      return int(i);
    }
  }
  return -1;
}

// Counts the built-in patterns from the table's end: of 25 patterns positions 0 to 4 may be
// changed, of 20 or fewer none. The -1 of a failed Find is refused too, so callers need no check
// of their own.
bool Changeable(int index) { return index >= 0 && index < CLI_CountPattern() - kBuiltIn; }

// Every format line of `from` appended as a copy under `to`; the copies
// made here are not visited again.
void CopyFormat(short from, short to) {
  const LONG n = CLI_CountFormat();
  for (LONG i = 0; i < n; ++i) {
    CAD_PatFormStruct f{};
    if (CLI_GetFormat(&f, i) != 0 || f.FormatId != from) continue;
    f.FormatId = to;
    CLI_SetFormat(&f, CLI_CountFormat());
  }
}

// The lines of `id` set free (format id 0).
void ReleaseFormat(short id) {
  const LONG n = CLI_CountFormat();
  for (LONG i = 0; i < n; ++i) {
    CAD_PatFormStruct f{};
    // The line keeps its position and only loses its id, so the positions still to be visited do
    // not shift.
    if (CLI_GetFormat(&f, i) != 0 || f.FormatId != id) continue;
    f.FormatId = 0;
    CLI_SetFormat(&f, i);
  }
}

// ---- the fields --------------------------------------------------------------------

void ReadName() {
  char text[64] = "";
  if (Form().nameBox.Hwnd()) GetWindowTextA(Form().nameBox.Hwnd(), text, sizeof text);
  // Leading blanks are dropped here, so the name that is searched, compared and stored is the
  // trimmed one.
  APP_TrimLeftBlanks(text);
  sjis::CopyBounded(g_name, sizeof g_name, text);
}

void Refresh() {
  g_filling = true;
  Form().dialog.Update();
  g_filling = false;
}

// The combo entry whose whole text is `text` (trailing blanks aside), -1
// when none: a name that begins another is still a name of its own.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Compares without regard to case, unlike Find. A missing box counts as empty and gives -1.
int EntryOf(HWND box, const char* text) {
  const std::string want = Trimmed(text);
  const int n = box ? int(SendMessageA(box, CB_GETCOUNT, 0, 0)) : 0;
  for (int i = 0; i < n; ++i) {
    const LRESULT len = SendMessageA(box, CB_GETLBTEXTLEN, WPARAM(i), 0);
    if (len < 0) continue;
    // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT writes, hence the extra byte.
    std::string item(size_t(len) + 1, '\0');
    SendMessageA(box, CB_GETLBTEXT, WPARAM(i), LPARAM(&item[0]));
    if (sjis::CompareNoCase(Trimmed(item.c_str()).c_str(), want.c_str()) == 0) return i;
  }
  return -1;
}
template <class Combo>
int EntryOf(Combo& box, const char* text) {
  return EntryOf(box.Hwnd(), text);
}

void SelectFormatEntry() {
  const int i = EntryOf(Form().formatList, g_format);
  SendMessageA(Form().formatList.Hwnd(), CB_SETCURSEL, WPARAM(i), 0);
}

// Runs `update` (which shows every field) with the format text kept: the
// list's own selection by text takes the first entry that merely begins
// with it, and reads that entry back; the entry of the whole name is
// selected instead (none for an empty name).
template <class F>
void ShowFormat(F update) {
  char kept[sizeof g_format];
  std::memcpy(kept, g_format, sizeof kept);
  update();
  std::memcpy(g_format, kept, sizeof kept);
  SelectFormatEntry();
}

// One decimal, as the checks expect: 12.34 becomes "12.3".
void Format1(char* out, size_t size, double v) { sjis::CopyBounded(out, size, crt_format("%.1f", v).c_str()); }

void SelectByDatum(C_COMBO& list, long datum) {
  const int n = list.Count();
  int at = -1;
  for (int i = 0; i < n && at < 0; ++i)
    if (list.Item(i) == datum) at = i;
  // With no match the index stays -1, and CB_SETCURSEL then clears the selection.
  SendMessageA(list.Hwnd(), CB_SETCURSEL, WPARAM(at), 0);
}

// ---- events ------------------------------------------------------------------------

int NameEdited(unsigned, unsigned, long) {
  if (g_filling) return 1;
  ReadName();
  Form().newButton.Enabled(1);
  Form().updateButton.Enabled(0);
  if (Find(g_name) >= 0) {
    Form().newButton.Enabled(0);
    Form().updateButton.Enabled(0);
    Form().deleteButton.Enabled(0);
  } else if (!g_loaded[0] || !Changeable(Find(g_loaded))) {
    Form().updateButton.Enabled(0);
    Form().deleteButton.Enabled(0);
  } else {
    Form().updateButton.Enabled(1);
    Form().deleteButton.Enabled(0);
  }
  // An empty name is not found in the table, so the branches above may have enabled New or Update
  // for it.
  if (!g_name[0]) {
    Form().newButton.Enabled(0);
    Form().updateButton.Enabled(0);
  }
  return 1;
}

int FormatChosen(unsigned, unsigned, long) {
  Form().formatList.Input();
  const int i = Form().formatList.Index();
  g_formatId = i >= 0 ? int(Form().formatList.Item(i)) : 0;
  // Must follow Input, which brings g_format up to date with the list.
  g_kind = DLG_PatternFormatKind(g_format);
  SendMessageA(Form().formatList.Hwnd(), CB_SETCURSEL, WPARAM(i), 0);
  return 1;
}

// Loads the chosen pattern into the fields and makes it the target of Update. When the name is not
// in the table the fields stay as they were, and Update and Delete are disabled.
int PatternChosen(unsigned, unsigned, long) {
  ReadName();
  std::memcpy(g_loaded, g_name, sizeof g_loaded);
  CAD_PatternStruct p{};
  const int at = Find(g_name, &p);
  if (at >= 0) {
    // One byte longer than the stored field and zeroed, so a name that fills the field completely
    // still ends.
    char format[sizeof p.FormatName + 1] = "";
    std::memcpy(format, p.FormatName, sizeof p.FormatName);
    sjis::CopyBounded(g_format, sizeof g_format, format);
    g_sizeType = p.SizeType == 1 ? 1 : 2;
    // Ids are looked up: a table whose ids have gaps keeps a valid style.
    CAD_LStyleStruct ls{};
    // An id that no longer exists falls back to line style 2, and a colour to 0, the empty entry
    // at the top of the list.
    g_lstyle = p.LStyle >= 1 && CLI_GetLStyle(short(p.LStyle), &ls) == 0 ? p.LStyle : 2;
    CAD_ColorStruct c{};
    g_color = p.Color >= 1 && CLI_GetColor(short(p.Color), &c) == 0 ? p.Color : 0;
    g_fill = p.FillColor;
    // Decodes the mode bits, with 4 and 64 when no other is set: 0x1081 gives X mode 1 and Y mode
    // 128.
    g_xMode = (p.Place & 1) ? 1 : (p.Place & 2) ? 2 : (p.Place & 8) ? 8 : 4;
    g_yMode = (p.Place & 16) ? 16 : (p.Place & 32) ? 32 : (p.Place & 128) ? 128 : 64;
    if (g_xMode == 1)
      Format1(g_startX, sizeof g_startX, p.StartX);
    else
      g_startX[0] = '\0';
    if (g_yMode == 16)
      Format1(g_startY, sizeof g_startY, p.StartY);
    else
      g_startY[0] = '\0';
    Form().startXField.Enabled(g_xMode == 1 ? 1 : 0);
    Form().startYField.Enabled(g_yMode == 16 ? 1 : 0);
    // Zero or a negative value shows as an empty field, which Number reads back as 0.
    auto positive = [](char* out, size_t size, double v) {
      if (v > 0)
        Format1(out, size, v);
      else
        out[0] = '\0';
    };
    positive(g_intervalX, sizeof g_intervalX, p.RepeatX);
    positive(g_intervalY, sizeof g_intervalY, p.RepeatY);
    positive(g_offset, sizeof g_offset, p.OffsetX);
    Format1(g_angle, sizeof g_angle, p.Angle);
  }
  Form().newButton.Enabled(0);
  Form().updateButton.Enabled(Changeable(at) ? 1 : 0);
  Form().deleteButton.Enabled(Changeable(at) ? 1 : 0);
  ShowFormat([] { Refresh(); });
  // Comes after the refresh, which does not set the two colour lists.
  SelectByDatum(Form().colorList, g_color);
  SelectByDatum(Form().fillList, g_fill);
  SelectFormatEntry();
  // Called directly to derive g_formatId and g_kind from the entry just selected; otherwise both
  // would still belong to the previous pattern.
  FormatChosen(0, 0, 0);
  return 1;
}

int ColorChosen(unsigned, unsigned, long) {
  const int i = Form().colorList.Index();
  g_color = i >= 0 ? int(Form().colorList.Item(i)) : 0;
  SendMessageA(Form().colorList.Hwnd(), CB_SETCURSEL, WPARAM(i), 0);
  return 1;
}

int FillChosen(unsigned, unsigned, long) {
  const int i = Form().fillList.Index();
  g_fill = i >= 0 ? int(Form().fillList.Item(i)) : 0;
  SendMessageA(Form().fillList.Hwnd(), CB_SETCURSEL, WPARAM(i), 0);
  return 1;
}

int XModeChosen(unsigned, unsigned, long) {
  Form().startXField.Enabled(g_xMode == 1 ? 1 : 0);
  return 1;
}
int YModeChosen(unsigned, unsigned, long) {
  Form().startYField.Enabled(g_yMode == 16 ? 1 : 0);
  return 1;
}

// Creates an owner-drawn combo at the place of a holder control. The holder's screen rectangle is
// first mapped to the dialog's client coordinates, which Create is given.
void MakeOver(C_COMBO& list, int holder, int itemHeight) {
  HWND dlg = Form().dialog.Hwnd();
  HWND h = GetDlgItem(dlg, holder);
  RECT r{};
  if (h) {
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  }
  list.DrawCallBack(DLG_DrawColorItem, itemHeight);
  // A combo's height includes its dropped list, hence six times the holder's.
  list.Create(r.left, r.top, r.right - r.left, 6 * (r.bottom - r.top));
  // Puts the combo directly behind its holder in the window order, which is also the tab order,
  // without moving or sizing it.
  if (h && list.Hwnd()) SetWindowPos(list.Hwnd(), h, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FillColors(C_COMBO& list) {
  list.Clear();
  // Datum 0 stands for no colour. It is the value g_color and g_fill start with, so the entry must
  // exist for SelectByDatum to find.
  list.Add("", 0L);
  for (LONG i = 0; i < CLI_CountColor(); ++i) {
    CAD_ColorStruct c{};
    if (CLI_GetColor(i, &c) == 0) list.Add("", long(c.Id));
  }
}

bool IsNone(const char* name) {
  return std::strcmp(name, "なし") == 0 || std::strncmp(name, "なし  ", std::strlen("なし  ")) == 0;
}

int Load(unsigned, unsigned, long) {
  RECT wr{};
  GetWindowRect(Form().dialog.Hwnd(), &wr);
  // Scales the item height with the window: a height of 234 gives 12, one of 439 gives 24.
  const int itemHeight = int(12.0 * ((wr.bottom - wr.top) - 29) / 205.0);
  // The two combos do not exist until here, so this has to come before FillColors and the
  // selections below.
  MakeOver(Form().colorList, kColorHolder, itemHeight);
  MakeOver(Form().fillList, kFillHolder, itemHeight);

  g_xMode = 4;
  g_startX[0] = '\0';
  Form().startXField.Enabled(0);
  g_yMode = 64;
  g_startY[0] = '\0';
  Form().startYField.Enabled(0);
  Form().xModeList.Clear();
  Form().xModeList.Add("座標指定", 1L);
  Form().xModeList.Add("左端", 2L);
  Form().xModeList.Add("中央", 4L);
  Form().xModeList.Add("右端", 8L);
  Form().yModeList.Clear();
  Form().yModeList.Add("座標指定", 16L);
  Form().yModeList.Add("上端", 128L);
  Form().yModeList.Add("中央", 64L);
  Form().yModeList.Add("下端", 32L);
  g_intervalX[0] = g_intervalY[0] = g_offset[0] = '\0';
  sjis::CopyBounded(g_angle, sizeof g_angle, "0.0");
  g_name[0] = g_format[0] = '\0';
  g_sizeType = 2;

  Form().nameBox.Clear();
  for (LONG i = 0; i < CLI_CountPattern(); ++i) {
    CAD_PatternStruct p{};
    if (CLI_GetPattern(i, &p) != 0) continue;
    p.Name[sizeof p.Name - 1] = '\0';
    if (!IsNone(p.Name)) Form().nameBox.Add(p.Name);
  }
  Form().formatList.Clear();
  const short last = CLI_GetPatternMaxId();
  for (int id = 0; id <= last; ++id) {
    CAD_PatternStruct p{};
    // A short argument looks a pattern up by id, a LONG one by table position. An id without a
    // pattern reads the table's first entry instead; the EntryOf test below keeps its format from
    // being listed twice.
    if (CLI_GetPattern(short(id), &p) != 0 && CLI_GetPattern(LONG(0), &p) != 0) continue;
    p.Name[sizeof p.Name - 1] = '\0';
    if (std::strcmp(p.Name, kNone) == 0) continue;
    char format[sizeof p.FormatName + 1] = "";
    std::memcpy(format, p.FormatName, sizeof p.FormatName);
    // Each format name is listed once, with the id of the pattern it was first read from.
    // CopyFormat later takes the lines of that id.
    if (EntryOf(Form().formatList, format) < 0) Form().formatList.Add(format, long(p.Id));
  }
  g_formatId = 0;

  Form().lstyleList.Clear();
  for (LONG i = 0; i < CLI_CountLStyle(); ++i) {
    CAD_LStyleStruct s{};
    if (CLI_GetLStyle(i, &s) != 0) continue;
    s.Name[sizeof s.Name - 1] = '\0';
    Form().lstyleList.Add(s.Name, long(s.Id));
  }
  g_lstyle = 2;
  FillColors(Form().colorList);
  FillColors(Form().fillList);
  g_color = g_fill = 0;

  Form().newButton.Enabled(0);
  Form().updateButton.Enabled(0);
  Form().deleteButton.Enabled(0);
  Form().closeButton.SetFocus();
  ShowFormat([] { Refresh(); });
  SelectByDatum(Form().colorList, 0);
  SelectByDatum(Form().fillList, 0);
  g_changed = 0;
  g_kind = 0;
  g_loaded[0] = '\0';
  return 1;
}

// ---- the checks ---------------------------------------------------------------------

int Refuse(C_CONTROL& field, const char* text) {
  Form().dialog.ExclamationO(text);
  field.SetFocus();
  return 1;
}

bool Positive(const char* text) { return text[0] && std::atof(text) > 0.0; }
double Number(const char* text) { return text[0] ? std::atof(text) : 0.0; }

// Returns 0 when all values pass, or 1 after the first refusal, so only one message appears at a
// time. The texts are trimmed in place, and Fill then reads the same trimmed texts.
int CheckValues() {
  for (char* t : {g_startX, g_startY, g_intervalX, g_intervalY, g_offset, g_angle}) APP_TrimLeftBlanks(t);
  auto digits = [](int n, const char* field) { return crt_format("桁数制限(整数部 %d桁)を越えています。", n) + field; };
  // The width counts the point and the decimal: 8 less one decimal and the point leaves the 6
  // integer digits named in the message. The angle's 6 also holds a sign, as in "-359.9".
  if (DLG_CheckDigits(g_startX, 8, 1) == -1) return Refuse(Form().startXField, digits(6, "[開始点(X)]").c_str());
  if (DLG_CheckDigits(g_startY, 8, 1) == -1) return Refuse(Form().startYField, digits(6, "[開始点(Y)]").c_str());
  if (g_kind <= 1 && !Positive(g_intervalX))
    return Refuse(Form().intervalXField, "0.0 より大きい値を入力して下さい。[繰り返し間隔(X)]");
  if (DLG_CheckDigits(g_intervalX, 8, 1) == -1)
    return Refuse(Form().intervalXField, digits(6, "[繰り返し間隔(X)]").c_str());
  if (g_kind == 0 && !Positive(g_intervalY))
    return Refuse(Form().intervalYField, "0.0 より大きい値を入力して下さい。[繰り返し間隔(Y)]");
  if (DLG_CheckDigits(g_intervalY, 8, 1) == -1)
    return Refuse(Form().intervalYField, digits(6, "[繰り返し間隔(Y)]").c_str());
  if (DLG_CheckDigits(g_offset, 5, 1) == -1) return Refuse(Form().offsetField, digits(3, "[(X)オフセット]").c_str());
  if (DLG_CheckDigits(g_angle, 6, 1) == -1) return Refuse(Form().angleField, digits(3, "[回転角度]").c_str());
  const double angle = Number(g_angle);
  if (angle < -359.9 || angle > 359.9)
    return Refuse(Form().angleField, "入力範囲(-359.9 ～ 359.9)を越えています。[回転角度]");
  return 0;
}

// Writes everything except the id and the two names, which the callers set. Run it after
// CheckValues, as it converts the texts without testing them.
void Fill(CAD_PatternStruct& p) {
  p.SizeType = char(g_sizeType);
  p.LStyle = int16_t(g_lstyle);
  p.Color = int16_t(g_color);
  p.FillColor = int16_t(g_fill);
  p.Place = uint16_t(g_xMode | g_yMode | kFillValid);
  p.StartX = g_xMode == 1 ? Number(g_startX) : 0.0;
  p.StartY = g_yMode == 16 ? Number(g_startY) : 0.0;
  // Intervals the format does not use are stored as 0, whatever the field still shows; these are
  // the ones CheckValues does not demand.
  p.RepeatX = g_kind == 2 ? 0.0 : Number(g_intervalX);
  p.RepeatY = g_kind >= 1 ? 0.0 : Number(g_intervalY);
  p.OffsetX = std::max(0.0, Number(g_offset));
  p.Angle = Number(g_angle);
}

void SetText(char* field, size_t size, const char* text) {
  // Clears the whole field first, so that no bytes of a longer old name remain behind the new one
  // when a stored record is updated.
  std::memset(field, 0, size);
  sjis::CopyBounded(field, size, text);
}

bool ReadAll() {
  if (!Form().dialog.Input()) return false;
  ReadName();
  return true;
}

constexpr const char* kTaken = "指定されたﾊﾟﾀｰﾝ名は、既に登録されています";

int NewClicked(unsigned, unsigned, long) {
  if (!ReadAll()) return 1;
  if (Find(g_name) >= 0) return Refuse(Form().nameBox, kTaken);
  if (CheckValues()) return 1;
  CAD_PatternStruct p{};
  SetText(p.Name, sizeof p.Name, g_name);
  SetText(p.FormatName, sizeof p.FormatName, g_format);
  // One above the highest id in use, so the copied format lines cannot mix with another pattern's.
  p.Id = int16_t(CLI_GetPatternMaxId() + 1);
  CopyFormat(short(g_formatId), p.Id);
  Fill(p);
  // Position 0 keeps the new pattern ahead of the built-in ones, which Changeable counts from the
  // table's end.
  CLI_SetPattern(&p, 0);
  g_filling = true;
  Form().nameBox.Ins(0, g_name);
  g_filling = false;
  Form().nameBox.SetFocus();
  // Shows the pattern again as it was stored. It also sets g_loaded and enables Update and Delete,
  // which the lines below take back.
  PatternChosen(0, 0, 0);
  g_changed = 1;
  g_loaded[0] = '\0';
  Form().updateButton.Enabled(0);
  Form().deleteButton.Enabled(0);
  return 1;
}

int UpdateClicked(unsigned, unsigned, long) {
  if (!ReadAll()) return 1;
  // Keeping the name is allowed, since the match is then the pattern itself; the name of another
  // pattern is refused.
  if (std::strcmp(g_name, g_loaded) != 0 && Find(g_name) >= 0) return Refuse(Form().nameBox, kTaken);
  // Starts from the stored record, so the id stays the same and CLI_ModifyPattern can be called
  // without a position.
  CAD_PatternStruct p{};
  const int at = Find(g_loaded, &p);
  // The built-in patterns are never overwritten.
  if (!Changeable(at)) return 1;
  if (CheckValues()) return 1;
  const int entry = EntryOf(Form().nameBox, g_loaded);
  g_filling = true;
  // Takes the old name out and puts the new one at the same place, so a renamed pattern keeps its
  // position in the list.
  if (entry >= 0) {
    Form().nameBox.Del(entry);
    Form().nameBox.Ins(entry, g_name);
  }
  g_filling = false;
  SetText(p.Name, sizeof p.Name, g_name);
  SetText(p.FormatName, sizeof p.FormatName, g_format);
  // A pattern that is its own format's model keeps its lines as they are:
  // releasing and copying them again would only double them.
  if (g_formatId != p.Id) {
    ReleaseFormat(p.Id);
    CopyFormat(short(g_formatId), p.Id);
  }
  Fill(p);
  CLI_ModifyPattern(&p);
  Form().nameBox.SetFocus();
  PatternChosen(0, 0, 0);
  g_changed = 2;
  g_loaded[0] = '\0';
  Form().updateButton.Enabled(0);
  Form().deleteButton.Enabled(0);
  return 1;
}

int DeleteClicked(unsigned, unsigned, long) {
  if (!ReadAll()) return 1;
  CAD_PatternStruct p{};
  const int at = Find(g_name, &p);
  if (!Changeable(at) || CLI_DeletePattern(p.Id) == -1) {
    Form().dialog.ExclamationO("削除できませんでした。");
  } else {
    // When the pattern is the model of the chosen format its lines stay, because the format list
    // still offers this id for CopyFormat.
    if (p.Id != g_formatId) ReleaseFormat(p.Id);
    const int entry = EntryOf(Form().nameBox, g_name);
    if (entry >= 0) Form().nameBox.Del(entry);
    Form().nameBox.SetFocus();
    // Sets the buttons again for the text now in the name box. It must run before g_loaded is
    // emptied only in the sense that both lead to Update being off, as the deleted name is no
    // longer found.
    NameEdited(0, 0, 0);
    g_changed = 1;
  }
  g_loaded[0] = '\0';
  return 1;
}

int CloseClicked(unsigned, unsigned, long) {
  Form().dialog.Close();
  return 1;
}

int Closing(unsigned, unsigned, long) {
  if (g_changed) DLG_AfterRegistrationChange(DLG_ResetCurPattern);
  return 1;
}

void BindPatternForm(PatternForm& c) {
  // Nothing reads the array; constructing each C_EVENT is what ties a handler to its control's
  // event.
  const C_EVENT bindings[] = {
      {&c.dialog, Load, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, Closing, unsigned(CLIB_EV_CLOSE)},
      {&c.nameBox, NameEdited, unsigned(CLIB_EV_EDITED)},
      {&c.nameBox, PatternChosen, unsigned(CLIB_EV_CHANGED)},
      {&c.formatList, FormatChosen, unsigned(CLIB_EV_CHANGED)},
      {&c.colorList, ColorChosen, unsigned(CLIB_EV_CHANGED)},
      {&c.fillList, FillChosen, unsigned(CLIB_EV_CHANGED)},
      {&c.xModeList, XModeChosen, unsigned(CLIB_EV_CHANGED)},
      {&c.yModeList, YModeChosen, unsigned(CLIB_EV_CHANGED)},
      {&c.closeButton, CloseClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.newButton, NewClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.updateButton, UpdateClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.deleteButton, DeleteClicked, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// Whether `part` occurs in `text` at a character boundary (a trail byte
// is never taken as the start of a character).
bool Contains(const char* text, const char* part) {
  const size_t n = std::strlen(part);
  for (const char* p = text; *p; p = sjis::Next(p))
    if (std::strncmp(p, part, n) == 0) return true;
  return false;
}

}  // namespace

// Derives the kind from words in the format's name. The mat sizes are tested first, so a name
// holding words of both groups gives 2; a null or unmatched name gives 0, which demands both
// intervals.
int DLG_PatternFormatKind(const char* name) {
  if (!name) return 0;
  if (Contains(name, "４畳半") || Contains(name, "６畳") || Contains(name, "８畳")) return 2;
  if (Contains(name, "割栗石") || Contains(name, "ＧＬ")) return 1;
  return 0;
}

// Opens the dialog; Load runs on its create event and resets all fields, so nothing typed in an
// earlier session remains.
int DLG_PatternRegistration() { return Form().dialog.Create(); }

C_DIALOGBOX& PatternDialog() { return Form().dialog; }
