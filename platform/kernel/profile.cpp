#include "platform/kernel/profile.h"

#include <sys/stat.h>
#include <time.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/lasterror.h"
#include "platform/kernel/paths.h"

namespace {

const char kBuiltInWinIni[] =
    "[windows]\r\n"
    "device=" TEKUMA_PRINTER_NAME "," TEKUMA_PRINTER_DRIVER "," TEKUMA_PRINTER_PORT
    "\r\n"
    "\r\n"
    "[devices]\r\n" TEKUMA_PRINTER_NAME "=" TEKUMA_PRINTER_DRIVER "," TEKUMA_PRINTER_PORT
    "\r\n"
    "\r\n"
    "[PrinterPorts]\r\n" TEKUMA_PRINTER_NAME "=" TEKUMA_PRINTER_DRIVER "," TEKUMA_PRINTER_PORT ",15,45\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && (IsBlank(s[e - 1]) || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

struct Line {
  std::string text;  // without its line ending
  std::string eol;   // "\r\n", "\n" or "" (the last line of a file without one)
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string name;   // section or key name
  std::string value;  // key lines
};

// A value or name ends at its first NUL, as the calls that hand it out count it.
std::string CutAtNul(const std::string& s) { return s.substr(0, std::strlen(s.c_str())); }

void Classify(Line& l) {
  std::string t = Trim(CutAtNul(l.text));
  l.kind = Line::kOther;
  if (t.empty() || t[0] == ';') return;
  if (t[0] == '[') {
    const char* close = sjis::FindChar(t.c_str() + 1, ']');
    size_t end = close ? static_cast<size_t>(close - t.c_str()) : t.size();
    l.kind = Line::kSection;
    l.name = Trim(t.substr(1, end - 1));
    return;
  }
  const char* eq = sjis::FindChar(t.c_str(), '=');
  if (!eq) return;
  size_t at = static_cast<size_t>(eq - t.c_str());
  l.kind = Line::kKey;
  l.name = Trim(t.substr(0, at));
  l.value = Trim(t.substr(at + 1));
}

class Profile {
 public:
  void Parse(const std::string& bytes) {
    lines_.clear();
    size_t pos = 0;
    while (pos < bytes.size()) {
      size_t nl = bytes.find('\n', pos);
      Line l;
      if (nl == std::string::npos) {
        l.text = bytes.substr(pos);
        pos = bytes.size();
      } else {
        size_t end = nl;
        if (end > pos && bytes[end - 1] == '\r') {
          --end;
          l.eol = "\r\n";
        } else {
          l.eol = "\n";
        }
        l.text = bytes.substr(pos, end - pos);
        pos = nl + 1;
      }
      Classify(l);
      lines_.push_back(std::move(l));
    }
  }

  std::string Bytes() const {
    std::string out;
    for (const Line& l : lines_) out += l.text + l.eol;
    return out;
  }

  // [begin, end) of the first section of that name: begin is its header.
  bool FindSection(const char* name, size_t& begin, size_t& end) const {
    for (size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].kind == Line::kSection && winpath::EqualNoCase(lines_[i].name.c_str(), name)) {
        begin = i;
        end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Line::kSection) ++end;
        return true;
      }
    return false;
  }

  const Line* FindKey(const char* section, const char* key, size_t* index = nullptr) const {
    size_t b, e;
    if (!FindSection(section, b, e)) return nullptr;
    const size_t length = std::strlen(key);
    for (size_t i = b + 1; i < e; ++i)
      if (lines_[i].kind == Line::kKey && MayEqual(lines_[i].name, key, length) &&
          winpath::EqualNoCase(lines_[i].name.c_str(), key)) {
        if (index) *index = i;
        return &lines_[i];
      }
    return nullptr;
  }

  std::vector<std::string> SectionNames() const {
    std::vector<std::string> v;
    for (const Line& l : lines_)
      if (l.kind == Line::kSection && !Contains(v, l.name)) v.push_back(l.name);
    return v;
  }

  std::vector<std::string> Keys(const char* section, bool withValues) const {
    std::vector<std::string> v, seen;
    size_t b, e;
    if (!FindSection(section, b, e)) return v;
    for (size_t i = b + 1; i < e; ++i) {
      const Line& l = lines_[i];
      if (l.kind != Line::kKey) continue;
      if (withValues) {
        v.push_back(l.name + "=" + l.value);
      } else if (!Contains(v, l.name)) {
        v.push_back(l.name);
      }
    }
    return v;
  }

  bool DeleteSection(const char* section) {
    size_t b, e;
    bool any = false;
    while (FindSection(section, b, e)) {
      lines_.erase(lines_.begin() + static_cast<long>(b), lines_.begin() + static_cast<long>(e));
      any = true;
    }
    return any;
  }

  bool DeleteKey(const char* section, const char* key) {
    size_t i;
    if (!FindKey(section, key, &i)) return false;
    lines_.erase(lines_.begin() + static_cast<long>(i));
    return true;
  }

  void Set(const char* section, const char* key, const char* value) {
    size_t i;
    if (const Line* found = FindKey(section, key, &i)) {
      Line& l = lines_[i];
      // The key keeps its spelling and place; only the value changes.
      l.text = found->name + "=" + value;
      Classify(l);
      Split(i);
      return;
    }
    Line add;
    add.text = std::string(key) + "=" + value;
    add.eol = "\r\n";
    Classify(add);
    size_t b, e;
    if (FindSection(section, b, e)) {
      size_t at = e;
      while (at > b + 1 && Trim(lines_[at - 1].text).empty()) --at;  // before trailing blank lines
      if (at == lines_.size() && !lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = "\r\n";
      lines_.insert(lines_.begin() + static_cast<long>(at), add);
      Split(at);
      return;
    }
    if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = "\r\n";
    Line head;
    head.text = std::string("[") + section + "]";
    head.eol = "\r\n";
    Classify(head);
    lines_.push_back(head);
    lines_.push_back(add);
    Split(lines_.size() - 1);
  }

  // Keys of one section set as Set sets them one after another. New keys
  // (none of the section's, none twice) whose values hold no line break but
  // perhaps a last LF (which Set splits into the key's line and a blank one)
  // go in one insert before the section's trailing blank lines, their blank
  // lines after them, as Set would leave them; any other run key by key.
  void SetAll(const char* section, const std::vector<std::pair<std::string, std::string>>& keys) {
    // Keys the section holds already take their values in place, found
    // through one index of the section instead of a search each (as Set
    // would: the spelling and place kept); the others follow as below.
    // Only when no value holds a line break, which Set would split.
    size_t b0 = 0, e0 = 0;
    if (keys.size() > 4 && FindSection(section, b0, e0)) {
      bool breaks = false;
      for (const auto& k : keys) breaks = breaks || k.second.find_first_of("\r\n") != std::string::npos;
      if (!breaks) {
        std::unordered_map<std::string, size_t> index;
        for (size_t i = b0 + 1; i < e0; ++i)
          if (lines_[i].kind == Line::kKey) index.emplace(Folded(lines_[i].name), i);
        std::vector<std::pair<std::string, std::string>> rest;
        for (const auto& k : keys) {
          auto at = index.find(Folded(k.first));
          if (at == index.end()) {
            rest.push_back(k);
            continue;
          }
          Line& l = lines_[at->second];
          l.text = l.name + "=" + k.second;
          Classify(l);
        }
        if (!rest.empty()) SetNew(section, rest);
        return;
      }
    }
    SetNew(section, keys);
  }

  void SetNew(const char* section, const std::vector<std::pair<std::string, std::string>>& keys) {
    size_t first = 0, b = 0, e = 0;
    if (!keys.empty() && !FindSection(section, b, e)) {
      Set(section, keys[0].first.c_str(), keys[0].second.c_str());
      first = 1;
    }
    std::vector<Line> added;
    size_t blanks = 0;
    bool plain = first >= keys.size() || FindSection(section, b, e);
    for (size_t i = first; plain && i < keys.size(); ++i) {
      const char* key = keys[i].first.c_str();
      std::string value = keys[i].second.c_str();
      const bool lastLf = !value.empty() && value.back() == '\n';
      if (lastLf) value.pop_back();
      if (value.find_first_of("\r\n") != std::string::npos || FindKey(section, key)) plain = false;
      const size_t length = std::strlen(key);
      for (size_t j = first; plain && j < i; ++j)
        if (MayEqual(keys[j].first.c_str(), key, length) && winpath::EqualNoCase(keys[j].first.c_str(), key)) plain = false;
      if (!plain) break;
      Line l;
      l.text = std::string(key) + "=" + value;
      l.eol = lastLf ? "\n" : "\r\n";
      Classify(l);
      if (l.kind != Line::kKey || l.name != key) plain = false;
      added.push_back(std::move(l));
      blanks += lastLf;
    }
    if (!plain) {
      for (size_t i = first; i < keys.size(); ++i) Set(section, keys[i].first.c_str(), keys[i].second.c_str());
      return;
    }
    if (added.empty()) return;
    size_t at = e;
    while (at > b + 1 && Trim(lines_[at - 1].text).empty()) --at;
    if (at == lines_.size() && !lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = "\r\n";
    Line blank;
    blank.eol = "\r\n";
    Classify(blank);
    added.insert(added.end(), blanks, blank);
    lines_.insert(lines_.begin() + static_cast<long>(at), std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
  }

 private:
  // Whether two names may be equal without regard to case: of one length,
  // and their last bytes alike but for ASCII case (a quick no for most keys
  // of a long section).
  // A key's name as the comparison without regard to ASCII case sees it.
  static std::string Folded(const std::string& name) {
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
      if (sjis::IsLead(out[i]) && i + 1 < out.size()) {
        ++i;
        continue;
      }
      out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    }
    return out;
  }
  static bool MayEqual(const std::string& name, const char* key, size_t length) {
    return MayEqual(name.c_str(), name.size(), key, length);
  }
  static bool MayEqual(const char* name, const char* key, size_t length) {
    return MayEqual(name, std::strlen(name), key, length);
  }
  static bool MayEqual(const char* name, size_t size, const char* key, size_t length) {
    if (size != length) return false;
    if (length == 0) return true;
    const unsigned char a = static_cast<unsigned char>(name[length - 1]), b = static_cast<unsigned char>(key[length - 1]);
    return a == b || ((a | 0x20) == (b | 0x20) && (a | 0x20) >= 'a' && (a | 0x20) <= 'z');
  }
  // A value holding line breaks makes several lines of the file: they are
  // taken apart here as reading the file again would, so that a second
  // change before the file is written sees the lines a later read sees.
  void Split(size_t i) {
    const Line& l = lines_[i];
    if (l.text.find_first_of("\r\n") == std::string::npos) return;
    Profile part;
    part.Parse(l.text + l.eol);
    lines_.erase(lines_.begin() + static_cast<long>(i));
    lines_.insert(lines_.begin() + static_cast<long>(i), part.lines_.begin(), part.lines_.end());
  }
  static bool Contains(const std::vector<std::string>& v, const std::string& s) {
    for (const std::string& x : v)
      if (winpath::EqualNoCase(x.c_str(), s.c_str())) return true;
    return false;
  }
  std::vector<Line> lines_;
};

const char* WinIniName() { return "win.ini"; }

// The Linux path of a profile file; "" when the name cannot be a path.
std::string ProfilePath(const char* file, bool& bare) {
  bare = !sjis::FindChar(file, '\\') && !std::strchr(file, '/') && !(file[0] && file[1] == ':');
  if (!bare) return winpath::LinuxOf(file);
  std::string folder = kernel::ConfigFolder();
  return winpath::LinuxOf((winpath::ToWindows(folder) + "\\" + file).c_str());
}

bool IsWinIni(const char* file, bool bare) { return bare && winpath::EqualNoCase(file, WinIniName()); }

// The files read last, parsed: a reader that asks key after key of one
// file parses it once, not once a key. An entry holds while the file has
// the identity, size and times it was read with; this process's own writes
// drop it at once.
struct ParsedFile {
  std::string path;
  bool winIni = false;
  bool missing = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
  std::shared_ptr<const Profile> profile;
};
std::mutex g_parsedMu;
std::vector<ParsedFile> g_parsed;  // newest last
constexpr size_t kParsedFiles = 8;
constexpr int64_t kSettled = 100000000;  // nanoseconds

bool SameFile(const ParsedFile& f, bool missing, const struct stat& st) {
  if (f.missing != missing) return false;
  if (missing) return true;
  return f.dev == st.st_dev && f.ino == st.st_ino && f.size == st.st_size &&
         f.mtime.tv_sec == st.st_mtim.tv_sec && f.mtime.tv_nsec == st.st_mtim.tv_nsec &&
         f.ctime.tv_sec == st.st_ctim.tv_sec && f.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

void Forget(const std::string& path) {
  std::lock_guard<std::mutex> g(g_parsedMu);
  for (size_t i = 0; i < g_parsed.size();)
    if (g_parsed[i].path == path)
      g_parsed.erase(g_parsed.begin() + static_cast<long>(i));
    else
      ++i;
}

// Reads the file (a missing one reads as empty, or as the built-in win.ini).
// The file is looked at before it is read, so that a change between the two
// only makes the next call read it again.
std::shared_ptr<const Profile> Load(const std::string& path, bool winIni) {
  struct stat st {};
  const bool missing = ::stat(path.c_str(), &st) != 0;
  {
    std::lock_guard<std::mutex> g(g_parsedMu);
    for (const ParsedFile& f : g_parsed)
      if (f.path == path && f.winIni == winIni && SameFile(f, missing, st)) return f.profile;
  }
  std::string bytes;
  if (!kernel::ReadWholeFile(path, bytes) && winIni && missing) bytes = kBuiltInWinIni;
  auto parsed = std::make_shared<Profile>();
  parsed->Parse(bytes);
  // A file changed moments ago may change again within the clock step of
  // its times, unseen: it is kept only once its last change has settled.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t age = (int64_t(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000 + (now.tv_nsec - st.st_mtim.tv_nsec);
  if (!missing && age < kSettled) return parsed;
  ParsedFile f;
  f.path = path;
  f.winIni = winIni;
  f.missing = missing;
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.size = st.st_size;
  f.mtime = st.st_mtim;
  f.ctime = st.st_ctim;
  f.profile = parsed;
  std::lock_guard<std::mutex> g(g_parsedMu);
  for (size_t i = 0; i < g_parsed.size(); ++i)
    if (g_parsed[i].path == path) {
      g_parsed.erase(g_parsed.begin() + static_cast<long>(i));
      break;
    }
  if (g_parsed.size() >= kParsedFiles) g_parsed.erase(g_parsed.begin());
  g_parsed.push_back(std::move(f));
  return parsed;
}

const Profile& EmptyProfile() {
  static const Profile empty;
  return empty;
}

DWORD CopyValue(const std::string& v, LPSTR buf, DWORD size) {
  if (v.size() < size) {
    std::memcpy(buf, v.data(), v.size());
    buf[v.size()] = '\0';
    return static_cast<DWORD>(v.size());
  }
  sjis::CopyBounded(buf, size, v.c_str(), v.size());
  return size - 1;
}

DWORD CopyList(const std::vector<std::string>& names, LPSTR buf, DWORD size) {
  std::string all;
  for (const std::string& n : names) {
    all += n;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    std::memcpy(buf, all.data(), all.size());
    buf[all.size()] = '\0';
    if (all.empty() && size >= 2) buf[1] = '\0';
    return static_cast<DWORD>(all.empty() ? 0 : all.size());
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  // Whole names while they fit, then as much of the next as fits on a
  // character boundary, then two NULs.
  size_t room = size - 2, used = 0;
  for (const std::string& n : names) {
    if (used + n.size() + 1 <= room) {
      std::memcpy(buf + used, n.c_str(), n.size() + 1);
      used += n.size() + 1;
      continue;
    }
    size_t cut = sjis::CutLength(n.c_str(), room - used);
    std::memcpy(buf + used, n.data(), cut);
    used += cut;
    break;
  }
  std::memset(buf + used, 0, size - used);
  return size - 2;
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

DWORD GetString(const char* section, const char* key, const char* def, LPSTR buf, DWORD size, const char* file) {
  if (!buf || size == 0) return 0;
  bool bare;
  std::string path = file && *file ? ProfilePath(file, bare) : std::string();
  std::shared_ptr<const Profile> held = path.empty() ? nullptr : Load(path, IsWinIni(file, bare));
  const Profile& p = held ? *held : EmptyProfile();
  if (!section) return CopyList(p.SectionNames(), buf, size);
  if (!key) return CopyList(p.Keys(section, false), buf, size);
  if (const Line* l = p.FindKey(section, key)) return CopyValue(Unquote(l->value), buf, size);
  std::string d = def ? def : "";
  while (!d.empty() && IsBlank(d.back())) d.pop_back();
  return CopyValue(d, buf, size);
}

UINT ParseInt(const std::string& s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  uint32_t v = 0;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    for (i += 2; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
      char c = s[i];
      v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
  } else {
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + static_cast<uint32_t>(s[i] - '0');
  }
  return neg ? 0u - v : v;
}

UINT GetInt(const char* section, const char* key, INT def, const char* file) {
  if (!section || !key || !file || !*file) return static_cast<UINT>(def);
  bool bare;
  std::string path = ProfilePath(file, bare);
  if (path.empty()) return static_cast<UINT>(def);
  std::shared_ptr<const Profile> p = Load(path, IsWinIni(file, bare));
  const Line* l = p->FindKey(section, key);
  if (!l) return static_cast<UINT>(def);
  return ParseInt(Unquote(l->value));
}

// Reads the file, applies the change and replaces the file when it changed.
template <class Change>
BOOL Rewrite(const char* file, Change change) {
  bool bare;
  std::string path = ProfilePath(file, bare);
  if (path.empty()) return kernel::Fail(ERROR_PATH_NOT_FOUND);
  if (bare && !kernel::MakeFolders(kernel::ConfigFolder())) return kernel::Fail(ERROR_PATH_NOT_FOUND);
  std::string before;
  bool exists = kernel::ReadWholeFile(path, before);
  Profile p;
  if (!exists && IsWinIni(file, bare)) before = kBuiltInWinIni;
  p.Parse(before);
  if (!change(p)) return TRUE;
  std::string after = p.Bytes();
  if (exists && after == before) return TRUE;
  Forget(path);
  if (!kernel::WriteFileAtomic(path, after)) {
    size_t slash = path.find_last_of('/');
    struct stat st;
    bool folder = slash == std::string::npos || ::stat(path.substr(0, slash ? slash : 1).c_str(), &st) == 0;
    return kernel::Fail(folder ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
  }
  return TRUE;
}

BOOL Write(const char* section, const char* key, const char* value, const char* file) {
  if (!section && !key && !value) return FALSE;  // a flush; nothing is cached
  if (!section || !file || !*file) return kernel::Fail(ERROR_INVALID_PARAMETER);
  return Rewrite(file, [&](Profile& p) {
    if (!key) return p.DeleteSection(section);
    if (!value) return p.DeleteKey(section, key);
    p.Set(section, key, value);
    return true;
  });
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file) {
  return GetString(section, key, def, buf, size, file);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file) { return GetInt(section, key, def, file); }

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return Write(section, key, value, file);
}

BOOL WritePrivateProfileKeys(LPCSTR section, const std::vector<std::pair<std::string, std::string>>& keys,
                             LPCSTR file) {
  if (!section || !file || !*file) return kernel::Fail(ERROR_INVALID_PARAMETER);
  if (keys.empty()) return TRUE;
  return Rewrite(file, [&](Profile& p) {
    p.SetAll(section, keys);
    return true;
  });
}

BOOL WritePrivateProfileSections(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>& sections,
    LPCSTR file) {
  if (!file || !*file) return kernel::Fail(ERROR_INVALID_PARAMETER);
  if (sections.empty()) return TRUE;
  return Rewrite(file, [&](Profile& p) {
    for (const auto& s : sections)
      if (!s.second.empty()) p.SetAll(s.first.c_str(), s.second);
    return true;
  });
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file) {
  if (!buf || size == 0) return 0;
  std::shared_ptr<const Profile> held;
  bool bare;
  if (section && file && *file) {
    std::string path = ProfilePath(file, bare);
    if (!path.empty()) held = Load(path, IsWinIni(file, bare));
  }
  const Profile& p = held ? *held : EmptyProfile();
  return CopyList(section ? p.Keys(section, true) : std::vector<std::string>(), buf, size);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buf, DWORD size, LPCSTR file) {
  return GetString(nullptr, nullptr, nullptr, buf, size, file);
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) {
  return GetString(section, key, def, buf, size, WinIniName());
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def) { return GetInt(section, key, def, WinIniName()); }

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) { return Write(section, key, value, WinIniName()); }

namespace profile_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  Profile p;
  p.Parse(std::string(reinterpret_cast<const char*>(data), size));
  char small[5], big[512];
  std::vector<std::string> sections = p.SectionNames();
  CopyList(sections, small, sizeof small);
  CopyList(sections, big, sizeof big);
  for (const std::string& s : sections) {
    std::vector<std::string> keys = p.Keys(s.c_str(), false);
    CopyList(keys, small, sizeof small);
    CopyList(p.Keys(s.c_str(), true), big, sizeof big);
    for (const std::string& k : keys)
      if (const Line* l = p.FindKey(s.c_str(), k.c_str())) {
        std::string v = Unquote(l->value);
        CopyValue(v, small, sizeof small);
        CopyValue(v, big, sizeof big);
        ParseInt(v);
      }
  }
  p.Set("fuzz", "key", "value");
  p.Bytes();
  return 0;
}

}  // namespace profile_fuzz
