// The DXF writer's run, its name check and colour index, HEADER and TABLES.
#include "plugins/convix/dxfout/writer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/info.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "core/api/windows.h"
#include "platform/base/crtfmt.h"
#include "platform/base/sjis.h"
#include "platform/kernel/save.h"
#include "platform/kernel/stdfile.h"
#include "platform/windows.h"
#include "plugins/convix/badfile.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/dxfout/out.h"
#include "plugins/convix/maps.h"

int DXFexportFailed = 0;

namespace dxfout {

namespace {

// The largest buffer of the run before (a file's worth), kept with its
// pages: the next run's first buffer of no more than its size takes it
// rather than faulting in fresh pages of its own. Its pages are the
// system's to take back (MADV_FREE) while it lies unused.
struct KeptBuffer {
  std::mutex lock;
  char* p = nullptr;
  size_t cap = 0;
};
KeptBuffer& Kept() {
  static KeptBuffer* kept = new KeptBuffer;  // never freed: a run may end during exit
  return *kept;
}
constexpr size_t kKeptFrom = size_t{16} << 20;

}  // namespace

void Out::Free(char* p, size_t cap) {
  if (p && cap >= kKeptFrom) {
    KeptBuffer& k = Kept();
    std::lock_guard<std::mutex> hold(k.lock);
    if (cap > k.cap) {
      std::free(k.p);
      const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + 4095) & ~uintptr_t(4095);
      const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + cap) & ~uintptr_t(4095);
      if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_FREE);
      k.p = p, k.cap = cap;
      return;
    }
  }
  std::free(p);
}

void Out::Grow(size_t n) {
  size_t cap = cap_ ? cap_ * 2 : 4096;
  while (cap - n_ < n) cap *= 2;
  if (!p_ && cap >= kKeptFrom) {
    KeptBuffer& k = Kept();
    std::lock_guard<std::mutex> hold(k.lock);
    if (k.p && k.cap >= cap) {
      p_ = k.p, cap_ = k.cap;
      k.p = nullptr, k.cap = 0;
      return;
    }
  }
  char* p = static_cast<char*>(std::realloc(p_, cap));
  if (!p) throw std::bad_alloc();
  p_ = p;
  cap_ = cap;
}

void Out::Value(const char* value, size_t n) {
  Room(n + 2);
  char* d = p_ + n_;
  // A control byte would end the value line early or break the reader's
  // pairs; no trail byte of a double-byte character is below 0x40.
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    d[i] = c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
  }
  d[n] = '\r';
  d[n + 1] = '\n';
  n_ += n + 2;
}

void Out::IntValue(int value) {
  char text[16];
  char* p = text + sizeof text;
  unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) *--p = '-';
  Append(p, static_cast<size_t>(text + sizeof text - p));
}

void Out::RealValue(double value, bool negative) {
  // Room for the line was made by the caller.
  char* d = p_ + n_;
  if (negative) *d++ = '-';
  const int n = crt_fixed(d, kRealRoom - 4, value, 6);
  const size_t len = static_cast<size_t>(n) + (negative ? 1 : 0);
  p_[n_ + len] = '\r';
  p_[n_ + len + 1] = '\n';
  n_ += len + 2;
}

bool WriteResolved(std::FILE* f, const Out& out, Owners& owners) {
  const char* text = out.Data();
  const size_t size = out.Size();
  if (size == 0) return true;
  if (!out.Marks() && !std::memchr(text, kHandleMark, size)) return std::fwrite(text, 1, size, f) == size;
  // The text between marks and the handles go out through a buffer of
  // their own: one write a block, not one a handle.
  std::vector<char> buffer(size_t{1} << 18);
  size_t used = 0;
  const auto flush = [&] {
    const bool ok = used == 0 || std::fwrite(buffer.data(), 1, used, f) == used;
    used = 0;
    return ok;
  };
  size_t from = 0;
  for (;;) {
    const char* found = static_cast<const char*>(std::memchr(text + from, kHandleMark, size - from));
    const size_t at = found ? static_cast<size_t>(found - text) : size;
    size_t n = at - from;
    if (used + n + 16 > buffer.size()) {
      if (!flush()) return false;
      if (n + 16 > buffer.size()) {
        if (std::fwrite(text + from, 1, n, f) != n) return false;
        n = 0;
        from = at;
      }
    }
    std::memcpy(buffer.data() + used, text + from, n);
    used += n;
    if (!found) return flush();
    // The mark's kind follows it (a line end: the next handle).
    const char kind = at + 1 < size ? text[at + 1] : '\r';
    int handle = 0;
    switch (kind) {
      case kParent: handle = owners.parent = DXF_NextHandle(); break;
      case kNextBlock:
        handle = owners.block = owners.next < owners.blocks.size() ? owners.blocks[owners.next++] : 0;
        break;
      case kBlock: handle = owners.block; break;
      case kModel: handle = owners.blocks.empty() ? 0 : owners.blocks[0]; break;
      case kParentOwner: handle = owners.parent; break;
      default: handle = DXF_NextHandle(); break;
    }
    char hex[16];
    char* p = hex + sizeof hex;
    for (unsigned v = static_cast<unsigned>(handle);; v >>= 4) {
      *--p = "0123456789ABCDEF"[v & 15];
      if (v < 16) break;
    }
    const size_t len = static_cast<size_t>(hex + sizeof hex - p);
    std::memcpy(buffer.data() + used, p, len);
    used += len;
    from = at + (kind == '\r' ? 1 : 2);
  }
}

}  // namespace dxfout

using dxfout::HeadHandles;
using dxfout::Out;

namespace {

int g_handle = 0;

struct ColorPair {
  int ColorId, Number;
};
std::vector<ColorPair> g_colorIndex;

std::string Cut(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The DXF name of a project line style: its line-type map name, else its own.
std::string LineTypeNameOf(const char* styleName) {
  for (const DXF_LineTypeName* r = DXF_GetLineTypeNames(); r; r = r->next)
    if (std::strcmp(r->TekumaName, styleName) == 0) return r->DxfName;
  return styleName;
}

CAD_LStyleStruct StyleAt(int index) {
  CAD_LStyleStruct s{};
  CLI_GetLStyle(static_cast<LONG>(index), &s);
  return s;
}

}  // namespace

// The extents are those of what the walk wrote, in the file's coordinates
// (the core's data area, written as it stood, lay off the entities by half
// the paper, or at 0, 0 without a current window: a reader zooming to them
// showed nothing). The options, read before the walk, give the version.
void DXF_WriteHeader(Out& o, const dxfout::Extent& extent, int handleSeed) {
  const short style = DXF_GetOutputStyle();
  o.Line("  0");
  o.Line("SECTION");
  o.Lit("  2", "HEADER");
  o.Lit("  9", "$ACADVER");
  o.Str("  1", style == 13 ? "AC1012" : style == 14 ? "AC1014" : "AC1009");
  // Names and texts are code page 932: readers told so show them as written.
  o.Lit("  9", "$DWGCODEPAGE");
  o.Lit("  3", "ANSI_932");
  const double x1 = extent.x1, y1 = extent.y1, x2 = extent.x2, y2 = extent.y2;
  o.Lit("  9", "$EXTMIN");
  o.Real(" 10", x1);
  o.Real(" 20", y1);
  o.Lit("  9", "$EXTMAX");
  o.Real(" 10", x2);
  o.Real(" 20", y2);
  if (style == 13 || style == 14) {
    // Above every handle of the file: where a reader's own begin.
    o.Lit("  9", "$HANDSEED");
    o.HandleValue("  5", handleSeed);
  }
  o.Lit("  0", "ENDSEC");
  // The R13 form has a CLASSES section, empty here.
  if (style == 13 || style == 14) {
    o.Lit("  0", "SECTION");
    o.Lit("  2", "CLASSES");
    o.Lit("  0", "ENDSEC");
  }
}

namespace {

// The characters of one pattern length in the picture of group 3.
int PictureCount(double length) {
  int n = static_cast<int>(std::trunc(std::trunc(length) / 1.25));
  if (n * 1.25 != length) ++n;
  return std::max(n, 0);
}

std::string Picture(const double* lengths, int count) {
  std::string pic;
  while (pic.size() < 30) {
    const size_t before = pic.size();
    for (int i = 0; i < count && pic.size() < 30; ++i) {
      const int n = PictureCount(lengths[i]);
      for (int k = 0; k < n && pic.size() < 30; ++k) pic += i % 2 == 0 ? '-' : ' ';
    }
    if (pic.size() == before) break;
  }
  return pic;
}

// A table's head; in the R13 form with its handle, its owner (none) and
// marker; the table's handle, 0 in R12.
int TableHead(Out& o, const char* name, HeadHandles& h) {
  o.Lit("  0", "TABLE");
  o.Str("  2", name);
  if (!DXF_R13Form()) return 0;
  const int table = h.Take();
  o.HandleValue("  5", table);
  o.Lit("330", "0");
  o.Lit("100", "AcDbSymbolTable");
  return table;
}

// A record's head in the R13 form: its type, handle (group 105 for a
// DIMSTYLE), the table as its owner and the two markers.
template <size_t N>
void RecordHead(Out& o, const char* type, const char (&subclass)[N], int table, HeadHandles& h) {
  o.Str("  0", type);
  if (std::strcmp(type, "DIMSTYLE") == 0)
    o.HandleValue("105", h.Take());
  else
    o.HandleValue("  5", h.Take());
  o.HandleValue("330", table);
  o.Lit("100", "AcDbSymbolTableRecord");
  o.Lit("100", subclass);
}

void WriteLineTypeBody(Out& o, CAD_LStyleStruct& s, double scale) {
  o.Line(" 70");
  o.Line("0");
  o.Line(" 72");
  o.Line("65");
  const int kind = s.LineType;
  const int count = kind == 2 || kind == 3 ? 2 : kind == 4 ? 4 : kind == 5 ? 6 : 0;
  if (count == 0) {
    o.Lit("  3", "実線");
    o.Line(" 73");
    o.Line("0");
    o.Line(" 40");
    o.Line("0");
    return;
  }
  double lengths[6];
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    if (s.Pitch[i] == 0.0) s.Pitch[i] = 0.1;
    lengths[i] = s.Pitch[i];
    sum += lengths[i];
  }
  o.Str("  3", Picture(lengths, count).c_str());
  o.Int(" 73", count);
  const double k = s.SizeType == 2 ? scale : 1.0;
  o.Real(" 40", sum * k);
  const bool r13 = DXF_R13Form();
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0)
      o.Real(" 49", lengths[i] * k);
    else
      o.NegReal(" 49", lengths[i] * k);
    // The R13 form gives each dash its kind: a plain one.
    if (r13) o.Lit(" 74", "0");
  }
}

// The line types every reader of the R13 form looks for: the table's own
// unless a style of the project is one of them.
const char* const kR13LineTypes[3] = {"ByBlock", "ByLayer", "Continuous"};

void PlainLineType(Out& o, const char* name, int table, HeadHandles& h) {
  RecordHead(o, "LTYPE", "AcDbLinetypeTableRecord", table, h);
  o.Str("  2", name);
  o.Lit(" 70", "0");
  o.Str("  3", std::strcmp(name, "Continuous") == 0 ? "Solid line" : "");
  o.Lit(" 72", "65");
  o.Lit(" 73", "0");
  o.Lit(" 40", "0.0");
}

}  // namespace

void DXF_WriteLineTypes(Out& o, HeadHandles& h) {
  const double scale = dxfout::BaseLayerScale();
  const bool r13 = DXF_R13Form();
  const int table = TableHead(o, "LTYPE", h);
  const int n = CLI_CountLStyle();
  // The names the project's styles give, to leave out the standard ones
  // they already are.
  bool have[3] = {false, false, false};
  std::vector<std::string> names;
  const bool okmd = DXF_ConvertState.LinkKind != 2;
  if (r13) {
    for (int i = 0; i < n; ++i) {
      CAD_LStyleStruct s = StyleAt(i);
      if (s.LineType == 6) continue;
      const std::string name = okmd ? (s.LineType == 1 ? "CONTINUOUS" : "")
                                    : LineTypeNameOf(Cut(s.Name, sizeof s.Name).c_str());
      for (int k = 0; k < 3; ++k)
        if (sjis::CompareNoCase(name.c_str(), kR13LineTypes[k]) == 0) have[k] = true;
    }
    o.Int(" 70", n + !have[0] + !have[1] + !have[2]);
    for (int k = 0; k < 2; ++k)
      if (!have[k]) PlainLineType(o, kR13LineTypes[k], table, h);
  } else {
    o.Int(" 70", n);
  }
  bool written[4] = {false, false, false, false};
  static const char* const kGroupNames[4] = {"CONTINUOUS", "DASHED", "CENTER", "PHANTOM"};
  for (int i = 0; i < n; ++i) {
    CAD_LStyleStruct s = StyleAt(i);
    if (s.LineType == 6) continue;
    if (okmd) {
      const int group = s.LineType == 1 ? 0 : s.LineType == 2 || s.LineType == 3 ? 1 : s.LineType == 4 ? 2
                                                                                       : s.LineType == 5 ? 3 : -1;
      if (group < 0 || written[group]) continue;
      written[group] = true;
      // Readers of the R13 form take the name inside the record's subclass.
      if (r13)
        RecordHead(o, "LTYPE", "AcDbLinetypeTableRecord", table, h);
      else
        o.Lit("  0", "LTYPE");
      o.Str("  2", kGroupNames[group]);
    } else {
      if (r13)
        RecordHead(o, "LTYPE", "AcDbLinetypeTableRecord", table, h);
      else
        o.Lit("  0", "LTYPE");
      o.Str("  2", LineTypeNameOf(Cut(s.Name, sizeof s.Name).c_str()).c_str());
    }
    WriteLineTypeBody(o, s, scale);
    if (okmd && written[0] && written[1] && written[2] && written[3]) break;
  }
  if (r13 && !have[2]) PlainLineType(o, kR13LineTypes[2], table, h);
  o.Lit("  0", "ENDTAB");
}

namespace {

// The name a layer's line type is given when none of its prims is written:
// a continuous line type of the table, else the table's first, else
// CONTINUOUS (which readers know without a record).
std::string LayerFallbackLineType() {
  std::string first;
  const bool okmd = DXF_ConvertState.LinkKind != 2;
  const int n = CLI_CountLStyle();
  for (int i = 0; i < n; ++i) {
    CAD_LStyleStruct s = StyleAt(i);
    if (s.LineType == 6) continue;
    if (okmd) {
      // The link file's table names its continuous line CONTINUOUS.
      if (s.LineType == 1) return "CONTINUOUS";
      if (first.empty()) first = s.LineType == 4 ? "CENTER" : s.LineType == 5 ? "PHANTOM" : "DASHED";
      continue;
    }
    const std::string name = LineTypeNameOf(Cut(s.Name, sizeof s.Name).c_str());
    if (s.LineType == 1) return name;
    if (first.empty()) first = name;
  }
  return first.empty() ? "CONTINUOUS" : first;
}

}  // namespace

// Each layer takes the line type of its first prim written (one the LTYPE
// table holds), so that no record names a line type the file lacks.
void DXF_WriteLayers(Out& o, const dxfout::LayerLineTypes& lineTypes, HeadHandles& h) {
  const bool r13 = DXF_R13Form();
  const int table = TableHead(o, "LAYER", h);
  std::string fallback;
  bool fallbackRead = false;
  std::vector<const char*> written;
  const auto* layers = static_cast<const DXF_LayerDef*>(DXF_GetExportLayers());
  // Layer 0 is one every reader of the R13 form looks for, and the one the
  // blocks stand on: the table's own when the export gives none of that name.
  bool zero = !r13;
  for (const DXF_LayerDef* r = layers; r && !zero; r = r->next) zero = std::strcmp(r->Name, "0") == 0;
  o.Int(" 70", static_cast<int>(CLI_CountLayer(CLI_GetCurPlan())) + (zero ? 0 : 1));
  if (!zero) {
    RecordHead(o, "LAYER", "AcDbLayerTableRecord", table, h);
    o.Lit("  2", "0");
    o.Lit(" 70", "0");
    o.Lit(" 62", "7");
    o.Lit("  6", "Continuous");
  }
  for (const DXF_LayerDef* r = layers; r; r = r->next) {
    // Two layers given one DXF name (or names that differ only in case,
    // which DXF does not tell apart) share one record: readers refuse or
    // drop a table that names a layer twice.
    if (std::any_of(written.begin(), written.end(),
                    [r](const char* w) { return sjis::CompareNoCase(w, r->Name) == 0; }))
      continue;
    written.push_back(r->Name);
    if (r13)
      RecordHead(o, "LAYER", "AcDbLayerTableRecord", table, h);
    else
      o.Lit("  0", "LAYER");
    o.Str("  2", r->Name);
    o.Line(" 70");
    o.Line("0");
    const auto own = lineTypes.find(r->Name);
    if (own != lineTypes.end()) {
      o.Str("  6", own->second.c_str());
    } else {
      if (!fallbackRead) fallback = LayerFallbackLineType(), fallbackRead = true;
      o.Str("  6", fallback.c_str());
    }
    o.Line(" 62");
    o.Line("7");
  }
  o.Lit("  0", "ENDTAB");
}

void DXF_WriteTextStyles(Out& o, HeadHandles& h) {
  const bool r13 = DXF_R13Form();
  const int table = TableHead(o, "STYLE", h);
  const int n = CLI_CountFont();
  // STANDARD is a style every reader of the R13 form looks for.
  bool standard = !r13;
  for (int i = 0; i < n && !standard; ++i) {
    CAD_FontStruct f{};
    CLI_GetFont(static_cast<LONG>(i), &f);
    standard = sjis::CompareNoCase(dxfout::StyleName(Cut(f.Name, sizeof f.Name).c_str()).c_str(), "STANDARD") == 0;
  }
  if (r13) {
    o.Int(" 70", n + (standard ? 0 : 1));
  } else {
    o.Line(" 70");
    o.Line("1");
  }
  if (!standard) {
    RecordHead(o, "STYLE", "AcDbTextStyleTableRecord", table, h);
    o.Lit("  2", "STANDARD");
    o.Lit(" 70", "0");
    o.Lit(" 40", "0.0");
    o.Lit(" 41", "1.0");
    o.Lit(" 50", "0.0");
    o.Lit(" 71", "0");
    o.Lit(" 42", "2.5");
    o.Lit("  3", "txt");
    o.Lit("  4", "");
  }
  for (int i = 0; i < n; ++i) {
    CAD_FontStruct f{};
    CLI_GetFont(static_cast<LONG>(i), &f);
    if (r13)
      RecordHead(o, "STYLE", "AcDbTextStyleTableRecord", table, h);
    else
      o.Lit("  0", "STYLE");
    o.Str("  2", dxfout::StyleName(Cut(f.Name, sizeof f.Name).c_str()).c_str());
    o.Line(" 70");
    o.Line("0");
    o.Line(" 40");
    o.Line("0.0");
    o.Line(" 41");
    o.Line("1.0");
    o.Line(" 50");
    o.Line("0");
    o.Line(" 71");
    o.Line("0");
    o.Real(" 42", f.Width);
    o.Lit("  3", "txt");
    o.Lit("  4", "BIGFONT");
  }
  o.Lit("  0", "ENDTAB");
}

// The TABLES section. The R13 form has every table a reader looks for,
// in their usual order, with the records they need (the viewport *ACTIVE,
// the application ACAD, the dimension style STANDARD, the records of the
// two spaces and of each block, whose handles owners gets in the order of
// the BLOCKS section).
void DXF_WriteTables(Out& o, const dxfout::LayerLineTypes& layerLineTypes, HeadHandles& h,
                     const std::vector<std::string>& blockNames, dxfout::Owners& owners, const dxfout::Extent& extent) {
  const bool r13 = DXF_R13Form();
  o.Lit("  0", "SECTION");
  o.Lit("  2", "TABLES");
  if (r13) {
    const int table = TableHead(o, "VPORT", h);
    o.Lit(" 70", "1");
    RecordHead(o, "VPORT", "AcDbViewportTableRecord", table, h);
    o.Lit("  2", "*ACTIVE");
    o.Lit(" 70", "0");
    o.Lit(" 10", "0.0");
    o.Lit(" 20", "0.0");
    o.Lit(" 11", "1.0");
    o.Lit(" 21", "1.0");
    // The view shows what the file holds.
    const bool any = extent.x2 > extent.x1 && extent.y2 > extent.y1;
    o.Real(" 12", any ? (extent.x1 + extent.x2) / 2 : 0.0);
    o.Real(" 22", any ? (extent.y1 + extent.y2) / 2 : 0.0);
    for (const char* g : {" 13", "0.0", " 23", "0.0", " 14", "10.0", " 24", "10.0", " 15", "10.0", " 25", "10.0", " 16",
                          "0.0", " 26", "0.0", " 36", "1.0", " 17", "0.0", " 27", "0.0", " 37", "0.0"})
      o.Line(g);
    o.Real(" 40", any ? std::max(extent.y2 - extent.y1, (extent.x2 - extent.x1) / 1.5) * 1.1 : 10.0);
    for (const char* g : {" 41", "1.5", " 42", "50.0", " 43", "0.0", " 44", "0.0", " 50", "0.0", " 51", "0.0", " 71",
                          "0", " 72", "100", " 73", "1", " 74", "3", " 75", "0", " 76", "0", " 77", "0", " 78", "0"})
      o.Line(g);
    o.Lit("  0", "ENDTAB");
  }
  DXF_WriteLineTypes(o, h);
  DXF_WriteLayers(o, layerLineTypes, h);
  DXF_WriteTextStyles(o, h);
  if (!r13) {
    // The style every DIMENSION names; R12 readers look it up here.
    TableHead(o, "DIMSTYLE", h);
    o.Lit(" 70", "1");
    o.Lit("  0", "DIMSTYLE");
    o.Lit("  2", "STANDARD");
    o.Lit(" 70", "0");
    o.Lit("  0", "ENDTAB");
  }
  if (r13) {
    for (const char* name : {"VIEW", "UCS"}) {
      TableHead(o, name, h);
      o.Lit(" 70", "0");
      o.Lit("  0", "ENDTAB");
    }
    int table = TableHead(o, "APPID", h);
    o.Lit(" 70", "1");
    RecordHead(o, "APPID", "AcDbRegAppTableRecord", table, h);
    o.Lit("  2", "ACAD");
    o.Lit(" 70", "0");
    o.Lit("  0", "ENDTAB");
    table = TableHead(o, "DIMSTYLE", h);
    o.Lit(" 70", "1");
    RecordHead(o, "DIMSTYLE", "AcDbDimStyleTableRecord", table, h);
    o.Lit("  2", "STANDARD");
    o.Lit(" 70", "0");
    o.Lit("  0", "ENDTAB");
    table = TableHead(o, "BLOCK_RECORD", h);
    o.Int(" 70", static_cast<int>(blockNames.size()) + 2);
    owners.blocks.clear();
    const auto record = [&](const char* name) {
      owners.blocks.push_back(h.next);
      RecordHead(o, "BLOCK_RECORD", "AcDbBlockTableRecord", table, h);
      o.Str("  2", name);
    };
    record("*Model_Space");
    record("*Paper_Space");
    for (const std::string& name : blockNames) record(name.c_str());
    o.Lit("  0", "ENDTAB");
  }
  o.Lit("  0", "ENDSEC");
}

namespace {

// The R13 form's OBJECTS section: the root dictionary, which owns the
// (empty) group dictionary.
void WriteObjects(Out& o, HeadHandles& h) {
  const int root = h.Take(), groups = h.Take();
  o.Lit("  0", "SECTION");
  o.Lit("  2", "OBJECTS");
  o.Lit("  0", "DICTIONARY");
  o.HandleValue("  5", root);
  o.Lit("330", "0");
  o.Lit("100", "AcDbDictionary");
  o.Lit("  3", "ACAD_GROUP");
  o.HandleValue("350", groups);
  o.Lit("  0", "DICTIONARY");
  o.HandleValue("  5", groups);
  o.HandleValue("330", root);
  o.Lit("100", "AcDbDictionary");
  o.Lit("  0", "ENDSEC");
}

bool Fail() {
  DXFexportFailed = 1;
  return false;
}

// Writes HEADER and TABLES, then the pieces and the tail (OBJECTS), to a
// temporary file beside the target and puts it in place; false (the old
// file whole) when any step fails. The pieces' handles count from 1.
bool Save(const char* path, const Out& head, const std::vector<Out>& pieces, const Out& tail, dxfout::Owners& owners,
          int* err) {
  kernel::SaveBeside save(path);
  *err = errno;
  if (save.TempPath().empty()) return false;
  FILE* f = kernel::OpenStream(save.TempPath().c_str(), "wb");
  if (!f) {
    *err = errno;
    return false;
  }
  errno = 0;
  g_handle = 0;
  bool wrote = dxfout::WriteResolved(f, head, owners);
  for (const Out& p : pieces) wrote = wrote && dxfout::WriteResolved(f, p, owners);
  wrote = wrote && dxfout::WriteResolved(f, tail, owners);
  const char eof[] = "  0\r\nEOF\r\n";
  wrote = wrote && std::fwrite(eof, 1, sizeof eof - 1, f) == sizeof eof - 1;
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  *err = errno;
  const bool closed = std::fclose(f) == 0;
  if (closed && !*err) *err = errno;
  if (!(wrote && flushed && closed)) return false;
  if (save.Commit()) return true;
  *err = errno;
  return false;
}

}  // namespace

bool DXF_R13Form() {
  const short s = DXF_GetOutputStyle();
  return s == 13 || s == 14;
}

void DXF_ResetHandles() { g_handle = 0; }
int DXF_NextHandle() { return ++g_handle; }

bool DXF_HasJapanese(const char* name) {
  if (!name) return false;
  for (const char* p = name; *p; p = sjis::Next(p)) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0xA1 && c <= 0xDF) return true;
    if (sjis::IsLead(c)) {
      const unsigned char t = static_cast<unsigned char>(p[1]);
      if (t >= 0x40 && t <= 0xFC && t != 0x7F) return true;
    }
  }
  return false;
}

void DXF_CheckNames(DXF_NameCheck* check) {
  if (!check) return;
  *check = {1, 1, 1};
  for (const DXF_LayerDef* r = static_cast<const DXF_LayerDef*>(DXF_GetExportLayers()); r && check->LayerNamesPlain;
       r = r->next)
    if (DXF_HasJapanese(r->Name)) check->LayerNamesPlain = 0;
  DXF_ReleaseLineTypeNames();
  DXF_LoadLineTypeNames();
  const int styles = CLI_CountLStyle();
  for (int i = 0; i < styles && check->LineTypeNamesPlain; ++i) {
    CAD_LStyleStruct s = StyleAt(i);
    if (s.LineType == 6) continue;
    if (DXF_HasJapanese(LineTypeNameOf(Cut(s.Name, sizeof s.Name).c_str()).c_str())) check->LineTypeNamesPlain = 0;
  }
  DXF_ReleaseFontNames();
  DXF_LoadFontNames(2);
  const int fonts = CLI_CountFont();
  for (int i = 0; i < fonts && check->FontNamesPlain; ++i) {
    CAD_FontStruct f{};
    CLI_GetFont(static_cast<LONG>(i), &f);
    if (DXF_HasJapanese(dxfout::StyleName(Cut(f.Name, sizeof f.Name).c_str()).c_str())) check->FontNamesPlain = 0;
  }
}

std::string DXF_NameWarning(const DXF_NameCheck& c) {
  std::string text;
  const auto add = [&text](const char* line) {
    if (!text.empty()) text += "\n";
    text += line;
  };
  if (!c.LayerNamesPlain) add("レイヤ名に日本語が設定されています。");
  if (!c.LineTypeNamesPlain) add("線種名に日本語が設定されています。");
  if (!c.FontNamesPlain) add("フォント名に日本語が設定されています。");
  if (text.empty()) return text;
  return text + "\n出力を続けますか？";
}

void DXF_BuildColorIndex() {
  g_colorIndex.clear();
  const short maxId = CLI_GetColorMaxId();
  const int room = CLI_CountColor();
  std::vector<DXF_ColorRGB> candidates;
  if (DXF_ConvertState.LinkKind == 2) {
    DXF_ReleaseColorMap();
    DXF_LoadColorMap();
    const DXF_ColorRGB* map = DXF_GetColorMap();
    if (map) candidates.assign(map, map + 256);
  } else {
    candidates = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}};
  }
  const size_t n = candidates.size();
  std::vector<int> dist[3], sorted[3];
  for (int k = 0; k < 3; ++k) dist[k].resize(n);
  for (short id = 1; id <= maxId && static_cast<int>(g_colorIndex.size()) < room; ++id) {
    CAD_ColorStruct c{};
    if (CLI_GetColor(id, &c) != 0) continue;
    const int comp[3] = {c.Red, c.Green, c.Blue};
    for (size_t i = 0; i < n; ++i) {
      const float f[3] = {candidates[i].Red, candidates[i].Green, candidates[i].Blue};
      for (int k = 0; k < 3; ++k) dist[k][i] = std::abs(static_cast<int>(std::trunc(f[k] * 256.0 - comp[k])));
    }
    // A candidate's score counts, per component, the others strictly nearer.
    for (int k = 0; k < 3; ++k) {
      sorted[k] = dist[k];
      std::sort(sorted[k].begin(), sorted[k].end());
    }
    int best = 10000, winner = -1;
    for (size_t i = 0; i < n; ++i) {
      int score = 3;
      for (int k = 0; k < 3; ++k)
        score += static_cast<int>(std::lower_bound(sorted[k].begin(), sorted[k].end(), dist[k][i]) - sorted[k].begin());
      if (score < best) best = score, winner = static_cast<int>(i);
    }
    g_colorIndex.push_back({id, winner >= 0 ? winner + 1 : 1});
  }
}

int DXF_ColorNumber(short colorId) {
  for (const ColorPair& p : g_colorIndex)
    if (p.ColorId == colorId) return p.Number;
  return 1;
}

void DXF_ReleaseColorIndex() { g_colorIndex.clear(); }

int DXF_WriteDrawing(char* path) {
  if (!path || !*path) {
    Fail();
    return -1;
  }
  // Asked before the file is touched: Cancel leaves an old file whole.
  DXF_NameCheck check;
  DXF_CheckNames(&check);
  const std::string warning = DXF_NameWarning(check);
  if (!warning.empty() && MessageBoxA(GetFocus(), warning.c_str(), "Warning", MB_OKCANCEL) == IDCANCEL) {
    Fail();
    DXF_ReleaseLineTypeNames();
    return -1;
  }
  DXF_BuildColorIndex();
  dxfout::ResetRunCache();
  // The header and tables follow the walk that finds the extents and each
  // layer's line type; the options first, which give the version the walk
  // writes.
  DXF_LoadOptions(0);
  DXF_ResetHandles();
  Out head, tables, tail;
  dxfout::LayerLineTypes layerLineTypes;
  dxfout::Extent extent;
  dxfout::OutputPrims prims;
  dxfout::ReadOutputPrims(prims, layerLineTypes, &extent);
  std::vector<Out> pieces(1);
  pieces.emplace_back(dxfout::kModel);
  // Room for what a prim usually writes: the entities' buffer then grows
  // seldom.
  pieces[1].Reserve(static_cast<size_t>(CLI_CountPrim()) * (DXF_R13Form() ? 320 : 220));
  DXF_WriteBlocks(pieces[0], prims);
  DXF_WriteEntities(pieces[1], prims);
  prims = dxfout::OutputPrims();
  const std::vector<std::string>& blockNames = dxfout::BlockNames();
  // The tables' and objects' handles follow those of the blocks and
  // entities; the header's seed follows them all.
  HeadHandles handles;
  for (const Out& p : pieces) handles.next += static_cast<int>(p.Marks());
  dxfout::Owners owners;
  DXF_WriteTables(tables, layerLineTypes, handles, blockNames, owners, extent);
  if (DXF_R13Form()) WriteObjects(tail, handles);
  DXF_WriteHeader(head, extent, handles.next);
  head.Raw(tables.Data(), tables.Size());
  DXF_ReleaseColorIndex();
  DXF_ReleaseLineTypeNames();
  int err = 0;
  if (!Save(path, head, pieces, tail, owners, &err)) {
    // The person hears which file was not saved and why; the old one stands.
    MessageBoxA(GetFocus(), CVX_SaveFailedText(path, err).c_str(), "Error", MB_OK);
    Fail();
    return -1;
  }
  return 0;
}
