// Reference drawings: other project files shown under a plan of the
// project, each held in a project record of its own that the referring
// project owns through its reference list.
#include <memory>
#include <new>
#include <string>

#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/hooks.h"
#include "core/database/packed.h"
#include "core/database/projectfile.h"
#include "core/database/projectload.h"
#include "core/database/quietproject.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

// An index inside the list is not enough: DeleteRefer leaves emptied entries behind, so an entry
// counts only while it is in use and still holds a project. On success r is the caller's copy of
// the record, and changes to it need cad::Put to reach the list.
bool LiveRefer(C_DIM& refers, LONG index, CAD_ReferRec& r) {
  return cad::Get(refers, index, r) && r.InUse && r.Project;
}

}  // namespace

// The id handed out is the entry's position in m_refers, taken from the count before the append.
// The new reference also becomes the current one, both by index and through CurReferFile. Returns
// -1 when either the entry or its project cannot be made.
LONG CAD_FileData::AddRefer(int16_t planId, LONG visible) {
  LONG n = m_refers.Count();
  CAD_ReferRec r;
  std::memset(&r, 0, sizeof r);
  // The slot is secured with a zeroed record first, so there is no project to release if the list
  // cannot grow.
  if (cad::Append(m_refers, r) < 0) return -1;
  CAD_FileData* project = new (std::nothrow) CAD_FileData;
  if (!project) {
    m_refers.Count(n);  // no entry without its project
    return -1;
  }
  m_curRefer = n;
  r.InUse = 1;
  r.Visible = visible;
  r.PlanId = planId;
  r.Project = project;
  // The list still holds the zeroed record until this write; r is a separate copy.
  cad::Put(m_refers, n, r);
  project->Init();
  // The reference's file id equals its index in the owner's list.
  project->SetFileId(n);
  CurReferFile = project;
  APP_WriteLog(1, "Add Reference Data:PRJID=%ld, PlanId=%hd, Visi=%d, RefId=%d", m_fileId, planId,
               static_cast<int>(visible), static_cast<int>(n));
  return n;
}

// Frees the project but keeps the entry, so the ids of later references do not shift. Returns 0 if
// a project was freed, and -1 for an index out of range or an entry emptied before.
LONG CAD_FileData::DeleteRefer(LONG index) {
  APP_WriteLog(1, "Delete Reference Data:PRJID=%ld, RefId=%d", m_fileId, static_cast<int>(index));
  CAD_ReferRec r;
  if (!cad::Get(m_refers, index, r)) return -1;
  // Both tests have to be made before the delete, while r.Project still holds the address to
  // compare. They can differ, since CurReferFile may belong to another project's list while
  // m_curRefer is this project's own index.
  bool pointerWasIt = r.Project && r.Project == CurReferFile;
  bool indexWasIt = index == m_curRefer;
  LONG result = -1;
  if (r.Project) {
    delete r.Project;
    r.Project = nullptr;
    r.InUse = 0;
    cad::Put(m_refers, index, r);
    result = 0;
  }
  if (pointerWasIt || indexWasIt) {
    // The pointer never outlives its record.
    if (pointerWasIt) CurReferFile = nullptr;
    m_curRefer = -1;
    // The live entry with the highest index takes over. With entries 0, 1 and 2 live, deleting the
    // current 0 makes 2 current, and deleting the current 2 makes 1 current. If none is live,
    // m_curRefer stays -1.
    for (LONG i = m_refers.Count() - 1; i >= 0; --i) {
      CAD_ReferRec e;
      if (!LiveRefer(m_refers, i, e)) continue;
      m_curRefer = i;
      // The shared pointer moves only if it pointed at the deleted project; otherwise it may be
      // serving another project and is left alone.
      if (pointerWasIt) CurReferFile = e.Project;
      break;
    }
  }
  return result;
}

// Index and shared pointer change together, and a refused index changes neither.
LONG CAD_FileData::SetCurRefer(LONG index) {
  CAD_ReferRec r;
  if (!LiveRefer(m_refers, index, r)) return -1;
  m_curRefer = index;
  CurReferFile = r.Project;
  return 0;
}

// Points CurReferFile back at this project's own current reference, as needed after another
// project has used the shared pointer. On failure m_curRefer keeps its value and only the pointer
// is cleared.
LONG CAD_FileData::RestoreCurRefer() {
  CAD_ReferRec r;
  if (m_curRefer < 0 || !LiveRefer(m_refers, m_curRefer, r)) {
    // Never the reference of the project that was current before.
    CurReferFile = nullptr;
    return -1;
  }
  CurReferFile = r.Project;
  return 0;
}

// The value goes unchanged into Visible, the field AddRefer fills from its visible argument.
LONG CAD_FileData::SetReferHide(LONG index, LONG value) {
  CAD_ReferRec r;
  if (!LiveRefer(m_refers, index, r)) return -1;
  r.Visible = value;
  cad::Put(m_refers, index, r);
  return 0;
}

LONG CAD_FileData::GetReferHide(LONG index) {
  CAD_ReferRec r;
  return LiveRefer(m_refers, index, r) ? r.Visible : -1;
}

int16_t CAD_FileData::GetReferPlanId(LONG index) {
  CAD_ReferRec r;
  return LiveRefer(m_refers, index, r) ? r.PlanId : static_cast<int16_t>(-1);
}

// Opens a walk that NextRefer continues and EndRefer closes. The count includes emptied entries,
// so a return of 0 does not promise that NextRefer will find a project.
LONG CAD_FileData::StartRefer() {
  if (m_refers.Count() == 0) return -1;
  m_referIter = 0;
  if (CurWindow) CurWindow->m_referMode = 1;
  return 0;
}

CAD_FileData* CAD_FileData::NextRefer() {
  while (m_referIter >= 0 && m_referIter < m_refers.Count()) {
    CAD_ReferRec r;
    // The cursor moves on whether or not the entry is live, so emptied entries are passed over and
    // the loop ends at the list's end.
    if (LiveRefer(m_refers, m_referIter++, r)) return r.Project;
  }
  return nullptr;
}

void CAD_FileData::EndRefer() {
  m_referIter = 0;
  if (CurWindow) CurWindow->m_referMode = 0;
}

// Runs on the reference's own project, not on the one that owns it. The file is read and adjusted
// in a separate project, and its tables are taken over only when every step that can fail has
// succeeded, so a failed load leaves the present tables in place.
LONG CAD_FileData::LoadRefer(const char* path, int16_t nLayers, const LONG* layerIndices, int16_t colour) {
  if (!CurWindow) return -1;
  cad::SetFileProblem("");
  // A null list or a count of zero or less lists no layer, and every layer of the file then ends
  // up hidden.
  const LONG nShown = layerIndices && nLayers > 0 ? nLayers : 0;
  auto shown = [&](LONG value) {
    for (LONG k = 0; k < nShown; ++k)
      if (layerIndices[k] == value) return true;
    return false;
  };
  LONG result = CAD_FILE_FAILED;
  cad::BlockReader rd;
  std::unique_ptr<CAD_FileData> fresh;
  cad::LoadedIds ids;
  if (path && rd.Open(path)) {
    fresh.reset(new (std::nothrow) CAD_FileData);
    if (fresh) {
      fresh->Init();
      // The callback turns down externals on layers that are not listed and clears the date of
      // those it accepts.
      bool read = cad::ReadProjectBlocks(rd, *fresh, ids, [&](CAD_ExternalRec& e) {
        if (!shown(e.Layer)) return false;
        e.Year = e.Month = e.Day = 0;
        return true;
      });
      if (!read) cad::SetFileProblem(rd.Problem());
      // Close stands first in the test so that it also runs after a failed read; a failing close
      // fails the load too.
      if (rd.Close() && read) result = CAD_FILE_OK;
    }
  } else {
    cad::SetFileProblem("the file cannot be opened");
  }

  if (result == CAD_FILE_OK) {
    CAD_FileData& f = *fresh;
    const LONG back = CurWindow->m_backColorId;
    // Colour 0 keeps the file's own colours. Otherwise each prim takes the colour, and its Back
    // does too unless it is 0 or the window's background colour. With colour 5, a Back of 3
    // becomes 5 while a Back of 0 stays 0.
    if (colour != 0)
      for (LONG i = 0; i < f.m_prims.Count(); ++i) {
        CAD_PrimRec* p = cad::At<CAD_PrimRec>(f.m_prims, i);
        p->Color = static_cast<uint8_t>(colour);
        if (p->Back != 0 && p->Back != back) p->Back = static_cast<uint8_t>(colour);
      }
    f.NoteLayersChanged();
    // Layers are matched by index here, but plan layers by layer id. With indices 0 and 2 listed,
    // a file of four layers gets edit, hidden, edit, hidden, and each plan layer entry copies the
    // mode of its layer.
    for (LONG i = 0; i < f.m_layers.Count(); ++i) {
      CAD_LayerRec* l = reinterpret_cast<CAD_LayerRec*>(f.m_layers.Ptr(i));
      l->Mode = shown(i) ? CAD_LAYER_EDIT : CAD_LAYER_HIDDEN;
      for (LONG k = 0; k < f.m_planLayers.Count(); ++k) {
        CAD_PlanLayer* e = reinterpret_cast<CAD_PlanLayer*>(f.m_planLayers.Ptr(k));
        if (e && e->LayerId == l->Id) e->Mode = l->Mode;
      }
    }
    // A reference is only shown and searched: indices outside their tables
    // are neutralised rather than refused.
    std::vector<uint8_t> faulty;
    // What is collected in faulty is needed again by CountObjectPrims, after the tables have
    // changed hands.
    cad::CheckIndices(f, true, &faulty, nullptr);
    cad::FixLayerOrders(f);
    // Gradients are replaced by a flat Back in the given colour. This follows the recolouring
    // loop, so it also reaches prims whose Back that loop left alone.
    for (LONG i = 0; i < f.m_primExts.Count(); ++i) {
      CAD_PrimExtRec* x = cad::At<CAD_PrimExtRec>(f.m_primExts, i);
      if (!x->GradKind) continue;
      x->GradKind = 0;
      CAD_PrimRec* p = cad::At<CAD_PrimRec>(f.m_prims, i);
      if (p) p->Back = static_cast<uint8_t>(colour);
    }
    if (!cad::PadPrimExts(f)) {
      result = CAD_FILE_FAILED;
    } else {
      // PadPrimExts was the last step that could fail. The calls below work on this project's new
      // tables, so they have to come after the takeover.
      cad::TakeFileTables(*this, f, ids);
      fresh.reset();
      DistributeAttrValues();
      ClearUndo();
      cad::CountObjectPrims(*this, faulty, false);
      RebuildLayerIndex();
    }
  }
  CAD_PaintChangedExternal(*this);
  APP_WriteLog(1, "Load Refer:PRJID=%ld, RefFile=%s, Col=%hd", m_fileId, path ? path : "", colour);
  return result == CAD_FILE_OK ? 0 : -1;
}

// Packed files are expanded to a temporary copy that is read in place of the original. Returns 0,
// or -1 if expanding or loading fails.
LONG CAD_FileData::LoadReferFile(const char* path, int16_t nLayers, const LONG* layerIndices, int16_t colour) {
  if (!path) return -1;
  const std::string ext = PKD_Extension(path);
  std::string read = path;
  char unpacked[MAX_PATH] = {};
  bool copied = false;
  if (ext == ".KMD2" || ext == ".KMC") {
    const int expanded = ext == ".KMD2" ? PKD_ExpandKMD2(path, unpacked, 1, sizeof unpacked)
                                        : PKD_ExpandKMC(path, unpacked, 1, sizeof unpacked);
    if (expanded != 0) return -1;
    read = unpacked;
    copied = true;
  }
  if (LoadRefer(read.c_str(), nLayers, layerIndices, colour) != 0) {
    if (copied) PKD_DeleteTempCopy(read.c_str());
    return -1;
  }
  // The project keeps the path it was asked for, not that of the temporary copy.
  SetFileName(path);
  if (ext == ".KMP") {
    // The parts settings belong to the parts drawing, never to the project
    // that refers to it.
    char parts[MAX_PATH];
    QPR_PartsSettingPath(parts, sizeof parts);
    LoadSetFile(parts);
  } else {
    // The companion files are sought beside the file actually read, which for a packed drawing is
    // the expanded copy. Their results are not checked, so they cannot fail the load.
    LoadSetFile(PKD_WithExtension(read.c_str(), ".SET").c_str());
    LoadPathFile(PKD_WithExtension(read.c_str(), ".PTH").c_str());
  }
  return 0;
}

LONG CAD_FileData::AddReferFile(int16_t planId, LONG visible, const char* path, int16_t nLayers,
                                const LONG* layerIndices, int16_t colour) {
  // AddRefer makes the new entry current at once, so the earlier state has to be saved before it
  // for the way back.
  const LONG previous = m_curRefer;
  CAD_FileData* const previousProject = CurReferFile;
  const LONG id = AddRefer(planId, visible);
  if (id < 0) return -1;
  CAD_ReferRec r{};
  if (cad::Get(m_refers, id, r) && r.Project &&
      r.Project->LoadReferFile(path, nLayers, layerIndices, colour) == 0)
    return id;
  // The entry is the last of the list: taking it away shifts no other id.
  APP_WriteLog(1, "Delete Reference Data:PRJID=%ld, RefId=%d", m_fileId, static_cast<int>(id));
  delete r.Project;
  // Unlike DeleteRefer, this shortens the list, so the next AddRefer gets the same id again.
  m_refers.Count(id);
  m_curRefer = previous;
  CurReferFile = previousProject;
  return -1;
}

// Shifts all coordinates the project stores: data points, links and external rectangles.
LONG CAD_FileData::MoveData(double dx, double dy) {
  for (LONG i = 0; i < m_prims.Count(); ++i) {
    // The stored boxes no longer fit once the points move, so every prim is flagged for measuring.
    CAD_PrimRec* p = cad::At<CAD_PrimRec>(m_prims, i);
    if (p) p->Flags |= PRIM_SET_SIZE;
  }
  NotePrimChanged();
  for (LONG i = 0; i < m_points.Count(); ++i) {
    CAD_PointRec* r = cad::At<CAD_PointRec>(m_points, i);
    // Records without POINT_DATA are left as they are; their X and Y are not shifted.
    if (r && (r->Code & POINT_DATA)) {
      r->X += dx;
      r->Y += dy;
    }
  }
  for (LONG i = 0; i < m_links.Count(); ++i) {
    CAD_LinkRec* l = cad::At<CAD_LinkRec>(m_links, i);
    if (l) {
      l->X += dx;
      l->Y += dy;
    }
  }
  for (LONG i = 0; i < m_externals.Count(); ++i) {
    CAD_ExternalRec* e = cad::At<CAD_ExternalRec>(m_externals, i);
    // Externals with flag bit 0x1 set keep their place.
    if (!e || (e->Flag & 0x1)) continue;
    double scale = 0.0;
    if (CurWindow) {
      scale = CurWindow->GetLayerScale(e->Layer);
    } else {
      CAD_LayerRec l;
      if (cad::Get(m_layers, e->Layer, l)) scale = l.Scale;
    }
    // A layer without a usable scale moves the rectangle as it stands.
    if (!(scale > 0.0)) scale = 1.0;
    // External rectangles are kept in units divided by the layer scale, so the shift is divided
    // too: a dx of 100 on a layer of scale 50 moves X1 and X2 by 2.
    e->X1 += dx / scale;
    e->X2 += dx / scale;
    e->Y1 += dy / scale;
    e->Y2 += dy / scale;
  }
  return 0;
}
