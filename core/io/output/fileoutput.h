// The file output "FILEMOVE_MSG": one chosen file and the companions that
// belong to it (".SET", ".BMP", ".PTH" and the external files the path file
// names for the project kinds, ".KML" for ".DXF" and ".OPD") copied into
// another folder, across a run of removable disks when the folder's disk
// fills, and a split set read back disk by disk. Every disk of a split set
// carries the volume file (".KMV", seven CR LF lines); an output that fits
// on one disk writes none.
//
// Before the dialog runs the caller makes the chosen file the file-dialog
// settings' file and fills OutputFolderBuffer with the destination (folder
// and file name); afterwards FILE_OutputResult tells what happened: -1
// nothing done (or stopped after the first disk), 0 done, 2 stopped on the
// first disk with the partial copies removed.
//
// Every file is written to a temporary file beside its destination, flushed
// and renamed; an output never writes into the source's own folder (same
// device and inode, whatever the spelling), so a source is never truncated.
// A parts file (".KMP") without a setting file of its own takes a copy of
// "Parts.Set"; one with its own has its styles merged into "Parts.Set"
// (FILE_MergePartsSettings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/database/records.h"
#include "platform/base/wintypes.h"

class C_WINDOW;

// -1, 0 or 2 (above), read by the caller after the dialog.
extern int FILE_OutputResult;
// The project information the volume file records (name, comment, date),
// filled by the dialog that chose the file (CLI_InfoLoad).
extern CAD_ProjectInfo FILE_OutputProjectInfo;

// Runs "FILEMOVE_MSG" modally over owner (null: the main window) for the
// settings' file and OutputFolderBuffer. The dialog's result word.
int FILE_RunOutputDialog(C_WINDOW* owner);

// The short name of "FILEMOVE_MBOX": name and extension when they fit in 40
// bytes, else "...\" and the name's first 36 bytes (whole characters). The
// size and time text: "%lld バイト" and " %02d/%02d/%02d %02d:%02d:%02d" (two-digit
// year), "" when the file cannot be examined.
std::string FILE_ShortFileName(const char* path);
std::string FILE_SizeDateText(const char* path);

// True when the two folders (Windows texts) are one folder: same device
// and inode. A folder that does not exist is no other folder's.
bool FILE_SameFolder(const char* a, const char* b);

// The seven lines of a volume file as written for the output in progress
// (exposed for the volume-file reader's tests): main file name, project
// name, comment (a tab when empty) and date ("none" unless the main file is
// a ".KMD" kind), continued file, stamp, number.
std::string FILE_VolumeText(const char* mainFile, const CAD_ProjectInfo& info, const char* continued, const char* stamp,
                            int number);

// Merges the styles of a part's setting file (partSettingsCopy) into
// "Parts.Set" (partsSet) and renumbers the copied part's prims to the ids
// the styles have there. Records are compared without their ids, so a
// repeated merge adds nothing; a colour with the name of one in "Parts.Set"
// maps onto it. An id past what a prim records (255 for colours, fonts and
// line styles, which the prims keep in one byte) refuses the merge: 0 with why set, nothing written. 0 also when the
// part cannot be loaded; 1 when merged.
int FILE_MergePartsSettings(const char* copiedPart, const char* partsSet, const char* partSettingsCopy,
                            std::string* why = nullptr);
