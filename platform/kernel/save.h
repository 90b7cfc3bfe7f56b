// Saves that never leave half a file: every file the system saves is
// written to a temporary file beside its target (same folder, so the rename
// stays on one file system), flushed to the disk, renamed over the target,
// and then the folder is flushed so that the rename itself survives a crash.
// A failed save removes the temporary file and leaves the old file whole.
//
// The new file takes the old file's permissions, or those of a file newly
// made (0666 less the umask) when there was none.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kernel {

// Makes an empty temporary file beside a target (a Linux path) and returns
// its path; "" (with errno set) when none can be made.
std::string TempBeside(const std::string& linuxTarget);
// Puts a finished temporary file in place of the target: permissions,
// fsync of the file, rename, fsync of the folder. On failure the temporary
// file is removed and errno tells why.
bool CommitTemp(const std::string& linuxTemp, const std::string& linuxTarget);

// Many finished temporary files put in place together: each flushed, then
// all renamed, then each folder flushed once. A rename and a folder flush
// per file cost more the fuller the folder grows; flushed together, an
// output of thousands of small files takes a fraction of the time and grows
// with the files. Until Commit the targets are as they were; an object
// dropped without Commit abandons what it holds.
class CommitBatch {
 public:
  CommitBatch() = default;
  ~CommitBatch();
  CommitBatch(const CommitBatch&) = delete;
  CommitBatch& operator=(const CommitBatch&) = delete;
  void Add(std::string linuxTemp, std::string linuxTarget);
  bool Empty() const { return m_items.empty(); }
  // false: *failedTarget names the first target that could not be put in
  // place (errno tells why); the temporary files not yet renamed are
  // removed, the targets renamed before stay.
  bool Commit(std::string* failedTarget = nullptr);
  void Abandon();

 private:
  std::vector<std::pair<std::string, std::string>> m_items;  // temporary, target
};

// The same for callers that name files as Windows texts: the temporary
// file's name (a Windows text, "" when none could be made) to write, then
// Commit or Abandon; an object dropped without Commit abandons.
class SaveBeside {
 public:
  explicit SaveBeside(const char* windowsTarget);
  ~SaveBeside();
  SaveBeside(const SaveBeside&) = delete;
  SaveBeside& operator=(const SaveBeside&) = delete;
  const std::string& TempPath() const { return m_temp; }
  bool Commit();
  void Abandon();

 private:
  std::string m_target;  // Linux path
  std::string m_tempLinux;
  std::string m_temp;  // Windows text
};

}  // namespace kernel
