#include <unistd.h>

#include <string>

#include "core/api/shellsvc.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/msgbox.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/export.h"
#include "plugins/elemkit/vrml.h"

namespace {

bool Beside(const char* name) {
  return access(winpath::LinuxOf((ELK_SettingsFolder() + name).c_str()).c_str(), R_OK) == 0;
}

}  // namespace

// The output options: until the options dialog asks, every kind goes out
// and the settings file's "ObjOpenDef" turns the openings.
int (*ELK_AskWriteOptions)(ELK_IfcOptions* options) = nullptr;

int ELK_WriteIfcFile(char* path, int) {
  if (!Beside("Tkmd_vr.ini") || !Beside("Tkmd_vr.dll")) {
    const char* text =
        "このｺﾝﾋﾟｭｰﾀには \"VRML連携ｵﾌﾟｼｮﾝ\" がｲﾝｽﾄｰﾙされていないため\n"
        "一部または全てのｵﾌﾞｼﾞｪｸﾄの高さが出力できません。\n\n"
        "                    出力を継続しますか？";
    if (MessageBoxA(CLI_GetMainWindow(), text, "Tkmd-IFC", MB_YESNO | MB_ICONQUESTION) != IDYES) return -1;
  }
  ELK_IfcOptions options;
  const std::string settings = ELK_SettingsFile("Elemkit");
  if (!settings.empty())
    options.openingZRotation = static_cast<int>(GetPrivateProfileIntA("読み込み", "ObjOpenDef", 0, settings.c_str()));
  if (ELK_AskWriteOptions && ELK_AskWriteOptions(&options) != IDOK) return -1;
  return ELK_ExportIfc(path, options);
}
