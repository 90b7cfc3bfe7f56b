/*
 * Answers free-space queries through a replaceable source function, turns a volume file into
 * project fields kept in globals, and starts two commands. A volume read takes its path from
 * FILE_VolumeFilePath, loads the whole file, splits it and picks fields by line number, so the
 * splitter's handling of empty lines decides which text lands in which field. The fuzz entry
 * drives that same path with arbitrary bytes.
 */
#include "core/io/lists/filehelpers.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/api/state.h"
#include "core/classlib/printer.h"
#include "core/classlib/window.h"
#include "core/commands/fitpartdef.h"
#include "core/commands/framework.h"
#include "core/database/filelist.h"
#include "core/io/print.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"

namespace {

int StatvfsFreeSpace(const char* path, uint32_t*, uint32_t*, uint32_t* freeBytes) {
  if (!path || !*path) return 0;
  // The folder of the path (a destination file need not exist yet, and a
  // folder is found without a search for another spelling of the name),
  // else the nearest that exists.
  std::string folder = path;
  // The backslash is kept, so "C:\a\b.kmd" becomes "C:\a\". The search goes by Shift-JIS
  // characters because a double-byte character may have the backslash code as its second byte.
  if (const char* slash = sjis::FindLastChar(path, '\\')) folder.resize(static_cast<size_t>(slash - path) + 1);
  std::string linux = winpath::LinuxOf(folder.c_str());
  struct statvfs fs {};
  while (!linux.empty()) {
    if (statvfs(linux.c_str(), &fs) == 0) {
      // f_bavail counts blocks of f_frsize bytes; widening before the product keeps it from
      // wrapping. 2,000,000 blocks of 4096 make 8,192,000,000, which is then capped at
      // 4,294,967,295.
      const unsigned long long avail = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
      *freeBytes = avail > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(avail);
      return 1;
    }
    const size_t slash = linux.find_last_of('/');
    if (slash == std::string::npos) break;
    // Each turn drops the last component, "/a/b" to "/a"; a slash at index 0 leaves "/" rather
    // than an empty path.
    linux.resize(slash ? slash : 1);
    // "/" shortens to itself, so a root that cannot be queried has to end the loop here or it
    // would never finish.
    if (slash == 0 && statvfs("/", &fs) != 0) break;
  }
  return 0;
}

FILE_DiskFreeSpaceSource g_source = StatvfsFreeSpace;

}  // namespace

// The source works on local copies, so it gets valid pointers even where the caller passed null,
// and a failure leaves the caller's values untouched.
int FILE_GetDiskFreeSpace(const char* path, uint32_t* spc, uint32_t* bps, uint32_t* freeBytes) {
  uint32_t a = spc ? *spc : 0, b = bps ? *bps : 0, f = freeBytes ? *freeBytes : 0;
  if (!g_source(path, &a, &b, &f)) return 0;
  if (spc) *spc = a;
  if (bps) *bps = b;
  if (freeBytes) *freeBytes = f;
  return 1;
}

void FILE_SetDiskFreeSpaceSource(FILE_DiskFreeSpaceSource source) { g_source = source ? source : StatvfsFreeSpace; }

std::vector<std::string> FILE_SplitVolumeText(const std::string& text) {
  // CR LF is looked for first, since such a text also contains a lone CR by this test.
  const char* style = text.find("\r\n") != std::string::npos ? "\r\n"
                      : text.find('\r') != std::string::npos ? "\r"
                                                             : "\n";
  const size_t step = std::strlen(style);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(style, at);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    const std::string piece = text.substr(at, end - at);
    // Keeping the empty line preserves the numbering of those after it: "a\r\n\r\nb" gives "a", "
    // ", "b".
    if (piece.empty()) {
      // An empty line between two line ends reads as one blank.
      lines.push_back(" ");
    } else {
      // Stray CR or LF of another style separate lines too.
      size_t p = 0;
      // With CR LF as the style, the piece "a\nb" gives two lines; a piece of nothing but stray
      // line ends gives none.
      while (p < piece.size()) {
        size_t q = piece.find_first_of("\r\n", p);
        if (q == std::string::npos) q = piece.size();
        if (q > p) lines.push_back(piece.substr(p, q - p));
        p = q + 1;
      }
    }
    // A line end that closes the text adds no further line, as the loop stops at the text's size.
    at = last ? text.size() : end + step;
  }
  return lines;
}

bool FILE_ReadWholeFile(const char* path, std::string* out) {
  out->clear();
  const std::string linux = path ? winpath::LinuxOf(path) : std::string();
  if (linux.empty()) return false;
  FILE* f = std::fopen(linux.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  // A read error and the end of the file both end the loop, and only ferror tells them apart.
  // After an error, out still holds what was read before it.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

std::string FILE_VolumeFilePath;
int FILE_VolumeNumber = -1;
CAD_ProjectInfo FILE_VolumeProjectInfo{};

int FILE_ReadVolumeProjectInfo() {
  std::string text;
  struct stat st {};
  const std::string linux = winpath::LinuxOf(FILE_VolumeFilePath.c_str());
  // Only a regular file goes on to be opened; opening a pipe, for one, could block.
  if (linux.empty() || stat(linux.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (!FILE_ReadWholeFile(FILE_VolumeFilePath.c_str(), &text)) return 0;
  const std::vector<std::string> lines = FILE_SplitVolumeText(text);
  // n counts from 1. A line past the end reads as empty, so a short file still succeeds, with
  // empty fields.
  auto line = [&](size_t n) { return n - 1 < lines.size() ? lines[n - 1] : std::string(); };
  CAD_ProjectInfo& info = FILE_VolumeProjectInfo;
  sjis::CopyBounded(info.Name, sizeof info.Name, line(2).c_str());
  const std::string comment = line(3);
  sjis::CopyBounded(info.Comment, sizeof info.Comment, comment == "\t" ? "" : comment.c_str());
  sjis::CopyBounded(info.Date, sizeof info.Date, line(4).c_str());
  const std::string number = line(7).substr(0, 3);
  FILE_VolumeNumber = std::atoi(number.c_str());
  return 1;
}

namespace volumefile_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  char name[] = "/tmp/tekuma-kmv-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 0;
  // Empty input needs no write and still runs as an empty file; a short write skips the run.
  const bool whole = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
  ::close(fd);
  if (whole) {
    const std::string kept = FILE_VolumeFilePath;
    FILE_VolumeFilePath = winpath::ToWindows(name);
    FILE_VolumeNumber = -1;
    const int read = FILE_ReadVolumeProjectInfo();
    const std::vector<std::string> lines = FILE_SplitVolumeText(std::string(reinterpret_cast<const char*>(data), size));
    // The name read is line 2, or the start of it when cut to its field.
    const char* got = FILE_VolumeProjectInfo.Name;
    // Only a prefix is compared, because the name may have been cut to fit its field.
    if (read && lines.size() >= 2 && lines[1].find('\0') == std::string::npos &&
        lines[1].compare(0, std::strlen(got), got) != 0)
      std::abort();
    FILE_VolumeFilePath = kept;
  }
  std::remove(name);
  return 0;
}
}  // namespace volumefile_fuzz

int FILE_DispatchCommand(int id) {
  if (id == 127) return DRW_StartCommand(&FitPartDefCom, 127, 1);
  // Printing needs a current window, while command 127 above starts without that check.
  if (id != 131 || !CurWindow) return 0;
  if (Printer.DeviceName()[0] == '\0') {
    // The running command goes on.
    if (C_WINDOW* main = APP_LibMainWindow())
      main->ExclamationO("ﾌﾟﾘﾝﾀが設定されていません。ｺﾝﾄﾛｰﾙﾊﾟﾈﾙでﾌﾟﾘﾝﾀを追加して下さい");
    return 0;
  }
  return DRW_StartCommand(&PrintCom, 131, 1);
}
