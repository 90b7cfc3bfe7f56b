// The IFC import: one plan per storey (and one for a building's own
// objects), eleven layers in each, grid axes and one element object per
// accepted instance with its outline, sizes and heights.
#include "plugins/elemkit/ifc/import.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/planlayer.h"
#include "core/api/primcreate.h"
#include "core/api/shellsvc.h"
#include "core/api/viewcalls.h"
#include "core/api/windows.h"
#include "core/classlib/numtext.h"
#include "platform/base/sjis.h"
#include "platform/kernel/paths.h"
#include "platform/user/msgbox.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/step/step.h"
#include "plugins/elemkit/vrml.h"

// May stay null: ELK_ReadIfcFile then goes on with the default options.
int (*ELK_AskReadOptions)(ELK_IfcReadOptions* options) = nullptr;
// Shown after the full read reports a failure; any answer but IDOK stops the import. Null counts
// as going on.
int (*ELK_ShowIfcErrors)(const std::vector<std::string>& messages) = nullptr;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The values index both kLayerNames and Import::layers_, so names and enumerators must keep the
// same order. kLayers is their count and has to stay last.
enum Layer { kDefault, kAxis, kColumn, kWall, kBeam, kFloor, kCeiling, kRoof, kOpening, kFinish, kSite, kLayers };
const char* const kLayerNames[kLayers] = {"ﾃﾞﾌｫﾙﾄﾚｲﾔ", "通り芯", "柱",   "壁",     "梁",  "床",
                                          "天井",      "屋根",   "開口", "仕上げ", "敷地"};

// Describes what one accepted IFC entity becomes: object type, name prefix, attributes, line look,
// target layer and the way its measures map to sizes.
struct Row {
  const char* entity;
  int kind;  // the kind filter; -1 always passes
  elk::TypeEntry type;
  const char* prefix;
  std::vector<const char*> attrs;  // after "オブジェクト名"
  int sizeAttrs;                   // of those, how many carry flags 1, 1, 0
  short lstyle, colour;
  int hideMine, hidePartner;
  Layer layer;
  int order;  // 0 (X, Y, depth), 1 (depth, Y, X), 2 (X, depth, Y)
};

// Built on the first call and kept unchanged afterwards, since RowOf hands out pointers into it.
// The order of a row's attributes matters: SetDims writes by position, with the object name at 1,
// so the first name listed here is position 2.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    const std::vector<const char*> parts = {"部品名",   "メーカ名", "コメント", "ライブラリパス名", "基準点",
                                            "配置角度", "倍率",     "左右反転", "上下反転"};
    std::vector<Row> r = {
        {"IFCCOLUMN",
         0,
         elk::kSquareColumn,
         "SCOL:",
         {"Ｘ方向寸法", "Ｙ方向寸法", "Ｘ方向寄寸", "Ｙ方向寄寸", "柱符号", "階", "柱高", "接続梁１", "接続梁２",
          "接続梁３", "接続梁４"},
         4,
         3,
         2,
         1,
         1,
         kColumn,
         0},
        {"IFCWALL",
         1,
         elk::kWall,
         "WAL:",
         {"壁厚", "寄寸", "壁符号", "階", "壁高", "端部接続１", "端部接続２", "上部接続"},
         2,
         3,
         3,
         1,
         1,
         kWall,
         1},
        {"IFCBEAM",
         5,
         elk::kGirder,
         "GIR:",
         {"梁巾", "寄寸", "梁符号", "階", "梁高", "端部接続１", "端部接続２", "接続床１", "接続床２"},
         2,
         3,
         5,
         1,
         1,
         kBeam,
         1},
        {"IFCFLOOR",
         2,
         elk::kFloor,
         "SLA:",
         {"床厚", "床符号", "階", "接続梁１", "接続梁２", "接続梁３", "接続梁４"},
         1,
         3,
         6,
         1,
         0,
         kFloor,
         0},
        {"IFCROOFSLAB",
         6,
         elk::kRoof,
         "ROOF:",
         {"屋根厚", "屋根符号", "階", "接続梁１", "接続梁２", "接続梁３", "接続梁４"},
         1,
         3,
         9,
         0,
         0,
         kRoof,
         0},
        {"IFCCOVERING",
         7,
         elk::kFinishLine,
         "FNL:",
         {"仕上げ線タイプ", "部屋名", "階", "材料コード", "下地部位", "下地種類"},
         0,
         3,
         12,
         1,
         0,
         kFinish,
         0},
        {"IFCOPENINGELEMENT", 9, elk::kOpening, "PKAIKOU:", {"開口巾", "シャッター"}, 2, 14, 1, 0, 1, kOpening, 2},
        {"IFCDOOR",
         10,
         elk::kSingleSwing,
         "PKATA:",
         {"開口巾１", "開口巾２", "枠厚", "枠出", "開口部表示タイプ", "シャッター"},
         6,
         3,
         13,
         0,
         1,
         kOpening,
         2},
        {"IFCSITE", 12, elk::kSite, "SITE:", {}, 0, 3, 1, 0, 0, kSite, 0},
    };
    // These entities share one row shape. Kind -1 lets them pass the kind filter, and SetDims
    // returns at once for their type.
    for (const char* e : {"IFCBUILTIN", "IFCDISCRETEELEMENT", "IFCDISTRIBUTIONELEMENT", "IFCELECTRICALAPPLIANCE",
                          "IFCEQUIPMENT", "IFCFIXTURE", "IFCFURNITURE"})
      r.push_back({e, -1, elk::kPart, "PARTS:", parts, 0, 3, 11, 0, 0, kDefault, 0});
    return r;
  }();
  return rows;
}

const Row* RowOf(const std::string& entity) {
  for (const Row& r : Rows())
    if (entity == r.entity) return &r;
  return nullptr;
}

// Decides how far Pose climbs: the first parent whose entity is not listed ends the walk. The list
// therefore also holds entities without a row, such as IFCSPACE.
bool IsProduct(const std::string& e) {
  static const std::unordered_set<std::string> products = {"IFCBUILDINGSTOREY",
                                                           "IFCBUILDING",
                                                           "IFCSITE",
                                                           "IFCWALL",
                                                           "IFCCOLUMN",
                                                           "IFCBEAM",
                                                           "IFCFLOOR",
                                                           "IFCROOFSLAB",
                                                           "IFCCOVERING",
                                                           "IFCDOOR",
                                                           "IFCWINDOW",
                                                           "IFCOPENINGELEMENT",
                                                           "IFCBUILTIN",
                                                           "IFCDISCRETEELEMENT",
                                                           "IFCDISTRIBUTIONELEMENT",
                                                           "IFCELECTRICALAPPLIANCE",
                                                           "IFCEQUIPMENT",
                                                           "IFCFIXTURE",
                                                           "IFCFURNITURE",
                                                           "IFCSPACE"};
  return products.count(e) > 0;
}

struct P2 {
  double x = 0, y = 0;
};

// Unset and missing reals read as 0.
double Real(const step::Value* v) {
  if (!v) return 0;
  const double r = v->AsReal();
  // Infinity and NaN also become 0, so they cannot spread through the coordinate sums.
  return std::isfinite(r) ? r : 0;
}

// A string value's text; an unset or other value gives "".
std::string TextOf(const step::Value* v) {
  return v && v->kind == step::Value::String ? std::string(v->s) : std::string();
}

// One import run over a model. Plan must run before elements or axes are drawn, because it fills
// layers_, which then directs drawing into the newest plan. Model and options are held by
// reference and must outlive the object. The public const methods only read the model, so the
// ELK_Get functions use them without a run.
class Import {
 public:
  Import(step::Model& m, const ELK_IfcReadOptions& o) : m_(m), opt_(o) {}

  int Run(LONG window) {
    window_ = window;
    // Buildings go first, so a site is normally drawn into the plan made last. Sites in a file
    // without buildings share the one plan made for the first of them.
    for (const step::Instance* b : m_.InstancesOf("IFCBUILDING")) Building(*b);
    for (const step::Instance* s : m_.InstancesOf("IFCSITE")) {
      // A site without a building gets a plan of its own.
      if (firstPlan_ < 0) firstPlan_ = Plan(*s);
      Element(*s);
    }
    return 0;
  }
  short FirstPlan() const { return firstPlan_; }

  // The reading operations of placements and points (also used alone).
  void Coords(const step::Instance* point, double out[3]) const {
    out[0] = out[1] = out[2] = 0;
    if (!point) return;
    const step::Value* c = m_.Attr(*point, "Coordinates");
    if (!c) return;
    // Coordinates that are not given stay 0, so a two-dimensional point has z = 0.
    for (size_t k = 0; k < 3 && k < c->items.size(); ++k) out[k] = Real(&c->items[k]);
  }
  // The order in which a 3-D placement maps its axes on the world's.
  void Order(const step::Instance* p, bool swap, int order[3]) const {
    order[0] = 0, order[1] = 1, order[2] = 2;
    double loc[3], ref[3], axis[3];
    Axes(p, loc, ref, axis);
    const double* first = swap ? ref : axis;
    const double* second = swap ? axis : ref;
    auto which = [](const double* v) {
      // The casts cut off fractions, so a tilted direction such as (0.7, 0.7, 0) becomes (0, 0, 0)
      // and gives -1, as does a negative axis. Order then keeps the plain order 0, 1, 2.
      int a = static_cast<int>(v[0]), b = static_cast<int>(v[1]), c = static_cast<int>(v[2]);
      if (a == 0 && b == 0 && c == 1) return 2;
      if (a == 0 && b == 1 && c == 0) return 1;
      if (a == 1 && b == 0 && c == 0) return 0;
      return -1;
    };
    int third = which(first), lead = which(second);
    if (third < 0 || lead < 0) return;
    // Picks the axis that neither lead nor third uses. With Axis (1, 0, 0), RefDirection (0, 1, 0)
    // and no swap, third is 0, lead is 1 and the remaining one is 2, so the order is 1, 2, 0.
    int o1 = lead == 2 ? (third != 0 ? 0 : 1) : lead == 1 ? (third != 0 ? 0 : 2) : (third == 1 ? 2 : 1);
    order[0] = lead, order[1] = o1, order[2] = third;
  }

 private:
  // A missing attribute or an unresolved reference gives null, so callers test the result before
  // following it further.
  const step::Instance* Ref(const step::Value* v) const { return v ? m_.Find(v->AsRef()) : nullptr; }
  const step::Instance* Ref(const step::Instance& i, const char* name) const { return Ref(m_.Attr(i, name)); }
  // Unresolved references are dropped, so the entries can be used without a null test. Anything
  // but a list gives an empty result.
  std::vector<const step::Instance*> List(const step::Instance& i, const char* name) const {
    std::vector<const step::Instance*> out;
    const step::Value* v = m_.Attr(i, name);
    if (v && v->kind == step::Value::List)
      for (const step::Value& x : v->items)
        if (const step::Instance* r = m_.Find(x.AsRef())) out.push_back(r);
    return out;
  }
  std::string Text(const step::Instance& i, const char* name) const { return TextOf(m_.Attr(i, name)); }
  bool Ratios(const step::Instance* dir, double out[3]) const {
    const step::Value* r = dir ? m_.Attr(*dir, "DirectionRatios") : nullptr;
    // On false the output is untouched, which lets Axes keep its default directions. A short list
    // is filled up with 0.
    if (!r || r->items.empty()) return false;
    for (size_t k = 0; k < 3; ++k) out[k] = k < r->items.size() ? Real(&r->items[k]) : 0;
    return true;
  }

 public:
  // Location, reference direction and axis of a placement value.
  void Axes(const step::Instance* p, double loc[3], double ref[3], double axis[3]) const {
    // The defaults describe an unturned placement at the origin: reference along +X, axis along
    // +Z. They remain for a null placement and wherever a direction is missing.
    loc[0] = loc[1] = loc[2] = 0;
    ref[0] = 1, ref[1] = ref[2] = 0;
    axis[0] = axis[1] = 0, axis[2] = 1;
    if (!p) return;
    if (p->entity == "IFCAXIS2PLACEMENT2D") {
      double r[3];
      if (Ratios(Ref(*p, "RefDirection"), r)) ref[0] = r[0], ref[1] = r[1];
      double c[3];
      Coords(Ref(*p, "Location"), c);
      loc[0] = c[0], loc[1] = c[1];
      const step::Instance* pt = Ref(*p, "Location");
      const step::Value* cs = pt ? m_.Attr(*pt, "Coordinates") : nullptr;
      // A 2-D placement may still point to a location with three coordinates. Its z is kept,
      // because Element takes loc[2] as the element's base height.
      if (cs && cs->items.size() == 3) loc[2] = c[2];
    } else if (p->entity == "IFCAXIS2PLACEMENT3D") {
      Ratios(Ref(*p, "Axis"), axis);
      Ratios(Ref(*p, "RefDirection"), ref);
      Coords(Ref(*p, "Location"), loc);
    }
  }
  // A placement's location, a 3-D one read in its axis order.
  void Location(const step::Instance* p, double out[3], bool swap = false) const {
    out[0] = out[1] = out[2] = 0;
    if (!p) return;
    double c[3];
    Coords(Ref(*p, "Location"), c);
    if (p->entity == "IFCAXIS2PLACEMENT2D") {
      out[0] = c[0], out[1] = c[1];
    } else if (p->entity == "IFCAXIS2PLACEMENT3D") {
      int o[3];
      Order(p, swap, o);
      // Here the coordinates are reordered, unlike in Axes: with the order 1, 2, 0 the location
      // (10, 20, 30) is returned as (20, 30, 10).
      out[0] = c[o[0]], out[1] = c[o[1]], out[2] = c[o[2]];
    }
  }

 private:
  static double AngleOf(double x, double y) {
    // A direction too short to have a meaningful angle counts as pointing along +X.
    if (std::fabs(x) < 0.001 && std::fabs(y) < 0.001) return 0;
    double a = std::atan2(y, x);
    return a < 0 ? a + 2 * kPi : a;
  }
  static P2 Rotate(P2 p, P2 c, double a) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)};
  }
  // The point at `along` on the line from p along dir, moved `across` to
  // its left.
  static P2 Offset(P2 p, P2 dir, double along, double across) {
    double len = std::hypot(dir.x, dir.y);
    // The direction is made a unit vector, and a zero one falls back to +X. From (0, 0) along (0,
    // 2) with 100 along and 50 across, the result is (-50, 100).
    P2 u = len > 0 ? P2{dir.x / len, dir.y / len} : P2{1, 0};
    if (std::fabs(across) <= 0.001) across = 0;
    return {p.x + u.x * along - u.y * across, p.y + u.y * along + u.x * across};
  }
  double LayerOffset(const step::Instance& e) const {
    const step::Instance* usage = Ref(e, "MaterialLayerSetUsage");
    // Without a layer set usage the offset is 0, so the element stays where its placement puts it.
    return usage ? Real(m_.Attr(*usage, "OffsetFromReferenceLine")) : 0;
  }

 public:
  // The element's position and direction in the project, its parents'
  // placements walked up to the first that is not a product.
  void Pose(const step::Instance* placement, P2* p, P2* dir) const {
    // The point starts in the coordinates of the nearest parent, and each step carries it one
    // level up: shifted by the parent's location, then turned about it. A point (1000, 0) in a
    // storey at (5000, 0) turned by 90 degrees becomes (5000, 1000). The angles add up along the
    // way, and dir comes back as a unit vector.
    double a = AngleOf(dir->x, dir->y);
    const step::Instance* r = placement ? Ref(*placement, "PlacementRelTo") : nullptr;
    // The limit of 64 levels ends the walk when placements refer back to each other.
    for (int guard = 0; r && IsProduct(r->entity) && guard < 64; ++guard) {
      const step::Instance* own = Ref(*r, "LocalPlacement");
      double loc[3], ref[3], axis[3];
      Axes(own ? Ref(*own, "RelativePlacement") : nullptr, loc, ref, axis);
      const double ai = AngleOf(ref[0], ref[1]);
      a += ai;
      const P2 l{loc[0], loc[1]};
      *p = Rotate({loc[0] + p->x, loc[1] + p->y}, l, ai);
      // The parent's own profile or layer offset is applied in its turn, before the next level
      // rotates the point again.
      Shift(*r, l, p);
      r = own ? Ref(*own, "PlacementRelTo") : nullptr;
    }
    *dir = {std::cos(a), std::sin(a)};
  }

 private:
  // Moves a child's point by the offset at which its parent's body lies. The first rectangular
  // profile of a STANDARD representation decides and ends the search; without one the point stays
  // where it is.
  void Shift(const step::Instance& r, P2 l, P2* p) const {
    const step::Instance* shape = Ref(r, "ProductShape");
    if (!shape) return;
    for (const step::Instance* rep : List(*shape, "Representations")) {
      const step::Value* t = m_.Attr(*rep, "RepresentationType");
      if (!t || t->s != "STANDARD") continue;
      for (const step::Instance* item : List(*rep, "Items")) {
        if (item->entity != "IFCATTDRIVENEXTRUDEDSOLID") continue;
        for (const step::Instance* seg : List(*item, "Segments")) {
          const step::Instance* prof = Ref(*seg, "SweptArea");
          if (!prof || prof->entity != "IFCRECTANGLEPROFILEDEF") continue;
          // For a beam both stay 0, so its children are not moved.
          double along = 0, across = 0;
          // A layered kind is shifted across by its layers' offset, unless
          // the profile's own axis was asked for.
          if (r.entity == "IFCBEAM") {
          } else if (opt_.profileAxis == 0 && (r.entity == "IFCWALL" || r.entity == "IFCFLOOR" ||
                                               r.entity == "IFCROOFSLAB" || r.entity == "IFCCOVERING")) {
            across = LayerOffset(r);
          } else {
            // Other parents, and layered ones when the profile's axis is asked for, take both
            // offsets from the profile's position.
            double loc[3];
            Location(Ref(*prof, "Position"), loc);
            along = loc[0], across = loc[1];
          }
          // 1000 beyond P on the side away from L.
          double dx = l.x - p->x, dy = l.y - p->y, len = std::hypot(dx, dy);
          // The direction runs from L through P, so a positive offset pushes P further out: L (0,
          // 0), P (300, 0) and 50 along give (350, 0). If both coincide, +X is used.
          P2 dir = len > 0 ? P2{-dx / len, -dy / len} : P2{1, 0};
          *p = Offset(*p, dir, along, across);
          return;
        }
      }
    }
  }

  short Plan(const step::Instance& i) {
    CLI_SetCurProject(window_);
    // The instance number is appended so that plans with equal or empty ProjectId texts stay
    // distinguishable.
    std::string name = Text(i, "ProjectId") + "(" + std::to_string(i.id) + ")";
    CLI_PlanStruct plan{};
    sjis::CopyBounded(plan.Name, sizeof plan.Name, name.c_str());
    short id = ELK_InsertPlan(plan.Name, "", "");
    // Overwrites the indices of the previous plan, so everything drawn from here on goes into the
    // new one.
    for (int k = 0; k < kLayers; ++k) layers_[k] = ELK_InsertLayer(id, kLayerNames[k], "");
    CLI_SetDrawLayer(layers_[kDefault]);
    // Done once per run, after the first plan has its layers and a draw layer is set.
    if (!starter_) {
      CLI_InsertObject(0);
      starter_ = true;
    }
    CLI_SetEditFlag(1);
    return id;
  }

  void Building(const step::Instance& b) {
    // The first pass counts what the second will report as progress: a storey counts by its
    // contents, any other object as one. Both passes follow the same relations, so the two figures
    // agree.
    unsigned long total = 0;
    for (uint32_t rel : m_.Contains(b.id))
      for (const step::Instance* o : List(*m_.Find(rel), "RelatedObjects")) {
        if (o->entity != "IFCBUILDINGSTOREY") {
          ++total;
          continue;
        }
        for (uint32_t r2 : m_.Contains(o->id)) total += List(*m_.Find(r2), "RelatedObjects").size();
      }
    CLI_CreateProgressBar(const_cast<char*>("IFCﾃﾞｰﾀを読み込んでいます..."));
    CLI_SetProgressBarUnit(const_cast<char*>("Objects"));
    // The range is at least 1, so a building without objects does not give the bar an empty range.
    CLI_SetProgressBarRange(std::max<unsigned long>(total, 1));
    unsigned long count = 0;
    bool own = false;
    for (uint32_t rel : m_.Contains(b.id))
      for (const step::Instance* o : List(*m_.Find(rel), "RelatedObjects")) {
        if (o->entity == "IFCBUILDINGSTOREY") {
          short plan = Plan(*o);
          if (firstPlan_ < 0) firstPlan_ = plan;
          // The grid goes in right after the storey's plan is made. Element chooses its own layer
          // each time, so the axis layer left set here does not affect it.
          Axes(*o);
          for (uint32_t r2 : m_.Contains(o->id))
            for (const step::Instance* e : List(*m_.Find(r2), "RelatedObjects")) {
              Element(*e);
              CLI_SetProgressBarCount(++count);
            }
          continue;
        }
        // The building's own plan is made when its first direct object turns up; a building that
        // holds only storeys gets none.
        if (!own) {
          short plan = Plan(b);
          if (firstPlan_ < 0) firstPlan_ = plan;
          own = true;
        }
        Element(*o);
        CLI_SetProgressBarCount(++count);
      }
    CLI_DestroyProgressBar();
  }

  void Axes(const step::Instance& storey) {
    CLI_SetDrawLayer(layers_[kAxis]);
    for (const step::Instance* axis : m_.InstancesOf("IFCGRIDAXIS")) {
      const step::Instance* level = Ref(*axis, "PartOfGridLevel");
      const step::Instance* grid = level ? Ref(*level, "PartOfDesignGrid") : nullptr;
      const step::Instance* place = grid ? Ref(*grid, "LocalPlacement") : nullptr;
      const step::Instance* rel = place ? Ref(*place, "PlacementRelTo") : nullptr;
      // An axis whose grid is placed relative to another parent is skipped. If the chain up to
      // that parent is incomplete, rel is null and the axis is drawn in each storey.
      if (rel && rel->id != storey.id) continue;
      const std::string tag = Text(*axis, "AxisTag");
      std::vector<CLI_ObjectTypeAttrTag> sys = {Attr(elk::kObjectNameAttr, "AXIS:", 1, 1, 1),
                                                Attr("通り符号", tag, 1, 1, 0), Attr("通り芯方向", "", 1, 1, 0)};
      LONG o = Start(elk::kGridAxis, sys, *axis);
      if (o < 0) continue;
      const step::Instance* curve = Ref(*axis, "AxisCurve");
      if (curve && curve->entity == "IFCPOLYLINE") {
        std::vector<const step::Instance*> pts = List(*curve, "Points");
        // The axis line runs through the first two points of the polyline; further points are not
        // used. Without two points the object is still closed below, with its attributes but no
        // line.
        if (pts.size() >= 2) {
          double a[3], b[3];
          Coords(pts[0], a);
          Coords(pts[1], b);
          Style(CLI_CreatePrimLine(a[0], a[1], b[0], b[1], 0, 0), 6, 4, 0, 0);
        }
      }
      CLI_CreateObjectEnd();
    }
  }

  static CLI_ObjectTypeAttrTag Attr(const char* name, const std::string& value, int f1, int f2, int f3) {
    CLI_ObjectTypeAttrTag a{};
    // Name and value are cut to the size of their fields, in a way that respects Shift-JIS
    // characters.
    sjis::CopyBounded(a.Name, sizeof a.Name, name);
    sjis::CopyBounded(a.Value, sizeof a.Value, value.c_str());
    a.CopyFlag = f1, a.MaskFlag = f2, a.SeqFlag = f3;
    return a;
  }
  LONG Start(elk::TypeEntry type, std::vector<CLI_ObjectTypeAttrTag> sys, const step::Instance& i) {
    // Both IFC attributes are appended at the end, so the positions SetDims writes to do not move.
    // The second reads, for example, "IFCWALL [#12]". A caller that gets a valid object must
    // finish it with CLI_CreateObjectEnd.
    sys.push_back(Attr(elk::kIfcProjectIdAttr, Text(i, "ProjectId"), 1, 1, 0));
    sys.push_back(Attr(elk::kIfcInstanceAttr, i.entity.str() + " [#" + std::to_string(i.id) + "]", 1, 1, 0));
    return CLI_CreateObjectStart(const_cast<char*>(elk::TypeName(type)), static_cast<int>(sys.size()), 0, sys.data(),
                                 nullptr);
  }
  static void Style(LONG prim, short lstyle, short colour, int mine, int partner) {
    // Makes the prim current first, since the calls below take no prim number. A prim that could
    // not be created is skipped.
    if (prim < 0 || CLI_SetCurPrim(prim) != 0) return;
    CLI_SetLStyle(lstyle);
    CLI_SetColor(colour);
    CLI_SetFont(0);
    CLI_SetPattern(0);
    CLI_SetHideMyself(mine);
    CLI_SetHidePartner(partner);
  }
  LONG Build(const Row& row, const step::Instance& i) {
    std::vector<CLI_ObjectTypeAttrTag> sys = {Attr(elk::kObjectNameAttr, row.prefix, 1, 1, 1)};
    // The first sizeAttrs attributes get the flags 1, 1, 0 and the rest 1, 0, 0. The values stay
    // empty until SetDims fills in the sizes.
    for (size_t k = 0; k < row.attrs.size(); ++k)
      sys.push_back(Attr(row.attrs[k], "", 1, static_cast<int>(k) < row.sizeAttrs ? 1 : 0, 0));
    return Start(row.type, sys, i);
  }
  // The sizes and heights an element object takes from its measures.
  void SetDims(const Row& row, LONG o, double d1, double d2, double d3, double d4) {
    // d1 and d2 are the sizes in plan, d3 is the vertical size and d4 the base height. Parts carry
    // no size attributes, so nothing is written for them.
    if (row.type == elk::kPart) return;
    int count = 0;
    CLI_ObjectTypeAttrTag* got = nullptr;
    if (CLI_GetObjectSystemAttr(o, &count, &got) == 0 && got) {
      // The values are changed in a copy of the array and written back in one call.
      std::vector<CLI_ObjectTypeAttrTag> attrs(got, got + count);
      auto set = [&](int pos, double v) {
        // Positions count from 1, as in the attribute list, and one beyond the list is ignored.
        if (pos >= 1 && pos <= count) sjis::CopyBounded(attrs[pos - 1].Value, sizeof attrs[pos - 1].Value, strd(v, 0));
      };
      const std::string e = row.entity;
      // The positions match those the export reads: ReadColumnDims takes the second and third
      // attribute as X and Y, ReadWallDims the second as thickness. The offsets beside them are
      // set to 0.
      if (e == "IFCCOLUMN") set(2, d1), set(3, d2), set(4, 0), set(5, 0);
      if (e == "IFCWALL" || e == "IFCBEAM") set(2, d2), set(3, 0);
      if (e == "IFCFLOOR" || e == "IFCROOFSLAB") set(2, d3);
      if (e == "IFCOPENINGELEMENT" || e == "IFCDOOR") set(2, d1);
      CLI_SetObjectSystemAttr(o, count, attrs.data());
    }
    const std::string e = row.entity;
    // Openings store the sill as second value and the height as third, which is how
    // ReadOpeningDims takes them back. Other kinds store height and base first.
    if (e == "IFCOPENINGELEMENT" || e == "IFCDOOR")
      ELK_WriteVrmlAttr(o, 5000, d4, d3, 0, 0, 4);
    else
      ELK_WriteVrmlAttr(o, d3, d4, 0, 0, 0, row.kind < 0 ? 0 : (e == "IFCSITE" ? 12 : row.kind));
  }
  LONG Rect(const Row& row, P2 corner, P2 dir, double d1, double d2) {
    // The rectangle is given by two opposite corners and its turn in degrees: the far corner lies
    // d1 along the direction and d2 to its left. For the direction (0, 1) the angle is 90.
    P2 far = Offset(corner, dir, d1, d2);
    const double angle = AngleOf(dir.x, dir.y) / 6.283185307 * 360;
    LONG prim = CLI_CreatePrimRect(corner.x, corner.y, far.x, far.y, angle, 0, 0);
    Style(prim, row.lstyle, row.colour, row.hideMine, row.hidePartner);
    return prim;
  }

  // The points of a profile's curve, turned about the origin and moved there.
  void Curve(const step::Instance* c, P2 origin, double angle, std::vector<P2>& out, int depth) const {
    // The depth limit ends the recursion when composite curves contain each other. Curve kinds not
    // handled below add no points, so a mixed outline keeps the points of its polylines.
    if (!c || depth > 16) return;
    if (c->entity == "IFCPOLYLINE") {
      for (const step::Instance* pt : List(*c, "Points")) {
        double v[3];
        Coords(pt, v);
        // Each point is moved to the origin before it is turned about it, so the profile's own (0,
        // 0) lands exactly on the origin.
        out.push_back(Rotate({origin.x + v[0], origin.y + v[1]}, origin, angle));
      }
    } else if (c->entity == "IFCCOMPOSITECURVE" || c->entity == "IFC2DCOMPOSITECURVE") {
      for (const step::Instance* seg : List(*c, "Segments"))
        Curve(Ref(*seg, "ParentCurve"), origin, angle, out, depth + 1);
    }
  }

  void Standard(const Row& row, const step::Instance& e, const step::Instance& rep, P2 origin, P2 dir, double d4) {
    // The segments of one representation go into a single object. Its sizes are those of the last
    // usable segment, because d is overwritten each time.
    LONG o = Build(row, e);
    if (o < 0) return;
    double d[3] = {0, 0, 0};
    const bool linear = row.order == 1;
    for (const step::Instance* item : List(rep, "Items")) {
      if (item->entity != "IFCATTDRIVENEXTRUDEDSOLID") continue;
      for (const step::Instance* seg : List(*item, "Segments")) {
        double loc[3];
        Location(Ref(*seg, "Position"), loc);
        // Walls and beams are swept along their length, and their segment position is taken with
        // the opposite sign.
        double along = linear ? -loc[0] : loc[0], across = linear ? -loc[1] : loc[1];
        const step::Instance* prof = Ref(*seg, "SweptArea");
        if (!prof) continue;
        const double depth = Real(m_.Attr(*seg, "Depth"));
        if (prof->entity == "IFCARBITRARYPROFILEDEF") {
          std::vector<P2> pts;
          Curve(Ref(*prof, "OuterCurve"), origin, AngleOf(dir.x, dir.y), pts, 0);
          // Leaving before a prim is inserted avoids an empty one and guarantees that pts[0]
          // exists below.
          if (pts.empty()) continue;
          LONG prim = CLI_InsertPrim();
          Style(prim, row.lstyle, row.colour, row.hideMine, row.hidePartner);
          CLI_DrawMove(pts[0].x, pts[0].y);
          for (size_t k = 1; k < pts.size(); ++k) CLI_DrawLine(pts[k].x, pts[k].y);
          // A free outline has no plan sizes of its own, so the depth alone is recorded, as the
          // height or thickness.
          d[2] = depth;
        } else if (prof->entity == "IFCRECTANGLEPROFILEDEF") {
          if (!linear) {
            double p[3];
            Location(Ref(*prof, "Position"), p);
            along += p[0], across += p[1];
          }
          const double x = Real(m_.Attr(*prof, "XDim")), y = Real(m_.Attr(*prof, "YDim"));
          // Sorts the measures into plan length, plan width and vertical size. A wall with XDim
          // 2700, YDim 150 and Depth 4000 becomes 4000, 150, 2700; a door with 900, 2000 and 150
          // becomes 900, 150, 2000; a column keeps X, Y, depth.
          if (row.order == 0) d[0] = x, d[1] = y, d[2] = depth;
          if (row.order == 1) d[0] = depth, d[1] = y, d[2] = x;
          if (row.order == 2) d[0] = x, d[1] = depth, d[2] = y;
          Rect(row, Offset(origin, dir, along, across), dir, d[0], d[1]);
        }
      }
    }
    // The sizes are written while the object is still open, before CLI_CreateObjectEnd; the
    // bounding box path in Element keeps the same order.
    SetDims(row, o, d[0], d[1], d[2], d4);
    CLI_CreateObjectEnd();
  }

  void Element(const step::Instance& e) {
    const Row* row = RowOf(e.entity);
    if (e.entity == "IFCWINDOW") return;  // accepted, nothing to make of it
    // Returning here also skips the openings of a deselected wall, as they are followed at the end
    // of this method.
    if (!row || (row->kind >= 0 && !opt_.Selected(row->kind))) return;
    // An opening can be reached both through its container and through its wall. The first visit
    // records it and later ones return. The kind filter comes before, so a deselected opening is
    // not recorded.
    if (e.entity == "IFCOPENINGELEMENT" && !opened_.insert(e.id).second) return;
    CLI_SetDrawLayer(layers_[row->layer]);
    const step::Instance* placement = Ref(e, "LocalPlacement");
    double loc[3], ref[3], axis[3];
    Axes(placement ? Ref(*placement, "RelativePlacement") : nullptr, loc, ref, axis);
    // The base height is the element's own z relative to its parent; Pose carries x and y upwards
    // but no heights.
    const double d4 = loc[2];
    P2 origin{loc[0], loc[1]}, dir{ref[0], ref[1]};
    // Must come before the layer offset below, which is applied along the final direction.
    Pose(placement, &origin, &dir);
    if (e.entity == "IFCWALL" || e.entity == "IFCFLOOR" || e.entity == "IFCROOFSLAB" || e.entity == "IFCCOVERING")
      origin = Offset(origin, dir, 0, LayerOffset(e));
    // A box is remembered and drawn after the loop, so a STANDARD shape takes precedence in
    // whichever order the representations are listed.
    bool boxSeen = false, drawn = false;
    double corner[2] = {0, 0}, box[3] = {0, 0, 0};
    const step::Instance* shape = Ref(e, "ProductShape");
    for (const step::Instance* rep : shape ? List(*shape, "Representations") : std::vector<const step::Instance*>()) {
      const step::Value* t = m_.Attr(*rep, "RepresentationType");
      // A representation without a type is treated as a bounding box.
      const std::string type = t && !t->IsUnset() ? std::string(t->s) : std::string("BOUNDINGBOX");
      if (type == "BOUNDINGBOX") {
        for (const step::Instance* item : List(*rep, "Items")) {
          if (item->entity != "IFCBOUNDINGBOX") continue;
          double c[3];
          Coords(Ref(*item, "Corner"), c);
          corner[0] = c[0], corner[1] = c[1];
          box[0] = Real(m_.Attr(*item, "XDim")), box[1] = Real(m_.Attr(*item, "YDim"));
          box[2] = Real(m_.Attr(*item, "ZDim"));
          boxSeen = true;
        }
      } else if (type == "STANDARD") {
        Standard(*row, e, *rep, origin, dir, d4);
        drawn = true;
      }
    }
    if (boxSeen && !drawn) {
      LONG o = Build(*row, e);
      if (o >= 0) {
        // The box corner is given in the element's own axes, hence the offset along and across its
        // direction.
        Rect(*row, Offset(origin, dir, corner[0], corner[1]), dir, box[0], box[1]);
        SetDims(*row, o, box[0], box[1], box[2], d4);
        CLI_CreateObjectEnd();
      }
    }
    // Only openings are followed: they are imported once, so a file whose
    // voids lead back to a wall cannot send the walk round in circles.
    if (e.entity == "IFCWALL")
      for (uint32_t v : m_.HasOpenings(e.id))
        if (const step::Instance* opening = Ref(*m_.Find(v), "RelatedOpeningElement"))
          if (opening->entity == "IFCOPENINGELEMENT") Element(*opening);
  }

  step::Model& m_;
  const ELK_IfcReadOptions& opt_;
  LONG window_ = 0;
  short firstPlan_ = -1;
  // Indices of the layers in the plan made last, addressed by Layer.
  LONG layers_[kLayers] = {};
  bool starter_ = false;
  // Numbers of the openings already handled, kept for the whole run and not per plan.
  std::unordered_set<uint32_t> opened_;
};

std::string BaseName(const char* path) {
  std::string p = path ? path : "";
  // The search knows Shift-JIS because the second byte of a character can equal a backslash, and a
  // plain byte search would cut the name there. "C:\work\plan.ifc" gives "plan", and "a.b.ifc"
  // gives "a.b".
  const char* slash = sjis::FindLastChar(p.c_str(), '\\');
  std::string name = slash ? std::string(slash + 1) : p;
  const char* dot = sjis::FindLastChar(name.c_str(), '.');
  return dot ? name.substr(0, static_cast<size_t>(dot - name.c_str())) : name;
}

}  // namespace

namespace {
// The reading operations alone: a reader over the model, with the options
// they depend on.
const ELK_IfcReadOptions kNoOptions;
// The default argument is a named object, not a temporary, because Import keeps a reference to its
// options. The const_cast serves the constructor; the calls made through this reader are const
// methods.
Import ReaderOf(const step::Model& model, const ELK_IfcReadOptions& options = kNoOptions) {
  return Import(const_cast<step::Model&>(model), options);
}

void PlacementLocation(const step::Model& model, uint32_t placement, bool swap, double* x, double* y, double* z) {
  double loc[3];
  ReaderOf(model).Location(model.Find(placement), loc, swap);
  *x = loc[0], *y = loc[1], *z = loc[2];
}
}  // namespace

void ELK_GetAxisOrder(const step::Model& model, uint32_t placement, bool swap, int order[3]) {
  ReaderOf(model).Order(model.Find(placement), swap, order);
}

void ELK_GetPointCoords(const step::Model& model, uint32_t point, double* x, double* y, double* z) {
  double c[3];
  ReaderOf(model).Coords(model.Find(point), c);
  *x = c[0], *y = c[1], *z = c[2];
}

const char* ELK_GetIfcText(const step::Value* value) {
  // The text lives in one static buffer, so the next call overwrites it; copy it if it is needed
  // longer. Longer texts are cut to fit.
  static char text[256];
  sjis::CopyBounded(text, sizeof text, TextOf(value).c_str());
  return text;
}

void ELK_GetPlacementAxes(const step::Model& model, uint32_t placement, double* x, double* y, double* z, double ref[3],
                          double axis[3]) {
  double loc[3];
  ReaderOf(model).Axes(model.Find(placement), loc, ref, axis);
  *x = loc[0], *y = loc[1], *z = loc[2];
}

void ELK_GetPlacementLocation(const step::Model& model, uint32_t placement, double* x, double* y, double* z) {
  PlacementLocation(model, placement, false, x, y, z);
}

void ELK_GetPlacementLocationSwapped(const step::Model& model, uint32_t placement, double* x, double* y, double* z) {
  PlacementLocation(model, placement, true, x, y, z);
}

int ELK_GetElementPose(const step::Model& model, uint32_t localPlacement, int profileAxis, double* x, double* y,
                       double dir[2]) {
  ELK_IfcReadOptions options;
  // This is the one option the pose depends on, through Shift.
  options.profileAxis = profileAxis;
  // Position and direction are both input and output: the caller passes them relative to the
  // direct parent and gets them back in project coordinates.
  P2 p{*x, *y}, d{dir[0], dir[1]};
  ReaderOf(model, options).Pose(model.Find(localPlacement), &p, &d);
  *x = p.x, *y = p.y, dir[0] = d.x, dir[1] = d.y;
  return 0;
}

short ELK_InsertPlan(const char* name, const char* text1, const char* text2) {
  CLI_PlanStruct plan{};
  sjis::CopyBounded(plan.Name, sizeof plan.Name, name);
  sjis::CopyBounded(plan.Comment, sizeof plan.Comment, text1);
  sjis::CopyBounded(plan.Date, sizeof plan.Date, text2);
  short id = CLI_InsertPlan(&plan, -1);
  // The new plan becomes the current one before its number is returned.
  CLI_SetCurPlan(id);
  return id;
}

LONG ELK_InsertLayer(short plan, const char* name, const char* text2) {
  CLI_LayerStruct layer{};
  sjis::CopyBounded(layer.Name, sizeof layer.Name, name);
  sjis::CopyBounded(layer.Comment, sizeof layer.Comment, text2);
  layer.Mode = 2;
  LONG id = CLI_InsertLayer(plan, &layer);
  // Callers get the layer's index, not the id CLI_InsertLayer returned; Import stores it and
  // passes it to CLI_SetDrawLayer.
  LONG idx = CLI_GetLayerIdx(id);
  // The new layer is addressed as the last of the plan, count - 1.
  CLI_SetLayerMode(plan, CLI_CountLayer(plan) - 1, static_cast<char>(2));
  CLI_SetCurLayer(static_cast<short>(idx));
  return idx;
}

int ELK_ReadIfcFile(char* path, LONG, LONG window, int mode) {
  step::Model model;
  ELK_LoadVrmlDefaults();
  const std::string linux = winpath::LinuxOf(path ? path : "");
  // This first read serves the schema test, so a file of another kind is refused before the
  // options are asked for. The second read below loads the model that is imported.
  if (!step::ReadFile(model, linux, true)) return -1;
  if (!model.HasSchema("IFC151ADDENDUM1")) {
    MessageBoxA(CLI_GetMainWindow(), "指定されたﾌｧｲﾙはIFC(R1.5.1)ﾌｧｲﾙではありません", "Tkmd-IFC", MB_OK);
    return -1;
  }
  ELK_IfcReadOptions options;
  // Mode 3 runs without dialogs: neither the options nor the messages are shown.
  if (mode != 3 && ELK_AskReadOptions && ELK_AskReadOptions(&options) != IDOK) return -1;
  // A failed full read does not by itself end the import. What could be read is used unless the
  // user declines in the message window.
  if (!step::ReadFile(model, linux, false)) {
    if (options.logWindow && mode != 3 && ELK_ShowIfcErrors && ELK_ShowIfcErrors(model.messages) != IDOK) return -1;
    model.messages.clear();
  }
  int result = 0;
  LONG target = window;
  // Without an active window, or with project 0 chosen, the given window's project takes the
  // file's name and a drawing set-up, and 0 is returned. Otherwise the plans are added to the
  // active project and the result is 1.
  if (CLI_ActiveWindow() == -1 || options.project == 0) {
    CLI_SetCurProject(window);
    std::string name = BaseName(path);
    CLI_SetProjectName(&name[0]);
    CLI_SetDrawing(8, 297, 210, 2, 100);
  } else {
    result = 1;
    target = CLI_ActiveWindow();
    CLI_SetCurProject(target);
  }
  // Painting is masked during the run and released before the final repaint, so both calls must
  // stay paired.
  CLI_MaskPaint(1);
  Import run(model, options);
  run.Run(target);
  CLI_MaskPaint(0);
  CLI_SetCurProject(target);
  // Each Plan call switched the current plan, so the first one made is selected again; -1 means no
  // plan was created.
  if (run.FirstPlan() >= 0) CLI_SetCurPlan(run.FirstPlan());
  CLI_PaintAll();
  CLI_FitWindow();
  return result;
}
