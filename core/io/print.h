// Printing of the current drawing: the print command 131 with its sheet
// (the pages "PRINT_SET" and "PRINT_MODE"), the picking of a paper frame or
// a range in the drawing, the print of the range on one page of the printer,
// and the routine that prints a window on the printer.
//
// Print ranges: 1 the paper frame, 2 a paper-sized frame placed by the
// user, 3 all data, 4 what the window shows, 5 a picked rectangle. Ranges 1
// and 2 print at the drawing's scale s; 3 to 5 fit the range into the paper
// of the print with a twentieth to spare, unless keep scale holds them at s
// (a plug-in's fixed scale wins over both). The range's centre lands on the
// paper's centre. The print-origin layer (origin 0, 0) stands in for a base
// layer with an origin while the sheet is open; it is removed afterwards
// with the project's edit flag given back.
#pragma once

#include <cstdint>

#include "core/commands/drawcom.h"
#include "platform/base/wintypes.h"

enum {
  PRN_RANGE_PAPER = 1,
  PRN_RANGE_MOVED_PAPER = 2,
  PRN_RANGE_ALL = 3,
  PRN_RANGE_SHOWN = 4,
  PRN_RANGE_RECT = 5,
};

// The print settings: module state for the program's run.
struct PRN_Settings {
  int32_t Mode = 1;  // sheet mode: 1 both pages, 2 "PRINT_SET" only, 0 direct printing
  int32_t Range = PRN_RANGE_PAPER;
  int32_t PrintRefer = 1;  // "参照図面の印刷"
  int32_t KeepScale = 0;   // "縮尺を維持" (ranges 3 to 5)
  int32_t HasRefer = 0;    // worked out when the sheet opens
  int32_t UserPaper = 0, UserWidth = 0, UserLength = 0;  // a plug-in's paper, mm
  int32_t FixedScale = 0;
  double Scale = 0;
  int32_t PickFlag = 0;  // a "PRINT_SET" button closed the sheet for a pick
  int32_t Continue = 0;  // the command goes on
};
const PRN_Settings& PRN_GetSettings();
// Back to the settings of the start (for tests).
void PRN_ResetSettings();

// The print command: picks a frame centre (mode 2) or two range corners
// (mode 5) in the drawing, then reopens the sheet.
class CAD_PrintComClass : public CAD_DrawComClass {
 public:
  int Init() override;
  int BackSpace(double x, double y) override;
  int LButtonUp(double x, double y) override;
  int LButtonUpMove(double x, double y) override;
  int RButtonDown(double x, double y) override;
  int Tab(double x, double y) override { return LButtonUpMove(x, y); }
  int Return(double x, double y) override { return LButtonUp(x, y); }
  int StartCommand(char*) override;
  int EndCommand() override;

  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }
  void SetFrameSize(double width, double height) { m_frameW = width, m_frameH = height; }
  void SetFrameCentre(double x, double y);
  void SetRange(double x1, double y1, double x2, double y2);
  int GetFrameCentre(double* x, double* y) const;
  int GetRange(double* x1, double* y1, double* x2, double* y2) const;
  int Count() const { return m_count; }
  // Forgets the picks (for tests).
  void Forget() { m_count = 0, m_firstStart = 1; }

 private:
  double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  double m_frameW = 0, m_frameH = 0;
  int m_count = 0;
  int m_mode = PRN_RANGE_RECT;
  int m_firstStart = 1;
};
extern CAD_PrintComClass PrintCom;

// Opens the print sheet modally over owner; the property sheet's answer.
INT_PTR PRN_PrintSheet(HWND owner);
// The work window's id, -1 when there is none (the auto-save skips it).
LONG PRN_GetWorkWindow();
void PRN_SetSheetMode(int mode);
// Has-references is worked out for the current project; print references
// takes the argument only when there are references, else 0; keep scale is
// taken for ranges 3 to 5 only.
void PRN_SetRangeOptions(int range, int keepScale, int printReferences);
void PRN_SetFrameCentre(double x, double y);
void PRN_SetRange(double x1, double y1, double x2, double y2);

// The print operation: 1 after printing, 0 when refused (a message said
// why) or when nothing could be printed.
int PRN_PrintNow();
// A print worked out: the window, its range in print units (0.1 mm at the
// drawing's scale s), the print scale, the paper of the print (mm) and a
// correction of the image on the paper (mm).
struct PRN_Job {
  LONG windowId = -1;
  double units[4] = {0, 0, 0, 0};
  double s = 1, scale = 1;
  int printRefer = 0;
  double paperW = 0, paperL = 0;
  double shiftX = 0, shiftY = 0;
};
// The range and scale of a print of the current window; false when refused
// (the message shown over `over`, else over the main window).
bool PRN_PrepareJob(PRN_Job* job, HWND over);
// Prints the job on one page and ends the print as the sheet's OK does.
int PRN_PrintJob(const PRN_Job& job);
// The preview of the print the settings give, over the window `over`: its
// scale and a correction of the image's place can be changed for this print
// and it can print from there. 1 when it printed, 0 when it was closed or
// refused (range 2 or 5 without its pick).
int PRN_ShowPreview(HWND over);
// The preview buttons of the sheet's pages: the picks checked, the preview
// over the disabled "PRINT_SET" page; a print from it ends the sheet.
void PRN_PreviewFromSheet();
// The print-origin layer: made when the base layer's origin is not (0, 0)
// within 0.01; removal restores the drawing layer and the edit flag.
void PRN_MakeOriginLayer();
void PRN_RemoveOriginLayer();
// Whether the print-origin layer exists now.
int PRN_HasOriginLayer();

// The paper of a printer paper a x b mm (any order) in the twelve-entry
// paper table (0 "Ａ０" ... 8 "Ａ４" ... 11 "Ｂ５"): an entry within 1 mm,
// else the first from Ｂ５ upwards that contains it, else Ａ４. exact tells
// which (Ａ４ for nothing counts as exact).
int PRN_MatchPaper(double a, double b, int* exact);
// The settings dialogs' paper table (dialogs/planlayerdlgs.cpp): paper
// number 1 to 12 (index + 1) and orientation (1 portrait, else landscape)
// give width and length in mm; 0 for a number outside the table.
int DLG_GetPaperSize(int paper, int orientation, double* width, double* length);

// Prints the window (made current with its project) on the printer as one
// page: the drawing, its reference projects when asked, the embedded items
// of its view, and the print information. factor scales the window's print
// units (0.1 mm at its layer's scale) onto the paper; the range r (print
// units x1, y1, x2, y2) has its centre on the paper's centre; without r the
// window's paper centre is. While the printing-message flag is set the stop
// dialog "PRINT_STOP" is open; its button ends the job without a document.
// 0 when the page was printed, -1 without the window or a printer, when the
// job failed or was stopped.
int PRN_PrintWindowPage(LONG windowId, LONG viewWindowId, const double* r, double factor, int printRefer);
// The page at the window's own scale, its paper centre on the paper's
// centre (the saved-drawing print).
int PRN_PrintCurrentWindow(LONG windowId, LONG viewWindowId);
// Shows again where the page just printed went (or why it failed) once the
// ended command has put its own prompt on the status line.
void PRN_TellLastPrint();
// For tests: the stop dialog object.
class C_DIALOG;
C_DIALOG& PRN_StopDialog();

// Command 131 from the shell: refused without a printer; else the print
// command becomes current. 1 when it stayed current.
int PRN_PrintCommand(int id);
