// One drawing window onto a project: the plan shown, the window's own copies
// of the project's layer and plan-layer records with this window's modes,
// the drawing layer through which input is taken and the work layer through
// which coordinates are converted, and the drawing angle.
//
// The fields keep the order of the full record; the painting, zoom, grid,
// printing and GDI-cache fields join them with the display's operations.
#pragma once

#include <cstdint>

#include "core/classlib/containers.h"
#include "core/database/records.h"
#include "platform/base/wintypes.h"

class CAD_FileData;

class CAD_WindowData {
 public:
  CAD_WindowData();
  ~CAD_WindowData();
  CAD_WindowData(const CAD_WindowData&) = delete;
  CAD_WindowData& operator=(const CAD_WindowData&) = delete;

  void Init();
  void Release();

  LONG GetFileId() const { return m_fileId; }
  LONG GetWindowId() const { return m_windowId; }
  LONG GetWindowNo() const { return m_windowNo; }

  // Layers of the window.
  // Copies a layer; index -2 is the mode-1 layer; -1 outside the list.
  LONG GetLayer(CAD_LayerRec* out, LONG index);
  // Overwrites a layer and the drawing-layer or work-layer copy that is it.
  LONG SetLayer(const CAD_LayerRec* layer, LONG index);
  LONG CountLayer() const { return m_layers.Count(); }
  LONG SetDrawLayer(LONG index);
  LONG FindDrawLayer();
  LONG GetDrawLayer();
  LONG GetDrawLayerIdx() const { return m_drawLayerIdx; }
  const CAD_LayerRec& DrawLayer() const { return m_drawLayer; }
  LONG GetLayerMode(LONG index);
  double GetLayerScale(LONG index);
  LONG SetWorkLayer(LONG index);
  LONG GetWorkLayerMode() const;
  double GetWorkLayerScale() const;
  double GetWorkLayerOriginX() const;
  double GetWorkLayerOriginY() const;
  double GetWorkLayerRatio() const;
  // Pick margin in world units of the drawing layer; 0.0 without a work layer.
  double GetPickMargin() const;
  // Takes the project's layers (afresh: with the project's modes; else the
  // window's modes, scales, sizes and orders of layers it knew are kept).
  void UpdateLayers(CAD_FileData* file, int afresh);

  // The part of the drawing the window shows, in view units; the whole plane
  // until the view sets it.
  void GetViewRect(int* xmin, int* ymin, int* xmax, int* ymax) const;
  void SetViewRect(int xmin, int ymin, int xmax, int ymax);
  // Drops the cached pens and brushes of the window.
  void ResetGdiCache() { ++m_gdiCacheResets; }
  LONG GdiCacheResets() const { return m_gdiCacheResets; }

  double GetDrawAngle() const { return m_drawAngle; }
  void SetDrawAngle(double angle);
  int16_t GetCircleDivide() const { return m_circleDivCount; }
  void SetCircleDivide(uint16_t n) { m_circleDivCount = static_cast<int16_t>(n); }

  // Fields, in order.
  LONG m_windowNo = 0;
  char m_demotedMode = 2;
  C_DIM m_planLayers;  // CAD_PlanLayer
  C_DIM m_layers;      // CAD_LayerRec
  int16_t m_curPlan = 0;
  LONG m_drawLayerIdx = -1;
  CAD_LayerRec m_drawLayer;
  LONG m_workLayerIdx = -1;
  CAD_LayerRec m_workLayer;
  int16_t m_circleDivCount = 0;
  double m_drawAngle = 0.0;
  LONG m_drawAngleOn = 0;
  LONG m_referMode = 0;
  LONG m_fileId = 0;
  LONG m_windowId = 0;
  int m_viewRect[4] = {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
  LONG m_gdiCacheResets = 0;
  // Colour id of the background (references keep fills of this colour).
  LONG m_backColorId = 0;
};

// The painter of one prim into the current window, installed by the view
// that draws; without one nothing is drawn. Answers 0, or -1 for a prim it
// cannot paint.
typedef LONG (*CAD_PrimPainter)(CAD_FileData* file, LONG primIndex);
extern CAD_PrimPainter CAD_PrimPaint;
