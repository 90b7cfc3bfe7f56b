#include "platform/user/clipboard.h"

#include <map>

#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/internal.h"
#include "platform/user/script.h"

using namespace userimpl;

namespace {

struct Clip {
  bool open = false;
  HWND openedBy = nullptr;
  HWND owner = nullptr;
  bool emptied = false;                       // EmptyClipboard was called during this opening
  std::vector<std::pair<UINT, HANDLE>> data;  // in the order set
  std::map<std::string, UINT> names;          // upper-cased name -> format
  std::map<UINT, std::string> spelled;        // format -> name as registered
  UINT nextFormat = 0xC000;
};

Clip& K() {
  static auto* c = new Clip;
  return *c;
}

bool IsGdiFormat(UINT f) {
  return f == CF_BITMAP || f == CF_PALETTE || f == CF_ENHMETAFILE || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

void Release(UINT format, HANDLE h) {
  if (!h) return;
  if (IsGdiFormat(format))
    DeleteObject(h);
  else if (format != CF_OWNERDISPLAY && !(format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST))
    GlobalFree(h);
}

std::pair<UINT, HANDLE>* Slot(UINT format) {
  for (auto& d : K().data)
    if (d.first == format) return &d;
  return nullptr;
}

struct Drop {
  std::vector<std::string> files;
  POINT pt{0, 0};
  bool nonClient = false;
};

std::map<uintptr_t, Drop>& Drops() {
  static auto* m = new std::map<uintptr_t, Drop>;
  return *m;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  Clip& c = K();
  if (c.open) return FALSE;  // one opener at a time
  if (owner && !IsWindow(owner)) return FALSE;
  c.open = true;
  c.openedBy = owner;
  c.emptied = false;
  return TRUE;
}

BOOL CloseClipboard() {
  Clip& c = K();
  if (!c.open) return FALSE;
  c.open = false;
  c.openedBy = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clip& c = K();
  if (!c.open) return FALSE;
  if (c.owner && c.owner != c.openedBy && IsWindow(c.owner)) SendMessageA(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  for (auto& d : c.data) Release(d.first, d.second);
  c.data.clear();
  c.owner = c.openedBy;
  c.emptied = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clip& c = K();
  if (!c.open || format == 0) return nullptr;
  if (auto* s = Slot(format)) {
    if (s->second != data) Release(format, s->second);
    s->second = data;
  } else {
    c.data.push_back({format, data});
  }
  // A null handle promises the data on request (WM_RENDERFORMAT to the owner).
  return data ? data : reinterpret_cast<HANDLE>(1);
}

HANDLE GetClipboardData(UINT format) {
  Clip& c = K();
  if (!c.open) return nullptr;
  auto* s = Slot(format);
  if (!s) return nullptr;
  if (!s->second && c.owner && IsWindow(c.owner)) {
    SendMessageA(c.owner, WM_RENDERFORMAT, format, 0);
    s = Slot(format);
  }
  return s ? s->second : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) { return Slot(format) ? TRUE : FALSE; }
int CountClipboardFormats() { return static_cast<int>(K().data.size()); }

UINT EnumClipboardFormats(UINT format) {
  Clip& c = K();
  if (!c.open) return 0;
  if (format == 0) return c.data.empty() ? 0 : c.data.front().first;
  for (size_t i = 0; i + 1 < c.data.size(); ++i)
    if (c.data[i].first == format) return c.data[i + 1].first;
  return 0;
}

UINT RegisterClipboardFormatA(LPCSTR name) {
  if (!name || !*name) return 0;
  Clip& c = K();
  std::string key = name;
  for (char& ch : key)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  auto it = c.names.find(key);
  if (it != c.names.end()) return it->second;
  if (c.nextFormat > 0xFFFF) return 0;
  UINT f = c.nextFormat++;
  c.names.emplace(key, f);
  c.spelled.emplace(f, name);
  return f;
}

int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size) {
  auto it = K().spelled.find(format);
  if (it == K().spelled.end() || !buffer || size <= 0) return 0;
  return static_cast<int>(sjis::CopyBounded(buffer, size, it->second.c_str()));
}

HWND GetClipboardOwner() { return IsWindow(K().owner) ? K().owner : nullptr; }
HWND GetOpenClipboardWindow() { return K().open ? K().openedBy : nullptr; }

// ---- Drag and drop -----------------------------------------------------------

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG_PTR ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  SetWindowLongA(hwnd, GWL_EXSTYLE,
                 accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES)));
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  auto it = Drops().find(reinterpret_cast<uintptr_t>(drop));
  if (it == Drops().end()) return 0;
  const auto& files = it->second.files;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(files.size());
  if (index >= files.size()) return 0;
  const std::string& f = files[index];
  if (!buffer) return static_cast<UINT>(f.size());
  if (size == 0) return 0;
  return static_cast<UINT>(sjis::CopyBounded(buffer, size, f.c_str(), f.size()));
}

BOOL DragQueryPoint(HDROP drop, LPPOINT pt) {
  auto it = Drops().find(reinterpret_cast<uintptr_t>(drop));
  if (it == Drops().end() || !pt) return FALSE;
  *pt = it->second.pt;
  return it->second.nonClient ? FALSE : TRUE;
}

void DragFinish(HDROP drop) { Drops().erase(reinterpret_cast<uintptr_t>(drop)); }

namespace script {

HDROP MakeDrop(const std::vector<std::string>& files, POINT pt, bool nonClient) {
  HDROP h = reinterpret_cast<HDROP>(NewHandleValue());
  Drops()[reinterpret_cast<uintptr_t>(h)] = Drop{files, pt, nonClient};
  return h;
}

BOOL DropFiles(HWND target, const std::vector<std::string>& files, POINT pt) {
  HWND h = target;
  while (h && !(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
    // The point moves into the ancestor's client coordinates.
    POINT s = pt;
    ClientToScreen(h, &s);
    HWND parent = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
    if (parent) ScreenToClient(parent, &s);
    pt = s;
    h = parent;
  }
  if (!h) return FALSE;
  return PostMessageA(h, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files, pt)), 0);
}

}  // namespace script

// ---- Help ----------------------------------------------------------------------

BOOL WinHelpA(HWND, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  script::Shown s;
  s.kind = "winhelp";
  s.caption = helpFile ? helpFile : "";
  s.type = command;
  s.answer = static_cast<int>(data);
  s.scripted = false;
  if (command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND)
    if (data) s.text = reinterpret_cast<const char*>(data);
  script::Record(s);
  return TRUE;
}
