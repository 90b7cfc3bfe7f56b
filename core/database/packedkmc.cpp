// KMC packed projects: the KMD2 members behind 132-byte directory entries in
// the stream "Contents" of a compound file, written and read through the
// framework's archive on that stream. The registry and the path-file
// rewrite are those of KMD2 (packed.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/classlib/input.h"
#include "core/database/packed.h"
#include "platform/base/bytes.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/archive.h"
#include "platform/ole/storage.h"
#include "platform/windows.h"

namespace pkd_internal {
int Fail(const std::string& why);
void ClearProblem();
void RewritePathFile(const std::string& project, const std::string& folder);
bool LandsInFolder(const std::string& folder, const std::string& name);
// A plain member name that lands in a folder of the temporary folder (for
// the fuzz entries' check of what the parser accepts).
bool UnpackableName(const std::string& name);
// Takes an unfinished unpacking away: the files written for the packed file
// into the folder, and the folder.
void DiscardUnpacked(const std::string& packed, const std::string& folder);
int CheckNames(const std::vector<PKD_Source>& members, size_t nameSize);
std::vector<uint8_t> Directory(const char* word, const std::vector<PKD_Source>& members, size_t nameSize);
}  // namespace pkd_internal

using pkd_internal::Fail;

namespace {

constexpr size_t kBlock = size_t(4) << 20;

struct Arrow {
  Arrow() { Mouse.Wait(); }
  ~Arrow() { Mouse.Arrow(); }
};

// Reads exactly n bytes through the archive, in blocks, handing each to put.
template <class Put>
bool ArchiveCopy(CArchive& ar, uint64_t n, std::vector<uint8_t>& buf, Put put) {
  while (n > 0) {
    UINT chunk = static_cast<UINT>(n < buf.size() ? n : buf.size());
    if (ar.Read(buf.data(), chunk) != chunk) return false;
    if (!put(buf.data(), chunk)) return false;
    n -= chunk;
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Header and directory read through the archive and checked against the
// stream's length: the count first, before the directory is read.
int ReadDirectory(CArchive& ar, std::vector<PKD_Member>& members) {
  uint64_t length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
  std::vector<uint8_t> head(kKmcHeaderSize);
  if (length < kKmcHeaderSize || ar.Read(head.data(), kKmcHeaderSize) != kKmcHeaderSize)
    return Fail("the stream is too short for a packed project");
  bytes::Reader r(head.data(), head.size());
  r.Skip(16);
  uint64_t n = r.U32();
  if (n > (length - kKmcHeaderSize) / kKmcEntrySize) return PKD_ParseKmc(head.data(), head.size(), length, members);
  head.resize(kKmcHeaderSize + static_cast<size_t>(n) * kKmcEntrySize);
  UINT rest = static_cast<UINT>(head.size() - kKmcHeaderSize);
  if (ar.Read(head.data() + kKmcHeaderSize, rest) != rest) return Fail("the directory cannot be read");
  return PKD_ParseKmc(head.data(), head.size(), length, members);
}

}  // namespace

int PKD_CompressKMC(const char* project, CArchive* archive) {
  Arrow arrow;
  std::vector<PKD_Source> members;
  if (!archive || !archive->IsStoring()) return Fail("no archive to store into");
  if (PKD_ListMembers(project, members) != 0 || pkd_internal::CheckNames(members, kKmcNameSize) != 0) return -1;
  try {
    std::vector<uint8_t> dir = pkd_internal::Directory(kKmcHeader, members, kKmcNameSize);
    archive->Write(dir.data(), static_cast<UINT>(dir.size()));
    std::vector<uint8_t> buf(kBlock);
    for (const PKD_Source& m : members) {
      if (m.missing || m.size == 0) continue;
      std::string lf = winpath::LinuxOf(m.path.c_str());
      int fd = lf.empty() ? -1 : ::open(lf.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return Fail("the member cannot be opened: " + m.path);
      uint64_t left = m.size;
      bool ok = true;
      while (left > 0 && ok) {
        size_t chunk = left < buf.size() ? static_cast<size_t>(left) : buf.size();
        ssize_t got = ::read(fd, buf.data(), chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          ok = false;  // shorter than listed: the directory would lie
          break;
        }
        archive->Write(buf.data(), static_cast<UINT>(got));
        left -= static_cast<uint64_t>(got);
      }
      ::close(fd);
      if (!ok) return Fail("the member cannot be read whole: " + m.path);
    }
    archive->Flush();
  } catch (const CArchiveException&) {
    return Fail("the stream cannot be written");
  }
  pkd_internal::ClearProblem();
  return 0;
}

int PKD_ExpandKMC(const char* file, CArchive* archive, char* outProject, int all, size_t outSize) {
  if (outProject && outSize) outProject[0] = '\0';
  if (!file || PKD_Extension(file) != ".KMC") return Fail("not a .KMC file");
  if (!archive || !archive->IsLoading()) return Fail("no archive to load from");
  Arrow arrow;
  std::vector<PKD_Member> members;
  if (ReadDirectory(*archive, members) != 0) return -1;
  // The project file is the first member: a packed project without its
  // bytes opens nothing.
  if (members.front().size == 0) return Fail("the packed project holds no bytes of its project file");

  char folder[MAX_PATH] = {};
  if (PKD_MakeTempFolder(folder, sizeof folder) != 0) return -1;
  // A failure below takes the folder and what was written into it away
  // again: nothing is left, and no copy is registered.
  struct Unfinished {
    const char* packed;
    const char* folder;
    bool discard = true;
    ~Unfinished() {
      if (discard) pkd_internal::DiscardUnpacked(packed, folder);
    }
  } unfinished{file, folder};
  std::string project = std::string(folder) + "\\" + members.front().name;
  if (project.size() >= outSize) return Fail("the unpacked path is too long");
  std::vector<uint8_t> buf(kBlock);
  for (const PKD_Member& m : members) {
    if (m.name.empty() || m.size == 0) {
      // No file; bytes of a nameless member are passed over.
      if (!ArchiveCopy(*archive, m.size, buf, [](const uint8_t*, size_t) { return true; }))
        return Fail("the stream ends early");
      continue;
    }
    std::string path = std::string(folder) + "\\" + m.name;
    if (!pkd_internal::LandsInFolder(folder, m.name))
      return Fail("the member name \"" + m.name + "\" leaves the folder");
    std::string lf = winpath::LinuxOf(path.c_str());
    int fd = lf.empty() ? -1 : ::open(lf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Fail("the member cannot be written: " + path);
    AddTempFile(file, path.c_str());
    bool ok = ArchiveCopy(*archive, m.size, buf, [&](const uint8_t* p, size_t n) { return WriteAll(fd, p, n); });
    ok = ::close(fd) == 0 && ok;
    if (!ok) return Fail("the member cannot be unpacked: " + path);
    if (!all) break;
  }
  if (all) pkd_internal::RewritePathFile(project, folder);
  if (outProject) std::memcpy(outProject, project.c_str(), project.size() + 1);
  unfinished.discard = false;
  AddTempFolder(file, project.c_str(), folder);
  pkd_internal::ClearProblem();
  return 0;
}

int PKD_ExpandKMC(const char* file, char* outProject, int all, size_t outSize) {
  if (outProject && outSize) outProject[0] = '\0';
  if (!file || PKD_Extension(file) != ".KMC") return Fail("not a .KMC file");
  std::unique_ptr<ole::Storage> storage = ole::OpenStorageFile(file);
  if (!storage) return Fail("not a compound file: " + ole::Problem());
  std::unique_ptr<ole::Stream> stream = storage->OpenStream(kKmcStream);
  if (!stream) return Fail("the compound file holds no stream \"Contents\"");
  if (stream->Size() == 0) return Fail("the stream \"Contents\" is empty");
  COleStreamFile f(stream.get());
  CArchive ar(&f, CArchive::load, 4096);
  return PKD_ExpandKMC(file, &ar, outProject, all, outSize);
}

int PKD_SaveKMC(const char* project, const char* packedFile) {
  std::unique_ptr<ole::Storage> storage = packedFile ? ole::CreateStorageFile(packedFile) : nullptr;
  if (!storage) return Fail("the compound file cannot be created: " + ole::Problem());
  std::unique_ptr<ole::Stream> stream = storage->CreateStream(kKmcStream);
  if (!stream) return Fail("the stream cannot be made");
  COleStreamFile f(stream.get());
  int result;
  {
    CArchive ar(&f, CArchive::store, 4096);
    result = PKD_CompressKMC(project, &ar);
    if (result == 0) {
      try {
        ar.Close();
      } catch (const CArchiveException&) {
        result = Fail("the stream cannot be written");
      }
    }
  }
  if (result != 0) return -1;  // the storage is dropped: the old file stays
  if (!stream->Close()) return Fail("the stream cannot be closed");
  stream.reset();
  if (!storage->Commit()) return Fail("the compound file cannot be saved: " + ole::Problem());
  return 0;
}

namespace kmc_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  std::unique_ptr<ole::Storage> storage = ole::OpenStorageMemory(data, size);
  if (!storage) return 0;
  std::unique_ptr<ole::Stream> stream = storage->OpenStream(kKmcStream);
  if (!stream) return 0;
  COleStreamFile f(stream.get());
  CArchive ar(&f, CArchive::load, 4096);
  std::vector<PKD_Member> members;
  if (ReadDirectory(ar, members) != 0) return 0;
  std::vector<uint8_t> buf(1 << 16);
  for (const PKD_Member& m : members) {
    if (!m.name.empty() && !pkd_internal::UnpackableName(m.name)) __builtin_trap();
    if (!ArchiveCopy(ar, m.size, buf, [](const uint8_t*, size_t) { return true; })) break;
  }
  return 0;
}
}  // namespace kmc_fuzz
