// The text and table insertion (231, 234): the text of a file, typed or
// read in the text dialog, placed as an external object in a frame that
// follows the pointer; the text file's loader with its text test and its
// writer; the dispatcher's start of the three insertion commands.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/dtptext.h"
#include "core/api/extobj.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/selection.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/file.h"
#include "core/classlib/input.h"
#include "core/classlib/window.h"
#include "core/commands/dtp.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"
#include "platform/windows.h"
#include "tools/fuzz/fuzz.h"

CAD_DtpTextComClass DtpTextCom;
int32_t DTP_PlaceFlag = 0;
int32_t DTP_ContinueFlag = 1;
int32_t DTP_DialogCommand = 231;
char DTP_DroppedPath[256] = {};
int32_t DTP_DroppedFlag = 0;
int32_t DTP_DroppedTemp = 0;

namespace {

constexpr DWORD kTextPrompt = 1380, kTextNoMemory = 1382, kTablePrompt = 1385, kTableNoMemory = 1387;
constexpr DWORD kStopped = 1000;
constexpr size_t kProbeBytes = 256;
const char kTextFilter[] = "ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|全てのﾌｧｲﾙ(*.*)|*.*|";
const char kNotText[] = "指定されたファイルは、テキストファイルではありません。";

// The file dialogs of the text command, which keep their own folder.
C_FILE g_textDialog;

HWND HandleOf(C_WINDOW* w) { return w ? w->Hwnd() : nullptr; }

bool StartsWithNoCase(const char* bytes, size_t n, const char* mark) {
  const size_t m = std::strlen(mark);
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c != static_cast<unsigned char>(mark[i])) return false;
  }
  return true;
}

// The size of a regular file; false for anything else (a folder, a pipe
// that would block the read, a file that is not there).
bool RegularFileSize(const char* path, LONG* size) {
  if (!path || !*path) return false;
  struct stat st;
  const std::string linux = winpath::LinuxOf(path);
  if (linux.empty() || stat(linux.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = st.st_size > 0x7FFFFFFF ? LONG(0x7FFFFFFF) : LONG(st.st_size);
  return true;
}

}  // namespace

// ---- The base of the insertion commands ---------------------------------------

CAD_DtpComClass::CAD_DtpComClass() { m_steps = {DRW_Prompt(kTextPrompt)}; }

bool CAD_DtpComClass::Upright() {
  double angle = 0;
  CLI_GetDrawAngle(&angle);
  return std::fabs(angle) <= 0.001;
}

void CAD_DtpComClass::StorePath(const char* path) {
  sjis::CopyBounded(m_path, sizeof m_path, path ? path : "");
  sjis::CopyBounded(m_lastDir, sizeof m_lastDir, m_path);
  if (char* slash = sjis::FindLastChar(m_lastDir, '\\'))
    slash[0] = '\0';
  else
    m_lastDir[0] = '\0';
}

// ---- The text test, the loader and the writer ------------------------------------

int DTP_IsText(const char* bytes, size_t n, int probe) {
  if (!bytes) return n == 0;
  if (StartsWithNoCase(bytes, n, "%PDF") || StartsWithNoCase(bytes, n, "<HTML>") || StartsWithNoCase(bytes, n, "<HEAD>"))
    return 0;
  if (!probe) return 1;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (sjis::IsLead(c)) {
      ++i;  // its trail byte is not looked at
      continue;
    }
    const bool printable = c >= 0x20 && c <= 0x7E;
    const bool katakana = c >= 0xA1 && c <= 0xDF;
    if (printable || katakana || c == '\r' || c == '\n' || c == '\t' || c == 0) continue;
    return 0;
  }
  return 1;
}

int DTP_WriteTextFile(const char* path, const char* text) {
  if (!text || !path || !*path) return 0;
  kernel::SaveBeside save(path);
  if (save.TempPath().empty()) return 0;
  C_FILE f;
  if (f.OpenWrite(save.TempPath().c_str()) == INVALID_HANDLE_VALUE) return 0;
  const LONG n = LONG(std::strlen(text));
  const bool written = n == 0 || f.Write(text, n) == n;
  const bool closed = f.Close() != 0;
  if (!written || !closed) return 0;  // the temporary file goes with `save`
  return save.Commit() ? 1 : 0;
}

// ---- The text command -------------------------------------------------------------

CAD_DtpTextComClass::CAD_DtpTextComClass() { m_option = kDefaultFormat; }

char* CAD_DtpTextComClass::ReserveText(uint16_t size) {
  if (m_text.Ptr() && m_text.Size() >= size) return m_text.Ptr();
  m_text.Term();
  m_text.Init(unsigned(size) + 1);
  return m_text.Ptr();
}

void CAD_DtpTextComClass::SetPath(const char* path) { sjis::CopyBounded(m_path, sizeof m_path, path ? path : ""); }

int CAD_DtpTextComClass::LoadTextFile(C_WINDOW* parent, int full) {
  LONG size = 0;
  if (!RegularFileSize(m_path, &size)) return 0;
  DTP_ContinueFlag = 1;
  LONG length = 0;
  if (!full) {
    length = LONG(kProbeBytes);
  } else if (size <= kLimit) {
    length = size;
  } else {
    DTP_TextLimitOverDialog(parent);
    if (!DTP_ContinueFlag) return 0;
    length = kLimit;
  }
  m_text.Term();
  m_text.Init(unsigned(length) + 1);
  if (!m_text.Ptr()) {
    CLI_OutputMessage(Table() ? kTableNoMemory : kTextNoMemory);
    return 0;
  }
  C_FILE f;
  if (f.OpenRead(m_path) == INVALID_HANDLE_VALUE) return 0;
  LONG got = length > 0 ? f.Read(m_text.Ptr(), length) : 0;
  f.Close();
  if (got < 0) got = 0;
  if (got > length) got = length;
  m_text.Ptr()[got] = '\0';
  return DTP_IsText(m_text.Ptr(), size_t(got), full ? 0 : 1);
}

int CAD_DtpTextComClass::ChooseTextFile(C_WINDOW* parent) {
  Ime.Close();  // no conversion window over the file dialog
  g_textDialog.Directory(m_lastDir);
  g_textDialog.File("");
  g_textDialog.FileFilter(kTextFilter, 1);
  g_textDialog.OpenTitle("取り込むﾃｷｽﾄﾌｧｲﾙの指定");
  g_textDialog.OpenFlags(OFN_HIDEREADONLY);
  if (!g_textDialog.OpenDialog(parent, 0)) return 0;
  StorePath(g_textDialog.FileName());
  if (!LoadTextFile(parent, 0)) {
    // Which file, and a reason that lies with the file system when it does
    // (an empty or unreadable file is no text of the wrong kind).
    std::string text = std::string(kNotText) + "\n" + m_path;
    const std::string why = C_FileSystemProblem(m_path);
    if (!why.empty()) text += "\n" + why;
    MessageBoxA(HandleOf(parent), text.c_str(), "", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  m_width = m_height = 100;
  return LoadTextFile(parent, 1);
}

int CAD_DtpTextComClass::SaveTextAs(C_WINDOW* parent) {
  g_textDialog.Directory(m_lastDir);
  g_textDialog.File("");
  g_textDialog.FileFilter(kTextFilter, 1);
  g_textDialog.SaveTitle("書き込むﾃｷｽﾄﾌｧｲﾙの指定");
  g_textDialog.SaveFlags(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  if (!g_textDialog.SaveDialog(parent, 0)) return 0;
  StorePath(g_textDialog.FileName());
  // A name without an extension is a text file.
  const char* slash = sjis::FindLastChar(m_path, '\\');
  const char* name = slash ? slash + 1 : m_path;
  if (!sjis::FindLastChar(name, '.')) {
    const size_t n = std::strlen(m_path);
    if (n + 4 >= sizeof m_path) return 0;  // no room: nothing is written under a cut name
    std::memcpy(m_path + n, ".txt", 5);
  }
  return WriteText();
}

int CAD_DtpTextComClass::WriteText() {
  if (DTP_WriteTextFile(m_path, Text())) return 1;
  // The dialog stays open; the user hears why.
  const std::string text = std::string("ﾃｷｽﾄﾌｧｲﾙに書き込めませんでした。\n") + m_path;
  MessageBoxA(App.Hwnd(), text.c_str(), "", MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

int CAD_DtpTextComClass::LoadTextPath(const char* path) {
  SetPath(path);
  m_option = kDefaultFormat;
  if (!LoadTextFile(App.Window(), 0)) return 0;
  m_width = m_height = 100;
  SetMaskSize(0, 0);
  return LoadTextFile(App.Window(), 1);
}

int CAD_DtpTextComClass::Init() {
  if (!Upright()) {
    CLI_CommandInit();
    CLI_OutputMessage(kStopped);
    return 0;
  }
  m_steps[0] = DRW_Prompt(Table() ? kTablePrompt : kTextPrompt);
  const int answer = DRW_StepComClass::Init();
  CLI_ResetSelect();
  return answer;
}

namespace {

// The frame of the text: a block of the mask's characters, else the laid
// out text in the current font.
void FrameOf(CAD_DtpTextComClass& c) {
  char* text = c.Text();
  if (!text) return;
  double w = 0, h = 0;
  if (c.m_rows != 0 && c.m_columns != 0)
    CLI_DtpGetTextRect(CLI_GetCurFont(), c.m_columns, c.m_rows, &w, &h);
  else
    CLI_DtpGetTextRect(text, c.Option(), CLI_GetCurFont(), c.TabWidth(), &w, &h);
  c.m_width = w, c.m_height = h;
}

}  // namespace

int CAD_DtpTextComClass::LButtonUpMove(double x, double y) {
  if (!Upright()) return Init(), 0;
  if (!Text()) return 0;
  FrameOf(*this);
  CLI_ExternalFrameRubber(x, y, m_width, m_height);
  return 0;
}

int CAD_DtpTextComClass::LButtonUp(double x, double y) {
  if (!Upright()) return Init(), 0;
  // A click without a move before it places the same frame the move shows.
  FrameOf(*this);
  if (!(m_width > 0) || !(m_height > 0)) return 0;
  const int16_t font = CLI_GetCurFont(), color = CLI_GetCurColor();
  if (Table()) {
    const LONG id = CLI_InsertExternalTable(x, y, m_width, m_height, m_path);
    if (id < 0) return 0;
    CLI_FormatExternalTable(id, font, color, CLI_GetCurLStyle());
    CLI_SetCellExternalTable(id);
  } else {
    const LONG id = CLI_InsertExternalTextFile(x, y, m_width, m_height, m_path);
    if (id < 0) return 0;
    CLI_FormatExternalTextFile(id, m_option, font, m_tab, color);
  }
  CLI_SetEditFlag(1);
  CLI_SetUndo();
  return Finished();
}

int CAD_DtpTextComClass::RButtonDown(double, double) {
  if (!Upright()) return 0;
  DTP_DialogCommand = int32_t(Id());
  DTP_TextEditDialog(App.Window());
  if (!DTP_PlaceFlag) {
    CLI_CancelCommand(0);
    return 0;
  }
  Init();
  return 0;
}

// ---- The dispatcher's start -------------------------------------------------------

namespace {

bool Given() { return DTP_DroppedFlag != 0 && DTP_DroppedPath[0] != '\0'; }

// A downloaded file (in the temporary folder) copied beside the project
// under a new name with its own extension; the copy's name, or "".
std::string CopyDownloaded() {
  const char* dot = sjis::FindLastChar(DTP_DroppedPath, '.');
  const char* slash = sjis::FindLastChar(DTP_DroppedPath, '\\');
  std::string ext = dot && (!slash || dot > slash) ? dot : "";
  char moved[256] = {};
  if (!DTP_MakeTempName(moved, ext.c_str())) return "";
  const std::string from = winpath::LinuxOf(DTP_DroppedPath), to = winpath::LinuxOf(moved);
  // The new name was made empty and exclusively; the copy fills it.
  FILE* in = std::fopen(from.c_str(), "rb");
  FILE* out = in ? std::fopen(to.c_str(), "wb") : nullptr;
  bool ok = in && out;
  char block[8192];
  for (size_t n; ok && (n = std::fread(block, 1, sizeof block, in)) > 0;) ok = std::fwrite(block, 1, n, out) == n;
  if (in && std::ferror(in)) ok = false;
  if (in) std::fclose(in);
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::remove(to.c_str());
    return "";
  }
  return moved;
}

// A downloaded picture loaded from its copy beside the project; the
// download goes once the picture is taken. A file that is no picture
// leaves nothing beside the project, and the download as it was for
// whoever tries it next.
int LoadDownloadedPicture() {
  const std::string download = DTP_DroppedPath, copy = CopyDownloaded();
  if (copy.empty()) return 0;
  sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, copy.c_str());
  if (DtpImageCom.LoadImagePath(DTP_DroppedPath)) {
    std::remove(winpath::LinuxOf(download.c_str()).c_str());
    DTP_DroppedTemp = 0;
    return 1;
  }
  std::remove(winpath::LinuxOf(copy.c_str()).c_str());
  sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, download.c_str());
  return 0;
}

}  // namespace

int DTP_PrepareCommand(int id) {
  if (id == 106) {
    int ok = 0;
    if (!Given()) {
      ok = DtpImageCom.ChooseImageFile(App.Window());
    } else {
      ok = DTP_DroppedTemp ? LoadDownloadedPicture() : DtpImageCom.LoadImagePath(DTP_DroppedPath);
    }
    if (!ok) CLI_CancelCommand(0);
    return ok;
  }
  if (id != 231 && id != 234) return 1;
  DTP_DialogCommand = id;
  DtpTextCom.Id(unsigned(id));
  DtpTextCom.ReleaseText();
  if (!Given()) {
    DTP_TextEditDialog(App.Window());
  } else {
    DTP_PlaceFlag = DtpTextCom.LoadTextPath(DTP_DroppedPath) ? 1 : 0;
  }
  if (!DTP_PlaceFlag) {
    CLI_CancelCommand(0);
    return 0;
  }
  return 1;
}

// ---- Fuzz entry -------------------------------------------------------------------

namespace dtptext_fuzz {

int FuzzOne(const uint8_t* data, size_t size) {
  DTP_IsText(reinterpret_cast<const char*>(data), size, 1);
  DTP_IsText(reinterpret_cast<const char*>(data), size, 0);
  // The loader over a file of those bytes, probe and full; a file over
  // the limit is cut without asking (the question answers its default).
  fuzz::WithTempFile(data, size, [](const std::string& linux) {
    CAD_DtpTextComClass c;
    c.SetPath(winpath::ToWindows(linux).c_str());
    if (c.LoadTextFile(nullptr, 0)) c.LoadTextFile(nullptr, 1);
  });
  return 0;
}

}  // namespace dtptext_fuzz
