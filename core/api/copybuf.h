// The copy buffer through the programming interface: filling it from the
// selection (with a picture of the copy on the clipboard), reading what it
// holds, pasting a buffered group, and copying or moving prims, objects
// and groups by re-drawing their geometry through the drawing protocol.
//
// The seven doubles of the copy and move calls are always x1, y1 (the point
// moved from), x2, y2 (the point moved to), the turn about (x2, y2) in
// radians and the scales in x and y about (x2, y2). A point is moved by
// (x2 - x1, y2 - y1), then scaled and turned about (x2, y2); nothing is
// mirrored. A move replaces each prim: callers keep the returned index.
#pragma once

#include "platform/base/wintypes.h"

// ----- Filling the buffer -----
// Fills the buffer from the selection and puts a metafile picture of the
// copy, framed, on the clipboard: 0, or -1 without a project and window or
// with nothing selected (the clipboard is then left as it was).
int CLI_Copy();
int CLI_Copy2();
// Fills the buffer with what lies inside the rectangle of the current
// window's drawing: whole objects and prims, and the pieces of the prims
// crossing its border cut at it. The cut form also deletes them, leaving the
// pieces outside. 0, or -1 without a project and window or when nothing lay
// inside.
int CLI_CopyRect(double x1, double y1, double x2, double y2);
int CLI_CutRect(double x1, double y1, double x2, double y2);
int CLI_InitCopyObject();
int CLI_TermCopyObject();
int CLI_InitPasteObject();
int CLI_TermPasteObject();

// ----- Reading the buffer -----
LONG CLI_CountCopyObject();
LONG CLI_CountCopyPrim();
int CLI_StartCopyObject();
LONG CLI_GetCopyObject();
int CLI_StartCopyObjectPrim(LONG object);
LONG CLI_GetCopyObjectPrim();
int CLI_StartCopyPrim();
LONG CLI_GetCopyPrim();
int CLI_StartCopyPrimData(LONG prim);
char CLI_GetCopyPrimData(double* out);
char* CLI_GetCopyPrimText();
LONG CLI_StartCopyGroup();
LONG CLI_GetCopyGroup();
int CLI_StartCopyGroupObject(LONG group);
LONG CLI_GetCopyGroupObject();
int CLI_StartCopyGroupPrim(LONG group);
LONG CLI_GetCopyGroupPrim();
LONG CLI_GetCopyGroupSystemObject(LONG group);
LONG CLI_GetCopyObjectIdx(LONG i);
int CLI_GetCopyCenterRect(double* cx, double* cy, double* x1, double* y1, double* x2, double* y2);
int CLI_GetCopyObjectCenterRect(LONG object, double* cx, double* cy, double* x1, double* y1, double* x2, double* y2);
LONG CLI_CopyFileId();

// ----- Pasting -----
LONG CLI_PasteGroup(LONG bufferGroupId);

// ----- Copy and move -----
// Mode 1 copies (the copy joins the current object), mode 2 moves; other
// modes do nothing and answer -1. Circles and arcs scaled to a radius of
// 0.001 or less are dropped, a spline that collapses to two points becomes
// a line and one of a single point is dropped.
LONG CLI_CopyMovePrim(int mode, LONG prim, double x1, double y1, double x2, double y2, double angle, double sx,
                      double sy);
LONG CLI_CopyPrim(LONG prim, double x1, double y1, double x2, double y2, double angle, double sx, double sy);
LONG CLI_MovePrim(LONG prim, double x1, double y1, double x2, double y2, double angle, double sx, double sy);
LONG CLI_CopyObject(LONG object, double x1, double y1, double x2, double y2, double angle, double sx, double sy);
int CLI_MoveObject(LONG object, double x1, double y1, double x2, double y2, double angle, double sx, double sy);
LONG CLI_CopyGroup(LONG group, double x1, double y1, double x2, double y2, double angle, double sx, double sy);
int CLI_MoveGroup(LONG group, double x1, double y1, double x2, double y2, double angle, double sx, double sy);
// offset and centre are pairs (x, y).
int CLI_MoveLinkObject(LONG object, double* offset, double* centre, double angle);

// ----- Mirror buttons of the coordinate box -----
int CLI_XMirror();
int CLI_YMirror();
