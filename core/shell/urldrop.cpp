/*
 * Takes an address dropped on a view, downloads it on a worker thread and queues the temporary
 * file for placement. APP_DropOnView finds the address and starts the worker, which opens a web
 * session and copies the stream to disk. The worker touches no window: it changes its record under
 * one lock and posts to a hidden window, whose procedure drives the progress box, shows errors and
 * asks the browser about the page. Downloads must be started on the user-interface thread, because
 * the hidden window's messages arrive on the thread that created it. APP_TakeDownload then hands
 * over one queued file per call.
 */
#include "core/shell/urldrop.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/commands/drawdispatch.h"
#include "core/dialogs/downloaddlg.h"
#include "core/shell/globals.h"
#include "platform/base/sjis.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/user/clipboard.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

// Holds the latest accepted drop only; the next one overwrites it, so a running download works
// from its own copy.
char APP_DroppedUrl[kDroppedUrlSize] = "";
int APP_DroppedPartsId = 0;
int APP_DropHandled = 0;

namespace {

// One byte of the buffer stays free for the terminating NUL. Every copy of an address is cut at
// this same length, so the copies compare equal as map keys.
constexpr size_t kAddressMax = kDroppedUrlSize - 1;
// The prefix "PartsID:" takes 8 of these characters, leaving 23 for the sign and digits, more than
// the 11 of "-2147483648".
constexpr size_t kPartsIdMax = 31;
constexpr size_t kBlock = 8192;
constexpr size_t kExtensionMax = 8;
constexpr UINT kPlaceDownloaded = 430;
constexpr UINT kUpdate = WM_APP + 0x122;
// The modifier bits of a drag's key state.
constexpr DWORD kKeyShift = 0x04, kKeyCtrl = 0x08, kKeyAlt = 0x20;

const char kConnecting[] = "ｲﾝﾀｰﾈｯﾄ接続を確立中";
const char kAgent[] = "Tekuma Web";

// ---- Drop formats ----------------------------------------------------------

struct Formats {
  UINT fileName, contents, url, netscape, partsId;
};

// The function-local static registers the names once, on first use, and later calls compare
// against the same ids.
const Formats& Registered() {
  static const Formats f{RegisterClipboardFormatA("FileName"), RegisterClipboardFormatA("FileContents"),
                         RegisterClipboardFormatA("UniformResourceLocator"),
                         RegisterClipboardFormatA("Netscape Bookmark"), RegisterClipboardFormatA("Tekuma Parts Id")};
  return f;
}

// The format's bytes as text: at most max bytes, up to the first NUL.
std::string Text(COleDataObject* data, CLIPFORMAT format, size_t max) {
  // The handle belongs to this function, which frees it on the way out whether or not the lock
  // succeeds.
  HGLOBAL mem = data->GetGlobalData(format);
  if (!mem) return "";
  std::string out;
  if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
    // The block need not contain a NUL, so the scan is bounded by the block's size as well as by
    // max.
    size_t n = std::min(GlobalSize(mem), max);
    out.assign(p, strnlen(p, n));
    GlobalUnlock(mem);
  }
  GlobalFree(mem);
  return out;
}

// Only s is raised to upper case, so the prefix has to be passed in capitals or it cannot match.
bool StartsNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The rest of the first line that begins "URL=" (any case).
std::string ShortcutAddress(const std::string& text) {
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (StartsNoCase(line, "URL=")) return line.substr(4);
    at = end + 1;
  }
  return "";
}

// A decimal number after "PartsID:", kept within an int.
bool PartsId(const std::string& text, int* out) {
  const char kPrefix[] = "PartsID:";
  if (text.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return false;
  const char* p = text.c_str() + sizeof kPrefix - 1;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // At least one digit must follow the sign; otherwise the result is false and *out keeps its
  // value. Characters after the digits are ignored.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  long long v = 0;
  // The value is capped at 2147483648 after each digit, so a long run of digits cannot overflow.
  // "PartsID:99999999999" stops at that cap and the final clamp makes it 2147483647; with a minus
  // sign it becomes -2147483648.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min<long long>(v * 10 + (*p - '0'), 1ll << 31);
  if (negative) v = -v;
  *out = static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
  return true;
}

// ---- The downloads and their hand-over ----------------------------------------------

enum Failure { kNone = 0, kBadAddress, kCannotOpen, kNoTempFile };

// One download's state. The worker enters it in the shared map, and NotifyProc removes it once it
// has read the finished state, so a finished record is handled exactly once.
struct Download {
  int id = 0;
  std::string address;
  // Written by the worker, read by the user-interface thread, under the lock.
  int phase = 0;  // 1 connecting, 2 connected, 3 transfer, 4 transfer over
  uint64_t total = 0, read = 0;
  bool posted = false;  // an update waits in the queue
  bool finished = false;
  int failure = kNone;
  std::string path;  // the downloaded file (Windows path)
};

// State that worker threads and the user-interface thread share; each access after construction
// holds the lock.
struct Shared {
  std::mutex lock;
  std::condition_variable changed;
  std::map<int, std::shared_ptr<Download>> downloads;
  int nextId = 1;
  // Counts worker threads, not map entries: a record can outlast its worker until its last message
  // is handled.
  int running = 0;
  uint64_t limit = CInternetSession::kDefaultByteLimit;
  std::string tempFolder;  // Linux path, found on the user-interface thread
};

// Never destroyed: a worker may still report while the process ends.
Shared& S() {
  static Shared* s = new Shared;
  return *s;
}

// Only the user-interface thread reads or writes these.
std::atomic<HWND> g_notify{nullptr};
// A finished download waiting for placement. An empty page and title mean that the browser gave no
// answer.
struct Ready {
  std::string path, page, title;
  int partsId = 0;
};
// The part id each address was dropped with, until its download is ready:
// a later drop without one must not take it.
std::map<std::string, int>& DroppedIds() {
  static std::map<std::string, int> ids;
  return ids;
}
std::deque<Ready>& ReadyQueue() {
  static std::deque<Ready>* q = new std::deque<Ready>;
  return *q;
}
// The progress box of one download and the phase it was last set up for. The window stays null
// until phase 1 or 3 is first seen.
struct Shown {
  std::unique_ptr<CDownloadProgressDlg> window;
  int phase = 0;
};
std::map<int, Shown>& Windows() {
  static std::map<int, Shown>* m = new std::map<int, Shown>;
  return *m;
}
APP_BrowserAnswer g_browser = nullptr;

// Changes the download's record and lets the user-interface thread know
// (one update at a time waits in its queue; it reads the latest state).
template <class Change>
void Report(int id, Change change) {
  bool post = false;
  {
    Shared& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = s.downloads.find(id);
    // A record that is already gone makes the report a no-op, with nothing posted.
    if (it == s.downloads.end()) return;
    // The callback runs with the lock held, so it must stay short and must not call Report or
    // anything else that takes this lock.
    change(*it->second);
    // Progress reports that come while a message waits are merged into it. The finishing report
    // posts regardless; if the earlier message already sees the finished state, the second one
    // finds no record and does nothing.
    if (!it->second->posted || it->second->finished) {
      it->second->posted = true;
      post = true;
    }
  }
  HWND notify = g_notify.load();
  // Posting instead of sending keeps the worker from waiting for the user-interface thread, which
  // may itself be blocked in APP_WaitForDownloads.
  if (post && notify) PostMessageA(notify, kUpdate, static_cast<WPARAM>(id), 0);
}

void Stop(const std::string& format, const std::string& address) {
  std::string text = format + address;
  MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONSTOP);
}

void ShowFailure(int failure, const std::string& address) {
  switch (failure) {
    case kBadAddress: Stop("URLが不正\nURL=", address); break;
    case kCannotOpen: Stop("URLが開けません\nURL=", address); break;
    case kNoTempFile: Stop("一時ﾌｧｲﾙが開けません\nURL=", address); break;
    default: break;
  }
}

// The page the browser shows, asked on the user-interface thread.
void AskBrowser(Ready& r) {
  char reply[1024] = "";
  // The second browser is asked only when the first gives no answer. If both fail, the message
  // appears and the download is still queued, without page or title.
  if (APP_DdeRequestBrowserInfo("IEXPLORE", reply, 1023) || APP_DdeRequestBrowserInfo("NETSCAPE", reply, 1023)) {
    char address[256], title[256], third[256];
    APP_ParseBrowserInfo(reply, address, title, third);
    r.page = address;
    r.title = title;
    return;
  }
  MessageBoxA(nullptr, "ブラウザ情報の取得に失敗しました。", nullptr, MB_OK | MB_ICONSTOP);
}

void Finished(const Download& d) {
  if (d.failure != kNone) {
    ShowFailure(d.failure, d.address);
    return;
  }
  Ready r;
  r.path = d.path;
  auto id = DroppedIds().find(d.address);
  // The id is taken out of the map with its first use, so a later download of the same address
  // does not inherit it.
  if (id != DroppedIds().end()) r.partsId = id->second, DroppedIds().erase(id);
  AskBrowser(r);
  // The entry must be in the queue before the command is posted, since the command's handler is
  // expected to find it there.
  ReadyQueue().push_back(r);
  CWnd* main = AfxGetMainWnd();
  HWND target = main ? main->m_hWnd : nullptr;
  if (target) PostMessageA(target, WM_COMMAND, kPlaceDownloaded, 0);
}

// The progress window follows the worker's phase.
void ShowPhase(int id, const Download& d) {
  Shown& shown = Windows()[id];
  int phase = d.finished ? 4 : d.phase;
  // An unchanged phase needs no work except during the transfer, where the position still moves.
  if (phase == shown.phase && phase != 3) return;
  if (phase != shown.phase) {
    // The old window goes on every change of phase. Phases 2 and 4 create no new one, which is how
    // the box disappears after connecting and after the transfer.
    if (shown.window) shown.window->Destroy();
    shown.phase = phase;
    if (phase == 1 || phase == 3) {
      if (!shown.window) shown.window = std::make_unique<CDownloadProgressDlg>();
      shown.window->Create();
      if (phase == 3) {
        shown.window->ShowLocationLabel();
        shown.window->ShowSizeRow();
        shown.window->ShowStatusRow();
      } else {
        shown.window->HideLocationLabel();
        shown.window->HideSizeRow();
        shown.window->HideStatusRow();
      }
      shown.window->m_location = phase == 1 ? kConnecting : d.address;
      // While connecting there is no size yet, so a total of 1 with position 0 shows an empty bar.
      // In the transfer, sizes are capped at 2147483647, the largest value taken as a 32-bit
      // signed number.
      shown.window->SetTotal(phase == 1 ? 1 : static_cast<long>(std::min<uint64_t>(d.total, INT32_MAX)));
    }
  }
  if (shown.window && (phase == 1 || phase == 3))
    shown.window->SetPos(phase == 1 ? 0 : static_cast<long>(std::min<uint64_t>(d.read, INT32_MAX)));
}

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kUpdate) return DefWindowProcA(hwnd, msg, wp, lp);
  int id = static_cast<int>(wp);
  Download snapshot;
  {
    Shared& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = s.downloads.find(id);
    if (it == s.downloads.end()) return 0;
    // Cleared together with taking the copy: a change made after this point posts a new message,
    // and one made before it is already in the snapshot.
    it->second->posted = false;
    snapshot = *it->second;
    if (snapshot.finished) s.downloads.erase(it);
  }
  // From here on the lock is free. Creating windows and showing message boxes can take long, and a
  // worker's Report would block meanwhile.
  ShowPhase(id, snapshot);
  if (snapshot.finished) {
    Windows().erase(id);
    Finished(snapshot);
  }
  return 0;
}

bool MakeNotifyWindow() {
  // The window is made once and reused; it is created again only if it has been destroyed. It
  // never gets the visible style.
  if (g_notify.load() && IsWindow(g_notify.load())) return true;
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = NotifyProc;
    wc.lpszClassName = "TekumaUrlDownloads";
    registered = RegisterClassA(&wc) != 0;
  }
  g_notify = CreateWindowExA(0, "TekumaUrlDownloads", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return g_notify.load() != nullptr;
}

// The extension of the address's last path segment, when it is 1 to 8
// letters and digits (anything else gives none: an address must not make
// a name of its choosing).
std::string Extension(const std::string& object) {
  // The query and fragment go first, so "dir/b.zip?f=x.exe" gives ".zip" and not ".exe". Only the
  // last dot counts: "a.tar.gz" gives ".gz".
  std::string path = object.substr(0, object.find_first_of("?#"));
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > kExtensionMax) return "";
  for (char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c))) return "";
  return "." + ext;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n);
    // A write interrupted by a signal is repeated, and a partial one continues behind the bytes
    // already written. A write of 0 bytes counts as failure, which keeps the loop from spinning.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

// ---- Drop data ---------------------------------------------------------------------

int APP_IsFileDrop(COleDataObject* data) {
  if (!data) return 1;
  const UINT fileName = Registered().fileName;
  FORMATETC f;
  data->BeginEnumFormats();
  while (data->GetNextFormat(&f))
    if (f.cfFormat == fileName) return 0;
  return 1;
}

// Walks the formats in the order the source offers them and stops at the first that yields text;
// only then is the scheme checked. A parts id met before that point is stored in
// APP_DroppedPartsId even when out is null. A non-null out must hold kDroppedUrlSize bytes, and it
// is left unchanged when the result is 0.
int APP_FindDroppedUrl(COleDataObject* data, char* out) {
  if (!data) return 0;
  const Formats& fm = Registered();
  std::string address;
  FORMATETC f;
  data->BeginEnumFormats();
  while (address.empty() && data->GetNextFormat(&f)) {
    UINT c = f.cfFormat;
    if (c == fm.contents) {
      address = ShortcutAddress(Text(data, f.cfFormat, kAddressMax));
    } else if (c == CF_TEXT || c == fm.url || c == fm.netscape) {
      address = Text(data, f.cfFormat, kAddressMax);
    } else if (c == fm.partsId) {
      int id = 0;
      if (PartsId(Text(data, f.cfFormat, kPartsIdMax), &id)) APP_DroppedPartsId = id;
    }
  }
  // A text dragged out of a page may end with its line break.
  while (!address.empty() && std::strchr(" \t\r\n", address.back())) address.pop_back();
  if (!StartsNoCase(address, "HTTP:") && !StartsNoCase(address, "FILE:") && !StartsNoCase(address, "FTP:")) return 0;
  if (out) sjis::CopyBounded(out, kDroppedUrlSize, address.c_str());
  return 1;
}

DROPEFFECT APP_DragEffect(COleDataObject* data, DWORD keyState) {
  if (!data) return DROPEFFECT_NONE;
  if (!APP_IsFileDrop(data)) {
    // The mask drops the mouse-button bits: a key state of 0x09, left button with Ctrl, becomes
    // 0x08 and means copy. Alt together with Ctrl or Shift matches no case and refuses the drop.
    switch (keyState & (kKeyCtrl | kKeyShift | kKeyAlt)) {
      case kKeyCtrl | kKeyShift: return DROPEFFECT_LINK;
      case kKeyCtrl: return DROPEFFECT_COPY;
      case 0:
      case kKeyShift:
      case kKeyAlt: return DROPEFFECT_MOVE;
      default: return DROPEFFECT_NONE;
    }
  }
  return APP_FindDroppedUrl(data, nullptr) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

BOOL APP_DropOnView(CTkmdView* view, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  if (!data) return FALSE;
  if (!APP_IsFileDrop(data)) {
    // The high bit tells that Alt is down at this moment.
    if (GetAsyncKeyState(VK_MENU) & 0x8000) {
      APP_DropHandled = 0;  // the frame's own file drop opens or places it
      return FALSE;
    }
    return APP_DropFileItem(view, data, effect, point);
  }
  APP_DroppedPartsId = 0;  // only this drop's own id counts
  if (APP_FindDroppedUrl(data, APP_DroppedUrl)) {
    // The key has to be the same text as the record's address, because Finished looks the id up by
    // it. A drop without an id stores 0 and so replaces an older one for the same address.
    DroppedIds()[std::string(APP_DroppedUrl, strnlen(APP_DroppedUrl, kAddressMax))] = APP_DroppedPartsId;
    APP_StartUrlDownload(APP_DroppedUrl);
  }
  return FALSE;
}

// ---- Downloads ----------------------------------------------------------------------

int APP_StartUrlDownload(const char* address) {
  if (!address || !*address || !MakeNotifyWindow()) return 0;
  char temp[MAX_PATH] = "";
  // If the system gives no temporary path the folder stays empty, and the worker then ends with
  // the temporary-file error.
  std::string folder = GetTempPathA(sizeof temp, temp) ? winpath::LinuxOf(temp) : "";
  // The worker gets its own copy: a later drop may overwrite the buffer.
  std::string copy(address, strnlen(address, kAddressMax));
  {
    Shared& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.tempFolder = folder;
    // Counted before the thread exists, so that a wait beginning right after this call cannot see
    // 0 too early. The catch block takes the count back when no thread could be started.
    ++s.running;
  }
  try {
    std::thread([copy]() mutable {
      APP_DownloadUrlThread(&copy[0]);
      Shared& s = S();
      std::lock_guard<std::mutex> hold(s.lock);
      --s.running;
      s.changed.notify_all();
    }).detach();
  } catch (...) {
    Shared& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    --s.running;
    return 0;
  }
  return 1;
}

// The worker's whole job; returns 0 on success and 1 on failure. Every return goes through finish,
// which marks the record finished so that the box closes and the record is removed.
int APP_DownloadUrlThread(char* address) {
  // 1. The address, copied at once.
  std::string url(address ? address : "", address ? strnlen(address, kAddressMax) : 0);
  auto d = std::make_shared<Download>();
  uint64_t limit;
  std::string folder;
  {
    Shared& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    d->id = s.nextId++;
    d->address = url;
    s.downloads[d->id] = d;
    // The limit and the folder are read once here, so a later change leaves this download alone.
    limit = s.limit;
    folder = s.tempFolder;
  }
  const int id = d->id;
  auto finish = [&](int failure, const std::string& path) {
    Report(id, [&](Download& x) {
      x.finished = true;
      x.failure = failure;
      x.path = path;
    });
    return failure == kNone ? 0 : 1;
  };
  // 2.
  DWORD service;
  std::string server, object;
  unsigned short port;
  if (!AfxParseURL(url.c_str(), service, server, object, port)) return finish(kBadAddress, "");
  // 3, 4.
  CTkmdWebSession session;
  session.m_download = id;
  session.SetByteLimit(limit);
  CFile* in = session.Open(url.c_str());
  if (!in) return finish(kCannotOpen, "");
  // 5. The temporary file, made once and exclusively under its final name,
  // in a folder of its own that the placement deletes with it.
  std::string ext = Extension(object);
  std::string dir = folder.empty() ? "" : folder + "/KMDdropXXXXXX";
  // mkdtemp replaces the X's in place and creates the folder for this user only. On failure dir is
  // cleared, and the name built below is then never opened.
  if (!dir.empty() && !mkdtemp(&dir[0])) dir.clear();
  std::string name = (dir.empty() ? std::string("/tmp") : dir) + "/KMDXXXXXX" + ext;
  // The suffix length tells mkostemps where the X's end: for ".zip" it is 4, and the random part
  // sits just before it.
  int fd = dir.empty() ? -1 : mkostemps(&name[0], static_cast<int>(ext.size()), O_CLOEXEC);
  std::string windowsName = fd >= 0 ? winpath::ToWindows(name) : "";
  // The placement copies the name into a fixed buffer. A name that does not fit there with its NUL
  // would be cut and point to no file, so the download is given up before any data is read.
  if (fd >= 0 && windowsName.size() >= sizeof DRW_DropTexts[0]) {
    ::close(fd);
    ::unlink(name.c_str());
    fd = -1;
  }
  if (fd < 0) {
    if (!dir.empty()) ::rmdir(dir.c_str());
    session.Close();
    return finish(kNoTempFile, "");
  }
  session.ShowProgress();
  bool written = true;
  long read = 0;
  std::unique_ptr<char[]> block(new char[kBlock]);
  // Read gives 0 at the end of the data and also after an error; the two are told apart below by
  // Failed.
  while (UINT n = in->Read(block.get(), kBlock)) {
    if (!WriteAll(fd, block.get(), n)) {
      written = false;
      break;
    }
    read += static_cast<long>(n);
    session.SetProgress(read);
  }
  session.HideProgress();
  // Has to be asked before the session closes, because Close deletes the file object.
  bool failed = session.m_file && session.m_file->Failed();
  // Some file systems report a failed write only at close, so its result counts as part of
  // writing.
  if (::close(fd) != 0) written = false;
  // 6, 7.
  session.Close();
  if (!written || failed) {
    ::unlink(name.c_str());
    ::rmdir(dir.c_str());
    // A disk error is reported as the temporary-file failure and a broken transfer as an address
    // that cannot be opened; with both, the disk error wins.
    return finish(written ? kCannotOpen : kNoTempFile, "");
  }
  // 8, 9: the browser is asked on the user-interface thread, which posts 430.
  return finish(kNone, windowsName);
}

// Takes the oldest finished download, one for each posted command. With an empty queue the drop
// texts and the pending flag stay as they are.
void APP_TakeDownload() {
  std::deque<Ready>& q = ReadyQueue();
  if (q.empty()) return;
  Ready r = q.front();
  q.pop_front();
  sjis::CopyBounded(DRW_DropTexts[0], sizeof DRW_DropTexts[0], r.path.c_str());
  sjis::CopyBounded(DRW_DropTexts[1], sizeof DRW_DropTexts[1], r.page.c_str());
  sjis::CopyBounded(DRW_DropTexts[2], sizeof DRW_DropTexts[2], r.title.c_str());
  DRW_DropPartsId = r.partsId;
  // The search goes by characters, since the second byte of a Shift-JIS character can equal a
  // backslash and would split the path in the wrong place.
  if (const char* slash = sjis::FindLastChar(r.path.c_str(), '\\'))
    DRW_NoteDropFolder(r.path.substr(0, static_cast<size_t>(slash - r.path.c_str())).c_str());
  DRW_DropPending = 1;
}

int APP_RunningDownloads() {
  Shared& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.running;
}

int APP_WaitForDownloads(int milliseconds) {
  Shared& s = S();
  std::unique_lock<std::mutex> hold(s.lock);
  // The condition is tested before waiting, so with no worker running the answer 1 comes at once;
  // 0 means the time ran out. Finished records may still be waiting for the message loop at that
  // point.
  return s.changed.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return s.running == 0; }) ? 1 : 0;
}

void APP_SetDownloadLimit(uint64_t bytes) {
  Shared& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  s.limit = bytes;
}

// ---- The session ------------------------------------------------------------------

CTkmdWebSession::CTkmdWebSession() : CInternetSession(kAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG) {
  EnableStatusCallback(TRUE);
}

CTkmdWebSession::~CTkmdWebSession() { Close(); }

// The returned file stays the session's property and dies with the next Close or Open, so callers
// must not delete it. Set m_download first: the reports look the record up by it.
CFile* CTkmdWebSession::Open(const char* address) {
  Close();
  DWORD service;
  std::string server, object;
  unsigned short port;
  if (!AfxParseURL(address, service, server, object, port)) return nullptr;
  // Reported before the calls that may block on the network, so the connecting box is up while
  // they run.
  Report(m_download, [](Download& d) { d.phase = 1; });
  m_address = address;
  if (service == AFX_INET_SERVICE_FTP) {
    std::string user, password;
    AfxParseURLEx(address, service, server, object, port, user, password);
    CFtpConnection* ftp =
        GetFtpConnection(server.c_str(), user.empty() ? nullptr : user.c_str(), password.c_str(), port);
    m_connection = ftp;
    m_file = ftp ? ftp->OpenFile(object.c_str(), GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 1) : nullptr;
    m_total = m_file ? static_cast<long>(std::min<uint64_t>(m_file->GetLength(), INT32_MAX)) : 0;
  } else if (service == AFX_INET_SERVICE_HTTP) {
    m_file = OpenURL(address, 1, 1, nullptr, 0);
    DWORD length = 0;
    // A server that sends no length leaves the total at 0. A length of 3000000000 is capped at
    // 2147483647 to stay in the signed range.
    m_total = m_file && m_file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length)
                  ? static_cast<long>(std::min<DWORD>(length, INT32_MAX))
                  : 0;
  } else if (service == AFX_INET_SERVICE_FILE) {
    m_localFile = OpenURL(address, 1, 1, nullptr, 0);
    m_ownsFile = m_localFile ? 1 : 0;
    // Both members now point to the same object, and Close has to delete it only once.
    m_file = m_localFile;
    m_total = m_file ? static_cast<long>(std::min<uint64_t>(m_file->GetLength(), INT32_MAX)) : 0;
  }
  // Reported after a failed open too, so the connecting box goes away in either case.
  Report(m_download, [](Download& d) { d.phase = 2; });
  return m_file;
}

// Files are closed and deleted before the connection they run over. Members end as null, so the
// destructor's call after an explicit Close has nothing left to do.
void CTkmdWebSession::Close() {
  if (m_file) m_file->Close();
  if (m_connection) m_connection->Close();
  // For a local file both pointers are equal; dropping one here prevents a double delete.
  if (m_localFile == m_file) m_file = nullptr;
  delete m_localFile;
  delete m_file;
  delete m_connection;
  m_total = m_read = 0;
  m_ownsFile = 0;
  m_file = m_localFile = nullptr;
  m_connection = nullptr;
}

void CTkmdWebSession::ShowProgress() {
  uint64_t total = static_cast<uint64_t>(m_total);
  Report(m_download, [&](Download& d) {
    d.phase = 3;
    d.total = total;
    d.read = 0;
  });
}

// Called after each block. Report merges the calls, so a fast transfer does not flood the message
// queue.
void CTkmdWebSession::SetProgress(long amountRead) {
  m_read = amountRead;
  uint64_t read = static_cast<uint64_t>(amountRead);
  Report(m_download, [&](Download& d) { d.read = read; });
}

void CTkmdWebSession::HideProgress() {
  Report(m_download, [](Download& d) { d.phase = 4; });
}

// ---- The browser ---------------------------------------------------------------------

void APP_SetBrowserStandIn(APP_BrowserAnswer answer) { g_browser = answer; }

int APP_DdeRequestBrowserInfo(const char* service, char* reply, int size) {
  if (!reply || size <= 0) return 0;
  reply[0] = '\0';
  // No browser takes the conversation here; a stand-in may answer for one.
  if (!g_browser || !service) return 0;
  // One zeroed byte beyond size keeps the text terminated even when the answer fills all size
  // bytes.
  std::unique_ptr<char[]> got(new char[static_cast<size_t>(size) + 1]());
  if (!g_browser(service, got.get(), size)) return 0;
  got[static_cast<size_t>(size)] = '\0';
  sjis::CopyBounded(reply, static_cast<size_t>(size), got.get());
  return 1;
}

void APP_ParseBrowserInfo(const char* reply, char* address, char* title, char* third) {
  char* outs[3] = {address, title, third};
  const char* p = reply ? reply : "";
  for (char* out : outs) {
    std::string field;
    if (*p == '"') ++p;
    while (*p && *p != '"') {
      // A backslash stands for the character after it, so \" puts a quote into the field without
      // ending it. A backslash at the very end is kept as it is, because stepping over two bytes
      // would pass the NUL.
      if (*p == '\\' && p[1]) {
        field += p[1];
        p += 2;
      } else if (sjis::IsLead(*p) && p[1]) {
        // Both bytes of a double-byte character are taken together; otherwise a second byte equal
        // to a backslash would be read as an escape.
        field.append(p, 2);
        p += 2;
      } else {
        field += *p++;
      }
    }
    while (*p == '"' || *p == ',') ++p;
    if (out) sjis::CopyBounded(out, 256, field.c_str());
  }
}

// ---- Fuzz entry ----------------------------------------------------------------------

namespace urldrop_fuzz {

// Runs the same bytes through each drop format alone, then all formats together, then the
// browser-reply parser. It calls only the reading functions, so no download starts.
int FuzzOne(const uint8_t* data, size_t size) {
  const Formats& fm = Registered();
  const UINT formats[] = {fm.contents, CF_TEXT, fm.url, fm.netscape, fm.partsId, fm.fileName};
  char out[kDroppedUrlSize];
  // Looking for an address can change the global parts id, so it is put back before returning.
  int savedId = APP_DroppedPartsId;
  for (UINT f : formats) {
    COleDataObject one;
    one.SetData(static_cast<CLIPFORMAT>(f), data, size);
    APP_IsFileDrop(&one);
    if (APP_FindDroppedUrl(&one, out)) {
      DWORD service;
      std::string server, object;
      unsigned short port;
      if (AfxParseURL(out, service, server, object, port)) Extension(object);
    }
  }
  // All formats at once, the parts id first.
  COleDataObject all;
  for (size_t i = sizeof formats / sizeof formats[0]; i-- > 0;)
    all.SetData(static_cast<CLIPFORMAT>(formats[i]), data, size);
  APP_FindDroppedUrl(&all, out);
  APP_DragEffect(&all, 0);
  APP_DroppedPartsId = savedId;
  // The input carries no terminating NUL, which the parser needs; the string copy adds one.
  std::string reply(reinterpret_cast<const char*>(data), size);
  char a[256], t[256], x[256];
  APP_ParseBrowserInfo(reply.c_str(), a, t, x);
  return 0;
}

}  // namespace urldrop_fuzz
