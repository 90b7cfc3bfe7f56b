// The temporary changes of a print: mono printing (everything in one
// colour), solid-frame printing, line types with other dash values, width
// and colour, colours replaced by others. They live in override lists built
// from the current project (a base and a working copy of its line types and
// colours) and are remembered from print to print in "tkmdprnt.sys" in the
// plug-in folder:
//
//   0  1  mono colour id, low 8 bits (0 off)
//   1  1  solid-frame colour id, low 8 bits (0 off)
//   2  2  L, changed line types
//   4  2  C, colour records of the substitutions (two a pair)
//   6     the mono colour's 18-byte record when byte 0 is not 0, then the
//         solid-frame colour's when byte 1 is not 0, then L line types
//         (124 bytes, with their colour's 18 after when their colour byte is
//         not 0), then C colour records (base, working).
//
// Colours are matched back by name (nearest red, green and blue when the
// name is empty), line types by name. A file whose counts run past its end
// counts as missing. A colour id is kept whole in memory; its low 8 bits
// only go to the header byte, and an id whose low 8 bits are 0 is written as
// 1 with its record, so that it is found again through the record.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/api/planlayer.h"
#include "core/database/records.h"
#include "platform/base/wintypes.h"

// The lists as built and changed. Besides the line types and colours they
// carry copies of the project's fonts, patterns and format lines, and one
// layer entry per layer of the plans before the current plan (placeholders
// mapped from -1, which take no prims) and per layer of the current plan
// (mapped from its layer index, a scale of 0 read as the drawing's), from
// which the work project is made; the map's second index is the work layer.
struct PRN_OverrideLists {
  std::vector<CAD_LStyleStruct> baseLines, lines;
  std::vector<CAD_ColorStruct> baseColours, colours;
  std::vector<CAD_FontStruct> fonts;
  std::vector<CAD_PatternStruct> patterns;
  std::vector<CAD_PatFormStruct> formats;
  std::vector<CLI_LayerStruct> layers;
  std::vector<std::pair<LONG, LONG>> layerMap;
  int32_t mono = 0, solidFrame = 0;
  int32_t byPlugin = 0;  // a plug-in changed them: a direct print uses them as they are
  LONG builtFor = -1;    // the project (file id) they were built from
};
PRN_OverrideLists& PRN_Overrides();

// Rebuilds the lists from the current project and applies the saved file.
void PRN_RebuildOverrides();
// Writes the file (through a temporary file); false when it cannot be written.
bool PRN_SaveOverrides();
// The file's Linux path.
std::string PRN_OverridesPath();
int PRN_OverridesSetByPlugin();
void PRN_ClearPluginFlag();
// Takes the mono and solid-frame choices of the "PRINT_MODE" page when it is open.
void PRN_TakeModeChoices();

// The saved overrides as the file holds them, read from bytes; false for
// bytes that are not a whole file (counts past the end included).
struct PRN_SavedOverrides {
  uint8_t mono = 0, solidFrame = 0;
  bool hasMono = false, hasSolid = false;
  CAD_ColorStruct monoColour{}, solidColour{};
  struct Line {
    CAD_LStyleStruct style{};
    bool hasColour = false;
    CAD_ColorStruct colour{};
  };
  std::vector<Line> lines;
  std::vector<CAD_ColorStruct> pairs;  // base, working, base, working ...
};
bool PRN_ParseOverrides(const uint8_t* data, size_t size, PRN_SavedOverrides* out);
std::vector<uint8_t> PRN_EncodeOverrides(const PRN_OverrideLists& lists);

// The line-type sample of the "PRINT_MODE" page over L pixels: the dashes
// as [from, to) pixel runs. Kind 1 is one line; dash kinds draw n = 120 / P
// patterns (P the sum of their 2, 4 or 6 values; n at least 1, at most 15,
// 5 or 4) at L / n pixels a pattern, then go on to the right end; a sum of
// 0 or less, or another kind, draws nothing.
std::vector<std::pair<int, int>> PRN_SampleDashes(const CAD_LStyleStruct& line, int L);

// The "PRINT_MODE" page of the print sheet.
INT_PTR CALLBACK PRN_ModePageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// What the print settings take from the interface (print.cpp).
void API_SetUserPaper(int on, int width, int length);
void API_SetFixedPrintScale(int on, double scale);

namespace prnfile_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
