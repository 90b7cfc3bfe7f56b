/*
 * Reads the plug-in's text maps and options into global vectors and chains, which the lookups
 * below then search. CVX_ReadMapLines feeds the lines of a file to a callback, and the callback
 * parses each one and stores it through the data pointer it was given. DXF_ConvertState selects
 * the file for several loads, so it must be set before they run. The font list goes another way,
 * through the Windows profile calls, and its writes can be held back and made together. Loads
 * replace what they loaded before, except the font names and the replacement codes, which stay
 * until released.
 */
#include "plugins/convix/maps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/api/frame.h"
#include "core/api/styles.h"
#include "platform/base/sjis.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/stdfile.h"
#include "plugins/convix/convix.h"

DWGlineStyle* DWGlineTypeNames = nullptr;
DXF_FontName* DXF_FontNames = nullptr;
std::vector<DXF_ColorRGB>* DXF_ColorMap = nullptr;
DXF_LineTypeName* DXF_LineTypeNames = nullptr;
DXF_FontListEntry* DXF_FontList = nullptr;
short OutputStyle = 0;

namespace {

std::vector<DWGcolorRGB>* g_dwgColors = nullptr;
std::vector<DWGcolorPair>* g_dwgIndex = nullptr;
DWGlineStyle* g_dwgStyleList = nullptr;
DXF_ConvOptionsRec* g_options = nullptr;
DXF_ReplaceCode* g_replace = nullptr;

template <class T>
void Append(T*& head, T* rec) {
  rec->next = nullptr;
  // Walking the address of the link instead of the record lets an empty chain work without a case
  // of its own: the first record is then stored in head itself.
  T** at = &head;
  while (*at) at = &(*at)->next;
  *at = rec;
}

// The end of a chain that a map file's lines fill: each record goes after
// the last one without a walk from the head (which made a file of n lines
// take n^2 steps). Passed to the line reader as its data.
template <class T>
struct ChainEnd {
  // Holds the address of the last link, which is head itself while the chain is empty. Freeing the
  // chain while a ChainEnd is in use would leave it pointing into a deleted record.
  explicit ChainEnd(T*& head) : at(&head) {
    while (*at) at = &(*at)->next;
  }
  static void Add(void* end, T* rec) {
    // The cast is unchecked, so the data pointer handed to the reader must be a ChainEnd of the
    // same record type.
    T**& at = static_cast<ChainEnd*>(end)->at;
    rec->next = nullptr;
    *at = rec;
    at = &rec->next;
  }
  T** at;
};

// A name pair: the first blank-delimited word, and the text after as many
// characters of the line as the word has, less leading blanks and tabs.
bool ParsePair(const char* line, std::string& external, std::string& tekuma) {
  char word[256] = {};
  if (std::sscanf(line, "%255s", word) != 1) return false;
  external = word;
  size_t n = std::strlen(word);
  const char* rest = std::strlen(line) >= n ? line + n : "";
  while (*rest == ' ' || *rest == '\t') ++rest;
  // The second name runs to the end of the line and may hold blanks: "DASHED  Broken line" gives
  // "DASHED" and "Broken line". A line with one word leaves it empty and is refused.
  tekuma.assign(rest, std::strcspn(rest, "\r\n"));
  return !external.empty() && !tekuma.empty();
}

// Colour lines: "%d%f%f%f"; the integer is read and ignored.
bool ParseColour(const char* line, float* rgb) {
  int ignored = 0;
  // All four numbers must convert. On failure rgb may already be partly written, so callers use it
  // only after true.
  return std::sscanf(line, "%d%f%f%f", &ignored, &rgb[0], &rgb[1], &rgb[2]) == 4;
}

struct ColourLoad {
  std::vector<DXF_ColorRGB>* map;
  size_t next;   // the entry the next valid line fills (0-based)
  size_t limit;  // entries that may be filled
};

}  // namespace

const char* CVX_MapPath(const char* name) {
  // The static string keeps the returned pointer valid, but only until the next call, which
  // overwrites it.
  static std::string path;
  path = std::string(CVX_Folder()) + "\\" + name;
  return path.c_str();
}

bool CVX_ReadMapLines(const char* path, void (*line)(const char*, void*), void* data) {
  FILE* f = kernel::OpenStream(path, "r");
  if (!f) return false;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) {
    if (buf[0] == '#' || buf[0] == '\n' || buf[0] == '\0') continue;
    size_t n = std::strlen(buf);
    // The last line of a file may come without a line feed, so the end is tested before it is cut.
    if (n && buf[n - 1] == '\n') buf[n - 1] = '\0';
    // The buffer is reused for the next line, so the callback has to copy whatever it keeps.
    line(buf, data);
  }
  std::fclose(f);
  return true;
}

// ----- DWG and FLX colours -----

// The colours found, by number, for the map, the form and the project they
// were found in: every entity asks, and the project's table does not change
// while a drawing is read.
namespace {
// A null map marks the cache as empty, and id is not read before its first fill. The colour number
// is the index itself, so 256 slots cover 1 to 255 and slot 0 stays unused.
struct FoundColours {
  const void* map = nullptr;
  LONG file = -1;
  int flx = -1;
  LONG colours = -1;
  short id[256];
};
FoundColours g_found;
}  // namespace

void DWGloadColorMap() {
  // The new vector can land at the address of the deleted one. Without this reset the cache would
  // take it for the same map and answer with the old colours.
  g_found.map = nullptr;
  delete g_dwgColors;
  // All 255 entries exist from the start, so a short or absent file leaves the remaining numbers
  // black and number - 1 is a valid index.
  g_dwgColors = new std::vector<DWGcolorRGB>(255, DWGcolorRGB{0, 0, 0});
  struct Load {
    std::vector<DWGcolorRGB>* map;
    size_t next;
  } load{g_dwgColors, 0};
  CVX_ReadMapLines(CVX_MapPath(DXF_ConvertState.FlxFlag == 1 ? "FLXCONV.COL" : "DWGCONV.COL"),
                   [](const char* text, void* d) {
                     Load* l = static_cast<Load*>(d);
                     float rgb[3];
                     // A line that does not parse uses up no entry. Numbers follow the order of
                     // the valid lines: the third one becomes colour 3 whatever integer it begins
                     // with.
                     if (l->next >= l->map->size() || !ParseColour(text, rgb)) return;
                     (*l->map)[l->next++] = DWGcolorRGB{rgb[0], rgb[1], rgb[2]};
                   },
                   &load);
}

void DWGreleaseColorMap() {
  delete g_dwgColors;
  g_dwgColors = nullptr;
  g_found.map = nullptr;
}

const DWGcolorRGB* DWGgetColorMap() { return g_dwgColors ? g_dwgColors->data() : nullptr; }

namespace {
int16_t Component(float v, bool flx) {
  // FLX maps hold the component as it is used, DWG maps hold a fraction of 255: 0.5 becomes 127.5
  // and is cut to 127.
  double d = flx ? v : v * 255.0;
  // Written as a negated range so that a NaN fails it too. Converting a value outside the range of
  // int16_t would be undefined.
  if (!(d > -32768.0 && d < 32768.0)) return 0;
  return static_cast<int16_t>(d);
}
}  // namespace


short DWGcolorFromNumber(short number) {
  if (!g_dwgColors || number < 1 || number > 255) return 0;
  const bool flx = DXF_ConvertState.FlxFlag == 1;
  const LONG file = CLI_GetCurFile(), colours = CLI_CountColor();
  // An id holds only for the map, form, project and colour count it was found under. A change in
  // one of them drops all the ids at once.
  if (g_found.map != g_dwgColors || g_found.file != file || g_found.flx != flx || g_found.colours != colours) {
    g_found.map = g_dwgColors, g_found.file = file, g_found.flx = flx, g_found.colours = colours;
    std::fill(std::begin(g_found.id), std::end(g_found.id), static_cast<short>(-1));
  }
  short& found = g_found.id[number];
  // -1 means not yet asked. A negative answer from CLI_ScanColor is therefore not kept, and the
  // next call asks again.
  if (found >= 0) return found;
  const DWGcolorRGB& e = (*g_dwgColors)[static_cast<size_t>(number - 1)];
  CAD_ColorStruct key{};
  key.Red = Component(e.Red, flx);
  key.Green = Component(e.Green, flx);
  key.Blue = Component(e.Blue, flx);
  return found = CLI_ScanColor(&key, &key);
}

// Pairs each readable project colour with the DWG or FLX number nearest to it, for
// DWGnumberFromColor to look up. It reloads the colour map itself and leaves it loaded;
// DWGreleaseColorIndex frees only the pairs.
void DWGbuildColorIndex() {
  short maxId = CLI_GetColorMaxId();
  DWGloadColorMap();
  const bool flx = DXF_ConvertState.FlxFlag == 1;
  // FLX colours are matched against the first 16 entries of the map only.
  const size_t candidates = flx ? 16 : 255;
  delete g_dwgIndex;
  g_dwgIndex = new std::vector<DWGcolorPair>;
  // A negative count would turn into a huge size_t, so it is raised to 0 first; the index then
  // stays empty.
  const size_t room = static_cast<size_t>(std::max(0, CLI_CountColor()));
  g_dwgIndex->reserve(room);
  std::vector<int> dist(candidates * 3);
  for (int id = 1; id <= maxId && g_dwgIndex->size() < room; ++id) {
    CAD_ColorStruct c{};
    // Ids may have gaps, so the loop runs to the highest id and passes over those that cannot be
    // read.
    if (CLI_GetColor(static_cast<short>(id), &c) != 0) continue;
    const int comp[3] = {c.Red, c.Green, c.Blue};
    for (size_t i = 0; i < candidates; ++i) {
      const DWGcolorRGB& e = (*g_dwgColors)[i];
      const float v[3] = {e.Red, e.Green, e.Blue};
      for (int k = 0; k < 3; ++k) {
        double value = flx ? v[k] : v[k] * 256.0;
        double d = value - comp[k];
        // Huge values and NaN become 1e9, because the cast to int below is defined only for values
        // that fit.
        if (!(d > -1e9 && d < 1e9)) d = 1e9;
        dist[i * 3 + k] = std::abs(static_cast<int>(d));
      }
    }
    size_t best = 0;
    long bestScore = -1;
    for (size_t i = 0; i < candidates; ++i) {
      // The score is a sum of ranks, not a distance: 3 plus, for each component, the number of
      // candidates strictly closer in it. With distances (0,10,10), (5,5,5) and (9,0,0) the scores
      // are 7, 6 and 5, so the third wins. For 255 candidates this takes about 195,000 comparisons
      // per project colour.
      long score = 3;
      for (int k = 0; k < 3; ++k)
        for (size_t j = 0; j < candidates; ++j)
          if (j != i && dist[j * 3 + k] < dist[i * 3 + k]) ++score;
      // Only a strictly lower score replaces the best, so on a tie the lowest number stays.
      if (bestScore < 0 || score < bestScore) bestScore = score, best = i;
    }
    g_dwgIndex->push_back(DWGcolorPair{static_cast<short>(id), static_cast<short>(best + 1)});
  }
}

short DWGnumberFromColor(short colorId) {
  // Without an index, or for a colour not in it, the answer is number 1, so callers get a usable
  // number in either case.
  if (g_dwgIndex)
    for (const DWGcolorPair& p : *g_dwgIndex)
      if (p.ColorId == colorId) return p.Number;
  return 1;
}

void DWGreleaseColorIndex() {
  delete g_dwgIndex;
  g_dwgIndex = nullptr;
}

// ----- line types and fonts -----

DWGlineStyle* DWGloadLineTypeNames() {
  CVX_FreeChain(DWGlineTypeNames);
  // Made after the old chain is freed: head is null by then, and the first record is linked
  // straight into it.
  ChainEnd<DWGlineStyle> end(DWGlineTypeNames);
  CVX_ReadMapLines(CVX_MapPath("DWGCONV.LIN"),
                   [](const char* text, void* end) {
                     std::string ext, tek;
                     if (!ParsePair(text, ext, tek)) return;
                     // The braces zero the record, so StyleId is 0 until someone fills it in.
                     DWGlineStyle* r = new DWGlineStyle{};
                     // The file has the DWG name first and the project name second, hence the
                     // crossed order of tek and ext.
                     sjis::CopyBounded(r->Name, sizeof r->Name, tek.c_str());
                     sjis::CopyBounded(r->DwgName, sizeof r->DwgName, ext.c_str());
                     ChainEnd<DWGlineStyle>::Add(end, r);
                   },
                   &end);
  return DWGlineTypeNames;
}

// Returns the head by reference, so the import can add to the list or replace it in place. Its
// records must come from new, since DWGreleaseLineTypeNames deletes them.
DWGlineStyle*& DWGlineStyleList() { return g_dwgStyleList; }

void DWGreleaseLineTypeNames() {
  CVX_FreeChain(DWGlineTypeNames);
  CVX_FreeChain(g_dwgStyleList);
}

DXF_LineTypeName* DXF_LoadLineTypeNames() {
  CVX_FreeChain(DXF_LineTypeNames);
  if (DXF_ConvertState.LinkKind == 2) {
    ChainEnd<DXF_LineTypeName> end(DXF_LineTypeNames);
    CVX_ReadMapLines(CVX_MapPath("DXFCONV.LIN"),
                     [](const char* text, void* end) {
                       std::string ext, tek;
                       if (!ParsePair(text, ext, tek)) return;
                       DXF_LineTypeName* r = new DXF_LineTypeName{};
                       sjis::CopyBounded(r->TekumaName, sizeof r->TekumaName, tek.c_str());
                       sjis::CopyBounded(r->DxfName, sizeof r->DxfName, ext.c_str());
                       ChainEnd<DXF_LineTypeName>::Add(end, r);
                     },
                     &end);
    return DXF_LineTypeNames;
  }
  // A link file's names come from the project's own line styles. The
  // partner product reads "CONTINOUS" spelt so.
  const int n = CLI_CountLStyle();
  for (int i = 0; i < n; ++i) {
    CAD_LStyleStruct s{};
    // Styles that cannot be read and those of line type 6 get no record, so the chain can be
    // shorter than the style count.
    if (CLI_GetLStyle(static_cast<LONG>(i), &s) != 0 || s.LineType == 6) continue;
    DXF_LineTypeName* r = new DXF_LineTypeName{};
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    sjis::CopyBounded(r->TekumaName, sizeof r->TekumaName, s.Name, strnlen(s.Name, sizeof s.Name));
    // Line types other than 1, 2, 4 and 5 keep their record but with an empty DXF name.
    const char* dxf = s.LineType == 1   ? "CONTINOUS"
                      : s.LineType == 2 ? "DASHED"
                      : s.LineType == 4 ? "CENTER"
                      : s.LineType == 5 ? "PHANTOM"
                                        : "";
    std::strcpy(r->DxfName, dxf);
    Append(DXF_LineTypeNames, r);
  }
  return DXF_LineTypeNames;
}

void DXF_ReleaseLineTypeNames() { CVX_FreeChain(DXF_LineTypeNames); }
DXF_LineTypeName* DXF_GetLineTypeNames() { return DXF_LineTypeNames; }

DXF_FontName* DXF_LoadFontNames(int kind) {
  // A loaded map is returned whatever kind is asked for, so changing from one kind to the other
  // needs DXF_ReleaseFontNames first. An empty map is not remembered, and the file is read again
  // on the next call.
  if (DXF_FontNames) return DXF_FontNames;
  ChainEnd<DXF_FontName> end(DXF_FontNames);
  CVX_ReadMapLines(CVX_MapPath(kind == 2 ? "DXFCONV.FNT" : "DWGCONV.FNT"),
                   [](const char* text, void* end) {
                     std::string ext, tek;
                     if (!ParsePair(text, ext, tek)) return;
                     DXF_FontName* r = new DXF_FontName{};
                     sjis::CopyBounded(r->FontName, sizeof r->FontName, tek.c_str());
                     sjis::CopyBounded(r->ExternalName, sizeof r->ExternalName, ext.c_str());
                     ChainEnd<DXF_FontName>::Add(end, r);
                   },
                   &end);
  return DXF_FontNames;
}

void DXF_ReleaseFontNames() { CVX_FreeChain(DXF_FontNames); }
DXF_FontName* DXF_GetFontNames() { return DXF_FontNames; }

// ----- DXF colours -----

void DXF_LoadColorMap() {
  delete DXF_ColorMap;
  DXF_ColorMap = new std::vector<DXF_ColorRGB>(257, DXF_ColorRGB{0, 0, 0});
  ColourLoad load{DXF_ColorMap, 0, 257};
  const char* file = "DXFCONV.COL";
  if (DXF_ConvertState.LinkKind != 2) {
    // Starting colours for numbers 1 to 7 of a link file. The file's valid lines are stored from
    // entry 1 again and replace them one by one; when the file is missing the presets stand.
    static const float presets[7][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}};
    for (int i = 0; i < 7; ++i) (*DXF_ColorMap)[i] = DXF_ColorRGB{presets[i][0], presets[i][1], presets[i][2]};
    // A link file sets eight colours at most. Further lines are ignored, and the entries above
    // stay black.
    load.limit = 8;
    file = "OKMDCONV.COL";
  }
  CVX_ReadMapLines(CVX_MapPath(file),
                   [](const char* text, void* d) {
                     ColourLoad* l = static_cast<ColourLoad*>(d);
                     float rgb[3];
                     if (l->next >= l->limit || !ParseColour(text, rgb)) return;
                     (*l->map)[l->next++] = DXF_ColorRGB{rgb[0], rgb[1], rgb[2]};
                   },
                   &load);
  (*DXF_ColorMap)[256] = DXF_ColorRGB{0, 0, 0};
}

void DXF_ReleaseColorMap() {
  delete DXF_ColorMap;
  DXF_ColorMap = nullptr;
}

const DXF_ColorRGB* DXF_GetColorMap() { return DXF_ColorMap ? DXF_ColorMap->data() : nullptr; }

// ----- the font list -----

namespace {
// The entries an import makes, written once when it ends: a write of its
// own for each would read and replace the whole file every time.
bool g_holdFontList = false;
std::vector<std::pair<std::string, std::string>> g_heldFontList;
}  // namespace

void DXF_LoadFontList() {
  CVX_FreeChain(DXF_FontList);
  const std::string path = CVX_FontListPath();
  std::vector<char> keys(2048, '\0');
  // A null key name asks Windows for the names of all keys in the section, each ended by a zero
  // byte.
  GetPrivateProfileStringA("Font-List", nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), path.c_str());
  // Steps from one name to the next over its zero byte. An empty name ends the list, also when
  // Windows had to cut it to fit the buffer.
  for (const char* key = keys.data(); *key && key < keys.data() + keys.size(); key += std::strlen(key) + 1) {
    char value[256] = {};
    GetPrivateProfileStringA("Font-List", key, "", value, sizeof value, path.c_str());
    if (!value[0] || value[0] == '#' || value[0] == '\n') continue;
    float v[4];
    int italic = 0, extra = 0;
    char word[256];
    // All seven parts must be there. The word only proves that a face name follows: it stops at
    // the first blank, so the name itself is taken from the quote onwards.
    if (std::sscanf(value, "%f%f%f%f%d%d%255s", &v[0], &v[1], &v[2], &v[3], &italic, &extra, word) != 7) continue;
    const char* quote = sjis::FindChar(value, '"');
    if (!quote) continue;
    bool known = false;
    for (DXF_FontListEntry* e = DXF_FontList; e; e = e->next)
      if (std::strcmp(e->Name, key) == 0) known = true;
    // Of entries with the same name the first one is kept.
    if (known) continue;
    DXF_FontListEntry* e = new DXF_FontListEntry{};
    sjis::CopyBounded(e->Name, sizeof e->Name, key);
    std::string face = quote + 1;
    if (!face.empty()) face.pop_back();  // the closing double quote
    sjis::CopyBounded(e->FaceName, sizeof e->FaceName, face.c_str());
    // The order is the one DXF_WriteFontListEntry writes: 3.5 3 2.5 1 0 0 "Gothic" gives
    // FontHeight 3.5, FontWidth 3, Height 2.5 and WidthFactor 1. A change to one side must be made
    // in the other.
    e->FontHeight = v[0];
    e->FontWidth = v[1];
    e->Height = v[2];
    e->WidthFactor = v[3];
    e->Italic = italic;
    e->Extra = extra;
    Append(DXF_FontList, e);
  }
}

void DXF_ReleaseFontList() { CVX_FreeChain(DXF_FontList); }
DXF_FontListEntry* DXF_GetFontList() { return DXF_FontList; }

void DXF_WriteFontListEntry(CAD_FontStruct* font, double height, double widthFactor) {
  if (!font) return;
  // One byte longer than the field and zeroed, so the copy is terminated even when the name fills
  // the field completely.
  char name[sizeof font->Name + 1] = {};
  std::memcpy(name, font->Name, sizeof font->Name);
  char face[sizeof font->FaceName + 1] = {};
  std::memcpy(face, font->FaceName, sizeof font->FaceName);
  const double size = font->Size, width = font->Width;
  // No line feed behind the face name: in the value it left a blank line
  // behind at every replacement, so the file grew at every export.
  char value[512];
  std::snprintf(value, sizeof value, "%f %f %f %f %d %d \"%s\"", size, width, height, widthFactor,
                font->Italic == 1 ? 1 : 0, 0, face);
  if (g_holdFontList) {
    // Name and value are stored as finished text, so the caller may change or drop the font while
    // the hold lasts.
    g_heldFontList.emplace_back(name, value);
    return;
  }
  WritePrivateProfileStringA("Font-List", name, value, CVX_FontListPath(true).c_str());
}

void DXF_HoldFontListWrites() { g_holdFontList = true; }

bool DXF_WriteHeldFontList() {
  g_holdFontList = false;
  std::vector<std::pair<std::string, std::string>> held;
  // The swap empties the global list before the write, so a failed write does not carry its
  // entries into the next hold.
  held.swap(g_heldFontList);
  // Having nothing to write counts as success and leaves the file alone.
  return held.empty() || WritePrivateProfileKeys("Font-List", held, CVX_FontListPath(true).c_str());
}

// ----- options -----

void DXF_LoadOptions(int kind) {
  delete g_options;
  // The defaults, in field order: Ellipse 20, Spline 5, PartsNum 1024, TextMode 0. They are set
  // before the read because the callback writes into this record, and they stand when the file
  // cannot be opened.
  g_options = new DXF_ConvOptionsRec{20, 5, 1024, 0};
  struct Load {
    const char* prefix;
  } load{kind == 1 ? "DWG" : "DXF"};
  bool read = CVX_ReadMapLines(CVX_MapPath(kind == 1 ? "DWGCONV.INI" : "DXFCONV.INI"),
                               [](const char* text, void* d) {
                                 const std::string prefix = static_cast<Load*>(d)->prefix;
                                 char word[256] = {};
                                 int value = 0;
                                 int got = std::sscanf(text, "%255s%d", word, &value);
                                 if (got == 2) {
                                   const std::string w = word;
                                   // The early return keeps an option line from being taken for a
                                   // replacement code as well.
                                   if (w == prefix + "ELLIPSE") return void(g_options->Ellipse = value);
                                   if (w == prefix + "SPLINE") return void(g_options->Spline = value);
                                   if (w == prefix + "PARTSNUM") return void(g_options->PartsNum = value);
                                   if (w == prefix + "TEXTMODE") return void(g_options->TextMode = value);
                                   if (w == prefix + "OUTPUTSTYLE")
                                     return void(OutputStyle = static_cast<short>(value));
                                 }
                                 char code[256] = {}, repl[256] = {};
                                 // Any other line with two words is a replacement: "AB 12" has a
                                 // number but no known keyword, so code AB gets the replacement
                                 // 12.
                                 if (std::sscanf(text, "%255s%255s", code, repl) != 2) return;
                                 DXF_ReplaceCode* r = new DXF_ReplaceCode{};
                                 sjis::CopyBounded(r->Code, sizeof r->Code, code);
                                 sjis::CopyBounded(r->Replacement, sizeof r->Replacement, repl);
                                 // The first definition of a code wins. A load does not empty the
                                 // table, so codes from an earlier load also take precedence until
                                 // DXF_ReleaseOptions clears them.
                                 for (DXF_ReplaceCode* e = g_replace; e; e = e->next)
                                   if (std::strcmp(e->Code, r->Code) == 0) {
                                     delete r;
                                     return;
                                   }
                                 Append(g_replace, r);
                               },
                               &load);
  if (!read) return;
  // Values below the limit go back to the default, not to the limit: an Ellipse of 2 becomes 20,
  // while 3 is kept.
  if (g_options->Ellipse < 3) g_options->Ellipse = 20;
  if (g_options->Spline < 2) g_options->Spline = 5;
  if (g_options->PartsNum < 0) g_options->PartsNum = 1024;
  if (OutputStyle != 12 && OutputStyle != 13 && OutputStyle != 14) OutputStyle = 12;
}

void DXF_ReleaseOptions() {
  delete g_options;
  g_options = nullptr;
  CVX_FreeChain(g_replace);
}

DXF_ConvOptionsRec* DXF_GetOptions() { return g_options; }
short DXF_GetOutputStyle() { return OutputStyle; }

bool DXF_AnyReplaceCodes() { return g_replace != nullptr; }

// Tests whether text begins with a code, so a caller has to try each position of a string in turn.
// length may be null, and it is left untouched when nothing matches.
DXF_ReplaceCode* DXF_FindReplaceCode(const char* text, int* length) {
  if (!text || !*text) return nullptr;
  for (DXF_ReplaceCode* e = g_replace; e; e = e->next) {
    size_t n = std::strlen(e->Code);
    // An empty code would match every text, so it is passed over. The first match in table order
    // wins, not the longest: with AB before ABC, the text "ABCD" gives AB and length 2.
    if (n && std::strncmp(text, e->Code, n) == 0) {
      if (length) *length = static_cast<int>(n);
      return e;
    }
  }
  return nullptr;
}
