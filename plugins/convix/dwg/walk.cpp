// The entity walk: every record of a block definition or of the entities
// section fetched through the exchange library and handed on by its type.
#include <cstring>
#include <string>
#include <vector>

#include "exchange/interface/cdb.h"
#include "exchange/r12/r12drawing.h"
#include "plugins/convix/convix.h"
#include "plugins/convix/dwg/blocks.h"
#include "plugins/convix/dwg/entities.h"
#include "plugins/convix/dwg/texts.h"
#include "plugins/convix/losses.h"

namespace {
// The DXF name of a record kind the walk does not convert, for the message
// of what was not imported.
const char* KindName(short type) {
  switch (type) {
    case CDB_SHAPE: return "SHAPE";
    case CDB_3DLINE: return "3DLINE";
    case CDB_3DFACE: return "3DFACE";
    case CDB_REGION: return "REGION";
    case CDB_3DSOLID: return "3DSOLID";
    case CDB_BODY: return "BODY";
    case CDB_LEADER: return "LEADER";
    case CDB_TOLERANCE: return "TOLERANCE";
    case CDB_OLE2FRAME: return "OLE2FRAME";
    case CDB_POLYLINE: return "POLYLINE (mesh)";
    default: return nullptr;
  }
}
// Polyline flags: 3D, polygon mesh, polyface mesh.
constexpr short k3D = 8, kMeshes = 16 | 64;
}  // namespace

void DWGreadEntities(short drawing, short block, DWGentityOwner owner) {
  int32_t at = CDBFirstEntity(drawing, block);
  if (at == KDW_FAIL || at == -412 || at == KDW_NO_ENTITY) return;
  const bool flx = DXF_ConvertState.FlxFlag == 1;
  bool open = false, seen = false, spline3D = false;
  DWGpolylineRun run{};
  std::vector<DWGvertex> vertices;
  CDB_ENTITY e;
  // Each record is copied whole over the one before (its type's bytes), so
  // clearing it once serves the walk.
  std::memset(&e, 0, sizeof e);
  for (;;) {
    if (CDBGetCurrentEntity(drawing, &e) < 0) break;
    const short type = e.common.type;
    // Anything but a vertex ends the run whose vertices came.
    if (type != CDB_VERTEX && seen) {
      seen = false;
      DWGdrawPolyline(run, vertices.data(), static_cast<int>(vertices.size()), owner);
      vertices.clear();
      open = false;
    }
    switch (type) {
      case CDB_LINE: DWGconvertLine(&e, owner); break;
      case CDB_POINT: DWGconvertPoint(&e, owner); break;
      case CDB_CIRCLE: DWGconvertCircle(&e, owner); break;
      case CDB_TEXT:
        if (e.text.value && *e.text.value) DWGreadText(&e, owner);
        break;
      case CDB_ARC: DWGconvertArc(&e, owner); break;
      case CDB_TRACE: DWGconvertTrace(&e, owner); break;
      case CDB_SOLID: DWGconvertSolid(&e, owner); break;
      case CDB_INSERT: DWGconvertInsert(&e, owner.Object); break;
      case CDB_ATTDEF:
        if (flx) DWGconvertAttdef(&e, &owner.Object);
        break;
      case CDB_ATTRIB:
        if (!flx) DWGconvertAttrib(&e, owner.Object);
        break;
      case CDB_POLYLINE: {
        const short all = e.polyline.flags, f = static_cast<short>(all & ~128);  // 128: the line type's run
        // A 3D polyline comes in as its projection on the plan.
        const bool threeD = (f & k3D) && !(f & kMeshes);
        if (f == 0 || f == 1 || f == 2 || f == 4 || threeD) {
          run.Color = e.common.color;
          run.LineType = e.common.ltype;
          run.Flags = threeD ? static_cast<short>(f & 1) : f;
          spline3D = threeD && (f & 4);
          run.Layer = e.common.layer;
          vertices.clear();
          open = true;
        } else {
          CVX_NoteLoss(KindName(CDB_POLYLINE));
        }
        break;
      }
      case CDB_VERTEX:
        if (open) {
          seen = true;
          if (spline3D                ? (e.vertex.flags & 8) != 0
              : (run.Flags & ~1) == 0 ? (e.vertex.flags & 16) == 0  // never a spline's frame
                                      : DWGtakesVertex(run.Flags, e.vertex.flags))
            vertices.push_back({e.vertex.point[0], e.vertex.point[1], e.vertex.bulge});
        }
        break;
      case CDB_DIMENSION: DWGconvertDimension(&e, owner.Object); break;
      case CDB_ELLIPSE: DWGconvertEllipse(&e, owner); break;
      case CDB_SPLINE:
        if (e.spline.fit_count > 2) DWGconvertSpline(&e, owner);
        break;
      case CDB_RAY: DWGconvertRay(&e, owner); break;
      case CDB_XLINE: DWGconvertXline(&e, owner); break;
      case CDB_MLINE:
        if (e.mline.vertex_count > 1) DWGconvertMline(&e, owner);
        break;
      case CDB_MTEXT:
        if (e.mtext.text && *e.mtext.text) DWGreadMText(&e, owner);
        break;
      case CDB_SEQEND:
      case CDB_BLOCK:
      case CDB_ENDBLK:
      case CDB_VIEWPORT: break;
      default:
        if (const char* kind = KindName(type))
          CVX_NoteLoss(kind);
        else
          CVX_NoteLoss(("type " + std::to_string(type)).c_str());
        break;
    }
    KDW_FreeEntityCopy(&e);
    at = CDBNextEntity(drawing);
    if (at == KDW_FAIL || at == KDW_NO_ENTITY) break;
  }
}
