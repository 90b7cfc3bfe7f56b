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

#include "core/api/drawcom.h"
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
// The state of a print run: the work project and its window while one
// exists (-1 else), the user's window it was made from, what it is made for,
// the drawing scale s and base origin, the range's centre and size, the
// print scale, the reference colour's id in the work project and the view
// modes kept with the print-origin layer.
struct PRN_Run {
  LONG workFile = -1, workWindow = -1, savedWindow = -1;
  int mode = 0;      // 1 printing, 2 building for the preview
  int building = 1;  // 0 while a work project is being built
  double s = 1, ox = 0, oy = 0, cx = 0, cy = 0;
  double rangeW100 = 0, rangeH100 = 0;  // the range's width and height over 100
  double printScale = 1;
  short refColour = 0;
  int hidden = 0, wysiwyg = 0, wysiwygLevel = 0;
};
PRN_Run& PRN_GetRun();
// The range of a print of the current window in drawing coordinates (x1,
// y1, x2, y2), with s, the base origin and the centre in the run; false
// when refused (range 2 or 5 without its pick; the message over `over`,
// else over the main window).
bool PRN_WorkOutRange(double r[4], HWND over);
// Builds the work project for a range of the saved window: the prims of
// the layers of its plan (and of the references shown), the external
// objects inside the range, the working line types and colours, the print
// scale, the range's centre on the paper's centre, mono and solid-frame
// printing. The user's window keeps its drawing layer, angle and colour.
void PRN_BuildWork(double x1, double y1, double x2, double y2);
// Deletes the work window and project if they exist and makes the saved
// window current again.
void PRN_DiscardWork();
// Adds (dx, dy) paper millimetres to the origin of every work layer; the
// preview's picture is repainted unless a build is running.
void PRN_ShiftWorkLayers(double dx, double dy);
// Multiplies the lengths of the current project's drawing-sized fonts and
// line types, of every hatch pattern and every format line by f.
void PRN_ScaleStyles(double f);
// Multiplies the size of every external object the work project took by f.
void PRN_ScaleExternals(double f);
// The view modes of the window kept when the print-origin layer is made,
// and given to the current (work) window.
void PRN_SaveViewModes();
void PRN_RestoreViewModes();
// The preview's picture, repainted by a shift of the work layers.
void PRN_SetPreviewPicture(HWND picture);
// The preview of the print the settings give, over the window `over`: its
// scale and the image's place on the paper can be changed for this print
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
// window's paper centre is, and with printRefer (references painted too)
// the window's paper lies from the page's top left corner in tenths of mm.
// While the printing-message flag is set the stop dialog "PRINT_STOP" is
// open; its button ends the job without a document.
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
