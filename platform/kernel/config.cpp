#include "platform/kernel/config.h"

#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kernel {

std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tekuma";
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    if (passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir ? pw->pw_dir : "";
  }
  if (h.empty()) h = "/tmp";
  return h + "/.config/tekuma";
}

std::string UserPluginFolder() { return ConfigFolder() + "/qzPlugins"; }

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  std::string temp = TempBeside(path);
  if (temp.empty()) return false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  return CommitTemp(temp, path);
}

namespace {

std::string UserCopyOf(const std::string& programFile) {
  const char* slash = sjis::FindLastChar(programFile.c_str(), '\\');
  return winpath::ToWindows(UserPluginFolder()) + "\\" + (slash ? slash + 1 : programFile.c_str());
}

bool IsFile(const std::string& windowsPath) {
  struct stat st;
  return ::stat(winpath::LinuxOf(windowsPath.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string UserCopyToRead(const std::string& programFile) {
  const std::string copy = UserCopyOf(programFile);
  return IsFile(copy) ? copy : programFile;
}

std::string UserCopyToWrite(const std::string& programFile) {
  const std::string copy = UserCopyOf(programFile);
  if (IsFile(copy)) return copy;
  if (!MakeFolders(UserPluginFolder())) return programFile;
  std::string bytes;
  if (ReadWholeFile(winpath::LinuxOf(programFile.c_str()), bytes) &&
      !WriteFileAtomic(winpath::LinuxOf(copy.c_str()), bytes))
    return programFile;
  return copy;
}

}  // namespace kernel

// ----- Profile keys set in one pass ---------------------------------------------

namespace kernel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of the character at p of [p, end), as sjis::CharLen counts it
// in a text that ends at end.
size_t CharAt(const char* p, const char* end) { return sjis::IsLead(*p) && p + 1 < end ? 2 : 1; }

// A name's hash, alike for names that differ only in the case of their
// letters: every byte is taken with bit 5 set, which makes a capital its
// small letter (and may make other bytes alike too, which only costs a
// comparison).
uint32_t FoldedHash(const char* p, size_t length) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
  while (length > 0) {
    uint64_t chunk = 0;
    const size_t n = length < 8 ? length : 8;
    std::memcpy(&chunk, p, n);
    h = (h ^ (chunk | 0x2020202020202020ull)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    p += n;
    length -= n;
  }
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// winpath::EqualNoCase over counted texts.
bool SameName(const char* a, size_t al, const char* b, size_t bl) {
  if (al != bl) return false;
  if (std::memcmp(a, b, al) == 0) return true;
  const char* end = a + al;
  while (a < end) {
    const size_t n = CharAt(a, end);
    if (n != CharAt(b, b + (end - a))) return false;
    if (n == 1 ? Upper(*a) != Upper(*b) : (a[0] != b[0] || a[1] != b[1])) return false;
    a += n;
    b += n;
  }
  return true;
}

// A name the one-pass merge reads back as itself: not empty, no blank at
// either end, no line break, no lead byte left without its trail byte, and
// `stop` outside a double-byte character.
bool PlainName(const char* p, size_t length, char stop) {
  if (length == 0 || IsBlank(p[0]) || IsBlank(p[length - 1]) || p[0] == ';' || p[0] == '[') return false;
  const char* end = p + length;
  while (p < end) {
    if (sjis::IsLead(*p)) {
      if (p + 1 >= end) return false;
      p += 2;
      continue;
    }
    if (*p == '\r' || *p == '\n' || *p == stop) return false;
    ++p;
  }
  return true;
}

// [begin, end) less blanks at the start and blanks or CRs at the end, as
// the profile reader trims a line.
void Trim(const char*& begin, const char*& end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && (IsBlank(end[-1]) || end[-1] == '\r')) --end;
}

// The first `c` of [p, end) that is not a trail byte, or end.
const char* FindIn(const char* p, const char* end, char c) {
  while (p < end) {
    if (*p == c) return p;
    p += CharAt(p, end);
  }
  return end;
}

bool BlankLine(const char* p, const char* end) {
  for (; p < end; ++p)
    if (!IsBlank(*p) && *p != '\r') return false;
  return true;
}

}  // namespace

void ProfileKeys::Set(const char* section, const char* key, const char* value) {
  if (!section || !key) return;
  if (!value) value = "";
  Set(section, key, std::strlen(key), value, std::strlen(value));
}

void ProfileKeys::Set(const char* section, const char* key, size_t keyLength, const char* value, size_t valueLength) {
  const size_t sectionLength = std::strlen(section);
  if (last_ >= sections_.size() || sections_[last_].name.size() != sectionLength ||
      std::memcmp(sections_[last_].name.data(), section, sectionLength) != 0) {
    last_ = 0;
    while (last_ < sections_.size() &&
           !SameName(sections_[last_].name.data(), sections_[last_].name.size(), section, sectionLength))
      ++last_;
    if (last_ == sections_.size()) {
      sections_.emplace_back();
      sections_.back().name = section;
      if (!PlainName(section, sectionLength, ']')) plain_ = false;
    }
  }
  if (!PlainName(key, keyLength, '=') || std::memchr(value, '\r', valueLength) || std::memchr(value, '\n', valueLength))
    plain_ = false;
  if (text_.capacity() == 0) text_.reserve(8192);
  Entry e;
  e.key = uint32_t(text_.size());
  e.keyLength = uint32_t(keyLength);
  text_.append(key, keyLength);
  e.value = uint32_t(text_.size());
  e.valueLength = uint32_t(valueLength);
  text_.append(value, valueLength);
  sections_[last_].entries.push_back(e);
}

std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> ProfileKeys::Sections() const {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> out;
  for (const Section& s : sections_) {
    out.emplace_back(s.name, std::vector<std::pair<std::string, std::string>>());
    for (const Entry& e : s.entries)
      out.back().second.emplace_back(text_.substr(e.key, e.keyLength), text_.substr(e.value, e.valueLength));
  }
  return out;
}

namespace {

// One section's keys as the merge uses them: each key once, at its first
// place with its last value, and found by name through open addressing.
class KeyIndex {
 public:
  struct Entry {
    const char* key;
    uint32_t keyLength;
    uint32_t value, valueLength;
  };
  template <class Source>
  void Build(const std::string& text, const Source& entries) {
    entries_.clear();
    entries_.reserve(entries.size());
    size_t size = 16;
    while (size < entries.size() * 2) size *= 2;
    slots_.assign(size, -1);
    const size_t mask = size - 1;
    for (const auto& e : entries) {
      const char* key = text.data() + e.key;
      size_t i = FoldedHash(key, e.keyLength) & mask;
      for (;; i = (i + 1) & mask) {
        const int32_t at = slots_[i];
        if (at < 0) {
          slots_[i] = int32_t(entries_.size());
          entries_.push_back({key, e.keyLength, e.value, e.valueLength});
          break;
        }
        Entry& held = entries_[size_t(at)];
        if (SameName(held.key, held.keyLength, key, e.keyLength)) {
          held.value = e.value;
          held.valueLength = e.valueLength;
          break;
        }
      }
    }
  }
  int32_t Find(const char* key, size_t length) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = FoldedHash(key, length) & mask;; i = (i + 1) & mask) {
      const int32_t at = slots_[i];
      if (at < 0) return -1;
      const Entry& e = entries_[size_t(at)];
      if (SameName(e.key, e.keyLength, key, length)) return at;
    }
  }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::vector<int32_t> slots_;
};

}  // namespace

std::string ProfileKeys::Apply(const std::string& before) const {
  // The most the result can take: the file, every key and value with "="
  // and a line break, every section's header.
  size_t bound = before.size() + text_.size() + 4;
  for (const Section& s : sections_) bound += s.name.size() + 4 + 3 * s.entries.size();
  std::string out(bound, '\0');
  char* const base = &out[0];
  char* o = base;
  auto put = [&o](const char* p, size_t n) {
    std::memcpy(o, p, n);
    o += n;
  };
  auto endsOpen = [&]() { return o > base && o[-1] != '\n'; };  // the last line has no line break

  std::vector<char> seen(sections_.size(), 0);  // its first section in the file passed
  KeyIndex index;                               // the current section's keys
  std::vector<char> placed;                     // which of them the file held
  size_t cursor = 0;                            // the key expected next, for a file in the keys' order
  bool inSection = false;
  const char* pendingBlanks = nullptr;  // the current section's blank lines not yet copied
  const char* const data = before.data();
  const char* const fileEnd = data + before.size();
  const bool nuls = std::memchr(data, '\0', before.size()) != nullptr;

  auto line = [&](const char* key, size_t keyLength, uint32_t value, uint32_t valueLength) {
    put(key, keyLength);
    *o++ = '=';
    put(text_.data() + value, valueLength);
  };
  // The keys the current section did not hold go before its trailing blank
  // lines; at the end of a file without a last line break, one comes first.
  auto closeSection = [&](const char* at) {
    if (inSection) {
      bool newline = endsOpen() && !pendingBlanks;
      const std::vector<KeyIndex::Entry>& entries = index.Entries();
      for (size_t n = 0; n < entries.size(); ++n) {
        if (placed[n]) continue;
        if (newline) put("\r\n", 2);
        newline = false;
        line(entries[n].key, entries[n].keyLength, entries[n].value, entries[n].valueLength);
        put("\r\n", 2);
      }
    }
    if (pendingBlanks) put(pendingBlanks, size_t(at - pendingBlanks));
    pendingBlanks = nullptr;
    inSection = false;
  };

  const char* p = data;
  while (p < fileEnd) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(fileEnd - p)));
    const char* next = nl ? nl + 1 : fileEnd;
    const char* textEnd = nl ? (nl > p && nl[-1] == '\r' ? nl - 1 : nl) : fileEnd;
    // What the reader sees of the line: up to a NUL, trimmed.
    const char* b = p;
    const char* e = nuls ? static_cast<const char*>(std::memchr(p, '\0', size_t(textEnd - p))) : nullptr;
    if (!e) e = textEnd;
    Trim(b, e);
    if (b < e && *b == '[') {
      closeSection(p);
      const char* nb = b + 1;
      const char* ne = FindIn(nb, e, ']');
      Trim(nb, ne);
      for (size_t n = 0; n < sections_.size(); ++n)
        if (SameName(sections_[n].name.data(), sections_[n].name.size(), nb, size_t(ne - nb))) {
          if (!seen[n]) {
            seen[n] = 1;
            inSection = true;
            index.Build(text_, sections_[n].entries);
            placed.assign(index.Entries().size(), 0);
            cursor = 0;
          }
          break;
        }
      put(p, size_t(next - p));
      p = next;
      continue;
    }
    if (!inSection) {
      put(p, size_t(next - p));
      p = next;
      continue;
    }
    if (BlankLine(p, textEnd)) {
      if (!pendingBlanks) pendingBlanks = p;
      p = next;
      continue;
    }
    if (pendingBlanks) {
      put(pendingBlanks, size_t(p - pendingBlanks));
      pendingBlanks = nullptr;
    }
    const char* eq = b < e && *b != ';' ? FindIn(b, e, '=') : e;
    if (eq < e) {
      const char* kb = b;
      const char* ke = eq;
      Trim(kb, ke);
      const size_t length = size_t(ke - kb);
      const std::vector<KeyIndex::Entry>& entries = index.Entries();
      int32_t at = -1;
      if (cursor < entries.size() && SameName(entries[cursor].key, entries[cursor].keyLength, kb, length))
        at = int32_t(cursor);
      else
        at = index.Find(kb, length);
      if (at >= 0 && !placed[size_t(at)]) {
        placed[size_t(at)] = 1;
        cursor = size_t(at) + 1;
        line(kb, length, entries[size_t(at)].value, entries[size_t(at)].valueLength);
        put(textEnd, size_t(next - textEnd));
        p = next;
        continue;
      }
    }
    put(p, size_t(next - p));
    p = next;
  }
  closeSection(fileEnd);
  for (size_t n = 0; n < sections_.size(); ++n) {
    if (seen[n]) continue;
    if (endsOpen()) put("\r\n", 2);
    *o++ = '[';
    put(sections_[n].name.data(), sections_[n].name.size());
    put("]\r\n", 3);
    index.Build(text_, sections_[n].entries);
    for (const KeyIndex::Entry& en : index.Entries()) {
      line(en.key, en.keyLength, en.value, en.valueLength);
      put("\r\n", 2);
    }
  }
  out.resize(size_t(o - base));
  return out;
}

}  // namespace kernel
