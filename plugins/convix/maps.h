// The conversion map and option files of the plug-in folder and the tables
// each becomes: colour maps, line-type and font name maps, the font list
// "DXF.FNT", the option record and the replacement table. Every table is a
// global of the plug-in, made by its load and freed by its release; callers
// read the records in place and never free them. Map lines are read as
// text, 255 characters at most a line (a longer line is taken in pieces),
// "#" in the first column starting a comment; a missing file is no error.
#pragma once

#include <cstdint>
#include <vector>

#include "core/database/records.h"

// Deletes a singly linked chain of records, leaving its head null.
template <class T>
void CVX_FreeChain(T*& head) {
  while (head) {
    T* next = head->next;
    delete head;
    head = next;
  }
}

struct DWGcolorRGB {
  float Red, Green, Blue;
};
struct DWGcolorPair {
  short ColorId;
  short Number;
};
// A record of the DWG line-type map (and of the DWG import's line-style list).
struct DWGlineStyle {
  char Name[40];     // the project line-style name
  char DwgName[40];  // the DWG line-type name
  short StyleId;
  DWGlineStyle* next;
};
struct DXF_FontName {
  char FontName[40];
  char ExternalName[40];
  DXF_FontName* next;
};
struct DXF_ColorRGB {
  float Red, Green, Blue;
};
struct DXF_LineTypeName {
  char TekumaName[40];
  char DxfName[40];
  DXF_LineTypeName* next;
};
struct DXF_FontListEntry {
  char Name[256];
  float Height;
  float FontHeight;
  float FontWidth;
  float WidthFactor;
  int Italic;
  int Extra;
  char FaceName[256];
  DXF_FontListEntry* next;
};
struct DXF_ConvOptionsRec {
  int32_t Ellipse;
  int32_t Spline;
  int32_t PartsNum;
  int32_t TextMode;
};
struct DXF_ReplaceCode {
  char Replacement[10];
  char Code[10];
  DXF_ReplaceCode* next;
};

// The heads of the maps a load made (null when none is loaded), and the
// DXF output release the options name (12, 13 or 14).
extern DWGlineStyle* DWGlineTypeNames;
extern DXF_LineTypeName* DXF_LineTypeNames;
extern DXF_FontName* DXF_FontNames;
extern std::vector<DXF_ColorRGB>* DXF_ColorMap;
extern DXF_FontListEntry* DXF_FontList;
extern short OutputStyle;

// Colour maps of the DWG and FLX conversion.
void DWGloadColorMap();
void DWGreleaseColorMap();
const DWGcolorRGB* DWGgetColorMap();  // 255 entries, null when not loaded
short DWGcolorFromNumber(short number);
void DWGbuildColorIndex();
short DWGnumberFromColor(short colorId);
void DWGreleaseColorIndex();

// Line-type maps.
DWGlineStyle* DWGloadLineTypeNames();
void DWGreleaseLineTypeNames();
// The DWG import's line-style list, released with the map.
DWGlineStyle*& DWGlineStyleList();
DXF_LineTypeName* DXF_LoadLineTypeNames();
void DXF_ReleaseLineTypeNames();
DXF_LineTypeName* DXF_GetLineTypeNames();

// Font maps: kind 2 "DXFCONV.FNT", any other "DWGCONV.FNT".
DXF_FontName* DXF_LoadFontNames(int kind);
// The font map loaded last, null when none is (or it is empty).
DXF_FontName* DXF_GetFontNames();
void DXF_ReleaseFontNames();

// The colour map of the DXF and link-file conversion: entry k (1 to 257) is
// DXF colour number k; entry 257 is black after every load.
void DXF_LoadColorMap();
void DXF_ReleaseColorMap();
// Entry 1 of the map (index k - 1 for number k), null when none is loaded.
const DXF_ColorRGB* DXF_GetColorMap();

// The font list "DXF.FNT".
void DXF_LoadFontList();
void DXF_ReleaseFontList();
DXF_FontListEntry* DXF_GetFontList();
void DXF_WriteFontListEntry(CAD_FontStruct* font, double height, double widthFactor);
// From the hold on, the entries written are kept, and the file is written
// once with all of them, in order, by DXF_WriteHeldFontList (false when it
// cannot be written), which ends the hold.
void DXF_HoldFontListWrites();
bool DXF_WriteHeldFontList();

// Options: kind 1 "DWGCONV.INI" with the keywords "DWG...", any other
// "DXFCONV.INI" with "DXF...".
void DXF_LoadOptions(int kind);
void DXF_ReleaseOptions();
DXF_ConvOptionsRec* DXF_GetOptions();
short DXF_GetOutputStyle();
DXF_ReplaceCode* DXF_FindReplaceCode(const char* text, int* length);
// Whether the replacement table holds any code (none: no text has one).
bool DXF_AnyReplaceCodes();

// Reads the lines of a map file (Windows path), as the loads do: comment and
// empty lines skipped, each piece at most 255 characters. False when the
// file cannot be opened.
bool CVX_ReadMapLines(const char* path, void (*line)(const char* text, void* data), void* data);
// The path of a file of the plug-in folder.
const char* CVX_MapPath(const char* name);
