// The server file dialogs of commands 165 and 166: "ネット上のファイルを開く"
// (CNetOpenDlg) connects to an FTP server, walks its folders and fetches one
// file into a new local temporary file, which is then opened as a project or
// by the reader of its registered type; "ネット上にファイルを保存" (CNetSaveDlg)
// saves the current project (or writes it with a registered writer) into a
// local temporary file and puts that on the server under a typed name.
//
// HTTP servers are refused. The user ID and password are asked for every
// connection (CConnectDlg) and kept nowhere; the address history
// ("ネットのファイル/場所リスト" of the program's "Tkmd.ini", the last ten
// servers) holds only "ftp://" and the host, never a user or password typed
// into the address. A name the server lists is taken only when it is a plain
// name (no "/", "\", control character, "." or ".."), so that nothing from
// the server can steer a local path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/windows.h"

class CWnd;
class CInternetSession;
class CFtpConnection;
struct CFtpEntryView;
namespace listbox {
struct Entry;
}

// The login asked before each connection: user ID, password and port.
class CConnectDlg {
 public:
  explicit CConnectDlg(CWnd* parent = nullptr);
  ~CConnectDlg();
  CConnectDlg(const CConnectDlg&) = delete;
  CConnectDlg& operator=(const CConnectDlg&) = delete;
  // IDOK or IDCANCEL.
  int DoModal();
  std::string GetUserName() const { return m_user; }
  std::string GetPassword() const { return m_password; }
  int GetPort() const { return m_port; }
  static INT_PTR CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l);
  // Takes the password, the user ID and the port from the edits, in that
  // order; FALSE (the user told) for a port the connection cannot take.
  BOOL DoDataExchange(HWND dialog);

 private:
  std::string m_user, m_password;
  int m_port = 0;
  bool m_ok = false;
};

// The name of a server folder to make.
class CNewFolderDlg {
 public:
  explicit CNewFolderDlg(CWnd* parent = nullptr);
  int DoModal();
  static INT_PTR CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l);
  // Takes the name from the edit; OK takes it and ends the dialog with OK.
  void DoDataExchange(HWND dialog);
  void OnOK(HWND dialog);
  std::string m_name;  // read by the caller after OK

 private:
  bool m_ok = false;
};

// What the two server dialogs share: connecting, the address history,
// listing, moving through folders, making and deleting server folders and
// files. Each dialog gives its own OK.
class CNetBrowseDlg {
 public:
  CNetBrowseDlg(const CNetBrowseDlg&) = delete;
  CNetBrowseDlg& operator=(const CNetBrowseDlg&) = delete;
  virtual ~CNetBrowseDlg();
  // Runs the dialog: IDOK or IDCANCEL.
  int DoModal();
  // The local file the dialog produced (empty when none).
  std::string GetFilePath() const { return m_filePath; }

  // 0 empty, 10 an http address, 20 an ftp address, other kinds a host
  // name that is taken as an FTP server.
  static int ClassifyAddress(const std::string& typed);
  // The folder of the program's "Tkmd.ini".
  static std::string GetProgramFolder();
  static INT_PTR CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l);

 protected:
  struct Ids {
    int address, connect, makeFolder, list, path, type, name;
  };
  CNetBrowseDlg(bool save, const Ids& ids);

  BOOL OnInitDialog();
  void OnConnect();
  void OnCreateFolder();
  void OnListClick();
  void OnListDblClk();
  // The Delete key on the entry last clicked.
  void OnListKeyDown(UINT key);
  void OnFileTypeChange();
  virtual void OnOK() = 0;
  void OnCancel();
  int ConnectAndList(const std::string& url);
  void RefuseHttp();
  void SaveAddressHistory();

  enum class Fetch { kNotFetched, kNotOpened, kOpened };
  Fetch FetchAndOpen(const std::string& name);
  // The server file into the local path with the download window up; false
  // when it failed or (*cancelled) the person stopped it.
  bool FetchShowingProgress(const std::string& name, const std::string& local, bool* cancelled);
  void LoadAddressHistory();
  void PutOnTop(const std::string& entry);
  void FillTypes();
  // The extensions of the selected file-type label.
  std::vector<std::string> Extensions();
  void ListFolder(bool upAlways);
  void AddEntry(const std::string& name, LPARAM kind);
  bool AtRoot();
  void ShowFolderUrl();
  int SelectedKind();
  std::string ItemText(LRESULT i);
  std::string Text(int control);
  void Stop(const char* text, const char* caption);
  void Disconnect();
  // Ends the run with OK.
  void EndOk();

  const bool m_save;
  const Ids m_ids;
  HWND m_dlg = nullptr;
  std::unique_ptr<CInternetSession> m_session;
  std::unique_ptr<CFtpConnection> m_connection;
  int m_selected = -1;
  std::string m_filePath;
  bool m_ok = false;
  // A folder's entries and the rows made of them: their memory kept from
  // one listing to the next, as a folder of thousands is walked.
  std::vector<CFtpEntryView> m_listed;
  std::vector<listbox::Entry> m_rows;
};

class CNetOpenDlg : public CNetBrowseDlg {
 public:
  explicit CNetOpenDlg(CWnd* parent = nullptr);

 protected:
  // The open button "開く": fetches and opens the selected file.
  void OnOK() override;
};

class CNetSaveDlg : public CNetBrowseDlg {
 public:
  explicit CNetSaveDlg(CWnd* parent = nullptr);

 protected:
  // The save button "保存": writes the project and puts it on the server.
  void OnOK() override;

 private:
  // The local file on the server under the name; false with the reason.
  bool Upload(const std::string& local, const std::string& name, bool taken, std::string* why);
};
