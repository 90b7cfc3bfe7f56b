// Command 235: the drawing the view shows written as an outside picture
// (BMP, WMF, JPEG, TARGA or EPS) of a chosen size and colour depth.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/imageout.h"

#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/api/hooks.h"
#include "core/api/state.h"
#include "core/classlib/app.h"
#include "core/classlib/bmpfile.h"
#include "core/classlib/jpegfile.h"
#include "core/classlib/mainwnd.h"
#include "core/classlib/targafile.h"
#include "core/classlib/window.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/stdfile.h"
#include "platform/user/commdlg.h"
#include "platform/windows.h"

int IMG_BitmapWidth = 800, IMG_BitmapHeight = 480, IMG_BitmapBits = 8;

namespace {

struct FileType {
  const char* ext;       // appended to a name without one
  const char* expected;  // upper case
  const char* question;
};
const FileType kTypes[5] = {
    {".bmp", ".BMP", "拡張子が \".bmp\" ではありませんが、続行しますか？"},
    {".wmf", ".WMF", "拡張子が \".wmf\" ではありませんが、続行しますか？"},
    {".jpg", ".JPG", "拡張子が \".jpg\" ではありませんが、続行しますか？"},
    {".tga", ".TGA", "拡張子が \".tga\" ではありませんが、続行しますか？"},
    {".eps", ".EPS", "拡張子が \".EPS\" ではありませんが、続行しますか？"},
};
const char kFilter[] =
    "ﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp|ﾒﾀﾌｧｲﾙ(*.wmf)|*.wmf|JPEGﾌｧｲﾙ(*.jpg)|*.jpg|TARGAﾌｧｲﾙ(*.tga)|*.tga|EPSﾌｧｲﾙ(*.eps)|*.eps|";

int g_lastType = 1;
int g_sizeChoice = 4, g_colourChoice = 8, g_customWidth = 200, g_customHeight = 120;
int g_sizeResult = 1;
int g_dialogType = 1;
std::string g_folder;

const int kSizes[6][2] = {{200, 120}, {320, 192}, {640, 384}, {800, 480}, {960, 576}, {1000, 600}};

HWND MainHwnd() {
  C_WINDOW* main = APP_LibMainWindow();
  return main ? main->Hwnd() : nullptr;
}

int Box(const char* text, UINT type) { return MessageBoxA(MainHwnd(), text, nullptr, type); }

bool Exists(const std::string& windowsPath) {
  struct stat st{};
  return stat(winpath::LinuxOf(windowsPath.c_str()).c_str(), &st) == 0;
}

// The extension of a Windows path's file name (from its last period), "" without one.
std::string ExtensionOf(const std::string& path) {
  const char* name = sjis::FindLastChar(path.c_str(), '\\');
  name = name ? name + 1 : path.c_str();
  const char* dot = sjis::FindLastChar(name, '.');
  return dot && dot != name ? std::string(dot) : std::string();
}

std::string Upper(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (sjis::IsLead(c) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (c >= 'a' && c <= 'z') s[i] = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// ----- the size dialog "EDT_BMPFILE_SIZE" -----

void TakeSize(HWND h) {
  const bool custom = g_sizeChoice == 7;
  if (!custom) {
    IMG_BitmapWidth = kSizes[g_sizeChoice - 1][0], IMG_BitmapHeight = kSizes[g_sizeChoice - 1][1];
  } else {
    IMG_BitmapWidth = g_customWidth, IMG_BitmapHeight = g_customHeight;
  }
  EnableWindow(GetDlgItem(h, 121), custom ? TRUE : FALSE);
}

void ShowCustom(HWND h) {
  SetDlgItemInt(h, 121, static_cast<UINT>(g_customWidth), TRUE);
  SetDlgItemInt(h, 122, static_cast<UINT>(g_customHeight), TRUE);
}

// A custom width is a whole number of pixels from 1 to 32767: a width of 0
// or below gives no picture at all.
bool ReadWidth(HWND h, int* width) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(h, 121, &ok, TRUE));
  if (!ok || v < 1 || v > 32767) return false;
  *width = v;
  return true;
}

INT_PTR CALLBACK SizeProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      static const char* kCaptions[5] = {"ビットマップの指定", "", "ＪＰＥＧファイルの指定", "ＴＡＲＧＡファイルの指定",
                                         "ＥＰＳファイルの指定"};
      SetWindowTextA(h, kCaptions[g_dialogType - 1]);
      if (g_dialogType >= 3) {
        EnableWindow(GetDlgItem(h, 201), FALSE);
        EnableWindow(GetDlgItem(h, 202), FALSE);
      }
      if (g_dialogType == 5) {
        EnableWindow(GetDlgItem(h, 203), FALSE);
        g_colourChoice = 24;
      }
      if (g_dialogType >= 3 && (g_colourChoice == 1 || g_colourChoice == 4)) g_colourChoice = 8;
      g_customHeight = static_cast<int>(std::lround(g_customWidth * 0.6));
      CheckRadioButton(h, 111, 120, g_sizeChoice == 7 ? 120 : 110 + g_sizeChoice);
      CheckRadioButton(h, 201, 204, g_colourChoice == 1 ? 201 : g_colourChoice == 4 ? 202 : g_colourChoice == 8 ? 203 : 204);
      ShowCustom(h);
      TakeSize(h);
      IMG_BitmapBits = g_colourChoice;
      SetFocus(GetDlgItem(h, IDOK));
      g_sizeResult = 1;
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (id >= 111 && id <= 116 && code == BN_CLICKED) {
        g_sizeChoice = id - 110;
        TakeSize(h);
      } else if (id == 120 && code == BN_CLICKED) {
        g_sizeChoice = 7;
        TakeSize(h);
      } else if (id >= 201 && id <= 204 && code == BN_CLICKED) {
        static const int kBits[4] = {1, 4, 8, 24};
        g_colourChoice = IMG_BitmapBits = kBits[id - 201];
      } else if (id == 121 && code == EN_KILLFOCUS && g_sizeChoice == 7) {
        // A width that is no size is refused by OK, which names it; leaving
        // the field only keeps the size in force (a box here would come
        // again with every click that takes the focus away).
        int width = g_customWidth;
        if (!ReadWidth(h, &width)) return TRUE;
        if (width != IMG_BitmapWidth) {
          g_customHeight = std::max(1, static_cast<int>(std::lround(width / 1.6666)));
          SetDlgItemInt(h, 122, static_cast<UINT>(g_customHeight), TRUE);
        }
        g_customWidth = width;
        TakeSize(h);
      } else if (id == IDOK) {
        // A custom width typed and not yet left is taken with OK.
        if (g_sizeChoice == 7) {
          int width = g_customWidth;
          if (!ReadWidth(h, &width)) {
            MessageBoxA(h, "1 から 32767 までの整数を入力してください。", nullptr, MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(h, 121));
            return TRUE;
          }
          if (width != g_customWidth) g_customHeight = std::max(1, static_cast<int>(std::lround(width / 1.6666)));
          g_customWidth = width;
          TakeSize(h);
        }
        g_sizeResult = 0;
        EndDialog(h, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(h, IDCANCEL);
      }
      return TRUE;
    }
  }
  return FALSE;
}

// ----- the writers -----

// The view's drawing as a bitmap file of the chosen size: 0 when written.
int WriteBmp(const std::string& path, int bits) {
  std::string p = path;
  return CLI_SaveBitmap(&p[0], IMG_BitmapWidth, IMG_BitmapHeight, bits);
}

std::string TempName() {
  char name[MAX_PATH] = "";
  return CLI_GetTempFileName(name) != 0 && name[0] ? std::string(name) : std::string();
}

int WriteJpeg(const std::string& path) {
  const std::string bmp = TempName();
  if (bmp.empty()) return -1;
  int r = WriteBmp(bmp, IMG_BitmapBits);
  if (r == 0) {
    C_JPEGFILE jpeg;
    r = jpeg.Bmp2Jpeg(bmp.c_str(), path.c_str()) ? 0 : -1;
  }
  DeleteFileA(bmp.c_str());
  return r;
}

int WriteTarga(const std::string& path) {
  const std::string jpg = TempName();
  if (jpg.empty()) return -1;
  int r = WriteJpeg(jpg);
  if (r == 0) {
    C_TARGAFILE tga;
    r = tga.Jpeg2Targa(jpg.c_str(), path.c_str()) ? 0 : -1;
  }
  DeleteFileA(jpg.c_str());
  return r;
}

}  // namespace

// The EPS picture: the pixels as a bottom-up 24-bit bitmap (rows padded to
// four bytes, blue, green, red), written top row first, each row's reds,
// greens and blues in turn, 32 samples a line. 1 written, 0 when the file
// cannot be made.
int IMG_WriteEpsFile(const char* path, const unsigned char* pixels, int width, int height, int size) {
  if (!path || !pixels || width <= 0 || height <= 0) return 0;
  const long long stride = (static_cast<long long>(width) * 3 + 3) / 4 * 4;
  if (stride * height > size) return 0;
  FILE* f = kernel::OpenStream(path, "wb");
  if (!f) return 0;
  const char* name = sjis::FindLastChar(path, '\\');
  name = name ? name + 1 : path;
  std::fprintf(f, "%%!PS-Adobe-3.0 EPSF-3.0\r\n%%%%Title: %s\r\n", name);
  std::fprintf(f, "%%%%BoundingBox: 0 0 %d %d\r\n%%%%HiResBoundingBox: 0 0 %d %d\r\n", width, height, width, height);
  std::fprintf(f, "%%%%EndComments\r\n%%%%BeginProlog\r\n%%%%EndProlog\r\n%%%%BeginSetup\r\n%%%%EndSetup\r\n");
  std::fprintf(f, "%%ImageData: %d %d 8 3 0 %d 2 \"beginimage\"\r\nbeginimage\r\n", width, height, (width * 8 + 7) / 8);
  // The hex text made a row at a time into one buffer: a call of the
  // formatter for every sample cost seconds on a large picture.
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(static_cast<size_t>(width) * 3 * 2 + static_cast<size_t>(width) * 3 / 32 * 2 + 4);
  long long count = 0;
  bool written = true;
  for (int y = 0; y < height && written; ++y) {
    const unsigned char* row = pixels + stride * (height - 1 - y);
    text.clear();
    for (int channel = 2; channel >= 0; --channel)
      for (int x = 0; x < width; ++x) {
        const unsigned char v = row[x * 3 + channel];
        text += kHex[v >> 4];
        text += kHex[v & 15];
        if (++count % 32 == 0) text += "\r\n";
      }
    written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  }
  std::fputs("\r\n%%EndBinary\r\ngrestore end\r\ngrestore\r\n", f);
  return std::fclose(f) == 0 && written ? 1 : 0;
}

namespace {

int WriteEps(const std::string& path) {
  const std::string bmp = TempName();
  if (bmp.empty()) return -1;
  int r = WriteBmp(bmp, 24);
  if (r == 0) {
    C_BMPFILE picture;
    r = -1;
    if (picture.ReadBmpFile(bmp.c_str()) && picture.BitmapWidth() > 0 && picture.BitmapHeight() > 0) {
      const long long stride = (static_cast<long long>(picture.BitmapWidth()) * 3 + 3) / 4 * 4;
      std::vector<unsigned char> rows(static_cast<size_t>(stride * picture.BitmapHeight()), 0);
      picture.GetRgb(reinterpret_cast<char*>(rows.data()), static_cast<LONG>(rows.size()));
      r = IMG_WriteEpsFile(path.c_str(), rows.data(), picture.BitmapWidth(), picture.BitmapHeight(),
                           static_cast<int>(rows.size()))
              ? 0
              : -1;
    }
  }
  DeleteFileA(bmp.c_str());
  return r;
}

}  // namespace

int IMG_OutputImage(int) {
  // 1. The file and its type.
  std::string filter = kFilter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = MainHwnd();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(g_lastType);
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = g_folder.empty() ? nullptr : g_folder.c_str();
  ofn.lpstrTitle = "外部画像ファイルの出力";
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameA(&ofn) || !file[0]) return 1;
  std::string path = file;
  const int type = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= 5 ? static_cast<int>(ofn.nFilterIndex) : 1;
  if (const char* slash = sjis::FindLastChar(path.c_str(), '\\'))
    g_folder = path.substr(0, static_cast<size_t>(slash - path.c_str()));
  // 2, 3. The extension is appended before the overwrite question, so that
  // a name typed without it never overwrites a picture unasked.
  std::string ext = ExtensionOf(path);
  if (ext.empty()) path += kTypes[type - 1].ext, ext = kTypes[type - 1].ext;
  const bool existed = Exists(path);
  if (existed && Box("ファイルがすでに存在します。上書きしてよいですか？", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 1;
  // 4.
  if (Upper(ext) != kTypes[type - 1].expected && Box(kTypes[type - 1].question, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 1;
  g_lastType = type;
  // 5.
  const LONG windowId = APP_GetView() ? API_ViewWindowId() : 0;
  if (windowId < 1) {
    Box("出力できません。", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  // 6.
  if (type != 2) {
    g_dialogType = type;
    g_sizeResult = 1;
    DialogBoxParamA(App.Instance(RT_DIALOG, "EDT_BMPFILE_SIZE"), "EDT_BMPFILE_SIZE", MainHwnd(), SizeProc, 0);
    if (g_sizeResult != 0) return 1;
  }
  // 7.
  CLI_SetCurProject(windowId);
  HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  int r = -1;
  switch (type) {
    case 1: r = WriteBmp(path, IMG_BitmapBits); break;
    case 2: {
      std::string p = path;
      r = CLI_SaveMetaFile(&p[0]);
      break;
    }
    case 3: r = WriteJpeg(path); break;
    case 4: r = WriteTarga(path); break;
    case 5: r = WriteEps(path); break;
  }
  SetCursor(cursor);
  // 8. A failed output removes only a file this run made: a picture that
  // was there before and was never replaced stays.
  if (r == 0) {
    Box("出力が終了しました。", MB_OK | MB_ICONINFORMATION);
  } else {
    Box("ファイルが出力できません。", MB_OK | MB_ICONEXCLAMATION);
    if (!existed) DeleteFileA(path.c_str());
  }
  return 1;
}
