// The structure dump: a diagnostic window over the drawing database of the
// current project. Its main window (template 157) holds one button per
// table; each opens a modal record window showing one record at a time,
// every field of it, flag words as their flag names, and a ".." button
// beside each field that names a record of another table, which opens that
// table's window on it. The record windows share one browsing mechanism
// (position box, count, spin, Enter, "..", 検索, 拡大, 縮小) and differ only
// in their table of fields.
#pragma once

#include <string>

#include "core/database/records.h"
#include "platform/base/wintypes.h"

class C_DIALOG;

// Command 9999: opens the main window, or refreshes it when it is open.
void DLG_StructDump();
// For tests: the main window.
C_DIALOG& StructDumpDialog();

// The locate operations of 検索: mark the record in the drawing and centre
// the view on it, switching to a plan that holds its layer (a hidden layer
// there is shown). 1 on success, 0 when it cannot be shown.
int DumpLocatePrim(LONG prim);
int DumpLocateObject(LONG object);
int DumpLocateGroup(LONG groupId);
int DumpLocatePoint(int table, LONG point);
// The first live prim whose normal (table 0) or envelope (table 1) points
// hold the point; -1 when none.
LONG DumpFindPrimOfPoint(int table, LONG point);

// Why an edited prim record may not be written over the one at `position`
// ("" when it may): a layer, style or next prim that names no record, or a
// next prim that would close a chain of prims into a loop. Only the fields
// that differ from the stored record are judged.
std::string DumpCheckPrimEdit(LONG position, const CAD_PrimRec& stored, const CAD_PrimRec& edited);
