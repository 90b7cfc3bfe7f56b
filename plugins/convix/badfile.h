// The boxes about a drawing the converter could not read: the converter's
// own message, then the file as the person knows it and why, in Japanese.
#pragma once

#include <string>

// Why the file system keeps the file from being read (missing, a folder,
// no permission, empty), or "" when nothing keeps it.
std::string CVX_FileProblem(const char* windowsPath);
// message, the file as Linux names it (in Shift-JIS), and why.
std::string CVX_BadFileText(const char* message, const char* windowsPath, const std::string& why);
// The box of a drawing that could not be saved: it names the file (as
// Linux spells it) and says why in Japanese from the failed call's errno;
// the old file of that name is left whole.
std::string CVX_SaveFailedText(const char* windowsPath, int err);
// The box of a DXF file that ended before its EOF: it names the file and
// says that what was read was imported.
std::string CVX_CutDxfText(const char* windowsPath);
