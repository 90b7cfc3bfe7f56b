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
// Controls that only serve a text object: the format button, the choice between file and mask, and
// the row and column fields. The read button is not among them and stays for tables.
constexpr int kTableHidden[] = {14, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026};
constexpr int kParagraphButtons[] = {207, 208, 209};
// The box takes up to 32000 bytes and g_editText has one more for the zero. Lengths are passed to
// ReserveText as uint16_t, so a limit above 65535 would be cut there.
constexpr int kEditLimit = 32000;
constexpr LONG kStoredText = 32000;  // an object's text and its zero

// The dialogs' variables, kept from one opening to the next.
int g_kind = 1;
// The four parts of the format word, each holding one bit of its own range. The starting values
// add up to 1 + 16 + 256 + 2048 = 2321, which is CAD_DtpTextComClass::kDefaultFormat.
int g_horizontal = 1, g_vertical = 16, g_paragraph = 256, g_wrap = 2048;
int g_tab = 8;
int g_rows = 0, g_columns = 0;
// 0 while a new object is prepared, 1 while the selected text is edited, 2 for a selected table.
// g_selected holds an object's id only when this is not 0.
int16_t g_editing = 0;
LONG g_selected = 0;
// Set when the text in the box belongs to a file whose path DtpTextCom holds. EditOk then asks
// about overwriting that file, and otherwise asks for a file name.
int g_fromFile = 0;
char g_fileText[256] = {};
char g_limitText[16] = "(32000)";
char g_editText[kEditLimit + 1] = {};
bool g_accepted = false;  // the dialog ended by its own OK (or 3)

uint32_t FormatWord() { return uint32_t(g_horizontal | g_vertical | g_paragraph | g_wrap); }
// Splits the word by the ranges that FormatWord joins: 5137 (0x1411) gives horizontal 1, vertical
// 16, paragraph 1024 and wrap 4096. The masks must cover the values of the radio buttons in
// FormatForm.
void TakeFormat(uint32_t f) {
  g_horizontal = int(f & 0xF), g_vertical = int(f & 0xF0), g_paragraph = int(f & 0x700), g_wrap = int(f & 0x3800);
}

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// ---- DTP_TEXT_EDIT ------------------------------------------------------------------

INT_PTR EditProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct EditForm {
  // Members are built in the order they are declared, so the dialog has to stay before its
  // controls and the group before its radio buttons. The controls are tied to the variables above,
  // which is how their values outlast the window.
  C_DIALOGBOX editDialog{231, EditProc, "DTP_TEXT_EDIT"};
  C_EDIT editBox{&editDialog, kEditBox, g_editText, kEditLimit};
  C_GROUP kindGroup{&editDialog, &g_kind};
  C_RADIOBUTTON fileKind{&editDialog, &kindGroup, kFileKind, 1};
  C_RADIOBUTTON maskKind{&editDialog, &kindGroup, kMaskKind, 2};
  C_TEXT rowsBox{&editDialog, kRows, &g_rows, 5};
  C_TEXT columnsBox{&editDialog, kColumns, &g_columns, 5};
  C_PUSHBUTTON editOk{&editDialog, 1};
  C_PUSHBUTTON editCancel{&editDialog, 2};
  C_PUSHBUTTON readButton{&editDialog, kRead};
  C_PUSHBUTTON formatButton{&editDialog, kFormat};
};
void BindEditForm(EditForm& c);
CLIB_FirstUse<EditForm, BindEditForm> Edit;
INT_PTR EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Edit().editDialog.DefWndProc(h, m, unsigned(w), long(l));
}

bool TableCommand() { return DTP_DialogCommand == 234; }
HWND EditHwnd() { return Edit().editDialog.Hwnd(); }

// A mask has no text to read or format, so both buttons go grey for it. A table ignores g_kind,
// which may still be 2 from an earlier text dialog.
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
  // The negated comparison also catches a NaN, which a plain test for scale <= 0 would let through
  // to the divisions below.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  CAD_FontStruct font{};
  // Leaving early keeps the zeros that EditOpening has set, and EditOk accepts zero rows and
  // columns for a text from a file.
  if (CLI_GetFont(rec.Font, &font) != 0 || !(font.Width > 0) || !(font.Size > 0)) return;
  // Rows are counted at the pitch the frame was sized and is laid out
  // with, the font's line spacing (its character height for a frame of one
  // row): by the height alone a mask of 3 rows read back as 4.
  const double height = std::fabs(y2 - y1) / scale;
  // With character height 3 and line spacing 4, a frame 12 high gives 12 / 4 = 3 rows. A frame 3
  // high is not above the spacing, so it is divided by the height and gives 1.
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
  // Any other kind of external object counts as no selection, and the dialog opens for a new
  // object.
  if (rec.Kind != EXTERNAL_TEXT && rec.Kind != EXTERNAL_TABLE) return;
  char path[256] = {};
  int16_t kind = 0;
  CLI_GetExternalFilePass(id, &kind, path);
  DtpTextCom.SetPath(path);
  // A stored path means the object shows a file, so the dialog takes the object's stored text and
  // treats it as read from that file. A text object without a path is a mask.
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
    // Only 2, 4 and 8 have a radio button in the format dialog, so any other stored tab width
    // becomes 8.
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
  // The box's own answer comes first, and the Tab flag is added to it, so the other keys it asks
  // for are kept.
  LRESULT r = base ? CallWindowProcA(base, h, m, w, l) : DefWindowProcA(h, m, w, l);
  if (m == WM_GETDLGCODE) {
    // For WM_GETDLGCODE the lParam is null when the dialog only asks in general, and points to the
    // message when a certain key is in question. Only a Tab press without Shift is claimed, so
    // Shift+Tab still moves the focus.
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
  // If the box already has this procedure, storing it as its own base would make TextBoxProc call
  // itself without end.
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
  // These are cleared before TakeSelected, which fills them only for a selected text or table.
  g_editing = 0;
  g_selected = 0;
  g_rows = g_columns = 0;
  TakeSelected();
  // This has to follow TakeSelected and the value kept from the last opening, since both can leave
  // 2 and a table is never a mask.
  if (TableCommand()) g_kind = 1;
  const char* text = g_kind == 1 ? DtpTextCom.Text() : nullptr;
  // With no text at hand the box starts empty and OK will ask for a file name. The format comes
  // from the command's last settings, unless TakeSelected has already taken it from the object.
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
  // The message counts in dialog units, four to an average character width, so a tab width of 8
  // becomes 32.
  int stop = g_tab * 4;
  SendDlgItemMessageA(h, kEditBox, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  SendDlgItemMessageA(h, kEditBox, EM_LIMITTEXT, kEditLimit, 0);
  Edit().editDialog.Update();
  // EditOk reads this flag to tell whether the user has typed anything, so filling the box must
  // not count as a change.
  SendDlgItemMessageA(h, kEditBox, EM_SETMODIFY, FALSE, 0);
  KindChanged();
  return 1;
}

int EditKindClicked(unsigned, unsigned, long) {
  // The group's value has to be fetched first, because KindChanged decides by g_kind.
  Edit().kindGroup.Input();
  KindChanged();
  return 1;
}

int EditRead(unsigned, unsigned, long) {
  // When no file is chosen, the text in the box and g_fromFile stay as they were.
  if (!DtpTextCom.ChooseTextFile(&Edit().editDialog)) return 1;
  const char* text = DtpTextCom.Text();
  sjis::CopyBounded(g_editText, sizeof g_editText, text ? text : "");
  // Only the text box is refreshed. Updating the whole dialog would put the old variables over
  // rows and columns that are typed but not yet taken in.
  Edit().editBox.Update();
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
  // The font, colour and frame are read before the object is deleted, as the new one is built from
  // them.
  if (!CurFile || CurFile->GetExternal(&rec, g_selected) != 0 ||
      CLI_SizeExternalObject(g_selected, &x1, &y1, &x2, &y2) != 0)
    return;
  // With the corners put in order, (x1, y1) is the lower-left one, which stays in place while the
  // size changes.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  CLI_DeleteExternalObject(g_selected);
  // The frame of 10 by 10 is only a start; CLI_MoveExternalObject below gives the object its real
  // place and size.
  const LONG id = CLI_InsertExternalTextFile(0, 0, 10, 10, DtpTextCom.Path());
  if (id < 0) return;
  CLI_FormatExternalTextFile(id, FormatWord(), rec.Font, int16_t(g_tab), int16_t(rec.Color));
  double w = 0, h = 0;
  // The block's size is multiplied by the layer scale: 60 wide at scale 2 with x1 = 100 ends at x
  // = 220.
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
  // The new text has to be loaded before the cells are set again, and the old cells are dropped in
  // between so that none remain from the former text.
  CurFile->LoadExternalText(g_selected, DtpTextCom.Path());
  CurFile->DeleteExternalTableCell(g_selected);
  CurFile->SetExternalTableCell(g_selected);
}

int EditOk(unsigned, unsigned, long) {
  HWND h = EditHwnd();
  Edit().editDialog.Input();
  if (TableCommand()) g_kind = 1;
  // Both numbers or neither: 3 rows with 0 columns is refused. 0 and 0 passes for a text or a
  // table but not for a mask, which has nothing else to size it.
  const bool bothSet = g_rows >= 1 && g_columns >= 1, bothZero = g_rows == 0 && g_columns == 0;
  if (!(bothSet || (bothZero && g_kind != 2))) {
    MessageBoxA(h, "行数又は桁数を正しく入力して下さい。", "", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  DtpTextCom.SetMaskSize(int16_t(g_rows), int16_t(g_columns));
  bool done = false;
  if (g_kind == 1) {
    const size_t n = std::strlen(g_editText);
    // An empty text is not stored; the dialog just stays open.
    if (n == 0) return 1;
    char* text = DtpTextCom.ReserveText(uint16_t(n));
    if (!text) return 1;
    // The copy takes the closing zero along, so it writes n + 1 bytes into a buffer asked for with
    // n.
    std::memcpy(text, g_editText, n + 1);
    if (!g_fromFile) {
      done = DtpTextCom.SaveTextAs(&Edit().editDialog) != 0;
    } else if (SendDlgItemMessageA(h, kEditBox, EM_GETMODIFY, 0, 0)) {
      DTP_TextOverwriteDialog(&Edit().editDialog);
      // Cancel in the question returns to the open text dialog, with the typed text still in the
      // box.
      if (!DTP_ContinueFlag) return 1;
      done = DtpTextCom.WriteText() != 0;
    } else {
      done = true;  // unchanged: the file is not written again
    }
  } else {
    // A mask belongs to no file. The empty path is also what lets TakeSelected recognise it as a
    // mask when it is selected later.
    DtpTextCom.SetPath("");
    char* text = DtpTextCom.ReserveText(2);
    if (text) text[0] = '\0';
    done = true;
  }
  // A save that was cancelled or failed keeps the dialog open, and neither the selected object nor
  // the place flag is touched.
  if (!done) return 1;
  if (g_editing == 1) {
    RewriteSelectedText();
    // The object already has its place on the drawing, so the command must not ask for a frame.
    DTP_PlaceFlag = 0;
    CLI_SetEditFlag(1);
    CLI_SetUndo();
  } else if (g_editing == 2) {
    RebuildSelectedTable();
    DTP_PlaceFlag = 0;
    CLI_SetEditFlag(1);
  }
  // DTP_TextEditDialog looks at this once the dialog has ended and clears DTP_PlaceFlag without
  // it, so a new object would never be placed.
  g_accepted = true;
  Edit().editDialog.Close();
  return 1;
}

int EditCancel(unsigned, unsigned, long) {
  DTP_PlaceFlag = 0;
  Edit().editDialog.Close();
  return 1;
}

// ---- DTP_TEXT_FORMAT ----------------------------------------------------------------

INT_PTR FormatProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct FormatForm {
  C_DIALOGBOX formatDialog{232, FormatProc, "DTP_TEXT_FORMAT"};
  // The button values are the bits of the format word, so a group's variable can be joined into it
  // without conversion. The tab group is separate and holds the width itself.
  C_GROUP horizontalGroup{&formatDialog, &g_horizontal};
  C_RADIOBUTTON left{&formatDialog, &horizontalGroup, 201, 1};
  C_RADIOBUTTON centred{&formatDialog, &horizontalGroup, 202, 2};
  C_RADIOBUTTON right{&formatDialog, &horizontalGroup, 203, 4};
  C_RADIOBUTTON justified{&formatDialog, &horizontalGroup, 213, 8};
  C_GROUP verticalGroup{&formatDialog, &g_vertical};
  C_RADIOBUTTON top{&formatDialog, &verticalGroup, 204, 16};
  C_RADIOBUTTON verticalJustified{&formatDialog, &verticalGroup, 214, 128};
  C_GROUP paragraphGroup{&formatDialog, &g_paragraph};
  C_RADIOBUTTON noIndent{&formatDialog, &paragraphGroup, 207, 256};
  C_RADIOBUTTON firstIndent{&formatDialog, &paragraphGroup, 208, 512};
  C_RADIOBUTTON nextIndent{&formatDialog, &paragraphGroup, 209, 1024};
  C_GROUP wrapGroup{&formatDialog, &g_wrap};
  C_RADIOBUTTON noWrap{&formatDialog, &wrapGroup, 210, 2048};
  C_RADIOBUTTON wrapLines{&formatDialog, &wrapGroup, 211, 4096};
  C_RADIOBUTTON wrapBeside{&formatDialog, &wrapGroup, 212, 8192};
  C_GROUP tabGroup{&formatDialog, &g_tab};
  C_RADIOBUTTON tab2{&formatDialog, &tabGroup, 1012, 2};
  C_RADIOBUTTON tab4{&formatDialog, &tabGroup, 1013, 4};
  C_RADIOBUTTON tab8{&formatDialog, &tabGroup, 1014, 8};
  C_PUSHBUTTON formatOk{&formatDialog, 1};
  C_PUSHBUTTON formatCancel{&formatDialog, 2};
};
void BindFormatForm(FormatForm& c);
CLIB_FirstUse<FormatForm, BindFormatForm> Format;
INT_PTR FormatProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Format().formatDialog.DefWndProc(h, m, unsigned(w), long(l));
}

// Paragraph indents can be chosen only with left alignment, value 1. For the others the buttons
// are only disabled; g_paragraph keeps its value and still goes into the format word.
void ParagraphsFollow(int horizontal) {
  for (int id : kParagraphButtons) Enable(Format().formatDialog.Hwnd(), id, horizontal == 1);
}

int FormatOpening(unsigned, unsigned, long) {
  Format().formatDialog.Update();
  ParagraphsFollow(g_horizontal);
  return 1;
}

int HorizontalClicked(unsigned, unsigned, long) {
  int shown = g_horizontal;
  // What the buttons show, without taking it yet (Cancel keeps the value).
  const int ids[] = {201, 202, 203, 213}, values[] = {1, 2, 4, 8};
  for (int i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(Format().formatDialog.Hwnd(), ids[i]) == BST_CHECKED) shown = values[i];
  ParagraphsFollow(shown);
  return 1;
}

int FormatOk(unsigned, unsigned, long) {
  // Input moves the buttons' state into the variables, and only then can FormatWord join them. The
  // command keeps the result, and EditOpening starts the next new text from it.
  Format().formatDialog.Input();
  DtpTextCom.SetOption(FormatWord());
  DtpTextCom.SetTabWidth(int16_t(g_tab));
  Format().formatDialog.Close();
  return 1;
}

int FormatCancel(unsigned, unsigned, long) {
  // The buttons were never read into the variables, so closing is enough to drop the changes.
  Format().formatDialog.Close();
  return 1;
}

int EditFormat(unsigned, unsigned, long) {
  Format().formatDialog.Create(&Edit().editDialog);
  return 1;
}

// ---- DTP_TEXT_OVERWRITE and DTP_TEXT_LIMITOVER -------------------------------------

INT_PTR OverwriteProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct OverwriteForm {
  C_DIALOGBOX overwriteDialog{233, OverwriteProc, "DTP_TEXT_OVERWRITE"};
  C_PUSHBUTTON overwriteOk{&overwriteDialog, 1};
  C_PUSHBUTTON overwriteCancel{&overwriteDialog, 2};
  C_PUSHBUTTON saveAs{&overwriteDialog, 3};
};
void BindOverwriteForm(OverwriteForm& c);
CLIB_FirstUse<OverwriteForm, BindOverwriteForm> Overwrite;
INT_PTR OverwriteProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Overwrite().overwriteDialog.DefWndProc(h, m, unsigned(w), long(l));
}

INT_PTR LimitProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct LimitForm {
  C_DIALOGBOX limitDialog{234, LimitProc, "DTP_TEXT_LIMITOVER"};
  C_PUSHBUTTON limitOk{&limitDialog, 1};
  C_PUSHBUTTON limitCancel{&limitDialog, 2};
};
void BindLimitForm(LimitForm& c);
CLIB_FirstUse<LimitForm, BindLimitForm> Limit;
INT_PTR LimitProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Limit().limitDialog.DefWndProc(h, m, unsigned(w), long(l));
}

// Set by the handlers that end a question on purpose, but not by Cancel. Ask clears it before the
// dialog opens and reads it afterwards.
bool g_questionAnswered = false;

int OverwriteOpening(unsigned, unsigned, long) {
  DTP_ContinueFlag = 1;
  sjis::CopyBounded(g_fileText, sizeof g_fileText, DtpTextCom.Path());
  SetDlgItemTextA(Overwrite().overwriteDialog.Hwnd(), 1156, g_fileText);
  return 1;
}
int OverwriteOk(unsigned, unsigned, long) {
  g_questionAnswered = true;
  Overwrite().overwriteDialog.Close();
  return 1;
}
int OverwriteCancel(unsigned, unsigned, long) {
  DTP_ContinueFlag = 0;
  Overwrite().overwriteDialog.Close();
  return 1;
}
int OverwriteSaveAs(unsigned, unsigned, long) {
  // A save under another name that was cancelled or failed also stops the overwriting. After a
  // successful one the flag stays 1 and EditOk goes on to WriteText.
  if (!DtpTextCom.SaveTextAs(&Overwrite().overwriteDialog)) DTP_ContinueFlag = 0;
  g_questionAnswered = true;
  Overwrite().overwriteDialog.Close();
  return 1;
}

int LimitOpening(unsigned, unsigned, long) {
  DTP_ContinueFlag = 1;
  sjis::CopyBounded(g_fileText, sizeof g_fileText, DtpTextCom.Path());
  SetDlgItemTextA(Limit().limitDialog.Hwnd(), 1156, g_fileText);
  SetDlgItemTextA(Limit().limitDialog.Hwnd(), 1017, g_limitText);
  return 1;
}
int LimitOk(unsigned, unsigned, long) {
  g_questionAnswered = true;
  Limit().limitDialog.Close();
  return 1;
}
int LimitCancel(unsigned, unsigned, long) {
  DTP_ContinueFlag = 0;
  Limit().limitDialog.Close();
  return 1;
}

void BindEditForm(EditForm& c) {
  // The array is not used again: the binding is done by constructing each C_EVENT. A new control
  // that has to react needs its own row here.
  const C_EVENT bindings[] = {
      {&c.editDialog, EditOpening, unsigned(CLIB_EV_CREATE)},
      {&c.editOk, EditOk, unsigned(CLIB_EV_CLICKED)},
      {&c.editCancel, EditCancel, unsigned(CLIB_EV_CLICKED)},
      {&c.readButton, EditRead, unsigned(CLIB_EV_CLICKED)},
      {&c.formatButton, EditFormat, unsigned(CLIB_EV_CLICKED)},
      {&c.fileKind, EditKindClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.maskKind, EditKindClicked, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}
void BindFormatForm(FormatForm& c) {
  // The four alignment buttons share one handler, which keeps the indent buttons in step. The
  // other radio buttons need none, because FormatOk reads them all at once.
  const C_EVENT bindings[] = {
      {&c.formatDialog, FormatOpening, unsigned(CLIB_EV_CREATE)},
      {&c.left, HorizontalClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.centred, HorizontalClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.right, HorizontalClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.justified, HorizontalClicked, unsigned(CLIB_EV_CLICKED)},
      {&c.formatOk, FormatOk, unsigned(CLIB_EV_CLICKED)},
      {&c.formatCancel, FormatCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}
void BindOverwriteForm(OverwriteForm& c) {
  const C_EVENT bindings[] = {
      {&c.overwriteDialog, OverwriteOpening, unsigned(CLIB_EV_CREATE)},
      {&c.overwriteOk, OverwriteOk, unsigned(CLIB_EV_CLICKED)},
      {&c.overwriteCancel, OverwriteCancel, unsigned(CLIB_EV_CLICKED)},
      {&c.saveAs, OverwriteSaveAs, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}
void BindLimitForm(LimitForm& c) {
  const C_EVENT bindings[] = {
      {&c.limitDialog, LimitOpening, unsigned(CLIB_EV_CREATE)},
      {&c.limitOk, LimitOk, unsigned(CLIB_EV_CLICKED)},
      {&c.limitCancel, LimitCancel, unsigned(CLIB_EV_CLICKED)},
  };
  (void)bindings;
}

// A question dialog that did not end by one of its buttons (its title bar,
// or one that could not be shown) stops what it asked about.
int Ask(C_DIALOGBOX& dialog, C_WINDOW* parent) {
  // Both flags are set anew for each question, so an earlier answer cannot count for this one. An
  // unanswered question ends as 0 even though the opening handler set DTP_ContinueFlag to 1.
  g_questionAnswered = false;
  DTP_ContinueFlag = 1;
  const int ran = parent ? dialog.Create(parent) : dialog.Create();
  if (!g_questionAnswered) DTP_ContinueFlag = 0;
  return ran;
}

}  // namespace

int DTP_TextEditDialog(C_WINDOW* parent) {
  // Cleared before each opening, since only EditOk sets it and an earlier OK would otherwise still
  // count.
  g_accepted = false;
  DTP_PlaceFlag = 1;
  const int ran = parent ? Edit().editDialog.Create(parent) : Edit().editDialog.Create();
  // Whatever ended the dialog but OK places nothing.
  if (!g_accepted) DTP_PlaceFlag = 0;
  return ran;
}

int DTP_TextOverwriteDialog(C_WINDOW* parent) { return Ask(Overwrite().overwriteDialog, parent); }
int DTP_TextLimitOverDialog(C_WINDOW* parent) { return Ask(Limit().limitDialog, parent); }
