/*
 * Keeps a window's own list of layer records together with two cached copies, one of the drawing
 * layer and one of the work layer. UpdateLayers fills the list from a project, SetDrawLayer and
 * SetWorkLayer choose the layers to copy, and SetLayer writes a record back and refreshes
 * whichever copy has that index. The work-layer getters read the copy and not the list, so a
 * changed record has to go through SetLayer to reach them.
 */
#include "core/display/windowdata.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/tables.h"

namespace {
constexpr unsigned kLayerBlock = 10000;
}

CAD_DisplaySwitches DisplaySwitches;

CAD_WindowData::CAD_WindowData()
    : m_drawLayer(), m_workLayer(), m_penColor(), m_brushColor(), m_lineStyle(), m_font(),
      m_pattern(), m_storedViews() {}

CAD_WindowData::~CAD_WindowData() { Release(); }

void CAD_WindowData::Init() {
  m_demotedMode = 2;
  m_planLayers.Init(sizeof(CAD_PlanLayer), kLayerBlock);
  m_layers.Init(sizeof(CAD_LayerRec), kLayerBlock);
  m_curPlan = 0;
  m_drawLayerIdx = -1;
  std::memset(&m_drawLayer, 0, sizeof m_drawLayer);
  m_workLayerIdx = -1;
  std::memset(&m_workLayer, 0, sizeof m_workLayer);
  m_drawAngle = 0.0;
  m_drawAngleOn = 0;
  m_referMode = 0;
}

void CAD_WindowData::Release() {
  m_planLayers.Term();
  m_layers.Term();
}

LONG CAD_WindowData::GetLayer(CAD_LayerRec* out, LONG index) {
  if (index == -2) index = FindDrawLayer();
  // Comes after the -2 lookup, so in reference mode any requested index reads layer 0.
  // GetLayerMode and GetLayerScale are not redirected this way.
  if (m_referMode) index = 0;
  CAD_LayerRec l;
  if (!cad::Get(m_layers, index, l)) return -1;
  if (out) *out = l;
  return 0;
}

LONG CAD_WindowData::SetLayer(const CAD_LayerRec* layer, LONG index) {
  if (!layer || !cad::Put(m_layers, index, *layer)) return -1;
  if (index == m_drawLayerIdx) m_drawLayer = *layer;
  if (index == m_workLayerIdx) m_workLayer = *layer;
  return 0;
}

// Keeps a single mode-1 layer: the first one found drops to m_demotedMode before the new one is
// raised. A bad index demotes nothing and only clears the drawing-layer index.
LONG CAD_WindowData::SetDrawLayer(LONG index) {
  CAD_LayerRec l;
  if (!cad::Get(m_layers, index, l)) {
    m_drawLayerIdx = -1;
    return -1;
  }
  for (LONG i = 0; i < m_layers.Count(); ++i) {
    CAD_LayerRec o;
    if (cad::Get(m_layers, i, o) && o.Mode == 1) {
      o.Mode = static_cast<uint8_t>(m_demotedMode);
      SetLayer(&o, i);
      break;
    }
  }
  cad::Get(m_layers, index, l);
  l.Mode = 1;
  SetLayer(&l, index);
  m_drawLayer = l;
  m_drawLayerIdx = index;
  return 0;
}

LONG CAD_WindowData::FindDrawLayer() {
  for (LONG i = 0; i < m_layers.Count(); ++i) {
    CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, i);
    if (l && l->Mode == 1) return m_drawLayerIdx = i;
  }
  return -1;
}

// Falls back by mode first and position second: with modes 3, 4, 2 in the list and no mode 1, the
// result is index 2. The fallback leaves m_drawLayerIdx alone.
LONG CAD_WindowData::GetDrawLayer() {
  LONG i = FindDrawLayer();
  if (i >= 0) return i;
  for (uint8_t mode : {2, 3, 4}) {
    for (LONG k = 0; k < m_layers.Count(); ++k) {
      CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, k);
      if (l && l->Mode == mode) return k;
    }
  }
  return -1;
}

LONG CAD_WindowData::GetLayerMode(LONG index) {
  CAD_LayerRec l;
  return cad::Get(m_layers, index, l) ? l.Mode : -1;
}

double CAD_WindowData::GetLayerScale(LONG index) {
  CAD_LayerRec l;
  return cad::Get(m_layers, index, l) ? l.Scale : 0.0;
}

LONG CAD_WindowData::SetWorkLayer(LONG index) {
  // Choosing the current work layer again also answers -1, so that result does not by itself mean
  // a bad index.
  if (index == m_workLayerIdx) return -1;
  CAD_LayerRec l;
  if (!cad::Get(m_layers, index, l)) return -1;
  m_workLayer = l;
  m_workLayerIdx = index;
  return 0;
}

LONG CAD_WindowData::GetWorkLayerMode() const { return m_workLayerIdx < 0 ? 255 : m_workLayer.Mode; }
double CAD_WindowData::GetWorkLayerScale() const {
  return m_workLayerIdx < 0 ? 1.0 : m_workLayer.Scale;
}
double CAD_WindowData::GetWorkLayerOriginX() const {
  return m_workLayerIdx < 0 ? 0.0 : m_workLayer.OriginX;
}
double CAD_WindowData::GetWorkLayerOriginY() const {
  return m_workLayerIdx < 0 ? 0.0 : m_workLayer.OriginY;
}
double CAD_WindowData::GetWorkLayerRatio() const { return m_workLayer.DisplayRatio; }

LONG CAD_WindowData::UpdateLayers(CAD_FileData* file, int afresh) {
  if (!file) return -1;
  std::vector<CAD_LayerRec> old;
  // The old records must be copied before Clear empties the list.
  if (!afresh) {
    for (LONG i = 0; i < m_layers.Count(); ++i) {
      CAD_LayerRec l;
      if (cad::Get(m_layers, i, l)) old.push_back(l);
    }
  }
  m_layers.Clear();
  m_drawLayerIdx = -1;
  for (LONG i = 0; i < file->CountLayer(); ++i) {
    CAD_LayerRec l;
    if (file->GetLayerAt(&l, i) < 0) continue;
    l.DisplayRatio = 1.0;
    for (const CAD_LayerRec& o : old) {
      // Matched by Id and not by position, so a layer keeps its window settings when the project's
      // order changes.
      if (o.Id != l.Id) continue;
      l.Mode = o.Mode;
      l.Scale = o.Scale;
      l.Width = o.Width;
      l.Length = o.Length;
      l.FillOrder = o.FillOrder;
      l.LineOrder = o.LineOrder;
      break;
    }
    cad::Append(m_layers, l);
  }
  // Forces the next SetWorkLayer to copy afresh; with the old index kept, it would return early
  // and leave the previous record in use.
  m_workLayerIdx = -1;
  return m_layers.Count() == file->CountLayer() ? 0 : -1;
}

void CAD_WindowData::SetDrawAngle(double angle) {
  m_drawAngle = angle;
  // An angle of 0.0005 is stored but leaves the flag at 0.
  m_drawAngleOn = std::fabs(angle) > 0.001 ? 1 : 0;
}

CAD_PrimPainter CAD_PrimPaint = nullptr;

void CAD_WindowData::GetViewRect(int* xmin, int* ymin, int* xmax, int* ymax) {
  if (xmin) *xmin = static_cast<int>(m_viewRect[0]);
  if (ymin) *ymin = static_cast<int>(m_viewRect[1]);
  if (xmax) *xmax = static_cast<int>(m_viewRect[2]);
  if (ymax) *ymax = static_cast<int>(m_viewRect[3]);
}

void CAD_WindowData::ResetGdiCache() { ++m_gdiCacheResets; }

void CAD_WindowData::SetViewRect(int xmin, int ymin, int xmax, int ymax) {
  m_viewRect[0] = xmin;
  m_viewRect[1] = ymin;
  m_viewRect[2] = xmax;
  m_viewRect[3] = ymax;
}
