// The clipboard (one for the whole program, shared with other programs
// through the presenter's selections), drag and drop of files, and the help
// viewer.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// Memory blocks handed to SetClipboardData belong to the clipboard from then
// on (GlobalAlloc handles; bitmaps and palettes are drawing objects).
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
UINT RegisterClipboardFormatA(LPCSTR name);
int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// Files dropped on a window (WM_DROPFILES carries the drop handle).
void DragAcceptFiles(HWND hwnd, BOOL accept);
// Index 0xFFFFFFFF: the number of files; a null buffer: the length of a name.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
void DragFinish(HDROP drop);

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_CONTEXTMENU 0x000A
#define HELP_FINDER 0x000B
#define HELP_WM_HELP 0x000C
#define HELP_SETPOPUP_POS 0x000D
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105
#define HELP_MULTIKEY 0x0201
#define HELP_SETWINPOS 0x0203

// The help viewer is the desktop's browser. The call is recorded (kind
// "winhelp", the file as caption, the command as type and the data as
// answer); with windows on a screen, the pages of a help file "X.hlp" are
// the folder "X" beside it, and its first page "index.html" is handed to the
// desktop's opener (ShellExecuteA: xdg-open), at the anchor "c<id>" for a
// context id. A help without its pages, or no opener to show them, is said
// in a message box and answers FALSE.
BOOL WinHelpA(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data);

namespace script {

// Makes a drop handle as the shell would for files dropped at pt (client
// coordinates of the target; nonClient when dropped on its frame).
HDROP MakeDrop(const std::vector<std::string>& files, POINT pt, bool nonClient = false);
// Drops files on a window: the nearest window (it or an ancestor) that
// accepts files gets WM_DROPFILES posted. FALSE when none accepts them.
BOOL DropFiles(HWND target, const std::vector<std::string>& files, POINT pt);

}  // namespace script
