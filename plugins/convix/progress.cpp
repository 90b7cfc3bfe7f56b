#include "plugins/convix/progress.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/classlib/dialog.h"
#include "core/classlib/event.h"
#include "core/classlib/label.h"
#include "core/classlib/text.h"
#include "platform/user/dialog.h"
#include "platform/kernel/stdfile.h"
#include "plugins/convix/convix.h"

namespace {

// Only paints anywhere and the progress window's own messages.
void PumpForProgress(HWND window) {
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&m);
  while (window && IsWindow(window) && PeekMessageA(&m, window, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(window, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

struct Texts {
  const char* title;
  const char* group;
  const char* label1;
  const char* label2;
};

// One progress window: its dialog object, the two bound fields and, for the
// link-file forms, the captions set at its initialisation.
struct Progress {
  Progress(unsigned int number, DLGPROC proc, const char* templ, const Texts* texts)
      : dialog(number, proc, templ),
        total(&dialog, 1000, totalText, 28),
        done(&dialog, 1001, doneText, 28),
        texts(texts) {
    if (!texts) return;  // the DXF forms show their template's texts
    group.reset(new C_STATIC(&dialog, 1003, texts->group));
    label1.reset(new C_LABEL(&dialog, 1004, const_cast<char*>(texts->label1), 0u));
    label2.reset(new C_LABEL(&dialog, 1005, const_cast<char*>(texts->label2), 0u));
  }
  C_DIALOG dialog;
  char totalText[29] = {};
  char doneText[29] = {};
  C_TEXT total, done;
  std::unique_ptr<C_STATIC> group;
  std::unique_ptr<C_LABEL> label1, label2;
  const Texts* texts;
  int32_t Total = 0, Done = 0, Step = 0, Refreshes = 0;
  int64_t dueAt = 0;  // the bytes done at which the next refresh is due
  int32_t dueStep = -1, dueTotal = -1;
  // Bytes that may still be added before anything but the count changes:
  // the read reports every pair, and most only add to the count.
  int32_t quiet = 0;
  // The count the done field shows, formatted only when it is looked at.
  long shownDone = 0;
  int16_t Stopped = 0;

  void Init(bool reading) {
    if (texts) {
      dialog.Title(const_cast<char*>(texts->title));
      group->SetCaption(texts->group);
      label1->SetCaption(texts->label1);
      label2->SetCaption(texts->label2);
    }
    Stopped = 0;
    Done = Step = Refreshes = 0;
    quiet = 0;
    shownDone = 0;
    shownOnce = false;
    if (reading) {
      // An unreadable size shows 0 and is never refreshed.
      int64_t size = kernel::StreamFileSize(DXF_ConvertState.SourcePath.c_str());
      Total = size > 0 && size < INT32_MAX ? static_cast<int32_t>(size) : size >= INT32_MAX ? INT32_MAX : 0;
    } else {
      LONG n = CLI_CountPrim();
      Total = n > 0 ? static_cast<int32_t>(n) : 0;
    }
    std::snprintf(totalText, sizeof totalText, "%ld", static_cast<long>(Total));
    std::strcpy(doneText, "0");
    dialog.Update();
  }
  void Open() {
    if (dialog.Create()) PumpForProgress(dialog.Hwnd());
  }
  void Close() {
    quiet = 0;
    if (dialog.Hwnd()) dialog.Close();
  }
  void FormatDone() { std::snprintf(doneText, sizeof doneText, "%ld", shownDone); }
  void Refresh(long shown, LONG window) {
    ++Refreshes;
    shownDone = shown;
    // A large file is refreshed every 1000 bytes, tens of thousands of
    // times; painting the fields and serving the queue each time would cost
    // more than the read itself. Every refresh keeps the counts and the
    // text; the window shows them, and the queue runs (its close box among
    // it), at most every kShowEvery, which a person sees as continuous.
    const auto now = std::chrono::steady_clock::now();
    if (shownOnce && now - lastShown < kShowEvery) return;
    shownOnce = true;
    lastShown = now;
    FormatDone();
    dialog.Update();
    PumpForProgress(dialog.Hwnd());
    CLI_SetCurProject(window);
  }
  static constexpr std::chrono::milliseconds kShowEvery{40};
  bool shownOnce = false;
  std::chrono::steady_clock::time_point lastShown{};
  // Adds bytes that bring no refresh; false when the full rule must run.
  bool ReadQuietly(int bytes) {
    if (bytes < 0 || bytes >= quiet) return false;
    quiet -= bytes;
    Done += bytes;
    return true;
  }
  // The bytes at which the next refresh is due: (done * 100 / total >
  // step + 1) holds from ceil((step + 2) * total / 100) bytes on. Worked out
  // once a step: the reading reports every pair.
  void Due() {
    if (dueStep == Step && dueTotal == Total) return;
    dueStep = Step;
    dueTotal = Total;
    dueAt = Total / 100 < 1000 ? ((static_cast<int64_t>(Step) + 2) * Total + 99) / 100
                               : static_cast<int64_t>(Step) + 1001;
  }
  // Until the next refresh is due nothing but the count changes (the window
  // is closed only from the queue, which runs at a refresh).
  void Quiet() {
    Due();
    const int64_t room = dueAt - Done;
    quiet = room <= 0 ? 0 : room > INT32_MAX ? INT32_MAX : static_cast<int32_t>(room);
  }
  void Read(int bytes, bool dxf) {
    quiet = 0;
    if (Total == 0) return;
    if (dxf && (Stopped == -1 || !dialog.Hwnd())) return;
    // Whether the window is visible is asked only when a refresh is due.
    Due();
    const bool due = static_cast<int64_t>(Done + bytes) >= dueAt;
    if (due && dxf && !dialog.Visible()) return;
    Done += bytes;
    if (!due) {
      if (dxf) Quiet();
      return;
    }
    Step += Total / 100 < 1000 ? 1 : 1000;
    Refresh(Done, DXF_ConvertState.TargetWindow);
    if (dxf && Stopped != -1 && dialog.Hwnd()) Quiet();
  }

  void Save() {
    if (Total == 0) return;
    if (++Done % 3 != 0) return;
    bool refresh = false;
    if (Total < 100) {
      refresh = true;
    } else if (Total < 500) {
      if (Done > Step + 10) Step += 10, refresh = true;
    } else if (Done > Step + 20) {
      Step += 20, refresh = true;
    }
    if (refresh) Refresh(Done / 3, 0);
  }
  CVX_ProgressView View() {
    FormatDone();
    return CVX_ProgressView{Total, Done, Step, Refreshes, Stopped, totalText, doneText, dialog.Hwnd()};
  }
};

const Texts kOkmdRead{"OmniKMD連携", "連携ファイル読み込み状況", "図面バイト数", "読み込みバイト数"};
const Texts kOkmdSave{"OmniKMD連携", "連携ファイル保存状況", "総プリミティブ数", "処理プリミティブ数"};

INT_PTR DxfReadProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR OkmdReadProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR DxfSaveProc(HWND, UINT, WPARAM, LPARAM);
INT_PTR OkmdSaveProc(HWND, UINT, WPARAM, LPARAM);
Progress g_dxfRead(3003, DxfReadProc, "DXFINDICATER", nullptr);
Progress g_okmdRead(3003, OkmdReadProc, "DXFINDICATER", &kOkmdRead);
Progress g_dxfSave(3004, DxfSaveProc, "DXFSAVEINDICATER", nullptr);
Progress g_okmdSave(3004, OkmdSaveProc, "DXFSAVEINDICATER", &kOkmdSave);
INT_PTR DxfReadProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dxfRead.dialog.DefWndProc(h, m, unsigned(w), long(l)); }
INT_PTR OkmdReadProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_okmdRead.dialog.DefWndProc(h, m, unsigned(w), long(l)); }
INT_PTR DxfSaveProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_dxfSave.dialog.DefWndProc(h, m, unsigned(w), long(l)); }
INT_PTR OkmdSaveProc(HWND h, UINT m, WPARAM w, LPARAM l) { return g_okmdSave.dialog.DefWndProc(h, m, unsigned(w), long(l)); }

int InitDxfRead(unsigned, unsigned, long) { return g_dxfRead.Init(true), 1; }
int InitOkmdRead(unsigned, unsigned, long) { return g_okmdRead.Init(true), 1; }
int InitDxfSave(unsigned, unsigned, long) { return g_dxfSave.Init(false), 1; }
int InitOkmdSave(unsigned, unsigned, long) { return g_okmdSave.Init(false), 1; }
int CloseDxfRead(unsigned, unsigned, long) {
  g_dxfRead.Stopped = -1;
  g_dxfRead.quiet = 0;
  return 1;
}
int CloseOther(unsigned, unsigned, long) { return 1; }
C_EVENT g_e1(&g_dxfRead.dialog, InitDxfRead, unsigned(CLIB_EV_CREATE));
C_EVENT g_e2(&g_dxfRead.dialog, CloseDxfRead, unsigned(CLIB_EV_CLOSE));
C_EVENT g_e3(&g_okmdRead.dialog, InitOkmdRead, unsigned(CLIB_EV_CREATE));
C_EVENT g_e4(&g_okmdRead.dialog, CloseOther, unsigned(CLIB_EV_CLOSE));
C_EVENT g_e5(&g_dxfSave.dialog, InitDxfSave, unsigned(CLIB_EV_CREATE));
C_EVENT g_e6(&g_dxfSave.dialog, CloseOther, unsigned(CLIB_EV_CLOSE));
C_EVENT g_e7(&g_okmdSave.dialog, InitOkmdSave, unsigned(CLIB_EV_CREATE));
C_EVENT g_e8(&g_okmdSave.dialog, CloseOther, unsigned(CLIB_EV_CLOSE));

}  // namespace

void DXF_OpenReadProgress() { g_dxfRead.Open(); }
void DXF_CloseReadProgress() { g_dxfRead.Close(); }
void DXF_ReadProgress(int bytes) {
  if (!g_dxfRead.ReadQuietly(bytes)) g_dxfRead.Read(bytes, true);
}
int DXF_ReadProgressQuiet() { return g_dxfRead.quiet; }
void OKMD_OpenReadProgress() { g_okmdRead.Open(); }
void OKMD_CloseReadProgress() { g_okmdRead.Close(); }
void OKMD_ReadProgress(int bytes) { g_okmdRead.Read(bytes, false); }
void DXF_OpenSaveProgress() { g_dxfSave.Open(); }
void DXF_CloseSaveProgress() { g_dxfSave.Close(); }
void DXF_SaveProgress() { g_dxfSave.Save(); }
void OKMD_OpenSaveProgress() { g_okmdSave.Open(); }
void OKMD_CloseSaveProgress() { g_okmdSave.Close(); }
void OKMD_SaveProgress() { g_okmdSave.Save(); }

CVX_ProgressView CVX_GetProgress(CVX_Progress which) {
  switch (which) {
    case CVX_DXF_READ: return g_dxfRead.View();
    case CVX_OKMD_READ: return g_okmdRead.View();
    case CVX_DXF_SAVE: return g_dxfSave.View();
    default: return g_okmdSave.View();
  }
}
