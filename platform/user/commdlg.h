// COMDLG32 stand-in: the file, font and print dialogs, answered by the
// script driver (without a script they are cancelled, and recorded).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/gdi/gdi.h"
#include "platform/user/window.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of NUL-terminated texts, ending with an empty one
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAMEA* LPOPENFILENAMEA;
typedef OPENFILENAMEA OPENFILENAME;

#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_SHOWHELP 0x00000010u
#define OFN_ENABLEHOOK 0x00000020u
#define OFN_ENABLETEMPLATE 0x00000040u
#define OFN_ENABLETEMPLATEHANDLE 0x00000080u
#define OFN_NOVALIDATE 0x00000100u
#define OFN_ALLOWMULTISELECT 0x00000200u
#define OFN_EXTENSIONDIFFERENT 0x00000400u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u
#define OFN_CREATEPROMPT 0x00002000u
#define OFN_SHAREAWARE 0x00004000u
#define OFN_NOREADONLYRETURN 0x00008000u
#define OFN_NOTESTFILECREATE 0x00010000u
#define OFN_NONETWORKBUTTON 0x00020000u
#define OFN_NOLONGNAMES 0x00040000u
#define OFN_EXPLORER 0x00080000u
#define OFN_NODEREFERENCELINKS 0x00100000u
#define OFN_LONGNAMES 0x00200000u
#define OFN_ENABLESIZING 0x00800000u

// Notifications of explorer-style hooks (WM_NOTIFY with an OFNOTIFYA).
#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0)
#define CDN_SELCHANGE (CDN_FIRST - 1)
#define CDN_FOLDERCHANGE (CDN_FIRST - 2)
#define CDN_SHAREVIOLATION (CDN_FIRST - 3)
#define CDN_HELP (CDN_FIRST - 4)
#define CDN_FILEOK (CDN_FIRST - 5)
#define CDN_TYPECHANGE (CDN_FIRST - 6)
struct OFNOTIFYA {
  NMHDR hdr;
  LPOPENFILENAMEA lpOFN;
  LPSTR pszFile;
};

// What an explorer-style hook asks of the file dialog (its parent): the
// selected file's name, its full path and the shown folder, copied into
// lParam up to wParam bytes; the answer is the size the text needs with
// its terminator.
#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)

struct CHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONTA lpLogFont;
  INT iPointSize;  // tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  WORD ___MISSING_ALIGNMENT__;
  INT nSizeMin;
  INT nSizeMax;
};
typedef CHOOSEFONTA* LPCHOOSEFONTA;

#define CF_SCREENFONTS 0x00000001u
#define CF_PRINTERFONTS 0x00000002u
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004u
#define CF_ENABLEHOOK 0x00000008u
#define CF_ENABLETEMPLATE 0x00000010u
#define CF_ENABLETEMPLATEHANDLE 0x00000020u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_USESTYLE 0x00000080u
#define CF_EFFECTS 0x00000100u
#define CF_APPLY 0x00000200u
#define CF_ANSIONLY 0x00000400u
#define CF_SCRIPTSONLY CF_ANSIONLY
#define CF_NOVECTORFONTS 0x00000800u
#define CF_NOSIMULATIONS 0x00001000u
#define CF_LIMITSIZE 0x00002000u
#define CF_FIXEDPITCHONLY 0x00004000u
#define CF_WYSIWYG 0x00008000u
#define CF_FORCEFONTEXIST 0x00010000u
#define CF_SCALABLEONLY 0x00020000u
#define CF_TTONLY 0x00040000u
#define CF_NOFACESEL 0x00080000u
#define CF_NOSTYLESEL 0x00100000u
#define CF_NOSIZESEL 0x00200000u
#define SCREEN_FONTTYPE 0x2000
#define PRINTER_FONTTYPE 0x4000
#define REGULAR_FONTTYPE 0x0400
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200

// The name block of a printer: offsets (in bytes from the start) of the
// driver, device and port names that follow.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
typedef DEVNAMES* LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
typedef PRINTDLGA* LPPRINTDLGA;

#define PD_ALLPAGES 0x00000000u
#define PD_SELECTION 0x00000001u
#define PD_PAGENUMS 0x00000002u
#define PD_NOSELECTION 0x00000004u
#define PD_NOPAGENUMS 0x00000008u
#define PD_COLLATE 0x00000010u
#define PD_PRINTTOFILE 0x00000020u
#define PD_PRINTSETUP 0x00000040u
#define PD_NOWARNING 0x00000080u
#define PD_RETURNDC 0x00000100u
#define PD_RETURNIC 0x00000200u
#define PD_RETURNDEFAULT 0x00000400u
#define PD_SHOWHELP 0x00000800u
#define PD_ENABLEPRINTHOOK 0x00001000u
#define PD_ENABLESETUPHOOK 0x00002000u
#define PD_USEDEVMODECOPIES 0x00040000u
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000u
#define PD_DISABLEPRINTTOFILE 0x00080000u
#define PD_HIDEPRINTTOFILE 0x00100000u
#define PD_NONETWORKBUTTON 0x00200000u

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define PDERR_SETUPFAILURE 0x1001
#define PDERR_PARSEFAILURE 0x1002
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_LOADDRVFAILURE 0x1004
#define PDERR_GETDEVMODEFAIL 0x1005
#define PDERR_INITFAILURE 0x1006
#define PDERR_NODEVICES 0x1007
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_DNDMMISMATCH 0x1009
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_PRINTERNOTFOUND 0x100B
#define CFERR_NOFONTS 0x2001
#define CFERR_MAXLESSTHANMIN 0x2002
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 custom colours
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef CHOOSECOLORA* LPCHOOSECOLORA;
#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_PREVENTFULLOPEN 0x00000004u
#define CC_SHOWHELP 0x00000008u
#define CC_ENABLEHOOK 0x00000010u
#define CC_ANYCOLOR 0x00000100u
#define CC_SOLIDCOLOR 0x00000080u

// Without OFN_EXPLORER, OFN_ENABLETEMPLATE gives the old style: the
// caller's template (lpTemplateName of hInstance) holding the name box
// 1152, the file list 1120, the folder list 1121, the type combo 1136, the
// drive combo 1137 and the folder text 1088; its hook hears every message
// first (WM_INITDIALOG after the dialog filled its controls, with the
// record) and a non-zero answer takes it. The dialog shows a folder of its
// own, which CDM_GETFOLDERPATH asks; the process's current folder stays.
// A file script answers it as a person: the folder entered by the folder
// list, the name typed (unless the box is read-only), OK.
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
BOOL ChooseFontA(LPCHOOSEFONTA cf);
BOOL PrintDlgA(LPPRINTDLGA pd);
// The colour dialog: the colour starts as rgbResult with CC_RGBINIT, else
// black; OK stores the chosen one there.
BOOL ChooseColorA(LPCHOOSECOLORA cc);
// The error of the last common dialog call (0 after success or a cancel).
DWORD CommDlgExtendedError();
// The files (not folders) of a folder (a Windows path) that one of the
// patterns ("*.kmd;*.kmc") takes, by name without regard to case: what the
// old-style dialog's file list shows.
std::vector<std::string> ListFolderFiles(const std::string& folder, const std::string& patterns);
#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
#define ChooseFont ChooseFontA
#define PrintDlg PrintDlgA
#define ChooseColor ChooseColorA

namespace script {

// What a file dialog asks; a script answers by setting path (the full path
// chosen), and optionally filterIndex and readOnly, and returning true (OK)
// or false (Cancel).
struct FileRequest {
  bool save = false;
  std::string title;
  std::string initialDir;
  std::string file;  // the initial contents of the file field
  std::string defExt;
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
  DWORD filterIndex = 1;
  DWORD flags = 0;
  std::string path;
  bool readOnly = false;
  // Explorer style with a hook or a template: the file dialog, and the
  // child dialog inside it (the caller's template, else the hook's own),
  // whose controls a script reads and sets with the ordinary calls. Select
  // makes a file the list's selection, as a click in the list does: the
  // hook gets CDN_SELCHANGE and CDM_GETFILEPATH answers that file.
  // The file dialog has the controls of the explorer style under their
  // ids: the list area 0x460 with the file list 0x461 inside it, the name
  // label 0x442 and box 0x480, the type label 0x441 and combo 0x470, OK
  // and Cancel.
  HWND dialog = nullptr;
  HWND panel = nullptr;
  std::function<void(const std::string& path)> Select;
  // Chooses the file type (1-based), as a change in the type combo does:
  // the hook gets CDN_TYPECHANGE with the record's nFilterIndex set.
  std::function<void(DWORD index)> SetType;
  // Shows another folder, as a double click on it does: nothing is
  // selected and the hook gets CDN_FOLDERCHANGE.
  std::function<void(const std::string& folder)> SetFolder;
};
using FileAnswer = std::function<bool(FileRequest& request)>;
// match is found in the title ("" matches any).
void OnFileDialog(const std::string& match, FileAnswer answer, bool once = true);
void OnFileDialog(const std::string& match, const std::string& path, bool once = true);

// A font dialog script may change the font (face, height, weight...), the
// size in tenths of a point and the colour, and returns true for OK.
using FontAnswer = std::function<bool(LOGFONTA& font, INT& pointSize, COLORREF& color)>;
void OnChooseFont(FontAnswer answer, bool once = true);

// A print dialog script may change the device mode (copies, orientation,
// paper) and the page range, and returns true for OK.
using PrintAnswer = std::function<bool(DEVMODEA& mode, PRINTDLGA& request)>;
void OnPrintDialog(PrintAnswer answer, bool once = true);

// A colour dialog script may change the colour and returns true for OK.
using ColorAnswer = std::function<bool(COLORREF& color)>;
void OnChooseColor(ColorAnswer answer, bool once = true);

}  // namespace script
