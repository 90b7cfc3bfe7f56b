/*
 * Finds plug-in modules in a folder, loads them into the application's module list and resolves
 * their entry points by decorated name. A file is checked on disk first and loaded only if it
 * passes; the loaded module is then asked for the entry itself. Resolved entries go into one
 * table, which is copied to the drawing dispatcher's pointers at the end of a folder run and again
 * when the entries are forgotten. The hook calls at the end use no table: they look the function
 * up in each listed module at every call, so command-line modules take part as well.
 */
#include "core/shell/pluginloader.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "core/commands/drawdispatch.h"
#include "core/database/cmdlog.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/windowdata.h"
#include "core/shell/folders.h"
#include "platform/base/sjis.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/menu.h"
#include "platform/user/msgbox.h"
#include "platform/user/window.h"

namespace {

// Indexed by APP_PluginEntryKind; null means absent. The pointers lead into loaded modules, so
// they must be cleared when those modules are unloaded.
APP_PluginEntry g_entries[APP_ENTRY_COUNT] = {};

// Names in the Visual C++ decoration: YAXXZ is a cdecl function without arguments returning void,
// YAHXZ the same returning int. The types given to Entry must agree with them, since nothing
// checks the cast.
const char kFileTypeDef[] = "?TKMD_FileTypeDef@@YAXXZ";
const char kPartsPlace[] = "?EtcCadPartsPlace@@YAHXZ";
const char kReadXml[] = "?G_fnReadXml@@YAHXZ";
const char kXmlParts[] = "?G_fnXmlParts@@YAHXZ";
const char kXmlPartsSave[] = "?G_fnXmlPartsSave@@YAHXZ";
const char kExcel[] = "?G_fnCreateExcelData@@YAHXZ";

// An ELF shared object (what dlopen can load as a plug-in); anything else
// in the folder is never handed to the dynamic linker.
bool IsSharedObject(const std::string& linuxPath) {
  // 18 bytes reach exactly to the end of e_type, which stands at offset 16; a shorter file is
  // refused.
  std::FILE* f = std::fopen(linuxPath.c_str(), "rb");
  if (!f) return false;
  unsigned char h[18] = {};
  size_t n = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (n < sizeof h || h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return false;
  // Byte 5 is the data encoding, 2 for big-endian. Little-endian bytes 03 00 and big-endian 00 03
  // both give 3.
  unsigned type = h[5] == 2 ? (h[16] << 8 | h[17]) : (h[16] | h[17] << 8);  // e_type in the file's byte order
  return type == 3;                                                         // ET_DYN
}

bool EndsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // Only ASCII letters are raised, so the result does not depend on the locale.
  for (char& c : tail) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return tail == ".DLL";
}

// The candidates of the folder, in name order: Windows paths.
std::vector<std::string> Candidates(const char* folder) {
  std::vector<std::string> out;
  std::string dir = winpath::LinuxOf(folder);
  if (dir.empty()) return out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (!EndsWithDll(name)) continue;
    struct stat st;
    // lstat judges the link itself where stat would follow it, so a symbolic link fails S_ISREG
    // here.
    if (lstat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(name);
  }
  closedir(d);
  // readdir gives no fixed order, and the order decides which plug-in wins a pass. The comparison
  // is by bytes: "B.dll" comes before "a.dll".
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) out.push_back(winpath::ToWindows(dir + "/" + n));
  return out;
}

bool HasEntryName(const std::string& path, const char* entry) {
  std::string lp = winpath::LinuxOf(path.c_str());
  return !lp.empty() && IsSharedObject(lp) && kernel::ModuleFileHasEntry(path.c_str(), entry);
}

// Loads the module once: its index in the module list, or -1. fresh tells
// whether this call added it (only then may a pass unload it again).
LONG LoadOnce(const char* path, bool* fresh) {
  *fresh = false;
  // Code that runs while a module loads may change the current folder, so it is noted before the
  // load and restored even when the load fails.
  char cwd[4096];
  bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  int ok = App.LoadDLL(path);
  if (haveCwd && chdir(cwd) != 0) APP_WriteLog(1, "Plugin:cannot return to %s", cwd);
  if (!ok) return -1;
  // A successful load stands at the end of the list, also when the module was already there. With
  // A and B listed, loading A again gives index 2 with A's handle; entry 2 is dropped and 0
  // returned.
  LONG last = App.CountDll() - 1;
  HINSTANCE h = App.Instance(last);
  for (LONG i = 0; i < last; ++i)
    if (App.Instance(i) == h) {
      App.DropDLL(last);  // one reference less; the earlier entry stays
      return i;
    }
  *fresh = true;
  return last;
}

template <class F>
F Entry(LONG index, const char* name) {
  // Null when the index has no instance or the module does not export the name; callers must test
  // it before calling.
  HINSTANCE h = App.Instance(index);
  return h ? kernel::ProcAs<F>(GetProcAddress(h, name)) : nullptr;
}

// The parts-placement entry as the drawing dispatcher calls it.
int PartsPlaceEntry(int) { return g_entries[APP_ENTRY_PARTS_PLACE] ? g_entries[APP_ENTRY_PARTS_PLACE]() : 0; }

// The drawing dispatcher's slots follow the kept entries.
void PublishEntries() {
  // This slot passes an int that the plug-in's entry does not take, hence the adapter. It is set
  // only when an entry exists, so the dispatcher can still tell an absent plug-in by null.
  G_fnEtcCadPartsPlace = g_entries[APP_ENTRY_PARTS_PLACE] ? PartsPlaceEntry : nullptr;
  G_fnReadXml = g_entries[APP_ENTRY_READ_XML];
  G_fnXmlParts = g_entries[APP_ENTRY_XML_PARTS];
  G_fnXmlPartsSave = g_entries[APP_ENTRY_XML_PARTS_SAVE];
  G_fnCreateExcelData = g_entries[APP_ENTRY_EXCEL];
}

void RedrawMenuBar() {
  if (CWnd* main = AfxGetMainWnd())
    if (main->m_hWnd) DrawMenuBar(main->m_hWnd);
}

}  // namespace

int API_FileContainsString(const char* path, const char* text) {
  if (!path || !text || !*text) return 0;
  std::string lp = winpath::LinuxOf(path);
  struct stat st;
  if (lp.empty() || stat(lp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  std::FILE* f = std::fopen(lp.c_str(), "rb");
  if (!f) return 0;
  size_t len = std::strlen(text);
  // Blocks that overlap by the text's length less one, so a text across a
  // boundary is seen, and the text must fit before the end of the file.
  const size_t block = 1 << 16;
  // Room for one full block behind the at most len - 1 bytes carried over from the round before.
  std::vector<char> buf(block + len);
  size_t kept = 0;
  int found = 0;
  for (;;) {
    size_t n = std::fread(buf.data() + kept, 1, block, f);
    // End of file and a read error both end the search as not found.
    if (n == 0) break;
    size_t have = kept + n;
    if (memmem(buf.data(), have, text, len)) {
      found = 1;
      break;
    }
    // For a text of 5 bytes the last 4 are kept, so one split 3 and 2 between blocks is found in
    // the next round. The empty text refused above would make len - 1 wrap.
    kept = std::min(have, len - 1);
    // memmove, because after a short read the two ranges can overlap.
    std::memmove(buf.data(), buf.data() + have - kept, kept);
  }
  std::fclose(f);
  return found;
}

APP_PluginEntry APP_GetPluginEntry(int kind) { return kind >= 0 && kind < APP_ENTRY_COUNT ? g_entries[kind] : nullptr; }

// An entry may itself answer -1; use APP_GetPluginEntry to tell that from an absent one.
int APP_CallPluginEntry(int kind) {
  APP_PluginEntry e = APP_GetPluginEntry(kind);
  return e ? e() : -1;
}

// Clears the dispatcher's pointers along with the table, so neither still points into a module
// that is about to be unloaded.
void APP_ForgetPluginEntries() {
  for (APP_PluginEntry& e : g_entries) e = nullptr;
  PublishEntries();
}

int APP_LoadPluginsFrom(const char* folder) {
  std::vector<std::string> all = Candidates(folder ? folder : "");
  bool fresh = false;
  // 1. File types: every candidate.
  for (const std::string& p : all) {
    if (!HasEntryName(p, kFileTypeDef)) continue;
    LONG i = LoadOnce(p.c_str(), &fresh);
    if (i < 0) continue;
    if (auto def = Entry<void (*)()>(i, kFileTypeDef)) {
      def();
      APP_WriteLog(1, "[%s]をﾛｰﾄﾞしました。", p.c_str());
    } else if (fresh) {
      // Only a module this call added may go: one listed earlier may already serve another pass or
      // the command line.
      App.DropDLL(i);
    }
  }
  // 2. Parts placement: the last one found wins.
  g_entries[APP_ENTRY_PARTS_PLACE] = nullptr;
  // No break here: every match is loaded, and the earlier ones stay listed and keep taking part in
  // the hooks though their entry is replaced.
  for (const std::string& p : all) {
    if (!HasEntryName(p, kPartsPlace)) continue;
    LONG i = LoadOnce(p.c_str(), &fresh);
    if (i < 0) continue;
    if (auto e = Entry<APP_PluginEntry>(i, kPartsPlace))
      g_entries[APP_ENTRY_PARTS_PLACE] = e;
    else if (fresh)
      App.DropDLL(i);
  }
  // 3. XML: the first candidate with both names that loads.
  g_entries[APP_ENTRY_READ_XML] = g_entries[APP_ENTRY_XML_PARTS] = g_entries[APP_ENTRY_XML_PARTS_SAVE] = nullptr;
  for (const std::string& p : all) {
    // The save entry is not demanded, so its slot may stay null while the other two are set.
    if (!HasEntryName(p, kReadXml) || !kernel::ModuleFileHasEntry(p.c_str(), kXmlParts)) continue;
    LONG i = LoadOnce(p.c_str(), &fresh);
    if (i < 0) continue;
    g_entries[APP_ENTRY_READ_XML] = Entry<APP_PluginEntry>(i, kReadXml);
    g_entries[APP_ENTRY_XML_PARTS] = Entry<APP_PluginEntry>(i, kXmlParts);
    g_entries[APP_ENTRY_XML_PARTS_SAVE] = Entry<APP_PluginEntry>(i, kXmlPartsSave);
    if (!g_entries[APP_ENTRY_READ_XML] && !g_entries[APP_ENTRY_XML_PARTS] && !g_entries[APP_ENTRY_XML_PARTS_SAVE] &&
        fresh)
      App.DropDLL(i);
    // The search ends with the first module that loads, even if none of its entries resolved; only
    // a failed load moves on to the next candidate.
    break;
  }
  // 4. Spreadsheet output: the first candidate that loads.
  g_entries[APP_ENTRY_EXCEL] = nullptr;
  for (const std::string& p : all) {
    if (!HasEntryName(p, kExcel)) continue;
    LONG i = LoadOnce(p.c_str(), &fresh);
    if (i < 0) continue;
    g_entries[APP_ENTRY_EXCEL] = Entry<APP_PluginEntry>(i, kExcel);
    if (!g_entries[APP_ENTRY_EXCEL] && fresh) App.DropDLL(i);
    break;
  }
  // Until this point the dispatcher still holds the pointers from before this run.
  PublishEntries();
  // 5.
  RedrawMenuBar();
  return 0;
}

int APP_LoadPlugins() { return APP_LoadPluginsFrom(APP_PluginFolder().c_str()); }

void APP_LoadCommandLineDlls(const char* commandLine) {
  if (!commandLine || !*commandLine) return;
  std::string line = commandLine;
  // Lets "/dll=" match as well; the path behind it is raised too. "a.kmd /dll=x.dll" loads
  // "X.DLL".
  sjis::ToUpper(&line[0]);
  bool any = false;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    std::string token = line.substr(pos, end - pos);
    pos = end;
    // Other arguments, and a bare "/DLL=" without a path, are passed over silently.
    if (token.compare(0, 5, "/DLL=") != 0 || token.size() == 5) continue;
    std::string path = token.substr(5);
    any = true;
    APP_WriteLog(1, "[%s]をﾛｰﾄﾞします。", path.c_str());
    bool fresh = false;
    // fresh is not used here: a module named by the user stays listed whatever it exports.
    if (LoadOnce(path.c_str(), &fresh) < 0) {
      std::string text = "\"" + path + "\"\nが見つからないかﾊﾞｰｼﾞｮﾝが違います";
      MessageBoxA(GetFocus(), text.c_str(), "Tekuma - DLLﾛｰﾄﾞｴﾗｰ", MB_ICONSTOP | MB_TASKMODAL | MB_SETFOREGROUND);
      APP_WriteLog(1, "[%s]をﾛｰﾄﾞできませんでした。", path.c_str());
    }
  }
  if (any) RedrawMenuBar();
}

void APP_LoadCommandLineDlls() { APP_LoadCommandLineDlls(App.CmdLine()); }

namespace {

void CurrentIds(int* fileId, int* windowId) {
  *fileId = *windowId = 0;
  if (CAD_WindowData* w = CurWindow) {
    *fileId = static_cast<int>(w->GetFileId());
    *windowId = static_cast<int>(FileWindowList.GetCurWindow());
  }
}

std::string Decorated(const char* form, const char* name) {
  // A decorated name over 159 bytes is cut.
  char buf[160];
  std::snprintf(buf, sizeof buf, form, name);
  return buf;
}

}  // namespace

int APP_CallCustmHook(const char* name) {
  if (!name || !*name) return -1;
  int fileId, windowId;
  CurrentIds(&fileId, &windowId);
  // "Abc" becomes "?Abc@@YAHXZ" and "?Abc@@YAHHH@Z", the second taking two ints.
  std::string plain = Decorated("?%s@@YAHXZ", name), two = Decorated("?%s@@YAHHH@Z", name);
  int answer = -1;
  // The count is read each time: a hook may not load modules, but the list
  // is never walked past its end either way.
  for (LONG i = 0; i < App.CountDll(); ++i) {
    if (!App.Instance(i)) continue;
    // This form's result is dropped; a module that exports both forms is called twice, this one
    // first.
    if (auto f = Entry<int (*)()>(i, plain.c_str())) f();
    if (auto g = Entry<int (*)(int, int)>(i, two.c_str())) answer = g(fileId, windowId);
  }
  return answer;
}

int APP_CallCustmHookInt(const char* name, int value) {
  if (!name || !*name) return -1;
  std::string one = Decorated("?%s@@YAHH@Z", name);
  int answer = -1;
  for (LONG i = 0; i < App.CountDll(); ++i)
    if (auto f = Entry<int (*)(int)>(i, one.c_str())) answer = f(value);
  return answer;
}

// The quiet project calls of the drawing database reach the hooks through here.
[[maybe_unused]] static const bool g_hooked = (
    CAD_Hooks().callPluginHook = [](const char* name) { APP_CallCustmHook(name); }, true);
