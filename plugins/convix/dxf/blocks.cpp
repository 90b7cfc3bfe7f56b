/*
 * Keeps the blocks of a drawing and draws them wherever an INSERT, a table or a DIMENSION asks for
 * one. Reading the BLOCKS section stores each named block as a file position and base point, and
 * an anonymous one also as chains of converted records. An insert looks its block up by name,
 * builds a transform and replays the block's records, which may hold inserts that come back here
 * one level deeper. The first replay tries to parse the records into a cache that later replays
 * draw from. The stores are globals, so BLOCKS must be read before the records that use them, and
 * both release functions must run between imports.
 */
#include "plugins/convix/losses.h"
#include "plugins/convix/dxf/blocks.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"
#include "plugins/convix/maps.h"

namespace {

constexpr double kTwoPi = 6.283185307;
// Compares the first characters before calling strcmp, as most names tested in the reading loops
// differ there. Neither argument may be null.
bool Is(const char* a, const char* b) { return a[0] == b[0] && std::strcmp(a, b) == 0; }

DXF_NamedBlock* g_named = nullptr;
DXF_NamedBlock* g_namedTail = nullptr;
std::unordered_map<std::string, DXF_NamedBlock*> g_namedByName;
// Anonymous blocks stay in file order in the chain, while the map finds them by name. The map
// holds bare pointers, so both are emptied together.
DXF_AnonBlock* g_anon = nullptr;
DXF_AnonBlock* g_anonTail = nullptr;
std::unordered_map<std::string, DXF_AnonBlock*> g_anonByName;
std::unordered_map<std::string, std::string> g_blockOfRecord;  // BLOCK_RECORD handle: block name
std::unique_ptr<DXF_InsertRec> g_lastInsert;
// Each replay pushes its block before drawing and pops it afterwards, so the size is the current
// nesting depth.
std::vector<const DXF_NamedBlock*> g_replaying;  // the chain of blocks being replayed
long g_replays = 0;                              // of this import, for the cap
long g_replaysEver = 0;
// Set by DXF_ReadDimension and read by DXF_DrawAnonBlock, which adds it to the coordinates it
// draws.
double g_dimOffset[2] = {0, 0};
// Keyed by the address of a list's head pointer inside its DXF_AnonBlock, so an entry means
// nothing once that block is freed.
std::unordered_map<void*, void*> g_anonTails;
bool g_sectionEnded = false;

// Compares addresses, not names. The search is linear, but the depth cap keeps the chain at 64
// entries or fewer.
bool Replaying(const DXF_NamedBlock* b) {
  for (const DXF_NamedBlock* r : g_replaying)
    if (r == b) return true;
  return false;
}

// A block's records parsed once, in file order, for its replays: each
// replay draws copies of them as reading the records again would. A block
// holding a member whose reader is not split so (or that runs into the
// file's end) is read again at every replay instead.
enum class Member : unsigned char { kLine, kPoint, kCircle, kArc, kText, kAttrib, kInsert, kLost };
// An index and not a pointer, because the store's vector may move its elements as it grows. Texts
// and attributes share one store, so only the kind tells them apart.
struct Entry {
  Member kind;
  unsigned index;  // into the store of its kind
};
// The parsed records of one block are held up to about this size (a record
// takes about twice its text): a larger block is read again at each replay.
constexpr size_t kMaxParsedBytes = size_t(32) << 20;
// Three states matter: not known yet, known and cached, and known but not cached. The last keeps a
// block that can't be held from being parsed again at each replay.
struct Parsed : DXF_ParsedForms {
  bool known = false;   // whether the records were looked at
  bool cached = false;  // whether they are replayed from here
  size_t bytes = 0;     // held by the records
  std::vector<Entry> order;
  std::vector<std::string> lost;  // kinds no reader takes, counted at each replay
};
// Keyed by the block's address, so it has to be cleared whenever the named blocks are freed.
std::unordered_map<const DXF_NamedBlock*, Parsed> g_parsed;
bool g_useParsed = true;
long g_parsedReplays = 0;

// The bytes a record holds beyond its own.
template <class R>
size_t Beyond(const R&) {
  return 0;
}
// Preferred over the template for text records, whose string lies outside the record and would
// otherwise escape the size limit.
size_t Beyond(const DXF_TextRec& r) { return r.text.capacity(); }

template <class R>
void Keep(Parsed& p, Member kind, std::vector<R>& store, FILE* file, void (*parse)(FILE*, R&)) {
  // The record is parsed in place in its store. Its size is added only afterwards, since the
  // text's capacity isn't known before.
  store.emplace_back();
  parse(file, store.back());
  p.order.push_back(Entry{kind, static_cast<unsigned>(store.size() - 1)});
  p.bytes += sizeof(R) + sizeof(Entry) + Beyond(store.back());
}

// Reads the records as a replay's DXF_ReadEntities meets them, parsing
// only. Its reading counts nothing and leaves no end of the file behind:
// where it meets the end, the block is read again at each replay.
void Parse(FILE* file, const DXF_NamedBlock* block, Parsed& p) {
  // Set before anything can fail, so a failed seek or an unfit block isn't tried again.
  p.known = true;
  if (DXF_Seek(file, block->FilePos) != 0) return;
  const bool atEnd = DXF_AtEnd();
  int code = 0;
  char value[kDxfValueSize];
  bool ended = false;
  // The size is tested before each pair, so the last record may carry the total past the limit.
  // The loop then stops with `ended` still false and the block counts as not cached.
  while (!DXF_AtEnd() && p.bytes <= kMaxParsedBytes && DXF_ReadGroup(file, 1, &code, value) == 0) {
    // Skips the block's header pairs too, since FilePos lies before the base point.
    if (code != 0) continue;
    if (Is(value, "ENDSEC") || Is(value, "ENDBLK")) {
      ended = true;
      break;
    }
    if (Is(value, "LINE"))
      Keep(p, Member::kLine, p.lines, file, DXF_ParseLine);
    else if (Is(value, "POINT"))
      Keep(p, Member::kPoint, p.points, file, DXF_ParsePoint);
    else if (Is(value, "CIRCLE"))
      Keep(p, Member::kCircle, p.circles, file, DXF_ParseCircle);
    else if (Is(value, "ARC"))
      Keep(p, Member::kArc, p.arcs, file, DXF_ParseArc);
    else if (Is(value, "TEXT"))
      Keep(p, Member::kText, p.texts, file, DXF_ParseText);
    else if (Is(value, "ATTRIB"))
      Keep(p, Member::kAttrib, p.texts, file, DXF_ParseText);
    else if (Is(value, "INSERT"))
      Keep(p, Member::kInsert, p.inserts, file, DXF_ParseInsert);
    else if (DXF_IsEntityName(value) || DXF_MayHoldGraphics(value))
      break;  // read only whole
    else if (!DXF_DrawsNothing(value)) {
      // Kept in the order with the drawn records, so a block with one such member adds one loss
      // per replay, as reading it again would.
      p.lost.emplace_back(value);
      p.order.push_back(Entry{Member::kLost, static_cast<unsigned>(p.lost.size() - 1)});
      p.bytes += sizeof(Entry) + p.lost.back().capacity();
    }
  }
  if (DXF_AtEnd() && !atEnd) DXF_ClearAtEnd();
  p.cached = ended;
  if (!ended) {
    // A partial list would drop the block's remaining members, so it is thrown away and its memory
    // freed. Only `known` is set again.
    p = Parsed{};
    p.known = true;
  }
}

// Draws a copy of a parsed record (the drawing may change it).
template <class R, class Draw>
void DrawCopy(const std::vector<R>& store, unsigned index, Draw draw) {
  R r = store[index];
  draw(r);
}

// Draws the parsed records in their order.
void DrawParsed(FILE* file, const Parsed& p, int mode, void* parent, long object) {
  for (const Entry& e : p.order) {
    // A nested insert may read its block from the file and meet the end there. The remaining
    // records are then left undrawn, as a reading loop would leave them.
    if (DXF_AtEnd()) return;
    switch (e.kind) {
      case Member::kLine:
        DrawCopy(p.lines, e.index, [&](DXF_LineRec& r) { DXF_DrawLineRec(mode, parent, object, r); });
        break;
      case Member::kPoint:
        DrawCopy(p.points, e.index, [&](DXF_PointRec& r) { DXF_DrawPointRec(mode, parent, object, r); });
        break;
      case Member::kCircle:
        DrawCopy(p.circles, e.index, [&](DXF_CircleRec& r) { DXF_DrawCircleRec(mode, parent, object, r); });
        break;
      case Member::kArc:
        DrawCopy(p.arcs, e.index, [&](DXF_ArcRec& r) { DXF_DrawArcRec(mode, parent, object, r); });
        break;
      case Member::kText:
        DrawCopy(p.texts, e.index, [&](DXF_TextRec& r) { DXF_DrawTextRec(mode, parent, object, r); });
        break;
      case Member::kAttrib:  // placed as a text of an inserted block
        DrawCopy(p.texts, e.index, [&](DXF_TextRec& r) { DXF_DrawTextRec(DXF_READ_INSERT, parent, object, r); });
        break;
      case Member::kInsert:
        DrawCopy(p.inserts, e.index, [&](DXF_InsertParsed& r) { DXF_DrawInsert(mode, file, parent, object, r); });
        break;
      case Member::kLost: CVX_NoteLoss(p.lost[e.index].c_str()); break;
    }
  }
}

// Replays a block's records at its file position with an insert record.
void Replay(FILE* file, const DXF_NamedBlock* block, int mode, void* parent, long object) {
  // Past the cap a replay does nothing and reports nothing. The count covers nested replays and
  // each copy of an array, so 100 copies of a block holding 3 inserts make 100 + 300 = 400
  // replays.
  if (g_replays >= kDxfMaxReplays || DXF_AtEnd()) return;
  ++g_replays;
  ++g_replaysEver;
  Parsed* parsed = nullptr;
  if (g_useParsed) {
    // The pointer stays good while nested replays add blocks to the map: an unordered_map may
    // rehash, but its elements don't move.
    parsed = &g_parsed[block];
    if (!parsed->known) {
      DXF_EnterReplay();
      Parse(file, block, *parsed);
      DXF_LeaveReplay();
    }
    if (!parsed->cached) parsed = nullptr;
  }
  // Only the path that reads the file needs the position. It must be set even after a parse, which
  // leaves the file somewhere inside the block.
  if (!parsed && DXF_Seek(file, block->FilePos) != 0) return;
  // Has to precede the drawing, so that an INSERT of this same block inside it is recognised and
  // skipped.
  g_replaying.push_back(block);
  DXF_EnterReplay();
  if (parsed) {
    ++g_parsedReplays;
    DrawParsed(file, *parsed, mode, parent, object);
  } else {
    DXF_ReadEntities(file, mode, parent, object);
  }
  DXF_LeaveReplay();
  g_replaying.pop_back();
}

}  // namespace

void DXF_UseParsedBlocks(bool on) { g_useParsed = on; }
long DXF_CountParsedReplays() { return g_parsedReplays; }

// All fields start at zero, so a block whose header gives no base point has its base at the
// origin. The caller owns it until it is appended.
DXF_NamedBlock* DXF_NewNamedBlock() { return new DXF_NamedBlock{}; }
// The name must be filled in first, as it is the key. With two blocks of one name both join the
// chain, but emplace keeps the first, so inserts find that one.
void DXF_AppendNamedBlock(DXF_NamedBlock* b) {
  if (!b) return;
  b->next = nullptr;
  (g_namedTail ? g_namedTail->next : g_named) = b;
  g_namedTail = b;
  g_namedByName.emplace(b->Name, b);
}
DXF_NamedBlock* DXF_GetNamedBlocks() { return g_named; }
DXF_NamedBlock* DXF_FindNamedBlock(const char* name) {
  auto it = g_namedByName.find(name ? name : "");
  return it == g_namedByName.end() ? nullptr : it->second;
}
// Also drops what points at the blocks or is keyed by them. A parsed entry left behind could be
// taken for a new block at the same address. Resetting `g_replays` gives the next import its full
// cap, while the count since loading goes on.
void DXF_ReleaseNamedBlocks() {
  CVX_FreeChain(g_named);
  g_namedTail = nullptr;
  g_namedByName.clear();
  g_lastInsert.reset();
  g_parsed.clear();
  g_replaying.clear();
  g_replays = 0;
}

// Joins the chain before it has a name; DXF_ReadAnonBlock then names it and adds it to the index.
DXF_AnonBlock* DXF_NewAnonBlock() {
  DXF_AnonBlock* b = new DXF_AnonBlock{};
  (g_anonTail ? g_anonTail->next : g_anon) = b;
  g_anonTail = b;
  return b;
}
DXF_AnonBlock* DXF_GetAnonBlocks() { return g_anon; }
void* DXF_AnonTail(void* list) {
  auto it = g_anonTails.find(list);
  return it == g_anonTails.end() ? nullptr : it->second;
}
void DXF_NoteAnonTail(void* list, void* last) { g_anonTails[list] = last; }
DXF_AnonBlock* DXF_FindAnonBlock(const char* name) {
  auto it = g_anonByName.find(name ? name : "");
  return it == g_anonByName.end() ? nullptr : it->second;
}
// Vertex arrays and the insert record are freed by hand, as the structs have no destructors. The
// noted tails must go too: a later block at the same address would otherwise append to a freed
// record.
void DXF_ReleaseAnonBlocks() {
  for (DXF_AnonBlock* b = g_anon; b; b = b->next) {
    CVX_FreeChain(b->Texts);
    CVX_FreeChain(b->Lines);
    CVX_FreeChain(b->Solids);
    CVX_FreeChain(b->Arcs);
    CVX_FreeChain(b->Circles);
    for (DXF_AnonPolyline* p = b->Polylines; p; p = p->next) delete[] p->Vertices;
    CVX_FreeChain(b->Polylines);
    delete b->Insert;
  }
  CVX_FreeChain(g_anon);
  g_anonTail = nullptr;
  g_anonTails.clear();
  g_anonByName.clear();
  g_blockOfRecord.clear();
}
// The same record is overwritten by each top-level insert, so the pointer keeps its address but
// not its contents. It is null before the first one and after the named blocks are released.
DXF_InsertRec* DXF_GetLastInsert() { return g_lastInsert.get(); }
// The text belongs to the map and lasts until the anonymous blocks are released or the handle is
// given again. The handle must not be null.
const char* DXF_BlockOfRecord(const char* handle) {
  const auto it = g_blockOfRecord.find(handle);
  return it == g_blockOfRecord.end() ? nullptr : it->second.c_str();
}
long DXF_CountReplays() { return g_replaysEver; }

void DXF_ReadBlocks(FILE* file) {
  int code = 0;
  char value[kDxfValueSize];
  g_sectionEnded = false;
  // DXF_ReadBlock stops early in a named block, so this loop also passes over that block's
  // remaining records, which match neither name. The flag ends it when an anonymous definition has
  // already consumed the ENDSEC.
  while (!DXF_AtEnd() && !g_sectionEnded && DXF_ReadGroup(file, 1, &code, value) == 0) {
    if (Is(value, "BLOCK"))
      DXF_ReadBlock(file);
    else if (Is(value, "ENDSEC"))
      return;
  }
}

void DXF_ReadBlock(FILE* file) {
  int code = 0;
  char value[kDxfValueSize];
  std::string record;  // the handle of its BLOCK_RECORD, that others name it by
  for (;;) {
    // A block that ends before giving a name is not stored. The handle counts only if it comes
    // before the name, where the loop stops.
    if (DXF_ReadGroup(file, 1, &code, value) != 0) return;
    if (code == 0 && Is(value, "ENDBLK")) return;
    if (code == 330) record = value;
    if (code == 2) break;
  }
  if (!record.empty()) g_blockOfRecord[record] = value;
  // "*D12" is stored both as a named block and as converted records; "*X5" and "DOOR" are stored
  // as named blocks only.
  const bool anonymous = value[0] == '*' && value[1] != 'X';
  char name[kDxfValueSize];
  // The header loop below reuses `value`, so the name is copied out first.
  std::memcpy(name, value, sizeof name);
  // Every block can be inserted: writers keep leaders, tables and the
  // pictures of MTEXT in anonymous blocks (*U, *T) that INSERTs place.
  DXF_NamedBlock* b = DXF_NewNamedBlock();
  DXF_CopyName(b->Name, name);
  // Taken before the base point is read. Replays therefore start among the header pairs, which
  // their loops skip as they are not group 0.
  b->FilePos = DXF_Tell(file);
  // The header's base point; a group 0 ends the header too.
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (code == 10) b->BaseX = DXF_Double(value);
    if (code == 20) {
      b->BaseY = DXF_Double(value);
      break;
    }
  }
  DXF_AppendNamedBlock(b);
  // An anonymous one is also kept whole for the DIMENSION that draws it.
  if (anonymous) {
    // The header loop has moved on, possibly past the first group 0, so the definition is read
    // again from its start.
    DXF_Seek(file, b->FilePos);
    DXF_ReadAnonBlock(file, name);
  }
}

void DXF_ReadAnonBlock(FILE* file, char* name) {
  DXF_AnonBlock* b = DXF_NewAnonBlock();
  DXF_CopyName(b->Name, name);
  // The first definition of a name wins here as well, so a DIMENSION and an INSERT naming the same
  // block agree on it.
  g_anonByName.emplace(b->Name, b);
  int code = 0;
  char value[kDxfValueSize];
  while (!DXF_AtEnd() && DXF_ReadGroup(file, 1, &code, value) == 0) {
    if (code != 0) continue;
    if (Is(value, "ENDBLK")) return;
    // A definition that runs into the section's end ends the section too.
    if (Is(value, "ENDSEC")) {
      // Without this DXF_ReadBlocks would read on into the next section, looking for an ENDSEC
      // that is already gone.
      g_sectionEnded = true;
      return;
    }
    if (Is(value, "LINE"))
      DXF_ReadLine(DXF_READ_ANON, file, b, 0);
    else if (Is(value, "ARC"))
      DXF_ReadArc(DXF_READ_ANON, file, b, 0);
    else if (Is(value, "TEXT"))
      DXF_ReadText(DXF_READ_ANON, file, b, 0);
    else if (Is(value, "SOLID"))
      DXF_ReadSolid(DXF_READ_ANON, file, b, 0);
    else if (Is(value, "INSERT"))
      DXF_ReadInsert(DXF_READ_ANON, file, b, 0);
    else if (Is(value, "MTEXT"))
      DXF_ReadMText(DXF_READ_ANON, file, b, 0);
    else if (Is(value, "POLYLINE"))
      DXF_ReadPolyline(DXF_READ_ANON, file, b, 0);
    else if (Is(value, "CIRCLE"))
      DXF_ReadCircle(DXF_READ_ANON, file, b, 0);
  }
}

// Groups that are absent keep the form's defaults: scale 1, one row, one column. It touches none
// of the stores kept here, which matters because the helper thread described in ahead.h parses
// INSERT records as well.
void DXF_ParseInsert(FILE* file, DXF_InsertParsed& r) {
  int code = 0;
  char value[kDxfValueSize];
  DXF_Ocs ocs;
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 2: DXF_CopyName(r.Name, value); break;
      case 8: DXF_CopyName(r.Layer, value); break;
      case 10: r.X = DXF_Double(value); break;
      case 20: r.Y = DXF_Double(value); break;
      case 41: r.ScaleX = DXF_Double(value); break;
      case 42: r.ScaleY = DXF_Double(value); break;
      case 50: r.Angle = DXF_Double(value); break;
      case 70: r.Columns = DXF_Int(value); break;
      case 71: r.Rows = DXF_Int(value); break;
      case 44: r.ColumnSpace = DXF_Double(value); break;
      case 45: r.RowSpace = DXF_Double(value); break;
      default: ocs.Take(code, value);
    }
  }
  // An ordinary insert leaves here with its angle exactly as read, without the trip through
  // radians and back.
  if (ocs.Plain()) return;
  ocs.ToWcs(r.X, r.Y);
  // Seen from below, the block is placed mirrored in x: a mirror after a
  // turn is the opposite turn after the mirror.
  const double a = ocs.Angle(r.Angle / 360.0 * kTwoPi) / kTwoPi * 360.0;
  // If ocs.Angle makes 150 degrees of a turn of 30, the form gets 150 - 180 = -30 and a ScaleX of
  // 1 becomes -1.
  if (ocs.Mirrored()) {
    r.ScaleX = -r.ScaleX;
    r.Angle = a - 180.0;
  } else {
    r.Angle = a;
  }
}

void DXF_ReadTable(int mode, FILE* file, void* parent, long object) {
  // A table is drawn as the block of its picture, placed as an INSERT
  // places it; the table's own groups after its subclass mean other things.
  DXF_InsertParsed r;
  int code = 0;
  char value[kDxfValueSize];
  bool own = false;
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (code == 100 && Is(value, "AcDbTable")) own = true;
    // Later pairs are still read, up to the record's end, but a group 10 or 2 among them no longer
    // changes the placement.
    if (own) continue;
    if (code == 2)
      DXF_CopyName(r.Name, value);
    else if (code == 8)
      DXF_CopyName(r.Layer, value);
    else if (code == 10)
      r.X = DXF_Double(value);
    else if (code == 20)
      r.Y = DXF_Double(value);
  }
  // Without a block name there is no picture to place, so the loss is counted under the table's
  // own name. A name that is given but unknown is counted by DXF_DrawInsert as an INSERT.
  if (!r.Name[0]) {
    CVX_NoteLoss("ACAD_TABLE");
    return;
  }
  DXF_DrawInsert(mode, file, parent, object, r);
}

void DXF_ReadInsert(int mode, FILE* file, void* parent, long object) {
  DXF_InsertParsed r;
  DXF_ParseInsert(file, r);
  DXF_DrawInsert(mode, file, parent, object, r);
}

void DXF_DrawInsert(int mode, FILE* file, void* parent, long object, DXF_InsertParsed& r) {
  const char* const name = r.Name;
  const char* const layer = r.Layer;
  const double x = r.X, y = r.Y, sx = r.ScaleX, sy = r.ScaleY, angle = r.Angle, colSpace = r.ColumnSpace,
               rowSpace = r.RowSpace;
  long cols = r.Columns, rows = r.Rows;
  const DXF_NamedBlock* block = DXF_FindNamedBlock(name);
  if (!block) CVX_NoteLoss("INSERT");
  // Only an unknown block is noted as a loss; an insert of a block already being replayed, or one
  // too deep, is passed over silently.
  if (!block || Replaying(block) || static_cast<int>(g_replaying.size()) >= kDxfMaxReplayDepth) return;
  if (cols < 1) cols = 1;
  if (rows < 1) rows = 1;
  // Columns are capped first, so the division below gives at least 1. With 300 columns and 100
  // rows, rows become 10000 / 300 = 33, making 9900 copies.
  if (cols > kDxfMaxArrayCopies) cols = kDxfMaxArrayCopies;
  if (rows > kDxfMaxArrayCopies / cols) rows = kDxfMaxArrayCopies / cols;
  DXF_InsertRec rec{};
  rec.X = x;
  rec.Y = y;
  // With the insertion point at (100, 50) and a base point of (10, 5), DX and DY are 90 and 45. X
  // - DX gives the base back, which DXF_DrawScaledCircle relies on.
  rec.DX = x - block->BaseX;
  rec.DY = y - block->BaseY;
  rec.ScaleX = sx;
  rec.ScaleY = sy;
  rec.Angle = angle / 360.0 * kTwoPi;
  // A replay may move the file into the block's definition. Both paths return here afterwards, so
  // the caller's loop goes on with the record after this INSERT.
  const long back = DXF_Tell(file);
  if (mode == DXF_READ_ANON) {
    DXF_AnonBlock* anon = static_cast<DXF_AnonBlock*>(parent);
    if (!anon) return;
    DXF_CopyName(rec.Layer, layer);
    // One record per anonymous block, allocated at its first insert and overwritten by later ones.
    // DXF_ReleaseAnonBlocks frees it.
    if (!anon->Insert) anon->Insert = new DXF_InsertRec{};
    *anon->Insert = rec;
    Replay(file, block, DXF_READ_ANON_INSERT, anon, 0);
    DXF_Seek(file, back);
    return;
  }
  if (mode == DXF_READ_INSERT && parent) {
    DXF_InsertRec* outer = static_cast<DXF_InsertRec*>(parent);
    // A nested insert takes the enclosing insert's layer in place of its own and draws into the
    // same part. `outer` is the caller's local copy, so the link holds only while that caller's
    // replay runs.
    std::memcpy(rec.Layer, outer->Layer, sizeof rec.Layer);
    rec.Outer = outer;
  } else {
    // At top level (and, inside an anonymous definition's replay, as if at
    // top level): a part of its own.
    DXF_CopyName(rec.Layer, layer);
    // Made once, before the loop, so the copies of an array share one part. If it can't be made,
    // nothing is drawn.
    object = CLI_InsertObject(CVX_PartType());
    if (object < 0) return;
    if (!g_lastInsert) g_lastInsert.reset(new DXF_InsertRec{});
    *g_lastInsert = rec;
  }
  for (long r = 0; r < rows; ++r)
    for (long c = 0; c < cols; ++c) {
      // Each copy gets its own transform, with DX and DY worked out again from its point. Three
      // columns spaced 10 apart from x = 100 stand at 100, 110 and 120.
      DXF_InsertRec copy = rec;
      copy.X = x + static_cast<double>(c) * colSpace;
      copy.Y = y + static_cast<double>(r) * rowSpace;
      copy.DX = copy.X - block->BaseX;
      copy.DY = copy.Y - block->BaseY;
      Replay(file, block, DXF_READ_INSERT, &copy, object);
    }
  DXF_Seek(file, back);
}

void DXF_ReadDimension(FILE* file) {
  // Cleared first, so that a DIMENSION without groups 12 and 22 doesn't inherit the offset of the
  // one before.
  g_dimOffset[0] = g_dimOffset[1] = 0;
  char name[40] = {}, layer[40] = {};
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (code == 2)
      DXF_CopyName(name, value);
    else if (code == 8)
      DXF_CopyName(layer, value);
    else if (code == 12)
      g_dimOffset[0] = DXF_Double(value);
    else if (code == 22)
      g_dimOffset[1] = DXF_Double(value);
  }
  // If the block or the converted layer isn't found, nothing is drawn and no loss is noted.
  DXF_AnonBlock* block = DXF_FindAnonBlock(name);
  if (!block) return;
  DXF_ConvertedLayer* l = DXF_FindConvertedLayer(layer);
  if (!l) return;
  DXF_DrawAnonBlock(static_cast<short>(l->LayerIndex), block, l->Color);
}

namespace {
// A stored colour of 3 comes back as 3; -1 with a layer colour of 7 gives DXF_ProjectColor(7).
short ResolveColor(int color, int layerColor) {
  if (color != -1) return static_cast<short>(color);
  return DXF_ProjectColor(layerColor);
}
}  // namespace

void DXF_DrawAnonBlock(short layer, DXF_AnonBlock* block, int layerColor) {
  if (!block || CLI_SetCurLayer(layer) != 0) return;
  CLI_SetCurObject(
      DXF_ConvertState.EntryMode == 3 && DXF_ConvertState.PlacementObject != -1 ? DXF_ConvertState.PlacementObject : 0);
  if (!block->Lines && !block->Arcs) return;
  // The picture is one primitive with one line type and colour, taken from the first line or,
  // without lines, from the first arc.
  const char* lineType = block->Lines ? block->Lines->LineType : block->Arcs->LineType;
  const int color = block->Lines ? block->Lines->Color : block->Arcs->Color;
  const LONG prim = CLI_InsertPrim();
  if (prim < 0 || CLI_SetCurPrim(prim) != 0) return;
  // Stored colours are project colours already, -1 the layer's number.
  CLI_SetColor(ResolveColor(color, layerColor));
  DXF_SetLineStyle(lineType);
  const double dx = g_dimOffset[0], dy = g_dimOffset[1];
  DXF_AnonText* text = block->Texts;
  DXF_AnonLine* line = block->Lines;
  if (text) {
    CLI_SetFont(static_cast<short>(text->FontId));
    // The first line and first text go out together as one dimension element, so the line is
    // stepped over here and not drawn again below. Further texts are not drawn.
    if (line) {
      CLI_DrawSunpo(line->X1 + dx, line->Y1 + dy, line->X2 + dx, line->Y2 + dy, text->X + dx, text->Y + dy, text->Angle,
                    text->Text, text->Flags);
      line = line->next;
    }
  }
  for (; line; line = line->next) CLI_DrawLine(line->X1 + dx, line->Y1 + dy, line->X2 + dx, line->Y2 + dy);
  if (text && !block->Lines) CLI_DrawText(text->X + dx, text->Y + dy, text->Angle, text->Text, text->Flags);
  for (DXF_AnonArc* a = block->Arcs; a; a = a->next) {
    double sweep = a->End - a->Start;
    // An arc that passes angle zero needs a full turn added: from 6.0 to 1.0 the difference is
    // -5.0, which gives a sweep of about 1.283.
    if (a->End < a->Start) sweep += kTwoPi;
    CLI_DrawArc(a->CX + dx, a->CY + dy, a->Radius, a->Start, a->End, sweep);
  }
  for (DXF_AnonCircle* c = block->Circles; c; c = c->next) CLI_DrawCircle(c->CX + dx, c->CY + dy, c->Radius);
  for (DXF_AnonSolid* s = block->Solids; s; s = s->next) {
    // A solid's record has no colour of its own, so it is filled in the colour of the primitive.
    CLI_SetBack(ResolveColor(color, layerColor));
    CLI_DrawMove(s->X1 + dx, s->Y1 + dy);
    CLI_DrawLine(s->X2 + dx, s->Y2 + dy);
    CLI_DrawLine(s->X3 + dx, s->Y3 + dy);
    CLI_DrawLine(s->X4 + dx, s->Y4 + dy);
    if (s->Count == 4) CLI_DrawLine(s->X1 + dx, s->Y1 + dy);
  }
  double offset[2] = {dx, dy};
  for (DXF_AnonPolyline* p = block->Polylines; p; p = p->next) DXF_DrawBulgePolyline(p->Vertices, p->Count, offset);
}

// Works in two stages: the ellipse is first built upright with the scales' absolute values, then
// each segment is mirrored, turned and passed through the enclosing inserts.
void DXF_DrawScaledCircle(int kind, double* shape, DXF_InsertRec* insert, long object, char* layer, char* lineType,
                          char* color, DXF_InsertRec* layerInsert) {
  if (!shape || !insert) return;
  const DXF_ConvOptionsRec* options = DXF_GetOptions();
  int n = options ? options->Ellipse : 20;
  if (n < 3) n = 20;
  const double ax = std::fabs(insert->ScaleX), ay = std::fabs(insert->ScaleY);
  // Also turns away a NaN, which a test for `ax <= 0` would let through. The axis ratio below
  // divides by it.
  if (!(ax > 0)) return;
  const bool mx = insert->ScaleX < 0, my = insert->ScaleY < 0;
  const double start = kind == 2 ? shape[3] : 0.0, end = kind == 2 ? shape[4] : kTwoPi;
  // Recovers the block's base point. With the base at x = 10, the insert at x = 100 and a scale of
  // 2, a centre at x = 12 lands at (12 - 10) * 2 + 100 = 104.
  const double baseX = insert->X - insert->DX, baseY = insert->Y - insert->DY;
  const double cx = (shape[0] - baseX) * ax + insert->X, cy = (shape[1] - baseY) * ay + insert->Y;
  // The points of the ellipse, axis along x, no rotation of its own.
  std::vector<double> xs(static_cast<size_t>(n) + 1), ys(static_cast<size_t>(n) + 1);
  // A radius of 5 under scales 2 and 1 gives a half axis of 10 and a ratio of 0.5. The n segments
  // need n + 1 points, as segment i runs from point i to point i + 1.
  DXF_MakeEllipsePoints(shape[2] * ax, cx, cy, ay / ax, start, end, 0.0, n, xs.data(), ys.data());
  // Layer, line type and colour.
  const char* layerName = Is(layer ? layer : "", "0") && layerInsert ? layerInsert->Layer : layer ? layer : "";
  DXF_ConvertedLayer* l = DXF_FindConvertedLayer(layerName);
  if (!l) return;
  std::string lt = lineType ? lineType : "BYLAYER";
  int number = 0;
  // A shape on layer "0" takes line type and colour from the layer found above, normally the
  // insert's, and its own values are ignored.
  if (Is(layer ? layer : "", "0")) {
    lt = l->LineType;
    number = l->Color;
  } else {
    if (lt == "BYLAYER") lt = l->LineType;
    number = color && Is(color, "BYLAYER") ? l->Color : DXF_Int(color);
  }
  if (CLI_SetCurLayer(static_cast<short>(l->LayerIndex)) != 0) return;
  if (!DXF_StartPrim(object, DXF_ProjectColor(number), lt.c_str())) return;
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  for (int i = 0; i < n; ++i) {
    double seg[4] = {xs[i], ys[i], xs[i + 1], ys[i + 1]};
    double out[8] = {};
    double zero[2] = {0, 0}, base[2] = {insert->X, insert->Y}, one[2] = {1, 1};
    // The scale passed is one because the points are scaled already; only the mirror flags and the
    // turn about the insertion point are left to apply.
    CLI_ConvertPrim(2, seg, zero, base, DXF_TurnBeforeMirror(insert), one, out, mx, my, nullptr);
    std::memcpy(seg, out, sizeof seg);
    DXF_TransformChain(2, seg, 4, insert->Outer);
    // Only the first segment moves the pen, so the polygon is one connected run of lines.
    if (i == 0) CLI_DrawMove(seg[0] - ox, seg[1] - oy);
    CLI_DrawLine(seg[2] - ox, seg[3] - oy);
  }
}
