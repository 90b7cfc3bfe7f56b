/*
 * Runs the personal toolbar box: reads its slots from the settings, turns them into commands and
 * pictures, and pages through them when the docked box does not fit. Loading fills the slots and
 * the button table; refreshing maps that table to button positions and draws pictures from a cache
 * in ShellControl; the layout measures what fits and puts arrow buttons over the refreshed ones;
 * an arrow changes the page and forces a new layout. The slots and the button table share one
 * index, the button number less one, and g_paging carries the page and the measured fit between
 * these steps.
 */
#include "core/shell/personal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "core/classlib/app.h"
#include "core/classlib/bmpfile.h"
#include "core/classlib/mainwnd.h"
#include "core/api/drawcom.h"
#include "core/commands/partsplace.h"
#include "core/database/cmdlog.h"
#include "core/database/custmdata.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/menus.h"
#include "core/shell/shell.h"
#include "core/shell/shellcontrol.h"
#include "core/shell/toolbars.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/icons.h"

namespace {

// Shown for a button without a command; the next one stands in for a bitmap resource that cannot
// be found.
constexpr int kEmptyPicture = 170;
constexpr int kMissingPicture = 169;
constexpr int kEmptyButton = 99;
const char kSection[] = "Personal";

CAD_UserCommandStruct g_slots[kPersonalSlots];
// Command numbers go up to 65535 but are stored signed, so readers cast to uint16_t: 40000 is held
// as -25536 and reads back as 40000.
struct ButtonEntry {
  int16_t Command;
  int16_t Icon;
};
ButtonEntry g_buttons[kPersonalSlots];
APP_PersonalPaging g_paging;
int g_layoutDepth = 0;  // the layout runs the frame's layout once more inside itself

void Bounded(char* field, size_t size, const char* text) { sjis::CopyBounded(field, size, text ? text : ""); }

// An id the button table can hold (16 bits); anything else names no command.
int CommandIdOf(int value) { return value > 0 && value <= 0xFFFF ? value : 0; }


// ----- The settings file's section ---------------------------------------------------

struct CustmSource : APP_PersonalSource {
  int Int(const char* key, int defaultValue) override { return CustmData.GetProfileInt(kSection, key, defaultValue); }
  const char* Text(const char* key) override { return CustmData.GetProfileString(kSection, key, ""); }
};

// The box of the frame, when it has a window.
CPersonalBox* Box() {
  CMainFrame* f = APP_GetMainFrame();
  return f && f->m_personalBox.m_hWnd ? &f->m_personalBox : nullptr;
}

// ----- Images ---------------------------------------------------------------------------

APP_BoxImage* FindImage(const char* text, UINT resource) {
  C_DIM& cache = ShellControl.m_boxImages;
  for (LONG i = 0; i < cache.Count(); ++i) {
    auto* r = reinterpret_cast<APP_BoxImage*>(cache.Ptr(i));
    if (!r) continue;
    // A non-null text searches only entries keyed by text, a null one only those keyed by number.
    // The two must stay apart because an entry made from a file carries a resource number as well.
    if (text ? (r->KeyIsText && r->Text && std::strcmp(r->Text, text) == 0) : (!r->KeyIsText && r->Resource == resource))
      return r;
  }
  return nullptr;
}

// The image of a bitmap text "file" or "file,index": the file's icon of
// that index drawn at 32 by 32 on the button face and shrunk to 16 by 15;
// without one, the file read as a bitmap file at 16 by 16.
HBITMAP ImageOfFile(const char* text) {
  std::string file = text;
  int index = 0;
  size_t comma = file.find(',');
  if (comma != std::string::npos) {
    // "icons.dll,3" gives the file "icons.dll" and index 3; without a comma the whole text is the
    // file and the index is 0.
    index = std::atoi(file.c_str() + comma + 1);
    file.resize(comma);
  }
  HDC screen = GetDC(nullptr);
  HBITMAP image = nullptr;
  if (HICON icon = APP_ExtractFileIcon(&file[0], index)) {
    HDC big = CreateCompatibleDC(screen), small = CreateCompatibleDC(screen);
    HBITMAP face = CreateCompatibleBitmap(screen, 32, 32);
    image = CreateCompatibleBitmap(screen, 16, 15);
    HGDIOBJ oldBig = SelectObject(big, face), oldSmall = SelectObject(small, image);
    RECT all{0, 0, 32, 32};
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(big, &all, brush);
    DeleteObject(brush);
    DrawIconEx(big, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    StretchBlt(small, 0, 0, 16, 15, big, 0, 0, 32, 32, SRCCOPY);
    // The old bitmaps go back before the deletes: GDI does not delete a bitmap that is still
    // selected, and image has to be free of its device context before others can use it.
    SelectObject(big, oldBig);
    SelectObject(small, oldSmall);
    DeleteObject(face);
    DeleteDC(big);
    DeleteDC(small);
    // ExtractIconA hands the icon over to the caller, and its picture is already in image.
    DestroyIcon(icon);
  } else {
    C_BMPFILE bmp;
    // If this fails too, image stays null and the refresh falls back to the resource bitmap.
    if (bmp.ReadBmpFile(file.c_str())) {
      image = bmp.MakeBitmap(screen, 16, 16);
      bmp.m_bitmap = nullptr;  // the cache keeps it; the file object would delete it
    }
  }
  ReleaseDC(nullptr, screen);
  return image;
}

// Paging words after a change of page.
void SetScrollFlags(int rows) {
  // The last page is the one that ends on the last row: 10 rows with 4 visible give 6, so forward
  // is off from page 6 on and back is off on page 0.
  int last = rows - g_paging.Visible;
  g_paging.BackPossible = g_paging.Page > 0 ? 1 : 0;
  g_paging.ForwardPossible = g_paging.Page < last ? 1 : 0;
}

// An empty slot: greyed where it stands (several buttons carry the empty
// slot's command, so enabling by command would reach the first alone).
void EmptyAt(CPersonalBox* box, int position) {
  box->SetButtonImage(position, 0, kEmptyButton, nullptr, 0);
  TBBUTTON b{};
  if (!box->Ctl(TB_GETBUTTON, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&b))) return;
  b.fsState = TBSTATE_INDETERMINATE;
  // Delete comes before insert at the same position, so the buttons after it keep their places;
  // only the state of the record has changed.
  box->Ctl(TB_DELETEBUTTON, static_cast<WPARAM>(position));
  box->Ctl(TB_INSERTBUTTON, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&b));
}

// A button set directly (the arrows and the empty slots of a layout).
void PutArrow(CPersonalBox* box, int position, int command) {
  if (position < 0 || position >= kPersonalSlots) return;
  if (command == 0) {
    EmptyAt(box, position);
    return;
  }
  // The arrow's command number is also the number of its bitmap resource.
  UINT resource = App.Instance(RT_BITMAP, MAKEINTRESOURCEA(command)) ? static_cast<UINT>(command) : kMissingPicture;
  APP_BoxImage* hit = FindImage(nullptr, resource);
  HBITMAP image = hit ? hit->Image : nullptr;
  if (!hit) {
    image = AfxLoadSysColorBitmap(App.Instance(RT_BITMAP, MAKEINTRESOURCEA(resource)), MAKEINTRESOURCEA(resource));
    // Keyed by number without text, so a later layout finds the arrow in the cache instead of
    // loading it again.
    if (auto* r = reinterpret_cast<APP_BoxImage*>(ShellControl.m_boxImages.Add()))
      *r = {command, image, nullptr, resource, 0};
  }
  box->SetButtonBitmap(position, static_cast<UINT>(command), image, nullptr, 1);
}

// The frame's first child window of the class "MDIClient".
HWND MdiClientOf(HWND frame) {
  for (HWND h = GetWindow(frame, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(h, name, sizeof name);
    if (strcasecmp(name, "MDIClient") == 0) return h;  // class names ignore case
  }
  return nullptr;
}

void ResetPaging(CPersonalBox* box, CMainFrame* frame) {
  // Read before the refresh, which can delete and reinsert buttons, and applied again after it.
  int rows = box->GetRowCount();
  // Zero makes the next layout see a changed fit and do its work instead of returning early,
  // unless it measures 0 itself.
  g_paging.Fit = 0;
  g_paging.Page = 0;
  g_paging.BackPossible = 0;
  g_paging.ForwardPossible = 1;
  ShellControl.RefreshPersonalBoxIcons(0, 0);
  box->SetRowCount(rows);
  (void)frame;
}

}  // namespace

// The parts placement, for command 391 and the box's part commands.
void* APP_PartsPlaceCommand = &PartsPlaceCom;

CAD_UserCommandStruct* APP_GetUserCommands() { return g_slots; }

// Makes a new bitmap at each call and does not put it in the cache, so APP_FreePersonalBoxImages
// will not delete it.
HBITMAP APP_SlotFileImage(const char* text) { return text && *text ? ImageOfFile(text) : nullptr; }

int APP_CountFileIcons(char* file) {
  // With index -1, ExtractIconA answers the number of icons in place of a handle.
  return static_cast<int>(reinterpret_cast<uintptr_t>(ExtractIconA(App.Instance(), file, static_cast<UINT>(-1))));
}

HICON APP_ExtractFileIcon(char* file, int index) {
  if (index < 0) return nullptr;  // -1 would ask for the count
  HICON icon = ExtractIconA(App.Instance(), file, static_cast<UINT>(index));
  // ExtractIconA answers 1 for a file that is not a program, library or icon file; that is no
  // handle and must not be drawn or destroyed.
  return reinterpret_cast<uintptr_t>(icon) == 1 ? nullptr : icon;
}

int APP_FindUserCommand(long cmdId, char* prompt, char* balloon, char* params) {
  // The first slot with the number answers. For a copied command that is the number
  // CLI_AddCommand2 gave it at loading, not the one in the settings. The buffers passed must be as
  // large as the slot's fields.
  for (const CAD_UserCommandStruct& s : g_slots)
    if (s.CommandId == cmdId) {
      if (prompt) Bounded(prompt, sizeof s.Prompt, s.Prompt);
      if (balloon) Bounded(balloon, sizeof s.Balloon, s.Balloon);
      if (params) Bounded(params, sizeof s.Params, s.Params);
      return 1;
    }
  return 0;
}

// Settles the command number first and reads the other fields only when there is one. The number
// in the settings wins; without it, the parts name stands for kPartsPlaceCommand and another name
// is looked up through menuId. A slot with both a number and an ordinary name is built in, and its
// name is not kept.
APP_SlotKind APP_ReadPersonalSlot(APP_PersonalSource& source, int n, CAD_UserCommandStruct* out,
                                  unsigned (*menuId)(char* path)) {
  // An empty slot thus comes back with command 0 and terminated texts, whatever out held before.
  std::memset(out, 0, sizeof *out);
  char key[32];
  // All keys share one buffer, so each must be used before the next call of K. For slot 3, K("no")
  // gives "user3_no".
  auto K = [&key, n](const char* what) {
    std::snprintf(key, sizeof key, "user%d_%s", n, what);
    return key;
  };
  int command = CommandIdOf(source.Int(K("no"), 0));
  char name[sizeof out->Name];
  Bounded(name, sizeof name, source.Text(K("name")));
  bool copy = true;
  if (std::strcmp(name, "部品") == 0) {
    if (command == 0) command = kPartsPlaceCommand;
    Bounded(out->Name, sizeof out->Name, name);
  } else if (command == 0) {
    // An empty name or a null menuId leaves the slot empty without a lookup.
    command = name[0] && menuId ? CommandIdOf(static_cast<int>(menuId(name))) : 0;
    if (command) Bounded(out->Name, sizeof out->Name, name);
  } else {
    copy = false;
  }
  if (command == 0) return APP_SLOT_EMPTY;
  out->CommandId = command;
  out->IconId = command;
  out->Type = source.Int(K("type"), 0);
  Bounded(out->Bitmap, sizeof out->Bitmap, source.Text(K("bmp")));
  Bounded(out->Prompt, sizeof out->Prompt, source.Text(K("prompt")));
  // The spelling of the key is part of the settings format; changing it would lose texts already
  // stored under it.
  Bounded(out->Balloon, sizeof out->Balloon, source.Text(K("baloon")));
  Bounded(out->Params, sizeof out->Params, source.Text(K("params")));
  // Tested before copy, so a number in this range makes a parts slot even under an ordinary name.
  if (command >= kFirstPartsButton && command <= kLastPartsButton) return APP_SLOT_PARTS;
  return copy ? APP_SLOT_COPY : APP_SLOT_BUILTIN;
}

int APP_LoadPersonalBox() {
  char empty[1] = "";
  CLI_AddCommand(kPartsPlaceCommand, 1, APP_PartsPlaceCommand, empty, empty, empty);
  CustmSource source;
  for (int n = 1; n <= kPersonalSlots; ++n) {
    CAD_UserCommandStruct& s = g_slots[n - 1];
    APP_SlotKind kind = APP_ReadPersonalSlot(source, n, &s, CLI_GetMenuId);
    if (kind == APP_SLOT_EMPTY) {
      // Clears the entry, so that loading again does not leave an earlier command on the button.
      CLI_SetPersonalBoxIcon(n, 0, 0);
      continue;
    }
    if (kind == APP_SLOT_PARTS)
      CLI_AddCommand(static_cast<unsigned>(s.CommandId), 1, APP_PartsPlaceCommand, s.Prompt, s.Balloon, s.Params);
    else if (kind == APP_SLOT_COPY)
      s.CommandId = static_cast<int32_t>(CLI_AddCommand2(static_cast<unsigned>(s.CommandId), s.Prompt, s.Balloon,
                                                         s.Params));
    // For a copy the two numbers can differ: CommandId is now the new command's, while IconId is
    // still the original's, by which the picture is looked up.
    CLI_SetPersonalBoxIcon(n, s.CommandId, s.IconId);
  }
  if (CPersonalBox* box = Box()) box->SetRowCount(8);
  if (CMainFrame* f = APP_GetMainFrame()) f->RecalcLayout(TRUE);
  return 1;
}

// ----- Buttons -----------------------------------------------------------------------------

int CLI_SetPersonalBoxIcon(int button, int commandId, int iconId) {
  if (button < 1 || button > kPersonalSlots) return -1;
  g_buttons[button - 1] = {static_cast<int16_t>(commandId), static_cast<int16_t>(iconId)};
  // Its answer is ignored: without a box window the table is still filled, and a later refresh
  // draws from it.
  ShellControl.RefreshPersonalBoxIcons(button, g_paging.Page);
  return 1;
}

int CLI_GetPersonalBoxIcon(int button) {
  if (button < 1 || button > kPersonalSlots) return -1;
  // The cast keeps the result between 0 and 65535, apart from the -1 for a bad button number.
  return static_cast<uint16_t>(g_buttons[button - 1].Command);
}

// Slot 0 redraws from the start of the page to the last entry, another slot only itself. The
// answer is 0 once at least one button was set, else -1.
int CAD_ShellControl::RefreshPersonalBoxIcons(int slot, int page) {
  CPersonalBox* box = Box();
  if (!box || slot < 0 || slot > kPersonalSlots) return -1;
  int answer = -1;
  // With page 2 and a step of 5, first is 10, so entry 10 lands on position 0, or on 1 when
  // APP_PersonalSingleLine keeps the first place for an arrow. An entry that is itself an arrow
  // stays at its own index.
  int first = page * g_paging.PageStep;
  if (first < 0) first = 0;
  int from = slot ? slot - 1 : first, to = slot ? slot - 1 : kPersonalSlots - 1;
  for (int i = from; i <= to; ++i) {
    int command = static_cast<uint16_t>(g_buttons[i].Command);
    bool arrow = APP_IsArrowCommand(command);
    // 1.
    int position = i + (arrow ? 0 : APP_PersonalSingleLine - first);
    if (position >= kPersonalSlots) break;
    // A single slot that lies before the current page is not on show.
    if (position < 0) continue;
    // 2.
    UINT resource = kEmptyPicture;
    std::string named;  // a plug-in's icon given by name
    if (command) {
      const char* icon = CLI_GetMenuIcon(static_cast<unsigned>(static_cast<uint16_t>(g_buttons[i].Icon)));
      // The icon is either a pointer to a name or a small number packed into the pointer; the
      // number must not be read as text.
      bool byName = icon && !IS_INTRESOURCE(icon);
      if (byName)
        named = icon;
      else
        resource = static_cast<UINT>(reinterpret_cast<uintptr_t>(icon));
      if (byName ? named.empty() || !App.Instance(RT_BITMAP, named.c_str())
                 : !App.Instance(RT_BITMAP, MAKEINTRESOURCEA(resource))) {
        // Dropping the name makes the key a plain number, so missing pictures without a bitmap
        // text share one cache entry.
        named.clear();
        resource = kMissingPicture;
      }
    }
    // Points into named, which must not change from here on.
    const char* name = named.empty() ? MAKEINTRESOURCEA(resource) : named.c_str();
    // 3. (A named icon is keyed by its name, apart from every bitmap text.)
    std::string key = named.empty() ? std::string() : "\x01" + named;
    // The slot's own bitmap text goes before the icon of its command; arrows do not use it.
    const char* text = !arrow && g_slots[i].Bitmap[0] ? g_slots[i].Bitmap : key.empty() ? nullptr : key.c_str();
    // 4.
    APP_BoxImage* hit = FindImage(text, resource);
    HBITMAP image = hit ? hit->Image : nullptr;
    // 5.
    if (!hit && text && text != key.c_str()) image = ImageOfFile(text);
    // 6.
    if (!hit && !image) image = AfxLoadSysColorBitmap(App.Instance(RT_BITMAP, name), name);
    // 7.
    if (!hit) {
      // A picture that fell back to the resource is stored under the text as well, so an
      // unreadable file is not tried again until the cache is freed.
      if (auto* r = reinterpret_cast<APP_BoxImage*>(m_boxImages.Add())) {
        // The entry owns its copy, because the slot's text can change on the next load;
        // APP_FreePersonalBoxImages releases it with free.
        char* copy = text ? static_cast<char*>(std::malloc(std::strlen(text) + 1)) : nullptr;
        if (copy) std::strcpy(copy, text);
        *r = {command, image, copy, resource, copy ? 1 : 0};
      }
    }
    // 8.
    if (command) {
      box->SetButtonBitmap(position, static_cast<UINT>(command), image, nullptr, 1);
      box->EnableButton(static_cast<UINT>(command), 1);
    } else {
      EmptyAt(box, position);
    }
    answer = 0;
  }
  return answer;
}

// ----- Layout and pages --------------------------------------------------------------------

APP_PersonalPaging& APP_PersonalPages() { return g_paging; }

void APP_LayoutPersonalBox(CMainFrame* frame) {
  CPersonalBox* box = frame && frame == APP_GetMainFrame() ? Box() : nullptr;
  // The RecalcLayout at the end can come back here. One nested run is let through and a deeper one
  // is refused, which ends the recursion.
  if (!box || g_layoutDepth > 1 || !APP_StartupComplete) return;
  // Counts down in its destructor, so each of the early returns below leaves the depth right.
  struct Depth {
    Depth() { ++g_layoutDepth; }
    ~Depth() { --g_layoutDepth; }
  } depth;
  // 1.
  int style = static_cast<int>(box->GetBarStyle());
  int count = box->GetCount();
  int rows = box->GetRowCount();
  if (rows < 1) rows = 1;
  int perRow = count / rows;
  // 2.
  if (style != g_paging.Style || rows != g_paging.Rows) {
    // Stored at once, so the next run with the same style and rows keeps the page instead of
    // resetting it.
    g_paging.Style = style;
    g_paging.Rows = rows;
    ResetPaging(box, frame);
    ::RedrawWindow(box->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // 3.
  if (box->IsFloating()) return;
  // 4.
  int fit = rows;
  if (box->m_dockSide == CBRS_ALIGN_TOP || box->m_dockSide == CBRS_ALIGN_BOTTOM) {
    // Along the top or bottom, fit counts single buttons instead of rows.
    perRow = 1;
    RECT client;
    frame->GetClientRect(&client);
    POINT right{client.right, 0};
    ClientToScreen(frame->m_hWnd, &right);
    for (int i = 0; i < count; ++i) {
      RECT r;
      box->GetItemRect(i, &r);
      MapWindowPoints(box->m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
      // The first button whose middle is past the frame's edge no longer fits: from 790 to 814 the
      // middle is 802, beyond an edge at 800. If none is past it, fit stays at rows.
      if ((r.left + r.right) / 2 > right.x) {
        fit = i;
        break;
      }
    }
  } else {
    HWND area = MdiClientOf(frame->m_hWnd);
    RECT a{};
    if (area) GetWindowRect(area, &a);
    // Without an MDI client area there is nothing to measure against, so the loop is skipped and
    // all rows count as fitting.
    for (int row = 0; area && perRow > 0 && row < rows; ++row) {
      RECT r;
      box->GetItemRect(row * perRow, &r);
      MapWindowPoints(box->m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
      if ((r.top + r.bottom) / 2 > a.bottom) {
        fit = row;
        break;
      }
    }
  }
  // 5.
  if (fit == g_paging.Fit) return;
  // Recorded before the layout is run again below, so a nested run that measures the same fit
  // returns here.
  g_paging.Fit = fit;
  // Put back once the arrows are placed, so that the layout leaves the loaded entries as it found
  // them.
  ButtonEntry keptButtons[kPersonalSlots];
  CAD_UserCommandStruct keptSlots[kPersonalSlots];
  std::memcpy(keptButtons, g_buttons, sizeof keptButtons);
  std::memcpy(keptSlots, g_slots, sizeof keptSlots);
  bool leftRight = box->m_dockSide == CBRS_ALIGN_LEFT || box->m_dockSide == CBRS_ALIGN_RIGHT;
  if (perRow > 1) {
    // One of the fitting rows goes to the arrows. With 8 rows of 5 and fit 5, the arrows take
    // positions 20 to 24, the row from 25 to 29 is blanked and 4 rows stay visible.
    g_paging.Visible = fit - 1;
    APP_PersonalSingleLine = 0;
    g_paging.PageStep = 5;
    // Has to run before the arrows are put, since it fills their positions as well.
    ShellControl.RefreshPersonalBoxIcons(0, g_paging.Page);
    if (fit > 1 && fit < rows) {
      int at = (fit - 1) * perRow;
      const int arrows[5] = {kArrowFirst, kArrowBack, 0, kArrowForward, kArrowLast};
      for (int k = 0; k < 5; ++k) PutArrow(box, at + k, arrows[k]);
      for (int k = 0; k < 5; ++k) PutArrow(box, at + perRow + k, 0);
    }
  } else {
    // Two places go to the arrows. With fit 12 they stand at 0 and 11, position 12 is blanked and
    // ten entries show at 1 to 10.
    g_paging.Visible = fit - 2;
    g_paging.PageStep = 1;
    if (fit > 1 && fit < count) {
      // Set before the refresh, which shifts the entries by it to leave position 0 to the arrow.
      APP_PersonalSingleLine = 1;
      ShellControl.RefreshPersonalBoxIcons(0, g_paging.Page);
      PutArrow(box, 0, leftRight ? kArrowBack : kArrowBackLine);
      PutArrow(box, fit - 1, leftRight ? kArrowForward : kArrowForwardLine);
      PutArrow(box, fit, 0);
    } else {
      APP_PersonalSingleLine = 0;
      ShellControl.RefreshPersonalBoxIcons(0, g_paging.Page);
    }
  }
  std::memcpy(g_buttons, keptButtons, sizeof keptButtons);
  std::memcpy(g_slots, keptSlots, sizeof keptSlots);
  box->SetRowCount(rows);
  frame->RecalcLayout(TRUE);
}

void APP_ResetPersonalBox(CMainFrame* frame) {
  CPersonalBox* box = Box();
  if (!box || !frame) return;
  ResetPaging(box, frame);
  frame->RecalcLayout(TRUE);
}

void APP_FreePersonalBoxImages() {
  C_DIM& cache = ShellControl.m_boxImages;
  for (LONG i = 0; i < cache.Count(); ++i)
    if (auto* r = reinterpret_cast<APP_BoxImage*>(cache.Ptr(i))) {
      // Entries keyed by number have a null Text, which free accepts.
      std::free(r->Text);
      if (r->Image) DeleteObject(r->Image);
    }
  // Only after the loop, as the entries are what leads to the texts and bitmaps.
  cache.Clear();
  g_paging = APP_PersonalPaging{};
}

void APP_PagePersonalBox(int id) {
  CPersonalBox* box = Box();
  if (!box) return;
  int rows = box->GetRowCount();
  // A box of one row pages by button, any other by row.
  int n = rows <= 1 ? kPersonalSlots : rows;
  // 8 rows with 4 visible make page 4 the last. When everything is visible the result can fall
  // below 0 and is raised to 0.
  int last = n - g_paging.Visible;
  if (last < 0) last = 0;
  int p = g_paging.Page;
  switch (id) {
    case kArrowBack:
    case kArrowBackLine:
      if (p > 0) --p;
      break;
    case kArrowForward:
    case kArrowForwardLine:
      if (p < last) ++p;
      break;
    case kArrowFirst: p = 0; break;
    case kArrowLast: p = last; break;
    default: return;
  }
  // An arrow pressed at either end changes nothing, so the redraw is spared.
  if (p == g_paging.Page) return;
  g_paging.Page = p;
  // The refresh below draws over the arrows; a fit of 0 makes the layout that follows measure
  // again and put them back.
  g_paging.Fit = 0;
  ShellControl.RefreshPersonalBoxIcons(0, p);
  box->SetRowCount(rows);
  if (CMainFrame* f = APP_GetMainFrame()) f->RecalcLayout(TRUE);
  // Worked out after the layout, which can change Visible.
  SetScrollFlags(n);
}

int APP_PersonalArrowState(int id) {
  switch (id) {
    case kArrowBack:
    case kArrowFirst:
    case kArrowBackLine: return g_paging.BackPossible ? 1 : 0;
    case kArrowForward:
    case kArrowLast:
    case kArrowForwardLine: return g_paging.ForwardPossible ? 1 : 0;
    // Tells an id that is no arrow from an arrow that is greyed, which answers 0.
    default: return -1;
  }
}

// ----- Fuzz entry ----------------------------------------------------------------------------

namespace {
// The section as "key=value" lines; integers read as the profile reads them
// (sign, decimal digits, stopping at anything else).
struct LinesSource : APP_PersonalSource {
  std::map<std::string, std::string> values;
  int Int(const char* key, int defaultValue) override {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const char* p = it->second.c_str();
    bool neg = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + (*p++ - '0');
      // Held at the 32-bit maximum, so that a long run of digits cannot overflow v.
      if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
    }
    // Wraps to 32 bits: "4294967295" becomes -1 and "-5" stays -5.
    return static_cast<int>(static_cast<uint32_t>(neg ? -v : v));
  }
  const char* Text(const char* key) override {
    auto it = values.find(key);
    return it == values.end() ? "" : it->second.c_str();
  }
};
// Finds a command for some names and none for others, so that inputs reach both the copied and the
// empty outcome.
unsigned NoMenu(char* path) { return path && std::strlen(path) < 60 && path[0] == 'P' ? 6001 : 0; }
}  // namespace

int personal_fuzz::FuzzOne(const uint8_t* data, size_t size) {
  LinesSource source;
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  // A last line without a line break is taken too; moving at past the end stops the loop, even for
  // empty input.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    // Splits at the first "=", so "a=b=c" stores "b=c" under "a"; a repeated key keeps its last
    // value.
    if (eq != std::string::npos) source.values[line.substr(0, eq)] = line.substr(eq + 1);
    at = end + 1;
  }
  CAD_UserCommandStruct slot;
  for (int n = 1; n <= kPersonalSlots; ++n) {
    APP_SlotKind kind = APP_ReadPersonalSlot(source, n, &slot, NoMenu);
    // Every field ends inside its array; the kind agrees with the id.
    if (!std::memchr(slot.Name, 0, sizeof slot.Name) || !std::memchr(slot.Bitmap, 0, sizeof slot.Bitmap) ||
        !std::memchr(slot.Prompt, 0, sizeof slot.Prompt) || !std::memchr(slot.Balloon, 0, sizeof slot.Balloon) ||
        !std::memchr(slot.Params, 0, sizeof slot.Params))
      __builtin_trap();
    // A slot is empty exactly when its command is 0, and a command always fits in 16 bits.
    if ((kind == APP_SLOT_EMPTY) != (slot.CommandId == 0) || slot.CommandId < 0 || slot.CommandId > 0xFFFF)
      __builtin_trap();
  }
  return 0;
}
