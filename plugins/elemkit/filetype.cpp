// The file-type entry the core's loader finds: kept apart from the parts
// so that programs linking the parts with another plug-in's stay whole.
#include "core/api/drawcom.h"
#include "core/api/shellsvc.h"
#include "core/shell/menus.h"
#include "plugins/elemkit/commands.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/vrml.h"

namespace {
unsigned g_pickId = 0;
unsigned g_commandIds[9] = {};

char* Text(const char* t) { return const_cast<char*>(t); }

// The element commands (command objects) and the set-up operations
// (callbacks), in the order of the pop-up.
struct CommandItem {
  const char* text;
  CAD_DrawComClass* object;
  int (*callback)();
  const char* tip;
};
const CommandItem kItems[9] = {
    {"梁", &ELK_Girder, nullptr, "梁を作成します"},
    {"角柱", &ELK_Column, nullptr, "角柱を作成します"},
    {"天井", &ELK_Ceiling, nullptr, "天井を作成します"},
    {"敷地", &ELK_Site, nullptr, "敷地を作成します"},
    {"片開き", &ELK_SingleSwing, nullptr, "片側開きを作成します"},
    {"FIX窓", &ELK_FixWindow, nullptr, "ＦＩＸ窓を作成します"},
    {"通り芯の作成", nullptr, ELK_CreateGridAxes, "壁の周りに通り芯を作成します"},
    {"レイヤの順次表示", nullptr, ELK_PresentLayers, "建物のレイヤを順に表示します"},
    {"敷地を表示して保存", nullptr, ELK_ShowSiteAndSaveAs, "敷地を表示して名前を付けて保存します"},
};
}  // namespace

unsigned ELK_VrmlPickCommandId() { return g_pickId; }
unsigned ELK_CommandId(int k) { return k >= 0 && k < 9 ? g_commandIds[k] : 0; }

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
  for (int k = 0; k < 9; ++k) {
    const CommandItem& c = kItems[k];
    const unsigned cid = CLI_AppendMenu(static_cast<unsigned>(mine), c.text, 1, nullptr);
    if (!cid) continue;
    if (c.object)
      CLI_AddCommand(cid, 1, static_cast<void*>(c.object), Text(c.tip), Text(c.text), Text(""));
    else
      CLI_AddCommand(cid, 2, c.callback, Text(c.tip), Text(c.text), Text(""));
    g_commandIds[k] = cid;
  }
  CLI_AppendMenu(static_cast<unsigned>(buildingNo), static_cast<unsigned>(mine), "ｴﾚﾒﾝﾄｷｯﾄ(&K)", 1, nullptr);
  CLI_AddCommand(id, 1, static_cast<void*>(static_cast<CAD_DrawComClass*>(&ELK_VrmlPick)),
                 const_cast<char*>("VRML情報を設定するｵﾌﾞｼﾞｪｸﾄを指定して下さい"), const_cast<char*>("VRML属性の設定"),
                 const_cast<char*>(""));
  g_pickId = id;
  return 1;
}
