/*
 * Serves the registry calls from a folder tree on disk. A call turns its HKEY into a folder path
 * through FolderOf; Walk goes down from there, matching child folders by name, and wraps the
 * folder it reaches in a new Key handle. Value calls read a folder's list through ReadValues,
 * which looks first at the lists waiting in a batch, then at a small cache, then at the file.
 * Changes work on a copy of the list and go through SaveValues, which writes the file or, inside a
 * RegistryBatch, parks the list until the outermost batch commits. Cache, parked lists and batch
 * depth share one mutex.
 */
#include "platform/kernel/registry.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/config.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/paths.h"

namespace {

// No key folder can take this name, because FolderName writes '%' as %25: a key called "%values"
// lies in "%25values".
const char kValuesFile[] = "%values";

// ---- Names in folder names and in the values file --------------------------

const char kHex[] = "0123456789ABCDEF";

// CP932 text -> UTF-8 with escapes: `esc` + two hex digits for the bytes that
// `special` names and for bytes that are no CP932 character.
template <class Special>
std::string EncodeText(const std::string& s, char esc, Special special) {
  std::string out;
  auto escape = [&](unsigned char b) {
    out += esc;
    if (esc == '\\') out += 'x';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Two-byte characters are taken whole, because a trail byte can equal '\' and must not be
    // escaped as one. A lead byte at the very end of the text falls through to the single-byte
    // branch and is escaped.
    if (sjis::IsLead(c) && i + 1 < s.size()) {
      std::string ch = s.substr(i, 2);
      std::string u = enc::Cp932ToUtf8(ch);
      // Some CP932 characters share one Unicode character, so a pair is written as UTF-8 only if
      // it converts back to the same two bytes; otherwise both bytes are escaped and the name
      // survives exactly.
      if (u != "?" && enc::Utf8ToCp932(u) == ch) {
        out += u;
      } else {
        escape(c);
        escape(static_cast<unsigned char>(s[i + 1]));
      }
      i += 2;
      continue;
    }
    if (c < 0x20 || c >= 0x7F || special(c, i)) {
      // Half-width katakana are single CP932 characters.
      std::string u = (c >= 0xA1 && c <= 0xDF) ? enc::Cp932ToUtf8(s.substr(i, 1)) : std::string();
      if (!u.empty() && u != "?" && !special(c, i))
        out += u;
      else
        escape(c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

// Takes both cases, since FormatValue writes dword digits in lower case and the other bytes in
// upper case; -1 marks a character that is no hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The reverse of EncodeText for `esc`; false on a broken escape.
bool DecodeText(const std::string& s, char esc, std::string& out) {
  out.clear();
  // Collects plain UTF-8 until the next escape. Escapes stand for raw CP932 bytes, so the run is
  // converted and appended before each of them, which keeps the order and keeps those bytes out of
  // the conversion.
  std::string run;
  auto flush = [&] {
    if (!run.empty()) out += enc::Utf8ToCp932(run);
    run.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != esc) {
      run += s[i];
      continue;
    }
    flush();
    size_t h = i + 1;
    if (esc == '\\') {
      if (h < s.size() && (s[h] == '\\' || s[h] == '"')) {
        out += s[h];
        i = h;
        continue;
      }
      if (h >= s.size() || s[h] != 'x') return false;
      ++h;
    }
    if (h + 2 > s.size()) return false;
    int a = HexDigit(s[h]), b = HexDigit(s[h + 1]);
    if (a < 0 || b < 0) return false;
    out += static_cast<char>(a * 16 + b);
    i = h + 1;
  }
  flush();
  return true;
}

// For example "a/b" becomes "a%2Fb" and ".x" becomes "%2Ex". Without the rule for the first dot,
// Children would skip the folder as a hidden one, and a key named ".." would lead to the parent
// folder.
std::string FolderName(const std::string& keyName) {
  return EncodeText(keyName, '%',
                    [](unsigned char c, size_t i) { return c == '%' || c == '/' || (i == 0 && c == '.'); });
}

bool KeyNameOfFolder(const std::string& folder, std::string& out) { return DecodeText(folder, '%', out); }

// Control characters leave as escapes too, so a text holding a line feed is written with \x0A and
// the value stays on one line.
std::string QuotedText(const std::string& s) {
  return "\"" + EncodeText(s, '\\', [](unsigned char c, size_t) { return c == '"' || c == '\\'; }) + "\"";
}

// ---- Values ----------------------------------------------------------------

struct Value {
  // When false, only raw counts: name and data may be half filled by the failed parse, so lookups
  // and enumeration test this flag first.
  bool parsed = false;
  std::string raw;  // a line that did not read as a value, kept as it is
  std::string name;
  DWORD type = REG_NONE;
  // The bytes as the caller gave them; a REG_DWORD holds its low byte first, and a REG_SZ keeps a
  // final NUL if one was passed.
  std::string data;
};

// Reads a quoted text at s[pos]; pos moves past it.
bool ReadQuoted(const std::string& s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  size_t i = pos + 1;
  std::string inner;
  for (; i < s.size() && s[i] != '"'; ++i) {
    // The backslash and the character after it are copied together, so an escaped quote does not
    // end the text. DecodeText resolves the escapes afterwards.
    if (s[i] == '\\' && i + 1 < s.size()) {
      inner += s[i];
      ++i;
    }
    inner += s[i];
  }
  if (i >= s.size()) return false;
  pos = i + 1;
  return DecodeText(inner, '\\', out);
}

// False means the line fits none of the three forms exactly, with trailing characters counting as
// a misfit; v is then partly filled and the caller falls back on the raw line.
bool ParseValue(const std::string& line, Value& v) {
  size_t pos = 0;
  if (!ReadQuoted(line, pos, v.name)) return false;
  if (pos >= line.size() || line[pos++] != '=') return false;
  std::string rest = line.substr(pos);
  if (rest.compare(0, 6, "dword:") == 0) {
    std::string hex = rest.substr(6);
    if (hex.size() != 8) return false;
    uint32_t x = 0;
    for (char c : hex) {
      int d = HexDigit(c);
      if (d < 0) return false;
      x = x * 16 + static_cast<uint32_t>(d);
    }
    v.type = REG_DWORD;
    v.data.assign(4, '\0');
    // Stores the low byte first: dword:00000102 gives the bytes 02 01 00 00.
    for (int i = 0; i < 4; ++i) v.data[static_cast<size_t>(i)] = static_cast<char>(x >> (8 * i));
    return true;
  }
  if (rest.compare(0, 3, "sz:") == 0) {
    size_t p = 3;
    if (!ReadQuoted(rest, p, v.data) || p != rest.size()) return false;
    v.type = REG_SZ;
    return true;
  }
  if (rest.compare(0, 4, "hex(") == 0) {
    size_t close = rest.find("):", 4);
    // Allows one to ten digits for the type, so the sum below cannot overflow 64 bits before it is
    // checked against the 32-bit limit.
    if (close == std::string::npos || close == 4 || close > 14) return false;
    uint64_t t = 0;
    for (size_t i = 4; i < close; ++i) {
      if (rest[i] < '0' || rest[i] > '9') return false;
      t = t * 10 + static_cast<uint64_t>(rest[i] - '0');
    }
    if (t > 0xFFFFFFFFu) return false;
    std::string hex = rest.substr(close + 2);
    // Two digits make a byte, so an odd count is refused; no digits at all is a valid empty value.
    if (hex.size() % 2) return false;
    v.data.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
      int a = HexDigit(hex[i]), b = HexDigit(hex[i + 1]);
      if (a < 0 || b < 0) return false;
      v.data += static_cast<char>(a * 16 + b);
    }
    v.type = static_cast<DWORD>(t);
    return true;
  }
  return false;
}

std::string FormatValue(const Value& v) {
  if (!v.parsed) return v.raw;
  std::string out = QuotedText(v.name) + "=";
  // The dword form can carry only four bytes. A REG_DWORD set with two bytes, 01 02, is written as
  // hex(4):0102 and so keeps its length.
  if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t x = 0;
    for (int i = 3; i >= 0; --i) x = x << 8 | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", x);
    return out + "dword:" + buf;
  }
  if (v.type == REG_SZ) return out + "sz:" + QuotedText(v.data);
  out += "hex(" + std::to_string(v.type) + "):";
  for (unsigned char c : v.data) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

void ParseValues(const std::string& bytes, std::vector<Value>& out) {
  out.clear();
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    std::string line = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? bytes.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines starting with ';' leave no entry, so the heading that WriteValues puts on top does not
    // pile up with each save.
    if (line.empty() || line[0] == ';') continue;
    Value v;
    v.parsed = ParseValue(line, v);
    if (!v.parsed) v.raw = line;
    out.push_back(std::move(v));
  }
}

// The values of the folders last read, each kept with the file's identity
// and time, so that an enumeration reads and parses its values file once
// and not once for every index. Another program's change gives the file a
// new identity or time; our own saves drop the entry.
struct CachedValues {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
  // Shared and constant: a caller may go on reading its list after the entry has been dropped or
  // replaced.
  std::shared_ptr<const std::vector<Value>> values;
};

// Guards Cache, Pending and g_batchDepth. The mutex is not recursive, so Forget, WriteValues,
// ReadValues and SaveValues must be called without holding it.
std::mutex& CacheLock() {
  static std::mutex mu;
  return mu;
}

std::map<std::string, CachedValues>& Cache() {
  static std::map<std::string, CachedValues> cache;
  return cache;
}

void Forget(const std::string& folder) {
  std::lock_guard<std::mutex> g(CacheLock());
  Cache().erase(folder);
}

// Values written inside a batch, by folder, not yet in their files; both
// under CacheLock.
int g_batchDepth = 0;
std::map<std::string, std::shared_ptr<const std::vector<Value>>>& Pending() {
  static std::map<std::string, std::shared_ptr<const std::vector<Value>>> pending;
  return pending;
}

// Replaces the whole file with the list in its order. The cache entry is dropped before the write
// and again after it, because another thread may read and cache the folder in between; this
// happens on failure too.
bool WriteValues(const std::string& folder, const std::vector<Value>& values) {
  std::string text = "; Tekuma registry values\n";
  for (const Value& v : values) text += FormatValue(v) + "\n";
  Forget(folder);
  bool ok = kernel::WriteFileAtomic(folder + "/" + kValuesFile, text);
  Forget(folder);
  return ok;
}

// The parsed values of a key (shared, not to be changed); null when the
// file exists but cannot be read. A key without a values file has none.
std::shared_ptr<const std::vector<Value>> ReadValues(const std::string& folder) {
  {
    // A list waiting in a batch wins over the file, which does not have those changes yet and may
    // not even exist.
    std::lock_guard<std::mutex> g(CacheLock());
    auto it = Pending().find(folder);
    if (it != Pending().end()) return it->second;
  }
  std::string file = folder + "/" + kValuesFile;
  struct stat st;
  // The file's identity is taken before its content. If the file is replaced between the two
  // steps, the entry carries the old identity and the next call reads again.
  if (::stat(file.c_str(), &st) != 0) return std::make_shared<const std::vector<Value>>();
  {
    std::lock_guard<std::mutex> g(CacheLock());
    auto it = Cache().find(folder);
    if (it != Cache().end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        it->second.size == st.st_size && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
      return it->second.values;
  }
  std::string bytes;
  if (!kernel::ReadWholeFile(file, bytes)) return nullptr;
  auto values = std::make_shared<std::vector<Value>>();
  ParseValues(bytes, *values);
  std::lock_guard<std::mutex> g(CacheLock());
  // Bounds the cache at 65 folders: the next new one empties it. That costs only another parse, as
  // lists in use are held by their readers.
  if (Cache().size() > 64) Cache().clear();
  CachedValues& c = Cache()[folder];
  c.dev = st.st_dev;
  c.ino = st.st_ino;
  c.size = st.st_size;
  c.mtime = st.st_mtim;
  c.values = values;
  return values;
}

// Gives the caller its own copy to change, since the list from ReadValues may be shared with the
// cache and other readers.
bool LoadValues(const std::string& folder, std::vector<Value>& out) {
  out.clear();
  std::shared_ptr<const std::vector<Value>> values = ReadValues(folder);
  if (!values) return false;
  out = *values;
  return true;
}

bool SaveValues(const std::string& folder, const std::vector<Value>& values) {
  {
    std::lock_guard<std::mutex> g(CacheLock());
    // The depth is global, so a batch opened by one thread also collects the writes of the others.
    // True here means parked, not written; a later write error shows only in Commit.
    if (g_batchDepth > 0) {
      Pending()[folder] = std::make_shared<const std::vector<Value>>(values);
      return true;
    }
  }
  return WriteValues(folder, values);
}

// The pointer leads into the vector and is good only until elements are added or removed.
Value* FindValue(std::vector<Value>& values, const char* name) {
  for (Value& v : values)
    if (v.parsed && winpath::EqualNoCase(v.name.c_str(), name)) return &v;
  return nullptr;
}

// ---- Keys ------------------------------------------------------------------

class Key : public kernel::Object {
 public:
  // Holds a path and no open descriptor, so the folder can vanish while the handle lives; FolderOf
  // checks for that on use.
  Key(std::string folder, REGSAM access) : folder_(std::move(folder)), access_(access) {}
  bool ClosedByCloseHandle() const override { return false; }
  const std::string& Folder() const { return folder_; }
  REGSAM Access() const { return access_; }

 private:
  std::string folder_;
  REGSAM access_;
};

const char* RootName(HKEY key) {
  switch (static_cast<uint32_t>(reinterpret_cast<intptr_t>(key))) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
  }
  return nullptr;
}

// The handle must be the sign-extended form of a root's 32-bit value. On a 64-bit system
// 0xFFFFFFFF80000001 is HKEY_CURRENT_USER, while 0x0000000080000001 is not, although RootName,
// which looks at the low half alone, would accept both.
bool IsPredefined(HKEY key) {
  intptr_t v = reinterpret_cast<intptr_t>(key);
  return v == static_cast<intptr_t>(static_cast<int32_t>(static_cast<uint32_t>(v))) && RootName(key) != nullptr;
}

bool IsFolder(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of a key handle; ERROR_SUCCESS or the error. Predefined roots
// are made on first use.
LONG FolderOf(HKEY key, REGSAM need, std::string& folder) {
  if (IsPredefined(key)) {
    folder = kernel::ConfigFolder() + "/registry/" + RootName(key);
    if (!kernel::MakeFolders(folder)) return static_cast<LONG>(ERROR_CANTOPEN);
    return ERROR_SUCCESS;
  }
  auto k = kernel::FindAs<Key>(reinterpret_cast<HANDLE>(key));
  if (!k) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  // Every bit of need must have been granted when the handle was opened; a need of 0 skips the
  // test. The predefined roots above have no access mask to check.
  if (need && (k->Access() & need) != need) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  if (!IsFolder(k->Folder())) return static_cast<LONG>(ERROR_KEY_DELETED);
  folder = k->Folder();
  return ERROR_SUCCESS;
}

// Both names are kept because a folder may be spelled otherwise than FolderName would write it:
// "%41bc" is the key "Abc", and paths must use the real folder name.
struct Child {
  std::string name;    // CP932 key name
  std::string folder;  // its folder name
};

std::vector<Child> Children(const std::string& folder) {
  std::vector<Child> v;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' || std::strcmp(e->d_name, kValuesFile) == 0) continue;  // temporaries too
      std::string full = folder + "/" + e->d_name;
      Child c;
      // Plain files and folders whose name has a broken escape are not keys and are left out.
      if (!IsFolder(full) || !KeyNameOfFolder(e->d_name, c.name)) continue;
      c.folder = e->d_name;
      v.push_back(std::move(c));
    }
    ::closedir(d);
  }
  auto upper = [](std::string s) {
    // Steps by whole characters, as a trail byte can lie in the range a to z: the pair 83 61 must
    // stay as it is and not turn into 83 41. A length of 0 counts as 1 so that the loop moves on
    // past a NUL.
    for (size_t i = 0; i < s.size(); i += sjis::CharLen(s.c_str() + i) ? sjis::CharLen(s.c_str() + i) : 1)
      if (s[i] >= 'a' && s[i] <= 'z') s[i] = static_cast<char>(s[i] - 'a' + 'A');
    return s;
  };
  std::sort(v.begin(), v.end(), [&](const Child& a, const Child& b) {
    std::string ua = upper(a.name), ub = upper(b.name);
    // Names that differ only in case are ordered by their bytes. readdir promises no order, and
    // enumeration lists the folder anew for each index, so the result must not depend on it.
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return v;
}

// Splits "a\b\c" into its names; false for an empty name inside or one too long.
bool SplitKeyPath(const char* path, std::vector<std::string>& out) {
  out.clear();
  // No path means no names, and Walk then stays at the key it started from.
  if (!path) return true;
  std::string cur;
  for (const char* p = path; *p; p = sjis::Next(p)) {
    size_t n = sjis::CharLen(p);
    if (n == 1 && *p == '\\') {
      // Leading backslashes and a single trailing one are ignored, but two in a row after a name
      // are an error. The loop goes by characters, so a trail byte equal to '\' does not split a
      // name.
      if (cur.empty() && !out.empty()) return false;
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.append(p, n);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  // The limit counts CP932 bytes, so a name of two-byte characters can have at most 127 of them.
  for (const std::string& s : out)
    if (s.size() > 255) return false;
  return true;
}

// An access mask of 0 is taken as KEY_ALL_ACCESS.
LONG NewHandle(const std::string& folder, REGSAM access, PHKEY result) {
  HANDLE h = kernel::Insert(std::make_shared<Key>(folder, access ? access : KEY_ALL_ACCESS));
  if (!h) return static_cast<LONG>(ERROR_NOT_ENOUGH_MEMORY);
  *result = reinterpret_cast<HKEY>(h);
  return ERROR_SUCCESS;
}

// Shared by the open and create calls. The result is set to null before anything else can fail.
// Keys made before a later step fails stay in place.
LONG Walk(HKEY key, LPCSTR subKey, bool create, REGSAM access, PHKEY result, LPDWORD disposition) {
  if (!result) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  std::string folder;
  LONG err = FolderOf(key, 0, folder);
  if (err != ERROR_SUCCESS) return err;
  std::vector<std::string> names;
  if (!SplitKeyPath(subKey, names)) return static_cast<LONG>(ERROR_BADKEY);
  bool created = false;
  for (const std::string& n : names) {
    std::string next;
    for (const Child& c : Children(folder))
      if (winpath::EqualNoCase(c.name.c_str(), n.c_str())) {
        next = folder + "/" + c.folder;
        break;
      }
    if (next.empty()) {
      if (!create) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
      next = folder + "/" + FolderName(n);
      // If another program makes the folder first, mkdir fails but the folder is there, and the
      // walk goes on. Mode 0700 keeps the key to the user.
      if (::mkdir(next.c_str(), 0700) != 0 && !IsFolder(next)) return static_cast<LONG>(ERROR_CANTWRITE);
      created = true;
    }
    folder = next;
  }
  // Whatever lies below a new key is new as well, so one flag for the whole path also tells the
  // state of the last key.
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return NewHandle(folder, access, result);
}

// A null name and an empty one mean the same value, the key's unnamed one.
const char* ValueName(LPCSTR name) { return name ? name : ""; }

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return Walk(key, subKey, false, access, result, nullptr);
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return Walk(key, subKey, false, KEY_ALL_ACCESS, result, nullptr);
}

// The reserved, class, options and security arguments are not used, so a key asked for as
// REG_OPTION_VOLATILE is stored on disk like the others.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, SECURITY_ATTRIBUTES*, PHKEY result,
                     LPDWORD disposition) {
  return Walk(key, subKey, true, access, result, disposition);
}

LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return Walk(key, subKey, true, KEY_ALL_ACCESS, result, nullptr);
}

LONG RegCloseKey(HKEY key) {
  // The roots are constants with no entry in the handle table, so closing one does nothing and
  // succeeds.
  if (IsPredefined(key)) return ERROR_SUCCESS;
  if (!kernel::FindAs<Key>(reinterpret_cast<HANDLE>(key))) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  kernel::Remove(reinterpret_cast<HANDLE>(key));
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  if (std::strlen(ValueName(name)) > 16383) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  std::string folder;
  LONG err = FolderOf(key, KEY_SET_VALUE, folder);
  if (err != ERROR_SUCCESS) return err;
  std::vector<Value> values;
  // Stops when the present list cannot be read; saving from an empty list would wipe the key's
  // other values.
  if (!LoadValues(folder, values)) return static_cast<LONG>(ERROR_CANTREAD);
  Value* v = FindValue(values, ValueName(name));
  // A new value goes to the end, which gives RegEnumValueA its order. An existing one keeps its
  // place and the spelling of its name.
  if (!v) {
    values.emplace_back();
    v = &values.back();
    v->parsed = true;
    v->name = ValueName(name);
  }
  v->type = type;
  v->data.assign(reinterpret_cast<const char*>(data), size);
  if (!SaveValues(folder, values)) return static_cast<LONG>(ERROR_CANTWRITE);
  return ERROR_SUCCESS;
}

namespace {
// The type is stored even when the data do not fit. For six bytes of data and *size 4, *size
// becomes 6, nothing is copied and ERROR_MORE_DATA is returned; with both data and size null only
// the type is told.
LONG CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  if (type) *type = v.type;
  DWORD need = static_cast<DWORD>(v.data.size());
  if (!size) return ERROR_SUCCESS;
  if (data) {
    if (*size < need) {
      *size = need;
      return static_cast<LONG>(ERROR_MORE_DATA);
    }
    if (need) std::memcpy(data, v.data.data(), need);
  }
  *size = need;
  return ERROR_SUCCESS;
}
}  // namespace

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::string folder;
  LONG err = FolderOf(key, KEY_QUERY_VALUE, folder);
  if (err != ERROR_SUCCESS) return err;
  // Reads the shared list without copying it; the pointer keeps it alive until CopyData is done.
  std::shared_ptr<const std::vector<Value>> values = ReadValues(folder);
  if (!values) return static_cast<LONG>(ERROR_CANTREAD);
  for (const Value& v : *values)
    if (v.parsed && winpath::EqualNoCase(v.name.c_str(), ValueName(name))) return CopyData(v, type, data, size);
  return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  std::string folder;
  LONG err = FolderOf(key, KEY_SET_VALUE, folder);
  if (err != ERROR_SUCCESS) return err;
  std::vector<Value> values;
  if (!LoadValues(folder, values)) return static_cast<LONG>(ERROR_CANTREAD);
  Value* v = FindValue(values, ValueName(name));
  if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  // Later values move down by one index, which matters to a caller that deletes while it
  // enumerates.
  values.erase(values.begin() + (v - values.data()));
  if (!SaveValues(folder, values)) return static_cast<LONG>(ERROR_CANTWRITE);
  return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  // Walk would take an empty path as the key itself, so it is refused before the walk.
  if (!subKey || !*subKey) return static_cast<LONG>(ERROR_BADKEY);
  HKEY h;
  LONG err = Walk(key, subKey, false, KEY_ALL_ACCESS, &h, nullptr);
  if (err != ERROR_SUCCESS) return err;
  std::string folder = kernel::FindAs<Key>(reinterpret_cast<HANDLE>(h))->Folder();
  RegCloseKey(h);
  // Tested before anything is removed, so a key refused for its subkeys keeps its values.
  if (!Children(folder).empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  std::string values = folder + "/" + kValuesFile;
  {
    std::lock_guard<std::mutex> g(CacheLock());
    // Without this, a key made again under the same name within the batch would show the old
    // values, and Commit would write them to its file.
    Pending().erase(folder);
  }
  // A key that never had a value has no such file, so ENOENT is no error.
  if (::unlink(values.c_str()) != 0 && errno != ENOENT) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  if (::rmdir(folder.c_str()) != 0) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  return ERROR_SUCCESS;
}

namespace {
LONG CopyName(const std::string& n, LPSTR name, LPDWORD nameSize) {
  if (!name || !nameSize) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
  // The size passed in counts the NUL and the length given back does not: "abc" needs 4 and sets
  // *nameSize to 3.
  if (n.size() + 1 > *nameSize) {
    // Win32 does not tell the length needed here.
    return static_cast<LONG>(ERROR_MORE_DATA);
  }
  std::memcpy(name, n.c_str(), n.size() + 1);
  *nameSize = static_cast<DWORD>(n.size());
  return ERROR_SUCCESS;
}
}  // namespace

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  std::string folder;
  LONG err = FolderOf(key, KEY_QUERY_VALUE, folder);
  if (err != ERROR_SUCCESS) return err;
  std::shared_ptr<const std::vector<Value>> values = ReadValues(folder);
  if (!values) return static_cast<LONG>(ERROR_CANTREAD);
  const Value* found = nullptr;
  DWORD seen = 0;
  // Lines that did not read as values take no index, so callers see consecutive numbers without
  // gaps.
  for (const Value& v : *values)
    if (v.parsed && seen++ == index) {
      found = &v;
      break;
    }
  if (!found) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
  const Value& v = *found;
  // The name is copied before the data. If the data then do not fit, *nameSize already holds the
  // name's length, and the caller must set it to the buffer's size again before retrying.
  err = CopyName(v.name, name, nameSize);
  if (err != ERROR_SUCCESS) return err;
  return CopyData(v, type, data, dataSize);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                   FILETIME* lastWrite) {
  std::string folder;
  LONG err = FolderOf(key, KEY_ENUMERATE_SUB_KEYS, folder);
  if (err != ERROR_SUCCESS) return err;
  // Lists the folder anew on every call, so a subkey made or deleted between two calls shifts the
  // indexes after it.
  std::vector<Child> children = Children(folder);
  if (index >= children.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
  err = CopyName(children[index].name, name, nameSize);
  if (err != ERROR_SUCCESS) return err;
  // Keys store no class, so an empty one is reported. The NUL goes in first, while *classSize
  // still holds the buffer's size.
  if (keyClass && classSize && *classSize) keyClass[0] = '\0';
  if (classSize) *classSize = 0;
  // FILETIME counts 100 ns steps from 1601, and 11644473600 seconds lie between that and the Unix
  // epoch: an st_mtime of 0 gives 116444736000000000. The time is that of the subkey's folder, in
  // whole seconds, or 0 if stat fails.
  if (lastWrite) {
    struct stat st;
    uint64_t t = 0;
    if (::stat((folder + "/" + children[index].folder).c_str(), &st) == 0)
      t = (static_cast<uint64_t>(st.st_mtime) + 11644473600ull) * 10000000ull;
    lastWrite->dwLowDateTime = static_cast<DWORD>(t);
    lastWrite->dwHighDateTime = static_cast<DWORD>(t >> 32);
  }
  return ERROR_SUCCESS;
}

LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
  // RegEnumKeyExA writes the name's length back through the pointer; here it lands in a local copy
  // and is dropped.
  DWORD n = nameSize;
  return RegEnumKeyExA(key, index, name, &n, nullptr, nullptr, nullptr, nullptr);
}

// Only checks the handle, though for a root this also makes its folder. Values parked by an open
// batch stay parked.
LONG RegFlushKey(HKEY key) {
  std::string folder;
  return FolderOf(key, 0, folder);
}

namespace kernel {

RegistryBatch::RegistryBatch() {
  std::lock_guard<std::mutex> g(CacheLock());
  ++g_batchDepth;
}

// A write error is lost here, so a caller that needs to know calls Commit itself.
RegistryBatch::~RegistryBatch() { Commit(); }

bool RegistryBatch::Commit() {
  // The flag keeps the destructor, or a second call, from lowering the depth again after an early
  // Commit.
  if (!m_open) return true;
  m_open = false;
  std::map<std::string, std::shared_ptr<const std::vector<Value>>> due;
  {
    std::lock_guard<std::mutex> g(CacheLock());
    // An inner batch returns true with nothing written; the outermost one writes for all of them.
    if (--g_batchDepth > 0) return true;
    // The lists are taken out under the lock and written after it is released, because WriteValues
    // takes the same lock through Forget.
    due.swap(Pending());
  }
  bool ok = true;
  // A folder that has vanished meanwhile is skipped and does not count as a failure; a failed
  // write does not stop the rest.
  for (const auto& [folder, values] : due)
    if (IsFolder(folder) && !WriteValues(folder, *values)) ok = false;
  return ok;
}

}  // namespace kernel

namespace registry_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  std::vector<Value> values;
  ParseValues(std::string(reinterpret_cast<const char*>(data), size), values);
  // Four bytes hold a dword but not longer data, so both the copying path and the ERROR_MORE_DATA
  // path of CopyData are reached. No file is touched.
  uint8_t small[4];
  for (const Value& v : values) {
    DWORD type = 0, n = sizeof small;
    CopyData(v, &type, small, &n);
    FormatValue(v);
  }
  return 0;
}

}  // namespace registry_fuzz
