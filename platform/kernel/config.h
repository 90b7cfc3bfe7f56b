// The user's configuration folder and whole-file reads and safe writes, for
// the profile files and the registry.
#pragma once

#include <string>

namespace kernel {

// $XDG_CONFIG_HOME/tekuma, or ~/.config/tekuma when that is not set (a
// Linux path; not created here).
std::string ConfigFolder();
// The user's plug-in folder, qzPlugins of the configuration folder (a Linux
// path; not created here).
std::string UserPluginFolder();
// Creates a folder and the folders above it (mode 0700); true when it exists after.
bool MakeFolders(const std::string& linuxPath);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& linuxPath, std::string& out);
// Writes the file whole through a temporary file beside it, flushed and
// renamed over it, the folder flushed after (see save.h), so that a crash
// leaves either the old or the new file and never a half one. Keeps the old
// file's permissions.
bool WriteFileAtomic(const std::string& linuxPath, const std::string& bytes);

// The user's own copy of a file that the program keeps in its plug-in
// folder and changes as it runs (that folder may be shared by every user of
// the machine, or read-only): the file of that name in the configuration
// folder's qzPlugins. Windows paths in and out.
// For reading: the copy when there is one, else the program's file.
std::string UserCopyToRead(const std::string& programFile);
// For writing: the copy, made first from the program's file when there is
// none yet, so that what that held is kept; the program's file itself when
// the user's folder cannot be made.
std::string UserCopyToWrite(const std::string& programFile);

}  // namespace kernel
