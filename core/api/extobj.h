// The interface's calls for external objects and tables: thin wrappers over
// the project's external records (core/database/externals.cpp, extfiles.cpp,
// exttables.cpp), always on the current project and window.
//
// Coordinates are drawing coordinates of the current window: incoming ones
// are divided by the scale of the window's drawing layer before they are
// stored, outgoing ones multiplied by it. Widths and heights of new objects
// are paper millimetres. Without a current project every call answers -1,
// except where its comment says otherwise. A call that takes an id answers
// -1 when no live record has it.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

// ----- Insertion and file sizes -----
// An object of width x height centred at (x, y) on the window's first layer
// in mode 1, its file recorded and loaded; the new id, or -1 (no window, no
// input layer, no path, a path too long to record, coordinates that are no
// numbers). A picture that cannot be read leaves the object marked "not
// found"; a text that cannot be read leaves it without text. The caller's
// path is not changed.
LONG CLI_InsertExternalTextFile(double x, double y, double width, double height, char* path);
LONG CLI_InsertExternalBitmap(double x, double y, double width, double height, char* path);
LONG CLI_InsertExternalMetaFile(double x, double y, double width, double height, char* path);
// Cells are made afterwards by CLI_SetCellExternalTable.
LONG CLI_InsertExternalTable(double x, double y, double width, double height, char* path);
LONG CLI_InsertExternalJpeg(double x, double y, double width, double height, char* path);
LONG CLI_InsertExternalTarga(double x, double y, double width, double height, char* path);

// A picture's natural size in millimetres at the screen's resolution; 0, or
// -1 when the file cannot be read. The metafile form answers -3 when the
// file has no placeable box.
int CLI_SizeExternalBitmap(char* path, double* width, double* height);
int CLI_SizeExternalJpegFile(char* path, double* width, double* height);
int CLI_SizeExternalTargaFile(char* path, double* width, double* height);
int CLI_SizeExternalMetaFile(char* path, double* width, double* height);

// ----- Objects -----
int CLI_FormatExternalTextFile(LONG id, uint32_t format, int16_t font, int16_t tab, int16_t color);
// Font, colour and line style; the layout flags and tab stop become 0.
int CLI_FormatExternalTable(LONG id, int16_t font, int16_t color, int16_t line);
int CLI_DeleteExternalObject(LONG id);
// The two corners in any order; the object is appended anew (drawn last).
int CLI_MoveExternalObject(LONG id, double x1, double y1, double x2, double y2);
// The rectangle in drawing coordinates; -1 also without a current window.
int CLI_SizeExternalObject(LONG id, double* x1, double* y1, double* x2, double* y2);
int16_t CLI_GetExternalObjectLayer(LONG id);
// Moves the object to the window's input layer.
int CLI_SetExternalObjectLayer(LONG id);
int16_t CLI_GetExternalType(LONG id);
// Records, deleted ones included.
LONG CLI_CountExternal();
// The id at a list index; -1 for a deleted record or an index outside.
LONG CLI_GetExternalId(int index);
// path holds CAD_EXT_PATH_MAX bytes; -1 with an empty path when none.
int CLI_GetExternalFilePass(LONG id, int16_t* kind, char* path);
// Reloads every object whose file changed; 0 when one was reloaded.
int CLI_UpdateExternalObject();
// Non-zero: the full paint draws external objects under the prims. Both
// need no project; the setter gives the previous mode.
int CLI_SetExternalDispMode(int mode);
int CLI_GetExternalDispMode();

// ----- Selection and frames -----
// The topmost object at the point, selected; its id, 0 when none or without
// a project or window.
LONG CLI_SelectExternalObject(double x, double y);
// The selected object's id; 0 when none (a deleted object is none), -1
// without a project. The second form answers 0 without a project.
LONG CLI_GetSelectExternalObject();
LONG CLI_GetSelectExternal();
// Clears the selection and repaints the object without its mark; 1 when
// one was selected, 0 when none.
int CLI_ResetSelectExternal();
// 0 nothing, 1-8 a handle (from the top-left clockwise), 9 inside, 10 a
// vertical rule of a table (the rule and the cell under the point are kept
// for CLI_GetSelectVLine and CLI_GetSelectCell).
int CLI_TouchExternalFrame(double x, double y);
// A rubber rectangle centred at (x, y), width and height in paper
// millimetres; nothing without a current window.
void CLI_ExternalFrameRubber(double x, double y, double width, double height);

// ----- Tables -----
// Cells from the table's text (tab-separated, a row a line); 0 when any.
int CLI_SetCellExternalTable(LONG id);
// 1 + the largest column and row; both 0 and -1 when the table has no cells.
int CLI_GetTableClmRow(LONG id, int16_t* columns, int16_t* rows);
int CLI_GetCellAlign(LONG id, int16_t column, int16_t row);
int CLI_SetCellAlign(LONG id, int16_t column, int16_t row, int align);
int CLI_GetCellLine(LONG id, int16_t column, int16_t row);
int CLI_SetCellLine(LONG id, int16_t column, int16_t row, int line);
int CLI_GetTableStyle(LONG id);
int CLI_SetTableStyle(LONG id, int style);
int CLI_GetSelectCell(int16_t* column, int16_t* row);
int16_t CLI_GetSelectVLine();
// Moves or resizes a table; the given column takes up the change of width.
int CLI_MoveTable(LONG id, double x1, double y1, double x2, double y2, int16_t column);
// The cell's rectangle (left, top, right, bottom) times the drawing layer's
// scale; -1 also without a current window.
int CLI_GetCellSize(LONG id, int16_t column, int16_t row, double* x1, double* y1, double* x2, double* y2);

// ----- Before a save -----
// 1 when every live object's file exists or there is no current project.
// Otherwise, with ask non-zero, the missing paths are listed in a yes/no
// question and the answer yes gives 1; else 0. The list is cut so that the
// whole question stays within API_MISSING_TEXT_MAX bytes (the NUL included),
// and a last line counts the paths left out.
int API_CheckExternalFiles(int ask);
constexpr unsigned API_MISSING_TEXT_MAX = 2048;
