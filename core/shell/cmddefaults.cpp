#include "core/shell/cmddefaults.h"

#include "core/api/styles.h"
#include "core/database/custmdata.h"
#include "core/dialogs/gradation.h"
#include "core/shell/shellcontrol.h"

int APP_ApplyCommandDefaults(short id) {
  CAD_CustmCommandStruct entry;
  if (CustmData.FindCommand(id, &entry, 0) == 0) {
    // The system bar's boxes show what became current: a fill drawn in a
    // colour the box does not show is a surprise.
    const short lstyle = CLI_GetCurLStyle(), color = CLI_GetCurColor(), font = CLI_GetCurFont(),
                pattern = CLI_GetCurPattern();
    if (entry.LStyle != -1) CLI_SetCurLStyle(entry.LStyle);
    if (entry.Color != -1) CLI_SetCurColor(entry.Color);
    if (entry.Font != -1) CLI_SetCurFont(entry.Font);
    if (entry.Pattern != -1) CLI_SetCurPattern(entry.Pattern);
    if (CLI_GetCurLStyle() != lstyle) ShellControl.RefreshLStyleCombo();
    if (CLI_GetCurColor() != color) ShellControl.RefreshColorCombo();
    if (CLI_GetCurFont() != font) ShellControl.RefreshFontCombo();
    if (CLI_GetCurPattern() != pattern) ShellControl.RefreshPatternCombo();
  }
  CLI_GradationDlg(0);
  return 1;
}
