// The start-up of the settings object: its file beside the core library and
// the message files it names.
#include <string>

#include "core/classlib/app.h"
#include "core/database/custmdata.h"
#include "core/io/filedialog.h"
#include "core/shell/msgbank.h"

int CAD_CustmData::Init() {
  m_commandCount = CAD_CUSTM_COMMAND_COUNT;
  m_groupCount = CAD_CUSTM_GROUP_COUNT;
  std::string path = std::string(App.Directory()) + "\\" CUSTM_PLUGIN_FOLDER "\\" CUSTM_INI_NAME;
  SetIniPath(path.c_str());
  Read();
  // The project dialogs open with the filters last chosen.
  FileDialogs.LoadFilterIndex = GetLoadFilterIndex();
  FileDialogs.SaveFilterIndex = GetSaveFilterIndex();
  ReadCommandDefaults();
  return APP_LoadMessageFiles();
}
