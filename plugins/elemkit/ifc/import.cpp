#include "core/api/shellsvc.h"
#include "platform/kernel/paths.h"
#include "platform/user/msgbox.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/step/step.h"

int ELK_ReadIfcFile(char* path, LONG, LONG, int) {
  step::Model model;
  if (!step::ReadFile(model, winpath::LinuxOf(path ? path : ""), true)) return -1;
  if (!model.HasSchema("IFC151ADDENDUM1")) {
    MessageBoxA(CLI_GetMainWindow(), "指定されたﾌｧｲﾙはIFC(R1.5.1)ﾌｧｲﾙではありません", "Tkmd-IFC", MB_OK);
    return -1;
  }
  return -1;
}
