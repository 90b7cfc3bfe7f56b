// KMD2 packed projects, the path-file rewrite shared with KMC, and the
// registry of temporary copies. See packed.h for the rules every reader and
// writer here keeps.
//
// Member bytes are never held whole: an unpacking moves them file to file
// by the kernel where it can (else in large blocks), and a pack copies them
// in blocks aligned to the packed file's own, so that a packed project of
// hundreds of megabytes packs and unpacks at about the speed of copying its
// files. A pack is a save, flushed before it is renamed into place, so it
// ends when the disk has taken its bytes; it copies while the disk writes,
// and the flush waits only for the last of them.
#include "core/database/packed.h"
#include "core/database/tempfiles.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/classlib/input.h"
#include "core/database/cmdlog.h"
#include "core/database/projectinfo.h"
#include "platform/base/bytes.h"
#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

namespace {

thread_local std::string t_problem;
std::vector<std::string> g_missing;

int Fail(const std::string& why) {
  t_problem = why;
  return -1;
}

// ----- the registry -----------------------------------------------------------

struct CopyRec {
  std::string packed, project, folder;
};
struct FileRec {
  std::string packed, file;
};
std::vector<CopyRec>& Copies() {
  static std::vector<CopyRec> v;
  return v;
}
std::vector<FileRec>& Files() {
  static std::vector<FileRec> v;
  return v;
}

bool SameKey(const std::string& a, const char* b) { return sjis::CompareNoCase(a.c_str(), b ? b : "") == 0; }

// Removes one of our temporary folders: whole when it lies in the per-user
// temporary folder (everything in it is ours), else only when empty.
void RemoveTempFolder(const std::string& folder) {
  std::string lf = winpath::LinuxOf(folder.c_str());
  if (lf.empty()) return;
  char tmp[MAX_PATH] = {};
  DWORD n = GetTempPathA(sizeof tmp, tmp);
  std::string lt = n && n < sizeof tmp ? winpath::LinuxOf(tmp) : std::string();
  while (!lt.empty() && lt.back() == '/') lt.pop_back();
  std::error_code ec;
  if (!lt.empty() && lf.size() > lt.size() + 1 && lf.compare(0, lt.size(), lt) == 0 && lf[lt.size()] == '/' &&
      !std::filesystem::is_symlink(lf, ec)) {
    std::filesystem::remove_all(lf, ec);  // never follows links inside
  } else {
    ::rmdir(lf.c_str());
  }
}

void DeleteFileQuiet(const std::string& windowsPath) {
  std::string lf = winpath::LinuxOf(windowsPath.c_str());
  if (!lf.empty()) ::unlink(lf.c_str());
}

// Deletes the files written into the folder for this packed file, and
// their records.
void DeleteFilesIn(const std::string& packed, const std::string& folder) {
  auto& files = Files();
  std::string prefix = folder + "\\";
  for (size_t i = files.size(); i-- > 0;) {
    if (SameKey(files[i].packed, packed.c_str()) &&
        sjis::CompareNoCase(files[i].file.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0) {
      DeleteFileQuiet(files[i].file);
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// Deletes the copy of this record and its files (by exact folder), used for
// the short-lived copies of the information readers.
void DeleteCopyByFolder(const std::string& packed, const std::string& folder) {
  DeleteFilesIn(packed, folder);
  auto& copies = Copies();
  for (size_t i = 0; i < copies.size(); ++i) {
    if (copies[i].folder == folder) {
      RemoveTempFolder(folder);
      copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

// ----- texts --------------------------------------------------------------------

// Positions of the single-byte characters c in s (double-byte characters
// stepped over, so that a trail byte never counts).
std::vector<size_t> CharPositions(const std::string& s, char c) {
  std::vector<size_t> at;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == c) at.push_back(i);
    size_t n = sjis::IsLead(s[i]) && i + 1 < s.size() ? 2 : 1;
    i += n;
  }
  return at;
}

// Lines split at carriage returns and line feeds; empty lines vanish.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!cur.empty()) lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::string NameOf(const std::string& path) {
  std::vector<size_t> slash = CharPositions(path, '\\');
  return slash.empty() ? path : path.substr(slash.back() + 1);
}

// The folder of a path with its trailing "\" ("" when it has none).
std::string FolderWithSlash(const std::string& path) {
  std::vector<size_t> slash = CharPositions(path, '\\');
  return slash.empty() ? std::string() : path.substr(0, slash.back() + 1);
}

// ----- whole files ----------------------------------------------------------------

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  bool Close() {
    int f = fd;
    fd = -1;
    return f < 0 || ::close(f) == 0;
  }
};

int OpenRead(const char* windowsPath) {
  std::string lf = winpath::LinuxOf(windowsPath);
  return lf.empty() ? -1 : ::open(lf.c_str(), O_RDONLY | O_CLOEXEC);
}

bool FileSize(int fd, uint64_t& size) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool ReadExact(int fd, void* out, size_t n, off_t at) {
  uint8_t* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    at += r;
  }
  return true;
}

bool WriteExact(int fd, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Which side of a copy failed, and why (errno; 0 for a source that ended
// early), so that a failure names the file that caused it.
struct CopyFault {
  enum Side { kNone, kRead, kWrite } side = kNone;
  int error = 0;
  bool Set(Side s, int e) {
    side = s;
    error = e;
    return false;
  }
  // The reason in words: the system's text of the error.
  std::string Why() const { return error ? std::strerror(error) : "the file ended early"; }
};

long RangeCopy(int in, int64_t* at, int out, size_t n) {
  off_t pos = static_cast<off_t>(*at);
  ssize_t r = ::copy_file_range(in, &pos, out, nullptr, n, 0);
  *at = pos;
  return r;
}
long SendCopy(int in, int64_t* at, int out, size_t n) {
  off_t pos = static_cast<off_t>(*at);
  ssize_t r = ::sendfile(out, in, &pos, n);
  *at = pos;
  return r;
}
pkd_testing::KernelCopy g_rangeCopy = RangeCopy;
pkd_testing::KernelCopy g_sendCopy = SendCopy;

// Copies n bytes from `in` at offset `at` to the end of `out`: by the
// kernel where it can (copy_file_range within a file system, sendfile
// across two), else through one large buffer. A kernel copy that fails or
// gives nothing before the end hands the rest to the next way: some file
// systems copy nothing though the file has bytes, and only a plain read
// tells that from a source that ended early.
bool CopyRange(int in, off_t at, int out, uint64_t n, CopyFault& fault) {
  int64_t pos = at;
  for (pkd_testing::KernelCopy copy : {g_rangeCopy, g_sendCopy}) {
    while (n > 0) {
      size_t chunk = n > (uint64_t(1) << 30) ? size_t(1) << 30 : static_cast<size_t>(n);
      long r = copy(in, &pos, out, chunk);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      n -= static_cast<uint64_t>(r);
    }
  }
  static thread_local std::vector<uint8_t> buf(size_t(4) << 20);
  while (n > 0) {
    size_t chunk = n > buf.size() ? buf.size() : static_cast<size_t>(n);
    errno = 0;
    if (!ReadExact(in, buf.data(), chunk, static_cast<off_t>(pos))) return fault.Set(CopyFault::kRead, errno);
    errno = 0;
    if (!WriteExact(out, buf.data(), chunk)) return fault.Set(CopyFault::kWrite, errno ? errno : ENOSPC);
    pos += static_cast<int64_t>(chunk);
    n -= chunk;
  }
  return true;
}

long PlainRead(int fd, void* out, size_t n, int64_t at) { return ::pread(fd, out, n, static_cast<off_t>(at)); }
pkd_testing::BlockRead g_packRead = PlainRead;

// The packed file written in blocks that end where the file's own blocks
// of kBlock bytes end, whatever the members' offsets: each write fills
// whole pages of the file, which the page cache keeps and writes back in
// large pieces. Through user space this packs about twice as fast on ext4
// as the kernel's file-to-file copy, which moves a pipe's worth at a time.
// Every kKick bytes written are started toward the disk, so that the flush
// of the save waits only for the last of them.
class PackWriter {
 public:
  explicit PackWriter(int out, off_t written) : m_out(out), m_written(written) {}
  bool Append(int in, uint64_t n, CopyFault& fault) {
    static thread_local std::vector<uint8_t> buf(kBlock);
    for (off_t at = 0; n > 0;) {
      const size_t room = static_cast<size_t>(kBlock - m_written % kBlock);
      const size_t chunk = n < room ? static_cast<size_t>(n) : room;
      for (size_t got = 0; got < chunk;) {
        long r = g_packRead(in, buf.data() + got, chunk - got, at + static_cast<int64_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return fault.Set(CopyFault::kRead, r < 0 ? errno : 0);
        got += static_cast<size_t>(r);
      }
      errno = 0;
      if (!WriteExact(m_out, buf.data(), chunk)) return fault.Set(CopyFault::kWrite, errno ? errno : ENOSPC);
      at += static_cast<off_t>(chunk);
      m_written += static_cast<off_t>(chunk);
      n -= chunk;
      const off_t ready = m_written / kKick * kKick;
      if (ready > m_kicked) {
        ::sync_file_range(m_out, m_kicked, ready - m_kicked, SYNC_FILE_RANGE_WRITE);
        m_kicked = ready;
      }
    }
    return true;
  }

 private:
  static constexpr off_t kBlock = off_t(1) << 20, kKick = off_t(8) << 20;
  int m_out;
  off_t m_written, m_kicked = 0;
};

bool ReadWhole(const char* windowsPath, std::string& out) {
  Fd fd(OpenRead(windowsPath));
  uint64_t size = 0;
  if (fd.fd < 0 || !FileSize(fd.fd, size) || size > (uint64_t(64) << 20)) return false;
  out.resize(static_cast<size_t>(size));
  return size == 0 || ReadExact(fd.fd, &out[0], out.size(), 0);
}

bool WriteWholeTemp(const std::string& windowsPath, const std::string& text) {
  std::string lf = winpath::LinuxOf(windowsPath.c_str());
  if (lf.empty()) return false;
  Fd fd(::open(lf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  return fd.fd >= 0 && WriteExact(fd.fd, text.data(), text.size()) && fd.Close();
}

// ----- the path-file rewrite ----------------------------------------------------

// Every external file of an unpacked project lies directly in its folder:
// each line's bracketed path becomes the folder and the file's name.
void RewritePathFile(const std::string& project, const std::string& folder) {
  std::string pth = PKD_WithExtension(project.c_str(), ".PTH");
  std::string text;
  if (!ReadWhole(pth.c_str(), text) || text.empty()) return;
  std::string out;
  for (const std::string& line : SplitLines(text)) {
    std::vector<size_t> opens = CharPositions(line, '[');
    if (opens.empty()) continue;  // no file on this line
    size_t open = opens.back();
    std::string prefix = line.substr(0, open);
    std::vector<size_t> closes = CharPositions(line, ']');
    size_t slash = std::string::npos;
    if (!closes.empty()) {
      for (size_t s : CharPositions(line, '\\'))
        if (s > open && s < closes.front()) slash = s;
    }
    std::string rest = slash == std::string::npos ? std::string() : line.substr(slash);
    if (slash == std::string::npos || rest == "\\]")
      out += prefix + "[]";
    else
      out += prefix + "[" + folder + rest;
    out += "\r\n";
  }
  WriteWholeTemp(pth, out);
}

// ----- the member list -------------------------------------------------------------

// The file a path-file line names: between the last "[" before the first
// "]" and that "]"; false when the line names none.
bool NamedFile(const std::string& line, std::string& out) {
  std::vector<size_t> closes = CharPositions(line, ']');
  if (closes.empty()) return false;
  size_t close = closes.front();
  size_t open = std::string::npos;
  for (size_t o : CharPositions(line, '['))
    if (o < close) open = o;
  if (open == std::string::npos) return false;
  out = line.substr(open + 1, close - open - 1);
  return true;
}

// A path without a drive whose folder does not begin with "\" is taken
// from the project's folder.
std::string Resolve(const std::string& path, const std::string& project) {
  bool drive = path.size() >= 2 && path[1] == ':' && !sjis::IsLead(path[0]);
  if (drive || (!path.empty() && path[0] == '\\')) return path;
  return FolderWithSlash(project) + path;
}

void AddIfReadable(std::vector<PKD_Source>& out, const std::string& path) {
  Fd fd(OpenRead(path.c_str()));
  uint64_t size = 0;
  if (fd.fd < 0 || !FileSize(fd.fd, size)) return;
  out.push_back(PKD_Source{path, NameOf(path), size, false});
}

// The packed member names that fit a directory entry of nameSize bytes.
int CheckNames(const std::vector<PKD_Source>& members, size_t nameSize) {
  for (const PKD_Source& m : members) {
    if (m.name.empty() || m.name.size() >= nameSize || !PKD_PlainMemberName(m.name.c_str()))
      return Fail("the member name \"" + m.name + "\" cannot be stored in a packed project");
  }
  return 0;
}

// Directory bytes of a member list.
std::vector<uint8_t> Directory(const char* word, const std::vector<PKD_Source>& members, size_t nameSize) {
  std::vector<uint8_t> b;
  bytes::Writer w(b);
  w.Text(word, 16);
  w.U32(static_cast<uint32_t>(members.size()));
  for (const PKD_Source& m : members) {
    w.Text(m.name.c_str(), nameSize);
    w.U32(m.missing ? 0 : static_cast<uint32_t>(m.size));
  }
  return b;
}

void ShowCannotSave() { MessageBoxA(GetFocus(), "ﾌｧｲﾙが保存できません", "TkmdCon", MB_OK | MB_ICONSTOP); }

// Writes a member file of an unpacked copy (replacing one of the same name,
// never through a link) from bytes of `in` at `at`.
bool WriteMember(const std::string& path, int in, off_t at, uint64_t n, CopyFault& fault) {
  std::string lf = winpath::LinuxOf(path.c_str());
  if (lf.empty()) return fault.Set(CopyFault::kWrite, EINVAL);
  Fd out(::open(lf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.fd < 0) return fault.Set(CopyFault::kWrite, errno);
  if (n > 0 && !CopyRange(in, at, out.fd, n, fault)) return false;
  return out.Close() || fault.Set(CopyFault::kWrite, errno);
}

// The folder a member lands in must be the copy's folder itself, whatever
// the name's bytes turn into on the way to the file system.
bool LandsInFolder(const std::string& folder, const std::string& name) {
  std::string lf = winpath::LinuxOf(folder.c_str());
  std::string lm = winpath::LinuxOf((folder + "\\" + name).c_str());
  if (lf.empty() || lm.empty()) return false;
  size_t cut = lm.rfind('/');
  return cut != std::string::npos && lm.substr(0, cut) == lf && cut + 1 < lm.size();
}

}  // namespace

namespace pkd_internal {
int Fail(const std::string& why) { return ::Fail(why); }
void DiscardUnpacked(const std::string& packed, const std::string& folder) {
  DeleteFilesIn(packed, folder);
  RemoveTempFolder(folder);
}
void ClearProblem() { t_problem.clear(); }
void RewritePathFile(const std::string& project, const std::string& folder) { ::RewritePathFile(project, folder); }
bool LandsInFolder(const std::string& folder, const std::string& name) { return ::LandsInFolder(folder, name); }
bool UnpackableName(const std::string& name) {
  char tmp[MAX_PATH] = {};
  DWORD n = GetTempPathA(sizeof tmp, tmp);
  std::string folder = n && n < sizeof tmp ? std::string(tmp, n) : std::string();
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return PKD_PlainMemberName(name.c_str()) && !folder.empty() && ::LandsInFolder(folder, name);
}
int CheckNames(const std::vector<PKD_Source>& members, size_t nameSize) { return ::CheckNames(members, nameSize); }
std::vector<uint8_t> Directory(const char* word, const std::vector<PKD_Source>& members, size_t nameSize) {
  return ::Directory(word, members, nameSize);
}
}  // namespace pkd_internal

void pkd_testing::SetKernelCopies(KernelCopy range, KernelCopy send) {
  g_rangeCopy = range ? range : RangeCopy;
  g_sendCopy = send ? send : SendCopy;
}
void pkd_testing::SetPackRead(BlockRead read) { g_packRead = read ? read : PlainRead; }

// ===== names and extensions ===================================================

std::string PKD_Extension(const char* path) {
  std::string p = path ? path : "";
  std::string name = NameOf(p);
  std::vector<size_t> dots = CharPositions(name, '.');
  if (dots.empty()) return std::string();
  std::string ext = name.substr(dots.back());
  std::vector<char> buf(ext.begin(), ext.end());
  buf.push_back('\0');
  sjis::ToUpper(buf.data());
  return std::string(buf.data());
}

std::string PKD_WithExtension(const char* path, const char* ext) {
  std::string p = path ? path : "";
  size_t nameAt = p.size() - NameOf(p).size();
  std::vector<size_t> dots = CharPositions(p, '.');
  size_t cut = !dots.empty() && dots.back() >= nameAt ? dots.back() : p.size();
  return p.substr(0, cut) + (ext ? ext : "");
}

bool PKD_PlainMemberName(const char* name) {
  if (!name || !*name) return false;
  std::string s = name;
  if (s == "." || s == "..") return false;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (sjis::IsLead(c)) {
      if (i + 1 >= s.size()) return false;  // a lead byte without its trail
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x7F || std::strchr("\\/:<>\"|?*", c)) return false;
    ++i;
  }
  // A name the file system would spell otherwise (trailing dots and spaces
  // go) or cannot spell (bytes that are no Shift-JIS text) would not land
  // where the directory says.
  if (s.back() == '.' || s.back() == ' ') return false;
  return enc::Utf8ToCp932(enc::Cp932ToUtf8(s)) == s;
}

const std::string& PKD_Problem() { return t_problem; }
const std::vector<std::string>& PKD_MissingMembers() { return g_missing; }

// ===== directories =================================================================

namespace {

int ParseDirectory(const uint8_t* head, size_t headSize, uint64_t total, const char* word, size_t entrySize,
                   size_t nameSize, bool lenient, std::vector<PKD_Member>& out) {
  out.clear();
  if (headSize < 20 || total < 20) return Fail("the file is too short for a packed project");
  bytes::Reader r(head, headSize);
  char got[16];
  r.Bytes(got, 16);
  if (strnlen(got, 16) == 16 || std::strcmp(got, word) != 0)
    return Fail("the header word is not \"" + std::string(word) + "\"");
  uint64_t n = r.U32();
  // The count must fit the file before the directory is read.
  if (n > (total - 20) / entrySize) return Fail("the member count runs past the end of the file");
  uint64_t dirEnd = 20 + n * entrySize;
  if (dirEnd > headSize) return Fail("the directory is cut short");
  uint64_t data = total - dirEnd;
  uint64_t pos = 0;
  std::vector<char> name(nameSize);
  for (uint64_t i = 0; i < n; ++i) {
    r.Bytes(name.data(), nameSize);
    uint32_t size = r.U32();
    size_t len = strnlen(name.data(), nameSize);
    if (len == nameSize) return Fail("a member name has no end");
    PKD_Member m;
    m.name.assign(name.data(), len);
    if (!m.name.empty() && !PKD_PlainMemberName(m.name.c_str()))
      return Fail("the member name \"" + m.name + "\" is not a plain file name");
    if (pos + size > data) {
      if (!lenient) return Fail("a member size runs past the end of the file");
      size = 0;  // unpacked as missing
    }
    m.offset = pos;
    m.size = size;
    pos += size;
    out.push_back(std::move(m));
  }
  if (out.empty() || out.front().name.empty()) return Fail("the packed project names no project file");
  t_problem.clear();
  return 0;
}

}  // namespace

int PKD_ParseKmd2(const uint8_t* head, size_t headSize, uint64_t fileSize, std::vector<PKD_Member>& out) {
  return ParseDirectory(head, headSize, fileSize, kKmd2Header, kKmd2EntrySize, kKmd2NameSize, false, out);
}

int PKD_ParseKmc(const uint8_t* head, size_t headSize, uint64_t streamSize, std::vector<PKD_Member>& out) {
  return ParseDirectory(head, headSize, streamSize, kKmcHeader, kKmcEntrySize, kKmcNameSize, true, out);
}

// ===== members of a project ==========================================================

int PKD_ListMembers(const char* project, std::vector<PKD_Source>& out) {
  out.clear();
  g_missing.clear();
  std::string p = project ? project : "";
  Fd fd(OpenRead(p.c_str()));
  uint64_t size = 0;
  if (p.empty() || fd.fd < 0 || !FileSize(fd.fd, size)) return Fail("the project file cannot be read: " + p);
  fd.Close();
  out.push_back(PKD_Source{p, NameOf(p), size, false});
  std::string base = PKD_WithExtension(p.c_str(), "");
  AddIfReadable(out, base + ".set");
  size_t before = out.size();
  AddIfReadable(out, base + ".pth");
  if (out.size() == before) return 0;
  std::string text;
  if (!ReadWhole(out.back().path.c_str(), text)) return Fail("the path file cannot be read");
  for (const std::string& line : SplitLines(text)) {
    std::string named;
    if (!NamedFile(line, named) || named.empty()) continue;
    std::string path = Resolve(named, p);
    if (NameOf(path).empty()) continue;  // a folder, no file
    Fd m(OpenRead(path.c_str()));
    uint64_t msize = 0;
    if (m.fd >= 0 && FileSize(m.fd, msize)) {
      out.push_back(PKD_Source{path, NameOf(path), msize, false});
    } else {
      // Kept in the directory as the format has it, and reported.
      out.push_back(PKD_Source{path, NameOf(path), 0, true});
      g_missing.push_back(path);
      APP_WriteLog(1, "Pack Missing File:Path=%s", path.c_str());
    }
  }
  for (const PKD_Source& m : out)
    if (m.size > 0xFFFFFFFFu) return Fail("the member \"" + m.name + "\" is larger than a packed project holds");
  return 0;
}

// ===== KMD2 ==============================================================================

int PKD_CompressKMD2(const char* project, const char* packedFile) {
  Mouse.Wait();
  struct Arrow {
    ~Arrow() { Mouse.Arrow(); }
  } arrow;
  std::vector<PKD_Source> members;
  if (PKD_ListMembers(project, members) != 0 || CheckNames(members, kKmd2NameSize) != 0) return -1;
  if (!packedFile || !*packedFile) return Fail("no packed file named");
  kernel::SaveBeside save(packedFile);
  std::string lt = save.TempPath().empty() ? std::string() : winpath::LinuxOf(save.TempPath().c_str());
  Fd out(lt.empty() ? -1 : ::open(lt.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  if (out.fd < 0) {
    ShowCannotSave();
    return Fail(std::string("the packed file cannot be created: ") + packedFile);
  }
  // A failed write names the packed file and the system's reason (a full
  // disk, a file-size limit); a failed read names the member.
  auto cannotWrite = [&](int error) {
    return Fail(std::string("the packed file cannot be written (") + std::strerror(error ? error : EIO) +
                "): " + packedFile);
  };
  std::vector<uint8_t> dir = Directory(kKmd2Header, members, kKmd2NameSize);
  errno = 0;
  if (!WriteExact(out.fd, dir.data(), dir.size())) return cannotWrite(errno);
  PackWriter writer(out.fd, static_cast<off_t>(dir.size()));
  for (const PKD_Source& m : members) {
    if (m.missing || m.size == 0) continue;
    Fd in(OpenRead(m.path.c_str()));
    uint64_t now = 0;
    // A member that changed size since the directory was made would shift
    // every later member: the pack fails instead.
    if (in.fd < 0 || !FileSize(in.fd, now) || now != m.size) return Fail("the member cannot be read whole: " + m.path);
    CopyFault fault;
    if (!writer.Append(in.fd, m.size, fault))
      return fault.side == CopyFault::kWrite ? cannotWrite(fault.error)
                                             : Fail("the member cannot be read (" + fault.Why() + "): " + m.path);
  }
  errno = 0;
  if (!out.Close()) return cannotWrite(errno);
  if (!save.Commit())
    return Fail(std::string("the packed file cannot be put in place (") + std::strerror(errno ? errno : EIO) +
                "): " + packedFile);
  t_problem.clear();
  return 0;
}

int PKD_ExpandKMD2(const char* packedFile, char* outProject, int all, size_t outSize) {
  if (outProject && outSize) outProject[0] = '\0';
  if (!packedFile || PKD_Extension(packedFile) != ".KMD2") return Fail("not a .KMD2 file");
  Fd in(OpenRead(packedFile));
  uint64_t size = 0;
  if (in.fd < 0 || !FileSize(in.fd, size) || size == 0)
    return Fail(std::string("the file cannot be read: ") + packedFile);
  Mouse.Wait();
  struct Arrow {
    ~Arrow() { Mouse.Arrow(); }
  } arrow;
  // The header, then the directory its count announces, each checked
  // against the file's size before anything is read or made.
  uint8_t head[kKmd2HeaderSize] = {};
  if (size < kKmd2HeaderSize || !ReadExact(in.fd, head, sizeof head, 0))
    return Fail("the file is too short for a packed project");
  uint64_t n = static_cast<uint64_t>(head[16]) | static_cast<uint64_t>(head[17]) << 8 |
               static_cast<uint64_t>(head[18]) << 16 | static_cast<uint64_t>(head[19]) << 24;
  if (n > (size - kKmd2HeaderSize) / kKmd2EntrySize) {
    std::vector<PKD_Member> none;
    PKD_ParseKmd2(head, sizeof head, size, none);  // names the fault
    return -1;
  }
  std::vector<uint8_t> dir(kKmd2HeaderSize + static_cast<size_t>(n) * kKmd2EntrySize);
  if (!ReadExact(in.fd, dir.data(), dir.size(), 0)) return Fail("the directory cannot be read");
  std::vector<PKD_Member> members;
  if (PKD_ParseKmd2(dir.data(), dir.size(), size, members) != 0) return -1;
  const off_t dataAt = static_cast<off_t>(dir.size());

  char folder[MAX_PATH] = {};
  if (PKD_MakeTempFolder(folder, sizeof folder) != 0) return -1;
  std::string project = std::string(folder) + "\\" + members.front().name;
  // A failure below takes the folder and what was written into it away
  // again: nothing is left, and no copy is registered.
  struct Unfinished {
    const char* packed;
    const char* folder;
    bool discard = true;
    ~Unfinished() {
      if (discard) pkd_internal::DiscardUnpacked(packed, folder);
    }
  } unfinished{packedFile, folder};
  if (project.size() >= outSize) return Fail("the unpacked path is too long");
  for (const PKD_Member& m : members) {
    if (m.name.empty()) continue;  // skipped with its bytes
    std::string path = std::string(folder) + "\\" + m.name;
    if (!LandsInFolder(folder, m.name)) return Fail("the member name \"" + m.name + "\" leaves the folder");
    AddTempFile(packedFile, path.c_str());
    CopyFault fault;
    if (!WriteMember(path, in.fd, dataAt + static_cast<off_t>(m.offset), m.size, fault))
      return fault.side == CopyFault::kRead
                 ? Fail("the packed file cannot be read (" + fault.Why() + "): " + packedFile)
                 : Fail("the member cannot be written (" + fault.Why() + "): " + path);
    if (!all) break;
  }
  if (all) RewritePathFile(project, folder);
  if (outProject) std::memcpy(outProject, project.c_str(), project.size() + 1);
  unfinished.discard = false;
  AddTempFolder(packedFile, project.c_str(), folder);
  t_problem.clear();
  return 0;
}

// ===== the registry ========================================================================

void AddTempFolder(char const* packedFile, char const* member, char const* folder) {
  Copies().push_back(CopyRec{packedFile ? packedFile : "", member ? member : "", folder ? folder : ""});
}

void AddTempFile(char const* packedFile, char const* file) {
  Files().push_back(FileRec{packedFile ? packedFile : "", file ? file : ""});
}

int PKD_GetTempKMD(const char* packedFile, char* outProject, size_t outSize) {
  if (outProject && outSize) outProject[0] = '\0';
  for (const CopyRec& c : Copies()) {
    if (!c.packed.empty() && SameKey(c.packed, packedFile)) {
      if (!outProject || c.project.size() >= outSize) return -1;
      std::memcpy(outProject, c.project.c_str(), c.project.size() + 1);
      return 0;
    }
  }
  return -1;
}

int PKD_GetTempKMD2(int index, char* outFolder, char* outPacked, size_t outSize) {
  if (outFolder && outSize) outFolder[0] = '\0';
  if (outPacked && outSize) outPacked[0] = '\0';
  if (index < 0 || index >= PKD_GetTempKMD2Count()) return -1;
  const CopyRec& c = Copies()[static_cast<size_t>(index)];
  if (outFolder) sjis::CopyBounded(outFolder, outSize, c.folder.c_str());
  if (outPacked) sjis::CopyBounded(outPacked, outSize, c.packed.c_str());
  return 0;
}

int PKD_GetTempKMD2Count() { return static_cast<int>(Copies().size()); }

int PKD_DeleteTempKMD2(const char* packedFile) {
  auto& copies = Copies();
  auto it = std::find_if(copies.begin(), copies.end(),
                         [&](const CopyRec& c) { return !c.packed.empty() && SameKey(c.packed, packedFile); });
  if (it == copies.end()) return 0;
  auto& files = Files();
  for (size_t i = files.size(); i-- > 0;) {
    if (SameKey(files[i].packed, packedFile)) {
      DeleteFileQuiet(files[i].file);
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  RemoveTempFolder(it->folder);
  copies.erase(it);
  return 0;
}

int PKD_DeleteTempCopy(const char* project) {
  for (const CopyRec& c : Copies()) {
    if (c.project.empty() || !SameKey(c.project, project)) continue;
    const CopyRec copy = c;  // the record goes with the copy
    DeleteCopyByFolder(copy.packed, copy.folder);
    return 0;
  }
  return -1;
}

int PKD_DeleteTempKMD2() {
  for (const FileRec& f : Files()) DeleteFileQuiet(f.file);
  for (const CopyRec& c : Copies()) RemoveTempFolder(c.folder);
  // The records go with their copies: a later lookup must not find a folder
  // that is gone, nor a later clean-up delete a name made anew since.
  Files().clear();
  Copies().clear();
  return 0;
}

int PKD_MakeTempFolder(char* out, size_t outSize) {
  if (!out || outSize == 0) return Fail("no buffer for the folder");
  out[0] = '\0';
  if (!CreateTempDirectoryA(nullptr, "~KM", out, static_cast<DWORD>(outSize)))
    return Fail("no temporary folder can be made");
  return 0;
}

int PKD_TempFileName(char* out) { return out && CAD_MakeTempFile(out, "~KM") ? 1 : 0; }

// ===== information of a packed project =========================================================

int PKD_InfoLoad2(const char* packedFile) {
  char project[MAX_PATH] = {};
  if (PKD_ExpandKMD2(packedFile, project, 0, sizeof project) != 0) return -1;
  int result = static_cast<int>(InfoReader.Load(project));
  const CopyRec& c = Copies().back();
  DeleteCopyByFolder(c.packed, c.folder);
  return result;
}

int PKD_InfoLoadC(const char* file) {
  char project[MAX_PATH] = {};
  size_t before = Copies().size();
  int result = -1;
  if (PKD_ExpandKMC(file, project, 0, sizeof project) == 0) result = static_cast<int>(InfoReader.Load(project));
  if (Copies().size() > before) {
    const CopyRec& c = Copies().back();
    DeleteCopyByFolder(c.packed, c.folder);
  }
  return result;
}

// ===== fuzzing ===============================================================================

namespace kmd2_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  std::vector<PKD_Member> members;
  if (PKD_ParseKmd2(data, size, size, members) == 0) {
    // What was accepted lies within the bytes given.
    uint64_t dataAt = kKmd2HeaderSize + members.size() * kKmd2EntrySize;
    for (const PKD_Member& m : members)
      if (dataAt + m.offset + m.size > size || !(m.name.empty() || pkd_internal::UnpackableName(m.name)))
        __builtin_trap();
  }
  return 0;
}
}  // namespace kmd2_fuzz
