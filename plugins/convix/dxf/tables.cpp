#include "plugins/convix/dxf/tables.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/styles.h"
#include "platform/base/sjis.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/maps.h"

namespace {

template <class T>
struct Store {
  T* head = nullptr;
  T* tail = nullptr;
  // Every entity asks for its layer and line type by name: the names are
  // found through an open-addressed table of their own (the first record of
  // each name), hashed and measured in one pass over the name as read,
  // without a string made for the question.
  struct Slot {
    uint32_t hash;
    uint32_t length;
    const char* name;  // null: an empty slot
    T* record;
    uint64_t lo, hi;   // a name under sixteen bytes, zero-padded: compared as two words
  };
  std::vector<Slot> slots;       // a power of two long, at most half full
  size_t used = 0;
  size_t mask = 0;               // the slots' count less one
  std::deque<std::string> keys;  // the names the slots point at
  // A short name (under sixteen bytes) is hashed as its two zero-padded
  // words, a longer one byte by byte.
  static constexpr size_t kShort = 16;
  static uint32_t WordHash(uint64_t lo, uint64_t hi) {
    uint64_t x = lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    x ^= x >> 31;
    return static_cast<uint32_t>(x ^ (x >> 29));
  }
  static void Words(const char* n, size_t length, uint64_t* lo, uint64_t* hi) {
    char padded[kShort] = {};
    std::memcpy(padded, n, length);
    std::memcpy(lo, padded, 8);
    std::memcpy(hi, padded + 8, 8);
  }
  static uint32_t Hash(const char* n, size_t* length, uint64_t* lo, uint64_t* hi) {
    size_t k = 0;
    while (n[k]) ++k;
    *length = k;
    *lo = *hi = 0;
    if (k < kShort) {
      Words(n, k, lo, hi);
      return WordHash(*lo, *hi);
    }
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < k; ++i) h = (h ^ static_cast<unsigned char>(n[i])) * 16777619u;
    return h ^ (h >> 15);
  }
  static bool Same(const char* a, const char* b, size_t length) { return std::memcmp(a, b, length) == 0; }
  Slot* Probe(const char* n, uint32_t h, size_t length, uint64_t lo, uint64_t hi) {
    if (slots.empty()) return nullptr;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots[i];
      if (!s.name) return &s;
      if (s.hash != h || s.length != length) continue;
      if (length < kShort ? s.lo == lo && s.hi == hi : Same(s.name, n, length)) return &s;
    }
  }
  void Index(const char* name, T* r) {
    if ((used + 1) * 2 > slots.size()) {
      std::vector<Slot> old(slots.size() < 64 ? 128 : slots.size() * 2, Slot{});
      old.swap(slots);
      mask = slots.size() - 1;
      for (const Slot& s : old)
        if (s.name) *Probe(s.name, s.hash, s.length, s.lo, s.hi) = s;
    }
    size_t length = 0;
    uint64_t lo = 0, hi = 0;
    const uint32_t h = Hash(name, &length, &lo, &hi);
    Slot* s = Probe(name, h, length, lo, hi);
    if (s->name) return;  // the first record of a name answers for it
    keys.emplace_back(name, length);
    *s = Slot{h, static_cast<uint32_t>(length), keys.back().c_str(), r, lo, hi};
    ++used;
  }
  void Append(T* r, const char* name) {
    r->next = nullptr;
    (tail ? tail->next : head) = r;
    tail = r;
    if (name) Index(name, r);
    Forget();
  }
  // The name asked for last, where most questions repeat it (most entities
  // of a file ask for one line type, while their layers change).
  struct Recent {
    char name[40];
    T* record;
    bool known;
  };
  bool keepLast = false;
  Recent last = {};
  void Forget() { last.known = false; }
  T* Find(const char* name) {
    const char* n = name ? name : "";
    if (keepLast && last.known && std::strncmp(last.name, n, sizeof last.name) == 0) return last.record;
    size_t length = 0;
    uint64_t lo = 0, hi = 0;
    const uint32_t h = Hash(n, &length, &lo, &hi);
    const Slot* s = Probe(n, h, length, lo, hi);
    T* found = s && s->name ? s->record : nullptr;
    if (keepLast && length < sizeof last.name) {
      std::memcpy(last.name, n, length + 1);
      last.record = found;
      last.known = true;
    }
    return found;
  }
  // The same for a name in a field of which sixteen bytes may be read
  // (the bytes after its end are no part of it): a short name's words are
  // taken from the field at once, its bytes from its end on cleared in one
  // step, and a slot answers when its words and length are the name's.
  __attribute__((noinline)) T* FindWhole(const char* field) { return Find(field); }
  T* FindField(const char* field) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
    const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    if (__builtin_expect(keepLast || !ends, 0)) return FindWhole(field);
    const unsigned length = static_cast<unsigned>(__builtin_ctz(ends));
    const __m128i place = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i name = _mm_and_si128(bytes, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length)), place));
    const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(name));
    const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(name, name)));
    if (slots.empty()) return nullptr;
    // A long name's slot holds zero words and its length, sixteen or more.
    for (size_t i = WordHash(lo, hi) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (!s.name) return nullptr;
      if (s.lo == lo && s.hi == hi && s.length == length) return s.record;
    }
#else
    return Find(field);
#endif
  }
  void Release() {
    while (head) {
      T* next = head->next;
      delete head;
      head = next;
    }
    tail = nullptr;
    slots.clear();
    mask = 0;
    used = 0;
    keys.clear();
    Forget();
  }
};

Store<DXF_ConvertedLayer> g_layers;
std::unordered_map<std::string, DXF_ConvertedLayer*> g_byNewName;
struct LineTypeStore : Store<DXF_LineTypeMap> {
  LineTypeStore() { keepLast = true; }
};
LineTypeStore g_lineTypes;
Store<DXF_VerticalStyle> g_vertical;
Store<DXF_MlineStyle> g_mline;
short g_warnings = 0;
LONG g_inputPos = -1;  // the plan position last made the input layer

const char kPartType[] = "TKMD:部品";

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The input layer of the plan goes back to display mode.
void DropInputLayer(short plan) {
  if (g_inputPos < 0) {
    const LONG n = CLI_CountLayer(plan);
    for (LONG i = 0; i < n; ++i)
      if (CLI_GetLayerMode(plan, i) == 1) CLI_SetLayerMode(plan, i, static_cast<char>(2));
  } else if (CLI_GetLayerMode(plan, g_inputPos) == 1) {
    CLI_SetLayerMode(plan, g_inputPos, static_cast<char>(2));
  }
}

void MakePlacementObject() {
  if (DXF_ConvertState.EntryMode != 3 || DXF_ConvertState.PlacementObject != -1) return;
  LONG obj = CLI_InsertObject(CVX_PartType());
  if (obj >= 0) DXF_ConvertState.PlacementObject = static_cast<int32_t>(obj);
}

// A layer record of the name as the import makes them: mode 2, the
// project's sizes.
CLI_LayerStruct LayerRecord(const char* name) {
  CLI_LayerStruct rec;
  std::memset(&rec, 0, sizeof rec);
  sjis::CopyBounded(rec.Name, sizeof rec.Name, name);
  rec.Mode = 2;
  return rec;
}

// A new project layer of the name in the plan, made the current and the
// plan's input layer; its index, or -1.
int InsertLayer(const char* name, short plan) {
  CLI_LayerStruct rec = LayerRecord(name);
  const LONG id = CLI_InsertLayer(plan, &rec, 1);
  if (id < 0) return -1;
  const LONG index = CLI_GetLayerIdx(id);
  if (index < 0) return -1;
  CLI_SetCurLayer(static_cast<short>(index));
  DropInputLayer(plan);
  g_inputPos = CLI_CountLayer(plan) - 1;
  CLI_SetLayerMode(plan, g_inputPos, static_cast<char>(1));
  CLI_InsertObject(0);
  MakePlacementObject();
  return static_cast<int>(index);
}

}  // namespace

short CVX_PartType() {
  short type = CLI_GetObjectTypeId(const_cast<char*>(kPartType));
  // A project without the parts type gets it, so that parts stay parts.
  if (type == 0) type = CLI_SetObjectType(const_cast<char*>(kPartType), const_cast<char*>("TKMD:"));
  return type;
}

// ----- the LAYER pre-read -----

DXF_LayerDef* DXF_PreReadLayers(const char* path) {
  std::string why;
  FILE* f = DXF_OpenFile(path, why, false);
  if (!f) return nullptr;
  DXF_SetReportProgress(false);
  int code = 0;
  char value[kDxfValueSize];
  auto until = [&](int wanted, const char* text) {
    while (DXF_ReadGroup(f, 1, &code, value) == 0)
      if (code == wanted && Is(value, text)) return true;
    return false;
  };
  DXF_LayerDef* head = nullptr;
  DXF_LayerDef** tail = &head;
  if (until(0, "SECTION") && until(2, "TABLES") && until(2, "LAYER")) {
    DXF_LayerDef* last = nullptr;
    while (DXF_ReadGroup(f, 1, &code, value) == 0) {
      if (code != 0) continue;
      if (Is(value, "SECTION")) break;
      if (!Is(value, "LAYER")) continue;
      while (DXF_ReadGroup(f, 0, &code, value) == 0) {
        if (code == 2) {
          DXF_LayerDef* r = new DXF_LayerDef{};
          DXF_CopyName(r->Name, value);
          DXF_CopyName(r->NewName, value);
          *tail = r;
          tail = &r->next;
          last = r;
        } else if (code == 6 && last) {
          DXF_CopyName(last->LineType, value);
        } else if (code == 62 && last) {
          last->Color = DXF_Int(value);
        }
      }
    }
  }
  DXF_CloseFile(f);
  DXF_SetReportProgress(true);
  return head;
}

void DXF_ReleaseLayerDefs(DXF_LayerDef* head) {
  while (head) {
    DXF_LayerDef* next = head->next;
    delete head;
    head = next;
  }
}

void DXF_CreateLayers(DXF_LayerDef* head, short plan) {
  g_inputPos = -1;
  // The project layers go in first, all of them, and the windows' lists are
  // rebuilt once after them: a rebuild after each layer made n layers cost
  // n rebuilds of up to n layers. Then each new layer in turn becomes the
  // current layer and gets its object, as if made one by one.
  struct Made {
    int index;
    LONG pos;
  };
  std::vector<Made> made;
  LONG pos = CLI_CountLayer(plan);
  bool inserted = false;
  for (DXF_LayerDef* d = head; d; d = d->next) {
    DXF_ConvertedLayer* r = DXF_NewConvertedLayer();
    auto shared = g_byNewName.find(d->NewName);
    if (shared != g_byNewName.end()) {
      r->LayerIndex = shared->second->LayerIndex;
    } else {
      CLI_LayerStruct rec = LayerRecord(d->NewName);
      const LONG id = CLI_InsertLayer(plan, &rec, 0);
      const LONG index = id < 0 ? -1 : CLI_GetLayerIdx(id);
      if (id >= 0) ++pos, inserted = true;
      if (index < 0) {
        delete r;
        continue;
      }
      r->LayerIndex = static_cast<int>(index);
      made.push_back(Made{r->LayerIndex, pos - 1});
    }
    std::memcpy(r->Name, d->Name, sizeof r->Name);
    std::memcpy(r->NewName, d->NewName, sizeof r->NewName);
    std::memcpy(r->LineType, d->LineType, sizeof r->LineType);
    r->Color = d->Color;
    DXF_AppendConvertedLayer(r);
  }
  if (inserted) CLI_RefreshLayerLists();
  // Each new layer in turn was the input layer only until the next: the
  // modes end as that run leaves them (the last new layer the input layer,
  // the one before it back in display mode), set once.
  if (!made.empty()) DropInputLayer(plan);
  for (const Made& m : made) {
    CLI_SetCurLayer(static_cast<short>(m.index));
    CLI_InsertObject(0);
    MakePlacementObject();
  }
  if (!made.empty()) {
    g_inputPos = made.back().pos;
    CLI_SetLayerMode(plan, g_inputPos, static_cast<char>(1));
  }
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
}

int DXF_CreateLayer(const char* name) {
  if (!name || !*name) return -1;
  CLI_SetCurProject(DXF_ConvertState.TargetWindow);
  CLI_SetCurPlan(DXF_ConvertState.TargetPlan);
  const int index = InsertLayer(name, DXF_ConvertState.TargetPlan);
  if (index < 0) return -1;
  CLI_SetDrawLayer(static_cast<LONG>(index));
  DXF_ConvertedLayer* r = DXF_NewConvertedLayer();
  r->LayerIndex = index;
  DXF_CopyName(r->Name, name);
  std::strcpy(r->LineType, "BYLAYER");
  r->Color = 1;
  DXF_AppendConvertedLayer(r);
  return index;
}

DXF_ConvertedLayer* DXF_NewConvertedLayer() { return new DXF_ConvertedLayer{}; }
void DXF_AppendConvertedLayer(DXF_ConvertedLayer* r) {
  if (!r) return;
  g_layers.Append(r, r->Name);
  if (r->NewName[0]) g_byNewName.emplace(r->NewName, r);
}
DXF_ConvertedLayer* DXF_GetConvertedLayers() { return g_layers.head; }
void DXF_ReleaseConvertedLayers() {
  g_layers.Release();
  g_byNewName.clear();
}
DXF_ConvertedLayer* DXF_FindConvertedLayer(const char* name) { return g_layers.Find(name); }
DXF_ConvertedLayer* DXF_FindConvertedLayerField(const char (&field)[40]) { return g_layers.FindField(field); }

namespace {
unsigned g_lineTypeChanges = 0;
}  // namespace
DXF_LineTypeMap* DXF_NewLineTypeMap() { return new DXF_LineTypeMap{}; }
void DXF_AppendLineTypeMap(DXF_LineTypeMap* r) {
  if (!r) return;
  g_lineTypes.Append(r, r->Name);
  ++g_lineTypeChanges;
}
DXF_LineTypeMap* DXF_GetLineTypeMap() { return g_lineTypes.head; }
void DXF_ReleaseLineTypeMap() {
  g_lineTypes.Release();
  ++g_lineTypeChanges;
}
unsigned DXF_LineTypeMapChanges() { return g_lineTypeChanges; }
DXF_LineTypeMap* DXF_FindLineTypeMap(const char* name) { return g_lineTypes.Find(name); }

// ----- TABLES -----

void DXF_ReadTables(FILE* file) {
  int code = 0;
  char value[kDxfValueSize];
  while (!DXF_AtEnd() && DXF_ReadGroup(file, 1, &code, value) == 0) {
    if (code != 0) continue;
    if (Is(value, "TABLE")) DXF_ReadTable(file);
    else if (Is(value, "ENDSEC")) return;
  }
}

void DXF_ReadTable(FILE* file) {
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 1, &code, value) == 0 && code != 2) {
  }
  if (DXF_AtEnd()) return;
  if (Is(value, "LTYPE")) return DXF_ReadLineTypes(file);
  if (Is(value, "STYLE")) return DXF_ReadTextStyles(file);
  while (DXF_ReadGroup(file, 1, &code, value) == 0)
    if (code == 0 && Is(value, "ENDTAB")) return;
}

namespace {
int KindOf(int dashes) { return dashes == 0 ? 1 : dashes <= 2 ? 2 : dashes <= 4 ? 4 : 5; }
int DashesOf(int kind) { return kind == 1 ? 0 : kind == 2 ? 2 : kind == 4 ? 4 : 6; }

// The project's line styles as one LTYPE table's definitions see them: the
// first style of each name in table order and the largest id, with the
// styles the table makes, which go in front of the table together at its
// end (the last made first, as putting each in front in turn leaves them).
// Asking the table for a name and its largest id, and putting each style
// in front of it, went over the whole table for every definition.
struct LineStyles {
  std::unordered_map<std::string, CAD_LStyleStruct> firstOf;
  std::vector<CAD_LStyleStruct> made;
  short maxId = 0;

  static std::string NameOf(const CAD_LStyleStruct& r) { return std::string(r.Name, strnlen(r.Name, sizeof r.Name)); }
  void Load() {
    firstOf.clear();
    made.clear();
    maxId = CLI_GetLStyleMaxId();
    const int n = CLI_CountLStyle();
    for (int i = 0; i < n; ++i) {
      CAD_LStyleStruct r{};
      if (CLI_GetLStyle(static_cast<LONG>(i), &r) == 0) firstOf.emplace(NameOf(r), r);
    }
  }
  // The table's search by a name alone: the first style of the name, its id.
  short Scan(const char* name, CAD_LStyleStruct* out) const {
    if (!name[0]) return 0;
    auto it = firstOf.find(name);
    if (it == firstOf.end()) return 0;
    *out = it->second;
    return it->second.Id;
  }
  void Add(const CAD_LStyleStruct& r) {
    made.push_back(r);
    firstOf[NameOf(r)] = r;
    if (r.Id > maxId) maxId = r.Id;
  }
  void Flush() {
    if (made.empty()) return;
    std::vector<CAD_LStyleStruct> front(made.rbegin(), made.rend());
    CLI_SetLStyles(front.data(), static_cast<LONG>(front.size()), 0L);
    made.clear();
  }
  // A primitive holds line-style ids up to 255: past that no style is made
  // (its entities would show another's), a definition takes the style the
  // table's search finds for its kind and thickness, else the thin line.
  // Nothing more is made once there, so the styles made are put in front
  // now and the table itself answers; the thickness is one per import, so
  // each kind is asked once.
  std::unordered_map<int, short> nearestOf;
  short Nearest(const CAD_LStyleStruct& rec) {
    Flush();
    auto known = nearestOf.find(rec.LineType);
    if (known != nearestOf.end()) return known->second;
    CAD_LStyleStruct key{}, found{};
    key.SizeType = 1;
    key.LineType = rec.LineType;
    key.Thickness = rec.Thickness;
    short id = CLI_ScanLStyle(&key, &found);
    if (id <= 0) id = 2;
    nearestOf[rec.LineType] = id;
    return id;
  }
};

// The project line style this definition reuses, 0 for none.
short ReuseStyle(const LineStyles& styles, const CAD_LStyleStruct& rec, const char* name) {
  for (DXF_LineTypeName* m = DXF_GetLineTypeNames(); m; m = m->next) {
    if (!Is(m->DxfName, name)) continue;
    char key[sizeof rec.Name];
    sjis::CopyBounded(key, sizeof key, m->TekumaName);
    CAD_LStyleStruct found{};
    short id = styles.Scan(key, &found);
    found.Name[sizeof found.Name - 1] = '\0';
    if (id > 0 && Is(found.Name, m->TekumaName)) return id;
    break;
  }
  char key[sizeof rec.Name];
  std::memcpy(key, rec.Name, sizeof key);
  key[sizeof key - 1] = '\0';
  CAD_LStyleStruct found{};
  short id = styles.Scan(key, &found);
  if (id <= 0 || found.LineType != rec.LineType || found.MiddlePattern != rec.MiddlePattern) return 0;
  for (int i = 0; i < DashesOf(rec.LineType); ++i) {
    const double a = found.Pitch[i], b = rec.Pitch[i];
    if (std::fabs(a - b) > 0.0001) return 0;
  }
  return id;
}
}  // namespace

void DXF_ReadLineTypes(FILE* file) {
  DXF_LoadLineTypeNames();
  LineStyles styles;
  styles.Load();
  int code = 0;
  char value[kDxfValueSize];
  bool open = DXF_ReadGroup(file, 1, &code, value) == 0;
  while (open && !(code == 0 && Is(value, "ENDTAB"))) {
    if (!(code == 0 && Is(value, "LTYPE"))) {
      open = DXF_ReadGroup(file, 1, &code, value) == 0;
      continue;
    }
    DXF_LineTypeMap* map = DXF_NewLineTypeMap();
    CAD_LStyleStruct rec;
    std::memset(&rec, 0, sizeof rec);
    rec.SizeType = 1;
    rec.Thickness = 0.2 * DXF_ConvertState.Scale;
    int dashes = 0;
    double pitch[6] = {0, 0, 0, 0, 0, 0};
    while (DXF_ReadGroup(file, 0, &code, value) == 0) {
      if (code == 2) {
        DXF_CopyName(map->Name, value);
        sjis::CopyBounded(rec.Name, sizeof rec.Name, value);
        dashes = 0;
        for (double& p : pitch) p = 0;
      } else if (code == 49 && dashes < 6) {
        double d = std::fabs(DXF_Double(value));
        if (d < 0.000001) d = 0.01;
        pitch[dashes++] = d * DXF_GetLineTypeScale();
      } else if (code == 9) {
        sjis::CopyBounded(rec.MiddleText, sizeof rec.MiddleText, value);
        rec.MiddlePattern = 15;
      }
    }
    for (int i = 0; i < 6; ++i) rec.Pitch[i] = pitch[i];
    rec.LineType = static_cast<char>(KindOf(dashes));
    short id = ReuseStyle(styles, rec, map->Name);
    if (id <= 0 && styles.maxId < CVX_MaxPrimStyleId) {
      id = static_cast<short>(styles.maxId + 1);
      rec.Id = id;
      styles.Add(rec);
    } else if (id <= 0) {
      id = styles.Nearest(rec);
    }
    map->Id = id;
    DXF_AppendLineTypeMap(map);
    if (DXF_AtEnd()) break;
    open = DXF_ReadGroup(file, 1, &code, value) == 0;
  }
  styles.Flush();
  DXF_ReleaseLineTypeNames();
}

void DXF_ReadTextStyles(FILE* file) {
  DXF_ReleaseVerticalStyles();
  int code = 0;
  char value[kDxfValueSize];
  char name[40] = {};
  while (DXF_ReadGroup(file, 1, &code, value) == 0) {
    if (code == 0 && Is(value, "ENDTAB")) return;
    if (code == 2) DXF_CopyName(name, value);
    if (code == 70 && Is(value, "68")) {
      DXF_VerticalStyle* r = new DXF_VerticalStyle{};
      std::memcpy(r->Name, name, sizeof name);
      g_vertical.Append(r, nullptr);
    }
  }
}

DXF_VerticalStyle* DXF_GetVerticalStyles() { return g_vertical.head; }
void DXF_ReleaseVerticalStyles() { g_vertical.Release(); }

// ----- OBJECTS -----

void DXF_ReadObjects(FILE* file) {
  int code = 0;
  char value[kDxfValueSize];
  bool open = DXF_ReadGroup(file, 1, &code, value) == 0;
  while (open && !(code == 0 && Is(value, "EOF"))) {
    if (code == 0 && Is(value, "MLINESTYLE")) {
      DXF_ReadMlineStyle(file);
      if (DXF_AtEnd()) return;
    }
    open = DXF_ReadGroup(file, 1, &code, value) == 0;
  }
  if (open) DXF_NoteEof();
}

void DXF_ReadMlineStyle(FILE* file) {
  DXF_MlineStyle* r = new DXF_MlineStyle{};
  std::vector<DXF_MlineElement> elements;
  int index = 0;
  bool begun = false, drop = false;
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (drop) continue;
    switch (code) {
      case 2: DXF_CopyName(r->Name, value); break;
      case 70: r->Flags = DXF_Int(value); break;
      case 51: r->StartAngle = DXF_Double(value); break;
      case 52: r->EndAngle = DXF_Double(value); break;
      case 71: {
        // Every element takes at least its offset pair: a count beyond what
        // the file still holds is no count.
        long n = DXF_Int(value);
        if (n < 0 || n > CVX_FileBytesLeft(file) / 4) n = 0;
        elements.assign(static_cast<size_t>(n), DXF_MlineElement{});
        index = 0;
        begun = false;
        break;
      }
      case 49:
        if (elements.empty() && !begun) break;  // before the count: ignored
        if (index >= static_cast<int>(elements.size())) {
          drop = true;
          break;
        }
        elements[static_cast<size_t>(index)].Offset = DXF_Double(value);
        begun = true;
        break;
      case 62:
        if (begun && index < static_cast<int>(elements.size()))
          elements[static_cast<size_t>(index)].Color = DXF_Int(value);
        else if (!begun)
          r->FillColor = DXF_Int(value);
        break;
      case 6:
        if (begun && index < static_cast<int>(elements.size())) {
          sjis::CopyBounded(elements[static_cast<size_t>(index)].LineType, 256, value);
          ++index;
        }
        break;
    }
  }
  if (drop) {
    delete r;
    return;
  }
  r->Count = static_cast<int>(elements.size());
  r->Elements = r->Count ? new DXF_MlineElement[elements.size()] : nullptr;
  for (size_t i = 0; i < elements.size(); ++i) r->Elements[i] = elements[i];
  g_mline.Append(r, r->Name);
}

DXF_MlineStyle* DXF_FindMlineStyle(const char* name) { return g_mline.Find(name); }
DXF_MlineStyle* DXF_GetMlineStyles() { return g_mline.head; }
void DXF_ReleaseMlineStyles() {
  for (DXF_MlineStyle* m = g_mline.head; m; m = m->next) delete[] m->Elements;
  g_mline.Release();
}

// ----- warnings -----

void DXF_ClearWarnings() { g_warnings = 0; }
void DXF_SetWarning(short bit) { g_warnings = static_cast<short>(g_warnings | bit); }
short DXF_GetWarnings() { return g_warnings; }

void DXF_GetDefinitionWarnings(char* text) {
  if (!text) return;
  std::string s;
  if (g_warnings & kDxfWarnLayer)
    s += "ＤＸＦファイル内のレイヤー定義が誤っています.\n(定義されているレイヤー名で変換します。)\n";
  if (g_warnings & kDxfWarnLineType) s += "ＤＸＦファイル内の線種定義が誤っています.\n(Tekumaの細線に変換します。)\n";
  sjis::CopyBounded(text, 512, s.c_str());
}
