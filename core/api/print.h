// The interface's printing calls: the print sheet and the direct print over
// the print command's settings, the current window's printing mode, the
// printer's orientation, set-up dialog and device set-up, and the print
// information drawn in a printed page's corners.
#pragma once

#include "platform/windows.h"

// Mode 1 (both pages) or 2 (the range page): the print sheet of command 131.
void CLI_PrintDialog(int mode);
// Ranges 1 to 5 and modes 1, 2: the settings stored, then the sheet or,
// with direct set, the print at once.
void CLI_PrintExec(int mode, int range, int keepScale, int printRefer, double x1, double y1, double x2, double y2,
                   int direct);
// The current window enters or leaves printing; nothing without a window.
void CLI_StartPrint();
void CLI_EndPrint();
// 1 portrait, 2 landscape: 1 when the printer took it, else 0.
int CLI_SetPrinterOrientation(int orientation);
// The printer set-up dialog over the owner (the focus window when null).
int CLI_PrinterSelectDialog(HWND owner);
// A device mode (its fixed part) and device names handed to the printer.
int CLI_SettingPrinterMode(DEVMODEA* mode, DEVNAMES* names);

// The four print-information texts in the corners of the printable area of
// the page being printed (page width and length in 0.1 mm), in the font
// and colour the interface set.
void API_DrawPrintInfo(int pageWidth, int pageLength);

// The print's temporary changes (mono and solid-frame colour ids, 0 off;
// colours and line types by their place in the current project's tables;
// a fixed print scale; a paper in mm), kept until reset.
void CLI_SetPrintMonoColor(LONG colourId);
void CLI_SetPrintSolidFrameColor(LONG colourId);
int CLI_SetPrintChangeColor(LONG index, LONG toIndex);
void CLI_ResetPrintChengeColor();
int CLI_SetPaintLineType(LONG index, double* dashes, double width, short colour);
void CLI_ResetPrintLineType();
void CLI_SetPrintScale(double scale);
void CLI_ResetPrintScale();
void CLI_SetPrintPaperSize(int width, int length);
void CLI_ResetPrintPaperSize();

