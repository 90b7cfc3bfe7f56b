#include "core/commands/urllist.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/api/hooks.h"
#include "core/api/objects.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/classlib/app.h"
#include "platform/base/encoding.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/save.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/menu.h"
#include "platform/user/shellexec.h"
#include "tools/fuzz/fuzz.h"

namespace {

const char kRoot[] = "Root:1";
const char kLinkMark[] = ",URL:";
const char kMenuTitle[] = "ｲﾝﾀｰﾈｯﾄDB(&U)";
constexpr DWORD kValueMax = 256;

bool Exists(const std::string& linux) {
  struct stat st;
  return stat(linux.c_str(), &st) == 0;
}

// Every key of a section in file order, however many there are (a list cut
// short could hide the largest key and make an added link overwrite one).
// Read from the section's "key=value" lines, so that an empty key is one
// more entry and does not end the list as it would end a list of names.
std::vector<std::string> Keys(const char* section, const std::string& file) {
  std::vector<char> buf(1024);
  for (;;) {
    DWORD n = GetPrivateProfileSectionA(section, buf.data(), DWORD(buf.size()), file.c_str());
    if (n + 2 < buf.size() || buf.size() >= (1u << 24)) break;
    buf.resize(buf.size() * 4);
  }
  std::vector<std::string> keys;
  // '=' is never the second byte of a double-byte character.
  for (const char* p = buf.data(); *p; p += std::strlen(p) + 1) {
    std::string key(p, std::strcspn(p, "="));
    bool seen = false;  // the first of duplicate keys is the one read
    for (const std::string& k : keys) seen = seen || winpath::EqualNoCase(k.c_str(), key.c_str());
    if (!seen) keys.push_back(key);
  }
  return keys;
}

// The key of a new entry among these: after the largest number, or when that
// is the largest there can be, the first number no key has; never one of them.
std::string NewKey(const std::vector<std::string>& keys) {
  int64_t largest = 0;
  for (const std::string& key : keys) {
    int64_t v = 0;
    for (const char* p = key.c_str(); *p >= '0' && *p <= '9'; ++p) {
      int d = *p - '0';
      v = v > (INT64_MAX - d) / 10 ? INT64_MAX : v * 10 + d;
    }
    largest = std::max(largest, v);
  }
  int64_t next = largest < INT64_MAX ? largest + 1 : 1;
  for (;; ++next) {
    std::string text = std::to_string(next);
    if (std::find(keys.begin(), keys.end(), text) == keys.end()) return text;
  }
}

std::string Value(const char* section, const std::string& key, const std::string& file) {
  char buf[kValueMax] = "";
  GetPrivateProfileStringA(section, key.c_str(), "", buf, sizeof buf, file.c_str());
  return buf;
}

// The path's components between "&&" ('&' is never the second byte of a
// double-byte character).
std::vector<std::string> Components(const char* path) {
  std::vector<std::string> out;
  const char* p = path;
  for (;;) {
    const char* amp = std::strstr(p, "&&");
    if (!amp) {
      out.emplace_back(p);
      return out;
    }
    out.emplace_back(p, amp);
    p = amp + 2;
  }
}

bool HasControl(const char* s) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
    if (*p < 0x20 || *p == 0x7F) return true;
  return false;
}

bool StartsNoCase(const char* s, const char* prefix) {
  for (; *prefix; ++s, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*s)) != *prefix) return false;
  return true;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of a file address ("file:///p" or "file://localhost/p"),
// percent escapes decoded; empty when it is not a local absolute path.
std::string FilePathOf(const char* address) {
  const char* p = address + 7;  // after "file://"
  if (StartsNoCase(p, "localhost/")) p += 9;
  if (*p != '/') return "";
  std::string out;
  for (; *p; ++p) {
    if (*p == '%') {
      int hi = Hex(p[1]), lo = hi < 0 ? -1 : Hex(p[2]);
      if (lo < 0) return "";
      char c = static_cast<char>(hi * 16 + lo);
      if (c == '\0') return "";
      out += c;
      p += 2;
    } else if (*p == '?' || *p == '#') {
      break;
    } else {
      out += *p;
    }
  }
  return out;
}

// The first system attribute of the object with that name and a value.
std::string SystemAttr(long object, const char* name) {
  int n = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  if (CLI_GetObjectSystemAttr(object, &n, &attrs) != 0 || !attrs) return "";
  for (int i = 0; i < n; ++i)
    if (std::strcmp(attrs[i].Name, name) == 0 && attrs[i].Value[0]) return attrs[i].Value;
  return "";
}

long FirstSelectedObject() {
  if (CLI_CountSelectObject() <= 0) return -1;
  CLI_StartSelectObject();
  return CLI_GetSelectObject();
}

HMENU MainMenu() { return API_MainMenu(); }

std::string ItemText(HMENU menu, UINT flagsId, UINT flags) {
  char buf[257] = "";
  GetMenuStringA(menu, flagsId, buf, sizeof buf, flags);
  return buf;
}

bool CopyWhole(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (!in && !in.eof()) return false;
  std::string temp = kernel::TempBeside(to);
  if (temp.empty()) return false;
  {
    std::ofstream out(temp, std::ios::binary);
    out << bytes.str();
    if (!out.flush()) {
      std::remove(temp.c_str());
      return false;
    }
  }
  return kernel::CommitTemp(temp, to);
}

}  // namespace

std::string URL_UserListPath() { return winpath::ToWindows(kernel::ConfigFolder() + "/UrlList.ini"); }

std::string URL_ListPath() {
  std::string user = URL_UserListPath();
  if (Exists(winpath::LinuxOf(user.c_str()))) return user;
  std::string delivered = std::string(App.Directory()) + "\\UrlList.ini";
  if (Exists(winpath::LinuxOf(delivered.c_str()))) return delivered;
  return user;
}

int URL_FindLink(const char* path, std::string* title, std::string* address) {
  return URL_FindLinkIn(URL_ListPath(), path, title, address);
}

int URL_FindLinkIn(const std::string& file, const char* path, std::string* title, std::string* address) {
  if (title) title->clear();
  if (address) address->clear();
  if (!path || !path[0]) return 0;
  std::string section = kRoot;
  std::vector<std::string> components = Components(path);
  for (size_t i = 0; i < components.size(); ++i) {
    // The path's last component names a link, every other one a folder: a
    // link of the same title met on the way is not the one asked for.
    const bool last = i + 1 == components.size();
    bool matched = false;
    for (const std::string& key : Keys(section.c_str(), file)) {
      std::string value = Value(section.c_str(), key, file);
      size_t mark = value.find(kLinkMark);
      if ((mark != std::string::npos) != last) continue;
      std::string entryTitle = value.substr(0, mark);
      if (!last) entryTitle = entryTitle.substr(0, entryTitle.find(':'));
      if (entryTitle != components[i]) continue;
      if (last) {
        if (title) *title = entryTitle;
        if (address) *address = value.substr(mark + std::strlen(kLinkMark));
        return 1;
      }
      section = value;
      matched = true;
      break;
    }
    if (!matched) return 0;
  }
  return 0;
}

int URL_AddLink(const char* title, const char* address) {
  if (!title || !title[0] || !address || !address[0]) return 0;
  // Titles come from drawings of others and from web pages: a line break in
  // one would add keys or sections to the list, and the link mark would
  // move part of the title into the address. Control characters become
  // spaces; a title or address that still cannot be one line is refused.
  std::string cleanTitle = title;
  for (char& c : cleanTitle)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  if (cleanTitle.find(kLinkMark) != std::string::npos || HasControl(address)) return 0;
  title = cleanTitle.c_str();
  std::string from = URL_ListPath(), to = URL_UserListPath();
  std::string key = NewKey(Keys(kRoot, from));
  // The user's copy starts as the delivered list, so that nothing of it is lost.
  if (from != to && !CopyWhole(winpath::LinuxOf(from.c_str()), winpath::LinuxOf(to.c_str()))) return 0;
  std::string value = std::string(title) + kLinkMark + address;
  return WritePrivateProfileStringA(kRoot, key.c_str(), value.c_str(), to.c_str()) ? 1 : 0;
}

bool URL_IsOpenable(const char* address) {
  if (!address || !address[0] || HasControl(address)) return false;
  if (StartsNoCase(address, "http://") || StartsNoCase(address, "https://"))
    return address[StartsNoCase(address, "http://") ? 7 : 8] != '\0';
  if (!StartsNoCase(address, "file://")) return false;
  // A local document, never a program or a desktop entry that would start one.
  // Checked as the opener will find it: the address in UTF-8, the Linux
  // file name of the Shift-JIS one.
  std::string path = FilePathOf(enc::Cp932ToUtf8(address).c_str());
  if (path.empty() || HasControl(path.c_str())) return false;
  size_t n = path.size();
  if (n >= 8 && StartsNoCase(path.c_str() + n - 8, ".desktop")) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111)) return false;
  return true;
}

int URL_OpenAddress(const char* address) {
  if (!URL_IsOpenable(address)) return 0;
  // The opener takes UTF-8; the list and the drawings keep Shift-JIS.
  std::string target = enc::Cp932ToUtf8(address);
  CFrameWnd* frame = APP_GetMainFrameWindow();
  HINSTANCE r = ShellExecuteA(frame ? frame->m_hWnd : nullptr, "open", target.c_str(), nullptr, App.Directory(), 5);
  return reinterpret_cast<intptr_t>(r) > 32 ? 1 : 0;
}

int EDT_OpenInternetItem(int id) {
  // The item's path: the address menu's own path from the menu bar, the
  // folders down to the item's popup, the item's text, joined by "&&".
  HMENU bar = MainMenu();
  HMENU urls = API_UrlMenu();
  int position = -1;
  HMENU popup = bar && urls ? API_FindMenuItem(urls, static_cast<UINT>(id), &position) : nullptr;
  if (!popup) return 1;
  std::string path;
  if (!API_SubMenuPath(bar, urls, &path)) return 1;
  if (popup != urls && !API_SubMenuPath(urls, popup, &path)) return 1;
  path += "&&" + ItemText(popup, UINT(id), MF_BYCOMMAND);
  const std::string head = std::string(kMenuTitle) + "&&";
  if (path.compare(0, head.size(), head) != 0) return 1;
  std::string title, address;
  if (URL_FindLink(path.c_str() + head.size(), &title, &address) && !address.empty()) URL_OpenAddress(address.c_str());
  return 1;
}

int EDT_SelectedObjectHasUrl() {
  long object = FirstSelectedObject();
  return object >= 0 && !SystemAttr(object, "URL").empty() ? 1 : 0;
}

int EDT_OpenObjectUrl() {
  long object = FirstSelectedObject();
  if (object < 0) return 1;
  std::string address = SystemAttr(object, "URL");
  if (!address.empty()) URL_OpenAddress(address.c_str());
  return 1;
}

int EDT_AddObjectUrl() {
  long object = FirstSelectedObject();
  if (object < 0) return 1;
  std::string address = SystemAttr(object, "URL"), title = SystemAttr(object, "URLﾀｲﾄﾙ");
  if (!address.empty() && !title.empty()) URL_AddLink(title.c_str(), address.c_str());
  return 1;
}

namespace urllist_fuzz {

// The bytes as an address list: looked up by a few paths (and by the first
// line of the bytes), every link found checked as an address would be.
int FuzzOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [&](const std::string& name) {
    std::string file = winpath::ToWindows(name);
    std::string firstLine(reinterpret_cast<const char*>(data), std::find(data, data + size, uint8_t('\n')) - data);
    firstLine = firstLine.c_str();  // up to its first NUL
    for (const char* path : {"A", "Folder&&Deep&&Link", "&&", "x&&&&y", firstLine.c_str()}) {
      std::string title, address;
      if (URL_FindLinkIn(file, path, &title, &address)) URL_IsOpenable(address.c_str());
    }
    NewKey(Keys(kRoot, file));
  });
  return 0;
}

}  // namespace urllist_fuzz
