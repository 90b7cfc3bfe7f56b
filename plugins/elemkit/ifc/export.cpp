/*
 * Turns the current plan of the project into a STEP model of IFC instances and writes it to disk.
 * ELK_BuildIfcModel walks the plan kind by kind, reads measures through the elk functions and
 * hands them to small builder functions, which refer to one another's instances by number. They
 * share one Builder, whose fixed instances must exist before the first element and whose current
 * identifier is set ahead of the calls that use it. The order of the kinds matters: columns look
 * up grid points, openings look up walls. ELK_ExportIfc writes the text beside the target, sorting
 * the instance lines first where their numbers don't ascend.
 */
#include "plugins/elemkit/ifc/export.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <unordered_map>

#include "core/api/objects.h"
#include "core/api/pickscan.h"
#include "core/api/planlayer.h"
#include "core/api/primdata.h"
#include "core/api/shellsvc.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"
#include "platform/user/msgbox.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/geometry.h"
#include "plugins/elemkit/ifc/import.h"
#include "plugins/elemkit/vrml.h"

using step::Value;

namespace {

// The issuing organisation written into the header and the address.
struct Organisation {
  // Goes into the file header's organization; the fields after it fill the IFCADDRESS that
  // FixedRecords makes.
  const char* name = "Tekuma";
  const char* unit = "Tekuma";
  const char* addressLine = "";
  const char* town = "";
  const char* region = "";
  const char* postalCode = "";
  const char* country = "Japan";
  const char* fax = "";
  const char* telephone = "";
  const char* webPage = "";
};

// Shorthands for the attribute kinds, so that a call of New reads as the entity's attributes in
// their order. The kind of a number is chosen here: R(0.0) and I(0) make different values though
// both are zero.
Value S(const std::string& s) { return Value::Text(s); }
Value R(double d) { return Value::Num(d); }
Value I(int64_t n) { return Value::Int(n); }
Value E(const char* e) { return Value::Enumeration(e); }
Value B(bool b) { return Value::Bool(b); }
Value Ref(uint32_t id) { return Value::Instance(id); }
Value L(const std::vector<uint32_t>& ids) { return Value::Refs(ids); }
Value L(std::initializer_list<uint32_t> ids) {
  std::vector<Value> m;
  m.reserve(ids.size());
  for (uint32_t id : ids) m.push_back(Ref(id));
  return Value::Of(std::move(m));
}
Value Empty() { return Value::Of({}); }
// Fills the place of an attribute that is given no value. The place can't be dropped, since
// attributes are known by their position in the list.
const Value U;

// Takes the rounding noise out of direction components: cos of a quarter turn comes out near 6e-17
// and would be written as such. The limit is coarse enough to flatten real slants too: an angle of
// 0.0008 radians has a sine of 0.0008 and becomes exactly 0.
double Zeroed(double v) { return std::fabs(v) <= 0.001 ? 0.0 : v; }

// One export's model and the instances every builder refers to.
struct Builder {
  step::Model& m;
  const ELK_IfcOptions& opt;
  // Numbers of instances that FixedRecords makes once and the builders refer to again and again.
  // They are 0 until then, so no element may be built before it has run.
  uint32_t dirZ = 0, dirMinusY = 0, dirX = 0, owner = 0, layerSet = 0;
  std::string id;  // the current identifier

  // The values are moved into the instance, never copied: an export makes
  // some ten thousand instances.
  uint32_t New(const char* entity, std::vector<Value>&& attrs) { return m.Create(Entity(entity), std::move(attrs)); }
  // The list Product, Element and Rel fill.
  uint32_t New(const char* entity, std::vector<Value>& attrs) { return New(entity, std::move(attrs)); }
  // The arguments are worked out before the body runs, so nested calls that make points or
  // placements are done with scratch by the time it is cleared here. A list from Product, Element
  // or Rel is taken by the overloads above, which leave its content alone.
  template <class... V>
  uint32_t New(const char* entity, V&&... values) {
    // One list of values for all instances: the model moves them out.
    scratch.clear();
    (scratch.push_back(std::forward<V>(values)), ...);
    return m.Create(Entity(entity), std::move(scratch));
  }
  // The one buffer under New, Product, Element and Rel. A list filled in it lasts until the next
  // instance is made, so points, placements and shapes must be made before Product, Element or Rel
  // is called, and nothing may be made between that call and the New that takes the list. The
  // model moves the content out, which is why the users begin with clear().
  std::vector<Value> scratch;
  // The model's names of the entities, by the builders' own constant texts.
  std::unordered_map<const char*, step::Name> names;
  // The map compares addresses, not letters, so the text must live as long as the Builder, as
  // string literals do. A name built in a temporary buffer could share an address with an earlier
  // one and get that one's entity. The same literal at two addresses merely takes two entries.
  step::Name Entity(const char* entity) {
    auto it = names.find(entity);
    return it != names.end() ? it->second : names.emplace(entity, m.EntityName(entity)).first->second;
  }
  uint32_t Point(double x, double y, double z) { return New("IFCCARTESIANPOINT", Value::Reals({x, y, z})); }
  uint32_t Direction(double x, double y, double z) { return New("IFCDIRECTION", Value::Reals({x, y, z})); }
  uint32_t Context(const std::string& ident) {
    return New("IFCREPRESENTATIONCONTEXT", S(ident), E("DESIGN"), E("PLAN"), I(6));
  }
  uint32_t ShapeRep(uint32_t item, uint32_t context, const char* type) {
    return New("IFCSHAPEREPRESENTATION", L({item}), Ref(context), E(type), U);
  }
  uint32_t ProductShape(const std::string& ident, std::initializer_list<uint32_t> reps) {
    return New("IFCPRODUCTSHAPE", S(ident), L(reps), U);
  }
  uint32_t Axis2D(uint32_t point) { return New("IFCAXIS2PLACEMENT2D", Ref(point), U); }
  uint32_t Axis3D(uint32_t point, uint32_t axis, uint32_t ref) {
    return New("IFCAXIS2PLACEMENT3D", Ref(point), Ref(axis), Ref(ref));
  }
  // relTo is the number of the product the placement is relative to (project, site, building,
  // storey or wall), not the number of that product's own placement.
  uint32_t Local(const std::string& ident, uint32_t relTo, uint32_t placement) {
    return New("IFCLOCALPLACEMENT", S(ident), Ref(relTo), Ref(placement));
  }
  // The callers count on the rectangle running from the corner of its placement, not lying centred
  // on it: columns and walls shift the placement by half the size themselves, to agree with their
  // bounding boxes.
  uint32_t RectProfile(double x, double y) {
    uint32_t p2 = Axis2D(Point(0, 0, 0));
    return New("IFCRECTANGLEPROFILEDEF", Ref(p2), I(1), R(x), R(y));
  }
  uint32_t Solid(double length, uint32_t placement, uint32_t profile) {
    uint32_t seg = New("IFCATTDRIVENEXTRUDEDSEGMENT", R(length), Ref(placement), Ref(profile));
    return New("IFCATTDRIVENEXTRUDEDSOLID", L({seg}));
  }
  // The point is the low corner of the box, not its middle; x, y and z are its sizes from there.
  uint32_t BoxRep(const std::string& ident, double cx, double cy, double x, double y, double z) {
    uint32_t corner = Point(cx, cy, 0);
    uint32_t box = New("IFCBOUNDINGBOX", Ref(corner), R(x), R(y), R(z));
    return ShapeRep(box, Context(ident), "BOUNDINGBOX");
  }
  // The attributes every product starts with, in the builder's one list
  // (filled on, then handed to New).
  std::vector<Value>& Product(const std::string& ident, uint32_t placement, uint32_t shape, Value typeDefs = Empty()) {
    // typeDefs comes in by value, so clearing the shared buffer can't touch it. The nine
    // attributes pushed here are followed by those of the entity itself, which the caller adds
    // before handing the list to New.
    std::vector<Value>& a = scratch;
    a.clear();
    a.push_back(S(ident));
    a.push_back(Ref(owner));
    a.push_back(std::move(typeDefs));
    a.push_back(Empty());
    a.push_back(Empty());
    a.push_back(Ref(placement));
    a.push_back(Ref(shape));
    a.push_back(U);
    a.push_back(U);
    return a;
  }
  // A building element: the product's attributes, PerformedBy, its own.
  template <class... V>
  std::vector<Value>& Element(const std::string& ident, uint32_t placement, uint32_t shape, Value typeDefs,
                              V&&... own) {
    // The extra empty place after the product's nine is what sets building elements apart from
    // storeys and openings, which call Product directly. Pushing it there instead would shift the
    // attributes of those two.
    std::vector<Value>& a = Product(ident, placement, shape, std::move(typeDefs));
    a.push_back(U);
    (a.push_back(std::forward<V>(own)), ...);
    return a;
  }
  // Starts the list of a relation: identifier, owner, an empty list and two flags, with the
  // related instances left to the caller. The flags differ by relation: true and false for
  // containment, both true for voids and fillings, false and a type-dependent one for connections.
  std::vector<Value>& Rel(const std::string& ident, bool f1, bool f2) {
    std::vector<Value>& a = scratch;
    a.clear();
    a.push_back(S(ident));
    a.push_back(Ref(owner));
    a.push_back(Empty());
    a.push_back(B(f1));
    a.push_back(B(f2));
    return a;
  }
  uint32_t Contains(const std::string& ident, uint32_t relating, const std::vector<uint32_t>& related,
                    const char* type) {
    std::vector<Value>& a = Rel(ident, true, false);
    a.push_back(Ref(relating));
    a.push_back(L(related));
    a.push_back(E(type));
    a.push_back(B(true));
    return New("IFCRELCONTAINS", std::move(a));
  }
  // Turns an angle in radians about the vertical into a placement at x, y, z. A quarter turn gives
  // the reference direction (0, 1, 0), as Zeroed clears the remnant of the cosine.
  uint32_t Oriented(double x, double y, double z, double angle) {
    uint32_t dir = Direction(Zeroed(std::cos(angle)), Zeroed(std::sin(angle)), 0);
    return Axis3D(Point(x, y, z), dirZ, dir);
  }
};

}  // namespace

// Pads with spaces up to 20 characters and leaves longer text whole, so 20 is a least length and
// not a limit. "Wall-12" has 7 characters and gets 13 spaces.
std::string ELK_MakeIfcNameText(const std::string& text) {
  std::string s = text;
  if (s.size() < 20) s.resize(20, ' ');
  return s;
}

// A null word counts as empty, so number 5 then gives "-5" before the padding.
std::string ELK_MakeIfcName(const char* word, long number) {
  return ELK_MakeIfcNameText(std::string(word ? word : "") + "-" + std::to_string(number));
}

namespace {

// ---- The builders ----

uint32_t ELK_ExportStorey(Builder& b, uint32_t building) {
  const std::string& id = b.id;
  // The storey's box is a fixed size, not measured from the objects on the plan.
  uint32_t rep = b.BoxRep(id, 0, 0, 10000, 10000, 2500);
  uint32_t shape = b.ProductShape(id, {rep});
  uint32_t place = b.Local(id, building, b.Axis2D(b.Point(0, 0, 0)));
  std::vector<Value>& a = b.Product(id, place, shape);
  a.push_back(E("BUILDINGSTOREY"));
  a.push_back(R(0.0));
  for (int k = 0; k < 3; ++k) a.push_back(U);
  return b.New("IFCBUILDINGSTOREY", std::move(a));
}

uint32_t ELK_ExportGridAxis(Builder& b, uint32_t level, double x1, double y1, double x2, double y2,
                            const std::string& label) {
  uint32_t p1 = b.Point(x1, y1, 0), p2 = b.Point(x2, y2, 0);
  uint32_t line = b.New("IFCPOLYLINE", L({p1, p2}));
  return b.New("IFCGRIDAXIS", S(b.id), Ref(level), S(label), Ref(line), B(true));
}

// cx, cy is the middle of the column and px, py the point it is placed at: a grid crossing when
// constrained, else the middle itself. constraint is read only when constrained is true, so the
// caller may pass 0 otherwise.
uint32_t ELK_ExportColumn(Builder& b, uint32_t storey, uint32_t constraint, bool constrained, double w, double d,
                          double h, double cx, double cy, double px, double py, double z, double angle) {
  const std::string& id = b.id;
  // The body's corner relative to the placement point. With w 600 and the placement at the middle,
  // ox is -300. With cx 5000 and a grid point at px 4900 it is 100 - 300 = -200, so at angle 0 the
  // body still spans 4700 to 5300 although it is placed at 4900.
  const double ox = (cx - px) - w / 2, oy = (cy - py) - d / 2;
  uint32_t boxRep = b.BoxRep(id, ox, oy, w, d, h);
  uint32_t profile = b.RectProfile(w, d);
  uint32_t segPlace = b.Axis3D(b.Point(ox, oy, 0), b.dirZ, b.dirX);
  uint32_t solidRep = b.ShapeRep(b.Solid(h, segPlace, profile), b.Context(id), "STANDARD");
  uint32_t shape = b.ProductShape(id, {boxRep, solidRep});
  uint32_t axis = b.Oriented(px, py, z, angle);
  uint32_t place = constrained ? b.New("IFCCONSTRAINEDPLACEMENT", S(id), Ref(storey), Ref(axis), L({constraint}))
                               : b.Local(id, storey, axis);
  return b.New("IFCCOLUMN", b.Element(id, place, shape, Empty(), E("SIMPLECOLUMN"), U, U));
}

// Walls and beams: the profile stands across the axis and runs along it.
uint32_t ExportLinear(Builder& b, bool wall, uint32_t storey, double length, double t, double height, double x,
                      double y, double z, double angle) {
  const std::string& id = b.id;
  uint32_t boxRep = b.BoxRep(id, 0, -t / 2, length, t, height);
  // The profile's x runs up the height and its y across the thickness. The segment's axis is X and
  // its reference Z, so its own y, the cross product of the two, points to minus Y. Starting at t
  // / 2 the profile therefore covers t / 2 down to -t / 2: for t 200, from 100 to -100, the same
  // band as the box. Changing the sign of the point or one direction alone would move the body out
  // of its box.
  uint32_t profile = b.RectProfile(height, t);
  uint32_t segPlace = b.Axis3D(b.Point(0, t / 2, 0), b.dirX, b.dirZ);
  uint32_t solidRep = b.ShapeRep(b.Solid(length, segPlace, profile), b.Context(id), "STANDARD");
  uint32_t shape = b.ProductShape(id, {boxRep, solidRep});
  if (!wall) {
    uint32_t place = b.Local(id, storey, b.Oriented(x, y, z, angle));
    return b.New("IFCBEAM", b.Element(id, place, shape, Empty(), E("SIMPLEBEAM"), U, U));
  }
  // Walls need this one instance more than beams. It is made ahead of Element, since making it
  // later would overwrite the attribute list in the shared buffer.
  uint32_t usage = b.New("IFCMATERIALLAYERSETUSAGE", Ref(b.layerSet), R(0.0), B(true));
  uint32_t place = b.Local(id, storey, b.Oriented(x, y, z, angle));
  return b.New("IFCWALL", b.Element(id, place, shape, Empty(), E("SOLIDWALL"), Ref(usage), U, U));
}

uint32_t ELK_ExportWall(Builder& b, uint32_t storey, double length, double t, double height, double x, double y,
                        double z, double angle) {
  return ExportLinear(b, true, storey, length, t, height, x, y, z, angle);
}
// Width takes the place of the wall's thickness and depth that of its height.
uint32_t ELK_ExportBeam(Builder& b, uint32_t storey, double length, double width, double depth, double x, double y,
                        double z, double angle) {
  return ExportLinear(b, false, storey, length, width, depth, x, y, z, angle);
}

// Floors, ceilings and roofs: the outline extruded upward by the thickness.
uint32_t ExportPlane(Builder& b, const char* entity, const char* type, bool oneReal, uint32_t storey, double thickness,
                     double base, const std::vector<elk::Pt>& pts) {
  // The outline's points stay at height 0 and base goes into the local placement, so the body
  // rises from base to base + thickness. The outline is in the storey's own coordinates, hence a
  // placement with no shift or turn. oneReal selects the entity whose list ends one empty
  // attribute sooner.
  const std::string& id = b.id;
  std::vector<uint32_t> points;
  for (const elk::Pt& p : pts) points.push_back(b.Point(p.x, p.y, 0));
  uint32_t line = b.New("IFCPOLYLINE", L(points));
  uint32_t profile = b.New("IFCARBITRARYPROFILEDEF", I(1), Ref(line));
  uint32_t segPlace = b.Axis3D(b.Point(0, 0, 0), b.dirZ, b.dirX);
  uint32_t rep = b.ShapeRep(b.Solid(thickness, segPlace, profile), b.Context(id), "STANDARD");
  uint32_t shape = b.ProductShape(id, {rep});
  uint32_t usage = b.New("IFCMATERIALLAYERSETUSAGE", Ref(b.layerSet), R(0.0), B(true));
  uint32_t place = b.Local(id, storey, b.Axis3D(b.Point(0, 0, base), b.dirZ, b.dirX));
  if (oneReal) return b.New(entity, b.Element(id, place, shape, Empty(), E(type), Ref(usage), U));
  return b.New(entity, b.Element(id, place, shape, Empty(), E(type), Ref(usage), U, U));
}

uint32_t OpeningBody(Builder& b, const std::string& id, double w, double e, double h) {
  uint32_t profile = b.RectProfile(w, h);
  // With the option on, the axis is minus Y and the reference X, so the profile's y points up: w
  // runs along the wall, h upward and the extrusion e through the wall. With it off, the profile
  // lies flat in X and Y and e runs up Z.
  uint32_t axis = b.opt.openingZRotation ? b.dirMinusY : b.dirZ;
  uint32_t place = b.Axis3D(b.Point(0, 0, 0), axis, b.dirX);
  uint32_t rep = b.ShapeRep(b.Solid(e, place, profile), b.Context(id), "STANDARD");
  return b.ProductShape(id, {rep});
}

uint32_t OpeningPlacement(Builder& b, const std::string& id, uint32_t wall, double x, double y, double z) {
  // The placement is relative to the wall, so x counts along it from its start. The sign of y goes
  // with the axis chosen in OpeningBody; the two read the same option and must be changed
  // together.
  uint32_t point = b.Point(x, b.opt.openingZRotation ? y : -y, z);
  return b.Local(id, wall, b.Axis3D(point, b.dirZ, b.dirX));
}

uint32_t NewOpening(Builder& b, const std::string& id, uint32_t place, uint32_t shape) {
  std::vector<Value>& a = b.Product(id, place, shape);
  a.push_back(E("OPENING"));
  a.push_back(U);
  return b.New("IFCOPENINGELEMENT", std::move(a));
}

void Voids(Builder& b, const std::string& id, uint32_t wall, uint32_t opening) {
  std::vector<Value>& a = b.Rel(id, true, true);
  // The wall comes first and the opening second; Fills has the opening first and its door or
  // window second. Both ends are plain instance references, so swapping them would raise no error
  // here.
  a.push_back(Ref(wall));
  a.push_back(Ref(opening));
  b.New("IFCRELVOIDSELEMENT", std::move(a));
}

void Fills(Builder& b, const std::string& id, uint32_t opening, uint32_t filling) {
  std::vector<Value>& a = b.Rel(id, true, true);
  a.push_back(Ref(opening));
  a.push_back(Ref(filling));
  b.New("IFCRELFILLSELEMENT", std::move(a));
}

// Makes the door, the opening it stands in and the two relations that tie wall, opening and door
// together. The opening's number goes back through the pointer, which must not be null, so that
// the caller can list it as an element of the storey too.
uint32_t ELK_ExportDoor(Builder& b, int kind, const std::string& id, uint32_t wall, double w, double e, double h,
                        double x, double y, double z, int openDir, int hingeDir, double first, double next,
                        uint32_t* opening) {
  static const char* const kTypes[] = {"SINGLESWING", "SINGLESWING", "DOUBLESWING", "SLIDE", "ROLLUP", "REVOLVING"};
  // Kinds 1 to 5 index the table; anything else falls back to SINGLESWING, so an unknown kind
  // can't read past its end.
  const char* type = kind >= 1 && kind <= 5 ? kTypes[kind] : "SINGLESWING";
  uint32_t place = OpeningPlacement(b, id, wall, x, y, z);
  std::vector<std::pair<const char*, double>> props;
  // Just kinds 1 and 2 carry properties. For the others the list stays empty, no property set or
  // type definition is made, and the door gets an empty list in that place.
  if (kind == 1) props = {{"OpenDir", openDir}, {"HingeDir", hingeDir}};
  if (kind == 2) props = {{"OpenDir", openDir}, {"FirstWidth", first}, {"NextWidth", next}};
  std::vector<uint32_t> made;
  for (const auto& p : props)
    made.push_back(b.New("IFCSIMPLEPROPERTY", S(p.first), Value::TypedValue("IFCPOSITIVELENGTHMEASURE", R(p.second))));
  Value typeDefs = Empty();
  if (!made.empty()) {
    uint32_t pset = b.New("IFCSHAREDPROPERTYSET", S(id), S("Pset_DoorType"), L(made));
    uint32_t def = b.New("IFCPROPERTYTYPEDEF", S(id), Ref(b.owner), S("IfcDoor"), S("IfcDoor"), U, U, E("CROSSDOMAIN"),
                         L({pset}), U);
    typeDefs = L({def});
  }
  // Door and opening have bodies of the same measures but made separately, while they share the
  // one placement. The body must be finished before Element starts its list.
  uint32_t shape = OpeningBody(b, id, w, e, h);
  uint32_t door = b.New("IFCDOOR", b.Element(id, place, shape, std::move(typeDefs), E(type)));
  *opening = NewOpening(b, id, place, OpeningBody(b, id, w, e, h));
  Fills(b, id, *opening, door);
  Voids(b, id, wall, *opening);
  return door;
}

// Goes the same way as the door, but without properties and with one fixed type. Here too the
// opening's number is returned through a pointer that must not be null.
uint32_t ELK_ExportWindow(Builder& b, const std::string& id, uint32_t wall, double w, double e, double h, double x,
                          double y, double z, uint32_t* opening) {
  uint32_t place = OpeningPlacement(b, id, wall, x, y, z);
  uint32_t shape = OpeningBody(b, id, w, e, h);
  uint32_t window = b.New("IFCWINDOW", b.Element(id, place, shape, Empty(), E("FIXEDCASEMENT")));
  *opening = NewOpening(b, id, place, OpeningBody(b, id, w, e, h));
  Fills(b, id, *opening, window);
  Voids(b, id, wall, *opening);
  return window;
}

// A bare opening cuts the wall and has no filling, so there is a voids relation and no fills
// relation.
uint32_t ELK_ExportOpening(Builder& b, const std::string& id, uint32_t wall, double w, double e, double h, double x,
                           double y, double z) {
  const uint32_t place = OpeningPlacement(b, id, wall, x, y, z);
  const uint32_t opening = NewOpening(b, id, place, OpeningBody(b, id, w, e, h));
  Voids(b, id, wall, opening);
  return opening;
}

uint32_t ELK_ExportConnection(Builder& b, uint32_t first, uint32_t second, int type) {
  // Both connection points are at the origin: the relation records that the two elements meet, not
  // where. type has an effect in one place alone, the second flag, which is true for 2 (beams) and
  // false for 0 (walls).
  uint32_t p1 = b.Point(0, 0, 0), p2 = b.Point(0, 0, 0);
  uint32_t geom =
      b.New("IFCPOINTCONNECTIONGEOMETRY", S(b.id), Ref(b.owner), Empty(), Empty(), Empty(), Ref(p1), Ref(p2));
  std::vector<Value>& a = b.Rel(b.id, false, type == 2);
  a.push_back(Ref(geom));
  a.push_back(Ref(first));
  a.push_back(Ref(second));
  return b.New("IFCRELCONNECTSELEMENTS", std::move(a));
}

// ---- The fixed records ----

void FixedRecords(Builder& b, const Organisation& org, uint32_t* project) {
  // These directions come first because the placements of the elements refer to them by number, as
  // products do to owner and walls and slabs to layerSet.
  b.dirZ = b.Direction(0, 0, 1);
  b.dirMinusY = b.Direction(0, -1, 0);
  b.dirX = b.Direction(1, 0, 0);
  uint32_t facet = b.New("IFCNOTATIONFACET", U, U);
  uint32_t notation = b.New("IFCCLASSIFICATIONNOTATION", L({facet}));
  uint32_t cls = b.New("IFCCLASSIFICATION", S("Source"), U, Ref(notation), S("Description"), U);
  uint32_t clsList = b.New("IFCCLASSIFICATIONLIST", L({cls}), I(1));
  uint32_t bricks = b.New("IFCMATERIAL", S("Some bricks"), Ref(clsList));
  uint32_t oak = b.New("IFCMATERIAL", S("Oak"), Ref(clsList));
  uint32_t gold = b.New("IFCMATERIAL", S("Gold"), Ref(clsList));
  uint32_t registry = b.New("IFCPROJECTMATERIALREGISTRY", L({bricks, oak, gold}));
  uint32_t l1 = b.New("IFCMATERIALLAYER", Ref(bricks), R(0.0), R(10.0), I(0));
  uint32_t l2 = b.New("IFCMATERIALLAYER", Ref(oak), R(1.0), R(1.0), I(0));
  uint32_t l3 = b.New("IFCMATERIALLAYER", Ref(gold), R(2.0), R(0.001), I(0));
  // One layer set serves the walls, floors, ceilings and roofs alike; the materials are constants
  // and aren't read from the project.
  b.layerSet = b.New("IFCMATERIALLAYERSET", S("Oak and Gold on Bricks"), L({l1, l2, l3}));
  b.owner = b.New("IFCOWNERHISTORY", I(0), I(0), U, U, U);
  uint32_t address = b.New("IFCADDRESS", S(org.unit), Value::Of({S(org.addressLine)}), S(org.town), S(org.region),
                           S(org.postalCode), S(org.country), Value::Of({S(org.fax)}), Value::Of({S(org.telephone)}),
                           Value::Of({S("")}), U, S(org.webPage), U);
  uint32_t role = b.New("IFCACTORROLE", E("OTHER"), S("Engineer"));
  uint32_t person = b.New("IFCPERSON", S("Tekuma"), S("Rel. 4.0"), U, U, U, L({address}), L({role}));
  uint32_t team = b.New("IFCPROJECTTEAMREGISTRY", L({person}));
  uint32_t app = b.New("IFCREGISTEREDAPPLICATION", S("Tekuma"), S("Tekuma"), Ref(person));
  uint32_t apps = b.New("IFCPROJECTAPPREGISTRY", L({app}));
  uint32_t exps = b.New("IFCDIMENSIONALEXPONENTS", I(0), I(0), I(0), I(0), I(0), I(0), I(0));
  uint32_t named = b.New("IFCNAMEDUNIT", Ref(exps), E("LENGTHUNIT"));
  uint32_t element = b.New("IFCDERIVEDUNITELEMENT", Ref(named), I(0));
  uint32_t derived = b.New("IFCDERIVEDUNIT", L({element}), E("POWERUNIT"));
  uint32_t units = b.New("IFCUNITASSIGNMENT", L({derived}));
  uint32_t placement = b.Axis2D(b.Point(0, 0, 0));
  // The identifier is left standing after the call, and ELK_BuildIfcModel takes the project's
  // identifier from it.
  b.id = ELK_MakeIfcName("Project", 1);
  *project = b.New("IFCPROJECT", S(b.id), Ref(b.owner), Empty(), Empty(), Empty(), Ref(units), Ref(team), Ref(apps), U,
                   Ref(placement), Ref(registry));
}

std::string TimeStamp() {
  // Local time, without a zone mark. localtime_r fills the caller's own tm, so no other use of the
  // C library's shared buffer can change it in between.
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// ---- Walking the project ----

std::vector<LONG> ObjectsOf(elk::TypeEntry type) {
  // The scan's position is kept on the other side of the calls, as the next call takes no
  // argument. Gathering the numbers first means the scan is over before the caller starts reading
  // objects. A scan result of 0 or less gives an empty list, and the caller's loop does nothing.
  std::vector<LONG> out;
  if (CLI_ScanObjectType(1, const_cast<char*>(elk::TypeName(type))) <= 0) return out;
  for (LONG o = CLI_GetObjectNext(); o > 0; o = CLI_GetObjectNext()) out.push_back(o);
  return out;
}

struct Progress {
  unsigned long count = 1;
  // Reports 1 on the first call, then 2 and so on. Loops call it before they test an object, so
  // one that is skipped still moves the bar.
  void Tick() { CLI_SetProgressBarCount(count++); }
};

// The grid points where axes cross, each with the axes through it.
struct GridPoint {
  double x, y;
  // Positions in the list of lines given to Intersections, which the caller uses as positions in
  // its own list of axis instances.
  std::vector<size_t> axes;
  // Rank in the final list; it is renewed when an axis is added, so the values stay unique but
  // have gaps.
  uint64_t order;
};

// Runs over ordered pairs, so a crossing turns up as (i, j) and again as (j, i); the second time
// the axis is already there and nothing changes. With axes 0, 1 and 2 through one point, (0, 1)
// makes the record {0, 1}, (0, 2) adds 2 and the remaining pairs find nothing to add.
std::vector<GridPoint> Intersections(const std::vector<elk::Seg>& lines) {
  std::vector<GridPoint> recs;
  // Points are found through cells of 0.001: a point within 0.001 of
  // another lies in the same or a neighbouring cell.
  std::unordered_map<uint64_t, std::vector<size_t>> cells;
  // The number of the cell that holds a coordinate: 12.3456 gives 12345. The width must not fall
  // below the 0.001 tolerance, or a match could lie beyond the neighbouring cells searched.
  auto cellOf = [](double v) { return static_cast<int64_t>(std::floor(v / 0.001)); };
  // Different cells may come out with the same key and then share a bucket. That does no harm, as
  // the coordinates of the records are compared before one is accepted.
  auto key = [](int64_t cx, int64_t cy) {
    return static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy);
  };
  uint64_t order = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    for (size_t j = 0; j < lines.size(); ++j) {
      if (i == j) continue;
      elk::Pt p;
      if (!elk::IntersectLines(lines[i], lines[j], &p)) continue;
      const int64_t cx = cellOf(p.x), cy = cellOf(p.y);
      size_t found = SIZE_MAX;
      // Looks through the nine cells around the point. The search stops after the first column dx
      // with a match, and among the matches in that column the record with the lowest order is
      // taken.
      for (int64_t dx = -1; dx <= 1 && found == SIZE_MAX; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy) {
          auto it = cells.find(key(cx + dx, cy + dy));
          if (it == cells.end()) continue;
          for (size_t r : it->second)
            if (std::fabs(recs[r].x - p.x) <= 0.001 && std::fabs(recs[r].y - p.y) <= 0.001 &&
                (found == SIZE_MAX || recs[r].order < recs[found].order))
              found = r;
        }
      if (found == SIZE_MAX) {
        cells[key(cx, cy)].push_back(recs.size());
        recs.push_back({p.x, p.y, {i, j}, order++});
      } else if (std::find(recs[found].axes.begin(), recs[found].axes.end(), j) == recs[found].axes.end()) {
        // The record goes to the end of the list with the axis added.
        recs[found].axes.push_back(j);
        recs[found].order = order++;
      }
    }
  // The order values are unique, so the result is definite although std::sort isn't stable.
  // Callers number the crossings and choose among them by this order.
  std::sort(recs.begin(), recs.end(), [](const GridPoint& a, const GridPoint& b) { return a.order < b.order; });
  return recs;
}

}  // namespace

// The steps depend on one another. The fixed records give directions and owner, and the grid gives
// the crossings that columns attach to. Walls must be there before the openings they hold, and
// columns, walls and beams before their connections. The containment relation comes near the end
// because it lists the elements made until then.
void ELK_BuildIfcModel(step::Model& model, const ELK_IfcOptions& opt) {
  model.Clear();
  // Some twenty-five instances an element (a door makes forty): room made
  // once, generously, as room not written to costs nothing.
  model.Reserve(64 + 40 * static_cast<size_t>(std::max<LONG>(CLI_CountObject(), 0)));
  Organisation org;
  step::Header& h = model.header;
  h.description = {"Tkmd IFC-Out"};
  h.name = "Test File";
  h.timeStamp = TimeStamp();
  h.author = {"Tekuma Rel.4.0"};
  h.organization = {org.name};
  h.preprocessorVersion = "PreProc";
  h.originatingSystem = "Tekuma";
  h.authorization = "Rel. 4.0";
  h.schemas = {"IFC151ADDENDUM1"};

  // Filled by position: the five zeros are dirZ to layerSet, followed by id, scratch and names. A
  // field added to Builder has to be added here in the same place.
  Builder b{model, opt, 0, 0, 0, 0, 0, std::string(), {}, {}};
  uint32_t project = 0;
  FixedRecords(b, org, &project);
  // A copy, because b.id changes from here on while the site's outline still goes under the
  // project's identifier.
  const std::string projectId = b.id;

  // Site and building.
  uint32_t building = 0;
  // Kind 12 puts a site between project and building. Without it the building is placed relative
  // to the project and contained in it directly. Of several site objects the first one's outline
  // is used.
  if (opt.Selected(12)) {
    uint32_t siteShape = 0;
    std::vector<LONG> sites = ObjectsOf(elk::kSite);
    if (!sites.empty()) {
      std::vector<uint32_t> pts;
      for (const elk::Pt& p : elk::ReadOutlinePoints(sites[0])) pts.push_back(b.Point(p.x, p.y, 0));
      uint32_t line = b.New("IFCPOLYLINE", L(pts));
      uint32_t ctx = b.Context(projectId);
      uint32_t rep = b.New("IFCSHAPEREPRESENTATION", L({line}), Ref(ctx), E("ADVANCED"), S("SiteBoundary"));
      siteShape = b.ProductShape(projectId, {rep});
    }
    b.id = ELK_MakeIfcName("Site", 1);
    uint32_t place = b.Local(b.id, project, b.Axis2D(b.Point(0, 0, 0)));
    std::vector<Value> a = {S(b.id),
                            Ref(b.owner),
                            Empty(),
                            Empty(),
                            Empty(),
                            Ref(place),
                            Ref(siteShape),
                            U,
                            U,
                            E("BUILDINGSITE"),
                            Value::Of({I(0), I(0), I(0)}),
                            Value::Of({I(0), I(0), I(0)}),
                            R(0.0),
                            U,
                            U};
    uint32_t site = b.New("IFCSITE", std::move(a));
    b.Contains(b.id, project, {site}, "PROJECTCONTAINER");
    b.id = ELK_MakeIfcName("Building", 1);
    uint32_t bplace = b.Local(b.id, site, b.Axis2D(b.Point(0, 0, 0)));
    building = b.New("IFCBUILDING", S(b.id), Ref(b.owner), Empty(), Empty(), Empty(), Ref(bplace), U, U, U,
                     E("BUILDING"), U, U, U);
    b.Contains(b.id, site, {building}, "SITECONTAINER");
  } else {
    b.id = ELK_MakeIfcName("Building", 1);
    uint32_t bplace = b.Local(b.id, project, b.Axis2D(b.Point(0, 0, 0)));
    building = b.New("IFCBUILDING", S(b.id), Ref(b.owner), Empty(), Empty(), Empty(), Ref(bplace), U, U, U,
                     E("BUILDING"), U, U, U);
    b.Contains(b.id, project, {building}, "PROJECTCONTAINER");
  }

  Progress progress;
  CLI_FindObjectFast(nullptr, 0, nullptr, nullptr, 0, nullptr);
  CLI_CreateProgressBar(const_cast<char*>("IFCﾃﾞｰﾀを出力しています..."));
  CLI_SetProgressBarUnit(const_cast<char*>("Objects"));
  CLI_SetProgressBarRange(static_cast<unsigned long>(std::max<LONG>(CLI_CountObject(), 1)));

  // The storey.
  const long n = CLI_GetCurPlan();
  b.id = ELK_MakeIfcName("Kmd", n);
  uint32_t storey = ELK_ExportStorey(b, building);
  // columns runs parallel to columnObjects, as do walls and beams to wallObjects and beamObjects,
  // and wallTable to walls. An entry must be pushed to all lists of its kind or to none, since
  // later steps find an instance by the position of its object.
  std::vector<uint32_t> elements, columns, walls, beams;
  std::vector<LONG> columnObjects, beamObjects, wallObjects;
  std::vector<ELK_WallRecord> wallTable;

  // The grid.
  struct Constraint {
    uint32_t relation;
    double x, y;
  };
  std::vector<Constraint> constraints;
  if (opt.Selected(8)) {
    std::vector<LONG> axes = ObjectsOf(elk::kGridAxis);
    if (!axes.empty()) {
      char word[40];
      std::snprintf(word, sizeof word, "F%ld-Grid", n);
      b.id = ELK_MakeIfcNameText(word);
      uint32_t place = b.Local(b.id, storey, b.Axis2D(b.Point(0, 0, 0)));
      uint32_t grid = b.New("IFCDESIGNGRID", S(b.id), Ref(place));
      std::snprintf(word, sizeof word, "F%ld", n);
      uint32_t level = b.New("IFCGRIDLEVEL", Ref(grid), R(0.0), S(word));
      std::vector<uint32_t> gridAxes;
      std::vector<elk::Seg> lines;
      for (LONG o : axes) {
        progress.Tick();
        std::string label = "noname";
        elk::Seg line;
        // A line that can't be read is left out of gridAxes and lines alike, which keeps their
        // positions equal. The axis numbers in a GridPoint rely on that.
        if (!elk::ReadAxisLine(o, &line, &label)) continue;
        // The object's number keeps axes with the same label apart: object 17 labelled X1 becomes
        // "Axis-17(X1)" before padding.
        b.id = ELK_MakeIfcNameText("Axis-" + std::to_string(o) + "(" + label + ")");
        gridAxes.push_back(ELK_ExportGridAxis(b, level, line.a.x, line.a.y, line.b.x, line.b.y, label));
        lines.push_back(line);
      }
      long k = 1;
      for (const GridPoint& g : Intersections(lines)) {
        b.id = ELK_MakeIfcName("InterSection", k++);
        std::vector<uint32_t> through;
        for (size_t a : g.axes) through.push_back(gridAxes[a]);
        uint32_t point = b.Point(g.x, g.y, 0);
        uint32_t gi = b.New("IFCGRIDINTERSECTION", S(b.id), L(through), Ref(point));
        uint32_t rel = b.New("IFCCONSTRAINTRELINTERSECTION", S(b.id), Ref(gi), L(through), Value::Reals({0, 0}));
        constraints.push_back({rel, g.x, g.y});
      }
    }
  }

  // Columns.
  std::vector<size_t> byX(constraints.size());
  // Positions in constraints, sorted by x for the binary search below. constraints itself keeps
  // its order, because the first crossing in the list wins when several lie in one column.
  for (size_t k = 0; k < byX.size(); ++k) byX[k] = k;
  std::sort(byX.begin(), byX.end(), [&](size_t a, size_t c) { return constraints[a].x < constraints[c].x; });
  for (LONG o : opt.Selected(0) ? ObjectsOf(elk::kSquareColumn) : std::vector<LONG>()) {
    progress.Tick();
    b.id = ELK_MakeIfcName("Column", o);
    elk::ColumnDims d = elk::ReadColumnDims(o);
    elk::Quad q;
    if (!elk::ReadQuadCorners(o, &q)) continue;
    elk::Pt start;
    double angle = 0;
    elk::QuadAxis(d.x, d.y, q, &start, &angle);
    const Constraint* on = nullptr;
    // The first corner is repeated to close the outline for the point test.
    const std::vector<elk::Pt> poly = {q.a, q.b, q.c, q.d, q.a};
    // Only the grid points within the column's box can lie in it; they are
    // tried in the order of the list.
    const double x0 = std::min({q.a.x, q.b.x, q.c.x, q.d.x}) - 0.001,
                 x1 = std::max({q.a.x, q.b.x, q.c.x, q.d.x}) + 0.001;
    const double y0 = std::min({q.a.y, q.b.y, q.c.y, q.d.y}) - 0.001,
                 y1 = std::max({q.a.y, q.b.y, q.c.y, q.d.y}) + 0.001;
    std::vector<size_t> near;
    for (auto it =
             std::lower_bound(byX.begin(), byX.end(), x0, [&](size_t k, double x) { return constraints[k].x < x; });
         it != byX.end() && constraints[*it].x <= x1; ++it)
      if (constraints[*it].y >= y0 && constraints[*it].y <= y1) near.push_back(*it);
    // The search gave the candidates by x; sorting the positions brings back the order of the
    // list, so the loop can stop at the first hit.
    std::sort(near.begin(), near.end());
    for (size_t k : near)
      if (elk::PointInPolygon({constraints[k].x, constraints[k].y}, poly) != 1) {
        on = &constraints[k];
        break;
      }
    // Begins as a corner so that it has a value from the start; the crossing of the diagonals then
    // gives the middle. For corners (0, 0), (600, 0), (600, 600) and (0, 600) that is (300, 300).
    elk::Pt centre = q.a;
    elk::IntersectLines({q.a, q.c}, {q.b, q.d}, &centre);
    // An attached column is placed at the grid point, with the middle passed along as well, so
    // that ELK_ExportColumn can shift the body back to where it stands.
    elk::Pt place = on ? elk::Pt{on->x, on->y} : centre;
    uint32_t col = ELK_ExportColumn(b, storey, on ? on->relation : 0, on != nullptr, d.x, d.y, d.height, centre.x,
                                    centre.y, place.x, place.y, d.base, angle);
    elements.push_back(col);
    columns.push_back(col);
    columnObjects.push_back(o);
  }
  for (LONG o : opt.Selected(0) ? ObjectsOf(elk::kRoundColumn) : std::vector<LONG>()) (void)o, progress.Tick();

  // Beams and walls.
  auto linear = [&](bool wall, elk::TypeEntry type, const char* word) {
    for (LONG o : ObjectsOf(type)) {
      progress.Tick();
      b.id = ELK_MakeIfcName(word, o);
      elk::Quad q;
      if (!elk::ReadQuadCorners(o, &q)) continue;
      elk::WallDims d = elk::ReadWallDims(o, q);
      elk::Pt start;
      double angle = 0;
      elk::QuadAxis(d.length, d.thickness, q, &start, &angle);
      uint32_t e = (wall ? ELK_ExportWall : ELK_ExportBeam)(b, storey, d.length, d.thickness, d.height, start.x,
                                                            start.y, d.base, angle);
      elements.push_back(e);
      (wall ? walls : beams).push_back(e);
      (wall ? wallObjects : beamObjects).push_back(o);
      // Openings are placed by these records, which hold the very start, angle and sizes the wall
      // was exported with. Beams need none, as they host no openings.
      if (wall) wallTable.push_back({o, start.x, start.y, angle, d.length, d.thickness, d.height});
    }
  };
  if (opt.Selected(5)) linear(false, elk::kGirder, "Beam");
  if (opt.Selected(1)) {
    linear(true, elk::kWall, "Wall");
    for (LONG o : ObjectsOf(elk::kPartitionWall)) (void)o, progress.Tick();
  }

  // Floors, ceilings, roofs.
  struct Plane {
    int kind;
    elk::TypeEntry type;
    const char* word;
    const char* entity;
    const char* enumeration;
    // Used twice: it tells ReadPlaneDims how to read the object, and it tells ExportPlane to end
    // the attribute list one place sooner.
    bool ceiling;
  };
  for (const Plane& p : {Plane{2, elk::kFloor, "Floor", "IFCFLOOR", "SOLIDFLOOR", false},
                         Plane{13, elk::kCeilingLine, "Ceil", "IFCCOVERING", "CEILING", true},
                         Plane{6, elk::kRoof, "Roof", "IFCROOFSLAB", "SOLIDSLAB", false}}) {
    if (!opt.Selected(p.kind)) continue;
    for (LONG o : ObjectsOf(p.type)) {
      progress.Tick();
      b.id = ELK_MakeIfcName(p.word, o);
      double thickness = 0, base = 0;
      elk::ReadPlaneDims(o, p.ceiling, &thickness, &base);
      std::vector<elk::Pt> pts = elk::ReadOutlinePoints(o);
      // An object without an outline gives no instance; the test comes before ExportPlane, which
      // would otherwise make a polyline of no points.
      if (pts.empty()) continue;
      elements.push_back(ExportPlane(b, p.entity, p.enumeration, p.ceiling, storey, thickness, base, pts));
    }
  }
  // Bare openings, doors and fixed windows, each in the first wall that
  // holds it (an opening no wall holds has nothing to cut and is left out).
  elk::WallIndex hosts(wallObjects, walls, wallTable);
  // The index is built from the wall lists, so this part has to stay behind the walls. When walls
  // aren't selected the lists are empty and there is none to hold an opening.
  if (opt.Selected(9))
    for (LONG o : ObjectsOf(elk::kOpening)) {
      progress.Tick();
      elk::OpeningPose pose;
      if (!elk::PlaceOpening(6, o, hosts, &pose)) continue;
      elements.push_back(ELK_ExportOpening(b, ELK_MakeIfcName("Opening", o), pose.wall, pose.width, pose.thickness,
                                           pose.height, pose.along, pose.across, pose.sill));
    }

  // kind is what PlaceOpening is asked with; the name, the builder and the door type follow
  // pose.kind, which it gives back. The two need not be equal, so tests after the call should look
  // at the pose.
  auto openings = [&](elk::TypeEntry type, int kind) {
    for (LONG o : ObjectsOf(type)) {
      progress.Tick();
      elk::OpeningPose pose;
      if (!elk::PlaceOpening(kind, o, hosts, &pose)) continue;
      const char* formats[] = {"Door",   "SingleSwing", "DoubleSwing", "Sliding",
                               "Rollup", "Revolving",   "Opening",     "Window"};
      const std::string id = ELK_MakeIfcName(formats[pose.kind >= 1 && pose.kind <= 7 ? pose.kind : 0], o);
      // Receives the number of the opening made along with the door or window. Both are then
      // listed as elements, so that the storey contains them.
      uint32_t second = 0;
      if (pose.kind == 7) {
        elements.push_back(ELK_ExportWindow(b, id, pose.wall, pose.width, pose.thickness, pose.height, pose.along,
                                            pose.across, pose.sill, &second));
      } else {
        elements.push_back(ELK_ExportDoor(b, pose.kind, id, pose.wall, pose.width, pose.thickness, pose.height,
                                          pose.along, pose.across, pose.sill, pose.side, pose.hinge, pose.first,
                                          pose.second, &second));
      }
      elements.push_back(second);
    }
  };
  if (opt.Selected(10)) {
    openings(elk::kSingleSwing, 1);
    openings(elk::kDoubleSwing, 1);
    openings(elk::kSliding, 3);
    openings(elk::kFolding, 1);
    openings(elk::kRevolving, 3);
  }
  if (opt.Selected(11)) openings(elk::kFixedWindow, 7);
  for (LONG o : ObjectsOf(elk::kPart)) (void)o, progress.Tick();

  // Connections of columns with the walls and beams their outline meets.
  auto connect = [&](const std::vector<LONG>& others, const std::vector<uint32_t>& made, int type) {
    // Meeting returns positions in others, which are used as positions in made. The two lists
    // passed in must therefore be parallel, as wallObjects and walls are.
    elk::OutlineIndex index(others);
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::vector<elk::Pt> poly = elk::ReadOutlinePoints(columnObjects[c]);
      for (size_t k : index.Meeting(poly)) ELK_ExportConnection(b, columns[c], made[k], type);
    }
  };
  // Both kinds must be selected, since a connection needs an instance at either end.
  if (opt.Selected(0) && opt.Selected(1)) connect(wallObjects, walls, 0);
  if (opt.Selected(0) && opt.Selected(5)) connect(beamObjects, beams, 2);

  // With no elements there is no such relation, rather than one with an empty list. The storey
  // itself is put into the building below in either case.
  if (!elements.empty()) {
    b.id = ELK_MakeIfcName("ObjectContain", n);
    b.Contains(b.id, storey, elements, "BUILDINGSTOREYCONTAINER");
  }
  CLI_DestroyProgressBar();
  b.id = ELK_MakeIfcName("KmdStoreyContain", 1);
  b.Contains(b.id, building, {storey}, "BUILDINGCONTAINER");
}

namespace {

// The text with its instance lines in the order of their numbers (a number
// given twice: the later line wins), each ended by LF; head and tail as
// they stand. Text already in order, as the writer makes it, is returned
// as it is.
std::string SortedStepText(std::string text) {
  // Head up to the first line that begins with '#', the instance block, the tail.
  size_t first = text.compare(0, 1, "#") == 0 ? 0 : text.find("\n#");
  // With no instance line the whole text counts as head: the check below has nothing to look at
  // and the text is returned unchanged. Otherwise the found position is the LF before the '#',
  // hence the step of one.
  if (first == std::string::npos)
    first = text.size();
  else if (first > 0)
    ++first;
  // In order already when every instance line has a higher number than the
  // one before and ends in one LF: one pass over the lines, nothing kept.
  {
    const char* p = text.data() + first;
    const char* const end = text.data() + text.size();
    // Starting from 0 means that a line numbered 0 counts as out of order. Numbers may have gaps:
    // 1, 2, 4 passes, while 1, 3, 2 ends the check at the third line.
    unsigned long last = 0;
    bool inOrder = true;
    while (inOrder && p < end && *p == '#') {
      unsigned long number = 0;
      for (const char* d = p + 1; d < end && *d >= '0' && *d <= '9'; ++d) number = number * 10 + unsigned(*d - '0');
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t((lf ? lf : end) - p)));
      // A missing LF at the end, a CR or a blank line also sends the text to the slow path, which
      // writes the lines anew with one LF after each.
      inOrder = number > last && lf && !cr && (lf + 1 == end || lf[1] != '\n');
      last = number;
      p = lf ? lf + 1 : end;
    }
    if (inOrder) return text;
  }
  size_t pos = first;
  // The lines by their numbers, as spans of the text.
  std::vector<std::pair<size_t, size_t>> lines;
  while (pos < text.size() && text[pos] == '#') {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    unsigned long number = std::strtoul(text.c_str() + pos + 1, nullptr, 10);
    // Grown by half again at least: a step of a fixed size made the index
    // quadratic in the number of instances.
    if (number >= lines.size()) lines.resize(std::max<size_t>(number + 1000, lines.size() * 3 / 2), {0, 0});
    lines[number] = {pos, end - pos};  // the later of two wins
    pos = end;
    while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
  }
  std::string out = text.substr(0, first);
  out.reserve(text.size() + 16);
  for (const auto& l : lines)
    if (l.second) {
      out.append(text, l.first, l.second);
      out += '\n';
    }
  // The tail starts at the first line that doesn't begin with '#'. Whatever follows is copied as
  // it stands, including later lines that do begin with one.
  out.append(text, pos, std::string::npos);
  return out;
}

bool PutText(std::FILE* f, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// The target's new content, written by `write` beside it and renamed.
bool WriteBeside(const std::function<bool(std::FILE*)>& write, const std::string& windowsTarget, std::string* why) {
  // Adds the system's reason to the text, so it must be called straight after the step that
  // failed, before another call changes errno. why may be null.
  auto fail = [&](const char* what) {
    if (why) *why = windowsTarget + ": " + what + " (" + std::strerror(errno) + ")";
    return false;
  };
  kernel::SaveBeside save(windowsTarget.c_str());
  if (save.TempPath().empty()) return fail("no file can be made beside it");
  std::FILE* f = std::fopen(winpath::LinuxOf(save.TempPath().c_str()).c_str(), "wb");
  if (!f) return fail("the file beside it cannot be opened");
  bool ok = write(f);
  // fclose comes first in the expression so that the file is closed even after a failed write.
  // Buffered data may reach the disk only then, so its result counts as much as that of the
  // writing.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return fail("could not be written whole");
  // Reached only with the new content written and closed, so the target isn't replaced by half a
  // file.
  return save.Commit() || fail("could not be put in place");
}

}  // namespace

// Puts a written STEP file in order by way of memory. The source is read to its end and closed
// before anything is written. On failure it returns false and, if why isn't null, leaves the
// reason there.
bool ELK_SortStepInstances(const std::string& linuxSource, const std::string& windowsTarget, std::string* why) {
  std::string text;
  {
    std::FILE* in = std::fopen(linuxSource.c_str(), "rb");
    bool bad = !in;
    if (in) {
      char chunk[1 << 16];
      for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
      // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so a
      // file cut short by an error isn't taken for a whole one.
      bad = std::ferror(in) != 0;
      std::fclose(in);
    }
    if (bad) {
      if (why) *why = windowsTarget + ": the written model cannot be read back (" + std::strerror(errno) + ")";
      return false;
    }
  }
  const std::string sorted = SortedStepText(std::move(text));
  return WriteBeside([&](std::FILE* f) { return PutText(f, sorted); }, windowsTarget, why);
}

// Returns 0 on success and -1 on failure, after a message box and, where a handler is set, the
// list of messages. A null path is treated as an empty one.
int ELK_ExportIfc(const char* windowsPath, const ELK_IfcOptions& options) {
  step::Model model;
  ELK_BuildIfcModel(model, options);
  // Instances made in ascending order write their lines in order: the
  // text goes straight to the file beside the target, which is renamed.
  // Any other order is put right in memory first.
  std::string why;
  const std::vector<step::Instance>& all = model.Instances();
  // Equal neighbours count as out of order too, since SortedStepText must settle which of the two
  // lines wins. A model without instances counts as ascending.
  const bool ascending =
      std::adjacent_find(all.begin(), all.end(),
                         [](const step::Instance& a, const step::Instance& c) { return a.id >= c.id; }) == all.end();
  // Left empty when the order is right, so the whole text is held in memory only for a model that
  // needs sorting.
  const std::string sorted = ascending ? std::string() : SortedStepText(step::WriteText(model));
  const bool ok = WriteBeside(
      [&](std::FILE* f) {
        if (!ascending) return PutText(f, sorted);
        // Becomes false at the first short write and stays so; the && then keeps later pieces from
        // being written after a gap.
        bool whole = true;
        step::WriteText(model, [&](const char* p, size_t n) { whole = whole && std::fwrite(p, 1, n, f) == n; });
        return whole;
      },
      windowsPath ? windowsPath : "", &why);
  if (!why.empty()) model.Message(why);
  if (ok) return 0;
  // The error list needs at least one line, so a general one is made if neither the model nor the
  // writing left any.
  if (model.messages.empty()) model.Message(std::string(windowsPath ? windowsPath : "") + ": could not be written");
  MessageBoxA(CLI_GetMainWindow(), "IFCﾌｧｲﾙの出力に失敗しました", "Tkmd-IFC", MB_OK);
  if (ELK_ShowIfcErrors) ELK_ShowIfcErrors(model.messages);
  return -1;
}
