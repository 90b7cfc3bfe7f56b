// The drawing windows through the programming interface: the view commands,
// direct zooms and centring, stored views, the view settings handed to every
// window, the window list and frames, painting and the display modes.
//
// A window's view is its zoom and offset; a stored view or the view status
// is exchanged as a position c = -offset * layer scale and a zoom, so a value
// read and written again restores the same view. Calls on the current window
// do nothing (or answer the failure value their comment names) without one.
#pragma once

#include "platform/base/wintypes.h"

class C_GDI;

struct CLI_WndDataTag {
  LONG FileId;
  LONG WindowId;
};

// ----- View commands (run through the central execution) -----
void CLI_ScrollLeft();
void CLI_ScrollRight();
void CLI_ScrollUp();
void CLI_ScrollDown();
void CLI_ScrollLeftUp();
void CLI_ScrollLeftDown();
void CLI_ScrollRightUp();
void CLI_ScrollRightDown();
void CLI_BaseWindow();
void CLI_FitWindow();
void CLI_ZoomIn();
void CLI_ZoomWindow();
void CLI_ZoomOut();
void CLI_ReturnWindow();
void CLI_Plus1Window();
void CLI_AdustCenter();
void CLI_TileWindow();
void CLI_CascadeWindow();
// Codes 1 to 13: the eight scrolls, standard, whole, zoom in, zoom out and
// back; any other code does nothing.
void CLI_ScrollWindow(int code);

// ----- Direct view calls -----
void CLI_ZoomWindow(double x1, double y1, double x2, double y2);
void CLI_CenterWindow(double x, double y);
// Mode 20 zooms in, 21 out, by the window's quick-zoom factor with the
// point in the middle; a rate below 0.001 stands for the present zoom.
void CLI_ZoomWindow(int mode, double x, double y, double rate);
void CLI_MemoryWindow(int slot);
void CLI_RestoreWindow(int slot);
int CLI_SetMemoryWindow(int slot, double cx, double cy, double zoom);
int CLI_GetMemoryWindow(int slot, double* cx, double* cy, double* zoom);
void CLI_GetWindowStatus(double* cx, double* cy, double* zoom);
void CLI_SetWindowStatus(double cx, double cy, double zoom);
void CLI_GetDisplayArea(double* x1, double* y1, double* x2, double* y2);
int CLI_GetDataArea(double* x1, double* y1, double* x2, double* y2);
void CLI_TkmdToScreen(double x, double y, LONG* sx, LONG* sy);
void CLI_ScreenToTkmd(int sx, int sy, double* x, double* y);

// ----- View settings -----
double CLI_ZoomRate();
void CLI_ZoomRate(double rate);
double CLI_ScrollRate();
void CLI_ScrollRate(double rate);
void CLI_SetZoomMax(double value);
void CLI_SetZoomMin(double value);
double CLI_GetZoomMax();
double CLI_GetZoomMin();
int CLI_PickMargin();
void CLI_PickMargin(int pixels);
char CLI_BackColor();
void CLI_BackColor(char id);
char CLI_CursorColor();
void CLI_CursorColor(char id);
char CLI_RevealColor();
void CLI_RevealColor(char id);
char CLI_RubberColor();
void CLI_RubberColor(char id);
char CLI_GridColor();
void CLI_GridColor(char id);
double CLI_CommandArea();
void CLI_CommandArea(double percent);

// ----- Window list and frames -----
LONG CLI_InsertWindow(LONG fileId);
int CLI_DeleteWindow(LONG windowId);
LONG CLI_CountWindow();
int CLI_GetWindowData(CLI_WndDataTag* out, LONG index);
void CLI_SetCurGdi(C_GDI* gdi);
void CLI_SetDrawSize(int width, int height);
// The frame of the view that shows the window (0: the drawing view's).
HWND CLI_GetWindow(LONG windowId);
char* CLI_GetWindow2(LONG windowId);
void CLI_MoveWindow(int x, int y, int width, int height, LONG windowId);
int CLI_GetWindowRect(int* x, int* y, int* width, int* height, LONG windowId);
void CLI_ActiveWindow(LONG windowId);
LONG CLI_ActiveWindow();
// Closes the frame of the window (0: the drawing view's); a child frame is
// closed after the plug-in hook "TKMD_CustmClose" ran.
void CLI_CloseWindow(LONG windowId);
void CLI_SetSDI();
void CLI_SetMDI();
void CLI_SetMDIMaximize(int on);
// The single-document flag the child frames read.
int APP_IsSingleDocument();
// The command-area factor of the navigation frame (0.1 at start).
double APP_CommandAreaFactor();

// ----- Painting -----
void CLI_PaintAll();
void CLI_PaintNew();
void CLI_FlushWindow();
void CLI_RedrawProject();
void CLI_RedrawWindow();
// What a change of the shown state of the given layers (layer indexes of
// the current window) leaves to paint: their prims' places, painted again
// with all that lies there; the rest of the view keeps its pixels, and
// layers without prims paint nothing.
void CLI_PaintLayers(const LONG* layers, int count);
int CLI_DrawFrame();
void CLI_DrawFrame(int on);

// ----- Display modes of the current window -----
void CLI_SetWysiwygMode(int mode);
int CLI_GetWysiwygMode();
void CLI_SetWysiwygLevel(int level);
int CLI_GetWysiwygLevel();
void CLI_SetHiddenMode(int mode);
int CLI_GetHiddenMode();
void CLI_SetPrintTextAngle(int mode);
int CLI_GetPrintTextAngle();
void CLI_SetPrintCircleMode(int mode);
int CLI_GetPrintCircleMode();
void CLI_SetCircleDivide(short count);
short CLI_GetCircleDivide();
void CLI_SetPointSize(double size);
double CLI_SetPointSize();
void CLI_SetPointType(int type);
int CLI_GetPointType();
void CLI_SetPointPrint(char print, int size, char type);
int CLI_SetDrawAngle(double radians);
int CLI_GetDrawAngle(double* out);
int CLI_SetNuriMode(int mode);
int CLI_GetNuriMode();
void CLI_SetHideLineType(short id);
short CLI_GetHideLineType();
// The hidden-line level and the hidden-line output flag of the current prim
// (of every prim of its link when it is linked): 0, or -1 without a project
// or current prim; the level reads 0 and the flag 0 without a current prim.
int CLI_SetHideLevel(int level);
int CLI_GetHideLevel();
int CLI_SetHideLineOut(int on);
int CLI_GetHideLineOut();
// 0 before either building drawing command ran, 1 plan drawing (531), 2
// section drawing (532).
int CLI_GetBildDrawMode();
int CLI_SetDrawing(short paper, double width, double length, short orientation, double scale);
int CLI_GetDrawing(short* paper, double* width, double* length, short* orientation, double* scale);
void CLI_SetTextMaxRatio(double ratio);
void CLI_SetTextMinRatio(double ratio);
void CLI_ClearTextRatio(int max, int min);
int CLI_GetSelectMode();
int CLI_GetDraftMode();
