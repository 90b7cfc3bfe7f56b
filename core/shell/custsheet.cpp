/*
 * Runs the modal customise sheet and carries values between its dialog fields and CustmData. Run
 * resets the shared state g and blocks in PropertySheetA; the page procedures pass their messages
 * to Dispatch, which picks a page's init, check, store and command functions from kPageDefs, while
 * the personal box page answers through its own procedure. Pages 3 and 4 edit working copies of
 * the command entries, which reach CustmData on OK. The order on OK matters: page 0 stores the
 * later pages and itself, page 1 follows, and page 2 stores last, saves the file and frees the
 * working copies.
 */
#include "core/shell/custsheet.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/pickscan.h"
#include "core/api/state.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/numtext.h"
#include "core/database/custmdata.h"
#include "core/dialogs/personalpage.h"
#include "core/dialogs/settingsdlgs.h"
#include "core/shell/menumask.h"
#include "core/shell/menus.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/folderdlg.h"
#include "platform/user/msgbox.h"
#include "platform/user/propsheet.h"

// Run holds this at 1 exactly while PropertySheetA is running, so other code can ask whether the
// sheet is up.
int32_t APP_Customizing = 0;

namespace {

constexpr const char* kCaption = "カスタマイズ";
const char* const kTitles[kCustomizePages] = {"動作",      "ｳｨﾝﾄﾞｳ",         "印刷",        "ｺﾏﾝﾄﾞ毎のﾃﾞﾌｫﾙﾄ",
                                              "ｼｮｰﾄｶｯﾄｷｰ", "通り芯・寸法線", "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽ", "ｲﾝﾃﾘﾏｳｽ"};
// The position is the page number here, in kTitles, in the procedure table of Run and in
// kPageDefs. A page that moves in one of them has to move in the others too.
const char* const kTemplates[kCustomizePages] = {"CUST_DOUSA",       "CUST_WINDOW",      "CUST_PRINT",
                                                 "CMND_DEFAULT_SET", "CUST_SHORTCUTKEY", "CUST_SUNPO",
                                                 "CUST_PERSONALBOX", "CUST_ZMOUSE"};
constexpr int kPersonal = 6;
constexpr int kDefaultsButton = 1010;

// One showing's shared state.
struct Sheet {
  // Set by page 0's first WM_INITDIALOG; a second one is then answered at once, without making
  // pages 1 and 2 again or reading the settings anew.
  int initialised = 0;
  HWND window = nullptr;
  // A null handle means that the page has not been made in this showing, so it has no fields to
  // read and Apply passes over it.
  HWND pages[kCustomizePages] = {};
  int startPage = 0;
  int startSlot = 0;
  // Becomes 1 when page 2 handles OK. Still 0 after the sheet has closed, it tells Run that
  // nothing was stored.
  int result = 0;
  bool jumping = false;  // to the page the sheet was opened at: page 0 is not checked
};
// A private message that page 0 posts to itself, its wParam the number of the page to show.
constexpr UINT kJump = WM_APP + 712;
Sheet g;

// Entries that the command pages never list.
const char* const kExcluded[] = {"新規作成",
                                 "開く",
                                 "閉じる",
                                 "ﾌｧｲﾙ入出力",
                                 "削除",
                                 "終了",
                                 "登録/ｸﾞﾙｰﾌﾟ部品ﾗｲﾌﾞﾗﾘ",
                                 "登録/部品ﾗｲﾌﾞﾗﾘ",
                                 "登録/建具部品登録",
                                 "部品配置",
                                 "プラス１",
                                 "並べて表示",
                                 "重ねて表示",
                                 "ｻｰﾊﾞ上ﾌｧｲﾙを開く"};
bool Excluded(const char* name) {
  for (const char* x : kExcluded)
    if (std::strcmp(name, x) == 0) return true;
  return false;
}
// This entry gets no row in the list boxes but stays in the working lists, so the conflict search
// still finds its key and OK still writes it back.
constexpr const char* kToggleName = "ｺﾏﾝﾄﾞﾄｸﾞﾙ";

HWND MainHwnd() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

// ---- Fields ----------------------------------------------------------------------

std::string Text(HWND page, int id) {
  // A text longer than 259 bytes is cut here. The folder fields are limited to 255, so they fit
  // whole.
  char t[260] = "";
  GetDlgItemTextA(page, id, t, sizeof t);
  return t;
}
void SetText(HWND page, int id, const std::string& s) { SetDlgItemTextA(page, id, s.c_str()); }
std::string Number(double v) { return strd(v, 0); }
void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
// A radio pair: `first` stands for `firstValue`, the other button for anything else.
void SetPair(HWND page, int first, int second, bool firstOn) {
  Check(page, first, firstOn);
  Check(page, second, !firstOn);
}

// Declared ahead because the field checks below need a page's dialog object, while the pages
// themselves are defined near the end.
C_DIALOGBOX& PageOf(HWND page);

// The field's number checks, as the class library's number fields make
// them: a refused text is said and the field gets the focus.
bool Refuse(HWND page, int id, const char* text) {
  PageOf(page).ExclamationO(text);
  SetFocus(GetDlgItem(page, id));
  // Refuse answers false so that a check can return the call directly as its own failed result.
  return false;
}
// Accepts a whole number within 16 bits, with blanks or tabs allowed after it. For "12 " strtol
// stops at the blank, the loop skips it and the end of the text is reached; for "12a" the "a"
// remains and the field is refused. After a refusal *out is unchanged, so callers must leave at
// once.
bool ReadInt(HWND page, int id, int* out) {
  const std::string t = Text(page, id);
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (t.empty() || !sisint(t.c_str()) || !end || *end || v < -32768 || v > 32767)
    return Refuse(page, id, "整数を入力してください。");
  *out = int(v);
  return true;
}
bool ReadDouble(HWND page, int id, double* out) {
  const std::string t = Text(page, id);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // When strtod finds no number it leaves end at the start of the text; that case needs its own
  // test, since a text of blanks would otherwise be skipped to its end and read as 0.
  if (t.empty() || !end || end == t.c_str() || *end) return Refuse(page, id, "数値を入力してください。");
  *out = v;
  return true;
}

// Combo-box and list-box rows with item data.
void AddRow(HWND page, int id, const char* text, LPARAM data, bool combo) {
  // The control answers with the row's real position, which in a sorted box need not be the last.
  // The data is attached there, and a negative answer means that no row was made.
  const LRESULT at = SendDlgItemMessageA(page, id, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, LPARAM(text));
  if (at >= 0) SendDlgItemMessageA(page, id, combo ? CB_SETITEMDATA : LB_SETITEMDATA, WPARAM(at), data);
}
// Selects the first row that carries the data and returns its position. Setting a selection by
// message sends the page no change notification, so filling fields this way does not run the
// command handlers.
int SelectData(HWND page, int id, LPARAM data, bool combo) {
  const int n = int(SendDlgItemMessageA(page, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (SendDlgItemMessageA(page, id, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i), 0) == data) {
      SendDlgItemMessageA(page, id, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(i), 0);
      return i;
    }
  // With no matching row the old selection is cleared, so that the box does not go on showing a
  // value that is not the current one.
  SendDlgItemMessageA(page, id, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(-1), 0);
  return -1;
}
int Selected(HWND page, int id, bool combo) {
  return int(SendDlgItemMessageA(page, id, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}
// Returns `none` when no row is selected. Callers choose it to suit the field: the former colour
// id, -1 for no style, or 0 for no key.
LPARAM SelectedData(HWND page, int id, bool combo, LPARAM none) {
  const int at = Selected(page, id, combo);
  return at < 0 ? none : LPARAM(SendDlgItemMessageA(page, id, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(at), 0));
}

// ---- Page 0 "動作" ------------------------------------------------------------------

struct Paper {
  // Sizes in millimetres, upright, with the short side as the width.
  const char* name;
  int w, h;
};
// The row's position is the value stored as the paper size, so the order must not change. Position
// 6, for example, is Ａ３, the row that the defaults button selects.
const Paper kPapers[12] = {{"Ａ０", 841, 1189}, {"Ｂ０", 1030, 1456}, {"Ａ１", 594, 841}, {"Ｂ１", 728, 1030},
                           {"Ａ２", 420, 594},  {"Ｂ２", 515, 728},   {"Ａ３", 297, 420}, {"Ｂ３", 364, 515},
                           {"Ａ４", 210, 297},  {"Ｂ４", 257, 364},   {"Ａ５", 148, 210}, {"Ｂ５", 182, 257}};
enum : int {
  kPaper = 1020,
  kPortrait = 1022,
  kLandscape = 1021,
  kScale = 1202,
  kProject = 1033,
  kProjectBrowse = 1034,
  kParts = 1035,
  kPartsBrowse = 1036,
  kPartRegistered = 1037,
  kPartMenu = 1038,
  kRoundSunpo = 1039,
  kRoundSurvey = 1040,
  kZeroFraction = 1051,
  kAutoOn = 1065,
  kAutoOff = 1066,
  kInterval = 1067,
  kAutoDir = 1068,
  kAutoBrowse = 1069
};
// The auto-save setting found when page 0 was filled. DousaInit switches the setting off, and
// Cancel puts it back from here.
int g_autoOnEntry = 0;
// The state of the trailing-zero box is kept here. A click toggles this value and the box is then
// set from it, and DousaOk stores this value without asking the box.
int g_zeroFraction = 0;

void ArmTrap(bool arm) {
  if (arm)
    APP_SetErrorTrap(MainHwnd());
  else
    APP_ResetErrorTrap();
}

// Removes one closing backslash: "D:\work\" becomes "D:\work". A drive root such as "D:\" keeps
// it, because "D:" alone means the current folder of that drive.
std::string DropBackslash(std::string s) {
  if (!s.empty() && s.back() == '\\' && !(s.size() == 3 && s[1] == ':')) {
    // A trailing byte 0x5C may be a double-byte character's second half.
    const char* last = sjis::FindLastChar(s.c_str(), '\\');
    // The last real backslash has to be the final byte too; one found further to the left
    // separates folders and must stay.
    if (last && last[1] == 0) s.pop_back();
  }
  return s;
}

void EnableAutoFields(HWND page) {
  const bool on = Checked(page, kAutoOn);
  for (int id : {int(kInterval), int(kAutoDir), int(kAutoBrowse)}) Enable(page, id, on);
}

void DousaInit(HWND page) {
  SendDlgItemMessageA(page, kPaper, CB_RESETCONTENT, 0, 0);
  for (const Paper& p : kPapers) {
    // Builds rows such as "Ａ４(210×297)" from the table, so the text and the stored position cannot
    // drift apart.
    const std::string w = Number(p.w), row = std::string(p.name) + "(" + w + "×" + Number(p.h) + ")";
    SendDlgItemMessageA(page, kPaper, CB_ADDSTRING, 0, LPARAM(row.c_str()));
  }
  SendDlgItemMessageA(page, kScale, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < 7; ++i)
    SendDlgItemMessageA(page, kScale, CB_ADDSTRING, 0, LPARAM(Number(CustmData.GetScale(i)).c_str()));
  SendDlgItemMessageA(page, kPaper, CB_SETCURSEL, CustmData.GetPaperSize(), 0);
  SetPair(page, kPortrait, kLandscape, CustmData.GetPaperOrient() == 1);
  SendDlgItemMessageA(page, kScale, CB_SETCURSEL, CustmData.GetLayerScale(), 0);
  SetText(page, kProject, CustmData.GetProjectDir());
  SetText(page, kParts, CustmData.GetPartsDir());
  SetPair(page, kPartRegistered, kPartMenu, CustmData.GetPartMode() == 1);
  SetText(page, kRoundSunpo, Number(CustmData.GetRoundSunpo()));
  SetText(page, kRoundSurvey, Number(CustmData.GetRoundSurvey()));
  g_zeroFraction = CustmData.GetSetSunpoRound() ? 1 : 0;
  Check(page, kZeroFraction, g_zeroFraction);
  SetPair(page, kAutoOn, kAutoOff, CustmData.GetAutoSave() == 1);
  SetText(page, kInterval, Number(CustmData.GetAutoSaveTime()));
  SetText(page, kAutoDir, CustmData.GetAutoSaveDir());
  for (int id : {int(kProject), int(kParts), int(kAutoDir)}) SendDlgItemMessageA(page, id, EM_LIMITTEXT, 255, 0);
  // The limit holds for what the user enters, not for what SetText puts into the field, so
  // DousaCheck still has to test the range.
  for (int id : {int(kRoundSunpo), int(kRoundSurvey)}) SendDlgItemMessageA(page, id, EM_LIMITTEXT, 1, 0);
  SendDlgItemMessageA(page, kInterval, EM_LIMITTEXT, 3, 0);
  EnableAutoFields(page);
  // No auto-save while the settings change under it; the trap covers the gap.
  g_autoOnEntry = CustmData.GetAutoSave();
  // The entry value must be read before this zero is written, or Cancel would have nothing to go
  // back to.
  CustmData.SetAutoSave(0);
  ArmTrap(true);
  // The defaults of new projects are shown, not edited here.
  for (int id : {int(kPaper), 100, int(kPortrait), int(kLandscape), int(kScale)}) Enable(page, id, false);
}

// An existing folder in which a file can be made.
bool FolderUsable(HWND page, const std::string& folder, const char* label) {
  // A missing path and a path that names a file are refused with the same message; the write probe
  // below is tried on a real folder only.
  const DWORD a = GetFileAttributesA(folder.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) {
    PageOf(page).ExclamationO(crt_format("指定された %sﾃﾞｨﾚｸﾄﾘ は存在しません", label).c_str());
    return false;
  }
  if (!FolderAcceptsFiles(folder.c_str(), "~KMD")) {
    MessageBoxA(page,
                crt_format("指定された %sﾃﾞｨﾚｸﾄﾘ には書き込み権がありません。\n"
                           "ﾃﾞｨﾚｸﾄﾘに書き込み権を与えるか、別のﾃﾞｨﾚｸﾄﾘを再度指定してください。",
                           label)
                    .c_str(),
                "ﾃﾞｨﾚｸﾄﾘ書き込みｴﾗｰ", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// Runs when the user leaves page 0 or presses OK. The three numbers must be readable in any case,
// while the range of the interval and its folder count only with auto-save on: an interval of 0
// passes when it is off and is refused when it is on.
bool DousaCheck(HWND page) {
  int sunpo = 0, survey = 0, interval = 0;
  if (!ReadInt(page, kRoundSunpo, &sunpo) || !ReadInt(page, kRoundSurvey, &survey)) return false;
  if (!ReadInt(page, kInterval, &interval)) return false;
  const bool autoOn = Checked(page, kAutoOn);
  if (sunpo < 0 || sunpo > 10) return Refuse(page, kRoundSunpo, "寸法線の丸め込み値が正しい範囲にありません");
  if (survey < 0 || survey > 10) return Refuse(page, kRoundSurvey, "計測結果の丸め込み値が正しい範囲にありません");
  if (autoOn && (interval < 1 || interval > 60))
    return Refuse(page, kInterval, "自動保存の間隔が正しい範囲にありません");
  std::string autoDir = Text(page, kAutoDir);
  if (autoOn && autoDir.empty()) return Refuse(page, kAutoDir, "自動保存のﾃﾞｨﾚｸﾄﾘ名が入力されていません");
  struct Folder {
    int id;
    const char* label;
    bool used;
  };
  // An empty project or parts folder is accepted and not probed. The auto-save folder is probed
  // only while auto-save is chosen.
  for (const Folder& f :
       {Folder{kProject, "ﾌﾟﾛｼﾞｪｸﾄ", true}, Folder{kParts, "部品", true}, Folder{kAutoDir, "自動保存", autoOn}}) {
    const std::string folder = DropBackslash(Text(page, f.id));
    if (!f.used || folder.empty()) continue;
    // The shortened path goes back into the field because DousaOk reads the field again and stores
    // what it finds there.
    SetText(page, f.id, folder);
    if (!FolderUsable(page, folder, f.label)) {
      SetFocus(GetDlgItem(page, f.id));
      return false;
    }
  }
  return true;
}

// Relies on DousaCheck having passed: the texts are converted with atoi, which reports no errors,
// and are narrowed to bytes.
void DousaOk(HWND page) {
  const int paper = Selected(page, kPaper, true), scale = Selected(page, kScale, true);
  // With no row selected the position is -1. The setting is then left as it was, since the cast
  // would turn -1 into 255.
  if (paper >= 0) CustmData.SetPaperSize(uint8_t(paper));
  CustmData.SetPaperOrient(Checked(page, kPortrait) ? 1 : 2);
  if (scale >= 0) CustmData.SetLayerScale(uint8_t(scale));
  CustmData.SetProjectDir(Text(page, kProject).c_str());
  CustmData.SetPartsDir(Text(page, kParts).c_str());
  CustmData.SetPartMode(Checked(page, kPartRegistered) ? 1 : 0);
  CustmData.SetRoundSunpo(uint8_t(std::atoi(Text(page, kRoundSunpo).c_str())));
  CustmData.SetRoundSurvey(uint8_t(std::atoi(Text(page, kRoundSurvey).c_str())));
  CustmData.SetSetSunpoRound(uint8_t(g_zeroFraction));
  const int autoSave = Checked(page, kAutoOn) ? 1 : 0;
  // Must come before SetAutoSave, as it compares with the 0 set by DousaInit. Choosing auto-save
  // gives 0 against 1, so the trap is released; leaving it off gives 0 against 0, and the trap
  // stays armed.
  if (CustmData.GetAutoSave() != autoSave) ArmTrap(autoSave != 1);
  CustmData.SetAutoSave(uint8_t(autoSave));
  CustmData.SetAutoSaveTimer(std::atoi(Text(page, kInterval).c_str()));
  CustmData.SetAutoSaveDir(Text(page, kAutoDir).c_str());
}

// Can run twice without harm: after the first call the setting equals the entry value, so a second
// call leaves the trap alone.
void DousaCancel() {
  if (CustmData.GetAutoSave() != g_autoOnEntry) ArmTrap(g_autoOnEntry != 1);
  CustmData.SetAutoSave(uint8_t(g_autoOnEntry));
}

// Turns "C:\App\bin" into "C:\App", cutting the backslash as well. A folder with another last name
// is returned whole, and a null directory gives an empty string.
std::string AppFolderAbove() {
  std::string app = App.Directory() ? App.Directory() : "";
  const char* last = sjis::FindLastChar(app.c_str(), '\\');
  if (last && strcasecmp(last + 1, "bin") == 0) app.resize(size_t(last - app.c_str()));
  return app;
}

// Puts the default values into the fields; most of them reach CustmData only through DousaOk. The
// paper becomes Ａ３ landscape, with the scale row at position 4.
void DousaDefaults(HWND page) {
  SetPair(page, kPortrait, kLandscape, false);
  SendDlgItemMessageA(page, kPaper, CB_SETCURSEL, 6, 0);
  SendDlgItemMessageA(page, kScale, CB_SETCURSEL, 4, 0);
  SetText(page, kRoundSunpo, "0");
  SetText(page, kRoundSurvey, "2");
  g_zeroFraction = 0;
  Check(page, kZeroFraction, false);
  CustmData.WriteProfileShort(CUSTM_SEC_OTHER, "SetSunpoRound", 0);
  SetPair(page, kPartRegistered, kPartMenu, true);
  SetPair(page, kAutoOn, kAutoOff, true);
  SetText(page, kInterval, "10");
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  // GetTempPathA ends its answer with a backslash, which the folder fields do not keep.
  SetText(page, kAutoDir, DropBackslash(temp));
  const std::string app = AppFolderAbove();
  SetText(page, kProject, app + "\\" CUSTM_PLUGIN_FOLDER "\\Sample");
  SetText(page, kParts, app + "\\" CUSTM_PLUGIN_FOLDER "\\Parts");
}

// The folder buttons: the platform's folder browser from the field's
// folder; the pick is probed for writing (told, not refused: leaving the
// page refuses it) and put into the field.
int CALLBACK BrowseStart(HWND dialog, UINT msg, LPARAM, LPARAM data) {
  // The browser hands back info.lParam as `data`. TRUE says that it is a path text and not an item
  // list; the selection can be set only once the dialog has been initialised.
  if (msg == BFFM_INITIALIZED && data) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

void Browse(HWND page, int button) {
  const int field = button == kProjectBrowse ? kProject : button == kPartsBrowse ? kParts : kAutoDir;
  const char* title = button == kProjectBrowse ? "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙの格納パス"
                      : button == kPartsBrowse ? "部品ﾌｧｲﾙの格納パス"
                                               : "自動保存ﾌｧｲﾙの格納パス";
  // Must live until the browser has closed, since info.lParam points into this string.
  const std::string start = Text(page, field);
  char name[MAX_PATH] = "";
  BROWSEINFOA info{};
  info.hwndOwner = page;
  info.pszDisplayName = name;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseStart;
  info.lParam = LPARAM(start.c_str());
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  // Null means that the user cancelled; the field keeps its text and there is no list to free.
  if (!list) return;
  char path[MAX_PATH] = "";
  if (SHGetPathFromIDListA(list, path)) {
    if (!FolderAcceptsFiles(path, "~KMD"))
      MessageBoxA(page,
                  "指定されたﾃﾞｨﾚｸﾄﾘには書き込み権がありません。\n"
                  "ﾃﾞｨﾚｸﾄﾘに書き込み権を与えるか、別のﾃﾞｨﾚｸﾄﾘを再度指定してください。",
                  "ﾃﾞｨﾚｸﾄﾘ書き込みｴﾗｰ", MB_OK | MB_ICONINFORMATION);
    SetText(page, field, DropBackslash(path));
  }
  // The shell allocates the item list and leaves it to the caller to free.
  CoTaskMemFree(list);
}

// The answer tells Dispatch whether the page has handled the command. False leaves the message to
// the class library alone.
bool DousaCommand(HWND page, int id, int code) {
  if ((id == kAutoOn || id == kAutoOff) && code == BN_CLICKED) {
    EnableAutoFields(page);
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id == kZeroFraction) {
    g_zeroFraction = !g_zeroFraction;
    Check(page, kZeroFraction, g_zeroFraction);
    return true;
  }
  if (id == kProjectBrowse || id == kPartsBrowse || id == kAutoBrowse) {
    Browse(page, id);
    return true;
  }
  if (id == kDefaultsButton) {
    DousaDefaults(page);
    return true;
  }
  return false;
}

// ---- Page 1 "ｳｨﾝﾄﾞｳ" ------------------------------------------------------------------

enum : int {
  // Page 7 uses the ids of the zoom and scroll fields for its own two rates, which lets both pages
  // share RatesPositive. The ids are looked up within one page, so they do not collide.
  kZoom = 1024,
  kScroll = 1025,
  kBack = 1026,
  kDraw = 1027,
  kKenji = 1028,
  kRub = 1029,
  kGrid = 1030,
  kCross = 1031,
  kPlus = 1032,
  kFrameShown = 1056,
  kFrameHidden = 1057,
  kJwcOn = 1059,
  kJwcOff = 1060,
  kParamOn = 1061,
  kParamOff = 1062,
  kFrameUse = 1063,
  kFrameUnused = 1064,
  kSnapOn = 1072,
  kSnapOff = 1073
};
// This order is also that of the five-element id arrays in WindowInit, WindowOk and
// WindowDefaults; position 0 is the back colour in each of them.
const int kColourLists[5] = {kBack, kDraw, kKenji, kRub, kGrid};

void EnableFrameShown(HWND page) {
  const bool on = Checked(page, kFrameUse);
  Enable(page, kFrameShown, on);
  Enable(page, kFrameHidden, on);
}

void SetColours(HWND page, const int16_t* ids) {
  for (int i = 0; i < 5; ++i) SelectData(page, kColourLists[i], ids[i], true);
}

void WindowInit(HWND page) {
  SetText(page, kZoom, Number(CustmData.GetZoomRate()));
  SetText(page, kScroll, Number(CustmData.GetScrollRate()));
  for (int id : {int(kZoom), int(kScroll)}) SendDlgItemMessageA(page, id, EM_LIMITTEXT, 8, 0);
  for (int id : kColourLists) {
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    for (LONG i = 0, n = CLI_CountSystemColor(); i < n; ++i) {
      CAD_ColorStruct c{};
      // Numbers for which no colour can be read get no row, so a row's position may differ from
      // its colour number. That is why the id is kept as the row's data.
      if (CLI_GetSystemColor(i, &c) != 0) continue;
      // One byte longer than the record's field, which leaves room for the closing zero when a
      // name fills the field.
      char name[sizeof c.Name + 1] = "";
      sjis::CopyBounded(name, sizeof name, c.Name, sizeof c.Name);
      AddRow(page, id, name, c.Id, true);
    }
  }
  const int16_t ids[5] = {CustmData.GetBackColor(), CustmData.GetDrawColor(), CustmData.GetKenjiColor(),
                          CustmData.GetRubColor(), CustmData.GetGridColor()};
  SetColours(page, ids);
  // A stored value of 2 selects the plus cursor; any other value shows as the cross, and WindowOk
  // then stores 1 for it.
  SetPair(page, kCross, kPlus, CustmData.GetCursorType() != 2);
  SetPair(page, kFrameShown, kFrameHidden, CustmData.GetFrame() == 1);
  SetPair(page, kParamOn, kParamOff, CustmData.GetParamDialog() == 1);
  SetPair(page, kJwcOn, kJwcOff, CustmData.GetJWC() == 1);
  SetPair(page, kFrameUse, kFrameUnused, CustmData.GetFrameUse() == 1);
  // The snap state comes from the running program and not from CustmData, so a change made outside
  // this sheet shows here.
  SetPair(page, kSnapOn, kSnapOff, CLI_SnapMode() != 0);
  EnableFrameShown(page);
}

// Both texts are read as numbers before either is compared. Written as !(zoom > 0), the test
// refuses zero and negatives and also "nan", which strtod accepts and which compares false with
// everything.
bool RatesPositive(HWND page, const char* zoomText, const char* scrollText) {
  double zoom = 0, scroll = 0;
  if (!ReadDouble(page, kZoom, &zoom) || !ReadDouble(page, kScroll, &scroll)) return false;
  if (!(zoom > 0)) return Refuse(page, kZoom, zoomText);
  if (!(scroll > 0)) return Refuse(page, kScroll, scrollText);
  return true;
}

bool WindowCheck(HWND page) {
  return RatesPositive(page, "拡大縮小率の値が正しくありません", "スクロール率の値が正しくありません");
}

void WindowOk(HWND page) {
  CustmData.SetZoomRate(std::atof(Text(page, kZoom).c_str()));
  CustmData.SetScrollRate(std::atof(Text(page, kScroll).c_str()));
  // A colour whose row is gone keeps its former id.
  const int16_t before[5] = {CustmData.GetBackColor(), CustmData.GetDrawColor(), CustmData.GetKenjiColor(),
                             CustmData.GetRubColor(), CustmData.GetGridColor()};
  int16_t ids[5];
  // The former id serves as the fallback for a list without a selection, as SetColours leaves it
  // when an id has no row.
  for (int i = 0; i < 5; ++i) ids[i] = int16_t(SelectedData(page, kColourLists[i], true, before[i]));
  CustmData.SetBackColor(ids[0]);
  CustmData.SetDrawColor(ids[1]);
  CustmData.SetKenjiColor(ids[2]);
  CustmData.SetRubColor(ids[3]);
  CustmData.SetGridColor(ids[4]);
  CustmData.SetCursorType(Checked(page, kPlus) ? 2 : 1);
  CustmData.SetFrame(Checked(page, kFrameShown) ? 1 : 0);
  CustmData.SetParamDialog(Checked(page, kParamOn) ? 1 : 0);
  // In force until the program ends; the advanced settings write the key.
  const int jwc = Checked(page, kJwcOn) ? 1 : 0;
  CustmData.SetJWC(uint8_t(jwc));
  CLI_SetShortCutWindowMenu(jwc);
  const int frameUse = Checked(page, kFrameUse) ? 1 : 0;
  CustmData.SetFrameUse(uint8_t(frameUse));
  ViewControl.SetFrameUse(frameUse);
  ViewControl.SetFrameShown(CustmData.GetFrame());
  const int snap = Checked(page, kSnapOn) ? 1 : 0;
  // Switches and writes the mode only when it changes. Both sides are brought to 0 or 1 first,
  // since the program may report another nonzero value.
  if (snap != (CLI_SnapMode() ? 1 : 0)) {
    CLI_SnapMode(snap);
    CustmData.WriteProfileLong(CUSTM_SEC_WINDOW, "Navigation", snap);
  }
}

void WindowDefaults(HWND page) {
  SetText(page, kZoom, "40");
  SetText(page, kScroll, "25");
  // Colour ids in the order of kColourLists. An id that the system colours lack leaves its list
  // without a selection, and WindowOk then keeps the former colour.
  const int16_t ids[5] = {8, 13, 4, 6, 9};
  SetColours(page, ids);
  SetPair(page, kCross, kPlus, true);
  SetPair(page, kFrameShown, kFrameHidden, true);
  SetPair(page, kParamOn, kParamOff, true);
  SetPair(page, kJwcOn, kJwcOff, false);
  SetPair(page, kFrameUse, kFrameUnused, true);
  SetPair(page, kSnapOn, kSnapOff, true);
}

bool WindowCommand(HWND page, int id, int code) {
  if ((id == kFrameUse || id == kFrameUnused) && code == BN_CLICKED) {
    EnableFrameShown(page);
    return true;
  }
  if (id == kDefaultsButton && code == BN_CLICKED) {
    WindowDefaults(page);
    return true;
  }
  return false;
}

// ---- Page 2 "印刷" ------------------------------------------------------------------------

enum : int {
  kFlipOn = 1041,
  kFlipOff = 1042,
  kSplitOn = 1043,
  kSplitOff = 1044,
  kSegments = 1045,
  kPointsOn = 1052,
  kPointsOff = 1053,
  kCrossShape = 1054,
  kDotShape = 1055,
  kPointSize = 1058
};

// Used both for the stored values and for the defaults, so the two fill the page in the same way.
// A flag counts as on only when it is exactly 1.
void PrintFields(HWND page, int flip, int split, int segments, int points, int shape, double size) {
  SetPair(page, kFlipOn, kFlipOff, flip == 1);
  SetPair(page, kSplitOn, kSplitOff, split == 1);
  SetText(page, kSegments, Number(segments));
  SetPair(page, kPointsOn, kPointsOff, points == 1);
  SetPair(page, kCrossShape, kDotShape, shape == 1);
  SetText(page, kPointSize, Number(size));
}

void PrintInit(HWND page) {
  int segments = 0;
  // One call answers both parts: the return value says whether arcs are divided, and the number of
  // parts comes back through the pointer.
  const int split = CustmData.GetArcDivide(&segments);
  SendDlgItemMessageA(page, kSegments, EM_LIMITTEXT, 5, 0);
  SendDlgItemMessageA(page, kPointSize, EM_LIMITTEXT, 8, 0);
  PrintFields(page, CustmData.GetTextAngle(), split, segments, CustmData.GetPointP(), CustmData.GetPointT(),
              CustmData.GetPointS());
}

// Both fields must hold numbers even when their options are off, because PrintOk stores them
// regardless. Their ranges count only with the option on: 0 segments passes while division is off
// and is refused once it is on.
bool PrintCheck(HWND page) {
  int segments = 0;
  double size = 0;
  if (!ReadInt(page, kSegments, &segments) || !ReadDouble(page, kPointSize, &size)) return false;
  if (Checked(page, kSplitOn) && segments < 1) return Refuse(page, kSegments, "円弧の分割数が正しくありません");
  if (Checked(page, kPointsOn) && !(size > 0)) return Refuse(page, kPointSize, "点の大きさが正しくありません");
  return true;
}

void PrintOk(HWND page) {
  CustmData.SetTextAngle(Checked(page, kFlipOn) ? 1 : 0);
  CustmData.SetArcDivide(Checked(page, kSplitOn) ? 1 : 0, std::atoi(Text(page, kSegments).c_str()));
  CustmData.SetPointP(Checked(page, kPointsOn) ? 1 : 0);
  CustmData.SetPointT(Checked(page, kCrossShape) ? 1 : 0);
  CustmData.SetPointS(std::atof(Text(page, kPointSize).c_str()));
}

bool PrintCommand(HWND page, int id, int code) {
  if (code != BN_CLICKED) return false;
  if (id == kSplitOn || id == kSplitOff) {
    Enable(page, kSegments, Checked(page, kSplitOn));
    return true;
  }
  if (id == kPointsOn || id == kPointsOff) {
    for (int c : {int(kCrossShape), int(kDotShape), int(kPointSize)}) Enable(page, c, Checked(page, kPointsOn));
    return true;
  }
  if (id == kDefaultsButton) {
    // In the order of the parameters: text flip off, arc division off with 180 parts, points off,
    // cross shape, size 0.8.
    PrintFields(page, 0, 0, 180, 0, 1, 0.8);
    return true;
  }
  return false;
}

// ---- Page 7 "ｲﾝﾃﾘﾏｳｽ" -------------------------------------------------------------------------

const char* const kWheelActions[4] = {"上下ｽｸﾛｰﾙ", "左右ｽｸﾛｰﾙ", "中心固定での縮小・拡大", "中心指定拡大後、縮小・拡大"};
// List i edits actions[i], and the row chosen in it is the stored action. The order of
// kWheelActions is therefore part of the settings' meaning.
constexpr int kWheelLists[4] = {1047, 1048, 1049, 1050};

void WheelFields(HWND page, const int32_t* actions, double zoom, double scroll) {
  for (int i = 0; i < 4; ++i) SendDlgItemMessageA(page, kWheelLists[i], CB_SETCURSEL, WPARAM(actions[i]), 0);
  SetText(page, kZoom, Number(zoom));
  SetText(page, kScroll, Number(scroll));
}

void WheelInit(HWND page) {
  for (int id : kWheelLists) {
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    for (const char* a : kWheelActions) SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, LPARAM(a));
  }
  int32_t actions[4] = {};
  CustmData.GetWheelActions(actions);
  for (int id : {int(kZoom), int(kScroll)}) SendDlgItemMessageA(page, id, EM_LIMITTEXT, 8, 0);
  WheelFields(page, actions, CustmData.GetWheelZoomRate(), CustmData.GetWheelScrollRate());
}

bool WheelCheck(HWND page) {
  return RatesPositive(page, "拡大縮小率の値が正しくありません", "スクロール率の値が正しくありません");
}

void WheelOk(HWND page) {
  int32_t actions[4] = {};
  // The stored actions are loaded first, so that a list without a selection keeps its former
  // action instead of becoming 0.
  CustmData.GetWheelActions(actions);
  for (int i = 0; i < 4; ++i) {
    const int at = Selected(page, kWheelLists[i], true);
    if (at >= 0) actions[i] = at;
  }
  CustmData.SetWheelActions(actions);
  CustmData.SetWheelScrollRate(std::atof(Text(page, kScroll).c_str()));
  CustmData.SetWheelZoomRate(std::atof(Text(page, kZoom).c_str()));
}

bool WheelCommand(HWND page, int id, int code) {
  if (id != kDefaultsButton || code != BN_CLICKED) return false;
  // Each list gets the action of its own position: the first scrolls up and down, the last zooms
  // after centring. Both rates are then set to 10.
  const int32_t actions[4] = {0, 1, 2, 3};
  WheelFields(page, actions, 10, 10);
  return true;
}

// ---- Page 5 "通り芯・寸法線" ----------------------------------------------------------------

enum : int { kSunpoFirst = 1151, kSunpoPicture = 1150 };
constexpr double kSunpoDefaults[7] = {2.5, 10, 10, 2.5, 7.5, 10, 2.5};
// The picture control's own window procedure, which receives the messages that PictureProc does
// not answer.
WNDPROC g_pictureBase = nullptr;

void SunpoFields(HWND page, const double* v) {
  for (int i = 0; i < 7; ++i) SetText(page, kSunpoFirst + i, Number(v[i]));
}

LRESULT CALLBACK PictureProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{};
    GetClientRect(h, &r);
    DLG_DrawSunpoPicture(dc, r.right - r.left, r.bottom - r.top);
    EndPaint(h, &ps);
    return 0;
  }
  // The drawing fills the whole area itself, so erasing first would only add flicker; 1 reports
  // the background as done.
  if (m == WM_ERASEBKGND) return 1;
  return g_pictureBase ? CallWindowProcA(g_pictureBase, h, m, w, l) : DefWindowProcA(h, m, w, l);
}

void SunpoInit(HWND page) {
  double v[7] = {};
  CustmData.GetSunpoParam(v);
  SunpoFields(page, v);
  for (int i = 0; i < 7; ++i) SendDlgItemMessageA(page, kSunpoFirst + i, EM_LIMITTEXT, 16, 0);
  if (HWND picture = GetDlgItem(page, kSunpoPicture)) {
    WNDPROC base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(picture, GWLP_WNDPROC));
    // Guards against taking PictureProc as its own base, which would make it call itself without
    // end.
    if (base != PictureProc) {
      g_pictureBase = base;
      SetWindowLongPtrA(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureProc));
    }
    InvalidateRect(picture, nullptr, TRUE);
  }
}

// Reads all seven fields before it tests any range, so an unreadable field is reported ahead of a
// negative one. The bound leaves a little room below zero: -0.005 passes, -0.01 is refused.
bool SunpoRead(HWND page, double* v) {
  for (int i = 0; i < 7; ++i)
    if (!ReadDouble(page, kSunpoFirst + i, &v[i])) return false;
  for (int i = 0; i < 7; ++i)
    if (v[i] <= -0.01) return Refuse(page, kSunpoFirst + i, "０以上の実数値を入力して下さい");
  return true;
}

bool SunpoCheck(HWND page) {
  double v[7];
  return SunpoRead(page, v);
}

void SunpoOk(HWND page) {
  double v[7] = {};
  // Starts from the stored values, although the loop then replaces all seven of them.
  CustmData.GetSunpoParam(v);
  for (int i = 0; i < 7; ++i) v[i] = std::atof(Text(page, kSunpoFirst + i).c_str());
  CustmData.SetSunpoParam(v);
}

bool SunpoCommand(HWND page, int id, int code) {
  if (id != kDefaultsButton || code != BN_CLICKED) return false;
  SunpoFields(page, kSunpoDefaults);
  return true;
}

// ---- Working command lists of pages 3 and 4 -------------------------------------------------

using CommandList = std::vector<CAD_CustmCommandStruct>;

// The entries of a group from the settings object (or the built-in table),
// less the excluded names when asked.
CommandList GroupEntries(int group, bool exclude, bool builtIn) {
  CommandList out;
  CustmData.StartCommandList(int16_t(group));
  // The walk answers 0 with the last entry too: an entry is taken when one
  // came, the walk ends when none did or the end was reached.
  for (int more = 1; more;) {
    CAD_CustmCommandStruct c{};
    // Marks the record as empty. If the call delivers nothing, the group stays -1 and the test
    // below skips the record, even when the same call ended the walk.
    c.Group = -1;
    more = CustmData.GetNextCommand(&c, builtIn ? 1 : 0);
    if (c.Group != group || !c.Id) continue;
    if (exclude && Excluded(c.Name)) continue;
    // The list holds copies, so edits on the page do not touch the settings object before OK.
    out.push_back(c);
  }
  return out;
}

// A list box showing a working list, less the toggle entry; each row's data
// is its working-list index, so that a position always finds its entry.
void FillCommands(HWND page, int id, const CommandList& list) {
  SendDlgItemMessageA(page, id, LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < list.size(); ++i) {
    // The hidden entry still counts in the numbering. With the toggle at index 1 of four entries,
    // the three rows carry 0, 2 and 3, so a row's position must not be used as a list index.
    if (std::strcmp(list[i].Name, kToggleName) == 0) continue;
    AddRow(page, id, list[i].Name, LPARAM(i), false);
  }
}

// Gives an index into the working list, or -1 when no row is selected.
int EntryAt(HWND page, int id) { return int(SelectedData(page, id, false, -1)); }

// ---- Page 3 "ｺﾏﾝﾄﾞ毎のﾃﾞﾌｫﾙﾄ" --------------------------------------------------------------

enum : int { kCmdGroup = 1000, kCmdList = 1001, kLStyles = 1002, kColours = 1007, kFonts = 1008, kPatterns = 1009 };
// lists[0] holds group 3 and lists[1] holds group 4.
constexpr int kDefaultGroups[2] = {3, 4};

struct DefaultsPage {
  CommandList lists[2];
  // `group` is a position in `lists`, 0 or 1, not a group number of the settings, and `command` is
  // an index into that list. -1 stands for no choice.
  int group = -1;
  int command = -1;
} g_defaults;

void DefaultsBuild(bool builtIn) {
  for (int i = 0; i < 2; ++i) g_defaults.lists[i] = GroupEntries(kDefaultGroups[i], true, builtIn);
}

void DefaultsGroup(HWND page, int index) {
  // Choosing the group that is already shown does nothing, so the list keeps its selection.
  if (index < 0 || index > 1 || index == g_defaults.group) return;
  g_defaults.group = index;
  g_defaults.command = -1;
  FillCommands(page, kCmdList, g_defaults.lists[index]);
}

template <class Rec>
void FillStyle(HWND page, int id, int (*get)(LONG, Rec*), int count, const char* (*name)(const Rec&)) {
  SendDlgItemMessageA(page, id, LB_RESETCONTENT, 0, 0);
  // The first row stands for no style; its data -1 is also the value that an entry holds when it
  // has none.
  AddRow(page, id, "指定なし", -1, false);
  for (LONG i = 0; i < count; ++i) {
    Rec r{};
    if (get(i, &r) == 0) AddRow(page, id, name(r), r.Id, false);
  }
}

template <class Rec, size_t N>
const char* NameOf(const char (&field)[N]) {
  // The text lasts until the next call for the same record type and field length, so it has to be
  // used at once, as AddRow does.
  static char text[N + 1];
  sjis::CopyBounded(text, sizeof text, field, N);
  return text;
}

// Shows the four style settings of the selected command. A style id that can no longer be read is
// set to -1 in the working entry as well as on the screen, so OK stores the correction. The names
// are collected for one message: a lost colour and a lost font give "色" and "ﾌｫﾝﾄ" together.
void DefaultsSelect(HWND page) {
  CommandList* list = g_defaults.group >= 0 ? &g_defaults.lists[g_defaults.group] : nullptr;
  const int at = EntryAt(page, kCmdList);
  if (!list || at < 0 || at >= int(list->size())) return;
  g_defaults.command = at;
  CAD_CustmCommandStruct& e = (*list)[size_t(at)];
  std::string lines;
  if (e.LStyle != -1) {
    CAD_LStyleStruct r{};
    if (CLI_GetLStyle(int16_t(e.LStyle), &r) != 0) e.LStyle = -1, lines += "線種\n";
  }
  if (e.Color != -1) {
    CAD_ColorStruct r{};
    if (CLI_GetColor(int16_t(e.Color), &r) != 0) e.Color = -1, lines += "色\n";
  }
  if (e.Font != -1) {
    CAD_FontStruct r{};
    if (CLI_GetFont(int16_t(e.Font), &r) != 0) e.Font = -1, lines += "ﾌｫﾝﾄ\n";
  }
  if (e.Pattern != -1) {
    CAD_PatternStruct r{};
    if (CLI_GetPattern(int16_t(e.Pattern), &r) != 0) e.Pattern = -1, lines += "ﾊｯﾁﾝｸﾞﾊﾟﾀｰﾝ\n";
  }
  if (!lines.empty())
    MessageBoxA(page,
                (lines + "に、無効または削除された属性が設定されています。\n\"指定なし\"に設定を変更します。").c_str(),
                "Tekuma", MB_OK | MB_ICONINFORMATION);
  SelectData(page, kLStyles, e.LStyle, false);
  SelectData(page, kColours, e.Color, false);
  SelectData(page, kFonts, e.Font, false);
  SelectData(page, kPatterns, e.Pattern, false);
}

void DefaultsInit(HWND page) {
  DefaultsBuild(false);
  SendDlgItemMessageA(page, kCmdGroup, CB_RESETCONTENT, 0, 0);
  for (int id : kDefaultGroups) {
    CAD_CustmGroupStruct grp{};
    CustmData.GetGroup(id, &grp);
    AddRow(page, kCmdGroup, grp.Name, id, true);
  }
  SendDlgItemMessageA(page, kCmdGroup, CB_SETCURSEL, 0, 0);
  // g_defaults outlives a showing of the sheet. Without this reset, DefaultsGroup could find
  // position 0 already set and would leave the list box unfilled.
  g_defaults.group = g_defaults.command = -1;
  DefaultsGroup(page, 0);
  FillStyle<CAD_LStyleStruct>(page, kLStyles, CLI_GetSystemLStyle, CLI_CountSystemLStyle(),
                              [](const CAD_LStyleStruct& r) { return NameOf<CAD_LStyleStruct>(r.Name); });
  FillStyle<CAD_ColorStruct>(page, kColours, CLI_GetSystemColor, CLI_CountSystemColor(),
                             [](const CAD_ColorStruct& r) { return NameOf<CAD_ColorStruct>(r.Name); });
  FillStyle<CAD_FontStruct>(page, kFonts, CLI_GetSystemFont, CLI_CountSystemFont(),
                            [](const CAD_FontStruct& r) { return NameOf<CAD_FontStruct>(r.Name); });
  FillStyle<CAD_PatternStruct>(page, kPatterns, CLI_GetSystemPattern, CLI_CountSystemPattern(),
                               [](const CAD_PatternStruct& r) { return NameOf<CAD_PatternStruct>(r.Name); });
}

// Puts the selected row's id into the working entry; the "指定なし" row gives -1. With no command
// chosen the click changes nothing.
void DefaultsChoose(HWND page, int id) {
  CommandList* list = g_defaults.group >= 0 ? &g_defaults.lists[g_defaults.group] : nullptr;
  if (!list || g_defaults.command < 0 || g_defaults.command >= int(list->size())) return;
  CAD_CustmCommandStruct& e = (*list)[size_t(g_defaults.command)];
  const int16_t v = int16_t(SelectedData(page, id, false, -1));
  if (id == kLStyles) e.LStyle = v;
  if (id == kColours) e.Color = v;
  if (id == kFonts) e.Font = v;
  if (id == kPatterns) e.Pattern = v;
}

void DefaultsOk(HWND) {
  for (const CommandList& l : g_defaults.lists)
    for (const CAD_CustmCommandStruct& e : l) CustmData.ModifyCommand(e.Id, &e);
}

bool DefaultsCommand(HWND page, int id, int code) {
  if (id == kCmdGroup && code == CBN_SELCHANGE) {
    DefaultsGroup(page, Selected(page, kCmdGroup, true));
    return true;
  }
  if (id == kCmdList && code == LBN_SELCHANGE) {
    DefaultsSelect(page);
    return true;
  }
  if ((id == kLStyles || id == kColours || id == kFonts || id == kPatterns) && code == LBN_SELCHANGE) {
    DefaultsChoose(page, id);
    return true;
  }
  if (id == kDefaultsButton && code == BN_CLICKED) {
    // Replaces the working entries with the built-in ones. The list box is not refilled, and its
    // rows hold list indexes, so this rests on both sources giving the same entries in the same
    // order.
    DefaultsBuild(true);
    if (g_defaults.command >= 0) DefaultsSelect(page);
    return true;
  }
  return false;
}

// ---- Page 4 "ｼｮｰﾄｶｯﾄｷｰ" --------------------------------------------------------------------

enum : int { kKeyGroup = 1000, kKeyCommands = 1001, kKeys = 1003, kShift = 1004, kAlt = 1005, kCtrl = 1006 };
// Positions 0 to 7 are groups 1 to 8, position 8 is group 10 and position 9 is group 11. The
// search order below refers to these positions, which is why its last two are swapped.
constexpr int kKeyGroups[10] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
// The order the conflict search walks the lists (groups 1 to 8, 11, 10).
constexpr int kSearchOrder[10] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8};

struct KeysPage {
  CommandList lists[10];
  int group = -1;
  int command = -1;
  // The modifiers as the three boxes show them. They belong to the page and go into an entry only
  // when KeysChoose accepts the combination.
  int shift = 0, ctrl = 0, alt = 0;
} g_keys;

void KeysBuild(bool builtIn) {
  for (int i = 0; i < 10; ++i) {
    // Excluded names are dropped from groups 1 to 8 only; groups 10 and 11 are taken whole.
    g_keys.lists[i] = GroupEntries(kKeyGroups[i], kKeyGroups[i] <= 8, builtIn);
    // Marks built-in entries as set here. EffectiveKey then takes their own key instead of the
    // accelerator in force, and KeysOk writes even an empty key.
    if (builtIn)
      for (CAD_CustmCommandStruct& e : g_keys.lists[i]) e.KeySet = 1;
  }
}

// Null when no command is chosen. The pointer leads into a vector, so it must not be kept across a
// KeysBuild.
CAD_CustmCommandStruct* KeysEntry() {
  if (g_keys.group < 0 || g_keys.command < 0) return nullptr;
  CommandList& l = g_keys.lists[g_keys.group];
  return g_keys.command < int(l.size()) ? &l[size_t(g_keys.command)] : nullptr;
}

void KeysGroup(HWND page, int index) {
  if (index < 0 || index > 9 || index == g_keys.group) return;
  g_keys.group = index;
  g_keys.command = -1;
  FillCommands(page, kKeyCommands, g_keys.lists[index]);
}

void KeysShow(HWND page) {
  Check(page, kShift, g_keys.shift);
  Check(page, kCtrl, g_keys.ctrl);
  Check(page, kAlt, g_keys.alt);
}

// A command's key as it stands: set on this page, else the accelerator's.
void EffectiveKey(const CAD_CustmCommandStruct& e, unsigned* key, int* shift, int* ctrl, int* alt) {
  // An entry set on this page counts even when its key is 0: the user has removed the key, and the
  // accelerator must not show through.
  if (e.KeySet) {
    *key = e.Key, *shift = e.Shift, *ctrl = e.Ctrl, *alt = e.Alt;
    return;
  }
  *key = 0, *shift = *ctrl = *alt = 0;
  // A nonzero answer means that the command has no accelerator. The values are cleared once more,
  // so that nothing the call may have written remains.
  if (CLI_GetAccelKey(unsigned(e.Id), alt, shift, ctrl, key) != 0) *key = 0, *shift = *ctrl = *alt = 0;
}

void KeysSelect(HWND page) {
  const int at = EntryAt(page, kKeyCommands);
  g_keys.command = at;
  const CAD_CustmCommandStruct* e = KeysEntry();
  if (!e) return;
  unsigned key = 0;
  EffectiveKey(*e, &key, &g_keys.shift, &g_keys.ctrl, &g_keys.alt);
  // Key 0 matches the "設定なし" row, so a command without a key shows that row as selected.
  SelectData(page, kKeys, LPARAM(key), false);
  KeysShow(page);
}

const CAD_CustmCommandStruct* FindWorking(int16_t id) {
  for (const CommandList& l : g_keys.lists)
    for (const CAD_CustmCommandStruct& e : l)
      if (e.Id == id) return &e;
  return nullptr;
}

// Who holds the combination: the page's lists first, in their order, then
// every other entry of the settings object (the excluded names and the
// groups the page does not offer hold keys too).
const CAD_CustmCommandStruct* Holder(int16_t self, unsigned key, int shift, int ctrl, int alt) {
  // The negations bring each modifier to a yes or no, so 1 in one place and another nonzero value
  // elsewhere count as equal.
  auto equal = [&](unsigned k, int s, int c, int a) { return k == key && !s == !shift && !c == !ctrl && !a == !alt; };
  // An entry not set here holds both its stored key and its accelerator.
  auto same = [&](const CAD_CustmCommandStruct& e) {
    // A command does not conflict with itself; choosing its own key again is accepted.
    if (e.Id == self) return false;
    unsigned k = 0;
    int s = 0, c = 0, a = 0;
    EffectiveKey(e, &k, &s, &c, &a);
    return equal(k, s, c, a) || (!e.KeySet && e.Key && equal(e.Key, e.Shift, e.Ctrl, e.Alt));
  };
  for (int i : kSearchOrder)
    for (const CAD_CustmCommandStruct& e : g_keys.lists[i])
      if (same(e)) return &e;
  // Entries that have a working copy are skipped because their stored version may be out of date.
  // If the user has just taken Ctrl+K from a command on this page, the settings still hold it
  // until OK, and a new owner would be refused.
  for (const CAD_CustmCommandStruct& e : CustmData.Commands())
    if (e.Id && !FindWorking(e.Id) && same(e)) return &e;
  return nullptr;
}

// Runs after a key is selected and after a modifier is toggled, and tests the whole combination
// both times.
void KeysChoose(HWND page) {
  CAD_CustmCommandStruct* e = KeysEntry();
  if (!e) return;
  // The "設定なし" row gives 0, and so does a list without a selection. No conflict is searched for
  // it, as many commands may be without a key.
  const unsigned key = unsigned(SelectedData(page, kKeys, false, 0));
  if (key && Holder(e->Id, key, g_keys.shift, g_keys.ctrl, g_keys.alt)) {
    // LB_GETTEXT is not told the buffer's length, so the names in the key table have to stay
    // shorter than 32 bytes.
    char name[32] = "";
    const int at = Selected(page, kKeys, false);
    if (at >= 0) SendDlgItemMessageA(page, kKeys, LB_GETTEXT, WPARAM(at), LPARAM(name));
    const std::string combo = crt_format("%s%s%s%s", g_keys.ctrl ? "Ctrl+" : "", g_keys.shift ? "Shift+" : "",
                                         g_keys.alt ? "Alt+" : "", name);
    PageOf(page).ExclamationO(("\"" + combo + "\"キーは既に使われています").c_str());
    // The working entry keeps its former key; the refused combination is not stored.
    return;
  }
  e->Key = key;
  // Without a key the modifiers are stored as 0 too, whatever the boxes show, so an empty key has
  // one form.
  e->Shift = key ? uint8_t(g_keys.shift) : 0;
  e->Ctrl = key ? uint8_t(g_keys.ctrl) : 0;
  e->Alt = key ? uint8_t(g_keys.alt) : 0;
  // Set for an empty key as well, which is how a removed key overrides the accelerator.
  e->KeySet = 1;
}

void KeysInit(HWND page) {
  KeysBuild(false);
  SendDlgItemMessageA(page, kKeyGroup, CB_RESETCONTENT, 0, 0);
  for (int id : kKeyGroups) {
    CAD_CustmGroupStruct grp{};
    CustmData.GetGroup(id, &grp);
    AddRow(page, kKeyGroup, grp.Name, id, true);
  }
  SendDlgItemMessageA(page, kKeyGroup, CB_SETCURSEL, 0, 0);
  // Kept over from an earlier showing, the old position could equal 0, and KeysGroup would then
  // return without filling the list.
  g_keys.group = g_keys.command = -1;
  g_keys.shift = g_keys.ctrl = g_keys.alt = 0;
  KeysGroup(page, 0);
  SendDlgItemMessageA(page, kKeys, LB_RESETCONTENT, 0, 0);
  AddRow(page, kKeys, "設定なし", 0, false);
  for (int i = 0; i < CAD_KeyNameCount; ++i)
    AddRow(page, kKeys, CAD_KeyNameTable[i].Name, LPARAM(CAD_KeyNameTable[i].Key), false);
  KeysShow(page);
}

void KeysOk(HWND) {
  for (const CommandList& l : g_keys.lists)
    for (const CAD_CustmCommandStruct& e : l) {
      CustmData.ModifyCommand(e.Id, &e);
      // An entry with no key that was not set here is left alone, so its accelerator stays in
      // force. One set here with key 0 is passed on, which carries the removal. The call takes Alt
      // before Shift and Ctrl.
      if (e.Key || e.KeySet) CLI_SetAccelKey(unsigned(e.Id), e.Alt, e.Shift, e.Ctrl, e.Key);
    }
}

bool KeysCommand(HWND page, int id, int code) {
  if (id == kKeyGroup && code == CBN_SELCHANGE) {
    KeysGroup(page, Selected(page, kKeyGroup, true));
    return true;
  }
  if (id == kKeyCommands && code == LBN_SELCHANGE) {
    KeysSelect(page);
    return true;
  }
  if (id == kKeys && code == LBN_SELCHANGE) {
    KeysChoose(page);
    return true;
  }
  if ((id == kShift || id == kCtrl || id == kAlt) && code == BN_CLICKED) {
    // A reference to the value behind the clicked box: it is toggled, the boxes are set again from
    // the three values, and the combination is tried on the selected command.
    int& v = id == kShift ? g_keys.shift : id == kCtrl ? g_keys.ctrl : g_keys.alt;
    v = !v;
    KeysShow(page);
    KeysChoose(page);
    return true;
  }
  if (id == kDefaultsButton && code == BN_CLICKED) {
    KeysBuild(true);
    if (g_keys.command >= 0) KeysSelect(page);
    return true;
  }
  return false;
}

// ---- The sheet ------------------------------------------------------------------------------

void ReleaseLists() {
  // Swapping with an empty temporary gives the memory back; clear() would empty the list but keep
  // its storage.
  for (CommandList& l : g_defaults.lists) CommandList().swap(l);
  for (CommandList& l : g_keys.lists) CommandList().swap(l);
}

// The save, on page 2's turn of OK: the windows take the settings, the
// settings file and its command section are written in one replacement.
void SaveAll(HWND page) {
  // The windows take the new settings before the file is written, so a failed save still leaves
  // them in force for this run of the program, as the message says.
  CustmData.ApplyToWindows();
  if (CustmData.Save() != 0)
    MessageBoxA(page,
                crt_format("設定ﾌｧｲﾙ %s に書き込めませんでした。\n設定はこのﾌﾟﾛｸﾞﾗﾑの終了まで有効です。",
                           CustmData.GetIniPath())
                    .c_str(),
                kCaption, MB_OK | MB_ICONEXCLAMATION);
  // There is nothing to redraw while no view exists.
  if (APP_GetView()) CLI_RedrawProject();
  ReleaseLists();
}

void SelectPage(int page) {
  // The message is sent, not posted, so the page has been made and shown by the time this returns.
  // Without a sheet it does nothing.
  if (g.window) SendMessageA(g.window, PSM_SETCURSEL, WPARAM(page), 0);
}

using InitFn = void (*)(HWND);
using CheckFn = bool (*)(HWND);
using OkFn = void (*)(HWND);
using CommandFn = bool (*)(HWND, int, int);
struct PageDef {
  InitFn init;
  // Null for a page that may be left without a check, as with pages 3 and 4.
  CheckFn check;
  OkFn ok;
  CommandFn command;
};
// Row 6 is empty because the personal box page answers through PersonalProc and never comes to
// Dispatch.
const PageDef kPageDefs[kCustomizePages] = {
    {DousaInit, DousaCheck, DousaOk, DousaCommand}, {WindowInit, WindowCheck, WindowOk, WindowCommand},
    {PrintInit, PrintCheck, PrintOk, PrintCommand}, {DefaultsInit, nullptr, DefaultsOk, DefaultsCommand},
    {KeysInit, nullptr, KeysOk, KeysCommand},       {SunpoInit, SunpoCheck, SunpoOk, SunpoCommand},
    {nullptr, nullptr, nullptr, nullptr},           {WheelInit, WheelCheck, WheelOk, WheelCommand},
};

// OK: page 0 first stores the later pages that were made (Ctrl held: the
// advanced settings before), then itself; page 1 itself; page 2 itself and
// then saves everything.
void Apply(int index, HWND page) {
  // The sheet sends its apply notice to the pages in order, so page 0 comes first. Pages 3 to 7
  // are stored here, because page 2 saves and then frees the lists of pages 3 and 4. Their own
  // notices fall through this function without effect.
  if (index == 0) {
    if (GetKeyState(VK_CONTROL) < 0) DLG_AdvancedSettings();
    for (int later : {3, 4, 5, 6, 7}) {
      // A page that was never shown has changed nothing, so the settings keep its former values.
      if (!g.pages[later]) continue;
      if (later == kPersonal)
        DLG_PersonalPageOk();
      else
        kPageDefs[later].ok(g.pages[later]);
    }
    DousaOk(page);
  } else if (index == 1) {
    WindowOk(page);
  } else if (index == 2) {
    PrintOk(page);
    g.result = 1;
    SaveAll(page);
  }
}

// Page 0's first initialisation: pages 1 and 2 are made now, so that OK
// stores them even when never shown.
void FirstInit(HWND page) {
  // Set before the page changes below, so that an initialisation of page 0 arriving during them is
  // answered at once.
  g.initialised = 1;
  g.window = GetParent(page);
  for (HWND& p : g.pages) p = nullptr;
  g.pages[0] = page;
  SelectPage(1);
  SelectPage(2);
  SelectPage(0);
  // The page the sheet was asked for, once it stands.
  if (g.startPage != 0) PostMessageA(page, kJump, WPARAM(g.startPage), 0);
}

INT_PTR Dispatch(int index, HWND h, UINT m, WPARAM w, LPARAM l) {
  C_DIALOGBOX& d = CustomizePage(index);
  const PageDef& def = kPageDefs[index];
  if (m == WM_INITDIALOG) {
    if (index == 0) {
      if (g.initialised) return 1;
      FirstInit(h);
    }
    d.DefWndProc(h, m, unsigned(w), long(l));
    // Noted before init runs, since PageOf finds a page's dialog object by this handle.
    g.pages[index] = h;
    if (def.init) def.init(h);
    return TRUE;
  }
  if (m == WM_NOTIFY && l) {
    const NMHDR* n = reinterpret_cast<const NMHDR*>(l);
    // Takes notices from the sheet itself; those from a page's own controls go on to the class
    // library.
    if (n->hwndFrom == GetParent(h) && n->hwndFrom == g.window) {
      LRESULT answer = PSNRET_NOERROR;
      switch (int(n->code)) {
        case PSN_KILLACTIVE:
          // Any answer but PSNRET_NOERROR keeps the user on the page. The sheet also asks this of
          // the current page before OK, which is what lets the store functions trust their fields.
          if (!g.jumping && def.check && !def.check(h)) answer = PSNRET_INVALID_NOCHANGEPAGE;
          break;
        case PSN_APPLY: Apply(index, h); break;
        case PSN_RESET:
          // Page 0 switched auto-save off when it opened, so Cancel has to give it back.
          if (index == 0) DousaCancel();
          break;
        default: break;
      }
      d.DefWndProc(h, m, unsigned(w), long(l));
      // A dialog procedure answers a notice through this slot and returns TRUE. It is written
      // after the class library has had the message, so the library cannot replace the answer.
      SetWindowLongA(h, DWL_MSGRESULT, LONG(answer));
      return TRUE;
    }
  }
  if (m == kJump && index == 0) {
    // Covers the whole page change, since SelectPage returns only once it is done. The notice for
    // leaving page 0 then skips its check, and a bad stored folder cannot block the requested
    // page.
    g.jumping = true;
    SelectPage(int(w));
    g.jumping = false;
    return TRUE;
  }
  if (m == WM_COMMAND && def.command && def.command(h, LOWORD(w), HIWORD(w))) {
    d.DefWndProc(h, m, unsigned(w), long(l));
    return TRUE;
  }
  return d.DefWndProc(h, m, unsigned(w), long(l));
}

template <int N>
INT_PTR CALLBACK PageProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The system passes a dialog procedure no page number, so each instance of the template carries
  // its own.
  return Dispatch(N, h, m, w, l);
}

// The personal box page keeps its own procedure; the sheet notes its window.
INT_PTR CALLBACK PersonalProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The page's own procedure comes first, so the page is set up before the slot command posted
  // below reaches it.
  const INT_PTR r = DLG_PersonalPageProc(h, m, w, l);
  if (m == WM_INITDIALOG) {
    g.pages[kPersonal] = h;
    // Slots are chosen by the commands 721 to 760; slot 3 sends 723.
    if (g.startSlot) PostMessageA(h, WM_COMMAND, WPARAM(720 + g.startSlot), 0);
    g.startSlot = 0;
  }
  return r;
}

// The pages' dialogs, made when the sheet is first asked for (they bind no
// events: their procedures answer the messages).
struct Pages {
  C_DIALOGBOX page0{31200, PageProc<0>, "CUST_DOUSA"};
  C_DIALOGBOX page1{31201, PageProc<1>, "CUST_WINDOW"};
  C_DIALOGBOX page2{31202, PageProc<2>, "CUST_PRINT"};
  C_DIALOGBOX page3{31203, PageProc<3>, "CMND_DEFAULT_SET"};
  C_DIALOGBOX page4{31204, PageProc<4>, "CUST_SHORTCUTKEY"};
  C_DIALOGBOX page5{31205, PageProc<5>, "CUST_SUNPO"};
  // There is no page6 here: CustomizePage takes the personal box page's dialog from its own
  // module.
  C_DIALOGBOX page7{31207, PageProc<7>, "CUST_ZMOUSE"};
};
void BindPages(Pages&) {}
CLIB_FirstUse<Pages, BindPages> SheetPages;

C_DIALOGBOX& PageOf(HWND page) {
  for (int i = 0; i < kCustomizePages; ++i)
    if (g.pages[i] == page) return CustomizePage(i);
  // An unknown handle falls back to page 0's dialog, so a message can still be shown.
  return SheetPages().page0;
}

}  // namespace

// Any number outside 1 to 7 gives page 0.
C_DIALOGBOX& CustomizePage(int page) {
  switch (page) {
    case 1: return SheetPages().page1;
    case 2: return SheetPages().page2;
    case 3: return SheetPages().page3;
    case 4: return SheetPages().page4;
    case 5: return SheetPages().page5;
    case 6: return DLG_PersonalPageDialog();
    case 7: return SheetPages().page7;
    default: return SheetPages().page0;
  }
}

HWND DLG_CustomizePageWindow(int page) {
  if (page < 0 || page >= kCustomizePages || !g.window) return nullptr;
  HWND h = g.pages[page];
  // The window is tested as well as the handle, because a noted page may already have been
  // destroyed.
  return h && IsWindow(h) ? h : nullptr;
}

namespace {

int Run(int page, int slot) {
  // Clears what an earlier showing left behind, above all `initialised`, without which page 0
  // would not be filled.
  g = Sheet{};
  g.startPage = page >= 0 && page < kCustomizePages ? page : 0;
  g.startSlot = slot;
  HINSTANCE module = App.Instance(RT_DIALOG, kTemplates[0]);
  PROPSHEETPAGEA pages[kCustomizePages] = {};
  static const DLGPROC procs[kCustomizePages] = {PageProc<0>, PageProc<1>, PageProc<2>,  PageProc<3>,
                                                 PageProc<4>, PageProc<5>, PersonalProc, PageProc<7>};
  for (int i = 0; i < kCustomizePages; ++i) {
    pages[i].dwSize = sizeof pages[i];
    pages[i].dwFlags = PSP_USETITLE;
    // Takes the module that holds the page's own template and falls back to that of page 0 when
    // none is found.
    pages[i].hInstance = App.Instance(RT_DIALOG, kTemplates[i]) ? App.Instance(RT_DIALOG, kTemplates[i]) : module;
    pages[i].pszTemplate = kTemplates[i];
    pages[i].pszTitle = kTitles[i];
    pages[i].pfnDlgProc = procs[i];
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // The pages are given as an array of structures and the icon by resource name. The Apply button
  // is left out, so apply notices come from OK alone.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USEICONID;
  header.hwndParent = MainHwnd() ? MainHwnd() : (APP_LibMainWindow() ? APP_LibMainWindow()->Hwnd() : nullptr);
  header.hInstance = module;
  header.pszIcon = "SMALL";
  header.pszCaption = kCaption;
  header.nPages = kCustomizePages;
  // The sheet opens at page 0 even when another page is asked for, because page 0's initialisation
  // makes pages 1 and 2. The jump to the requested page follows.
  header.nStartPage = 0;
  header.ppsp = pages;
  APP_Customizing = 1;
  // The former value is put back afterwards, so a sheet opened from within another modal state
  // does not end that state.
  const int32_t outerModal = ModalActive;
  ModalActive = 1;
  PropertySheetA(&header);
  ModalActive = outerModal;
  APP_Customizing = 0;
  // The pages went with the sheet; a Cancel by the close box restored too.
  if (!g.result && g.pages[0] && CustmData.GetAutoSave() != g_autoOnEntry) DousaCancel();
  DLG_PersonalPageReset();
  ReleaseLists();
  const int result = g.result;
  // From here DLG_CustomizePageWindow answers null, and DLG_CustomizeSlot opens a new sheet.
  g.window = nullptr;
  for (HWND& p : g.pages) p = nullptr;
  return result;
}

}  // namespace

// Answers 1 after OK and 0 after Cancel.
int DLG_Customize(int page) { return Run(page, 0); }

// Accepts slots 1 to 40 and answers 0 for others. If the personal box page exists, the slot
// command goes straight to it; if only the sheet is open, the page is shown first. In these cases
// 1 means that the command was delivered, not that anything was saved.
int DLG_CustomizeSlot(int slot) {
  if (slot < 1 || slot > 40) return 0;
  if (HWND page = DLG_CustomizePageWindow(kPersonal)) {
    SendMessageA(page, WM_COMMAND, WPARAM(720 + slot), 0);
    return 1;
  }
  // The sheet open: its personal box page shown first.
  if (g.window) {
    SelectPage(kPersonal);
    HWND page = DLG_CustomizePageWindow(kPersonal);
    if (page) SendMessageA(page, WM_COMMAND, WPARAM(720 + slot), 0);
    return page ? 1 : 0;
  }
  // Opened at the personal box page, the slot chosen once the page stands.
  return Run(kPersonal, slot);
}

void DLG_DrawSunpoPicture(HDC dc, int width, int height) {
  RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  // Places are given on a grid of 97 units a side and scaled to the control with whole numbers: at
  // a width of 194, x = 50 falls on pixel 100.
  auto X = [width](int x) { return x * width / 97; };
  auto Y = [height](int y) { return y * height / 97; };
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  struct Line {
    int x0, y0, x1, y1;
  };
  auto lines = [&](std::initializer_list<Line> set) {
    for (const Line& l : set) {
      MoveToEx(dc, X(l.x0), Y(l.y0), nullptr);
      LineTo(dc, X(l.x1), Y(l.y1));
    }
  };
  struct Label {
    const char* text;
    int x, y;
  };
  auto texts = [&](UINT align, std::initializer_list<Label> set) {
    SetTextAlign(dc, align);
    for (const Label& t : set) TextOutA(dc, X(t.x), Y(t.y), t.text, int(std::strlen(t.text)));
  };
  auto dots = [&](std::initializer_list<POINT> set) {
    HGDIOBJ b = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // The radius stays at 2 pixels at any size, so the points remain visible in a small picture.
    for (const POINT& p : set) Ellipse(dc, X(p.x) - 2, Y(p.y) - 2, X(p.x) + 2, Y(p.y) + 2);
    SelectObject(dc, b);
  };
  // 1. The three axes, their marks' lines and the dimension lines.
  lines({{10, 10, 10, 15},
         {10, 20, 10, 55},
         {10, 60, 10, 90},
         {30, 10, 30, 15},
         {30, 35, 30, 55},
         {30, 60, 30, 90},
         {50, 10, 50, 15},
         {50, 20, 50, 55},
         {50, 60, 50, 90},
         {10, 25, 50, 25},
         {10, 35, 50, 35},
         {5, 65, 55, 65},
         {0, 10, 7, 10},
         {0, 15, 7, 15},
         {0, 20, 7, 20},
         {0, 25, 7, 25},
         {0, 35, 7, 35},
         {0, 55, 7, 55},
         {0, 60, 7, 60}});
  HFONT small = CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ　ゴシック");
  HGDIOBJ oldFont = SelectObject(dc, small);
  // 2. The distances' letters.
  texts(TA_BOTTOM | TA_LEFT, {{"A", 1, 59}, {"B", 1, 47}, {"C", 1, 32}, {"D", 1, 24}, {"E", 1, 19}, {"F", 1, 14}});
  // 3. The axis marks with their names.
  SetTextAlign(dc, TA_BOTTOM | TA_CENTER);
  const Label marks[3] = {{"X1", 10, 5}, {"X2", 30, 5}, {"X3", 50, 5}};
  for (const Label& m : marks) {
    // The circles and the shift of the names are fixed in pixels like the fonts, so a name stays
    // centred in its circle when the picture is scaled.
    Ellipse(dc, X(m.x) - 10, Y(m.y) - 10, X(m.x) + 10, Y(m.y) + 10);
    TextOutA(dc, X(m.x), Y(m.y) + 5, m.text, int(std::strlen(m.text)));
  }
  // 4. The dimension points.
  dots({{10, 25}, {50, 25}, {10, 35}, {30, 35}, {50, 35}});
  // 5. to 7. The dimension line at a wall.
  lines({{70, 65, 90, 65},
         {90, 65, 90, 90},
         {90, 90, 70, 90},
         {70, 90, 70, 65},
         {65, 40, 95, 40},
         {70, 35, 70, 60},
         {90, 35, 90, 60},
         {60, 65, 68, 65},
         {60, 60, 68, 60},
         {60, 40, 63, 40},
         {60, 35, 68, 35},
         {90, 30, 90, 33},
         {95, 30, 95, 38}});
  texts(TA_BOTTOM | TA_LEFT, {{"A", 61, 64}, {"D", 61, 39}, {"G", 92, 34}});
  dots({{70, 40}, {90, 40}});
  // 8. The captions.
  HFONT large = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  SelectObject(dc, large);
  texts(TA_BOTTOM | TA_CENTER, {{"通り芯の場合", 30, 97}, {"寸法線の場合", 80, 97}});
  // A font must not be deleted while it is selected into a device context, so the former one goes
  // back first.
  SelectObject(dc, oldFont);
  DeleteObject(small);
  DeleteObject(large);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}
