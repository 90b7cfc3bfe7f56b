/*
 * Stores an object's heights, colour and gloss as one line of text in a user attribute, and
 * supplies defaults for them by kind of element. The defaults are read from an ini file in the
 * settings folder into a table shared by the whole module, on first use or whenever a load is
 * asked for. Writers format a text from that table and put it among the object's attributes;
 * readers parse the stored text and fall back to the table when there is none. A pick command
 * leads from a clicked point to the object and its dialog.
 */
#include "plugins/elemkit/vrml.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/api/command.h"
#include "core/api/messages.h"
#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/selection.h"
#include "core/api/drawing.h"
#include "core/classlib/numtext.h"
#include "platform/base/sjis.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "plugins/elemkit/elemkit.h"

namespace {

// Indexed by kind. The loader fills only the kinds in its list; the other slots keep their initial
// values.
ELK_VrmlDefaultsEntry g_defaults[50];
bool g_loaded = false;
// Empty means the module's own folder; otherwise it ends with a backslash.
std::string g_folder;

// Without a file the default is the result, whatever the profile call returns. With one, a value
// is cut to the buffer of 256 bytes, its terminator included.
std::string Text(const char* section, const char* key, const char* def, const std::string& file) {
  std::vector<char> buf(256);
  GetPrivateProfileStringA(section, key, def, buf.data(), static_cast<DWORD>(buf.size()),
                           file.empty() ? nullptr : file.c_str());
  return file.empty() ? std::string(def) : std::string(buf.data());
}

}  // namespace

ELK_VrmlPickComClass ELK_VrmlPick;
// Null until a dialog is set, so it is tested before each call.
int (*ELK_ShowVrmlAttrDialog)(LONG object) = nullptr;

namespace {
// The module's folder, Windows and Linux forms: the module does not move
// while it is loaded.
struct ModuleFolder {
  std::string windows, linux;
};
// The work is done once, on the first call. The module is found through the address of one of its
// own functions, so the path is that of the module and not of the program that loaded it.
const ModuleFolder& OwnFolder() {
  static const ModuleFolder f = [] {
    ModuleFolder out;
    std::vector<char> path(512);
    HMODULE self = kernel::ModuleOfAddress(reinterpret_cast<const void*>(&ELK_SettingsFolder));
    DWORD n = GetModuleFileNameA(self, path.data(), static_cast<DWORD>(path.size()));
    std::string p(path.data(), n);
    // Searched with the Shift-JIS function because the second byte of a double-byte character can
    // have the same value as a backslash; 表 is one such.
    const char* slash = sjis::FindLastChar(p.c_str(), '\\');
    if (slash) out.windows = p.substr(0, static_cast<size_t>(slash - p.c_str()) + 1);
    if (!out.windows.empty()) out.linux = winpath::LinuxOf(out.windows.c_str());
    // File names are appended directly, so the folder must end with a slash.
    if (!out.linux.empty() && out.linux.back() != '/') out.linux += '/';
    return out;
  }();
  return f;
}

// Whether a folder's entries are as they were when it was last looked
// through for a name in vain (its modification time): the name is still
// missing, in every spelling.
struct Miss {
  std::string name;
  timespec folderTime{};
};
// With note set it records a failed search, otherwise it asks whether the recorded one still
// holds. A folder that cannot be examined gives false, which makes the caller search in full.
bool StillMissing(const std::string& folder, const std::string& name, Miss& miss, bool note) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return false;
  if (note) {
    // A folder changed in the last second may change again within the
    // same tick of its clock: not noted.
    miss.name.clear();
    // With a folder time of 100 and a clock at 101 nothing is noted; at 102 it is. The old note
    // was cleared just before, so it cannot stand in for this one.
    if (st.st_mtim.tv_sec + 1 >= time(nullptr)) return false;
    miss.name = name;
    miss.folderTime = st.st_mtim;
    return true;
  }
  // Adding, removing or renaming an entry changes the folder's time, so equal seconds and
  // nanoseconds mean that the name need not be looked for again.
  return miss.name == name && miss.folderTime.tv_sec == st.st_mtim.tv_sec &&
         miss.folderTime.tv_nsec == st.st_mtim.tv_nsec;
}
}  // namespace

std::string ELK_SettingsFolder() { return g_folder.empty() ? OwnFolder().windows : g_folder; }

// Null or an empty text goes back to the module's own folder.
void ELK_SetSettingsFolder(const char* windowsFolder) {
  g_folder = windowsFolder ? windowsFolder : "";
  if (!g_folder.empty() && g_folder.back() != '\\') g_folder += '\\';
}

// Looked for at every read, so that a file made, changed or removed counts
// at the next start; in the module's own folder the name as written is
// tried first, and a folder unchanged since the name was missing is not
// looked through again for another spelling.
std::string ELK_SettingsFile(const char* baseName) {
  const std::string name = std::string(baseName) + ".ini", path = ELK_SettingsFolder() + name;
  const ModuleFolder& own = OwnFolder();
  const bool mine = g_folder.empty() && !own.linux.empty();
  // One note for each thread, so no lock is needed. It holds a single name: a miss on another one
  // replaces it.
  static thread_local Miss miss;
  if (mine) {
    if (access((own.linux + name).c_str(), R_OK) == 0) return path;
    if (StillMissing(own.linux, name, miss, false)) return std::string();
  }
  if (access(winpath::LinuxOf(path.c_str()).c_str(), R_OK) == 0) return path;
  // Noted only after the full search has failed too, since the note stands for every spelling.
  if (mine) StillMissing(own.linux, name, miss, true);
  return std::string();
}

int ELK_LoadVrmlDefaults() {
  static const struct {
    int kind;
    const char* section;
    const char* colour;
  } kKinds[] = {{0, "柱", "252 168  27"},        {1, "壁", "230 220 210"},        {2, "床", "165 105  25"},
                {3, "階段", "165 105  25"},      {4, "建具枠", "165 105  25"},    {5, "梁", "165 105  25"},
                {6, "屋根", "165 105  25"},      {7, "仕上げ", "165 105  25"},    {9, "開口", "165 105  25"},
                {14, "片側開き", "165 105  25"}, {15, "スイング", "165 105  25"}, {16, "引き違い", "165 105  25"},
                {17, "折戸", "165 105  25"},     {18, "ＦＩＸ窓", "165 105  25"}, {19, "回転ドア", "165 105  25"}};
  // Cleared first, so that a colour part missing from the file at a reload does not keep its
  // earlier value.
  for (ELK_VrmlDefaultsEntry& e : g_defaults) e = ELK_VrmlDefaultsEntry();
  const std::string file = ELK_SettingsFile("Tkmd_vr");
  for (const auto& k : kKinds) {
    ELK_VrmlDefaultsEntry& e = g_defaults[k.kind];
    std::string colour = Text(k.section, "DiffuseColor", k.colour, file);
    int32_t* rgb[3] = {&e.red, &e.green, &e.blue};
    const char* p = colour.c_str();
    // strtol skips the spaces, so "252 168  27" gives 252, 168 and 27. At the first part that is
    // no number the loop stops, and the remaining colours keep their reset values.
    for (int32_t* slot : rgb) {
      char* end = nullptr;
      long v = std::strtol(p, &end, 10);
      if (end == p) break;
      *slot = static_cast<int32_t>(v);
      p = end;
    }
    e.specular = std::atof(Text(k.section, "鏡面指数", "0.750", file).c_str());
    // The storey height and girder depth come from the common section, so they are the same for
    // each kind loaded.
    e.storeyHeight = std::atof(Text("共通情報", "階高", "2500", file).c_str());
    e.girderDepth = std::atof(Text("共通情報", "梁成", "250", file).c_str());
    e.openingHeight = std::atof(Text(k.section, "開口高", "2000", file).c_str());
    e.sillHeight = std::atof(Text(k.section, "腰高", "0", file).c_str());
  }
  g_loaded = true;
  return 1;
}

// Loads the table on first use. A kind outside 0 to 49 gets an entry of initial values instead of
// a read past the table.
const ELK_VrmlDefaultsEntry& ELK_GetVrmlDefaults(int kind) {
  static const ELK_VrmlDefaultsEntry none;
  if (!g_loaded) ELK_LoadVrmlDefaults();
  return kind >= 0 && kind < 50 ? g_defaults[kind] : none;
}

// All four pointers are written without a test, so none may be null.
void ELK_GetVrmlDefaults(int kind, int* red, int* green, int* blue, double* specular) {
  const ELK_VrmlDefaultsEntry& e = ELK_GetVrmlDefaults(kind);
  *red = e.red, *green = e.green, *blue = e.blue, *specular = e.specular;
}

namespace {
std::string Strd(double v) { return strd(v, 2); }
std::string Format(double a, double b, double c, const int ints[5], double specular) {
  // Five integers of at most 11 characters, four spaces and the terminator make 60 bytes, so the
  // text is never cut.
  char mid[80];
  std::snprintf(mid, sizeof mid, "%d %d %d %d %d", ints[0], ints[1], ints[2], ints[3], ints[4]);
  return Strd(a) + " " + Strd(b) + " " + Strd(c) + " " + mid + " " + Strd(specular);
}
}  // namespace

// With the built-in defaults, 2500, 0, 0, 1, 0 and kind 1 give "2500.00 0.00 0.00 1 0 230 220 210
// 0.75".
std::string ELK_FormatVrmlText(double a, double b, double c, int i4, int i5, int kind) {
  const ELK_VrmlDefaultsEntry& e = ELK_GetVrmlDefaults(kind);
  const int ints[5] = {i4, i5, e.red, e.green, e.blue};
  return Format(a, b, c, ints, e.specular);
}

// Reads the parts back by position: 0 to 2 are the lengths, 3 to 7 the integers, 8 the specular
// value. An output whose part is missing stays untouched, so callers should set it beforehand;
// null outputs are passed over.
void ELK_ParseVrmlText(const char* text, double* a, double* b, double* c, int ints[5], double* specular) {
  if (!text) return;
  // strtok writes into the text it splits, so it is given a copy.
  std::string copy(text, sjis::CutLength(text, 255));
  double* reals[4] = {a, b, c, specular};
  int n = 0;
  for (char* tok = std::strtok(&copy[0], " "); tok && n < 9; tok = std::strtok(nullptr, " "), ++n) {
    if (n < 3) {
      if (reals[n]) *reals[n] = std::atof(tok);
    } else if (n < 8) {
      if (ints) ints[n - 3] = std::atoi(tok);
    } else if (specular) {
      *specular = std::atof(tok);
    }
  }
}

namespace {

void Fill(CLI_ObjectTypeAttrTag& r, const char* name, const std::string& value, int f1, int f2, int f3) {
  std::memset(&r, 0, sizeof r);
  sjis::CopyBounded(r.Name, sizeof r.Name, name);
  sjis::CopyBounded(r.Value, sizeof r.Value, value.c_str());
  r.CopyFlag = f1, r.MaskFlag = f2, r.SeqFlag = f3;
}

}  // namespace

// The object's attributes are written back as a whole list, so the present ones are copied first
// and only the VRML value is changed or added.
int ELK_WriteVrmlText(LONG object, const std::string& text) {
  int count = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  std::vector<CLI_ObjectTypeAttrTag> out;
  if (CLI_GetObjectUserAttr(object, &count, &attrs) == 0 && attrs) out.assign(attrs, attrs + count);
  // An object without attributes first gets this leading row, and the VRML row is added after it.
  if (out.empty()) {
    out.emplace_back();
    Fill(out.back(), "属性", "", 0, 0, 0);
  }
  bool replaced = false;
  for (CLI_ObjectTypeAttrTag& r : out)
    if (std::strcmp(r.Name, elk::kVrmlAttr) == 0) {
      sjis::CopyBounded(r.Value, sizeof r.Value, text.c_str());
      replaced = true;
    }
  if (!replaced) {
    out.emplace_back();
    Fill(out.back(), elk::kVrmlAttr, text, 1, 1, 0);
  }
  return CLI_SetObjectUserAttr(object, static_cast<int>(out.size()), out.data()) == 0 ? 0 : -1;
}

int ELK_WriteVrmlAttr(LONG object, double a, double b, double c, int i4, int i5, int kind) {
  return ELK_WriteVrmlText(object, ELK_FormatVrmlText(a, b, c, i4, i5, kind));
}

// Makes the object the current one as a side effect, because its type is asked of the current
// object. A failure gives an empty prefix.
std::string ELK_ObjectPrefix(LONG object) {
  if (CLI_SetCurObject(object) != 0) return "";
  char def[260] = {};
  if (CLI_GetObjectTypeDefault(CLI_GetCurObjectType(), def) != 0) return "";
  return def;
}

// Returns -1 and leaves the outputs alone when the prefix belongs to no kind.
int ELK_GetVrmlKindHeights(LONG object, double* h1, double* h2, double* h3) {
  if (!g_loaded) ELK_LoadVrmlDefaults();
  int kind = ELK_VrmlKind(ELK_ObjectPrefix(object).c_str());
  if (kind < 0) return -1;
  const ELK_VrmlDefaultsEntry& e = g_defaults[kind];
  // A girder hangs from the top of the storey: with a height of 2500 and a depth of 250 the result
  // is 250, 2250 and 0.
  if (kind == 5) {
    *h1 = e.girderDepth, *h2 = e.storeyHeight - e.girderDepth, *h3 = 0;
  } else {
    *h1 = e.storeyHeight, *h2 = e.sillHeight, *h3 = e.openingHeight;
  }
  return 0;
}

// A stored text takes precedence over the defaults for the kind. If it has fewer than three parts,
// the outputs for the missing ones are not filled from the defaults.
int ELK_ReadVrmlHeights(LONG object, double* a, double* b, double* c) {
  int count = 0;
  CLI_ObjectTypeAttrTag* attrs = nullptr;
  if (CLI_GetObjectUserAttr(object, &count, &attrs) == 0 && attrs)
    for (int k = 0; k < count; ++k)
      if (std::strcmp(attrs[k].Name, elk::kVrmlAttr) == 0) {
        ELK_ParseVrmlText(attrs[k].Value, a, b, c, nullptr, nullptr);
        return 0;
      }
  return ELK_GetVrmlKindHeights(object, a, b, c);
}

// Only the result of clearing the selection is returned; the cursor and the prompt are set
// regardless of it.
int ELK_VrmlPickComClass::Init() {
  CLI_CommandInit();
  int r = CLI_ResetSelect();
  CLI_SetSelPointCursor();
  CLI_OutputPrompt(const_cast<char*>("VRML情報を設定するｵﾌﾞｼﾞｪｸﾄを指定して下さい"), 0);
  return r;
}

int ELK_VrmlPickComClass::LButtonUp(double x, double y) {
  LONG prim = 0, element = 0;
  char kind = 0;
  double values[8] = {};
  LONG found = CLI_ScanElementPoint(x, y, &prim, &element, &kind, values, 0);
  // Both values mean that there is nothing to work on at this point; the click is then ignored and
  // the command goes on.
  if (found == 0 || found == -1) return 0;
  // CLI_GetPrimObject takes no argument and answers for the current primitive, so the one that was
  // hit must be made current first.
  if (CLI_SetCurPrim(prim) != 0) return 0;
  LONG object = CLI_GetPrimObject();
  if (object > 0 && ELK_ShowVrmlAttrDialog) ELK_ShowVrmlAttrDialog(object);
  return 0;
}
