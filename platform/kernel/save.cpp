#include "platform/kernel/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

#include "platform/kernel/paths.h"

namespace kernel {

namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

mode_t ModeFor(const std::string& target) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t um = ::umask(0);
  ::umask(um);
  return 0666 & ~um;
}

bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot flush a folder; the rename has happened then.
  bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  ::close(fd);
  return ok;
}

}  // namespace

std::string TempBeside(const std::string& target) {
  if (target.empty()) {
    errno = ENOENT;
    return "";
  }
  size_t slash = target.find_last_of('/');
  std::string folder = FolderOf(target);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary name adds eight bytes to the target's: a name near the
  // file system's limit of 255 is cut (before a UTF-8 character, not inside
  // one), or a name the target may bear could not be saved at all.
  constexpr size_t kNameMax = 255 - 8;
  if (name.size() > kNameMax) {
    size_t cut = kNameMax;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  std::string tmpl = folder + (folder == "/" ? "" : "/") + "." + name + ".XXXXXX";
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back('\0');
  int fd = ::mkostemp(t.data(), O_CLOEXEC);
  if (fd < 0) return "";
  ::close(fd);
  return std::string(t.data());
}

// The temporary file given the target's permissions and flushed: 0, else
// the errno.
int FlushTemp(const std::string& temp, const std::string& target) {
  int err = 0;
  int fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) err = errno;
  if (!err && ::fchmod(fd, ModeFor(target)) != 0) err = errno;
  if (!err && ::fsync(fd) != 0) err = errno;
  if (fd >= 0 && ::close(fd) != 0 && !err) err = errno;
  return err;
}

bool CommitTemp(const std::string& temp, const std::string& target) {
  int err = FlushTemp(temp, target);
  if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  if (!SyncFolder(FolderOf(target))) return false;
  return true;
}

CommitBatch::~CommitBatch() { Abandon(); }

void CommitBatch::Add(std::string temp, std::string target) {
  m_items.emplace_back(std::move(temp), std::move(target));
}

void CommitBatch::Abandon() {
  for (const auto& item : m_items) ::unlink(item.first.c_str());
  m_items.clear();
}

bool CommitBatch::Commit(std::string* failedTarget) {
  // The target at `named` failed; the temporary files from `from` on go.
  auto fail = [&](size_t named, size_t from, int err) {
    if (failedTarget) *failedTarget = m_items[named].second;
    for (size_t i = from; i < m_items.size(); ++i) ::unlink(m_items[i].first.c_str());
    m_items.clear();
    errno = err;
    return false;
  };
  // Every file flushed before any is renamed: a failed flush leaves every
  // target as it was.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (const int err = FlushTemp(m_items[i].first, m_items[i].second)) return fail(i, 0, err);
  std::set<std::string> folders;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (::rename(m_items[i].first.c_str(), m_items[i].second.c_str()) != 0) {
      const int err = errno;
      for (const std::string& f : folders) SyncFolder(f);
      return fail(i, i, err);
    }
    folders.insert(FolderOf(m_items[i].second));
  }
  std::string failed;
  int err = 0;
  for (const std::string& f : folders)
    if (!SyncFolder(f) && failed.empty()) failed = f, err = errno;
  m_items.clear();
  if (!failed.empty()) {
    if (failedTarget) *failedTarget = failed;
    errno = err;
    return false;
  }
  return true;
}

SaveBeside::SaveBeside(const char* windowsTarget) {
  if (!windowsTarget || !*windowsTarget) return;
  m_target = winpath::LinuxOf(windowsTarget);
  if (m_target.empty()) return;
  m_tempLinux = TempBeside(m_target);
  if (!m_tempLinux.empty()) m_temp = winpath::ToWindows(m_tempLinux);
}

SaveBeside::~SaveBeside() { Abandon(); }

bool SaveBeside::Commit() {
  if (m_tempLinux.empty()) return false;
  bool ok = CommitTemp(m_tempLinux, m_target);
  m_tempLinux.clear();
  m_temp.clear();
  return ok;
}

void SaveBeside::Abandon() {
  if (m_tempLinux.empty()) return;
  ::unlink(m_tempLinux.c_str());
  m_tempLinux.clear();
  m_temp.clear();
}

}  // namespace kernel
