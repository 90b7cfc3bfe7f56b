// The user's configuration folder and whole-file reads and safe writes, for
// the profile files and the registry.
#pragma once

#include <string>

namespace kernel {

// $XDG_CONFIG_HOME/tekuma, or ~/.config/tekuma when that is not set (a
// Linux path; not created here).
std::string ConfigFolder();
// Creates a folder and the folders above it (mode 0700); true when it exists after.
bool MakeFolders(const std::string& linuxPath);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& linuxPath, std::string& out);
// Writes the file whole through a temporary file beside it, flushed and
// renamed over it, the folder flushed after (see save.h), so that a crash
// leaves either the old or the new file and never a half one. Keeps the old
// file's permissions.
bool WriteFileAtomic(const std::string& linuxPath, const std::string& bytes);

}  // namespace kernel
