// The prim part of the project data check: every prim of the current
// project looked at for references out of range and degenerate drawing
// elements, each problem listed in the modeless error list "ｴﾗｰﾘｽﾄ", and
// the later repair of what was found (prims deleted, prims rebuilt without
// their bad elements, the prims of layers no plan uses deleted). The
// project's data check (CAD_FileData::CheckData) runs it through the
// model's hooks.
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

class C_DIALOG;
class C_LISTBOX;

// The kinds of problem, as the list names them.
enum DLG_ProblemKind : char {
  DLG_PROBLEM_REPAIRED = 0,
  DLG_PROBLEM_NO_POINTS = 1,
  DLG_PROBLEM_ZERO_LINE = 2,
  DLG_PROBLEM_ZERO_RADIUS = 3,
  DLG_PROBLEM_BAD_ARC = 4,  // no check finds it
  DLG_PROBLEM_ZERO_ELLIPSE = 5,
  DLG_PROBLEM_ZERO_SWEEP = 6,
  DLG_PROBLEM_UNKNOWN_LAYER = 7,
  DLG_PROBLEM_INVALID_PRIM = 8,
};

// One problem found: for kind 7 the prim is the layer number and the
// element the number of prims on it.
struct DLG_ProblemRec {
  char kind;
  LONG prim;
  LONG element;
};

// Checks every prim of the current project; 1 when a problem was reported.
// With show 0 an error list that this run opens is hidden.
int DLG_CheckPrims(int show);
// Records one problem and lists its line.
void DLG_ReportProblem(LONG prim, LONG element, char kind, double x, double y);
// Repairs every recorded problem; then the records go and nothing is
// pending.
void DLG_RepairPrims();
// 1 from the end of a check that found problems until the next repair or check.
int DLG_IsRepairPending();

// The text of a kind ("不明の問題点です" for one without its own).
const char* DLG_ProblemText(int kind);
// The problems of the last check, as the repair will take them.
const DLG_ProblemRec* DLG_Problems(LONG* count);
// The error list and its list box.
C_DIALOG& DLG_ErrorListDialog();
C_LISTBOX& DLG_ErrorList();
