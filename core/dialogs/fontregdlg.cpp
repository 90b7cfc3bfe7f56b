/*
 * Runs the dialog in which fonts of the table are registered, changed and deleted. Opening resets
 * the shared state g_s and fills the lists. Picking a name loads its entry into g_s and
 * UpdateControls writes that to the controls, while the buttons read the controls back, check the
 * values and build a record from them. Changes go to the table at once; an update also writes the
 * font's line in the font list file. The entry an update acts on is the name last picked, not the
 * text in the name field, so the two are kept apart. Closing refreshes the drawing only when
 * something was changed.
 */
#include "core/dialogs/fontregdlg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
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
#include "core/classlib/gdiobj.h"
#include "core/classlib/input.h"
#include "core/classlib/listbox.h"
#include "core/database/records.h"
#include "core/dialogs/fontlist.h"
#include "core/dialogs/regfields.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/lasterror.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"

namespace {

// The two buttons of each radio pair need neighbouring ids, because CheckRadioButton clears the
// whole range between them. kColorPlace and kFillPlace are placeholders: MakeColorList puts the
// lists kColor and kFill over them and hides them.
enum : int {
  kName = 101,
  kActual = 106,
  kPrint = 107,
  kFace = 111,
  kSize = 121,
  kBoldOn = 131,
  kBoldOff = 132,
  kItalicOn = 141,
  kItalicOff = 142,
  kFrame = 151,
  kFrameSize = 152,
  kColorPlace = 161,
  kFillPlace = 162,
  kFrameLabel = 170,
  kFrameUnit = 171,
  kWidth = 180,
  kSpacing = 181,
  kColor = 261,
  kFill = 262,
  kClose = 11,
  kRegister = 12,
  kUpdate = 13,
  kDelete = 14,
  kWindowsFont = 21,
};
// These are text lengths in bytes, so a double-byte character takes two. Five for a number leaves
// room for 999.9.
constexpr int kNameLimit = 20, kFaceLimit = 26, kNumberLimit = 5;
// The last entries of a table, where the start-up defaults stay.
constexpr LONG kProtected = 15;
// A primitive holds its font id in one byte.
constexpr short kLargestFontId = 255;

const char kExists[] = "指定されたフォント名称は、既に登録されています";
const char kNoName[] = "フォント名称を入力して下さい。";
const char kBadName[] = "フォント名称に使用できない文字が含まれています。\n（ = [ ] 制御文字、先頭の ; と前後の空白）";
const char kFull[] = "これ以上フォントを登録できません。(ﾌｫﾝﾄ番号は255まで)";
const char kNotRegistered[] = "登録できませんでした。";
const char kNotDeleted[] = "削除できませんでした。";

// Declared ahead because DialogForm hands it to the dialog object, while its body needs
// DialogForm.
INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct DialogForm {
  C_DIALOGBOX dialog{41, Proc, "REGINIT_FONT"};
  C_PUSHBUTTON close{&dialog, kClose};
  C_PUSHBUTTON registerButton{&dialog, kRegister};
  C_PUSHBUTTON update{&dialog, kUpdate};
  C_PUSHBUTTON deleteButton{&dialog, kDelete};
  C_PUSHBUTTON windowsFont{&dialog, kWindowsFont};
  C_COMBO color{&dialog, kColor, CLIB_LF_OWNERFIXED | CLIB_LF_NOSEPARATOR};
  C_COMBO fill{&dialog, kFill, CLIB_LF_OWNERFIXED | CLIB_LF_NOSEPARATOR};
};
void BindDialogForm(DialogForm& c);
CLIB_FirstUse<DialogForm, BindDialogForm> DialogBox;

// The dialog's variables.
struct State {
  char name[kNameLimit + 1] = {};
  std::string selected;  // the name last picked from the list: the entry an update changes
  // 1 means actual size, 2 print size, with actual values 100 times the print ones. prevSizeType
  // is the type the size text is written in; it differs from sizeType only while a switch is being
  // converted.
  int sizeType = 2, prevSizeType = 2;
  char face[kFaceLimit + 1] = {};
  // Numbers stay as text so that what was typed, even when it is no number, can be shown again and
  // checked later.
  char size[16] = {}, width[16] = {}, spacing[16] = {}, frameSize[16] = {};
  // weight and italic are the font's own values; bold and italicGroup are only the states of the
  // radio buttons. A font of weight 700 has bold 1, one of 400 has bold 0.
  int weight = 0, italic = 0, bold = 0, italicGroup = 0;
  // The frame kind: 0 none, 1 circle, 2 frame, 3 the door and window symbol.
  int frame = 0;
  // The shown entry's frame was 4 to 7: the same frames with its width
  // factor in force, which an update keeps.
  bool factorFrame = false;
  // Colour ids, with 0 for undefined.
  short color = 0, fill = 0;
  int changed = 0;  // 1 after a registration or deletion, 2 after an update
};
State g_s;
bool g_writing = false;  // the dialog is writing its controls: their notifications are its own

HWND Dlg() { return DialogBox().dialog.Hwnd(); }
HWND Item(int id) { return GetDlgItem(Dlg(), id); }
void Enable(int id, bool on) { EnableWindow(Item(id), on ? TRUE : FALSE); }
void Focus(int id) { SetFocus(Item(id)); }
// Refusals are told under the dialog's own caption.
void Message(const char* text) { DialogBox().dialog.ExclamationO(text, "フォントの設定"); }

template <size_t N>
void Copy(char (&dst)[N], const char* src) {
  sjis::CopyBounded(dst, N, src ? src : "");
}
template <size_t N>
void Print(char (&dst)[N], double v) {
  // One decimal is all that is kept: a width of 1.75 becomes "1.8", and a later update stores 1.8.
  Copy(dst, crt_format("%.1f", v).c_str());
}

// A field's text as the number it must be: the whole text (blanks around
// it aside) a finite decimal number; false for an empty text or any other.
bool NumberOf(const char* text, double* out) {
  while (*text == ' ') ++text;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // Nothing was converted, or the text was "inf", "nan" or a number too large for a double.
  if (end == text || !std::isfinite(v)) return false;
  while (*end == ' ') ++end;
  // Refuses trailing text such as "3.5mm".
  if (*end) return false;
  *out = v;
  return true;
}
// An unreadable text counts as 0, so callers that must tell it from a real zero use NumberOf.
double Value(const char* text) {
  double v = 0;
  return NumberOf(text, &v) ? v : 0;
}

// The longest size text in characters, with the point and one decimal: 99999.9 for print size and
// 9999999.9 for actual size, which is 100 times larger.
int SizeLimit(int sizeType) { return sizeType == 1 ? 9 : 7; }

// ----- The table -----

LONG Count() { return CLI_CountFont(); }
// The position of the entry of that name, -1 when none (rec gets it).
LONG Find(const char* name, CAD_FontStruct* rec = nullptr) {
  // An empty name matches nothing, so clearing g_s.selected is enough to leave an update without a
  // target.
  if (!name || !*name) return -1;
  for (LONG i = 0; i < Count(); ++i) {
    CAD_FontStruct f{};
    // A row that cannot be read is passed over but still counts in the position returned.
    if (CLI_GetFont(i, &f) != 0) continue;
    // Compared over at most the field's width, since a stored name may fill the field without a
    // closing zero.
    if (std::strncmp(f.Name, name, sizeof f.Name) == 0) {
      if (rec) *rec = f;
      return i;
    }
  }
  return -1;
}
// With 20 entries the positions 5 to 19 are protected; with 15 or fewer all are. It gives no
// meaningful answer for -1, so callers test for a missing entry first.
bool Protected(LONG position) { return position >= Count() - kProtected; }

// ----- Controls -----

void FillSizes(int sizeType) {
  // Print sizes; for actual size they are multiplied by 100, so 3 is listed as 300.0 and 17 as
  // 1700.0.
  static const double kSizes[] = {3, 4, 5, 6, 7, 8, 9, 10, 13, 17};
  HWND box = Item(kSize);
  // This empties the edit field as well as the list, so the size text has to be written back after
  // each call.
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  for (double s : kSizes)
    SendMessageA(box, CB_ADDSTRING, 0, LPARAM(crt_format("%.1f", sizeType == 1 ? s * 100 : s).c_str()));
  SendMessageA(box, CB_LIMITTEXT, WPARAM(SizeLimit(sizeType)), 0);
}

// The frame-size field, its label and the fill colour by the frame kind.
void ShowFrame(int kind) {
  // Only the kinds 1 to 3 have a frame size and a fill colour; Fill and DLG_CheckFontValues use
  // the same range.
  const bool sized = kind >= 1 && kind <= 3;
  Enable(kFrameSize, sized);
  Enable(kFill, sized);
  if (sized) SetWindowTextA(Item(kFrameLabel), kind == 2 ? "文字と枠の間隔:" : "円の半径:");
  ShowWindow(Item(kFrameLabel), sized ? SW_SHOW : SW_HIDE);
  ShowWindow(Item(kFrameUnit), sized ? SW_SHOW : SW_HIDE);
}

void SelectByData(HWND box, LONG data) {
  // The selection is dropped first, so a value the list lacks leaves nothing selected instead of
  // the previous item.
  SendMessageA(box, CB_SETCURSEL, WPARAM(-1), 0);
  const int n = int(SendMessageA(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (LONG(SendMessageA(box, CB_GETITEMDATA, WPARAM(i), 0)) == data) {
      SendMessageA(box, CB_SETCURSEL, WPARAM(i), 0);
      return;
    }
}
// The selected item's data, fallback with none selected.
LONG SelectedData(HWND box, LONG fallback) {
  // Together with SelectByData this lets a value the list cannot show survive: nothing is
  // selected, and the caller's present value comes back as the fallback.
  const int i = int(SendMessageA(box, CB_GETCURSEL, 0, 0));
  return i < 0 ? fallback : LONG(SendMessageA(box, CB_GETITEMDATA, WPARAM(i), 0));
}

void UpdateControls() {
  // While this is set Proc skips its own command handling, so the texts written here are not taken
  // for typing. It must be cleared again on leaving, or the dialog would stop reacting to its
  // fields.
  g_writing = true;
  HWND dlg = Dlg();
  SetDlgItemTextA(dlg, kName, g_s.name);
  CheckRadioButton(dlg, kActual, kPrint, g_s.sizeType == 1 ? kActual : kPrint);
  SetDlgItemTextA(dlg, kFace, g_s.face);
  SetDlgItemTextA(dlg, kSize, g_s.size);
  CheckRadioButton(dlg, kBoldOn, kBoldOff, g_s.bold ? kBoldOn : kBoldOff);
  CheckRadioButton(dlg, kItalicOn, kItalicOff, g_s.italicGroup ? kItalicOn : kItalicOff);
  SelectByData(Item(kFrame), g_s.frame);
  SetDlgItemTextA(dlg, kFrameSize, g_s.frameSize);
  SelectByData(Item(kColor), g_s.color);
  SelectByData(Item(kFill), g_s.fill);
  SetDlgItemTextA(dlg, kWidth, g_s.width);
  SetDlgItemTextA(dlg, kSpacing, g_s.spacing);
  g_writing = false;
}

template <size_t N>
void ReadText(int id, char (&dst)[N], int limit) {
  char buf[64] = {};
  // The count passed includes the closing zero, hence limit + 1.
  GetDlgItemTextA(Dlg(), id, buf, limit + 1 < int(sizeof buf) ? limit + 1 : int(sizeof buf));
  buf[sjis::CutLength(buf, size_t(limit))] = '\0';
  Copy(dst, buf);
}

// Brings g_s up to date with the controls before a button acts. weight and italic are not read
// here: they change only through the radio buttons, the font chooser or a newly shown entry.
void ReadControls() {
  HWND dlg = Dlg();
  ReadText(kName, g_s.name, kNameLimit);
  APP_TrimLeftBlanks(g_s.name);
  // Must come before the size is read, because the size's length limit depends on it.
  g_s.sizeType = IsDlgButtonChecked(dlg, kActual) == BST_CHECKED ? 1 : 2;
  ReadText(kFace, g_s.face, kFaceLimit);
  ReadText(kSize, g_s.size, SizeLimit(g_s.sizeType));
  g_s.bold = IsDlgButtonChecked(dlg, kBoldOn) == BST_CHECKED ? 1 : 0;
  g_s.italicGroup = IsDlgButtonChecked(dlg, kItalicOn) == BST_CHECKED ? 1 : 0;
  g_s.frame = int(SelectedData(Item(kFrame), g_s.frame));
  ReadText(kFrameSize, g_s.frameSize, kNumberLimit);
  g_s.color = short(SelectedData(Item(kColor), g_s.color));
  g_s.fill = short(SelectedData(Item(kFill), g_s.fill));
  ReadText(kWidth, g_s.width, kNumberLimit);
  ReadText(kSpacing, g_s.spacing, kNumberLimit);
}

// Width and line spacing for the size text.
void DefaultWidthAndSpacing() {
  double s = 0;
  // Without a usable size there is nothing to derive from, so both fields are emptied rather than
  // left with values of the former size.
  if (!NumberOf(g_s.size, &s)) {
    g_s.width[0] = g_s.spacing[0] = '\0';
    return;
  }
  Print(g_s.width, DLG_DefaultFontWidth(s));
  Print(g_s.spacing, DLG_DefaultFontSpacing(s, g_s.sizeType));
}

// A colour id of the table in use, else 0 (undefined). Ids need not run
// from 1 to the count, so the id itself is looked up.
short KnownColor(short id) {
  // An entry whose colour is no longer in the table thus shows the undefined item, and an update
  // stores 0 for it.
  CAD_ColorStruct c{};
  return id >= 1 && CLI_GetColor(id, &c) == 0 ? id : short(0);
}

// ----- Handlers -----

void NameEdited() {
  // The text goes into a local buffer: g_s.name is set when a name is picked or ReadControls runs.
  char typed[kNameLimit + 1];
  ReadText(kName, typed, kNameLimit);
  APP_TrimLeftBlanks(typed);
  Enable(kRegister, true);
  Enable(kWindowsFont, true);
  const LONG selected = Find(g_s.selected.c_str());
  // A name already in the table can be neither registered nor given to another entry. To work on
  // that entry it has to be picked from the list, which is what sets g_s.selected.
  if (Find(typed) >= 0) {
    for (int id : {kRegister, kUpdate, kDelete, kWindowsFont}) Enable(id, false);
  } else if (selected < 0 || Protected(selected)) {
    Enable(kUpdate, false);
    Enable(kDelete, false);
  } else {
    // A new name for the picked entry is an update, never a deletion.
    Enable(kUpdate, true);
    Enable(kDelete, false);
  }
  // Comes last because it overrides the choices above: with an empty name nothing can be
  // registered or updated.
  if (!typed[0]) {
    for (int id : {kRegister, kWindowsFont, kUpdate}) Enable(id, false);
  }
}

void Show(const CAD_FontStruct& f) {
  g_s.sizeType = f.SizeType == 1 ? 1 : 2;
  // Empties the size field; the caller's UpdateControls puts the entry's size in.
  FillSizes(g_s.sizeType);
  g_s.prevSizeType = g_s.sizeType;
  // One byte longer than the field, so a face name that fills it still ends in a zero.
  char face[sizeof f.FaceName + 1] = {};
  std::memcpy(face, f.FaceName, sizeof f.FaceName);
  Copy(g_s.face, face);
  g_s.weight = f.Weight;
  g_s.italic = f.Italic;
  // Weights 0 and 400 count as normal, any other as bold.
  g_s.bold = f.Weight != 0 && f.Weight != 400 ? 1 : 0;
  g_s.italicGroup = f.Italic != 0 ? 1 : 0;
  Print(g_s.size, f.Size);
  // A stored width or line spacing below 0.01 counts as unset and is shown as the default for the
  // size.
  if (f.Width < 0.01)
    Print(g_s.width, DLG_DefaultFontWidth(f.Size));
  else
    Print(g_s.width, f.Width);
  if (f.LineSpace < 0.01)
    Print(g_s.spacing, DLG_DefaultFontSpacing(f.Size, g_s.sizeType));
  else
    Print(g_s.spacing, f.LineSpace);
  g_s.factorFrame = f.Frame >= 4 && f.Frame <= 7;
  // A stored frame of 6 is shown as 2, and Fill adds the 4 again on an update.
  g_s.frame = g_s.factorFrame ? f.Frame - 4 : f.Frame;
  if (f.FrameSize > 0)
    Print(g_s.frameSize, f.FrameSize);
  else
    g_s.frameSize[0] = '\0';
  ShowFrame(g_s.frame);
  g_s.color = KnownColor(f.Color);
  g_s.fill = KnownColor(f.FillColor);
}

void NamePicked(const char* picked) {
  char name[kNameLimit + 1];
  Copy(name, picked);
  APP_TrimLeftBlanks(name);
  g_s.selected = name;
  Copy(g_s.name, name);
  CAD_FontStruct f{};
  const LONG at = Find(name, &f);
  // When the name is not in the table, the values shown before stay.
  if (at >= 0) Show(f);
  // The name is taken now; typing a different one enables the button again in NameEdited.
  Enable(kRegister, false);
  const bool open = at >= 0 && !Protected(at);
  Enable(kUpdate, open);
  Enable(kDelete, open);
  Enable(kWindowsFont, open);
  UpdateControls();
}

void SizeTypeChanged() {
  const int type = IsDlgButtonChecked(Dlg(), kActual) == BST_CHECKED ? 1 : 2;
  // A click on the button already chosen must not convert the size a second time.
  if (type == g_s.prevSizeType) return;
  // Read with the limit of the old type, under which the text was typed, and before FillSizes
  // empties the field.
  ReadText(kSize, g_s.size, SizeLimit(g_s.prevSizeType));
  g_s.sizeType = type;
  double s = 0;
  // Switching a print size of 3.5 to actual gives 350.0, and back again 3.5. Text that is no
  // number stays as it is.
  if (NumberOf(g_s.size, &s)) Print(g_s.size, type == 1 ? s * 100.0 : s / 100.0);
  FillSizes(type);
  g_s.prevSizeType = type;
  DefaultWidthAndSpacing();
  g_writing = true;
  SetDlgItemTextA(Dlg(), kSize, g_s.size);
  SetDlgItemTextA(Dlg(), kWidth, g_s.width);
  SetDlgItemTextA(Dlg(), kSpacing, g_s.spacing);
  g_writing = false;
}

void SizeEdited(const char* text) {
  Copy(g_s.size, text);
  // The typed text is in the scale of the type last converted to, so the defaults must be worked
  // out with that one.
  g_s.sizeType = g_s.prevSizeType;
  DefaultWidthAndSpacing();
  g_writing = true;
  SetDlgItemTextA(Dlg(), kWidth, g_s.width);
  SetDlgItemTextA(Dlg(), kSpacing, g_s.spacing);
  g_writing = false;
}

void FramePicked() {
  // What was typed elsewhere stays: the controls are written back whole.
  ReadControls();
  ShowFrame(g_s.frame);
  UpdateControls();
}

// The message, the focus on the field, and 1; the value checks of a new or
// changed entry in their order.
int Refuse(const char* text, int field) {
  Message(text);
  Focus(field);
  return 1;
}

// Checks in a fixed order and stops at the first fault, which is told with the focus put on its
// field. Answers 0 when all values can be stored; callers change the table only then.
int DLG_CheckFontValues() {
  APP_TrimLeftBlanks(g_s.size);
  double v = 0;
  if (!NumberOf(g_s.size, &v) || !(v > 0.0)) return Refuse("0.0 より大きい値を入力して下さい。[ﾌｫﾝﾄｻｲｽﾞ]", kSize);
  const int width = SizeLimit(g_s.sizeType);
  // The point and one decimal take two places: a width of 7 leaves 5 integer digits, 9 leaves 7.
  const int limit = width - 2;
  const std::string digits = "桁数制限(整数部 %d桁)を越えています。";
  if (DLG_CheckDigits(g_s.size, width, 1) != 0)
    return Refuse(crt_format((digits + "[ﾌｫﾝﾄｻｲｽﾞ]").c_str(), limit).c_str(), kSize);
  if (DLG_CheckDigits(g_s.width, width, 1) != 0)
    return Refuse(crt_format((digits + "[文字幅]").c_str(), limit).c_str(), kWidth);
  if (DLG_CheckDigits(g_s.spacing, width, 1) != 0)
    return Refuse(crt_format((digits + "[行高さ]").c_str(), limit).c_str(), kSpacing);
  if (!NumberOf(g_s.width, &v) || !(v > 0.0)) return Refuse("0.0 より大きい値を入力して下さい。[文字幅]", kWidth);
  if (!NumberOf(g_s.spacing, &v) || !(v > 0.0)) return Refuse("0.0 より大きい値を入力して下さい。[行間隔]", kSpacing);
  // Without a sized frame the field is disabled and its content ignored, so a leftover text there
  // does not block the entry.
  if (g_s.frame >= 1 && g_s.frame <= 3) {
    APP_TrimLeftBlanks(g_s.frameSize);
    if (!NumberOf(g_s.frameSize, &v) || !(v > 0.0))
      return Refuse("0.0 より大きい値を入力して下さい。[ｵﾌﾟｼｮﾝｻｲｽﾞ 1]", kFrameSize);
    if (DLG_CheckDigits(g_s.frameSize, 5, 1) != 0)
      return Refuse(crt_format((digits + "[ｵﾌﾟｼｮﾝｻｲｽﾞ 1]").c_str(), 3).c_str(), kFrameSize);
  }
  return 0;
}

// The name a new or changed entry is to have: false (after a message) when
// it is empty or cannot be a key of the font list.
bool NameUsable() {
  const char* refusal = !g_s.name[0] ? kNoName : !DLG_FontNameFitsList(g_s.name) ? kBadName : nullptr;
  if (refusal) Refuse(refusal, kName);
  return refusal == nullptr;
}

// The fields a registration sets, into rec.
void Fill(CAD_FontStruct& rec, bool update) {
  // Clears the whole field, so that no bytes of a longer former name stay behind the new one.
  std::memset(rec.Name, 0, sizeof rec.Name);
  Copy(rec.Name, g_s.name);
  rec.SizeType = char(g_s.sizeType);
  std::memset(rec.FaceName, 0, sizeof rec.FaceName);
  Copy(rec.FaceName, g_s.face);
  rec.Size = Value(g_s.size);
  // Normal type is stored as weight 0, even when the chooser answered 400.
  rec.Weight = int16_t(g_s.bold ? g_s.weight : 0);
  rec.Italic = int16_t(g_s.italic);
  rec.Color = g_s.color;
  rec.Width = Value(g_s.width);
  rec.LineSpace = Value(g_s.spacing);
  const bool sized = g_s.frame >= 1 && g_s.frame <= 3;
  // A frame of 4 to 7 stays one: the width factor stays in force.
  rec.Frame = int16_t(update && g_s.factorFrame && g_s.frame >= 0 && g_s.frame <= 3 ? g_s.frame + 4 : g_s.frame);
  if (sized) {
    rec.FrameSize = Value(g_s.frameSize);
    rec.FillColor = g_s.fill;
  } else {
    // An update without a sized frame keeps the frame size already in the record, while a new
    // entry starts with 0.
    if (!update) rec.FrameSize = 0;
    rec.FillColor = 0;
  }
}

// The list's item at pos becomes text.
void ReplaceName(LONG pos, const char* text) {
  // The position found in the table is used as the list index, so both must stay in the same
  // order. Deleting and inserting at the same place keeps it; CB_INSERTSTRING does not sort.
  HWND box = Item(kName);
  SendMessageA(box, CB_DELETESTRING, WPARAM(pos), 0);
  SendMessageA(box, CB_INSERTSTRING, WPARAM(pos), LPARAM(text));
}

void AfterChange(int flag) {
  g_s.changed = flag;
  // The next update needs a fresh pick: with no selected name Find answers -1 and Update refuses.
  g_s.selected.clear();
  for (int id : {kUpdate, kDelete, kWindowsFont}) Enable(id, false);
}

int Register(unsigned, unsigned, long) {
  ReadControls();
  if (Find(g_s.name) >= 0) return Refuse(kExists, kName);
  if (!NameUsable()) return 1;
  if (DLG_CheckFontValues() != 0) return 1;
  // The new id is one above the largest in use, so gaps left by deletions are not filled. With a
  // largest id of 254 the font gets 255, and after that registration is refused.
  const short id = short(CLI_GetFontMaxId() + 1);
  if (CLI_GetFontMaxId() >= kLargestFontId) return Refuse(kFull, kName);
  CAD_FontStruct rec{};
  Fill(rec, false);
  rec.Id = id;
  if (CLI_SetFont(&rec, 0) != 0) return Refuse(kNotRegistered, kName);
  // The new name goes to the top of the list, away from the protected entries at the end.
  SendMessageA(Item(kName), CB_INSERTSTRING, 0, LPARAM(g_s.name));
  Focus(kName);
  // Reloads the entry from the table, so the dialog shows what was stored.
  NamePicked(rec.Name);
  AfterChange(1);
  return 1;
}

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return "書き込みが許可されていません";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND: return "フォルダがありません";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "ディスクに空きがありません";
    default: return crt_format("エラー %lu", error);
  }
}

int Update(unsigned, unsigned, long) {
  ReadControls();
  // Keeping the picked entry's own name is allowed; a changed one must still be free.
  if (g_s.selected != g_s.name && Find(g_s.name) >= 0) return Refuse(kExists, kName);
  if (!NameUsable()) return 1;
  CAD_FontStruct rec{};
  // Looked up by the picked name, since the name field may hold the new one. The record also
  // brings the id and the other fields that Fill leaves alone.
  const LONG at = Find(g_s.selected.c_str(), &rec);
  if (at < 0 || Protected(at)) return Refuse(kNotRegistered, kName);
  if (DLG_CheckFontValues() != 0) return 1;
  Fill(rec, true);
  if (CLI_ModifyFont(&rec) != 0) return Refuse(kNotRegistered, kName);
  ReplaceName(at, g_s.name);
  const std::string path = DLG_FontListPath();
  // Clears an error left by an earlier call, which would otherwise be given as the reason if the
  // write fails without setting one.
  SetLastError(0);
  if (!DLG_WriteFontListLine(rec, path.c_str())) {
    // The table has the change; only the list for drawing exchange lacks it.
    const std::string text =
        "フォントリストファイルに書き込めませんでした。\n" + path + "\n(" + Reason(GetLastError()) + ")";
    Message(text.c_str());
  }
  Focus(kName);
  NamePicked(rec.Name);
  AfterChange(2);
  return 1;
}

int Delete(unsigned, unsigned, long) {
  ReadControls();
  CAD_FontStruct rec{};
  const LONG at = Find(g_s.name, &rec);
  // The tests run from left to right, so CLI_DeleteFont is reached only for an entry that exists
  // and is not protected.
  if (at < 0 || Protected(at) || CLI_DeleteFont(rec.Id) != 0) {
    Message(kNotDeleted);
  } else {
    SendMessageA(Item(kName), CB_DELETESTRING, WPARAM(at), 0);
    Focus(kName);
    // Sets the buttons for the text now in the name field, with the deleted entry already gone
    // from the table.
    NameEdited();
    g_s.changed = 1;
  }
  g_s.selected.clear();
  return 1;
}

int WindowsFont(unsigned, unsigned, long) {
  static C_FONT chooser;
  HWND dlg = Dlg();
  g_s.bold = IsDlgButtonChecked(dlg, kBoldOn) == BST_CHECKED ? 1 : 0;
  g_s.italicGroup = IsDlgButtonChecked(dlg, kItalicOn) == BST_CHECKED ? 1 : 0;
  if (!g_s.bold) g_s.weight = 0;
  ReadText(kFace, g_s.face, kFaceLimit);
  ReadText(kSize, g_s.size, SizeLimit(g_s.sizeType));
  const double typed = Value(g_s.size);
  // The proposal works in print size: an actual size of 350 is proposed as 3.5, which gives height
  // -99 and 100 points.
  const double print = g_s.sizeType == 1 ? typed / 100.0 : typed;
  int height = 0, points = 0;
  DLG_ProposeFontHeight(print, &height, &points);
  chooser.SetDialogDefault(g_s.face, height, g_s.weight, (unsigned char)(g_s.italic ? 1 : 0), 0);
  // On cancel the fields stay as they were.
  if (!chooser.FontDialog(&DialogBox().dialog, 0)) return 1;
  Copy(g_s.face, chooser.FontName());
  g_s.weight = chooser.Weight();
  g_s.italic = chooser.Italic();
  const int chosen = chooser.FontSize(1);
  double s = DLG_ChosenFontSize(chosen, points, typed);
  // A newly chosen size comes in print scale and is rounded to one decimal before scaling: 240
  // points give 8.47, then 8.5, then 850. An unchanged choice returned the typed value, already in
  // actual scale, and must not be multiplied again.
  if (g_s.sizeType == 1 && chosen != points) s = Value(crt_format("%.1f", s).c_str()) * 100.0;
  Print(g_s.size, s);
  Print(g_s.width, DLG_DefaultFontWidth(s));
  Print(g_s.spacing, DLG_DefaultFontSpacing(s, g_s.sizeType));
  g_s.bold = g_s.weight != 400 ? 1 : 0;
  g_s.italicGroup = g_s.italic != 0 ? 1 : 0;
  UpdateControls();
  return 1;
}

int CloseClicked(unsigned, unsigned, long) {
  DialogBox().dialog.Close();
  return 1;
}

// After a change the entry that was current may be gone: font 1 becomes
// current and the drawing shows the changed styles.
int Closing(unsigned, unsigned, long) {
  if (g_s.changed != 0) DLG_AfterRegistrationChange(DLG_ResetCurFont);
  return 1;
}

// One owner-drawn colour list over its placeholder: same left, top and
// width, a drop-down six times the placeholder's height.
void MakeColorList(C_COMBO& list, int place, int itemHeight) {
  HWND dlg = Dlg(), p = Item(place);
  RECT r{};
  GetWindowRect(p, &r);
  // The placeholder's rectangle is in screen coordinates, but the list is placed in the dialog's
  // client coordinates.
  POINT corner{r.left, r.top};
  ScreenToClient(dlg, &corner);
  const int h = r.bottom - r.top;
  list.DrawCallBack(DLG_DrawColorItem, itemHeight);
  HWND box = list.Create(corner.x, corner.y, r.right - r.left, h * 6);
  SetWindowLongA(box, GWL_STYLE, GetWindowLongA(box, GWL_STYLE) | WS_TABSTOP);
  ShowWindow(p, SW_HIDE);
  // The first item carries 0, the undefined colour, so that KnownColor's fallback can be selected.
  list.Add("", 0);
  for (LONG i = 0; i < CLI_CountColor(); ++i) {
    CAD_ColorStruct c{};
    if (CLI_GetColor(i, &c) == 0) list.Add("", long(c.Id));
  }
}

int Opening(unsigned, unsigned, long) {
  HWND dlg = Dlg();
  RECT frame{};
  GetWindowRect(dlg, &frame);
  // The item height grows with the dialog: a window 194 high gives 12, one 359 high gives 24.
  const int itemHeight = int(std::trunc(12.0 * double(frame.bottom - frame.top - 29) / 165.0));
  MakeColorList(DialogBox().color, kColorPlace, itemHeight);
  MakeColorList(DialogBox().fill, kFillPlace, itemHeight);
  // The state outlives the dialog, so the name, values and change flag of the last use are dropped
  // here.
  g_s = State{};
  Copy(g_s.face, "ＭＳ 明朝");
  FillSizes(2);
  SendDlgItemMessageA(dlg, kName, CB_LIMITTEXT, kNameLimit, 0);
  SendDlgItemMessageA(dlg, kFace, EM_LIMITTEXT, kFaceLimit, 0);
  for (int id : {kWidth, kSpacing, kFrameSize}) SendDlgItemMessageA(dlg, id, EM_LIMITTEXT, kNumberLimit, 0);
  HWND frames = Item(kFrame);
  SendMessageA(frames, CB_RESETCONTENT, 0, 0);
  const struct {
    const char* text;
    int kind;
  } kFrames[] = {{"なし", 0}, {"枠", 2}, {"円", 1}, {"建具記号", 3}};
  for (const auto& f : kFrames) {
    // The kind is stored as item data at the index returned, so list order and kind are
    // independent: the second item added is kind 2, the third kind 1.
    int i = int(SendMessageA(frames, CB_ADDSTRING, 0, LPARAM(f.text)));
    SendMessageA(frames, CB_SETITEMDATA, WPARAM(i), LPARAM(f.kind));
  }
  ShowFrame(0);
  HWND names = Item(kName);
  SendMessageA(names, CB_RESETCONTENT, 0, 0);
  for (LONG i = 0; i < Count(); ++i) {
    CAD_FontStruct f{};
    if (CLI_GetFont(i, &f) != 0) continue;
    // One byte longer than the field, for a name stored without its closing zero.
    char name[sizeof f.Name + 1] = {};
    std::memcpy(name, f.Name, sizeof f.Name);
    SendMessageA(names, CB_ADDSTRING, 0, LPARAM(name));
  }
  for (int id : {kRegister, kUpdate, kDelete, kWindowsFont}) Enable(id, false);
  UpdateControls();
  Focus(kClose);
  DialogBox().dialog.Center();
  return 1;
}

// The text of a combo box's selected list item ("" with none).
std::string PickedText(HWND box) {
  const int i = int(SendMessageA(box, CB_GETCURSEL, 0, 0));
  if (i < 0) return "";
  const int n = int(SendMessageA(box, CB_GETLBTEXTLEN, WPARAM(i), 0));
  if (n < 0) return "";
  // The length reported leaves out the closing zero that CB_GETLBTEXT writes, so the buffer gets
  // one byte more, cut off again afterwards.
  std::string text(size_t(n) + 1, '\0');
  SendMessageA(box, CB_GETLBTEXT, WPARAM(i), LPARAM(&text[0]));
  text.resize(std::strlen(text.c_str()));
  return text;
}

INT_PTR Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Handles the notifications of the fields only. The push buttons have no case here, as their
  // handlers are bound in BindDialogForm, and every message goes on to DefWndProc at the end,
  // including those handled here.
  if (m == WM_COMMAND && h == DialogBox().dialog.Hwnd() && !g_writing) {
    const int id = LOWORD(w), code = HIWORD(w);
    switch (id) {
      case IDCANCEL: DialogBox().dialog.Close(); break;
      case kName:
        if (code == CBN_EDITCHANGE) NameEdited();
        if (code == CBN_SELCHANGE) NamePicked(PickedText(HWND(l)).c_str());
        // The input method is opened for the name and the face, which may be Japanese, and closed
        // for the number fields.
        if (code == CBN_SETFOCUS) Ime.Open();
        break;
      case kFace:
        if (code == EN_SETFOCUS) Ime.Open();
        break;
      case kActual:
      case kPrint:
        if (code == BN_CLICKED) SizeTypeChanged();
        break;
      case kSize:
        if (code == CBN_EDITCHANGE) {
          char text[16];
          ReadText(kSize, text, SizeLimit(g_s.prevSizeType));
          SizeEdited(text);
        }
        // The list's choice reaches the edit field only after the notification.
        if (code == CBN_SELCHANGE) SizeEdited(PickedText(HWND(l)).c_str());
        if (code == CBN_SETFOCUS) Ime.Close();
        break;
      case kBoldOn:
      case kBoldOff:
        // A click replaces the weight the chooser gave: bold becomes 700, normal 0.
        if (code == BN_CLICKED) g_s.bold = id == kBoldOn, g_s.weight = id == kBoldOn ? 700 : 0;
        break;
      case kItalicOn:
      case kItalicOff:
        if (code == BN_CLICKED) g_s.italicGroup = g_s.italic = id == kItalicOn ? 1 : 0;
        break;
      case kFrame:
        if (code == CBN_SELCHANGE) FramePicked();
        break;
      case kColor:
        if (code == CBN_SELCHANGE) g_s.color = short(SelectedData(HWND(l), g_s.color));
        break;
      case kFill:
        if (code == CBN_SELCHANGE) g_s.fill = short(SelectedData(HWND(l), g_s.fill));
        break;
      case kWidth:
      case kSpacing:
      case kFrameSize:
        if (code == EN_SETFOCUS) Ime.Close();
        break;
      default: break;
    }
  }
  return DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

void BindDialogForm(DialogForm& c) {
  // The bindings are made by constructing these objects; the array itself is gone when the
  // function returns.
  const C_EVENT bindings[] = {
      {&c.dialog, Opening, unsigned(CLIB_EV_CREATE)},
      {&c.dialog, Closing, unsigned(CLIB_EV_CLOSE)},
      {&c.close, CloseClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.registerButton, Register, unsigned(CLIB_EV_CLICKED)},
      {&c.update, Update, unsigned(CLIB_EV_CLICKED)},
      {&c.deleteButton, Delete, unsigned(CLIB_EV_CLICKED)},
      {&c.windowsFont, WindowsFont, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// The sizes the chooser proposes exactly, with their heights and points.
const struct {
  // The size is a print size, and the points are counted in tenths, so 3.5 goes with 100.
  double size;
  int height, points;
} kExact[] = {{3.0, -90, 90}, {3.5, -99, 100}, {4.2, -119, 120}, {4.9, -138, 140}, {5.6, -157, 160}, {8.0, -226, 230}};

// A(i): what the height of i points is adjusted by.
const int kAdjust[73] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  2,  0,  2,  0,  0,  2,
                         5,  2,  3,  6,  0,  5,  8,  3,  6,  9,  5,  9,  15, 10, 10, 15, 10, 10, 15,
                         10, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 25, 20, 20, 25, 20,
                         25, 30, 20, 25, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};

}  // namespace

double DLG_DefaultFontWidth(double size) { return size * 0.5; }

double DLG_DefaultFontSpacing(double size, int sizeType) {
  // An actual size gets 50 added, so 350 gives 400. A print size gets the next even number above
  // it: 3.5 gives 4 and 4 gives 6.
  return sizeType == 1 ? size + 50.0 : (std::trunc(size / 2.0) + 1) * 2.0;
}

void DLG_ProposeFontHeight(double s, int* height, int* points) {
  // These sizes come first because their heights differ in part from the formula below: 8.0 gets
  // -226, where the loop would give -230.
  for (const auto& e : kExact)
    if (s == e.size) {
      *height = e.height, *points = e.points;
      return;
    }
  for (int i = 1; i <= 72; ++i) {
    // The size of i points rounded to one decimal, as the dialog shows sizes. The first one not
    // below s is taken: for 10.0, 28 points give 9.9 and 29 give 10.2, so the height is 5 - 290 =
    // -285 with 290 points. Sizes above 25.4 get the values after the loop.
    const double v = std::strtod(crt_format("%.1f", i * 10 * 2.54 / 72.0).c_str(), nullptr);
    if (s <= v) {
      *height = kAdjust[i] - 10 * i, *points = 10 * i;
      return;
    }
  }
  *height = 30 - 720, *points = 720;
}

double DLG_ChosenFontSize(int chosen, int proposed, double unchanged) {
  // Confirming the proposed points keeps the typed size; converting back would turn 10.0, proposed
  // as 290, into 10.2.
  if (chosen == proposed) return unchanged;
  for (const auto& e : kExact)
    if (chosen == e.points) return e.size;
  // Tenths of a point into the print scale: 180 gives 6.35.
  return std::fabs(double(chosen)) * 2.54 / 72.0;
}

int DLG_FontRegistration() {
  DialogBox().dialog.Create();
  return 1;
}
