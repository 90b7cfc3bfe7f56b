// POLYLINE and LWPOLYLINE: the vertices with their bulges become one
// primitive of strokes and arcs, a width a solid line style of that width.
#include <cmath>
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

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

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

void Raise(double& width, const char* value) {
  const double w = DXF_Double(value);
  if (w > width) width = w;
}

}  // namespace

void DXF_ReadPolyline(int mode, FILE* file, void* parent, long object) {
  DXF_EntityTexts t;
  int flags = 0;
  double width = 0;
  static std::vector<DXF_Vertex> kept;
  std::vector<DXF_Vertex>& v = DXF_Scratch(kept);
  int code = 0;
  char value[kDxfValueSize];
  for (;;) {
    const int rc = DXF_ReadGroup(file, 0, &code, value);
    if (rc == -99) return;  // the file ended before the polyline did
    if (rc != 0) {
      // A group 0: a vertex, the end, or a record that ends the section or
      // block, which the polyline leaves unread.
      const long at = DXF_Tell(file);
      if (DXF_ReadGroup(file, 1, &code, value) != 0) return;
      if (Is(value, "SEQEND")) break;
      if (Is(value, "VERTEX")) {
        DXF_Vertex vertex{};
        if (DXF_ReadVertex(file, &vertex, flags) == 0) v.push_back(vertex);
      } else if (Is(value, "ENDSEC") || Is(value, "ENDBLK") || Is(value, "EOF")) {
        DXF_Seek(file, at);
        return;
      }
      continue;
    }
    switch (code) {
      case 70: flags = DXF_Int(value); break;
      case 40: case 41: Raise(width, value); break;
      default: t.Take(code, value);
    }
  }
  if (flags != 0 && flags != 1 && flags != 2 && flags != 4) return;
  if (flags == 1) {
    if (v.empty()) return;
    v.push_back(DXF_Vertex{v[0].X, v[0].Y, 0});
  }
  Finish(mode, parent, object, t, v, width);
}

void DXF_ReadLwPolyline(int mode, FILE* file, void* parent, long object) {
  DXF_EntityTexts t;
  int flags = 0;
  double width = 0;
  bool counted = false;
  size_t announced = 0, read = 0;  // vertices announced and started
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
        if (counted && read < announced) v[read++].X = DXF_Double(value);
        else if (counted) read = announced + 1;  // beyond the count: its 20 and 42 too
        break;
      case 20:
        if (read >= 1 && read <= announced) v[read - 1].Y = DXF_Double(value);
        break;
      case 42:
        if (read >= 1 && read <= announced) v[read - 1].Bulge = DXF_Double(value);
        break;
      case 70: flags = DXF_Int(value); break;
      case 40: case 41: Raise(width, value); break;
      default: t.Take(code, value);
    }
  }
  if (flags == 1 && !counted) return;
  // Vertices announced and not given are not drawn.
  const size_t n = read < announced ? read : announced;
  v.resize(n);
  if (flags == 1 && n > 0) v.push_back(DXF_Vertex{v[0].X, v[0].Y, 0});
  Finish(mode, parent, object, t, v, width);
}
