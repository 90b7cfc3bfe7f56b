// Addresses dropped on the drawing view and their downloads.
//
// The view finds an address in the dragged data by its clipboard formats
// ("FileContents" of an internet shortcut, plain text,
// "UniformResourceLocator", "Netscape Bookmark"; "Tekuma Parts Id" carries a
// part id) and hands it to a worker thread of its own, which downloads it
// (HTTP, FTP or a local file) into a new temporary file and then posts
// command 430 to the main window; that command places the file as a part.
// A drop that names its link ("text/x-moz-url", as browsers and the X
// drops of other programs offer it) gives the page address and title
// itself; for others the browser is asked.
//
// Threads: the worker touches no window, dialog or message box. It reads
// only its own copy of the address, and reports its state through a record
// under a lock and messages posted to a hidden window of the user-interface
// thread. That thread shows the progress window and every message, asks the
// browser for its page, and queues the finished download before it posts
// command 430; the command takes the oldest queued download into the
// hand-over buffers, so that two downloads at once never mix their results.
//
// Safety: a drop is the user's own act, so HTTP, FTP and local-file
// addresses are fetched, but through the internet layer only (never a
// shell), with its byte limit; the temporary file is made once, exclusively,
// under its final name, with an extension taken from the address only when
// it is short and plain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/inet/inet.h"
#include "platform/mfc/afxwin.h"
#include "platform/ole/dataobject.h"

class CTkmdView;

// The hand-over buffers the drop writes (the downloaded file, page address
// and title, and the success flag are DRW_DropTexts and DRW_DropPending of
// the drawing dispatcher).
constexpr size_t kDroppedUrlSize = 1024;
extern char APP_DroppedUrl[kDroppedUrlSize];
extern int APP_DroppedPartsId;
// Set when the view turned a dropped file into an embedded item, so that
// the frame ignores the same drop once.
extern int APP_DropHandled;
// Makes the embedded item of a dragged file (oleitems.cpp); answers what the
// drop answers.
BOOL APP_DropFileItem(CTkmdView* view, COleDataObject* data, DROPEFFECT effect, CPoint point);

// 0 when the data offers "FileName" (a dragged file), else 1.
int APP_IsFileDrop(COleDataObject* data);
// 1 when an HTTP, FTP or FILE address was found in the data (copied to out,
// kDroppedUrlSize bytes, when given), else 0. A part id found on the way
// becomes APP_DroppedPartsId.
int APP_FindDroppedUrl(COleDataObject* data, char* out);

// The view's drag effect and drop (CTkmdView::OnDragOver, OnDrop).
DROPEFFECT APP_DragEffect(COleDataObject* data, DWORD keyState);
BOOL APP_DropOnView(CTkmdView* view, COleDataObject* data, DROPEFFECT effect, CPoint point);

// Starts the download of the address on a worker thread (on the
// user-interface thread, from the drop); 1 when started.
int APP_StartUrlDownload(const char* address);
// The worker's procedure: 0 after a hand-over, 1 after a failure.
int APP_DownloadUrlThread(char* address);
// Called by command 430: the oldest finished download into the hand-over
// buffers (DRW_DropTexts, DRW_DropPending := 1); nothing when none waits.
void APP_TakeDownload();
// How many downloads run; tests wait for them (1 when none runs any more
// within the time).
int APP_RunningDownloads();
int APP_WaitForDownloads(int milliseconds);
// The most bytes one download may bring (default 64 MiB).
void APP_SetDownloadLimit(uint64_t bytes);

// The session of one download: the opened file and the sizes. Its progress
// calls only report to the user-interface thread, which draws the window.
class CTkmdWebSession : public CInternetSession {
 public:
  CTkmdWebSession();
  ~CTkmdWebSession() override;
  CFile* Open(const char* address);
  void Close();
  void ShowProgress();
  void SetProgress(long amountRead);
  void HideProgress();

  long m_total = 0;
  long m_read = 0;
  int m_ownsFile = 0;
  CInternetFile* m_file = nullptr;
  CInternetFile* m_localFile = nullptr;
  CInternetConnection* m_connection = nullptr;
  std::string m_address;
  // The download this session reports for (set by the worker).
  int m_download = 0;
};

// The browser's page address and title. There is no browser to ask here:
// the query answers 0 unless a stand-in answers for it (tests).
using APP_BrowserAnswer = int (*)(const char* service, char* reply, int size);
void APP_SetBrowserStandIn(APP_BrowserAnswer answer);
int APP_DdeRequestBrowserInfo(const char* service, char* reply, int size);
// Three fields, each in double quotes and separated by commas; a backslash
// takes the next character as it is. Each output holds 256 bytes.
void APP_ParseBrowserInfo(const char* reply, char* address, char* title, char* third);

namespace urldrop_fuzz {
// The bytes as the data of each drop format in turn, and as a browser reply.
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace urldrop_fuzz
