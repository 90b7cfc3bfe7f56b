// The user's configuration folder and whole-file reads and safe writes, for
// the profile files and the registry, and keys merged into a profile file's
// bytes in one pass.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kernel {

// $XDG_CONFIG_HOME/tekuma, or ~/.config/tekuma when that is not set (a
// Linux path; not created here).
std::string ConfigFolder();
// The user's plug-in folder, qzPlugins of the configuration folder (a Linux
// path; not created here).
std::string UserPluginFolder();
// Creates a folder and the folders above it (mode 0700); true when it exists after.
bool MakeFolders(const std::string& linuxPath);
// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& linuxPath, std::string& out);
// Writes the file whole through a temporary file beside it, flushed and
// renamed over it, the folder flushed after (see save.h), so that a crash
// leaves either the old or the new file and never a half one. Keeps the old
// file's permissions.
bool WriteFileAtomic(const std::string& linuxPath, const std::string& bytes);

// The user's own copy of a file that the program keeps in its plug-in
// folder and changes as it runs (that folder may be shared by every user of
// the machine, or read-only): the file of that name in the configuration
// folder's qzPlugins. Windows paths in and out.
// For reading: the copy when there is one, else the program's file.
std::string UserCopyToRead(const std::string& programFile);
// For writing: the copy, made first from the program's file when there is
// none yet, so that what that held is kept; the program's file itself when
// the user's folder cannot be made.
std::string UserCopyToWrite(const std::string& programFile);

// Keys to set in a profile file (a Windows INI text, see profile.h), applied
// to the whole file's bytes in one pass. The result is the file that setting
// them one after another through WritePrivateProfileStringA leaves: a key
// the section holds takes its value in place (the first such key of the
// first such section, names compared without regard to ASCII case), a new
// key goes before its section's trailing blank lines, a new section to the
// end. A key set twice keeps its first place and its last value.
//
// It serves names and values of the usual kind: names without blanks at
// either end, "=", line breaks or a leading "[" or ";" (no "]" in a section
// name), values without line breaks. For others Plain() is false and the
// caller hands Sections() to the profile writer.
class ProfileKeys {
 public:
  void Set(const char* section, const char* key, const char* value);
  // The same with the lengths of key and value known.
  void Set(const char* section, const char* key, size_t keyLength, const char* value, size_t valueLength);
  bool Empty() const { return sections_.empty(); }
  bool Plain() const { return plain_; }
  // The keys as the profile writer takes them, section by section in the
  // order first set.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> Sections() const;
  // The file's new bytes (only when Plain()).
  std::string Apply(const std::string& before) const;

 private:
  struct Entry {
    uint32_t key, keyLength, value, valueLength;  // in text_
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;  // as set, a key set again too
  };

  std::string text_;  // every key and value, one after another
  std::vector<Section> sections_;
  size_t last_ = 0;  // the section the last Set went to
  bool plain_ = true;
};

}  // namespace kernel
