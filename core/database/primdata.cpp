// The drawing data of one prim, element by element, for the current window:
// what the exported interface and the snapping code walk.
#include <cstring>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"
#include "core/database/windowdata.h"

namespace {

LONG StartData(CAD_FileData& f, LONG primIndex, bool trueData, CAD_PrimTransform& t, LONG& cursor, LONG& end) {
  CAD_PrimRec prim;
  if (f.GetPrim(primIndex, &prim) < 0) {
    cursor = end = 0;
    return -1;
  }
  CAD_LayerRec draw{}, layer{};
  // The prim's layer comes from the window, except in a reference project,
  // whose layers the window does not hold.
  bool ownLayer = (&f == CurReferFile) || !CurWindow || CurWindow->GetLayer(&layer, prim.Layer) < 0;
  if (ownLayer && f.GetLayerAt(&layer, prim.Layer) < 0) {
    layer = CAD_LayerRec{};
    layer.Scale = 1.0;
  }
  draw = CurWindow ? CurWindow->DrawLayer() : layer;
  if (draw.Scale == 0.0) draw = layer;
  f.SetLayerTransform(&draw, &layer);
  LONG first = 0, count = 0;
  f.GetPrimTransform(&prim, &first, &count, &t, 0, 1, trueData ? 1 : 0);
  if (trueData) t.Linked = 0;
  cursor = first;
  end = count > 0 ? first + count : first;
  return 0;
}

}  // namespace

LONG CAD_FileData::StartPrimData(LONG primIndex) {
  m_primText[0] = '\0';
  m_dataSplineCount = 0;
  m_dataElement = CAD_DrawElement{};
  return StartData(*this, primIndex, false, m_dataTransform, m_dataCursor, m_dataEnd);
}

LONG CAD_FileData::StartPrimTrueData(LONG primIndex) {
  m_primText[0] = '\0';
  m_dataSplineCount = 0;
  m_dataElement = CAD_DrawElement{};
  return StartData(*this, primIndex, true, m_dataTransform, m_dataCursor, m_dataEnd);
}

char CAD_FileData::GetPrimData(double* out) {
  while (m_dataCursor < m_dataEnd) {
    CAD_PointRec rec;
    // A run that reaches past the point table ends where the table ends.
    if (!cad::Get(m_points, m_dataCursor, rec)) {
      m_dataCursor = m_dataEnd;
      break;
    }
    if (m_dataSplineX.size() <= size_t(m_dataSplineCount) + 1) {
      size_t n = m_dataSplineX.size() < 128 ? 128 : m_dataSplineX.size() * 2;
      m_dataSplineX.resize(n);
      m_dataSplineY.resize(n);
    }
    LONG cursor = m_dataCursor;
    char kind = ApplyPrimTransform(&m_dataTransform, &rec, &cursor, &m_dataElement, m_primText, &m_dataSplineCount,
                                   m_dataSplineX.data(), m_dataSplineY.data(), int(m_dataSplineX.size()));
    m_dataCursor = cursor;
    if (kind != 0) {
      if (out) std::memcpy(out, m_dataElement.E, sizeof m_dataElement.E);
      return kind;
    }
  }
  return 0;
}

int CAD_FileData::GetPrimDataArrays(double** x, double** y) {
  if (x) *x = m_dataSplineX.empty() ? nullptr : m_dataSplineX.data();
  if (y) *y = m_dataSplineY.empty() ? nullptr : m_dataSplineY.data();
  return m_dataSplineCount;
}
