// The interface's quiet project calls, over core/database/quietproject.h.
#include "core/api/quiet.h"
#include "core/database/filedata.h"
#include "core/database/quietproject.h"

// Passes each call straight on to the project functions and hands back their results, keeping no
// state of its own.
int CLI_NewProjectQuiet() { return QPR_NewProjectQuiet(); }
int CLI_OpenProjectQuiet(char* path) { return QPR_OpenProjectQuiet(path); }
void CLI_CloseProjectQuiet(int mode, LONG windowId) { QPR_CloseProjectQuiet(mode, windowId); }
int CLI_SaveProject(char* path) { return QPR_SaveProject(path); }
// The answer is 0 whatever value is passed, so it tells the caller nothing about the setting.
int CLI_SetSaveProjectBitmap(int on) {
  QPR_SetSaveProjectBitmap(on);
  return 0;
}
int CLI_SetDrawing(int16_t paper, double width, double length, int16_t orientation, double scale) {
  return QPR_SetDrawing(paper, width, length, orientation, scale);
}

// Unlike the calls above, these two go to the PRJ_ functions.
LONG CLI_CondenseData() { return PRJ_CondenseData(); }
LONG CLI_CheckData(int repair) { return PRJ_CheckData(repair); }
