// Windows path texts and Linux paths: the one place where they are translated.
//
// The system names files as Windows texts in Shift-JIS ("C:\dir\file.kmd").
// Here:
//   - drive C: is the Linux root: "/home/u/a.kmd" is "C:\home\u\a.kmd";
//   - another drive letter X maps to the folder set with SetDriveFolder('X', ...)
//     or, when none was set, to the folder in the environment variable
//     TEKUMA_DRIVE_X (an absolute Linux path); an unmapped drive names nothing;
//   - '\' and '/' both separate components; names become UTF-8;
//   - relative paths resolve against the process's current directory;
//   - names compare without regard to ASCII case: when a component does not
//     exist as spelled, the one existing entry that matches it without regard
//     to case is used (the first in byte order should several match), for
//     reading and for writing alike; a missing component keeps its spelling,
//     so a new file is created as the caller spelled it.
// Every scan of a text steps over double-byte characters.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace winpath {

// The Linux folder of drive letter `letter` ("/" for C:), "" when unmapped.
std::string DriveFolder(char letter);
// Sets (or, with null or "", removes) the folder of a drive other than C:.
// A setting here takes precedence over the environment. Returns false for C:,
// a non-letter or a folder that is not absolute.
bool SetDriveFolder(char letter, const char* linuxFolder);

// Components of a Windows text, split at '\' and '/' that are not trail bytes;
// empty components are dropped.
std::vector<std::string> Split(const char* path);

// Whether the CP932 names a and b are equal without regard to ASCII case
// (double-byte characters compare exactly).
bool EqualNoCase(const char* a, const char* b);

// Windows wildcard match of a CP932 name, without regard to case: '*' any run
// of characters, '?' one character, "*.*" and a pattern ending in ".*" also
// match a name without a dot, a pattern ending in '.' matches names without one.
bool MatchPattern(const char* pattern, const char* name);

// The full Windows form of a path: drive letter, '\' separators, "." and ".."
// applied, trailing dots and spaces of the last name dropped, relative forms
// ("a\b", "\a", "D:a") completed from the current directory. A trailing
// separator is kept when `keepTrailing` and the input had one. Returns 0 or
// the Windows error (ERROR_INVALID_NAME for a name with <>:"|?* or control
// characters, ERROR_BAD_PATHNAME for network paths). With `allowWildcards`
// the last name may hold '*' and '?'.
DWORD FullPath(const char* path, std::string& out, bool keepTrailing = false, bool allowWildcards = false);

struct LinuxPath {
  std::string path;           // the Linux path, UTF-8
  std::string name;           // its last component as found or as spelled (UTF-8)
  std::string spelled;        // its last component as the caller spelled it (UTF-8)
  std::string parent;         // the Linux folder that holds it
  bool exists = false;        // the whole path names an existing entry
  bool parentExists = false;  // the folder that would hold it exists
  bool isRoot = false;        // the path is a drive's root folder
};

// Translates a Windows text to a Linux path with case-insensitive resolution
// of existing components. Returns 0 or the Windows error: those of FullPath,
// ERROR_PATH_NOT_FOUND for an unmapped drive, ERROR_INVALID_NAME for bytes
// that are not CP932 text. A missing file is no error here: see `exists`.
DWORD ToLinux(const char* path, LinuxPath& out, bool allowWildcards = false);
// Shorthand: the Linux path, "" on error.
std::string LinuxOf(const char* path);

// The Windows text of a Linux path (absolute or relative to the current
// directory): the drive whose folder holds it (the longest match), else C:.
std::string ToWindows(const std::string& linuxPath);

// A text of the system for the terminal: UTF-8, with every Windows path in
// it ("C:\\home\\u\\a.kmd") in Linux form ("/home/u/a.kmd"). A path runs to the
// next space, quote, bracket or Japanese punctuation.
std::string ForTerminal(const std::string& text);

// The process's current directory as a Windows text, and setting it.
std::string CurrentDirectory();
// Returns 0 or the Windows error.
DWORD SetCurrentDirectory(const char* path);

// Copies a text into a caller's buffer in the Win32 way: the length without
// the NUL when it fits, else the size needed including the NUL (buffer then
// untouched).
DWORD CopyOut(const std::string& s, char* buf, DWORD size);

}  // namespace winpath
