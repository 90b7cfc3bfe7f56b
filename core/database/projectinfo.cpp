// The project information reader: blocks 1, 2 and 6 to 8 of a project file
// through the database's block reader, which checks every header against
// the file's size.
#include "core/database/projectinfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/classlib/input.h"
#include "core/database/packed.h"
#include "core/database/projectfile.h"
#include "core/database/recordstream.h"
#include "tools/fuzz/fuzz.h"

// Load fills the tables from one file and sets m_loaded as its last step. The queries that return
// LONG test that flag before they touch a table, so a read that fails part-way answers -1
// throughout. Plan-layer entries of all plans stay in one flat table, and m_planPlaces, built once
// that table is complete, gives the positions belonging to each plan. PKD_InfoLoad hands packed
// files to their own loaders and reads other files into the shared InfoReader.
CAD_ProjectInfoReader InfoReader;

CAD_ProjectInfoReader::CAD_ProjectInfoReader() {
  std::memset(m_header, 0, sizeof m_header);
  std::memset(&m_info, 0, sizeof m_info);
}

LONG CAD_ProjectInfoReader::Load(const char* path) {
  cad::SetFileProblem("");
  cad::BlockReader rd;
  if (!path || !rd.Open(path)) {
    cad::SetFileProblem("the file cannot be opened");
    return -1;
  }
  // The old tables go only after the open succeeded. From here until the end of the function
  // m_loaded is 0.
  m_plans.clear();
  m_planLayers.clear();
  m_planPlaces.Clear();
  m_layers.clear();
  m_loaded = 0;
  uint8_t info[kProjectInfoSize];
  // The chain stops at the first failure, so info is decoded below only when it was really filled.
  bool ok = rd.Whole() && rd.ReadRaw(PRJ_TAG_HEADER, m_header, kHeaderBlockSize, true) == 0 &&
            rd.ReadRaw(PRJ_TAG_INFO, info, sizeof info, true) == 0;
  if (ok) {
    CAD_Decode(info, sizeof info, m_info);
    cad::EndText(m_info.Name);
    cad::EndText(m_info.Date);
    cad::EndText(m_info.Comment);
  }
  // The record type is taken from the list passed in, so one lambda serves three tables. The comma
  // expressions make both callbacks answer true whatever reserve and push_back return.
  auto table = [&](uint16_t tag, auto& list) {
    using Rec = typename std::remove_reference_t<decltype(list)>::value_type;
    return rd.ReadRecords<Rec>(
               tag, true, [&](LONG n) { return list.reserve(static_cast<size_t>(n)), true; },
               [&](Rec& r) { return list.push_back(r), true; }) == 0;
  };
  ok = ok && table(PRJ_TAG_PLANS, m_plans) && table(PRJ_TAG_PLAN_LAYERS, m_planLayers) &&
       table(PRJ_TAG_LAYERS, m_layers);
  for (CAD_PlanRec& p : m_plans) {
    cad::EndText(p.Name);
    cad::EndText(p.Comment);
    cad::EndText(p.Date);
  }
  for (CAD_LayerRec& l : m_layers) {
    cad::EndText(l.Name);
    cad::EndText(l.Comment);
  }
  // Closed before ok is tested, so both outcomes release the file; a read problem is reported
  // ahead of a close problem.
  bool closed = rd.Close();
  if (!ok) {
    // A damaged file answers nothing rather than a project without plans;
    // what was wrong is kept for the caller's message.
    cad::SetFileProblem(rd.Problem());
    m_plans.clear();
    m_planLayers.clear();
    m_layers.clear();
    return -1;
  }
  if (!closed) {
    cad::SetFileProblem("the file cannot be closed");
    return -1;
  }
  // Needs the finished m_planLayers, since it stores positions in it. With plan ids 1, 2, 1 in the
  // table, plan 1 owns places 0 and 2, so GetPlanLayer(1, out, 1) copies entry 2.
  const bool made = m_planPlaces.Make(LONG(m_planLayers.size()), [this](LONG i, LONG* id) {
    *id = m_planLayers[size_t(i)].PlanId;
    return true;
  });
  if (!made) return -1;
  m_loaded = 1;
  return 0;
}

// As in the other getters, out may be null: the result then only tells whether the record exists.
LONG CAD_ProjectInfoReader::GetInfo(CAD_ProjectInfo* out) const {
  if (!m_loaded) return -1;
  if (out) *out = m_info;
  return 0;
}

LONG CAD_ProjectInfoReader::GetPlan(CAD_PlanRec* out, LONG index) const {
  if (!m_loaded || index < 0 || index >= static_cast<LONG>(m_plans.size())) return -1;
  if (out) *out = m_plans[static_cast<size_t>(index)];
  return 0;
}

LONG CAD_ProjectInfoReader::CountPlan() const { return m_loaded ? static_cast<LONG>(m_plans.size()) : -1; }

LONG CAD_ProjectInfoReader::GetPlanLayer(int16_t planId, CAD_PlanLayer* out, LONG n) const {
  if (!m_loaded || n < 0) return -1;
  const std::vector<LONG>& places = m_planPlaces.Of(planId);
  if (size_t(n) >= places.size()) return -1;
  if (out) *out = m_planLayers[size_t(places[size_t(n)])];
  return 0;
}

LONG CAD_ProjectInfoReader::CountPlanLayer(int16_t planId) const {
  if (!m_loaded) return -1;
  if (planId == 0) return static_cast<LONG>(m_layers.size());
  return static_cast<LONG>(m_planPlaces.Of(planId).size());
}

LONG CAD_ProjectInfoReader::CountLayer() const { return m_loaded ? static_cast<LONG>(m_layers.size()) : -1; }

LONG CAD_ProjectInfoReader::GetLayerAt(CAD_LayerRec* out, LONG index) const {
  if (!m_loaded || index < 0 || index >= static_cast<LONG>(m_layers.size())) return -1;
  if (out) *out = m_layers[static_cast<size_t>(index)];
  return 0;
}

int PKD_InfoLoad(const char* path) {
  std::string ext = PKD_Extension(path);
  if (ext == ".KMD2") return PKD_InfoLoad2(path);
  if (ext == ".KMC") return PKD_InfoLoadC(path);
  Mouse.Wait();
  int result = static_cast<int>(InfoReader.Load(path));
  Mouse.Arrow();
  return result;
}

namespace projectinfo_fuzz {
// Uses a reader of its own, so InfoReader keeps its answers. The queries run even when the load
// failed.
int FuzzOne(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& name) {
    CAD_ProjectInfoReader r;
    r.Load(name.c_str());
    r.CountPlan();
    r.GetPlanLayer(1, nullptr, 0);
  });
  return 0;
}
}  // namespace projectinfo_fuzz
