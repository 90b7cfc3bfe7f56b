// POLYLINE and LWPOLYLINE: the vertices with their bulges become one
// primitive of strokes and arcs, a width a solid line style of that width.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/api/drawing.h"
#include "core/api/primdata.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dxf/blocks.h"
#include "plugins/convix/dxf/bulge.h"
#include "plugins/convix/dxf/entities.h"
#include "plugins/convix/dxf/reader.h"
#include "plugins/convix/dxf/tables.h"

namespace {

// A record name in a reader's value buffer against a name, its end
// included: the buffer holds a name's width, so the bytes are compared at
// once (each vertex of a polyline asks twice).
template <size_t N>
bool Is(const char (&value)[kDxfValueSize], const char (&name)[N]) {
  static_assert(N <= kDxfValueSize, "a name within the buffer");
  return std::memcmp(value, name, N) == 0;
}

// What both readers do once the vertices are read.
void Finish(int mode, void* parent, long object, DXF_EntityTexts& t, std::vector<DXF_Vertex>& v, double width) {
  DXF_ConvertedLayer* layer = DXF_ResolveLayer(t.Layer);
  const double ox = DXF_ConvertState.DrawingOffsetX, oy = DXF_ConvertState.DrawingOffsetY;
  int color = 0;
  if (mode == DXF_READ_TOP || mode == DXF_READ_ANON) {
    for (DXF_Vertex& p : v) {
      p.X -= ox, p.Y -= oy;
      if (std::fabs(p.X) > 1e13 || std::fabs(p.Y) > 1e13) return;
    }
    if (!layer) return;
    if (DXF_FieldIs(t.LineType, "BYBLOCK")) std::strcpy(t.LineType, "CONTINUOUS");
    if (DXF_FieldIs(t.LineType, "BYLAYER")) DXF_CopyField(t.LineType, layer->LineType);
    color = DXF_ColorNumber(t.Color, layer);
    if (!DXF_MakeCurrent(layer)) return;
  } else {
    const DXF_InsertRec* start = mode == DXF_READ_INSERT ? DXF_InsertOf(parent)
                                 : parent                ? static_cast<DXF_AnonBlock*>(parent)->Insert
                                                         : nullptr;
    if (!start) return;
    for (DXF_Vertex& p : v) {
      double pt[2] = {p.X, p.Y};
      DXF_TransformChain(PRIMDATA_POINT, pt, 2, start);
      p.X = pt[0] - ox, p.Y = pt[1] - oy;
    }
    if (mode == DXF_READ_INSERT) {
      if (DXF_FieldIs(t.Layer, "0")) {
        layer = DXF_FindConvertedLayerField(start->Layer);
        if (!layer) return;
        DXF_CopyField(t.LineType, layer->LineType);
        t.LineTypeGiven = true;
        color = layer->Color;
      } else {
        if (!layer) return;
        color = DXF_FieldIs(t.Color, "BYLAYER") ? layer->Color : DXF_Int(t.Color);
      }
      if (!DXF_MakeCurrent(layer)) return;
    }
  }
  if (mode == DXF_READ_ANON || mode == DXF_READ_ANON_INSERT) {
    DXF_AnonBlock* block = static_cast<DXF_AnonBlock*>(parent);
    if (!block) return;
    DXF_AnonPolyline* r = new DXF_AnonPolyline{};
    r->Count = static_cast<int>(v.size());
    r->Vertices = new DXF_Vertex[v.size() ? v.size() : 1];
    if (!v.empty()) std::memcpy(r->Vertices, v.data(), v.size() * sizeof(DXF_Vertex));
    r->Width = width;
    DXF_AppendAnon(block->Polylines, r);
    return;
  }
  if (color == -1) color = layer->Color;
  if (!DXF_StartPrimField(object, DXF_ProjectColor(color), DXF_EffectiveLineType(t, layer))) return;
  if (width != 0) {
    const short id = DXF_WidthStyle(width);
    if (id > 0) CLI_SetLStyle(id);
  }
  double zero[2] = {0, 0};
  DXF_DrawBulgePolyline(v.data(), static_cast<int>(v.size()), zero);
}

// Polyline flags: a 3D polyline, a polygon mesh, a polyface mesh; the
// line type's run along the vertices.
constexpr int k3DPolyline = 8, kPolygonMesh = 16, kMeshClosedN = 32, kPolyface = 64, kLineTypeRun = 128;
constexpr int kThreeD = k3DPolyline | kPolygonMesh | kPolyface;

using MeshVertex = DXF_MeshVertex;

void ReadMeshVertex(FILE* file, MeshVertex& m) {
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (code == 10)
      m.X = DXF_Double(value);
    else if (code == 20)
      m.Y = DXF_Double(value);
    else if (code == 70)
      m.Flags = DXF_Int(value);
    else if (code >= 71 && code <= 74)
      m.Index[code - 71] = DXF_Int(value);
  }
}

// The projection of a 3D polyline or mesh on the plan, as runs parted by
// lifts of the pen: a 3D polyline its vertices (those a spline fit made
// when it has them, never its frame), a polygon mesh its rows and columns,
// a polyface mesh the seen edges of each face.
void Project(int flags, int m, int n, const std::vector<MeshVertex>& mesh, std::vector<DXF_Vertex>& v) {
  v.clear();
  const auto at = [](const MeshVertex& p) { return DXF_Vertex{p.X, p.Y, 0}; };
  if (flags & kPolyface) {
    std::vector<const MeshVertex*> points;
    for (const MeshVertex& p : mesh)
      if (p.Flags & 64) points.push_back(&p);
    const auto point = [&](int i) -> const MeshVertex* {
      i = std::abs(i);
      return i >= 1 && static_cast<size_t>(i) <= points.size() ? points[static_cast<size_t>(i) - 1] : nullptr;
    };
    for (const MeshVertex& f : mesh) {
      if ((f.Flags & 64) || !(f.Flags & 128)) continue;
      int corners = 0;
      while (corners < 4 && f.Index[corners] != 0) ++corners;
      for (int k = 0; k < corners; ++k) {
        // An edge is drawn unless its starting index is negative.
        const int a = f.Index[k], b = f.Index[(k + 1) % corners];
        if (a < 0 || corners < 2) continue;
        const MeshVertex *p = point(a), *q = point(b);
        if (!p || !q) continue;
        v.push_back(DXF_PenUp());
        v.push_back(at(*p));
        v.push_back(at(*q));
      }
    }
    return;
  }
  if (flags & kPolygonMesh) {
    if (m < 1 || n < 1 || static_cast<size_t>(m) * static_cast<size_t>(n) > mesh.size()) return;
    const auto node = [&](int i, int j) { return at(mesh[static_cast<size_t>(i) * static_cast<size_t>(n) + j]); };
    for (int i = 0; i < m; ++i) {
      v.push_back(DXF_PenUp());
      for (int j = 0; j < n; ++j) v.push_back(node(i, j));
      if (flags & kMeshClosedN) v.push_back(node(i, 0));
    }
    for (int j = 0; j < n; ++j) {
      v.push_back(DXF_PenUp());
      for (int i = 0; i < m; ++i) v.push_back(node(i, j));
      if (flags & 1) v.push_back(node(0, j));
    }
    return;
  }
  const bool fitted =
      (flags & 4) && std::any_of(mesh.begin(), mesh.end(), [](const MeshVertex& p) { return p.Flags & 8; });
  for (const MeshVertex& p : mesh)
    if (fitted ? (p.Flags & 8) != 0 : (p.Flags & 16) == 0) v.push_back(at(p));
  if ((flags & 1) && !v.empty()) v.push_back(v.front());
}

void Raise(double& width, const char* value) {
  const double w = DXF_Double(value);
  if (w > width) width = w;
}

}  // namespace

bool DXF_ParsePolyline(FILE* file, DXF_PolylineRec& r, std::vector<DXF_Vertex>& v, std::vector<DXF_MeshVertex>& mesh,
                       bool ahead) {
  r.vertexFirst = v.size(), r.meshFirst = mesh.size();
  int code = 0;
  char value[kDxfValueSize];
  for (;;) {
    const int rc = DXF_ReadGroup(file, 0, &code, value);
    if (rc == -99) return false;  // the file ended before the polyline did
    if (rc != 0) {
      // A group 0: a vertex, the end, or a record that ends the section or
      // block, which the polyline leaves unread.
      const long at = ahead ? 0 : DXF_Tell(file);
      if (DXF_ReadGroup(file, 1, &code, value) != 0) return false;
      if (Is(value, "SEQEND")) break;
      if (Is(value, "VERTEX")) {
        DXF_Vertex vertex{};
        if (r.flags & kThreeD) {
          mesh.emplace_back();
          ReadMeshVertex(file, mesh.back());
        } else if (DXF_ReadVertex(file, &vertex, r.flags & ~kLineTypeRun) == 0) {
          v.push_back(vertex);
        }
      } else if (Is(value, "ENDSEC") || Is(value, "ENDBLK") || Is(value, "EOF")) {
        if (!ahead) DXF_Seek(file, at);
        return false;
      }
      continue;
    }
    switch (code) {
      case 70: r.flags = DXF_Int(value); break;
      case 71: r.meshM = DXF_Int(value); break;
      case 72: r.meshN = DXF_Int(value); break;
      case 30: r.elevation = DXF_Double(value); break;
      case 40:
      case 41: Raise(r.width, value); break;
      default:
        if (!r.ocs.Take(code, value)) r.t.Take(code, value);
    }
  }
  r.vertexCount = v.size() - r.vertexFirst, r.meshCount = mesh.size() - r.meshFirst;
  return true;
}

void DXF_DrawPolylineRec(int mode, void* parent, long object, DXF_PolylineRec& r, std::vector<DXF_Vertex>& v,
                         const std::vector<DXF_MeshVertex>& mesh) {
  int flags = r.flags;
  if (flags & kThreeD) {
    // Seen from above: its projection on the plan.
    Project(flags, r.meshM, r.meshN, mesh, v);
    if (v.empty()) return;
    Finish(mode, parent, object, r.t, v, 0);
    return;
  }
  flags &= ~kLineTypeRun;  // how the line type runs along it: no shape of its own
  if (flags != 0 && flags != 1 && flags != 2 && flags != 4) return;
  // A 2D polyline lies in its own plane.
  if (!r.ocs.Plain())
    for (DXF_Vertex& p : v) {
      r.ocs.ToWcs(p.X, p.Y, r.elevation);
      if (r.ocs.Mirrored()) p.Bulge = -p.Bulge;
    }
  if (flags == 1) {
    if (v.empty()) return;
    v.push_back(DXF_Vertex{v[0].X, v[0].Y, 0});
  }
  Finish(mode, parent, object, r.t, v, r.width);
}

void DXF_ReadPolyline(int mode, FILE* file, void* parent, long object) {
  DXF_PolylineRec r;
  static std::vector<DXF_Vertex> kept;
  static std::vector<DXF_MeshVertex> keptMesh;
  std::vector<DXF_Vertex>& v = DXF_Scratch(kept);
  std::vector<DXF_MeshVertex>& mesh = DXF_Scratch(keptMesh);
  if (DXF_ParsePolyline(file, r, v, mesh, false)) DXF_DrawPolylineRec(mode, parent, object, r, v, mesh);
}

void DXF_ReadLwPolyline(int mode, FILE* file, void* parent, long object) {
  DXF_EntityTexts t;
  int flags = 0;
  double width = 0;
  bool counted = false;
  size_t announced = 0, read = 0;  // vertices announced and started
  DXF_Ocs ocs;
  double elevation = 0;
  static std::vector<DXF_Vertex> kept;
  std::vector<DXF_Vertex>& v = DXF_Scratch(kept);
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    switch (code) {
      case 90: {
        // Every vertex takes at least its two pairs: a count beyond what the
        // file still holds is no count.
        long n = DXF_Int(value);
        if (n < 0 || n > CVX_FileBytesLeft(file) / 8) n = 0;
        announced = static_cast<size_t>(n);
        v.assign(announced + 1, DXF_Vertex{0, 0, 0});
        counted = true;
        read = 0;
        break;
      }
      case 10:
        if (counted && read < announced)
          v[read++].X = DXF_Double(value);
        else if (counted)
          read = announced + 1;  // beyond the count: its 20 and 42 too
        break;
      case 20:
        if (read >= 1 && read <= announced) v[read - 1].Y = DXF_Double(value);
        break;
      case 42:
        if (read >= 1 && read <= announced) v[read - 1].Bulge = DXF_Double(value);
        break;
      case 70: flags = DXF_Int(value); break;
      case 38: elevation = DXF_Double(value); break;
      case 40:
      case 41: Raise(width, value); break;
      default:
        if (!ocs.Take(code, value)) t.Take(code, value);
    }
  }
  if (flags == 1 && !counted) return;
  // Vertices announced and not given are not drawn.
  const size_t n = read < announced ? read : announced;
  v.resize(n);
  if (!ocs.Plain())
    for (DXF_Vertex& p : v) {
      ocs.ToWcs(p.X, p.Y, elevation);
      if (ocs.Mirrored()) p.Bulge = -p.Bulge;  // a turn seen from below turns the other way
    }
  if (flags == 1 && n > 0) v.push_back(DXF_Vertex{v[0].X, v[0].Y, 0});
  Finish(mode, parent, object, t, v, width);
}

void DXF_DrawPath(int mode, void* parent, long object, DXF_EntityTexts& t, std::vector<DXF_Vertex>& v) {
  if (v.size() >= 2) Finish(mode, parent, object, t, v, 0);
}

void DXF_ReadLeader(int mode, FILE* file, void* parent, long object) {
  DXF_EntityTexts t;
  static std::vector<DXF_Vertex> kept;
  std::vector<DXF_Vertex>& v = DXF_Scratch(kept);
  int code = 0;
  char value[kDxfValueSize];
  while (DXF_ReadGroup(file, 0, &code, value) == 0) {
    if (code == 10)
      v.push_back(DXF_Vertex{DXF_Double(value), 0, 0});
    else if (code == 20 && !v.empty())
      v.back().Y = DXF_Double(value);
    else
      t.Take(code, value);
  }
  if (v.size() >= 2) Finish(mode, parent, object, t, v, 0);
}
