// The parts library: the sheet on which a person chooses a parts group (a
// parts file, ".KMP", of the parts folder) by kind, and the opening of a
// parts file in the drawing view with the attribute tables that all parts
// files share ("Parts.Set" of the plug-in folder).
#pragma once

#include <cstdint>

#include "platform/base/wintypes.h"

class CAD_PartsPlaceComClass;

// Shows the sheet modally (the result of the property sheet). Afterwards
// APP_DialogAccepted is 0 when cancelled; otherwise PARTS_ChosenPartsFile
// holds the chosen group's parts file.
INT_PTR PARTS_ShowLibrarySheet(HWND owner);
// 1 while the sheet is shown and after OK, 0 after a cancel.
extern int32_t APP_DialogAccepted;
const char* PARTS_ChosenPartsFile();
// The names listed on a kind page (1 plan ... 4 symbols) after a scan, in
// the sheet's order: the fixed names of the plan and elevation pages first.
struct PARTS_ListedGroup {
  char Name[61];
  int CatalogPos;
};
int PARTS_ListGroups(int kind, PARTS_ListedGroup* out, int max);

// 1 when the file was opened (or is shown already), 0 when it cannot be
// read (said), -1 when no project or window could be made.
int PARTS_OpenPartsFile(const char* path);
// The same for the placement command: the project the view showed before
// is kept for the command to go back to once a part is picked.
int PARTS_OpenPartsFileForCommand(const char* path, CAD_PartsPlaceComClass* command);
// Brings the document back into the view and makes the command current
// again without losing its part; 1 when it came back.
int PARTS_ReturnToDocument(void* document, CAD_PartsPlaceComClass* command);
// The path of the parts file last loaded for placing.
const char* PARTS_GetLoadedPartsFile();
void PARTS_SetLoadedPartsFile(const char* path);

// Command 391: the placement command started; its start shows the sheet
// and opens the chosen file.
int PARTS_StartPlacement(int id);
