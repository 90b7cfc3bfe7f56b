#include "core/shell/cmddefaults.h"

#include "core/api/styles.h"
#include "core/database/custmdata.h"
#include "core/dialogs/gradation.h"

int APP_ApplyCommandDefaults(short id) {
  CAD_CustmCommandStruct entry;
  if (CustmData.FindCommand(id, &entry, 0) == 0) {
    if (entry.LStyle != -1) CLI_SetCurLStyle(entry.LStyle);
    if (entry.Color != -1) CLI_SetCurColor(entry.Color);
    if (entry.Font != -1) CLI_SetCurFont(entry.Font);
    if (entry.Pattern != -1) CLI_SetCurPattern(entry.Pattern);
  }
  CLI_GradationDlg(0);
  return 1;
}
