// The thread's last-error code and the Windows error values the platform sets.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

#define ERROR_SUCCESS 0u
#define NO_ERROR 0u
#define ERROR_INVALID_FUNCTION 1u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_TOO_MANY_OPEN_FILES 4u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_ACCESS 12u
#define ERROR_INVALID_DATA 13u
#define ERROR_OUTOFMEMORY 14u
#define ERROR_NOT_SAME_DEVICE 17u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_WRITE_PROTECT 19u
#define ERROR_WRITE_FAULT 29u
#define ERROR_READ_FAULT 30u
#define ERROR_GEN_FAILURE 31u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_HANDLE_EOF 38u
#define ERROR_HANDLE_DISK_FULL 39u
#define ERROR_NOT_SUPPORTED 50u
#define ERROR_FILE_EXISTS 80u
#define ERROR_CANNOT_MAKE 82u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_BUFFER_OVERFLOW 111u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_NAME 123u
#define ERROR_NEGATIVE_SEEK 131u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_BAD_PATHNAME 161u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_MORE_DATA 234u
#define ERROR_DIRECTORY 267u

DWORD GetLastError();
void SetLastError(DWORD code);

namespace kernel {

// The Windows code for a failed system call's errno. `lastMissing` tells a
// missing file (ERROR_FILE_NOT_FOUND) from a missing folder on the way.
DWORD ErrorFromErrno(int err, bool lastMissing = true);
// Sets the last error from errno and returns FALSE, for one-line failure paths.
BOOL FailErrno(int err, bool lastMissing = true);
inline BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}
// The system's reason for a Windows error, as the terminal shows it
// ("No such file or directory"): the words of the failed call's own errno
// when that call set this code, else those of the errno the code stands for.
std::string ErrorReason(DWORD code);

}  // namespace kernel
