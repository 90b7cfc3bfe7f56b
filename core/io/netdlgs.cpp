#include "core/io/netdlgs.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/api/frame.h"
#include "core/classlib/dialog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/packed.h"
#include "core/database/quietproject.h"
#include "core/io/filedialog.h"
#include "core/shell/projects.h"
#include "core/shell/shell.h"
#include "core/classlib/window.h"
#include "platform/base/sjis.h"
#include "platform/inet/inet.h"
#include "platform/kernel/config.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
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
enum Kind : LPARAM { kFolder = 0, kFile = 1, kUp = 2 };

// The controls of the two dialogs: the same roles under their own ids.
struct Ids {
  int address, connect, makeFolder, list, path, type, name;
};
const Ids kOpenIds{40001, 40008, 40009, 40007, 40003, 40004, 0};
const Ids kSaveIds{40101, 40108, 40109, 40107, 40103, 40104, 40110};

struct Browser {
  bool save = false;
  Ids ids{};
  HWND dlg = nullptr;
  std::unique_ptr<CInternetSession> session;
  std::unique_ptr<CFtpConnection> connection;
  int selected = -1;
  std::string result;
  bool ok = false;
};
Browser g_b;
extern C_DIALOGBOX g_open, g_save;

std::string SettingsFile() { return winpath::ToWindows(kernel::ConfigFolder() + "/Tkmd.ini"); }

void Stop(const char* text, const char* caption) { MessageBoxA(g_b.dlg, text, caption, MB_OK | MB_ICONSTOP); }
void Say(const char* text) {
  if (C_WINDOW* w = APP_LibMainWindow()) w->ExclamationO(text, nullptr);
}

std::string ItemText(int control, LRESULT i) {
  const LRESULT n = SendDlgItemMessageA(g_b.dlg, control, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return std::string();
  std::string s(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessageA(g_b.dlg, control, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s[0]));
  s.resize(std::strlen(s.c_str()));
  return s;
}

std::string Text(int control) {
  char buf[2048] = {};
  GetDlgItemTextA(g_b.dlg, control, buf, sizeof buf);
  return buf;
}

void Disconnect() {
  g_b.connection.reset();
  g_b.session.reset();
}

// ---- The address history ----------------------------------------------------

void LoadHistory() {
  const std::string ini = SettingsFile();
  const int n = static_cast<int>(GetPrivateProfileIntA(kHistorySection, "UrlListNo", 0, ini.c_str()));
  HWND combo = GetDlgItem(g_b.dlg, g_b.ids.address);
  for (int i = 1; i <= n && i <= kHistoryMax; ++i) {
    char key[16], value[2047] = {};
    std::snprintf(key, sizeof key, "UrlList%d", i);
    GetPrivateProfileStringA(kHistorySection, key, "", value, sizeof value, ini.c_str());
    SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value));
  }
}

void SaveHistory() {
  const std::string ini = SettingsFile();
  HWND combo = GetDlgItem(g_b.dlg, g_b.ids.address);
  const LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  WritePrivateProfileStringA(kHistorySection, "UrlListNo", std::to_string(n).c_str(), ini.c_str());
  for (LRESULT i = 0; i < n; ++i) {
    char value[2048] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value));
    WritePrivateProfileStringA(kHistorySection, ("UrlList" + std::to_string(i + 1)).c_str(), value, ini.c_str());
  }
}

void PutOnTop(const std::string& entry) {
  HWND combo = GetDlgItem(g_b.dlg, g_b.ids.address);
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
int Classify(const std::string& typed) {
  size_t a = typed.find_first_not_of(' ');
  if (a == std::string::npos) return 0;
  std::string t = typed.substr(a, typed.find_last_not_of(' ') - a + 1);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (t[0] == 'h') return t.size() > 7 ? (t.compare(0, 7, "http://") == 0 ? 10 : 15) : 18;
  if (t[0] == 'f') return t.size() > 6 ? (t.compare(0, 6, "ftp://") == 0 ? 20 : 25) : 28;
  return 90;
}

// A name the server gave is used only when it cannot name anything but an
// entry of the folder listed.
bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return false;
  return !sjis::FindChar(name.c_str(), '/') && !sjis::FindChar(name.c_str(), '\\');
}

// ---- The dialogs that ask for the login and a folder name ------------------------

struct Login {
  std::string user, password;
  unsigned short port = 0;
  bool ok = false;
};
Login g_login;

INT_PTR ConnectProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_connect(134, ConnectProc, MAKEINTRESOURCEA(134));
INT_PTR ConnectProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG) SetDlgItemTextA(h, 1010, "0");
  if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    if (LOWORD(w) == IDOK) {
      char user[512] = {}, password[512] = {}, port[32] = {};
      GetDlgItemTextA(h, 1008, user, sizeof user);
      GetDlgItemTextA(h, 1009, password, sizeof password);
      GetDlgItemTextA(h, 1010, port, sizeof port);
      char* end = nullptr;
      const long p = std::strtol(port, &end, 10);
      // A port the connection cannot take is refused here rather than cut.
      if (port[0] == '\0' || *end != '\0' || p < 0 || p > 65535) {
        MessageBoxA(h, "ポートNoには0から65535までの整数を入力してください。", "", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
      }
      g_login.user = user;
      g_login.password = password;
      g_login.port = static_cast<unsigned short>(p);
      g_login.ok = true;
      Wipe(password, sizeof password);
    }
    g_connect.Close();
    return TRUE;
  }
  return g_connect.DefWndProc(h, m, unsigned(w), long(l));
}

std::string g_folderName;
bool g_folderOk = false;
INT_PTR FolderProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_folder(181, FolderProc, MAKEINTRESOURCEA(181));
INT_PTR FolderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    if (LOWORD(w) == IDOK) {
      char name[512] = {};
      GetDlgItemTextA(h, 1011, name, sizeof name);
      g_folderName = name;
      g_folderOk = true;
    }
    g_folder.Close();
    return TRUE;
  }
  return g_folder.DefWndProc(h, m, unsigned(w), long(l));
}

// ---- Listing --------------------------------------------------------------------

bool AtRoot() {
  std::string dir;
  g_b.connection->GetCurrentDirectory(dir);
  return dir == "/";
}

void ShowFolderUrl() {
  std::string url;
  if (g_b.connection) g_b.connection->GetCurrentDirectoryAsURL(url);
  SetDlgItemTextA(g_b.dlg, g_b.ids.path, url.c_str());
}

void AddEntry(const std::string& name, Kind kind) {
  const LRESULT at = SendDlgItemMessageA(g_b.dlg, g_b.ids.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  if (at >= 0) SendDlgItemMessageA(g_b.dlg, g_b.ids.list, LB_SETITEMDATA, static_cast<WPARAM>(at), kind);
}

// The extensions of the selected file-type label: each pattern from its "*"
// up to ";" or ")".
std::vector<std::string> Extensions() {
  std::vector<std::string> out;
  HWND combo = GetDlgItem(g_b.dlg, g_b.ids.type);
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

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The current folder: the up entry unless it is the root (or always, after
// entering a folder), its folders, then its files of the selected type (the
// extension from a name's first ".").
void ListFolder(bool upAlways) {
  SendDlgItemMessageA(g_b.dlg, g_b.ids.list, LB_RESETCONTENT, 0, 0);
  if (!g_b.connection) return;
  if (upAlways || !AtRoot()) AddEntry(kUpEntry, kUp);
  std::string dir;
  g_b.connection->GetCurrentDirectory(dir);
  std::vector<CFtpEntry> entries;
  if (!g_b.connection->List(dir, entries)) return;
  const std::vector<std::string> exts = Extensions();
  for (bool folders : {true, false}) {
    for (const CFtpEntry& e : entries) {
      if (e.folder != folders || !PlainName(e.name)) continue;
      if (!folders) {
        const size_t dot = e.name.find('.');
        const std::string ext = dot == std::string::npos ? e.name : e.name.substr(dot);
        bool match = false;
        for (const std::string& x : exts) match = match || SameNoCase(x, ext);
        if (!match) continue;
      }
      AddEntry(e.name, folders ? kFolder : kFile);
    }
  }
}

// ---- Connecting -------------------------------------------------------------------

bool ConnectAndList(const std::string& url) {
  Disconnect();
  g_login = Login{};
  g_connect.Create(nullptr);
  Login login = g_login;
  Wipe(g_login.password);
  g_login = Login{};
  if (!login.ok) return false;
  SetDlgItemTextA(g_b.dlg, g_b.ids.path, "");
  // The host: after "ftp://", before any path; a user or port written into
  // the address is not part of it.
  std::string host = url.substr(std::min(url.find_first_not_of(' '), url.size()));
  host = host.size() > 6 ? host.substr(6) : std::string();
  host = host.substr(0, host.find_first_of("/\\"));
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  unsigned short port = login.port;
  const size_t colon = host.find(':');
  if (colon != std::string::npos) {
    if (port == 0) port = static_cast<unsigned short>(std::atoi(host.c_str() + colon + 1) & 0xFFFF);
    host.resize(colon);
  }
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  g_b.session = std::make_unique<CInternetSession>();
  g_b.connection.reset(
      g_b.session->GetFtpConnection(host.c_str(), login.user.c_str(), login.password.c_str(), port));
  Wipe(login.password);
  if (!g_b.connection) {
    SetCursor(old);
    MessageBoxA(g_b.dlg, "サーバに接続できませんでした。", "", MB_OK);
    return false;
  }
  ListFolder(false);
  SetCursor(old);
  return true;
}

void OnConnect() {
  if (g_b.save) {
    Disconnect();
    SetDlgItemTextA(g_b.dlg, g_b.ids.path, "");
  }
  const std::string typed = Text(g_b.ids.address);
  g_b.selected = -1;
  if (typed.empty()) {
    Stop("アドレスを入力してください", "接続エラーダイアログ");
    SaveHistory();
    return;
  }
  const int kind = Classify(typed);
  SendDlgItemMessageA(g_b.dlg, g_b.ids.list, LB_RESETCONTENT, 0, 0);
  if (kind == 10) {
    Stop("Httpサーバへのアクセスはできません", "接続エラーダイアログ");
  } else if (kind != 0) {
    if (!ConnectAndList(kind == 20 ? typed : "ftp://" + typed)) return;
    PutOnTop("ftp://" + g_b.connection->GetServerName());
    ShowFolderUrl();
  }
  SaveHistory();
}

// ---- The list ---------------------------------------------------------------------

int SelectedKind() {
  g_b.selected = static_cast<int>(SendDlgItemMessageA(g_b.dlg, g_b.ids.list, LB_GETCURSEL, 0, 0));
  if (g_b.selected < 0) return -1;
  return static_cast<int>(
      SendDlgItemMessageA(g_b.dlg, g_b.ids.list, LB_GETITEMDATA, static_cast<WPARAM>(g_b.selected), 0));
}

void OnClick() {
  const int kind = SelectedKind();
  if (kind < 0 || kind == kUp || !g_b.connection) return;
  const std::string name = ItemText(g_b.ids.list, g_b.selected);
  std::string url, dir;
  g_b.connection->GetCurrentDirectoryAsURL(url);
  g_b.connection->GetCurrentDirectory(dir);
  SetDlgItemTextA(g_b.dlg, g_b.ids.path, (url + (dir == "/" ? "" : "/") + name).c_str());
  if (g_b.save && kind == kFile) SetDlgItemTextA(g_b.dlg, g_b.ids.name, name.c_str());
}

enum class Fetch { kNotFetched, kNotOpened, kOpened };
Fetch FetchAndOpen(const std::string& name);

void OnDoubleClick() {
  if (!g_b.connection) return;
  const int kind = SelectedKind();
  if (kind == kFolder || kind == kUp) {
    std::string target = ItemText(g_b.ids.list, g_b.selected);
    if (kind == kUp) {
      std::string dir;
      g_b.connection->GetCurrentDirectory(dir);
      target = dir.substr(0, dir.rfind('/')) + "/";
    }
    if (!g_b.connection->SetCurrentDirectory(target.c_str()))
      Stop("フォルダ移動できませんでした", "フォルダ移動エラーダイアログ");
    else
      ListFolder(kind == kFolder);
  } else if (kind == kFile && !g_b.save) {
    const Fetch f = FetchAndOpen(ItemText(g_b.ids.list, g_b.selected));
    if (f == Fetch::kOpened) return;
    // The dialog stays: a copy that was not opened is of no further use.
    if (f == Fetch::kNotOpened) {
      DeleteFileA(g_b.result.c_str());
      g_b.result.clear();
    }
  }
  ShowFolderUrl();
}

void OnCreateFolder() {
  if (!g_b.connection) {
    Stop("サーバに接続されていません", "フォルダ作成エラーダイアログ");
    return;
  }
  g_folderName.clear();
  g_folderOk = false;
  g_folder.Create(nullptr);
  if (!g_folderOk) return;
  if (!PlainName(g_folderName) || !g_b.connection->CreateDirectory(g_folderName.c_str())) {
    Stop("フォルダが作れませんでした", "フォルダ作成エラーダイアログ");
    return;
  }
  AddEntry(g_folderName, kFolder);
  g_b.selected = -1;
}

// The Delete key on the entry last clicked: a folder (only an empty one goes)
// or a file is removed from the server after asking.
void OnDelete() {
  if (!g_b.connection || g_b.selected < 0) return;
  const LPARAM kind = SendDlgItemMessageA(g_b.dlg, g_b.ids.list, LB_GETITEMDATA, static_cast<WPARAM>(g_b.selected), 0);
  if (kind != kFolder && kind != kFile) return;
  const std::string name = ItemText(g_b.ids.list, g_b.selected);
  const bool folder = kind == kFolder;
  const std::string ask = folder ? "フォルダ　“" + name + "”　とその中身を削除します" : "ファイル　“" + name + "”　を削除します";
  if (MessageBoxA(g_b.dlg, ask.c_str(), folder ? "フォルダ削除確認ダイアログ" : "ファイル削除確認ダイアログ",
                  MB_OKCANCEL | MB_ICONSTOP) != IDOK)
    return;
  const BOOL removed = folder ? g_b.connection->RemoveDirectory(name.c_str()) : g_b.connection->Remove(name.c_str());
  if (!removed) {
    Stop(folder ? "フォルダが削除できませんでした" : "ファイルが削除できませんでした", folder ? "フォルダ削除" : "ファイル削除");
    return;
  }
  MessageBoxA(g_b.dlg, folder ? "フォルダが削除されました" : "ファイルが削除されました",
              folder ? "フォルダ削除済み" : "ファイル削除済み", MB_OK);
  SendDlgItemMessageA(g_b.dlg, g_b.ids.list, LB_DELETESTRING, static_cast<WPARAM>(g_b.selected), 0);
  g_b.selected = -1;
}

// ---- Fetching and opening -----------------------------------------------------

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

// kOpened: the file was fetched and opened, and the dialog ends.
Fetch FetchAndOpen(const std::string& name) {
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? name : name.substr(dot);
  const std::string local = PlainName(name) ? LocalName(ext) : std::string();
  if (local.empty() || !g_b.connection->GetFile(name.c_str(), local.c_str(), TRUE)) {
    Stop("ファイルが取得できませんでした", "エラーダイアログ");
    return Fetch::kNotFetched;
  }
  g_b.result = local;
  const std::string up = Upper(ext);
  const std::string opened = local.substr(0, local.size() - ext.size()) + up;
  bool ok = false;
  if (IsProjectExt(up)) {
    ok = APP_OpenFilePath(opened.c_str()) == 0;
  } else if (FileDialogs.FindReader(up.c_str())) {
    APP_OpenFilePath(opened.c_str());
    ok = true;
  } else {
    Say("処理できないﾌｧｲﾙの種類です。");
  }
  if (!ok) {
    Stop("プロジェクトが開けませんでした", "エラーダイアログ");
    return Fetch::kNotOpened;
  }
  // The project came from the server: it has no local file of its own.
  char none[1] = "";
  CLI_SetFileName(none);
  Disconnect();
  g_b.ok = true;
  (g_b.save ? g_save : g_open).Close();
  return Fetch::kOpened;
}

void OnOpen() {
  if (!g_b.connection) return Stop("サーバに接続されていません", "開くエラーダイアログ");
  const int kind = SelectedKind();
  if (kind < 0) return Stop("ファイルを選択して下さい", "エラーダイアログ");
  if (kind != kFile) return Stop("ファイルを選択してください", "エラーダイアログ");
  const std::string name = ItemText(g_b.ids.list, g_b.selected);
  if (FetchAndOpen(name) == Fetch::kNotOpened) {
    // The button ends the dialog all the same, so the fetched file is kept
    // for the clean-up at shut-down.
    Disconnect();
    g_b.ok = true;
    g_open.Close();
  }
}

// ---- Saving ------------------------------------------------------------------------

void OnSave() {
  if (!g_b.connection) return Stop("サーバに接続されていません", "保存エラーダイアログ");
  std::string name = Text(g_b.ids.name);
  if (name.empty()) return Stop("ファイル名を入力してください", "保存エラーダイアログ");
  if (name.find('.') == std::string::npos) {
    HWND combo = GetDlgItem(g_b.dlg, g_b.ids.type);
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
    g_b.connection->GetCurrentDirectory(dir);
    std::vector<CFtpEntry> entries;
    g_b.connection->List(dir, entries);
    for (const CFtpEntry& e : entries) {
      if (e.name != name) continue;
      if (MessageBoxA(g_b.dlg, "同じ名前が使われています。\n上書きしますか？", "保存警告ダイアログ",
                      MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
        DeleteFileA(local.c_str());  // the next attempt makes a copy of its own
        return;
      }
      break;
    }
    if (!g_b.connection->PutFile(local.c_str(), name.c_str())) Say("登録に失敗しました。");
    g_b.result = local;
  }
  Disconnect();
  g_b.ok = true;
  (g_b.save ? g_save : g_open).Close();
}

// ---- The dialogs -------------------------------------------------------------------

void FillTypes() {
  HWND combo = GetDlgItem(g_b.dlg, g_b.ids.type);
  std::vector<std::string> labels;
  if (g_b.save) {
    labels = {"ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmc)", "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd)", "ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd2)", "部品ﾌｧｲﾙ(*.kmp)",
              "ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)"};
  } else {
    labels = {"ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.kmd;*.kmd2;*.kmc)", "ﾃﾝﾌﾟﾚｰﾄﾌｧｲﾙ(*.kmt)", "部品ﾌｧｲﾙ(*.kmp)"};
  }
  for (int i = 0; i < FileDialogs.CountFileTypes(); ++i) {
    const CAD_FileTypeStruct* t = FileDialogs.GetFileType(i);
    if (!t || !(g_b.save ? t->Writer != nullptr : t->Reader != nullptr)) continue;
    if (!g_b.save) {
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

INT_PTR NetProc(HWND h, UINT m, WPARAM w, LPARAM l);
C_DIALOGBOX g_open(165, NetProc, MAKEINTRESOURCEA(176));
C_DIALOGBOX g_save(166, NetProc, MAKEINTRESOURCEA(148));

INT_PTR NetProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  C_DIALOGBOX& box = g_b.save ? g_save : g_open;
  if (m == WM_INITDIALOG) {
    g_b.dlg = h;
    FillTypes();
    LoadHistory();
  } else if (m == WM_VKEYTOITEM && reinterpret_cast<HWND>(l) == GetDlgItem(h, g_b.ids.list)) {
    if (LOWORD(w) != VK_DELETE) return -1;
    OnDelete();
    return -2;
  } else if (m == WM_COMMAND) {
    const int id = LOWORD(w), code = HIWORD(w);
    if (id == g_b.ids.connect && code == BN_CLICKED) return OnConnect(), TRUE;
    if (id == g_b.ids.makeFolder && code == BN_CLICKED) return OnCreateFolder(), TRUE;
    if (id == g_b.ids.list && code == LBN_SELCHANGE) return OnClick(), TRUE;
    if (id == g_b.ids.list && code == LBN_DBLCLK) return OnDoubleClick(), TRUE;
    if (id == g_b.ids.type && code == CBN_SELCHANGE) {
      if (g_b.connection) ListFolder(!AtRoot());
      return TRUE;
    }
    if (id == IDOK && code == BN_CLICKED) return (g_b.save ? OnSave() : OnOpen()), TRUE;
    if (id == IDCANCEL && code == BN_CLICKED) {
      Disconnect();
      box.Close();
      return TRUE;
    }
  }
  return box.DefWndProc(h, m, unsigned(w), long(l));
}

bool Run(bool save, std::string* path) {
  g_b = Browser{};
  g_b.save = save;
  g_b.ids = save ? kSaveIds : kOpenIds;
  (save ? g_save : g_open).Create(nullptr);
  const bool ok = g_b.ok;
  if (path) *path = ok ? g_b.result : std::string();
  Disconnect();
  g_b = Browser{};
  return ok;
}

}  // namespace

bool NET_OpenDialog(std::string* path) { return Run(false, path); }
bool NET_SaveDialog(std::string* path) { return Run(true, path); }
