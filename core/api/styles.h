// The four style tables (colours, fonts, line styles, hatch patterns) and
// the format lines of the hatch patterns, as the programming interface
// hands them out.
//
// Which table a call uses: with no project open at all, the system table;
// with projects open, the current project's; with projects open but none
// current, reading calls give their empty value (count 0, largest id 0,
// scan 0, current id 1, record reads -1) and changing calls give -1 and
// change nothing. The calls with "System" in their name always use the
// system table. A change of a project's table marks the project edited,
// also when the change then fails.
//
// Every call that takes an id acts on the first record in table order that
// has it. Records are copied whole, field by field as the tables keep them.
#pragma once

#include "core/database/records.h"
#include "platform/base/wintypes.h"
// ----- Colors -----
int CLI_CountColor();
short CLI_GetColorMaxId();
int CLI_GetColor(short id, CAD_ColorStruct* out);
int CLI_GetColor(LONG index, CAD_ColorStruct* out);
int CLI_SetColor(CAD_ColorStruct* record, LONG index);
int CLI_ModifyColor(CAD_ColorStruct* record);
int CLI_DeleteColor(short id);
short CLI_ScanColor(CAD_ColorStruct* key, CAD_ColorStruct* out);
// ----- Colors (system table) -----
int CLI_CountSystemColor();
short CLI_GetSystemColorMaxId();
int CLI_GetSystemColor(short id, CAD_ColorStruct* out);
int CLI_GetSystemColor(LONG index, CAD_ColorStruct* out);
int CLI_SetSystemColor(CAD_ColorStruct* record, LONG index);
int CLI_ModifySystemColor(CAD_ColorStruct* record);
int CLI_DeleteSystemColor(short id);
short CLI_ScanSystemColor(CAD_ColorStruct* key, CAD_ColorStruct* out);
// ----- Fonts -----
int CLI_CountFont();
short CLI_GetFontMaxId();
int CLI_GetFont(short id, CAD_FontStruct* out);
int CLI_GetFont(LONG index, CAD_FontStruct* out);
int CLI_SetFont(CAD_FontStruct* record, LONG index);
int CLI_ModifyFont(CAD_FontStruct* record);
int CLI_DeleteFont(short id);
short CLI_ScanFont(CAD_FontStruct* key, CAD_FontStruct* out);
// ----- Fonts (system table) -----
int CLI_CountSystemFont();
short CLI_GetSystemFontMaxId();
int CLI_GetSystemFont(short id, CAD_FontStruct* out);
int CLI_GetSystemFont(LONG index, CAD_FontStruct* out);
int CLI_SetSystemFont(CAD_FontStruct* record, LONG index);
int CLI_ModifySystemFont(CAD_FontStruct* record);
int CLI_DeleteSystemFont(short id);
short CLI_ScanSystemFont(CAD_FontStruct* key, CAD_FontStruct* out);
// ----- LStyles -----
int CLI_CountLStyle();
short CLI_GetLStyleMaxId();
int CLI_GetLStyle(short id, CAD_LStyleStruct* out);
int CLI_GetLStyle(LONG index, CAD_LStyleStruct* out);
int CLI_SetLStyle(CAD_LStyleStruct* record, LONG index);
// n records put before the record at index in their order, in one move of
// the table (as n calls of the above, each at index + k, leave it).
int CLI_SetLStyles(CAD_LStyleStruct* records, LONG n, LONG index);
int CLI_ModifyLStyle(CAD_LStyleStruct* record);
int CLI_DeleteLStyle(short id);
short CLI_ScanLStyle(CAD_LStyleStruct* key, CAD_LStyleStruct* out);
// ----- LStyles (system table) -----
int CLI_CountSystemLStyle();
short CLI_GetSystemLStyleMaxId();
int CLI_GetSystemLStyle(short id, CAD_LStyleStruct* out);
int CLI_GetSystemLStyle(LONG index, CAD_LStyleStruct* out);
int CLI_SetSystemLStyle(CAD_LStyleStruct* record, LONG index);
int CLI_ModifySystemLStyle(CAD_LStyleStruct* record);
int CLI_DeleteSystemLStyle(short id);
short CLI_ScanSystemLStyle(CAD_LStyleStruct* key, CAD_LStyleStruct* out);
// ----- Patterns -----
int CLI_CountPattern();
short CLI_GetPatternMaxId();
int CLI_GetPattern(short id, CAD_PatternStruct* out);
int CLI_GetPattern(LONG index, CAD_PatternStruct* out);
int CLI_SetPattern(CAD_PatternStruct* record, LONG index);
int CLI_ModifyPattern(CAD_PatternStruct* record);
int CLI_DeletePattern(short id);
short CLI_ScanPattern(CAD_PatternStruct* key, CAD_PatternStruct* out);
// ----- Patterns (system table) -----
int CLI_CountSystemPattern();
short CLI_GetSystemPatternMaxId();
int CLI_GetSystemPattern(short id, CAD_PatternStruct* out);
int CLI_GetSystemPattern(LONG index, CAD_PatternStruct* out);
int CLI_SetSystemPattern(CAD_PatternStruct* record, LONG index);
int CLI_ModifySystemPattern(CAD_PatternStruct* record);
int CLI_DeleteSystemPattern(short id);
short CLI_ScanSystemPattern(CAD_PatternStruct* key, CAD_PatternStruct* out);
// ----- Current entries -----
// The id of the chosen table's current entry; 1 when projects are open but
// none is current.
short CLI_GetCurColor();
short CLI_GetCurFont();
short CLI_GetCurLStyle();
short CLI_GetCurPattern();
// Makes the record of the id current (an unknown id changes nothing); the
// current project's new prims take it.
void CLI_SetCurColor(short id);
void CLI_SetCurFont(short id);
void CLI_SetCurLStyle(short id);
void CLI_SetCurPattern(short id);

// ----- Format lines of the hatch patterns -----
LONG CLI_CountFormat();
int CLI_StartFormatData(short formatId);
int CLI_GetFormatData(CAD_PatFormStruct* out);
int CLI_GetFormat(CAD_PatFormStruct* out, LONG index);
int CLI_SetFormat(CAD_PatFormStruct* line, LONG index);
// A pattern definition file: 0; -1 it cannot be opened, -2 its first line
// lacks "TekumaPattern", -3 it lacks "Ver1.0"; -4 (data only) a shape line
// with the wrong number of values or that could not be stored. name takes
// 256 bytes.
int CLI_LoadFormatName(char* path, char* name);
int CLI_LoadFormatData(char* path, short formatId);
LONG CLI_CountSystemFormat();
int CLI_StartSystemFormatData(short formatId);
int CLI_GetSystemFormatData(CAD_PatFormStruct* out);
int CLI_GetSystemFormat(CAD_PatFormStruct* out, LONG index);
int CLI_SetSystemFormat(CAD_PatFormStruct* line, LONG index);
int CLI_LoadSystemFormatName(char* path, char* name);
int CLI_LoadSystemFormatData(char* path, short formatId);

// The RGB value (red + green * 256 + blue * 65536) of a colour of the chosen
// table or of the system table; 0 when no record has the id.
LONG API_GetColorRgb(short id);
LONG API_GetSystemColorRgb(short id);
