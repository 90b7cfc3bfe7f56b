/*
 * Lets the person pick or create a parts file on a property sheet and opens it as a project in the
 * drawing view. PARTS_ShowLibrarySheet runs the sheet. The page that accepts OK leaves a path in
 * g_chosen, and callers look at APP_DialogAccepted before they take that path to
 * PARTS_OpenPartsFile. Opening uses a project already loaded where there is one and otherwise
 * reads the file and lays the shared tables over it. The document to go back to is kept in
 * g_returnTo, from which PARTS_OpenPartsFileForCommand hands it to the placement command for
 * PARTS_ReturnToDocument. The hooks at the end connect that command to these functions during
 * static initialisation.
 */
#include "core/io/parts/partslib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/cmdrecords.h"
#include "core/api/command.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/state.h"
#include "core/classlib/app.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/window.h"
#include "core/commands/framework.h"
#include "core/commands/hooks.h"
#include "core/commands/partsplace.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/projectfile.h"
#include "core/database/quietproject.h"
#include "core/database/windowdata.h"
#include "core/dialogs/regfields.h"
#include "core/elements/catalogue.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"
#include "platform/user/imm.h"
#include "platform/user/propsheet.h"
#include "platform/windows.h"

// Shared with the "LIBRARY_REGIST" dialog: each showing sets it to 1 first and a cancel clears it,
// so it speaks only for the dialog shown last.
int32_t APP_DialogAccepted = 0;

namespace {

// The word is both the page's title and the prefix of a new group's name; the list's control id is
// what tells the pages apart.
struct KindPage {
  int kind;
  const char* word;
  const char* resource;
  int list;
};
// Must stay in the order of kinds 1 to 4, because the new-group page finds the word at kind - 1.
const KindPage kPages[4] = {{1, "平面系", "LIBRARY_PLACE_P", 1019},
                            {2, "立面系", "LIBRARY_PLACE_S", 1089},
                            {3, "その他", "LIBRARY_PLACE_O", 1091},
                            {4, "製図記号", "LIBRARY_PLACE_Z", 108}};
// Group names that come first on the plan page, in this order. They are matched byte for byte with
// the catalog's names; groups not named here follow in catalog order.
const char* const kPlanOrder[] = {"ユニットバス", "流し台", "調理台", "ガス台",       "小便器", "大便器", "シンク",
                                  "洗面化粧台",   "洗濯パン", "エレベーター", "車",     "木",     "重機"};
const char* const kElevOrder[] = {"流し台", "調理台",     "ガス台", "吊戸フード", "小便器", "大便器",
                                  "シンク", "洗面化粧台", "車",     "木",         "人物",   "重機"};

// What the sheet keeps between showings.
int g_currentPage = 1;
// Indexed by kind - 1. Holds positions in the catalog and not rows of the list, as the two orders
// differ; -1 is no selection.
int g_selected[4] = {-1, -1, -1, -1};
// Set by whichever page is initialised first, and null outside a showing, so EnableOk does nothing
// then.
HWND g_sheet = nullptr;
// 1 from the showing of the sheet until a page accepts OK. A refused OK leaves it at 1, so the
// next press is judged again.
int g_applyPending = 0;
std::string g_chosen;
std::string g_loaded;
// The new-group page's fields, kept between showings.
int g_newKind = 1;
std::string g_newGroup, g_newComment, g_newFile;

// The entries of a kind's catalog list, in catalog order.
std::vector<CAD_PartsGroupStruct> Entries(int kind) {
  std::vector<CAD_PartsGroupStruct> out;
  API_PartsGroups(kind, &out);
  return out;
}

// One dialog procedure serves four pages, and the page is known by the list control it contains.
// Null when none of the lists is there, which the callers test.
const KindPage* PageOf(HWND page) {
  for (const KindPage& p : kPages)
    if (GetDlgItem(page, p.list)) return &p;
  return nullptr;
}

void EnableOk(bool on) {
  if (g_sheet) EnableWindow(GetDlgItem(g_sheet, IDOK), on ? TRUE : FALSE);
}

// Each row carries its catalog position as item data, since its row number says nothing about the
// catalog. The selection of the last showing is found again by that position.
void FillPage(HWND page, const KindPage& p) {
  HWND list = GetDlgItem(page, p.list);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // Groups beyond 512 are not listed.
  PARTS_ListedGroup groups[512];
  const int n = PARTS_ListGroups(p.kind, groups, 512);
  for (int i = 0; i < n; ++i) {
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(groups[i].Name));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), groups[i].CatalogPos);
    if (groups[i].CatalogPos == g_selected[p.kind - 1]) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
}

// The path of the entry selected on the page; empty with none.
std::string SelectedFile(HWND page, const KindPage& p) {
  HWND list = GetDlgItem(page, p.list);
  const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (at < 0) return "";
  const LRESULT pos = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  std::vector<CAD_PartsGroupStruct> all = Entries(p.kind);
  // The catalog is read anew here, so the position stored with the row is checked against its
  // present length.
  if (pos < 0 || pos >= static_cast<LRESULT>(all.size())) return "";
  return all[static_cast<size_t>(pos)].Path;
}

INT_PTR CALLBACK KindPageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const KindPage* p = PageOf(h);
  switch (msg) {
    case WM_INITDIALOG:
      // The pages are children of the sheet, and the sheet owns the OK button that EnableOk
      // switches.
      if (!g_sheet) g_sheet = GetParent(h);
      if (p) FillPage(h, *p);
      return TRUE;
    case WM_COMMAND:
      if (p && LOWORD(wp) == p->list) {
        if (HIWORD(wp) == LBN_SELCHANGE) {
          g_currentPage = p->kind;
          const LRESULT at = SendDlgItemMessageA(h, p->list, LB_GETCURSEL, 0, 0);
          // Remembered at once and not at OK, so the selection comes back at the next showing even
          // after a cancel.
          g_selected[p->kind - 1] =
              at < 0 ? -1 : static_cast<int>(SendDlgItemMessageA(h, p->list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
          EnableOk(at >= 0);
        } else if (HIWORD(wp) == LBN_DBLCLK && g_sheet) {
          // A double click counts as OK. It is posted so that the list finishes its own handling
          // before the sheet begins to close.
          PostMessageA(g_sheet, WM_COMMAND, IDOK, 0);
        }
      }
      return TRUE;
    case WM_NOTIFY: {
      const int code = static_cast<int>(reinterpret_cast<NMHDR*>(lp)->code);
      if (!p) return FALSE;
      if (code == PSN_SETACTIVE) {
        g_currentPage = p->kind;
        // OK is shared by all pages, so its state is set again from this page's own selection
        // whenever the page comes to the front.
        EnableOk(SendDlgItemMessageA(h, p->list, LB_GETCURSEL, 0, 0) >= 0);
        // A property sheet reads the answer to a notification from DWL_MSGRESULT; returning TRUE
        // only says that an answer was put there.
        SetWindowLongA(h, DWL_MSGRESULT, 0);
        return TRUE;
      }
      if (code == PSN_APPLY) {
        // OK is announced to more than one page. Once a page has accepted, the others just agree,
        // or they would hold the sheet open.
        if (!g_applyPending) {
          SetWindowLongA(h, DWL_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        }
        // Only the page used last supplies the path; a selection left on another page does not
        // count.
        if (g_currentPage != p->kind) {
          SetWindowLongA(h, DWL_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        }
        // No group chosen: nothing to open, so the sheet stays open rather
        // than handing on a path that names no file.
        const std::string path = SelectedFile(h, *p);
        if (path.empty()) {
          EnableOk(false);
          SetWindowLongA(h, DWL_MSGRESULT, PSNRET_INVALID);
          return TRUE;
        }
        g_chosen = API_PartsRegistrationPath(path.c_str());
        g_applyPending = 0;
        SetWindowLongA(h, DWL_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      // FALSE lets the cancel go ahead.
      if (code == PSN_QUERYCANCEL || code == PSN_RESET) {
        APP_DialogAccepted = 0;
        SetWindowLongA(h, DWL_MSGRESULT, FALSE);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}


void Exclamation(const char* text) {
  if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text, nullptr);
}

// ----- The new-group page ---------------------------------------------------------

std::string Field(HWND page, int id) {
  char text[260] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

// Radio buttons 1011 to 1014 stand for kinds 1 to 4, so 1013 checked gives 3; with none checked
// the kind stays 1. Runs only at OK, so texts typed before a cancel are not kept.
void ReadNewPage(HWND page) {
  g_newKind = 1;
  for (int k = 1; k <= 4; ++k)
    if (IsDlgButtonChecked(page, 1010 + k) == BST_CHECKED) g_newKind = k;
  g_newGroup = Field(page, 109);
  g_newComment = Field(page, 1167);
  g_newFile = Field(page, 1156);
}

void EnableNewOk(HWND page) {
  // 5 is none of the four kinds, so while this page is current every kind page passes the OK on.
  g_currentPage = 5;
  EnableOk(!Field(page, 109).empty() && !Field(page, 1156).empty());
}

// The name of a parts file chosen in the parts folder, cut at its first period.
void BrowseFileName(HWND page) {
  if (HIMC imc = ImmGetContext(page)) ImmSetOpenStatus(imc, FALSE);
  char file[MAX_PATH] = "*.kmp";
  std::string dir = CustmData.GetPartsDir();
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = page;
  ofn.lpstrFilter = "部品ﾌｧｲﾙ(*.kmp)\0*.kmp\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.lpstrTitle = "部品ファイル名の参照";
  ofn.Flags = OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&ofn)) return;
  // nFileOffset is where the name begins after the folder in the full path that the dialog
  // returned.
  const char* name = file + ofn.nFileOffset;
  std::string cut = name;
  // Steps over whole Shift-JIS characters, two bytes at a lead byte. "A.B.kmp" becomes "A", as the
  // first period ends the name.
  for (size_t i = 0; i < cut.size(); i += sjis::IsLead(cut[i]) && i + 1 < cut.size() ? 2 : 1)
    if (cut[i] == '.') {
      cut.resize(i);
      break;
    }
  SetDlgItemTextA(page, 1156, cut.c_str());
}

// A new parts group's file: an empty project named by the kind's word and
// the group name, with the comment, today's date and the shared tables,
// saved where the group's file goes; 0, or -1 with the reason said.
int CreatePartsFile(const char* path, const char* projectName, const char* comment) {
  // The project is built without being shown. From here on each way out closes it again if it was
  // made.
  const LONG window = QPR_NewProjectQuiet();
  if (window <= 0 || QPR_SetCurProject(window) != 0 || !CurFile) {
    if (window > 0) QPR_CloseProjectQuiet(0, window);
    return -1;
  }
  CAD_ProjectInfo info;
  CurFile->GetInfo(&info);
  sjis::CopyBounded(info.Name, sizeof info.Name, projectName);
  sjis::CopyBounded(info.Comment, sizeof info.Comment, comment);
  SYSTEMTIME t{};
  GetLocalTime(&t);
  // The remainders bound the widths, so the text is ten characters at most, such as 2024/03/07.
  std::snprintf(info.Date, sizeof info.Date, "%04d/%02d/%02d", t.wYear % 10000, t.wMonth % 100, t.wDay % 100);
  CurFile->SetInfo(&info);
  // A drawing and a layer to draw the group's parts on, as a new project has.
  CLI_PlanStruct plan{};
  std::strcpy(plan.Name, "デフォルト図面");
  // The plan was zeroed and at least its last byte is left alone, so the date stays terminated
  // even if it has to be cut.
  std::memcpy(plan.Date, info.Date, std::min(std::strlen(info.Date), sizeof plan.Date - 1));
  const short planId = CLI_InsertPlan(&plan, -1);
  if (planId >= 0) {
    CurFile->SetTkmdMode(1);
    CLI_LayerStruct layer{};
    std::strcpy(layer.Name, "デフォルトレイヤ");
    layer.Mode = 1;
    CLI_InsertLayer(planId, &layer, 0);
  }
  char set[MAX_PATH];
  QPR_PartsSettingPath(set, sizeof set);
  const std::string setLinux = winpath::LinuxOf(set);
  // Opened only to learn whether the shared tables exist; without them the new file keeps the
  // tables of a new project.
  if (FILE* f = setLinux.empty() ? nullptr : std::fopen(setLinux.c_str(), "rb")) {
    std::fclose(f);
    CurFile->LoadSetFile(set);  // a damaged one leaves the new file the tables of a new project
  }
  const int saved = QPR_SaveProject(path);
  // Closed whether or not the save succeeded; the result was taken before, and project 0 is made
  // current again afterwards.
  QPR_CloseProjectQuiet(0, window);
  QPR_SetCurProject(0);
  return saved == 0 ? 0 : -1;
}

INT_PTR CALLBACK NewPageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      if (!g_sheet) g_sheet = GetParent(h);
      // A kind outside 1 to 4 falls back to the first button.
      CheckRadioButton(h, 1011, 1014, 1010 + (g_newKind >= 1 && g_newKind <= 4 ? g_newKind : 1));
      SendDlgItemMessageA(h, 109, EM_LIMITTEXT, 53, 0);
      SendDlgItemMessageA(h, 110, EM_LIMITTEXT, 10, 0);
      SendDlgItemMessageA(h, 1167, EM_LIMITTEXT, 100, 0);
      SendDlgItemMessageA(h, 1156, EM_LIMITTEXT, 8, 0);
      SetDlgItemTextA(h, 109, g_newGroup.c_str());
      SetDlgItemTextA(h, 1167, g_newComment.c_str());
      SetDlgItemTextA(h, 1156, g_newFile.c_str());
      SYSTEMTIME t{};
      GetLocalTime(&t);
      char date[16];
      std::snprintf(date, sizeof date, "%04d/%02d/%02d", t.wYear % 10000, t.wMonth % 100, t.wDay % 100);
      // For display only: the date is not read back, and CreatePartsFile takes it from the clock
      // itself.
      SetDlgItemTextA(h, 110, date);
      return TRUE;
    }
    case WM_COMMAND:
      // Both the group name and the file name are needed, so OK follows each change to either
      // field.
      if ((LOWORD(wp) == 109 || LOWORD(wp) == 1156) && HIWORD(wp) == EN_CHANGE) EnableNewOk(h);
      if (LOWORD(wp) == 115 && HIWORD(wp) == BN_CLICKED) BrowseFileName(h);
      return TRUE;
    case WM_NOTIFY: {
      const int code = static_cast<int>(reinterpret_cast<NMHDR*>(lp)->code);
      if (code == PSN_SETACTIVE) {
        EnableNewOk(h);
        SetWindowLongA(h, DWL_MSGRESULT, 0);
        return TRUE;
      }
      if (code == PSN_APPLY) {
        // Same rule as on the kind pages: agree unless the OK is still open and this page is the
        // current one.
        if (!g_applyPending || g_currentPage != 5) {
          SetWindowLongA(h, DWL_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        }
        ReadNewPage(h);
        if (g_newGroup.empty() || g_newFile.empty()) {
          EnableOk(false);
          SetWindowLongA(h, DWL_MSGRESULT, PSNRET_INVALID);
          return TRUE;
        }
        const std::string base = std::string(CustmData.GetPartsDir()) + "\\" + g_newFile;
        const std::string linux = winpath::LinuxOf((base + ".kmp").c_str());
        // An existing file of that name is never overwritten; the person is told and the sheet
        // stays open for another name.
        FILE* exists = linux.empty() ? nullptr : std::fopen(linux.c_str(), "rb");
        if (exists) {
          std::fclose(exists);
          Exclamation("指定されたファイル名は既に存在しています");
          SetWindowLongA(h, DWL_MSGRESULT, PSNRET_INVALID);
          return TRUE;
        }
        char groupName[163];
        // Kind 2 with the group "流し台" gives "立面系 流し台".
        std::snprintf(groupName, sizeof groupName, "%s %s", kPages[g_newKind - 1].word, g_newGroup.c_str());
        API_SetPartsNewGroup(g_newKind, groupName);
        const std::string path = API_PartsRegistrationPath(base.c_str());
        // The group's file is made here, so that the opening that follows
        // finds it.
        if (CreatePartsFile(path.c_str(), groupName, g_newComment.c_str()) != 0) {
          const std::string text = std::string("部品ファイルを作成できません。\n") + path;
          Exclamation(text.c_str());
          SetWindowLongA(h, DWL_MSGRESULT, PSNRET_INVALID);
          return TRUE;
        }
        // Set only after the file has been written, so a refused attempt hands no path to the
        // caller.
        g_chosen = path;
        g_applyPending = 0;
        SetWindowLongA(h, DWL_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      if (code == PSN_QUERYCANCEL || code == PSN_RESET) {
        APP_DialogAccepted = 0;
        SetWindowLongA(h, DWL_MSGRESULT, FALSE);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// Filled anew by each Open, and null when there is nothing to go back to. It is not owned here;
// StillBeside tells whether it may still be used.
CTkmdDoc* g_returnTo = nullptr;

// The document when it still waits beside the view, holding the project
// the view showed: a person's project trades places with the one brought
// in, while a fresh one makes room and its document goes.
CTkmdDoc* StillBeside(CTkmdDoc* doc) {
  // Only addresses are compared and doc is not dereferenced, so a document that has gone in the
  // meantime can be asked about.
  for (CTkmdDoc* d : API_HiddenProjectDocuments())
    if (d == doc) return doc;
  return nullptr;
}

// Gives 1 when the project is open, 0 for a null path or a file that cannot be read, and -1 when
// the project or its document could not be set up or brought into view.
int Open(const char* path) {
  g_returnTo = nullptr;
  if (!path) return 0;
  const bool view = APP_GetView() != nullptr;
  // 2. Shown already: in the view, or waiting beside it.
  if (CTkmdDoc* viewDoc = view ? API_ViewDocument() : nullptr) {
    CAD_FileData* shown = FileWindowList.FindFile(API_DocumentFileId(viewDoc));
    // An exact comparison, so the same file under another spelling or letter case is not
    // recognised. In the view already means no trade, and g_returnTo stays null.
    if (shown && std::strcmp(shown->FileName(), path) == 0) return 1;
  }
  for (CTkmdDoc* doc : API_HiddenProjectDocuments()) {
    CAD_FileData* f = FileWindowList.FindFile(API_DocumentFileId(doc));
    if (f && std::strcmp(f->FileName(), path) == 0) {
      if (API_BringProjectIntoView(doc) != 1) return -1;
      g_returnTo = StillBeside(doc);
      return 1;
    }
  }
  // 3.
  const LONG fileId = FileWindowList.InsertFile();
  const LONG windowId = fileId > 0 ? FileWindowList.InsertWindow(fileId) : 0;
  if (windowId <= 0 || FileWindowList.SetCurFile(fileId) != 0 || !CurFile) {
    if (fileId > 0) FileWindowList.DeleteFile(fileId);
    return -1;
  }
  // 4, 5.
  CAD_FileData* f = CurFile;
  // A failed load is reported here, and the window and file entries made for it are taken out
  // again, the window first.
  if (f->LoadProjectFile(path, 1) != 0) {
    Exclamation("読み込めません。");
    FileWindowList.DeleteWindow(windowId);
    FileWindowList.DeleteFile(fileId);
    return 0;
  }
  // 6. The shared tables; a missing file leaves the file's own.
  char set[MAX_PATH];
  QPR_PartsSettingPath(set, sizeof set);
  const std::string setLinux = winpath::LinuxOf(set);
  if (FILE* s = setLinux.empty() ? nullptr : std::fopen(setLinux.c_str(), "rb")) {
    std::fclose(s);
    // A damaged file changes none of the tables: the parts file keeps its own, and the person hears why.
    if (f->LoadSetFile(set) != 0) {
      const std::string text = std::string("部品の設定ファイルを読み込めません。部品ファイルの設定のまま開きます。\n") +
                               set + "\n(" + CAD_FileProblem() + ")";
      Exclamation(text.c_str());
    }
  }
  if (FileWindowList.SetCurWindow(windowId) == 0) {
    CurWindow->UpdatePlanLayers(1);
    CurWindow->UpdateLayers(1);
  }
  // Cleared after the shared tables and layers are in place, so a file just opened starts as
  // unedited.
  f->SetEditFlag(0);
  // This path is what the search for a project already shown compares at a later Open.
  f->SetFileName(path);
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  CTkmdDoc* doc = API_NewDocumentFor(fileId, windowId, info.Name, path);
  if (!doc) {
    FileWindowList.DeleteWindow(windowId);
    FileWindowList.DeleteFile(fileId);
    return -1;
  }
  if (view && API_BringProjectIntoView(doc) != 1) return -1;
  // With no view nothing traded places, so there is nothing to go back to.
  g_returnTo = view ? StillBeside(doc) : nullptr;
  CLI_SetCurProject(0);
  // A file without a positive current plan starts on plan 0.
  CLI_SetCurPlan(f->GetInfoCurPlan() > 0 ? f->GetInfoCurPlan() : 0);
  DLG_ResetCurLStyle();
  DLG_ResetCurFont();
  DLG_ResetCurColor();
  DLG_ResetCurPattern();
  CLI_SetCurObject(0);
  API_CallCustmHook("TKMD_CustmLoad");
  ELM_RegisterElementTypes();
  // Reached only after a complete load; the failing ways out above leave the earlier path in
  // place.
  PARTS_SetLoadedPartsFile(path);
  return 1;
}

}  // namespace

// Gives the number of groups written, at most max. The fixed names are taken first, then the rest.
// A plan catalog of "車", "机", "流し台" gives "流し台", "車", "机" with catalog positions 2, 0, 1.
int PARTS_ListGroups(int kind, PARTS_ListedGroup* out, int max) {
  std::vector<CAD_PartsGroupStruct> all = Entries(kind);
  std::vector<char> listed(all.size(), 0);
  int n = 0;
  auto put = [&](size_t i) {
    if (n >= max) return;
    const char* name = all[i].Group;
    // A drawing-symbol entry without a group name would show as a blank row, so it gets the kind's
    // word.
    if (kind == 4 && !*name) name = "製図記号";
    sjis::CopyBounded(out[n].Name, sizeof out[n].Name, name);
    out[n].CatalogPos = static_cast<int>(i);
    listed[i] = 1;
    ++n;
  };
  if (kind == 1 || kind == 2) {
    const char* const* order = kind == 1 ? kPlanOrder : kElevOrder;
    const size_t count = kind == 1 ? sizeof kPlanOrder / sizeof *kPlanOrder : sizeof kElevOrder / sizeof *kElevOrder;
    for (size_t k = 0; k < count; ++k)
      for (size_t i = 0; i < all.size(); ++i)
        if (!listed[i] && std::strcmp(all[i].Group, order[k]) == 0) {
          put(i);
          // Only the first entry of a name takes the fixed place; a second one of the same name is
          // listed by the last loop.
          break;
        }
  }
  for (size_t i = 0; i < all.size(); ++i)
    if (!listed[i]) put(i);
  return n;
}

INT_PTR PARTS_ShowLibrarySheet(HWND owner) {
  // Must come before the sheet, whose pages fill their lists from the catalog as they are
  // initialised.
  API_ScanPartsCatalog();
  APP_DialogAccepted = 1;
  g_applyPending = 1;
  g_chosen.clear();
  g_sheet = nullptr;
  // A group part may go into a new group: the fifth page.
  const bool group = CommandState.Command && CommandState.Command->Id() == 161;
  PROPSHEETPAGEA pages[5];
  // The page's word is its title through PSP_USETITLE, whatever caption the dialog resource has.
  for (int i = 0; i < 4; ++i)
    pages[i] = {sizeof(PROPSHEETPAGEA), PSP_USETITLE, App.Instance(RT_DIALOG, kPages[i].resource), kPages[i].resource,
                nullptr, kPages[i].word, KindPageProc, 0};
  pages[4] = {sizeof(PROPSHEETPAGEA),
              PSP_USETITLE,
              App.Instance(RT_DIALOG, "LIBRARY_NEW"),
              "LIBRARY_NEW",
              nullptr,
              "新規部品ｸﾞﾙｰﾌﾟ作成",
              NewPageProc,
              0};
  PROPSHEETHEADERA h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USEICONID;
  h.hwndParent = owner;
  h.hInstance = App.Instance(RT_DIALOG, kPages[0].resource);
  h.pszIcon = "SMALL";
  h.pszCaption = group ? "ｸﾞﾙｰﾌﾟ部品登録" : "部品配置";
  // The fifth page is always described above, but the sheet sees it only when this count takes it
  // in.
  h.nPages = group ? 5 : 4;
  h.ppsp = pages;
  const INT_PTR r = PropertySheetA(&h);
  g_sheet = nullptr;
  // Covers a sheet that failed to open and one that closed without a path, so callers need to test
  // only the flag.
  if (r <= 0 || g_chosen.empty()) APP_DialogAccepted = 0;
  return r;
}

// The pointer is into g_chosen, which the next showing of the sheet clears; copy the text to keep
// it longer.
const char* PARTS_ChosenPartsFile() { return g_chosen.c_str(); }
const char* PARTS_GetLoadedPartsFile() { return g_loaded.c_str(); }
void PARTS_SetLoadedPartsFile(const char* path) { g_loaded = path ? path : ""; }

int PARTS_OpenPartsFile(const char* path) { return Open(path); }

int PARTS_OpenPartsFileForCommand(const char* path, CAD_PartsPlaceComClass* command) {
  const int r = Open(path);
  // Written only on success. It may be null, which tells the command that no document waits for
  // its return.
  if (r == 1 && command) command->m_returnDocument = g_returnTo;
  return r;
}

// Gives 1 when the earlier project is back in the view with the command running in it, otherwise
// 0.
int PARTS_ReturnToDocument(void* document, CAD_PartsPlaceComClass* command) {
  CTkmdDoc* doc = static_cast<CTkmdDoc*>(document);
  // Checked before the document is used, as it may have been closed since the command stored it.
  if (!StillBeside(doc) || !command) return 0;
  // The change of project gives the command its Init; the part it holds
  // is kept, and the command goes on in the project that came back.
  CAD_PartsPlaceComClass kept = *command;
  if (API_BringProjectIntoView(doc) != 1) return 0;
  *command = kept;
  // Set after the copy is put back, which would overwrite it, and before Init, which is then
  // called with it in place.
  command->m_resume = true;
  CommandState.Command = command;
  CAD_CommandState = 1;
  command->Init();
  DRW_FillParamBox(command);
  return 1;
}

int PARTS_StartPlacement(int id) {
  // The command table of the personal box holds the placement too; it is
  // started there, once.
  if (API_PluginCommand(static_cast<unsigned>(id))) return 0;
  // Reached only when no plug-in command took the id; starting both would run the placement twice.
  return DRW_StartCommand(&PartsPlaceCom, id);
}

namespace {

// The placement command reaches the sheet and the parts file through these.
[[maybe_unused]] const bool g_hooked = (
    CMD_Hooks().choosePartsFile = [](HWND owner) -> const char* {
      // A cancelled sheet gives the placement command null instead of an empty path.
      PARTS_ShowLibrarySheet(owner);
      return APP_DialogAccepted ? PARTS_ChosenPartsFile() : nullptr;
    },
    CMD_Hooks().openPartsFile = PARTS_OpenPartsFileForCommand, CMD_Hooks().returnToDocument = PARTS_ReturnToDocument,
    CMD_Hooks().loadedPartsFile = PARTS_GetLoadedPartsFile, CMD_Hooks().startPartsPlacement = PARTS_StartPlacement,
    true);

}  // namespace
