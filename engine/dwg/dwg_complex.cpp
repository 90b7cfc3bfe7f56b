// The DWG R13 to R2000 readers of the entities that hold arrays or own
// further objects: LWPOLYLINE, SPLINE, INSERT and MINSERT with their
// attributes, and 2-D and 3-D POLYLINEs with their vertices, each closed by
// its SEQEND. The frame (common data, handle data, the links) is the entity
// reader's; these fill in the fields between and walk the owned objects.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/dwg/dwg_types.h"
#include "engine/dwg/dwg_reader.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"

namespace {

// Handed to ReadText as its allocator, so the strings read here come from the current pool, while
// arrays come from CRweEntity::AllocData through Array.
void* PoolText(size_t n) { return RWE_CurrentPoolAlloc(n); }

using namespace rwe_dwg_types;

// Null stands both for a count of zero or less and for a failed allocation. Callers therefore
// either test the count together with the pointer, or keep the pointer in the loop condition so
// that nothing is written through null.
template <class T>
T* Array(int32_t n) {
  return n > 0 ? static_cast<T*>(CRweEntity::AllocData(sizeof(T) * size_t(n))) : nullptr;
}

// A count the object can hold (each element takes at least `bits`).
bool Fits(const CRweDwgBits& b, int32_t n, size_t bits) { return n >= 0 && size_t(n) <= b.BitsLeft() / bits; }

double Dot(const CRweVector3& a, const CRweVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
CRweVector3 Minus(const CRweVector3& a, const CRweVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The tolerance is absolute and does not grow with the size of the coordinates that Planar and
// Linear compare.
bool NearZero(double v) { return v >= -1e-6 && v <= 1e-6; }

// Takes the plane through the first three points and compares each later point's distance term
// with that of p[0]. With (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,1) and d is 0; a fourth
// point (0,0,1) gives 0 - 1 and the answer is false. Fewer than four points, or none, count as
// planar.
bool Planar(const CRweVector3* p, int32_t n) {
  if (!p || n < 4) return true;
  const CRweVector3 a = Minus(p[1], p[0]), b = Minus(p[2], p[0]);
  const CRweVector3 normal{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const double d = Dot(normal, p[0]);
  for (int32_t i = 3; i < n; ++i)
    if (!NearZero(d - Dot(normal, p[i]))) return false;
  return true;
}

// For a vector b pointing the same way as a, the product of the lengths equals the dot product.
// With a = (1,0,0), b = (3,0,0) gives 3 - 3 = 0 and passes, while b = (3,4,0) gives 5 - 3 = 2 and
// fails. Unlike Planar, a null array answers false.
bool Linear(const CRweVector3* p, int32_t n) {
  if (!p) return false;
  if (n < 3) return true;
  const CRweVector3 a = Minus(p[1], p[0]);
  const double la = std::sqrt(Dot(a, a));
  for (int32_t i = 2; i < n; ++i) {
    const CRweVector3 b = Minus(p[i], p[0]);
    if (!NearZero(la * std::sqrt(Dot(b, b)) - Dot(a, b))) return false;
  }
  return true;
}

}  // namespace

// The vertex and face kinds count here although NewFurtherEntity returns null for them:
// ReadFurtherFields leaves their data in vertex_ instead of in an entity.
bool CRweDwgReader::IsFurtherKind(int16_t type) const {
  switch (type) {
    case kAttrib:
    case kAttdef:
    case kSeqend:
    case kInsert:
    case kMinsert:
    case kVertex2d:
    case kVertex3d:
    case kVertexMesh:
    case kVertexFace:
    case kFace:
    case kPolyline2d:
    case kPolyline3d:
    case kPolyface:
    case kMesh:
    case kRegion:
    case k3dSolid:
    case kBody:
    case kSpline: return true;
    default: break;
  }
  return IsLwpolylineType(type) || IsHatchType(type);
}

// HATCH has a fixed type number only in R2000; otherwise its number comes from the file's class
// table. The floor of 500 keeps a table entry with a lower number from claiming one of the fixed
// types.
bool CRweDwgReader::IsHatchType(int16_t type) const {
  if (r2000_ && type == kHatch) return true;
  return type >= 500 && type == d_->classes.builtin[4].number;
}

// Two entries of the class table, 0 and 3, both lead to the same LWPOLYLINE reader, so a file may
// number the type through either.
bool CRweDwgReader::IsLwpolylineType(int16_t type) const {
  if (r2000_ && type == kLwpolyline) return true;
  const CRweClassList& c = d_->classes;
  return type >= 500 && (type == c.builtin[0].number || type == c.builtin[3].number);
}

// The caller owns the new object. Null means that the kind has no entity of its own, as with
// vertices, and is no sign of failure. INSERT and MINSERT share one class and differ in the
// constructor's argument.
CRweEntity* CRweDwgReader::NewFurtherEntity(int16_t type) {
  switch (type) {
    case kAttrib: return new CRweAttrib;
    case kAttdef: return new CRweAttdef;
    case kSeqend: return new CRweSeqend;
    case kInsert: return new CRweInsert(0);
    case kMinsert: return new CRweInsert(1);
    case kPolyline2d: return new CRwePolyline(RWE_PLINE_2D);
    case kPolyline3d: return new CRwePolyline(RWE_PLINE_3D);
    case kPolyface: return new CRwePolyline(RWE_PLINE_FACE);
    case kMesh: return new CRwePolyline(RWE_PLINE_MESH);
    case kRegion: return new CRweRegion;
    case k3dSolid: return new CRwe3dSolid;
    case kBody: return new CRweBody;
    case kSpline: return new CRweSpline;
    default: break;
  }
  if (IsHatchType(type)) return new CRweHatch;
  return IsLwpolylineType(type) ? new CRweLwpolyline : nullptr;
}

// The fields carry no tags, so each read depends on all those before it having taken the right
// number of bits. False means that a count cannot fit in the object or that reading ran past its
// end; memory failures are thrown instead.
bool CRweDwgReader::ReadHatchFields(CRweHatch* t) {
  CRweDwgBits& b = bits_;
  t->SetElevation(b.ReadBitDouble());
  RWE_DwgReadExtrusion(b, *t);
  t->pattern = b.ReadText(PoolText);
  t->solidFill = uint8_t(b.ReadBit());
  t->associative = uint8_t(b.ReadBit());
  const int32_t paths = b.ReadBitLong();
  // The count is checked before it sizes an allocation: with 800 bits left, at most 100 paths of 8
  // bits pass. Negative counts fail as well.
  if (!Fits(b, paths, 8)) return false;
  t->pathCount = paths;
  t->paths = Array<CRweHatchPath>(paths);
  if (paths && !t->paths) throw CRweFailure(kRweOutOfMemory);
  // Gathers bit 4 of the path flags over all paths, because the pixel size is stored once, after
  // the pattern data, and only if at least one path asks for it.
  bool pixel = false;
  for (int32_t i = 0; i < paths; ++i) {
    CRweHatchPath& p = t->paths[i];
    // A path holds either a polyline or a list of edges. Clearing it first leaves the members of
    // the form not read at their defaults.
    p = CRweHatchPath{};
    p.typeFlags = b.ReadBitLong() & 0xFF;
    pixel = pixel || (p.typeFlags & 4);
    if (p.typeFlags & 2) {
      auto* pl = Array<CRweHatchPolyline>(1);
      // Exactly one element was asked for, so null can only mean that memory ran out, not an empty
      // array.
      if (!pl) throw CRweFailure(kRweOutOfMemory);
      *pl = CRweHatchPolyline{};
      pl->hasBulge = int16_t(b.ReadBit());
      pl->closed = int16_t(b.ReadBit());
      const int32_t n = b.ReadBitLong();
      // Two raw doubles take 128 bits, so ten vertices need at least 1280. Bulges are left out,
      // which makes this a lower bound.
      if (!Fits(b, n, 128)) return false;
      pl->vertexCount = n;
      pl->vertices = Array<CRweVector2>(n);
      pl->bulges = pl->hasBulge ? Array<double>(n) : nullptr;
      for (int32_t k = 0; k < n && pl->vertices; ++k) {
        pl->vertices[k].x = b.ReadDouble();
        pl->vertices[k].y = b.ReadDouble();
        if (pl->hasBulge && pl->bulges) pl->bulges[k] = b.ReadBitDouble();
      }
      p.polyline = pl;
    } else {
      const int32_t edges = b.ReadBitLong();
      if (!Fits(b, edges, 8)) return false;
      p.edgeCount = edges;
      p.edges = Array<CRweHatchEdge>(edges);
      for (int32_t k = 0; k < edges && p.edges; ++k) {
        CRweHatchEdge& e = p.edges[k];
        e.type = b.ReadChar();
        e.data = nullptr;
        switch (e.type) {
          case 1: {
            auto* l = Array<CRweHatchLineEdge>(1);
            if (!l) throw CRweFailure(kRweOutOfMemory);
            // The comma operator fixes the order of evaluation, so x is taken from the stream
            // before y.
            l->start.x = b.ReadDouble(), l->start.y = b.ReadDouble();
            l->end.x = b.ReadDouble(), l->end.y = b.ReadDouble();
            e.data = l;
            break;
          }
          case 2: {
            auto* a = Array<CRweHatchArcEdge>(1);
            if (!a) throw CRweFailure(kRweOutOfMemory);
            a->center.x = b.ReadDouble(), a->center.y = b.ReadDouble();
            a->radius = b.ReadBitDouble();
            a->startAngle = b.ReadBitDouble();
            a->endAngle = b.ReadBitDouble();
            a->ccw = int16_t(b.ReadBit());
            e.data = a;
            break;
          }
          case 3: {
            auto* l = Array<CRweHatchEllipseEdge>(1);
            if (!l) throw CRweFailure(kRweOutOfMemory);
            l->center.x = b.ReadDouble(), l->center.y = b.ReadDouble();
            l->majorAxis.x = b.ReadDouble(), l->majorAxis.y = b.ReadDouble();
            l->ratio = b.ReadBitDouble();
            l->startAngle = b.ReadBitDouble();
            l->endAngle = b.ReadBitDouble();
            l->ccw = int16_t(b.ReadBit());
            e.data = l;
            break;
          }
          case 4: {
            auto* sp = Array<CRweHatchSplineEdge>(1);
            if (!sp) throw CRweFailure(kRweOutOfMemory);
            *sp = CRweHatchSplineEdge{};
            sp->degree = b.ReadBitLong();
            sp->rational = int16_t(b.ReadBit());
            sp->periodic = int16_t(b.ReadBit());
            const int32_t knots = b.ReadBitLong(), ctrl = b.ReadBitLong();
            // A knot is a bit double, at least 2 bits long; a control point is two raw doubles,
            // 128 bits. Both counts must pass before either array is allocated.
            if (!Fits(b, knots, 2) || !Fits(b, ctrl, 128)) return false;
            sp->knotCount = knots, sp->ctrlCount = ctrl;
            sp->knots = Array<double>(knots);
            sp->ctrlPoints = Array<CRweVector2>(ctrl);
            sp->weights = sp->rational ? Array<double>(ctrl) : nullptr;
            for (int32_t j = 0; j < knots && sp->knots; ++j) sp->knots[j] = b.ReadBitDouble();
            // Each weight of a rational spline follows its own point in the stream, so the two are
            // read in one loop; the knots come before them as one block.
            for (int32_t j = 0; j < ctrl && sp->ctrlPoints; ++j) {
              sp->ctrlPoints[j].x = b.ReadDouble(), sp->ctrlPoints[j].y = b.ReadDouble();
              if (sp->rational && sp->weights) sp->weights[j] = b.ReadBitDouble();
            }
            e.data = sp;
            break;
          }
          default: break;  // nothing more of an unknown edge
        }
      }
    }
    // Only the number of boundary objects stands here. Their handles lie in the object's handle
    // data, where ReadFurtherHandles uses this count to read them.
    const int32_t sources = b.ReadBitLong();
    if (!Fits(b, sources, 8)) return false;
    p.sourceCount = sources;
  }
  t->hatchStyle = b.ReadBitShort();
  t->patternType = b.ReadBitShort();
  // A solid fill stores none of the pattern values, so reading them would put the seed points out
  // of step.
  if (!t->solidFill) {
    t->patternAngle = b.ReadBitDouble();
    t->patternScale = b.ReadBitDouble();
    b.ReadBit();  // double hatch
    const int16_t lines = b.ReadBitShort();
    // Five bit doubles of at least 2 bits and a bit short of at least 2 bits make the 12 bits that
    // the smallest definition line takes.
    if (!Fits(b, lines, 12)) return false;
    t->defLineCount = lines;
    t->defLines = Array<CRweHatchDefLine>(lines);
    for (int16_t i = 0; i < lines && t->defLines; ++i) {
      CRweHatchDefLine& l = t->defLines[i];
      l = CRweHatchDefLine{};
      l.angle = b.ReadBitDouble();
      l.base.x = b.ReadBitDouble(), l.base.y = b.ReadBitDouble();
      l.offset.x = b.ReadBitDouble(), l.offset.y = b.ReadBitDouble();
      const int16_t dashes = b.ReadBitShort();
      if (!Fits(b, dashes, 2)) return false;
      l.dashCount = dashes;
      l.dashes = Array<double>(dashes);
      for (int16_t k = 0; k < dashes && l.dashes; ++k) l.dashes[k] = b.ReadBitDouble();
    }
  }
  if (pixel) t->pixelSize = b.ReadBitDouble();
  const int32_t seeds = b.ReadBitLong();
  if (!Fits(b, seeds, 128)) return false;
  t->seedCount = seeds;
  t->seeds = Array<CRweVector2>(seeds);
  for (int32_t i = 0; i < seeds && t->seeds; ++i) t->seeds[i].x = b.ReadDouble(), t->seeds[i].y = b.ReadDouble();
  // The count checks assume the shortest form of each value, so longer forms can still run past
  // the end; this last test catches that.
  return !b.Overrun();
}

// Reads the fields between the common data and the handle data, in stream order. Vertices and
// faces go to vertex_, all other kinds into e. A count that cannot fit is reported by moving the
// position past the object's end, as the method returns nothing.
void CRweDwgReader::ReadFurtherFields(CRweEntity* e, int16_t type) {
  CRweDwgBits& b = bits_;
  // R2000 puts one bit first: set, it stands for thickness 0 and no number follows. Older files
  // hold the number in every case.
  auto thickness = [&](CRweEntity& c) {
    c.SetThickness(r2000_ ? (b.ReadBit() ? 0.0 : b.ReadBitDouble()) : b.ReadBitDouble());
  };
  // In R2000 a set bit stands for the default direction and leaves the entity's value as it was
  // constructed.
  auto extrusion = [&](CRweEntity& c) {
    if (!r2000_ || !b.ReadBit()) RWE_DwgReadExtrusion(b, c);
  };
  // These kinds come before the null test on e because no entity is built for them.
  if (type == kVertex2d || type == kVertex3d || type == kVertexMesh) {
    CRweVertex v;
    v.kind = type == kVertex2d ? 1 : 2;
    v.flags = b.ReadChar();
    b.Read3BitDouble(&v.location);
    if (type == kVertex2d) {
      v.startWidth = b.ReadBitDouble();
      // If -0.5 is read, both widths become 0.5 and the bulge follows at once; no end width is in
      // the stream.
      if (v.startWidth < 0.0) {
        // A negative start width stands for both widths.
        v.startWidth = v.endWidth = -v.startWidth;
      } else {
        v.endWidth = b.ReadBitDouble();
      }
      v.bulge = b.ReadBitDouble();
      v.tangent = b.ReadBitDouble();
    }
    // ReadFollowers copies vertex_ right after each ReadEntity call; the next vertex overwrites
    // it.
    vertex_ = v;
    return;
  }
  if (type == kVertexFace || type == kFace) {
    // A polyface mesh's vertex, or a face of up to four vertex indices
    // (negative where its edge is invisible).
    CRweVertex v;
    if (type == kVertexFace) {
      v.kind = 3;
      v.flags = b.ReadChar();
      b.Read3BitDouble(&v.location);
    } else {
      v.kind = 4;
      // A face has no flag byte in the stream, so the flag is set here instead of read.
      v.flags = 128;
      for (int16_t& k : v.faceIndex) k = b.ReadBitShort();
    }
    vertex_ = v;
    return;
  }
  if (!e) return;
  switch (type) {
    case kAttrib:
    case kAttdef: {
      auto* t = static_cast<CRweAttdef*>(e);
      if (r2000_) {
        // A set bit means that the field is left out and its default applies. With 0x10 only the
        // width factor is missing and becomes 1.0; with 0xFF, elevation, alignment, oblique,
        // rotation, width factor, generation and both justifications are all skipped.
        const uint8_t f = b.ReadChar();
        t->dataFlags = f;
        e->SetElevation((f & 0x01) ? 0.0 : b.ReadDouble());
        t->insertion.x = b.ReadDouble();
        t->insertion.y = b.ReadDouble();
        if (!(f & 0x02)) {
          // The alignment is coded against the insertion point, which must therefore be read
          // first.
          t->alignment.x = b.ReadDoubleWithDefault(&t->insertion.x);
          t->alignment.y = b.ReadDoubleWithDefault(&t->insertion.y);
        }
        extrusion(*e);
        thickness(*e);
        t->oblique = (f & 0x04) ? 0.0 : b.ReadDouble();
        t->rotation = (f & 0x08) ? 0.0 : b.ReadDouble();
        t->height = b.ReadDouble();
        t->widthFactor = (f & 0x10) ? 1.0 : b.ReadDouble();
        t->text = b.ReadText(PoolText);
        t->generation = (f & 0x20) ? 0 : b.ReadBitShort();
        t->hJustify = (f & 0x40) ? 0 : b.ReadBitShort();
        t->vJustify = (f & 0x80) ? 0 : b.ReadBitShort();
      } else {
        e->SetElevation(b.ReadBitDouble());
        t->insertion.x = b.ReadDouble();
        t->insertion.y = b.ReadDouble();
        t->alignment.x = b.ReadDouble();
        t->alignment.y = b.ReadDouble();
        RWE_DwgReadExtrusion(b, *e);
        e->SetThickness(b.ReadBitDouble());
        t->oblique = b.ReadBitDouble();
        t->rotation = b.ReadBitDouble();
        t->height = b.ReadBitDouble();
        t->widthFactor = b.ReadBitDouble();
        t->text = b.ReadText(PoolText);
        t->generation = b.ReadBitShort();
        t->hJustify = b.ReadBitShort();
        t->vJustify = b.ReadBitShort();
      }
      // Both points are stored in two dimensions. Their z is the elevation, so this has to follow
      // the version branch that sets it.
      t->insertion.z = t->alignment.z = e->Elevation();
      t->tag = b.ReadText(PoolText);
      t->fieldLength = b.ReadBitShort();
      t->attFlags = b.ReadChar();
      // Both kinds share one layout up to this point; only the definition goes on with a prompt.
      if (type == kAttdef) t->prompt = b.ReadText(PoolText);
      if (!t->text) t->text = static_cast<const char*>(PoolText(1));
      break;
    }
    case kInsert:
    case kMinsert: {
      auto* i = static_cast<CRweInsert*>(e);
      b.Read3BitDouble(&i->insertion);
      if (r2000_) {
        // Two bits choose the form: 3 means that all scales are 1.0 and nothing follows, 2 means
        // one double for all three, 1 fixes x at 1.0, and 0 stores x in full. In the last two
        // forms y and z are coded against x, so x must be set first.
        switch (b.ReadBits(2)) {
          case 3: i->xScale = i->yScale = i->zScale = 1.0; break;
          case 1:
            i->xScale = 1.0;
            i->yScale = b.ReadDoubleWithDefault(&i->xScale);
            i->zScale = b.ReadDoubleWithDefault(&i->xScale);
            break;
          case 2: i->xScale = i->yScale = i->zScale = b.ReadDouble(); break;
          default:
            i->xScale = b.ReadDouble();
            i->yScale = b.ReadDoubleWithDefault(&i->xScale);
            i->zScale = b.ReadDoubleWithDefault(&i->xScale);
            break;
        }
      } else {
        i->xScale = b.ReadBitDouble();
        i->yScale = b.ReadBitDouble();
        i->zScale = b.ReadBitDouble();
      }
      i->rotation = b.ReadBitDouble();
      RWE_DwgReadExtrusion(b, *e);
      // This bit also decides whether ReadFurtherHandles finds attribute handles and whether
      // ReadFollowers has anything to walk.
      i->attribsFollow = uint8_t(b.ReadBit());
      if (type == kMinsert) {
        i->columns = b.ReadBitShort();
        i->rows = b.ReadBitShort();
        i->columnSpacing = b.ReadBitDouble();
        i->rowSpacing = b.ReadBitDouble();
      }
      break;
    }
    case kPolyline2d: {
      auto* p = static_cast<CRwePolyline*>(e);
      p->verticesFollow = 1;
      p->flags = b.ReadBitShort();
      p->curveType = b.ReadBitShort();
      p->startWidth = b.ReadBitDouble();
      p->endWidth = b.ReadBitDouble();
      thickness(*e);
      e->SetElevation(b.ReadBitDouble());
      extrusion(*e);
      break;
    }
    case kPolyline3d: {
      auto* p = static_cast<CRwePolyline*>(e);
      p->verticesFollow = 1;
      p->flags = 8;
      // The byte is read in every version to keep in step, but only R2000 uses its value. A value
      // of 1 gives curveType 5 and adds 4 to the flags, which makes them 12.
      const uint8_t spline = b.ReadChar();
      if (r2000_) {
        p->curveType = spline;
        if (spline & 3) p->flags |= 4, p->curveType |= 4;
      }
      // The second byte holds the closed mark in its lowest bit; an open polyline keeps the flags
      // built so far.
      if (b.ReadChar() & 1) p->flags |= 1;
      break;
    }
    case kPolyface: {
      auto* p = static_cast<CRwePolyline*>(e);
      p->verticesFollow = 1;
      p->flags = 64;
      p->mCount = b.ReadBitShort();  // vertices
      p->nCount = b.ReadBitShort();  // faces
      break;
    }
    case kMesh: {
      auto* p = static_cast<CRwePolyline*>(e);
      p->verticesFollow = 1;
      // The mesh mark is not in the stored flags and is added here.
      p->flags = b.ReadBitShort() | 16;
      p->curveType = b.ReadBitShort();
      p->mCount = b.ReadBitShort();
      p->nCount = b.ReadBitShort();
      p->mDensity = b.ReadBitShort();
      p->nDensity = b.ReadBitShort();
      break;
    }
    case kSpline: {
      auto* s = static_cast<CRweSpline*>(e);
      s->splineFlags = 0;
      const int32_t scenario = b.ReadBitLong();
      // Scenario 2 stores fit points with end tangents; any other value is read as knots and
      // control points.
      s->dwgValue1 = int16_t(scenario);
      s->degree = b.ReadBitLong();
      if (scenario == 2) {
        s->fitTolerance = b.ReadBitDouble();
        b.Read3BitDouble(&s->startTangent);
        b.Read3BitDouble(&s->endTangent);
        const int32_t n = b.ReadBitLong();
        // A fit point is three bit doubles of at least 2 bits each, hence 6. A bad count moves the
        // position one bit past the end, so the object ends as overrun instead of half read.
        if (!Fits(b, n, 6)) return b.SetBitPos(b.BitEnd() + 1);
        s->fitCount = n;
        s->fitPoints = Array<CRweVector3>(n);
        for (int32_t k = 0; k < n && s->fitPoints; ++k) b.Read3BitDouble(&s->fitPoints[k]);
        const CRweVector3* f = s->fitPoints;
        // R2000 marks a closed fit curve as closed and periodic.
        if (r2000_ && f && n > 3 && f[0].x == f[n - 1].x && f[0].y == f[n - 1].y && f[0].z == f[n - 1].z)
          s->splineFlags |= 1 | 2;
      } else {
        // The stream gives the marks in the order rational, closed, periodic, which is not the
        // order of their flag values 4, 1 and 2. Bits 1, 0, 1 give 6.
        if (b.ReadBit()) s->splineFlags |= 4;
        if (b.ReadBit()) s->splineFlags |= 1;
        if (b.ReadBit()) s->splineFlags |= 2;
        s->fitTolerance = b.ReadBitDouble();  // the knot tolerance
        s->ctrlTolerance = b.ReadBitDouble();
        const int32_t knots = b.ReadBitLong(), ctrl = b.ReadBitLong();
        const bool weighted = b.ReadBit();
        if (!Fits(b, knots, 2) || !Fits(b, ctrl, 6)) return b.SetBitPos(b.BitEnd() + 1);
        s->knotCount = knots, s->ctrlCount = ctrl;
        s->knots = Array<double>(knots);
        s->ctrlPoints = Array<CRweVector3>(ctrl);
        // Weights are allocated even for an unweighted spline and then filled with 1.0, so that
        // each control point has one.
        s->weights = Array<double>(ctrl);
        for (int32_t k = 0; k < knots && s->knots; ++k) s->knots[k] = b.ReadBitDouble();
        for (int32_t k = 0; k < ctrl && s->ctrlPoints && s->weights; ++k) {
          b.Read3BitDouble(&s->ctrlPoints[k]);
          s->weights[k] = weighted ? b.ReadBitDouble() : 1.0;
        }
      }
      // The shape flags are worked out from whichever points were read, not taken from the file.
      // Three points on a line get 8 and 16, 24 in all; with no points only 8 is set.
      const CRweVector3* pts = scenario == 2 ? s->fitPoints : s->ctrlPoints;
      const int32_t n = scenario == 2 ? s->fitCount : s->ctrlCount;
      if (Planar(pts, n)) {
        s->splineFlags |= 8;
        if (Linear(pts, n)) s->splineFlags |= 16;
      }
      break;
    }
    default:
      if (IsHatchType(type)) {
        if (!ReadHatchFields(static_cast<CRweHatch*>(e))) b.SetBitPos(b.BitEnd() + 1);
        break;
      }
      if (IsLwpolylineType(type)) {
        auto* l = static_cast<CRweLwpolyline*>(e);
        int32_t f = b.ReadBitShort();
        // 256 has none of the bits tested below, so no optional field is read. Left at -1, all of
        // those bits would count as set.
        if (f == -1) f = 256;
        l->flags = f;
        // The tests follow the order of the stream, not that of the bits: constant width,
        // elevation, thickness, extrusion. With flags 5 a width is read and then an extrusion.
        if (f & 4)
          l->constWidth = b.ReadBitDouble();
        else if (r2000_)
          l->constWidth = 0.0;
        if (f & 8)
          e->SetElevation(b.ReadBitDouble());
        else if (r2000_)
          e->SetElevation(0.0);
        if (f & 2)
          e->SetThickness(b.ReadBitDouble());
        else if (r2000_)
          e->SetThickness(0.0);
        if (f & 1) RWE_DwgReadExtrusion(b, *e);
        const int32_t n = b.ReadBitLong();
        // The bulge and width counts are present only if flagged, and all counts stand before the
        // first vertex, so they are read and checked together.
        const int32_t bulges = (f & 16) ? b.ReadBitLong() : 0;
        const int32_t widths = (f & 32) ? b.ReadBitLong() : 0;
        if (!Fits(b, n, 4) || !Fits(b, bulges, 2) || !Fits(b, widths, 4)) return b.SetBitPos(b.BitEnd() + 1);
        l->vertexCount = n, l->bulgeCount = bulges, l->widthCount = widths;
        l->vertices = Array<CRweVector2>(n);
        for (int32_t k = 0; k < n && l->vertices; ++k) {
          CRweVector2& p = l->vertices[k];
          // After the first vertex, R2000 codes each coordinate against the one before it, so the
          // vertices must be read in order and the previous one already stored.
          if (r2000_ && k > 0) {
            p.x = b.ReadDoubleWithDefault(&l->vertices[k - 1].x);
            p.y = b.ReadDoubleWithDefault(&l->vertices[k - 1].y);
          } else {
            p.x = b.ReadDouble();
            p.y = b.ReadDouble();
          }
        }
        l->bulges = Array<double>(bulges);
        for (int32_t k = 0; k < bulges && l->bulges; ++k) l->bulges[k] = b.ReadBitDouble();
        l->startWidths = Array<double>(widths);
        l->endWidths = Array<double>(widths);
        // Start and end widths alternate in the stream, one pair per vertex entry, and so need
        // both arrays in one loop.
        for (int32_t k = 0; k < widths && l->startWidths && l->endWidths; ++k) {
          l->startWidths[k] = b.ReadBitDouble();
          l->endWidths[k] = b.ReadBitDouble();
        }
      }
      break;
  }
}

// Must run after ReadFurtherFields, whose results decide how many handles there are: attribsFollow
// for inserts, the path and source counts for hatches.
void CRweDwgReader::ReadFurtherHandles(CRweEntity* e, int16_t type) {
  CRweDwgBits& b = bits_;
  if (!e) return;
  switch (type) {
    case kAttrib:
    case kAttdef: static_cast<CRweAttdef*>(e)->style = b.ReadHandleValue(); break;
    case kInsert:
    case kMinsert: {
      auto* i = static_cast<CRweInsert*>(e);
      i->block = b.ReadHandleValue();
      if (i->attribsFollow) {
        i->firstAttrib = b.ReadHandleValue();
        i->lastAttrib = b.ReadHandleValue();
        i->seqendHandle = b.ReadHandleValue();
      }
      break;
    }
    case kPolyline2d:
    case kPolyline3d:
    case kPolyface:
    case kMesh: {
      auto* p = static_cast<CRwePolyline*>(e);
      // The ends of the vertex chain are kept in the reader, not in the polyline, until
      // ReadFollowers uses them; only the SEQEND handle goes into the entity.
      firstVertex_ = b.ReadHandleValue();
      lastVertex_ = b.ReadHandleValue();
      p->plainSeqend = b.ReadHandleValue();
      break;
    }
    default:
      if (IsHatchType(type)) {
        // Each path's boundary objects.
        auto* t = static_cast<CRweHatch*>(e);
        for (int32_t i = 0; i < t->pathCount && t->paths; ++i) {
          CRweHatchPath& p = t->paths[i];
          p.sources = Array<CRweHatchSource>(p.sourceCount);
          for (int32_t k = 0; k < p.sourceCount && p.sources; ++k) {
            CRweHandleRef ref;
            b.ReadHandle(&ref);
            // The reference code is kept beside the handle value so that the kind of reference is
            // not lost.
            p.sources[k].kept = RWE_HANDLE(ref.code);
            p.sources[k].handle = ref.value;
          }
        }
      }
      break;
  }
}

// Copies the bits from the current position up to `handles` undecoded into the entity. From bit 13
// to bit 40, n is 27, the buffer has 4 bytes and the shift is 5.
void CRweDwgReader::KeepModellerBits(CRweEntity* e, int16_t type, size_t handles) {
  if (!e || (type != kRegion && type != k3dSolid && type != kBody)) return;
  CRweDwgBits& b = bits_;
  const size_t from = b.BitPos();
  // This must come before the subtraction: the positions are unsigned, and a `handles` below
  // `from` would wrap to a huge length.
  if (handles <= from || handles > objectEnd * 8 || handles > b.FileSize() * 8) return;
  const size_t n = handles - from;
  if (n > UINT32_MAX) return;
  auto* out = static_cast<uint8_t*>(CRweEntity::AllocData((n + 7) / 8));
  if (!out) throw CRweFailure(kRweOutOfMemory);
  // Byte by byte from the file, most significant bit first, as the stream
  // holds them; the last byte's spare bits 0.
  const uint8_t* data = b.Data();
  const size_t size = b.FileSize();
  const int shift = int(from & 7);
  for (size_t k = 0, q = from >> 3; k < (n + 7) / 8; ++k, ++q) {
    // Each output byte joins the tail of one file byte with the head of the next; at shift 5 it
    // takes the low 3 bits of the first and the high 5 of the second. Past the file's end the next
    // byte counts as 0.
    const unsigned hi = data[q], lo = q + 1 < size ? data[q + 1] : 0;
    out[k] = uint8_t(shift ? (hi << shift | lo >> (8 - shift)) : hi);
  }
  // With 27 bits, 27 & 7 is 3, and the mask 0xE0 keeps the top three bits of the fourth byte.
  if (n & 7) out[n / 8] &= uint8_t(0xFF << (8 - (n & 7)));
  auto* s = static_cast<CRwe3dSolid*>(e);
  s->dwgBits = out;
  s->dwgBitCount = uint32_t(n);
}

bool CRweDwgReader::OwnsFollowers(int16_t type) const {
  return type == kInsert || type == kMinsert || type == kPolyline2d || type == kPolyline3d || type == kPolyface ||
         type == kMesh;
}

// The owner's fields and handles must have been read before this runs, because each followed
// object moves the shared bits_ and objectType away from the owner.
void CRweDwgReader::ReadFollowers(CRweEntity* owner, int16_t type) {
  // The owned objects are read out of file order, each by the entity
  // reader itself; a walk ends at an object of another kind, at its last
  // object, or where the links stop.
  auto begin = [this](RWE_HANDLE h) {
    size_t offset = 0;
    return h && Find(h, &offset) && BeginObject(offset);
  };
  if (type == kInsert || type == kMinsert) {
    auto* ins = static_cast<CRweInsert*>(owner);
    if (!ins->attribsFollow) return;
    CRweEntity* last = nullptr;
    RWE_HANDLE h = ins->firstAttrib;
    // The guard ends a chain whose links run in a circle, after 1048576 attributes.
    for (int guard = 0; h && guard < 1 << 20; ++guard) {
      if (!begin(h) || (objectType != kAttrib && objectType != kAttdef)) return;  // no SEQEND either
      RWE_HANDLE next = 0;
      bool built = false;
      CRweEntity* a = ReadEntity(h, &next, &built);
      // Null with `built` set means that memory ran out. Null without it means that the object
      // gave no entity, which ends the walk but still lets the SEQEND be read.
      if (built && !a) throw CRweFailure(kRweOutOfMemory);
      if (!a || bits_.Overrun()) break;
      a->owner = ins->handle;
      a->linked = 1;
      // The attribute joins the list only once the handle map has taken its handle.
      if (d_->handleMap->Add(&a->handle, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
      if (last)
        last->next = a;
      else
        ins->attribs = static_cast<CRweAttrib*>(a);
      last = a;
      if (h == ins->lastAttrib || next == 0 || next == h) break;
      h = next;
    }
    // Reached after each break out of the loop, so a chain cut short still gets its SEQEND if that
    // object can be found.
    if (begin(ins->seqendHandle) && objectType == kSeqend) {
      RWE_HANDLE next = 0;
      bool built = false;
      CRweEntity* s = ReadEntity(ins->seqendHandle, &next, &built);
      if (built && !s) throw CRweFailure(kRweOutOfMemory);
      if (s && !bits_.Overrun()) {
        s->owner = ins->handle;
        s->linked = 1;
        ins->seqend = static_cast<CRweSeqend*>(s);
      }
    }
    return;
  }
  auto* p = static_cast<CRwePolyline*>(owner);
  const RWE_HANDLE first = firstVertex_, last = lastVertex_;
  RWE_HANDLE h = first;
  for (int guard = 0; h && guard < 1 << 24; ++guard) {
    if (!begin(h)) break;
    const int16_t t = objectType;
    // A 2-D polyline takes only 2-D vertices and a polyface takes vertices and faces; 3-D
    // polylines and meshes both accept either of the two remaining kinds.
    const bool ofKind = type == kPolyline2d ? t == kVertex2d
                        : type == kPolyface ? (t == kVertexFace || t == kFace)
                                            : (t == kVertex3d || t == kVertexMesh);
    if (!ofKind) break;
    RWE_HANDLE next = 0;
    bool built = false;
    // The returned entity is not needed: the vertex arrives in vertex_ and its common data in
    // d_->scratch.
    ReadEntity(h, &next, &built);
    if (bits_.Overrun()) break;
    CRweVertex v = vertex_;
    v.handle = h;
    // The owner's elevation replaces the z stored with a 2-D vertex.
    if (type == kPolyline2d) v.location.z = owner->Elevation();
    const CRweEntity& c = d_->scratch;
    // Colour and linetype are noted only where they differ from the polyline's; otherwise the
    // vertex keeps its default values.
    if (c.color != owner->color) v.color = c.color;
    if (c.ltype != owner->ltype) v.ltype = c.ltype;
    if (!p->AppendVertex(v)) throw CRweFailure(kRweOutOfMemory);
    if (h == last || next == 0 || next == h) break;
    h = next;
  }
}
