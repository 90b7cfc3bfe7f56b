/*
 * Edits the personal box on a working copy: opening the page copies the shell's slot records into
 * the page state, the controls change that copy, and OK carries it to the shell, the profile
 * section and the box. Messages enter through DialogProc, which tries PageProc before the class
 * library. The handlers share the current group, command and slot, and slot edits end by dropping
 * the selection and laying the buttons out again. Slot pictures belong to the page and are freed
 * when its window is destroyed or the page is reset.
 */
#include "core/dialogs/personalpage.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/classlib/event.h"
#include "core/api/cmdrecords.h"
#include "core/commands/partsplace.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/classlib/dialog.h"
#include "core/classlib/file.h"
#include "core/classlib/input.h"
#include "core/database/custmdata.h"
#include "core/dialogs/personaldlgs.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

namespace {

enum : int {
  kGroupList = 1000,
  kCommandList = 1001,
  kGridMark = 1124,
  // Slot button k has the id 721 + k, so forty slots take 721 to 760; other control ids must stay
  // out of that range.
  kFirstSlot = 721,
  kAdd = 1122,
  kRemove = 1123,
  kPrompt = 1145,
  kBalloon = 1144,
  kParams = 1143,
  kParamFile = 1002,
  kIconChange = 1005,
  kStore = 1146,
  kDefaults = 1010,
  kRefresh = 90,  // posted by a paint: lay the slot buttons out again
};
constexpr int kSlots = kPersonalSlots;
constexpr int kButtonSize = 24;  // the tool bar's button
constexpr int kImageSize = 16;   // the tool bar's button image
constexpr int kMissingPicture = 169;
// Ids from here up are saved by name instead of by number, see DLG_WritePersonalSection.
constexpr int kFirstCopyId = 6000;  // commands registered at run time
constexpr const char kSection[] = "Personal";

// The groups the page offers, in list order.
constexpr int kGroups[10] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11};
// Entries no slot may take (laid out by hand, in rows of four).
// clang-format off
const char* const kExcluded[] = {"新規作成",          "開く",        "閉じる",     "ﾌｧｲﾙ入出力",
                                 "削除",              "終了",        "登録/ｸﾞﾙｰﾌﾟ部品ﾗｲﾌﾞﾗﾘ", "登録/部品ﾗｲﾌﾞﾗﾘ",
                                 "登録/建具部品登録", "部品配置",    "プラス１",   "並べて表示",
                                 "重ねて表示",        "ｻｰﾊﾞ上ﾌｧｲﾙを開く"};
// clang-format on

struct DefaultSlot {
  // Slots count from 1 here, while the page's arrays count from 0. The command also serves as the
  // icon id, and the type decides which texts can be edited.
  int slot, command, type;
  const char *prompt, *balloon, *params;
};
const DefaultSlot kDefaultSlots[] = {
    {1, 1404, 1, "平面系流し台の部品ﾗｲﾌﾞﾗﾘを開きます", "平面流し台", "PNagashi.kmp"},
    {2, 1406, 1, "平面系調理台の部品ﾗｲﾌﾞﾗﾘを開きます", "平面調理台", "PCyouri.kmp"},
    {3, 1405, 1, "平面系ｶﾞｽ台の部品ﾗｲﾌﾞﾗﾘを開きます", "平面ｶﾞｽ台", "PGus.kmp"},
    {4, 1402, 1, "平面系洗面・化粧台の部品ﾗｲﾌﾞﾗﾘを開きます", "平面洗面・化粧台", "PSenmen.kmp"},
    {5, 1407, 1, "平面系ﾕﾆｯﾄﾊﾞｽの部品ﾗｲﾌﾞﾗﾘを開きます", "平面ﾕﾆｯﾄﾊﾞｽ", "PUnit.kmp"},
    {6, 1400, 1, "平面系大便器の部品ﾗｲﾌﾞﾗﾘを開きます", "平面大便器", "PDaiben.kmp"},
    {7, 1401, 1, "平面系小便器の部品ﾗｲﾌﾞﾗﾘを開きます", "平面小便器", "PSyoben.kmp"},
    {11, 801, 0, "", "", ""},
    {12, 805, 0, "", "", ""},
    {13, 802, 0, "", "", ""},
    {14, 716, 0, "", "", ""},
    {15, 717, 0, "", "", ""},
};

// Texts typed for a slot whose command is a registered (plug-in) command:
// they reach that command's record at OK, the parameter whole.
struct PluginTexts {
  std::string prompt, tip, param;
};

// Everything the open page knows. The three positions are -1 when nothing is chosen, and handlers
// test them before using them as an index.
struct PageState {
  HWND page = nullptr;
  HWND buttons[kSlots] = {};
  // Owned by the page: LayOutSlots deletes a picture when it replaces it, ReleaseImages deletes
  // the rest.
  HBITMAP images[kSlots] = {};
  std::string imageKeys[kSlots];  // what each button's image was made from
  // Changes made here stay on the page until DLG_PersonalPageOk copies the array to the shell.
  CAD_UserCommandStruct slots[kSlots] = {};
  std::vector<CAD_CustmCommandStruct> lists[10];
  int group = -1;    // index into kGroups, -1 none
  int command = -1;  // position in the current list
  int slot = -1;     // 0 to 39
  char prompt[81] = "", balloon[31] = "", params[129] = "", iconFile[kSlotIconFileSize] = "";
  // Keyed by command id, so two slots with the same command share one entry and the texts stored
  // last win.
  std::map<uint32_t, PluginTexts> pluginTexts;
  std::map<int, HBITMAP> commandImages;  // the command list's pictures by id
  bool refreshPosted = false;
};
// Made when the page first opens: at namespace scope its records were six
// pages written at every program's start.
PageState& Page() {
  static PageState page;
  return page;
}
std::string g_paramFolder;  // kept across showings
C_FILE g_paramChooser;

void Bounded(char* field, size_t size, const char* text) { sjis::CopyBounded(field, size, text ? text : ""); }

// The whole name must match byte for byte; a longer name that merely contains an entry is still
// offered.
bool Excluded(const char* name) {
  for (const char* x : kExcluded)
    if (std::strcmp(name, x) == 0) return true;
  return false;
}

// ---- Pictures ---------------------------------------------------------------

// The bitmap a command shows: its menu icon from the module that holds it,
// or the picture of a missing one. The caller deletes it.
HBITMAP CommandBitmap(int id) {
  const char* icon = API_MenuIcon(unsigned(id));
  const char* name = icon ? icon : MAKEINTRESOURCEA(kMissingPicture);
  HINSTANCE module = App.Instance(RT_BITMAP, name);
  if (!module) {
    name = MAKEINTRESOURCEA(kMissingPicture);
    module = App.Instance(RT_BITMAP, name);
  }
  return module ? LoadBitmapA(module, name) : nullptr;
}

// The bitmap stays the cache's property and must not be deleted by the caller, unlike that of
// CommandBitmap. A null result is cached too, so a command without a picture is not searched for
// at each redraw.
HBITMAP CachedCommandBitmap(int id) {
  auto it = Page().commandImages.find(id);
  if (it != Page().commandImages.end()) return it->second;
  HBITMAP b = CommandBitmap(id);
  Page().commandImages[id] = b;
  return b;
}

// A slot's picture: its icon file's, else its command's; none for an empty
// slot.
HBITMAP SlotImage(const CAD_UserCommandStruct& s) {
  // An icon file that gives no image falls through to the command's picture. Either way the caller
  // owns the bitmap.
  if (s.Bitmap[0])
    if (HBITMAP b = API_SlotFileImage(s.Bitmap)) return b;
  return s.CommandId ? CommandBitmap(s.IconId ? s.IconId : s.CommandId) : nullptr;
}

// Joins all that decides a slot's picture: command 1404 with icon 1404 and no file gives
// "1404|1404|". Anything new that affects SlotImage has to enter this key, or the button keeps its
// old picture.
std::string ImageKey(const CAD_UserCommandStruct& s) {
  return std::to_string(s.CommandId) + "|" + std::to_string(s.IconId) + "|" + s.Bitmap;
}

// The buttons placed on the grid from the mark's corner and given their
// pictures. Only what changed is touched: a button moved or given a new
// image repaints the page, and the page's paint asks for this again.
void LayOutSlots() {
  HWND mark = GetDlgItem(Page().page, kGridMark);
  if (!mark) return;
  RECT m{};
  GetWindowRect(mark, &m);
  // The mark's rectangle comes in screen coordinates, but MoveWindow on a child needs the page's
  // own.
  MapWindowPoints(nullptr, Page().page, reinterpret_cast<POINT*>(&m), 2);
  // The cell is 24 * 0.88 = 21.12, cut to 21 pixels. With five buttons to a row, k = 7 lands in
  // column 2 of row 1, 42 to the right of the corner and 21 below it.
  const int cell = int(kButtonSize * 0.88);
  const int left = m.left, top = int(m.top * 0.5);
  for (int k = 0; k < kSlots; ++k) {
    HWND b = Page().buttons[k];
    if (!b) continue;
    RECT want{left + cell * (k % 5), top + cell * (k / 5), 0, 0};
    want.right = want.left + cell;
    want.bottom = want.top + cell;
    RECT now{};
    GetWindowRect(b, &now);
    MapWindowPoints(nullptr, Page().page, reinterpret_cast<POINT*>(&now), 2);
    // An unconditional move would repaint the page, whose paint posts the next refresh, and so on
    // without end.
    if (!EqualRect(&now, &want)) MoveWindow(b, want.left, want.top, cell, cell, TRUE);
    const std::string key = ImageKey(Page().slots[k]);
    // An equal key is enough only when the picture exists or the slot is empty; a used slot whose
    // picture could not be made is tried again.
    if (key == Page().imageKeys[k] && (Page().images[k] || !Page().slots[k].CommandId)) continue;
    HBITMAP image = SlotImage(Page().slots[k]);
    SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    // The button already shows the new picture here, so the old handle is no longer in use when it
    // is deleted.
    if (Page().images[k] && Page().images[k] != image) DeleteObject(Page().images[k]);
    Page().images[k] = image;
    Page().imageKeys[k] = key;
  }
}

// ---- Controls -----------------------------------------------------------------

void Enable(int id, bool on) { EnableWindow(GetDlgItem(Page().page, id), on ? TRUE : FALSE); }

void WriteFields() {
  SetDlgItemTextA(Page().page, kPrompt, Page().prompt);
  SetDlgItemTextA(Page().page, kBalloon, Page().balloon);
  SetDlgItemTextA(Page().page, kParams, Page().params);
}

// Shell type 1 uses push-like radio buttons, which stay down by their check mark; plain push
// buttons are held down by their state. The choice must match the style Init creates them with. A
// position outside the grid is ignored.
void ShowSelected(int k, bool on) {
  HWND b = k >= 0 && k < kSlots ? Page().buttons[k] : nullptr;
  if (!b) return;
  if (APP_ShellType == 1)
    SendMessageA(b, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  else
    SendMessageA(b, BM_SETSTATE, on ? TRUE : FALSE, 0);
}

// Empties the buffers only; the controls change at the next WriteFields.
void ClearTexts() { Page().prompt[0] = Page().balloon[0] = Page().params[0] = Page().iconFile[0] = '\0'; }

// Slot 1 to 40 selected, 0 none.
void SelectSlot(int n) {
  // All buttons are released first, so at most one stays down. With n = 0 the text buffers are
  // left alone, and a caller that wants empty fields clears them beforehand.
  for (int k = 0; k < kSlots; ++k) ShowSelected(k, false);
  Page().slot = -1;
  if (n >= 1 && n <= kSlots) {
    Page().slot = n - 1;
    ShowSelected(Page().slot, true);
    const CAD_UserCommandStruct& s = Page().slots[Page().slot];
    Bounded(Page().prompt, sizeof Page().prompt, s.Prompt);
    Bounded(Page().balloon, sizeof Page().balloon, s.Balloon);
    Bounded(Page().params, sizeof Page().params, s.Params);
    Bounded(Page().iconFile, sizeof Page().iconFile, s.Bitmap);
  }
  // Focus moves away before the controls are switched, since disabling the focused one would leave
  // the keyboard without a target.
  SetFocus(GetDlgItem(Page().page, kGroupList));
  const CAD_UserCommandStruct* s = Page().slot >= 0 ? &Page().slots[Page().slot] : nullptr;
  const bool used = s && s->CommandId != 0;
  Enable(kRemove, used);
  Enable(kIconChange, used);
  // Type 0 locks all texts, any other type opens prompt and balloon, and only type 2 opens the
  // parameter as well. A default slot of type 1 thus lets its balloon be edited but not its file.
  Enable(kPrompt, s && s->Type != 0);
  Enable(kBalloon, s && s->Type != 0);
  Enable(kStore, s && s->Type != 0);
  Enable(kParams, s && s->Type == 2);
  Enable(kParamFile, s && s->Type == 2);
  Enable(kAdd, s && Page().command >= 0);
  WriteFields();
}

void Deselect() {
  Page().slot = -1;
  // Must come before SelectSlot, which writes the buffers into the fields.
  ClearTexts();
  SelectSlot(0);
  LayOutSlots();
}

// The commands of the group, less the ones no slot may take.
void BuildLists() {
  // Starts from empty lists, so showing the page again does not double the entries. Commands of a
  // group not in kGroups land in no list.
  for (auto& l : Page().lists) l.clear();
  for (const CAD_CustmCommandStruct& c : CustmData.Commands()) {
    if (!c.Id || Excluded(c.Name)) continue;
    for (int i = 0; i < 10; ++i) {
      if (c.Group != kGroups[i]) continue;
      if (kGroups[i] == 11 && (c.Id == 1217 || c.Id == 1218 || c.Id == 1219)) continue;
      Page().lists[i].push_back(c);
    }
  }
}

void ChangeGroup(int index) {
  // Choosing the group already shown does nothing and keeps the selection. Init therefore sets the
  // group to -1 before asking for 0, or the list might stay unfilled.
  if (index < 0 || index >= 10 || index == Page().group) return;
  Page().group = index;
  HWND list = GetDlgItem(Page().page, kCommandList);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  Page().command = -1;
  for (int k = 0; k < kSlots; ++k) ShowSelected(k, false);
  Page().slot = -1;
  for (const CAD_CustmCommandStruct& c : Page().lists[index]) {
    // A skipped entry makes list positions differ from those in lists[index], so each item carries
    // its command id as item data, and Add and the drawing code read it from there.
    if (std::strcmp(c.Name, "ｺﾏﾝﾄﾞﾄｸﾞﾙ") == 0) continue;
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.Name));
    if (at >= 0) SendMessageA(list, LB_SETITEMDATA, WPARAM(at), LPARAM(c.Id));
  }
  Enable(kAdd, false);
  Enable(kRemove, false);
  WriteFields();
}

void SelectCommand() {
  const LRESULT at = SendDlgItemMessageA(Page().page, kCommandList, LB_GETCURSEL, 0, 0);
  // With no selection the list box answers with a negative value, stored as -1.
  Page().command = at >= 0 ? int(at) : -1;
  Enable(kAdd, Page().slot >= 0 && Page().command >= 0);
}

// Replaces the three texts with the command's own. Init calls this as well, so a used slot opens
// with its command's current texts, not with those in its record.
void FillFromCommand(CAD_UserCommandStruct& s, int id) {
  char p[81] = "", t[31] = "", a[81] = "";
  API_CommandMessage(id, p, t, a);
  Bounded(s.Prompt, sizeof s.Prompt, p);
  Bounded(s.Balloon, sizeof s.Balloon, t);
  Bounded(s.Params, sizeof s.Params, a);
}

// ---- Handlers -------------------------------------------------------------------

INT_PTR CALLBACK PageProc(HWND h, UINT m, WPARAM w, LPARAM l);
INT_PTR CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l);
// The dialog's controls, made at its first use.
struct DialogForm {
  C_DIALOGBOX dialog{31206, DialogProc, "CUST_PERSONALBOX"};
};
void BindDialogForm(DialogForm&) {}
CLIB_FirstUse<DialogForm, BindDialogForm> DialogBox;

C_WINDOW* Owner() { return &DialogBox().dialog; }

void Add() {
  if (Page().slot < 0 || Page().command < 0) return;
  CAD_UserCommandStruct& at = Page().slots[Page().slot];
  // A free slot is filled without a question.
  int answer = kSlotOverwrite;
  if (at.CommandId) answer = DLG_AskSlotOverwrite(Owner());
  // Inserting shifts the chosen slot and all after it by one, and the record in the last slot
  // drops out. If that one is in use the user must agree, and any answer but yes cancels the whole
  // step. For index 4 the move covers 40 - 1 - 4 = 35 records; they overlap, hence memmove.
  if (answer == kSlotInsert) {
    if (Page().slots[kSlots - 1].CommandId &&
        Owner()->QuestionYN(
            "ﾊﾟｰｿﾅﾙﾎﾞｯｸｽの最後尾に既にｱｲｺﾝが登録されています。挿入すると最後尾のｱｲｺﾝが消えてしまいます。"
            "よろしいですか？",
            1, nullptr) != IDYES)
      answer = kSlotCancel;
    else
      std::memmove(&Page().slots[Page().slot + 1], &Page().slots[Page().slot],
                   sizeof(CAD_UserCommandStruct) * size_t(kSlots - 1 - Page().slot));
  }
  if (answer != kSlotCancel) {
    const int id = int(SendDlgItemMessageA(Page().page, kCommandList, LB_GETITEMDATA, WPARAM(Page().command), 0));
    CAD_UserCommandStruct s{};
    s.Type = 0;
    FillFromCommand(s, id);
    s.CommandId = s.IconId = id;
    // After an insert this place still holds the record that was also copied to the next one, so
    // writing over it loses nothing.
    at = s;
  }
  Deselect();
}

void Remove() {
  if (Page().slot < 0) return;
  // Yes closes the gap, any other answer leaves an empty slot in place; the icon is removed in
  // both cases.
  if (Owner()->QuestionYN("削除するｱｲｺﾝより後ろのｱｲｺﾝを前に詰めますか？", 1, nullptr) == IDYES) {
    std::memmove(&Page().slots[Page().slot], &Page().slots[Page().slot + 1],
                 sizeof(CAD_UserCommandStruct) * size_t(kSlots - 1 - Page().slot));
    // The shift leaves the last record standing twice, so its final copy is emptied. When the last
    // slot itself is removed, nothing moves and this alone clears it.
    Page().slots[kSlots - 1] = CAD_UserCommandStruct{};
  } else {
    Page().slots[Page().slot] = CAD_UserCommandStruct{};
  }
  Deselect();
}

void StoreTexts() {
  if (Page().slot >= 0) {
    GetDlgItemTextA(Page().page, kPrompt, Page().prompt, sizeof Page().prompt);
    GetDlgItemTextA(Page().page, kBalloon, Page().balloon, sizeof Page().balloon);
    GetDlgItemTextA(Page().page, kParams, Page().params, sizeof Page().params);
    CAD_UserCommandStruct& s = Page().slots[Page().slot];
    Bounded(s.Prompt, sizeof s.Prompt, Page().prompt);
    Bounded(s.Balloon, sizeof s.Balloon, Page().balloon);
    Bounded(s.Params, sizeof s.Params, Page().params);
    // A registered command takes the texts too, its parameter whole; at OK,
    // so that Cancel leaves it as it was.
    if (s.CommandId > 0 && API_PluginCommand(unsigned(s.CommandId)))
      Page().pluginTexts[uint32_t(s.CommandId)] = PluginTexts{Page().prompt, Page().balloon, Page().params};
  }
  SelectSlot(0);
  LayOutSlots();
}

void ChooseParamFile() {
  Ime.Close();
  g_paramChooser.Directory(g_paramFolder.c_str());
  g_paramChooser.File("");
  g_paramChooser.FileFilter("すべてのﾌｧｲﾙ(*.*)|*.*|", 1);
  g_paramChooser.OpenTitle("ﾊﾟﾗﾒﾀの選択");
  g_paramChooser.OpenFlags(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  if (!g_paramChooser.OpenDialog(Owner(), 0)) return;
  Bounded(Page().params, sizeof Page().params, g_paramChooser.FileName());
  g_paramFolder = g_paramChooser.Directory() ? g_paramChooser.Directory() : "";
  // Only the buffer and the field change; the slot takes the parameter when the texts are stored.
  SetDlgItemTextA(Page().page, kParams, Page().params);
}

void ChangeIcon() {
  // Held in a local across the modal chooser, so the result goes to the slot it was opened for.
  const int kept = Page().slot;
  if (kept >= 0 && DLG_ChooseSlotIcon(Owner(), Page().iconFile) == 1) {
    Page().slot = kept;
    // The file goes straight into the record without the store button. It is part of the image
    // key, so the layout below makes the new picture.
    Bounded(Page().slots[kept].Bitmap, sizeof Page().slots[kept].Bitmap, Page().iconFile);
  }
  SelectSlot(0);
  LayOutSlots();
}

void Defaults() {
  // Slots the table does not name, such as 8 to 10, end up empty. This touches the working copy
  // only, so Cancel still brings the old box back.
  for (CAD_UserCommandStruct& s : Page().slots) s = CAD_UserCommandStruct{};
  for (const DefaultSlot& d : kDefaultSlots) {
    CAD_UserCommandStruct& s = Page().slots[d.slot - 1];
    s.CommandId = s.IconId = d.command;
    s.Type = d.type;
    Bounded(s.Prompt, sizeof s.Prompt, d.prompt);
    Bounded(s.Balloon, sizeof s.Balloon, d.balloon);
    Bounded(s.Params, sizeof s.Params, d.params);
  }
  Deselect();
}

void DrawCommandItem(const DRAWITEMSTRUCT& di) {
  // An empty owner-drawn list that gets the focus sends item -1, for which there is nothing to
  // draw.
  if (int(di.itemID) < 0) return;
  HDC dc = di.hDC;
  const bool selected = (di.itemState & ODS_SELECTED) != 0;
  RECT r = di.rcItem;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  char name[64] = "";
  SendMessageA(di.hwndItem, LB_GETTEXT, di.itemID, reinterpret_cast<LPARAM>(name));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
  TextOutA(dc, r.left + 3, r.top + 6, name, int(std::strlen(name)));
  if (HBITMAP b = CachedCommandBitmap(int(di.itemData))) {
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, b);
    // The picture sits 3 pixels from the right edge and is centred in height: a 24-pixel row
    // leaves (24 - 16) / 2 = 4 above it.
    const int x = r.right - 3 - kImageSize, y = r.top + (r.bottom - r.top - kImageSize) / 2;
    StretchBlt(dc, x, y, kImageSize, kImageSize, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // Taking the cached bitmap out lets the next drawing select it again, as a bitmap fits into
    // one device context at a time.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
}

void Init(HWND page) {
  // Comes first because the helpers called below find their controls through this handle.
  Page().page = page;
  // 2. The slot buttons.
  const DWORD kind = APP_ShellType == 1 ? DWORD(BS_AUTORADIOBUTTON | BS_PUSHLIKE) : DWORD(BS_PUSHBUTTON);
  HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(page, GWLP_HINSTANCE));
  // The buttons are created without size; LayOutSlots gives them their place and picture once the
  // slots are loaded.
  for (int k = 0; k < kSlots; ++k)
    Page().buttons[k] = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_BITMAP | kind, 0, 0, 0, 0, page,
                                        reinterpret_cast<HMENU>(intptr_t(kFirstSlot + k)), module, nullptr);
  // 3. and 4.
  BuildLists();
  SendDlgItemMessageA(page, kCommandList, LB_SETITEMHEIGHT, 0, std::max(kButtonSize, kImageSize + 1));
  // 5.
  HWND groups = GetDlgItem(page, kGroupList);
  SendMessageA(groups, CB_RESETCONTENT, 0, 0);
  for (int id : kGroups) {
    CAD_CustmGroupStruct grp{};
    CustmData.GetGroup(id, &grp);
    const LRESULT at = SendMessageA(groups, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(grp.Name));
    if (at >= 0) SendMessageA(groups, CB_SETITEMDATA, WPARAM(at), LPARAM(id));
  }
  SendMessageA(groups, CB_SETCURSEL, 0, 0);
  Page().group = -1;
  ChangeGroup(0);
  // 6.
  std::memcpy(Page().slots, API_UserCommands(), sizeof Page().slots);
  for (CAD_UserCommandStruct& s : Page().slots)
    if (s.CommandId)
      FillFromCommand(s, s.CommandId);
    else
      s.Prompt[0] = s.Balloon[0] = s.Params[0] = '\0';
  // 7. and 8.
  SendDlgItemMessageA(page, kPrompt, EM_LIMITTEXT, 80, 0);
  SendDlgItemMessageA(page, kBalloon, EM_LIMITTEXT, 30, 0);
  SendDlgItemMessageA(page, kParams, EM_LIMITTEXT, 128, 0);
  LayOutSlots();
  Page().command = -1;
  ClearTexts();
  SelectSlot(0);
  for (int id : {int(kAdd), int(kRemove), int(kPrompt), int(kBalloon), int(kParams), int(kIconChange), int(kParamFile),
                 int(kStore)})
    Enable(id, false);
}

// Runs from WM_DESTROY and again from the reset; cleared handles make the second pass harmless.
// Each button still alive lets go of its picture before the bitmap is deleted.
void ReleaseImages() {
  for (int k = 0; k < kSlots; ++k) {
    if (Page().buttons[k] && IsWindow(Page().buttons[k])) SendMessageA(Page().buttons[k], BM_SETIMAGE, IMAGE_BITMAP, 0);
    if (Page().images[k]) DeleteObject(Page().images[k]);
    Page().images[k] = nullptr;
    Page().imageKeys[k].clear();
    Page().buttons[k] = nullptr;
  }
  for (auto& c : Page().commandImages)
    if (c.second) DeleteObject(c.second);
  Page().commandImages.clear();
}

bool FieldFocused() {
  HWND f = GetFocus();
  return f && (f == GetDlgItem(Page().page, kPrompt) || f == GetDlgItem(Page().page, kBalloon) ||
               f == GetDlgItem(Page().page, kParams));
}

INT_PTR CALLBACK PageProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    // FALSE tells the dialog manager to leave the focus where Init put it.
    case WM_INITDIALOG: Init(h); return FALSE;
    case WM_PAINT:
      // Once a paint has asked, until the refresh has run.
      if (!Page().refreshPosted) {
        // Paints that arrive before the refresh runs post nothing more. The layout is posted
        // because moving buttons inside a paint would ask for further painting.
        Page().refreshPosted = true;
        PostMessageA(h, WM_COMMAND, kRefresh, 0);
      }
      return FALSE;
    case WM_MEASUREITEM:
      // Windows sends this while it creates the list, before WM_INITDIALOG, so it must not depend
      // on anything Init sets up.
      if (w == kCommandList && l) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = UINT(std::max(kButtonSize, kImageSize + 1));
        return TRUE;
      }
      return FALSE;
    case WM_DRAWITEM:
      if (w == kCommandList && l) {
        DrawCommandItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY: ReleaseImages(); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(w), code = HIWORD(w);
      if (id == kRefresh && l == 0) {
        // Cleared before the focus test, so a refresh given up while the user types does not block
        // later ones. Going on would pull the focus out of the text field.
        Page().refreshPosted = false;
        if (FieldFocused()) return TRUE;
        LayOutSlots();
        SetFocus(GetDlgItem(h, kGroupList));
        return TRUE;
      }
      if (id >= kFirstSlot && id < kFirstSlot + kSlots && (code == BN_CLICKED || code == 0)) {
        SelectSlot(id - kFirstSlot + 1);
        return TRUE;
      }
      if (id == kGroupList && code == CBN_SELCHANGE) {
        ChangeGroup(int(SendDlgItemMessageA(h, kGroupList, CB_GETCURSEL, 0, 0)));
        return TRUE;
      }
      if (id == kCommandList && code == LBN_SELCHANGE) {
        SelectCommand();
        return TRUE;
      }
      if (code != BN_CLICKED) return FALSE;
      switch (id) {
        case kAdd: Add(); return TRUE;
        case kRemove: Remove(); return TRUE;
        case kStore: StoreTexts(); return TRUE;
        case kParamFile: ChooseParamFile(); return TRUE;
        case kIconChange: ChangeIcon(); return TRUE;
        case kDefaults: Defaults(); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

// The page's own handling first, then the class library's.
INT_PTR CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  const INT_PTR r = PageProc(h, m, w, l);
  // The library sees these two messages whatever the page returned, and the page's result still
  // goes back to Windows. Other messages reach the library only if the page left them unhandled.
  if (m == WM_INITDIALOG || m == WM_DESTROY) {
    DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
    return r;
  }
  if (r) return r;
  return DialogBox().dialog.DefWndProc(h, m, unsigned(w), long(l));
}

// ---- The section ------------------------------------------------------------------

// The keys of the section to set, written in one rewrite of the file, and
// the ones to remove (only those there now).
struct SectionKeys {
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> gone;
  // A null value asks for removal. The odd default "\x01" tells a key that is absent from one that
  // is there with an empty value, and only keys that exist are queued.
  void Put(const std::string& key, const char* value) {
    if (value)
      set.emplace_back(key, value);
    else if (std::strcmp(CustmData.GetProfileString(kSection, key.c_str(), "\x01"), "\x01") != 0)
      gone.push_back(key);
  }
};

}  // namespace

void DLG_WritePersonalSection(const CAD_UserCommandStruct* slots) {
  if (!slots) return;
  SectionKeys keys;
  auto SetKey = [&keys](const std::string& key, const char* value) { keys.Put(key, value); };
  for (int n = 1; n <= kSlots; ++n) {
    const CAD_UserCommandStruct& s = slots[n - 1];
    // Builds the slot's key from its number counted from 1: "no" for the third slot gives
    // "user3_no".
    auto key = [n](const char* what) {
      char k[32];
      std::snprintf(k, sizeof k, "user%d_%s", n, what);
      return std::string(k);
    };
    const bool used = s.CommandId != 0;
    const bool copy = s.CommandId >= kFirstCopyId;
    char number[16];
    std::snprintf(number, sizeof number, "%hd", int16_t(s.CommandId));
    // Exactly one of "no" and "name" remains for a used slot: command 1404 keeps its number and
    // loses the name, 6000 or above the reverse. An empty slot loses both.
    SetKey(key("no").c_str(), used && !copy ? number : nullptr);
    // A name left from an earlier slot would make a later start read this
    // one as a copy of its command.
    SetKey(key("name").c_str(), used && copy ? s.Name : nullptr);
    std::snprintf(number, sizeof number, "%hd", int16_t(s.Type));
    SetKey(key("type").c_str(), used ? number : nullptr);
    if (used) SetKey(key("bmp").c_str(), s.Bitmap[0] ? s.Bitmap : nullptr);
    // Texts left from an earlier slot would be read as this one's.
    const bool texts = used && s.Type != 0;
    SetKey(key("prompt").c_str(), texts ? s.Prompt : nullptr);
    SetKey(key("baloon").c_str(), texts ? s.Balloon : nullptr);
    SetKey(key("params").c_str(), texts ? s.Params : nullptr);
  }
  CustmData.WriteProfileKeys(kSection, keys.set);
  for (const std::string& k : keys.gone) CustmData.DeleteProfileKey(kSection, k.c_str());
}

void DLG_PersonalPageReset() {
  // Destroying the window already releases the pictures through WM_DESTROY; the call below covers
  // a window that went away earlier. Plug-in texts not confirmed by OK are dropped.
  if (Page().page && IsWindow(Page().page)) DestroyWindow(Page().page);
  ReleaseImages();
  Page().page = nullptr;
  Page().pluginTexts.clear();
  Page().refreshPosted = false;
}

// Tests the window too, as the stored handle outlives it until the reset.
HWND DLG_PersonalPage() { return Page().page && IsWindow(Page().page) ? Page().page : nullptr; }

C_DIALOGBOX& DLG_PersonalPageDialog() { return DialogBox().dialog; }
INT_PTR CALLBACK DLG_PersonalPageProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DialogProc(h, m, w, l); }

int DLG_PersonalPageOk() {
  // Without an open page there is no working copy to apply, so nothing is written.
  if (!DLG_PersonalPage()) return 0;
  // Asked before the records change and handed back at the end, so the rebuilt box keeps its
  // visibility.
  const int boxShown = API_PersonalBoxShown();
  // The slots replace the shell's records; the commands that need their
  // own record (the parts library's) get it now, as a start would give it.
  CAD_UserCommandStruct* shell = API_UserCommands();
  std::memcpy(shell, Page().slots, sizeof Page().slots);
  // An entry whose command no longer has a record is passed over.
  for (const auto& t : Page().pluginTexts)
    if (CAD_PluginCommandStruct* c = API_PluginCommand(t.first)) {
      Bounded(c->Prompt, sizeof c->Prompt, t.second.prompt.c_str());
      Bounded(c->ToolTip, sizeof c->ToolTip, t.second.tip.c_str());
      Bounded(c->Param, sizeof c->Param, t.second.param.c_str());
    }
  for (int n = 1; n <= kSlots; ++n) {
    CAD_UserCommandStruct& s = shell[n - 1];
    if (s.CommandId >= kFirstPartsButton && s.CommandId <= kLastPartsButton)
      API_AddCommand(unsigned(s.CommandId), 1, &PartsPlaceCom, s.Prompt, s.Balloon, s.Params);
    // Done for empty slots as well, with id 0, so that the box does not keep an icon that was
    // removed.
    API_SetPersonalBoxIcon(n, s.CommandId, s.IconId);
  }
  DLG_WritePersonalSection(shell);
  API_UpdateMenuMask(0);
  API_UpdateMenuMask(1);
  API_ResetPersonalBox(boxShown);
  // These texts are delivered, so a second OK on the same page sends only what was stored since.
  Page().pluginTexts.clear();
  return 1;
}
