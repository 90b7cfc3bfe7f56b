#include "core/database/windowdata.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/database/colortable.h"
#include "core/database/custmdata.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tables.h"

CAD_DisplaySwitches DisplaySwitches;

namespace {

constexpr unsigned kLayerBlock = 10000;
constexpr unsigned kMarkerBlock = 500;

bool SameLayer(const CAD_LayerRec& a, const CAD_LayerRec& b) {
  return a.Id == b.Id && a.UserNo == b.UserNo && std::memcmp(a.Name, b.Name, sizeof a.Name) == 0 &&
         std::memcmp(a.Comment, b.Comment, sizeof a.Comment) == 0 && a.FillOrder == b.FillOrder &&
         a.LineOrder == b.LineOrder && a.Mode == b.Mode && a.PaperNo == b.PaperNo && a.Orientation == b.Orientation &&
         a.Unit == b.Unit && a.OriginX == b.OriginX && a.OriginY == b.OriginY && a.Scale == b.Scale &&
         a.Width == b.Width && a.Length == b.Length && a.DisplayRatio == b.DisplayRatio;
}

// The first window layer of a mode from `from` on, or -1. The records of one
// block lie side by side, so a block is looked through without a look-up per
// record.
LONG FirstOfMode(C_DIM& layers, uint8_t mode, LONG from = 0) {
  const LONG n = layers.Count();
  const LONG per = static_cast<LONG>(layers.m_perBlock);
  const size_t length = layers.Length();
  for (LONG i = std::max<LONG>(from, 0); i < n && per > 0;) {
    const LONG run = std::min(n - i, per - i % per);
    if (const char* p = layers.Ptr(i)) {
      const size_t at = offsetof(CAD_LayerRec, Mode);
      LONG k = 0;
      // Four records a step, the mode bytes compared in place.
      for (; k + 4 <= run; k += 4, p += 4 * length)
        if (uint8_t(p[at]) == mode || uint8_t(p[at + length]) == mode || uint8_t(p[at + 2 * length]) == mode ||
            uint8_t(p[at + 3 * length]) == mode)
          break;
      for (; k < run; ++k, p += length)
        if (uint8_t(p[at]) == mode) return i + k;
    }
    i += run;
  }
  return -1;
}

// Records' places by key, sorted by key and then place: the first record of
// a key is found by a binary search. The records come mostly in key order
// already, so the sort is mostly a check; a refresh of the layer lists after
// each new layer stays one pass over them instead of one a record.
using KeyIndex = std::vector<std::pair<uint64_t, size_t>>;
constexpr size_t kNoKey = static_cast<size_t>(-1);

void SortKeys(KeyIndex& index) {
  if (!std::is_sorted(index.begin(), index.end())) std::sort(index.begin(), index.end());
}

size_t FindKey(const KeyIndex& index, uint64_t key) {
  auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(key, size_t(0)));
  return it != index.end() && it->first == key ? it->second : kNoKey;
}

uint64_t PlanLayerKey(LONG planId, LONG layerId) { return uint64_t(uint32_t(planId)) << 32 | uint32_t(layerId); }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two entries alike but for their modes.
bool SameButMode(const CAD_PlanLayer& a, const CAD_PlanLayer& b) {
  return a.PlanId == b.PlanId && a.LayerId == b.LayerId && a.PaperNo == b.PaperNo && a.Orientation == b.Orientation &&
         a.Unit == b.Unit && SameBits(a.OriginX, b.OriginX) && SameBits(a.OriginY, b.OriginY) &&
         SameBits(a.Scale, b.Scale) && SameBits(a.Width, b.Width) && SameBits(a.Length, b.Length) &&
         std::memcmp(a.Reserved2, b.Reserved2, sizeof a.Reserved2) == 0;
}

// A layer as the window's plan shows it: its entry's mode, placement and
// unit, and its scale and sheet, the project's where the entry has none.
void TakeEntry(CAD_LayerRec& l, const CAD_PlanLayer& e, const CAD_ProjectInfo& info) {
  l.Mode = e.Mode;
  l.Scale = e.Scale >= 0.001 ? e.Scale : info.Scale;
  if (e.Width >= 0.001 && e.Length >= 0.001) {
    l.Width = e.Width;
    l.Length = e.Length;
  } else {
    l.Width = info.Width;
    l.Length = info.Length;
  }
  l.OriginX = e.OriginX;
  l.OriginY = e.OriginY;
  l.Unit = e.Unit;
}

// The texts of the current project are measured again at the next paint.
void MarkTexts() {
  if (CurFile) CurFile->SetTextPrimsSetSize();
}

// The saved layer state of the one window that shows another project.
struct SavedLayerState {
  bool held = false;
  std::vector<CAD_LayerRec> layers;
  std::vector<CAD_PlanLayer> planLayers;
  std::vector<char> fields;
};
SavedLayerState& Saved() {
  static SavedLayerState s;
  return s;
}

}  // namespace

// The fields from the current plan through the spline divide setting, which
// the saved layer state carries.
// The formatter lays a list of this length out differently at each pass.
// clang-format off
#define CAD_LAYER_STATE_FIELDS(X) \
  X(m_curPlan) X(m_drawLayerIdx) X(m_drawLayer) X(m_workLayerIdx) X(m_workLayer) \
  X(m_penColor) X(m_brushColor) X(m_lineStyle) X(m_penLayerStamp) X(m_font) \
  X(m_fontLayerStamp) X(m_pattern) X(m_penErase) X(m_penHighlight) X(m_penWidth) \
  X(m_fontErase) X(m_fontHighlight) X(m_fontColorId) X(m_fontPrimScale) X(m_zoom) \
  X(m_offsetX) X(m_offsetY) X(m_prevZoom) X(m_prevOffsetX) X(m_prevOffsetY) X(m_cursorType) \
  X(m_gridOriginX) X(m_gridOriginY) X(m_gridPitchX) X(m_gridPitchY) X(m_gridMode) \
  X(m_wysiwygMode) X(m_wysiwygLevel) X(m_hiddenMode) X(m_printTextAngle) \
  X(m_printCircleMode) X(m_circleDivCount) X(m_storedViews) X(m_circleDivide) \
  X(m_splineDivide)
// clang-format on

CAD_WindowData::CAD_WindowData()
    : m_drawLayer(),
      m_workLayer(),
      m_penColor(),
      m_brushColor(),
      m_lineStyle(),
      m_font(),
      m_pattern(),
      m_storedViews() {}

CAD_WindowData::~CAD_WindowData() { Release(); }

// ---------------------------------------------------------------------------
// Life cycle and settings

void CAD_WindowData::Init() {
  m_demotedMode = CAD_LAYER_EDIT;
  m_windowZoomFactor = 5.0;
  m_fitMargin = 0.1;
  m_pickMargin = 12;
  m_paperFrameColor = 0x808080;
  m_minTextHeight = 6;
  m_zoomMax = CustmData.GetZoomMax();
  m_zoomMin = CustmData.GetZoomMin();
  ApplySettings();
  LeaveStep();
  m_planLayers.Init(sizeof(CAD_PlanLayer), kLayerBlock);
  ForgetPlanPlaces();
  m_layers.Init(sizeof(CAD_LayerRec), kLayerBlock);
  ForgetDrawLayer();
  m_curPlan = 0;
  m_drawLayerIdx = -1;
  std::memset(&m_drawLayer, 0, sizeof m_drawLayer);
  m_workLayerIdx = -1;
  std::memset(&m_workLayer, 0, sizeof m_workLayer);
  std::memset(&m_penColor, 0, sizeof m_penColor);
  std::memset(&m_brushColor, 0, sizeof m_brushColor);
  std::memset(&m_lineStyle, 0, sizeof m_lineStyle);
  std::memset(&m_font, 0, sizeof m_font);
  std::memset(&m_pattern, 0, sizeof m_pattern);
  m_penColor.Id = m_brushColor.Id = m_lineStyle.Id = m_font.Id = m_pattern.Id = -1;
  m_penLayerStamp = m_fontLayerStamp = -1;
  m_penErase = m_penHighlight = m_penWidth = 0;
  m_keptPenKey = kNoKeptPen;
  m_fontErase = m_fontHighlight = 0;
  m_fontColorId = 0;
  m_fontPrimScale = 0.0;
  m_zoom = 1.0;
  m_offsetX = m_offsetY = 0.0;
  m_prevZoom = 1.0;
  m_prevOffsetX = m_prevOffsetY = 0.0;
  m_gridOriginX = m_gridOriginY = 0.0;
  m_gridPitchX = m_gridPitchY = 900.0;
  m_gridMode = 0;
  m_wysiwygMode = DisplaySwitches.m_wysiwygMode;
  m_wysiwygLevel = DisplaySwitches.m_wysiwygLevel;
  m_hiddenMode = 0;
  for (CAD_ViewState& v : m_storedViews) v = {1.0, 0.0, 0.0};
  m_circleDivide = 5;
  m_splineDivide = 5;
  m_clientWidth = m_clientHeight = m_centerX = m_centerY = 0;
  m_paintedPrims = m_paintedExternals = 0;
  m_rubberShown = m_markersShown = m_markersPainted = m_cursorShown = 0;
  m_rubberMode = 0;
  m_printing = m_metafile = m_recordMode = m_metafileYDown = 0;
  m_visibility.Init(kVisibilityBytes);
  m_visibilityValid = 0;
  m_visibilityBits = m_visibility.Ptr();
  m_drawAngle = 0.0;
  m_drawAngleOn = 0;
  m_baseMarkShown = 0;
  m_referMode = 0;
  m_paperFrameShown = 1;
  m_localGrids.Init(kLocalGridRecSize, kMarkerBlock);
  m_gridMarkers.Init(kMarkerRecSize, kMarkerBlock);
  m_tempMarkers.Init(kMarkerRecSize, kMarkerBlock);
}

void CAD_WindowData::ApplySettings() {
  m_zoomStep = CustmData.GetZoomRate() / 100.0;
  m_scrollStep = CustmData.GetScrollRate() / 100.0;
  int16_t r, g, b;
  CustmData.GetCursorColorDelta(&r, &g, &b);
  m_drawXorColor = CAD_Rgb(r, g, b);
  CustmData.GetEditColorDelta(&r, &g, &b);
  m_editXorColor = CAD_Rgb(r, g, b);
  CustmData.GetGridRGB(&r, &g, &b);
  m_gridLineColor = CAD_Rgb(r, g, b);
  CustmData.GetRubColorDelta(&r, &g, &b);
  m_rubberXorColor = CAD_Rgb(r, g, b);
  m_highlightColorId = CustmData.GetKenjiColor();
  m_backColorId = CustmData.GetBackColor();
  m_markerColorId = CustmData.GetGridColor();
  m_pointMarkMode = CustmData.GetPointP() ? 1 : 0;
  m_pointMarkShape = CustmData.GetPointT() ? 1 : 2;
  m_pointMarkSize = CustmData.GetPointS();
  m_cursorType = static_cast<char>(CustmData.GetCursorType());
  m_printTextAngle = CustmData.GetTextAngle() ? 0 : 1;
  int count = 0;
  m_printCircleMode = CustmData.GetArcDivide(&count) ? 0 : 1;
  m_circleDivCount = static_cast<int16_t>(count);
}

void CAD_WindowData::Release() {
  LeaveStep();
  m_planLayers.Term();
  ForgetPlanPlaces();
  m_layers.Term();
  ForgetDrawLayer();
  m_visibility.Term();
  m_visibilityBits = nullptr;
  m_visibilityValid = 0;
  m_localGrids.Term();
  m_gridMarkers.Term();
  m_tempMarkers.Term();
}

// Forgets which styles the device has selected, so that the next prim
// selects its own; only the ids are cleared, nothing is drawn.
void CAD_WindowData::ResetGdiCache() {
  m_lineStyle.Id = -1;
  m_penColor.Id = -1;
  m_brushColor.Id = -1;
  m_brushSource = -1;
  m_font.Id = -1;
  m_pattern.Id = -1;
  m_penErase = 0;
  m_penHighlight = 1;
  m_fontErase = 0;
  m_fontHighlight = 1;
  m_colorCache.source = nullptr;
  m_keptPenKey = kNoKeptPen;
  ++m_gdiCacheResets;
}

void CAD_WindowData::SetHiddenMode(LONG mode) {
  m_hiddenMode = mode;
  m_visibilityValid = 0;
}

// ---------------------------------------------------------------------------
// Plans and plan-layer entries

namespace {

// List index of the n-th entry of a plan, -1 when there is none.
LONG PlanEntry(C_DIM& list, int16_t planId, LONG n) {
  if (n < 0) return -1;
  for (LONG i = 0; i < list.Count(); ++i) {
    CAD_PlanLayer* e = cad::At<CAD_PlanLayer>(list, i);
    if (e && e->PlanId == planId && n-- == 0) return i;
  }
  return -1;
}

}  // namespace

const std::vector<LONG>* CAD_WindowData::PlacesOf(int16_t planId) {
  if (!m_planPlaces.made) {
    m_planPlaces.made = m_planPlaces.places.Make(m_planLayers.Count(), [this](LONG i, LONG* id) {
      const CAD_PlanLayer* e = cad::At<CAD_PlanLayer>(m_planLayers, i);
      if (e) *id = e->PlanId;
      return e != nullptr;
    });
    if (!m_planPlaces.made) return nullptr;
  }
  return &m_planPlaces.places.Of(planId);
}

LONG CAD_WindowData::PlanPlace(int16_t planId, LONG n) {
  if (n < 0) return -1;
  const std::vector<LONG>* places = PlacesOf(planId);
  if (!places) return PlanEntry(m_planLayers, planId, n);
  return n < LONG(places->size()) ? (*places)[size_t(n)] : -1;
}

LONG CAD_WindowData::CountPlanLayer(int16_t planId) {
  if (const std::vector<LONG>* places = PlacesOf(planId)) return LONG(places->size());
  LONG n = 0;
  for (LONG i = 0; i < m_planLayers.Count(); ++i) {
    CAD_PlanLayer* e = cad::At<CAD_PlanLayer>(m_planLayers, i);
    if (e && e->PlanId == planId) ++n;
  }
  return n;
}

LONG CAD_WindowData::GetPlanLayerAt(CAD_PlanLayer* out, LONG index) {
  CAD_PlanLayer e;
  if (!cad::Get(m_planLayers, index, e)) return -1;
  if (out) *out = e;
  return 0;
}

LONG CAD_WindowData::GetPlanLayer(int16_t planId, CAD_PlanLayer* out, LONG n) {
  return GetPlanLayerAt(out, PlanPlace(planId, n));
}

LONG CAD_WindowData::SetPlanLayer(int16_t planId, const CAD_PlanLayer* entry, LONG n) {
  LONG pos = PlanPlace(planId, n);
  CAD_PlanLayer old;
  if (!entry || !cad::Get(m_planLayers, pos, old)) return -1;
  if (planId == m_curPlan) {
    const bool shown = (old.Mode == CAD_LAYER_HIDDEN) != (entry->Mode == CAD_LAYER_HIDDEN);
    auto differs = [](double a, double b) { return std::fabs(a - b) > 1e-10; };
    const bool placed = differs(old.OriginX, entry->OriginX) || differs(old.OriginY, entry->OriginY) ||
                        differs(old.Scale, entry->Scale) || differs(old.Width, entry->Width) ||
                        differs(old.Length, entry->Length);
    if (shown || placed) SetHiddenMode(0);
    // A text's frame comes from its font and its layer's scale: a layer
    // shown or hidden keeps every text's measure (marking them all was a
    // pass over every prim at each layer a command hides).
    if (placed) MarkTexts();
  }
  CAD_PlanLayer e = *entry;
  e.LayerId = old.LayerId;
  cad::Put(m_planLayers, pos, e);
  if (e.PlanId != old.PlanId) ForgetPlanPlaces();
  // A new mode alone keeps the lists' step; any other change leaves it.
  if (m_layerStep.file) {
    if (!SameButMode(old, e))
      LeaveStep();
    else if (old.Mode != e.Mode)
      NoteEntryMode(pos, e, old.Mode);
  }
  return 0;
}

LONG CAD_WindowData::SetDrawPLayer(int16_t planId, LONG n) {
  if (n < 0 || n >= CountPlanLayer(planId)) return -1;
  // The plan's first drawing entry is demoted: while the lists keep their
  // step, the step knows the plan's drawing entries; else found in one pass
  // over the entries (asking for each of the plan's entries by number
  // walked the list each time, so a DXF read that adds a layer per name
  // took n^3 steps).
  LONG demote = -1, k = 0;
  const LayerStep& s = m_layerStep;
  const std::vector<LONG>* places = nullptr;
  if (s.file && planId == s.plan && size_t(m_planLayers.Count()) == s.layerOf.size() &&
      (s.drawEntries.empty() || (places = PlacesOf(planId)) != nullptr)) {
    if (!s.drawEntries.empty()) {
      demote = *s.drawEntries.begin();
      k = LONG(std::lower_bound(places->begin(), places->end(), demote) - places->begin());
    }
  } else {
    for (LONG i = 0; i < m_planLayers.Count() && demote < 0; ++i) {
      const CAD_PlanLayer* at = cad::At<CAD_PlanLayer>(m_planLayers, i);
      if (!at || at->PlanId != planId) continue;
      if (at->Mode == CAD_LAYER_DRAW)
        demote = i;
      else
        ++k;
    }
  }
  if (const CAD_PlanLayer* at = cad::At<CAD_PlanLayer>(m_planLayers, demote)) {
    CAD_PlanLayer e = *at;
    e.Mode = static_cast<uint8_t>(m_demotedMode);
    SetPlanLayer(planId, &e, k);
  }
  CAD_PlanLayer e;
  if (GetPlanLayer(planId, &e, n) < 0) return -1;
  e.Mode = CAD_LAYER_DRAW;
  return SetPlanLayer(planId, &e, n);
}

LONG CAD_WindowData::SetPLayerMode(int16_t planId, LONG n, char mode) {
  if (mode == CAD_LAYER_DRAW) return SetDrawPLayer(planId, n);
  CAD_PlanLayer e;
  if (GetPlanLayer(planId, &e, n) < 0) return -1;
  e.Mode = static_cast<uint8_t>(mode);
  return SetPlanLayer(planId, &e, n);
}

LONG CAD_WindowData::GetPLayerMode(int16_t planId, LONG n) {
  CAD_PlanLayer e;
  return GetPlanLayer(planId, &e, n) < 0 ? -1 : e.Mode;
}

LONG CAD_WindowData::UpdatePlanLayers(int afresh) {
  CAD_FileData* file = CurFile;
  if (!file) return -1;
  LeaveStep();
  std::vector<CAD_PlanLayer> old;
  if (!afresh) {
    old.reserve(static_cast<size_t>(m_planLayers.Count()));
    for (LONG i = 0; i < m_planLayers.Count(); ++i) {
      CAD_PlanLayer e;
      if (cad::Get(m_planLayers, i, e)) old.push_back(e);
    }
  }
  // An entry keeps the mode of the first old entry of its plan and layer.
  KeyIndex firstOf;
  firstOf.reserve(old.size());
  for (size_t k = 0; k < old.size(); ++k) firstOf.emplace_back(PlanLayerKey(old[k].PlanId, old[k].LayerId), k);
  SortKeys(firstOf);
  m_planLayers.Clear();
  ForgetPlanPlaces();
  for (LONG i = 0; i < file->CountPlanLayerAll(); ++i) {
    CAD_PlanLayer e;
    if (file->GetPlanLayerAt(&e, i) < 0) continue;
    const size_t k = FindKey(firstOf, PlanLayerKey(e.PlanId, e.LayerId));
    if (k != kNoKey) e.Mode = old[k].Mode;
    cad::Append(m_planLayers, e);
  }
  return 0;
}

LONG CAD_WindowData::SetCurPlan(int16_t planId) {
  if (!CurFile) return -1;
  const bool held = planId == m_curPlan && StepHeld(CurFile, CurFile->LayerRevision());
  // The plan shown already, with every layer in the mode its entry gives
  // it: the pass below would change no layer, and only the drawing and work
  // layers become the first layer of the drawing mode (a DXF read makes its
  // plan current for every layer it makes on demand).
  if (held && m_layerStep.mismatched == 0) {
    const LONG draw = FirstDrawLayer();
    if (draw >= 0) {
      m_planMarks = false;
      m_drawLayerIdx = -1;
      m_workLayerIdx = -1;
      SetDrawLayer(draw);
      SetWorkLayer(draw);
      return 0;
    }
  }
  if (!held) LeaveStep();
  m_planMarks = false;
  if (planId != m_curPlan) {
    SetHiddenMode(0);
    MarkTexts();
  }
  CAD_ProjectInfo info;
  std::memset(&info, 0, sizeof info);
  CurFile->GetInfo(&info);
  m_curPlan = planId;
  LONG first = -1;
  // The plan's entries by layer id, the first of an id kept: one pass over
  // the entries instead of one a layer.
  std::vector<CAD_PlanLayer> entries;
  KeyIndex firstOf;
  for (LONG k = 0; k < m_planLayers.Count(); ++k) {
    CAD_PlanLayer e;
    if (!cad::Get(m_planLayers, k, e) || e.PlanId != planId) continue;
    firstOf.emplace_back(uint64_t(uint32_t(e.LayerId)), entries.size());
    entries.push_back(e);
  }
  SortKeys(firstOf);
  ForgetDrawLayer();  // the plan's entries give the modes
  bool reshown = false, retext = false;
  for (LONG i = 0; i < m_layers.Count(); ++i) {
    CAD_LayerRec l;
    if (!cad::Get(m_layers, i, l)) continue;
    const CAD_LayerRec before = l;
    bool found = false;
    if (const size_t at = FindKey(firstOf, uint64_t(uint32_t(l.Id))); at != kNoKey) {
      const CAD_PlanLayer& e = entries[at];
      found = true;
      if (first < 0) first = i;
      TakeEntry(l, e, info);
    }
    if (!found && l.Mode != CAD_LAYER_HIDDEN) l.Mode = CAD_LAYER_HIDDEN;
    if (found && (before.OriginX != l.OriginX || before.OriginY != l.OriginY || before.Unit != l.Unit))
      m_planMarks = true;
    if (!SameLayer(before, l)) {
      cad::Put(m_layers, i, l);
      reshown = reshown || found;
      // A new mode alone leaves the layer's texts as they were measured.
      CAD_LayerRec moded = before;
      moded.Mode = l.Mode;
      retext = retext || (found && !SameLayer(moded, l));
    }
  }
  // The texts measured again once, however many of the plan's layers changed.
  if (reshown) SetHiddenMode(0);
  if (retext) MarkTexts();
  // Every layer has the mode its entry gives it now.
  m_layerStep.mismatched = 0;
  if (first < 0) return -1;
  m_drawLayerIdx = -1;
  m_workLayerIdx = -1;
  LONG draw = -1;
  for (LONG i = 0; i < m_layers.Count() && draw < 0; ++i)
    if (GetLayerMode(i) == CAD_LAYER_DRAW) draw = i;
  if (draw < 0) {
    SetDrawPLayer(planId, 0);
    SetDrawLayer(first);
    SetWorkLayer(first);
  } else {
    LONG i = FindDrawLayer();
    SetDrawLayer(i);
    SetWorkLayer(i);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Layers

const CAD_LayerRec* CAD_WindowData::LayerRec(LONG index) {
  if (index == -2) index = FindDrawLayer();
  if (m_referMode) index = 0;
  return cad::At<CAD_LayerRec>(m_layers, index);
}

LONG CAD_WindowData::GetLayer(CAD_LayerRec* out, LONG index) {
  const CAD_LayerRec* l = LayerRec(index);
  if (!l) return -1;
  if (out) *out = *l;
  return 0;
}

LONG CAD_WindowData::SetLayer(const CAD_LayerRec* layer, LONG index) {
  LeaveStep();
  const LONG mode = GetLayerMode(index);
  if (!layer || !cad::Put(m_layers, index, *layer)) return -1;
  if ((mode == CAD_LAYER_DRAW) != (layer->Mode == CAD_LAYER_DRAW)) ForgetDrawLayer();
  if (index == m_drawLayerIdx) m_drawLayer = *layer;
  if (index == m_workLayerIdx) m_workLayer = *layer;
  return 0;
}

// The modes change in place: an import moves the drawing layer for many of
// the entities it files, and only the two modes and the window's copies of
// the records change.
LONG CAD_WindowData::SetDrawLayer(LONG index) {
  CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, index);
  if (!l) {
    m_drawLayerIdx = -1;
    return -1;
  }
  const LONG old = FirstDrawLayer();
  // Whether it is the only one: asked only where the answer depends on it.
  if (old >= 0 && index > old && m_firstDraw.alone == FirstDraw::kUnknown)
    m_firstDraw.alone = FirstOfMode(m_layers, CAD_LAYER_DRAW, old + 1) < 0 ? FirstDraw::kYes : FirstDraw::kNo;
  const bool alone = m_firstDraw.alone == FirstDraw::kYes;
  if (old != index)
    if (CAD_LayerRec* o = cad::At<CAD_LayerRec>(m_layers, old)) {
      const uint8_t from = o->Mode;
      o->Mode = static_cast<uint8_t>(m_demotedMode);
      NoteLayerMode(old, from);
      if (old == m_workLayerIdx) m_workLayer = *o;
    }
  const uint8_t from = l->Mode;
  l->Mode = CAD_LAYER_DRAW;
  NoteLayerMode(index, from);
  if (index == m_workLayerIdx) m_workLayer = *l;
  m_drawLayer = *l;
  m_drawLayerIdx = index;
  // The first of the drawing mode now: the new one, when it was the only
  // one before or comes before the one it replaced (which may keep the
  // mode when that is the demoted mode, or be followed by others).
  if (old == index) return 0;
  if (old < 0 || (alone && m_demotedMode != CAD_LAYER_DRAW)) {
    m_firstDraw.index = index;
    m_firstDraw.alone = FirstDraw::kYes;
  } else if (index < old) {
    const bool more = m_demotedMode == CAD_LAYER_DRAW || m_firstDraw.alone == FirstDraw::kNo;
    m_firstDraw.index = index;
    m_firstDraw.alone = more ? FirstDraw::kNo : FirstDraw::kUnknown;
  } else {
    ForgetDrawLayer();
  }
  return 0;
}

LONG CAD_WindowData::FirstDrawLayer() {
  FirstDraw& k = m_firstDraw;
  if (k.count == m_layers.Count() && k.count >= 0) {
    if (k.index < 0) return -1;
    if (const CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, k.index); l && l->Mode == CAD_LAYER_DRAW)
      return k.index;
  }
  k.index = FirstOfMode(m_layers, CAD_LAYER_DRAW);
  k.alone = k.index < 0 ? FirstDraw::kYes : FirstDraw::kUnknown;
  k.count = m_layers.Count();
  return k.index;
}

LONG CAD_WindowData::FindDrawLayer() {
  const LONG i = FirstDrawLayer();
  if (i >= 0) m_drawLayerIdx = i;
  return i;
}

LONG CAD_WindowData::GetDrawLayer() {
  LONG i = FindDrawLayer();
  if (i >= 0) return i;
  for (uint8_t mode : {2, 3, 4})
    if ((i = FirstOfMode(m_layers, mode)) >= 0) return i;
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
  if (index == m_workLayerIdx) return -1;
  CAD_LayerRec l;
  if (!cad::Get(m_layers, index, l)) return -1;
  m_workLayer = l;
  m_workLayerIdx = index;
  return 0;
}

LONG CAD_WindowData::GetWorkLayerMode() const { return m_workLayerIdx < 0 ? 255 : m_workLayer.Mode; }
double CAD_WindowData::GetWorkLayerScale() const { return m_workLayerIdx < 0 ? 1.0 : m_workLayer.Scale; }
double CAD_WindowData::GetWorkLayerOriginX() const { return m_workLayerIdx < 0 ? 0.0 : m_workLayer.OriginX; }
double CAD_WindowData::GetWorkLayerOriginY() const { return m_workLayerIdx < 0 ? 0.0 : m_workLayer.OriginY; }
double CAD_WindowData::GetWorkLayerRatio() const { return m_workLayer.DisplayRatio; }

LONG CAD_WindowData::UpdateLayers(int afresh) { return CurFile ? UpdateLayers(CurFile, afresh) : -1; }

LONG CAD_WindowData::UpdateLayers(CAD_FileData* file, int afresh) {
  if (!file) return -1;
  LeaveStep();
  std::vector<CAD_LayerRec> old;
  if (!afresh) {
    old.reserve(static_cast<size_t>(m_layers.Count()));
    for (LONG i = 0; i < m_layers.Count(); ++i) {
      CAD_LayerRec l;
      if (cad::Get(m_layers, i, l)) old.push_back(l);
    }
  }
  // A layer keeps the window's values of the first old record of its id.
  KeyIndex firstOf;
  firstOf.reserve(old.size());
  for (size_t k = 0; k < old.size(); ++k) firstOf.emplace_back(uint64_t(uint32_t(old[k].Id)), k);
  SortKeys(firstOf);
  m_layers.Clear();
  ForgetDrawLayer();
  m_drawLayerIdx = -1;
  for (LONG i = 0; i < file->CountLayer(); ++i) {
    CAD_LayerRec l;
    if (file->GetLayerAt(&l, i) < 0) continue;
    l.DisplayRatio = 1.0;
    const size_t k = FindKey(firstOf, uint64_t(uint32_t(l.Id)));
    if (k != kNoKey) {
      const CAD_LayerRec& o = old[k];
      l.Mode = o.Mode;
      l.Scale = o.Scale;
      l.Width = o.Width;
      l.Length = o.Length;
      l.FillOrder = o.FillOrder;
      l.LineOrder = o.LineOrder;
    }
    cad::Append(m_layers, l);
  }
  m_workLayerIdx = -1;
  return m_layers.Count() == file->CountLayer() ? 0 : -1;
}

void CAD_WindowData::MarkLayersInStep(CAD_FileData* file) {
  LeaveStep();
  // A refresh ends with the drawing layer also the work layer.
  if (!file || m_drawLayerIdx < 0 || m_workLayerIdx != m_drawLayerIdx) return;
  const LONG layers = m_layers.Count(), entries = m_planLayers.Count();
  if (layers != file->CountLayer() || entries != file->CountPlanLayerAll()) return;
  CAD_ProjectInfo info;
  std::memset(&info, 0, sizeof info);
  file->GetInfo(&info);
  LayerStep& s = m_layerStep;
  LONG top = 0;
  try {
    // Two layers of one id, or two entries of one plan and layer, take one
    // record's values in a refresh: a change of one alone would not stay.
    std::unordered_map<LONG, LONG> indexOf;
    indexOf.reserve(size_t(layers));
    for (LONG i = 0; i < layers; ++i) {
      const CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, i);
      if (!l || !indexOf.emplace(l->Id, i).second) return;
      top = std::max(top, LONG(l->Id));
    }
    s.entryOf.assign(size_t(layers), -1);
    s.layerOf.assign(size_t(entries), -1);
    s.drawEntries.clear();
    std::unordered_set<uint64_t> keys;
    keys.reserve(size_t(entries));
    for (LONG q = 0; q < entries; ++q) {
      const CAD_PlanLayer* e = cad::At<CAD_PlanLayer>(m_planLayers, q);
      if (!e || !keys.insert(PlanLayerKey(e->PlanId, e->LayerId)).second) return;
      top = std::max(top, LONG(e->LayerId));
      if (e->PlanId != m_curPlan) continue;
      if (e->Mode == CAD_LAYER_DRAW) s.drawEntries.insert(q);
      auto it = indexOf.find(e->LayerId);
      if (it == indexOf.end()) continue;
      s.layerOf[size_t(q)] = it->second;
      s.entryOf[size_t(it->second)] = q;
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  s.mismatched = 0;
  for (LONG i = 0; i < layers; ++i)
    if (const CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, i); l && l->Mode != StepMode(i)) ++s.mismatched;
  s.file = file;
  s.revision = file->LayerRevision();
  s.scale = info.Scale;
  s.width = info.Width;
  s.length = info.Length;
  s.topId = top;
  s.marks = m_planMarks;
  s.plan = m_curPlan;
}

bool CAD_WindowData::StepHeld(const CAD_FileData* file, uint64_t revision) {
  const LayerStep& s = m_layerStep;
  if (!file || s.file != file || s.revision != revision || m_curPlan != s.plan) return false;
  if (size_t(m_layers.Count()) != s.entryOf.size() || size_t(m_planLayers.Count()) != s.layerOf.size()) return false;
  CAD_ProjectInfo info;
  std::memset(&info, 0, sizeof info);
  file->GetInfo(&info);
  // Layers of the plan without sizes of their own take the project's sheet.
  return info.Scale == s.scale && info.Width == s.width && info.Length == s.length;
}

bool CAD_WindowData::InStep(const CAD_FileData* file, uint64_t revision) {
  if (!StepHeld(file, revision) || m_layerStep.mismatched != 0) return false;
  // A refresh makes the first layer of the drawing mode the drawing and the
  // work layer.
  if (m_drawLayerIdx < 0 || m_workLayerIdx != m_drawLayerIdx || FirstDrawLayer() != m_drawLayerIdx) return false;
  const CAD_LayerRec* d = cad::At<CAD_LayerRec>(m_layers, m_drawLayerIdx);
  return d && SameLayer(*d, m_drawLayer) && SameLayer(*d, m_workLayer);
}

uint8_t CAD_WindowData::StepMode(LONG index) {
  const std::vector<LONG>& entryOf = m_layerStep.entryOf;
  const LONG place = index >= 0 && size_t(index) < entryOf.size() ? entryOf[size_t(index)] : -1;
  const CAD_PlanLayer* e = cad::At<CAD_PlanLayer>(m_planLayers, place);
  return e ? e->Mode : CAD_LAYER_HIDDEN;
}

void CAD_WindowData::NoteLayerMode(LONG index, uint8_t from) {
  const CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, index);
  if (!m_layerStep.file || !l || l->Mode == from) return;
  const uint8_t want = StepMode(index);
  m_layerStep.mismatched += LONG(l->Mode != want) - LONG(from != want);
}

void CAD_WindowData::NoteEntryMode(LONG place, const CAD_PlanLayer& entry, uint8_t from) {
  LayerStep& s = m_layerStep;
  if (entry.PlanId != s.plan) return;  // a refresh keeps another plan's modes as they are
  try {
    if (from == CAD_LAYER_DRAW) s.drawEntries.erase(place);
    if (entry.Mode == CAD_LAYER_DRAW) s.drawEntries.insert(place);
  } catch (const std::bad_alloc&) {
    LeaveStep();
    return;
  }
  const LONG index = place >= 0 && size_t(place) < s.layerOf.size() ? s.layerOf[size_t(place)] : -1;
  if (const CAD_LayerRec* l = cad::At<CAD_LayerRec>(m_layers, index))
    s.mismatched += LONG(l->Mode != entry.Mode) - LONG(l->Mode != from);
}

LONG CAD_WindowData::AppendNewLayer(CAD_FileData* file, uint64_t before) {
  if (!file || file != CurFile || !InStep(file, before)) return -1;
  LayerStep& step = m_layerStep;
  // The project has one layer and one entry more than the lists, and
  // nothing else of its layers changed: two changes since `before`.
  if (file->LayerRevision() != before + 2 || m_layers.Count() + 1 != file->CountLayer() ||
      m_planLayers.Count() + 1 != file->CountPlanLayerAll())
    return -1;
  CAD_ProjectInfo info;
  std::memset(&info, 0, sizeof info);
  file->GetInfo(&info);
  CAD_LayerRec l;
  CAD_PlanLayer e;
  if (file->GetLayerAt(&l, file->CountLayer() - 1) < 0 || file->GetPlanLayerAt(&e, file->CountPlanLayerAll() - 1) < 0)
    return -1;
  // A new id: no old record or entry keeps values for it.
  if (l.Id <= step.topId || e.LayerId != l.Id) return -1;
  // What UpdateLayers makes of it, then what SetCurPlan does to it; the
  // drawing and work layers stay, being before it.
  l.DisplayRatio = 1.0;
  const CAD_LayerRec made = l;
  const bool found = e.PlanId == m_curPlan;
  if (found) {
    TakeEntry(l, e, info);
  } else if (l.Mode != CAD_LAYER_HIDDEN) {
    l.Mode = CAD_LAYER_HIDDEN;
  }
  const LONG index = m_layers.Count(), place = m_planLayers.Count();
  // Room first (growing by half at a time), so that a refusal leaves the
  // lists as they were.
  auto room = [](std::vector<LONG>& v) {
    if (v.size() == v.capacity()) v.reserve(v.size() + v.size() / 2 + 16);
  };
  try {
    room(step.entryOf);
    room(step.layerOf);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  if (cad::Append(m_planLayers, e) < 0) return -1;
  if (cad::Append(m_layers, l) < 0) {
    m_planLayers.Count(place);
    return -1;
  }
  step.entryOf.push_back(found ? place : -1);
  step.layerOf.push_back(found ? index : -1);
  // The new entry is the last of its plan; the new layer, last, is not the
  // first of the drawing mode (there is one before it).
  if (m_planPlaces.made && !m_planPlaces.places.Append(e.PlanId, place)) ForgetPlanPlaces();
  if (m_firstDraw.count == index) {
    m_firstDraw.count = index + 1;
    if (l.Mode == CAD_LAYER_DRAW) m_firstDraw.alone = FirstDraw::kNo;
  } else {
    ForgetDrawLayer();
  }
  if (found && e.Mode == CAD_LAYER_DRAW) {
    try {
      step.drawEntries.insert(place);
    } catch (const std::bad_alloc&) {
      LeaveStep();
    }
  }
  const bool marks = found && (made.OriginX != l.OriginX || made.OriginY != l.OriginY || made.Unit != l.Unit);
  if (step.marks || (found && !SameLayer(made, l))) {
    SetHiddenMode(0);
    MarkTexts();
  }
  step.revision = file->LayerRevision();
  step.topId = l.Id;
  step.marks = step.marks || marks;
  return 0;
}

LONG CAD_WindowData::SaveLayerState() {
  SavedLayerState& s = Saved();
  try {
    SavedLayerState fresh;
    for (LONG i = 0; i < m_layers.Count(); ++i) {
      CAD_LayerRec l;
      if (!cad::Get(m_layers, i, l)) return -1;
      fresh.layers.push_back(l);
    }
    for (LONG i = 0; i < m_planLayers.Count(); ++i) {
      CAD_PlanLayer e;
      if (!cad::Get(m_planLayers, i, e)) return -1;
      fresh.planLayers.push_back(e);
    }
#define CAD_SAVE_FIELD(f)                                     \
  {                                                           \
    const char* p = reinterpret_cast<const char*>(&f);        \
    fresh.fields.insert(fresh.fields.end(), p, p + sizeof f); \
  }
    CAD_LAYER_STATE_FIELDS(CAD_SAVE_FIELD)
#undef CAD_SAVE_FIELD
    fresh.held = true;
    s = std::move(fresh);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}

LONG CAD_WindowData::RestoreLayerState() {
  SavedLayerState& s = Saved();
  if (!s.held) return -1;
  LeaveStep();
  LONG result = 0;
  m_layers.Clear();
  ForgetDrawLayer();
  for (const CAD_LayerRec& l : s.layers)
    if (cad::Append(m_layers, l) < 0) result = -1;
  m_planLayers.Clear();
  ForgetPlanPlaces();
  for (const CAD_PlanLayer& e : s.planLayers)
    if (cad::Append(m_planLayers, e) < 0) result = -1;
  size_t at = 0;
#define CAD_RESTORE_FIELD(f)                                                \
  std::memcpy(reinterpret_cast<char*>(&f), s.fields.data() + at, sizeof f); \
  at += sizeof f;
  CAD_LAYER_STATE_FIELDS(CAD_RESTORE_FIELD)
#undef CAD_RESTORE_FIELD
  m_keptPenKey = kNoKeptPen;
  s = SavedLayerState();
  return result;
}

void CAD_WindowData::SetDrawAngle(double angle) {
  m_drawAngle = angle;
  m_drawAngleOn = std::fabs(angle) > 0.001 ? 1 : 0;
}
