// The start-up of the settings object: its file in the user's plug-in
// folder and the message files it names.
#include <string>

#include "core/classlib/app.h"
#include "core/commands/dtp.h"
#include "core/database/custmdata.h"
#include "core/io/filedialog.h"
#include "core/shell/folders.h"
#include "core/database/msgbank.h"

int CAD_CustmData::Init() {
  m_commandCount = CAD_CUSTM_COMMAND_COUNT;
  m_groupCount = CAD_CUSTM_GROUP_COUNT;
  std::string path = APP_SettingsPath();
  SetIniPath(path.c_str());
  Read();
  // The project dialogs open with the filters last chosen.
  FileDialogs.LoadFilterIndex = GetLoadFilterIndex();
  FileDialogs.SaveFilterIndex = GetSaveFilterIndex();
  // The picture insertion's dialog opens at the file type last chosen.
  const int32_t dtpFilter = GetLoadDtpFilterIndex();
  DtpImageCom.SetOption(uint32_t(dtpFilter >= 1 && dtpFilter <= 4 ? dtpFilter : 1));
  ReadCommandDefaults();
  // The message files are delivered beside the core library, not with the
  // user's settings.
  APP_SetMessageFolder(APP_PluginFolder().c_str());
  return APP_LoadMessageFiles();
}
