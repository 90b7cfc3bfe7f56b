/*
 * Translates CP932 Windows paths to UTF-8 Linux paths and back. FullPath makes a path absolute by
 * text alone; ToLinux then puts the drive's folder in front and walks the components on disk to
 * find names spelled in another case. ToWindows goes the other way, and through CurrentDirectory
 * it supplies the base for FullPath's relative paths. Both directions ask DriveFolder, whose
 * settings are shared under driveMutex. Failures come back as Win32 error codes or empty text; the
 * last error is not set here.
 */
#include "platform/kernel/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/kernel/lasterror.h"

namespace winpath {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::mutex driveMutex;
std::array<std::string, 26> driveSetting;  // "" = not set here

// A Linux folder without its trailing slashes ("/" stays "/").
std::string TrimSlashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// ASCII-case-insensitive equality of UTF-8 names: every byte of a multi-byte
// UTF-8 character is 0x80 or above, so folding A-Z alone is safe.
bool EqualFoldUtf8(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = Upper(*a), y = Upper(*b);
    if (x != y) return false;
    if (!x) return true;
  }
}

// The entry of `dir` that equals `name` without regard to case; the first in
// byte order when several do.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (!EqualFoldUtf8(e->d_name, name.c_str())) continue;
    // readdir gives entries in no fixed order, so the smallest name is kept to make the result
    // repeatable: of "Readme" and "README" the second wins.
    if (!any || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
    any = true;
  }
  closedir(d);
  return any;
}

bool HasWildcard(const std::string& s) {
  for (const char* p = s.c_str(); *p; p = sjis::Next(p))
    if (*p == '*' || *p == '?') return true;
  return false;
}

// Names may not hold <>:"|?* or control characters (trail bytes excepted).
bool ValidName(const std::string& s, bool allowWildcards) {
  for (const char* p = s.c_str(); *p; p = sjis::Next(p)) {
    // '|' has the value 0x7C, which is also a valid trail byte, as in 0x83 0x7C; without this step
    // such names would be refused.
    if (sjis::CharLen(p) == 2) continue;
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || std::strchr("<>:\"|", c)) return false;
    if ((c == '*' || c == '?') && !allowWildcards) return false;
  }
  return true;
}

// stat follows links, so a link to a folder counts as a folder.
bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the text's last character is a separator (not a trail byte 0x5C).
bool EndsWithSep(const char* s) {
  const char* lastChar = nullptr;
  for (const char* p = s; *p; p = sjis::Next(p)) lastChar = p;
  return lastChar && sjis::CharLen(lastChar) == 1 && IsSep(*lastChar);
}

// The current directory as a drive letter and the components below its root.
void CurrentParts(char& drive, std::vector<std::string>& parts) {
  std::string cwd = CurrentDirectory();
  // Relies on CurrentDirectory giving a drive letter and a colon even when it fails.
  drive = Upper(cwd[0]);
  parts = Split(cwd.c_str() + 2);
}

}  // namespace

// A folder given to SetDriveFolder goes before the environment variable, and C: is fixed to "/".
// The empty text means that there is no such drive.
std::string DriveFolder(char letter) {
  letter = Upper(letter);
  if (letter == 'C') return "/";
  if (letter < 'A' || letter > 'Z') return "";
  {
    std::lock_guard<std::mutex> lock(driveMutex);
    const std::string& set = driveSetting[letter - 'A'];
    // The copy for the caller is made while the lock is still held.
    if (!set.empty()) return set;
  }
  char var[] = "TEKUMA_DRIVE_X";
  var[sizeof var - 2] = letter;
  const char* env = std::getenv(var);
  if (!env || env[0] != '/') return "";
  return TrimSlashes(env);
}

// Null or empty text takes the setting back, so that the environment variable counts again.
// Relative folders are refused.
bool SetDriveFolder(char letter, const char* linuxFolder) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z' || letter == 'C') return false;
  if (linuxFolder && *linuxFolder && linuxFolder[0] != '/') return false;
  std::lock_guard<std::mutex> lock(driveMutex);
  driveSetting[letter - 'A'] = (linuxFolder && *linuxFolder) ? TrimSlashes(linuxFolder) : std::string();
  return true;
}

// Empty components vanish, but "." and ".." stay for the caller: "\a\\b/.." gives a, b and "..".
// Null gives an empty list.
std::vector<std::string> Split(const char* path) {
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = path ? path : ""; *p;) {
    size_t n = sjis::CharLen(p);
    if (n == 1 && IsSep(*p)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.append(p, n);
    }
    p += n;
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

bool EqualNoCase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  while (*a && *b) {
    size_t la = sjis::CharLen(a), lb = sjis::CharLen(b);
    if (la != lb) return false;
    // Two-byte characters must match exactly; folding a trail byte 0x61 to 0x41 would make
    // different characters equal.
    if (la == 1 ? Upper(*a) != Upper(*b) : std::memcmp(a, b, 2) != 0) return false;
    a += la;
    b += lb;
  }
  return !*a && !*b;
}

namespace {

bool CharEqual(const char* p, size_t pl, const char* n, size_t nl) {
  if (pl != nl) return false;
  return pl == 1 ? Upper(*p) == Upper(*n) : std::memcmp(p, n, pl) == 0;
}

// Remembers the last '*' alone and, on a mismatch, lets it take one more character. With "*ab" on
// "aab" the star first takes nothing, 'b' fails against the second 'a', the star takes the first
// 'a', and the rest matches.
bool Glob(const char* p, const char* n) {
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*n) {
    if (*p == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    size_t pl = sjis::CharLen(p), nl = sjis::CharLen(n);
    if (*p && ((pl == 1 && *p == '?') || CharEqual(p, pl, n, nl))) {
      p += pl;
      n += nl;
      continue;
    }
    if (starP) {
      p = starP;
      starN += sjis::CharLen(starN);
      n = starN;
      continue;
    }
    return false;
  }
  while (*p == '*') ++p;
  return !*p;
}

bool HasDot(const char* n) { return sjis::FindChar(n, '.') != nullptr; }

}  // namespace

// "foo.*" takes "foo.txt" by the plain match and "foo" by the second try without the ending. "*."
// takes "readme" but not "a.txt".
bool MatchPattern(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  std::string pat = pattern;
  size_t len = pat.size();
  // A trailing ".*" also takes names without an extension ("*.*" takes all).
  if (len >= 2 && pat.compare(len - 2, 2, ".*") == 0 && sjis::CutLength(pattern, len - 2) == len - 2) {
    if (Glob(pattern, name)) return true;
    return !HasDot(name) && Glob(pat.substr(0, len - 2).c_str(), name);
  }
  // A trailing '.' asks for names without an extension.
  if (len >= 1 && pat.back() == '.' && pat != "." && pat != ".." && sjis::CutLength(pattern, len - 1) == len - 1)
    return (!HasDot(name) || !std::strcmp(name, ".") || !std::strcmp(name, "..")) &&
           Glob(pat.substr(0, len - 1).c_str(), name);
  return Glob(pattern, name);
}

DWORD FullPath(const char* path, std::string& out, bool keepTrailing, bool allowWildcards) {
  if (!path) return ERROR_INVALID_PARAMETER;
  if (!*path) return ERROR_INVALID_NAME;
  const char* p = path;
  // Two leading separators would name a network share or device, for which there is no drive
  // folder.
  if (IsSep(p[0]) && IsSep(p[1])) return ERROR_BAD_PATHNAME;
  char drive;
  std::vector<std::string> parts;
  if (IsLetter(p[0]) && p[1] == ':') {
    drive = Upper(p[0]);
    p += 2;
    if (!IsSep(*p)) {
      // "D:name" is relative to the current directory when it lies on D:.
      char curDrive;
      std::vector<std::string> cur;
      CurrentParts(curDrive, cur);
      if (curDrive == drive) parts = cur;
    }
  } else if (IsSep(*p)) {
    // A path from the root takes just the drive of the current directory; its folders are dropped.
    std::vector<std::string> cur;
    CurrentParts(drive, cur);
  } else {
    CurrentParts(drive, parts);
  }
  std::vector<std::string> rel = Split(p);
  bool trailing = EndsWithSep(path);
  for (size_t i = 0; i < rel.size(); ++i) {
    std::string c = rel[i];
    if (c == ".") continue;
    if (c == "..") {
      // At the root ".." has nothing to remove and is ignored.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    bool last = i + 1 == rel.size();
    if (last && allowWildcards && HasWildcard(c)) {
      // A pattern keeps its dots: "*." asks for names without an extension.
    } else if (last && !trailing) {
      // The last name loses its trailing dots and spaces.
      while (!c.empty() && (c.back() == '.' || c.back() == ' ')) c.pop_back();
    } else if (c.size() >= 2 && c.back() == '.' && c[c.size() - 2] != '.') {
      c.pop_back();  // one trailing dot of a folder name goes
    }
    // A last name made of dots alone, such as "...", has been trimmed to nothing and adds no
    // component.
    if (c.empty()) continue;
    if (!ValidName(c, allowWildcards && last)) return ERROR_INVALID_NAME;
    parts.push_back(c);
  }
  out.assign(1, drive);
  out += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  if (keepTrailing && trailing && !parts.empty()) out += '\\';
  return 0;
}

// Fills out even when the file is missing, so that callers can create it. "C:\Data\NEW.txt" with
// just /data on disk gives path "/data/NEW.txt", parent "/data", exists false and parentExists
// true.
DWORD ToLinux(const char* path, LinuxPath& out, bool allowWildcards) {
  out = LinuxPath();
  std::string full;
  if (DWORD e = FullPath(path, full, false, allowWildcards)) return e;
  std::string root = DriveFolder(full[0]);
  if (root.empty()) return ERROR_PATH_NOT_FOUND;
  std::vector<std::string> parts = Split(full.c_str() + 2);
  std::string cur = root;
  bool missing = false;
  out.isRoot = parts.empty();
  out.parent = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = enc::Cp932ToUtf8(parts[i]);
    // The round trip refuses a name that would not come back as the same bytes.
    if (enc::Utf8ToCp932(name) != parts[i]) return ERROR_INVALID_NAME;
    bool last = i + 1 == parts.size();
    if (last) {
      out.parent = cur;
      out.spelled = name;
    }
    // After the first missing component the rest is joined as given, with no more lookups. A
    // pattern in the last place is not looked up either and counts as missing.
    if (!missing && !(last && HasWildcard(parts[i]))) {
      struct stat st;
      std::string found;
      // The exact spelling goes first, so it beats names that differ in case and saves reading the
      // folder. lstat also lets a link with a missing target count as existing.
      if (lstat(Join(cur, name).c_str(), &st) != 0) {
        if (FindNoCase(cur, name, found))
          name = found;
        else
          missing = true;
      }
    } else {
      missing = true;
    }
    cur = Join(cur, name);
    if (last) out.name = name;
  }
  out.path = cur;
  out.exists = !missing;
  out.parentExists = IsDir(out.parent);
  if (out.isRoot) out.parentExists = true;
  return 0;
}

std::string LinuxOf(const char* path) {
  LinuxPath lp;
  return ToLinux(path, lp) ? std::string() : lp.path;
}

// Turns CP932 text into UTF-8 and replaces the Windows paths in it: "see C:\tmp\a.txt." becomes
// "see /tmp/a.txt.", with the last full stop copied as ordinary text. A path that cannot be
// translated is shown as it stands.
std::string ForTerminal(const std::string& text) {
  std::string out;
  size_t i = 0, n = text.size();
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  bool afterWord = false;  // the character before i is a letter, digit or '_'
  while (i < n) {
    unsigned char c = (unsigned char)text[i];
    // A letter that ends a longer word is not taken for a drive, so "abc:\x" stays text.
    bool starts = !afterWord && letter(text[i]) && i + 2 < n && text[i + 1] == ':' && text[i + 2] == '\\';
    if (starts) {  // i is always at a character's first byte
      size_t end = i + 3;
      while (end < n) {
        unsigned char e = (unsigned char)text[end];
        if (e <= ' ' || e == '"' || e == '\'' || e == '<' || e == '>' || e == '|' || e == '(' || e == ')' || e == '[' ||
            e == ']')
          break;
        if (sjis::IsLead((char)e)) {
          if (e == 0x81) break;  // full-width space, punctuation and brackets
          end += end + 1 < n ? 2 : 1;
          continue;
        }
        end++;
      }
      // A sentence's full stop or comma after the path is not part of it.
      while (end > i + 3 && (text[end - 1] == '.' || text[end - 1] == ',')) end--;
      std::string win = text.substr(i, end - i);
      std::string linux = LinuxOf(win.c_str());
      out += linux.empty() ? enc::Cp932ToUtf8(win) : linux;
      i = end;
      afterWord = false;
      continue;
    }
    size_t len = sjis::IsLead((char)c) && i + 1 < n ? 2 : 1;
    afterWord = len == 1 && (std::isalnum(c) || c == '_');
    out += enc::Cp932ToUtf8(text.substr(i, len));
    i += len;
  }
  return out;
}

std::string ToWindows(const std::string& linuxPath) {
  std::string abs = linuxPath;
  if (abs.empty() || abs[0] != '/') {
    char buf[4096];
    std::string cwd = getcwd(buf, sizeof buf) ? buf : "/";
    abs = Join(cwd, abs);
  }
  // Lexical clean-up: no empty, "." or ".." components.
  std::vector<std::string> comps;
  size_t i = 0;
  while (i < abs.size()) {
    size_t j = abs.find('/', i);
    if (j == std::string::npos) j = abs.size();
    std::string c = abs.substr(i, j - i);
    if (c == "..") {
      if (!comps.empty()) comps.pop_back();
    } else if (!c.empty() && c != ".") {
      comps.push_back(c);
    }
    i = j + 1;
  }
  std::string clean = "/";
  for (size_t k = 0; k < comps.size(); ++k) clean += (k ? "/" : "") + comps[k];

  char drive = 'C';
  size_t skip = 0;
  for (char l = 'A'; l <= 'Z'; ++l) {
    if (l == 'C') continue;
    std::string f = DriveFolder(l);
    if (f.empty() || f == "/") continue;
    // The folder must end at a component, so /mnt/data does not claim /mnt/data2, and the longest
    // match wins. With D: at /mnt/data, "/mnt/data/x" skips 9 bytes and gives "D:\x".
    if ((clean == f || (clean.compare(0, f.size(), f) == 0 && clean[f.size()] == '/')) && f.size() > skip) {
      drive = l;
      skip = f.size();
    }
  }
  std::string rest = enc::Utf8ToCp932(clean.substr(skip));
  std::string out(1, drive);
  out += ':';
  // No CP932 trail byte equals '/', so going byte by byte cannot damage a character.
  for (char c : rest) out += (c == '/') ? '\\' : c;
  // The path was the drive's folder itself, and a bare "D:" would not mean its root.
  if (out.size() == 2) out += '\\';
  return out;
}

std::string CurrentDirectory() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return "C:\\";
  return ToWindows(buf);
}

// chdir acts on the whole process, and the current drive follows from the folder it sets; no
// folder is kept per drive.
DWORD SetCurrentDirectory(const char* path) {
  LinuxPath lp;
  if (DWORD e = ToLinux(path, lp)) return e;
  if (!lp.exists) return lp.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  if (!IsDir(lp.path)) return ERROR_DIRECTORY;
  if (chdir(lp.path.c_str()) != 0) return kernel::ErrorFromErrno(errno);
  return 0;
}

// Success returns the length without the NUL, a null or short buffer the size needed with it:
// "C:\" gives 3 with size 4, but 4 with size 3, and the buffer is then untouched.
DWORD CopyOut(const std::string& s, char* buf, DWORD size) {
  DWORD len = static_cast<DWORD>(s.size());
  if (buf && size > len) {
    std::memcpy(buf, s.data(), len);
    buf[len] = '\0';
    return len;
  }
  return len + 1;
}

}  // namespace winpath
