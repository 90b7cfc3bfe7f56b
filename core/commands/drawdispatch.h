// The drawing dispatcher: the one place that knows which command object
// belongs to which id of the general drawing menu, the parts commands and
// the few file-menu ids it takes, and the plug-in entries some ids call.
#pragma once

#include <cstdint>

class CAD_DrawComClass;

// Plug-in entries found by the loader; null while no plug-in provides one.
extern int (*G_fnReadXml)();
extern int (*G_fnXmlPartsSave)();
extern int (*G_fnCreateExcelData)();
extern int (*G_fnXmlParts)();
extern int (*G_fnEtcCadPartsPlace)(int);

// The drop the shell hands over for id 430: set while a dropped file waits
// for its placement, with the file path and its two companions.
extern int32_t DRW_DropPending;
extern char DRW_DropTexts[3][256];
// The part id the drop carried ("PartsID:"), 0 without one.
extern int32_t DRW_DropPartsId;
// The folders the drops made for their files (Windows paths, no trailing
// "\"): only such a folder, and what lies in it, is deleted after a drop.
void DRW_NoteDropFolder(const char* folder);
// True when a drop made the folder; it is forgotten then.
bool DRW_ForgetDropFolder(const char* folder);
bool DRW_IsDropFolder(const char* folder);

// The object of a drawing id, null for an id without a row or whose command
// is not built yet.
CAD_DrawComClass* DRW_CommandOf(int id);

// Whether the id starts a command that is built, or calls a plug-in entry
// that is there: the same rows the dispatcher takes its ids from.
int DRW_IsDrawCommandBuilt(int id);
