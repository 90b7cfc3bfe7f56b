/*
 * Turns block definitions into core objects and draws their primitives again wherever an INSERT or
 * a dimension places them. DWGinitRefs comes first, then DWGreadBlocks, which fills the block
 * table. The DWGconvert functions take an object id above 0 for an entity inside a definition and
 * 0 for one of the drawing itself. A definition that places a block not yet read leaves a chain in
 * g_forward, which DWGcopyForwardRefs follows once the drawing inserts that definition. For FLX
 * files nested insertions are collected as nodes instead and expanded into groups. The state is
 * file-wide, so one import runs at a time.
 */
#include "plugins/convix/dwg/blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "exchange/interface/cdb.h"
#include "exchange/r12/r12drawing.h"
#include "platform/base/sjis.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/dwgimport.h"
#include "plugins/convix/dwg/entities.h"
#include "plugins/convix/dwg/objecttypes.h"
#include "plugins/convix/dwg/texts.h"
#include "plugins/convix/maps.h"

namespace {

constexpr double kTurn = 6.283185307;
// Copies made by following forward references in one import: a drawing of
// blocks that refer to one another many times over cannot grow the plan
// without end.
constexpr long kMaxForwardCopies = 2000000;
// Bounds both the length of a stored chain and the depth to which DWGcopyForwardRefs recurses.
constexpr size_t kMaxChain = 64;
constexpr size_t kMaxChainsPerBlock = 4096;

// A slot whose Object stays -1 still takes up its number, so the blocks after it are found at the
// index an INSERT names.
struct Block {
  double Base[2] = {0, 0};
  char Name[40] = {};
  long Object = -1;  // -1: deleted, or nameless
  short Color = 7;
};

// Where an insertion puts a block it names: an INSERT's point, scales and
// rotation, or a dimension's move. The block's base point is known only once
// the block is read.
struct Placement {
  bool Move = false;
  double X = 0, Y = 0, SX = 1, SY = 1, Rotation = 0;
};
struct Link {
  long Block;
  Placement At;
};
// A block a definition places before the block was read: the links from
// that block out to the definition, innermost first.
using Chain = std::vector<Link>;

struct FlxChild {
  long Block, Layer, Color;
  Placement At;
};
// A definition with the blocks it inserts. FLXaddInsert gives a sub-node one child and no
// sub-nodes of its own, so a unit is at most two levels deep.
struct FlxNode {
  long Block;
  std::vector<FlxChild> Children;
  std::vector<FlxNode> SubNodes;
};

std::vector<Block> g_blocks;                             // by block number
std::unordered_map<long, int> g_numberOf;                // object to block number
std::unordered_map<long, std::vector<Chain>> g_forward;  // object to its forward references
std::vector<FlxNode> g_flx;
std::unordered_map<long, size_t> g_flxTop;    // block number to its top-level node
std::unordered_map<long, size_t> g_flxChild;  // block number to the first node that inserts it
// The object the next ATTRIB writes to: DWGconvertInsert sets it and DWGconvertAttrib reads it, so
// the order of those two calls matters.
long g_lastCopy = 0;
long g_forwardCopies = 0;

// A block object's primitives as read once: every insertion after the block
// definitions were read copies from here instead of decoding them again.
struct Element {
  char Kind;
  double V[10];
  std::string Text;
};
struct PrimCopy {
  short Color, LStyle, Font;
  std::vector<Element> Elements;
};
// Keyed by object id and filled on first use. Cleared whenever the definitions are read anew or
// deleted, because an entry describes an object of that import only.
std::unordered_map<long, std::vector<PrimCopy>> g_copies;
bool g_blocksRead = false;         // all definitions read: their objects change no more
const char* g_lastType = nullptr;  // the type of the block made last, and its id
short g_lastTypeId = 0;

Placement PlacementOf(const CDB_INSERT_ENTITY_type& in) {
  Placement p;
  p.X = in.point[0], p.Y = in.point[1];
  p.SX = in.xscale, p.SY = in.yscale;
  p.Rotation = in.rotation;
  return p;
}

Placement MoveOf(double dx, double dy) {
  Placement p;
  p.Move = true;
  p.X = dx, p.Y = dy;
  return p;
}

// Works out a stored placement at the time of copying, when the block's base point is in the
// table. Only the INSERT fields that DWGinsertXform reads are filled in; a block without an object
// leaves the base at 0,0.
DWGxform Resolve(const Placement& p, long block) {
  if (p.Move) return DWGmoveXform(p.X, p.Y);
  CDB_INSERT_ENTITY_type in{};
  in.point[0] = p.X, in.point[1] = p.Y;
  in.xscale = p.SX, in.yscale = p.SY;
  in.rotation = p.Rotation;
  double base[2] = {0, 0};
  DWGblockAt(static_cast<short>(block), base, nullptr);
  return DWGinsertXform(in, base);
}

std::vector<DWGxform> Resolve(const Chain& chain) {
  std::vector<DWGxform> out;
  for (const Link& l : chain) out.push_back(Resolve(l.At, l.Block));
  return out;
}

// Finishes the core's walk before returning, so callers may insert or delete primitives while they
// go through the list. An object that cannot be walked gives an empty list.
std::vector<LONG> PrimsOf(long object) {
  std::vector<LONG> prims;
  if (CLI_StartObjectPrim(static_cast<LONG>(object)) < 0) return prims;
  for (LONG p = CLI_GetObjectPrim(); p >= 0; p = CLI_GetObjectPrim()) prims.push_back(p);
  return prims;
}

std::vector<PrimCopy> ReadPrims(long object) {
  std::vector<PrimCopy> out;
  for (LONG p : PrimsOf(object)) {
    CLI_PrimAttrInfoTag a{};
    if (CLI_GetPrimAttr(p, &a) < 0) continue;
    PrimCopy c{a.Color, a.LStyle, a.Font, {}};
    CLI_StartPrimData(p);
    Element e{};
    while ((e.Kind = CLI_GetPrimData(e.V)) != PRIMDATA_END) {
      if (e.Kind == PRIMDATA_TEXT) {
        const char* t = CLI_GetPrimText();
        e.Text = t ? t : "";
      }
      c.Elements.push_back(e);
      // Starts the next element from zeros and an empty text, so nothing of a longer element
      // carries over into a shorter one.
      e = Element{};
    }
    out.push_back(std::move(c));
  }
  return out;
}

// While definitions are still being read, their objects can gain primitives, so each call reads
// afresh into `scratch`; afterwards the cached list is handed out. The result refers to either
// `scratch` or the cache, so `scratch` must outlive its use. The list is complete before the
// caller draws, so a block that inserts itself copies just what it held until then.
const std::vector<PrimCopy>& PrimsToCopy(long object, std::vector<PrimCopy>& scratch) {
  if (!g_blocksRead) return scratch = ReadPrims(object);
  auto f = g_copies.find(object);
  if (f == g_copies.end()) f = g_copies.emplace(object, ReadPrims(object)).first;
  return f->second;
}

// The element through the placements, innermost first: its kind after them
// (a circle scaled unequally is an ellipse), 0 when it cannot be placed.
// A point through one placement, as the core's element conversion moves it.
void PlacePoint(const DWGxform& x, double c, double s, double* px, double* py) {
  // Shift, scale about the base, turn, then mirror. Take a block with base (10,0) inserted at
  // (100,50), scale 2, turned 90 degrees: Offset is (90,50) and Base (100,50). The point (12,0)
  // gives X = (12+90-100)*2 = 4 and Y = 0; the turn makes that (0,4), and the result is (100,54).
  double X = (*px + x.Offset[0] - x.Base[0]) * x.Scale[0], Y = (*py + x.Offset[1] - x.Base[1]) * x.Scale[1];
  // A point that lies on the base has nothing to turn.
  if (std::fabs(X) > 1e-10 || std::fabs(Y) > 1e-10) {
    const double rx = X * c - Y * s, ry = X * s + Y * c;
    X = rx, Y = ry;
  }
  *px = x.MirrorX ? x.Base[0] - X : x.Base[0] + X;
  *py = x.MirrorY ? x.Base[1] - Y : x.Base[1] + Y;
}

// Reads 10 doubles from `in` and writes 16 to `out`, so callers need an array of that size. When a
// step fails it returns 0 and leaves `out` unwritten.
char Place(char kind, const double* in, const std::vector<DWGxform>& chain, double* out) {
  double cur[16] = {};
  std::memcpy(cur, in, sizeof(double) * 10);
  // Lines and points, most of any drawing, are placed here: the turn's
  // sine and cosine are the placement's, not worked out for every point.
  if (kind == PRIMDATA_LINE || kind == PRIMDATA_POINT) {
    for (const DWGxform& x : chain) {
      PlacePoint(x, x.Cos, x.Sin, &cur[0], &cur[1]);
      if (kind == PRIMDATA_LINE) PlacePoint(x, x.Cos, x.Sin, &cur[2], &cur[3]);
    }
    std::memcpy(out, cur, sizeof cur);
    return kind;
  }
  for (const DWGxform& x : chain) {
    double offset[2] = {x.Offset[0], x.Offset[1]}, base[2] = {x.Base[0], x.Base[1]};
    double scale[2] = {x.Scale[0], x.Scale[1]};
    double next[16] = {};
    kind = CLI_ConvertPrim(kind, cur, offset, base, x.Angle, scale, next, x.MirrorX, x.MirrorY, nullptr);
    if (kind == 0) return 0;
    // The result of one placement is the input of the next, and `kind` goes along with it: once a
    // circle has become an ellipse, the following placements convert an ellipse.
    std::memcpy(cur, next, sizeof cur);
  }
  std::memcpy(out, cur, sizeof cur);
  return kind;
}

void AddForward(long object, const Chain& chain) {
  if (object <= 0 || chain.size() > kMaxChain) return;
  std::vector<Chain>& chains = g_forward[object];
  // Definitions that insert one another many times over multiply their
  // chains: a block keeps a bounded number of them.
  if (chains.size() < kMaxChainsPerBlock) chains.push_back(chain);
}

}  // namespace

// Draws the blocks that `object` places but that were unread at its definition. `outer` is the way
// from `object` to the drawing and goes behind each stored chain: if A inserts the later block B,
// the order is B in A, then A in the drawing. It then does the same for B's own references. The
// pieces go into the current object, with `insert` giving colour and line style.
void DWGcopyForwardRefs(CDB_ENTITY* insert, long object, const std::vector<DWGxform>& outer,
                        std::vector<long>& onChain) {
  auto found = g_forward.find(object);
  if (found == g_forward.end()) return;
  const std::vector<Chain> chains = found->second;
  for (const Chain& c : chains) {
    if (c.empty() || g_forwardCopies >= kMaxForwardCopies) continue;
    const long block = c.front().Block;
    const long m = DWGblockObjectAt(block);
    // Passes over a block that never got an object, and one already being followed: blocks that
    // refer to each other in a ring would otherwise recurse until the limits stop them.
    if (m == -1 || std::find(onChain.begin(), onChain.end(), block) != onChain.end()) continue;
    std::vector<DWGxform> placed = Resolve(c);
    placed.insert(placed.end(), outer.begin(), outer.end());
    ++g_forwardCopies;
    DWGcopyBlock(insert, m, placed);
    // At full depth the block itself has been copied, but its own references are not followed.
    if (onChain.size() >= kMaxChain) continue;
    onChain.push_back(block);
    DWGcopyForwardRefs(insert, m, placed, onChain);
    // Taken off again, so that a sibling chain may place the same block once more.
    onChain.pop_back();
  }
}

namespace {

bool StartsWith(const char* text, const char* head) { return std::strncmp(text, head, std::strlen(head)) == 0; }

// An attribute of a tag and value into the current object: a system
// attribute of the type when it has one of that name, else a user attribute.
void SetAttribute(const char* tag, const char* value) {
  // The tag \"A\" becomes \"TKMD:A\"; one that already has the prefix stays as it is.
  std::string name = StartsWith(tag, "TKMD:") ? std::string(tag) : std::string("TKMD:") + tag;
  const short type = CLI_GetCurObjectType();
  const short system = CLI_GetSystemAttTypeId(type, &name[0]);
  if (system > 0) {
    // A leading \"PD\" is dropped in both branches: \"PD12\" is stored as \"12\" in a system
    // attribute and as \"TKMD:12\" in a user attribute.
    std::string v = StartsWith(value, "PD") ? std::string(value + 2) : std::string(value);
    CLI_SetSystemAttribute(system, &v[0], 1, 0, 0);
    return;
  }
  std::string v = StartsWith(value, "TKMD:") ? std::string(value)
                  : StartsWith(value, "PD")  ? std::string("TKMD:") + (value + 2)
                                             : std::string("TKMD:") + value;
  short user = CLI_GetUserAttTypeId(type, &name[0]);
  // The object type does not have this user attribute yet, so it is added to the type before a
  // value is set.
  if (user <= 0) user = CLI_SetUserAttType(type, &name[0]);
  if (user > 0) CLI_SetUserAttribute(user, &v[0], 1, 0, 0);
}

short TypeOf(const char* typeName) {
  std::string name = typeName;
  short id = CLI_GetObjectTypeId(&name[0]);
  // A project without the type gets it, so that the object keeps its kind.
  if (id == 0) id = CLI_SetObjectType(&name[0], const_cast<char*>("TKMD:"));
  return id;
}

// True for an entity of the drawing itself during a parts placement. Everything then goes into the
// one PlacementObject, and no new objects are made.
bool Placing(long object) { return DXF_ConvertState.EntryMode == 3 && object == 0; }

}  // namespace

// Offset carries the block's base point onto the insertion point, and Base is that insertion
// point, about which scaling and turning take place. The signs of the scales are split off into
// the mirror flags: an xscale of -2 gives Scale 2 and MirrorX.
DWGxform DWGinsertXform(const CDB_INSERT_ENTITY_type& in, const double base[2]) {
  DWGxform x;
  x.Offset[0] = in.point[0] - base[0];
  x.Offset[1] = in.point[1] - base[1];
  x.Base[0] = in.point[0];
  x.Base[1] = in.point[1];
  x.Angle = in.rotation / 360.0 * kTurn;
  x.Cos = std::cos(x.Angle);
  x.Sin = std::sin(x.Angle);
  x.Scale[0] = std::fabs(in.xscale);
  x.Scale[1] = std::fabs(in.yscale);
  x.MirrorX = in.xscale < 0;
  x.MirrorY = in.yscale < 0;
  return x;
}

// Sets the offset alone; scale, turn and mirror keep the defaults of DWGxform.
DWGxform DWGmoveXform(double dx, double dy) {
  DWGxform x;
  x.Offset[0] = dx;
  x.Offset[1] = dy;
  return x;
}

// Fills the slot of the given number, growing the table as needed, and makes the object that is to
// hold the definition. Returns the object id, or -1 when the number is negative or no object could
// be made. Growing may move the slots, so a Block reference must not be kept across a call.
long DWGaddBlock(int position, const char* name, double baseX, double baseY) {
  if (position < 0) return -1;
  if (g_blocks.size() <= static_cast<size_t>(position)) g_blocks.resize(static_cast<size_t>(position) + 1);
  Block& b = g_blocks[static_cast<size_t>(position)];
  sjis::CopyBounded(b.Name, sizeof b.Name, name ? name : "");
  b.Base[0] = baseX;
  b.Base[1] = baseY;
  b.Color = 7;
  CLI_SetCurLayer(static_cast<LONG>(DWGlayerIndexOf(0)));
  const char* type = DWGobjectTypeOf(b.Name);
  // The type is looked up again only when it changes from block to block.
  if (!g_lastType || std::strcmp(type, g_lastType) != 0) {
    g_lastTypeId = TypeOf(type);
    g_lastType = type;
  }
  const LONG object = CLI_InsertObject(g_lastTypeId);
  b.Object = object >= 0 ? object : -1;
  if (b.Object > 0) g_numberOf[b.Object] = position;
  return b.Object;
}

void DWGreadBlocks(short drawing) {
  g_copies.clear();
  g_blocksRead = false;
  g_blocks.clear();
  g_numberOf.clear();
  g_lastType = nullptr;
  CDB_STARTBLOCK_ENTITY_type rec;
  short number = 0;
  // A deleted block (answer 2) is passed over: the blocks after it keep
  // their numbers and are read.
  for (short r = CDBGetFirstBlock(drawing, &rec); r == 0 || r == 2; r = CDBGetNextBlock(drawing, &rec), ++number) {
    const std::string name = rec.name ? rec.name : "";
    const double bx = rec.base_point[0], by = rec.base_point[1];
    // The record's strings belong to this loop; the name was copied above, before they are
    // released.
    delete[] rec.name;
    delete[] rec.name2;
    delete[] rec.xref_path;
    // Grown for a passed-over block too: its default slot makes DWGblockAt answer -1 for that
    // number.
    if (g_blocks.size() <= static_cast<size_t>(number)) g_blocks.resize(static_cast<size_t>(number) + 1);
    if (r == 2 || name.empty()) continue;
    const long object = DWGaddBlock(number, name.c_str(), bx, by);
    if (object < 0) continue;
    DWGentityOwner owner;
    owner.Object = object;
    owner.BlockColor = DWGcolorFromNumber(7);
    // Runs after the object is in the table, because an ATTDEF may exchange it through
    // DWGreplaceBlockObject, which looks it up by id. Insertions of earlier blocks are copied
    // during this call; those of later blocks become forward references.
    DWGreadEntities(drawing, number, owner);
    if (number == 32767) break;
  }
  g_blocksRead = true;
}

// Returns the block's object, or -1 for a number outside the table or a block without an object.
// On -1 neither `base` nor `name` is written, so callers preset the base. `name`, if given, must
// have room for the whole Name array of 40 bytes.
long DWGblockAt(short block, double* base, char* name) {
  if (block < 0 || static_cast<size_t>(block) >= g_blocks.size()) return -1;
  const Block& b = g_blocks[static_cast<size_t>(block)];
  if (b.Object < 0) return -1;
  if (base) base[0] = b.Base[0], base[1] = b.Base[1];
  if (name) std::memcpy(name, b.Name, sizeof b.Name);
  return b.Object;
}

long DWGblockObjectAt(long block) {
  if (block < 0 || static_cast<size_t>(block) >= g_blocks.size()) return -1;
  return g_blocks[static_cast<size_t>(block)].Object;
}

int DWGblockNumberOf(long object) {
  auto f = g_numberOf.find(object);
  return f == g_numberOf.end() ? -1 : f->second;
}

short DWGblockColorOf(long object) {
  const int n = DWGblockNumberOf(object);
  return n < 0 ? static_cast<short>(0) : DWGcolorFromNumber(g_blocks[static_cast<size_t>(n)].Color);
}

// Keeps the table and the reverse map in step when a definition's object gets a new id; an id that
// is no definition is ignored.
void DWGreplaceBlockObject(long oldObject, long newObject) {
  const int n = DWGblockNumberOf(oldObject);
  if (n < 0) return;
  g_numberOf.erase(oldObject);
  g_blocks[static_cast<size_t>(n)].Object = newObject;
  if (newObject > 0) g_numberOf[newObject] = n;
}

void DWGfreeBlocks() {
  g_copies.clear();
  g_blocksRead = false;
  for (const Block& b : g_blocks) {
    if (b.Object <= 0) continue;
    // The primitives go first, while the object can still be walked to find them.
    for (LONG p : PrimsOf(b.Object)) CLI_DeletePrim(p);
    CLI_DeleteObject(static_cast<LONG>(b.Object));
  }
  g_blocks.clear();
  g_numberOf.clear();
  g_lastType = nullptr;
}

// Must run before DWGreadBlocks, which adds to g_forward without clearing it. The count of forward
// copies also starts again here, so its limit holds for one import.
void DWGinitRefs() {
  g_forward.clear();
  g_lastCopy = 0;
  g_forwardCopies = 0;
}

void DWGfreeRefs() {
  g_forward.clear();
  g_lastCopy = 0;
}

long DWGlastCopy() { return g_lastCopy; }

// Draws the primitives of `source` through `chain` into the current object on the current layer,
// both of which the caller must have set. A null insert or a source id of 0 or below draws
// nothing.
void DWGcopyBlock(CDB_ENTITY* insert, long source, const std::vector<DWGxform>& chain) {
  if (!insert || source <= 0) return;
  const CDB_COMMON_ENTITY_type& e = insert->common;
  const bool flx = DXF_ConvertState.FlxFlag == 1;
  const short insertColour = DWGcolorFromNumber(e.color);
  const short insertStyle = DWGlineStyleOf(e.ltype);
  double sx = 1, sy = 1;
  // The scales of nested placements multiply, so a text inside scales 2 and 3 gets its font for 6.
  for (const DWGxform& x : chain) sx *= x.Scale[0], sy *= x.Scale[1];
  std::vector<PrimCopy> scratch;
  for (const PrimCopy& a : PrimsToCopy(source, scratch)) {
    const LONG made = CLI_InsertPrim();
    if (made < 0) continue;
    CLI_SetCurPrim(made);
    // Outside FLX the insertion's colour and line style win, and -1 leaves the primitive its own.
    // In FLX the primitive always keeps its own.
    CLI_SetColor(!flx && e.color != -1 ? insertColour : a.Color);
    CLI_SetLStyle(static_cast<short>(!flx && e.ltype != -1 ? insertStyle : a.LStyle));
    double out[16];
    for (const Element& el : a.Elements) {
      const char kind = el.Kind;
      const double* v = el.V;
      switch (kind) {
        case PRIMDATA_LINE:
        case PRIMDATA_WLINE:
          // A WLINE is placed as a plain line, since the coordinates move alike, and drawn as its
          // own kind afterwards. Spline points are likewise placed as points. An element that
          // cannot be placed is left out without ending the primitive.
          if (Place(PRIMDATA_LINE, v, chain, out) == 0) break;
          if (kind == PRIMDATA_LINE)
            CLI_DrawLine(out[0], out[1], out[2], out[3]);
          else
            CLI_DrawWLine(out[0], out[1], out[2], out[3]);
          break;
        case PRIMDATA_POINT:
        case PRIMDATA_SPLINE_START:
        case PRIMDATA_SPLINE_POINT:
        case PRIMDATA_SPLINE_END:
          if (Place(PRIMDATA_POINT, v, chain, out) == 0) break;
          if (kind == PRIMDATA_POINT) CLI_DrawPoint(out[0], out[1]);
          if (kind == PRIMDATA_SPLINE_START) CLI_DrawSplineStart(out[0], out[1]);
          if (kind == PRIMDATA_SPLINE_POINT) CLI_DrawSplinePoint(out[0], out[1]);
          if (kind == PRIMDATA_SPLINE_END) CLI_DrawSplineEnd(out[0], out[1]);
          break;
        case PRIMDATA_CIRCLE:
        case PRIMDATA_ARC:
        case PRIMDATA_ELLIPSE:
        case PRIMDATA_ELLARC:
          // Ellipses are placed too: a block's ellipse is no less its drawing.
          switch (Place(kind, v, chain, out)) {
            // The kind that Place returns picks the call, not the stored one, because the number
            // and meaning of the values in `out` go with it.
            case PRIMDATA_CIRCLE: CLI_DrawCircle(out[0], out[1], out[2]); break;
            case PRIMDATA_ARC: CLI_DrawArc(out[0], out[1], out[2], out[3], out[4], out[5]); break;
            case PRIMDATA_ELLIPSE: CLI_DrawEllipse(out[0], out[1], out[2], out[3], out[4]); break;
            case PRIMDATA_ELLARC: CLI_DrawEllipseArc(out[0], out[1], out[2], out[3], out[4], out[5], out[6]); break;
            default: break;
          }
          break;
        case PRIMDATA_TEXT: {
          // A copy, because CLI_DrawText takes a writable buffer and the element may belong to the
          // shared cache.
          std::string text = el.Text;
          if (Place(PRIMDATA_TEXT, v, chain, out) == 0) break;
          CLI_SetFont(DWGscaledFont(a.Font, sx, sy));
          // Goes through int because converting a negative double straight to an unsigned type is
          // undefined; by way of int it wraps.
          CLI_DrawText(out[0], out[1], out[2], &text[0], static_cast<unsigned short>(static_cast<int>(out[5])));
          break;
        }
        default: break;  // dimension geometry and rays are not made by a DWG import
      }
    }
  }
}

// Within a definition the block's primitives are drawn straight into the definition's object, or
// noted when that is not possible yet. In the drawing itself the block becomes a new object, or
// part of the placement's object, followed by its forward references.
void DWGconvertInsert(CDB_ENTITY* entity, long object) {
  const CDB_INSERT_ENTITY_type& in = entity->insert;
  const bool flx = DXF_ConvertState.FlxFlag == 1;
  // In FLX an insertion inside a definition draws nothing now; it is recorded as a node, which is
  // expanded when the drawing inserts the unit.
  if (object > 0 && flx) {
    const int k = DWGblockNumberOf(object);
    if (k == -1) return;
    FLXaddInsert(k, in.block, in.layer, in.color, &in);
    return;
  }
  double base[2] = {0, 0};
  const long source = DWGblockAt(in.block, base, nullptr);
  // The block has no object. Inside a definition it may still be read later, so the insertion is
  // kept as a chain of one link; in the drawing itself it is dropped.
  if (source == -1 && !flx) {
    if (object > 0) AddForward(object, Chain{Link{in.block, PlacementOf(in)}});
    return;
  }
  CLI_SetCurLayer(static_cast<LONG>(DWGlayerIndexOf(in.layer)));
  const std::vector<DWGxform> own{DWGinsertXform(in, base)};
  if (object > 0) {
    if (flx) return;
    g_lastCopy = source;
    CLI_SetCurLayer(0);
    if (CLI_SetCurObject(static_cast<LONG>(object)) < 0) return;
    DWGcopyBlock(entity, source, own);
    // What the inner block places before it was read, the outer block places
    // through this insertion.
    auto f = g_forward.find(source);
    if (f != g_forward.end()) {
      // Walked as a copy: for a block that inserts itself, `source` equals `object`, and
      // AddForward would grow the very vector being walked.
      const std::vector<Chain> chains = f->second;
      for (Chain c : chains) {
        // The outer link goes at the end. If B places the unread C and A inserts B, A gets the
        // chain C in B, then B in A.
        c.push_back(Link{in.block, PlacementOf(in)});
        AddForward(object, c);
      }
    }
    return;
  }
  if (flx) {
    auto top = g_flxTop.find(in.block);
    if (top != g_flxTop.end()) {
      const FlxNode node = g_flx[top->second];
      const LONG group = CLI_CreateGroup(const_cast<char*>("Group"));
      // Draws one member of the unit as an object of its own and puts it into the group. `chain`
      // is taken by value, so each member starts from the same outer placements.
      auto member = [&](const FlxChild& c, std::vector<DWGxform> chain) {
        const long m = DWGblockObjectAt(c.Block);
        if (m == -1) return;
        // In a placement no object is copied; 0 merely passes the check below, and PlacementObject
        // is drawn into.
        const LONG copy = Placing(0) ? 0 : CLI_CopyObject(static_cast<LONG>(m));
        if (copy < 0) return;
        CLI_SetCurLayer(static_cast<LONG>(DWGlayerIndexOf(static_cast<short>(c.Layer))));
        CLI_SetCurObject(static_cast<LONG>(Placing(0) ? DXF_ConvertState.PlacementObject : copy));
        // A chain runs innermost first, so the member's own placement goes in front of the unit's.
        chain.insert(chain.begin(), Resolve(c.At, c.Block));
        DWGcopyBlock(entity, m, chain);
        if (group > 0 && !Placing(0)) CLI_SetGroupObject(group);
      };
      for (const FlxChild& c : node.Children) member(c, own);
      for (const FlxNode& sub : node.SubNodes) {
        // The sub-node's block is one of the unit's children: its members
        // are placed through that child's insertion and the unit's.
        std::vector<DWGxform> chain = own;
        for (const FlxChild& c : node.Children)
          if (c.Block == sub.Block) {
            chain.insert(chain.begin(), Resolve(c.At, c.Block));
            break;
          }
        for (const FlxChild& c : sub.Children) member(c, chain);
      }
    }
  }
  if (Placing(0)) {
    g_lastCopy = DXF_ConvertState.PlacementObject;
    CLI_SetCurObject(static_cast<LONG>(DXF_ConvertState.PlacementObject));
  } else {
    const LONG copy = CLI_CopyObject(static_cast<LONG>(source));
    g_lastCopy = copy;
    if (copy < 0) return;
    CLI_SetCurObject(copy);
  }
  // Set once more, since the members drawn above have changed the current layer.
  if (flx) CLI_SetCurLayer(static_cast<LONG>(DWGlayerIndexOf(in.layer)));
  DWGcopyBlock(entity, source, own);
  // Begins with the inserted block itself, so a chain that leads back to it is not followed.
  std::vector<long> onChain{in.block};
  DWGcopyForwardRefs(entity, source, own, onChain);
}

// Draws the block that holds the dimension's geometry, shifted by clone_point. As this is a plain
// move, the values are read from the core and drawn at once, without Place or the cache.
void DWGconvertDimension(CDB_ENTITY* entity, long object) {
  const CDB_DIMENSION_ENTITY_type& d = entity->dimension;
  const bool flx = DXF_ConvertState.FlxFlag == 1;
  if (flx && object > 0) {
    const int k = DWGblockNumberOf(object);
    // Without an INSERT record the child gets the default placement: at 0,0, scale 1, not turned.
    if (k != -1) FLXaddInsert(k, d.block, d.layer, d.color, nullptr);
    return;
  }
  const long source = DWGblockAt(d.block, nullptr, nullptr);
  const double ox = d.clone_point[0], oy = d.clone_point[1];
  if (source == -1) {
    // Kept as a move, which needs no base point when it is resolved later.
    if (object > 0) AddForward(object, Chain{Link{d.block, MoveOf(ox, oy)}});
    return;
  }
  if (object == 0 && Placing(0)) {
    // A placement puts the dimension into its one part, making no object of its own.
    CLI_SetCurLayer(static_cast<LONG>(DWGlayerIndexOf(d.layer)));
    CLI_SetCurObject(static_cast<LONG>(DXF_ConvertState.PlacementObject));
  } else if (object == 0) {
    CLI_SetCurLayer(static_cast<LONG>(DWGlayerIndexOf(d.layer)));
    std::string name = "TKMD:寸法";
    short type = CLI_GetObjectTypeId(&name[0]);
    if (type == 0) type = CLI_SetObjectType(&name[0], const_cast<char*>("SUNPO:"));
    const LONG made = CLI_InsertObject(type);
    if (made < 0) return;
    CLI_SetCurObject(made);
  } else {
    CLI_SetCurLayer(0);
    if (CLI_SetCurObject(static_cast<LONG>(object)) < 0) return;
  }
  const short layerColour = DWGlayerColorOf(d.layer);
  // The ids are gathered before the first insertion, so primitives added in the loop are not
  // visited.
  for (LONG p : PrimsOf(source)) {
    CLI_PrimAttrInfoTag a{};
    if (CLI_GetPrimAttr(p, &a) < 0) continue;
    const LONG made = CLI_InsertPrim();
    if (made < 0) continue;
    // Two positions are in use at once: reading goes on in the source primitive `p` while drawing
    // goes into `made`.
    CLI_StartPrimData(p);
    CLI_SetCurPrim(made);
    // Differs from DWGcopyBlock: outside FLX a colour of -1 takes the colour of the dimension's
    // layer, and any other value leaves the primitive its own.
    CLI_SetColor(!flx && d.color == -1 ? layerColour : a.Color);
    double v[16];
    for (char kind = CLI_GetPrimData(v); kind != PRIMDATA_END; kind = CLI_GetPrimData(v)) {
      switch (kind) {
        case PRIMDATA_LINE:
        case PRIMDATA_WLINE:
          // Lines, arcs and circles of a dimension get this fixed style whatever the source
          // primitive had; texts keep their font.
          CLI_SetLStyle(static_cast<short>(2));
          if (kind == PRIMDATA_LINE)
            CLI_DrawLine(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
          else
            CLI_DrawWLine(v[0] + ox, v[1] + oy, v[2] + ox, v[3] + oy);
          break;
        case PRIMDATA_ARC:
          CLI_SetLStyle(static_cast<short>(2));
          CLI_DrawArc(v[0] + ox, v[1] + oy, v[2], v[3], v[4], v[5]);
          break;
        case PRIMDATA_CIRCLE:
          CLI_SetLStyle(static_cast<short>(2));
          CLI_DrawCircle(v[0] + ox, v[1] + oy, v[2]);
          break;
        case PRIMDATA_TEXT: {
          const char* t = CLI_GetPrimText();
          std::string text = t ? t : "";
          CLI_SetFont(a.Font);
          CLI_DrawText(v[0] + ox, v[1] + oy, v[2], &text[0], static_cast<unsigned short>(static_cast<int>(v[5])));
          break;
        }
        case PRIMDATA_POINT: CLI_DrawPoint(v[0] + ox, v[1] + oy); break;
        case PRIMDATA_SPLINE_START: CLI_DrawSplineStart(v[0] + ox, v[1] + oy); break;
        case PRIMDATA_SPLINE_POINT: CLI_DrawSplinePoint(v[0] + ox, v[1] + oy); break;
        case PRIMDATA_SPLINE_END: CLI_DrawSplineEnd(v[0] + ox, v[1] + oy); break;
        default: break;
      }
    }
  }
}

// Writes to the object of the insertion converted last, so an ATTRIB has to come after its INSERT
// and before the next one. An empty tag or value is ignored, and so is OBJECT_NAME, which only an
// ATTDEF acts on.
void DWGconvertAttrib(CDB_ENTITY* entity, long object) {
  const CDB_ATTRIB_ENTITY_type& a = entity->attrib;
  if (!a.tag || !*a.tag || !a.value || !*a.value || std::strcmp(a.tag, "OBJECT_NAME") == 0) return;
  CLI_SetCurObject(static_cast<LONG>(Placing(object) ? DXF_ConvertState.PlacementObject : g_lastCopy));
  // The recoded text is a temporary that lives until SetAttribute returns, so its pointer is good
  // for the call.
  SetAttribute(a.tag, DWGrecode(a.value).c_str());
}

// Handles an attribute definition inside a block, or in the drawing itself when the id is 0 or
// `object` is null. OBJECT_NAME sets the type of the definition's object; other tags become
// attributes of it.
void DWGconvertAttdef(CDB_ENTITY* entity, long* object) {
  const CDB_ATTDEF_ENTITY_type& a = entity->attdef;
  const long walk = object ? *object : 0;
  auto current = [&](long o) {
    CLI_SetCurObject(static_cast<LONG>(Placing(walk) ? DXF_ConvertState.PlacementObject : o));
  };
  current(walk);
  if (!a.tag || !*a.tag || !a.value || !*a.value) return;
  if (std::strcmp(a.tag, "OBJECT_NAME") == 0) {
    if (walk <= 0) return;
    const LONG changed = CLI_ChangeObject(static_cast<LONG>(walk), TypeOf(DWGobjectTypeOf(a.value)));
    if (changed < 0) return;
    // Changing the type gives an id that may differ, so the block table, the caller's id and the
    // current object all follow it; entities read next would otherwise go to the old one.
    DWGreplaceBlockObject(walk, changed);
    if (object) *object = changed;
    current(changed);
    return;
  }
  current(walk);
  SetAttribute(a.tag, a.value);
}

void FLXinitInserts() {
  g_flx.clear();
  g_flxTop.clear();
  g_flxChild.clear();
}

// Files an insertion under the definition that makes it. If A inserts B and then B inserts C is
// added, the first call makes a top-level node A with child B; the second finds B among the
// children and adds a sub-node B with child C to A. A definition that no node inserts gets, or
// extends, its own top-level node.
void FLXaddInsert(long definition, long block, long layer, long colour, const CDB_INSERT_ENTITY_type* insert) {
  const FlxChild child{block, layer, colour, insert ? PlacementOf(*insert) : Placement{}};
  auto appendTop = [&](size_t at) {
    g_flx[at].Children.push_back(child);
    // Only the first node to insert a block is kept, and it receives that block's sub-nodes.
    if (!g_flxChild.count(block)) g_flxChild[block] = at;
  };
  // A definition that one of the nodes inserts is a sub-node of the first such.
  auto inner = g_flxChild.find(definition);
  if (inner != g_flxChild.end()) {
    g_flx[inner->second].SubNodes.push_back(FlxNode{definition, {child}, {}});
    return;
  }
  auto top = g_flxTop.find(definition);
  if (top != g_flxTop.end()) {
    appendTop(top->second);
    return;
  }
  g_flx.push_back(FlxNode{definition, {}, {}});
  // Nodes are referred to by index because g_flx may move its elements as it grows.
  g_flxTop[definition] = g_flx.size() - 1;
  appendTop(g_flx.size() - 1);
}

void FLXfreeInserts() { FLXinitInserts(); }
