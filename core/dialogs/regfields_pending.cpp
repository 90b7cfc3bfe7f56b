#include "core/dialogs/regfields_pending.h"

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/styletables.h"
#include "core/shell/shellcontrol.h"

namespace {

// The system table with no project open, the current project's otherwise;
// with projects open but none current no table is touched.
template <class Table>
void MakeCurrent(Table& system, Table CAD_FileData::*own, short id) {
  if (FileWindowList.CountFile() == 0)
    system.SetCur(id);
  else if (CurFile)
    (CurFile->*own).SetCur(id);
}

}  // namespace

void DLG_ResetCurLStyle() {
  MakeCurrent(SystemLStyleTable, &CAD_FileData::m_lstyles, 1);
  ShellControl.RefreshLStyleCombo();
}

void DLG_ResetCurPattern() {
  MakeCurrent(SystemPatternTable, &CAD_FileData::m_patterns, 0);
  ShellControl.RefreshPatternCombo();
}
