// The small helpers the file dialogs, the file output and the project lists
// share: the free space of the disk that holds a path, the lines of a
// volume file, and the dispatch of the print and fitting-part definition
// commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/database/records.h"

// The free space of the disk that holds path (a Windows text; the nearest
// existing folder of it is asked): 1 with freeBytes filled (bytes available
// to the user, at most 4,294,967,295), 0 when the system cannot tell. The
// sector outputs are those of the source: statvfs leaves them as they were,
// a fake volume may report a sector size (the output keeps one sector free).
int FILE_GetDiskFreeSpace(const char* path, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector, uint32_t* freeBytes);
// The source FILE_GetDiskFreeSpace asks; null puts statvfs back. Tests
// replace it with a fake volume (capacity, disk change, write protection).
using FILE_DiskFreeSpaceSource = int (*)(const char* path, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector,
                                         uint32_t* freeBytes);
void FILE_SetDiskFreeSpaceSource(FILE_DiskFreeSpaceSource source);

// A volume file's text split into its lines: the line-end style is CR LF
// when the text holds one, else CR, else LF; an empty line reads as one
// blank; runs of CR and LF separate lines. The whole text is read.
std::vector<std::string> FILE_SplitVolumeText(const std::string& text);
// The whole file (a Windows text); false when it cannot be opened or read.
bool FILE_ReadWholeFile(const char* path, std::string* out);

// Read by FILE_ReadVolumeProjectInfo: the volume file to read (set by the
// caller), the number of its line 7 (the caller sets -1 first) and the
// project name, comment (a lone tab read as empty) and date of lines 2-4.
extern std::string FILE_VolumeFilePath;
extern int FILE_VolumeNumber;
extern CAD_ProjectInfo FILE_VolumeProjectInfo;
// 1 when read, 0 (nothing changed) when the file cannot be opened or read.
int FILE_ReadVolumeProjectInfo();

namespace volumefile_fuzz {
// Fuzz entry point of the volume-file reader: the bytes as a ".KMV" read
// for its project lines and split into lines, checked against each other.
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace volumefile_fuzz

// Commands 127 (fitting-part definition) and 131 (print, after the check
// that a printer is set up: "ﾌﾟﾘﾝﾀが設定されていません。..." and the running
// command goes on): 1 when the command started, 0 for any other id, a
// refused printer check or a refusing StartCommand.
int FILE_DispatchCommand(int id);
