#include "plugins/kitplace/kitplace.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "core/api/command.h"
#include "core/api/copybuf.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/quiet.h"
#include "core/api/selection.h"
#include "core/api/viewcalls.h"
#include "core/shell/shell.h"
#include "platform/base/sjis.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/windows.h"

namespace {

// The dialog's formats in its order, with their labels. JWC and JWK have no
// converter in the system and are not offered.
struct Row {
  KPL_Format Format;
  const char* Label;
  const char* Pattern;
};
const Row kRows[] = {
    {{"DXF", "Convix.dll", "DXF_main"}, "DXFﾌｧｲﾙ (*.dxf)", "*.dxf"},
    {{"DWG", "Convix.dll", "DWG_main"}, "DWGﾌｧｲﾙ (*.dwg)", "*.dwg"},
    {{"ZEPLO", "Zeplo.dll", "ZEPLO_main"}, "ZEPLOﾌｧｲﾙ (*.zeplo)", "*.zeplo"},
    {{"OPD", "Convix.dll", "OKMD_main"}, "Omni KMDﾌｧｲﾙ (*.opd)", "*.opd"},
    {{"FXD", "Convix.dll", "FLX_main"}, "Flexa Plusﾌｧｲﾙ (*.fxd)", "*.fxd"},
};

// The open dialog's flags: the file must exist, no read-only box (4102).
constexpr DWORD kDialogFlags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr int kPasteCommand = 217;

// The folder of this module (Windows path, any length), without the last '\'.
std::string OwnFolder() {
  HMODULE self = kernel::ModuleOfAddress(reinterpret_cast<const void*>(&EtcCadPartsPlace));
  std::vector<char> buf(512);
  for (;;) {
    const DWORD n = GetModuleFileNameA(self, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) break;
    buf.resize(buf.size() * 2);
  }
  std::string path = buf.data();
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  return slash ? path.substr(0, static_cast<size_t>(slash - path.c_str())) : std::string();
}

// A module already loaded (the core's loader loads the converters first),
// else loaded from beside Kitplace and kept for the life of the process:
// a converter may have set hooks of the core that must not dangle.
KPL_Converter BesideKitplace(const KPL_Format& f) {
  HMODULE h = GetModuleHandleA(f.Module);
  if (!h) {
    const std::string folder = OwnFolder();
    if (folder.empty()) return nullptr;
    const std::string path = folder + "\\" + f.Module;
    const std::string host = winpath::LinuxOf(path.c_str());
    if (host.empty() || ::access(host.c_str(), R_OK) != 0) return nullptr;
    h = LoadLibraryA(path.c_str());
    if (!h) return nullptr;
  }
  return kernel::ProcAs<KPL_Converter>(GetProcAddress(h, KPL_DecoratedEntry(f.Entry).c_str()));
}

KPL_EntryFinder g_finder = BesideKitplace;

}  // namespace

const KPL_Format* KPL_FormatOf(const std::string& path) {
  const char* slash = sjis::FindLastChar(path.c_str(), '\\');
  const char* name = slash ? slash + 1 : path.c_str();
  const char* dot = sjis::FindLastChar(name, '.');
  if (!dot || !dot[1]) return nullptr;
  for (const Row& r : kRows)
    if (sjis::CompareNoCase(dot + 1, r.Format.Extension) == 0) return &r.Format;
  return nullptr;
}

std::string KPL_DecoratedEntry(const char* entry) {
  return std::string("?") + entry + "@@YAHPADJJH@Z";  // int (char*, long, long, int)
}

void KPL_SetEntryFinder(KPL_EntryFinder finder) { g_finder = finder ? finder : BesideKitplace; }

KPL_Converter KPL_FindEntry(const KPL_Format& format) { return g_finder(format); }

std::string KPL_Filter() {
  std::string out;
  for (const Row& r : kRows)
    if (KPL_FindEntry(r.Format)) out += std::string(r.Label) + "|" + r.Pattern + "|";
  return out + "|";
}

int KPL_PlaceFile(const std::string& path) {
  const KPL_Format* format = KPL_FormatOf(path);
  KPL_Converter convert = format ? KPL_FindEntry(*format) : nullptr;
  if (!convert) return 0;
  const int masked = CLI_MaskPaint();
  CLI_MaskPaint(1);
  const LONG before = CLI_GetCurWindow();
  bool copied = false;
  const LONG quiet = CLI_NewProjectQuiet();
  if (quiet > 0 && CLI_SetCurProject(quiet) == 0) {
    std::string p = path;  // the converter takes a writable text
    const int answer = convert(&p[0], CLI_GetCurFile(), CLI_GetCurWindow(), 3);
    // A failed or cancelled conversion is never pasted, nor is an empty one.
    if (answer == 0 && CLI_SetCurProject(quiet) == 0) {
      CLI_ResetSelect();
      CLI_SelectAll();
      copied = CLI_Copy() >= 0 && (CLI_CountCopyObject() > 0 || CLI_CountCopyPrim() > 0);
    }
  }
  if (quiet > 0) CLI_CloseProjectQuiet(0, quiet);
  CLI_MaskPaint(masked);
  if (before > 0) CLI_SetCurProject(before);
  if (!copied) return 0;
  CLI_ExecTkmdCommand(kPasteCommand);
  return 1;
}

int EtcCadPartsPlace() {
  const std::string filter = KPL_Filter();
  CFileDialog dlg(TRUE, "*.dxf", nullptr, kDialogFlags, filter.c_str(), nullptr);
  const bool chosen = dlg.DoModal() == IDOK;
  CLI_CancelCommand(0);
  if (!chosen) return 0;
  return KPL_PlaceFile(dlg.GetPathName());
}
