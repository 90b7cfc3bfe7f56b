/*
 * Keeps each thread's last Windows error together with the errno behind it, and translates between
 * the two numberings. FailErrno records both, while a plain SetLastError forgets the errno.
 * ErrorReason prefers the recorded errno's text and otherwise maps the code back to a
 * representative errno or a fixed phrase.
 */
#include "platform/kernel/lasterror.h"

#include <cerrno>
#include <cstring>

namespace {
thread_local DWORD lastError = 0;
thread_local int lastErrno = 0;  // the errno that made lastError, 0 when none did
}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) {
  lastError = code;
  lastErrno = 0;
}

namespace kernel {

DWORD ErrorFromErrno(int err, bool lastMissing) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    // The errno alone can't say which part of the path is missing, so the caller's flag decides:
    // ENOENT gives code 2 with lastMissing true, 3 with it false.
    case ENOENT: return lastMissing ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}

BOOL FailErrno(int err, bool lastMissing) {
  SetLastError(ErrorFromErrno(err, lastMissing));
  // Must follow SetLastError, which zeroes lastErrno; the other way round the errno would be lost.
  lastErrno = err;
  return FALSE;
}

std::string ErrorReason(DWORD code) {
  // Several errnos share one code, so the recorded one is more exact: after FailErrno(ELOOP) the
  // code is ERROR_PATH_NOT_FOUND, yet the text is ELOOP's, not that of ENOENT chosen below.
  if (lastErrno != 0 && code == lastError) return std::strerror(lastErrno);
  int err;
  switch (code) {
    case ERROR_SUCCESS: return "no error";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: err = ENOENT; break;
    case ERROR_ACCESS_DENIED: err = EACCES; break;
    case ERROR_WRITE_PROTECT: err = EROFS; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: err = EEXIST; break;
    case ERROR_DIR_NOT_EMPTY: err = ENOTEMPTY; break;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: err = ENOSPC; break;
    case ERROR_TOO_MANY_OPEN_FILES: err = EMFILE; break;
    case ERROR_FILENAME_EXCED_RANGE: err = ENAMETOOLONG; break;
    case ERROR_NOT_SAME_DEVICE: err = EXDEV; break;
    case ERROR_OUTOFMEMORY:
    case ERROR_NOT_ENOUGH_MEMORY: err = ENOMEM; break;
    case ERROR_INVALID_HANDLE: err = EBADF; break;
    case ERROR_SHARING_VIOLATION: err = EBUSY; break;
    case ERROR_DIRECTORY: err = ENOTDIR; break;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return "not a valid file name";
    case ERROR_HANDLE_EOF: return "the file ends too early";
    case ERROR_INVALID_DATA: return "the file is damaged";
    case ERROR_INVALID_PARAMETER: err = EINVAL; break;
    // Codes without a case of their own, ERROR_GEN_FAILURE among them, read as an input/output
    // error.
    default: err = EIO; break;
  }
  return std::strerror(err);
}

}  // namespace kernel
