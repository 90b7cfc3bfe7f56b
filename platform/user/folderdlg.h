// The folder browser: a modal dialog with the caller's title above a tree
// of the drives (C: and every mapped drive letter) and their folders, and
// below it the chosen folder as text, which a person or a script may type;
// OK hands back the folder, Cancel nothing.
//
// It answers as the shell's folder browser does: SHBrowseForFolderA returns
// an item list (null when cancelled), SHGetPathFromIDListA gives its path
// and CoTaskMemFree releases it. The caller's callback hears
// BFFM_INITIALIZED once the dialog is up (and may send BFFM_SETSELECTIONA
// with a path to start from) and BFFM_SELCHANGED for every folder chosen.
//
// A script reaches it as any dialog, by its caption "フォルダの参照": it
// sets the folder field (FOLDERDLG_PATH_ID) and presses IDOK.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/user/window.h"

struct SHITEMID {
  USHORT cb;  // bytes of this item, cb itself included
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

typedef int(CALLBACK* BFFCALLBACK)(HWND dialog, UINT msg, LPARAM param, LPARAM data);

struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;  // null: every drive; else the folder the tree starts at
  LPSTR pszDisplayName;    // receives the chosen folder's name (MAX_PATH bytes)
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
typedef BROWSEINFOA* LPBROWSEINFOA;

#define BIF_RETURNONLYFSDIRS 0x0001u
#define BIF_DONTGOBELOWDOMAIN 0x0002u
#define BIF_EDITBOX 0x0010u
#define BIF_VALIDATE 0x0020u
#define BIF_NEWDIALOGSTYLE 0x0040u

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_ENABLEOK (WM_USER + 101)

// Ids inside the browser.
#define FOLDERDLG_TREE_ID 0x3741
#define FOLDERDLG_PATH_ID 0x3744
#define FOLDERDLG_CAPTION "フォルダの参照"

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info);
#define SHBrowseForFolder SHBrowseForFolderA
// The Windows path of the list ("C:\" for a drive root); FALSE for null.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
// An item list of a Windows path (null for an empty one); CoTaskMemFree frees it.
LPITEMIDLIST ILCreateFromPathA(LPCSTR path);
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* p);

// Whether a file can be made in the folder (a Windows text): a uniquely
// named file, the prefix and six random characters, is made exclusively
// (mkstemp, a few tries) and removed again, so that nothing stays behind.
BOOL FolderAcceptsFiles(LPCSTR folder, LPCSTR prefix);
