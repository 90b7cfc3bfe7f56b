#include "plugins/convix/layertable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/api/frame.h"
#include "core/api/planlayer.h"
#include "platform/base/sjis.h"
#include "platform/kernel/save.h"
#include "platform/kernel/stdfile.h"
#include "platform/windows.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/importdlg.h"
#include "plugins/convix/maps.h"

namespace {

DWGlayerPair* g_dwgTable = nullptr;
DWGlayerPair* g_dwgExport = nullptr;
DXF_LayerDef* g_dxfTable = nullptr;
DXF_LayerDef* g_dxfExport = nullptr;
DXF_LayerDef* g_classes = nullptr;

template <class T>
T* AppendTo(T*& head, T* r) {
  T** at = &head;
  while (*at) at = &(*at)->next;
  *at = r;
  return r;
}

// The two names of a pair line, each cut to its field on a character. The
// writer puts tabs between them, so a line with a tab is cut there and a
// name holding blanks comes back whole (split at the blank, a layer 1F 壁
// lost the name chosen for it); a line without one, typed by hand, is two
// words parted by blanks. No trail byte of a double-byte character is a
// tab or a blank.
void TwoWords(const char* line, char* first, size_t firstSize, char* second, size_t secondSize) {
  if (const char* tab = std::strchr(line, '\t')) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const char* a = line;
    while (a < tab && *a == ' ') ++a;
    const char* aEnd = tab;
    while (aEnd > a && aEnd[-1] == ' ') --aEnd;
    const char* b = tab;
    while (*b && blank(*b)) ++b;
    const char* bEnd = b + std::strlen(b);
    while (bEnd > b && blank(bEnd[-1])) --bEnd;
    if (aEnd > a) {
      sjis::CopyBounded(first, firstSize, std::string(a, aEnd).c_str());
      sjis::CopyBounded(second, secondSize, std::string(b, bEnd).c_str());
      return;
    }
  }
  char a[256] = {}, b[256] = {};
  std::sscanf(line, "%255s%255s", a, b);
  sjis::CopyBounded(first, firstSize, a);
  sjis::CopyBounded(second, secondSize, b);
}

// Written beside the table and renamed over it once whole: a table cut by a
// failed write lost the pairs of the one before.
bool Write(const std::string& path, CVX_LayerTableForm form, const std::string& pairs) {
  kernel::SaveBeside save(path.c_str());
  if (save.TempPath().empty()) return false;
  FILE* f = kernel::OpenStream(save.TempPath().c_str(), "w");
  if (!f) return false;
  std::fputs(CVX_LayerTableHeader(form), f);
  std::fputs(pairs.c_str(), f);
  const bool written = std::fflush(f) == 0 && !std::ferror(f);
  return std::fclose(f) == 0 && written && save.Commit();
}

std::string LayerName(short plan, LONG pos) {
  CLI_LayerStruct l{};
  if (CLI_GetLayer(plan, &l, pos) != 0) return "";
  return std::string(l.Name, strnlen(l.Name, sizeof l.Name));
}

CVX_LayerTableForm DwgForm() { return DXF_ConvertState.FlxFlag == 1 ? CVX_TABLE_FLX : CVX_TABLE_DWG; }
CVX_LayerTableForm DxfForm() { return DXF_ConvertState.LinkKind == 2 ? CVX_TABLE_DXF : CVX_TABLE_OKMD; }

}  // namespace

const char* CVX_LayerTableHeader(CVX_LayerTableForm form) {
  switch (form) {
    case CVX_TABLE_FLX: return "#\n# Tekuma => FlexaPlus LayerTable\n#\n\n";
    case CVX_TABLE_DWG: return "#\n# Tekuma => DWG-File LayerTable\n#\n\n";
    case CVX_TABLE_DXF: return "#\n# Tekuma => DXF LayerTable\n#\n\n";
    default: return "#\n# Tekuma => Omni KMD LayerTable\n#\n\n";
  }
}

std::string CVX_LayerTablePath(const char* path, CVX_LayerTableForm form) {
  static const char* const kEnds[] = {"fxl", "dtl", "kml", "opl"};
  std::string p = path ? path : "";
  if (p.size() < 3) return "";
  // The extension, of any length ("X.dxfb"), gives way to the table's.
  const size_t dot = p.rfind('.'), folder = p.find_last_of("\\/");
  if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return p + "." + kEnds[form];
  return p.substr(0, dot + 1) + kEnds[form];
}

std::string CVX_LayerTableLine(const char* tekuma, const char* file) {
  const size_t n = std::strlen(tekuma);
  const int tabs = 4 - static_cast<int>(n / 8);
  return std::string(tekuma) + std::string(static_cast<size_t>(tabs < 1 ? 1 : tabs), '\t') + file + "\n";
}

// ----- DWG and FLX -----

void DWGwriteLayerTable(const char* path, const DWGlayerPair* first) {
  std::string pairs;
  for (const DWGlayerPair* r = first; r; r = r->next) pairs += CVX_LayerTableLine(r->TekumaLayer, r->FileLayer);
  const std::string name = CVX_LayerTablePath(path, DwgForm());
  if (!name.empty()) Write(name, DwgForm(), pairs);
}

void DWGwriteLayerTable(const char* path, const DWGlayerDef* first) {
  std::string pairs;
  for (const DWGlayerDef* r = first; r; r = r->Next) pairs += CVX_LayerTableLine(r->NewName, r->Name);
  const std::string name = CVX_LayerTablePath(path, DwgForm());
  if (!name.empty()) Write(name, DwgForm(), pairs);
}

void DWGreadLayerTable(const char* path) {
  DWGreleaseLayerTable();
  const std::string name = CVX_LayerTablePath(path, DwgForm());
  if (name.empty()) return;
  // Each line goes after the last one, kept: walking the chain for its end
  // at every line made a table of n lines take n^2 steps.
  DWGlayerPair** tail = &g_dwgTable;
  CVX_ReadMapLines(name.c_str(),
                   [](const char* line, void* at) {
                     DWGlayerPair**& end = *static_cast<DWGlayerPair***>(at);
                     DWGlayerPair* r = *end = new DWGlayerPair{};
                     end = &r->next;
                     TwoWords(line, r->TekumaLayer, sizeof r->TekumaLayer, r->FileLayer, sizeof r->FileLayer);
                   },
                   &tail);
}

DWGlayerPair* DWGgetLayerTable() { return g_dwgTable; }

// Each layer finds its entry through a map of the last entry of each name
// (asking every entry for every layer took layers x entries steps).
void DWGapplyLayerTable(DWGlayerDef* layers) {
  std::unordered_map<std::string, const char*> last;
  for (const DWGlayerPair* e = g_dwgTable; e; e = e->next) last[e->FileLayer] = e->TekumaLayer;
  for (DWGlayerDef* d = layers; d; d = d->Next) {
    auto it = last.find(d->Name);
    if (it != last.end()) CVX_SetNewName(d->NewName, it->second);
  }
}
void DWGreleaseLayerTable() { CVX_FreeChain(g_dwgTable); }

// ----- DXF and link files -----

void DXF_WriteLayerTable(const DXF_LayerDef* first) {
  std::string& source = DXF_ConvertState.SourcePath;
  if (source.size() < 3) return;
  std::string pairs;
  for (const DXF_LayerDef* r = first; r; r = r->next) pairs += CVX_LayerTableLine(r->NewName, r->Name);
  Write(CVX_LayerTablePath(source.c_str(), DxfForm()), DxfForm(), pairs);
  // A three-letter extension is spelt as the format's; any other is the
  // file's own name and stays (".dxfb" became ".ddxf", a file not there).
  const size_t dot = source.rfind('.');
  if (dot != std::string::npos && source.size() - dot == 4 && source.find('\\', dot) == std::string::npos)
    source.replace(dot + 1, 3, DXF_ConvertState.LinkKind == 2 ? "dxf" : "opd");
}

void DXF_ReadLayerTable(const char* path) {
  if (!path) return;
  // After the entries already there, the end kept (as for DWG tables).
  DXF_LayerDef** tail = &g_dxfTable;
  while (*tail) tail = &(*tail)->next;
  CVX_ReadMapLines(path,
                   [](const char* line, void* at) {
                     DXF_LayerDef**& end = *static_cast<DXF_LayerDef***>(at);
                     DXF_LayerDef* r = *end = new DXF_LayerDef{};
                     end = &r->next;
                     TwoWords(line, r->NewName, sizeof r->NewName, r->Name, sizeof r->Name);
                   },
                   &tail);
}

DXF_LayerDef* DXF_NewLayerTableEntry() { return AppendTo(g_dxfTable, new DXF_LayerDef{}); }
DXF_LayerDef* DXF_GetLayerTable() { return g_dxfTable; }
void DXF_ApplyLayerTable(DXF_LayerDef* layers) {
  std::unordered_map<std::string, const char*> last;
  for (const DXF_LayerDef* e = g_dxfTable; e; e = e->next) last[e->Name] = e->NewName;
  for (DXF_LayerDef* d = layers; d; d = d->next) {
    auto it = last.find(d->Name);
    if (it != last.end()) CVX_SetNewName(d->NewName, it->second);
  }
}
void DXF_ReleaseLayerTable() { CVX_FreeChain(g_dxfTable); }

// ----- export lists -----

DWGlayerPair* DWGbuildExportLayers() {
  CVX_FreeChain(g_dwgExport);
  const short plan = CLI_GetCurPlan();
  const LONG n = CLI_CountLayer(plan);
  for (LONG i = 0; i < n; ++i) {
    DWGlayerPair* r = AppendTo(g_dwgExport, new DWGlayerPair{});
    const std::string name = LayerName(plan, i);
    sjis::CopyBounded(r->TekumaLayer, sizeof r->TekumaLayer, name.c_str());
    sjis::CopyBounded(r->FileLayer, sizeof r->FileLayer, DWGlayerName(name.c_str()).c_str());
  }
  return g_dwgExport;
}

std::string DWGlayerName(const char* name) {
  const std::string n = name ? name : "";
  size_t cut = sjis::CutLength(n.c_str(), 31);
  // Never inside a "\U+XXXX" escape: a reader would take its first digits
  // for the character. The escape's backslash is a byte of its own, never a
  // trail byte, when it is found stepping by characters.
  for (size_t i = 0; i < cut; i += sjis::IsLead(static_cast<unsigned char>(n[i])) && n[i + 1] ? 2 : 1)
    if (n.compare(i, 3, "\\U+") == 0 && i + 7 > cut) {
      cut = i;
      break;
    }
  return n.substr(0, cut);
}

DWGlayerPair* DWGgetExportLayers() { return g_dwgExport; }

short DWGexportLayerIndex(short layerPosition, char* fileLayer) {
  const short plan = CLI_GetCurPlan();
  if (layerPosition < 0 || layerPosition >= CLI_CountLayer(plan)) return -1;
  const std::string name = LayerName(plan, layerPosition);
  short counter = 1;
  for (const DWGlayerPair* r = g_dwgExport; r; r = r->next) {
    const bool zero = std::strcmp(r->FileLayer, "0") == 0;
    if (name == r->TekumaLayer) {
      if (fileLayer) std::memcpy(fileLayer, r->FileLayer, sizeof r->FileLayer);
      return zero ? 0 : counter;
    }
    if (!zero) ++counter;
  }
  return -1;
}

DXF_LayerDef* DXF_BuildExportLayers() {
  CVX_FreeChain(g_dxfExport);
  const short plan = CLI_GetCurPlan();
  const LONG n = CLI_CountLayer(plan);
  for (LONG i = 0; i < n; ++i) {
    DXF_LayerDef* r = AppendTo(g_dxfExport, new DXF_LayerDef{});
    const std::string name = LayerName(plan, i);
    DXF_CopyName(r->NewName, name.c_str());
    DXF_CopyName(r->Name, name.c_str());
    for (const DXF_LayerDef* e = DXF_GetLayerTable(); e; e = e->next)
      if (std::strcmp(e->NewName, r->NewName) == 0) {
        std::memcpy(r->Name, e->Name, sizeof r->Name);
        break;
      }
  }
  DXF_ReleaseLayerTable();
  return g_dxfExport;
}

DXF_LayerDef* DXF_BuildClassList() {
  CVX_FreeChain(g_classes);
  const short plan = CLI_GetCurPlan();
  const LONG n = CLI_CountLayer(plan);
  for (LONG i = 0; i < n; ++i) {
    DXF_LayerDef* r = AppendTo(g_classes, new DXF_LayerDef{});
    const std::string name = LayerName(plan, i);
    DXF_CopyName(r->NewName, name.c_str());
    std::snprintf(r->Name, sizeof r->Name, "%d", static_cast<int>(i + 1));
    for (const DXF_LayerDef* e = DXF_ConvertState.ImportLayers; e; e = e->next)
      if (std::strcmp(e->NewName, r->NewName) == 0) {
        std::memcpy(r->Name, e->Name, sizeof r->Name);
        break;
      }
  }
  return g_classes;
}

// ----- the table of a failed import -----

CVX_KeptTable::CVX_KeptTable(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  FILE* f = kernel::OpenStream(path_.c_str(), "rb");
  if (!f) return;
  existed_ = true;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes_.append(chunk, n);
  std::fclose(f);
}

void CVX_KeptTable::Restore() const {
  if (path_.empty()) return;
  if (!existed_) {
    DeleteFileA(path_.c_str());
    return;
  }
  if (FILE* f = kernel::OpenStream(path_.c_str(), "wb")) {
    std::fwrite(bytes_.data(), 1, bytes_.size(), f);
    std::fclose(f);
  }
}

std::string DXF_LayerTableFile() { return CVX_LayerTablePath(DXF_ConvertState.SourcePath.c_str(), DxfForm()); }
std::string DWG_LayerTableFile(const char* path) { return CVX_LayerTablePath(path, DwgForm()); }
