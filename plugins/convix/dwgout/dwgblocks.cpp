// Objects and parts as attributed blocks, dimensions as DIMENSION records on
// their blocks, separate segments and hatchings in blocks of their own, and
// in FLX export the unit blocks of grouped objects.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/objects.h"
#include "exchange/interface/cdbwrite.h"
#include "plugins/convix/dwgout/dwgexport.h"

namespace {

struct BlockName {
  const char* type;
  const char* format;
};
// The counterpart of the import's table: a plan beam numbered 12 is written as "CHARI12", which
// DWGobjectTypeOf turns back into the same type. A name changed here has to keep the beginning
// matched there.
const BlockName kBlockNames[] = {
    {"TKMD:角柱（平面）", "CHASHIRA%ld"},
    {"TKMD:角柱（断面）", "OBJ_TYPE_SCOL_SECT%ld"},
    {"TKMD:丸柱（平面）", "OBJ_TYPE_CCOL_PLANE%ld"},
    {"TKMD:丸柱（断面）", "OBJ_TYPE_CCOL_SECT%ld"},
    {"TKMD:梁（平面）", "CHARI%ld"},
    {"TKMD:梁（断面）", "OBJ_TYPE_GIRD_SECT%ld"},
    {"TKMD:壁（平面）", "CKABE%ld"},
    {"TKMD:壁（断面）", "OBJ_TYPE_WALL_SECT%ld"},
    {"TKMD:間仕切壁（平面）", "OBJ_TYPE_MAJI_PLANE%ld"},
    {"TKMD:間仕切壁（断面）", "OBJ_TYPE_MAJI_SECT%ld"},
    {"TKMD:床（平面）", "CYUKA%ld"},
    {"TKMD:床（断面）", "OBJ_TYPE_SLAB_SECT%ld"},
    {"TKMD:階段（平面）", "OBJ_TYPE_STE_PLANE%ld"},
    {"TKMD:開口（平面）", "CKAIKOU%ld"},
    {"TKMD:開口（断面）", "OBJ_TYPE_KAIKOU_SECT%ld"},
    {"TKMD:片側開き（平面）", "OBJ_TYPE_PKATA_PLANE%ld"},
    {"TKMD:片側開き（断面）", "OBJ_TYPE_PKATA_SECT%ld"},
    {"TKMD:引違い（平面）", "OBJ_TYPE_PHIKI_PLANE%ld"},
    {"TKMD:引違い（断面）", "OBJ_TYPE_PHIKI_SECT%ld"},
    {"TKMD:折戸（平面）", "OBJ_TYPE_PORI_PLANE%ld"},
    {"TKMD:スイング（平面）", "OBJ_TYPE_PRYOU_PLANE%ld"},
    {"TKMD:スイング（断面）", "OBJ_TYPE_PRYOU_SECT%ld"},
    {"TKMD:ＦＩＸ窓（平面）", "OBJ_TYPE_PFIX_PLANE%ld"},
    {"TKMD:ＦＩＸ窓（断面）", "OBJ_TYPE_PFIX_SECT%ld"},
    {"TKMD:回転ドア（平面）", "OBJ_TYPE_PREV_PLANE%ld"},
    {"TKMD:面格子（断面）", "OBJ_TYPE_PLATC_SECT%ld"},
    {"TKMD:ガラリ（断面）", "OBJ_TYPE_PGARA_SECT%ld"},
    {"TKMD:天井線（断面）", "OBJ_TYPE_CEL_SECT%ld"},
    {"TKMD:仕上げ線（平面）", "OBJ_TYPE_FNL_PLANE%ld"},
    {"TKMD:仕上げ線（断面）", "OBJ_TYPE_FNL_SECT%ld"},
    {"TKMD:補助線", "OBJ_TYPE_HOJOSEN%ld"},
    {"TKMD:通り芯", "OBJ_TYPE_TORISIN%ld"},
    {"TKMD:部品", "OBJ_TYPE_PARTS%ld"},
    {"TKMD:一般", "OBJ_TYPE_USER%ld"},
    {"TKMD:円弧梁（平面）", "OBJ_TYPE_RGIRD_PLANE%ld"},
    {"TKMD:円弧壁（平面）", "OBJ_TYPE_RWALL_PLANE%ld"},
    {"TKMD:円弧壁（断面）", "OBJ_TYPE_RWALL_SECT%ld"},
    {"TKMD:円弧間仕切壁（平面）", "OBJ_TYPE_RMAJI_PLANE%ld"},
    {"TKMD:円弧床（断面）", "OBJ_TYPE_RSLAB_SECT%ld"},
    {"TKMD:円弧ＦＩＸ窓（平面）", "OBJ_TYPE_RFIX_PLANE%ld"},
    {"TKMD:部分領域", "OBJ_TYPE_AREA%ld"},
};

// Raised before use, so numbers start at 1. All object types share the first counter: a beam and
// then a wall become CHARI1 and CKABE2.
long g_objectCounter = 0, g_dimensionCounter = 0, g_hatchingCounter = 0;
// The name AttributeSet is given for OBJECT_NAME. It has to be set before DWGaddAttdefs or
// DWGaddAttribs runs.
std::string g_currentBlock;

// What DWGwriteUnits needs to insert an object's block later: its layer and block index, and the
// object and name for its attributes.
struct Member {
  short Layer;
  short Block;
  long Object;
  std::string BlockName;
};
// The objects of one group, gathered while their blocks are written and put into one block at the
// end.
struct Unit {
  long Group;
  std::string Name;
  std::vector<Member> Members;
};
std::vector<Unit> g_units;
// Not touched by DWGresetBlockCounters; DWGsetUnitCounter sets it. It is raised after use, so the
// value set is the next unit's number.
int g_unitCounter = 0;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// "OBJECT_NAME" with the block's name, then the object's system and user
// attributes that have a name and a value, each value led by "PD".
Pairs AttributeSet(long object, const std::string& blockName) {
  Pairs out{{"OBJECT_NAME", blockName}};
  // Without an object the set still holds the block's name, so it is never empty.
  if (object < 1) return out;
  for (int kind = 0; kind < 2; ++kind) {
    int count = 0;
    CLI_ObjectTypeAttrTag* attrs = nullptr;
    const int r = kind == 0 ? CLI_GetObjectSystemAttr(object, &count, &attrs) : CLI_GetObjectUserAttr(object, &count, &attrs);
    // A kind that cannot be read is passed over; the other one is still taken.
    if (r != 0 || !attrs) continue;
    for (int i = 0; i < count; ++i) {
      // The fields have a fixed size and may be full without a terminator, so the length is
      // bounded.
      std::string name(attrs[i].Name, strnlen(attrs[i].Name, sizeof attrs[i].Name));
      std::string value(attrs[i].Value, strnlen(attrs[i].Value, sizeof attrs[i].Value));
      if (name.empty() || value.empty()) continue;
      // "100" becomes "PD100", while "PD100" and "DP5" stay as they are.
      if (value.compare(0, 2, "PD") != 0 && value.compare(0, 2, "DP") != 0) value = "PD" + value;
      out.emplace_back(name, value);
    }
  }
  return out;
}

}  // namespace

void DWGaddAttdefs(short d, long object, short block) {
  for (const auto& p : AttributeSet(object, g_currentBlock)) {
    CDB_ENTITY e;
    CDBEntityDefault(d, &e, CDB_ATTDEF);
    // The record only points at these strings, so they have to live until DWGadd returns.
    std::string tag = p.first, value = p.second, prompt;
    e.attdef.tag = &tag[0];
    e.attdef.value = &value[0];
    e.attdef.prompt = &prompt[0];
    DWGadd(d, block, e);
  }
}

// Belongs directly after an INSERT added with attribs_follow set, into the same block; the closing
// SEQEND ends that insert's attributes.
void DWGaddAttribs(short d, long object, short block) {
  for (const auto& p : AttributeSet(object, g_currentBlock)) {
    CDB_ENTITY e;
    CDBEntityDefault(d, &e, CDB_ATTRIB);
    std::string tag = p.first, value = p.second;
    e.attrib.tag = &tag[0];
    e.attrib.value = &value[0];
    e.attrib.flags = 1;  // invisible
    DWGadd(d, block, e);
  }
  CDB_ENTITY s;
  CDBEntityDefault(d, &s, CDB_SEQEND);
  DWGadd(d, block, s);
}

namespace {

// Adds an insert of ofBlock to the block into, or to the entities section when into is -1. With
// attributes set, the caller has to add the attributes and their SEQEND next.
void AddInsert(short d, short layerIndex, short ofBlock, bool attributes, short into) {
  CDB_ENTITY e;
  CDBEntityDefault(d, &e, CDB_INSERT);
  e.insert.layer = layerIndex;
  e.insert.block = ofBlock;
  e.insert.attribs_follow = attributes ? 1 : 0;
  DWGadd(d, into, e);
}

short AddBlock(short d, const std::string& name, short layerIndex) {
  CDB_STARTBLOCK_ENTITY_type b;
  CDBBlockDefault(d, &b);
  std::string n = name;
  b.name = &n[0];
  b.layer = layerIndex;
  b.handle = nullptr;
  const short r = CDBBlockAdd(d, &b);
  // The handle starts as null, so this frees nothing unless the call has put one there.
  delete[] b.handle;
  return r;
}

// The group an object belongs to: its first prim's, else its own.
long GroupOf(long object) {
  if (object < 1) return 0;
  long group = 0;
  if (CLI_StartObjectPrim(object) == 0) {
    const LONG first = CLI_GetObjectPrim();
    if (first >= 0) group = CLI_GetPrimGroup();
  }
  // The object's own group counts only when its first primitive gives none. Both lookups move the
  // drawing's current object or primitive, so a caller cannot rely on either afterwards.
  if (group < 1 && CLI_SetCurObject(object) == 0) group = CLI_GetObjectGroup();
  return group;
}

// Named after the kind of the block that opens the unit: "CHARI12" with the counter at 3 gives
// "UHARI3", and a name without a row gives "UNIT3".
std::string UnitName(const std::string& blockName) {
  static const std::pair<const char*, const char*> kUnits[] = {
      {"CHASHIRA", "UHASHIRA%d"}, {"CHARI", "UHARI%d"},     {"CYUKA", "UYUKA%d"},
      {"CKAIKOU", "UKAIKOU%d"},   {"CKABE", "UKABE%d"},
  };
  const char* format = "UNIT%d";
  for (const auto& u : kUnits)
    if (blockName.compare(0, std::strlen(u.first), u.first) == 0) {
      format = u.second;
      break;
    }
  char name[40];
  std::snprintf(name, sizeof name, format, g_unitCounter++);
  return name;
}

}  // namespace

// Writes up to 256 bytes, so the buffer must be that large. A null or unknown type is named as a
// part.
void DWGobjectBlockName(const char* typeName, char* blockName) {
  const std::string type = typeName ? typeName : "";
  if (type == "TKMD:寸法") {
    std::snprintf(blockName, 256, "D%ld", ++g_dimensionCounter);
    return;
  }
  const char* format = "OBJ_TYPE_PARTS%ld";
  for (const BlockName& b : kBlockNames)
    if (type == b.type) {
      format = b.format;
      break;
    }
  std::snprintf(blockName, 256, format, ++g_objectCounter);
}

void DWGresetBlockCounters() { g_objectCounter = g_dimensionCounter = g_hatchingCounter = 0; }
int DWGnextDimensionNumber() { return static_cast<int>(++g_dimensionCounter); }
int DWGnextHatchingNumber() { return static_cast<int>(++g_hatchingCounter); }

short DWGopenBlock(short d, const char* blockName, short layerId, long object) {
  g_currentBlock = blockName;
  const short layer = DWGlayerIndex(layerId);
  const short block = AddBlock(d, g_currentBlock, layer);
  if (block < 0) return block;
  // The initial D marks a dimension; no format in kBlockNames begins with it, and a new one must
  // not. The DIMENSION record takes the place of the insert, so attributes and units do not apply.
  if (g_currentBlock[0] == 'D') {
    CDB_ENTITY e;
    CDBEntityDefault(d, &e, CDB_DIMENSION);
    e.dimension.layer = layer;
    e.dimension.block = block;
    char text[] = "TKMD";
    e.dimension.text = text;
    DWGadd(d, -1, e);
    return block;
  }
  DWGaddAttdefs(d, object, block);
  // Outside FLX export the group is ignored and each object is inserted directly.
  const long group = DXF_ConvertState.FlxFlag == 1 ? GroupOf(object) : 0;
  if (group < 1) {
    AddInsert(d, layer, block, true, -1);
    // Has to follow the insert at once, as that insert announces attributes.
    DWGaddAttribs(d, object, -1);
    return block;
  }
  // A grouped object of an FLX export: its unit block inserts it.
  DWGaddUnitMember(g_currentBlock.c_str(), layer, block, object, group);
  return block;
}

void DWGaddUnitMember(const char* blockName, short layer, long block, long object, long group) {
  Unit* unit = nullptr;
  for (Unit& u : g_units)
    if (u.Group == group) unit = &u;
  if (!unit) {
    g_units.push_back(Unit{group, UnitName(blockName), {}});
    // Taken after push_back, which may move the units in memory.
    unit = &g_units.back();
  }
  // Keeps the block's index, so the block must already have been added.
  unit->Members.push_back(Member{layer, static_cast<short>(block), object, blockName});
}

void DWGsetUnitCounter(int value) { g_unitCounter = value; }

// Runs after the objects' blocks are written, since the members refer to them by index. Each unit
// is inserted once in the entities section, without attributes, and its members inside it with
// theirs.
void DWGwriteUnits(short d) {
  for (const Unit& u : g_units) {
    const short block = AddBlock(d, u.Name, 0);
    if (block < 0) continue;
    AddInsert(d, 0, block, false, -1);
    for (const Member& m : u.Members) {
      AddInsert(d, m.Layer, m.Block, true, block);
      // DWGaddAttribs reads the name from here; otherwise every member would carry the name of the
      // last block opened.
      g_currentBlock = m.BlockName;
      DWGaddAttribs(d, m.Object, block);
    }
  }
  // Empties the list, so a following export does not write these groups again; the unit counter
  // runs on.
  DWGreleaseUnits();
}

void DWGreleaseUnits() { g_units.clear(); }
