/*
 * Turns what an outside program drags in (a URI list or a text/x-moz-url block) into one checked
 * address and routes the drag to registered windows. Raw bytes pass through FirstOfUriList or
 * ReadMozUrl, then AddressOf, which admits http, https, ftp and local file addresses; MakeData
 * stores the result in a data object and MozUrlOf reads it back. DragOver, DragLeave and Drop
 * share one State, the map of registered windows plus the window the drag is over. Drops and
 * refusal messages are posted as UI tasks, so they run after the call that reported them has
 * returned.
 */
#include "platform/user/dragdrop.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/base/encoding.h"
#include "platform/kernel/memory.h"
#include "platform/ole/dataobject.h"
#include "platform/user/clipboard.h"
#include "platform/user/internal.h"
#include "platform/user/msgbox.h"
#include "platform/user/presenter.h"
#include "platform/user/window.h"

using namespace userimpl;

namespace dnd {

namespace {

struct State {
  // The map does not own its targets: nothing here deletes them, so a window has to be revoked
  // before its Target goes away.
  std::map<HWND, Target*> targets;
  HWND over = nullptr;  // the target the drag is over
};

State& S() {
  static auto* s = new State;  // never destroyed: windows may go during exit
  return *s;
}

// Only the first argument is lower-cased, so the second must already be in lower case.
bool NoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// Gives -1 for anything but a hex digit; callers test for that before combining two digits into a
// byte.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns false in every case, so a caller can set the reason and leave in one statement; a null
// why is accepted.
bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// The scheme of an address, lower-cased ("" when it has none).
std::string SchemeOf(const std::string& uri) {
  // Only the text before the first colon is tested, so a drive path such as "C:\x" yields the
  // scheme "c", which AddressOf then refuses.
  size_t colon = uri.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(uri[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
  }
  std::string s = uri.substr(0, colon);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Checks the escapes of an address and escapes its bytes beyond ASCII
// (some programs send them raw); blanks and control characters refuse it.
bool Printable(const std::string& uri, std::string* out, std::string* why) {
  out->clear();
  for (size_t i = 0; i < uri.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(uri[i]);
    if (c <= 0x20 || c == 0x7F) return Fail(why, "アドレスに空白か制御文字があります");
    // The escape must fit whole: with "%4" at the end, i + 2 reaches the size and the address is
    // refused before the missing digit is read. A valid escape is copied unchanged, so "%20" does
    // not become "%2520".
    if (c == '%' && (i + 2 >= uri.size() || Hex(uri[i + 1]) < 0 || Hex(uri[i + 2]) < 0))
      return Fail(why, "アドレスの%エスケープが正しくありません");
    // One raw byte becomes three characters, for example 0xE3 becomes "%E3"; the caller therefore
    // measures the length again afterwards.
    if (c >= 0x80) {
      static const char kDigits[] = "0123456789ABCDEF";
      *out += '%';
      *out += kDigits[c >> 4];
      *out += kDigits[c & 15];
    } else {
      *out += static_cast<char>(c);
    }
  }
  return true;
}

// Expects a code point with its surrogates already joined. For example U+3042 takes the three-byte
// branch and gives E3 81 82.
void PutUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16 to UTF-8 up to the first NUL; false for a lone surrogate.
bool Utf16ToUtf8(const std::string& bytes, bool little, std::string* out) {
  out->clear();
  auto unit = [&](size_t i) -> uint32_t {
    const uint32_t a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return little ? a | (b << 8) : (a << 8) | b;
  };
  // Steps by whole 16-bit units; an odd byte left at the end is ignored.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return false;
      const uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of 2 below skips the low half, which would otherwise be refused as a lone
      // surrogate on the next pass.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
    PutUtf8(u, out);
  }
  return true;
}

std::string Utf8ToUtf16le(const std::string& s) {
  std::string out;
  auto put = [&out](uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The fallback: a stray continuation byte, or a sequence cut off by the end of the string,
    // becomes one '?' and the scan moves on by a single byte, so the loop always advances.
    uint32_t cp = '?';
    size_t n = 1;
    if (c >= 0xF0 && c < 0xF8 && i + 3 < s.size())
      cp = ((c & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu), n = 4;
    else if (c >= 0xE0 && c < 0xF0 && i + 2 < s.size())
      cp = ((c & 15u) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), n = 3;
    else if (c >= 0xC0 && c < 0xE0 && i + 1 < s.size())
      cp = ((c & 31u) << 6) | (s[i + 1] & 0x3Fu), n = 2;
    else if (c < 0x80)
      cp = c;
    i += n;
    // Code points above 0xFFFF do not fit one unit and are split in two: 0x1F600 less 0x10000 is
    // 0xF600, giving D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

// The bytes of one format of the data, within the limit.
std::string Bytes(COleDataObject* data, UINT format) {
  // The handle from GetGlobalData belongs to the caller, so it is freed below even when it could
  // not be locked. Missing data and empty data both come back as "".
  HGLOBAL mem = data ? data->GetGlobalData(static_cast<CLIPFORMAT>(format)) : nullptr;
  if (!mem) return "";
  std::string out;
  if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
    out.assign(p, std::min(GlobalSize(mem), kMostBytes));
    GlobalUnlock(mem);
  }
  GlobalFree(mem);
  return out;
}

// The screen point of a point of a window's shown area.
POINT ScreenOf(HWND shown, int x, int y) {
  // Adds the offset of the shown area within the window and then the window's own screen position.
  RECT a = present::ShownArea(shown), wr{};
  GetWindowRect(shown, &wr);
  return POINT{x + a.left + wr.left, y + a.top + wr.top};
}

// The registered window at the point: the deepest window there or its
// nearest ancestor that takes drops; null when a modal window disables it.
HWND TargetAt(HWND shown, POINT screen) {
  if (!shown || !IsWindow(shown) || !IsWindowEnabled(shown)) return nullptr;
  State& s = S();
  // Climbing the parents lets a registered window take drops made over its unregistered children.
  for (HWND h = WindowFromPointIn(shown, screen); h; h = GetParent(h))
    if (s.targets.count(h)) return h;
  return nullptr;
}

}  // namespace

// Registering a window again replaces its earlier target; a null window or target is ignored.
void Register(HWND hwnd, Target* target) {
  if (hwnd && target) S().targets[hwnd] = target;
}

void Revoke(HWND hwnd) {
  State& s = S();
  s.targets.erase(hwnd);
  // Without this, the next drag event would still treat the revoked window as the one being left.
  if (s.over == hwnd) s.over = nullptr;
}

// ---- Outside bytes -------------------------------------------------------

bool FirstOfUriList(const std::string& bytes, std::string* uri, std::string* why) {
  const std::string text = bytes.substr(0, std::min(bytes.size(), kMostBytes));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Steps past the newline; after the last line this lies beyond the end and stops the loop.
    at = end + 1;
    // A list may end with NULs; a line with its CR.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.size() > kMostAddress) return Fail(why, "アドレスが長すぎます");
    *uri = line;
    return true;
  }
  return Fail(why, "アドレスがありません");
}

// Expects the address on the first line and the title on the second; later lines are dropped and a
// missing title is empty. Both outputs are written only on success.
bool ReadMozUrl(const std::string& bytes, std::string* uri, std::string* title, std::string* why) {
  std::string in = bytes.substr(0, std::min(bytes.size(), kMostBytes)), text;
  const auto at = [&in](size_t i) { return static_cast<unsigned char>(in[i]); };
  bool utf16 = false, little = true;
  // A byte order mark settles the byte order and is removed, so that it does not become part of
  // the address.
  if (in.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    utf16 = true;
    little = at(0) == 0xFF;
    in.erase(0, 2);
  } else if (in.size() >= 2 && (at(0) == 0 || at(1) == 0)) {
    // An address begins with an ASCII letter: its zero byte tells the order.
    utf16 = true;
    // With 'h' first, the bytes 68 00 mean little-endian and 00 68 big-endian.
    little = at(1) == 0;
  }
  if (utf16) {
    if (!Utf16ToUtf8(in, little, &text)) return Fail(why, "UTF-16の文字が正しくありません");
  } else {
    text = in.substr(0, in.find('\0'));
  }
  size_t nl = text.find('\n');
  std::string first = text.substr(0, nl), second = nl == std::string::npos ? "" : text.substr(nl + 1);
  second = second.substr(0, second.find('\n'));
  while (!first.empty() && first.back() == '\r') first.pop_back();
  while (!second.empty() && second.back() == '\r') second.pop_back();
  if (first.empty()) return Fail(why, "アドレスがありません");
  if (first.size() > kMostAddress) return Fail(why, "アドレスが長すぎます");
  *uri = first;
  *title = second.substr(0, 1024);
  return true;
}

bool FilePathOf(const std::string& uri, std::string* path, std::string* why) {
  if (SchemeOf(uri) != "file") return Fail(why, "ファイルのアドレスではありません");
  std::string rest = uri.substr(5);
  // "file:///p", "file://localhost/p" and "file:/p" name this machine.
  if (rest.compare(0, 2, "//") == 0) {
    size_t slash = rest.find('/', 2);
    const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    if (!host.empty() && !NoCase(host, "localhost")) return Fail(why, "別のコンピュータのファイルです");
    rest = slash == std::string::npos ? "" : rest.substr(slash);
  }
  // The query and fragment are cut before decoding, so an escaped "%3F" or "%23" stays in the path
  // as part of a file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.empty() || rest[0] != '/') return Fail(why, "ファイルのパスがありません");
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(rest[i]);
    if (c == '%') {
      if (i + 2 >= rest.size() || Hex(rest[i + 1]) < 0 || Hex(rest[i + 2]) < 0)
        return Fail(why, "アドレスの%エスケープが正しくありません");
      c = static_cast<unsigned char>(Hex(rest[i + 1]) * 16 + Hex(rest[i + 2]));
      i += 2;
    }
    // Tested after decoding, so that escaped control characters such as "%00" are refused as well
    // as raw ones. AddressOf relies on the path holding no NUL.
    if (c < 0x20 || c == 0x7F) return Fail(why, "ファイルのパスに制御文字があります");
    out += static_cast<char>(c);
  }
  if (out.size() > kMostAddress) return Fail(why, "アドレスが長すぎます");
  *path = out;
  return true;
}

// Checks an address and gives its normal form. A file address is decoded and rebuilt; the others
// keep their text, with only the bytes beyond ASCII escaped.
bool AddressOf(const std::string& uri, std::string* address, std::string* why) {
  if (uri.size() > kMostAddress) return Fail(why, "アドレスが長すぎます");
  const std::string scheme = SchemeOf(uri);
  if (scheme == "file") {
    std::string path;
    if (!FilePathOf(uri, &path, why)) return false;
    // Written again: every byte but letters, digits and "/-._~" escaped,
    // so that the path comes back whole where the address is decoded.
    std::string out = "file://";
    static const char kDigits[] = "0123456789ABCDEF";
    for (unsigned char c : path) {
      if (std::isalnum(c) || std::strchr("/-._~", c)) {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
      }
    }
    // Escaping can triple the length, so a path that passed the earlier limit may fail here.
    if (out.size() > kMostAddress) return Fail(why, "アドレスが長すぎます");
    *address = out;
    return true;
  }
  if (scheme != "http" && scheme != "https" && scheme != "ftp")
    return Fail(why, "HTTP、FTPかファイルのアドレスではありません");
  if (uri.compare(scheme.size(), 3, "://") != 0 || uri.size() <= scheme.size() + 3)
    return Fail(why, "アドレスにサーバ名がありません");
  std::string out;
  if (!Printable(uri, &out, why)) return false;
  if (out.size() > kMostAddress) return Fail(why, "アドレスが長すぎます");
  *address = out;
  return true;
}

// Builds the data a target will see from what the drag offered. With a null data it only tells
// whether the offer is usable.
bool MakeData(const Offer& offer, COleDataObject* data, std::string* why) {
  std::string uri, title, address, problem;
  // The link's own title when the drag names one; else the list's first address.
  bool got = !offer.mozUrl.empty() && ReadMozUrl(offer.mozUrl, &uri, &title, &problem);
  // The list is tried only when the other format is absent or unreadable. If that one reads well
  // but AddressOf refuses its address, the whole offer fails.
  if (!got && !offer.uriList.empty()) {
    title.clear();
    got = FirstOfUriList(offer.uriList, &uri, &problem);
  }
  if (!got) return Fail(why, problem.empty() ? "アドレスがありません" : problem.c_str());
  if (!AddressOf(uri, &address, why)) return false;
  if (data) {
    // The address is ASCII now; the title goes as UTF-16, as a browser's does.
    const std::string text = address + '\0';
    // The stored size counts the terminating NUL, so a reader can take the bytes as a C string.
    data->SetData(static_cast<CLIPFORMAT>(RegisterClipboardFormatA("UniformResourceLocator")), text.data(),
                  text.size());
    data->SetData(CF_TEXT, text.data(), text.size());
    // The two zero bytes are the UTF-16 terminator, at which ReadMozUrl stops when the data is
    // read back.
    const std::string moz = Utf8ToUtf16le(address + "\n" + title) + std::string(2, '\0');
    data->SetData(static_cast<CLIPFORMAT>(RegisterClipboardFormatA("text/x-moz-url")), moz.data(), moz.size());
  }
  return true;
}

// Reads back the address and title as code page 932 text. Either output may be null when the
// caller does not want it.
bool MozUrlOf(COleDataObject* data, std::string* address, std::string* title) {
  const UINT format = RegisterClipboardFormatA("text/x-moz-url");
  if (!data || !data->IsDataAvailable(static_cast<CLIPFORMAT>(format))) return false;
  std::string uri, utf8, why;
  if (!ReadMozUrl(Bytes(data, format), &uri, &utf8, &why)) return false;
  if (address) *address = enc::Utf8ToCp932(uri);
  if (title) *title = enc::Utf8ToCp932(utf8);
  return true;
}

// ---- From the presenter --------------------------------------------------

DWORD DragOver(HWND shown, int x, int y, COleDataObject* data, DWORD keyState) {
  State& s = S();
  const POINT screen = ScreenOf(shown, x, y);
  HWND target = TargetAt(shown, screen);
  // Moving to another target, or to none, tells the old one that the drag has left. The shared
  // field is cleared before the callback, so code run from it does not find the old window still
  // recorded; the lookup copes with a window no longer registered.
  if (s.over && s.over != target) {
    HWND left = s.over;
    s.over = nullptr;
    auto it = s.targets.find(left);
    if (it != s.targets.end()) it->second->DragLeave(left);
  }
  s.over = target;
  // Zero means no drop effect: nothing here accepts the data.
  if (!target) return 0;
  return s.targets[target]->DragOver(target, data, keyState, screen);
}

// Does nothing when the drag is over no target, so repeated calls are harmless.
void DragLeave() {
  State& s = S();
  HWND left = s.over;
  s.over = nullptr;
  auto it = left ? s.targets.find(left) : s.targets.end();
  if (it != s.targets.end()) it->second->DragLeave(left);
}

// True means that a target was found and the drop queued, not that the target has used the data.
// The point is turned into screen coordinates now, so later window moves do not change it.
bool Drop(HWND shown, int x, int y, std::shared_ptr<COleDataObject> data, DWORD effect) {
  const POINT screen = ScreenOf(shown, x, y);
  HWND target = TargetAt(shown, screen);
  S().over = nullptr;
  if (!target || !data) return false;
  // The window may be revoked or destroyed before the task runs, so both are checked again there.
  // The captured shared pointer keeps the data alive until then.
  PostUiTask([target, data, effect, screen] {
    auto it = S().targets.find(target);
    if (it != S().targets.end() && IsWindow(target)) it->second->Drop(target, data.get(), effect, screen);
  });
  return true;
}

void Refused(const std::string& why) {
  const std::string text = "ドロップされたデータは使えません。\n" + why;
  // The task holds its own copy of the text, since the caller's string may be gone by the time the
  // box opens.
  PostUiTask([text] { MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION); });
}

}  // namespace dnd

namespace dnd_fuzz {

// Feeds the same bytes to each parser, both directly and chained as in a real drop. Results are
// ignored; the run is meant to exercise the code on arbitrary input.
int FuzzOne(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string uri, title, address, path, why;
  if (dnd::FirstOfUriList(bytes, &uri, &why)) dnd::AddressOf(uri, &address, &why);
  if (dnd::ReadMozUrl(bytes, &uri, &title, &why)) dnd::AddressOf(uri, &address, &why);
  dnd::FilePathOf(bytes, &path, &why);
  dnd::AddressOf(bytes, &address, &why);
  // Both formats at once, and the data read back as the view reads it.
  COleDataObject made;
  if (dnd::MakeData(dnd::Offer{bytes, bytes}, &made, &why)) dnd::MozUrlOf(&made, &address, &title);
  return 0;
}

}  // namespace dnd_fuzz
