// The four dialogs of the text and table insertion: the text itself
// (DTP_TEXT_EDIT: typed, read from a file, or an empty text mask; or the
// selected text or table object edited), its display format, and the two
// questions before a changed file is overwritten and before a long file is
// cut. A close from the title bar is Cancel in each of them.
#include <cmath>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/dtptext.h"
#include "core/api/extobj.h"
#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/classlib/button.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/text.h"
#include "core/commands/dtp.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "platform/base/sjis.h"
#include "platform/windows.h"

namespace {

constexpr int kEditBox = 101, kRead = 13, kFormat = 14, kFileKind = 1018, kMaskKind = 1019, kRows = 1020,
              kColumns = 1021;
constexpr int kTableHidden[] = {14, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026};
constexpr int kParagraphButtons[] = {207, 208, 209};
constexpr int kEditLimit = 32000;
constexpr LONG kStoredText = 32000;  // an object's text and its zero

// The dialogs' variables, kept from one opening to the next.
int g_kind = 1;
int g_horizontal = 1, g_vertical = 16, g_paragraph = 256, g_wrap = 2048;
int g_tab = 8;
int g_rows = 0, g_columns = 0;
int16_t g_editing = 0;
LONG g_selected = 0;
int g_fromFile = 0;
char g_fileText[256] = {};
char g_limitText[16] = "(32000)";
char g_editText[kEditLimit + 1] = {};
bool g_accepted = false;  // the dialog ended by its own OK (or 3)

uint32_t FormatWord() { return uint32_t(g_horizontal | g_vertical | g_paragraph | g_wrap); }
void TakeFormat(uint32_t f) {
  g_horizontal = int(f & 0xF), g_vertical = int(f & 0xF0), g_paragraph = int(f & 0x700), g_wrap = int(f & 0x3800);
}

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// ---- DTP_TEXT_EDIT ------------------------------------------------------------------

INT_PTR EditProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_editDialog(231, EditProc, "DTP_TEXT_EDIT");
INT_PTR EditProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_editDialog.DefWndProc(h, m, unsigned(w), long(l)); }
C_EDIT g_editBox(&g_editDialog, kEditBox, g_editText, kEditLimit);
C_GROUP g_kindGroup(&g_editDialog, &g_kind);
C_RADIOBUTTON g_fileKind(&g_editDialog, &g_kindGroup, kFileKind, 1);
C_RADIOBUTTON g_maskKind(&g_editDialog, &g_kindGroup, kMaskKind, 2);
C_TEXT g_rowsBox(&g_editDialog, kRows, &g_rows, 5);
C_TEXT g_columnsBox(&g_editDialog, kColumns, &g_columns, 5);
C_PUSHBUTTON g_editOk(&g_editDialog, 1);
C_PUSHBUTTON g_editCancel(&g_editDialog, 2);
C_PUSHBUTTON g_readButton(&g_editDialog, kRead);
C_PUSHBUTTON g_formatButton(&g_editDialog, kFormat);

bool TableCommand() { return DTP_DialogCommand == 234; }
HWND EditHwnd() { return g_editDialog.Hwnd(); }

void KindChanged() {
  const bool file = TableCommand() || g_kind != 2;
  Enable(EditHwnd(), kRead, file);
  Enable(EditHwnd(), kFormat, file);
}

// Rows and columns of the frame in the object's font.
void RowsColumnsOf(LONG id, const CAD_ExternalRec& rec) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (CLI_SizeExternalObject(id, &x1, &y1, &x2, &y2) != 0) return;
  double scale = CLI_GetLayerScale(CLI_GetDrawLayer());
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  CAD_FontStruct font{};
  if (CLI_GetFont(rec.Font, &font) != 0 || !(font.Width > 0) || !(font.Size > 0)) return;
  // Rows are counted at the pitch the frame was sized and is laid out
  // with, the font's line spacing (its character height for a frame of one
  // row): by the height alone a mask of 3 rows read back as 4.
  const double height = std::fabs(y2 - y1) / scale;
  const double pitch = font.LineSpace > 0 && height > font.LineSpace ? font.LineSpace : font.Size;
  g_columns = int(std::fabs(x2 - x1) / scale / font.Width + 0.5);
  g_rows = int(height / pitch + 0.5);
  if (font.SizeType != 2) {
    g_columns *= int(scale);
    g_rows *= int(scale);
  }
}

// The selected text or table object, when there is one: its path, text
// and format become the dialog's.
void TakeSelected() {
  const LONG id = CLI_GetSelectExternalObject();
  if (id < 1 || !CurFile) return;
  CAD_ExternalRec rec{};
  if (CurFile->GetExternal(&rec, id) != 0) return;
  if (rec.Kind != EXTERNAL_TEXT && rec.Kind != EXTERNAL_TABLE) return;
  char path[256] = {};
  int16_t kind = 0;
  CLI_GetExternalFilePass(id, &kind, path);
  DtpTextCom.SetPath(path);
  if (path[0]) {
    g_kind = 1;
    g_fromFile = 1;
    char* text = DtpTextCom.ReserveText(uint16_t(kStoredText));
    if (text) CurFile->GetExternalText(id, text);
  } else if (rec.Kind == EXTERNAL_TEXT) {
    g_kind = 2;
  }
  if (rec.Kind == EXTERNAL_TEXT) {
    TakeFormat(rec.Dtp);
    g_tab = rec.Tab == 2 || rec.Tab == 4 || rec.Tab == 8 ? rec.Tab : 8;
    g_editing = 1;
  } else {
    g_editing = 2;
  }
  g_selected = id;
  RowsColumnsOf(id, rec);
}

// The text box keeps the Tab key: a table's columns are the tabs typed
// between its fields. Shift+Tab still leaves the box.
WNDPROC g_editBoxBase = nullptr;
LRESULT CALLBACK TextBoxProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  WNDPROC base = g_editBoxBase;
  LRESULT r = base ? CallWindowProcA(base, h, m, w, l) : DefWindowProcA(h, m, w, l);
  if (m == WM_GETDLGCODE) {
    const MSG* msg = reinterpret_cast<const MSG*>(l);
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && !(GetKeyState(VK_SHIFT) & 0x8000))
      r |= DLGC_WANTTAB;
  }
  return r;
}

void KeepTabs(HWND dialog) {
  HWND box = GetDlgItem(dialog, kEditBox);
  if (!box) return;
  const LONG_PTR now = GetWindowLongPtrA(box, GWLP_WNDPROC);
  if (now == reinterpret_cast<LONG_PTR>(&TextBoxProc)) return;
  g_editBoxBase = reinterpret_cast<WNDPROC>(now);
  SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextBoxProc));
}

int EditOpening(unsigned, unsigned, long) {
  HWND h = EditHwnd();
  KeepTabs(h);
  if (TableCommand()) {
    for (int id : kTableHidden) ShowWindow(GetDlgItem(h, id), SW_HIDE);
    SetWindowTextA(h, "ＤＴＰ簡易機能－表作成");
  }
  DTP_PlaceFlag = 1;
  g_editing = 0;
  g_selected = 0;
  g_rows = g_columns = 0;
  TakeSelected();
  if (TableCommand()) g_kind = 1;
  const char* text = g_kind == 1 ? DtpTextCom.Text() : nullptr;
  if (!text || !*text) {
    g_fromFile = 0;
    g_editText[0] = '\0';
    if (!g_editing) {
      TakeFormat(DtpTextCom.Option());
      g_tab = DtpTextCom.TabWidth();
    }
  } else {
    sjis::CopyBounded(g_editText, sizeof g_editText, text);
  }
  int stop = g_tab * 4;
  SendDlgItemMessageA(h, kEditBox, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  SendDlgItemMessageA(h, kEditBox, EM_LIMITTEXT, kEditLimit, 0);
  g_editDialog.Update();
  SendDlgItemMessageA(h, kEditBox, EM_SETMODIFY, FALSE, 0);
  KindChanged();
  return 1;
}

int EditKindClicked(unsigned, unsigned, long) {
  g_kindGroup.Input();
  KindChanged();
  return 1;
}

int EditRead(unsigned, unsigned, long) {
  if (!DtpTextCom.ChooseTextFile(&g_editDialog)) return 1;
  const char* text = DtpTextCom.Text();
  sjis::CopyBounded(g_editText, sizeof g_editText, text ? text : "");
  g_editBox.Update();
  SendDlgItemMessageA(EditHwnd(), kEditBox, EM_SETMODIFY, FALSE, 0);
  g_fromFile = 1;
  return 1;
}

// The selected text object made anew with the edited text, in the same
// place from its lower-left corner, sized to its rows and columns; it
// keeps its own font and colour.
void RewriteSelectedText() {
  CAD_ExternalRec rec{};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!CurFile || CurFile->GetExternal(&rec, g_selected) != 0 ||
      CLI_SizeExternalObject(g_selected, &x1, &y1, &x2, &y2) != 0)
    return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  CLI_DeleteExternalObject(g_selected);
  const LONG id = CLI_InsertExternalTextFile(0, 0, 10, 10, DtpTextCom.Path());
  if (id < 0) return;
  CLI_FormatExternalTextFile(id, FormatWord(), rec.Font, int16_t(g_tab), int16_t(rec.Color));
  double w = 0, h = 0;
  CLI_DtpGetTextRect(rec.Font, int16_t(g_columns), int16_t(g_rows), &w, &h);
  double scale = CLI_GetLayerScale(CLI_GetDrawLayer());
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  w *= scale, h *= scale;
  if (!(w > 0) || !(h > 0)) w = x2 - x1, h = y2 - y1;  // no block: the old frame
  CLI_MoveExternalObject(id, x1, y1, x1 + w, y1 + h);
}

// The selected table's file was rewritten: its text and cells follow.
void RebuildSelectedTable() {
  if (!CurFile) return;
  CurFile->LoadExternalText(g_selected, DtpTextCom.Path());
  CurFile->DeleteExternalTableCell(g_selected);
  CurFile->SetExternalTableCell(g_selected);
}

int EditOk(unsigned, unsigned, long) {
  HWND h = EditHwnd();
  g_editDialog.Input();
  if (TableCommand()) g_kind = 1;
  const bool bothSet = g_rows >= 1 && g_columns >= 1, bothZero = g_rows == 0 && g_columns == 0;
  if (!(bothSet || (bothZero && g_kind != 2))) {
    MessageBoxA(h, "行数又は桁数を正しく入力して下さい。", "", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  DtpTextCom.SetMaskSize(int16_t(g_rows), int16_t(g_columns));
  bool done = false;
  if (g_kind == 1) {
    const size_t n = std::strlen(g_editText);
    if (n == 0) return 1;
    char* text = DtpTextCom.ReserveText(uint16_t(n));
    if (!text) return 1;
    std::memcpy(text, g_editText, n + 1);
    if (!g_fromFile) {
      done = DtpTextCom.SaveTextAs(&g_editDialog) != 0;
    } else if (SendDlgItemMessageA(h, kEditBox, EM_GETMODIFY, 0, 0)) {
      DTP_TextOverwriteDialog(&g_editDialog);
      if (!DTP_ContinueFlag) return 1;
      done = DtpTextCom.WriteText() != 0;
    } else {
      done = true;  // unchanged: the file is not written again
    }
  } else {
    DtpTextCom.SetPath("");
    char* text = DtpTextCom.ReserveText(2);
    if (text) text[0] = '\0';
    done = true;
  }
  if (!done) return 1;
  if (g_editing == 1) {
    RewriteSelectedText();
    DTP_PlaceFlag = 0;
    CLI_SetEditFlag(1);
    CLI_SetUndo();
  } else if (g_editing == 2) {
    RebuildSelectedTable();
    DTP_PlaceFlag = 0;
    CLI_SetEditFlag(1);
  }
  g_accepted = true;
  g_editDialog.Close();
  return 1;
}

int EditCancel(unsigned, unsigned, long) {
  DTP_PlaceFlag = 0;
  g_editDialog.Close();
  return 1;
}

// ---- DTP_TEXT_FORMAT ----------------------------------------------------------------

INT_PTR FormatProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_formatDialog(232, FormatProc, "DTP_TEXT_FORMAT");
INT_PTR FormatProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_formatDialog.DefWndProc(h, m, unsigned(w), long(l)); }
C_GROUP g_horizontalGroup(&g_formatDialog, &g_horizontal);
C_RADIOBUTTON g_left(&g_formatDialog, &g_horizontalGroup, 201, 1);
C_RADIOBUTTON g_centred(&g_formatDialog, &g_horizontalGroup, 202, 2);
C_RADIOBUTTON g_right(&g_formatDialog, &g_horizontalGroup, 203, 4);
C_RADIOBUTTON g_justified(&g_formatDialog, &g_horizontalGroup, 213, 8);
C_GROUP g_verticalGroup(&g_formatDialog, &g_vertical);
C_RADIOBUTTON g_top(&g_formatDialog, &g_verticalGroup, 204, 16);
C_RADIOBUTTON g_verticalJustified(&g_formatDialog, &g_verticalGroup, 214, 128);
C_GROUP g_paragraphGroup(&g_formatDialog, &g_paragraph);
C_RADIOBUTTON g_noIndent(&g_formatDialog, &g_paragraphGroup, 207, 256);
C_RADIOBUTTON g_firstIndent(&g_formatDialog, &g_paragraphGroup, 208, 512);
C_RADIOBUTTON g_nextIndent(&g_formatDialog, &g_paragraphGroup, 209, 1024);
C_GROUP g_wrapGroup(&g_formatDialog, &g_wrap);
C_RADIOBUTTON g_noWrap(&g_formatDialog, &g_wrapGroup, 210, 2048);
C_RADIOBUTTON g_wrapLines(&g_formatDialog, &g_wrapGroup, 211, 4096);
C_RADIOBUTTON g_wrapBeside(&g_formatDialog, &g_wrapGroup, 212, 8192);
C_GROUP g_tabGroup(&g_formatDialog, &g_tab);
C_RADIOBUTTON g_tab2(&g_formatDialog, &g_tabGroup, 1012, 2);
C_RADIOBUTTON g_tab4(&g_formatDialog, &g_tabGroup, 1013, 4);
C_RADIOBUTTON g_tab8(&g_formatDialog, &g_tabGroup, 1014, 8);
C_PUSHBUTTON g_formatOk(&g_formatDialog, 1);
C_PUSHBUTTON g_formatCancel(&g_formatDialog, 2);

void ParagraphsFollow(int horizontal) {
  for (int id : kParagraphButtons) Enable(g_formatDialog.Hwnd(), id, horizontal == 1);
}

int FormatOpening(unsigned, unsigned, long) {
  g_formatDialog.Update();
  ParagraphsFollow(g_horizontal);
  return 1;
}

int HorizontalClicked(unsigned, unsigned, long) {
  int shown = g_horizontal;
  // What the buttons show, without taking it yet (Cancel keeps the value).
  const int ids[] = {201, 202, 203, 213}, values[] = {1, 2, 4, 8};
  for (int i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(g_formatDialog.Hwnd(), ids[i]) == BST_CHECKED) shown = values[i];
  ParagraphsFollow(shown);
  return 1;
}

int FormatOk(unsigned, unsigned, long) {
  g_formatDialog.Input();
  DtpTextCom.SetOption(FormatWord());
  DtpTextCom.SetTabWidth(int16_t(g_tab));
  g_formatDialog.Close();
  return 1;
}

int FormatCancel(unsigned, unsigned, long) {
  g_formatDialog.Close();
  return 1;
}

int EditFormat(unsigned, unsigned, long) {
  g_formatDialog.Create(&g_editDialog);
  return 1;
}

// ---- DTP_TEXT_OVERWRITE and DTP_TEXT_LIMITOVER -------------------------------------

INT_PTR OverwriteProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_overwriteDialog(233, OverwriteProc, "DTP_TEXT_OVERWRITE");
INT_PTR OverwriteProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return g_overwriteDialog.DefWndProc(h, m, unsigned(w), long(l));
}
C_PUSHBUTTON g_overwriteOk(&g_overwriteDialog, 1);
C_PUSHBUTTON g_overwriteCancel(&g_overwriteDialog, 2);
C_PUSHBUTTON g_saveAs(&g_overwriteDialog, 3);

INT_PTR LimitProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_limitDialog(234, LimitProc, "DTP_TEXT_LIMITOVER");
INT_PTR LimitProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_limitDialog.DefWndProc(h, m, unsigned(w), long(l)); }
C_PUSHBUTTON g_limitOk(&g_limitDialog, 1);
C_PUSHBUTTON g_limitCancel(&g_limitDialog, 2);

bool g_questionAnswered = false;

int OverwriteOpening(unsigned, unsigned, long) {
  DTP_ContinueFlag = 1;
  sjis::CopyBounded(g_fileText, sizeof g_fileText, DtpTextCom.Path());
  SetDlgItemTextA(g_overwriteDialog.Hwnd(), 1156, g_fileText);
  return 1;
}
int OverwriteOk(unsigned, unsigned, long) {
  g_questionAnswered = true;
  g_overwriteDialog.Close();
  return 1;
}
int OverwriteCancel(unsigned, unsigned, long) {
  DTP_ContinueFlag = 0;
  g_overwriteDialog.Close();
  return 1;
}
int OverwriteSaveAs(unsigned, unsigned, long) {
  if (!DtpTextCom.SaveTextAs(&g_overwriteDialog)) DTP_ContinueFlag = 0;
  g_questionAnswered = true;
  g_overwriteDialog.Close();
  return 1;
}

int LimitOpening(unsigned, unsigned, long) {
  DTP_ContinueFlag = 1;
  sjis::CopyBounded(g_fileText, sizeof g_fileText, DtpTextCom.Path());
  SetDlgItemTextA(g_limitDialog.Hwnd(), 1156, g_fileText);
  SetDlgItemTextA(g_limitDialog.Hwnd(), 1017, g_limitText);
  return 1;
}
int LimitOk(unsigned, unsigned, long) {
  g_questionAnswered = true;
  g_limitDialog.Close();
  return 1;
}
int LimitCancel(unsigned, unsigned, long) {
  DTP_ContinueFlag = 0;
  g_limitDialog.Close();
  return 1;
}

C_EVENT g_onEditOpen(&g_editDialog, EditOpening, unsigned(CLIB_EV_CREATE));
C_EVENT g_onEditOk(&g_editOk, EditOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onEditCancel(&g_editCancel, EditCancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onRead(&g_readButton, EditRead, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onFormat(&g_formatButton, EditFormat, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onFileKind(&g_fileKind, EditKindClicked, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onMaskKind(&g_maskKind, EditKindClicked, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onFormatOpen(&g_formatDialog, FormatOpening, unsigned(CLIB_EV_CREATE));
C_EVENT g_onLeft(&g_left, HorizontalClicked, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onCentred(&g_centred, HorizontalClicked, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onRight(&g_right, HorizontalClicked, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onJustified(&g_justified, HorizontalClicked, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onFormatOk(&g_formatOk, FormatOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onFormatCancel(&g_formatCancel, FormatCancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onOverwriteOpen(&g_overwriteDialog, OverwriteOpening, unsigned(CLIB_EV_CREATE));
C_EVENT g_onOverwriteOk(&g_overwriteOk, OverwriteOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onOverwriteCancel(&g_overwriteCancel, OverwriteCancel, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onSaveAs(&g_saveAs, OverwriteSaveAs, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onLimitOpen(&g_limitDialog, LimitOpening, unsigned(CLIB_EV_CREATE));
C_EVENT g_onLimitOk(&g_limitOk, LimitOk, unsigned(CLIB_EV_CLICKED));
C_EVENT g_onLimitCancel(&g_limitCancel, LimitCancel, unsigned(CLIB_EV_CLICKED));

// A question dialog that did not end by one of its buttons (its title bar,
// or one that could not be shown) stops what it asked about.
int Ask(C_DIALOGBOX& dialog, C_WINDOW* parent) {
  g_questionAnswered = false;
  DTP_ContinueFlag = 1;
  const int ran = parent ? dialog.Create(parent) : dialog.Create();
  if (!g_questionAnswered) DTP_ContinueFlag = 0;
  return ran;
}

}  // namespace

int DTP_TextEditDialog(C_WINDOW* parent) {
  g_accepted = false;
  DTP_PlaceFlag = 1;
  const int ran = parent ? g_editDialog.Create(parent) : g_editDialog.Create();
  // Whatever ended the dialog but OK places nothing.
  if (!g_accepted) DTP_PlaceFlag = 0;
  return ran;
}

int DTP_TextOverwriteDialog(C_WINDOW* parent) { return Ask(g_overwriteDialog, parent); }
int DTP_TextLimitOverDialog(C_WINDOW* parent) { return Ask(g_limitDialog, parent); }
