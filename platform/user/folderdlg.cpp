// The folder browser over the tree view and the dialogs' modal loop.
#include "platform/user/folderdlg.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/resource.h"
#include "platform/user/commdlg.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/internal.h"
#include "platform/user/msgbox.h"
#include "platform/user/treeview.h"

namespace {

// Lets a person pick one folder from a tree and hands it back as an item id list that holds the
// folder's full path. The browse call keeps its state on its own stack for as long as the modal
// loop runs, and the dialog procedure reaches it through the dialog's user data. Tree levels are
// read from disk as they are needed, and a selection copies its path into the edit box. OK reads
// that box and not the tree, so typed text counts as much as a click. The probe for a writable
// folder at the end works apart from the dialog.
struct Browse {
  BROWSEINFOA* info;
  std::string chosen;               // what OK hands back
  std::vector<std::string*> paths;  // the items' folders, freed with the dialog
  // Set while Choose moves the selection, so that the notification this raises neither rewrites
  // the path box nor reaches the caller's callback.
  bool filling = false;
};

bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Join(const std::string& folder, const std::string& name) {
  const char* last = sjis::FindLastChar(folder.c_str(), '\\');
  // "C:\" and "Data" give "C:\Data", and "C:\Data" and "Sub" give "C:\Data\Sub". The search knows
  // double-byte characters, since the second byte of one may equal "\".
  return last && last[1] == 0 ? folder + name : folder + "\\" + name;
}

// A folder as the tree names it: full, with "\" after a drive alone and
// none after anything else.
std::string Normal(const std::string& path) {
  std::string full;
  if (path.empty() || winpath::FullPath(path.c_str(), full) != 0) return "";
  // A drive root such as "C:\" is three characters and keeps its backslash; "C:\Data\" is longer
  // and loses it.
  if (full.size() > 3) {
    const char* last = sjis::FindLastChar(full.c_str(), '\\');
    if (last && last[1] == 0) full.pop_back();
  }
  return full;
}

HTREEITEM AddItem(HWND tree, Browse& b, HTREEITEM parent, const std::string& text, const std::string& path) {
  // Each path gets its own allocation because the tree item keeps the bare pointer in lParam,
  // which must stay good while the vector grows.
  auto* held = new std::string(path);
  b.paths.push_back(held);
  TVINSERTSTRUCTA is{};
  is.hParent = parent;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  is.item.pszText = const_cast<char*>(text.c_str());
  // Claims children before the disk has been read, so that the item shows its button and can be
  // opened; Fill takes the claim back when there are none.
  is.item.cChildren = 1;
  is.item.lParam = reinterpret_cast<LPARAM>(held);
  return TreeView_InsertItem(tree, &is);
}

const std::string* PathOf(HWND tree, HTREEITEM item) {
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  if (!item || !TreeView_GetItem(tree, &it)) return nullptr;
  return reinterpret_cast<const std::string*>(it.lParam);
}

// The sub-folders of an item, made the first time it opens.
void Fill(HWND tree, Browse& b, HTREEITEM item) {
  // An item that has children was read before. Reading it again would add every sub-folder twice.
  if (!item || TreeView_GetChild(tree, item)) return;
  const std::string* folder = PathOf(tree, item);
  if (!folder) return;
  WIN32_FIND_DATAA fd{};
  HANDLE h = FindFirstFileA(Join(*folder, "*").c_str(), &fd);
  std::vector<std::string> names;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      if (!std::strcmp(fd.cFileName, ".") || !std::strcmp(fd.cFileName, "..")) continue;
      names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  for (const std::string& n : names) AddItem(tree, b, item, n, Join(*folder, n));
  if (names.empty()) {
    TVITEMA it{};
    it.mask = TVIF_CHILDREN | TVIF_HANDLE;
    it.hItem = item;
    it.cChildren = 0;
    TreeView_SetItem(tree, &it);
  }
}

// The item of a folder, the tree opened down to it; null when the folder
// is not below a root of the tree.
HTREEITEM Reveal(HWND tree, Browse& b, const std::string& path) {
  // Compares in the tree's own form of a path, without regard to case. For "C:\Data\Sub" the walk
  // matches "C:\", fills and opens it, goes down to "C:\Data", then finds the equal item. If a
  // level is not found, the deepest folder reached so far is returned, so the result may be an
  // ancestor of the one asked for.
  const std::string want = Normal(path);
  if (want.empty()) return nullptr;
  HTREEITEM best = nullptr;
  for (HTREEITEM it = TreeView_GetRoot(tree); it;) {
    const std::string* p = PathOf(tree, it);
    const bool root = p && p->size() <= 3;
    // The closing backslash keeps "C:\Dat" from passing as a parent of "C:\Data".
    const std::string prefix = p ? (root ? *p : *p + "\\") : "";
    if (p && winpath::EqualNoCase(p->c_str(), want.c_str())) return it;
    if (p && want.size() > prefix.size() &&
        winpath::EqualNoCase(want.substr(0, prefix.size()).c_str(), prefix.c_str())) {
      best = it;
      Fill(tree, b, it);
      TreeView_Expand(tree, it, TVE_EXPAND);
      it = TreeView_GetChild(tree, it);
      continue;
    }
    it = TreeView_GetNextSibling(tree, it);
  }
  return best;
}

void Callback(HWND dlg, Browse& b, UINT msg, LPARAM param) {
  if (b.info->lpfn) b.info->lpfn(dlg, msg, param, b.info->lParam);
}

void Choose(HWND dlg, Browse& b, const std::string& path) {
  HWND tree = GetDlgItem(dlg, FOLDERDLG_TREE_ID);
  HTREEITEM item = Reveal(tree, b, path);
  b.filling = true;
  if (item) {
    Fill(tree, b, item);
    TreeView_SelectItem(tree, item);
  }
  // Written even when the tree found just an ancestor or nothing, so the box, and with it OK,
  // holds the folder asked for and not the selected item's.
  SetDlgItemTextA(dlg, FOLDERDLG_PATH_ID, Normal(path).c_str());
  b.filling = false;
}

INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Browse* b = reinterpret_cast<Browse*>(GetWindowLongA(dlg, DWL_USER));
  if (msg == WM_INITDIALOG) {
    b = reinterpret_cast<Browse*>(lp);
    SetWindowLongA(dlg, DWL_USER, lp);
    userimpl::MakeDialogControl(dlg, "static", b->info->lpszTitle ? b->info->lpszTitle : "", SS_LEFT | SS_NOPREFIX, -1,
                                8, 8, 304, 32);
    HWND tree = userimpl::MakeDialogControl(
        dlg, WC_TREEVIEWA, "",
        TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
        FOLDERDLG_TREE_ID, 8, 44, 304, 220);
    userimpl::MakeDialogControl(dlg, "static", "フォルダ(&F):", SS_LEFT, -1, 8, 274, 70, 16);
    userimpl::MakeDialogControl(dlg, "edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, FOLDERDLG_PATH_ID, 80, 270,
                                232, 22);
    userimpl::MakeDialogControl(dlg, "button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 136, 302, 84, 24);
    userimpl::MakeDialogControl(dlg, "button", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 228, 302, 84, 24);
    // The roots: the given folder, else C: and every mapped drive.
    std::string root;
    if (b->info->pidlRoot) {
      char p[MAX_PATH] = "";
      if (SHGetPathFromIDListA(b->info->pidlRoot, p)) root = Normal(p);
    }
    if (!root.empty()) {
      AddItem(tree, *b, TVI_ROOT, root, root);
    } else {
      for (char d = 'A'; d <= 'Z'; ++d) {
        if (d != 'C' && winpath::DriveFolder(d).empty()) continue;
        const std::string name = std::string(1, d) + ":";
        AddItem(tree, *b, TVI_ROOT, name, name + "\\");
      }
    }
    // Comes after the roots are in and the user data is set, because the callback may at once send
    // BFFM_SETSELECTIONA, which needs both.
    Callback(dlg, *b, BFFM_INITIALIZED, 0);
    SetFocus(tree);
    // FALSE keeps the dialog manager from moving the focus off the tree.
    return FALSE;
  }
  if (!b) return FALSE;
  HWND tree = GetDlgItem(dlg, FOLDERDLG_TREE_ID);
  switch (msg) {
    case BFFM_SETSELECTIONA:
      if (lp) Choose(dlg, *b, reinterpret_cast<const char*>(lp));
      return TRUE;
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(dlg, IDOK), lp ? TRUE : FALSE); return TRUE;
    case WM_NOTIFY: {
      const NMHDR* n = reinterpret_cast<const NMHDR*>(lp);
      if (!n || n->idFrom != FOLDERDLG_TREE_ID) return FALSE;
      const auto* tv = reinterpret_cast<const NMTREEVIEWA*>(lp);
      if (int(n->code) == TVN_ITEMEXPANDINGA) Fill(tree, *b, tv->itemNew.hItem);
      if (int(n->code) == TVN_SELCHANGEDA && !b->filling) {
        Fill(tree, *b, tv->itemNew.hItem);
        if (const std::string* p = PathOf(tree, tv->itemNew.hItem)) {
          SetDlgItemTextA(dlg, FOLDERDLG_PATH_ID, p->c_str());
          // The list lives just for the length of the callback, which has to copy whatever it
          // wants to keep.
          auto* list = ILCreateFromPathA(p->c_str());
          Callback(dlg, *b, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
          CoTaskMemFree(list);
        }
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        char typed[MAX_PATH] = "";
        GetDlgItemTextA(dlg, FOLDERDLG_PATH_ID, typed, sizeof typed);
        const std::string path = Normal(typed);
        // Only an existing folder of the file system can be handed back.
        if (path.empty() || !IsFolder(path)) {
          MessageBeep(0);
          return TRUE;
        }
        b->chosen = path;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // The items go first, as they point at the strings deleted next.
      TreeView_DeleteAllItems(tree);
      for (std::string* p : b->paths) delete p;
      b->paths.clear();
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// A request for zero bytes still takes one, so null does not stand for an empty block.
void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void CoTaskMemFree(void* p) { std::free(p); }

LPITEMIDLIST ILCreateFromPathA(LPCSTR path) {
  if (!path || !*path) return nullptr;
  const size_t n = std::strlen(path) + 1;
  // The item's size is 16 bits wide and counts its own two bytes as well as the path and its zero.
  if (n + 2 > 0xFFFF) return nullptr;
  // One item holding the path and its zero, then the empty item that ends a list.
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(n + 4));
  // For "C:\" n is 4, so the item's size is 6 and the whole block 8 bytes with the end mark. The
  // caller frees it with CoTaskMemFree.
  const USHORT cb = static_cast<USHORT>(n + 2);
  std::memcpy(bytes, &cb, 2);
  std::memcpy(bytes + 2, path, n);
  std::memset(bytes + 2 + n, 0, 2);
  return reinterpret_cast<LPITEMIDLIST>(bytes);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (!list || !path) return FALSE;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb = 0;
  std::memcpy(&cb, bytes, 2);
  // A size below 3 is the end mark or an item without content: the path becomes empty and the call
  // fails. Otherwise the first item alone is read.
  if (cb < 3) {
    path[0] = 0;
    return FALSE;
  }
  sjis::CopyBounded(path, MAX_PATH, reinterpret_cast<const char*>(bytes + 2));
  return TRUE;
}

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (!info) return nullptr;
  Browse b{info, "", {}};
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.pointSize = 9;
  t.fontName = "ＭＳ Ｐゴシック";
  t.caption = FOLDERDLG_CAPTION;
  const LONG units = GetDialogBaseUnits();
  const int bx = LOWORD(units) ? LOWORD(units) : 8, by = HIWORD(units) ? HIWORD(units) : 16;
  // Dialog units are rounded up so that the client area is not smaller than the 320 x 334 pixels
  // the controls are laid out in. With base units of 8 and 16 this gives 160 x 167; a width unit
  // of 7 gives 183.
  t.cx = static_cast<short>((320 * 4 + bx - 1) / bx);
  t.cy = static_cast<short>((334 * 8 + by - 1) / by);
  HWND owner = info->hwndOwner ? GetAncestor(info->hwndOwner, GA_ROOT) : nullptr;
  const INT_PTR r = DialogBoxIndirectParamA(nullptr, &t, owner, Proc, reinterpret_cast<LPARAM>(&b));
  // Cancel and a failed dialog both end as null, with the display name left untouched.
  if (r != IDOK || b.chosen.empty()) return nullptr;
  if (info->pszDisplayName) {
    const char* last = sjis::FindLastChar(b.chosen.c_str(), '\\');
    // "C:\Data\Sub" shows as "Sub"; "C:\" has nothing after its backslash and is given whole. The
    // caller's buffer must hold MAX_PATH bytes.
    sjis::CopyBounded(info->pszDisplayName, MAX_PATH, last && last[1] ? last + 1 : b.chosen.c_str());
  }
  return ILCreateFromPathA(b.chosen.c_str());
}

BOOL FolderAcceptsFiles(LPCSTR folder, LPCSTR prefix) {
  if (!folder || !*folder) return FALSE;
  const std::string dir = winpath::LinuxOf(folder);
  if (dir.empty()) return FALSE;
  const std::string pre = enc::Cp932ToUtf8(prefix ? prefix : "");
  // Finds out by really creating a file, under a unique name that starts with the prefix, and
  // removing it again. A name clash or an interrupted call is tried again, up to four times in
  // all; any other error answers FALSE at once.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Built anew on each pass, since mkstemp writes over the X's in place.
    std::string name = dir + (dir.back() == '/' ? "" : "/") + pre + "XXXXXX";
    const int fd = ::mkstemp(&name[0]);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return FALSE;
    }
    ::close(fd);
    ::unlink(name.c_str());
    return TRUE;
  }
  return FALSE;
}
