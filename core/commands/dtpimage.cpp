// The picture insertion (106): a BMP, WMF, JPEG or TARGA file chosen or
// handed over, its frame placed with the mouse; the picture paste (239):
// the clipboard's bitmap or metafile written to a new file beside the
// project and placed by 106.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "core/api/command.h"
#include "core/api/drawcom.h"
#include "core/api/drawing.h"
#include "core/api/extobj.h"
#include "core/api/frame.h"
#include "core/api/hooks.h"
#include "core/api/messages.h"
#include "core/api/selection.h"
#include "core/api/state.h"
#include "core/api/windows.h"
#include "core/classlib/app.h"
#include "core/classlib/bmpfile.h"
#include "core/classlib/file.h"
#include "core/classlib/gdi.h"
#include "core/classlib/input.h"
#include "core/classlib/metafile.h"
#include "core/classlib/window.h"
#include "core/commands/dtp.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/windows.h"

CAD_DtpImageComClass DtpImageCom;

namespace {

constexpr DWORD kImagePrompt = 1390, kStopped = 1000;
const char kImageFilter[] =
    "ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|ﾒﾀﾌｧｲﾙ(*.wmf)|*.wmf|JPEGﾌｧｲﾙ(*.jpg;*.jpeg)|*.jpg;*.jpeg|TARGAﾌｧｲﾙ(*.tga)|*.tga|";
const char kNotPicture[] = "ﾄﾞﾛｯﾌﾟされたﾌｧｲﾙは読み込めない形式のﾌｧｲﾙです";

C_FILE g_imageDialog;

// The kinds of picture: 1 bitmap, 2 metafile, 3 JPEG, 4 TARGA.
struct Kind {
  int state;
  int (*size)(char* path, double* w, double* h);
  LONG (*insert)(double x, double y, double w, double h, char* path);
};
const Kind kKinds[] = {
    {1, CLI_SizeExternalBitmap, CLI_InsertExternalBitmap},
    {2, CLI_SizeExternalMetaFile, CLI_InsertExternalMetaFile},
    {3, CLI_SizeExternalJpegFile, CLI_InsertExternalJpeg},
    {4, CLI_SizeExternalTargaFile, CLI_InsertExternalTarga},
};

// The extension of the path's file, upper-cased; "" when the text after
// the last point is none.
std::string Extension(const char* path) {
  const char* dot = sjis::FindLastChar(path, '.');
  if (!dot) return "";
  std::string ext;
  for (const char* p = dot + 1; *p; p = sjis::Next(p)) {
    if (sjis::IsLead(*p)) {
      ext.append(p, sjis::CharLen(p));
      continue;
    }
    ext += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
  }
  return ext;
}

// The kind of an extension: the dialog's column (given 0) knows BMP, WMF,
// JPG, JPEG, TRG, TGA; a given file's also JPE.
int KindOf(const std::string& ext, bool given) {
  if (ext == "BMP") return 1;
  if (ext == "WMF") return 2;
  if (ext == "JPG" || ext == "JPEG" || (given && ext == "JPE")) return 3;
  if (ext == "TRG" || ext == "TGA") return 4;
  return 0;
}

// The size of a picture of that kind: the state it gives (0 when it
// cannot be read).
int Measure(CAD_DtpImageComClass& c, int kind) {
  if (kind < 1 || kind > 4) return 0;
  double w = 0, h = 0;
  if (kKinds[kind - 1].size(c.m_path, &w, &h) != 0 || !(w > 0) || !(h > 0)) return 0;
  c.m_width = w, c.m_height = h;
  return kind;
}

}  // namespace

CAD_DtpImageComClass::CAD_DtpImageComClass() {
  m_steps = {DRW_Prompt(kImagePrompt)};
  m_option = 1;
}

int CAD_DtpImageComClass::ChooseImageFile(C_WINDOW* parent) {
  Ime.Close();  // no conversion window over the file dialog
  const int index = m_option >= 1 && m_option <= 4 ? int(m_option) : 1;
  g_imageDialog.Directory(m_lastDir);
  g_imageDialog.File("");
  g_imageDialog.FileFilter(kImageFilter, index);
  g_imageDialog.OpenTitle("取り込む外部画像ﾌｧｲﾙの指定");
  g_imageDialog.OpenFlags(OFN_HIDEREADONLY);
  if (!g_imageDialog.OpenDialog(parent, 0)) return 0;
  StorePath(g_imageDialog.FileName());
  m_state = 0;
  const int kind = KindOf(Extension(m_path), false);
  if (kind) {
    m_state = Measure(*this, kind);
    // The next dialog starts at this kind's filter, also after a restart.
    m_option = uint32_t(kind);
    CustmData.WriteProfileLong("その他", "LoadDtpFilterIndex", kind);
  }
  if (m_state == 0) {
    NotAPicture(parent);
    return 0;
  }
  return 1;
}

void CAD_DtpImageComClass::NotAPicture(C_WINDOW* parent) const {
  std::string text = std::string("指定されたファイルは、有効な画像ﾌｧｲﾙではありません。\n") + m_path;
  // A file that is not there or may not be read is not called a bad picture.
  const std::string why = C_FileSystemProblem(m_path);
  if (!why.empty()) text += "\n" + why;
  MessageBoxA(parent ? parent->Hwnd() : nullptr, text.c_str(), "", MB_OK | MB_ICONEXCLAMATION);
}

int CAD_DtpImageComClass::LoadImagePath(const char* path) {
  sjis::CopyBounded(m_path, sizeof m_path, path ? path : "");
  m_state = Measure(*this, KindOf(Extension(m_path), true));
  return m_state != 0 ? 1 : 0;
}

int CAD_DtpImageComClass::Init() {
  if (!Upright()) {
    CLI_CommandInit();
    CLI_OutputMessage(kStopped);
    return 0;
  }
  const int answer = DRW_StepComClass::Init();  // the prim selection goes
  CLI_ResetSelectObject();
  return answer;
}

int CAD_DtpImageComClass::LButtonUpMove(double x, double y) {
  if (!Upright()) return Init(), 0;
  if (m_state >= 1 && m_state <= 4) CLI_ExternalFrameRubber(x, y, m_width, m_height);
  return 0;
}

int CAD_DtpImageComClass::LButtonUp(double x, double y) {
  if (!Upright()) return Init(), 0;
  if (m_state < 1 || m_state > 4) return 0;
  // The file was read when it was chosen; it may have gone or changed since.
  // A picture placed without its file shows nothing and is only found
  // missing at the next save: refused here as the dialog refuses it, and
  // not placed again until another file is chosen.
  if (Measure(*this, m_state) == 0) {
    m_state = 0;
    NotAPicture(App.Window());
    return 0;
  }
  if (kKinds[m_state - 1].insert(x, y, m_width, m_height, m_path) < 0) return 0;
  CLI_SetEditFlag(1);
  CLI_SetUndo();
  return Finished();
}

int CAD_DtpImageComClass::RButtonDown(double, double) {
  if (!Upright()) return 0;
  // A cancelled choice keeps the picture placed before.
  const int state = m_state;
  const double w = m_width, h = m_height;
  char path[sizeof m_path];
  std::memcpy(path, m_path, sizeof path);
  if (!ChooseImageFile(App.Window())) {
    m_state = state, m_width = w, m_height = h;
    std::memcpy(m_path, path, sizeof path);
  }
  Init();
  return 0;
}

// ---- New files beside the project ------------------------------------------------

namespace {

std::string FolderOf(const char* path) {
  std::string s = path ? path : "";
  const char* slash = sjis::FindLastChar(s.c_str(), '\\');
  return slash ? s.substr(0, size_t(slash - s.c_str())) : std::string();
}

std::string ProjectFolder() {
  if (const LONG windowId = APP_GetView() ? API_ViewWindowId() : 0) {
    if (windowId > 0 && CLI_SetCurProject(windowId) == 0 && CurFile && CurFile->FileName()[0]) {
      std::string folder = FolderOf(CurFile->FileName());
      if (!folder.empty()) return folder;
    }
  }
  const char* settings = CustmData.GetProjectDir();
  if (settings && *settings) {
    std::string folder = settings;
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    if (File.Exist(folder.c_str())) return folder;
  }
  char temp[MAX_PATH] = {};
  if (!GetTempPathA(sizeof temp, temp)) return "";
  std::string folder = temp;
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

int DTP_MakeTempName(char* out, const char* extension) {
  if (!out) return 0;
  out[0] = '\0';
  const std::string folder = ProjectFolder();
  if (folder.empty()) return 0;
  const std::string ext = extension ? extension : "";
  static std::mt19937 draw{std::random_device{}()};
  // A bounded number of draws; each name is created only when it is new.
  for (int tries = 0; tries < 1000; ++tries) {
    char name[16];
    std::snprintf(name, sizeof name, "KMD%X", unsigned(draw() & 0xFFFF));
    const std::string path = folder + "\\" + name + ext;
    if (path.size() >= 256) return 0;
    const std::string linux = winpath::LinuxOf(path.c_str());
    if (linux.empty()) return 0;
    const int fd = ::open(linux.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return 0;
    }
    ::close(fd);
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
  }
  return 0;
}

// ---- The picture paste ------------------------------------------------------------

namespace {

// The written picture placed by 106; the name is forgotten when it fails.
int PlaceWritten(const char* path) {
  sjis::CopyBounded(DTP_DroppedPath, sizeof DTP_DroppedPath, path);
  DTP_DroppedFlag = 1;
  DTP_DroppedTemp = 0;
  const int started = EDT_DispatchEditCommand(106);
  DTP_DroppedFlag = 0;
  if (!started) {
    MessageBoxA(App.Hwnd(), kNotPicture, "", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  return 1;
}

void Forget(const char* path) { std::remove(winpath::LinuxOf(path).c_str()); }

// Millimetres of a metafile picture's extent in its mapping mode; the
// isotropic and anisotropic modes give their suggested size in hundredths
// of a millimetre, as the metric mode does.
double ExtentMm(LONG mm, LONG extent, int pixelsPerInch) {
  const double e = std::fabs(double(extent));
  switch (mm) {
    case MM_LOMETRIC: return e / 10.0;
    case MM_LOENGLISH: return e / 100.0 * 25.4;
    case MM_HIENGLISH: return e / 1000.0 * 25.4;
    case MM_TWIPS: return e / 1440.0 * 25.4;
    case MM_TEXT: return pixelsPerInch > 0 ? e / pixelsPerInch * 25.4 : 0.0;
    default: return e / 100.0;  // MM_HIMETRIC, MM_ISOTROPIC, MM_ANISOTROPIC
  }
}

// Tenths of a millimetre for the placeable box (254 units an inch), kept
// within its 16-bit field and never 0.
int BoxUnits(double mm) { return int(std::lround(std::min(32767.0, std::max(1.0, mm * 10.0)))); }

}  // namespace

int DTP_PasteBitmap() {
  char name[256];
  if (!DTP_MakeTempName(name, ".BMP")) return 0;
  bool written = false;
  if (OpenClipboard(App.Hwnd())) {
    HBITMAP source = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP bm{};
    if (source && GetObjectA(source, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
      int bits = bm.bmBitsPixel * std::max<int>(1, bm.bmPlanes);
      if (bits == 32) bits = 24;  // the file keeps every colour of a 32-bit picture
      HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
      C_GDI gdi;
      gdi.DC(screen);
      C_BMPFILE bmp;
      bmp.BitmapBeginPaint(&gdi, bm.bmWidth, bm.bmHeight);
      HDC from = CreateCompatibleDC(screen);
      HGDIOBJ kept = from ? SelectObject(from, source) : nullptr;
      const bool copied = from && gdi.DC() &&
                          BitBlt(gdi.DC(), 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
      const bool made = copied && bmp.CreateDIBits(bits);
      bmp.BitmapEndPaint(&gdi, 0, 0, 0);
      if (from) {
        SelectObject(from, kept);
        DeleteDC(from);
      }
      gdi.DC(nullptr);
      if (screen) DeleteDC(screen);
      written = made && bmp.WriteBmpFile(name);
    }
    CloseClipboard();
  }
  if (!written) {
    Forget(name);
    return 0;
  }
  return PlaceWritten(name);
}

int DTP_PasteMetafile() {
  char name[256];
  if (!DTP_MakeTempName(name, ".WMF")) return 0;
  bool written = false;
  if (OpenClipboard(App.Hwnd())) {
    HANDLE block = GetClipboardData(CF_METAFILEPICT);
    const METAFILEPICT* pict = block ? static_cast<const METAFILEPICT*>(GlobalLock(block)) : nullptr;
    if (pict && pict->hMF) {
      HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
      const int px = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
      const int py = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
      if (screen) DeleteDC(screen);
      int box[4] = {0, 0, BoxUnits(ExtentMm(pict->mm, pict->xExt, px)), BoxUnits(ExtentMm(pict->mm, pict->yExt, py))};
      // The clipboard keeps its own metafile: the file is written from a copy.
      HMETAFILE copy = CopyMetaFileA(pict->hMF, nullptr);
      if (copy) {
        C_METAFILE mf;
        written = mf.Write(copy, name, box, 254) != 0;
      }
    }
    if (pict) GlobalUnlock(block);
    CloseClipboard();
  }
  if (!written) {
    Forget(name);
    return 0;
  }
  return PlaceWritten(name);
}
