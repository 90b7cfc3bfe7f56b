// The one-step object and group commands of the settings menu: make object
// (701), release object (702), make group (703), release group (704) and
// the show/hide toggle (711), started by their own dispatcher. 701 to 704
// end themselves; 711 gives the command that ran before it back, so that
// elements can be hidden and shown in the middle of another command.
#pragma once

#include "core/api/drawcom.h"

// Starts the command of the id and runs it: 1 for 701 to 704 and 711, 0
// (changing nothing) for every other id.
int EDT_DispatchObjectCommand(int id);

// The selected prims become one new general object ("TKMD:一般") named
// "noname:"; 1130 with no prim selected, 1136 when a prim could not join.
class CAD_MakeObjectComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
// Each selected object lets its prims go and is deleted, unless one of
// them could not leave; 1131 with no object selected, 1137 for one kept.
class CAD_ReleaseObjectComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
// The selected prims and objects join a new group; 1132 when a selected
// prim of an object was left out.
class CAD_MakeGroupComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
// Every selected group loses all its members.
class CAD_ReleaseGroupComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};
// Hides the selection, or with nothing selected shows every hidden prim.
class CAD_ShowHideComClass : public CAD_DrawComClass {
 public:
  int Exec() override;
};

extern CAD_MakeObjectComClass MakeObjectCom;
extern CAD_ReleaseObjectComClass ReleaseObjectCom;
extern CAD_MakeGroupComClass MakeGroupCom;
extern CAD_ReleaseGroupComClass ReleaseGroupCom;
extern CAD_ShowHideComClass ShowHideCom;
