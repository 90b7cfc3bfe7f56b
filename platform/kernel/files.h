// Files, folders, file times and temporary names, in the Win32 form the
// system calls. Every name crosses as a CP932 Windows text and is translated
// by winpath (paths.h). Handles are values of kernel::NewHandleValue, never
// reused. Sharing flags are accepted; Linux has no mandatory sharing.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/kernel/lasterror.h"

typedef int HFILE;
typedef WORD* LPWORD;
typedef FILETIME* LPFILETIME;
typedef const FILETIME* LPCFILETIME;
typedef SYSTEMTIME* LPSYSTEMTIME;
typedef const SYSTEMTIME* LPCSYSTEMTIME;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

// OpenFile.
#define OFS_MAXPATHNAME 128
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
};
typedef OFSTRUCT* LPOFSTRUCT;
#define HFILE_ERROR ((HFILE)-1)
#define OF_READ 0x0000u
#define OF_WRITE 0x0001u
#define OF_READWRITE 0x0002u
#define OF_SHARE_COMPAT 0x0000u
#define OF_SHARE_EXCLUSIVE 0x0010u
#define OF_SHARE_DENY_WRITE 0x0020u
#define OF_SHARE_DENY_READ 0x0030u
#define OF_SHARE_DENY_NONE 0x0040u
#define OF_PARSE 0x0100u
#define OF_DELETE 0x0200u
#define OF_CREATE 0x1000u
#define OF_EXIST 0x4000u

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;

// Opening, transfer, positioning. An existing folder opens only with
// FILE_FLAG_BACKUP_SEMANTICS (for its times); FILE_FLAG_DELETE_ON_CLOSE removes
// the file at CloseHandle. A new file is made with mode 0666 less the umask.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
// At the end of the file ReadFile succeeds with fewer bytes (0 at the end).
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped);
// A write that stops early (disk full) fails with *written set to what went out.
BOOL WriteFile(HANDLE h, LPCVOID data, DWORD toWrite, LPDWORD written, LPVOID overlapped);
// Positions are 64-bit when `high` is given, else 32-bit signed distances.
DWORD SetFilePointer(HANDLE h, LONG distance, PLONG high, DWORD method);
DWORD GetFileSize(HANDLE h, LPDWORD high);
BOOL SetEndOfFile(HANDLE h);
BOOL FlushFileBuffers(HANDLE h);
BOOL CloseHandle(HANDLE h);
BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write);
BOOL SetFileTime(HANDLE h, LPCFILETIME creation, LPCFILETIME access, LPCFILETIME write);

// Times: FILETIME counts 100 ns from 1601-01-01 UTC.
BOOL FileTimeToDosDateTime(LPCFILETIME ft, LPWORD date, LPWORD time);
BOOL DosDateTimeToFileTime(WORD date, WORD time, LPFILETIME ft);
BOOL FileTimeToSystemTime(LPCFILETIME ft, LPSYSTEMTIME st);
BOOL SystemTimeToFileTime(LPCSYSTEMTIME st, LPFILETIME ft);
BOOL FileTimeToLocalFileTime(LPCFILETIME ft, LPFILETIME local);
LONG CompareFileTime(LPCFILETIME a, LPCFILETIME b);
void GetSystemTimeAsFileTime(LPFILETIME ft);
void GetSystemTime(LPSYSTEMTIME st);
void GetLocalTime(LPSYSTEMTIME st);

// Files and folders by name.
BOOL DeleteFileA(LPCSTR name);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
// The rename is atomic: the target is either the old file or the new one.
// Without MOVEFILE_REPLACE_EXISTING an existing target fails (ERROR_ALREADY_EXISTS).
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
// Copies contents, mode and last-write time.
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
// Folders give FILE_ATTRIBUTE_DIRECTORY, files FILE_ATTRIBUTE_ARCHIVE;
// READONLY when the owner may not write, HIDDEN for names beginning with '.'.
DWORD GetFileAttributesA(LPCSTR name);
// READONLY is kept (as the write permissions); other attributes are accepted.
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
// Patterns match names without regard to case (winpath::MatchPattern). Names
// that have no CP932 form are not listed. The folder's "." and ".." come first,
// except at a drive's root; the rest in the order of the names' bytes.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa);
BOOL RemoveDirectoryA(LPCSTR name);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR name);
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);

// The Windows folder and its system folder, as Windows texts without a
// trailing '\\' (copied out in the Win32 way; 0 with ERROR_PATH_NOT_FOUND
// when the folder cannot be named). The folder comes from the setting made
// with kernel::SetWindowsFolders, else from the environment variables
// TEKUMA_WINDOWS_DIR and TEKUMA_SYSTEM_DIR (absolute Linux paths), else the
// configuration folder's "windows" and "windows/system32". Nothing is created.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
namespace kernel {
// Sets the Linux folders the two calls answer; null or "" removes a setting.
void SetWindowsFolders(const char* windowsFolder, const char* systemFolder);
}  // namespace kernel

// Temporary files. GetTempPathA gives the per-user folder "tekuma-<uid>" in
// $TMPDIR (else /tmp), made with mode 0700 and refused when another user owns
// it or it is a link; a private folder made by mkdtemp stands in then.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// With unique 0, creates "<path>\<prefix, 3 characters at most><4 hex digits>.TMP"
// exclusively (O_EXCL, no links followed, mode 0600) with random digits and a
// bounded number of tries, and returns the number used; 0 with the error
// when none could be made. A non-zero unique only forms the name.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFile);
// Creates a new private folder (mode 0700) "<path>\<prefix>XXXXXX" with random
// letters, as mkdtemp does; path null means GetTempPathA's folder. Writes the
// folder's Windows path (no trailing backslash) into buffer of size bytes and
// returns TRUE; FALSE with the error when it cannot be made or does not fit.
BOOL CreateTempDirectoryA(LPCSTR path, LPCSTR prefix, LPSTR buffer, DWORD size);

// OpenFile: OF_PARSE fills the structure only; OF_EXIST tells whether the file
// exists; OF_DELETE deletes; otherwise the file is opened (OF_CREATE creates or
// truncates) and the handle returned as an HFILE. HFILE_ERROR on failure, with
// nErrCode set. A full path of 128 bytes or more does not fit and fails.
HFILE OpenFile(LPCSTR name, LPOFSTRUCT of, UINT style);
