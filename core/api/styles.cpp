/*
 * Forwards each interface call to one of four style tables and turns the table's answer into the
 * interface's return values. A call without "System" picks its table afresh through Chosen, so
 * nothing is remembered between calls and a switch of the current project takes effect at the next
 * one. Calls that alter records pass the picked table through ForChange before touching it, and
 * most results then go through Status. Font changes take a further step through the project
 * itself. The format line calls work on the pattern table, with the project and system versions
 * sharing one set of helpers.
 */
#include "core/api/styles.h"

#include "core/database/colortable.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/styletables.h"
#include "platform/base/sjis.h"

namespace {

// The table a call without "System" uses: the system table with no project
// open, the current project's with one, none when projects are open but
// none is current.
template <class Table>
Table* Chosen(Table& system, Table CAD_FileData::*own) {
  // The file count is tested before CurFile because a null CurFile alone is ambiguous: with no
  // files it means the system table, with two files open and none current it means no table at
  // all.
  if (FileWindowList.CountFile() == 0) return &system;
  // The member pointer names which table inside the project to take, so one template serves all
  // four kinds. The result points into the project and is good only as long as that project is.
  return CurFile ? &(CurFile->*own) : nullptr;
}

// Both arguments must agree on the table type, so pairing a system table with a member of another
// type does not compile.
CAD_ColorTable* Colors() { return Chosen(SystemColorTable, &CAD_FileData::m_colors); }
CAD_FontTable* Fonts() { return Chosen(SystemFontTable, &CAD_FileData::m_fonts); }
CAD_LStyleTable* LStyles() { return Chosen(SystemLStyleTable, &CAD_FileData::m_lstyles); }
CAD_PatternTable* Patterns() { return Chosen(SystemPatternTable, &CAD_FileData::m_patterns); }

// A change of a project's table marks the project edited first.
template <class Table>
Table* ForChange(Table* table, Table& system) {
  // The system table is recognised by its address, and it belongs to no project, so there is
  // nothing to mark. A null table passes straight through and the caller answers -1. Callers run
  // this while initialising their table pointer, hence before the table call itself.
  if (table && table != &system && CurFile) CurFile->SetEdited();
  return table;
}

// Folds a table's answer to two values: -4 becomes -1, while 0 and 7 both become 0. A caller that
// needs a particular error code or a positive result must not go through here.
int Status(LONG r) { return r < 0 ? -1 : 0; }

}  // namespace

// ----- Colors -----
int CLI_CountColor() {
  auto* t = Colors();
  // Without a table the count is 0, so a loop over the positions simply does not run.
  return t ? static_cast<int>(t->Count()) : 0;
}
short CLI_GetColorMaxId() {
  auto* t = Colors();
  return t ? t->GetMaxId() : short(0);
}
int CLI_GetColor(short id, CAD_ColorStruct* out) {
  auto* t = Colors();
  // The table takes the output record first and the id second, the reverse of the interface's
  // order.
  return t ? Status(t->Get(out, id)) : -1;
}
// Only the argument's type separates this from the call above: a short is an id, a LONG is a
// position in the table. An id kept in a LONG variable would quietly read by position instead.
int CLI_GetColor(LONG index, CAD_ColorStruct* out) {
  auto* t = Colors();
  return t ? Status(t->GetAt(out, index)) : -1;
}
int CLI_SetColor(CAD_ColorStruct* record, LONG index) {
  // Colours, line styles and patterns are changed directly in the table; only fonts need the
  // project's own routine.
  auto* t = ForChange(Colors(), SystemColorTable);
  return t ? Status(t->Set(record, index)) : -1;
}
int CLI_ModifyColor(CAD_ColorStruct* record) {
  auto* t = ForChange(Colors(), SystemColorTable);
  return t ? Status(t->Modify(record)) : -1;
}
int CLI_DeleteColor(short id) {
  auto* t = ForChange(Colors(), SystemColorTable);
  return t ? Status(t->Delete(id)) : -1;
}
short CLI_ScanColor(CAD_ColorStruct* key, CAD_ColorStruct* out) {
  auto* t = Colors();
  // A null key is refused here with 0, the same answer as for a missing table, so Scan is not
  // reached with it.
  return t && key ? t->Scan(key, out) : short(0);
}

// ----- Colors (system table) -----
int CLI_CountSystemColor() {
  auto* t = (&SystemColorTable);
  return t ? static_cast<int>(t->Count()) : 0;
}
short CLI_GetSystemColorMaxId() {
  auto* t = (&SystemColorTable);
  return t ? t->GetMaxId() : short(0);
}
int CLI_GetSystemColor(short id, CAD_ColorStruct* out) {
  auto* t = (&SystemColorTable);
  return t ? Status(t->Get(out, id)) : -1;
}
int CLI_GetSystemColor(LONG index, CAD_ColorStruct* out) {
  auto* t = (&SystemColorTable);
  return t ? Status(t->GetAt(out, index)) : -1;
}
// The system calls skip ForChange, so a change made here leaves the edited state of an open
// project as it was, whichever project is current.
int CLI_SetSystemColor(CAD_ColorStruct* record, LONG index) {
  auto* t = (&SystemColorTable);
  return t ? Status(t->Set(record, index)) : -1;
}
int CLI_ModifySystemColor(CAD_ColorStruct* record) {
  auto* t = (&SystemColorTable);
  return t ? Status(t->Modify(record)) : -1;
}
int CLI_DeleteSystemColor(short id) {
  auto* t = (&SystemColorTable);
  return t ? Status(t->Delete(id)) : -1;
}
short CLI_ScanSystemColor(CAD_ColorStruct* key, CAD_ColorStruct* out) {
  auto* t = (&SystemColorTable);
  return t && key ? t->Scan(key, out) : short(0);
}

// ----- Fonts -----
int CLI_CountFont() {
  auto* t = Fonts();
  return t ? static_cast<int>(t->Count()) : 0;
}
short CLI_GetFontMaxId() {
  auto* t = Fonts();
  return t ? t->GetMaxId() : short(0);
}
int CLI_GetFont(short id, CAD_FontStruct* out) {
  auto* t = Fonts();
  return t ? Status(t->Get(out, id)) : -1;
}
int CLI_GetFont(LONG index, CAD_FontStruct* out) {
  auto* t = Fonts();
  return t ? Status(t->GetAt(out, index)) : -1;
}
// A project's own table is changed through the project, which sends the
// texts of the changed font to be measured again.
int CLI_SetFont(CAD_FontStruct* record, LONG index) {
  auto* t = ForChange(Fonts(), SystemFontTable);
  // A table that is neither null nor the system's can only have come from CurFile, so CurFile is
  // not null here. Calling t->Set instead would store the record but bypass the project's handling
  // of its texts.
  if (t && t != &SystemFontTable) return Status(CurFile->SetFont(record, index));
  return t ? Status(t->Set(record, index)) : -1;
}
int CLI_ModifyFont(CAD_FontStruct* record) {
  auto* t = ForChange(Fonts(), SystemFontTable);
  // The same split as in CLI_SetFont: the project's table goes through CurFile, the system table
  // is modified directly.
  if (t && t != &SystemFontTable) return Status(CurFile->ModifyFont(record));
  return t ? Status(t->Modify(record)) : -1;
}
int CLI_DeleteFont(short id) {
  auto* t = ForChange(Fonts(), SystemFontTable);
  // Deleting takes the project's route too, since texts may be using the font that goes away.
  if (t && t != &SystemFontTable) return Status(CurFile->DeleteFont(id));
  return t ? Status(t->Delete(id)) : -1;
}
short CLI_ScanFont(CAD_FontStruct* key, CAD_FontStruct* out) {
  auto* t = Fonts();
  return t && key ? t->Scan(key, out) : short(0);
}

// ----- Fonts (system table) -----
int CLI_CountSystemFont() {
  auto* t = (&SystemFontTable);
  return t ? static_cast<int>(t->Count()) : 0;
}
short CLI_GetSystemFontMaxId() {
  auto* t = (&SystemFontTable);
  return t ? t->GetMaxId() : short(0);
}
int CLI_GetSystemFont(short id, CAD_FontStruct* out) {
  auto* t = (&SystemFontTable);
  return t ? Status(t->Get(out, id)) : -1;
}
int CLI_GetSystemFont(LONG index, CAD_FontStruct* out) {
  auto* t = (&SystemFontTable);
  return t ? Status(t->GetAt(out, index)) : -1;
}
int CLI_SetSystemFont(CAD_FontStruct* record, LONG index) {
  auto* t = (&SystemFontTable);
  return t ? Status(t->Set(record, index)) : -1;
}
int CLI_ModifySystemFont(CAD_FontStruct* record) {
  auto* t = (&SystemFontTable);
  return t ? Status(t->Modify(record)) : -1;
}
int CLI_DeleteSystemFont(short id) {
  auto* t = (&SystemFontTable);
  return t ? Status(t->Delete(id)) : -1;
}
short CLI_ScanSystemFont(CAD_FontStruct* key, CAD_FontStruct* out) {
  auto* t = (&SystemFontTable);
  return t && key ? t->Scan(key, out) : short(0);
}

// ----- LStyles -----
int CLI_CountLStyle() {
  auto* t = LStyles();
  return t ? static_cast<int>(t->Count()) : 0;
}
short CLI_GetLStyleMaxId() {
  auto* t = LStyles();
  return t ? t->GetMaxId() : short(0);
}
int CLI_GetLStyle(short id, CAD_LStyleStruct* out) {
  auto* t = LStyles();
  return t ? Status(t->Get(out, id)) : -1;
}
int CLI_GetLStyle(LONG index, CAD_LStyleStruct* out) {
  auto* t = LStyles();
  return t ? Status(t->GetAt(out, index)) : -1;
}
int CLI_SetLStyle(CAD_LStyleStruct* record, LONG index) {
  auto* t = ForChange(LStyles(), SystemLStyleTable);
  return t ? Status(t->Set(record, index)) : -1;
}
int CLI_SetLStyles(CAD_LStyleStruct* records, LONG n, LONG index) {
  auto* t = ForChange(LStyles(), SystemLStyleTable);
  // The whole run gives one status, and the project is marked edited once for it rather than once
  // for each record.
  return t ? Status(t->SetRun(records, n, index)) : -1;
}
int CLI_ModifyLStyle(CAD_LStyleStruct* record) {
  auto* t = ForChange(LStyles(), SystemLStyleTable);
  return t ? Status(t->Modify(record)) : -1;
}
int CLI_DeleteLStyle(short id) {
  auto* t = ForChange(LStyles(), SystemLStyleTable);
  return t ? Status(t->Delete(id)) : -1;
}
short CLI_ScanLStyle(CAD_LStyleStruct* key, CAD_LStyleStruct* out) {
  auto* t = LStyles();
  return t && key ? t->Scan(key, out) : short(0);
}

// ----- LStyles (system table) -----
int CLI_CountSystemLStyle() {
  auto* t = (&SystemLStyleTable);
  return t ? static_cast<int>(t->Count()) : 0;
}
short CLI_GetSystemLStyleMaxId() {
  auto* t = (&SystemLStyleTable);
  return t ? t->GetMaxId() : short(0);
}
int CLI_GetSystemLStyle(short id, CAD_LStyleStruct* out) {
  auto* t = (&SystemLStyleTable);
  return t ? Status(t->Get(out, id)) : -1;
}
int CLI_GetSystemLStyle(LONG index, CAD_LStyleStruct* out) {
  auto* t = (&SystemLStyleTable);
  return t ? Status(t->GetAt(out, index)) : -1;
}
int CLI_SetSystemLStyle(CAD_LStyleStruct* record, LONG index) {
  auto* t = (&SystemLStyleTable);
  return t ? Status(t->Set(record, index)) : -1;
}
int CLI_ModifySystemLStyle(CAD_LStyleStruct* record) {
  auto* t = (&SystemLStyleTable);
  return t ? Status(t->Modify(record)) : -1;
}
int CLI_DeleteSystemLStyle(short id) {
  auto* t = (&SystemLStyleTable);
  return t ? Status(t->Delete(id)) : -1;
}
short CLI_ScanSystemLStyle(CAD_LStyleStruct* key, CAD_LStyleStruct* out) {
  auto* t = (&SystemLStyleTable);
  return t && key ? t->Scan(key, out) : short(0);
}

// ----- Patterns -----
int CLI_CountPattern() {
  auto* t = Patterns();
  return t ? static_cast<int>(t->Count()) : 0;
}
short CLI_GetPatternMaxId() {
  auto* t = Patterns();
  return t ? t->GetMaxId() : short(0);
}
int CLI_GetPattern(short id, CAD_PatternStruct* out) {
  auto* t = Patterns();
  return t ? Status(t->Get(out, id)) : -1;
}
int CLI_GetPattern(LONG index, CAD_PatternStruct* out) {
  auto* t = Patterns();
  return t ? Status(t->GetAt(out, index)) : -1;
}
int CLI_SetPattern(CAD_PatternStruct* record, LONG index) {
  auto* t = ForChange(Patterns(), SystemPatternTable);
  return t ? Status(t->Set(record, index)) : -1;
}
int CLI_ModifyPattern(CAD_PatternStruct* record) {
  auto* t = ForChange(Patterns(), SystemPatternTable);
  return t ? Status(t->Modify(record)) : -1;
}
int CLI_DeletePattern(short id) {
  auto* t = ForChange(Patterns(), SystemPatternTable);
  return t ? Status(t->Delete(id)) : -1;
}
short CLI_ScanPattern(CAD_PatternStruct* key, CAD_PatternStruct* out) {
  auto* t = Patterns();
  return t && key ? t->Scan(key, out) : short(0);
}

// ----- Patterns (system table) -----
int CLI_CountSystemPattern() {
  auto* t = (&SystemPatternTable);
  return t ? static_cast<int>(t->Count()) : 0;
}
short CLI_GetSystemPatternMaxId() {
  auto* t = (&SystemPatternTable);
  return t ? t->GetMaxId() : short(0);
}
int CLI_GetSystemPattern(short id, CAD_PatternStruct* out) {
  auto* t = (&SystemPatternTable);
  return t ? Status(t->Get(out, id)) : -1;
}
int CLI_GetSystemPattern(LONG index, CAD_PatternStruct* out) {
  auto* t = (&SystemPatternTable);
  return t ? Status(t->GetAt(out, index)) : -1;
}
int CLI_SetSystemPattern(CAD_PatternStruct* record, LONG index) {
  auto* t = (&SystemPatternTable);
  return t ? Status(t->Set(record, index)) : -1;
}
int CLI_ModifySystemPattern(CAD_PatternStruct* record) {
  auto* t = (&SystemPatternTable);
  return t ? Status(t->Modify(record)) : -1;
}
int CLI_DeleteSystemPattern(short id) {
  auto* t = (&SystemPatternTable);
  return t ? Status(t->Delete(id)) : -1;
}
short CLI_ScanSystemPattern(CAD_PatternStruct* key, CAD_PatternStruct* out) {
  auto* t = (&SystemPatternTable);
  return t && key ? t->Scan(key, out) : short(0);
}

// ----- Current entries -----

short CLI_GetCurColor() {
  auto* t = Colors();
  return t ? t->GetCur() : short(1);
}
short CLI_GetCurFont() {
  auto* t = Fonts();
  return t ? t->GetCur() : short(1);
}
short CLI_GetCurLStyle() {
  auto* t = LStyles();
  return t ? t->GetCur() : short(1);
}
short CLI_GetCurPattern() {
  auto* t = Patterns();
  return t ? t->GetCur() : short(1);
}

void CLI_SetCurColor(short id) {
  auto* t = Colors();
  // The order of the tests matters: the table must accept the id first, and only a result of 0
  // lets the project hear of it, so table and project do not drift apart on a refused id. With the
  // system table in use there is no project to tell. ForChange is not used, so this function does
  // not itself mark the project edited. The project takes the id unsigned: 3 stays 3.
  if (t && t->SetCur(id) == 0 && t != &SystemColorTable && CurFile) CurFile->SetCurColor(static_cast<uint16_t>(id));
}
void CLI_SetCurFont(short id) {
  auto* t = Fonts();
  // As for colours, the project learns the font only after its table has accepted it.
  if (t && t->SetCur(id) == 0 && t != &SystemFontTable && CurFile) CurFile->SetCurFont(static_cast<uint16_t>(id));
}
void CLI_SetCurLStyle(short id) {
  auto* t = LStyles();
  if (t && t->SetCur(id) == 0 && t != &SystemLStyleTable && CurFile) CurFile->SetCurLStyle(static_cast<uint16_t>(id));
}
void CLI_SetCurPattern(short id) {
  auto* t = Patterns();
  if (t && t->SetCur(id) == 0 && t != &SystemPatternTable && CurFile) CurFile->SetCurPattern(static_cast<uint16_t>(id));
}

// ----- Format lines -----

namespace {

// These helpers take the table as an argument, so the project calls can pass a null one and the
// system calls a fixed address. Null gives a count of 0 here and -1 in the others.
LONG CountFormatOf(CAD_PatternTable* t) { return t ? t->CountFormat() : 0; }
int StartFormatOf(CAD_PatternTable* t, short id) { return t ? Status(t->StartFormatData(id)) : -1; }
// A reading loop should stop at the first non-zero answer; the end of the lines and an error
// cannot be told apart if the table reports both as negative values.
int NextFormatOf(CAD_PatternTable* t, CAD_PatFormStruct* out) { return t ? Status(t->GetFormatData(out)) : -1; }
int GetFormatOf(CAD_PatternTable* t, CAD_PatFormStruct* out, LONG index) {
  return t ? Status(t->GetFormat(out, index)) : -1;
}
int SetFormatOf(CAD_PatternTable* t, CAD_PatFormStruct* line, LONG index) {
  return t ? Status(t->SetFormat(line, index)) : -1;
}
int LoadNameOf(CAD_PatternTable* t, const char* path, char* name) {
  // A null name is refused before the file is looked at. This -1 is the same value as for a file
  // that cannot be opened.
  if (!t || !name) return -1;
  // The caller gives 256 bytes.
  return static_cast<int>(t->LoadFormatName(path, name, 256));
}
int LoadDataOf(CAD_PatternTable* t, const char* path, short id) {
  // The result bypasses Status on purpose of the codes: -2, -3 and -4 reach the caller unchanged,
  // where Status would make each of them -1.
  return t ? static_cast<int>(t->LoadFormatData(path, id)) : -1;
}

}  // namespace

LONG CLI_CountFormat() { return CountFormatOf(Patterns()); }
int CLI_StartFormatData(short formatId) { return StartFormatOf(Patterns(), formatId); }
// Start and read each pick the table anew and share nothing but that table. If the current project
// changes between them, the read goes to a table on which this walk was not started.
int CLI_GetFormatData(CAD_PatFormStruct* out) { return NextFormatOf(Patterns(), out); }
int CLI_GetFormat(CAD_PatFormStruct* out, LONG index) { return GetFormatOf(Patterns(), out, index); }
int CLI_SetFormat(CAD_PatFormStruct* line, LONG index) {
  return SetFormatOf(ForChange(Patterns(), SystemPatternTable), line, index);
}
// Reading the name from a file stores nothing in the table, so the project is not marked edited,
// unlike when the data is loaded.
int CLI_LoadFormatName(char* path, char* name) { return LoadNameOf(Patterns(), path, name); }
int CLI_LoadFormatData(char* path, short formatId) {
  return LoadDataOf(ForChange(Patterns(), SystemPatternTable), path, formatId);
}
LONG CLI_CountSystemFormat() { return CountFormatOf(&SystemPatternTable); }
int CLI_StartSystemFormatData(short formatId) { return StartFormatOf(&SystemPatternTable, formatId); }
int CLI_GetSystemFormatData(CAD_PatFormStruct* out) { return NextFormatOf(&SystemPatternTable, out); }
int CLI_GetSystemFormat(CAD_PatFormStruct* out, LONG index) { return GetFormatOf(&SystemPatternTable, out, index); }
int CLI_SetSystemFormat(CAD_PatFormStruct* line, LONG index) { return SetFormatOf(&SystemPatternTable, line, index); }
int CLI_LoadSystemFormatName(char* path, char* name) { return LoadNameOf(&SystemPatternTable, path, name); }
int CLI_LoadSystemFormatData(char* path, short formatId) { return LoadDataOf(&SystemPatternTable, path, formatId); }

LONG API_GetColorRgb(short id) {
  auto* t = Colors();
  // Red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023. Black is 0 as well, so a 0 does
  // not prove that the colour is missing.
  return t ? t->GetRgb(id) : 0;
}
LONG API_GetSystemColorRgb(short id) { return SystemColorTable.GetRgb(id); }
