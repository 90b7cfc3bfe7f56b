/*
 * Opens streams over Windows paths, either as a plain FILE or, for text reading and for "w"
 * without "+", as an fopencookie stream laid over an inner one. The outer stream calls ReadText,
 * Write, Seek and Close with a Cookie, which holds the inner stream, the position and the names of
 * the temporary file and target. Writes collect in the temporary file until Close commits it, and
 * Close also frees the Cookie.
 */
#include "platform/kernel/stdfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"

namespace {

struct Mode {
  char base = 0;  // 'r', 'w' or 'a'
  bool plus = false, binary = false;
};

bool ParseMode(const char* mode, Mode& m) {
  if (!mode || !*mode) return false;
  m.base = mode[0];
  if (m.base != 'r' && m.base != 'w' && m.base != 'a') return false;
  for (const char* p = mode + 1; *p; ++p) {
    if (*p == '+')
      m.plus = true;
    else if (*p == 'b')
      m.binary = true;
    else if (*p != 't')
      return false;
  }
  return true;
}

// A stream over another: text translation and the write through a
// temporary file.
struct Cookie {
  FILE* under = nullptr;
  bool text = false;
  bool writing = false;
  // Set by a short write and never cleared: later writes are refused and Close discards the
  // temporary file.
  bool failed = false;
  int64_t pos = 0;  // bytes handed to or taken from the caller
  std::string temp, target;  // Linux paths of a write
};

ssize_t ReadText(void* c, char* buf, size_t size) {
  Cookie* k = static_cast<Cookie*>(c);
  size_t n = 0;
  while (n < size) {
    int ch = getc_unlocked(k->under);
    if (ch == EOF) break;
    // The byte after a CR is fetched within the same call, so a pair at the edge of the caller's
    // buffer still becomes one LF. In "\r\r\n" the second CR is put back and then paired, which
    // gives CR LF.
    if (ch == '\r') {
      int next = getc_unlocked(k->under);
      if (next == '\n')
        ch = '\n';
      else if (next != EOF)
        ungetc(next, k->under);
    }
    buf[n++] = static_cast<char>(ch);
  }
  if (n == 0 && ferror(k->under)) return -1;
  k->pos += static_cast<int64_t>(n);
  return static_cast<ssize_t>(n);
}

ssize_t Write(void* c, const char* buf, size_t size) {
  Cookie* k = static_cast<Cookie*>(c);
  if (k->failed) return -1;
  if (!k->text) {
    if (fwrite(buf, 1, size, k->under) != size) {
      k->failed = true;
      return -1;
    }
  } else {
    size_t from = 0;
    for (size_t i = 0; i < size; ++i) {
      if (buf[i] != '\n') continue;
      if ((i > from && fwrite(buf + from, 1, i - from, k->under) != i - from) || fwrite("\r\n", 1, 2, k->under) != 2) {
        k->failed = true;
        return -1;
      }
      from = i + 1;
    }
    if (size > from && fwrite(buf + from, 1, size - from, k->under) != size - from) {
      k->failed = true;
      return -1;
    }
  }
  // Counts the caller's bytes without the added CRs: in text mode "a\nb" puts four bytes in the
  // file and advances pos by three.
  k->pos += static_cast<int64_t>(size);
  return static_cast<ssize_t>(size);
}

// Positions count translated bytes, which do not map to file offsets, so a reader moves forward by
// reading and discarding, and back by starting over: from 100 to 40 it rewinds and reads 40 bytes.
// A target past the end stops at the end. SEEK_END fails, and a writer can only ask for its
// position.
int Seek(void* c, off64_t* offset, int whence) {
  Cookie* k = static_cast<Cookie*>(c);
  if (whence == SEEK_CUR && *offset == 0) {
    *offset = k->pos;
    return 0;
  }
  if (k->writing) return -1;
  int64_t target = whence == SEEK_SET ? *offset : whence == SEEK_CUR ? k->pos + *offset : -1;
  if (target < 0) return -1;
  if (target < k->pos) {
    if (fseek(k->under, 0, SEEK_SET) != 0) return -1;
    k->pos = 0;
  }
  char skip[4096];
  while (k->pos < target) {
    size_t want = static_cast<size_t>(std::min<int64_t>(sizeof skip, target - k->pos));
    if (ReadText(k, skip, want) <= 0) break;
  }
  *offset = k->pos;
  return 0;
}

int Close(void* c) {
  Cookie* k = static_cast<Cookie*>(c);
  int result = 0;
  if (k->writing) {
    bool ok = !k->failed && fflush(k->under) == 0 && !ferror(k->under);
    // fclose stands first so that it runs after an earlier failure too. It must precede
    // CommitTemp, which reopens the file by name and needs the buffered bytes in it.
    ok = fclose(k->under) == 0 && ok;
    if (ok) ok = kernel::CommitTemp(k->temp, k->target);
    if (!ok) {
      std::remove(k->temp.c_str());
      result = -1;
    }
  } else {
    fclose(k->under);
  }
  delete k;
  return result;
}

}  // namespace

namespace kernel {

FILE* OpenStream(const char* windowsPath, const char* mode) {
  Mode m;
  if (!windowsPath || !ParseMode(mode, m)) {
    errno = EINVAL;
    return nullptr;
  }
  winpath::LinuxPath lp;
  if (winpath::ToLinux(windowsPath, lp) != 0) {
    errno = ENOENT;
    return nullptr;
  }
  if (m.base == 'r' && !lp.exists) {
    errno = ENOENT;
    return nullptr;
  }
  struct stat st;
  if (lp.exists && stat(lp.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  // Binary reading, updates and appends go straight to the file.
  if ((m.base == 'r' && (m.binary || m.plus)) || m.base == 'a' || (m.base == 'w' && m.plus)) {
    std::string raw(1, m.base);
    if (m.plus) raw += '+';
    raw += 'b';
    return std::fopen(lp.path.c_str(), raw.c_str());
  }
  Cookie* k = new Cookie;
  k->text = !m.binary;
  cookie_io_functions_t io{};
  if (m.base == 'r') {
    k->under = std::fopen(lp.path.c_str(), "rb");
    io.read = ReadText;
    io.seek = Seek;
  } else {
    k->writing = true;
    k->target = lp.path;
    k->temp = kernel::TempBeside(lp.path);
    if (!k->temp.empty()) k->under = std::fopen(k->temp.c_str(), "wb");
    if (!k->under && !k->temp.empty()) std::remove(k->temp.c_str());
    io.write = Write;
    io.seek = Seek;
  }
  if (!k->under) {
    // Saved because delete may change errno; EIO stands in so that a null result never comes with
    // errno 0.
    int e = errno;
    delete k;
    errno = e ? e : EIO;
    return nullptr;
  }
  io.close = Close;
  FILE* f = fopencookie(k, m.base == 'r' ? "r" : "w", io);
  if (!f) Close(k);
  return f;
}

int64_t StreamFileSize(const char* windowsPath) {
  if (!windowsPath) return -1;
  winpath::LinuxPath lp;
  if (winpath::ToLinux(windowsPath, lp) != 0 || !lp.exists) return -1;
  struct stat st;
  // Folders and devices give -1. A text stream may deliver fewer bytes than this size, since CRs
  // are dropped.
  if (stat(lp.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace kernel
