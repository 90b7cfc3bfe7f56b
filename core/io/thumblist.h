// The project thumbnail list "PRJBMP_LIST": the files of a list shown six
// at a time in a grid of three columns and two rows, each cell with the
// file's thumbnail (its ".BMP" beside it, else the picture "FILE_NOT" with
// "BITMAP FILE" / "NOT FOUND!"), its file name and its project name in two
// lines of at most 30 bytes. The pointed cell is framed; a click chooses it.
// Paging by pages ("前ﾍﾟｰｼﾞ", "次ﾍﾟｰｼﾞ") and by rows ("前行", "次行"); the
// first shown file is always a multiple of 3.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

// Runs the list modally over the files (full Windows paths) with the owner
// disabled meanwhile: the position of the chosen file, -1 when closed
// without a choice.
int FILE_RunThumbList(HWND owner, const std::vector<std::string>& files);
// The two name lines of a cell: a name of at most 30 bytes is line 1; a
// longer one is cut after byte 30 (after byte 31 when byte 30 starts a
// double-byte character).
// Draws the page of six cells from position first and sets the buttons.
void FILE_DrawThumbPage(int first);
void FILE_SplitNameLines(const char* name, std::string* line1, std::string* line2);
