// The batch dialogs over the objects and prims of the current project: the
// hidden-line batch change (template 142, command 770), the selection by
// object type or shape kind (template 129, command 771) and the selection by
// line style, font, colour and pattern (template 143, command 772).
//
// The selections work on the shown layers of the current window's plan (the
// layers not hidden there): "新規" clears the selection just before the first
// match, "追加" adds, "除外" removes; a search without a match says so and
// leaves the selection as it was.
#pragma once

#include "platform/base/wintypes.h"

class C_DIALOGBOX;

// Selection modes of the dialogs.
enum DLG_SelectMode : int { kSelectNew = 0, kSelectAdd = 1, kSelectRemove = 2 };

// The two hidden-line flags on the objects of a type, in the whole project
// or on the shown layers of the current plan: 1 done, 0 stopped (nothing of
// the type, or an object of several prims that is no fitting).
int DLG_ChangeHideMode(char* typeName, int wholeProject, int hideMyself, int hidePartner);

// The shape kind of a prim (0 点 ... 14 その他); makes the prim current.
int DLG_ClassifyPrim(LONG prim, short* kind);
int DLG_SelectObjectByType(char* typeName, int mode);
int DLG_SelectPrimByKind(short kind, int withObjectPrims, int mode);

// Criteria bits: 8 line style, 4 font, 2 colour, 1 pattern; ids in the order
// line style, font, colour, pattern.
int DLG_MatchPrimAttr(LONG prim, int criteria, const unsigned ids[4], int any);
int DLG_SelectPrimByAttr(int criteria, const unsigned ids[4], int any, int withObjectPrims, int mode);

// Run the dialogs modally.
int DLG_HideModeBatch();
int DLG_SelectElements();
int DLG_SelectByAttr();
C_DIALOGBOX& HideModeDialog();
C_DIALOGBOX& ElementSelectDialog();
C_DIALOGBOX& AttrSelectDialog();
