/*
 * Holds the instances of a STEP exchange in memory, with their attribute values and the messages
 * of the reading. Intern maps each spelling of an entity name to one shared entry that also
 * carries the attribute names from Schema, and Attr uses those to turn a name into a position. Add
 * appends an instance, and SetAttrs then moves its values into large blocks which the instance
 * points into; Create does both under a free number. Index builds the reverse lookups behind
 * Contains and HasOpenings on the first query after an Add or Clear. Clear drops everything
 * together, which ends the life of the Names and instances handed out before.
 */
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "plugins/elemkit/ifc/step/step.h"

namespace step {

namespace {

// Bounds the memory a badly broken file can take: once the list is full, Message rewrites its last
// entry instead of growing it.
constexpr size_t kMaxMessages = 200;

// Changes ASCII letters only, whatever the locale, so the same name gives the same map key on each
// machine; bytes from 0x80 up pass unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The attribute names of the entities the exchange binds, in the order the
// writer creates them (inherited ones first).
const std::map<std::string, std::vector<const char*>>& Schema() {
  // Built once, on the first call, and not changed afterwards. Name entries keep pointers to these
  // vectors, so the table has to stay in place for the life of the program. The order within a
  // vector matters: Attr uses the index of a name as the index of the value, so a name left out or
  // swapped shifts the ones after it.
  static const std::map<std::string, std::vector<const char*>> table = [] {
    std::map<std::string, std::vector<const char*>> t;
    const std::vector<const char*> product = {"ProjectId",    "OwnerHistory",       "TypeDefinitions",
                                              "PropertySets", "ExtendedProperties", "LocalPlacement",
                                              "ProductShape", "Classification",     "DocumentReferences"};
    // Takes base by value, so product, element and rel stay as they are for the next entity.
    auto with = [](std::vector<const char*> base, std::initializer_list<const char*> own) {
      base.insert(base.end(), own.begin(), own.end());
      return base;
    };
    const std::vector<const char*> element = with(product, {"PerformedBy"});
    const std::vector<const char*> rel = {"ProjectId", "OwnerHistory", "PropertySets", "Flag1", "Flag2"};
    t["IFCBUILDINGSTOREY"] = with(product, {"BuildingStoreyType", "Elevation", "TotalHeight", "GrossArea", "NetArea"});
    t["IFCBUILDING"] = with(product, {"BuildingAddress", "BuildingOwner", "BuildingUser", "BuildingType", "GrossArea",
                                      "NetArea", "TotalHeight"});
    t["IFCSITE"] = with(product, {"SiteAddress", "SiteOwner", "SiteType", "RefLatitude", "RefLongitude", "RefElevation",
                                  "LandTitleNumber", "SiteDescription"});
    t["IFCCOLUMN"] = with(element, {"ColumnType", "NominalLength", "NominalArea"});
    t["IFCBEAM"] = with(element, {"BeamType", "NominalLength", "NominalArea"});
    t["IFCWALL"] = with(element, {"WallType", "MaterialLayerSetUsage", "NominalHeight", "NominalThickness"});
    t["IFCFLOOR"] = with(element, {"FloorType", "MaterialLayerSetUsage", "NominalArea", "NominalThickness"});
    t["IFCROOFSLAB"] = with(element, {"RoofSlabType", "MaterialLayerSetUsage", "NominalArea", "NominalThickness"});
    t["IFCCOVERING"] = with(element, {"CoveringType", "MaterialLayerSetUsage", "NominalThickness"});
    t["IFCDOOR"] = with(element, {"DoorType"});
    t["IFCWINDOW"] = with(element, {"WindowType"});
    t["IFCOPENINGELEMENT"] = with(product, {"OpeningType", "NominalDepth"});
    for (const char* e : {"IFCBUILTIN", "IFCDISCRETEELEMENT", "IFCDISTRIBUTIONELEMENT", "IFCELECTRICALAPPLIANCE",
                          "IFCEQUIPMENT", "IFCFIXTURE", "IFCFURNITURE"})
      t[e] = element;
    t["IFCRELCONTAINS"] = with(rel, {"RelatingObject", "RelatedObjects", "RelationshipType", "Flag3"});
    t["IFCRELVOIDSELEMENT"] = with(rel, {"RelatingBuildingElement", "RelatedOpeningElement"});
    t["IFCRELFILLSELEMENT"] = with(rel, {"RelatingOpeningElement", "RelatedBuildingElement"});
    t["IFCRELCONNECTSELEMENTS"] = with(rel, {"ConnectionGeometry", "RelatingElement", "RelatedElement"});
    t["IFCLOCALPLACEMENT"] = {"ProjectId", "PlacementRelTo", "RelativePlacement"};
    t["IFCCONSTRAINEDPLACEMENT"] = {"ProjectId", "PlacementRelTo", "RelativePlacement", "Constraints"};
    t["IFCAXIS2PLACEMENT2D"] = {"Location", "RefDirection"};
    t["IFCAXIS2PLACEMENT3D"] = {"Location", "Axis", "RefDirection"};
    t["IFCCARTESIANPOINT"] = {"Coordinates"};
    t["IFCDIRECTION"] = {"DirectionRatios"};
    t["IFCPOLYLINE"] = {"Points"};
    t["IFCSHAPEREPRESENTATION"] = {"Items", "ContextOfItems", "RepresentationType", "RepresentationIdentifier"};
    t["IFCPRODUCTSHAPE"] = {"ProjectId", "Representations", "Description"};
    t["IFCBOUNDINGBOX"] = {"Corner", "XDim", "YDim", "ZDim"};
    t["IFCRECTANGLEPROFILEDEF"] = {"Position", "ProfileType", "XDim", "YDim"};
    t["IFCARBITRARYPROFILEDEF"] = {"ProfileType", "OuterCurve"};
    t["IFCATTDRIVENEXTRUDEDSEGMENT"] = {"Depth", "Position", "SweptArea"};
    t["IFCATTDRIVENEXTRUDEDSOLID"] = {"Segments"};
    t["IFCMATERIALLAYERSETUSAGE"] = {"ForLayerSet", "OffsetFromReferenceLine", "DirectionSense"};
    t["IFCGRIDAXIS"] = {"ProjectId", "PartOfGridLevel", "AxisTag", "AxisCurve", "SameSense"};
    t["IFCGRIDLEVEL"] = {"PartOfDesignGrid", "Elevation", "Name"};
    t["IFCDESIGNGRID"] = {"Name", "LocalPlacement"};
    t["IFCGRIDINTERSECTION"] = {"ProjectId", "IntersectingAxes", "IntersectionPoint"};
    t["IFCCONSTRAINTRELINTERSECTION"] = {"ProjectId", "RelatingIntersection", "RelatedAxes", "OffsetDistances"};
    t["IFCCOMPOSITECURVE"] = {"Segments", "SelfIntersect"};
    t["IFC2DCOMPOSITECURVE"] = {"Segments", "SelfIntersect"};
    t["IFCCOMPOSITECURVESEGMENT"] = {"Transition", "SameSense", "ParentCurve"};
    return t;
  }();
  return table;
}

}  // namespace

void SmallText::Assign(std::string_view t) {
  Release();
  // Text of up to kInPlace bytes stays in m_in, which needs one byte more for the final zero. The
  // choice of target below relies on Release having left m_heap false.
  if (t.size() > kInPlace) {
    m_h.p = new char[t.size() + 1];
    m_heap = true;
  }
  char* to = m_heap ? m_h.p : m_in;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!t.empty()) std::memcpy(to, t.data(), t.size());
  to[t.size()] = '\0';
  m_len = static_cast<uint32_t>(t.size());
}

Value Value::Int(int64_t v) {
  Value x;
  x.kind = Integer;
  x.i = v;
  return x;
}
Value Value::Num(double v) {
  Value x;
  x.kind = Real;
  x.r = v;
  return x;
}
Value Value::Text(std::string v) {
  Value x;
  x.kind = String;
  x.s = std::move(v);
  return x;
}
Value Value::Enumeration(std::string literal) {
  Value x;
  x.kind = Enum;
  x.s = Upper(std::move(literal));
  return x;
}
Value Value::Bool(bool v) {
  Value x;
  x.kind = Logical;
  x.i = v ? 1 : 0;
  return x;
}
Value Value::Instance(uint32_t id) {
  Value x;
  // Number 0 means no instance and gives a default Value, not a reference to #0. Refs therefore
  // keeps a place in its list for a zero id.
  if (id == 0) return x;
  x.kind = Ref;
  x.i = id;
  return x;
}
Value Value::Of(std::vector<Value> members) {
  Value x;
  x.kind = List;
  x.items = std::move(members);
  return x;
}
Value Value::Reals(std::initializer_list<double> v) {
  std::vector<Value> m;
  m.reserve(v.size());
  for (double d : v) m.push_back(Num(d));
  return Of(std::move(m));
}
Value Value::Refs(const std::vector<uint32_t>& ids) {
  std::vector<Value> m;
  m.reserve(ids.size());
  for (uint32_t id : ids) m.push_back(Instance(id));
  return Of(std::move(m));
}
// The type name goes into s and the wrapped value becomes items[0], which is where AsReal looks
// for it.
Value Value::TypedValue(std::string type, Value v) {
  Value x;
  x.kind = Typed;
  x.s = Upper(std::move(type));
  x.items.push_back(std::move(v));
  return x;
}

// Looks through typed values by recursion, so a Real 2.5 wrapped in a type reads as 2.5. Other
// kinds give 0.0, which a caller can't tell from a real zero.
double Value::AsReal() const {
  if (kind == Real) return r;
  if (kind == Integer) return static_cast<double>(i);
  if (kind == Typed && !items.empty()) return items[0].AsReal();
  return 0.0;
}

uint32_t Model::Create(std::string_view entity, std::vector<Value> attrs) {
  return Create(Intern(entity), std::move(attrs));
}

// Takes the next number not in use, so Add can't meet a duplicate here. The entity must come from
// this model's Intern since the last Clear, because a Name points to an entry the model owns.
uint32_t Model::Create(Name entity, std::vector<Value>&& attrs) {
  while (Find(m_next)) ++m_next;
  Instance* inst = Add(m_next, entity, 0);
  SetAttrs(*inst, std::move(attrs));
  return inst->id;
}

namespace {
constexpr size_t kHuge = size_t(2) << 20;
}

Model::Block::Block(size_t n) : size(n) {
  const size_t bytes = n * sizeof(Value);
  if (bytes >= kHuge) {
    // Large blocks in pages of 2 MB where the system gives them: one fault
    // for each, not one for every 4 KB.
    const size_t whole = (bytes + kHuge - 1) / kHuge * kHuge;
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up:
    // 3,000,000 bytes become 4,194,304. The madvise that follows is a hint whose result doesn't
    // matter; the memory is usable either way.
    values = static_cast<Value*>(std::aligned_alloc(kHuge, whole));
    if (!values) throw std::bad_alloc();
    ::madvise(values, whole, MADV_HUGEPAGE);
  } else {
    values = static_cast<Value*>(std::malloc(bytes));
    if (!values) throw std::bad_alloc();
  }
}

Model::Block::~Block() {
  // The block is raw memory in which only the first used places hold constructed values, so just
  // those are destroyed. free fits both ways of allocating.
  for (size_t k = 0; k < used; ++k) values[k].~Value();
  std::free(values);
}

void Model::SetAttrs(Instance& inst, std::vector<Value>&& values) {
  const size_t n = values.size();
  // Id 0 marks the scratch instance of a duplicate definition, whose values are dropped. An empty
  // list leaves inst.attrs as it was.
  if (inst.id == 0 || n == 0) {
    values.clear();
    return;
  }
  // Blocks of some thousand values; an instance with more has one of its own.
  // The first block small (most files are), the next ones large.
  const size_t block = m_blocks.empty() ? 4096 : kHuge / sizeof(Value);
  // The values of one instance must lie side by side, since attrs is just a pointer and a count.
  // If they don't fit, the rest of the block stays unused: with 4090 of 4096 places taken, 10 more
  // values open a new block. Blocks don't grow or move, so earlier attrs remain valid.
  if (m_blocks.empty() || m_blocks.back()->used + n > m_blocks.back()->size)
    m_blocks.push_back(std::make_unique<Block>(std::max(n, block)));
  Block& b = *m_blocks.back();
  Value* at = b.values + b.used;
  // used goes up with each value built, which keeps it equal to the number the destructor has to
  // destroy.
  for (Value& v : values) new (b.values + b.used++) Value(std::move(v));
  values.clear();
  inst.attrs.m_p = at;
  inst.attrs.m_n = n;
}

const std::string& Name::str() const {
  static const std::string none;
  return m_e ? m_e->name : none;
}

const std::vector<const char*>* Name::Attributes() const { return m_e ? m_e->attrs : nullptr; }

// "IfcWall" first gets the entry IFCWALL, then is stored as a second key for it, so the next
// "IfcWall" is found at once without conversion. Spellings that differ in case share one entry.
Name Model::Intern(std::string_view entity) {
  auto it = m_names.find(entity);
  if (it != m_names.end()) return Name(it->second);
  // A spelling not seen before: its upper-case entry, made on first need.
  std::string upper = Upper(std::string(entity));
  const Name::Entry* e = nullptr;
  auto up = m_names.find(upper);
  if (up != m_names.end()) {
    e = up->second;
  } else {
    // This lookup has to come before upper is moved into the entry. An entity the schema lacks
    // gets null attribute names and can still be stored, but Attr finds nothing in it by name.
    auto bound = Schema().find(upper);
    m_entries.push_back(std::make_unique<Name::Entry>(
        Name::Entry{std::move(upper), bound == Schema().end() ? nullptr : &bound->second}));
    e = m_entries.back().get();
    m_names.emplace(e->name, e);
  }
  if (entity != e->name) {
    // Keeps the model's own copy of the spelling, because entity views text of the caller that may
    // soon be gone.
    m_spellings.push_back(std::make_unique<std::string>(entity));
    m_names.emplace(*m_spellings.back(), e);
  }
  return Name(e);
}

Instance* Model::Add(uint32_t id, std::string_view entity, int line) { return Add(id, Intern(entity), line); }

Instance* Model::Add(uint32_t id, Name entity, int line) {
  if (Find(id)) {
    Message("line " + std::to_string(line) + ": #" + std::to_string(id) + " is defined twice; the first is kept");
    // The second definition is read into a scratch instance and dropped.
    static Instance scratch;
    // Emptied each time, so its id is 0, by which SetAttrs and the reader recognise a duplicate.
    // There is one scratch object, so its content lasts until the next duplicate.
    scratch = Instance();
    return &scratch;
  }
  // Numbers given in creation order need no index: the instance of number
  // n is the n-th; any other number is looked up.
  if (!(m_byId.empty() && id == m_instances.size() + 1)) {
    if (m_byId.empty())
      for (size_t k = 0; k < m_instances.size(); ++k) m_byId[m_instances[k].id] = k;
    m_byId[id] = m_instances.size();
  }
  m_instances.push_back(Instance());
  Instance& inst = m_instances.back();
  inst.id = id;
  inst.entity = entity;
  inst.line = line;
  if (id >= m_next) m_next = id + 1;
  m_indexed = false;
  return &inst;
}

const Instance* Model::Find(uint32_t id) const {
  // An empty index means that number n lies at position n - 1; the test for at least 1 keeps id 0
  // from wrapping round.
  if (m_byId.empty()) return id >= 1 && id <= m_instances.size() ? &m_instances[id - 1] : nullptr;
  auto it = m_byId.find(id);
  return it == m_byId.end() ? nullptr : &m_instances[it->second];
}
Instance* Model::Find(uint32_t id) { return const_cast<Instance*>(static_cast<const Model*>(this)->Find(id)); }

std::vector<const Instance*> Model::InstancesOf(const std::string& entity) const {
  std::string want = Upper(entity);
  std::vector<const Instance*> out;
  for (const Instance& i : m_instances)
    if (i.entity == want) out.push_back(&i);
  return out;
}

const std::string& Model::EntityOf(uint32_t id) const {
  static const std::string none;
  const Instance* i = Find(id);
  return i ? i->entity.str() : none;
}

const std::vector<const char*>* Attributes(const std::string& entity) {
  auto it = Schema().find(Upper(entity));
  return it == Schema().end() ? nullptr : &it->second;
}

const Value* Model::Attr(const Instance& inst, const char* name) const {
  const std::vector<const char*>* names = inst.entity.Attributes();
  if (!names) return nullptr;
  // For IFCWALL, "WallType" is at index 10, after nine product names and PerformedBy. A record
  // with fewer than eleven values gives null, as does an unknown name or entity.
  for (size_t k = 0; k < names->size(); ++k)
    if (std::strcmp((*names)[k], name) == 0) return k < inst.attrs.size() ? &inst.attrs[k] : nullptr;
  return nullptr;
}

const Value* Model::Attr(uint32_t id, const char* name) const {
  const Instance* i = Find(id);
  return i ? Attr(*i, name) : nullptr;
}

// Maps each object to the numbers of the relation instances that name it, not to the related
// objects themselves. Add and Clear reset m_indexed but SetAttrs doesn't, so the attributes of
// relations must be set before the first query.
void Model::Index() const {
  if (m_indexed) return;
  m_contains.clear();
  m_openings.clear();
  for (const Instance& i : m_instances) {
    if (i.entity == "IFCRELCONTAINS") {
      const Value* v = Attr(i, "RelatingObject");
      if (v && v->AsRef()) m_contains[v->AsRef()].push_back(i.id);
    } else if (i.entity == "IFCRELVOIDSELEMENT") {
      const Value* v = Attr(i, "RelatingBuildingElement");
      if (v && v->AsRef()) m_openings[v->AsRef()].push_back(i.id);
    }
  }
  m_indexed = true;
}

// The reference stays good until the lookups are rebuilt or cleared; don't hold it across an Add.
const std::vector<uint32_t>& Model::Contains(uint32_t object) const {
  static const std::vector<uint32_t> none;
  Index();
  auto it = m_contains.find(object);
  return it == m_contains.end() ? none : it->second;
}

const std::vector<uint32_t>& Model::HasOpenings(uint32_t element) const {
  static const std::vector<uint32_t> none;
  Index();
  auto it = m_openings.find(element);
  return it == m_openings.end() ? none : it->second;
}

bool Model::HasSchema(const char* schema) const {
  std::string want = Upper(schema);
  return std::any_of(header.schemas.begin(), header.schemas.end(),
                     [&](const std::string& s) { return Upper(s) == want; });
}

void Model::Clear() {
  header = Header();
  messages.clear();
  // Instances point into m_entries and m_blocks, so none of them may outlive the clearing of those
  // further down.
  m_instances.clear();
  m_byId.clear();
  m_next = 1;
  m_indexed = false;
  m_contains.clear();
  m_openings.clear();
  m_dropped = 0;
  m_names.clear();
  m_entries.clear();
  m_spellings.clear();
  m_blocks.clear();
}

void Model::Message(const std::string& text) {
  if (messages.size() < kMaxMessages) {
    messages.push_back(text);
    return;
  }
  ++m_dropped;
  messages.back() = std::to_string(m_dropped) + " further messages";
}

}  // namespace step
