#include "core/io/netdlgs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <memory>
#include <string_view>
#include <vector>

#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/window.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/database/quietproject.h"
#include "core/dialogs/downloaddlg.h"
#include "core/io/filedialog.h"
#include "platform/base/sjis.h"
#include "platform/inet/inet.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/listfill.h"
#include "platform/user/msgbox.h"
#include "platform/windows.h"

namespace {

// A password leaves no copy in memory that outlives its use.
void Wipe(std::string& s) {
  volatile char* p = s.empty() ? nullptr : &s[0];
  for (size_t i = 0; p && i < s.size(); ++i) p[i] = 0;
  s.clear();
}
void Wipe(char* buf, size_t n) {
  volatile char* p = buf;
  for (size_t i = 0; i < n; ++i) p[i] = 0;
}

constexpr char kHistorySection[] = "ネットのファイル/場所リスト";
constexpr int kHistoryMax = 10;
constexpr char kUpEntry[] = "上へ移動";
// An entry's kind is its item data; one inserted without any (a folder
// made here) is a folder.
enum Kind : LPARAM { kFolder = 0, kFile = 1, kUp = 2 };

std::string SettingsFile() { return CNetBrowseDlg::GetProgramFolder() + "\\Tkmd.ini"; }

void Say(const char* text) {
  if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text, nullptr);
}

// A name the server gave is used only when it cannot name anything but an
// entry of the folder listed. Where its first "." stands goes into *dot
// (npos when it has none): a folder's thousands of names are each read once.
bool PlainName(std::string_view name, size_t* dot = nullptr) {
  if (dot) *dot = std::string_view::npos;
  if (name.empty() || name == "." || name == "..") return false;
  // One pass: no control byte anywhere, no "/" or "\\" as a character of
  // its own (a double-byte character's second byte may be "\\").
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= '0' && c < 0x7F && c != '\\') continue;  // digits, letters and the like
    if (c == '.') {
      if (dot && *dot == std::string_view::npos) *dot = i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) return false;
    if (sjis::IsLead(c) && i + 1 < name.size()) {
      const unsigned char t = static_cast<unsigned char>(name[++i]);
      if (t < 0x20 || t == 0x7F) return false;
      // A "." after a lead byte is no trail byte of Shift-JIS, but is
      // taken as one here; the extension begins at it all the same.
      if (t == '.' && dot && *dot == std::string_view::npos) *dot = i;
    } else if (c == '/' || c == '\\') {
      return false;
    }
  }
  return true;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the file name's extension (from its first ".", at dot, the whole
// name when it has none) is one of the extensions, given with their
// letters a-z upper-cased; other bytes compare as they are.
bool OfType(std::string_view name, size_t dot, const std::vector<std::string>& upperExts) {
  const std::string_view ext = name.substr(dot == std::string_view::npos ? 0 : dot);
  for (const std::string& x : upperExts) {
    if (x.size() != ext.size()) continue;
    size_t i = 0;
    while (i < ext.size() && UpperAscii(ext[i]) == x[i]) ++i;
    if (i == ext.size()) return true;
  }
  return false;
}

// The most bytes a fetched file may have (the download window counts in a
// 32-bit position).
constexpr uint64_t kFetchLimit = 2ull << 30;

// A fresh local temporary name that ends with the extension; empty when none
// can be made. The extension came from a plain name, so it holds no folder.
std::string LocalName(const std::string& ext) {
  char temp[MAX_PATH] = {};
  if (!CLI_GetTempFileName(temp) || ext.size() > 11) return std::string();
  DeleteFileA(temp);
  std::string local = temp;
  const size_t dot = local.rfind('.');
  if (dot != std::string::npos) local.resize(dot);
  return local + ext;
}

std::string Upper(std::string s) {
  if (!s.empty()) sjis::ToUpper(&s[0]);
  return s;
}

// The companions a project save writes beside the file; only the file
// itself goes to the server.
void DropCompanions(const std::string& local) {
  for (const char* e : {".SET", ".PTH", ".BMP"}) DeleteFileA(PKD_WithExtension(local.c_str(), e).c_str());
}

bool IsProjectExt(const std::string& ext) {
  return ext == ".KMC" || ext == ".KMD" || ext == ".KMD2" || ext == ".KMT" || ext == ".KMP";
}

// The dialogs run one at a time, modally: the procedures reach the one
// that runs through these.
CConnectDlg* g_connectRunning = nullptr;
CNewFolderDlg* g_folderRunning = nullptr;
CNetBrowseDlg* g_browseRunning = nullptr;
// The dialogs, made when the first of them is asked for (their procedures
// answer the messages; they bind no events).
struct NetForms {
  C_DIALOGBOX connect{134, CConnectDlg::DialogProc, MAKEINTRESOURCEA(134)};
  C_DIALOGBOX folder{181, CNewFolderDlg::DialogProc, MAKEINTRESOURCEA(181)};
  C_DIALOGBOX open{165, CNetBrowseDlg::DialogProc, MAKEINTRESOURCEA(176)};
  C_DIALOGBOX save{166, CNetBrowseDlg::DialogProc, MAKEINTRESOURCEA(148)};
};
void BindNetForms(NetForms&) {}
CLIB_FirstUse<NetForms, BindNetForms> NetBoxes;

// Runs a small dialog modally with self as the one its procedure reaches.
// While one runs, another of its kind does not start: the one shown keeps
// its object, so its OK still answers.
template <class D>
int RunModal(C_DIALOGBOX& box, D*& running, D* self, const bool& ok) {
  if (running) return IDCANCEL;
  running = self;
  box.Create(nullptr);
  running = nullptr;
  return ok ? IDOK : IDCANCEL;
}

}  // namespace

// ---- The dialogs that ask for the login and a folder name ------------------------

CConnectDlg::CConnectDlg(CWnd*) {}
CConnectDlg::~CConnectDlg() { Wipe(m_password); }

int CConnectDlg::DoModal() {
  m_ok = false;
  return RunModal(NetBoxes().connect, g_connectRunning, this, m_ok);
}

INT_PTR CConnectDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  CConnectDlg* d = g_connectRunning;
  if (m == WM_INITDIALOG) SetDlgItemTextA(h, 1010, "0");
  if (d && m == WM_COMMAND && HIWORD(w) == BN_CLICKED && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    if (LOWORD(w) == IDOK) {
      if (!d->DoDataExchange(h)) return TRUE;
      d->m_ok = true;
    }
    NetBoxes().connect.Close();
    return TRUE;
  }
  return NetBoxes().connect.DefWndProc(h, m, unsigned(w), long(l));
}

BOOL CConnectDlg::DoDataExchange(HWND h) {
  char user[512] = {}, password[512] = {}, port[32] = {};
  GetDlgItemTextA(h, 1009, password, sizeof password);
  GetDlgItemTextA(h, 1008, user, sizeof user);
  GetDlgItemTextA(h, 1010, port, sizeof port);
  char* end = nullptr;
  const long p = std::strtol(port, &end, 10);
  // A port the connection cannot take is refused here rather than cut.
  if (port[0] == '\0' || *end != '\0' || p < 0 || p > 65535) {
    Wipe(password, sizeof password);
    MessageBoxA(h, "ポートNoには0から65535までの整数を入力してください。", "", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  m_user = user;
  m_password = password;
  m_port = static_cast<int>(p);
  Wipe(password, sizeof password);
  return TRUE;
}

CNewFolderDlg::CNewFolderDlg(CWnd*) {}

int CNewFolderDlg::DoModal() {
  m_ok = false;
  return RunModal(NetBoxes().folder, g_folderRunning, this, m_ok);
}

INT_PTR CNewFolderDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  CNewFolderDlg* d = g_folderRunning;
  if (d && m == WM_COMMAND && HIWORD(w) == BN_CLICKED && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    if (LOWORD(w) == IDOK) {
      d->OnOK(h);
      return TRUE;
    }
    NetBoxes().folder.Close();
    return TRUE;
  }
  return NetBoxes().folder.DefWndProc(h, m, unsigned(w), long(l));
}

void CNewFolderDlg::DoDataExchange(HWND h) {
  char name[512] = {};
  GetDlgItemTextA(h, 1011, name, sizeof name);
  m_name = name;
}

void CNewFolderDlg::OnOK(HWND h) {
  DoDataExchange(h);
  m_ok = true;
  NetBoxes().folder.Close();
}

// ---- The server dialogs --------------------------------------------------------

CNetBrowseDlg::CNetBrowseDlg(bool save, const Ids& ids) : m_save(save), m_ids(ids) {}
CNetBrowseDlg::~CNetBrowseDlg() { Disconnect(); }

CNetOpenDlg::CNetOpenDlg(CWnd*) : CNetBrowseDlg(false, {40001, 40008, 40009, 40007, 40003, 40004, 0}) {}
CNetSaveDlg::CNetSaveDlg(CWnd*) : CNetBrowseDlg(true, {40101, 40108, 40109, 40107, 40103, 40104, 40110}) {}

std::string CNetBrowseDlg::GetProgramFolder() { return winpath::ToWindows(kernel::ConfigFolder()); }

void CNetBrowseDlg::Stop(const char* text, const char* caption) {
  MessageBoxA(m_dlg, text, caption, MB_OK | MB_ICONSTOP);
}

std::string CNetBrowseDlg::ItemText(LRESULT i) {
  const LRESULT n = SendDlgItemMessageA(m_dlg, m_ids.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return std::string();
  std::string s(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessageA(m_dlg, m_ids.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s[0]));
  s.resize(std::strlen(s.c_str()));
  return s;
}

std::string CNetBrowseDlg::Text(int control) {
  char buf[2048] = {};
  GetDlgItemTextA(m_dlg, control, buf, sizeof buf);
  return buf;
}

void CNetBrowseDlg::Disconnect() {
  m_connection.reset();
  m_session.reset();
}

// ---- The address history ----------------------------------------------------

void CNetBrowseDlg::LoadAddressHistory() {
  const std::string ini = SettingsFile();
  const int n = static_cast<int>(GetPrivateProfileIntA(kHistorySection, "UrlListNo", 0, ini.c_str()));
  HWND combo = GetDlgItem(m_dlg, m_ids.address);
  for (int i = 1; i <= n && i <= kHistoryMax; ++i) {
    char key[24], value[2047] = {};
    std::snprintf(key, sizeof key, "UrlList%d", i);
    GetPrivateProfileStringA(kHistorySection, key, "", value, sizeof value, ini.c_str());
    SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value));
  }
}

void CNetBrowseDlg::SaveAddressHistory() {
  const std::string ini = SettingsFile();
  HWND combo = GetDlgItem(m_dlg, m_ids.address);
  const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  WritePrivateProfileStringA(kHistorySection, "UrlListNo", std::to_string(n).c_str(), ini.c_str());
  for (LRESULT i = 0; i < n; ++i) {
    char value[2048] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value));
    WritePrivateProfileStringA(kHistorySection, ("UrlList" + std::to_string(i + 1)).c_str(), value, ini.c_str());
  }
}

void CNetBrowseDlg::PutOnTop(const std::string& entry) {
  HWND combo = GetDlgItem(m_dlg, m_ids.address);
  for (LRESULT i = SendMessageA(combo, CB_GETCOUNT, 0, 0) - 1; i >= 0; --i) {
    char value[2048] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value));
    if (entry == value) SendMessageA(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
  }
  SendMessageA(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  if (SendMessageA(combo, CB_GETCOUNT, 0, 0) > kHistoryMax) SendMessageA(combo, CB_DELETESTRING, kHistoryMax, 0);
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

// ---- Addresses ------------------------------------------------------------------

// 0 empty, 10 an http address, 20 an ftp address, other kinds a host name
// that is taken as an FTP server.
int CNetBrowseDlg::ClassifyAddress(const std::string& typed) {
  size_t a = typed.find_first_not_of(' ');
  if (a == std::string::npos) return 0;
  std::string t = typed.substr(a, typed.find_last_not_of(' ') - a + 1);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (t[0] == 'h') return t.size() > 7 ? (t.compare(0, 7, "http://") == 0 ? 10 : 15) : 18;
  if (t[0] == 'f') return t.size() > 6 ? (t.compare(0, 6, "ftp://") == 0 ? 20 : 25) : 28;
  return 90;
}

// ---- Listing --------------------------------------------------------------------

bool CNetBrowseDlg::AtRoot() {
  std::string dir;
  m_connection->GetCurrentDirectory(dir);
  return dir == "/";
}

void CNetBrowseDlg::ShowFolderUrl() {
  std::string url;
  if (m_connection) m_connection->GetCurrentDirectoryAsURL(url);
  SetDlgItemTextA(m_dlg, m_ids.path, url.c_str());
}

void CNetBrowseDlg::AddEntry(const std::string& name, LPARAM kind) {
  const LRESULT at = SendDlgItemMessageA(m_dlg, m_ids.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  if (at >= 0) SendDlgItemMessageA(m_dlg, m_ids.list, LB_SETITEMDATA, static_cast<WPARAM>(at), kind);
}

// The extensions of the selected file-type label: each pattern from its "*"
// up to ";" or ")".
std::vector<std::string> CNetBrowseDlg::Extensions() {
  std::vector<std::string> out;
  HWND combo = GetDlgItem(m_dlg, m_ids.type);
  const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  char label[512] = {};
  if (sel >= 0) SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(label));
  std::string l = label;
  size_t open = l.find('(');
  if (open == std::string::npos) return out;
  std::string patterns = l.substr(open + 1, l.find(')', open) - open - 1);
  size_t at = 0;
  while (at <= patterns.size()) {
    size_t end = patterns.find(';', at);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(at, end - at);
    const size_t dot = p.find('.');
    if (dot != std::string::npos) out.push_back(p.substr(dot));
    at = end + 1;
  }
  return out;
}

// The current folder: the up entry unless it is the root (or always, after
// entering a folder), its folders, then its files of the selected type (the
// extension from a name's first ".").
void CNetBrowseDlg::ListFolder(bool upAlways) {
  HWND list = GetDlgItem(m_dlg, m_ids.list);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (!m_connection) return;
  const bool up = upAlways || !AtRoot();
  std::string dir;
  m_connection->GetCurrentDirectory(dir);
  std::vector<CFtpEntryView>& entries = m_listed;
  if (!m_connection->List(dir, entries)) {
    if (up) AddEntry(kUpEntry, kUp);
    return;
  }
  std::vector<std::string> exts = Extensions();
  for (std::string& x : exts)
    for (char& c : x) c = UpperAscii(c);
  // A folder of thousands of entries: added in one call, which places
  // them as one addition after another would and paints the list once.
  std::vector<listbox::Entry>& rows = m_rows;
  rows.clear();
  rows.reserve(entries.size() + 1);
  for (bool folders : {true, false}) {
    for (const CFtpEntryView& e : entries) {
      size_t dot;
      if (e.folder != folders || !PlainName(e.name, &dot) || (!folders && !OfType(e.name, dot, exts))) continue;
      rows.push_back({std::string(e.name), static_cast<ULONG_PTR>(folders ? kFolder : kFile)});
    }
  }
  entries.clear();  // views of the connection's listing, which the next call replaces
  if (up) rows.push_back({kUpEntry, static_cast<ULONG_PTR>(kUp)});
  listbox::AddMany(list, std::move(rows));
  rows.clear();  // the texts went into the list; the room stays for the next folder
}

void CNetBrowseDlg::RefuseHttp() { Stop("Httpサーバへのアクセスはできません", "接続エラーダイアログ"); }

// ---- Connecting -------------------------------------------------------------------

int CNetBrowseDlg::ConnectAndList(const std::string& url) {
  Disconnect();
  CConnectDlg login(nullptr);
  if (login.DoModal() != IDOK) return 0;
  SetDlgItemTextA(m_dlg, m_ids.path, "");
  // The host: after "ftp://", before any path; a user or port written into
  // the address is not part of it.
  std::string host = url.substr(std::min(url.find_first_not_of(' '), url.size()));
  host = host.size() > 6 ? host.substr(6) : std::string();
  host = host.substr(0, host.find_first_of("/\\"));
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  unsigned short port = static_cast<unsigned short>(login.GetPort());
  const size_t colon = host.find(':');
  if (colon != std::string::npos) {
    if (port == 0) port = static_cast<unsigned short>(std::atoi(host.c_str() + colon + 1) & 0xFFFF);
    host.resize(colon);
  }
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  m_session = std::make_unique<CInternetSession>();
  // A fetch goes into a local file, never into memory, and projects grow
  // past the session's default; the limit only keeps a server that sends
  // without end from filling the disk.
  m_session->SetByteLimit(kFetchLimit);
  {
    std::string user = login.GetUserName(), password = login.GetPassword();
    m_connection.reset(m_session->GetFtpConnection(host.c_str(), user.c_str(), password.c_str(), port));
    Wipe(password);
  }
  if (!m_connection) {
    SetCursor(old);
    // The server and its answer, so that a refused login reads as one.
    const std::string why = "サーバに接続できませんでした。\n" + host + ": " + m_session->GetLastFtpError();
    MessageBoxA(m_dlg, why.c_str(), "Tekuma", MB_OK);
    return 0;
  }
  ListFolder(false);
  SetCursor(old);
  return 1;
}

void CNetBrowseDlg::OnConnect() {
  if (m_save) {
    Disconnect();
    SetDlgItemTextA(m_dlg, m_ids.path, "");
  }
  const std::string typed = Text(m_ids.address);
  m_selected = -1;
  if (typed.empty()) {
    Stop("アドレスを入力してください", "接続エラーダイアログ");
    SaveAddressHistory();
    return;
  }
  const int kind = ClassifyAddress(typed);
  SendDlgItemMessageA(m_dlg, m_ids.list, LB_RESETCONTENT, 0, 0);
  if (kind == 10) {
    RefuseHttp();
  } else if (kind != 0) {
    if (!ConnectAndList(kind == 20 ? typed : "ftp://" + typed)) return;
    PutOnTop("ftp://" + m_connection->GetServerName());
    ShowFolderUrl();
  }
  SaveAddressHistory();
}

// ---- The list ---------------------------------------------------------------------

int CNetBrowseDlg::SelectedKind() {
  m_selected = static_cast<int>(SendDlgItemMessageA(m_dlg, m_ids.list, LB_GETCURSEL, 0, 0));
  if (m_selected < 0) return -1;
  return static_cast<int>(SendDlgItemMessageA(m_dlg, m_ids.list, LB_GETITEMDATA, static_cast<WPARAM>(m_selected), 0));
}

void CNetBrowseDlg::OnListClick() {
  const int kind = SelectedKind();
  if (kind < 0 || kind == kUp || !m_connection) return;
  const std::string name = ItemText(m_selected);
  std::string url, dir;
  m_connection->GetCurrentDirectoryAsURL(url);
  m_connection->GetCurrentDirectory(dir);
  SetDlgItemTextA(m_dlg, m_ids.path, (url + (dir == "/" ? "" : "/") + name).c_str());
  if (m_save && kind == kFile) SetDlgItemTextA(m_dlg, m_ids.name, name.c_str());
}

void CNetBrowseDlg::OnListDblClk() {
  if (!m_connection) return;
  const int kind = SelectedKind();
  if (kind == kFolder || kind == kUp) {
    std::string target = ItemText(m_selected);
    if (kind == kUp) {
      std::string dir;
      m_connection->GetCurrentDirectory(dir);
      target = dir.substr(0, dir.rfind('/')) + "/";
    }
    if (!m_connection->SetCurrentDirectory(target.c_str()))
      Stop("フォルダ移動できませんでした", "フォルダ移動エラーダイアログ");
    else
      ListFolder(kind == kFolder);
  } else if (kind == kFile && !m_save) {
    const Fetch f = FetchAndOpen(ItemText(m_selected));
    if (f == Fetch::kOpened) return;
    // The dialog stays: a copy that was not opened is of no further use.
    if (f == Fetch::kNotOpened) {
      DeleteFileA(m_filePath.c_str());
      m_filePath.clear();
    }
  }
  ShowFolderUrl();
}

void CNetBrowseDlg::OnCreateFolder() {
  if (!m_connection) {
    Stop("サーバに接続されていません", "フォルダ作成エラーダイアログ");
    return;
  }
  CNewFolderDlg folder(nullptr);
  if (folder.DoModal() != IDOK) return;
  if (!PlainName(folder.m_name) || !m_connection->CreateDirectory(folder.m_name.c_str())) {
    Stop("フォルダが作れませんでした", "フォルダ作成エラーダイアログ");
    return;
  }
  AddEntry(folder.m_name, kFolder);
  m_selected = -1;
}

// The Delete key on the entry last clicked: a folder (only an empty one goes)
// or a file is removed from the server after asking.
void CNetBrowseDlg::OnListKeyDown(UINT key) {
  if (key != VK_DELETE || !m_connection || m_selected < 0) return;
  const LPARAM kind = SendDlgItemMessageA(m_dlg, m_ids.list, LB_GETITEMDATA, static_cast<WPARAM>(m_selected), 0);
  if (kind != kFolder && kind != kFile) return;
  const std::string name = ItemText(m_selected);
  const bool folder = kind == kFolder;
  const std::string ask =
      folder ? "フォルダ　“" + name + "”　とその中身を削除します" : "ファイル　“" + name + "”　を削除します";
  if (MessageBoxA(m_dlg, ask.c_str(), folder ? "フォルダ削除確認ダイアログ" : "ファイル削除確認ダイアログ",
                  MB_OKCANCEL | MB_ICONSTOP) != IDOK)
    return;
  const BOOL removed = folder ? m_connection->RemoveDirectory(name.c_str()) : m_connection->Remove(name.c_str());
  if (!removed) {
    Stop(folder ? "フォルダが削除できませんでした" : "ファイルが削除できませんでした",
         folder ? "フォルダ削除" : "ファイル削除");
    return;
  }
  MessageBoxA(m_dlg, folder ? "フォルダが削除されました" : "ファイルが削除されました",
              folder ? "フォルダ削除済み" : "ファイル削除済み", MB_OK);
  SendDlgItemMessageA(m_dlg, m_ids.list, LB_DELETESTRING, static_cast<WPARAM>(m_selected), 0);
  m_selected = -1;
}

// The fetch shows how far it has come in the download window, whose ｷｬﾝｾﾙ
// stops it; a fetch stopped or failed leaves no local file. The dialog takes
// no input meanwhile, and the messages of the windows go on being handled,
// so that the window is drawn and its button answers.
bool CNetBrowseDlg::FetchShowingProgress(const std::string& name, const std::string& local, bool* cancelled) {
  CDownloadProgressDlg progress;
  std::string url;
  m_connection->GetCurrentDirectoryAsURL(url);
  if (url.empty() || url.back() != '/') url += '/';
  bool shown = false, quit = false;
  uint64_t told = ~uint64_t(0);
  const bool wasEnabled = IsWindowEnabled(m_dlg);
  EnableWindow(m_dlg, FALSE);
  m_connection->onProgress = [&](uint64_t done, uint64_t total) {
    if (!shown) {
      shown = true;
      if (progress.Create()) {
        progress.ShowLocationLabel();
        progress.ShowSizeRow();
        progress.ShowStatusRow();
        progress.AllowCancel();
        progress.m_location = url + name;
      }
    }
    if (total != told) {
      told = total;
      progress.SetTotal(static_cast<long>(std::min<uint64_t>(total, INT32_MAX)));
    }
    progress.SetPos(static_cast<long>(std::min<uint64_t>(done, INT32_MAX)));
    MSG m;
    GetInputState();
    while (!quit && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(m.wParam));
        quit = true;
        break;
      }
      if (CallMsgFilterA(&m, MSGF_DIALOGBOX)) continue;
      if (progress.Hwnd() && IsDialogMessageA(progress.Hwnd(), &m)) continue;
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    return !quit && !progress.Cancelled();
  };
  const bool got = m_connection->GetFile(name.c_str(), local.c_str(), TRUE);
  m_connection->onProgress = nullptr;
  *cancelled = !got && (quit || progress.Cancelled());
  progress.Destroy();
  if (wasEnabled) EnableWindow(m_dlg, TRUE);
  SetActiveWindow(m_dlg);
  return got;
}

// kOpened: the file was fetched and opened, and the dialog ends.
CNetBrowseDlg::Fetch CNetBrowseDlg::FetchAndOpen(const std::string& name) {
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? name : name.substr(dot);
  const std::string local = PlainName(name) ? LocalName(ext) : std::string();
  bool cancelled = false;
  if (local.empty() || !FetchShowingProgress(name, local, &cancelled)) {
    // A fetch the person stopped needs no telling.
    if (!cancelled) Stop("ファイルが取得できませんでした", "エラーダイアログ");
    return Fetch::kNotFetched;
  }
  m_filePath = local;
  const std::string up = Upper(ext);
  const std::string opened = local.substr(0, local.size() - ext.size()) + up;
  bool ok = false;
  if (IsProjectExt(up)) {
    ok = API_OpenFilePath(opened.c_str()) == 0;
  } else if (FileDialogs.FindReader(up.c_str())) {
    API_OpenFilePath(opened.c_str());
    ok = true;
  } else {
    // A drop being handled tells of its own unreadable files.
    if (!APP_DropInProgress) Say("処理できないﾌｧｲﾙの種類です。");
  }
  if (!ok) {
    Stop("プロジェクトが開けませんでした", "エラーダイアログ");
    return Fetch::kNotOpened;
  }
  // The project came from the server: it has no local file of its own.
  char none[1] = "";
  CLI_SetFileName(none);
  EndOk();
  return Fetch::kOpened;
}

void CNetOpenDlg::OnOK() {
  if (!m_connection) return Stop("サーバに接続されていません", "開くエラーダイアログ");
  const int kind = SelectedKind();
  if (kind < 0) return Stop("ファイルを選択して下さい", "エラーダイアログ");
  if (kind != kFile) return Stop("ファイルを選択してください", "エラーダイアログ");
  const std::string name = ItemText(m_selected);
  if (FetchAndOpen(name) == Fetch::kNotOpened) {
    // The button ends the dialog all the same, so the fetched file is kept
    // for the clean-up at shut-down.
    EndOk();
  }
}

// ---- Saving ------------------------------------------------------------------------

void CNetSaveDlg::OnOK() {
  if (!m_connection) return Stop("サーバに接続されていません", "保存エラーダイアログ");
  std::string name = Text(m_ids.name);
  if (name.empty()) return Stop("ファイル名を入力してください", "保存エラーダイアログ");
  if (name.find('.') == std::string::npos) {
    HWND combo = GetDlgItem(m_dlg, m_ids.type);
    char label[512] = {};
    const LRESULT sel = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (sel >= 0) SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(label));
    std::string l = label;
    const size_t star = l.find('*');
    if (star != std::string::npos) {
      std::string ext = l.substr(star + 1);
      ext = ext.substr(0, ext.find_first_of(";)"));
      name += ext;
    }
  }
  // The name goes to the server as one name in the current folder.
  if (!PlainName(name) || name.size() > 259) return Stop("ファイル名を指定して下さい。", "保存エラーダイアログ");
  const size_t dot = name.rfind('.');
  const std::string ext = Upper(dot == std::string::npos ? std::string() : name.substr(dot));
  const std::string local = LocalName(ext);
  bool armed = false;
  if (local.empty()) {
    Say("登録に失敗しました。");
  } else if (IsProjectExt(ext)) {
    // A copy for the server: the project keeps its own file name, its
    // changes count as unsaved and the preview setting stays as it was.
    CAD_FileData* f = CurFile;
    const int16_t edited = f ? f->GetEditFlag() : 0;
    const int bitmap = QPR_GetSaveProjectBitmap();
    QPR_SetSaveProjectBitmap(0);
    armed = QPR_SaveProject(local.c_str()) == 0;
    QPR_SetSaveProjectBitmap(bitmap);
    if (f) f->SetEditFlag(edited);
    DropCompanions(local);
    if (!armed) Say("登録に失敗しました。");
  } else if (CAD_FileWriter writer = FileDialogs.FindWriter(ext.c_str())) {
    std::string path = local;
    writer(&path[0], 0);
    armed = true;
  } else {
    Say("処理できないファイルの種類です。");
  }
  if (armed) {
    // The same name on the server asks first.
    std::string dir;
    m_connection->GetCurrentDirectory(dir);
    std::vector<CFtpEntry> entries;
    m_connection->List(dir, entries);
    bool taken = false;
    for (const CFtpEntry& e : entries) {
      if (e.name != name) continue;
      if (MessageBoxA(m_dlg, "同じ名前が使われています。\n上書きしますか？", "保存警告ダイアログ",
                      MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
        DeleteFileA(local.c_str());  // the next attempt makes a copy of its own
        return;
      }
      taken = true;
      break;
    }
    std::string why;
    if (Upload(local, name, taken, &why)) {
      DeleteFileA(local.c_str());
    } else {
      std::string url;
      m_connection->GetCurrentDirectoryAsURL(url);
      if (url.empty() || url.back() != '/') url += '/';
      Say(("登録に失敗しました。\n" + url + name + "\n" + why).c_str());
    }
    m_filePath = local;
  }
  EndOk();
}

// The file goes to the server under a name of its own beside the one asked
// for and takes that name only once it is there whole, so that a transfer
// cut short leaves the server's old file as it was. A server that refuses
// to rename onto a name in use gets the old file removed first.
bool CNetSaveDlg::Upload(const std::string& local, const std::string& name, bool taken, std::string* why) {
  const std::string part = "~" + name + ".part";
  if (!m_connection->PutFile(local.c_str(), part.c_str())) {
    *why = m_connection->GetLastError();
    m_connection->Remove(part.c_str());
    return false;
  }
  if (m_connection->Rename(part.c_str(), name.c_str())) return true;
  *why = m_connection->GetLastError();
  if (taken && m_connection->Remove(name.c_str())) {
    if (m_connection->Rename(part.c_str(), name.c_str())) return true;
    // The old file is gone: the new one stays under its own name.
    *why = m_connection->GetLastError() + "\n" + part;
    return false;
  }
  m_connection->Remove(part.c_str());
  return false;
}

// ---- The dialogs -------------------------------------------------------------------

void CNetBrowseDlg::FillTypes() {
  HWND combo = GetDlgItem(m_dlg, m_ids.type);
  std::vector<std::string> labels;
  if (m_save) {
    labels = {"ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc)", "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd)", "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd2)", "部品ﾌｧｲﾙ(*.kmp)",
              "ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)"};
  } else {
    labels = {"ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)", "ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)", "部品ﾌｧｲﾙ(*.kmp)"};
  }
  for (int i = 0; i < FileDialogs.CountFileTypes(); ++i) {
    const CAD_FileTypeStruct* t = FileDialogs.GetFileType(i);
    if (!t || !(m_save ? t->Writer != nullptr : t->Reader != nullptr)) continue;
    if (!m_save) {
      labels.push_back(std::string(t->Name) + "(" + t->Pattern + ")");
      continue;
    }
    std::string patterns = t->Pattern;
    size_t at = 0;
    while (at <= patterns.size()) {
      size_t end = patterns.find(';', at);
      if (end == std::string::npos) end = patterns.size();
      std::string p = patterns.substr(at, end - at);
      if (p.find('.') != std::string::npos) labels.push_back(std::string(t->Name) + "(" + p + ")");
      at = end + 1;
    }
  }
  for (const std::string& l : labels)
    SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(l.c_str()));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

BOOL CNetBrowseDlg::OnInitDialog() {
  FillTypes();
  LoadAddressHistory();
  return TRUE;
}

void CNetBrowseDlg::OnFileTypeChange() {
  if (m_connection) ListFolder(!AtRoot());
}

void CNetBrowseDlg::OnCancel() {
  Disconnect();
  (m_save ? NetBoxes().save : NetBoxes().open).Close();
}

void CNetBrowseDlg::EndOk() {
  Disconnect();
  m_ok = true;
  (m_save ? NetBoxes().save : NetBoxes().open).Close();
}

INT_PTR CNetBrowseDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  CNetBrowseDlg* d = g_browseRunning;
  C_DIALOGBOX& box = d && d->m_save ? NetBoxes().save : NetBoxes().open;
  if (!d) return box.DefWndProc(h, m, unsigned(w), long(l));
  if (m == WM_INITDIALOG) {
    d->m_dlg = h;
    d->OnInitDialog();
  } else if (m == WM_VKEYTOITEM && reinterpret_cast<HWND>(l) == GetDlgItem(h, d->m_ids.list)) {
    if (LOWORD(w) != VK_DELETE) return -1;
    d->OnListKeyDown(LOWORD(w));
    return -2;
  } else if (m == WM_COMMAND) {
    const int id = LOWORD(w), code = HIWORD(w);
    if (id == d->m_ids.connect && code == BN_CLICKED) return d->OnConnect(), TRUE;
    if (id == d->m_ids.makeFolder && code == BN_CLICKED) return d->OnCreateFolder(), TRUE;
    if (id == d->m_ids.list && code == LBN_SELCHANGE) return d->OnListClick(), TRUE;
    if (id == d->m_ids.list && code == LBN_DBLCLK) return d->OnListDblClk(), TRUE;
    if (id == d->m_ids.type && code == CBN_SELCHANGE) return d->OnFileTypeChange(), TRUE;
    if (id == IDOK && code == BN_CLICKED) return d->OnOK(), TRUE;
    if (id == IDCANCEL && code == BN_CLICKED) return d->OnCancel(), TRUE;
  }
  return box.DefWndProc(h, m, unsigned(w), long(l));
}

int CNetBrowseDlg::DoModal() {
  Disconnect();
  m_ok = false;
  m_selected = -1;
  m_filePath.clear();
  CNetBrowseDlg* outer = std::exchange(g_browseRunning, this);
  (m_save ? NetBoxes().save : NetBoxes().open).Create(nullptr);
  g_browseRunning = outer;
  m_dlg = nullptr;
  Disconnect();
  if (!m_ok) m_filePath.clear();
  return m_ok ? IDOK : IDCANCEL;
}
