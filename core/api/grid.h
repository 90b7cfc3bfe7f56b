// The interface's grids and markers on the drawing view's window (made
// current first; -1 without a window): the main grid (mode 0 none, 1 to 4
// the drawing styles), grid areas appended and cleared by index, grid
// markers and temporary markers (kinds 2 to 14, 14 a text of up to 48
// bytes; a marker found by a point lies within 0.001 of it). Every marker
// query copies the text into a buffer of 49 bytes.
#pragma once

int CLI_GetGrid(char* mode, double* px, double* py, double* ox, double* oy);
int CLI_SetGrid(char mode, double px, double py, double ox, double oy);

int CLI_SetGrid(char kind, double dx, double dy, double x1, double y1, double x2, double y2, int pick);
int CLI_GetGrid(int index, char* kind, double* dx, double* dy, double* x1, double* y1, double* x2, double* y2,
                int* pick);
int CLI_ClearGrid(int index);
void CLI_ClearGrid();
int CLI_SetGridPick(int, int);        // -1: nothing to set
int CLI_SetGridMarkerPick(int, int);  // -1: nothing to set
// Whether the drawing view paints the paper frame and the grid itself (1 at start).
int CLI_SetGridDispMode(int mode);
int CLI_GetGridDispMode();

int CLI_SetGridMarker(char kind, double x, double y, double size, int pick);
int CLI_SetGridMarker(char kind, double x, double y, double size, char* text);
int CLI_SetGridMarker(char kind, double x, double y, double size, char* text, unsigned placement);
int CLI_GetGridMarker(int index, char* kind, double* x, double* y, double* size, char* text, int* pick);
int CLI_GetGridMarker(int index, char* kind, double* x, double* y, double* size, char* text, int* pick,
                      unsigned* placement);
int CLI_GetGridMarker(double x, double y, char* kind, double* mx, double* my, double* size, char* text, int* pick);
int CLI_ClearGridMarker(int index);
int CLI_ClearGridMarker(double x, double y);
void CLI_ClearGridMarker();

int CLI_SetTempMarker(char kind, double x, double y, double size, short colour);
int CLI_SetTempMarker(char kind, double x, double y, double size, char* text, unsigned placement, double angle,
                      short colour);
int CLI_GetTempMarker(int index, char* kind, double* x, double* y, double* size, char* text, unsigned* placement,
                      double* angle, short* colour);
int CLI_GetTempMarker(double x, double y, char* kind, double* mx, double* my, double* size, char* text,
                      unsigned* placement, double* angle, short* colour);
int CLI_ClearTempMarker(int index);
int CLI_ClearTempMarker(double x, double y);
void CLI_ClearTempMarker();

// Paper names ("Ａ３" full width, "A3" otherwise) and sizes of papers 0 to 11
// (orientation 1 portrait: the short side as width; 2 landscape).
char* CLI_GetPaperName(short paper, int full);
int CLI_GetPaperSize(short paper, int orientation, double* width, double* length);
// The texts printed in the corners of a page and their font.
void CLI_SetPrintInfoFont(char* face, int size, unsigned long colour);
void CLI_SetPrintInfo(char* t1, char* t2, char* t3, char* t4);
// Whether a page being printed shows its stop dialog (1 at start).
void CLI_SetPrintingMessage(int on);
// What the printing routine reads of these settings: the flag, the font
// (face, size in millimetres on the paper, RGB colour) and text i (0 to 3, "" when unset).
int API_GetPrintingMessage();
void API_GetPrintInfoFont(const char** face, int* size, unsigned long* colour);
const char* API_GetPrintInfo(int i);

// Picture output. The drawing view's window painted as its paper into a
// width x height bitmap file of the given bits per pixel (the window gets
// its own size back); the current window's data painted into a placeable
// metafile framed by the data's extent (254 units per inch). 0, or -1 when
// there is nothing to paint, the frame does not fit a metafile's 16-bit
// coordinates, or the file could not be written.
int CLI_SaveBitmap(char* path, int width, int height, int bits);
// The drawing view's window painted as its paper into `bmp` at that size
// and depth (what CLI_SaveBitmap writes); false when there is no view.
class C_BMPFILE;
bool API_PaintViewBitmap(C_BMPFILE* bmp, int width, int height, int bits);
int CLI_SaveMetaFile(char* path);
