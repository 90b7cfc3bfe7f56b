// A project of plain line prims on one 1:1 layer, with its window current,
// for the benchmarks of picking, selection and commands; and a stopwatch.
#pragma once

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"

namespace benchplan {

inline double Seconds(const std::function<void()>& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct PlanProject {
  std::unique_ptr<CAD_FileData> file = std::make_unique<CAD_FileData>();
  std::unique_ptr<CAD_WindowData> window = std::make_unique<CAD_WindowData>();

  PlanProject() {
    file->Init();
    file->InsertObject(0);
    file->SetCurObject(-1);
    window->Init();
    CAD_LayerRec layer{};
    std::strcpy(layer.Name, "plan");
    layer.Mode = CAD_LAYER_DRAW;
    layer.Scale = 1.0;
    layer.Width = layer.Length = 180.0;
    std::memcpy(window->m_layers.Add(), &layer, sizeof layer);
    file->InsertLayer(&layer);
    window->SetDrawLayer(0);
    window->SetWorkLayer(0);
    window->SetDrawSize(200, 200);  // a unit a pixel: the pick margin is 12 units
    CurWindow = window.get();
  }
  ~PlanProject() {
    if (CurWindow == window.get()) CurWindow = nullptr;
    if (CurFile == file.get()) CurFile = nullptr;
  }

  // One line prim on the layer, its box stored as the recorders store it.
  LONG Seg(double x1, double y1, double x2, double y2) {
    CAD_FileData& f = *file;
    LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    f.AppendPoint(POINT_DATA | POINT_MOVE, x1, y1);
    f.AppendPoint(POINT_DATA | POINT_LINE, x2, y2);
    CAD_PrimRec* r = f.PrimAt(p);
    r->Layer = 0;
    r->Flags &= uint16_t(~PRIM_SET_SIZE);
    r->MinX = LONG(std::floor(std::fmin(x1, x2)));
    r->MinY = LONG(std::floor(std::fmin(y1, y2)));
    r->MaxX = LONG(std::ceil(std::fmax(x1, x2)));
    r->MaxY = LONG(std::ceil(std::fmax(y1, y2)));
    return p;
  }
};

}  // namespace benchplan
