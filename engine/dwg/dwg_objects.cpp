// The objects of a DWG R13 to R2000 file besides the tables: the named-
// object dictionary and the dictionaries it names (groups, multiline styles,
// and in R2000 the layouts, plot settings and plot-style names), the
// multiline styles and the layouts.
#include <cstring>
#include <string>
#include <vector>

#include "engine/dwg/dwg_reader.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

namespace {
// Turns objects found by handle into model records. A common first step opens an object and yields
// the bit position where its handles start; the readers then take the data fields in file order,
// and those that need handles jump there. All of them share one bit cursor and the type and
// reactor count of the object last opened, so one object must be finished before another is begun.
// The top-level pass therefore reads each dictionary whole into vectors before it opens the
// entries. It starts at the root dictionary and follows the names it looks for.
void* PoolText(size_t n) { return RWE_CurrentPoolAlloc(n); }

enum : int16_t { kDictionary = 42, kMlineStyle = 73 };

// The multiline style's flags as the writer exchanges their bits.
int16_t MlineFlags(uint32_t low, uint32_t high, bool wide) {
  // Entry i is the place in the result of the i-th bit as read, highest first. Low byte 0x40 (i =
  // 1) gives 0x20, and 0x02 (i = 6) gives 1; high byte 0x04 (i = 5) gives bit 9, 512.
  static const int kLow[] = {7, 5, 6, 4, 3, 2, 0, 1};
  static const int kHigh[] = {15, 14, 13, 12, 11, 9, 10, 8};
  uint32_t v = 0;
  for (int i = 0; i < 8; ++i) v |= ((low >> (7 - i)) & 1u) << kLow[i];
  if (wide)
    for (int i = 0; i < 8; ++i) v |= ((high >> (7 - i)) & 1u) << kHigh[i];
  return int16_t(v);
}
}  // namespace

// Opens the object and reads the part common to all kinds. On success the cursor stands at the
// object's own data, and *handles is an absolute bit position: data at byte 100 with a size of 240
// bits gives 1040. A zero or unknown handle fails.
bool CRweDwgReader::BeginPlainObject(RWE_HANDLE h, size_t* handles) {
  size_t offset = 0;
  if (!h || !Find(h, &offset) || !BeginObject(offset)) return false;
  uint32_t bitSize = 0;
  // The size in bits comes before the object's handle and extended data in R2000, but after them
  // in the earlier releases, so the two orders cannot be merged.
  if (r2000_) {
    bitSize = uint32_t(bits_.ReadLong());
    bits_.SkipHandle();
    ReadEed(nullptr);
  } else {
    bits_.SkipHandle();
    ReadEed(nullptr);
    bitSize = uint32_t(bits_.ReadLong());
  }
  objectReactors_ = bits_.ReadBitLong();
  *handles = objectData * 8 + bitSize;
  // A handle takes at least one byte, so a reactor count above the bytes left is damage; refusing
  // it here bounds the callers' skip loops.
  return !bits_.Overrun() && bitSize && *handles <= objectEnd * 8 && objectReactors_ >= 0 &&
         size_t(objectReactors_) <= bits_.BitsLeft() / 8;
}

// On success names and items have the same length, and items[i] belongs to names[i]. A failure in
// the early checks leaves both vectors as they were; a later overrun leaves them filled with
// unusable values.
bool CRweDwgReader::ReadDictionary(RWE_HANDLE h, std::vector<const char*>* names, std::vector<RWE_HANDLE>* items,
                                   RWE_HANDLE* defaultEntry) {
  size_t handles = 0;
  if (!BeginPlainObject(h, &handles)) return false;
  const int16_t type = objectType;
  if (type != kDictionary && type < 500) return false;
  const int32_t n = bits_.ReadBitLong();
  // Each text needs at least the two bits of its length code, so with 100 bits left a count above
  // 50 is refused before the loops run.
  if (n < 0 || size_t(n) > bits_.BitsLeft() / 2) return false;
  if (d_->version == RWE_VERSION_R14) bits_.ReadChar();
  if (r2000_) {
    bits_.ReadBitShort();
    bits_.ReadChar();
  }
  names->clear();
  items->clear();
  for (int32_t i = 0; i < n; ++i) {
    const char* t = bits_.ReadText(PoolText);
    names->push_back(t ? t : "");
  }
  // The names lie in the data part and the handles in a separate run, so the cursor jumps instead
  // of reading on.
  bits_.SetBitPos(handles);
  bits_.SkipHandle();  // parent
  for (int32_t i = 0; i < objectReactors_; ++i) bits_.SkipHandle();
  bits_.SkipHandle();  // extension dictionary
  for (int32_t i = 0; i < n; ++i) items->push_back(bits_.ReadHandleValue());
  // Only the class-numbered kind (500 and up) carries one more handle after the entries; a plain
  // dictionary reports 0.
  if (defaultEntry) *defaultEntry = type != kDictionary ? bits_.ReadHandleValue() : 0;
  return !bits_.Overrun();
}

bool CRweDwgReader::ReadMlineStyle(RWE_HANDLE h, CRweMlineStyle* s) {
  size_t handles = 0;
  if (!BeginPlainObject(h, &handles) || objectType != kMlineStyle) return false;
  CRweDwgBits& b = bits_;
  s->handle = h;
  s->name = b.ReadText(PoolText);
  s->description = b.ReadText(PoolText);
  // A bit-coded short taken apart by hand, because MlineFlags needs the raw bits: code 0 has two
  // bytes, low first, code 1 one byte, and codes 2 and 3 stand for 0 and 256 with no bytes
  // following.
  const uint32_t code = b.ReadBits(2);
  if (code == 2)
    s->flags = 0;
  else if (code == 3)
    s->flags = 256;
  else {
    const uint32_t low = b.ReadBits(8), high = code == 0 ? b.ReadBits(8) : 0;
    s->flags = MlineFlags(low, high, code == 0);
  }
  s->fillColor = b.ReadBitShort();
  s->startAngle = b.ReadBitDouble();
  s->endAngle = b.ReadBitDouble();
  const int32_t n = b.ReadChar();
  s->elementCount = n;
  s->elements =
      n ? static_cast<CRweMlineElement*>(RWE_CurrentPoolAlloc(sizeof(CRweMlineElement) * size_t(n))) : nullptr;
  if (n && !s->elements) throw CRweFailure(kRweOutOfMemory);
  for (int32_t i = 0; i < n; ++i) {
    s->elements[i].offset = b.ReadBitDouble();
    s->elements[i].color = b.ReadBitShort();
    s->elements[i].ltypeIndex = b.ReadBitShort();
  }
  if (!s->name) s->name = d_->CopyText("");
  return !b.Overrun();
}

// The plot settings come first, then the layout's own fields from the name on. Nothing marks a
// field, so one read in the wrong form or order shifts all those after it.
bool CRweDwgReader::ReadLayout(RWE_HANDLE h, CRweLayout* l) {
  size_t handles = 0;
  if (!BeginPlainObject(h, &handles)) return false;
  CRweDwgBits& b = bits_;
  auto p2 = [&b](CRweVector2& p) {
    p.x = b.ReadBitDouble();
    p.y = b.ReadBitDouble();
  };
  l->handle = h;
  l->pageSetup = b.ReadText(PoolText);
  l->printer = b.ReadText(PoolText);
  l->plotFlags = b.ReadBitShort();
  for (double& m : l->margins) m = b.ReadBitDouble();
  l->paperWidth = b.ReadBitDouble();
  l->paperHeight = b.ReadBitDouble();
  l->paperSize = b.ReadText(PoolText);
  p2(l->plotOrigin);
  l->paperUnits = b.ReadBitShort();
  l->plotRotation = b.ReadBitShort();
  l->plotType = b.ReadBitShort();
  p2(l->windowMin);
  p2(l->windowMax);
  l->plotView = b.ReadText(PoolText);
  l->realUnits = b.ReadBitDouble();
  l->drawingUnits = b.ReadBitDouble();
  l->styleSheet = b.ReadText(PoolText);
  l->scaleType = b.ReadBitShort();
  l->scaleFactor = b.ReadBitDouble();
  p2(l->paperImageOrigin);
  l->name = b.ReadText(PoolText);
  l->tabOrder = b.ReadBitShort();
  l->layoutFlags = b.ReadBitShort();
  b.Read3BitDouble(&l->ucsOrigin);
  // The limits are plain 64-bit doubles, unlike the bit-coded ones around them.
  l->limMin.x = b.ReadDouble(), l->limMin.y = b.ReadDouble();
  l->limMax.x = b.ReadDouble(), l->limMax.y = b.ReadDouble();
  b.Read3BitDouble(&l->insBase);
  b.Read3BitDouble(&l->ucsX);
  b.Read3BitDouble(&l->ucsY);
  l->elevation = b.ReadBitDouble();
  l->orthoType = b.ReadBitShort();
  b.Read3BitDouble(&l->extMin);
  b.Read3BitDouble(&l->extMax);
  b.SetBitPos(handles);
  l->owner = l->further = b.ReadHandleValue();
  for (int32_t i = 0; i < objectReactors_; ++i) b.SkipHandle();
  b.SkipHandle();
  l->blockRecord = b.ReadHandleValue();
  l->lastViewport = b.ReadHandleValue();
  l->baseUcs = b.ReadHandleValue();
  l->namedUcs = b.ReadHandleValue();
  for (const char** t : {&l->pageSetup, &l->printer, &l->paperSize, &l->plotView, &l->styleSheet})
    if (!*t) *t = "";
  if (!l->name) l->name = d_->CopyText("");
  return !b.Overrun();
}

// Returns false only when the root dictionary cannot be read; an unreadable dictionary or entry
// below it is passed over, and running out of memory throws.
bool CRweDwgReader::ReadObjects() {
  CRweHeader& h = d_->header;
  std::vector<const char*> names;
  std::vector<RWE_HANDLE> items;
  if (!ReadDictionary(h.DICTNAMEDOBJECTS, &names, &items, nullptr)) return false;
  CRweNamedObjectDictionary& nod = d_->namedObjects;
  nod.handle = h.DICTNAMEDOBJECTS;
  for (size_t i = 0; i < names.size(); ++i)
    if (!nod.AddName(names[i]) || !nod.AddHandle(items[i])) throw CRweFailure(kRweOutOfMemory);
  auto entry = [&](const char* name) {
    // Searches the names as read from the file, ignoring case; the first match wins, and 0 means
    // absent. Names added by ensure are not seen here.
    for (size_t i = 0; i < names.size(); ++i)
      if (RWE_StrCmpNoCase(names[i], name) == 0) return items[i];
    return RWE_HANDLE(0);
  };
  // A dictionary the file names, or one made new and named.
  auto ensure = [&](const char* name, RWE_HANDLE found) {
    if (found) return found;
    const RWE_HANDLE made = d_->NewHandle();
    if (!made || !nod.AddName(name) || !nod.AddHandle(made)) throw CRweFailure(kRweOutOfMemory);
    return made;
  };
  h.DICTGROUP = d_->groups.handle = ensure("ACAD_GROUP", entry("ACAD_GROUP"));
  d_->groups.owner = d_->groups.reactor = nod.handle;
  // The multiline styles.
  h.DICTMLINESTYLE = ensure("ACAD_MLINESTYLE", entry("ACAD_MLINESTYLE"));
  CRweMlineStyleTable& ms = d_->mlineStyles;
  ms.handle = h.DICTMLINESTYLE;
  ms.pair[0] = nod.handle;
  std::vector<const char*> styleNames;
  std::vector<RWE_HANDLE> styles;
  if (ReadDictionary(h.DICTMLINESTYLE, &styleNames, &styles, nullptr))
    for (RWE_HANDLE sh : styles) {
      auto* s = static_cast<CRweMlineStyle*>(ms.NewRecord());
      if (!s) throw CRweFailure(kRweOutOfMemory);
      // An unreadable style, or one whose handle is already in the table, is dropped, so a style
      // listed twice is kept once.
      if (!ReadMlineStyle(sh, s) || ms.FindByHandle(sh)) continue;
      if (ms.AddRecord(s, 0) != RWE_OK || d_->handleMap->Add(&s->handle, kRweNoObject) != RWE_OK)
        throw CRweFailure(kRweOutOfMemory);
    }
  if (ms.count == 0) ms.ReadRecordR12(0);  // the STANDARD style
  // Must follow the fallback above, which provides a record 0 for a current style that is not in
  // the table. The name is then taken from the style finally chosen.
  if (!ms.FindByHandle(h.CMLSTYLE)) h.CMLSTYLE = ms.GetRecordHandle(0);
  if (CRweObject* cur = ms.FindByHandle(h.CMLSTYLE)) h.CMLSTYLESTR = cur->name;
  if (!r2000_) return true;
  // R2000: the layouts, plot settings and plot-style names.
  if (const RWE_HANDLE lh = entry("ACAD_LAYOUT")) {
    // Unlike the group and multiline style dictionaries, one absent here is not made.
    h.DICTLAYOUTS = lh;
    CRweLayoutTable& lt = d_->layouts;
    lt.handle = lh;
    lt.owner = lt.pair[1] = nod.handle;
    std::vector<const char*> layoutNames;
    std::vector<RWE_HANDLE> layouts;
    if (ReadDictionary(lh, &layoutNames, &layouts, nullptr))
      for (RWE_HANDLE one : layouts) {
        auto* l = static_cast<CRweLayout*>(lt.NewRecord());
        if (!l) throw CRweFailure(kRweOutOfMemory);
        if (!ReadLayout(one, l) || lt.FindByHandle(one)) continue;
        if (lt.AddRecord(l, 0) != RWE_OK || d_->handleMap->Add(&l->handle, kRweNoObject) != RWE_OK)
          throw CRweFailure(kRweOutOfMemory);
        // Needs the model-space block's handle to be set already.
        if (l->blockRecord == d_->blocks.model.handle) d_->modelLayout = l->handle;
      }
  }
  if (const RWE_HANDLE ps = entry("ACAD_PLOTSETTINGS")) {
    h.DICTPLOTSETTINGS = d_->plotSettings.handle = ps;
    d_->plotSettings.owner = d_->plotSettings.reactor = nod.handle;
  }
  if (const RWE_HANDLE st = entry("ACAD_PLOTSTYLENAME")) {
    CRweDictionaryWithDefault& p = d_->plotStyles;
    std::vector<const char*> entryNames;
    std::vector<RWE_HANDLE> entries;
    RWE_HANDLE def = 0;
    // An unreadable or empty dictionary leaves the header and the plot styles untouched, which
    // also makes entries[0] below valid.
    if (ReadDictionary(st, &entryNames, &entries, &def) && !entries.empty()) {
      h.DICTPLOTSTYLES = p.handle = st;
      p.owner = p.reactor = nod.handle;
      const int32_t n = int32_t(entries.size());
      p.entryNames = static_cast<const char**>(RWE_CurrentPoolAlloc(sizeof(const char*) * size_t(n)));
      p.entryHandles = static_cast<RWE_HANDLE*>(RWE_CurrentPoolAlloc(sizeof(RWE_HANDLE) * size_t(n)));
      if (!p.entryNames || !p.entryHandles) throw CRweFailure(kRweOutOfMemory);
      for (int32_t i = 0; i < n; ++i) p.entryNames[i] = entryNames[size_t(i)], p.entryHandles[i] = entries[size_t(i)];
      p.entryCount = n;
      // The first entry serves until one named "Normal" is found. With entries Bold = 0x2A and
      // Normal = 0x2B and no default handle, both normal and defaultEntry become 0x2B.
      p.normal = entries[0];
      for (int32_t i = 0; i < n; ++i)
        if (RWE_StrCmpNoCase(entryNames[size_t(i)], "Normal") == 0) p.normal = entries[size_t(i)];
      p.defaultEntry = def ? def : p.normal;
      d_->placeholder = p.normal;
    }
  }
  return true;
}
