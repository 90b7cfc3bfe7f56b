// What a project file holds, read without making a project record: its
// header and information blocks and its plans, plan-layer entries and
// layers. The file dialogs, the reference loading and plug-ins ask it
// before a project is opened. Every query answers -1 until a file was read
// whole; a load that cannot open its file keeps the earlier answers.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/database/records.h"
#include "core/database/planplaces.h"
#include "platform/base/wintypes.h"

class CAD_ProjectInfoReader {
 public:
  CAD_ProjectInfoReader();
  // 0, or -1 when the file cannot be opened (nothing changes) or is not a
  // whole project file up to its layers (nothing is answered then).
  LONG Load(const char* path);
  LONG GetInfo(CAD_ProjectInfo* out) const;
  LONG GetPlan(CAD_PlanRec* out, LONG index) const;
  LONG CountPlan() const;
  LONG GetPlanLayer(int16_t planId, CAD_PlanLayer* out, LONG n) const;
  // With planId 0 the number of layers.
  LONG CountPlanLayer(int16_t planId) const;
  LONG CountLayer() const;
  LONG GetLayerAt(CAD_LayerRec* out, LONG index) const;
  const char* Header() const { return m_header; }

 private:
  LONG m_loaded = 0;
  std::vector<CAD_PlanRec> m_plans;
  std::vector<CAD_PlanLayer> m_planLayers;
  // The places of each plan's entries in m_planLayers, made by Load: the
  // n-th entry of a plan was a walk of all of them.
  CAD_PlanPlaces m_planPlaces;
  std::vector<CAD_LayerRec> m_layers;
  char m_header[kHeaderBlockSize];
  CAD_ProjectInfo m_info;
};

// The one reader of the library.
extern CAD_ProjectInfoReader InfoReader;

// Reads the information of any project path: a ".KMD2" or ".KMC" through a
// short-lived unpacked copy, any other file directly. 0, or -1.
int PKD_InfoLoad(const char* path);

namespace projectinfo_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
