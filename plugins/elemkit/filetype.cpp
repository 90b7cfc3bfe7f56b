// The file-type entry the core's loader finds: kept apart from the parts
// so that programs linking the parts with another plug-in's stay whole.
#include "core/api/drawcom.h"
#include "core/api/shellsvc.h"
#include "core/shell/menus.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/vrml.h"

namespace {
unsigned g_pickId = 0;
}  // namespace

unsigned ELK_VrmlPickCommandId() { return g_pickId; }

void TKMD_FileTypeDef() {
  CLI_RegisterFileType(const_cast<char*>("IFCﾌｧｲﾙ"), const_cast<char*>("*.ifc"), ELK_ReadIfcFile, ELK_WriteIfcFile, 1);
}

// The pop-up under "建築作図" with the pick command of the VRML heights, made
// once the menu bar is final (at load the core may still cut it down, and
// a pop-up made then would shift the numbers of the bar's pop-ups).
int TKMD_CustmInit(int, int) {
  HMENU building = nullptr;
  if (CLI_GetPopupMenu(const_cast<char*>("建築作図"), &building) < 0 || !building) return 1;
  int mine = CLI_CreatePopupMenu();
  int buildingNo = CLI_GetPopupMenuId(building);
  if (mine < 0 || buildingNo < 0) return 1;
  unsigned id = CLI_AppendMenu(static_cast<unsigned>(mine), "VRML属性の設定", 1, nullptr);
  if (!id) return 1;
  CLI_AppendMenu(static_cast<unsigned>(buildingNo), static_cast<unsigned>(mine), "ｴﾚﾒﾝﾄｷｯﾄ(&K)", 1, nullptr);
  CLI_AddCommand(id, 1, static_cast<void*>(static_cast<CAD_DrawComClass*>(&ELK_VrmlPick)),
                 const_cast<char*>("VRML情報を設定するｵﾌﾞｼﾞｪｸﾄを指定して下さい"), const_cast<char*>("VRML属性の設定"),
                 const_cast<char*>(""));
  g_pickId = id;
  return 1;
}
