// Printing of the current window: the print command's settings (print mode,
// range, keep-scale and reference flags, the moved paper frame, the printed
// rectangle), the print command 131 with its sheet, the direct print, and
// the routine that prints a window on the printer.
//
// Print ranges: 1 the paper frame, 2 the paper frame moved to a position,
// 3 all data, 4 what the window shows, 5 a rectangle. Ranges 1 and 2 print
// at the sheet's scale; 3 to 5 fit the range into the printer's paper, less
// a twentieth for a margin, unless the keep-scale flag holds them at the
// sheet's scale; all data of an empty drawing is the paper frame. The page's
// centre is the range's centre. Every print is one page on the paper the
// printer is set to (the user's or a plug-in's choice): what lies beyond
// that paper is not printed.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

enum {
  PRN_RANGE_PAPER = 1,
  PRN_RANGE_MOVED_PAPER = 2,
  PRN_RANGE_ALL = 3,
  PRN_RANGE_SHOWN = 4,
  PRN_RANGE_RECT = 5,
};

// The print command's settings as the print sheet and the interface set them.
struct PRN_Settings {
  int32_t Mode = 1;  // 1 sheet with both pages, 2 the range page only, 0 a direct print
  int32_t Range = PRN_RANGE_PAPER;
  int32_t KeepScale = 0;                // "縮尺を維持" (ranges 3 to 5)
  int32_t PrintRefer = 0;               // "参照図面の印刷"
  double PositionX = 0, PositionY = 0;  // centre of the moved paper frame (range 2)
  int32_t HasPosition = 0;
  double Rect[4] = {0, 0, 0, 0};  // x1, y1, x2, y2 of range 5
  int32_t HasRect = 0;
};
const PRN_Settings& PRN_GetSettings();
// Back to the settings of the start (for tests).
void PRN_ResetSettings();

void PRN_SetPrintMode(int mode);
int PRN_GetPrintMode();
// The reference flag takes printRefer only when the current project has a
// current reference project with a file path, else 0; keepScale is taken
// for ranges 3 to 5 only.
void PRN_SetPrintRange(int range, int keepScale, int printRefer);
void PRN_SetPrintPosition(double x, double y);
void PRN_SetPrintRect(double x1, double y1, double x2, double y2);

// The id of the window being printed, 0 when none.
extern LONG PRN_WorkWindowId;

// Prints the window (made current with its project) on the printer as one
// page: the drawing, its reference projects when asked, the embedded items
// of its view, and the print information. A window in hidden-line mode has
// its hidden lines worked out first. While the printing-message flag is set the stop dialog
// "PRINT_STOP" is open; its button ends the job without a document.
// 0 when the page was printed, -1 without the window or a printer, when the
// job failed or was stopped.
int PRN_PrintCurrentWindow(LONG windowId, LONG sameWindowId);
// For tests: the stop dialog object.
class C_DIALOG;
C_DIALOG& PRN_StopDialog();

// Prints the current window with the stored settings and no sheet. Without
// a moved frame (range 2) or a rectangle (range 5) it says which is missing
// and prints nothing.
int PRN_ExecPrint(int, int, int);

// Command 131: the print sheet by the print mode (1 the pages "PRINT_SET"
// and "PRINT_MODE", 2 "PRINT_SET" only), printing on OK; mode 0 prints at
// once. The print ends before it returns, so it answers 0: no command
// was started.
int PRN_PrintCommand(int id);
