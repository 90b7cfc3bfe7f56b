/*
 * Runs the interactive trim as a small state machine driven by m_count: at zero a click goes to
 * PickEdge, otherwise to PickElement. The cutting edge fills record 0 of m_list, and record 1 too
 * for a double line; results follow from FirstTrim() on. TrimOnce has TRM_TrimElement compute each
 * result and shows it as a marker only. The prims are redrawn when Term calls Apply, so Init must
 * not run before that, as it resets the list.
 */
#include "core/commands/trim.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/frame.h"
#include "core/api/messages.h"
#include "core/api/pickscan.h"
#include "core/api/primdata.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/commands/transform.h"
#include "core/geometry/sge_base.h"

CAD_TrimComClass TrimCom;

namespace {

constexpr DWORD kPromptEdge = 1310, kPromptTrim = 1311, kNothing = 1312, kOwnPrim = 1313, kWrongKind = 1314,
                kClosed = 1315, kFull = 1324;
constexpr double kLengthen = 50.0;  // a cutting line is marked this many times longer each side

// The message of a failed trim geometry (-7 shows none).
DWORD GeometryMessage(int code) { return code <= -1 && code >= -6 ? DWORD(1316 - code) : 0; }

bool SamePoint(double ax, double ay, double bx, double by) { return ax == bx && ay == by; }

void LineEdgeMarker(const double* v) {
  const double dx = v[2] - v[0], dy = v[3] - v[1];
  if (std::fabs(dx) <= 0.001 && std::fabs(dy) <= 0.001) return;
  // For a line from (0,0) to (1,0) the marker runs from x = -49 to x = 50.
  CLI_LineMarker(v[2] + kLengthen * (v[0] - v[2]), v[3] + kLengthen * (v[1] - v[3]), v[0] + kLengthen * (v[2] - v[0]),
                 v[1] + kLengthen * (v[3] - v[1]), 1.0);
}

// The start and end point of a walked line or arc.
void Ends(char kind, const double* v, double* s, double* e) {
  if (kind == 5) {
    SGE_EndpArc_02(v[0], v[1], v[2], v[3], v[5], s, e);
  } else {
    s[0] = v[0], s[1] = v[1], e[0] = v[2], e[1] = v[3];
  }
}

}  // namespace

int CAD_TrimComClass::Init() {
  CLI_CommandInit();
  CLI_ResetSelectPrim();
  CLI_SetSelPointCursor();
  // A zero count makes LButtonUp treat the next click as the cutting edge.
  m_count = 0;
  m_finishButton = 0;
  m_savedCount = 0;
  m_list = static_cast<CAD_TrimElemRec*>(CLI_AllocateMemory(kRecords * sizeof(CAD_TrimElemRec)));
  CLI_OutputMessage(kPromptEdge);
  return 1;
}

void CAD_TrimComClass::MarkEdge() {
  const CAD_TrimElemRec& r = m_list[0];
  const double* v = r.V;
  switch (r.Kind) {
    case 2: LineEdgeMarker(v); break;
    case 15: CLI_RayMarker(v[0], v[1], v[2], v[3], 1.0); break;
    case 3:
      LineEdgeMarker(v);
      LineEdgeMarker(m_list[1].V);
      break;
    case 4:
    case 5: CLI_CircleMarker(v[0], v[1], v[2], 1.0); break;
    case 10: CLI_EllipseMarker(v[0], v[1], v[2], v[3], v[4], 1.0); break;
    // An elliptic arc holds its start and sweep in V[4] and V[5], so the eccentricity is in V[6];
    // a full ellipse has it in V[4].
    case 11: CLI_EllipseMarker(v[0], v[1], v[2], v[3], v[6], 1.0); break;
    default: break;
  }
}

void CAD_TrimComClass::MarkAll() {
  CLI_InitMarker();
  if (m_count <= 0) return;
  MarkEdge();
  for (int i = FirstTrim(); i < m_count; ++i) CLI_PrimMarker(m_list[i].Kind, m_list[i].V);
  CLI_IndicateMarker();
}

int CAD_TrimComClass::PickEdge(double x, double y) {
  double v[7] = {};
  const char kind = CLI_ScanElementPoint(x, y, &m_edgePrim, &m_edgeElement, v, 0);
  if (kind < 0) return 1;
  if (kind == 0) {
    CLI_OutputMessage(kNothing);
    return 0;
  }
  if (kind != 2 && kind != 3 && kind != 4 && kind != 5 && kind != 10 && kind != 11 && kind != 15) {
    CLI_OutputMessage(kWrongKind);
    return 0;
  }
  m_kind = kind;
  // The geometry code expects a counter-clockwise arc: start 2, end 1, sweep -1 becomes start 1,
  // end 2, sweep 1.
  if (kind == 5) TRM_NormaliseArc(v);
  m_list[0] = CAD_TrimElemRec{kind, m_edgePrim, m_edgeElement, {}};
  std::memcpy(m_list[0].V, v, sizeof v);
  int count = 1;
  if (kind == 3) {
    // The other line of the pair: the next element for a first line, the one before for a second.
    const LONG partner = (m_edgeElement % 2 == 0) ? m_edgeElement + 1 : m_edgeElement - 1;
    std::vector<EDT_Element> elements = EDT_ReadPrimElements(m_edgePrim);
    // Index 4 pairs with 5 and 5 with 4; a line without its partner is refused while m_count is
    // still zero, so the next click picks an edge again.
    if (partner < 0 || partner >= LONG(elements.size())) {
      CLI_OutputMessage(kWrongKind);
      return 0;
    }
    m_list[1] = CAD_TrimElemRec{3, m_edgePrim, partner, {}};
    std::memcpy(m_list[1].V, elements[size_t(partner)].V, sizeof v);
    count = 2;
  }
  m_count = count;
  CLI_InitMarker();
  MarkEdge();
  CLI_IndicateMarker();
  CLI_OutputMessage(kPromptTrim);
  return 1;
}

int CAD_TrimComClass::LButtonUp(double x, double y) {
  if (!m_list) return 0;
  return m_count == 0 ? PickEdge(x, y) : PickElement(x, y);
}

int CAD_TrimComClass::PickElement(double x, double y) {
  const char kind = CLI_ScanElementPoint(x, y, &m_prim, &m_element, m_data, 0);
  if (kind < 0) return 1;
  if (kind == 0) {
    CLI_OutputMessage(kNothing);
    return 0;
  }
  m_kind = kind;
  if (kind == 3 && m_element % 2 == 1) {
    // A pair is handled from its first line.
    --m_element;
    std::vector<EDT_Element> elements = EDT_ReadPrimElements(m_prim);
    // TrimOnce takes the first line's geometry from m_data, so it must match the index just
    // lowered.
    if (m_element < LONG(elements.size())) std::memcpy(m_data, elements[size_t(m_element)].V, sizeof m_data);
  }
  // The whole prim is compared, so other elements of the cutting edge's prim are refused too.
  if (m_prim == m_edgePrim) {
    CLI_OutputMessage(kOwnPrim);
    return 0;
  }
  TrimOnce(x, y);
  if (!m_finishButton && m_count > FirstTrim()) {
    CLI_OpenTerminateButton("トリミング", "終了");
    m_finishButton = 1;
  }
  return 0;
}

// Computes one pick's result into the list, for a double line both records or neither. Every
// refusal goes through fail, which puts back records, count and markers.
bool CAD_TrimComClass::TrimOnce(double x, double y) {
  // What a failed pick restores: the list as it was, also when the pick
  // would have overwritten an earlier result of the same prim.
  const std::vector<CAD_TrimElemRec> before(m_list, m_list + m_count);
  const int countBefore = m_count;
  auto fail = [&](DWORD message) {
    if (message) CLI_OutputMessage(message);
    std::memcpy(m_list, before.data(), before.size() * sizeof(CAD_TrimElemRec));
    m_count = countBefore;
    m_savedCount = 0;
    MarkAll();
    return false;
  };

  m_savedCount = 0;
  for (int i = FirstTrim(); i < m_count; ++i) {
    if (m_list[i].Prim == m_prim) {
      m_savedCount = m_count;
      // Rewinding the count makes the new result overwrite the old one: with 5 records and a match
      // at 2, it is written at 2 and the count then returns to 5. The match is by prim, so picking
      // another of its elements also replaces the earlier result.
      m_count = i;
      break;
    }
  }

  std::vector<EDT_Element> elements = EDT_ReadPrimElements(m_prim);
  m_elementCount = int(elements.size());
  m_multi = 0;
  switch (m_kind) {
    case 2: {
      int drawn = 0, arcs = 0;
      const EDT_Element* first = nullptr;
      const EDT_Element* last = nullptr;
      for (const EDT_Element& el : elements) {
        if (el.Kind == 1) continue;
        ++drawn;
        if (el.Kind == 5) ++arcs;
        if (!first) first = &el;
        last = &el;
      }
      if (first && (first->Kind == 2 || first->Kind == 5) && (last->Kind == 2 || last->Kind == 5)) {
        double s[2], e[2], s2[2], e2[2];
        Ends(first->Kind, first->V, s, e);
        // A polyline whose last end meets its first start exactly is refused, for example four
        // lines forming a square.
        Ends(last->Kind, last->V, s2, e2);
        // A fan outline (two lines and an arc) is trimmed like an open polyline.
        if (SamePoint(s[0], s[1], e2[0], e2[1]) && !(drawn == 3 && arcs == 1)) return fail(kClosed);
      }
      m_multi = drawn > 1;
      break;
    }
    // Two elements are a single pair without joints; from a second pair on, TRM_TrimElement may
    // refuse lengthening at a joint.
    case 3: m_multi = m_elementCount > 2; break;
    case 5:
    case 11: break;
    // Kinds 4, 10 and 15 can be cutting edges but can't be trimmed themselves.
    default: return fail(kWrongKind);
  }

  const int last = m_kind == 3 ? 1 : 0;
  for (int part = 0; part <= last; ++part) {
    const LONG index = m_element + part;
    if (index >= LONG(elements.size())) return fail(0);
    double in[7];
    std::memcpy(in, part == 0 ? m_data : elements[size_t(index)].V, sizeof in);
    if (m_kind == 5) TRM_NormaliseArc(in);
    // Tested for each record, so a pair with room for only one line is refused whole.
    if (m_count > kRecords - 1) return fail(kFull);
    CAD_TrimElemRec rec{m_kind, m_prim, index, {}};
    // The line's own index is passed because the joint rule treats indexes 0 and 1 differently
    // from later ones.
    const int r = TRM_TrimElement(m_list, DoubleEdge(), m_kind, in, x, y, m_multi != 0, index, rec.V);
    if (r < 0) return fail(GeometryMessage(r));
    // A double line's second record keeps the pair's first index too.
    rec.Element = m_element;
    m_list[m_count++] = rec;
    CLI_PrimMarker(rec.Kind, rec.V);
  }
  CLI_IndicateMarker();
  if (m_savedCount > 0) {
    m_count = m_savedCount;
    m_savedCount = 0;
    // The markers are rebuilt to drop that of the replaced result.
    MarkAll();
  }
  return true;
}

// Steps back by one list entry, or starts over with a new cutting edge when no trims are left.
int CAD_TrimComClass::BackSpace(double, double) {
  if (!m_list || m_count <= FirstTrim()) {
    Init();
    return 1;
  }
  --m_count;
  // Both records of a double line go together; the bound keeps a double cutting edge in place, so
  // 4 records become 2.
  if (m_list[m_count].Kind == 3 && m_count > FirstTrim()) --m_count;
  if (m_count <= FirstTrim()) {
    CLI_CloseTerminateButton();
    CLI_RedrawWindow();
    // Cleared so that the next successful trim opens the button again.
    m_finishButton = 0;
  }
  CLI_OutputMessage(kPromptTrim);
  MarkAll();
  return 1;
}

// Drops the edge and all pending trims without applying them.
int CAD_TrimComClass::RButtonDown(double, double) {
  Init();
  CLI_RedrawWindow();
  return 1;
}

// Redraws each trimmed prim element by element, putting the kept results in place of the picked
// elements.
void CAD_TrimComClass::Apply() {
  for (int i = FirstTrim(); i < m_count; ++i) {
    const CAD_TrimElemRec& rec = m_list[i];
    // TrimOnce stores a double line as two adjacent records of one prim, both holding the first
    // line's index; the second therefore belongs to Element + 1.
    const bool pair = rec.Kind == 3 && i + 1 < m_count && m_list[i + 1].Kind == 3 && m_list[i + 1].Prim == rec.Prim;
    std::vector<EDT_Element> elements = EDT_ReadPrimElements(rec.Prim);
    const LONG copy = CLI_MovePrim(rec.Prim);
    if (copy >= 0) {
      for (size_t k = 0; k < elements.size(); ++k) {
        EDT_Element& el = elements[k];
        if (el.Kind == 1) continue;
        if (CLI_SetCurPrim(copy) != 0) break;
        if (LONG(k) == rec.Element) {
          CLI_DrawPrim(rec.Kind, m_list[i].V, nullptr);
        } else if (pair && LONG(k) == rec.Element + 1) {
          CLI_DrawPrim(m_list[i + 1].Kind, m_list[i + 1].V, nullptr);
        } else {
          CLI_DrawPrim(el.Kind, el.V, el.Text.empty() ? nullptr : el.Text.data());
        }
      }
    }
    // The second record was drawn with the first, so it must not be handled as a trim of its own.
    if (pair) ++i;
  }
}

// Returns 0 while no cutting edge is taken; with an edge but no trims, Apply does nothing and the
// command just restarts.
int CAD_TrimComClass::Term() {
  if (m_count <= 0 || !m_list) return 0;
  Apply();
  Init();
  return 1;
}
