/*
 * Keeps the program's clipboard as one process-wide list of formats and handles and shares it with
 * other programs through the presenter's selections. Between opening and closing, EmptyClipboard
 * frees the old handles and makes the opener the owner, SetClipboardData fills the list, and
 * CloseClipboard claims the shared selection if there is something new to offer. Other programs'
 * requests are answered from the same list, and SelectionLost clears it when another program
 * copies. Dropped files live in a separate table, from MakeDrop until DragFinish.
 */
#include "platform/user/clipboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/user/internal.h"
#include "platform/user/presenter.h"
#include "platform/user/script.h"

using namespace userimpl;

namespace {

// The clipboard owns the handles in data and frees them through Release. A null handle is an entry
// too: it marks a format the owner has promised to supply on request.
struct Clip {
  bool open = false;
  HWND openedBy = nullptr;
  HWND owner = nullptr;
  // CloseClipboard claims the shared selection only when this is set, so opening the clipboard
  // just to read does not take it from another program.
  bool emptied = false;                       // EmptyClipboard was called during this opening
  std::vector<std::pair<UINT, HANDLE>> data;  // in the order set
  std::map<std::string, UINT> names;          // upper-cased name -> format
  std::map<UINT, std::string> spelled;        // format -> name as registered
  UINT nextFormat = 0xC000;
  // The text another program holds, as the last read of it gave it; the
  // clipboard keeps the block until the next read or EmptyClipboard.
  HANDLE foreignText = nullptr;
  std::string primary;  // the text last selected in an edit control, offered as PRIMARY
};

// The object is never deleted, so it stays valid for code that runs while the process is shutting
// down.
Clip& K() {
  static auto* c = new Clip;
  return *c;
}

bool IsGdiFormat(UINT f) {
  return f == CF_BITMAP || f == CF_PALETTE || f == CF_ENHMETAFILE || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

// Frees a handle in the way its format demands. Handles of CF_OWNERDISPLAY and the private range
// are left alone, since the clipboard does not free those for their owner.
void Release(UINT format, HANDLE h) {
  if (!h) return;
  if (IsGdiFormat(format))
    DeleteObject(h);
  else if (format != CF_OWNERDISPLAY && !(format >= CF_PRIVATEFIRST && format <= CF_PRIVATELAST))
    GlobalFree(h);
}

// The pointer leads into the vector, so it is good only until an entry is added or the list is
// cleared. Callers look it up again after sending a message that may do either.
std::pair<UINT, HANDLE>* Slot(UINT format) {
  for (auto& d : K().data)
    if (d.first == format) return &d;
  return nullptr;
}

// A text block of Shift-JIS bytes, terminated.
HANDLE TextBlock(const std::string& sjis) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sjis.size() + 1);
  char* p = mem ? static_cast<char*>(GlobalLock(mem)) : nullptr;
  if (!p) {
    if (mem) GlobalFree(mem);
    return nullptr;
  }
  std::memcpy(p, sjis.data(), sjis.size());
  p[sjis.size()] = 0;
  GlobalUnlock(mem);
  return mem;
}

// The text of a block up to its terminator.
std::string BlockText(HANDLE mem) {
  std::string t;
  if (const char* p = mem ? static_cast<const char*>(GlobalLock(mem)) : nullptr) {
    // The search for the terminator stops at the block's size, so a block without one is not read
    // past its end.
    t.assign(p, strnlen(p, GlobalSize(mem)));
    GlobalUnlock(mem);
  }
  return t;
}

// The text another program holds on the clipboard, read anew each time
// (nothing tells the program when it changes), as Shift-JIS.
HANDLE ForeignText() {
  Clip& c = K();
  std::string utf8;
  if (!present::Current().ReadSelection(false, &utf8)) return nullptr;
  // The handle returned by the previous read dies here, so a caller must copy the text before
  // asking again. When the read above fails, the old block stays.
  if (c.foreignText) GlobalFree(c.foreignText);
  c.foreignText = TextBlock(enc::Utf8ToCp932(utf8));
  return c.foreignText;
}

// The clipboard's picture as PNG bytes: a metafile picture played into a
// white bitmap of its size (at most 4096 pixels a side), or a bitmap.
bool PictureAsPng(std::string* png) {
  HBITMAP bitmap = nullptr;
  bool made = false;
  // A bitmap is preferred; the metafile is played only when there is none. The bitmap then belongs
  // to the clipboard, and made stays false so that it is not deleted below.
  if (auto* s = Slot(CF_BITMAP)) bitmap = static_cast<HBITMAP>(s->second);
  HDC dc = nullptr;
  if (!bitmap) {
    auto* s = Slot(CF_METAFILEPICT);
    const METAFILEPICT* pict = s && s->second ? static_cast<const METAFILEPICT*>(GlobalLock(s->second)) : nullptr;
    if (!pict) return false;
    // Extents may be negative or zero: -500 gives 500 pixels, 0 gives 1 and 9000 gives 4096.
    const int w = std::min<LONG>(4096, std::max<LONG>(1, std::abs(pict->xExt)));
    const int h = std::min<LONG>(4096, std::max<LONG>(1, std::abs(pict->yExt)));
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    made = true;
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetMapMode(dc, pict->mm);
    SetViewportExtEx(dc, w, h, nullptr);
    PlayMetaFile(dc, pict->hMF);
    // Taken out of the DC before it is saved, because a bitmap still selected into a DC is not
    // free for other uses.
    SelectObject(dc, old);
    GlobalUnlock(s->second);
  }
  // Written through a file in memory: no file on the disk.
  bool ok = false;
  const int fd = memfd_create("tekuma-clip", 0);
  if (fd >= 0) {
    // The PNG writer takes a path, and this one names the memory file behind the descriptor. Its
    // size and bytes are then read back through fd itself.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (TekumaSavePng(bitmap, path.c_str())) {
      const off_t n = lseek(fd, 0, SEEK_END);
      png->assign(n > 0 ? static_cast<size_t>(n) : 0, '\0');
      ok = n > 0 && pread(fd, &(*png)[0], png->size(), 0) == n;
    }
    close(fd);
  }
  if (made) {
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  return ok;
}

struct Drop {
  std::vector<std::string> files;
  POINT pt{0, 0};
  bool nonClient = false;
};

// Open drops by handle value. An entry stays until DragFinish removes it, and a handle not found
// here is answered as an empty drop.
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
  // What was put on the clipboard now is what other programs paste too.
  if (c.emptied && !c.data.empty()) present::Current().OwnSelection(false);
  c.emptied = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  Clip& c = K();
  if (!c.open) return FALSE;
  // The earlier owner hears of it while its handles are still alive, and is not told when it is
  // the window emptying the clipboard.
  if (c.owner && c.owner != c.openedBy && IsWindow(c.owner)) SendMessageA(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  for (auto& d : c.data) Release(d.first, d.second);
  c.data.clear();
  if (c.foreignText) GlobalFree(c.foreignText);
  c.foreignText = nullptr;
  c.owner = c.openedBy;
  c.emptied = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clip& c = K();
  if (!c.open || format == 0) return nullptr;
  if (auto* s = Slot(format)) {
    // Setting the same handle again must not free it, or the slot would keep a dead handle.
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
  // Another program's text is read only when this program holds no text of its own; no other
  // format is fetched from outside.
  if (!s) return format == CF_TEXT ? ForeignText() : nullptr;
  if (!s->second && c.owner && IsWindow(c.owner)) {
    SendMessageA(c.owner, WM_RENDERFORMAT, format, 0);
    // The owner answers by calling SetClipboardData, which may change the list, so the earlier
    // pointer is not used again.
    s = Slot(format);
  }
  return s ? s->second : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  // A promised format counts as available although its handle is still null.
  if (Slot(format)) return TRUE;
  std::string utf8;
  return format == CF_TEXT && present::Current().ReadSelection(false, &utf8) ? TRUE : FALSE;
}
int CountClipboardFormats() { return static_cast<int>(K().data.size()); }

UINT EnumClipboardFormats(UINT format) {
  Clip& c = K();
  if (!c.open) return 0;
  // Walks the formats in the order they were set. With CF_TEXT and then CF_DIB stored, 0 gives
  // CF_TEXT, CF_TEXT gives CF_DIB, and CF_DIB gives 0. An unknown format gives 0 as well.
  if (format == 0) return c.data.empty() ? 0 : c.data.front().first;
  for (size_t i = 0; i + 1 < c.data.size(); ++i)
    if (c.data[i].first == format) return c.data[i + 1].first;
  return 0;
}

// Names are compared without regard to ASCII case, and the first spelling is the one kept: after
// "Notes", "NOTES" gives the same number and the name reads back as "Notes". Numbers run from
// 0xC000 to 0xFFFF, and 0 is returned once they are used up.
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

// ---- The selections shared with other programs ----------------------------

namespace present {

std::vector<std::string> SelectionTargets(bool primary) {
  Clip& c = K();
  std::vector<std::string> out;
  if (primary ? !c.primary.empty() : Slot(CF_TEXT) != nullptr) out.push_back("UTF8_STRING");
  if (!primary && (Slot(CF_METAFILEPICT) || Slot(CF_BITMAP))) out.push_back("image/png");
  return out;
}

bool SelectionBytes(bool primary, const std::string& target, std::string* bytes) {
  Clip& c = K();
  if (target == "image/png") return !primary && PictureAsPng(bytes);
  if (target != "UTF8_STRING") return false;
  if (primary) {
    if (c.primary.empty()) return false;
    *bytes = enc::Cp932ToUtf8(c.primary);
    return true;
  }
  auto* s = Slot(CF_TEXT);
  if (!s) return false;
  if (!s->second && c.owner && IsWindow(c.owner)) {
    SendMessageA(c.owner, WM_RENDERFORMAT, CF_TEXT, 0);  // promised, made now
    s = Slot(CF_TEXT);
  }
  if (!s || !s->second) return false;
  *bytes = enc::Cp932ToUtf8(BlockText(s->second));
  return true;
}

void SelectionLost(bool primary) {
  Clip& c = K();
  if (primary) {
    c.primary.clear();
    return;
  }
  // Another program's copy replaces what this one held, as another
  // opener's EmptyClipboard would.
  if (c.open) return;
  // Reached only while the clipboard is closed. As in EmptyClipboard, the owner is told before its
  // handles are freed.
  if (c.owner && IsWindow(c.owner)) SendMessageA(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  for (auto& d : c.data) Release(d.first, d.second);
  c.data.clear();
  c.owner = nullptr;
}

}  // namespace present

namespace userimpl {

void OfferPrimary(const std::string& sjis) {
  // Clearing a selection in an edit control does not withdraw the text offered before it.
  if (sjis.empty()) return;
  K().primary = sjis;
  present::Current().OwnSelection(true);
}

std::string PrimaryText() {
  std::string utf8;
  // Asks the shared selection first and falls back to the text kept here only when that read
  // fails.
  if (present::Current().ReadSelection(true, &utf8)) return enc::Utf8ToCp932(utf8);
  return K().primary;
}

}  // namespace userimpl

// ---- Drag and drop -----------------------------------------------------------

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  if (!IsWindow(hwnd)) return;
  LONG_PTR ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
  SetWindowLongA(hwnd, GWL_EXSTYLE,
                 accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES)));
}

// Index 0xFFFFFFFF asks for the number of files. With a null buffer the result is the length of
// the name without its terminator, so a caller must allocate one byte more.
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
  // The point is filled in even for a drop outside the client area; only the result tells the two
  // apart.
  return it->second.nonClient ? FALSE : TRUE;
}

void DragFinish(HDROP drop) { Drops().erase(reinterpret_cast<uintptr_t>(drop)); }

namespace script {

HDROP MakeDrop(const std::vector<std::string>& files, POINT pt, bool nonClient) {
  HDROP h = reinterpret_cast<HDROP>(NewHandleValue());
  Drops()[reinterpret_cast<uintptr_t>(h)] = Drop{files, pt, nonClient};
  return h;
}

// Looks for the nearest window, from the target upwards, that accepts files and posts the drop to
// it. The receiver ends the drop with DragFinish; if no window accepts, nothing is created and the
// result is FALSE.
BOOL DropFiles(HWND target, const std::vector<std::string>& files, POINT pt) {
  HWND h = target;
  while (h && !(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) {
    // The point moves into the ancestor's client coordinates.
    POINT s = pt;
    // Goes through screen coordinates: for a child whose client area starts at (10, 20) in its
    // parent's, the point (3, 4) becomes (13, 24).
    ClientToScreen(h, &s);
    // Only a child window passes the drop up. GetParent of a popup would give its owner, which
    // does not contain it.
    HWND parent = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
    if (parent) ScreenToClient(parent, &s);
    pt = s;
    h = parent;
  }
  if (!h) return FALSE;
  return PostMessageA(h, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files, pt)), 0);
}

}  // namespace script
