#include "host/filetypes.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "core/api/shellsvc.h"
#include "core/classlib/app.h"
#include "engine/api/rwe_records.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/resource.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows.h"

namespace host {

namespace {
using Reader = int (*)(char*, LONG, LONG, int);
using Writer = int (*)(char*, int);
using Saver = int (*)(char*);

// --- DWG R14 and R2000 through the read/write engine -------------------------
//
// The converter reads DWG drawings up to R13; later ones the engine reads,
// writes as DXF R2000 under the drawing's own name into a private folder,
// and the converter's DXF import (its dialog and all) takes that file. The
// folder goes on every path.
Reader g_dwgRead = nullptr;  // the converter's DWG import
Reader g_dxfRead = nullptr;  // the converter's DXF import

// The engine's calls, bound by name in a module of its own (RTLD_LOCAL: its
// CDB names are the exchange library's too, and each keeps its own). The
// library is a setting ([Settings] Engine: a file name looked for beside the
// program's libraries, or a path): the newer build, libkadrix40.so, unless
// it names the older one, libkadrix40r14.so, which writes no R2000 and
// names two of its exports otherwise. What a build lacks stays null, and is
// not offered.
using DxfSave = int32_t (*)(int32_t, const char*, int32_t);
using DwgSave = int32_t (*)(int32_t, const char*);
struct Engine {
  int32_t (*open)(const char*) = nullptr;
  DxfSave saveDxf[3] = {};  // R13, R14, R2000
  DwgSave saveDwg[3] = {};  // R13, R14, R2000
  int32_t (*end)(int32_t) = nullptr;
  int32_t (*message)(char*, int16_t) = nullptr;
  int32_t (*versionText)(int32_t, char*) = nullptr;  // the newer build's
  int32_t (*versionCode)(int32_t) = nullptr;         // the older build's
  int32_t (*getHeader)(int32_t, RWE_HEADER*) = nullptr;
  int32_t (*setHeader)(int32_t, RWE_HEADER*) = nullptr;
  std::string library;
  bool loaded = false;
  // The DXF handed to the converter's import: the latest release written.
  DxfSave SaveDxf() const { return saveDxf[2] ? saveDxf[2] : saveDxf[1]; }
  // The release of an opened drawing: 1 R13, 2 R14, 3 R2000, -1 another.
  int Release(int32_t n) const {
    if (versionText) {
      char text[8] = {};
      if (versionText(n, text) != 0) return -1;
      return std::strcmp(text, "AC1015") == 0   ? 3
             : std::strcmp(text, "AC1014") == 0 ? 2
             : std::strcmp(text, "AC1012") == 0 ? 1
                                                : -1;
    }
    const int32_t code = versionCode ? versionCode(n) : -1;
    return code == 13 ? 1 : code == 14 ? 2 : -1;
  }
};

std::string EngineLibrary() {
  CWinApp* app = AfxGetApp();
  const std::string set = app ? app->GetProfileString("Settings", "Engine", "") : std::string();
  return set.empty() ? std::string("libkadrix40.so") : set;
}

Engine& TheEngine() {
  static Engine e;
  if (e.loaded) return e;
  e.loaded = true;
  e.library = EngineLibrary();
  // Beside the program's libraries first (bin/../lib), then by the loader's
  // search.
  std::string lib = e.library;
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0 && lib.find('/') == std::string::npos) {
    std::string dir(self, size_t(n));
    dir = dir.substr(0, dir.rfind('/'));
    const std::string beside = dir.substr(0, dir.rfind('/')) + "/lib/" + lib;
    if (access(beside.c_str(), R_OK) == 0) lib = beside;
  }
  void* m = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m) return e;
  auto bind = [m](auto& f, const char* name) {
    f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(m, name));
  };
  bind(e.open, "CDBStartFileReading");
  const char* const dxf[3] = {"CDBSaveAsDxf13", "CDBSaveAsDxf14", "CDBSaveAsDxf15"};
  const char* const dwg[3] = {"CDBSaveAs", "CDBSaveAs14", "CDBSaveAs15"};
  for (int i = 0; i < 3; ++i) {
    bind(e.saveDxf[i], dxf[i]);
    bind(e.saveDwg[i], dwg[i]);
  }
  if (!e.saveDwg[0]) bind(e.saveDwg[0], "CDBSaveAsDWG");
  bind(e.end, "CDBEndOperation");
  bind(e.message, "CDBGetLastErrorMsg");
  bind(e.versionText, "CDBGetDrawingVersion");
  if (!e.versionText) bind(e.versionCode, "CDBGetAutoCADVersion");
  bind(e.getHeader, "CDBGetAllVariables");
  bind(e.setHeader, "CDBSetAllVariables");
  if (!e.saveDxf[0] || !e.saveDxf[1] || !e.saveDwg[0] || !e.saveDwg[1] || !e.end || !e.message ||
      (!e.versionText && !e.versionCode))
    e.open = nullptr;
  return e;
}

// The release of the drawing last opened through the engine (as Release
// numbers it), offered first when it is saved as DWG again.
int g_openedRelease = -1;

// Whether the file's signature is one the engine reads (AC1013 to AC1015,
// AC1500; letters in any case).
bool ForTheEngine(const std::string& linuxPath) {
  FILE* f = std::fopen(linuxPath.c_str(), "rb");
  if (!f) return false;
  char head[7] = {};
  const size_t got = std::fread(head, 1, 6, f);
  std::fclose(f);
  if (got != 6) return false;
  for (char& c : head) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const char* sig : {"AC1013", "AC1014", "AC1015", "AC1500"})
    if (std::strcmp(head, sig) == 0) return true;
  return false;
}

void ShowRefusal(const char* path, const char* why) {
  std::string text = std::string("図面を読めません。\n") + path + "\n" + why;
  MessageBoxA(nullptr, text.c_str(), "ＤＷＧ入力", MB_OK | MB_ICONSTOP);
}

int DwgReader(char* path, LONG project, LONG window, int mode) {
  const std::string linuxPath = winpath::LinuxOf(path);
  if (!g_dxfRead || linuxPath.empty() || !ForTheEngine(linuxPath))
    return g_dwgRead ? g_dwgRead(path, project, window, mode) : -1;
  Engine& e = TheEngine();
  if (!e.open) {
    ShowRefusal(path, e.library.c_str());
    return -1;
  }
  const int32_t n = e.open(linuxPath.c_str());
  if (n < 0) {
    char why[512] = {};
    e.message(why, sizeof why);
    ShowRefusal(path, why);
    return -1;
  }
  g_openedRelease = e.Release(n);
  // A DWG's points land as they stand, where the converter's own DWG import
  // puts them; the DXF import takes half the size of a file's limits off
  // every point (its paper's corner at the origin), so the DXF handed to it
  // gets limits of no size.
  RWE_HEADER header;
  if (e.getHeader && e.setHeader && e.getHeader(n, &header) == 0) {
    header.LIMMAX = header.LIMMIN;
    e.setHeader(n, &header);
  }
  // The DXF under the drawing's own name, so that the import names the
  // project after it.
  std::string stem = linuxPath.substr(linuxPath.rfind('/') + 1);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  char folder[MAX_PATH] = {};
  int result = -1;
  if (!CreateTempDirectoryA(nullptr, "dwg", folder, sizeof folder)) {
    e.end(n);
    ShowRefusal(path, "no temporary folder");
    return -1;
  }
  const std::string linuxFolder = winpath::LinuxOf(folder);
  const std::string linuxDxf = linuxFolder + "/" + stem + ".dxf";
  const int32_t saved = e.SaveDxf()(n, linuxDxf.c_str(), 0);
  e.end(n);
  if (saved == 0) {
    std::string winDxf = winpath::ToWindows(linuxDxf);
    result = g_dxfRead(&winDxf[0], project, window, mode);
  } else {
    char why[512] = {};
    e.message(why, sizeof why);
    ShowRefusal(path, why);
  }
  // The import leaves files of its own beside the DXF: the whole folder goes.
  std::error_code ec;
  std::filesystem::remove_all(linuxFolder, ec);
  return result;
}

// The converter's DXF export takes the path alone; Save As passes a second
// argument that no writer uses.
Saver g_dxfSave = nullptr;
int DxfWriter(char* path, int) { return g_dxfSave ? g_dxfSave(path) : 1; }

// --- Save As of a DWG drawing: the release asked ---------------------------------
//
// R12 goes through the converter's own DWG export; R13, R14 and R2000 through
// its DXF export into a private folder, which the engine reads and writes
// as DWG of the release chosen.
Writer g_dwgSaveR12 = nullptr;

const char kReleaseTitle[] = "ＤＷＧ出力";
enum { kReleaseFirst = 1101 };  // R12, R13, R14, R2000 in order
const char* const kReleases[] = {"R12", "R13", "R14", "R2000"};

// Whether Save As can write the release (0 R12 through the converter; the
// others when the engine loads and has the release's save; a missing engine
// is said when the save is tried).
bool Writable(int release) {
  const Engine& e = TheEngine();
  return release == 0 || !e.open || e.saveDwg[release - 1];
}

INT_PTR CALLBACK ReleaseProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongA(dlg, DWL_USER, lp);
    const int chosen = *reinterpret_cast<int*>(lp);
    CheckRadioButton(dlg, kReleaseFirst, kReleaseFirst + 3, kReleaseFirst + chosen);
    // A release the loaded engine cannot write is shown greyed.
    for (int i = 1; i < 4; ++i)
      if (!Writable(i)) EnableWindow(GetDlgItem(dlg, kReleaseFirst + i), FALSE);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    if (id == IDOK) {
      int* chosen = reinterpret_cast<int*>(GetWindowLongA(dlg, DWL_USER));
      for (int i = 0; i < 4; ++i)
        if (IsDlgButtonChecked(dlg, kReleaseFirst + i) == BST_CHECKED) *chosen = i;
      EndDialog(dlg, IDOK);
    } else if (id == IDCANCEL) {
      EndDialog(dlg, IDCANCEL);
    }
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int AskDwgRelease(HWND owner, int chosen) {
  res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.pointSize = 9;
  t.fontName = "ＭＳ Ｐゴシック";
  t.caption = kReleaseTitle;
  t.cx = 150;
  t.cy = 96;
  auto add = [&t](WORD id, const char* cls, const char* text, short x, short y, short cx, short cy, DWORD style) {
    res::DialogControl c;
    c.id = id, c.className = cls, c.text = text, c.x = x, c.y = y, c.cx = cx, c.cy = cy;
    c.style = WS_CHILD | WS_VISIBLE | style;
    t.controls.push_back(c);
  };
  add(0xFFFF, "static", "保存するバージョン:", 8, 8, 134, 10, SS_LEFT);
  for (int i = 0; i < 4; ++i)
    add(WORD(kReleaseFirst + i), "button", kReleases[i], 16, short(22 + 12 * i), 80, 10,
        BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0));
  add(IDOK, "button", "OK", 20, 76, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
  add(IDCANCEL, "button", "ｷｬﾝｾﾙ", 80, 76, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  if (chosen < 0 || chosen > 3) chosen = 3;
  while (chosen > 0 && !Writable(chosen)) --chosen;
  const INT_PTR r = DialogBoxIndirectParamA(nullptr, &t, owner ? GetAncestor(owner, GA_ROOT) : nullptr, ReleaseProc,
                                            reinterpret_cast<LPARAM>(&chosen));
  return r == IDOK ? chosen : -1;
}

namespace {

// 0 saved; 1 not (cancelled, or refused with a box naming the reason).
int DwgWriter(char* path, int x) {
  // The release of the drawing opened last, else the latest.
  const int release = AskDwgRelease(GetActiveWindow(), g_openedRelease > 0 ? g_openedRelease : 3);
  if (release < 0) return 1;
  if (release == 0) return g_dwgSaveR12 ? g_dwgSaveR12(path, x) : 1;
  auto refuse = [path](const char* why) {
    const std::string text = std::string("保存できません。\n") + path + "\n" + why;
    MessageBoxA(nullptr, text.c_str(), kReleaseTitle, MB_OK | MB_ICONSTOP);
    return 1;
  };
  Engine& e = TheEngine();
  if (!e.open) return refuse(e.library.c_str());
  if (!e.saveDwg[release - 1]) return refuse(kReleases[release]);
  if (!g_dxfSave) return refuse("DXF");
  const std::string target = winpath::LinuxOf(path);
  if (target.empty()) return refuse("no such folder");
  char folder[MAX_PATH] = {};
  if (!CreateTempDirectoryA(nullptr, "dwg", folder, sizeof folder)) return refuse("no temporary folder");
  const std::string linuxFolder = winpath::LinuxOf(folder);
  std::string stem = target.substr(target.rfind('/') + 1);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0) stem.resize(dot);
  const std::string linuxDxf = linuxFolder + "/" + stem + ".dxf";
  std::string winDxf = winpath::ToWindows(linuxDxf);
  int result = 1;
  char why[512] = {};
  if (g_dxfSave(&winDxf[0]) == 0 && access(linuxDxf.c_str(), R_OK) == 0) {
    const int32_t n = e.open(linuxDxf.c_str());
    if (n >= 0) {
      const int32_t saved = e.saveDwg[release - 1](n, target.c_str());
      if (saved != 0) e.message(why, sizeof why);
      e.end(n);
      result = saved == 0 ? 0 : refuse(why);
    } else {
      e.message(why, sizeof why);
      result = refuse(why);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(linuxFolder, ec);
  return result;
}
}  // namespace

const char kConvertTitle[] = "DXF/DWG変換";

int ConvertDrawing(HWND owner) {
  char source[MAX_PATH] = "";
  OPENFILENAMEA in{};
  in.lStructSize = sizeof in;
  in.hwndOwner = owner;
  in.lpstrFilter = "DWG/DXFﾌｧｲﾙ(*.dwg;*.dxf)\0*.dwg;*.dxf\0";
  in.nFilterIndex = 1;
  in.lpstrFile = source;
  in.nMaxFile = sizeof source;
  in.lpstrTitle = "DXF/DWG変換 - 変換元";
  in.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameA(&in)) return 0;
  // The target offered beside the source under its name; its type is the
  // release and form written.
  std::string suggested = source;
  const size_t slash = suggested.find_last_of("\\/");
  const size_t dot = suggested.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) suggested.resize(dot);
  suggested += ".dxf";
  char target[MAX_PATH] = "";
  if (suggested.size() < sizeof target) std::memcpy(target, suggested.c_str(), suggested.size() + 1);
  struct Kind {
    int release;  // 15 R2000, 14, 13
    int binary;   // 2: DWG
    const char* filter;
  };
  static const Kind kAll[] = {
      {15, 0, "DXF R2000 ｱｽｷｰ(*.dxf)"}, {15, 1, "DXF R2000 ﾊﾞｲﾅﾘ(*.dxf)"}, {14, 0, "DXF R14 ｱｽｷｰ(*.dxf)"},
      {14, 1, "DXF R14 ﾊﾞｲﾅﾘ(*.dxf)"},  {13, 0, "DXF R13 ｱｽｷｰ(*.dxf)"},    {13, 1, "DXF R13 ﾊﾞｲﾅﾘ(*.dxf)"},
      {15, 2, "DWG R2000(*.dwg)"},      {14, 2, "DWG R14(*.dwg)"},         {13, 2, "DWG R13(*.dwg)"}};
  // Only what the loaded engine writes is offered (all of it when none
  // loads: the conversion then says so).
  Engine& e = TheEngine();
  std::vector<Kind> kinds;
  std::string filter;
  for (const Kind& k : kAll) {
    if (e.open && !(k.binary == 2 ? e.saveDwg[k.release - 13] != nullptr : e.saveDxf[k.release - 13] != nullptr))
      continue;
    kinds.push_back(k);
    filter += k.filter;
    filter += '\0';
    filter += k.binary == 2 ? "*.dwg" : "*.dxf";
    filter += '\0';
  }
  OPENFILENAMEA out{};
  out.lStructSize = sizeof out;
  out.hwndOwner = owner;
  out.lpstrFilter = filter.c_str();
  out.nFilterIndex = 1;
  out.lpstrFile = target;
  out.nMaxFile = sizeof target;
  out.lpstrDefExt = "dxf";
  out.lpstrTitle = "DXF/DWG変換 - 変換先";
  out.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&out)) return 0;
  const Kind kind = kinds[out.nFilterIndex >= 1 && out.nFilterIndex <= kinds.size() ? out.nFilterIndex - 1 : 0];
  const std::string from = winpath::LinuxOf(source), to = winpath::LinuxOf(target);
  auto refuse = [owner](const char* path, const char* why) {
    const std::string text = std::string("変換できません。\n") + path + "\n" + why;
    MessageBoxA(owner, text.c_str(), kConvertTitle, MB_OK | MB_ICONSTOP);
    return -1;
  };
  if (from.empty() || to.empty()) return refuse(from.empty() ? source : target, "no such folder");
  if (!e.open) return refuse(source, e.library.c_str());
  const int32_t n = e.open(from.c_str());
  char why[512] = {};
  if (n < 0) {
    e.message(why, sizeof why);
    return refuse(source, why);
  }
  const int32_t saved = kind.binary == 2 ? e.saveDwg[kind.release - 13](n, to.c_str())
                                         : e.saveDxf[kind.release - 13](n, to.c_str(), kind.binary);
  if (saved != 0) e.message(why, sizeof why);
  e.end(n);
  if (saved != 0) return refuse(target, why);
  const std::string done = std::string(target) + "\nに変換しました。";
  MessageBoxA(owner, done.c_str(), kConvertTitle, MB_OK | MB_ICONINFORMATION);
  return 1;
}

int RegisterDrawingTypes() {
  // The readers as g++ names them, int (char*, LONG, LONG, int), and the
  // writers: the DXF export's int (char*) through the adapter above, the
  // DWG export's int (char*, int) as it is. Save As offers a type that has one.
  struct Type {
    const char *name, *pattern, *entry, *saver, *writer;
  } const types[] = {
      {"DXFﾌｧｲﾙ", "*.dxf", "_Z8DXF_mainPciii", "_Z8DXF_savePc", nullptr},
      {"DWGﾌｧｲﾙ", "*.dwg", "_Z8DWG_mainPciii", nullptr, "_Z11DWG_saveR12Pci"},
  };
  int registered = 0;
  for (LONG i = 0; i < App.CountDll(); ++i) {
    HINSTANCE module = App.Instance(i);
    if (!module) continue;
    for (const Type& t : types) {
      Reader reader = reinterpret_cast<Reader>(reinterpret_cast<void*>(GetProcAddress(module, t.entry)));
      if (!reader) continue;
      Saver saver =
          t.saver ? reinterpret_cast<Saver>(reinterpret_cast<void*>(GetProcAddress(module, t.saver))) : nullptr;
      if (saver) g_dxfSave = saver;
      Writer writer =
          t.writer ? reinterpret_cast<Writer>(reinterpret_cast<void*>(GetProcAddress(module, t.writer))) : nullptr;
      if (saver) writer = DxfWriter;
      if (writer && std::strcmp(t.pattern, "*.dwg") == 0) {
        // R12 through the converter's export, later releases through the
        // engine.
        g_dwgSaveR12 = writer;
        writer = DwgWriter;
      }
      if (std::strcmp(t.pattern, "*.dxf") == 0) g_dxfRead = reader;
      if (std::strcmp(t.pattern, "*.dwg") == 0) {
        // Later releases through the engine, R13 and before as they were.
        g_dwgRead = reader;
        reader = DwgReader;
      }
      CLI_RegisterFileType(const_cast<char*>(t.name), const_cast<char*>(t.pattern), reader, writer, 1);
      ++registered;
    }
    if (registered) break;
  }
  return registered;
}

}  // namespace host
