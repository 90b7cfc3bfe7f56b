/*
 * Carries out the Win32 file calls on Linux system calls. Names arrive as code page 932 Windows
 * paths, go through winpath to a Linux path, and paths handed back go through winpath::ToWindows.
 * CreateFileA and FindFirstFileA put an object into the kernel handle table; later calls look it
 * up by handle and type, and CloseHandle or FindClose takes it out. Failures leave their code in
 * the last error through Fail, FailErrno or SetLastError. Times meet in one form, a 64-bit count
 * of 100 ns ticks since 1601, from which the FILETIME, SYSTEMTIME, DOS and timespec forms are
 * made.
 */
#include "platform/kernel/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/lfile.h"
#include "platform/kernel/paths.h"

using kernel::Fail;
using kernel::FailErrno;

namespace {

// ---------------------------------------------------------------- objects

class FileObject : public kernel::Object {
 public:
  // Takes over fd, which Close or the destructor then closes. canRead and canWrite hold the access
  // the caller asked for, not the descriptor's mode: CREATE_ALWAYS with GENERIC_READ alone opens
  // O_RDWR in order to truncate, yet WriteFile must still refuse.
  FileObject(int fd, std::string path, bool canRead, bool canWrite, bool deleteOnClose)
      : fd(fd), path(std::move(path)), canRead(canRead), canWrite(canWrite), deleteOnClose(deleteOnClose) {}
  ~FileObject() override {
    if (fd >= 0) ::close(fd);
  }
  bool Close() override {
    int r = ::close(fd);
    // Marks the descriptor as gone so that the destructor does not close the same number again,
    // which may belong to another file by then.
    fd = -1;
    if (deleteOnClose) ::unlink(path.c_str());
    // On Linux the descriptor is released even when close reports EINTR, so that counts as success
    // and is not tried again.
    if (r != 0 && errno != EINTR) return FailErrno(errno), false;
    return true;
  }
  int fd;
  std::string path;
  bool canRead, canWrite, deleteOnClose;
};

// A search in progress. The names are a snapshot that FindFirstFileA takes in full, so files
// created later do not show up; next is the index of the first name not yet looked at.
class FindObject : public kernel::Object {
 public:
  // Makes CloseHandle refuse a search handle; FindClose is what ends a search.
  bool ClosedByCloseHandle() const override { return false; }
  std::string folder;              // Linux folder searched
  std::vector<std::string> names;  // UTF-8 names that matched
  size_t next = 0;
};

// The shared pointer keeps the object in memory for the whole call even if the handle leaves the
// table meanwhile. On null the last error is already set, so callers just return their failure
// value.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto f = kernel::FindAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// ---------------------------------------------------------------- times

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Must agree with kUnixEpochDays: 134774 days * 864000000000 ticks a day = 116444736000000000.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;  // 1970-01-01 in FILETIME ticks
constexpr int64_t kUnixEpochDays = 134774;                 // days from 1601-01-01 to 1970-01-01

// A FILETIME with its top bit set comes out negative; FileTimeToSystemTime refuses such a value
// and CompareFileTime casts it back to unsigned.
int64_t Ticks(const FILETIME& ft) {
  return static_cast<int64_t>(static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime);
}
FILETIME FromTicks(int64_t t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
  return ft;
}
// A tick is 100 ns, so the last two digits of tv_nsec are dropped: 1234 ns gives 12 ticks.
FILETIME FromTimespec(const struct timespec& ts) {
  return FromTicks(kUnixEpochTicks + static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100);
}
struct timespec ToTimespec(const FILETIME& ft) {
  int64_t t = Ticks(ft) - kUnixEpochTicks;
  // Rounds the seconds down, also before 1970, so that tv_nsec stays within 0 to 999999999 as
  // futimens demands. One tick before the epoch, t = -1, gives sec = -1 and tv_nsec = 999999900.
  int64_t sec = t >= 0 ? t / kTicksPerSecond : -((-t + kTicksPerSecond - 1) / kTicksPerSecond);
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>((t - sec * kTicksPerSecond) * 100);
  return ts;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day falls at the year's end, where it shifts no later month.
  y -= m <= 2;
  // Division rounds towards zero, so a negative year is first moved down by 399 to land in the
  // right 400-year era.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: the fraction yields the lengths of the months from March on. April is
  // month 1 of that count, (153 + 2) / 5 = 31 days in.
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306
  // and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
// Undoes DaysFromCivil with the same March-based years. Day 0 gives era 4, doe 135080, yoe 369,
// doy 306 and mp 10, which is January, day 1; the last line then moves the year from 1969 to 1970.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
  // spill into the next year.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12, as it indexes the table; SystemTimeToFileTime tests the month before it calls
// this.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// struct tm counts years from 1900 and months from 0, SYSTEMTIME from year 0 and month 1; both
// number Sunday as 0. Nanoseconds are cut to whole milliseconds, not rounded.
void FromTm(const struct tm& tm, long nsec, SYSTEMTIME* st) {
  st->wYear = static_cast<WORD>(tm.tm_year + 1900);
  st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st->wDay = static_cast<WORD>(tm.tm_mday);
  st->wHour = static_cast<WORD>(tm.tm_hour);
  st->wMinute = static_cast<WORD>(tm.tm_min);
  st->wSecond = static_cast<WORD>(tm.tm_sec);
  st->wMilliseconds = static_cast<WORD>(nsec / 1000000);
}

// ---------------------------------------------------------------- names

// Resolves a name that must exist; false with the last error set otherwise.
bool ResolveExisting(LPCSTR name, winpath::LinuxPath& lp, bool allowWildcards = false) {
  if (DWORD e = winpath::ToLinux(name, lp, allowWildcards)) return Fail(e), false;
  // Tells a missing last part from a missing folder above it, since Win32 callers distinguish the
  // two codes.
  if (!lp.exists) return Fail(lp.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND), false;
  return true;
}

// Walks whole characters because the second byte of a double-byte character may have the value of
// a backslash; looking at the last byte alone would take such a name for a folder path. An empty
// string gives false.
bool EndsWithSeparator(const char* s) {
  const char* lastChar = nullptr;
  for (const char* p = s; *p; p = sjis::Next(p)) lastChar = p;
  return lastChar && sjis::CharLen(lastChar) == 1 && (*lastChar == '\\' || *lastChar == '/');
}

// The owner's write bit alone decides READONLY, for folders too. A leading dot means hidden,
// except for "." and ".."; an empty name, which GetFileAttributesA passes for a root, is not
// hidden.
DWORD AttributesOf(const struct stat& st, const std::string& name) {
  DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a;
}

// Compares device and inode, so two spellings or two hard links of one file are the same. A
// symbolic link is judged as itself and differs from its target; a file that cannot be examined
// matches nothing.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Repeats short writes until n bytes are out. done counts what was written even when the result is
// -1, which lets WriteFile report a partial transfer.
ssize_t WriteAll(int fd, const char* p, size_t n, size_t& done) {
  done = 0;
  while (done < n) {
    ssize_t w = ::write(fd, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A write that takes nothing would keep the loop going forever, so it is turned into a
    // disk-full error.
    if (w == 0) {
      errno = ENOSPC;
      return -1;
    }
    done += static_cast<size_t>(w);
  }
  return static_cast<ssize_t>(done);
}

// Copies the contents of one open file into another; false with errno set.
bool CopyContents(int from, int to) {
  std::vector<char> buf(1 << 20);
  for (;;) {
    ssize_t r = ::read(from, buf.data(), buf.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    size_t done;
    if (WriteAll(to, buf.data(), static_cast<size_t>(r), done) < 0) return false;
  }
}

void FillFindData(const struct stat& st, const std::string& utf8Name, LPWIN32_FIND_DATAA data) {
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = AttributesOf(st, utf8Name);
  // struct stat has no birth time, so the last write stands in for it; GetFileTime asks statx and
  // may give a different creation time for the same file.
  data->ftCreationTime = FromTimespec(st.st_mtim);
  data->ftLastAccessTime = FromTimespec(st.st_atim);
  data->ftLastWriteTime = FromTimespec(st.st_mtim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  sjis::CopyBounded(data->cFileName, sizeof data->cFileName, enc::Utf8ToCp932(utf8Name).c_str());
}

// Fills data from the next name of a search that still exists.
bool NextFound(FindObject& f, LPWIN32_FIND_DATAA data) {
  while (f.next < f.names.size()) {
    const std::string& name = f.names[f.next++];
    std::string full = f.folder + (f.folder == "/" ? "" : "/") + name;
    struct stat st;
    // stat describes a link's target; lstat is the second try, so that a link to nothing is still
    // listed. A name deleted since the snapshot fails both and is skipped.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    FillFindData(st, name, data);
    return true;
  }
  return false;
}

uint32_t RandomU32() {
  uint32_t v = 0;
  if (getrandom(&v, sizeof v, 0) != static_cast<ssize_t>(sizeof v)) {
    // No entropy source: the exclusive create still keeps the name safe.
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Mixes in the process id so that two processes reading the same clock value still get
    // different numbers.
    v = static_cast<uint32_t>(ts.tv_nsec) ^ static_cast<uint32_t>(getpid()) * 2654435761u;
  }
  return v;
}

// True for a real folder of this user that nobody else may enter. lstat makes a symbolic link fail
// the test, and group or other permissions are taken away first; if that fails, the folder is not
// used.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if (st.st_mode & 077) return chmod(path.c_str(), 0700) == 0;
  return true;
}

// The per-user temporary folder (Linux path), "" when none can be had.
std::string TempFolder() {
  // Guards fallback, so that threads arriving together share one folder instead of each making its
  // own.
  static std::mutex m;
  static std::string fallback;
  std::lock_guard<std::mutex> lock(m);
  const char* env = std::getenv("TMPDIR");
  std::string base = (env && env[0] == '/') ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string mine = base + "/tekuma-" + std::to_string(getuid());
  // EEXIST says just that the name is taken, perhaps by another user or by a link, so the folder
  // is checked before it is used.
  if (mkdir(mine.c_str(), 0700) == 0 || errno == EEXIST) {
    if (IsPrivateFolder(mine)) return mine;
  }
  // Someone else holds the name (or it is a link): use a folder of our own.
  if (fallback.empty() || !IsPrivateFolder(fallback)) {
    // mkdtemp writes the chosen letters over the X's, hence the writable, zero-ended copy of the
    // template.
    std::string tmpl = mine + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    fallback = mkdtemp(buf.data()) ? buf.data() : "";
  }
  return fallback;
}

}  // namespace

// ---------------------------------------------------------------- open, transfer

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition, DWORD flags,
                   HANDLE templateFile) {
  (void)share;
  (void)sa;
  (void)templateFile;
  winpath::LinuxPath lp;
  if (DWORD e = winpath::ToLinux(name, lp)) return Fail(e), INVALID_HANDLE_VALUE;
  if (!lp.parentExists) return Fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  bool canRead = (access & GENERIC_READ) != 0;
  bool canWrite = (access & GENERIC_WRITE) != 0;
  int oflags = O_CLOEXEC | O_NOCTTY;
  bool truncates = false;
  switch (disposition) {
    // With O_EXCL the kernel itself refuses a taken name, so a file that appears between the path
    // lookup and the open is not opened by mistake.
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS:
      oflags |= O_CREAT | O_TRUNC;
      truncates = true;
      break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!canWrite) return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
      oflags |= O_TRUNC;
      truncates = true;
      break;
    default: return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  }
  // Noted before the open, which may create the file itself; the last error of a successful call
  // depends on it.
  bool existed = lp.exists;
  struct stat st;
  if (existed && stat(lp.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    // A folder opens only for its times, and only with backup semantics.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW || truncates)
      return Fail(existed && disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
    // This handle has neither read nor write access, so ReadFile and WriteFile refuse it, while
    // GetFileTime and SetFileTime work on the descriptor.
    int fd = ::open(lp.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FailErrno(errno), INVALID_HANDLE_VALUE;
    SetLastError(0);
    return kernel::Insert(std::make_shared<FileObject>(fd, lp.path, false, false, false));
  }
  // Truncating needs a descriptor open for writing, as O_TRUNC with O_RDONLY is unspecified. The
  // object still remembers just the access asked for.
  bool needsWrite = canWrite || truncates;
  oflags |= canRead && needsWrite ? O_RDWR : needsWrite ? O_WRONLY : O_RDONLY;
  // Takes effect when the open creates the file, less the umask. Even with 0444 the descriptor
  // from the creating open can write, so a read-only file can be filled once.
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = ::open(lp.path.c_str(), oflags, mode);
  if (fd < 0) {
    if (errno == EEXIST) return Fail(ERROR_FILE_EXISTS), INVALID_HANDLE_VALUE;
    return FailErrno(errno), INVALID_HANDLE_VALUE;
  }
  // The call succeeded, yet the last error tells the caller whether the file was already there. It
  // is set after the open so that nothing in between overwrites it.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : 0);
  return kernel::Insert(
      std::make_shared<FileObject>(fd, lp.path, canRead, canWrite, (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0));
}

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped) {
  (void)overlapped;
  if (read) *read = 0;
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (!f->canRead) return Fail(ERROR_ACCESS_DENIED);
  if (toRead && !buffer) return Fail(ERROR_INVALID_PARAMETER);
  char* p = static_cast<char*>(buffer);
  DWORD done = 0;
  // Repeats short reads until the request is filled or the file ends. At the end of the file the
  // call succeeds with a count of 0, which is how callers notice the end.
  while (done < toRead) {
    ssize_t r = ::read(f->fd, p + done, toRead - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (read) *read = done;
      return FailErrno(errno);
    }
    if (r == 0) break;
    done += static_cast<DWORD>(r);
  }
  if (read) *read = done;
  SetLastError(0);
  return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID data, DWORD toWrite, LPDWORD written, LPVOID overlapped) {
  (void)overlapped;
  if (written) *written = 0;
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (toWrite && !data) return Fail(ERROR_INVALID_PARAMETER);
  size_t done;
  ssize_t r = WriteAll(f->fd, static_cast<const char*>(data), toWrite, done);
  // Stored before the error test, so that a failed write still reports the bytes that went out.
  if (written) *written = static_cast<DWORD>(done);
  if (r < 0) return FailErrno(errno);
  SetLastError(0);
  return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG high, DWORD method) {
  auto f = FileOf(h);
  if (!f) return INVALID_SET_FILE_POINTER;
  // With high, the two halves form one signed 64-bit distance: high -1 and distance -10 together
  // mean -10. Without it, distance alone is a signed 32-bit number.
  int64_t dist = high ? static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32 |
                                             static_cast<uint32_t>(distance))
                      : static_cast<int64_t>(distance);
  int64_t base;
  if (method == FILE_BEGIN) {
    base = 0;
  } else if (method == FILE_CURRENT) {
    base = ::lseek(f->fd, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    struct stat st;
    base = fstat(f->fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The failed lseek or fstat above left its reason in errno.
  if (base < 0) {
    FailErrno(errno);
    return INVALID_SET_FILE_POINTER;
  }
  // The overflow test must come before the sum, which would otherwise be undefined. A negative
  // dist cannot overflow, because base is at least 0 here.
  if ((dist > 0 && base > INT64_MAX - dist) || base + dist < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t pos = base + dist;
  // Without high, the result has 32 bits and 0xFFFFFFFF already means failure, so 0xFFFFFFFE is
  // the furthest position.
  if (!high && pos > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(f->fd, static_cast<off_t>(pos), SEEK_SET) < 0) {
    FailErrno(errno);
    return INVALID_SET_FILE_POINTER;
  }
  if (high) *high = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  // With high given, a valid position may have 0xFFFFFFFF as its low half; the cleared last error
  // is what tells it from a failure.
  SetLastError(0);
  return static_cast<DWORD>(pos);
}

DWORD GetFileSize(HANDLE h, LPDWORD high) {
  auto f = FileOf(h);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    FailErrno(errno);
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  // Cleared for the same reason as in SetFilePointer: a low half of 0xFFFFFFFF is also
  // INVALID_FILE_SIZE.
  SetLastError(0);
  return static_cast<DWORD>(size);
}

BOOL SetEndOfFile(HANDLE h) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
  // The file is cut or extended to the current position, so callers seek first; ftruncate leaves
  // that position where it was.
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f->fd, pos) != 0) return FailErrno(errno);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  // EINVAL means that the descriptor's kind of file cannot be synchronized, which is taken as
  // nothing to flush.
  if (fsync(f->fd) != 0 && errno != EINVAL) return FailErrno(errno);
  return TRUE;
}

namespace kernel {
// Starts sending the file's changed pages to the disk and does not wait for them. It gives no
// promise that the data has arrived; FlushFileBuffers is still needed for that, with less left to
// do.
BOOL StartWriteOut(HFILE file) {
  auto f = FileOf(HfileToHandle(file));
  if (!f) return FALSE;
  // The whole file: pages already on their way are not sent again. Where
  // the file system has no such request (EINVAL, ESPIPE) the flush does it all.
  if (sync_file_range(f->fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno != EINVAL && errno != ESPIPE)
    return FailErrno(errno);
  return TRUE;
}
}  // namespace kernel

BOOL CloseHandle(HANDLE h) {
  auto o = kernel::Find(h);
  if (!o || !o->ClosedByCloseHandle()) return Fail(ERROR_INVALID_HANDLE);
  // Taken out of the table before Close, so the handle is gone even when Close fails; o keeps the
  // object alive until then.
  kernel::Remove(h);
  return o->Close() ? TRUE : FALSE;
}

BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return FailErrno(errno);
  if (creation) {
    // The birth time where the file system keeps one, else the last write.
    struct statx sx;
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself. statx can succeed
    // without knowing the birth time, so the returned mask is tested as well.
    if (statx(f->fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
      struct timespec ts;
      ts.tv_sec = sx.stx_btime.tv_sec;
      ts.tv_nsec = sx.stx_btime.tv_nsec;
      *creation = FromTimespec(ts);
    } else {
      *creation = FromTimespec(st.st_mtim);
    }
  }
  if (access) *access = FromTimespec(st.st_atim);
  if (write) *write = FromTimespec(st.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE h, LPCFILETIME creation, LPCFILETIME access, LPCFILETIME write) {
  (void)creation;
  auto f = FileOf(h);
  if (!f) return FALSE;
  struct timespec ts[2];
  // A null argument must leave that time as it is; UTIME_OMIT says so, and tv_sec is then ignored.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_nsec = UTIME_OMIT;
  if (access) ts[0] = ToTimespec(*access);
  if (write) ts[1] = ToTimespec(*write);
  if (futimens(f->fd, ts) != 0) return FailErrno(errno);
  return TRUE;
}

// ---------------------------------------------------------------- times

BOOL FileTimeToSystemTime(LPCFILETIME ft, LPSYSTEMTIME st) {
  if (!ft || !st) return Fail(ERROR_INVALID_PARAMETER);
  int64_t t = Ticks(*ft);
  if (t < 0) return Fail(ERROR_INVALID_PARAMETER);
  int64_t days = t / kTicksPerDay;
  int64_t rest = t % kTicksPerDay;
  int64_t y;
  unsigned m, d;
  // Ticks count days from 1601, CivilFromDays from 1970: tick 0 is day -134774, which comes out as
  // 1601-01-01.
  CivilFromDays(days - kUnixEpochDays, y, m, d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = static_cast<WORD>(rest / (kTicksPerSecond * 3600));
  // Whole minutes of the day, then the part within the hour: 13:45 is minute 825, and 825 % 60 =
  // 45.
  st->wMinute = static_cast<WORD>(rest / (kTicksPerSecond * 60) % 60);
  st->wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
  st->wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
  return TRUE;
}

BOOL SystemTimeToFileTime(LPCSYSTEMTIME st, LPFILETIME ft) {
  if (!st || !ft) return Fail(ERROR_INVALID_PARAMETER);
  // The year limit keeps the tick sum below within a signed 64-bit number. The month is tested
  // before DaysInMonth uses it as an index; wDayOfWeek is neither tested nor used.
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999)
    return Fail(ERROR_INVALID_PARAMETER);
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kUnixEpochDays;
  int64_t t = days * kTicksPerDay +
              ((static_cast<int64_t>(st->wHour) * 60 + st->wMinute) * 60 + st->wSecond) * kTicksPerSecond +
              static_cast<int64_t>(st->wMilliseconds) * 10000;
  *ft = FromTicks(t);
  return TRUE;
}

// Packs the date as year since 1980, month and day, the time as hour, minute and half seconds.
// 2000-03-15 13:45:31 gives date 20 * 512 + 3 * 32 + 15 = 10351 and time 13 * 2048 + 45 * 32 + 15
// = 28079; the odd second is lost.
BOOL FileTimeToDosDateTime(LPCFILETIME ft, LPWORD date, LPWORD time) {
  SYSTEMTIME st;
  if (!date || !time || !FileTimeToSystemTime(ft, &st)) return Fail(ERROR_INVALID_PARAMETER);
  // The year has 7 bits, hence 128 years from 1980 on.
  if (st.wYear < 1980 || st.wYear > 2107) return Fail(ERROR_INVALID_PARAMETER);
  *date = static_cast<WORD>((st.wYear - 1980) << 9 | st.wMonth << 5 | st.wDay);
  *time = static_cast<WORD>(st.wHour << 11 | st.wMinute << 5 | st.wSecond / 2);
  return TRUE;
}

// The bit fields can hold values no date has, such as month 0 or 15, minute 63 or second 62;
// SystemTimeToFileTime refuses those, and a null ft too.
BOOL DosDateTimeToFileTime(WORD date, WORD time, LPFILETIME ft) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(1980 + (date >> 9));
  st.wMonth = static_cast<WORD>(date >> 5 & 15);
  st.wDay = static_cast<WORD>(date & 31);
  st.wHour = static_cast<WORD>(time >> 11);
  st.wMinute = static_cast<WORD>(time >> 5 & 63);
  st.wSecond = static_cast<WORD>((time & 31) * 2);
  return SystemTimeToFileTime(&st, ft);
}

BOOL FileTimeToLocalFileTime(LPCFILETIME ft, LPFILETIME local) {
  if (!ft || !local) return Fail(ERROR_INVALID_PARAMETER);
  struct timespec ts = ToTimespec(*ft);
  struct tm tm;
  // Uses the offset in force at that very instant, not today's, so a summer date gets summer time.
  // At UTC+9 tm_gmtoff is 32400 and 324000000000 ticks are added.
  if (!localtime_r(&ts.tv_sec, &tm)) return Fail(ERROR_INVALID_PARAMETER);
  *local = FromTicks(Ticks(*ft) + static_cast<int64_t>(tm.tm_gmtoff) * kTicksPerSecond);
  return TRUE;
}

LONG CompareFileTime(LPCFILETIME a, LPCFILETIME b) {
  // Compared as unsigned, so that values with the top bit set sort last and not before zero.
  uint64_t x = static_cast<uint64_t>(Ticks(*a)), y = static_cast<uint64_t>(Ticks(*b));
  return x < y ? -1 : x > y ? 1 : 0;
}

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  *ft = FromTimespec(ts);
}

void GetSystemTime(LPSYSTEMTIME st) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  gmtime_r(&ts.tv_sec, &tm);
  FromTm(tm, ts.tv_nsec, st);
}

void GetLocalTime(LPSYSTEMTIME st) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  FromTm(tm, ts.tv_nsec, st);
}

// ---------------------------------------------------------------- by name

BOOL DeleteFileA(LPCSTR name) {
  winpath::LinuxPath lp;
  if (!ResolveExisting(name, lp)) return FALSE;
  struct stat st;
  // lstat, because unlink removes a link itself: a link to a folder can be deleted here, and its
  // target is left alone.
  if (lstat(lp.path.c_str(), &st) != 0) return FailErrno(errno);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // A read-only file is not deleted, as on Windows.
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  if (unlink(lp.path.c_str()) != 0) return FailErrno(errno);
  return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  winpath::LinuxPath src, dst;
  if (!ResolveExisting(from, src)) return FALSE;
  if (DWORD e = winpath::ToLinux(to, dst)) return Fail(e);
  if (!dst.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  std::string target = dst.path;
  if (dst.exists) {
    // Must be tested before the REPLACE_EXISTING check: when just the case of a name changes, the
    // target found is the source itself, and the move is allowed without that flag.
    if (SameFile(src.path, dst.path)) {
      // The same file under another case: rename it to the new spelling.
      target = dst.parent + (dst.parent == "/" ? "" : "/") + dst.spelled;
      if (target == src.path) return TRUE;
      if (rename(src.path.c_str(), target.c_str()) != 0) return FailErrno(errno);
      return TRUE;
    }
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    struct stat st;
    if (stat(dst.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (rename(src.path.c_str(), target.c_str()) == 0) return TRUE;
  } else {
    // No replacement wanted: a target made meanwhile must not be overwritten.
    if (renameat2(AT_FDCWD, src.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // The file system or kernel does not know RENAME_NOREPLACE. A hard link also fails when the
    // target exists, so linking and then removing the old name keeps the no-overwrite rule.
    if (errno == EINVAL || errno == ENOSYS) {
      if (link(src.path.c_str(), target.c_str()) == 0) {
        unlink(src.path.c_str());
        return TRUE;
      }
      if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    }
  }
  // errno still comes from the failed rename or link above; a call placed in between could change
  // it.
  if (errno == EXDEV) {
    struct stat st;
    // A move to another file system becomes a copy and a delete, for files alone and when the
    // caller allows it.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || stat(src.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
      return Fail(ERROR_NOT_SAME_DEVICE);
    // The source is removed after the copy has succeeded, so a failed copy leaves it in place.
    if (!CopyFileA(from, to, (flags & MOVEFILE_REPLACE_EXISTING) ? FALSE : TRUE)) return FALSE;
    if (unlink(src.path.c_str()) != 0) return FailErrno(errno);
    return TRUE;
  }
  return FailErrno(errno);
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  winpath::LinuxPath src, dst;
  if (!ResolveExisting(from, src)) return FALSE;
  if (DWORD e = winpath::ToLinux(to, dst)) return Fail(e);
  if (!dst.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  // Has to come before the open below, whose O_TRUNC would empty the source when both names mean
  // one file.
  if (dst.exists && SameFile(src.path, dst.path)) return Fail(ERROR_SHARING_VIOLATION);
  if (dst.exists && failIfExists) return Fail(ERROR_FILE_EXISTS);
  int in = ::open(src.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailErrno(errno);
  struct stat st;
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    return Fail(ERROR_ACCESS_DENIED);
  }
  // O_EXCL repeats the test above inside the open, for a target that appeared in the meantime.
  int oflags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
  int out = ::open(dst.path.c_str(), oflags, st.st_mode & 0777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return e == EEXIST ? Fail(ERROR_FILE_EXISTS) : FailErrno(e);
  }
  bool ok = CopyContents(in, out);
  // Saved at once, as futimens and close may change errno before it is reported.
  int e = errno;
  struct timespec ts[2] = {st.st_atim, st.st_mtim};
  // Set after the contents, because each write moves the modification time. A failure here does
  // not fail the copy.
  if (ok) futimens(out, ts);
  ::close(in);
  // Some file systems report a failed write as late as the close, so its result counts too.
  if (::close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    // The target is incomplete at this point and is removed instead of being left as a seemingly
    // good copy.
    unlink(dst.path.c_str());
    return FailErrno(e);
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name) {
  winpath::LinuxPath lp;
  if (!ResolveExisting(name, lp)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  // The second try serves a link whose target is missing: the link's own attributes are reported.
  if (stat(lp.path.c_str(), &st) != 0 && lstat(lp.path.c_str(), &st) != 0) {
    FailErrno(errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st, lp.isRoot ? std::string() : lp.name);
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
  winpath::LinuxPath lp;
  if (!ResolveExisting(name, lp)) return FALSE;
  struct stat st;
  if (stat(lp.path.c_str(), &st) != 0) return FailErrno(errno);
  mode_t mode = st.st_mode & 07777;
  // READONLY is the one attribute with an effect; the others are accepted and ignored.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(0222);
  } else if (!(mode & S_IWUSR)) {
    // The mask can be read just by setting it, so the old one is put back at once. Write
    // permission returns as a new file would get it: with mask 022, 0444 becomes 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode |= 0222 & ~mask;
  }
  // No chmod when nothing changes, so that a caller who does not own the file can still ask for
  // the state it already has.
  if (mode != (st.st_mode & 07777) && chmod(lp.path.c_str(), mode) != 0) return FailErrno(errno);
  return TRUE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) return Fail(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  if (EndsWithSeparator(pattern)) return Fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  winpath::LinuxPath lp;
  if (DWORD e = winpath::ToLinux(pattern, lp, true)) return Fail(e), INVALID_HANDLE_VALUE;
  if (lp.isRoot) return Fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  if (!lp.parentExists) return Fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  std::string full;
  winpath::FullPath(pattern, full, false, true);
  // The + 2 skips the drive letter and colon. The last part is the pattern; there is one, because
  // a root was turned away above.
  std::vector<std::string> parts = winpath::Split(full.c_str() + 2);
  const std::string& pat = parts.back();

  auto find = std::make_shared<FindObject>();
  find->folder = lp.parent;
  bool atRoot = false;
  {
    // A drive's root folder lists no "." and "..".
    std::string root = winpath::DriveFolder(full[0]);
    atRoot = lp.parent == root;
  }
  DIR* d = opendir(lp.parent.c_str());
  if (!d) return FailErrno(errno, false), INVALID_HANDLE_VALUE;
  std::vector<std::string> dots, names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    bool dot = name == "." || name == "..";
    if (dot && atRoot) continue;
    std::string cp = enc::Utf8ToCp932(name);
    // Leaves out names too long for cFileName and names that do not survive the trip to code page
    // 932 and back, since the caller could not open a file by the name it was given.
    if (cp.size() >= MAX_PATH || enc::Cp932ToUtf8(cp) != name) continue;
    if (!winpath::MatchPattern(pat.c_str(), cp.c_str())) continue;
    (dot ? dots : names).push_back(name);
  }
  closedir(d);
  std::sort(dots.begin(), dots.end());
  // readdir gives no useful order, so names are sorted without regard to case. Names equal but for
  // case are then ordered by their bytes, which keeps the result the same from run to run.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string x = enc::Utf8ToCp932(a), y = enc::Utf8ToCp932(b);
    int c = sjis::CompareNoCase(x.c_str(), y.c_str());
    return c != 0 ? c < 0 : x < y;
  });
  find->names = dots;
  find->names.insert(find->names.end(), names.begin(), names.end());
  if (!NextFound(*find, data)) return Fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  SetLastError(0);
  return kernel::Insert(find);
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  auto f = kernel::FindAs<FindObject>(h);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  if (!NextFound(*f, data)) return Fail(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  if (!kernel::FindAs<FindObject>(h)) return Fail(ERROR_INVALID_HANDLE);
  kernel::Remove(h);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa) {
  (void)sa;
  winpath::LinuxPath lp;
  if (DWORD e = winpath::ToLinux(name, lp)) return Fail(e);
  if (lp.exists) return Fail(ERROR_ALREADY_EXISTS);
  if (!lp.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  // EEXIST can still occur when someone makes the folder after the test above.
  if (mkdir(lp.path.c_str(), 0777) != 0) return errno == EEXIST ? Fail(ERROR_ALREADY_EXISTS) : FailErrno(errno, false);
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR name) {
  winpath::LinuxPath lp;
  if (!ResolveExisting(name, lp)) return FALSE;
  struct stat st;
  // lstat makes a link to a folder fail as not a folder. A folder with something in it is refused
  // by rmdir itself.
  if (lstat(lp.path.c_str(), &st) != 0) return FailErrno(errno);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (rmdir(lp.path.c_str()) != 0) return FailErrno(errno);
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return winpath::CopyOut(winpath::CurrentDirectory(), buffer, size);
}

BOOL SetCurrentDirectoryA(LPCSTR name) {
  if (DWORD e = winpath::SetCurrentDirectory(name)) return Fail(e);
  return TRUE;
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart) {
  if (filePart) *filePart = nullptr;
  std::string full;
  if (DWORD e = winpath::FullPath(name, full, true, true)) {
    SetLastError(e);
    return 0;
  }
  DWORD r = winpath::CopyOut(full, buffer, size);
  // r is below size when the path fitted; filePart points into buffer, so it may be set in that
  // case alone. A path ending in a backslash has no file part and leaves it null.
  if (r < size && filePart) {
    char* last = sjis::FindLastChar(buffer, '\\');
    *filePart = (last && last[1]) ? last + 1 : nullptr;
  }
  return r;
}

// ---------------------------------------------------------------- system folders

namespace {
std::mutex g_folderMutex;
std::string g_windowsFolder, g_systemFolder;

// Takes the first answer of three: the folder set by the program, the environment variable if it
// is an absolute path, then the folder below in the configuration folder. setting is a reference
// to a shared string, so it is copied under the lock and not read by the callers.
UINT AnswerFolder(const std::string& setting, const char* var, const char* below, LPSTR buffer, UINT size) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    folder = setting;
  }
  if (folder.empty()) {
    const char* env = std::getenv(var);
    if (env && env[0] == '/') folder = env;
  }
  if (folder.empty()) folder = kernel::ConfigFolder() + "/" + below;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder[0] != '/') return Fail(ERROR_PATH_NOT_FOUND), 0;
  return winpath::CopyOut(winpath::ToWindows(folder), buffer, size);
}
}  // namespace

// A null or empty name clears the setting, so that AnswerFolder falls back to the environment.
void kernel::SetWindowsFolders(const char* windowsFolder, const char* systemFolder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_windowsFolder = windowsFolder ? windowsFolder : "";
  g_systemFolder = systemFolder ? systemFolder : "";
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  return AnswerFolder(g_windowsFolder, "TEKUMA_WINDOWS_DIR", "windows", buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  return AnswerFolder(g_systemFolder, "TEKUMA_SYSTEM_DIR", "windows/system32", buffer, size);
}

// ---------------------------------------------------------------- temporary names

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  std::string folder = TempFolder();
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return winpath::CopyOut(winpath::ToWindows(folder) + "\\", buffer, size);
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFile) {
  if (!path || !tempFile) return Fail(ERROR_INVALID_PARAMETER), 0;
  winpath::LinuxPath lp;
  if (!ResolveExisting(path, lp)) return 0;
  struct stat st;
  if (stat(lp.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY), 0;
  std::string pre(prefix ? prefix : "");
  pre.resize(sjis::CutLength(pre.c_str(), 3));
  std::string preUtf8 = enc::Cp932ToUtf8(pre);
  std::string folderWin = winpath::ToWindows(lp.path);
  if (folderWin.back() != '\\') folderWin += '\\';
  auto nameOf = [&](UINT v) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", v);
    return std::string(hex) + ".TMP";
  };
  auto store = [&](UINT v) {
    std::string win = folderWin + pre + nameOf(v);
    // The caller's buffer has no length argument and is taken to hold MAX_PATH bytes, ending zero
    // included.
    if (win.size() >= MAX_PATH) return false;
    std::memcpy(tempFile, win.c_str(), win.size() + 1);
    return true;
  };
  // A given number just composes a name: no file is created, and whether one exists is not looked
  // at. The low 16 bits count, with 0 turned into 1, as 0 means failure: 0x12345 gives 2345.TMP,
  // 0x10000 gives 1.TMP.
  if (unique) {
    unique &= 0xFFFF;
    if (!unique) unique = 1;
    if (!store(unique)) return Fail(ERROR_BUFFER_OVERFLOW), 0;
    return unique;
  }
  // Tested with the longest number before a file is created, so that store below cannot fail and
  // leave a file the caller never hears of.
  if ((folderWin + pre + nameOf(0xFFFF)).size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW), 0;
  // Random numbers first; should the folder be crowded, every number once
  // from a random start. Each try is an exclusive create that follows no link.
  const int kRandomTries = 100;
  UINT start = RandomU32() % 0xFFFF;
  for (int i = 0; i < kRandomTries + 0xFFFF; ++i) {
    // Both ways give 1 to 0xFFFF, never the failure value 0. From i = 100 on, the 65535 steps from
    // start visit each number once.
    UINT v = i < kRandomTries ? RandomU32() % 0xFFFF + 1 : (start + static_cast<UINT>(i - kRandomTries)) % 0xFFFF + 1;
    std::string onDisk = lp.path + (lp.path == "/" ? "" : "/") + preUtf8 + nameOf(v);
    int fd = ::open(onDisk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      store(v);
      SetLastError(0);
      return v;
    }
    // A taken name is worth another try; errors such as a missing permission would repeat for each
    // number.
    if (errno != EEXIST) return FailErrno(errno, false), 0;
  }
  return Fail(ERROR_FILE_EXISTS), 0;
}

BOOL CreateTempDirectoryA(LPCSTR path, LPCSTR prefix, LPSTR buffer, DWORD size) {
  std::string folder;
  if (path) {
    winpath::LinuxPath lp;
    if (!ResolveExisting(path, lp)) return FALSE;
    folder = lp.path;
  } else {
    folder = TempFolder();
    if (folder.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  }
  std::string pre = enc::Cp932ToUtf8(prefix ? prefix : "");
  // A separator in the prefix would put the new folder somewhere other than directly in the given
  // one. The way back to code page 932 catches a prefix that cannot be converted faithfully.
  if (pre.find('/') != std::string::npos || pre.find('\\') != std::string::npos ||
      enc::Utf8ToCp932(pre) != std::string(prefix ? prefix : ""))
    return Fail(ERROR_INVALID_NAME);
  std::string tmpl = folder + (folder == "/" ? "" : "/") + pre + "XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return FailErrno(errno, false);
  std::string win = winpath::ToWindows(buf.data());
  // The name is known only once the folder exists, so when it does not fit the folder is removed
  // again.
  if (!buffer || win.size() >= size) {
    rmdir(buf.data());
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, win.c_str(), win.size() + 1);
  return TRUE;
}

// ---------------------------------------------------------------- OpenFile

HFILE OpenFile(LPCSTR name, LPOFSTRUCT of, UINT style) {
  if (!of) return SetLastError(ERROR_INVALID_PARAMETER), HFILE_ERROR;
  std::memset(of, 0, sizeof *of);
  of->cBytes = sizeof *of;
  of->fFixedDisk = 1;
  // Reports an error in both places a caller may look, the last error and the structure's
  // nErrCode.
  auto fail = [of](DWORD e) {
    SetLastError(e);
    of->nErrCode = static_cast<WORD>(e);
    return HFILE_ERROR;
  };
  std::string full;
  if (DWORD e = winpath::FullPath(name, full)) return fail(e);
  if (full.size() >= OFS_MAXPATHNAME) return fail(ERROR_FILENAME_EXCED_RANGE);
  std::memcpy(of->szPathName, full.c_str(), full.size() + 1);
  if (style & OF_PARSE) return 0;
  // Only a test: no file stays open, and the 1 returned here, as after OF_DELETE, means success
  // and is not a handle to close.
  if (style & OF_EXIST) {
    winpath::LinuxPath lp;
    if (!ResolveExisting(full.c_str(), lp)) return fail(GetLastError());
    struct stat st;
    if (stat(lp.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    return 1;
  }
  if (style & OF_DELETE) return DeleteFileA(full.c_str()) ? 1 : fail(GetLastError());
  // The access is a number in the low two bits, not separate flags, so it is masked out and
  // compared.
  DWORD access = (style & 3) == OF_WRITE       ? GENERIC_WRITE
                 : (style & 3) == OF_READWRITE ? GENERIC_READ | GENERIC_WRITE
                                               : GENERIC_READ;
  HANDLE h = CreateFileA(full.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         (style & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
  // The same handle value in HFILE's type; StartWriteOut turns such a value back with
  // HfileToHandle.
  return static_cast<HFILE>(reinterpret_cast<intptr_t>(h));
}
