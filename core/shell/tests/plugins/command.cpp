// A command plug-in: at "TKMD_CustmInit" it puts a pop-up with one item on
// the menu bar and registers the item's command object under id 6000.
#include <string>

#include "core/api/drawcom.h"
#include "core/shell/menus.h"

namespace {
class PlugCommand : public CAD_DrawComClass {
 public:
  int StartCommand(char* param) override {
    ++starts;
    // Null becomes an empty string, since a std::string can't be assigned a null pointer.
    this->param = param ? param : "";
    return 1;
  }
  int starts = 0;
  std::string param;
};
PlugCommand g_command;
// Results of the last TKMD_CustmInit, 0 before it runs, kept for the exported getters.
int g_popup = 0, g_append = 0, g_attach = 0, g_add = 0;
}  // namespace

void TKMD_FileTypeDef() {}

int TKMD_CustmInit(int, int) {
  // Created first because its id is the parent of item 6000 and then the item attached to menu 0.
  g_popup = CLI_CreatePopupMenu();
  g_append = CLI_AppendMenu(static_cast<unsigned>(g_popup), 6000, "ﾌﾟﾗｸﾞｲﾝ作図(&D)", 1, nullptr);
  g_attach = CLI_AppendMenu(0, static_cast<unsigned>(g_popup), "ﾌﾟﾗｸﾞｲﾝ(&P)", 1, nullptr);
  // The pointer travels as void*, so it is cast to CAD_DrawComClass* first; CmdObject casts the
  // same way and the addresses compare equal.
  g_add =
      CLI_AddCommand(6000, 1, static_cast<void*>(static_cast<CAD_DrawComClass*>(&g_command)),
                     const_cast<char*>("始点を指示"), const_cast<char*>("ﾌﾟﾗｸﾞｲﾝ作図"), const_cast<char*>("MODE=2"));
  return 1;
}

extern "C" int CmdPopup() { return g_popup; }
extern "C" int CmdAppend() { return g_append; }
extern "C" int CmdAttach() { return g_attach; }
extern "C" int CmdAdd() { return g_add; }
extern "C" int CmdStarts() { return g_command.starts; }
extern "C" const char* CmdParam() { return g_command.param.c_str(); }
extern "C" void* CmdObject() { return static_cast<CAD_DrawComClass*>(&g_command); }
