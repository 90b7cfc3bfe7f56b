// Plain helpers of the database and its callers: name comparison, copies of
// whole tables, bounding boxes widened by drawing elements, measures of
// texts and tab-separated tables, rounding of dimension values.
#pragma once

#include "core/classlib/containers.h"
#include "platform/base/wintypes.h"

int PRJ_StrEqual(const char* a, const char* b);
LONG PRJ_CopyDim(C_DIM* destination, C_DIM* source);
LONG PRJ_CopyDimExt(C_DIMEXT* destination, C_DIMEXT* source);

// A box is {min x, min y, max x, max y}; empty is +1e10 / -1e10. A non-zero
// init empties it first.
void PRJ_ExtendRectPoint(const double* point, double* box, int init);
void PRJ_ExtendRectSegment(const double* segment, double* box, int init);
void PRJ_ExtendRectCircle(const double* circle, double* box, int init);
// arc: centre x, centre y, radius, start, end, signed sweep.
void PRJ_ExtendRectArc(const double* arc, double* box, int init);
// frame: origin x, origin y, rotation, width, height, origin flags.
void PRJ_ExtendRectRotated(const double* frame, double* box, int init);

void PRJ_CountTextSize(const char* text, LONG* bytes, LONG* longestLine, LONG* lines);
void PRJ_CountTableSize(const char* text, LONG* columns, LONG* rows);
// widths must have room for every column (PRJ_CountTableSize gives them).
void PRJ_TableColumnWidths(const char* text, LONG* widths, LONG* total);
// The same for a widths array of maxColumns entries: columns past it are
// measured by no one and left out of the total.
void PRJ_TableColumnWidths(const char* text, LONG* widths, LONG* total, LONG maxColumns);
double PRJ_RoundValue(double value, int digits);

// A sum of angles brought into 0..2pi (at most one turn either way); sums
// within 1e-5 of 0 become 0.
double PRJ_AddAngle(double angle, double value);

// 1 when the text matches the pattern: a star at the pattern's start lets
// anything stand before, a star at its end anything after; any other star
// is an ordinary character.
int PRJ_MatchWildcard(const char* text, const char* pattern);
