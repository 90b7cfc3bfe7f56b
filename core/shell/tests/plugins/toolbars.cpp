// A plug-in with bars of its own: at "TKMD_CustmInit" it makes a tool bar
// docked at the top with a text field, a separator, a push button with a
// callback, a push button and an icon button that run commands, a
// drop-down list, a combo box with an edit field, a prompt label, an error
// label and a bitmap button; a second tool bar with a tall user label; and
// a dialog bar from its own template. The callbacks count their calls and
// answer what the test sets; it also answers "TKMD_CustmTbarClose".
#include <map>
#include <string>

#include "core/api/drawcom.h"
#include "core/shell/menus.h"
#include "core/shell/pluginbars.h"
#include "platform/kernel/module.h"
#include "platform/user/dialog.h"

namespace {
std::map<std::string, int> g_values;
int g_answer = 1;

class BarCommand : public CAD_DrawComClass {
 public:
  int StartCommand(char*) override {
    ++g_values["command"];
    return 1;
  }
};
BarCommand g_command;

int Fired(const char* name) {
  ++g_values[name];
  return g_answer;
}
int TextFired(unsigned a, unsigned b, LONG c) { return a || b || c ? -100 : Fired("text"); }
int ButtonFired(unsigned, unsigned, LONG) { return Fired("button"); }
int BitmapFired(unsigned, unsigned, LONG) { return Fired("bitmap"); }
int ComboFired(unsigned, unsigned, LONG) { return Fired("combo"); }
int ComboEditFired(unsigned, unsigned, LONG) {
  // What the field shows when the callback reads it.
  char* text = CLI_ToolComboEditGetText(g_values["bar"], g_values["comboEdit"]);
  g_values["comboEditSeen"] = text ? static_cast<int>(std::string(text).size()) : -1;
  return Fired("comboEditFired");
}
int DialogProc(HWND, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wp) == 1701) return Fired("dialog");
  return 0;
}
}  // namespace

void TKMD_FileTypeDef() {}

int TKMD_CustmInit(int, int) {
  int popup = CLI_CreatePopupMenu();
  CLI_AppendMenu(static_cast<unsigned>(popup), 6000, "ﾊﾞｰ作図(&B)", 1, nullptr);
  CLI_AppendMenu(0, static_cast<unsigned>(popup), "ﾊﾞｰ(&B)", 1, nullptr);
  CLI_AddCommand(6000, 1, static_cast<void*>(static_cast<CAD_DrawComClass*>(&g_command)),
                 const_cast<char*>("点を指示"), const_cast<char*>("ﾊﾞｰ作図"), const_cast<char*>(""));

  LONG bar = CLI_CreateToolbar(const_cast<char*>("ﾌﾟﾗｸﾞｲﾝﾊﾞｰ"), 0x100, 0, 0, const_cast<char*>("ＭＳ ゴシック"), 12, 0);
  g_values["bar"] = bar;
  g_values["text"] = 0;
  g_values["textNumber"] = CLI_CreateToolText(bar, 8, 1, 8, 0, TextFired);
  CLI_CreateToolSeparator(bar);
  g_values["button"] = 0;
  g_values["buttonNumber"] = CLI_CreateToolButton(bar, 4, 1, const_cast<char*>("実行"), ButtonFired);
  g_values["commandNumber"] = CLI_CreateToolButton(bar, 4, 1, const_cast<char*>("作図"), 6000u);
  g_values["comboList"] = CLI_CreateToolCombo(bar, 8, 10, ComboFired);
  g_values["comboEdit"] = CLI_CreateToolComboEdit(bar, 8, 10, ComboEditFired);
  g_values["prompt"] = CLI_CreateToolPromptLabel(bar, 12, 1);
  g_values["error"] = CLI_CreateToolErrorLabel(bar, 12, 1);
  g_values["icon"] = CLI_CreateToolImageButton(bar, 2, 1, BS_ICON, const_cast<char*>("PLUG_ICON"), 4321u);
  g_values["bitmap"] = 0;
  g_values["bitmapNumber"] = CLI_CreateToolImageButton(bar, 2, 1, BS_BITMAP, const_cast<char*>("PLUG_BITMAP"),
                                                       BitmapFired);

  LONG second = CLI_CreateToolbar(const_cast<char*>("ﾗﾍﾞﾙﾊﾞｰ"), 0x200, 0, 0, const_cast<char*>("ＭＳ ゴシック"), 12, 0);
  g_values["second"] = second;
  g_values["secondButton"] = CLI_CreateToolButton(second, 4, 1, const_cast<char*>("前"), ButtonFired);
  g_values["user"] = CLI_CreateToolUserLabel(second, 6, 3, 8, 16);

  g_values["dialogBar"] = CLI_CreateDialogbar(const_cast<char*>("ﾌﾟﾗｸﾞｲﾝ設定"), 0x800, 0x2000 | 0x800,
                                              GetModuleHandleA("TestToolBars.dll"),
                                              const_cast<char*>("PLUG_DIALOG"), DialogProc);
  return 1;
}

int TKMD_CustmTbarClose(int, int) { return ++g_values["close"]; }

extern "C" int BarsValue(const char* name) { return g_values[name]; }
extern "C" void BarsSetAnswer(int answer) { g_answer = answer; }
